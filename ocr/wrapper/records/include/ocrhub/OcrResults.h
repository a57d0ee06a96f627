// OCR page results: the records every recognition of the OCR wrapper delivers, the OCR result file
// stores byte for byte and the PDF maker's text layer reads. Little-endian, natural alignment; the
// layout is fixed because the records cross library boundaries and are written to disk as they lie.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "qv/pixel/ImageRecords.h" // KELVAIMG

#ifdef __cplusplus
extern "C" {
#endif

// The page image record of the wrapper and the field extractors is the suite's KELVAIMG.
typedef KELVAIMG _KELVAIMG;

#ifndef QV_OCR_RECT_DEFINED
#define QV_OCR_RECT_DEFINED
// Left, top, right, bottom in pixels of the image the caller passed.
typedef struct _OcrRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} _OcrRect;
#endif

// One recognised character.
typedef struct _OcrCharResults {
    _OcrRect rect;
    int32_t baseline;
    int32_t code;                 // first candidate
    int32_t candidates[10];       // best first, unused slots 0
    uint16_t candidateScores[10]; // own engine only
    int32_t kind;                 // 1, 2, 4 or 8
    int32_t fontsize;             // twentieths of a point
    int32_t confidence;           // never negative
    uint8_t reserved[12];
    int32_t inText; // 1 when the character is part of the line's text
} _OcrCharResults;

// One text line.
typedef struct _OcrLineResults {
    _OcrRect rect;
    int32_t type; // 0 in text results; the field kind in card and receipt results
    int32_t reserved1;
    wchar_t* text; // zero-terminated 32-bit characters, owned; null without characters
    double confidence;
    int32_t fontsize; // twentieths of a point
    int32_t charCount;
    _OcrCharResults* arrayCharResults; // charCount records, owned
    uint8_t reserved2[8];
} _OcrLineResults;

// One block of lines.
typedef struct _OcrBlockResults {
    int32_t rotation;
    int32_t direction; // 0 horizontal, 1 outside engine with language 100 first, 2 vertical
    _OcrRect rect;
    int32_t lineCount;
    int32_t padding;
    _OcrLineResults* arrayLineResults; // lineCount records, owned; null when lineCount is 0
} _OcrBlockResults;

// One page.
typedef struct _OcrPageResults {
    _KELVAIMG* analyzeImage; // owned 1-bit image the layout was analysed on, or null
    _OcrRect rect;
    int32_t resolution;
    int32_t rotation; // quarter turns 0 to 3
    uint8_t reserved[8];
    uint32_t blockCount;
    int32_t language;
    int32_t engineKind; // 0 outside engine, 1 own engine, 2 card, 3 receipt
    int32_t padding;
    _OcrBlockResults* arrayBlockResults; // blockCount records, owned
    void* extraData;                     // owned buffer freed with the page; the title library's result
} _OcrPageResults;

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(wchar_t) == 4, "texts are 32-bit code points");
static_assert(sizeof(_KELVAIMG) == 56);
static_assert(offsetof(_KELVAIMG, nDepth) == 8 && offsetof(_KELVAIMG, nImageSize) == 28);
static_assert(offsetof(_KELVAIMG, nXReso) == 32 && offsetof(_KELVAIMG, nEndY) == 52);

static_assert(sizeof(_OcrCharResults) == 112);
static_assert(offsetof(_OcrCharResults, baseline) == 16 && offsetof(_OcrCharResults, code) == 20);
static_assert(offsetof(_OcrCharResults, candidates) == 24 &&
              offsetof(_OcrCharResults, candidateScores) == 64);
static_assert(offsetof(_OcrCharResults, kind) == 84 && offsetof(_OcrCharResults, fontsize) == 88);
static_assert(offsetof(_OcrCharResults, confidence) == 92 && offsetof(_OcrCharResults, reserved) == 96);
static_assert(offsetof(_OcrCharResults, inText) == 108);

static_assert(sizeof(_OcrLineResults) == 64);
static_assert(offsetof(_OcrLineResults, type) == 16 && offsetof(_OcrLineResults, reserved1) == 20);
static_assert(offsetof(_OcrLineResults, text) == 24 && offsetof(_OcrLineResults, confidence) == 32);
static_assert(offsetof(_OcrLineResults, fontsize) == 40 && offsetof(_OcrLineResults, charCount) == 44);
static_assert(offsetof(_OcrLineResults, arrayCharResults) == 48 &&
              offsetof(_OcrLineResults, reserved2) == 56);

static_assert(sizeof(_OcrBlockResults) == 40);
static_assert(offsetof(_OcrBlockResults, direction) == 4 && offsetof(_OcrBlockResults, rect) == 8);
static_assert(offsetof(_OcrBlockResults, lineCount) == 24 &&
              offsetof(_OcrBlockResults, arrayLineResults) == 32);

static_assert(sizeof(_OcrPageResults) == 72);
static_assert(offsetof(_OcrPageResults, rect) == 8 && offsetof(_OcrPageResults, resolution) == 24);
static_assert(offsetof(_OcrPageResults, rotation) == 28 && offsetof(_OcrPageResults, reserved) == 32);
static_assert(offsetof(_OcrPageResults, blockCount) == 40 && offsetof(_OcrPageResults, language) == 44);
static_assert(offsetof(_OcrPageResults, engineKind) == 48);
static_assert(offsetof(_OcrPageResults, arrayBlockResults) == 56 &&
              offsetof(_OcrPageResults, extraData) == 64);
#endif
