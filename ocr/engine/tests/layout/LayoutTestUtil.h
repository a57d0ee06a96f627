// Page bitmaps for the layout tests: one-bit and 24-bit DIBs made from generated canvases, with
// white-on-black blocks and tinted grounds.
#pragma once

#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/LayoutElements.h"

#include <array>
#include <cstring>
#include <vector>

namespace layout_test {

// A DIB in one block of bytes (header, palette, pixels).
struct Dib {
    std::vector<uint8_t> bytes;
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
    BITMAPINFOHEADER& header() { return info()->bmiHeader; }
};

inline void writeHeader(Dib& d, int w, int h, int bits, int palette) {
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits);
    hd.biClrUsed = uint32_t(palette);
    std::memcpy(d.bytes.data(), &hd, sizeof hd);
}

// One-bit, white at palette index 0; topDown gives a negative height.
inline Dib oneBit(const qv::pagegen::BitCanvas& c, bool topDown = true) {
    const size_t row = size_t((c.width + 31) / 32) * 4;
    Dib d;
    d.bytes.assign(40 + 8 + row * size_t(c.height), 0);
    writeHeader(d, c.width, topDown ? -c.height : c.height, 1, 2);
    uint8_t* pal = d.bytes.data() + 40;
    pal[0] = pal[1] = pal[2] = 0xFF;
    uint8_t* px = pal + 8;
    for (int y = 0; y < c.height; ++y) {
        uint8_t* r = px + size_t(topDown ? y : c.height - 1 - y) * row;
        for (int x = 0; x < c.width; ++x)
            if (c.black(x, y)) r[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return d;
}

// 24-bit: black ink on the ground colour (blue, green, red).
inline Dib colour(const qv::pagegen::BitCanvas& c, bool topDown = false,
                  std::array<uint8_t, 3> ground = {250, 240, 230}) {
    const size_t row = size_t((c.width * 3 + 3) / 4) * 4;
    Dib d;
    d.bytes.assign(40 + row * size_t(c.height), 0);
    writeHeader(d, c.width, topDown ? -c.height : c.height, 24, 0);
    uint8_t* px = d.bytes.data() + 40;
    for (int y = 0; y < c.height; ++y) {
        uint8_t* r = px + size_t(topDown ? y : c.height - 1 - y) * row;
        for (int x = 0; x < c.width; ++x) {
            const bool ink = c.black(x, y);
            for (int k = 0; k < 3; ++k)
                r[x * 3 + k] = ink ? 20 : ground[size_t(k)];
        }
    }
    return d;
}

// Turns the rectangle into white ink on black ground.
inline void invertBox(qv::pagegen::BitCanvas& c, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            uint8_t& b = c.bits[size_t(y) * size_t(c.rowBytes) + size_t(x >> 3)];
            b ^= uint8_t(0x80 >> (x & 7));
        }
}

inline VUMOOCR_BITMAP bitmapOf(Dib& d, int dpi) {
    VUMOOCR_BITMAP b{};
    b.size = sizeof b;
    b.bitmapInfo = d.info();
    b.resolution = dpi;
    const int w = d.header().biWidth,
              h = d.header().biHeight < 0 ? -d.header().biHeight : d.header().biHeight;
    b.area = VUMOOCR_AREA{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    return b;
}

} // namespace layout_test
