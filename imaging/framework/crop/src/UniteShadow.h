// The shadow of a page edge on a 1-bit side: a thin, even, straight dark line near where the edge is
// expected, found column by column in a band around that row and whitened with what lies beyond it.
#pragma once

#include <qv/bitmap/ABitmap.h>

#include <cstdint>

namespace qvfw::crop {

// Edge codes: where the edge line is and which way the band is turned so that the page lies above it.
enum : int32_t { kShadowBottom = 0, kShadowLeft = 1, kShadowTop = 2, kShadowRight = 3 };

struct OneColShadow {
    int32_t top, bottom, length;
};
struct Shadow {
    int32_t first, last, width;
    uint8_t isShadow;
};

// Erases the shadow of the 1-bit image around lineRow of its normalised band. 0 (processed, shadow
// or not), -1001 (lineRow outside the image, or a depth other than 1), -1002 (out of memory).
int32_t eraseShadow(KELVAIMG* image, int32_t edge, int32_t lineRow);
// The search and the painting on a normalised 1-bit band (the page above the edge).
int32_t privateDeleteShadow_forTATE(CABitmap& band, int32_t lineRow);
void judgeShadow(Shadow* segments, const OneColShadow* columns, int32_t count, int32_t resolution,
                 int32_t startRow, int32_t span);

} // namespace qvfw::crop
