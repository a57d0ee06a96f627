// Resolution changes of page images: box reduction by an integer factor, the 3:2 area average, the
// sampled reduction of 1-bit pages and the 2x enlargement, and the thumbnail and preview built on them.
#include "Internal.h"

#include "ImageLibs.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qvfw {
namespace {

constexpr int32_t kParam = -1001;
constexpr int32_t kMemory = -1002;
constexpr int32_t kDepth = -1003;

bool ServedDepth(int32_t depth) {
    return depth == 1 || depth == 8 || depth == 24 || depth == 32;
}

// Channel bytes of a pixel and the offset of the first one (32-bit pixels lead with a pad byte).
int Channels(int32_t depth) {
    return depth == 8 ? 1 : 3;
}
int PixelBytes(int32_t depth) {
    return depth == 32 ? 4 : depth == 24 ? 3 : 1;
}
int FirstChannel(int32_t depth) {
    return depth == 32 ? 1 : 0;
}

// Fills the layout of a result of depth `depth` (1 becomes 8) and the given size; false when a side does
// not fit the 16-bit size fields or the image is too large.
bool SetLayout(KELVAIMG* dst, int64_t width, int64_t height, int32_t depth, int32_t xRes, int32_t yRes) {
    // The sides are still 64-bit here, so the limits are tested before anything is narrowed to
    // int32_t. On failure dst has not been touched.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF || width * height >= kMaxPixels)
        return false;
    const int32_t outDepth = depth == 1 ? 8 : depth;
    const auto w = int32_t(width), h = int32_t(height);
    // Rows are packed without padding: 101 pixels at depth 24 take 303 bytes. Code that walks a
    // result as one run of pixels relies on this. pData is left alone, so the caller sets the
    // buffer itself.
    const int32_t rowBytes = w * PixelBytes(outDepth);
    dst->nDepth = outDepth;
    dst->bBGR = 0;
    dst->nWidth = w;
    dst->nHeight = h;
    dst->nLineBytes = rowBytes;
    dst->nImageSize = rowBytes * h;
    dst->nXReso = xRes;
    dst->nYReso = yRes;
    dst->nStartX = 0;
    dst->nStartY = 0;
    dst->nEndX = w - 1;
    dst->nEndY = h - 1;
    return true;
}

// Box average over n x n blocks; 1-bit pages sample the block's even offsets and give grey.
void ReduceBox(const KELVAIMG& src, const KELVAIMG& dst, int32_t n) {
    // The division drops source columns and rows that do not fill a whole block: 1003 pixels with
    // n = 4 give 250, and the last three are not read.
    const int32_t w = src.nWidth / n, h = src.nHeight / n;
    if (src.nDepth == 1) {
        // Number of even offsets below n. For n = 3 they are 0 and 2, so half is 2 and a block has
        // 4 samples; n = 4 also gives 0 and 2.
        const int32_t half = (n + 1) / 2;
        const int32_t samples = half * half;
        for (int32_t j = 0; j < h; ++j) {
            uint8_t* out = dst.pData + size_t(j) * dst.nLineBytes;
            for (int32_t k = 0; k < w; ++k) {
                int32_t set = 0;
                for (int32_t dy = 0; dy < n; dy += 2) {
                    const uint8_t* row = src.pData + size_t(j * n + dy) * src.nLineBytes;
                    for (int32_t dx = 0; dx < n; dx += 2) {
                        const int32_t x = k * n + dx;
                        // The leftmost pixel is the top bit of its byte. Pixel 10 is in byte 1,
                        // shifted down by 7 - 2 = 5.
                        set += (row[x >> 3] >> (7 - (x & 7))) & 1;
                    }
                }
                // A set bit counts as white: 3 set samples out of 4 give 255 * 3 / 4 = 191.
                out[k] = uint8_t(255 * set / samples);
            }
        }
        return;
    }
    // The pad byte of a 32-bit pixel is neither read nor written here; MakeReduced fills it
    // afterwards.
    const int bpp = PixelBytes(src.nDepth), first = FirstChannel(src.nDepth), channels = Channels(src.nDepth);
    const int32_t area = n * n;
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* out = dst.pData + size_t(j) * dst.nLineBytes;
        for (int32_t k = 0; k < w; ++k)
            for (int c = 0; c < channels; ++c) {
                int64_t sum = 0;
                for (int32_t dy = 0; dy < n; ++dy) {
                    const uint8_t* row = src.pData + size_t(j * n + dy) * src.nLineBytes;
                    for (int32_t dx = 0; dx < n; ++dx)
                        sum += row[size_t(k * n + dx) * bpp + first + c];
                }
                out[size_t(k) * bpp + first + c] = uint8_t(sum / area);
            }
    }
}

