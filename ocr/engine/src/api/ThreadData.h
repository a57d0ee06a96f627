// The calling thread's record, the per-call work record, the engine locks and the thread-support
// switch.
#pragma once

#include "api/Engine.h"
#include "glyphread/VumoOcr.h"
#include "match/Match.h"

#include <cstdint>

// Kinds of the held result.
enum ResultKind : uint32_t {
    kResultNone = 0,
    kResultAreaText = 1,
    kResultTable = 2,
    kResultSegmentation = 3,
    kResultDomainTexts = 4,
    kResultAll = 5,
    kResultTablesFigures = 6,
};

struct ThreadSharedData {
    uint16_t optionWord; // default 7
    uint8_t mode;
    uint32_t categoryMask; // default 0x8FFFF
    uint32_t resultKind;
    VUMOOCR_RESULT held; // the engine's own arrays
    VUMOOCR_RESULT_SIZE resultSize;
    char* searchText;            // zero-terminated
    uint16_t searchCapacity;     // bytes of searchText without the terminator
    int32_t dictionarySwitch[3]; // default 1, 1, 0
    int32_t candidateSetting;    // default 10
    int32_t furtherSwitch;       // default 1
    uint32_t extraCategoryMask;
    uint32_t categoryWord;
    uint8_t lineOrientation;
    int32_t scratch[2];
    void* blockListHead;
    void* blockListTail;
    uint32_t elementCounter; // number of the next layout element made in this thread
    uint32_t layoutSlot;     // slot of the layout-analysis thread this thread runs as
    int32_t furtherWords[16];
};

// Work record of one call. The recognition entries' scratch fields come first as they are added.
struct alignas(16) GlobalData {
    int32_t* table1; // n entries each, n = characters of the three pattern dictionaries
    int32_t* table2;
    int32_t* table3;
    int64_t* table4;
    uint8_t* block280;
    int32_t* block4097;
    int32_t* workTable; // m entries, m = gPsd.bitsetWords
    int64_t word64;
    int16_t word16;
    glyphread::ProcessRecord* psd;
    ThreadSharedData* thread;
    MatchWork* match; // the matcher's work arrays, made on first use
    // The character the checks decided just before, in reading order. The block recognisers'
    // first and second context codes are prevCode and prevCodeCopy; the GBK checks keep their own
    // pair and no distance.
    uint16_t prevCode;
    uint16_t prevCodeCopy;
    uint16_t prevDistance;
    uint16_t prevCodeGbk;
    uint16_t prevCodeGbkCopy;
};

extern "C" {
int AttachProcess(void);
int DetachProcess(void);
int AttachThread(void);
int DetachThread(void);
ThreadSharedData* GetThreadSharedData(void);
int ClearThreadSharedData(void);
void ThreadDestructor(void* record);
GlobalData* InitGlobalData(void);
void EndGlobalData(GlobalData* work);
int LockLang(void);
int UnlockLang(void);
int LockTbl(void);
int UnlockTbl(void);
int LockThreadData(void);
int UnlockThreadData(void);
int pthread_init(void);
void pthread_end(void);
int pthread_available(void);
}

// The error word of an entry point that found no thread record.
inline uint32_t noThreadRecordError() {
    return glyphread::engineInitialized() ? VUMOOCR_ERR_NOMEMORY : VUMOOCR_ERR_NOT_INITIALIZED;
}
