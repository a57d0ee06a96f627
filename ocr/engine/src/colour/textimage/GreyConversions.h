// Grey conversions and the gated sub-pixel Niblack binarisation behind vumo_ocr_GrayToBinImg.
#pragma once

#include <cstdint>

#include "glyphread/WinTypes.h"

extern "C" {
// Luminance of each palette index of a 1-, 4- or 8-bit DIB (255 beyond the palette; all 255 for other
// depths). Returns 0, or VUMOOCR_ERR_TEXTIMG_ARGUMENT for a palette larger than the depth allows or than
// 256 entries, or one that would run into the pixel bits when they follow the header.
uint32_t paletteLuminanceTable(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t table[256]);
// Page-wide threshold mean + k * deviation over every byte of the 4-byte padded rows. Returns 0.
int ThresholdAllOCR(const uint8_t* grey, int w, int h, int* out, double k);
// Enlarged binary image by factor e: cells whose darkest pixel is at most gate are binarised by local
// Niblack thresholds interpolated over their sub-pixels. Returns 0, 14 for a window below 2 (or a
// window KEISU_Cal refuses), 2 for a null output, 1 when memory runs out.
int NiblackSubpixTest(const uint8_t* grey, int w, int h, int window, uint8_t* out, int gate, double localK,
                      int e);
}

extern "C" {
// Erases weak specks from the region (x0, y0)-(x1, y1) of a text image enlarged f times from plane:
// components no larger than f x f (but not exactly f x f) always, other components up to 4 f in width
// plus height when their pixels lie on weak plane gradients. Returns 0 or the labelling result.
int removeNoise(uint8_t* text, int width, int height, int stride, const uint8_t* plane, int planeW,
                int planeH, int planeStride, int x0, int y0, int x1, int y1, int f);
}
