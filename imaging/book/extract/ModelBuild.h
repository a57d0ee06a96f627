// The book model from traced boundaries: the corners where two boundary paths meet, the per-column
// curve of a horizontal path, the spine points, the model from six points and two curves, and the
// fallback built from the coarse paths alone.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

// A rectangle of image pixels, inclusive on every side.
struct tagRECT {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The curve of a horizontal path, one y per column from the smaller to the larger corner x (index 0 at
// the smaller): the top boundary keeps each column's largest y, the bottom boundary its smallest;
// columns the path never visits keep -1.0 (top) or 4294967295.0 (bottom), the two end columns the
// corners' y. -4097 when the smaller corner x is negative or the path ends left of it.
int get_hor_curve(const tagPOINT* points, const int range[2], tagPOINT p, tagPOINT q, double* values,
                  bool top);

// The spine's points on the top and the bottom path, searched between the corners.
int get_ver_spine(const unsigned char* image, int width, int height, bool colour, const tagPOINT* topPath,
                  const int topRange[2], tagPOINT topLeft, tagPOINT topRight, const tagPOINT* bottomPath,
                  const int bottomRange[2], tagPOINT bottomLeft, tagPOINT bottomRight, tagPOINT spine[2],
                  bool outer);

// The corner where the horizontal path `a` meets the vertical path `b`, each searched inside its own
// rectangle: -8192 when the rectangles do not overlap, -4097 when no pair of points comes within 8
// pixels (both raised).
int get_intersect(const tagPOINT* a, int countA, const tagRECT& rectA, const tagPOINT* b, int countB,
                  const tagRECT& rectB, tagPOINT& corner, bool leftSide, bool top, bool outer);
// The meeting point of the stretches [a[0], a[1]) and [b[0], b[1]) of one point array; -8192 (returned)
// when they do not come within 3 pixels.
int get_intersect(const tagPOINT* points, const int a[2], const int b[2], tagPOINT& result);

// The model's six points and four curves from the six points and the top and bottom curves (one y per
// column from the left corner's x). Curves over the model's room are refused.
int BBFromBound(const tagPOINT six[6], const double* top, const double* bottom, tagBOOK_MODEL* model);

// The model from the coarse paths (working-image coordinates in slots of `coarse`, ranges top, bottom,
// left, right) scaled up by the integer part of the image's size over the working size; -4097 when a
// range is empty or a curve cannot be made.
int init_book_model_from_coarse_model(const unsigned char* image, int width, int height,
                                      const tagPOINT corners[4], int workSize, const tagPOINT* coarse,
                                      const int ranges[4][2], tagBOOK_MODEL* model,
                                      const tagBOK_CRR_PRM* prm);

} // namespace dewarp
