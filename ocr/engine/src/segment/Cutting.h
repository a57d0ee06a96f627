// Division of touching characters: rectangles too long for one character along a text line are
// cut at projection minima into pieces appended to the line.
#pragma once

#include "segment/CutPoints.h"
#include "segment/SearchPath.h"

#include <cstdint>

extern "C" {

// Cuts the long rectangles of `line` (vertical non-zero: cuts across y) with the character size of
// heights[group] (at least 5); the line's array is rebuilt sorted along the line. `counters` holds
// at least one entry per pixel of the line's length. 0, or 1 when memory runs out.
int32_t divide_contact(TEXT_LINE* line, int32_t vertical, int32_t unused, const int16_t* heights,
                       int32_t group, const uint8_t* image, int32_t width, int32_t height,
                       uint16_t* counters);

// Cuts longRect at `count` cut points sorted along the line: the rectangle keeps the part up to
// the first cut, each further part becomes a piece in `pieces` (at most `room`); a cut at or beyond
// the far edge of what is left ends the cutting. Pieces of a horizontal line take the labels of the
// rectangle and, like it, are trimmed to their ink within its rows. Returns the number of pieces,
// -1 when memory runs out.
int32_t cut_long_rect(RECT_NODE* longRect, const SepPoint* points, int32_t count, int32_t vertical,
                      RECT_NODE* pieces, int32_t room, const uint8_t* image, int32_t width);

// Row profile of the columns of `rect` over rows y .. y + h - 1: the first inked row in *topOffset
// and the number of inkless rows at the bottom in *bottomOffset (both 0 without ink). 0, or 1 when
// memory runs out.
int32_t new_yzahyou(const uint8_t* image, int32_t width, int32_t y, int32_t h, int32_t* topOffset,
                    int32_t* bottomOffset, const RECT_NODE* rect);
}
