// Comparisons of character records along a line.
#pragma once

#include "glyphread/VumoOcr.h"

extern "C" {
// Signed difference of the left (x) or top (y) edges of two VUMOOCR_CHAR character rectangles.
int sort_by_x(const void* a, const void* b);
int sort_by_y(const void* a, const void* b);
}
