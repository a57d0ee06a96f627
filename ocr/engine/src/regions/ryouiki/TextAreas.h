// Text areas of colour pages: division of an area into columns, paragraphs and lines by the
// projection profiles of its components, the joining of the pieces again, and the area-sampling
// resize of bit and byte images.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

typedef struct tagTextAreaRec {
    int32_t index;     // negative once merged away
    uint8_t direction; // 0 horizontal, 1 vertical, other values undecided
    uint16_t xs, ys, xe, ye;
    uint32_t carried;
} TextAreaRec;

// Divides areas[which] of the page image. On success *outRects and *outSizes (count entries each,
// page coordinates, sizes in pixels) belong to the caller; nothing is written on failure.
GR_API int divide_textarea2(const TextAreaRec* areas, int count, int which, int* outCount,
                            VUMOOCR_AREA** outRects, int32_t** outSizes, VUMOOCR_IMAGE image);

// Joins consecutive lines of one paragraph (areas are marked and grown in place).
GR_API int integ_adjacent_area(TextAreaRec* areas, int count, const int32_t* sizes, TextAreaRec** outAreas,
                               int* outCount, int32_t** outSizes);
// Joins near pieces of similar size and absorbs contained ones, until nothing changes.
GR_API int integ_adjacent_area2(const TextAreaRec* areas, int count, const int32_t* sizes,
                                TextAreaRec** outAreas, int* outCount, int32_t** outSizes);
GR_API int leftup_sort(const void* a, const void* b);
// kind 1: one bit a pixel, rows of (width + 7) / 8 bytes; otherwise one byte a pixel.
GR_API int norm2(const uint8_t* src, int srcWidth, int srcHeight, int srcKind, uint8_t* dst, int dstWidth,
                 float threshold, int dstHeight, int dstKind);

GR_END_C

// The analysis of one axis of an area: bands of positions carrying ink, and their groups.
struct TextAxisBand {
    int index, start, end, extent, gapBefore, gapAfter;
    int memberCount;
    int* members; // component indices
    int meanSize;
};

struct TextAxisGroup {
    int index; // negative once merged away
    int* bands;
    int bandCount;
    int start, end, meanExtent;
};

struct TextAxisGroups {
    TextAxisBand* bands = nullptr;
    int bandCount = 0;
    TextAxisGroup* groups = nullptr;
    int groupCount = 0;
};

constexpr int kTextAxisNoBand = -1;
constexpr int kTextAxisSingleMembers = -2;

// axis 0 analyses columns (x), 1 rows (y). Components are in cut-out coordinates; the cut-out's rows
// are pitch bytes apart. Returns 0 with the groups, kTextAxisNoBand, kTextAxisSingleMembers or 1.
int textAreaAxisGroups(const LB* comps, int count, const uint8_t* bits, int pitch, int axis, int areaSize,
                       TextAxisGroups* out);
void freeTextAxisGroups(TextAxisGroups* groups);
