// The analysis copy of the page at 150 to 300 dots per inch, the bilevel conversions, the clip to the
// document's bounding box and the final rotation into the caller's output buffer.
#include "CropEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zarncrop {

namespace {

// Rounds up to whole bytes without further alignment: 10 pixels take 2 bytes at 1 bit and 30 at 24
// bits. The product is formed in 64 bits so that it cannot overflow first.
int RowBytes(int width, int bits) {
    return int((int64_t(width) * bits + 7) / 8);
}

// Returns zeroed memory, or null both when memory runs out and when the size is not positive or
// does not fit the 32-bit size field of the image record. Callers report either case as
// kCropNoMemory and release the block with free.
uint8_t* Allocate(int64_t bytes) {
    if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
    return static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
}

// Corners of a rectangle in the order left-bottom, left-top, right-bottom, right-top.
void RectCorners(const _STRTLINE r[4], _ACCPT c[4]) {
    GetXPt(r[0], r[1], &c[0]);
    GetXPt(r[0], r[3], &c[1]);
    GetXPt(r[2], r[1], &c[2]);
    GetXPt(r[2], r[3], &c[3]);
}

} // namespace

// Stretches a row fourfold by linear interpolation, channel by channel; `out` must hold 4 x n
// pixels. Between 10 and 20 it writes 10, 12, 15, 17. The last pixel has no right neighbour and
// blends back towards the one before it, so a final 20 after 10 gives 20, 17, 15, 12.
void Expand1LineBy4Times(const uint8_t* p, int n, bool colour, uint8_t* out) {
    const int c = colour ? 3 : 1;
    if (n <= 0) return;
    for (int ch = 0; ch < c; ++ch) {
        auto px = [&](int i) { return int(p[size_t(i) * c + ch]); };
        // A single pixel has no neighbour on either side; the blend at the end of the row would
        // read in front of the buffer.
        if (n == 1) {
            for (int k = 0; k < 4; ++k)
                out[size_t(k) * c + ch] = uint8_t(px(0));
            continue;
        }
        for (int i = 0; i < n - 1; ++i)
            for (int k = 0; k < 4; ++k)
                out[size_t(4 * i + k) * c + ch] = uint8_t((px(i) * (4 - k) + px(i + 1) * k) >> 2);
        for (int k = 0; k < 4; ++k)
            out[size_t(4 * (n - 1) + k) * c + ch] = uint8_t((px(n - 1) * (4 - k) + px(n - 2) * k) >> 2);
    }
}