// 3:2 area average with the weights 114, 57, 57 and 28 (sum 256), from product tables.
void Reduce32(const KELVAIMG& src, const KELVAIMG& dst) {
    // An output pixel covers 1.5 source pixels each way, one whole and half of the next. Its
    // shares are therefore 4/9, 2/9, 2/9 and 1/9, which in 256ths round to the four weights. As
    // they add up to 256, a flat area keeps its value exactly after the shift by 8.
    int32_t t28[256], t57[256], t114[256];
    for (int v = 0; v < 256; ++v) {
        t28[v] = 28 * v;
        t57[v] = 57 * v;
        t114[v] = 114 * v;
    }
    const int bpp = PixelBytes(src.nDepth), first = FirstChannel(src.nDepth), channels = Channels(src.nDepth);
    const int32_t w = 2 * src.nWidth / 3, h = 2 * src.nHeight / 3;
    for (int32_t j = 0; j < h; ++j) {
        // Two output rows share three source rows. Row j = 0 takes source row 0 as the near one
        // and 1 as the far one; j = 1 has r = 1 and takes 2 as near and 1 as far, so the middle
        // row serves both. Row j = 2 starts again at source row 3. With 5 source rows h is 3, and
        // the last output row reads rows 3 and 4.
        const int32_t r = j + j / 2;
        const uint8_t* nearRow = src.pData + size_t(r + (j & 1)) * src.nLineBytes;
        const uint8_t* farRow = src.pData + size_t(r + 1 - (j & 1)) * src.nLineBytes;
        uint8_t* out = dst.pData + size_t(j) * dst.nLineBytes;
        for (int32_t k = 0; k < w; ++k) {
            // The columns follow the same pattern as the rows: near is the column covered whole,
            // far the one shared with the neighbouring output pixel.
            const int32_t c0 = k + k / 2;
            const size_t nearCol = size_t(c0 + (k & 1)) * bpp + first;
            const size_t farCol = size_t(c0 + 1 - (k & 1)) * bpp + first;
            for (int c = 0; c < channels; ++c)
                out[size_t(k) * bpp + first + c] =
                    uint8_t((t114[nearRow[nearCol + c]] + t57[nearRow[farCol + c]] +
                             t57[farRow[nearCol + c]] + t28[farRow[farCol + c]]) >>
                            8);
        }
    }
}

// 2x enlargement by neighbour means. The first pass runs backwards so that dst may be src's buffer.
void Expand2(const KELVAIMG& src, const KELVAIMG& dst) {
    const int bpp = PixelBytes(src.nDepth), first = FirstChannel(src.nDepth), channels = Channels(src.nDepth);
    const int32_t w = src.nWidth, h = src.nHeight;
    const size_t sRow = size_t(src.nLineBytes), dRow = size_t(dst.nLineBytes);
    // Spreads the source pixels to the even rows and columns. In a shared buffer a pixel moves to
    // a higher address, so going from the last to the first overwrites only pixels that have
    // already been moved. The very first pixel moves onto itself, which memmove allows.
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x)
            std::memmove(dst.pData + size_t(2 * y) * dRow + size_t(2 * x) * bpp,
                         src.pData + size_t(y) * sRow + size_t(x) * bpp, size_t(bpp));
    auto at = [&](int32_t row, int32_t col, int c) -> uint8_t& {
        return dst.pData[size_t(row) * dRow + size_t(col) * bpp + first + c];
    };
    // This pass reads only the even positions, which hold the original pixels, and writes only the
    // others, so a computed mean is not used for another mean. Neighbours 10 and 20 give 15
    // between them; corners 10, 20, 30 and 40 give 25 in the middle.
    for (int32_t y = 0; y < h; ++y) {
        const bool lastRow = y == h - 1;
        for (int32_t x = 0; x < w; ++x) {
            const bool lastCol = x == w - 1;
            for (int c = 0; c < channels; ++c) {
                const int s = at(2 * y, 2 * x, c);
                // There is no neighbour to the right of the last column, so the pixel stands in
                // for it and is simply doubled.
                const int right = lastCol ? s : at(2 * y, 2 * x + 2, c);
                at(2 * y, 2 * x + 1, c) = uint8_t((s + right) >> 1);
                // The last source row has nothing below it. Its lower output row is filled by the
                // copy after the loops.
                if (lastRow) continue;
                const int below = at(2 * y + 2, 2 * x, c);
                const int vertical = (s + below) >> 1;
                at(2 * y + 1, 2 * x, c) = uint8_t(vertical);
                at(2 * y + 1, 2 * x + 1, c) =
                    uint8_t(lastCol ? vertical : (s + right + below + at(2 * y + 2, 2 * x + 2, c)) >> 2);
            }
        }
    }
    // This must follow the loops, because the row it duplicates gets its odd columns there.
    std::memmove(dst.pData + size_t(2 * h - 1) * dRow, dst.pData + size_t(2 * h - 2) * dRow,
                 size_t(2 * w) * bpp);
}

