// Photograph areas of a binary page: pixel and run statistics of rectangles, the photograph
// judgement, black-out of photographs before labelling, removal of crowded specks and the
// dotted-window test.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

GR_BEGIN_C

// A cut-out of a binary image that keeps the source's bit alignment (pixels outside the
// rectangle cleared).
typedef struct tagPhotoCutout {
    uint8_t* bits;
    uint16_t rows;
    uint16_t width; // bytes a row times 8
    uint16_t rowBytes;
} PhotoCutout;

// Black pixels and runs per row and per pixel column (16-bit entries, owned by the caller).
typedef struct tagPpSd {
    uint16_t* rowBlack;
    uint16_t* rowRuns;
    uint16_t* colBlack;
    uint16_t* colRuns;
} PpSd;

// Statistics.
GR_API int GetRctImg2(PhotoCutout* out, const uint8_t* image, int width, int xs, int ys, int xe, int ye);
GR_API int GetRctImg(PhotoCutout* out, const uint8_t* image, int width, int xs, int ys, int xe, int ye);
GR_API void FreePpSd(PpSd* stats);
GR_API int ControlPpSd(const PhotoCutout* cut, PpSd* stats);
GR_API int ControlPpSd2(const PhotoCutout* cut, PpSd* stats);
GR_API int GetPpSdArgEx(const PhotoCutout* cut, PpSd* stats, int step);
GR_API int GetPpSdArg(const PhotoCutout* cut, PpSd* stats);
GR_API int GetPpSdArg2(const PhotoCutout* cut, PpSd* stats);
GR_API void GetLinePpSd(const uint8_t* row, int rowBytes, uint16_t* rowBlack, uint16_t* rowRuns,
                        uint16_t* colBlack, uint16_t* colRuns, uint8_t* colFlags);
GR_API void DrawPpSd(void);
GR_API int GetSumPpSd(const uint8_t* image, int width, int xs, int ys, int xe, int ye, uint32_t* black,
                      uint32_t* runs);
GR_API int GetSumPpSd2(const uint8_t* image, int width, int xs, int ys, int xe, int ye, uint32_t* black,
                       uint32_t* runs);
GR_API int GetNeedLabelNum(const uint8_t* image, int width, int height, uint32_t* estimate);
GR_API int GetLabelData2(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                         int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip);

// Photographs.
GR_API int JudgePhotographCommon(const uint8_t* image, int width, int height, const LB* labels,
                                 uint16_t labelCount, LB* candidates, uint16_t candidateCount, int charSize,
                                 AreaSet* areas, int dpi, int variant);
GR_API int JudgePhotograph(const uint8_t* image, int width, int height, const LB* labels, uint16_t labelCount,
                           LB* candidates, uint16_t candidateCount, int charSize, AreaSet* areas, int dpi);
GR_API int make_char_rectangle(LB** list, uint16_t* count, int upper, int lower);
GR_API int16_t GetLabelAreaRatio(const LB* chars, uint16_t count, const LB* candidate);
GR_API int CopyPhotodatToFigarea(AreaSet* areas);
GR_API int CharSizeRevice(int measured, int dpi);
GR_API int DeleteAbnomalyArea(LB* list, uint16_t* count, int dpi, int measured);
GR_API int calcu_ovlp_frequency(const LB* dots, uint16_t dotCount, const LB* chars, uint16_t charCount,
                                const LB* windows, uint16_t windowCount, int charSize, uint16_t* selected,
                                uint16_t* selectedCount);
GR_API int DrawBlackOutPhotoArea(uint8_t* image, int width, int height, int dpi);
GR_API uint8_t* GetSmallImg(const uint8_t* image, int width, int height);
GR_API void norm4(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth, int dstHeight,
                  int factor);
// Paints the descriptor's out-area rectangles black, each clipped to rowBytes x rows.
GR_API void DrawBlackOutArea(uint8_t* image, int rowBytes, int rows, VUMOOCR_IMAGE areas);
// Releases the five area lists of a set and zeroes it (the record itself stays with the caller).
GR_API void FreeAreaSetLists(AreaSet* areas);

GR_END_C

GR_BEGIN_C
// Turns long thin text records in which tiny components outnumber characters into figure records,
// widened by 3 pixels across their length within the image record's area.
GR_API int FindDotArea(RyouikiList* list, const LB* labels, uint16_t labelCount, uint16_t frequentHeight,
                       VUMOOCR_IMAGE image);
GR_END_C
