// Shared conventions of the binarisation module: the input DIB and its area, the grey working image,
// the one-bit output layout and the return codes every entry answers.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace glyphread::binarize {

constexpr int32_t kBinOk = 0;
constexpr int32_t kBinRefused = 1;    // bits per pixel, area or parameter not supported
constexpr int32_t kBinNoMemory = 4;   // a working allocation failed, no image returned
constexpr int32_t kBinUnfiltered = 8; // success, the component filter was skipped

// Byte stride of a one-bit row of w pixels: whole 32-bit words.
inline int32_t binStride(int32_t w) {
    return (w - 1 + 32) / 32 * 4;
}

inline bool binPixel(const uint8_t* image, int32_t stride, int32_t x, int32_t y) {
    return (image[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void setBinPixel(uint8_t* image, int32_t stride, int32_t x, int32_t y) {
    image[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}
inline void clearBinPixel(uint8_t* image, int32_t stride, int32_t x, int32_t y) {
    image[static_cast<size_t>(y) * stride + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

// How 24-bit pixels become grey: A = (114 b + 587 g + 299 r + 500) / 1000,
// B = (117 b + 601 g + 306 r + 512) >> 10.
enum class GreyRule { A, B };

uint8_t greyOf(uint8_t blue, uint8_t green, uint8_t red, GreyRule rule);

// The grey image of an inclusive area of the input, W x H bytes, stride (W + 3) / 4 * 4; always a
// copy owned by the record.
struct GreyArea {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// kBinOk; kBinRefused for bits per pixel other than 8 and 24, a missing image, or an area that is
// not inside the image (right < left, bottom < top included); kBinNoMemory.
int32_t makeGreyArea(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top,
                     int32_t right, int32_t bottom, GreyRule rule, GreyArea* out);
void freeGreyArea(GreyArea* area);

// A zero-filled one-bit image of w x h pixels for the caller (freed with FreeBinImg), or null.
uint8_t* allocBinImage(int32_t w, int32_t h);

} // namespace glyphread::binarize
