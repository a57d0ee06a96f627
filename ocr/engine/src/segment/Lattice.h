// Block statistics of a chain of text lines and the segment hypotheses of a line: single
// rectangles, runs of neighbouring rectangles, and hole completion before them.
#pragma once

#include "segment/SearchPath.h"

#include <cstdint>

// One line of a block chain and the number of the block it belongs to.
struct BlockMark {
    int16_t line;
    int16_t block;
};

extern "C" {

// Lines in the chain starting at `line`.
int16_t count_line(const TEXT_LINE* line);
// Divides a chain of vertical (horizontal) lines into blocks of alike lines: one mark per line;
// returns the number of the last block.
int16_t simple_layout(const TEXT_LINE* line, BlockMark* marks);
int16_t simple_layout_H(const TEXT_LINE* line, BlockMark* marks);
// Average rectangle width (height) over lines from..to of the chain; at least 1.
int16_t ave_width_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to);
int16_t ave_height_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to);
// Average line width (height) over lines from..to; 0 for an empty range.
int16_t std_wdth_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to);
int16_t std_height_block(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to);
int16_t std_wdth_block_H(const TEXT_LINE* line, int16_t* out, int32_t from, int32_t to);

// One segment per rectangle of the list; returns their number.
int32_t seg_char_pre(SEGINFO* segments, const RECT_NODE* rects);
// Appends the runs of neighbouring rectangles that may be one character at `segments` (the first
// free record after `existing` ones); returns how many. Error 8 and 0 when the array of
// kMaxSegments records would overflow.
int32_t seg_char(SEGINFO* segments, const RECT_NODE* rects, int32_t vertical, int32_t horizontalSize,
                 int32_t verticalSize, int32_t existing, int32_t* error, const GlobalData* work);
// Hole completion on a vertical line's rectangle list: pieces between two character-like
// rectangles at the distance of one character are merged into one. The resulting list is copied
// into `out` as a linked array; returns (and stores) its length.
int32_t comple_hole(RECT_NODE* rects, int32_t size, int32_t* countOut, RECT_NODE* out);
}
