#pragma once

// Controls of the fake image framework and the fake OCR result library that stand in for the real
// ones in the tests of the home application's region re-recognition. Both libraries live in one
// folder of their own (the tests name it in $QV_LIBRARY_DIR); a test opens them by path and binds
// these functions by name.

#include <stdint.h>

#define QVFAKE_EXPORT __attribute__((visibility("default")))

// How the fake hands its page results back.
enum {
    FAKE_RESULTS_IN_PLACE = 0, // fills the caller's record
    FAKE_RESULTS_NEW = 1,      // hands back a record of its own, as the suite's framework does
    FAKE_RESULTS_NULL = 2,     // returns 0 and a null results pointer
};

// One call of the area analysis, as the fake got it.
typedef struct FakeAreaCall {
    char path[1024];
    int32_t pageNo, kind, itemType;
    int32_t left, top, right, bottom;
    int32_t language, region, ocrLanguage;
    int32_t resultsWereZero; // the record the caller's pointer named was all zero
    uint64_t thread;         // pthread_self() of the caller
} FakeAreaCall;

#ifdef __cplusplus
extern "C" {
#endif

// The image framework: QvSvcImgFrmwkInit, QvSvcImgFrmwkReset and QcAnalyzeMetaInfoArea, scripted
// and counted by these.
typedef void (*FakeImgFrmwkResetFn)(void);
// Results of the next initialisations, in order; 0 once they are used up.
typedef void (*FakeImgFrmwkSetInitResultsFn)(const uint32_t* codes, int32_t count);
typedef int32_t (*FakeImgFrmwkInitCallsFn)(void);
// The resets so far, and the argument of the last one (-1 before any).
typedef int32_t (*FakeImgFrmwkResetCallsFn)(int32_t* lastRelease);
// The first byte and the sum of the other bytes of the last parameters record, and the last mode.
typedef void (*FakeImgFrmwkLastInitFn)(uint8_t* deviceType, uint32_t* restSum, int32_t* mode);
typedef void (*FakeImgFrmwkSetAnalyzeFn)(uint32_t code, int32_t resultsMode);
// A line of `block` (blocks are made as needed) with `length` raw 32-bit units, a zero unit after
// them, and `charCount` as its character count.
typedef void (*FakeImgFrmwkAddLineFn)(int32_t block, int32_t type, const uint32_t* units, int32_t length,
                                      int32_t charCount);
typedef int32_t (*FakeImgFrmwkCallCountFn)(void);
typedef int32_t (*FakeImgFrmwkLastCallFn)(FakeAreaCall* out);
// The page results handed out since the library was loaded (a reset keeps the count).
typedef int32_t (*FakeImgFrmwkResultsGivenFn)(void);

// The OCR result library: FreeMemoryOCRResultFile, counted.
typedef int32_t (*FakeOcrResultStoreFreesFn)(void);

QVFAKE_EXPORT void FakeImgFrmwk_Reset(void);
QVFAKE_EXPORT void FakeImgFrmwk_SetInitResults(const uint32_t* codes, int32_t count);
QVFAKE_EXPORT int32_t FakeImgFrmwk_InitCalls(void);
QVFAKE_EXPORT int32_t FakeImgFrmwk_ResetCalls(int32_t* lastRelease);
QVFAKE_EXPORT void FakeImgFrmwk_LastInit(uint8_t* deviceType, uint32_t* restSum, int32_t* mode);
QVFAKE_EXPORT void FakeImgFrmwk_SetAnalyze(uint32_t code, int32_t resultsMode);
QVFAKE_EXPORT void FakeImgFrmwk_AddLine(int32_t block, int32_t type, const uint32_t* units, int32_t length,
                                        int32_t charCount);
QVFAKE_EXPORT int32_t FakeImgFrmwk_CallCount(void);
QVFAKE_EXPORT int32_t FakeImgFrmwk_LastCall(FakeAreaCall* out);
QVFAKE_EXPORT int32_t FakeImgFrmwk_ResultsGiven(void);
QVFAKE_EXPORT int32_t FakeOcrResultStore_Frees(void);

#ifdef __cplusplus
} // extern "C"
#endif
