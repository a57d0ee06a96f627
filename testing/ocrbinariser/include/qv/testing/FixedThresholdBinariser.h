// A stand-in for the OCR engine's three-times sub-pixel Niblack binariser with the same arguments: every
// pixel of the area becomes factor x factor output pixels, set (black) when its grey value is below a
// fixed threshold. The window and Niblack arguments are not read. Rows are taken in the order they are
// stored, output rows are MSB first and padded to 4 bytes.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>

namespace qv::testing {

inline constexpr int kFixedBinariserThreshold = 128;

// 0, or 14 for an unusable header or area (nothing allocated). Release the image with
// releaseFixedThresholdImage.
int32_t fixedThresholdSubPixel(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                               int32_t window2, int32_t factor, uint8_t** image, float k, float deltaMin,
                               float spare, float k2, float deltaMin2, float spare2, int32_t* outW,
                               int32_t* outH, int32_t* outStride, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);
void releaseFixedThresholdImage(uint8_t* image);

// Binds the stand-in (true) or the engine's own linked modules (false) under the module's names.
void bindFixedThresholdBinariser(bool standIn);

} // namespace qv::testing
