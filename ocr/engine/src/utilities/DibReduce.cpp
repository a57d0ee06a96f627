// Smaller copies of DIBs by picking source pixels, and blurred copies with 3x3 filters.
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "utilities/DibInternal.h"

#include <cstring>
#include <vector>

using namespace glyphread::dib;

namespace {

// Builds new DIB blocks from an existing one, either resampled to another size or smoothed at the
// same size. Each public entry point checks depth and side lengths, has scaledBlock allocate a
// zeroed block with header and palette, then fills in pixels. Both reductions share sample, which
// walks output rows and columns and asks two small maps for the source position. Blurring first
// gathers the colours of the picture, then runs one filter per pixel. The source is not modified,
// and the returned block belongs to the caller.
bool reducibleDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// A new block with the source's header (new size, biSizeImage 0) and palette, pixels zero.
BITMAPINFO* scaledBlock(const BITMAPINFO* dib, int64_t width, int64_t height) {
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    // The source sides were checked by the callers, but a target resolution above the source
    // resolution enlarges the picture, so the new sides need their own check.
    if (width > 65535 || height > 65535) return nullptr;
    const int64_t palette = 4 * static_cast<int64_t>(paletteCount(h));
    const int64_t image = rowSize(width, h.biBitCount) * height;
    auto* block = static_cast<uint8_t*>(GR_CALLOC(1, static_cast<size_t>(40 + palette + image)));
    if (!block) return nullptr;
    BITMAPINFOHEADER nh = h;
    // The source header may be longer than 40 bytes. Just its first 40 are carried over, so biSize
    // must say 40 or GetBitPointer would look for the pixels too far on.
    nh.biSize = 40;
    nh.biWidth = static_cast<LONG>(width);
    // The sign of the height is kept, so the copy has the same row order as the source.
    nh.biHeight = static_cast<LONG>(h.biHeight < 0 ? -height : height);
    nh.biSizeImage = 0;
    std::memcpy(block, &nh, 40);
    // The source palette is read from behind its own header length, which need not be 40.
    std::memcpy(block + 40, bytes(dib) + h.biSize, static_cast<size_t>(palette));
    return reinterpret_cast<BITMAPINFO*>(block);
}

// Copies one pixel between rows of equal depth. Below 8 bits it changes just the target pixel's
// bits and leaves its neighbours in the byte alone.
void copyPixel(const uint8_t* src, int64_t sx, uint8_t* dst, int64_t dx, int bits) {
    switch (bits) {
    case 1: {
        // The leftmost pixel is the top bit: sx = 10 reads byte 1 shifted right by 5.
        const bool set = (src[sx / 8] >> (7 - sx % 8)) & 1;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (dx % 8));
        if (set)
            dst[dx / 8] |= bit;
        else
            dst[dx / 8] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4: {
        const uint8_t v = sx % 2 == 0 ? src[sx / 2] >> 4 : src[sx / 2] & 0x0F;
        uint8_t& d = dst[dx / 2];
        d = dx % 2 == 0 ? static_cast<uint8_t>((d & 0x0F) | (v << 4)) : static_cast<uint8_t>((d & 0xF0) | v);
        break;
    }
    case 8:
        dst[dx] = src[sx];
        break;
    // The callers admit 1, 4, 8 and 24 bits, so what remains here is 24-bit.
    default:
        std::memcpy(dst + 3 * dx, src + 3 * sx, 3);
        break;
    }
}

// Output row l takes source memory row (height - 1 - srcRow(l)); stored bottom-anchored unless flipped.
template <typename RowMap, typename ColMap>
void sample(const BITMAPINFO* dib, BITMAPINFO* out, int64_t outW, int64_t outH, bool flip, RowMap srcRow,
            ColMap srcCol) {
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const int bits = h.biBitCount;
    const int64_t height = absHeight(h);
    const int64_t sStride = rowSize(h.biWidth, bits), dStride = rowSize(outW, bits);
    const uint8_t* src = GetBitPointer(dib);
    uint8_t* dst = GetBitPointer(out);
    for (int64_t l = 0; l < outH; ++l) {
        const int64_t sr = srcRow(l);
        // Keeps the read inside the source; rows left unwritten would stay zero from the
        // allocation.
        if (sr >= height) break;
        // Counting starts at the last memory row. With height 5 and factor 2, output rows 0, 1, 2
        // read memory rows 4, 2, 0 and, unflipped, land in rows 2, 1, 0.
        const uint8_t* s = src + (height - 1 - sr) * sStride;
        // Flipping reverses the stored rows while the header's height sign stays as it was.
        uint8_t* d = dst + (flip ? l : outH - 1 - l) * dStride;
        for (int64_t k = 0; k < outW; ++k) {
            const int64_t sc = srcCol(k);
            if (sc >= h.biWidth) break;
            copyPixel(s, sc, d, k, bits);
        }
    }
}

using Filter = void (*)(const uint8_t* const*, uint8_t*);

// Weighted mean per channel of the pixels present; divisor 0 means "sum of present weights".
void weighted(const uint8_t* const* p, uint8_t* out, int centre, int edge, int corner, int fixedDivisor) {
    // The order must match the neighbour array built in BlurringBITMAPINFO: centre, four edge
    // neighbours, four corners.
    const int weights[9] = {centre, edge, edge, edge, edge, corner, corner, corner, corner};
    for (int c = 0; c < 3; ++c) {
        int sum = 0, div = 0;
        for (int i = 0; i < 9; ++i) {
            // A null pointer marks a neighbour outside the picture; it adds to neither sum nor
            // divisor.
            if (!p[i]) continue;
            sum += weights[i] * p[i][c];
            div += weights[i];
        }
        // A fixed divisor ignores which neighbours exist, so missing ones count as black.
        if (fixedDivisor) div = fixedDivisor;
        out[c] = static_cast<uint8_t>(div ? sum / div : 0);
    }
}

} // namespace

