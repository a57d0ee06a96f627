// The table requests of the older recognizer: the page is reduced and labelled, its dotted lines and
// noise components are removed, the frame recognizer runs, and its internal tables become the
// HYOUALL result in pixels of the caller's image.
#pragma once

#include "tables/TableResult.h"
#include "tables/sel/HyouRecords.h"

#include <cstdint>

extern "C" {

// The ruled-line and frame extraction of a labelled reduced image. 0, 10 (memory), 20 (more than
// 150000 components after the dotted-line removal) or the recognizer's code.
int SEL_GetKeisen(const uint8_t* page, uint8_t* pageCopy, uint8_t* reduced, int width, int height, int dpi,
                  LB32** table, int count, HYOU_INF** tables, int* tableCount, int passThrough,
                  const uint8_t* grey, int greyWidth, int greyHeight, const int32_t* labelImage,
                  int linesOnly, int useLabelImg);

// The same recognizer with its components from the dotted-line module: the dotted lines of the page
// copy (or of the alternative image of altDpi) found at dpi, the component table rebuilt without them
// (labelling mode 2 with a label image; 1 for colour), then the frame search. The caller installs the
// page sizes and the scale of the reduced image (STR_SIZE). Codes as above, or the dotted-line module's.
int SEL_GetKeisen2(const uint8_t* page, uint8_t* pageCopy, int width, int height, int dpi, const uint8_t* alt,
                   int altWidth, int altHeight, int altDpi, HYOU_INF** tables, int* tableCount,
                   int passThrough, const uint8_t* grey, int greyWidth, int greyHeight, int mode,
                   int linesOnly);

// Sixteen arguments: page image, page copy, width, height, ignored, dpi, result, all_waku, colour
// description and pixels, four ignored values, mode, lines_only. 0 done, 1 memory, 8 the labelling or
// the extraction failed, or the reduction's code. After a non-zero return the result is all zero.
int32_t TableMain1(const uint8_t* page, uint8_t* pageCopy, int16_t width, int16_t height, int16_t unused,
                   int16_t dpi, HYOUALL* result, int32_t allWaku, const void* colourDesc,
                   const void* colourPixels, const char* text, int32_t v1, int32_t v2, int32_t v3,
                   int32_t mode, int32_t linesOnly);
// The front with fifteen arguments; lines_only is 0. Takes the engine's entry lock.
int32_t TableMain(const uint8_t* page, uint8_t* pageCopy, int16_t width, int16_t height, int16_t unused,
                  int16_t dpi, HYOUALL* result, int32_t allWaku, const void* colourDesc,
                  const void* colourPixels, const char* text, uint16_t v1, uint16_t v2, int16_t v3,
                  int32_t mode);
// Copies the internal tables into the caller's result at scale S (frames of kind 1 only with allWaku);
// 0, or 1 when an allocation fails (the result is then freed and all zero).
int SEL_hyou_result(HYOU_INF* tables, int tableCount, int S, int allWaku, HYOUALL* result);
// A new one-bit image (rows of (width + 7) / 8 bytes, 1 = black) from an 8-bit grey image of exactly
// width bytes a row, through the binarisation module bound by name; null on any failure.
uint8_t* convertBinaryFromReducedGray(const uint8_t* grey, int width, int height);
// Multiplies every coordinate of a finished result by factor (cut to 16 bits); nothing for factor 1.
void adjustOriginScale(HYOUALL* result, int factor);
}
