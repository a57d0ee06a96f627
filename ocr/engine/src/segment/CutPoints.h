// Cutting of long rectangles in text lines: which rectangles are long, the per-rectangle arrays
// the cut-point search reads, and the search for cut points in a rectangle's projection profile.
#pragma once

#include "segment/SearchPath.h"

#include <cstdint>

// One proposed cut: horizontal lines store (position, value), vertical lines (value, position).
struct SepPoint {
    int16_t a;
    int16_t b;
};

constexpr int32_t kMaxSepPoints = 50;

extern "C" {

// Boxes (x1, y1, x2, y2) and indices of the line's rectangles long enough for more than one
// character at standard size `size`; returns their number.
int32_t select_long_rect(const TEXT_LINE* line, int32_t size, int16_t* boxes, int16_t* indexes);
int32_t select_long_rect_H(const TEXT_LINE* line, int32_t size, int16_t* boxes, int16_t* indexes);

// Per-rectangle arrays in line order: end, cross start, length and cross end on the line's axes.
void keep_lower_line(const TEXT_LINE* line, int16_t* end, int16_t* crossStart, int16_t* length,
                     int16_t* crossEnd);
void keep_left_line(const TEXT_LINE* line, int16_t* end, int16_t* crossStart, int16_t* length,
                    int16_t* crossEnd);

// Cut points of rectangle `index` of a vertical (horizontal) line from its profile `hist` (entry 0
// at the rectangle's start; the caller's profile array is clear beyond the rectangle). Returns the
// number of points written to `points` (at most kMaxSepPoints). `knownStarts` is a count followed
// by that many along-axis positions, or null.
int32_t discv_sep_point1(const TEXT_LINE* line, const uint16_t* hist, SepPoint* points, int32_t index,
                         int32_t size, int32_t rectCount, const int16_t* end, const int16_t* crossStart,
                         const int16_t* length, const int16_t* crossEnd, const int16_t* knownStarts);
int32_t discv_sep_point1_H(const TEXT_LINE* line, const uint16_t* hist, SepPoint* points, int32_t index,
                           int32_t size, int32_t rectCount, const int16_t* end, const int16_t* crossStart,
                           const int16_t* length, const int16_t* crossEnd, const int16_t* knownStarts);
}
