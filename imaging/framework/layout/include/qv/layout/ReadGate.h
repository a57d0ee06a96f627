#pragma once

// The binding of the outside OCR-control library that the direction code may call, with the
// request blocks of its one-character recognition. The pointers are process-wide and stay null
// while the library is not bound; every caller then takes its unbound path.

#include <cstdint>

// The character to recognise: resolution, rows and the character's rectangle within them.
struct RGCHARBITMAP {
    uint32_t dpi;
    uint32_t rowbytes;
    uint32_t height;
    const uint8_t* pixels; // 1 bit a pixel, most significant bit first, 1 = black
    uint16_t rect[4];      // x1, y1, x2, y2
    uint8_t reserved[16];
};

struct RGCHARRESULT {
    uint16_t code;     // 0, 0xFFFD or 0xFFFF: nothing recognised
    uint16_t distance; // smaller is closer
};

struct RGCHARRESULTS {
    int32_t capacity;
    int32_t count;
    RGCHARRESULT* results;
};

struct RGCHAROPTION {
    uint32_t option;
    uint32_t reserved[3];
};

using RGInitEngineFn = int16_t (*)(int32_t engine);
using RGExecMukiFn = int32_t (*)(void* lineImage, int32_t one, int32_t* rotation, int32_t alsoOne);
using RGExecMukiOneCharFn = int32_t (*)(const uint16_t* rect, RGCHARRESULTS* results, RGCHARBITMAP bitmap,
                                        RGCHAROPTION option);
using RGSetLangAndEngineFn = int16_t (*)(int32_t language, int32_t classMask, int32_t engineMode);
using RGFreeEngineFn = int16_t (*)();

namespace qv::layout::readgate {
extern RGInitEngineFn funcInitEngine;
extern RGExecMukiFn funcExecMuki;
extern RGExecMukiOneCharFn funcExecMuki2;
extern RGSetLangAndEngineFn funcSetLangAndEngine;
extern RGFreeEngineFn funcFreeEngine;

// File name of the outside library in the suite's library folder.
constexpr const char kLibraryName[] = "libReadGate.so";

// Opens "libReadGate.so" of the given library folder once per process (immediate binding, local
// symbols) and looks up its five entries. 0 when all five resolved; -1004 when the library does not
// open or an entry is missing, and then no pointer is set: the callers take their unbound path.
int32_t bind(const char* libraryFolder);
// Whether the five entries are bound.
bool bound();
// Test hook: forgets the entries (the library stays open).
void forgetForTesting();
} // namespace qv::layout::readgate
