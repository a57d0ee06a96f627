// The frame search of one table area: the area's common work record, the pairing of horizontal lines
// into rows, the frames between a pair (with nested rows), border lines of open-sided tables, the
// output of the segments no frame uses and the outlines of shaded frames. Working pixels.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

typedef struct tagSEL_COMMON { // one per table area
    int32_t (*tcorner)[4];     // stubs at rounded corners of vertical lines: x1, y1, x2, y2
    int32_t (*ycorner)[4];     // the same for horizontal lines
    int32_t tcorner_count, ycorner_count;
    int32_t corner_cap; // 100
    int32_t rmargin;    // R x 15 / 100
    int32_t rsize;      // the rounded-corner size
    int32_t rstart;     // offset of a corner trace from a line end
    int32_t rmin;       // least extent of a rounded corner
    int32_t waku_base;
    CORNER_WORK* band;
    int32_t band_count;
    int32_t rfound;
    int32_t rsum_count, rsum;
} SEL_COMMON;

// Fills the record for resolution r; 0, or 10 when a list cannot be allocated (nothing is kept then).
int SetCmn(SEL_COMMON* common, int r, int value);
// Frees the lists and clears the record.
void FreeCmn(SEL_COMMON* common);
}
