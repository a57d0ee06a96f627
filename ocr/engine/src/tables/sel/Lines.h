// Ruled lines from the confirmed segments of one table area: chains of touching segments become
// lines, and the lines are ranked in reading order.
#pragma once

#include "tables/sel/HyouRecords.h"

extern "C" {

// Horizontal lines from chains of touching confirmed segments; chains that drift 7 % or more are not
// lines. 0 with *lineCount, 10 when the index buffers cannot be allocated (nothing changed), 30 once
// the 3000th line has been stored.
int SEL_yoko_tougou(int segmentCount, YOKO_SENBUN* segments, int* lineCount, YOKO_LINE* lines, int forward);
// Vertical lines from chains of touching confirmed segments; 0, or 30 once the 3000th line is stored.
int SEL_tate_tougou(int segmentCount, int* lineCount, int unused, TATE_SENBUN* segments, TATE_LINE* lines,
                    int forward);
// Ranks the lines by centre row (column), lower index first on ties; removed lines take part.
void S_yoko_order(int count, YOKO_LINE* lines);
void S_tate_order(int count, TATE_LINE* lines);
}

extern "C" {
// Mean thickness in page pixels of every live line, measured on the page image (rows of pageRowBytes)
// over its inner segments; 2 when nothing can be measured and for double lines (horizontal only).
int SEL_yoko_line_futosa(int a, int segmentCount, const YOKO_SENBUN* segments, const uint8_t* page,
                         int pageRowBytes, YOKO_LINE* lines, int lineCount);
int SEL_tate_line_futosa(int a, int segmentCount, const TATE_SENBUN* segments, const uint8_t* page,
                         int pageRowBytes, TATE_LINE* lines, int lineCount);
}

extern "C" {
// Fold overlapping duplicate lines into the longer (earlier) one: the folded line's state becomes -1
// and its segments move over.
void SEL_yoko_tougou_dpt_new(int lineCount, YOKO_LINE* lines, int segmentCount, YOKO_SENBUN* segments);
void SEL_tate_tougou_dpt_new(int lineCount, TATE_LINE* lines, int segmentCount, TATE_SENBUN* segments);
}

extern "C" {
// Joins vertically (horizontally) close segments of one window before the lines are built: the later
// one is marked used. Returns 0.
int YokoSnbnTougouForNjsnCheck2(int segmentCount, YOKO_SENBUN* segments, YOKO_LINE* lines,
                                const uint8_t* image, int width);
int TateSnbnTougouForNjsnCheck2(int segmentCount, TATE_SENBUN* segments, TATE_LINE* lines,
                                const uint8_t* image, int width);
// The same for segments of one line, before the double-line check.
int YokoSnbnTougouForNjsnCheck(int segmentCount, YOKO_SENBUN* segments, const uint8_t* image, int width);
int TateSnbnTougouForNjsnCheck(int segmentCount, TATE_SENBUN* segments, const uint8_t* image, int width);
}

extern "C" {
// Bridges gaps of up to KASURE_WAKU x HMRATE_KASURE columns between collinear horizontal lines; a result
// shorter than half the area's width is undone. 0, or 10 when the member buffer cannot be allocated.
int S_yoko_tougou_hm(int lineCount, YOKO_LINE* lines, int segmentCount, YOKO_SENBUN* segments,
                     const LB32* area);
}
