// Pixel-by-pixel tracing of ruled lines through the working image: the true ends of a line, the rows
// at its ends, and the drift of the lines across the page.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

// Follows a horizontal line from (startX, startY) toward endX (exclusive) in direction +1 or -1, rows
// within [lowY, highY], bridging up to gapLimit white pixels. Puts the end column (bridged pixels at the
// end not counted) and row in *outX, *outY; returns the column.
int S_yoko_tsk(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY, int direction,
               int gapLimit, const uint8_t* image, int rowBytes);
// Extends every horizontal line to both ends within the area; *lengthSum and *driftSum receive the
// sums of (x_right - x_left) and (y_left - y_right), whose quotient is the page tilt.
int S_yoko_tsk_no_lmt(int count, YOKO_LINE* lines, int* lengthSum, int* driftSum, const uint8_t* image,
                      int rowBytes, const LB32* area);
// Extends every vertical line down and up by at most 4a rows within the area.
int S_tate_tsk_no_lmt(int a, int count, TATE_LINE* lines, const uint8_t* image, int rowBytes, const LB32* area);
}
