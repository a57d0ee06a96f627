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
int S_tate_tsk_no_lmt(int a, int count, TATE_LINE* lines, const uint8_t* image, int rowBytes,
                      const LB32* area);
}

extern "C" {
// Start point of a horizontal trace in the box's middle two thirds of columns; the row window is
// row - 2a .. row + 2a. Returns row + 2a.
int S_yoko_tsk_st(int a, int x1, int x2, int y1, int y2, int* outX, int* outY, int* outLow, int* outHigh,
                  const uint8_t* image, int rowBytes);
// Start point of a vertical trace in the box's middle third of rows; the column window is x - 4 .. x + 4.
void S_tate_tsk_st(int x1, int x2, int y1, int y2, int* outX, int* outY, int* outLeft, int* outRight,
                   const uint8_t* image, int rowBytes);
// Traces every vertical segment up and down; valid = 1 when the trace covers 70 % of its height.
void S_tate_tansaku(int count, TATE_SENBUN* segments, const uint8_t* image, int rowBytes, const LB32* area);
// Traces every horizontal segment not marked used to both sides, at most 70 % of its length beyond it
// (start window a); the
// traced ends become the segment's ends; valid = 1 when the trace covers 70 % of its former length.
void S_yoko_tansaku(int a, int count, YOKO_SENBUN* segments, const uint8_t* image, int rowBytes);
// The end search of dotted lines (kind 1), by start points instead of tracing; the sums as in
// S_yoko_tsk_no_lmt.
int S_yoko_tsk_no_lmt_ts(int count, YOKO_LINE* lines, int* lengthSum, int* driftSum, const uint8_t* image,
                         int rowBytes);
// The vertical twin for dotted lines; the last argument is not read.
void S_tate_tsk_no_lmt_ts(int count, int a, TATE_LINE* lines, const uint8_t* image, int rowBytes, int unused);
}

extern "C" {
// S_yoko_tsk counting the moves up and down and the bridged notches of the walk.
int SEL_outotsu_yoko_tsk(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY,
                         int direction, int gapLimit, const uint8_t* image, int rowBytes, int* up, int* down,
                         int* notches);
// Removes (state -1) horizontal lines traced over too little of their length and lines whose segments
// step more than once every 25 traced pixels beyond the page tilt. a: the band half-height of the
// segment search.
void SEL_outotsu_yoko_tansaku(int a, int segmentCount, YOKO_SENBUN* segments, const uint8_t* image,
                              int rowBytes, YOKO_LINE* lines, double tilt, const LB32* area, int lineCount);
// The vertical twins: the walk of S_tate_tsk counting moves left and right and bridged notches, and
// the removal of uneven vertical lines (lines without segments are kept).
int SEL_outotsu_tate_tsk(int startY, int endY, int startX, int lowX, int highX, int* outY, int* outX, int d,
                         int g, const uint8_t* image, int rowBytes, int* left, int* right, int* notches);
void SEL_outotsu_tate_tansaku(int a, int segmentCount, TATE_SENBUN* segments, const uint8_t* image,
                              int rowBytes, TATE_LINE* lines, double tilt, const LB32* area, int lineCount);
}
