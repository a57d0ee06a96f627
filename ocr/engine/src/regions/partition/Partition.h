// Partition of a page into what is not text: text items grouped into blocks and areas, and the rest
// of the page cut into free rectangles, band by band between the text areas and merged vertically
// where they line up; XML answer-file dumps of the intermediate lists.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

#define PIET_ERR_NOMEMORY 0x10001u
#define PIET_ERR_FILE 0x10000u

// A text item or block: inclusive rectangle, the item's position in the input list (or that of the
// block's first item) and its group id.
typedef struct PIET_BLOCK {
    uint16_t xs, ys, xe, ye;
    int32_t index;
    int32_t group;
} PIET_BLOCK;

typedef struct PIET_RECT {
    uint16_t xs, ys, xe, ye;
} PIET_RECT;

// One horizontal band between area boundaries.
typedef struct PIET_LAYER {
    int32_t first, last;
    int32_t* active; // indices of the areas present in the band, ascending
    int32_t activeCount;
    PIET_RECT* rects; // free rectangles, left to right
    int32_t rectCount;
    int32_t* links; // per rectangle: index of the rectangle below it continues into, or -1
} PIET_LAYER;

// Orders the items in place (flag 0 horizontal, 1 vertical text), sets their group ids and returns one
// block a group in *blocks (GR_FREE). 0 or PIET_ERR_NOMEMORY.
GR_API uint32_t piet_GyouTextBlock(PIET_BLOCK* items, int count, PIET_BLOCK** blocks, int* blockCount,
                                   int rowTol, int gapTol, int stepTol, int vertical);
// Unites overlapping blocks in place.
GR_API uint32_t piet_nest2d(PIET_BLOCK* blocks, int* count);
GR_API uint32_t piet_SetLayer(int pageHeight, PIET_BLOCK* areas, int count, PIET_LAYER** layers,
                              int* layerCount);
GR_API uint32_t piet_SetLayerArea(int pageWidth, const PIET_BLOCK* areas, PIET_LAYER* layers, int layerCount);
GR_API uint32_t piet_MergeArea(PIET_LAYER* layers, int layerCount);
GR_API uint32_t piet_SetPartArea(const PIET_LAYER* layers, int layerCount, PIET_RECT** rects, int* rectCount);
GR_API void piet_FreeLayers(PIET_LAYER* layers, int layerCount);
// Free rectangles of a page around non-overlapping text areas (none without areas).
GR_API uint32_t piet_DivideArea(int pageWidth, int pageHeight, PIET_BLOCK* areas, int count,
                                PIET_RECT** rects, int* rectCount);
// Text blocks and their merged areas of the items at a resolution, and the free rectangles around the
// areas. The items are reordered and get their group ids.
GR_API uint32_t piet_PartitionRects(int pageWidth, int pageHeight, int resolution, PIET_BLOCK* items,
                                    int count, PIET_RECT** rects, int* rectCount);

// XML answer files (Shift_JIS declared; every text written is ASCII). 0 or PIET_ERR_FILE.
GR_API uint32_t piet_PtintText(const PIET_BLOCK* blocks, int count, const char* path);
GR_API uint32_t piet_PtintLayer(int pageWidth, const PIET_LAYER* layers, int count, const char* path);
GR_API uint32_t piet_PtintLayerArea(const PIET_LAYER* layers, int count, const char* path);
GR_API uint32_t piet_PtintPartArea(const PIET_RECT* rects, int count, const char* path);

GR_END_C
