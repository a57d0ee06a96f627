// Short line segments of one table area: found in the line mask with a sliding density window, then
// measured against the working image so that character strokes and filled blocks are not taken for
// ruled lines. Working-image pixels; rows of rowBytes bytes, most significant bit leftmost.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

// Horizontal segments of the area in windows a columns wide over bands of 2b + 1 rows; appended from
// index 0. counts is a buffer of countsSize entries (at least 2b + 1). 0 with *count, 20 when a 6001st
// segment would be needed or the buffer is too small (*count is not written then).
int SEL_yoko_rinsetsu(int a, int b, int* count, YOKO_SENBUN* segments, const uint8_t* mask, int rowBytes,
                      const LB32* area, uint16_t* counts, int countsSize);
// The vertical twin: windows a rows high over bands of 2b + 1 columns.
int SEL_tate_rinsetsu(int a, int b, TATE_SENBUN* segments, int* count, const uint8_t* mask, int rowBytes,
                      const LB32* area, uint16_t* counts, int countsSize);
// Thickens each segment by at most one dense row on either side, marks segments thicker than
// thicknessLimit and segments inside a larger black mass, and clips them to the area.
void S_yoko_snbn_futosa(int a, int count, YOKO_SENBUN* segments, const uint8_t* image, int rowBytes,
                        int thicknessLimit, const LB32* area);
// The vertical twin; it has no thickness limit.
void S_tate_snbn_futosa(int a, int count, TATE_SENBUN* segments, const uint8_t* image, int rowBytes,
                        int unused, const LB32* area);
}
