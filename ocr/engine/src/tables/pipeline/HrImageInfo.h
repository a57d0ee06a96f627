// Image information of one table region: half-size copies, gradients at two scales, Otsu thresholds,
// per-pixel Niblack statistics and the edge-guided binary image; and, per direction, the images the
// ruled-line candidate stage reads (a thin-line image with short gaps closed, and a ridge image of
// the gradient across the lines).
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {

void HrSetImageParam(HR_IMAGE_PARAM* param, int32_t dpi, int32_t area, int32_t deltaMin, double k);
// 0, 2 for a null record, image or parameter or a non-positive size (the record is not touched),
// 1 when the work block cannot be allocated, else the binarisation's code. Every failure after the
// block was allocated leaves the record all zero.
int32_t HrSetImageInfo(HR_IMAGE_INFO* info, int32_t width, int32_t height, int32_t dpi,
                       const VUMOOCR_AREA_SEL* area, uint8_t* colour, uint8_t* grey, uint8_t* mono,
                       const HR_IMAGE_PARAM* param);
// Frees the work block and zeroes the record; harmless on an empty record or null.
void HrFreeImageInfo(HR_IMAGE_INFO* info);
// Sets (never clears) the black pixels of out. 2 without grey image or gradients, 1 when the
// sharpened copy cannot be allocated.
int32_t HrBinarizeOtsu_NibExt(const HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t edgeThr,
                              uint8_t* out, int32_t sharpen);
// Niblack statistics of one w x h window; 0 for an empty window, else 1.
int32_t HrGetNiblackThreshold(const uint8_t* grey, int32_t stride, int32_t w, int32_t h, double k,
                              int32_t* thr, int32_t* contrast, int32_t* mean, int32_t* dev);
uint32_t CeilValue(uint32_t a, uint32_t b);
uint32_t FloorValue(uint32_t a, uint32_t b);

// The line image of one direction (1 horizontal, 2 vertical): 255 line pixel, 128 gap closed, 0
// none; one byte a pixel, grayLineBytes a row. A null *out is allocated (the caller frees it with
// GR_FREE), else cleared. The candidate mask has one byte a pixel; its low three bits mark
// candidates (a null mask makes every pixel a candidate). 2 for a bad direction, a record without
// grey image or gradients, or a null out; 1 when the image cannot be allocated.
int32_t HrBinarizeNiblackForRuledLine(HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t minRun,
                                      int32_t fillLen, int32_t ignored, const uint8_t* mask,
                                      uint32_t direction, uint8_t** out);
// The edge image of one direction: 15 rising, 240 falling, 0 none. gradWork holds halfWidth x
// halfHeight values, sums at least max(halfWidth, halfHeight) + 1, halfEdge is a half-size byte image
// with rows of (halfWidth + 3) & ~3, out a full-size image with rows of grayLineBytes.
void HrCannyForRuledLine(const HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t ignored,
                         int32_t smoothLen, const uint8_t* mask, int16_t* gradWork, int32_t* sums,
                         uint8_t* halfEdge, int32_t direction, uint8_t* out);
int32_t HrBit_check(const uint8_t* bits, uint32_t x, uint32_t y, uint32_t bytesPerRow);
}

namespace glyphread::tables {

// Otsu threshold of a 256-bin histogram; total 0 takes the histogram's own sum.
int32_t hrOtsu(const uint32_t hist[256], uint64_t total);
// Integer square root of a variance by the binarisation tables.
int32_t hrSqrt(int64_t v);
// Gap closing of a line image along one line of pixels (a row for direction 1 at across position
// fixed, a column for direction 2), scanned from `from` to `to` in steps of `step`: a run of at least
// minRun set pixels is extended over up to fillLen / 2 + 1 pixels marked in lineMap (128).
void closeGaps(const HR_IMAGE_INFO& in, uint8_t* out, int direction, int fixed, int from, int to, int step,
               int minRun, int fillLen);
// Row sizes of the half-size images.
inline int32_t halfColorLineBytes(const HR_IMAGE_INFO& i) {
    return (3 * i.halfWidth + 3) & ~3;
}
inline int32_t halfGrayLineBytes(const HR_IMAGE_INFO& i) {
    return (i.halfWidth + 3) & ~3;
}

} // namespace glyphread::tables
