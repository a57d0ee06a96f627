// The grey-image text-image pipeline: edges, component selection and the per-component Otsu-masked
// Niblack binarisation at sub-pixel resolution.
#pragma once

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
