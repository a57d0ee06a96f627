// The interface between the older engine build and a character-cutting library, which cuts each
// horizontal text line into characters. The library exports vumo_ocr_CharCut and
// vumo_ocr_CharCutMemoryFree; a host loads it and hands its handle to the engine in hFOOTLib.
#pragma once

#include "glyphread/GrExport.h"

#include <pthread.h>
#include <stdint.h>

GR_BEGIN_C

// A line's image: a page-size 1-bit image holding only the pixels of the line's components.
typedef struct tagLEGACY_LINE_IMAGE {
    uint8_t* bits;
    uint16_t width;  // the page's
    uint16_t height; // the page's
    uint16_t stride; // bytes per row, a multiple of 4
    uint16_t zero;
} LEGACY_LINE_IMAGE;

// One line of the line-cut record (64 bytes).
typedef struct tagLEGACY_LINE_RECORD {
    uint16_t corners[4][2]; // left-top, right-top, left-bottom, right-bottom
    LEGACY_LINE_IMAGE image;
    uint8_t imageTemplate[24]; // the sub-engine record's image template
    uint8_t zero[8];
} LEGACY_LINE_RECORD;

// What the text entry hands to the caller's frame: the line records and how the lines were taken.
typedef struct tagLEGACY_LINECUT_RECORD {
    LEGACY_LINE_RECORD* lines;
    uint16_t count;
    uint16_t mode; // 1 direction not supported, 2 horizontal, 3 vertical
} LEGACY_LINECUT_RECORD;

// The cut request of one line.
typedef struct tagLEGACY_CHARCUT_REQUEST {
    uint16_t width, height; // the sub-engine record's image size
    uint16_t mode;          // the sub-engine record's line orientation
    uint16_t kind, categoryHigh, categoryLow;
    const uint16_t* codes;
    uint16_t codeCount;
    uint16_t corners[4][2];
    const LEGACY_LINE_IMAGE* image;
} LEGACY_CHARCUT_REQUEST;

// One cut character, in page coordinates; its bitmap is most significant bit first.
typedef struct tagLEGACY_CHARCUT_CHAR {
    int16_t x, y, width, height;
    const uint8_t* bitmap;
    int32_t bitmapRowBytes; // rows of the bitmap: height
    int32_t swapBytes;      // 1: the bitmap's 16-bit units are byte-swapped
    int32_t inkLeft, inkTop, inkRight, inkBottom;
} LEGACY_CHARCUT_CHAR;

typedef struct tagLEGACY_CHARCUT_RESULT {
    LEGACY_CHARCUT_CHAR* chars;
    int32_t count;
} LEGACY_CHARCUT_RESULT;

// The library's entries: 0 and the characters of the line, or its own error code.
typedef int32_t (*LEGACY_CHARCUT_FN)(const LEGACY_CHARCUT_REQUEST* request, LEGACY_CHARCUT_RESULT* result);
typedef void (*LEGACY_CHARCUT_FREE_FN)(LEGACY_CHARCUT_RESULT* result);

// The loaded library (null: none) and the lock its look-up takes (null: none); set by a host.
GR_API extern void* hFOOTLib;
GR_API extern pthread_mutex_t* csFOOTLib;

// Releases the line records and line images of a line-cut record.
GR_API uint32_t vumo_ocr_LineCutMemoryFree(LEGACY_LINECUT_RECORD* record);

GR_END_C
