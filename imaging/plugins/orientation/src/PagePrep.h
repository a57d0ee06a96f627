// Preparing a page for the text-line finder: local and global thresholds, a background-surface
// threshold, a flat pixel-list labelling, the decimated grey and bilevel pages with the textured
// background test, and the noise step that turns ink components into component records. Bilevel
// images hold 0 for ink and 255 for background.
#pragma once

#include "TextLine.h"

#include <cstdint>

namespace zarn {

struct argVorel {
    int32_t halfWindow;
    float factor;
    int32_t contrastFloor;
};

// ---- Thresholds and labelling ----
int AdaptiveSauvola_parallel(int width, int height, const uint8_t* grey, uint8_t* out, int r, double k,
                             int R);
double GlobalOtsu(int width, int height, const uint8_t* grey, uint8_t* out);
int MeanFilterImage(int width, int height, const uint8_t* src, uint8_t* dst);
int AdaptiveSurface(int width, int height, const uint8_t* grey, uint8_t* out, argVorel args);
int CachePixels2(int width, int height, uint8_t* image, uint8_t value, int32_t* offsets);
int LabelObjects2(int count, const int32_t* offsets, int width, const uint8_t* image, int32_t* labels,
                  int32_t* sizes);
void BoundObjects2(int count, const int32_t* offsets, int width, const int32_t* labels, int n, rect* boxes);

// ---- Page preparation ----
int get_decimate_rate_size(int resolution, int width, int height);
void img_decimate_integer_fast_padding(const uint8_t* src, uint8_t* copy, int width, int height, int rowBytes,
                                       uint8_t* decimated, int decimatedWidth, int decimatedHeight, bool);
void texture_background_detection_density(const uint8_t* bilevel, const void*, int width, int height,
                                          float* density);
unsigned cal_variance(const uint8_t* grey, const uint8_t* bilevel, int width, int height);
void smoothing(uint8_t* dst, const uint8_t* src, int width, int height);
void smoothing_5(uint8_t* dst, const uint8_t* src, int width, int height);
// G and B are allocated with new[] and belong to the caller afterwards, also on failure.
int texture_background_detection(const uint8_t* page, uint8_t* Q, int W, int H, int resolution, int rowBytes,
                                 bool* textured, int* rate, uint8_t** G, uint8_t** B, const char*,
                                 const char*);
// Noise removal at rising levels until few enough components are left; the component array is
// allocated with new[] (the previous one freed) and its count stored.
int adjust_noise_size(uint8_t* bilevel, int width, int height, int resolution, int rate, CC_IMG* img, int,
                      CC** components, int* count);

} // namespace zarn
