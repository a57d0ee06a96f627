// Local (Niblack) binarisation of an area of a grey or colour bitmap, with the removal of set
// components that are too small or whose outline is too weak.
#pragma once

#include <cstdint>

namespace sheetjoin {

// The bitmap information header as the engine's callers fill it (64-bit DWORD and LONG fields).
struct BITMAPINFOHEADER {
    uint64_t biSize;
    int64_t biWidth;
    int64_t biHeight; // positive: rows from the top
    uint16_t biPlanes;
    uint16_t biBitCount; // 8 or 24
    uint64_t biCompression;
    uint64_t biSizeImage; // the row stride is biSizeImage / biHeight
    int64_t biXPelsPerMeter;
    int64_t biYPelsPerMeter;
    uint64_t biClrUsed;
    uint64_t biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};

// The grey level of a pixel stored blue, green, red.
inline uint8_t LumaOfBgr(const uint8_t* p) {
    return static_cast<uint8_t>((306 * p[2] + 601 * p[1] + 117 * p[0] + 512) / 1024);
}
// The grey level of a pixel stored red, green, blue, as the library's own colour images hold them.
inline uint8_t LumaOfRgb(const uint8_t* p) {
    return static_cast<uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) / 1024);
}

// The binarisation behind the exported entry; `redFirst` reads 24-bit pixels as red, green, blue
// (the library's images) rather than as the bitmap's blue, green, red.
int32_t NiblackDeltaGNoiseRemove(const BITMAPINFO* pbmi, const uint8_t* bits, int32_t windowSize,
                                 int32_t edgeCount, uint8_t** outBits, int32_t* outStride, float k,
                                 float meanContrast, float meanEdge, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, bool redFirst);

} // namespace sheetjoin

extern "C" {
// 0 success (*outBits: a 1-bit block the caller frees with free), 1 a pixel format or area that
// cannot be read, 4 memory exhausted or labelling failed.
__attribute__((visibility("default"))) int32_t
Niblack_DeltaG_NoizeRemove_fast(const sheetjoin::BITMAPINFO* pbmi, const uint8_t* bits, int32_t windowSize,
                                int32_t edgeCount, uint8_t** outBits, int32_t* outStride, float k,
                                float meanContrast, float meanEdge, int32_t left, int32_t top, int32_t right,
                                int32_t bottom);
}
