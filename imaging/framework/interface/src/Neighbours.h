// Entry points of the plug-ins and libraries the framework links. The stitching library and the book
// page library are bound weakly: their marker symbols tell whether they are present.
#pragma once

#include <cstdint>

extern "C" {

int InitializeDetectBlankPage_YRMA(void);
int FinalizeDetectBlankPage_YRMA(void);
int InitializeDetectOrientation_YRMA(void);
int FinalizeDetectOrientation_YRMA(void);
int InitializeDeskewCropping_YRMA(void);
int FinalizeDeskewCropping_YRMA(void);
int KelvaTitleInitialize(void);
int KelvaTitleFinalize(void);

extern char Sheetjoin_is_loaded __attribute__((weak));
extern char libdewarp_is_loaded __attribute__((weak));
uint64_t InitializeSheetjoin(void** handle) __attribute__((weak));
uint64_t FinalizeSheetjoin(void* handle) __attribute__((weak));
uint64_t SetParam(void* handle, const char* key, const char* value) __attribute__((weak));

} // extern "C"
