// One-bit image helpers of the bitmap text entry.
#pragma once

#include <cstdint>

extern "C" {
// Inverts every byte of the rows and clears the padding bits right of width in every row.
void ReverseImage(uint8_t* bits, int32_t width, int32_t rows, int32_t rowBytes);
}
