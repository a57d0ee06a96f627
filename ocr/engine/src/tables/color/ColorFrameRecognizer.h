// The frame recognizer of colour pages: the candidate areas of the binary recognizer, with the ruled-
// line segments of each area found by the colour line finder on the grey page instead of in the
// binary image; merging, checks, frame search and output are the binary recognizer's.
#pragma once

#include "tables/sel/FrameRecognizer.h"

#include <cstdint>

extern "C" {

// Copies the rectangle of a grey image (rows of width bytes) into out, (x2 - x1 + 1) bytes a row.
int Cut_Gray_Img(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2, uint8_t* out);
// The colour line finder on a grey crop at (x1, y1) of the grey page, its segments written to the two
// tables in working pixels (divided by scale). 0, or 30 when they do not fit the tables' capacity.
int ColorSenbun(const uint8_t* crop, YOKO_SENBUN* yokoSegs, TATE_SENBUN* tateSegs, int* yokoCount,
                int* tateCount, int capacity, int x1, int y1, int x2, int y2, int scale);
// Thirty arguments in the order of SEL_fr_hyou; the nesting arguments and the pass-through value are
// not read. The grey page has the page image's resolution. 0, 10, 30 or a helper's code; on a
// non-zero return the tables built so far are freed.
int SEL_fr_hyou_WbCl(const uint8_t* page, uint8_t* pageCopy, int* componentCount, LB32** table, int rowWidth,
                     const void*, const void*, const void*, int, int, const TATE_LINE* tDotted,
                     const YOKO_LINE* yDotted, const int8_t* tSides, const int8_t* ySides, int tDottedCount,
                     int yDottedCount, const TSDOT* yDots, const TSDOT* tDots, const TSRANGE* yRanges,
                     const TSRANGE* tRanges, int dpi, int width, int height, HYOU_INF** tables,
                     int* tableCount, int linesOnly, int passThrough, const uint8_t* grey, int greyWidth,
                     int greyHeight);
}
