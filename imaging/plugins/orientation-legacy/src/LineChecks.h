// Checks of a cut-out line image: whether its finer binarisation shows the strokes of the reduced
// page, whether it falls apart into too many narrow pieces, and whether the line is a barcode.
#pragma once

#include "TextLine.h" // tagRECT

#include <cstdint>

namespace tryzarn {

inline constexpr int32_t kOverSegmented = -1;
inline constexpr int32_t kChecksNoMemory = 0xFFFF;
inline constexpr int32_t kSimilarityFactors = 0xFFFC; // the coarse factor is not below the fine one

// The crop `crop` (cropWidth x cropHeight) of `box` (reduced coordinates) at fine / coarse crop pixels a
// reduced pixel, against the reference rows and the layer rows of the reduced page (reducedWidth x
// reducedHeight): `weight` 1.0 when alike, else 0.0. 0, or kSimilarityFactors.
int32_t binary_simliarity_Helvo(uint8_t* const* reference, uint8_t* const* layer, int32_t reducedWidth,
                                int32_t reducedHeight, const zarn::tagRECT& box, int32_t fine,
                                const uint8_t* crop, int32_t cropWidth, int32_t cropHeight, int32_t coarse,
                                float* weight);

// The crop `crop` of `box` at the reduced scale against the reference rows and the layer rows of the
// reduced page: `weight` 1.0 when alike, else 0.0. Always 0.
int32_t binary_simliarity_samesize(uint8_t* const* reference, uint8_t* const* layer, const zarn::tagRECT& box,
                                   const uint8_t* crop, float* weight);
// kOverSegmented, 0, or kChecksNoMemory.
int32_t is_over_segmented(const uint8_t* image, int32_t width, int32_t height);
// Whether the line `box` (at `scale` page pixels a unit; `direction` 0 rows, 1 columns) of the grey page
// is a barcode: narrow, tall white gaps between bars. False on any failure, for another direction, and
// for a region outside the page.
bool IsBarcode(const uint8_t* page, int32_t rowBytes, int32_t pageHeight, const zarn::tagRECT& box,
               int32_t scale, int32_t direction);

} // namespace tryzarn
