// Typical character size of an area: histograms of rectangle sizes and the mode searches over them,
// the certainty of a character's first candidate, the Otsu threshold and the stage timers.
#pragma once

#include "glyphread/Label.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

extern "C" {
// Size argument 1 measures heights, any other value widths. Each returns 0, or 1 when the histogram
// cannot be allocated; the caller frees the histogram with GR_FREE.
int size_histo_LB(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak, int size);
int size_histo(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak, int size);
int size_histo_waku(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak,
                    int size);
int size_histo_tateyoko(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak);
int size_histo2(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size);
int size_histo3(const TEXT_LINE* line, uint16_t** histogram, int* largest, int* peak, int size);
int size_histo4(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount);
int size_histo5(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount, int reference);
int size_histo6(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount, int reference);

int most_freq3(const uint16_t* histogram, int largest, int peak, int* lower, int* upper, int* error);
int most_freq4(const uint16_t* histogram, int largest, int spare, int* lower, int* upper, int start,
               int* error);
int most_freq_length(const uint16_t* histogram, int largest, int spare, int* error);
int EstimateSize(const LB* labels, uint16_t count, int* widthSize, int* heightSize);

// Certainty (0 to about 1) from the distances of the first two candidate words.
double calc_certainty(const uint32_t* candidates);

// Threshold index of a histogram of last + 1 counts, or -1.
int threshold_otsu_histo(const int32_t* histogram, int last, int spare);

void GETTIME_INIT(void);
uint32_t _gettime(const char* tag);
void printtime(void);
}
