// The choice of at most 25 lines for reading: the thickest lines of strongest contrast, then lines of
// text blocks, then single lines, the dominant direction first; the ruled form keeps lines beside a
// rule out of those stages and fills the remaining places with them.
#pragma once

#include "TextLine.h" // TEXTLINE, CC_IMG

#include <cstdint>

namespace tryzarn {

inline constexpr int32_t kSelectNoMemory = -1;
inline constexpr int32_t kSelectBlocksFull = -4; // too many blocks, or too many lines in a block
inline constexpr int32_t kSelectLimit = 25;

// `grey` and `binary` (0 ink) are the reduced page, `rowBytes` wide and `rows` high; W and H go to the
// multi-line and over-segmentation tests. The line arrays are reordered (horizontal by top, vertical by
// right, descending) and the outputs point into them. 0, kSelectNoMemory (both counts 0) or
// kSelectBlocksFull (the counts reached).
int32_t textline_selection_v2(int32_t W, int32_t H, const uint8_t* grey, const uint8_t* binary,
                              int32_t rowBytes, int32_t rows, int32_t factor, zarn::TEXTLINE* h, int32_t nh,
                              zarn::TEXTLINE* v, int32_t nv, int32_t dominant, zarn::TEXTLINE** hOut,
                              int32_t* hCount, zarn::TEXTLINE** vOut, int32_t* vCount);
int32_t textline_selection_v3(int32_t W, int32_t H, const uint8_t* grey, const uint8_t* binary,
                              int32_t rowBytes, int32_t rows, const zarn::CC_IMG& labels, int32_t factor,
                              zarn::TEXTLINE* h, int32_t nh, zarn::TEXTLINE* v, int32_t nv, int32_t dominant,
                              zarn::TEXTLINE** hOut, int32_t* hCount, zarn::TEXTLINE** vOut, int32_t* vCount);

} // namespace tryzarn
