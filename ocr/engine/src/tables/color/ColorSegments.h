// Segments and lines of the colour-table line finder: short runs of rows (columns) inside search
// windows that are nearly all black in the line-following binarisation and whose grey values behave
// like a line or like the border between two shaded areas; the chaining of touching segments into
// lines and the coverage check that marks weak segments. Grey images: 0 = black, rows of W bytes.
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagSFB_SEGMENT {
    int32_t next;  // 1-based index of the next segment of the same line, 0 ends the chain
    int32_t flags; // bit 0 taken by the current merge pass, bit 4 weak
    int32_t x1, y1, x2, y2;
} SFB_SEGMENT;

typedef struct tagSFB_LINE {
    int32_t first; // 1-based index of the first segment
    int32_t hyou_no;
    int32_t x1, y1, x2, y2;
} SFB_LINE;

// Horizontal segments in windows of 52 columns (vertical ones in windows of 25 rows). 1, or 0 when the
// array is full or the count array cannot be allocated.
int YokoRinsetsu(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 int capacity, int* count);
int TateRinsetsu(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 int capacity, int* count);
// Black pixels of one bit row from start to end inclusive.
int MaskY1line(const uint8_t* row, int start, int end);
// 1 when the grey values of the piece say "line" (mode 0) or also "border between areas" (mode 1).
int CheckSenbun(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2, int mode);
// Half the mean smallest grey change along the piece, rounded; 0 for pieces of 3 pixels or fewer.
int CalcDeltaGByLineMinDiff(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2);
// The rounded mean grey of the rectangle, 0 when it is empty.
int CalcAverage(const uint8_t* grey, int width, int height, int x1, int y1, int x2, int y2);

// Chains touching segments into lines (at most 2000); with filter, chains not longer than 73 columns
// (36 rows) make no line and their segments are marked weak. 1, or 0 when the list cannot be allocated.
int YokoSegmTougou(int segmentCount, SFB_SEGMENT* segments, int* lineCount, SFB_LINE* lines, int filter);
int TateSegmTougou(int segmentCount, SFB_SEGMENT* segments, int* lineCount, SFB_LINE* lines, int filter);
// Marks weak the segments covered by dark or busy pixels over 90 % of their length or less.
void YokoSenbunFB(const uint8_t* grey, const uint8_t* contrast, int width, int height, SFB_SEGMENT* segments,
                  int count);
void TateSenbunFB(const uint8_t* grey, const uint8_t* contrast, int width, int height, SFB_SEGMENT* segments,
                  int count);
// 1 when the pixel counts as part of a line for the threshold t (dark, or busy surroundings).
int CalcDot(const uint8_t* grey, int width, int height, int rx, int ry, int x, int y, int t);

// The next table number of the grouping; after SetHyouNumber, the number of tables.
extern int32_t iHyouNum_GlobalInSenbunFB;
// Groups the lines into tables (lines within 20 pixels of a group's growing box), each group moved to a
// contiguous block of both arrays and numbered (hyou_no) from 0. No lines count as one empty table.
void SetHyouNumber(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate);
// Numbers one set of lines at the front of the arrays, splitting it where a corner seed's group is
// smaller (a loop over an explicit list of sets, not recursion).
void SetHyouNumberSub(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate);
// Moves the lines connected to the seed to the front of both arrays; their counts in *yokoGroup and
// *tateGroup.
void MoveConnectableLinesToArrayTop(int yokoCount, SFB_LINE* yoko, int tateCount, SFB_LINE* tate,
                                    const SFB_LINE* seed, int* yokoGroup, int* tateGroup);
}
