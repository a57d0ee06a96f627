// Layout-structure recognition of a page bitmap: the entry points, the per-cell recognition driver and
// the colour addition of a recognised cell tree.
#pragma once

#include <stdint.h>

#include "api/SegmentGlobals.h"
#include "colour/recognize/ColourPalette.h"
#include "colour/recognize/ColourRecognize.h"
#include "colour/recognize/TableColourLayers.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/TextImage.h"
#include "glyphread/WinTypes.h"

struct VUMOOCR_RECOG_REGION;
struct tagKK_CUTIMAGELIST;

extern "C" {

// What the caller hands in: the page and, optionally, characters already known from a metafile.
typedef struct tagVUMOOCR_LAYOUT_INPUT {
    VUMOOCR_BITMAP* bitmap;
    tagCharColor** chars;
    uint32_t charCount;
} VUMOOCR_LAYOUT_INPUT;

// Milliseconds of the last recognition: per-cell span; table-figure time and count; text-block time
// and count; text time and count; colour addition; the whole call.
typedef struct tagLAYOUT_PROCESS_TIME {
    uint32_t values[9];
} LAYOUT_PROCESS_TIME;

enum {
    kPtCells = 0,
    kPtTableTime = 1,
    kPtTableCount = 2,
    kPtBlockTime = 3,
    kPtBlockCount = 4,
    kPtTextTime = 5,
    kPtTextCount = 6,
    kPtColour = 7,
    kPtTotal = 8,
};

extern LAYOUT_PROCESS_TIME processTime;
GR_API extern int32_t g_tb_not_subject_area_setting;

// Validates the caller's records and copies them into zeroed full-size work records. 0, or the code
// of the first failing check (2, 8, 9, 10, 11, 12, 14).
int copyInputToWork(const VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                    LAYOUT_WORK_BITMAP* work, COLOUR_LAYOUT_PARAM* workParam);
// The reduction factor of a page (1 for a one-bit page).
int layoutReductionFactor(int bitCount, int32_t resolution, int mode);

GR_API uint32_t ocr_recognize_layout_structure(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                               VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
                                               VUMOOCR_LAYOUT_STRUCTURE** layout);
GR_API uint32_t ocr_recognize_layout_structure2(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                                VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
                                                VUMOOCR_LAYOUT_STRUCTURE** layout);
GR_API uint32_t ocr_recognize_layout_structure2_binReuse(
    VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param, const VUMOOCR_IMAGE* reuseLine,
    const VUMOOCR_IMAGE* reuseText, VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
    VUMOOCR_LAYOUT_STRUCTURE** layout);
GR_API uint32_t ocr_recognize_layout_structure_for_DRAV(VUMOOCR_LAYOUT_INPUT* input,
                                                        const COLOUR_LAYOUT_PARAM* param,
                                                        VUMOOCR_LAYOUT_STRUCTURE** layout, int mode);
// The pipeline shared by the four forms; the bitmap must be of depth 1 or 24 here.
GR_API uint32_t ocr_recognize_layout_structure_entry(VUMOOCR_LAYOUT_INPUT* input,
                                                     const COLOUR_LAYOUT_PARAM* param,
                                                     VUMOOCR_LAYOUT_STRUCTURE** layout, int layout2, int mode,
                                                     const VUMOOCR_IMAGE* reuseLine,
                                                     const VUMOOCR_IMAGE* reuseText,
                                                     VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount);
// Copies the nine values of the last recognition; null is ignored. Returns 0.
GR_API uint32_t vumo_ocr_debug_get_layout_structure_process_time(LAYOUT_PROCESS_TIME* record);

// ---- Per-cell recognition ----------------------------------------------------------------------

typedef struct tagCELL_RECOG_CONTEXT {
    BITMAPINFO* recogImage; // replaced after stamp removal on the page cell
    BITMAPINFO* pageImage;  // the caller's bitmap at full size
    const VUMOOCR_BITMAP* imageRecord;
    int32_t resolution;
    VUMOOCR_IMAGE* lineImage;
    VUMOOCR_IMAGE* textImage;
    TEXTIMG_PARA* textPara;
    tagCharColor** chars; // metafile characters, or null
    uint32_t charCount;
    int32_t* charFlags;
    int32_t* cancel;
    struct tagKK_CUTIMAGELIST* cutImages;
    int32_t partBinarize;
    VUMOOCR_IMAGE* spareTable;
    int32_t factor;
    VUMOOCR_AREA** stamps;
    int32_t layout2;
    BITMAPINFO** stampFreeOut; // page cell only
    VUMOOCR_IMAGE* contrastFree;
    VUMOOCR_IMAGE* subPixel;
    int32_t subPixelFactor;
    VUMOOCR_RECOG_REGION** regions; // null when none are wanted
    uint32_t* regionCount;
} CELL_RECOG_CONTEXT;

// Recognises the cell and, recursively, the cells of its tables. 0 (also after a cancel), 1 memory,
// 14 impossible metafile arguments, or a callee's hard error.
uint32_t recognizeCell(CELL_RECOG_CONTEXT* context, COLOUR_LAYOUT_PARAM* options, tagCellColor* cell,
                       int32_t singleCell);
// Binarises one text domain (area in source pixels, inclusive) into the text image. 0 or an error.
uint32_t partBinarizeForText(const BITMAPINFO* source, int mode, VUMOOCR_IMAGE* textImage,
                             const TEXTIMG_PARA* para, const VUMOOCR_AREA* area, int allOptions,
                             int32_t resolution);
// Rebuilds a binary image of an earlier recognition at factor times the work resolution. 0 or 1.
int convertReusedBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* recogImage, int factor,
                             const VUMOOCR_IMAGE* reused, VUMOOCR_IMAGE* out);

