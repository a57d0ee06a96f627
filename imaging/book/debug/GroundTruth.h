// Development aids: a found page model measured against a true one, and drawings of points, lines,
// paths and models into three-byte-per-pixel images (colours 0xRRGGBB, byte 0 = RR).
#pragma once

#include "Dewarp.h"

#include <cstdint>

namespace dewarp {

void draw_point(unsigned char* image, int width, int height, int x, int y, int r, uint32_t colour);
void draw_line(unsigned char* image, int width, int height, int x1, int y1, int x2, int y2, uint32_t colour);
void draw_path(unsigned char* image, int width, int height, const tagPOINT* points, int count,
               uint32_t colour, int r);
void draw_dewarp(unsigned char* image, int width, int height, const DEWARP& dewarp, int r);

// The found model against true boundary arrays (positions 3..5 the left corner, spine end and right
// corner, samples from position 6 on): key points off by more than the point tolerance and true
// boundary samples with no found boundary near them, drawn into the image. 0, -3 for a missing model
// or image, -2 when the work map cannot be had.
int compare_with_GT(unsigned char* image, int width, int height, const DEWARP* found, const int32_t* topX,
                    const int32_t* topY, int topCount, const int32_t* bottomX, const int32_t* bottomY,
                    int bottomCount, double pointTolerance, double curveTolerance, int* pointErrors,
                    int* curveMisses);
// Two dewarp models; the image is optional, the spine ends count by x only and columns within
// `spineBand` of the found spine are never misses.
int compare_with_GT(unsigned char* image, int width, int height, const DEWARP* found, const DEWARP* truth,
                    double pointTolerance, double curveTolerance, int* pointErrors, int* curveMisses);
int compare_with_GT_Loose(unsigned char* image, int width, int height, const DEWARP* found,
                          const DEWARP* truth, double pointTolerance, double curveTolerance, int* pointErrors,
                          int* curveMisses, int spineBand);

} // namespace dewarp
