// Process-wide engine state shared by the interface units, and the lock that serialises the
// engine's public entry points.
#pragma once

#include <cstdint>
#include <mutex>

namespace glyphread {

// Code-page bits of gCharSet.
enum CharSet : uint32_t {
    kCharSetShiftJis = 1,
    kCharSetGbk = 2,
    kCharSetBig5 = 4,
    kCharSetEucKr = 8,
    kCharSetAscii = 16,
};

// Header of one pattern dictionary, as far as the frame reads it.
struct DictionaryHeader {
    uint32_t MOJI_NUM; // number of characters
};

// The process record: dictionaries, flags and bindings of the one engine of the process.
struct ProcessRecord {
    DictionaryHeader dictionaryHeaders[3];
    int32_t workTableSize;  // size of the per-call work table kept with the dictionary set
    int32_t languageModule; // 1 when the language module is bound
    int32_t initialized;
    int32_t vectorUnit;
};

extern ProcessRecord gPsd;
extern uint32_t gCharSet;

inline bool engineInitialized() {
    return gPsd.initialized != 0;
}

// Held by every public entry point for its whole run: requests, initialisation, parameter setting
// and the end of the engine never overlap, whichever threads call them.
std::recursive_mutex& engineMutex();

using EntryLock = std::lock_guard<std::recursive_mutex>;

} // namespace glyphread
