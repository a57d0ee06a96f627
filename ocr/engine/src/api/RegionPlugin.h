// The region-recognition plug-in: a shared library next to the engine, bound by name at run time,
// that re-reads the words the engine recorded per text block. Also the checks that choose the words.
#pragma once

#include "api/RecogRegion.h"

#include <cstdint>

// The plug-in's initialisation record: its file name (next to the engine) and a value handed on.
struct VUMOOCR_REGION_RECOG_INIT {
    const char* fileName;
    void* context;
};

using RegionInitFn = int32_t (*)(const VUMOOCR_REGION_RECOG_INIT*);
using RegionEndFn = int32_t (*)(void);
using RegionGetParamFn = int32_t (*)(int32_t id, int32_t* value);

extern "C" {
// 0; 0x2000E (null record or field); 0x20012 (already loaded); 0x20019 (not found, not opened or a
// required function missing); or the plug-in's own refusal | 0x20000. A failure leaves nothing loaded.
uint32_t vumo_ocr_region_recog_init(const VUMOOCR_REGION_RECOG_INIT* init);
uint32_t vumo_ocr_region_recog_end(void);
// 1 while a plug-in is loaded.
int32_t regionPluginLoaded(void);
// The plug-in's parameter; an unbound plug-in reads as 0.
int32_t regionPluginParam(int32_t id, int32_t* value);

// Keeps the words at least 16 x resolution / 200 (mode 0) or resolution / 25 (mode 1) high. 0, or
// 0x60001 when memory runs out (the record being filtered keeps its words).
uint32_t checkRegionResultbySize(int32_t resolution, int32_t mode, VUMOOCR_RECOG_REGION* regions,
                                 int32_t count);
// Index of the word holding the rectangle's centre, among the last word with characters and those
// after it; -1 when none.
int32_t rgnrec_getRegionCharIdx(const VUMOOCR_RECOG_WORD* words, int32_t count, const uint16_t* rect);
void freeRecogRegionAll(VUMOOCR_RECOG_REGION* regions, int32_t count);
}
