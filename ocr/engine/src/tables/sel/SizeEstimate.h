// Typical character size inside a frame, from histograms of the heights and widths of the
// components there.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

extern "C" {

// Results of the last estimate of the nested-table check: from the heights, and from the widths.
extern int32_t most_freq_width;
extern int32_t most_freq_hight;

// The first result from the components' heights, the second from their widths. 0, or 10 (memory).
int size_suitei_forHYOU(const LB32* labels, int count, int x1, int y1, int x2, int y2, int* fromHeights,
                        int* fromWidths);
// kind 1 heights, 2 widths. *histogram (maxSize + 1 counts) belongs to the caller. 0, or 10 (memory).
int size_histo_area_forHYOU(const LB32* labels, int count, uint16_t** histogram, uint16_t* maxSize,
                            uint16_t* maxCount, int kind, int x1, int y1, int x2, int y2);
// The typical size of a histogram and the size range it was chosen from; *status 0, or 10 (memory).
int most_freq3_forHYOU(const uint16_t* histogram, uint16_t maxSize, uint16_t maxCount, uint16_t* low,
                       uint16_t* high, int* status);
}
