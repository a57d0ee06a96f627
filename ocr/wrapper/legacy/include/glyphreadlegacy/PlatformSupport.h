// Small functions of the older engine build under their Windows names, and bit access to 1-bit
// images (most significant bit first).
#pragma once

#include "glyphread/GrExport.h"

#include <stddef.h>
#include <stdint.h>

GR_BEGIN_C

typedef struct tagRECTLNG {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
} RECTLNG;

// The folder of the file of this library followed by "/", in path (size bytes with the final zero).
// 0, or -1 when the file is not found, its path has no '/' or the folder does not fit. name is not read.
GR_API int32_t getModulePath(const char* name, char* path, size_t size);
// 0 for a zero mask, index left as it was; else 1 with the index of the lowest set bit.
GR_API uint8_t _BitScanForward(uint32_t* index, uint32_t mask);
// The value in decimal, at most 7 characters and the final zero (8 bytes at most); radix is not
// used. Nothing for a null buffer. Gives buffer.
GR_API char* itoa(int32_t value, char* buffer, int32_t radix);
// out = the smallest rectangle holding a and b; gives 1.
GR_API int32_t UnionRectLng(RECTLNG* out, const RECTLNG* a, const RECTLNG* b);
GR_API int32_t bit_on(uint8_t* bits, int32_t x, int32_t y, int32_t stride);
GR_API int32_t bit_off(uint8_t* bits, int32_t x, int32_t y, int32_t stride);
GR_API int32_t bit_check(const uint8_t* bits, int32_t x, int32_t y, int32_t stride);
// Quicksort in the element order of the Windows runtime library's qsort (not stable).
GR_API void qsort_win(void* base, size_t count, size_t width, int (*compare)(const void*, const void*));

GR_END_C
