#pragma once

// Text-block segmentation: a labelled 1-bit page area cut into text blocks with their lines in
// reading order, the ruled tables and framed areas found among its large components, and the
// blank lines between consecutive lines.

#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"

#include <cstddef>
#include <cstdint>

struct SEG_GYOU {
    int16_t x1, y1, x2, y2;
    uint16_t size;   // the greatest component height in the working frame
    uint16_t blanks; // blank lines after this line (seg_format)
    uint16_t reserved;
};
static_assert(sizeof(SEG_GYOU) == 14);

struct SEG_BLOCK {
    int16_t x1, y1, x2, y2;
    SEG_GYOU* lines;
    uint16_t nlines;
    uint16_t reserved;
    int16_t order; // reading order over blocks and tables together, from 0
};
static_assert(sizeof(SEG_BLOCK) == 24);

struct SEG_HYOU {
    int16_t x1, y1, x2, y2;
    int16_t reserved;
    int16_t order;
};
static_assert(sizeof(SEG_HYOU) == 12);

struct SEG_RESULT {
    SEG_BLOCK* blocks;
    int32_t nblocks;
    SEG_HYOU* tables; // null when none
    int32_t ntables;
    void* owner; // owns both arrays; released by seg_free
};

extern "C" {
// direction 1 horizontal writing, -1 vertical; split 1 cuts the area into blocks, anything else
// takes it as one block. labels: the area's components, or null to label it here. 0 with the
// result filled (the caller owns it until seg_free); negative on failure (result untouched).
int32_t seg_main(const ABITMAP* bitmap, int32_t dpi, const ARECT* area, LBL_DATA* labels, int32_t direction,
                 int32_t split, SEG_RESULT* result);
void seg_free(SEG_RESULT* result);
// Blank-line counting over all blocks of the result.
int32_t seg_format(SEG_RESULT* result);
}