// The chosen reduction of a thumbnail or preview: the 3:2 path or the integer factor n.
struct Choice {
    bool threeTwo;
    int32_t n;
};

// Allocates the result and fills it by the chosen reduction. The buffer comes from malloc and goes
// to the caller, who releases it with KelvaFreeThumbnailImg. If the layout is refused dst stays
// unchanged; if the allocation fails dst has a layout but a null pData, so releasing it is
// harmless in that case.
int32_t MakeReduced(const KELVAIMG* src, KELVAIMG* dst, Choice choice) {
    int64_t w, h;
    int32_t xRes, yRes;
    if (choice.threeTwo && src->nDepth != 1) {
        w = 2 * int64_t(src->nWidth) / 3;
        h = 2 * int64_t(src->nHeight) / 3;
        // A fixed value is enough because the callers choose this path only at a horizontal
        // resolution of 150, and two thirds of that is 100.
        xRes = 100;
        yRes = 2 * src->nYReso / 3;
    } else {
        // With a factor of 1 ReduceBox takes one sample per pixel, so the page keeps its size and
        // resolution and only changes from bits to grey bytes.
        if (choice.threeTwo) choice.n = 1; // 1-bit pages are not reduced on this path
        w = src->nWidth / choice.n;
        h = src->nHeight / choice.n;
        xRes = choice.threeTwo ? src->nXReso : src->nXReso / choice.n;
        yRes = choice.threeTwo ? src->nYReso : src->nYReso / choice.n;
        if (choice.threeTwo) choice.threeTwo = false;
    }
    KELVAIMG out{};
    if (!SetLayout(&out, w, h, src->nDepth, xRes, yRes)) return kParam;
    out.pData = static_cast<uint8_t*>(std::malloc(size_t(out.nImageSize)));
    *dst = out;
    if (out.pData == nullptr) return kMemory;
    if (choice.threeTwo)
        Reduce32(*src, out);
    else
        ReduceBox(*src, out, choice.n);
    // Both reductions skip the pad byte and malloc leaves it undefined, so it is set here.
    // Stepping by 4 over the whole buffer works because the rows have no padding.
    if (out.nDepth == 32) // the pad byte: opaque
        for (int32_t i = 0; i < out.nImageSize; i += 4)
            out.pData[i] = 255;
    return 0;
}

// Checks common to the thumbnail and the preview; the page height in millimetres.
int32_t CheckSource(const KELVAIMG* src, int32_t* heightMm) {
    // This test comes first because the height is divided by nYReso. The millimetres are cut, not
    // rounded: 3508 rows at 300 give 297.
    if (src == nullptr || src->pData == nullptr || !ServedDepth(src->nDepth)) return kDepth;
    if (src->nXReso <= 0 || src->nYReso <= 0) return kParam;
    *heightMm = int32_t(double(src->nHeight) / src->nYReso * 25.4);
    return 0;
}

// Compares half-open byte ranges, so buffers that merely touch do not overlap. The end of a comes
// from its rows, that of b from its nImageSize, with a negative size counted as empty.
bool Overlap(const KELVAIMG& a, const KELVAIMG& b) {
    const uint8_t *a0 = a.pData, *a1 = a.pData + size_t(a.nLineBytes) * a.nHeight;
    const uint8_t *b0 = b.pData, *b1 = b.pData + size_t(std::max(b.nImageSize, 0));
    return a0 < b1 && b0 < a1;
}

// The quotient is cut, so the result may stay above the target: 250 for a target of 100 gives 2
// and ends at 125. A resolution below the target gives 1, meaning no reduction, which also keeps
// the callers from dividing by zero.
int32_t Factor(int32_t resolution, int32_t target) {
    const int32_t n = resolution / target;
    return n == 0 ? 1 : n;
}

} // namespace

