// The engine's side of the plug-in's calls, scripted: each word's re-reading is answered from a queue
// of readings, and the areas and parameters asked for are kept.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace scripted {

struct Reading {
    uint32_t code = 0;               // the engine's answer
    std::vector<VUMOOCR_CHAR> chars; // without the end record, which the engine adds
};

struct Call {
    VUMOOCR_AREA area;
    uint32_t category;
    std::vector<VUMOOCR_AREA> outAreas;
};

extern std::deque<Reading> readings;
extern std::vector<Call> calls;
// Blocks handed out by the allocator and not freed yet.
extern int64_t liveBlocks;

VUMOOCR_CHAR character(uint16_t code, int32_t certainty, VUMOOCR_AREA rect);

} // namespace scripted
