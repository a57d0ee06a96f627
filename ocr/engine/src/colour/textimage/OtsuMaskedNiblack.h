// Per-candidate binarisation of the bitmap text image: for each rectangle the plane that separates text
// from ground best, dark or light text, a shifted Otsu threshold, a 2 x 2 block mask of where text may
// be, and inside it local Niblack thresholds, decided per sub-pixel by bilinear interpolation.
#pragma once

#include <cstdint>

#include "glyphread/Label.h"

extern "C" {
// Otsu threshold T of the inclusive rectangle of a plane (row stride given), the thresholds shifted
// from T toward each class's mean by the ratio in per mille, and the largest between-class variance.
int threshold_otsu_area_shiftF03(const uint8_t* plane, int stride, int x0, int y0, int x1, int y1,
                                 double ratio, int* tUp, int* tLow, float* s);
// The same over all 256 values with two ratios, and the separability e (between-class over total
// variance, 0 for a flat rectangle).
int threshold_otsu_area_shiftF03_CheckCriterion(const uint8_t* plane, int stride, int x0, int y0, int x1,
                                                int y1, double r1, double r2, int* tUp1, int* tUp2,
                                                int* tLow1, int* tLow2, float* s, float* e);
// Absolute vertical Sobel response, clipped to 255, border 0. Returns 0 or 1 when memory runs out.
int sobelEdgeForVertical(const uint8_t* plane, int w, int h, uint8_t** out);
// 1 when a byte of value 1 of the w-wide edge mask lies in the label's rectangle scaled down by f.
int isLabelToOverlapNewMask(const uint8_t* mask, const LB* label, int f, int w);

// Binarises every candidate rectangle of the three w x h planes into the text image (enlarged f times,
// rows padded to 32 bits, cleared by the caller). The edge image (one bit per pixel) and the colour
// source (24-bit, the text image's size) may be null. Returns 0, 1 when memory runs out, or the code of
// the labelling or of the speck removal.
int lbl_otsu_masked_niblackF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* edge,
                               const uint8_t* colour, int w, double ratio, double unused, double k, int h,
                               int f, const LB* labels, uint16_t count, uint8_t* out, int* outWidth,
                               int* outHeight, int* t1, int* t2, int* t3, int* t4, int edgeMask, int unused2,
                               int inversionOff, int strokeEmphasis, int blockOff, int noiseRemoval);
// One candidate into a new image of its own (byte-aligned rows), released by the caller with GR_FREE.
// Returns 0 (also when no stroke width is found: the image stays white) or 1 when memory runs out.
int one_lbl_otsu_masked_niblackF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int w, int h,
                                   int f, double ratio, double widthCoef, double k, const LB* label,
                                   uint8_t** out, int* outWidth, int* outHeight);

// Weight, in 1/1024, of each pixel of the ring around the core window of the sub-pixel statistics.
int otsuNiblackRingWeight(int f);
// Local threshold from the window's deviation d: T below 10, N from 20, blended between.
int otsuNiblackBlend(double d, int t, int n);
}
