// Developer dumps of colour recognition: the HTML listing of the element colours of a layout and the
// palette or colour-count file of a clustering target. All text is Shift_JIS. Nothing in the engine calls
// them.
#pragma once

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"

extern "C" {
// Appends the HTML element listing of the page to the file. 0.
int PrintHyouRectColor(tagCellColor* page, const char* path);
// For a path whose file name is "reserved_color.pal": the reserved colours, then the referred added
// ones, one "rrggbb" line each. Otherwise the HTML colour-count table of the target. 0, or 1 when
// memory runs out.
int PrintColorCount(tagCellColor* page, int elementCount, const char* path, int target,
                    COLOR_PALETTE* palette);
// Image writers; 1 when the file cannot be opened, else 0. Pixels are blue, green, red bytes.
int writeppm(const char* path, const uint8_t* pixels, int width, int height, int rowBytes);
int writepbm4(const char* path, const uint8_t* bits, int width, int height, int rowBytes);
// The rows y0..y1 from byte x0 / 8 on; x0 should lie on a byte boundary.
int writepbm4x(const char* path, const uint8_t* bits, int x0, int x1, int y0, int y1, int rowBytes);
}
