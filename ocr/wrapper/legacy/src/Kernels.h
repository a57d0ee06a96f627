// The older build's vector kernels and the plain twins they are held against. The vector forms are
// used where the processor reports SSE2 (useSSE2), the plain ones elsewhere.
#pragma once

#include "regions/ryouiki/Element.h"

#include <cstddef>
#include <cstdint>

namespace glyphreadlegacy {

// True when the processor reports SSE2; decided once.
bool useSSE2();

} // namespace glyphreadlegacy

extern "C" {

// Detailed distance of two 288-byte features (16-byte aligned): the sum of absolute differences, low
// 16 bits.
uint16_t GetORG_DIMdistanceSSE2(const uint8_t* feature, const uint8_t* row);
// Sum of absolute differences of 16 signed bytes.
uint16_t GetBRIEF_DIMdistanceSSE2(const int8_t* a, const int8_t* b);
uint16_t GetDAI_DIMdistanceSSE2(const int8_t* a, const int8_t* b);
// target[i] &= source[i] for count bytes.
void memand(uint8_t* target, const uint8_t* source, size_t count);
void memand_SSE2(uint8_t* target, const uint8_t* source, size_t count);
// 1 when the count bytes from row are all zero; nothing outside them is read.
int IsZeroLineSSE2(const uint8_t* row, size_t count);
// The gap between two elements' rectangles.
int DistanceElement_SSE2(const Element* a, const Element* b);
// Sobel magnitude of rows 1 to h - 2 taken by this thread: the rounded square root in the interior
// of images 18 pixels wide or more, the plain kernel's values below that width. 0.
int sobelv_Euclid_Thread_SSE2(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count);
// Black pixels per column a to w over rows b to h of a 1-bit image (stride bytes a row), copied into
// out when given (w - a + 1 counts), as the plain PixelHistX counts them into a zeroed output. work,
// when given, holds ((w - (a & ~7) + 8) & ~7) counts and is added to. 0, 1 when the work array cannot
// be had.
int PixelHistX_SSE2(const uint8_t* bits, int, int, int stride, int a, int b, int w, int h, uint16_t* out,
                    uint16_t* work);
}
