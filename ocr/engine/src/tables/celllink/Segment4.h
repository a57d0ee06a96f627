// Variant-4 segmentation of a binary form page: the tables with their cells, ruled lines and
// corners, nested tables level by level, figures, separators, underline rectangles and text
// domains of a work area, merged into one result in page coordinates.
#pragma once

#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/RegionResults.h"
#include "regions/ryouiki/Segment4Text.h"
#include "tables/celllink/TableFrame4.h"

#include <cstdint>

extern "C" {

typedef struct tagTableFrameEntry4 {
    TABLEFRAME4* frames;
    int32_t count;
} TableFrameEntry4;

typedef struct tagTableFrameArray {
    TableFrameEntry4* entries;
    int32_t count;
} TableFrameArray;

uint32_t ocr_segment4(uint8_t mode, int32_t maxDepth, int32_t withText, VUMOOCR_SEGMENT4_RESULT* result,
                      int32_t margin, VUMOOCR_IMAGE image);
uint32_t ocr_segment4_emf(const VUMOOCR_CHAR* chars, int32_t charCount, uint8_t mode, int32_t maxDepth,
                          int32_t withText, VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image);
uint32_t ocr_free_segment4_result(VUMOOCR_SEGMENT4_RESULT* result);
uint32_t ocr_free_segment4_emf_result(VUMOOCR_SEGMENT4_RESULT* result);

void Free_Segment4_Result(VUMOOCR_SEGMENT4_RESULT* result);
void Free_Segment4_emf_Result(VUMOOCR_SEGMENT4_RESULT* result);
void Free_Cell4(VUMOOCR_CELL4* cells, int32_t count);
void Free_domain4_emf(VUMOOCR_DOMAIN4* domains, int32_t count);
void Free_Segment4Work(VUMOOCR_SEGMENT4_RESULT* textSegments, VUMOOCR_SEGMENT4_RESULT* tableSegments,
                       int32_t count, VUMOOCR_CELL4* list1, int32_t count1, VUMOOCR_CELL4* list2,
                       int32_t count2, KK_CUTIMAGELIST* cutImages);
void Free_Segment4Work_emf(VUMOOCR_SEGMENT4_RESULT* textSegments, VUMOOCR_SEGMENT4_RESULT* tableSegments,
                           int32_t count, VUMOOCR_CELL4* list1, int32_t count1, VUMOOCR_CELL4* list2,
                           int32_t count2, KK_CUTIMAGELIST* cutImages);

// The table and figure pass on the image's area; 0 or an error word (0x40008: nothing found).
uint32_t ocr_tablefigure4(VUMOOCR_SEGMENT4_RESULT* tableSegment, KK_CUTIMAGELIST* cutImages,
                          VUMOOCR_IMAGE image);
// 0, 8 (nothing found) or an error code. labels: connected components in cut-out coordinates.
int32_t doc_tablefigure4(const uint8_t* rows, int32_t strideWidth, int32_t height, const LB* labels,
                         int32_t labelCount, int32_t resolution, int32_t offsetX, int32_t offsetY,
                         VUMOOCR_SEGMENT4_RESULT* tableSegment, KK_CUTIMAGELIST* cutImages,
                         int32_t areaPercent);
// Candidate areas (figures: tag 0, tables: tag 1) and separators of the nested labels; 0 or a code.
int32_t ExtractTableFigureSeparetor4(LB* labels, uint16_t labelCount, const uint8_t* rows,
                                     int32_t strideWidth, KeisenList* separators, AreaRec** candidates,
                                     int32_t* candidateCount, int32_t height, int32_t resolution,
                                     TableFrameArray* frames, int32_t offsetX, int32_t offsetY,
                                     KK_CUTIMAGELIST* cutImages, int32_t areaPercent);
// Copies the tables into the segment from domainIndex on; returns the next domain index.
int32_t GetTableResult4(const TableFrameArray* frames, VUMOOCR_SEGMENT4_RESULT* tableSegment,
                        int32_t domainIndex, int32_t offsetX, int32_t offsetY);
void FreeTableFrameArray(TableFrameArray* frames);

void convertLinkNumber(VUMOOCR_CELL4* cell, int32_t lineBase, int32_t cellBase);
// 1 on success, 0 on failure (the result is then empty).
int32_t mergeRecursiveResult4(VUMOOCR_SEGMENT4_RESULT* result, const VUMOOCR_SEGMENT4_RESULT* textSegments,
                              const VUMOOCR_SEGMENT4_RESULT* tableSegments, int32_t count);
void appendDomain4(VUMOOCR_SEGMENT4_RESULT* result, int32_t domainIndex, int32_t cellIndex, int32_t lineIndex,
                   int32_t cornerIndex, const VUMOOCR_SEGMENT4_RESULT* segment);
// The next cell index, or -1 when memory runs out.
int32_t appendCell4(VUMOOCR_CELL4* cells, int32_t cellIndex, int32_t lineIndex, const VUMOOCR_CELL4* source,
                    int32_t count);

// The centre of inner lies inside outer (contain), or outside it (apart).
int32_t contain_area_emf(const VUMOOCR_AREA* outer, const VUMOOCR_AREA* inner);
int32_t apart_area_emf(const VUMOOCR_AREA* outer, const VUMOOCR_AREA* inner);
}
