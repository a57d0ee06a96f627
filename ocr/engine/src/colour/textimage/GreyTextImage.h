// The grey-image text-image pipeline: edges, component selection and the per-component Otsu-masked
// Niblack binarisation at sub-pixel resolution.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glyphread/Label.h"

extern "C" {
// Binarises every label of the w x h grey image (stride w) into the enlarged text image (rows padded to
// 32 bits), setting bits only. Writes the text image's width and height first; the timing outputs are
// set to 0. Returns 0, or 1 when memory runs out (labels not yet reached stay out of the image).
int lbl_otsu_masked_niblackT05(const uint8_t* grey, int w, int h, int f, const LB* labels, int count,
                               double ratio, double widthCoef, double k, uint8_t* textImage, int* outWidth,
                               int* outHeight, int* t1, int* t2, int* t3, int* t4);
// The same for one label into a new image of its own (byte-aligned rows, origin at the label's top-left
// grid point), released by the caller with GR_FREE.
int one_lbl_otsu_masked_niblackT05(const uint8_t* grey, int w, int h, int f, const LB* label, uint8_t** out,
                                   double ratio, double widthCoef, double k, int* outWidth, int* outHeight);
}

// One component of the w x h plane (stride w) into a one-bit image: the border of the rectangle decides
// dark text (fewer border pixels at most t than above it) or light text, the anchors of the 2 x 2 cells
// come from tUp (dark) or tLow (light), and the cells are thresholded by Niblack at the sub-pixel grid
// (window from the stroke width times widthCoef) or, for wide strokes on large components, by t on the
// interpolated values. Sub-pixel (X, Y) of the enlarged grid goes to (X - originX, Y - originY) of bits.
// Returns 0 (also when no stroke width is found: nothing set) or 1 when memory runs out.
int binariseComponent(const uint8_t* plane, int w, int h, int f, const LB& label, int t, int tUp, int tLow,
                      double widthCoef, double k, uint8_t* bits, size_t stride, int originX, int originY);
