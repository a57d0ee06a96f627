// Niblack thresholding with the contrast (delta-G) test: a pixel is black when it is darker than
// mean + k * deviation of its window and the window's two grey groups differ by at least a minimum.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>

namespace glyphread::binarize {

extern const int32_t sqrt_tbl1[256];
extern const int32_t sqrt_tbl2[256];

// Integer square root of the grid form: exact below 1024, the 16 x sqrt table up to 65024, 255 above.
int32_t niblackSqrt(int64_t v);

// Grid form: window statistics at grid points n apart, thresholds and delta-G interpolated
// bilinearly. The output (h x outStride bytes) is cleared first. Returns 0, 3 when memory runs out,
// 1 for a window below 1.
int32_t binarize_niblack4_area_all_HS(const uint8_t* grey, int32_t w, int32_t h, int32_t greyStride,
                                      int32_t n, uint8_t* out, float k, float spare, float deltaMin,
                                      int32_t outStride);

// Per-pixel form over the inclusive rectangle [x0, x1] x [y0, y1]; other pixels are untouched.
void binarize_niblack4_area(const uint8_t* grey, int32_t w, int32_t h, int32_t greyStride, int32_t window,
                            uint8_t* out, float k, float ratioMin, float deltaMin, int32_t outStride,
                            int32_t x0, int32_t y0, int32_t x1, int32_t y1);

} // namespace glyphread::binarize

extern "C" {
int32_t NiblackDeltaG(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, uint8_t** image,
                      int32_t* stride, int32_t left, float k, float ratioMin, float deltaMin, int32_t top,
                      int32_t right, int32_t bottom);
}
