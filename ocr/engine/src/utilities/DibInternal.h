// Row and size arithmetic shared by the DIB units, in 64 bits so that no header can overflow it.
#pragma once

#include "glyphread/WinTypes.h"

#include <cstdint>
#include <cstdlib>

namespace glyphread::dib {

// Row size in bytes for a width and bit count, -1 when undefined.
inline int64_t rowSize(int64_t width, int bitCount) {
    if (width < 0) return -1;
    switch (bitCount) {
    case 1:
        return ((width + 7) / 8 + 3) / 4 * 4;
    case 4:
        return ((width + 1) / 2 + 3) / 4 * 4;
    case 8:
        return (width + 3) / 4 * 4;
    case 24:
        return (width * 3 + 3) / 4 * 4;
    case 32:
        return width * 4;
    default:
        return -1;
    }
}

inline int64_t absHeight(const BITMAPINFOHEADER& h) {
    return std::llabs(static_cast<int64_t>(h.biHeight));
}

inline int32_t paletteCount(const BITMAPINFOHEADER& h) {
    if (h.biClrUsed != 0) return static_cast<int32_t>(h.biClrUsed);
    switch (h.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 32:
        return h.biCompression == BI_BITFIELDS ? 3 : 0;
    default:
        return 0;
    }
}

// True when width and height are within the toolkit's limit.
inline bool sidesInRange(const BITMAPINFOHEADER& h) {
    return h.biWidth >= 0 && h.biWidth <= 65535 && absHeight(h) <= 65535;
}

inline const uint8_t* bytes(const void* p) {
    return static_cast<const uint8_t*>(p);
}
inline uint8_t* bytes(void* p) {
    return static_cast<uint8_t*>(p);
}

} // namespace glyphread::dib
