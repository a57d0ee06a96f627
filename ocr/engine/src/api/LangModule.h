// Binding of the language module and its three process-wide records.
#pragma once

#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"
#include "m7alocrl/amnd/Entries.h"
#include "m7alocrl/amnd/LangRecords.h"

#include <cstdint>
#include <initializer_list>

// The language module's records (one instance each, used under the language lock).
using LangParam = LANG_PARAM;
using LangInData = LANG_INDATA;
using LangWork = LANG_WORK;

using LangInitFn = int32_t (*)(LANG_PARAM*, LANG_WORK*);
using LangProcessFn = int32_t (*)(LANG_WORK*, LANG_PARAM, LANG_INDATA);
using LangProcess2Fn = int32_t (*)(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, LANG_WORK*, LANG_PARAM,
                                   LANG_INDATA);
using LangDestroyFn = int32_t (*)(LANG_WORK*, LANG_PARAM*);
using LangEvaluateFn = int32_t (*)(int32_t* cost, LANG_WORK*, LANG_PARAM, LANG_INDATA);

// The language module's answer when an allocation fails.
constexpr int32_t kLangNoMemory = static_cast<int32_t>(0x8000020Bu);
// Whether a module answer means that memory ran out: its own buffer (523), the segment lattice (611),
// the word records or the analyser's memory (1), the lattice region (257), and an analysis that could
// not be made (10: its tables and lattice are what it allocates).
constexpr bool langOutOfMemory(int32_t rc) {
    for (uint32_t code : {523u, 611u, 1u, 257u, 10u})
        if (rc == static_cast<int32_t>(0x80000000u | code)) return true;
    return false;
}

extern LangParam gLangParam;
extern LangInData gLangInData;
extern LangWork gLangWork;

extern "C" {
// 0, 1 (no memory), 7 (the module or one of its functions cannot be bound), 0x2000D (the module
// refused to start).
uint32_t LoadLangDLL(const char* prefix, const char* langDic, const char* langUsr);
void FreeLangDLL(void);
}

// The characters a language step reads and replaces: an owned array and its count.
struct LangCharHolder {
    VUMOOCR_CHAR* chars;
    uint16_t count;
};

// The region record of the region form: the module reads the regions and leaves its result word.
struct LangRegionRecord {
    void* regions;
    uint16_t count;
    uint16_t result;
};

// The three per-call values of a language step (selector byte, category half, post-processing bits).
struct LangStepInputs {
    const uint8_t* selector;
    const uint16_t* category;
    const uint8_t* postProcess;
};

// The steps answer 0, 1 (no memory or the module gave no characters) or 13 (the module refused); the
// region and evaluation forms hand a module's non-zero answer back unchanged. On every failure the
// holder keeps its characters.
int32_t ExecLangProcess(const VUMOOCR_PARAM* request, LangCharHolder* holder, const LangStepInputs& in);
int32_t ExecLangProcess2(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                         void* lattice, int32_t selector, const LangStepInputs& in);
int32_t ELP2Substance(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                      void* lattice, int32_t selector, const LangStepInputs& in);
// The evaluation form: the module's evaluation entry gets lattice as its first argument, where the
// language path hands it the 32-bit score the module writes (smaller is better).
int32_t ExecLangProc3Evlu(void* lattice, const VUMOOCR_PARAM* request, LangCharHolder* holder,
                          const LangStepInputs& in);
// A step with the inputs taken from the request and the selector byte.
int32_t CallLangProcess(LangCharHolder* holder, const VUMOOCR_PARAM* request, uint8_t selector);

// Clears the request's white-out areas in the area's pixels (first row = area top, first byte holds
// the area's left pixel). Areas that are inverted or reach outside the area are skipped.
void DrawWhiteOutArea(uint8_t* pixels, int32_t rowBytes, VUMOOCR_IMAGE image);

// 1 when a progress callback is given and answers 0.
int32_t isLayoutCancel(VUMOOCR_CALLBACK callback);
