// What the page-recognition stand-in beside the real engine records and answers; the tests reach it
// through shimEngineScript() of the loaded stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShimEngineScript {
    // Recorded.
    int startCalls = 0;
    int pageCalls = 0;
    int32_t pageWidth = 0, pageHeight = 0, pageResolution = 0;
    uint32_t dictionaryType = 0;
    std::vector<uint8_t> firstRow; // the page's first stored row
    int engineFrees = 0;
    int bigramCalls = 0;
    bool bigramInverse = false;
    std::string codePage;
    int namedPaths = 0; // paths of the dictionary set given to the start-up
    std::vector<std::pair<std::string, std::string>> params;
    // Answered.
    bool fakeStart = false;   // start-up answers 0 without the real engine
    uint32_t startAnswer = 0; // with fakeStart
    uint32_t pageAnswer = 0;  // non-zero: page recognition fails with it
    uint16_t charRect[4] = {2, 3, 9, 12};
};

using ShimEngineScriptFn = ShimEngineScript* (*)();
