// The script of the tests' engine loader, shared by the fake and the tests that drive it.
#pragma once

#include "EngineLoader.h"

#include <cstdint>
#include <string>
#include <vector>

struct FakeChar {
    uint16_t code;
    uint16_t rect[4];
    int32_t confidence = 80;
    uint16_t alternative = 0;
    uint16_t rect2[4] = {};
};

struct FakeDomain {
    int32_t kind = 0;
    uint16_t rect[4] = {};
    bool vertical = false;
    std::vector<FakeChar> chars;
};

struct FakePage {
    std::vector<FakeDomain> domains;
};

struct FakeLoaderScript {
    int32_t initCode = 0;
    int32_t pluginCode = 0;
    int32_t pageAnswer = 0;
    int32_t areaCode = 0;
    std::vector<FakePage> pages; // one per page recognition in turn; the last repeats
    std::vector<ocrhub::OcrLoaderChar> areaChars;
    std::vector<std::string> calls;
    size_t pageCalls = 0;
    int layoutsOut = 0;
    uint8_t lastBitmap[40] = {}; // the bitmap information header of the last page
    ocrhub::OcrLoaderArea lastArea{};
};

using FakeLoaderAccess = FakeLoaderScript* (*)();
