// The work record of the direction statistics and its steps, shared with the tests.
#pragma once

#include "qv/layout/DirectionStats.h"

#include <cstdint>

namespace qv::layout::dirstats {

struct JUGWORK {
    const uint8_t* page;
    int32_t rowBytes;
    int32_t rect[4]; // left, top, right, bottom of the current line
    int32_t w, h;    // valid width and height of the current line
    int32_t validLeft, validTop;
    uint16_t *count, *run, *top, *bottom;        // 2000 columns each
    uint16_t *groupEnd, *groupTop, *groupBottom; // 2000 groups each
    int32_t nGroups;
    int32_t meshCounts[25];
    uint8_t pattern[25], turned[25];
    int32_t patternNorm;
    int32_t votesUpright, votesUpsideDown, undecidedCount;
};

int jug_direct_start(JUGWORK* w);
void jug_direct_end(JUGWORK* w);
int32_t jug_direct_jug(const JUGWORK* w);
// One line of the plain (dpi 0) or the resolution-aware variant.
void jug_direct_bunseki(JUGWORK* w);
void jug_direct_bunseki2(JUGWORK* w, int32_t dpi);
// The class of a pattern: 1 upright, 2 upside down, 0 neither.
int jug_one_yama(const uint8_t pattern[25], const uint8_t turned[25], int32_t norm);
// A dictionary entry's pattern (for tests).
const uint8_t* dictionaryPattern(char label);

} // namespace qv::layout::dirstats
