#pragma once

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <cstdint>

namespace glyphtest {

// A zeroed DIB of the given geometry with a grey palette where one is needed (white and black for
// one bit). Release it with GR_FREE.
inline BITMAPINFO* makeDib(int width, int height, int bits, uint32_t clrUsed = 0, int32_t pelsPerMeter = 0) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biClrUsed = clrUsed;
    h.biXPelsPerMeter = pelsPerMeter;
    h.biYPelsPerMeter = pelsPerMeter;
    BITMAPINFO probe{};
    probe.bmiHeader = h;
    const int palette = GetPaletteNum(&probe);
    auto* dib =
        static_cast<BITMAPINFO*>(GR_CALLOC(1, static_cast<size_t>(40 + 4 * palette + GetImageSize(&probe))));
    dib->bmiHeader = h;
    auto* pal = reinterpret_cast<uint8_t*>(dib) + 40;
    for (int i = 0; i < palette; ++i) {
        const uint8_t v = static_cast<uint8_t>(palette == 2 ? (i ? 0 : 255) : i * 255 / (palette - 1));
        pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = v;
    }
    return dib;
}

} // namespace glyphtest