// Chooses the factor from the horizontal resolution: 50 to 74 is enlarged four times (60 becomes
// 240), 75 to 149 twice, and above 300 is halved (600 becomes 300). `*scale` converts source to
// analysis coordinates and is not set when the resolution is below 50. With `*owns` true the
// caller must free the pixels; otherwise the record shares those of the source. Rows are treated
// as 8-bit grey or 24-bit colour.
int GetImg4Anlz(const KelvaImage* src, KelvaImage* an, double* scale, bool* owns) {
    const int r = src->nXReso;
    *an = *src;
    *owns = false;
    if (r < 50) return kCropNoDocument;
    if (r >= 150 && r <= 300) {
        *scale = 1;
        return kCropOk;
    }
    const bool colour = src->nDepth == 24;
    const int c = colour ? 3 : 1;
    const int W = src->nWidth, H = src->nHeight;
    int factor;
    if (r < 75) {
        *scale = 4, factor = 4;
        an->nWidth = W * 4, an->nHeight = H * 4;
        an->nXReso = src->nXReso * 4, an->nYReso = src->nYReso * 4;
    } else if (r < 150) {
        *scale = 2, factor = 2;
        an->nWidth = W * 2, an->nHeight = H * 2;
        an->nXReso = src->nXReso * 2, an->nYReso = src->nYReso * 2;
    } else {
        *scale = 0.5, factor = 0;
        // Rounding up keeps the last column and row of odd sizes: a width of 5 gives 3 pixels,
        // taken from columns 0, 2 and 4, so the sampling below never reads past the edge.
        an->nWidth = (W + 1) / 2, an->nHeight = (H + 1) / 2;
        an->nXReso = src->nXReso / 2, an->nYReso = src->nYReso / 2;
    }
    // The copy has its own packed rows, whereas the source may be padded; each side must therefore
    // be stepped by its own nLineBytes.
    an->nLineBytes = RowBytes(an->nWidth, src->nDepth);
    const int64_t size = int64_t(an->nLineBytes) * an->nHeight;
    an->pData = Allocate(size);
    // `*owns` is still false here, so the caller has nothing to release.
    if (an->pData == nullptr) return kCropNoMemory;
    an->nImageSize = int32_t(size);
    an->nStartX = an->nStartY = 0;
    an->nEndX = an->nWidth - 1;
    an->nEndY = an->nHeight - 1;
    *owns = true;
    auto srcRow = [&](int y) { return src->pData + ptrdiff_t(y) * src->nLineBytes; };
    auto dstRow = [&](int y) { return an->pData + ptrdiff_t(y) * an->nLineBytes; };
    const size_t rowLen = size_t(an->nWidth) * c;
    // Two passes: every source row is first stretched into each fourth output row, then the three
    // rows between are blended from their neighbours. The second pass reads row 4y + 4, so the
    // first must have finished.
    if (factor == 4) {
        for (int y = 0; y < H; ++y)
            Expand1LineBy4Times(srcRow(y), W, colour, dstRow(4 * y));
        for (int y = 0; y < H; ++y) {
            const uint8_t* a = dstRow(4 * y);
            const bool lastRow = y == H - 1;
            // Nothing lies below the last source row, so its stretched row is repeated three times
            // instead of blended.
            const uint8_t* b = lastRow ? a : dstRow(4 * y + 4);
            for (int k = 1; k <= 3; ++k) {
                uint8_t* d = dstRow(4 * y + k);
                for (size_t i = 0; i < rowLen; ++i)
                    d[i] = lastRow ? a[i] : uint8_t((a[i] * (4 - k) + b[i] * k) >> 2);
            }
        }
    } else if (factor == 2) {
        // Doubling repeats each pixel as a 2 x 2 block, without interpolation.
        for (int y = 0; y < H; ++y) {
            const uint8_t* s = srcRow(y);
            uint8_t* d = dstRow(2 * y);
            for (int x = 0; x < W; ++x)
                for (int ch = 0; ch < c; ++ch)
                    d[size_t(2 * x) * c + ch] = d[size_t(2 * x + 1) * c + ch] = s[size_t(x) * c + ch];
            std::memcpy(dstRow(2 * y + 1), d, rowLen);
        }
    } else {
        // Halving keeps one pixel in four and does not average, so a line one pixel wide on an odd
        // row or column disappears.
        for (int y = 0; y < an->nHeight; ++y) {
            const uint8_t* s = srcRow(2 * y);
            uint8_t* d = dstRow(y);
            for (int x = 0; x < an->nWidth; ++x)
                for (int ch = 0; ch < c; ++ch)
                    d[size_t(x) * c + ch] = s[size_t(2 * x) * c + ch];
        }
    }
    return kCropOk;
}

