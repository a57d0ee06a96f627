/*
 * Turns an inclusive rectangle of an 8-bit or 24-bit image into a tightly cut grey copy, and
 * allocates the one-bit images that results are written to. makeGreyArea checks the format and the
 * area, allocates, then fills row by row through greyOf. The caller owns the copy and gives it
 * back through freeGreyArea.
 */
#include "binarize/BinImage.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace glyphread::binarize {

uint8_t greyOf(uint8_t blue, uint8_t green, uint8_t red, GreyRule rule) {
    // The weights sum to 1000 here and to 1024 in the other rule, so white stays 255 in both:
    // (255000 + 500) / 1000 = 255.
    if (rule == GreyRule::A) return static_cast<uint8_t>((114 * blue + 587 * green + 299 * red + 500) / 1000);
    return static_cast<uint8_t>((117 * blue + 601 * green + 306 * red + 512) >> 10);
}

int32_t makeGreyArea(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, GreyRule rule, GreyArea* out) {
    *out = GreyArea{};
    if (!header || !pixels) return kBinRefused;
    const int32_t bits = header->biBitCount;
    if (bits != 8 && bits != 24) return kBinRefused;
    const int32_t imageW = header->biWidth;
    const int32_t imageH = header->biHeight;
    // A negative biHeight fails here too, since bottom is at least 0.
    if (left < 0 || top < 0 || right < left || bottom < top || right >= imageW || bottom >= imageH)
        return kBinRefused;
    const int32_t w = right - left + 1;
    const int32_t h = bottom - top + 1;
    const int32_t stride = (w + 3) / 4 * 4;
    auto* grey = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(stride) * h));
    if (!grey) return kBinNoMemory;
    // Input rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, so the stride is 16.
    const size_t inStride =
        bits == 8 ? static_cast<size_t>(imageW + 3) / 4 * 4 : static_cast<size_t>(3 * imageW + 3) / 4 * 4;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(top + y) * inStride;
        uint8_t* dst = grey + static_cast<size_t>(y) * stride;
        if (bits == 8) {
            // The 8-bit values are taken as grey levels directly; no palette is consulted.
            std::memcpy(dst, row + left, static_cast<size_t>(w));
        } else {
            const uint8_t* p = row + static_cast<size_t>(left) * 3;
            for (int32_t x = 0; x < w; ++x, p += 3)
                dst[x] = greyOf(p[0], p[1], p[2], rule);
        }
        std::memset(dst + w, 0, static_cast<size_t>(stride - w));
    }
    *out = GreyArea{grey, w, h, stride};
    return kBinOk;
}

void freeGreyArea(GreyArea* area) {
    if (area->data) GR_FREE(area->data);
    *area = GreyArea{};
}

uint8_t* allocBinImage(int32_t w, int32_t h) {
    return static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(h) * binStride(w), 1));
}

} // namespace glyphread::binarize
