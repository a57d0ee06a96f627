// The colour table result: the table module's index-linked result turned into layout element records
// (lines, cells, corners) that point at one another, with the list helpers the table stages share.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "tables/TableResult.h"
#include "tables/sel/HyouRecords.h"

extern "C" {

// One table. The four pointer arrays belong to the result; the records they list belong to the result
// only while their owner is null, and to the layout once moved into a domain.
typedef struct tagNKRHYOU_COLOR {
    int16_t left, top, right, bottom;
    int32_t number;       // position in the result's array
    tagCellColor** cells; // the module's cells, then the end cell
    uint32_t cellCount;
    tagRuledLineColor** hLines;
    uint32_t hLineCount;
    tagRuledLineColor** vLines;
    uint32_t vLineCount;
    tagCornerColor** corners;
    uint32_t cornerCount;
} NKRHYOU_COLOR;

typedef struct tagNKRHYOUALL_COLOR {
    NKRHYOU_COLOR* tables;
    int32_t tableCount;
    int32_t cellTotal;
    int32_t hLineTotal;
    int32_t vLineTotal;
    int32_t moduleValue;
    int32_t innerTotal;
} NKRHYOUALL_COLOR;

// 0, 1 when memory runs out, 8 when the module's total cell count is 0 (nothing is left in out then).
// The module result stays the caller's.
int ConvertResult(NKRHYOUALL_COLOR* out, HYOUALL result);
// Frees every record whose owner is null, the pointer arrays and the table array; zeroes the record.
void FreeHYOUALLWRAP_COLOR(NKRHYOUALL_COLOR* result);
void FreeNKRHYOUALL_COLOR(NKRHYOUALL_COLOR result);

// Fills one line from a module line: area, style (module kind 1->1, 2->4, 3->5, 8->6, 9->7, 10->8,
// others 0), thickness and direction (1 horizontal, 2 vertical, 0 for a diagonal).
void GetSelRuledLineResult_color(tagRuledLineColor* line, const NKR_RULEDLINE_SEL* module, int horizontal);
// Append a pointer unless already listed. 1 on success, when present or for a null argument; 0 when memory
// runs out or the count would overflow (the list is then unchanged).
int appendRuledLine(tagRuledLineColor*** lines, uint32_t* count, tagRuledLineColor* line);
int appendRelatedCorner(tagRuledLineColor* line, tagCornerColor* corner);
// Non-zero when the two rectangles (either corner order) share at least one pixel.
int isIntersectLine(const VUMOOCR_AREA* a, const VUMOOCR_AREA* b);

// Frees a line record with its related-corner and bordered-cell arrays; null is accepted.
void freeTableLine(tagRuledLineColor* line);
}
