// Ruled-line tables of one candidate area: the padded area image and its colour and high-resolution
// cut-outs, the table module's call bound by name, the result's check and conversion, and the move of
// its records into table domains of the page cell (or to the cell-grid conversion).
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourRecognize.h"
#include "colour/recognize/ColourTableResult.h"
#include "glyphread/WinTypes.h"
#include "tables/celllink/TableFrame4.h"
#include "tables/pipeline/PipelineRecords.h"

extern "C" {

// Module codes passed on as they are; any other failure becomes TABLE_FRAME_MODULE_FAILED.
#define TABLE_FRAME_MODULE_FAILED 3
#define TABLE_FRAME_NONE 8
#define TABLE_FRAME_NO_MODULE 0x20010u
// White margin of the padded area image on every side.
#define TABLE_FRAME_PAD 64

// The area image handed back by kkcall_color: rows of whole bytes, 1 = black.
typedef struct tagTABLE_CUT_IMAGE {
    uint8_t* bits;
    int32_t rowBytes;
    int32_t rows;
} TABLE_CUT_IMAGE;

// Finds the tables of area and appends them to page (grid mode 0) or hands them to the cell-grid
// conversion (grid mode 1). 0 with *tableCount set; 1 memory; 0x20010 a module entry is missing; the
// module's 1, 2, 9, 14, 3 for its other failures, 8 when there is no table.
uint32_t GetTableFrame_color(const BITMAPINFO* colour, const uint8_t* bits, uint16_t width, uint16_t height,
                             int16_t resolution, VUMOOCR_AREA area, int32_t* tableCount,
                             const uint8_t* hiBits, uint16_t hiWidth, uint16_t hiHeight, int16_t hiResolution,
                             int32_t ox, int32_t oy, tagCellColor* page, void* cutList, int32_t gridMode,
                             const COLOUR_LAYOUT_PARAM* options);
uint32_t kkcall_color(const BITMAPINFO* colour, const uint8_t* areaStart, uint16_t width, uint16_t areaHeight,
                      int16_t resolution, const uint8_t* hiBits, uint16_t hiWidth, uint16_t hiHeight,
                      int16_t hiResolution, NKRHYOUALL_COLOR* result, TABLE_CUT_IMAGE* cut, VUMOOCR_AREA area,
                      int32_t ox, int32_t oy, CELL_GRID_INFO* grid, const COLOUR_LAYOUT_PARAM* options);
// A new image record holding a copy of the rows (all zero when either count is 0); null on failure.
VUMOOCR_IMAGE* getCutImage(const uint8_t* bits, int32_t rowBytes, int32_t rows);
// Clamps every coordinate of a module result into the picture inside margins left, top of a padded
// image of width x height. Returns 0.
int AreaCheck(int32_t left, int32_t top, int32_t width, int32_t height, HYOUALL* result);
// The dotted-line binarisation of the work area into a page-size binary image. 0, 1 (memory or paste),
// 8 (binariser error or missing).
int convertToTensenBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFO* colour, VUMOOCR_IMAGE* out);
// The window parameters of that binarisation for a resolution.
void tensenWindow(int32_t resolution, int32_t* p, int32_t* q);

// The layout's table domains built from the cell grid of one table area and its geometry (result's
// first table); 1, or 0 with everything built freed.
int appendTableByCellGridResult(tagCellColor* page, const uint8_t* bits, int32_t rowBytes, int32_t rows,
                                int32_t ox, int32_t oy, CELL_GRID_INFO grid, NKRHYOUALL_COLOR result);
}
