// The table module's call for one candidate area of the variant-4 segmentation: the area with a
// white margin goes to the module's TableMain, and the module's tables, cells, ruled lines and
// frame records come back as variant-4 records in the area's own coordinates.
#pragma once

#include "glyphread/VumoOcr.h"
#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

// White margin, in pixels on every side, around the area handed to the module.
#define KK4_MARGIN 64

typedef struct tagNKRTABLE4 {
    VUMOOCR_AREA area; // union of the frame records' areas; zero without frame records
    int32_t index;     // position in the module's list
    VUMOOCR_CELL4* cells;
    int32_t cellCount;
    VUMOOCR_RULEDLINE4* horizontal;
    int32_t horizontalCount;
    VUMOOCR_RULEDLINE4* vertical;
    int32_t verticalCount;
    VUMOOCR_CORNER4* corners;
    int32_t cornerCount;
} NKRTABLE4;

// The cells' line links of a wrapper are references made by kk4LineLink: the table's position in
// the wrapper and the line's 1-based position in that table's horizontal or vertical lines (left
// and right links name vertical lines, top and bottom links horizontal ones); 0 is none.
typedef struct tagNKRHYOUALL4 {
    NKRTABLE4* tables;
    int32_t tableCount;
    int32_t cellTotal;
    int32_t horizontalTotal;
    int32_t verticalTotal;
    int32_t cornerTotal;
    int32_t innerTotal;
} NKRHYOUALL4;

// The module's image of the area without the margin; rows belong to the caller.
typedef struct tagKK4_IMAGE {
    uint8_t* rows;
    int32_t rowBytes;
    int32_t rowCount;
} KK4_IMAGE;

// areaRows: the area's first byte in the page (rows of (pageWidth + 7) / 8 bytes). 0; 1 out of
// memory; 2, 8, 9, 14 the module's codes; 3 any other module code; 8 also for an answer without
// tables or cells; 0x20010 when the module's entry points cannot be bound.
uint32_t kkcallsub4_SEL_kkcall(const uint8_t* areaRows, int32_t pageWidth, int32_t areaHeight,
                               int32_t areaWidth, int32_t resolution, NKRHYOUALL4* wrapper, int32_t mode,
                               KK4_IMAGE* outImage);
void FreeHYOUALL4WRAP(NKRHYOUALL4* wrapper);

// One cell record from a module cell; the links are the module's indices + 1 into the table's own
// lines (0 for a negative index) until the links step replaces them.
int32_t GetSelCellResult4(VUMOOCR_CELL4* cell, const NKR_RULEDLINE_SEL* horizontalLines,
                          const NKR_RULEDLINE_SEL* verticalLines, const WAKU_SEL* moduleCell);
void GetSelRuledLineResult(VUMOOCR_RULEDLINE4* line, const NKR_RULEDLINE_SEL* segment, int32_t horizontal);
int32_t isEqualLine(const NKR_RULEDLINE_SEL* moduleLine, const VUMOOCR_RULEDLINE4* wrapperLine,
                    int32_t horizontal);
// The reference of the first equal line among the wrapper's tables, or 0.
int32_t convertLineAddress(const NKR_RULEDLINE_SEL* moduleLine, int32_t horizontal, const NKRTABLE4* tables,
                           int32_t tableCount);

// Mapping of the module's line kinds to variant-4 kinds.
uint8_t kk4LineKind(uint32_t moduleKind);
int32_t kk4LineLink(int32_t table, int32_t line);
// The line a reference names, or null.
const VUMOOCR_RULEDLINE4* kk4ResolveLineLink(const NKRHYOUALL4* wrapper, int32_t link, int32_t horizontal);
}
