// The segmentation path chosen together with the reading of every chosen segment: one dynamic
// programme over (segment, candidate) pairs whose costs are lowered by probable character pairs,
// likely successions of character classes and consistent positions of half-width characters.
#pragma once

#include "segment/SearchPath.h"

#include <cstdint>

struct GlobalData;

// Candidate nodes per segment.
constexpr int kDpCandidates = 10;

// One candidate of one segment.
struct DpCharNode {
    int32_t predSegment; // -1 none
    int32_t predCandidate;
    int32_t accumulated; // 0 until reached
    uint16_t fullCode;
    uint16_t distance;
    uint16_t cost; // saturates at 65535
    uint16_t halfCode;
    int16_t left, top, right, bottom; // where the character is expected to sit
    int32_t bandValid;
    int32_t charClass; // -1 without a usable position row
    int32_t candidate; // index of the candidate in the segment's row
    int32_t reached;   // 1 once a path reaches the node
};

struct DpSegNode {
    int32_t cells;
    int32_t count;
    DpCharNode nodes[kDpCandidates];
};

// One row of the position table: horizontal type, vertical type, class.
struct CharPosType {
    uint8_t horizontal;
    uint8_t vertical;
    uint8_t charClass;
};

extern "C" {

// The position row of a code 0x20 ... 0x7F, null otherwise.
const CharPosType* getCharPos(uint16_t code);
// Fills the node's band, band-valid flag and class from its half-width code and the segment's boxes;
// returns the class (-1 without a usable row).
int32_t setDpCharBox(const SEGINFO* segment, DpCharNode* node);
// Agreement of the positions of two consecutive characters: at most 200; 100 when either band is
// not valid.
int32_t getChrPosWeight(const DpCharNode* previous, const DpCharNode* node, int32_t vertical);

// The path over the segments (sorted in place) and the candidate of every chosen segment, moved to
// the front of its row; null when the work memory cannot be had or no path reaches the line's end.
SEGINFO* search_path_bigram(SEGINFO* segments, int32_t count, int32_t vertical, const TEXT_LINE* line,
                            int32_t soften, GlobalData* work);
// 1 when the last search on this thread gave none because its work memory could not be had (then
// cleared): block recognition reports that as a failure instead of taking the plain path.
int32_t bigramSearchRanOutOfMemory(void);
}
