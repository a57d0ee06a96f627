// The reduced working image of the frame recognizer (about 100 to 200 dpi, an integer scale of the
// page) and the page-noise pass that erases specks and dotted-line dots before the image is made again.
#pragma once

#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

typedef struct tagSTRETCH_IMG_DESC {
    int16_t width; // not read by the reduction
    int16_t height;
    int16_t bytes_per_row;
    int16_t dpi;
    const uint8_t* pixels; // 1 = black, most significant bit leftmost
} STRETCH_IMG_DESC;

// Reduces the image by 1 (up to 100 dpi), 2 (up to 600 dpi) or 8. The new image is allocated with the
// engine's allocator and belongs to the caller; its width is a multiple of 8. targetDpi is not read.
// 0, or 10 when the image cannot be allocated (nothing is written then).
int S_Make100DPIImage(const STRETCH_IMG_DESC* desc, int* outWidth, int* outHeight, uint8_t** outPixels,
                      int* outDpi, int* outScale, int targetDpi);

// Erases specks of at most 3 x 3 pixels and the dots of the given dotted lines (reduced-image
// coordinates) from the page copy (SIZEX_ORG x SIZEY_ORG), then reduces the cleaned copy with the scale
// of the first reduction (from DPI_ORG) into *outImage, setting SIZEX and SIZEY. rowLabels and
// labelTable are the labelling's work areas (2 x the padded page width int32, kLbefsTableBytes).
// 0, 10 (memory), 20 (too many components), or the reduction's code; *outImage is written only on 0.
int DelNoise(uint8_t* pageCopy, int tateCount, int yokoCount, const TATE_LINE* tate, const YOKO_LINE* yoko,
             uint8_t** outImage, int workDpi, int32_t* rowLabels, uint8_t* labelTable);
}
