// Division of touching characters: rectangles too long for one character along a text line are
// cut at projection minima into pieces appended to the line.
#pragma once

#include "segment/SearchPath.h"

#include <cstdint>

extern "C" {

// Cuts the long rectangles of `line` (vertical non-zero: cuts across y) with the character size of
// heights[group] (at least 5); the line's array is rebuilt sorted along the line. `counters` holds
// at least one entry per pixel of the line's length. 0, or 1 when memory runs out.
int32_t divide_contact(TEXT_LINE* line, int32_t vertical, int32_t unused, const int16_t* heights,
                       int32_t group, const uint8_t* image, int32_t width, int32_t height,
                       uint16_t* counters);

// Row profile of the columns of `rect` over rows y .. y + h - 1: the first inked row in *topOffset
// and the number of inkless rows at the bottom in *bottomOffset (both 0 without ink). 0, or 1 when
// memory runs out.
int32_t new_yzahyou(const uint8_t* image, int32_t width, int32_t y, int32_t h, int32_t* topOffset,
                    int32_t* bottomOffset, const RECT_NODE* rect);
}
