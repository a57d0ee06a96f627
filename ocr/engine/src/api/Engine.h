// Process-wide engine state shared by the interface units, and the lock that serialises the
// engine's public entry points.
#pragma once

#include "dict/DictionarySet.h"
#include "glyphread/WinTypes.h"

#include <cstdint>
#include <mutex>

struct GlobalData;

namespace glyphread {

// Code-page bits of gCharSet.
enum CharSet : uint32_t {
    kCharSetShiftJis = 1,
    kCharSetGbk = 2,
    kCharSetBig5 = 4,
    kCharSetEucKr = 8,
    kCharSetAscii = 16,
};

// Binding of the region-recognition plug-in: its module and entry points, cleared at
// initialisation and at the end of the engine.
struct RegionPluginBinding {
    void* handle;
    FARPROC init;
    FARPROC end;
    FARPROC getParam;
    FARPROC setParam;
    FARPROC recWord;
    FARPROC freeWord;
    FARPROC initPage;
    FARPROC addWordArea;
    FARPROC getWord;
    FARPROC getEngine;
    FARPROC endPage;
    FARPROC recPage;
};

// The process record: the dictionary set with the Bayes tables and the MQDF eigenspace (filled by
// the dictionary loader and the optional initialisations), then the flags and bindings of the one
// engine of the process.
struct ProcessRecord : RecogDictionarySet {
    int32_t languageModule; // 1 when the language module is bound
    int32_t initialized;
    RegionPluginBinding regionPlugin;
    int32_t edgeWorkers; // edge-image worker threads running, changed under the thread-data lock
};

extern ProcessRecord gPsd;
extern uint32_t gCharSet;

// The grey-image recognition of the page segmentation, which this library does not hold: its
// process-wide running flag and its one-character recogniser, to which one-rectangle recognition
// hands the rectangle (left, top, right, bottom), the candidate row, the error and the work record
// while the flag is kGrayRunning. Nothing in this library sets them: the flag stays kGrayIdle.
enum GrayRecognitionState : int32_t { kGrayIdle = 0, kGrayRunning = 1, kGrayDeclined = 2 };
using GrayOneCharRecognizer = int32_t (*)(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                          uint32_t* row, int32_t* error, GlobalData* work, void* reserved);
struct GrayRecognition {
    int32_t running; // a GrayRecognitionState
    GrayOneCharRecognizer oneChar;
};
extern GrayRecognition gGrayRecognition;

inline bool engineInitialized() {
    return gPsd.initialized != 0;
}

// Held by every public entry point for its whole run: requests, initialisation, parameter setting
// and the end of the engine never overlap, whichever threads call them.
std::recursive_mutex& engineMutex();

using EntryLock = std::lock_guard<std::recursive_mutex>;

} // namespace glyphread
