// Text orientation image-unit plug-in: the entries the image framework links, the plug-in's image
// record, its exported settings and its result codes.
#pragma once

#include <qv/pixel/ImageRecords.h> // KELVAIMG

#include <stdbool.h>
#include <stdint.h>

#define QV_ORIENT_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of the entries.
enum {
    kZarnOk = 0,
    kZarnNotGrey = 1,         // process: the page stayed colour
    kZarnNoMemory = 34,       // memory ran out, or the work left no usable result
    kZarnBadArgument = 36,    // null argument or a depth the entry does not take
    kZarnNoModel = 53,        // initialise: a model failed to load
    kZarnNoHelper = 55,       // initialise: the helper library cannot be opened
    kZarnHelperName = 129,    // initialise: a helper function is missing
    kZarnPrimitives = -1,     // initialise: the primitive library or one of its names is missing
    kZarnCardNoMemory = 2049, // process: no memory for the card's smoothing destination
};

// Answers of the colour smoothing.
enum {
    kZarnSmoothDone = 0,
    kZarnSmoothBadArgument = 1,
    kZarnSmoothNoMemory = 2,
    kZarnSmoothNoColour = 3,
};

// The plug-ins' image record (40 bytes).
typedef struct ZarnImageInfo {
    uint32_t infoSize; // 40
    uint8_t reserved0;
    uint8_t depth;      // 8 or 24
    uint16_t reserved1; // 1
    uint16_t resolution;
    uint8_t reserved2[6];
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    uint32_t size;
    uint8_t* data;
} ZarnImageInfo;

// Page options of the deskew-and-crop entry (12 bytes, by value).
typedef struct ZarnPageInfo {
    uint8_t infoSize; // 12
    uint8_t reserved0[3];
    uint8_t selectA;
    uint8_t selectB;
    uint8_t selectC;
    uint8_t reserved1;
    uint8_t cropState;
    uint8_t reserved2[3];
} ZarnPageInfo;

QV_ORIENT_EXPORT int InitializeDetectOrientation_YRMA(void);
// result[0]: direction code 1 to 4, result[1]: language class or -1; written only on 0.
QV_ORIENT_EXPORT int ZarnIpunitProcess_DetectOrientation_YRMA(KELVAIMG* image, int* result);
QV_ORIENT_EXPORT int FinalizeDetectOrientation_YRMA(void);

QV_ORIENT_EXPORT int zarnColorSmoothing(ZarnImageInfo* source, int level, bool whitenBackground,
                                        bool alternative, int adjustment, ZarnImageInfo* destination);
QV_ORIENT_EXPORT ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image);

// 1 by default; 2 adds a 3 x 3 median before the colour smoothing of a card-size page.
QV_ORIENT_EXPORT extern int gTD1_Card_mode;
// Character size of the noise step; reset to 0 by every process call.
QV_ORIENT_EXPORT extern int gccth;

#ifdef __cplusplus
}
#endif
