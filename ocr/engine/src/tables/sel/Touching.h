// The inside of a frame: the inner edges of its four lines found in slices of 40 pixels, with strokes
// that touch a line told apart from the line, and marks for the sides whose inner edge is touched.
// Working pixels of the working image (SIZEX x SIZEY).
#pragma once

#include "tables/sel/HyouRecords.h"

extern "C" {

// The line met walking columns from start toward limit (step d) over rows top..bottom, and the first
// column after it that is not dense.
void S_tate_sen(int top, int bottom, int start, int limit, int* lineColumn, int* innerColumn, int d,
                const uint8_t* image, int rowBytes);
void S_yoko_sen(int left, int right, int start, int limit, int* lineRow, int* innerRow, int d,
                const uint8_t* image, int rowBytes);
// Inner edge of the top (d 1) or bottom (d -1) side over columns first..last; the corner outputs tell
// black pixels on the edge within 5 columns of the left and right ends.
void S_tch_moji_yoko(WAKU* frame, int segCount, const YOKO_SENBUN* segs, const YOKO_LINE* yoko, int first,
                     int last, int d, int* leftTouch, int* rightTouch, int* unused1, int* unused2,
                     const uint8_t* image, int rowBytes);
// Inner edge of the left (d 1) or right (d -1) side over rows first..last.
void S_tch_moji_tate(WAKU* frame, int segCount, const TATE_SENBUN* segs, const TATE_LINE* tate, int first,
                     int last, int d, int* topTouch, int* bottomTouch, int* unused1, int* unused2,
                     const uint8_t* image, int rowBytes);
// Fills the inner box and touch marks of frames[index]. Returns 0.
int S_tch_moji_line(const uint8_t* page, WAKU* frames, int index, int yokoSegCount,
                    const YOKO_SENBUN* yokoSegs, const YOKO_LINE* yoko, double tilt, int tateSegCount,
                    const TATE_SENBUN* tateSegs, const TATE_LINE* tate, const uint8_t* image, int rowBytes);
}
