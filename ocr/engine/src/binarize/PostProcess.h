// Niblack binarisation with weak-speck removal, drawn enlarged with the window Niblack sub-pixel
// method: tiled per-pixel rule, grid rule with a cleaning of the enlarged image, or tiled rule with
// stroke smoothing.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>

namespace glyphread::binarize {

// Sobel image: 0.16 x magnitude as bytes inside, 0 on the border. 0, or 4 when memory runs out.
int32_t sobel(const uint8_t* grey, int32_t w, int32_t h, int32_t stride, uint8_t** image);
// Grey copy in which mask pixels hold the 5-1 weighted mean of their black 3 x 3 neighbours.
int32_t smooth_stroke(const uint8_t* grey, const uint8_t* mask, int32_t w, int32_t h, int32_t greyStride,
                      int32_t maskStride, uint8_t** image);
// Clears the bounding box of every component of an enlarged image whose half perimeter is at most 4.
// Returns the labelling's 0 or 8, kBinNoMemory, or kBinRefused.
int32_t clearSmallBoxes(uint8_t* image, int32_t w, int32_t h, int32_t stride);

} // namespace glyphread::binarize

extern "C" {
int32_t Niblack_DeltaG_PostProcess_SubPixel(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                            int32_t window, int32_t factor, uint8_t** image, int32_t* outW,
                                            float k, float deltaMin, float edgeMin, float k2, int32_t* outH,
                                            int32_t* outStride, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom);
int32_t Niblack_DeltaG_PostProcess_SubPixel_Fast(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                                 int32_t window, int32_t factor, uint8_t** image,
                                                 int32_t* outW, float k, float deltaMin, float edgeMin,
                                                 float k2, int32_t* outH, int32_t* outStride, int32_t left,
                                                 int32_t top, int32_t right, int32_t bottom);
int32_t Niblack_DeltaG_PostProcess_SubPixel_Smooth2(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                                    int32_t window, int32_t factor, uint8_t** image,
                                                    int32_t* outW, float k, float deltaMin, float edgeMin,
                                                    float k2, int32_t* outH, int32_t* outStride, int32_t left,
                                                    int32_t top, int32_t right, int32_t bottom);
}