int32_t KelvaMakeThumbnail(const KELVAIMG* src, KELVAIMG* dst) {
    int32_t heightMm = 0;
    if (dst == nullptr) return kParam;
    if (int32_t err = CheckSource(src, &heightMm)) return err;
    // Pages up to 94 mm high aim at 100, higher ones at 50. From 150 the lower target is a plain
    // factor of 3, but 100 is no whole factor away, so it needs the 3:2 path.
    if (src->nXReso == 150 && heightMm <= 94) return MakeReduced(src, dst, {true, 1});
    return MakeReduced(src, dst, {false, Factor(src->nXReso, heightMm > 94 ? 50 : 100)});
}

// Frees the pixels only. img->pData keeps its old value, so an image must not be passed twice.
int32_t KelvaFreeThumbnailImg(KELVAIMG* img) {
    if (img != nullptr) std::free(img->pData);
    return 0;
}

int32_t KelvaPreviewZoomImage(const KELVAIMG* src, KELVAIMG* dst, int32_t* outResolution) {
    int32_t heightMm = 0;
    if (dst == nullptr || outResolution == nullptr) return kParam;
    if (int32_t err = CheckSource(src, &heightMm)) return err;
    // The preview switches to the coarser target at 158 mm, not at 94 as the thumbnail does. A 297
    // mm page at 600 is reduced by 600 / 50 = 12. The caller is told the target; the resolution
    // reached is in dst->nXReso.
    const int32_t target = heightMm < 158 ? 100 : 50;
    *outResolution = target;
    if (src->nXReso == 150 && heightMm < 158) return MakeReduced(src, dst, {true, 1});
    return MakeReduced(src, dst, {false, Factor(src->nXReso, target)});
}

// Works out the layout for a resize to the target resolution without touching pixels. KelvaResize
// later reads the wanted resolution from the nXReso set here. The result describes grey bytes when
// the source is 1-bit.
int32_t KelvaGetResizePrm(const KELVAIMG* src, KELVAIMG* dst, int32_t target) {
    if (src == nullptr || dst == nullptr) return kParam;
    if (!ServedDepth(src->nDepth)) return kDepth;
    const int32_t from = src->nXReso;
    if (from <= 0 || src->nYReso <= 0 || target <= 0) return kParam;
    if (target > from) {
        if (src->nDepth == 1 || target / from != 2) return kParam;
    } else {
        const int32_t q = from / target;
        // 1-bit pages are reduced only by multiples of 3 or 4: 400 to 100 passes, 200 to 100 does
        // not.
        if (src->nDepth == 1 && q % 3 != 0 && q % 4 != 0) return kParam;
        if (from % target != 0 && double(from) / double(target) != 1.5) return kParam;
    }
    KELVAIMG out{};
    // The whole of dst is replaced at the end, so the caller's buffer pointer is carried over
    // first.
    out.pData = dst->pData;
    if (!SetLayout(&out, int64_t(src->nWidth) * target / from, int64_t(src->nHeight) * target / from,
                   src->nDepth, target, int32_t(int64_t(src->nYReso) * target / from)))
        return kParam;
    *dst = out;
    return 0;
}

int32_t KelvaResize(const KELVAIMG* src, KELVAIMG* dst) {
    if (src == nullptr || dst == nullptr || src->pData == nullptr || dst->pData == nullptr) return kDepth;
    const int32_t from = src->nXReso, to = dst->nXReso;
    if (from <= 0 || to <= 0 || !ServedDepth(src->nDepth)) return kDepth;
    const bool deep = src->nDepth != 1;
    // Equal resolutions also come here, with n = 1: deep images are copied pixel by pixel, while
    // 1-bit pages are refused by the next test. An enlargement cannot, since from % to is then
    // from itself.
    if (from % to == 0) {
        const int32_t n = from / to;
        if (!deep && n % 4 != 0 && n % 3 != 0) return kDepth;
        if (int64_t(dst->nWidth) > src->nWidth / n || int64_t(dst->nHeight) > src->nHeight / n) return kDepth;
        // With a shared buffer and n = 3, output 1 would overwrite byte 1, which holds pixels 8 to
        // 15, before output 2 has sampled pixel 8.
        if (!deep && Overlap(*src, *dst)) {
            // A grey byte per pixel outruns the packed bits it reads: work from a copy.
            std::vector<uint8_t> copy;
            try {
                copy.assign(src->pData, src->pData + size_t(src->nLineBytes) * src->nHeight);
            } catch (const std::bad_alloc&) {
                return kMemory;
            }
            KELVAIMG from = *src;
            from.pData = copy.data();
            ReduceBox(from, *dst, n);
            return 0;
        }
        ReduceBox(*src, *dst, n);
        return 0;
    }
    if (double(from) / double(to) == 1.5) {
        if (!deep || dst->nWidth > 2 * src->nWidth / 3 || dst->nHeight > 2 * src->nHeight / 3) return kDepth;
        Reduce32(*src, *dst);
        return 0;
    }
    if (to == 2 * from && deep) {
        const int bpp = PixelBytes(src->nDepth);
        // Twice the width and twice the height make four times the pixels. Expand2 does no checks
        // of its own, so the buffer is measured here.
        const int64_t needed = 4 * int64_t(bpp) * src->nWidth * src->nHeight;
        if (int64_t(dst->nImageSize) < needed || int64_t(dst->nLineBytes) < 2 * int64_t(bpp) * src->nWidth ||
            int64_t(dst->nHeight) < 2 * int64_t(src->nHeight))
            return kDepth;
        Expand2(*src, *dst);
        return 0;
    }
    return kDepth;
}

