// Colours of the layout's elements measured from the colour page: pixel means over rectangles against
// binary masks (foreground pixels for lines and characters, background pixels for backgrounds).
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// Sampling modes: 0 background, 1 foreground, 2 background every third pixel, 3 foreground.
enum {
    SAMPLE_BACKGROUND = 0,
    SAMPLE_FOREGROUND = 1,
    SAMPLE_BACKGROUND_SPARSE = 2,
    SAMPLE_FOREGROUND_LINE = 3
};

// The pixel packed blue in the low byte, then green, then red; white for depths other than 1, 4, 8 and
// 24, outside the image and for an index beyond the colour table.
uint32_t getPixelColor(const BITMAPINFOHEADER* image, int x, int y);
// The mean colour of the rectangle (image pixels, inclusive) as the mask classes its pixels; on failure
// 0, 0, 0 with *failed 1.
void GetRectColor(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, int left, int top, int right,
                  int bottom, int* red, int* green, int* blue, int mode, int* failed);
// Measures into the slot (color_set 1), or the mode's default colour with color_set 0. 1 on palette failure.
int GetRectColorArea(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, const VUMOOCR_AREA* rect,
                     COLOR_REF* slot, int mode, COLOR_PALETTE* palette);
int GetRectColorLine(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, const VUMOOCR_AREA* rect,
                     COLOR_REF* slot, int mode, COLOR_PALETTE* palette);
// The background of one cell against a work mask of the binary image's geometry. 0, or 1.
int GetCellHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* binary, VUMOOCR_IMAGE* work,
                       tagCellColor* cell, COLOR_PALETTE* palette);
// All element colours of a page or cell. 0, or 1 when memory or the palette fails.
int GetHyouRectColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                     const VUMOOCR_IMAGE* textImage, tagCellColor* page, COLOR_PALETTE* palette,
                     int keepGiven);
int GetAllHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* textImage, tagCellColor* page,
                      COLOR_PALETTE* palette);
int GetPartAllHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* textImage,
                          const VUMOOCR_IMAGE* lineImage, tagCellColor* page, COLOR_PALETTE* palette);
}
