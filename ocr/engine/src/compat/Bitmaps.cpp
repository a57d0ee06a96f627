// Bitmap objects of the compatibility layer: a bitmap object is its DIB block.
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "utilities/DibInternal.h"

#include <cstring>

using namespace glyphread::dib;

extern "C" {

// Header, palette and pixels share one zeroed allocation, so the returned handle is the start of
// the DIB and a single DeleteObject releases everything. The caller's bits pointer leads into that
// same block and dies with it.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int64_t row = rowSize(h.biWidth, h.biBitCount);
    if (row < 0 || !sidesInRange(h) || h.biSize < 40) return nullptr;
    const int64_t image = h.biSizeImage != 0 ? static_cast<int64_t>(h.biSizeImage) : row * absHeight(h);
    const int64_t palette = 4 * static_cast<int64_t>(paletteCount(h));
    const int64_t total = h.biSize + palette + image;
    // The sum is formed in 64 bits so that an oversized image is refused here instead of wrapping
    // to a small allocation.
    if (total > INT32_MAX) return nullptr;
    auto* block = static_cast<uint8_t*>(GR_CALLOC(1, static_cast<size_t>(total)));
    if (!block) return nullptr;
    // Only the 40 basic header bytes are copied. The palette and the rest of a longer header stay
    // zero, and the pixel offset still counts the full biSize.
    std::memcpy(block, &h, 40);
    if (bits) *bits = block + h.biSize + palette;
    return block;
}

// No new object is made: the result is the caller's own header pointer, so passing it to
// DeleteObject frees the caller's DIB.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD, const void*, const BITMAPINFO*, UINT) {
    return const_cast<BITMAPINFOHEADER*>(header);
}

BOOL DeleteObject(HGDIOBJ object) {
    GR_FREE(object);
    return 1;
}

// Describes a bitmap object from its DIB header. bmBits points into the object itself, so it is
// valid only while the object lives; with any other size the output is left untouched.
int GetObject(HGDIOBJ object, int size, void* out) {
    if (size != 32 || !object || !out) return 0;
    const auto* dib = static_cast<const BITMAPINFO*>(object);
    BITMAP b{};
    b.bmType = 0;
    b.bmWidth = dib->bmiHeader.biWidth;
    b.bmHeight = dib->bmiHeader.biHeight;
    b.bmWidthBytes = GetImageWidthByte(dib);
    b.bmPlanes = dib->bmiHeader.biPlanes;
    b.bmBitsPixel = dib->bmiHeader.biBitCount;
    b.bmBits = GetBitPointer(dib);
    std::memcpy(out, &b, sizeof b);
    return 1;
}

// With null bits this is a header query; otherwise it copies pixels. The device context and scan
// line arguments are ignored, and success is reported as 1, not as a number of lines.
int GetDIBits(HDC, HBITMAP source, UINT, UINT, void* bits, BITMAPINFO* info, UINT) {
    if (!source || !info) return 0;
    const auto* src = static_cast<const BITMAPINFO*>(source);
    if (!bits) {
        std::memcpy(&info->bmiHeader, &src->bmiHeader, 40);
        return 1;
    }
    const BITMAPINFOHEADER& s = src->bmiHeader;
    const BITMAPINFOHEADER& d = info->bmiHeader;
    auto depthOk = [](const BITMAPINFOHEADER& h) {
        return h.biPlanes == 1 && (h.biBitCount == 24 || h.biBitCount == 32);
    };
    if (!depthOk(s) || !depthOk(d) || !sidesInRange(s) || !sidesInRange(d)) return 0;
    const uint8_t* from = GetBitPointer(src);
    auto* to = static_cast<uint8_t*>(bits);
    const int64_t rows = absHeight(s);
    if (s.biBitCount == d.biBitCount) {
        std::memcpy(to, from, static_cast<size_t>(rowSize(s.biWidth, s.biBitCount) * rows));
        return 1;
    }
    // Convert between 24 and 32 bits; the destination is sized by its own header.
    const int64_t width = s.biWidth < d.biWidth ? s.biWidth : d.biWidth;
    // Only the area common to both images is converted. Rows are paired in storage order, so a
    // difference in the sign of the heights does not flip the picture.
    const int64_t n = rows < absHeight(d) ? rows : absHeight(d);
    // Each side needs its own row length because padding and pixel size differ between the two
    // depths.
    const int64_t srcRow = rowSize(s.biWidth, s.biBitCount);
    const int64_t dstRow = rowSize(d.biWidth, d.biBitCount);
    for (int64_t r = 0; r < n; ++r) {
        const uint8_t* sp = from + r * srcRow;
        uint8_t* dp = to + r * dstRow;
        for (int64_t x = 0; x < width; ++x) {
            if (s.biBitCount == 32) {
                // The fourth source byte is dropped; the three colour bytes keep their order.
                std::memcpy(dp + 3 * x, sp + 4 * x, 3);
            } else {
                std::memcpy(dp + 4 * x, sp + 3 * x, 3);
                // The added fourth byte is set to 255, so a reader that treats it as alpha sees an
                // opaque pixel.
                dp[4 * x + 3] = 255;
            }
        }
    }
    return 1;
}

} // extern "C"
