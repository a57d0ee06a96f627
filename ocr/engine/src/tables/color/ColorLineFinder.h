// The colour-table line finder's driver: binarisations, segment search, merges, coverage check, end
// trimming, grouping into tables, and the result of lines and segments per table (grey-image pixels).
#pragma once

#include "glyphread/WinTypes.h"
#include "tables/color/ColorDotted.h"
#include "tables/color/ColorSegments.h"

#include <cstdint>

extern "C" {

typedef struct tagCOLOR_YOKO_LINE {
    int32_t x1, y1, x2, y2, zero[5], valid, rest[6];
} COLOR_YOKO_LINE;
typedef struct tagCOLOR_TATE_LINE {
    int32_t x1, x2, y1, y2, zero, valid, rest[9];
} COLOR_TATE_LINE;
typedef struct tagCOLOR_YOKO_SEG {
    int32_t x1, x2, y1, y2, zero, valid, line_no, rest[5];
} COLOR_YOKO_SEG;
typedef struct tagCOLOR_TATE_SEG {
    int32_t x1, x2, y1, y2, zero, valid, line_no, valid2, rest[5];
} COLOR_TATE_SEG;

typedef struct tagHYOU_LINE_TBL {
    COLOR_YOKO_LINE* yoko_line;
    int32_t yoko_line_count;
    COLOR_TATE_LINE* tate_line;
    int32_t tate_line_count;
    COLOR_YOKO_SEG* yoko_seg;
    int32_t yoko_seg_count;
    COLOR_TATE_SEG* tate_seg;
    int32_t tate_seg_count;
} HYOU_LINE_TBL;

typedef struct tagHYOU_LINE {
    int32_t hyou_count;
    HYOU_LINE_TBL* hyou;
} HYOU_LINE;

// Moves the ends of every line to where it really ends: characters touching it are cut off, a solid
// continuation extends it by up to 8 columns (4 rows).
void MojiCutYoko(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 SFB_LINE* lines, int lineCount);
void MojiCutTate(const uint8_t* grey, const uint8_t* bits, int width, int height, SFB_SEGMENT* segments,
                 SFB_LINE* lines, int lineCount);
// Fills the result from the numbered lines; 1, or 0 when memory ran out (the result is then empty).
int SetColorHyouInfo(int yokoCount, const SFB_LINE* yoko, int tateCount, const SFB_LINE* tate,
                     const SFB_SEGMENT* yokoSegs, const SFB_SEGMENT* tateSegs, HYOU_LINE* result);
void FreeHyouLine(HYOU_LINE* result);
// The line finder on a grey image (0 = black, rows of width bytes). 1 when it ran (the result may hold
// no table), 0 when memory or a segment table ran out (the result is empty). Segment tables are sized
// W x H / 16 and / 8 in 64-bit arithmetic; sizes that do not fit refuse the call with 0.
int GetHyouLineBySenbunFB_Sub(const uint8_t* grey, int width, int height, int n, int nh, HYOU_LINE* result,
                              float k);
// The line finder on a whole bitmap (windows 5 and 5, k -0.3) after the dotted-line pass of its grey
// page, which fills the dotted-line places (they stay unset with counts 0 when that pass fails). 1 when
// the lines were found, 0 when memory or a segment table ran out.
int GetHyouLineBySenbunFB(const BITMAPINFOHEADER* header, const uint8_t* pixels, HYOU_LINE* result,
                          COLOR_TENSEN_TATE** tate, COLOR_TENSEN_YOKO** yoko, int* tateCount, int* yokoCount);
}
