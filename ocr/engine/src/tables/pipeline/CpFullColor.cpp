// Working images of the table pipeline: palette or colour pages to 24-bit, a region cut out of a
// colour page, 1-bit images rendered grey or reduced, and 24-bit images to grey.
#include "glyphread/Dib.h"
#include "tables/pipeline/PipelineResult.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows of 24-bit images are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a row of
// 16.
int colourRowBytes(int w) {
    return (3 * w + 3) & ~3;
}

// Copies only the fixed header, never the palette, and then overrides the fields that depend on
// the pixel format. With sized false, width and height stay as in the source, including a negative
// height. A null out is allowed, so callers may leave the header away.
void fillHeader(BITMAPINFOHEADER* out, const BITMAPINFOHEADER* src, int bits, int width, int height,
                bool sized) {
    if (!out) return;
    if (src)
        std::memcpy(out, src, sizeof *out);
    else
        std::memset(out, 0, sizeof *out);
    out->biPlanes = 1;
    out->biBitCount = WORD(bits);
    out->biCompression = 0;
    out->biSizeImage = 0;
    out->biClrUsed = 0;
    if (sized) out->biWidth = width, out->biHeight = height;
}

// The blue, green, red of pixel x of a source row, for palette and 24-bit sources; false otherwise.
bool pixelOf(const BITMAPINFOHEADER& h, const RGBQUAD* palette, const uint8_t* row, int x, uint8_t* bgr) {
    int index;
    switch (h.biBitCount) {
    case 24:
        std::memcpy(bgr, row + 3 * x, 3);
        return true;
    case 8:
        index = row[x];
        break;
    case 4:
        // The left pixel of a pair sits in the high half of the byte: 0xA3 gives index 10 for an
        // even x and 3 for an odd one.
        index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        break;
    case 1:
        // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
        index = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    default:
        // Nothing is written to bgr for other depths, so a caller that ignores the result keeps
        // its old pixel.
        return false;
    }
    // The index is used as read, so the palette needs an entry for each value that occurs in the
    // image.
    bgr[0] = palette[index].rgbBlue, bgr[1] = palette[index].rgbGreen, bgr[2] = palette[index].rgbRed;
    return true;
}

// Rows are padded to 32 bits at each depth: 10 pixels take 4 bytes at 1 bit and 32 bytes at 24
// bits. The 64-bit product keeps a wide row from overflowing before the division.
int srcRowBytes(const BITMAPINFOHEADER& h) {
    return int((int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4);
}

} // namespace

extern "C" void CpColor2Full(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcBits,
                             BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t dstWidth, int32_t,
                             int32_t step) {
    if (!srcHeader) return;
    // The header is filled before the depth and the buffers are checked, so a call without dst
    // still delivers it.
    fillHeader(outHeader, srcHeader, 24, 0, 0, false);
    const BITMAPINFOHEADER& h = *srcHeader;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return;
    if (!srcBits || !dst) return;
    // The palette starts biSize bytes after the start of the header, which also holds for headers
    // longer than BITMAPINFOHEADER.
    const auto* palette =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(srcHeader) + h.biSize);
    // A step of 0 or less becomes 1; otherwise the loops below would not advance.
    const int s = std::max(step, 1);
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int rb = srcRowBytes(h), db = colourRowBytes(dstWidth);
    // Takes each s-th pixel without averaging: a width of 10 with step 3 reads columns 0, 3, 6 and
    // 9. Columns stop at dstWidth, but rows run to the source height, so dst needs a row for each
    // one read.
    for (int y = 0, dy = 0; y < height; y += s, ++dy)
        for (int x = 0, dx = 0; x < h.biWidth && dx < dstWidth; x += s, ++dx)
            pixelOf(h, palette, srcBits + std::ptrdiff_t(y) * rb, x, dst + std::ptrdiff_t(dy) * db + 3 * dx);
}

extern "C" void CpColorImageArea(const BITMAPINFO* src, const VUMOOCR_AREA_SEL* area, int32_t dstX,
                                 int32_t dstY, BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t dstWidth,
                                 int32_t dstHeight, int32_t step) {
    if (!src || !area || !dst) return;
    fillHeader(outHeader, &src->bmiHeader, 24, dstWidth, dstHeight, true);
    const int rb = GetImageWidthByte(src);
    const uint8_t* bits = GetBitPointer(src);
    if (rb < 0 || !bits) return;
    const BITMAPINFOHEADER& h = src->bmiHeader;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int s = std::max(step, 1), db = colourRowBytes(dstWidth);
    // Right and bottom belong to the area and are cut to the source. k and j count on even where a
    // pixel is skipped, so a part that falls outside the destination doesn't shift the rest.
    for (int y = area->top, k = 0; y <= area->bottom && y < height; y += s, ++k) {
        if (dstY + k < 0 || dstY + k >= dstHeight) continue;
        for (int x = area->left, j = 0; x <= area->right && x < h.biWidth; x += s, ++j) {
            if (dstX + j < 0 || dstX + j >= dstWidth) continue;
            uint8_t* out = dst + std::ptrdiff_t(dstY + k) * db + 3 * (dstX + j);
            // The depth is the same for the whole image, so an unsupported one ends the call at
            // the first pixel, before anything is written.
            if (!pixelOf(h, src->bmiColors, bits + std::ptrdiff_t(y) * rb, x, out)) return;
        }
    }
}

