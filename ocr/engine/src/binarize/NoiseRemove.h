// Niblack binarisation followed by the removal of components that are too small, too thin or whose
// outline has too little grey-level edge strength to be ink.
#pragma once

#include "binarize/BinImage.h"

#include <cstdint>

extern "C" {
// 0.16 x the Sobel magnitude (full and half operators) at an interior pixel, as a byte. Return 0.
int32_t sobel_one(const uint8_t* grey, int32_t x, int32_t y, int32_t stride, uint8_t* out);
int32_t sobel_one_half(const uint8_t* grey, int32_t x, int32_t y, int32_t stride, uint8_t* out);

int32_t Niblack_DeltaG_NoizeRemove_fast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                                        int32_t minPixels, uint8_t** image, int32_t* stride, float k,
                                        float deltaMin, float edgeMin, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom);
int32_t Niblack_DeltaG_NoizeRemove_Tensen_fast(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                               int32_t window, int32_t minPixels, int32_t sizeLimit,
                                               uint8_t** image, float k, float deltaMin, float edgeMin,
                                               int32_t* stride, int32_t left, int32_t top, int32_t right,
                                               int32_t bottom);
}

namespace glyphread::binarize {

// The component filters on an already binarised image of the grey area (same size; the binary
// image's stride is binStride(grey.width)). Return kBinOk, kBinRefused or kBinNoMemory.
int32_t removeNoiseFast(const GreyArea& grey, uint8_t* image, int32_t minPixels, float edgeMin);
int32_t removeNoiseTensen(const GreyArea& grey, uint8_t* image, int32_t minPixels, int32_t sizeLimit,
                          float edgeMin);

} // namespace glyphread::binarize
