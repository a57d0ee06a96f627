// Otsu thresholds and the sub-pixel methods that draw a binary image enlarged by an integer factor f
// from the grey image, bilinearly interpolated between source pixels.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>

namespace glyphread::binarize {

int32_t threshold_otsu_gray_area(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1);
// Also stores floor(sqrt(sum g^2 / N - mean^2)) through sd.
int32_t threshold_otsu_segment(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1, int32_t* sd);
// Black where g < threshold inside the rectangle; other pixels untouched.
void binarize_segment(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t threshold, uint8_t* image, int32_t imageStride);

// f^2 times the value interpolated at offsets (a, b) of the cell with corners tl, tr, bl, br.
inline int32_t bilinear(int32_t f, int32_t a, int32_t b, int32_t tl, int32_t tr, int32_t bl, int32_t br) {
    return f * f * tl + a * f * (tr - tl) + b * f * (bl - tl) + a * b * (tl + br - tr - bl);
}

// Enlarged size f (n - 1) + 1.
inline int32_t enlarged(int32_t n, int32_t f) {
    return f * (n - 1) + 1;
}

// Each draws into a zero-filled output of H' rows and stores W', H' and the output stride.
// 1: window below 2; 3: memory; otherwise the grid Niblack's code (fast method), KEISU_Cal's code
// (window method) or 0.
int32_t SubpixelNiblack4BinSimpleF(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w,
                                   int32_t h, int32_t maskStride, float k, float deltaMin, float spare,
                                   int32_t window, int32_t f, uint8_t* out, int32_t* outW, int32_t* outH,
                                   int32_t* outStride);
int32_t SubpixelNiblack4Bin(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w,
                            int32_t h, int32_t maskStride, double k, int32_t window, int32_t f, uint8_t* out,
                            int32_t* outW, int32_t* outH, int32_t* outStride);
int32_t SubpixelOtsu(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w, int32_t h,
                     int32_t maskStride, double k, int32_t window, int32_t f, uint8_t* out, int32_t* outW,
                     int32_t* outH, int32_t* outStride);

// Variants without a caller. The first enlarges the whole grey image (shifted by one enlarged pixel,
// like the mask-driven methods) and applies the per-pixel Niblack rule with the window made odd,
// (window + 1) | 1, inside active cells to pixels at least (window + 1) / 2 from the image's edge;
// 1 for a window below 2, 3 when memory runs out. The second draws active cells black where the
// interpolated grey is below the threshold of the cell's block in grid (x / block + (W / block) *
// (y / block)); cells beyond the last whole block stay white; 1 for a window below 2 or a block below 1.
int32_t SubpixelNiblack4BinSimple(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w,
                                  int32_t h, int32_t maskStride, float k, float deltaMin, float ratioMin,
                                  int32_t window, int32_t f, uint8_t* out, int32_t* outW, int32_t* outH,
                                  int32_t* outStride);
int32_t SubpixelOtsu2(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w, int32_t h,
                      int32_t maskStride, int32_t window, int32_t f, const int32_t* grid, int32_t block,
                      uint8_t* out, int32_t* outW, int32_t* outH, int32_t* outStride);

} // namespace glyphread::binarize

extern "C" {
int32_t Otsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top, int32_t right,
             int32_t bottom, uint8_t** image, int32_t* stride);
}
