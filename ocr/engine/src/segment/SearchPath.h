// The segmentation lattice of a text line and the search for its cheapest covering path: segment
// order, segment costs, the main path search, the plain score searches of memo matching, and the
// sorting of a line's rectangles.
#pragma once

#include "lineexe/LineRecords.h"

#include <cstdint>

struct GlobalData;

// Names used by the segmentation code for the line records: a text line, one of its character
// rectangles and one segment hypothesis (lattice node). In a segment the reference box is
// `space`, the score `dist`, the predecessor `prev`, the adopted flag `onPath` and the agreement
// mark `status`; in a rectangle the work word is `parent`.
using TextLine = TEXT_LINE;
using CharRect = RECT_NODE;
using SegInfo = SEGINFO;

// Score of a segment that no path reaches.
constexpr int32_t kUnreachedScore = 2147483647;

extern "C" {

// Order of segments: by first cell, then by last cell.
int sortseginfo(const void* a, const void* b);

// Weight of a segment's cost for Shift-JIS text, from the code of candidate `index`.
double getpntWeight_jpn(const SEGINFO* segment, int32_t index, const TEXT_LINE* line, const GlobalData* work);
// Weight of a segment's cost for the other code pages, from the first candidate's code.
double getpntWeight_intl(const SEGINFO* segment, const TEXT_LINE* line, const GlobalData* work);
// Cost of one segment: its distance x its cells x the weight of the engine's code page.
int32_t getpnt(const SEGINFO* segment, const TEXT_LINE* line, uint32_t codePage, const GlobalData* work);

// Moves candidate `index` of the segment's row to the front; the entries before it move down.
void shiftCandTop(SEGINFO* segment, int32_t index);

// The cheapest path over the line's segments (sorted in place): its first segment, or null when
// there are no segments. On the path next links run forward and onPath is 1; every segment's dist
// becomes the cost of the best path ending with it (kUnreachedScore when none reaches it).
SEGINFO* search_path(SEGINFO* segments, int32_t count, int32_t direction, const TEXT_LINE* line,
                     const GlobalData* work);

// Cells x match score (the onPath word) of a segment.
int32_t getpnt_bAdopt(const SEGINFO* segment);
// The path with the smallest (largest) total match score; its first segment, or null.
SEGINFO* search_path_min(SEGINFO* segments, int32_t count);
SEGINFO* search_path_max(SEGINFO* segments, int32_t count);

// Sorts an array of rectangles by x (vertical 0) or y and links them in array order.
RECT_NODE* sort_rects_kai(RECT_NODE* rects, int32_t vertical, int32_t count, int32_t* error);
// The same for a linked list whose records lie in one array: the records are written back sorted
// into that array, whose first record is returned. Error 1 (list unchanged) when memory runs out.
RECT_NODE* sort_rects(RECT_NODE* list, int32_t vertical, int32_t* error);
}