// ---- Text and text blocks of cells ---------------------------------------------------------------

// Recognises a text domain on the expanded text image. 0, the recognition's hard error, or 0x10001.
uint32_t ocr_text_color(const VUMOOCR_IMAGE* image, int32_t expand, const COLOUR_LAYOUT_PARAM* param,
                        tagDomainColor* domain, int32_t* unused, int32_t partFactor, int32_t partFlag,
                        VUMOOCR_RECOG_REGION* region);
// Replaces the domain's characters and rows with the results (code 0xFFFE a line feed). 0, or 1.
int setCharResult(tagDomainColor* domain, uint32_t count, const VUMOOCR_CHAR* results, int32_t scale);
int setCharResultToRow(tagRowColor* row, uint32_t count, const VUMOOCR_CHAR* results, int32_t scale);
// Text blocks of the cell's binary image become text domains of the cell. 0 or an error word.
uint32_t ocr_textblock_color(const BITMAPINFO* unusedImage, const VUMOOCR_IMAGE* image,
                             const COLOUR_LAYOUT_PARAM* param, tagCellColor* cell, int32_t* unusedCancel,
                             int32_t lineRemoval, const VUMOOCR_IMAGE* subPixel, int32_t subPixelFactor);

// ---- Colour addition ---------------------------------------------------------------------------

void CountAllYousoNum(const tagCellColor* cell, int* count);
// Colours the elements of a layout the caller has from a 24-bit page, each from its own area. 0 or an
// error word (0x2xxxx input checks, 0x6xxxx image and colour stages, 0x10001 memory).
GR_API uint32_t ocr_add_color_entry(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                    void* unused, VUMOOCR_LAYOUT_STRUCTURE* layout);
// factor: the layout's elements are in page pixels, the images reduced by it.
int call_add_color_limit(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                         const VUMOOCR_IMAGE* textImage, VUMOOCR_LAYOUT_STRUCTURE* layout, int factor);
// Kinds: 1 table cell (mask), 2 ruled line, 3 text domain, 11 row, 12 separator. colour: blue, green,
// red. 0, 8 when nothing can be sampled, or an error code.
int ocr_add_color_limit(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                        const VUMOOCR_IMAGE* textImage, const VUMOOCR_IMAGE* mask, const VUMOOCR_AREA* area,
                        int kind, uint8_t colour[3]);
// 0 or an error code (1 memory, 14 characters without flags, a stage's code). lines: the divided cell
// lines whose border pieces the corner colours read.
int ocr_add_color(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                  const VUMOOCR_IMAGE* textImage, const COLOUR_LAYOUT_PARAM* param, tagCharColor** chars,
                  uint32_t charCount, int charFlags, int anyMode, tagCellColor* cell, COLOR_PALETTE* palette,
                  OutAddColorInfo* info, struct tagCellLineInfo* lines);
}
