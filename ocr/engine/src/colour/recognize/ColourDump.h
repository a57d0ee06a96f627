// Developer dumps of colour recognition: the HTML listing of the element colours of a layout and the
// palette or colour-count file of a clustering target. All text is Shift_JIS. Nothing in the engine calls
// them.
#pragma once

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"

#include <stdio.h>

extern "C" {
// Appends the HTML element listing of the page to the file. 0.
int PrintHyouRectColor(tagCellColor* page, const char* path);
// For a path whose file name is "reserved_color.pal": the reserved colours, then the referred added
// ones, one "rrggbb" line each. Otherwise the HTML colour-count table of the target. 0, or 1 when
// memory runs out.
int PrintColorCount(tagCellColor* page, int elementCount, const char* path, int target,
                    COLOR_PALETTE* palette);
// Gives every live slot the position of its entry among the referred entries, then writes one line per
// measured slot of the target (1 backgrounds, 2 separators and ruled lines, 3 characters, 4 ruled lines
// of number 0, 255 all), cells included: "R,G,B,index" when numeric, else "H,S,I,index". 0.
int PrintRGBHSIColor(tagCellColor* page, int target, int unused, int numeric, const char* path,
                     COLOR_PALETTE* palette);
void PrintRGBHSIColorInner(FILE* f, const tagCellColor* cell, int target, int numeric);
// Reads two "H,S,I,count" files in step and writes, under a header, the hue plane (S cos H, S sin H, I;
// S squashed when squash is 1) to out3 and the first file's H, S, I to out4, with the second file's
// counts. Stops at the end of either input. 0.
int PrintHSITable(const char* in1, const char* in2, const char* out3, const char* out4, int squash);
// Image writers; 1 when the file cannot be opened, else 0. Pixels are blue, green, red bytes.
int writeppm(const char* path, const uint8_t* pixels, int width, int height, int rowBytes);
int writepbm4(const char* path, const uint8_t* bits, int width, int height, int rowBytes);
// The rows y0..y1 from byte x0 / 8 on; x0 should lie on a byte boundary.
int writepbm4x(const char* path, const uint8_t* bits, int x0, int x1, int y0, int y1, int rowBytes);
}