extern "C" {

// Plain mean: nine pixels inside the picture, four at a corner.
void blurringAve1Filter(const uint8_t* const* p, uint8_t* out) {
    weighted(p, out, 1, 1, 1, 0);
}
// Inside the picture the weights add up to 16, so the centre counts for half.
void blurringAve2Filter(const uint8_t* const* p, uint8_t* out) {
    weighted(p, out, 8, 1, 1, 0);
}
// Weights 4, 2 and 1 add up to 16 inside the picture.
void blurringGaussianFilter(const uint8_t* const* p, uint8_t* out) {
    weighted(p, out, 4, 2, 1, 0);
}
// Corners have weight 0; the centre and four edge neighbours add up to 4 + 4 = 8, the fixed
// divisor.
void blurringGaussianFilter2(const uint8_t* const* p, uint8_t* out) {
    weighted(p, out, 4, 1, 0, 8);
}

// Keeps one pixel in each factor by factor cell without averaging. The resolution fields of the
// header are left as in the source.
BITMAPINFO* ReduceBITMAPINFO(const BITMAPINFO* dib, int32_t factor, int32_t flip) {
    if (!dib || factor < 1 || !reducibleDepth(dib->bmiHeader.biBitCount) || !sidesInRange(dib->bmiHeader))
        return nullptr;
    const int64_t n = factor;
    // Rounded up so a partial last cell still gives a pixel: width 10 with factor 3 gives 4
    // columns, read from 0, 3, 6 and 9.
    const int64_t w = (dib->bmiHeader.biWidth + n - 1) / n, h = (absHeight(dib->bmiHeader) + n - 1) / n;
    BITMAPINFO* out = scaledBlock(dib, w, h);
    if (!out) return nullptr;
    sample(
        dib, out, w, h, flip != 0, [n](int64_t l) { return l * n; }, [n](int64_t k) { return k * n; });
    return out;
}

BITMAPINFO* ReduceBITMAPINFO_Ex(const BITMAPINFO* dib, int32_t sourceResolution, int32_t targetResolution,
                                int32_t flip) {
    // Both resolutions must be positive: a zero source resolution would divide by zero.
    if (!dib || sourceResolution <= 0 || targetResolution <= 0) return nullptr;
    const BITMAPINFOHEADER& hd = dib->bmiHeader;
    if (!reducibleDepth(hd.biBitCount) || !sidesInRange(hd)) return nullptr;
    const int64_t a = sourceResolution, b = targetResolution;
    // Rounded to nearest: 100 pixels from 300 to 200 give (20000 + 150) / 300 = 67.
    const int64_t w = (b * hd.biWidth + a / 2) / a, h = (b * absHeight(hd) + a / 2) / a;
    BITMAPINFO* out = scaledBlock(dib, w, h);
    if (!out) return nullptr;
    out->bmiHeader.biXPelsPerMeter = static_cast<LONG>(hd.biXPelsPerMeter * b / a);
    out->bmiHeader.biYPelsPerMeter = static_cast<LONG>(hd.biYPelsPerMeter * b / a);
    std::vector<int64_t> table;
    // An allocation exception must not leave this C interface, and the block already made has to
    // be released.
    try {
        // One table serves rows and columns, so it is sized for the longer side.
        table.resize(static_cast<size_t>((w > h ? w : h) + 1));
    } catch (...) {
        GR_FREE(out);
        return nullptr;
    }
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<int64_t>(i) * a / b;
    sample(
        dib, out, w, h, flip != 0, [&](int64_t l) { return table[l]; }, [&](int64_t k) { return table[k]; });
    return out;
}

// Smooths at unchanged size and depth. In palette images each result is mapped back to an existing
// palette entry, so no new colours arise.
BITMAPINFO* BlurringBITMAPINFO(const BITMAPINFO* dib, int32_t filter) {
    if (!dib || !reducibleDepth(dib->bmiHeader.biBitCount) || !sidesInRange(dib->bmiHeader)) return nullptr;
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const int64_t width = h.biWidth, height = absHeight(h);
    BITMAPINFO* out = scaledBlock(dib, width, height);
    if (!out) return nullptr;
    // The size is unchanged, so the source's value replaces the zero set by scaledBlock.
    out->bmiHeader.biSizeImage = h.biSizeImage;
    static const Filter kFilters[4] = {blurringAve1Filter, blurringAve2Filter, blurringGaussianFilter,
                                       blurringGaussianFilter2};
    // An unknown filter number or a side below 2 gives an unfiltered copy, not a failure.
    if (filter < 0 || filter > 3 || width < 2 || height < 2) {
        std::memcpy(GetBitPointer(out), GetBitPointer(dib),
                    static_cast<size_t>(rowSize(width, h.biBitCount) * height));
        return out;
    }
    const bool palette = h.biBitCount != 24;
    // Colours of the whole picture first, so every output pixel reads the unfiltered source.
    std::vector<uint8_t> colours;
    try {
        colours.resize(static_cast<size_t>(width * height * 3));
    } catch (...) {
        GR_FREE(out);
        return nullptr;
    }
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            uint8_t* c = &colours[static_cast<size_t>((y * width + x) * 3)];
            if (palette) {
                // The colour comes back with the first palette byte lowest, so these shifts
                // restore palette byte order.
                const uint32_t v = GetPixelColor(dib, static_cast<int32_t>(x), static_cast<int32_t>(y));
                c[0] = static_cast<uint8_t>(v);
                c[1] = static_cast<uint8_t>(v >> 8);
                c[2] = static_cast<uint8_t>(v >> 16);
            } else {
                std::memcpy(c, GetLinePointer(dib, static_cast<int32_t>(y)) + 3 * x, 3);
            }
        }
    }
    // Returns null beyond the borders, which weighted takes as an absent neighbour.
    auto at = [&](int64_t x, int64_t y) -> const uint8_t* {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return &colours[static_cast<size_t>((y * width + x) * 3)];
    };
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* n[9] = {at(x, y),         at(x, y - 1),     at(x, y + 1),
                                   at(x - 1, y),     at(x + 1, y),     at(x - 1, y - 1),
                                   at(x + 1, y - 1), at(x - 1, y + 1), at(x + 1, y + 1)};
            uint8_t result[3];
            kFilters[filter](n, result);
            if (palette)
                SetPixelColor(out, static_cast<int32_t>(x), static_cast<int32_t>(y), result);
            else
                std::memcpy(GetLinePointer(out, static_cast<int32_t>(y)) + 3 * x, result, 3);
        }
    }
    return out;
}

} // extern "C"
