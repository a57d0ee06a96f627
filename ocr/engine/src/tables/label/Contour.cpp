/*
 * Follows the boundary of black areas in a 1-bit image and measures the box the path fills. A step
 * copies the 3x3 surroundings of the current pixel into a grid, blanks what lies beyond an
 * optional clip rectangle and lets ff_tnsk_k choose the next direction. dir carries the way back
 * to the previous pixel from step to step. rectangle_sub repeats this until the contour closes,
 * and the box and search functions build on it.
 */
#include "tables/label/Contour.h"

#include <cstddef>

namespace {

// Direction 0 is one row down and the numbers run clockwise with y growing downward: 2 is left, 4
// up, 6 right. Opposites differ by 4.
constexpr int32_t kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int32_t kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

int32_t mod8(int32_t v) {
    return ((v % 8) + 8) % 8;
}

// Pixels outside the image read as white, so tracing needs no border. The top bit is the leftmost
// pixel: x = 10 is byte 1, shift 5. rowbits must be a multiple of 8, as a row takes rowbits / 8
// bytes.
bool black(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= rowbits || y >= rows) return false;
    return (image[static_cast<size_t>(y) * (rowbits / 8) + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void gridAround(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, uint8_t* grid) {
    for (int32_t gy = 0; gy < 3; ++gy)
        for (int32_t gx = 0; gx < 3; ++gx)
            grid[gy * 3 + gx] = black(image, rowbits, rows, x + gx - 1, y + gy - 1) ? 1 : 0;
}

int32_t step(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t* x, int32_t* y, int32_t* dir,
             int32_t turn, const int32_t* clip) {
    uint8_t grid[9];
    gridAround(image, rowbits, rows, *x, *y, grid);
    // Testing for equality is enough because a step moves one pixel, provided the start lies
    // inside the clip rectangle.
    if (clip) {
        for (int32_t i = 0; i < 3; ++i) {
            if (*x == clip[0]) grid[i * 3] = 0;
            if (*x == clip[2]) grid[i * 3 + 2] = 0;
            if (*y == clip[1]) grid[i] = 0;
            if (*y == clip[3]) grid[6 + i] = 0;
        }
    }
    int32_t gx = 1, gy = 1;
    if (!ff_tnsk_k(grid, 3, &gx, &gy, dir, turn)) return 0;
    *x += gx - 1;
    *y += gy - 1;
    return 1;
}

void traceWith(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, int32_t dir,
               int32_t turn, const int32_t* clip, int32_t* out) {
    int32_t right[2];
    rectangle_sub(image, rowbits, rows, x, y, dir, turn, clip, out, right);
}

} // namespace

// Moves to neighbour k if it is black and the one scanned just before it is white, which keeps the
// path on an edge. Returns the direction back, or -1 with x and y unchanged.
extern "C" int32_t ff_d_param(const uint8_t* grid, int32_t gridWidth, int32_t* x, int32_t* y, int32_t k,
                              int32_t turn) {
    auto cell = [&](int32_t d) { return grid[(*y + kDy[d]) * gridWidth + *x + kDx[d]]; };
    const int32_t before = mod8(k - turn);
    if (cell(before) != 0 || cell(k) != 1) return -1;
    *x += kDx[k];
    *y += kDy[k];
    return (k + 4) % 8;
}

extern "C" int32_t ff_tnsk_k(const uint8_t* grid, int32_t gridWidth, int32_t* x, int32_t* y, int32_t* dir,
                             int32_t turn) {
    const int32_t s = turn < 0 ? -1 : 1;
    // The scan begins next to the way back and tries that way last, so the tip of a thin line can
    // be left again: dir 6 with turn 1 tries 7, 0, 1 and on to 6. A pixel with eight white or
    // eight black neighbours has no step.
    int32_t k = mod8(s < 0 ? *dir + 7 : *dir + 9);
    for (int32_t tries = 0; tries < 8; ++tries, k = mod8(k + s)) {
        const int32_t back = ff_d_param(grid, gridWidth, x, y, k, s);
        if (back >= 0) {
            *dir = back;
            return 1;
        }
    }
    *dir = -1;
    return 0;
}

extern "C" int32_t ff_tnsk_bit(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t* x, int32_t* y,
                               int32_t* dir, int32_t turn) {
    return step(image, rowbits, rows, x, y, dir, turn, nullptr);
}

extern "C" int32_t ff_tnsk_bit_s(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t* x, int32_t* y,
                                 int32_t* dir, int32_t turn, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t clip[4] = {x1, y1, x2, y2};
    return step(image, rowbits, rows, x, y, dir, turn, clip);
}

extern "C" int32_t rectangle_sub(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y,
                                 int32_t dir, int32_t turn, const int32_t* clip, int32_t* out,
                                 int32_t* right) {
    out[0] = out[2] = right[0] = x;
    out[1] = out[3] = right[1] = y;
    int32_t d = dir;
    if (!step(image, rowbits, rows, &x, &y, &d, turn, clip)) return 0;
    // The state after the first step comes back once the contour is closed.
    const int32_t firstX = x, firstY = y, firstD = d;
    // A contour passes each boundary pixel at most four times; the bound only guards the loop.
    const int64_t bound = 4 * static_cast<int64_t>(rowbits) * rows + 16;
    int32_t steps = 1;
    for (;;) {
        if (x < out[0]) out[0] = x;
        if (x > out[2]) out[2] = x;
        if (y < out[1]) out[1] = y;
        if (y > out[3]) out[3] = y;
        if (x > right[0]) right[0] = x, right[1] = y;
        if (!step(image, rowbits, rows, &x, &y, &d, turn, clip) || ++steps > bound) break;
        // Position alone is not enough, since a thin contour passes the same pixel in both
        // directions.
        if (x == firstX && y == firstY && d == firstD) break;
    }
    return steps;
}

extern "C" void rectangle(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y, int32_t,
                          int32_t turn, int32_t* out) {
    // Each trace starts at the end of a black run, coming from the white pixel right of it, so it
    // follows the boundary of the white area there. A hole's boundary always reaches further right
    // than its start; only the outer contour closes at its start's column.
    for (;;) {
        // Each new start lies further right than the last, so the loop ends; out holds the box of
        // the final trace.
        while (black(image, rowbits, rows, x + 1, y))
            ++x;
        int32_t right[2];
        rectangle_sub(image, rowbits, rows, x, y, 6, turn, nullptr, out, right);
        if (right[0] <= x) return;
        x = right[0];
        y = right[1];
    }
}

extern "C" void rectangle_s(const uint8_t* image, int32_t rowbits, int32_t rows, int32_t x, int32_t y,
                            int32_t dir, int32_t turn, const int32_t* clip, int32_t* out) {
    traceWith(image, rowbits, rows, x, y, dir, turn, clip, out);
}

// Searches the top row of rect from right to left for a pixel whose clipped contour fills exactly
// rect, or gives x1 - 1. A black run is traced once, from its right end, where the next pixel is
// white or clipped away, matching start direction 6.
extern "C" int32_t x_adr_search(const uint8_t* image, int32_t rowbits, int32_t rows, const int32_t* rect) {
    const int32_t x1 = rect[0], y = rect[1], x2 = rect[2];
    int32_t x = x2;
    while (x >= x1) {
        while (x >= x1 && !black(image, rowbits, rows, x, y))
            --x;
        if (x < x1) break;
        int32_t traced[4];
        traceWith(image, rowbits, rows, x, y, 6, 1, rect, traced);
        if (traced[0] == rect[0] && traced[1] == rect[1] && traced[2] == rect[2] && traced[3] == rect[3])
            return x;
        while (x >= x1 && black(image, rowbits, rows, x, y))
            --x;
    }
    return x1 - 1;
}
