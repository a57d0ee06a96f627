// The paragraph alignment vote: lines of like thickness and regular spacing grouped into small blocks,
// each noting which of its side edges its lines share; the edge most lines share names the layout.
#pragma once

#include "TextLine.h" // TEXTLINE, tagRECT, kParaTableSize

#include <cstdint>

namespace tryzarn {

inline constexpr int32_t kAlignmentFull = -4; // a 200th line in a block, or a 200th block

// A small-size block: its lines, box, the seed's thickness, the running gap and the aligned edges
// (horizontal blocks left and right, vertical blocks top and bottom).
struct ALIGN_PARA {
    int32_t count = 0;
    int32_t lines[zarn::kParaTableSize] = {};
    zarn::tagRECT box{};
    float size = 0;
    float pitch = 0;
    uint8_t left_aligned = 0, right_aligned = 0, top_aligned = 0, bottom_aligned = 0;
};

// Blocks of horizontal lines sorted by top (vertical lines sorted by right, descending); `lines`'
// `grouped` marks block membership. 0 or kAlignmentFull; `paraCount` is the number of kept blocks.
int32_t search_horizontal_textblocks_v1_small_sz(zarn::TEXTLINE* lines, int32_t count, ALIGN_PARA* table,
                                                 int32_t* paraCount);
int32_t search_vertical_textblocks_v1_small_sz(zarn::TEXTLINE* lines, int32_t count, ALIGN_PARA* table,
                                               int32_t* paraCount);

// The alignment class over the lines of two extractions (the lists are sorted here): 0 horizontal lines
// aligned on the left, 1 vertical at the bottom, 2 horizontal on the right, 3 vertical at the top, -1 no
// aligned block. 0, kAlignmentFull, or -1 when memory runs out.
int32_t direction_layout_final(zarn::TEXTLINE* h1, int32_t nh1, zarn::TEXTLINE* v1, int32_t nv1,
                               zarn::TEXTLINE* h2, int32_t nh2, zarn::TEXTLINE* v2, int32_t nv2,
                               int32_t* alignment);

} // namespace tryzarn
