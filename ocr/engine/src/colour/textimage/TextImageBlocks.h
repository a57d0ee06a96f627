// Image routines shared by the text-image pipelines: cross median, Sobel edge operators and their
// row-interleaved workers, Otsu thresholds, binarisation, stroke width and small-component removal.
// Grey and edge images are one byte per pixel with row stride w; binary images are one bit per pixel,
// most significant bit first, 1 = black, rows of (w + 7) / 8 bytes. Allocating routines return 0, or 1
// when memory runs out (their outputs then stay null); their results are released with GR_FREE.
#pragma once

#include <cstdint>

#include "glyphread/Label.h"

extern "C" {

// Entry k (0..255) of the square-root table of sobelv_Euclid: sqrt(256 k) within one.
int32_t sobel_sqrt_entry(int k);

// Copies the outer ring and replaces every inner pixel by the median of its 4-neighbour cross.
int SmoothingMedian(const uint8_t* grey, int w, int h, uint8_t** out);
// Worker share of SmoothingMedian into a shared image: the inner rows y with (index + y) % count == 0;
// worker 0 also copies the outer ring.
void SmoothingMedianRows(const uint8_t* grey, int w, int h, uint8_t* out, int index, int count);

// Replaces the first entries of the table by the unions of its overlapping rectangles (nest2d) and the
// count by theirs. Returns 0, -1 when the merge buffer cannot be had, or the merge's code.
int mergeOverlappingLabels(LB* labels, uint16_t* count);

// Labels a binary image over its whole area. Returns 0 (no component gives an empty table) or the
// labeller's code, with the table then null.
int labelBinaryImage(const uint8_t* bits, int w, int h, LB** table, uint16_t* count);

// Edge operators over inner pixels (images below 3 x 3 stay all zero). zero, when given, is set to 0.
int sobelv_s(const uint8_t* grey, int w, int h, uint8_t** out, uint64_t* zero);
int sobelv_s2(const uint8_t* grey, int w, int h, uint8_t** out, uint64_t* zero);
int sobelv_Euclid(const uint8_t* grey, int w, int h, uint8_t** out, uint64_t* zero);
int sobelv_Shrink_Euclid(const uint8_t* grey, int w, int h, uint8_t** out, uint64_t* zero);
int sobelv_s4(const uint8_t* grey, int w, int h, uint8_t** out, uint64_t* zero);
// Two edge images at once: plain magnitude and the suppressed form.
int sobelv_s3(const uint8_t* grey, int w, int h, uint8_t** out1, uint8_t** out2);

// The edge operator chosen by flags 0x04 and 0x08 (both: sobelv_Euclid; 0x04: sobelv_Shrink_Euclid;
// 0x08: sobelv_s; neither: sobelv_s2), and its worker form.
using EdgeOperator = int (*)(const uint8_t*, int, int, uint8_t**, uint64_t*);
using EdgeRowsOperator = int (*)(const uint8_t*, int, int, uint8_t*, int, int);
EdgeOperator edgeOperatorForFlags(int flags);
EdgeRowsOperator edgeRowsOperatorForFlags(int flags);

// Workers: worker index of count writes the inner rows y with (index + y) % count == 0 of a shared,
// zeroed edge image. Returns 0.
int sobelv_s_Thread(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count);
int sobelv_s2_Thread(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count);
int sobelv_Euclid_Thread(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count);
int sobelv_Shrink_Euclid_Thread(const uint8_t* grey, int w, int h, uint8_t* edge, int index, int count);

// Otsu threshold of the whole image (every 250th value above 100000 pixels); the lower class is the
// values <= the threshold. out1 and out2 are set to 0 when both are given.
int threshold_otsu(const uint8_t* image, int w, int h, int* out1, int* out2);
// Otsu threshold t of the inclusive rectangle and the thresholds shifted toward each class's mean:
// tUp = trunc(ratio * mean(>= t) + (1 - ratio) * t), tLow likewise with the mean of the values < t.
int threshold_otsu_area_shift14(const uint8_t* grey, int stride, int unused, int x0, int y0, int x1,
                                double ratio, int y1, int* tUp, int* tLow);

// Bit = 1 where value >= threshold.
int binarize_r(const uint8_t* image, int w, int h, int threshold, uint8_t** out);

// Stroke width of a 0/1 byte mask from its row and column run lengths. Sets *noStroke to 1 (result 0)
// when it finds no run, *error to 1 (result 0) when memory runs out.
float stroke_widthM05(const uint8_t* mask, int width, int height, int* noStroke, int* error);

// Drops labels of size below 2, or of at most sizeLimit extent and black pixels with grey contrast at
// most contrastLimit, clearing their rectangles in a copy of the binary image; the kept labels go,
// renumbered from 1, to a new table. With isolated set, only pixels with a black 4-neighbour are copied.
int rmsmllbl91(const uint8_t* grey, const uint8_t* binary, int w, int h, LB* labels, int count, int sizeLimit,
               int contrastLimit, uint8_t** outBinary, LB** outLabels, uint16_t* outCount, int isolated);
// The same over several planes: a label is dropped only when every plane's range in its rectangle is at
// most rangeLimit. With keepTinyPixels a label of size below 2 leaves its pixel in the image.
int removeSmallLabels(const uint8_t* const* planes, int planeCount, const uint8_t* binary, int w, int h,
                      LB* labels, int count, int sizeLimit, int rangeLimit, uint8_t** outBinary,
                      LB** outLabels, uint16_t* outCount, int isolated, bool keepTinyPixels);
}

extern "C" {
// Clears straight horizontal and vertical runs of black pixels inside large labels (lines crossing
// text) in a copy of the binary image. fl and fr scale the mean thickness of the thick labels into the
// size a label needs to be looked at and the length a run needs to be cleared.
int rmline(const uint8_t* binary, int w, int h, const LB* labels, int count, uint8_t** outBinary, double fl,
           double fr);
}
