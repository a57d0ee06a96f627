// Ruled-line, text and round-corner removal in table cells before their text blocks are found.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"

extern "C" {

// Replaces the cell's work area by a cleaned cut-out (a new block the caller frees with GR_FREE; the
// caller's own block is not released): *start, *width, *height, *rowBytes and *imageWidth are set on
// success. The image record's work area becomes the cell's area, which grows where text reaches past
// the borders. 0 (also for a cell too small to clean: nothing is handed back), 0x10001 memory,
// 0x20001 when a line's touching-cell list cannot grow, or a labelling error.
uint32_t RemoveLineImage(VUMOOCR_IMAGE* image, uint8_t** start, int32_t* width, int32_t* height,
                         int32_t* rowBytes, int32_t* imageWidth, tagCellColor* cell);
void WriteWhiteByteBoundary(uint8_t* bits, int lead, int trail, int width, int rows, int rowBytes);
int RemoveLine(uint8_t* image, int rowBytes, int length, int kind, const int* histogram, int threshold,
               int* stop, int start, int end, int direction);
void RemoveOneLine(uint8_t* image, int rowBytes, int column, int row, int length, int kind);
uint32_t RemoveRoundCorner(uint8_t* image, int rowBytes, int left, int right, int top, int bottom,
                           int corner);
uint32_t SaveTouchArea(tagRuledLineColor* line, tagCellColor* cell);
int DWritePbm(const char* path, const uint8_t* bits, int rowBytes, int rows);
}
