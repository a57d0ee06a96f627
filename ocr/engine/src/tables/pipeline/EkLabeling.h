// Label maps of the ruled-line stages: complete labelling of a 1-bit image, the pixel-by-pixel
// primitives the candidate stage labels with, and the passes that resolve joins, drop deleted labels
// and renumber. Results: 0, 1 memory, 2 no record or image, 8 label limit reached.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {

typedef int (*EK_LABEL_COMPARE)(const void*, const void*);

// Frees what info holds and starts an empty map; cells outside the area are -1.
int32_t EkInitLabelInfo(EK_LABEL_INFO* info, int32_t width, int32_t height, const VUMOOCR_AREA_SEL* area);
void EkFreeLabelInfo(EK_LABEL_INFO* info);
// Labels black and white components of a 1-bit image (bit 7 leftmost, 1 black) inside the area,
// keeping a one-pixel frame. mask (rows of (width + 3) / 4 x 4 bytes, or null) excludes pixels
// with a drop bit and no keep bit. On failure the record is freed.
int32_t EkLabelingBin(EK_LABEL_INFO* info, int32_t width, int32_t height, const uint8_t* bits,
                      int32_t rowBytes, const VUMOOCR_AREA_SEL* area, const uint8_t* mask, uint32_t dropBits,
                      uint32_t keepBits, int32_t fourConnected, int32_t dropIsolated);
// Puts pixel (x, y), whose map cell is given, into label id with the class.
int32_t EkAddLabelId(EK_LABEL_INFO* info, int32_t* cell, int32_t x, int32_t y, int32_t ignored, int32_t id,
                     int32_t cls, int32_t recount);
// The id the pixel at cell takes from its labelled neighbours (0 for none); joins what it meets.
// flags gets 1 when labels were joined, 2 when a class was changed.
int32_t EkGetNbrLabelId(EK_LABEL_INFO* info, const int32_t* cell, int32_t x, int32_t y, int32_t cls,
                        int32_t cls2, int32_t* flags, int32_t fourConnected, int32_t causal);
void EkSetNbrLabelCls(EK_LABEL_INFO* info, const int32_t* cell, int32_t x, int32_t y, int32_t cls,
                      int32_t cls2);
void EkResetLabelId(EK_LABEL_INFO* info);
void EkMergeLabelId(EK_LABEL_INFO* info);
void EkGcLabelId(EK_LABEL_INFO* info);
int32_t EkSortLabel(EK_LABEL_INFO* info, EK_LABEL_COMPARE compare);
// Applies the deletions (negative id) and joins (a smaller live id) written into the records.
void EkAlignLabelId(EK_LABEL_INFO* info);

// Orders of the candidate stages: horizontal by y0, y1, x0, x1; vertical by x0, x1, y0, y1; then
// pixels descending and id ascending.
int EkCompareHorzLabel(const void* a, const void* b);
int EkCompareVertLabel(const void* a, const void* b);
}