// The highest bit of a byte is its leftmost pixel: column 10 is tested in byte 1 with mask 0x20.
// The grey image must already have pixels for the full size of the bilevel one.
void ConvBW2Gray(const KelvaImage* bits, KelvaImage* grey) {
    for (int y = 0; y < bits->nHeight; ++y) {
        const uint8_t* s = bits->pData + ptrdiff_t(y) * bits->nLineBytes;
        uint8_t* d = grey->pData + ptrdiff_t(y) * grey->nLineBytes;
        for (int x = 0; x < bits->nWidth; ++x)
            d[x] = (s[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    }
}

// Levels from 129 up set the bit, and 128 itself stays 0. Only the area common to both images is
// converted, since the output callback may have settled on a size other than the one asked for.
void ConvGray2BW(const KelvaImage* grey, KelvaImage* bits) {
    const int w = std::min(grey->nWidth, bits->nWidth), h = std::min(grey->nHeight, bits->nHeight);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = grey->pData + ptrdiff_t(y) * grey->nLineBytes;
        uint8_t* d = bits->pData + ptrdiff_t(y) * bits->nLineBytes;
        // Bits are only ever OR-ed in below, so the row has to start from zero.
        std::memset(d, 0, size_t(bits->nLineBytes));
        for (int x = 0; x < w; ++x)
            if (s[x] > 128) d[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

// Intersects the four lines, takes the upright box around the rounded corners and returns it as a
// view or as a copy. `*dx` and `*dy` are the box origin in the frame of the lines, by which the
// lines must be shifted to fit the clip. The caller frees the pixels only when they are a copy,
// that is when `*view` is not true.
int ClipOuterFrame(const KelvaImage* working, const _STRTLINE rect[4], KelvaImage* clipped, double* dx,
                   double* dy, bool* view) {
    if (view != nullptr) *view = false;
    _ACCPT exact[4];
    RectCorners(rect, exact);
    tagPOINT rounded[4], sorted[4];
    for (int i = 0; i < 4; ++i) {
        // Nearly parallel lines meet very far away or nowhere. This must be tested before the
        // conversion to integers, which is undefined for NaN and for values out of range.
        if (!std::isfinite(exact[i].dblX) || !std::isfinite(exact[i].dblY) ||
            std::fabs(exact[i].dblX) > 1e7 || std::fabs(exact[i].dblY) > 1e7)
            return kCropNoDocument;
        // The lines use an upward ordinate and the points count rows downward, hence the change of
        // sign.
        rounded[i] = {int64_t(RoundHalfAway(exact[i].dblX)), -int64_t(RoundHalfAway(exact[i].dblY))};
        sorted[i] = rounded[i];
    }
    SortXPts(sorted);
    const tagPOINT &ul = sorted[0], &ll = sorted[1], &lr = sorted[2], &ur = sorted[3];
    // A tilted document has two different columns on its left side; corners at 12 and 8 give left
    // = 8. Both ends belong to the box, so 8 to 407 is 400 pixels wide.
    const int64_t left = std::min(ul.x, ll.x), right = std::max(lr.x, ur.x);
    const int64_t top = std::min(ul.y, ur.y), bottom = std::max(ll.y, lr.y);
    const int64_t w = right - left + 1, h = bottom - top + 1;
    // The lines move into the clip by its own origin (column, upward ordinate), so that they stay on
    // the pixels they were found on.
    *dx = double(left);
    *dy = -double(top);
    // A box far larger than the page is no document.
    const int64_t limit = 4 * (int64_t(working->nWidth) + working->nHeight);
    if (w < 1 || h < 1 || w > limit || h > limit) return kCropNoDocument;
    *clipped = *working;
    clipped->nWidth = int32_t(w);
    clipped->nHeight = int32_t(h);
    const int bpp = working->nDepth / 8;
    // A view has no room for backing outside the page, so a box that crosses an edge must be
    // copied. The view keeps the row length of the page, and its readers have to step by
    // nLineBytes rather than by the clip's width.
    if (view != nullptr && left >= 0 && top >= 0 && right < working->nWidth && bottom < working->nHeight) {
        // The same pixels as a copy would hold, read in place.
        clipped->pData = working->pData + ptrdiff_t(top) * working->nLineBytes + ptrdiff_t(left) * bpp;
        clipped->nImageSize = int32_t(std::min<int64_t>(int64_t(working->nLineBytes) * h, INT32_MAX));
        clipped->nStartX = clipped->nStartY = 0;
        clipped->nEndX = int32_t(w - 1);
        clipped->nEndY = int32_t(h - 1);
        *view = true;
        return kCropOk;
    }
    clipped->nLineBytes = RowBytes(int(w), working->nDepth);
    const int64_t size = int64_t(clipped->nLineBytes) * h;
    clipped->pData = Allocate(size);
    if (clipped->pData == nullptr) return kCropNoMemory;
    clipped->nImageSize = int32_t(size);
    clipped->nStartX = clipped->nStartY = 0;
    clipped->nEndX = int32_t(w - 1);
    clipped->nEndY = int32_t(h - 1);
    // The allocation is already zero, which serves as dark backing; only white backing needs
    // filling.
    if (state().gbInv) std::memset(clipped->pData, 255, size_t(size));
    // Only the overlap with the page is copied. With left = -5, page column 0 lands in clip column
    // 5 and the five before it stay backing. A box with no overlap yields a clip of pure backing,
    // not an error.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, working->nWidth - 1);
    if (x0 > x1) return kCropOk;
    for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, working->nHeight - 1); ++y) {
        const uint8_t* s = working->pData + ptrdiff_t(y) * working->nLineBytes + ptrdiff_t(x0) * bpp;
        uint8_t* d = clipped->pData + ptrdiff_t(y - top) * clipped->nLineBytes + ptrdiff_t(x0 - left) * bpp;
        std::memcpy(d, s, size_t(x1 - x0 + 1) * bpp);
    }
    return kCropOk;
}

// Turns the clip by `t` radians into an upright image whose memory comes from the request's
// callback. Grey and colour are rotated straight into that memory; bilevel output is rotated as
// grey in a temporary buffer and thresholded afterwards, so it needs an 8-bit clip. On success the
// output pixels are left to the caller. On failure they are released with free, so the callback
// must allocate them with malloc or its kin.
int CropImg(const KelvaImage* clipped, const _STRTLINE rect[4], double t, bool bilevel,
            const WOLM_CRP_S_CRPALL* request, WOLM_S_IMAGEINFO_EX* output, void* argument) {
    const EngineState& s = state();
    int64_t x0, y0, width, height;
    RotatedBox(rect, t, &x0, &y0, &width, &height);
    // A layout size of -1 means that none is set, and the size of the rotated box stands.
    if (s.gnLayoutW != -1) width = s.gnLayoutW;
    if (s.gnLayoutH != -1) height = s.gnLayoutH;
    // The cap of 67108863 keeps a row of 24-bit pixels, at most 201326589 bytes, within the 32-bit
    // row length.
    width = std::clamp<int64_t>(width, 0, INT32_MAX / 32);
    height = std::clamp<int64_t>(height, 0, INT32_MAX / 32);

    KelvaImage dest = *clipped;
    dest.nWidth = int32_t(width);
    dest.nHeight = int32_t(height);
    dest.nLineBytes = RowBytes(int(width), clipped->nDepth);
    dest.nImageSize = int32_t(std::min<int64_t>(int64_t(dest.nLineBytes) * height, INT32_MAX));
    dest.pData = nullptr;

    // The caller's callback sizes and allocates the output; a larger output than asked is filled.
    auto deliver = [&](KelvaImage& record) {
        KelvaII2WolmII(&record, output);
        // Cleared before the callback runs, so that releasing after a failed callback frees either
        // null or what it allocated.
        output->pbyData = nullptr;
        if (s.gbInv) output->nBackingWhite = 1;
        const int askedW = record.nWidth, askedH = record.nHeight;
        if (int e = request->pfnNotifyOutImg(output, argument)) return e;
        // The callback may alter the record, so it is checked again before its size and pointer
        // are used.
        if (int e = checkImageinfoEx(output)) return e;
        if (output->nWidth > askedW || output->nHeight > askedH)
            std::memset(output->pbyData, s.gbInv ? 255 : 0, size_t(output->nImageSize));
        // Takes over the size, row length and pixel pointer the callback settled on; the drawing
        // that follows must use these and not the values asked for.
        WolmII2KelvaII(output, &record);
        return 0;
    };
    auto releaseOutput = [&] {
        std::free(output->pbyData);
        output->pbyData = nullptr;
    };

    uint8_t* grey = nullptr;
    if (!bilevel) {
        if (int e = deliver(dest)) {
            releaseOutput();
            return e;
        }
    } else {
        dest.nDepth = 8;
        dest.nLineBytes = int32_t(width);
        grey = Allocate(int64_t(width) * height);
        if (grey == nullptr) return kCropNoMemory;
        dest.pData = grey;
    }
    const auto rotate = clipped->nDepth == 24 ? gIPPShare_ippiRotate_8u_C3R : gIPPShare_ippiRotate_8u_C1R;
    const IppiSize srcSize{clipped->nWidth, clipped->nHeight};
    const IppiRect srcRoi{0, 0, clipped->nWidth, clipped->nHeight};
    const IppiRect dstRoi{0, 0, dest.nWidth, dest.nHeight};
    // An unbound primitive counts as a failed rotation instead of being called through null. The
    // angle goes over in degrees (0.05 radians is about 2.86), and the shift by -x0, -y0 brings
    // the corner of the turned box to the output's origin.
    const int status = rotate == nullptr
                           ? -1
                           : rotate(clipped->pData, srcSize, clipped->nLineBytes, srcRoi, dest.pData,
                                    dest.nLineBytes, dstRoi, t * 180 / kPi, -double(x0), -double(y0), 2);
    if (status != 0) {
        std::free(grey);
        // Bilevel output has not been requested yet at this point, so only the grey or colour path
        // has something to release.
        if (!bilevel) releaseOutput();
        return kRotateFailed;
    }
    if (bilevel) {
        KelvaImage bits = dest;
        bits.nDepth = 1;
        bits.nLineBytes = RowBytes(dest.nWidth, 1);
        bits.nImageSize = bits.nLineBytes * bits.nHeight;
        bits.pData = nullptr;
        if (int e = deliver(bits)) {
            std::free(grey);
            releaseOutput();
            return e;
        }
        ConvGray2BW(&dest, &bits);
        std::free(grey);
    }
    return kCropOk;
}

void LoadFbParam(int16_t* grayZone, int16_t* bottomCut) {
    // The default has to be filled in before negatives are raised to 0, or -1 would end as 0 too:
    // -1 becomes 22 (2.2 mm), -5 becomes 0 and 30 stays.
    if (*grayZone == -1) *grayZone = 22;
    if (*bottomCut == -1) *bottomCut = 0;
    if (*grayZone < 0) *grayZone = 0;
    if (*bottomCut < 0) *bottomCut = 0;
}

void LoadCustomParam(int* out) {
    *out = 0;
}

} // namespace zarncrop
