// Slide-shaped areas of a photographed page: shape selection and the lean of an area's edges.
#pragma once

#include <cstdint>

#include "glyphread/Label.h"

extern "C" {
// Keeps, in label order, the labels shaped like a slide: height / width in 0.7..0.8, at least 320 wide and
// at most 0.9 of the image in both directions. Returns 0 (none selected: *out null), or 1 when memory
// runs out.
int SelectPptArea(int imageWidth, int imageHeight, const LB* labels, int count, LB** out, int* outCount);
// The slope (-0.1 .. 0.099 in steps of 0.001) that most edge offsets agree on; 0 when fewer than half of
// them do. offsets[i] is the edge position found in row (or column) i, -1 when none was found.
float calc_distortion(const int* offsets, int n);

// Offset, from (x, y), of the first pixel of the sought value that follows one of the other value along
// the row (step +1 or -1) or the column (step +1), within range pixels and the image; -1 when none.
// Returns 0, or 9 when the start lies outside the image.
int search_change_horiz(const uint8_t* bits, int rowBytes, int height, int x, int y, int step, int range,
                        int value, int* offset);
int search_change_vert(const uint8_t* bits, int rowBytes, int height, int x, int y, int range, int value,
                       int* offset);
// Slopes of the left, right and top edges of the rectangle in a one-bit image. Returns 0 or 9 (slopes 0).
int CalculatePptDistortion(const uint8_t* bits, int rowBytes, int height, int value, const LB* rect,
                           float* left, float* right, float* top);
}
