// The region-recognition plug-in: a shared library next to the engine, bound by name at run time,
// that re-reads the words the engine recorded per text block. Also the checks that choose the words.
#pragma once

#include "api/RecogRegion.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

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
GR_API uint32_t vumo_ocr_region_recog_init(const VUMOOCR_REGION_RECOG_INIT* init);
GR_API uint32_t vumo_ocr_region_recog_end(void);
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

// Replaces the characters of the record's domain (a tagDomainColor) by copies of the count records
// of chars. 2 for a null record, domain or characters; 0 for count 0 (nothing changed); 1 out of
// memory; else 0.
int32_t setDomainChars(VUMOOCR_RECOG_REGION* region, const tagCharColor* chars, int32_t count);

// The plug-in's word recognition and the release of what it returns.
using RegionRecWordFn = int32_t (*)(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage,
                                    const VUMOOCR_RECOGNIZE_PARAM* param, const uint16_t* codes,
                                    int32_t codeCount, int32_t magnification, VUMOOCR_RECOG_REGION* region,
                                    tagCharColor** chars, int32_t* count);
using RegionFreeWordFn = int32_t (*)(tagCharColor* chars);
// Has the plug-in read the words of every record that holds any, and puts its characters in the
// records' domains. Nothing when the plug-in's word recognition, parameter setting or release is not
// bound. 0, or the plug-in's or the storing's code | 0x20000.
uint32_t recogRegionsByPlugin(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage,
                              const VUMOOCR_RECOGNIZE_PARAM* param, int32_t magnification,
                              VUMOOCR_RECOG_REGION* regions, int32_t count);

// Sets the bytes of rect (page coordinates, inclusive) inside the mask whose first byte is the page
// pixel (originX, originY) and whose rows are rowLength bytes; parts outside the mask are left out.
void drawMask(uint8_t* mask, int32_t rowLength, int32_t maskHeight, int32_t originX, int32_t originY,
              const VUMOOCR_AREA* rect);
// 1 in *result (keep) when the mean grey of the character pixels in the word's window (the word
// widened by 10 pixels, inside the domain) is below 25 plus the mean grey of the window's other
// pixels; 0 for light text on a dark ground. grey is one byte a pixel, width bytes a row.
void judgeInversion(const uint8_t* grey, int32_t width, int32_t height, const tagDomainColor* domain,
                    const VUMOOCR_AREA* word, int32_t* result);
// Keeps, in every record, the words that judgeInversion keeps. 0, or 0x60001 out of memory.
uint32_t checkRegion(const uint8_t* grey, int32_t width, int32_t height, VUMOOCR_RECOG_REGION* regions,
                     int32_t count);
// The image check over the page's recognition image: only 4-, 8- and 24-bit pages are looked at.
// 0, 0x10001 (the recognition image or the grey image cannot be made) or 0x60001.
uint32_t checkRegionResultbyImage(const VUMOOCR_PAGE* page, const void* unused, VUMOOCR_RECOG_REGION* regions,
                                  int32_t count);
// The filters before the plug-in reads the words: the size check, then the image check when the
// plug-in's parameter 1 is on (an unbound plug-in reads as 0). 0 or an error word.
uint32_t checkRegionResult(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                           VUMOOCR_RECOG_REGION* regions, int32_t count);

// 1 when the plug-in's word recognition, its release and its parameter functions are all bound.
int32_t regionPluginReadsWords(void);
// The plug-in's word recognition of one record; param is the caller's parameter record. The plug-in's
// code, 1 when it is not bound.
int32_t regionPluginRecWord(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage, const void* param,
                            const uint16_t* codes, int32_t codeCount, int32_t magnification,
                            VUMOOCR_RECOG_REGION* region, tagCharColor** chars, int32_t* count);
// Releases what the plug-in's word recognition returned.
void regionPluginFreeWord(tagCharColor* chars);
}
