// Candidate text lines grown from the connected components of the reduced binary page, once across
// and once in columns, with the verdict on the page's dominant writing direction.
#pragma once

#include "TextLine.h" // CC, TEXTLINE, MERGE_RECT and the interval measures

#include <cstdint>

namespace tryzarn {

// 16-bit statuses, as the shared text-line units give them.
inline constexpr int32_t kLinesNoMemory = 0xFFFF;
inline constexpr int32_t kLinesListFull = 0xFFFA; // a candidate or overlap list of a search overflowed
// Entries of a search's candidate and overlap lists; the last one is the overflow.
inline constexpr int32_t kSearchListSize = 30;

// Lines of one direction: `vertical` 0 grows along rows, 1 along columns. The output (one record per
// line kept) is the caller's to delete[]; 0 or kLinesNoMemory.
int32_t BuildTextLines(bool vertical, zarn::CC* components, int32_t n, zarn::TEXTLINE** lines, int32_t* count,
                       int32_t** labelRows, int32_t width, int32_t height);

// Both directions, confronted where they cover the same components; `dominant` 0 across, 1 in
// columns, -1 undecided. The outputs are the caller's to delete[]; 0, kLinesNoMemory or the grouping's
// capacity status.
int32_t cc2textline(zarn::CC* components, int32_t n, zarn::TEXTLINE** horizontal, int32_t* nh,
                    zarn::TEXTLINE** vertical, int32_t* nv, int32_t** labelRows, int32_t width,
                    int32_t height, int32_t* dominant);

} // namespace tryzarn
