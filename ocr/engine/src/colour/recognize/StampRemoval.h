// Red stamps on colour pages: the search for stamp areas among the components of the ruled-line image,
// the separation of the text under each stamp, the removal of figures and small tables a stamp
// accounts for, and the pasting of the separated text back into a binary image.
#pragma once

#include <stdint.h>

#include "glyphread/Label.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// Smallest and largest stamp area in pixels; components of larger area are never merged.
#define STAMP_MIN_AREA 2304
#define STAMP_MAX_AREA 300000

// One stamp's separated text: the pattern image (a 1-bit DIB, owned; null when nothing was extracted)
// and where it belongs.
typedef struct tagSTAMP_PATTERN {
    BITMAPINFO* image;
    VUMOOCR_AREA rect;
} STAMP_PATTERN;

typedef struct tagSTAMP_PATTERN_LIST {
    STAMP_PATTERN* entries;
    int32_t count; // the number of stamps, even when entries stay empty
} STAMP_PATTERN_LIST;

// The stamp list: stamp rectangles clipped to the binary image's area, ended by an all-zero rectangle.
// labels are in the coordinates of the cut-out of the binary image's area (from the byte holding its
// left edge); their value fields are overwritten and
// their order changes. 0, 0x10001 when memory runs out, or the merge's error with class 0x50000; no list
// is made on failure.
uint32_t SearchStampArea(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* binary, LB* labels,
                         int32_t count, VUMOOCR_AREA** stamps);
// Number of stamps before the end mark; 0 for a null list.
int32_t countStamps(const VUMOOCR_AREA* stamps);
// 1 on success (also without stamps), 0 on failure (the pattern list is then released).
int ExtractTextPattern_forRemoveStamp(BITMAPINFO* page, int32_t resolution, STAMP_PATTERN_LIST* patterns,
                                      VUMOOCR_AREA* stamps);
// Removes the figure and small table domains of the cell that a stamp covers. Returns 1.
int RemoveDomain_OverlapStampArea(tagCellColor* cell, const VUMOOCR_AREA* stamps, int32_t count);
// 1 on success (also for an empty list), 0 on failure (rows copied so far stay).
int pasteRemovedStampImage(VUMOOCR_IMAGE* binary, const STAMP_PATTERN_LIST* patterns);
void FreeRemoveStampImageList(STAMP_PATTERN_LIST* patterns);
int sortflag(const void* a, const void* b);
}