extern "C" void CpMono2Full(const uint8_t* src, uint16_t srcWidth, uint16_t srcHeight,
                            BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t dstWidth, int32_t dstHeight,
                            uint32_t step, int32_t black) {
    fillHeader(outHeader, nullptr, 24, dstWidth, dstHeight, true);
    if (!src || !dst) return;
    const int s = int(std::max<uint32_t>(step, 1)), sb = (srcWidth + 7) / 8, db = colourRowBytes(dstWidth);
    const int blackBit = black ? 1 : 0;
    for (int y = 0; y < dstHeight; ++y)
        for (int x = 0; x < dstWidth; ++x) {
            // Each output pixel covers a block of s x s source pixels, cut at the border: with
            // step 4 and a source width of 10, x = 2 covers only columns 8 and 9.
            const int x0 = s * x, x1 = std::min(s * (x + 1), int(srcWidth));
            const int y0 = s * y, y1 = std::min(s * (y + 1), int(srcHeight));
            int n = 0, white = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    ++n;
                    white += ((src[std::ptrdiff_t(yy) * sb + xx / 8] >> (7 - xx % 8)) & 1) != blackBit;
                }
            // Grey is the share of white pixels: 3 white of 4 give 191. A block wholly outside the
            // source has n = 0 and gets the value a clear bit stands for, 255 when set bits are
            // black and 0 when clear bits are.
            const uint8_t g = n ? uint8_t(255 * white / n) : uint8_t(black ? 255 : 0);
            uint8_t* out = dst + std::ptrdiff_t(y) * db + 3 * x;
            out[0] = out[1] = out[2] = g;
        }
}

extern "C" int32_t CpFullColor2Gray(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcBits,
                                    BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t step) {
    if (!srcHeader || srcHeader->biBitCount != 24 || !srcBits || !dst) return 0;
    fillHeader(outHeader, srcHeader, 8, 0, 0, false);
    const int w = srcHeader->biWidth,
              h = srcHeader->biHeight < 0 ? -srcHeader->biHeight : srcHeader->biHeight;
    const int s = std::max(step, 1), sb = colourRowBytes(w), gb = (w + 3) & ~3;
    // A step above 1 thins the pixels without closing them up: pixel (4, 2) is still stored at (4,
    // 2), and the ones between keep what dst held.
    for (int y = 0; y < h; y += s)
        for (int x = 0; x < w; x += s) {
            const uint8_t* c = srcBits + std::ptrdiff_t(y) * sb + 3 * x;
            // The weights for red, green and blue add up to 1024 and 512 rounds to nearest, so
            // white gives 255 and the result always fits a byte.
            dst[std::ptrdiff_t(y) * gb + x] = uint8_t((306 * c[2] + 601 * c[1] + 117 * c[0] + 512) / 1024);
        }
    return 1;
}

extern "C" void CpMonoReduce(const uint8_t* src, uint16_t srcWidth, uint32_t srcHeight, uint8_t* dst,
                             uint32_t dstWidth, uint32_t dstHeight, uint32_t step) {
    if (!src || !dst || srcHeight == 0 || dstHeight == 0) return;
    const int db = int((dstWidth + 7) / 8), sb = (srcWidth + 7) / 8, s = int(std::max<uint32_t>(step, 1));
    // Only black bits are set below, so the buffer must start clear; rows and columns beyond the
    // source stay 0.
    std::memset(dst, 0, size_t(db) * dstHeight);
    for (uint32_t y = 0; y < dstHeight; ++y) {
        const int y0 = int(y) * s;
        if (y0 >= int(srcHeight)) break;
        const int y1 = std::min(y0 + s, int(srcHeight));
        for (uint32_t x = 0; x < dstWidth; ++x) {
            const int x0 = int(x) * s;
            if (x0 >= srcWidth) break;
            const int x1 = std::min(x0 + s, int(srcWidth));
            int n = 0, blackCount = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    ++n;
                    blackCount += (src[std::ptrdiff_t(yy) * sb + xx / 8] >> (7 - xx % 8)) & 1;
                }
            // Half black is enough, so 2 of 4 pixels set the bit and thin strokes survive better.
            // The two breaks above make n at least 1; with n = 0 this test would set the bit.
            if (2 * blackCount >= n) dst[std::ptrdiff_t(y) * db + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
}
