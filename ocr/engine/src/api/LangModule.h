// Binding of the language module and its three process-wide records.
#pragma once

#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"

#include <cstdint>

struct LangParam {
    uint32_t reserved[2];
    uint16_t orientation;
    uint16_t category;
    uint8_t postProcess;
    uint8_t reserved2[3];
    char* langDic;
    char* langUsr; // null when not given
};

struct LangInData {
    VUMOOCR_CHAR* chars;
    const void* inputs[3];
    uint16_t count;
    uint8_t flag;
    uint32_t word;
};

struct LangWork {
    VUMOOCR_CHAR* chars; // the module's output
    uint16_t count;
    void* state; // the module's own
};

using LangInitFn = int32_t (*)(LangParam*, LangWork*);
using LangProcessFn = int32_t (*)(LangWork*, LangParam*, LangInData*);
using LangProcess2Fn = int32_t (*)(void* lattice, void* region, LangWork*, void* segments, int32_t selector,
                                   LangParam*, LangInData*);
using LangDestroyFn = int32_t (*)(LangWork*, LangParam*);
using LangEvaluateFn = int32_t (*)(void* lattice, LangWork*, void* holder, LangInData*, LangParam*);

extern LangParam gLangParam;
extern LangInData gLangInData;
extern LangWork gLangWork;

extern "C" {
// 0, 1 (no memory), 7 (the module or one of its functions cannot be bound), 0x2000D (the module
// refused to start).
uint32_t LoadLangDLL(const char* prefix, const char* langDic, const char* langUsr);
void FreeLangDLL(void);
}
