// Measures of the memo-string judgement: line fits through a string's centres, the heap sort of its
// elements, and the spread of a string's heights, centres and pitches.
#pragma once

#include <cstdint>

extern "C" {

struct tagMEMO_ELEMENT;

// One element of a string under sorting, with its sort key.
typedef struct tagMEMO_SORT {
    struct tagMEMO_ELEMENT* element;
    int32_t key;
} MEMO_SORT;

// Slope (times 1000) of the least-squares line y = slope/1000 x + intercept through count points,
// in integers. Without spread in x both outputs and the result are INT32_MAX; with no points, 0.
int32_t yaxb(int count, const int32_t* xs, const int32_t* ys, int32_t* slope, int32_t* intercept);
// As yaxb, fitted to one band of a string that holds two lines: the points above top + height, or
// the trailing ones below bottom - height, whichever band is longer; all points when none is above.
int32_t yaxbs(int count, const int32_t* xs, const int32_t* ys, int height, int top, int bottom,
              int32_t* slope, int32_t* intercept);
// Sorts records[first ... last] by key, ascending; down_heap is its sift step over [first, last].
void down_heap(int first, int last, int root, MEMO_SORT* records);
void heap_sort(int first, int last, MEMO_SORT* records);
// Deviation of count values (each below 3000) from their two most frequent values, and the spread of
// the most frequent ones around the first. Returns the spread. name labels the measured quantity.
float param_variance(const uint16_t* values, int count, float* deviation, float* spread, const char* name);
}
