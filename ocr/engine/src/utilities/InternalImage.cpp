// The internal image of layout analysis: reduced to a working resolution, widened to 24 bits when
// neither binary nor 24-bit, and copied with top-down rows (set bit = black for binary images).
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "utilities/DibInternal.h"

#include <cstring>

using namespace glyphread::dib;

namespace {

// Turns a caller's bitmap into the image used for further work, in up to three steps chosen by
// flags: reduce, widen, copy top-down. Each step takes the result of the one before, held in cur,
// and intermediate blocks are freed once replaced. Without a needed step the result is the
// caller's own bitmap, so ocr_bitmap2myimg_free compares pointers before releasing. Errors come
// back as codes, with zero for success.
constexpr uint32_t kResolutionOutOfRange = 0x40008;
// Returned when widening fails as well as when reduction does.
constexpr uint32_t kReduceFailed = 0x20001;
constexpr uint32_t kCopyFailed = 0x40001;
constexpr uint32_t kUnsupported = 0x20008;

// Integer factor of the automatic reduction, 0 when the resolution is out of range.
int autoFactor(int32_t s, bool binary) {
    // Binary images tolerate higher resolutions before being reduced: 600 gives factor 2 for
    // binary (300 left) but 3 otherwise (200 left).
    const int32_t limits[3] = {binary ? 500 : 250, binary ? 900 : 500, binary ? 1320 : 660};
    if (s <= 0) return 0;
    if (s <= limits[0]) return 1;
    if (s <= limits[1]) return 2;
    if (s <= limits[2]) return 3;
    return 0;
}

// Expects 1-bit or 24-bit input, as the stride is worked out for those two. The header is copied
// with its height sign unchanged.
BITMAPINFO* topDownCopy(const BITMAPINFO* cur, bool binary) {
    const BITMAPINFOHEADER& h = cur->bmiHeader;
    const int64_t height = absHeight(h);
    const int64_t stride = rowSize(h.biWidth, binary ? 1 : 24);
    const int64_t palette = 4 * static_cast<int64_t>(paletteCount(h));
    auto* block = static_cast<uint8_t*>(GR_CALLOC(1, static_cast<size_t>(40 + palette + stride * height)));
    if (!block) return nullptr;
    std::memcpy(block, &h, 40);
    reinterpret_cast<BITMAPINFOHEADER*>(block)->biSize = 40;
    const uint8_t* src = GetBitPointer(cur);
    uint8_t* dst = block + 40 + palette;
    // The first byte of palette entry 0 decides: if it is not 0xFF, clear bits are not taken as
    // white and the rows are inverted.
    const bool invert = binary && paletteCount(h) > 0 && bytes(cur)[h.biSize] != 0xFF;
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* s = src + (h.biHeight > 0 ? height - 1 - r : r) * stride;
        uint8_t* d = dst + r * stride;
        if (invert)
            for (int64_t i = 0; i < stride; ++i)
                d[i] = static_cast<uint8_t>(~s[i]);
        else
            std::memcpy(d, s, static_cast<size_t>(stride));
    }
    return reinterpret_cast<BITMAPINFO*>(block);
}

} // namespace

extern "C" {

// On input *resolution is the wanted resolution, with 0 for automatic; on success it receives the
// one reached. Both outputs are left untouched on an error return.
uint32_t ocr_bitmap2myimg(const VUMOOCR_BITMAP* bitmap, BITMAPINFO** out, double* resolution, int32_t flags) {
    if (!bitmap || !bitmap->bitmapInfo || !out || !resolution) return VUMOOCR_ERR_NULL;
    BITMAPINFO* source = bitmap->bitmapInfo;
    const bool binary = source->bmiHeader.biBitCount == 1;
    const int32_t s = bitmap->resolution;
    double outRes = s;
    BITMAPINFO* reduced = nullptr;
    BITMAPINFO* cur = source;

    if (flags & GR_MYIMG_REDUCE) {
        const double requested = *resolution;
        if (requested != 0) {
            // Scaling needs a positive source resolution to divide by.
            if (s <= 0 || requested < 1 || requested > INT32_MAX) return kResolutionOutOfRange;
            reduced = ReduceBITMAPINFO_Ex(cur, s, static_cast<int32_t>(requested), 0);
            if (!reduced) return kReduceFailed;
            outRes = requested;
        } else {
            const int factor = autoFactor(s, binary);
            if (factor == 0) return kResolutionOutOfRange;
            if (factor > 1) {
                reduced = ReduceBITMAPINFO(cur, factor, 0);
                if (!reduced) return kReduceFailed;
            }
            // Divided as double, so 1000 with factor 3 reports 333.33 and not 333.
            outRes = static_cast<double>(s) / factor;
        }
        if (reduced) cur = reduced;
    }

    BITMAPINFO* widened = nullptr;
    // A 24-bit image that carries a colour table is converted too, which removes the table.
    if ((flags & GR_MYIMG_FULLCOLOR) && !binary &&
        (cur->bmiHeader.biBitCount != 24 || cur->bmiHeader.biClrUsed != 0)) {
        widened = ConvertToFullColorImage(cur);
        GR_FREE(reduced);
        // Cleared so that the releases further down do not free the same block twice.
        reduced = nullptr;
        if (!widened) return kReduceFailed;
        cur = widened;
    }

    if (flags & GR_MYIMG_TOPDOWN) {
        if (!binary && cur->bmiHeader.biBitCount != 24) {
            GR_FREE(reduced);
            GR_FREE(widened);
            return kUnsupported; // the row copy needs 24-bit pixels: ask for widening too
        }
        // The copy must come before the releases, because cur may point to one of those blocks.
        BITMAPINFO* copy = topDownCopy(cur, binary);
        GR_FREE(reduced);
        GR_FREE(widened);
        if (!copy) return kCopyFailed;
        cur = copy;
    }
    *out = cur;
    *resolution = outRes;
    return 0;
}

// Leaves the block alone when it is the caller's own bitmap, which the conversion hands back if no
// step made a new one.
void ocr_bitmap2myimg_free(const VUMOOCR_BITMAP* bitmap, BITMAPINFO* dib) {
    if (!dib || (bitmap && dib == bitmap->bitmapInfo)) return;
    GR_FREE(dib);
}

} // extern "C"