int32_t QvSvcAutoResoResize(KELVAIMG* img) {
    if (img == nullptr || img->pData == nullptr) return kDepth;
    if (img->nDepth != 8 && img->nDepth != 24 && img->nDepth != 32) return kDepth;
    if (img->nXReso != 300) return 0;
    // The old layout is kept because SetLayout rewrites *img while Reduce32 still has to read the
    // pixels by the old row length.
    const KELVAIMG src = *img;
    if (!SetLayout(img, 2 * int64_t(src.nWidth) / 3, 2 * int64_t(src.nHeight) / 3, src.nDepth, 200,
                   2 * src.nYReso / 3)) {
        *img = src;
        return kParam;
    }
    // Source and result share one buffer. This works because an output pixel lies at or before the
    // source pixels it is made from, and those of later outputs lie further on.
    Reduce32(src, *img);
    return 0;
}

int32_t cropImage(const KELVAIMG* source, int32_t width, int32_t height, const uint8_t* windowStart,
                  KELVAIMG* destination) {
    const int64_t rowBytes = (int64_t(width) * source->nDepth + 7) / 8;
    // Rows are rounded up to 4 bytes: 5 pixels at depth 24 take 15 bytes and are stored in 16; 10
    // pixels at depth 1 take 2 and are stored in 4.
    const int64_t padded = (rowBytes + 3) / 4 * 4;
    if (width < 0 || height < 0 || padded * height > INT32_MAX) return -1;
    *destination = KELVAIMG{nullptr,
                            source->nDepth,
                            source->bBGR,
                            width,
                            height,
                            int32_t(padded),
                            int32_t(padded * height),
                            source->nXReso,
                            source->nYReso,
                            0,
                            0,
                            width - 1,
                            height - 1};
    // Zeroed memory gives the row padding a fixed content. Asking for at least one byte keeps an
    // empty crop from yielding a null pointer, which would be taken for a failure. The caller owns
    // the buffer.
    destination->pData = static_cast<uint8_t*>(std::calloc(size_t(std::max<int64_t>(padded * height, 1)), 1));
    if (destination->pData == nullptr) return -1;
    // Whole bytes are copied from windowStart, so a 1-bit window has to begin on a byte boundary.
    // The window must lie inside the source.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(destination->pData + size_t(y) * padded, windowStart + size_t(y) * source->nLineBytes,
                    size_t(rowBytes));
    return 0;
}

namespace {

OSErr ZoomQVIMG(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, int32_t* outRes, bool preview) {
    if (image == nullptr || desc == nullptr || *desc == nullptr || out == nullptr ||
        (preview && outRes == nullptr))
        return -50;
    *out = nullptr;
    // Zeroed so that the release below frees a null pointer when the reduction fails before it has
    // allocated anything.
    KELVAIMG view{}, zoomed{};
    QVIMG2KELVAIMG(image, desc, &view);
    int32_t err =
        preview ? KelvaPreviewZoomImage(&view, &zoomed, outRes) : KelvaMakeThumbnail(&view, &zoomed);
    if (err == 0) err = KELVAIMG2QVIMG(&zoomed, out);
    // The reduced pixels are released on success and failure alike, once the conversion to a QVIMG
    // is over.
    KelvaFreeThumbnailImg(&zoomed);
    if (err != 0) {
        DisposeQVIMG(*out);
        *out = nullptr;
    }
    return OSErr(err);
}

} // namespace

OSErr QDCreateThumbNailImg(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out) {
    return ZoomQVIMG(image, desc, out, nullptr, false);
}

OSErr QDPreviewZoomImg(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, int32_t* outRes) {
    return ZoomQVIMG(image, desc, out, outRes, true);
}

} // namespace qvfw
