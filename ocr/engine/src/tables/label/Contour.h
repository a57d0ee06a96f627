// Contour following over 1-bit images (rows of rowbits / 8 bytes, most significant bit leftmost,
// 1 = black) and the bounding rectangles of components found by tracing them.
//
// Directions 0..7 step (dx, dy) = (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1).
// A trace carries the direction back to the pixel it came from (white at the start); the turn sense
// (+1 or -1) fixes the way round the neighbours are searched. Pixels outside the image are white.
#pragma once

#include <cstdint>

extern "C" {
// One step on a 3 x 3 grid of 0/1 cells (row-major, gridWidth cells a row): direction k is taken when
// the cell in direction (k - turn) mod 8 is 0 and the cell in direction k is 1; x, y move there and
// the direction back, (k + 4) mod 8, is returned. Otherwise -1.
int32_t ff_d_param(const uint8_t* grid, int32_t gridWidth, int32_t* x, int32_t* y, int32_t k, int32_t turn);
// Tries the eight directions from the one after *dir (turn -1: (d + 7) mod 8, else (d + 9) mod 8),
// stepping by turn. Returns 1 with *dir the way back, or 0 with *dir = -1 when no step exists.
int32_t ff_tnsk_k(const uint8_t* grid, int32_t gridWidth, int32_t* x, int32_t* y, int32_t* dir, int32_t turn);
// One contour step around (*x, *y) of an image of rows rows; returns 1 when a step was made.
int32_t ff_tnsk_bit(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t* x, int32_t* y, int32_t* dir,
                    int32_t turn);
// The same inside the region x1..x2, y1..y2: pixels beyond it count as white.
int32_t ff_tnsk_bit_s(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t* x, int32_t* y,
                      int32_t* dir, int32_t turn, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// One trace from (x, y) until it would repeat its first step; out gets the traced rectangle
// (x1, y1, x2, y2), right the rightmost pixel reached (x, y). clip (x1, y1, x2, y2) or null.
// Returns the number of steps.
int32_t rectangle_sub(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, int32_t dir,
                      int32_t turn, const int32_t* clip, int32_t* out, int32_t* right);
// The bounding rectangle of the whole 8-connected component holding the black pixel (x, y): traces
// are repeated from the end of the run of the rightmost pixel reached, coming from its right, until
// one closes without reaching further right, which only the outer contour does.
void rectangle(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, int32_t dir,
               int32_t turn, int32_t* out);
// One trace in which pixels outside the clip rectangle count as white.
void rectangle_s(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, int32_t dir,
                 int32_t turn, const int32_t* clip, int32_t* out);
// A start column on the top row of rect (x1, y1, x2, y2) whose clipped trace gives rect itself,
// tried from the right end leftwards, one black run at a time; x1 - 1 when there is none.
int32_t x_adr_search(const uint8_t* image, int32_t rowbits, int32_t rows, const int32_t* rect);
}
