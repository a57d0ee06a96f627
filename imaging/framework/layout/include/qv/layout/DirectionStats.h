#pragma once

// Whether a page of horizontal text lies upright or upside down, from its text lines: each line
// votes by the spread of its character groups' upper and lower edges, or, for lines of full-height
// characters, by matching each character's 5 × 5 density pattern as it stands and turned by a half
// turn against 62 letters and digits.

#include <cstdint>

// The resolution record of the resolution-aware variant (only `dpi` is read).
struct TSTCHDIR_OPTIONS {
    int32_t dpi;
    int32_t reserved[3];
};

extern "C" {
// page: 1 bit a pixel, most significant bit first, 1 = ink. lines: lineCount entries of eight
// 32-bit values, the first four the inclusive rectangle left, top, right, bottom.
// 1 upright, 2 upside down, 0 undecided (also when memory runs out).
int32_t tstchdir_e(const uint8_t* page, int32_t rowBytes, int32_t lineCount, const int32_t* lines);
int32_t tstchdir_e2(const uint8_t* page, int32_t rowBytes, int32_t lineCount, const int32_t* lines,
                    const TSTCHDIR_OPTIONS* options);
}
