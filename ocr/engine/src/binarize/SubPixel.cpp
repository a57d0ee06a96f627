/*
 * Turns grey images into black-and-white ones, either at their own size with a single Otsu
 * threshold or enlarged by an integer factor. The enlarging methods store the output sizes first,
 * then interpolate grey, or grey minus threshold, between four neighbouring source pixels and
 * compare it with a local or supplied limit. Those that read the mask work only on cells with a
 * black mask corner and draw one pixel right and down, so row 0 and column 0 keep the white of the
 * zero-filled output. The grid-rule method ignores the mask and judges the whole enlarged image.
 */
#include "binarize/SubPixel.h"

#include "binarize/BinImage.h"
#include "binarize/NiblackDeltaG.h"
#include "colour/textimage/Niblack.h"
#include "glyphread/Memory.h"

#include <cmath>
#include <cstring>

namespace glyphread::binarize {

namespace {

// Picks the level t that maximises the variance between the pixels at or below t and those above
// it. The rectangle includes both end coordinates and must hold at least one pixel, since the
// histogram counts are divided by n. A rectangle of a single level gives 0, because no split
// leaves both classes filled.
int32_t otsuOf(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               int32_t* sd) {
    uint32_t hist[256] = {};
    double s2 = 0, s1 = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(y) * stride;
        for (int32_t x = x0; x <= x1; ++x)
            ++hist[row[x]];
    }
    // The product is formed in 64 bits, so a large area cannot overflow int32_t before it becomes
    // a float.
    const float n = static_cast<float>(int64_t(x1 - x0 + 1) * (y1 - y0 + 1));
    float p[256];
    float muT = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(hist[i]) / n;
        muT += static_cast<float>(i) * p[i];
        s1 += double(i) * hist[i];
        s2 += double(i) * i * hist[i];
    }
    if (sd) {
        const float mean = static_cast<float>(s1) / n;
        float var = static_cast<float>(s2) / n - mean * mean;
        // Float rounding can push the variance of a nearly flat area slightly below zero, and the
        // square root would then be NaN.
        if (var < 0) var = 0;
        *sd = static_cast<int32_t>(std::floor(std::sqrt(var)));
    }
    float omega = 0, mu = 0, best = 0;
    int32_t threshold = 0;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += static_cast<float>(t) * p[t];
        const float denom = omega * (1 - omega);
        float between = 0;
        // An omega near 0 or 1 means one class is almost empty, and dividing would blow up. With
        // half the pixels at 50 and half at 200, muT is 125; at t = 50 omega is 0.5 and mu is 25,
        // so d is 37.5 and between is 5625.
        if (denom >= 1e-5f) {
            const float d = muT * omega - mu;
            between = d * d / denom;
        }
        // The strict comparison keeps the lowest level of a tie: in that example 51 to 199 also
        // give 5625, and 50 stays.
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

// Reads the pixels right of and below (x, y), so callers must stop at w - 2 and h - 2.
bool cellActive(const uint8_t* mask, int32_t stride, int32_t x, int32_t y) {
    return binPixel(mask, stride, x, y) || binPixel(mask, stride, x + 1, y) ||
           binPixel(mask, stride, x, y + 1) || binPixel(mask, stride, x + 1, y + 1);
}

// One gap between source pixels becomes f output pixels: w = 5 with f = 3 gives a width of 13, and
// the stride follows from that enlarged width.
void writeSizes(int32_t w, int32_t h, int32_t f, int32_t* outW, int32_t* outH, int32_t* outStride) {
    *outW = enlarged(w, f);
    *outH = enlarged(h, f);
    *outStride = binStride(*outW);
}

// Floor division for a positive divisor.
int32_t floorDiv(int32_t v, int32_t d) {
    // Plain division truncates towards zero, so the magnitude of a negative value is rounded up
    // instead: -5 over 4 becomes -((5 + 3) / 4) = -2.
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

} // namespace

int32_t threshold_otsu_gray_area(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1) {
    return otsuOf(grey, stride, x0, y0, x1, y1, nullptr);
}

int32_t threshold_otsu_segment(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1, int32_t* sd) {
    return otsuOf(grey, stride, x0, y0, x1, y1, sd);
}

// Writes white as well as black, so the result inside the rectangle does not depend on what the
// image held before.
void binarize_segment(const uint8_t* grey, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t threshold, uint8_t* image, int32_t imageStride) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            if (grey[static_cast<size_t>(y) * stride + x] < threshold)
                setBinPixel(image, imageStride, x, y);
            else
                clearBinPixel(image, imageStride, x, y);
        }
}

// Builds the complete enlarged grey image in a temporary buffer and leaves the decision to the
// grid Niblack, so window counts enlarged pixels here, not source pixels. A failure code of that
// call is returned unchanged, with the sizes already stored.
int32_t SubpixelNiblack4BinSimpleF(const uint8_t* grey, int32_t greyStride, const uint8_t* /*mask*/,
                                   int32_t w, int32_t h, int32_t /*maskStride*/, float k, float deltaMin,
                                   float spare, int32_t window, int32_t f, uint8_t* out, int32_t* outW,
                                   int32_t* outH, int32_t* outStride) {
    if (window < 2) return 1;
    writeSizes(w, h, f, outW, outH, outStride);
    const int32_t ew = *outW, eh = *outH;
    auto* e = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(ew) * eh));
    if (!e) return 3;
    // Every enlarged pixel from the cell it lies in; the last row and column use the cell before them,
    // a one-pixel-wide or -high area interpolates along the other axis only.
    for (int32_t ey = 0; ey < eh; ++ey) {
        int32_t y = ey / f, b = ey - y * f;
        // On the last row the cell above is used with b = f, which puts the full weight on its
        // lower row. With f = 3 and h = 5, ey = 12 gives y = 4 and b = 0, changed to y = 3 and b =
        // 3.
        if (y == h - 1 && h > 1) y = h - 2, b = f;
        const int32_t y2 = y + 1 < h ? y + 1 : y;
        const uint8_t* top = grey + static_cast<size_t>(y) * greyStride;
        const uint8_t* bottom = grey + static_cast<size_t>(y2) * greyStride;
        for (int32_t ex = 0; ex < ew; ++ex) {
            int32_t x = ex / f, a = ex - x * f;
            if (x == w - 1 && w > 1) x = w - 2, a = f;
            const int32_t x2 = x + 1 < w ? x + 1 : x;
            e[static_cast<size_t>(ey) * ew + ex] =
                static_cast<uint8_t>(bilinear(f, a, b, top[x], top[x2], bottom[x], bottom[x2]) / (f * f));
        }
    }
    const int32_t rc =
        binarize_niblack4_area_all_HS(e, ew, eh, ew, window, out, k, spare, deltaMin, *outStride);
    GR_FREE(e);
    return rc;
}

// Computes a Niblack threshold at each corner of an active cell and interpolates grey minus
// threshold across it, so the limit changes gradually between source pixels. Neighbouring cells
// share corners, so two cached rows save repeating the window calculation.
int32_t SubpixelNiblack4Bin(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w,
                            int32_t h, int32_t maskStride, double k, int32_t window, int32_t f, uint8_t* out,
                            int32_t* outW, int32_t* outH, int32_t* outStride) {
    if (window < 2) return 1;
    writeSizes(w, h, f, outW, outH, outStride);
    const int32_t os = *outStride;
    // Row caches: thresholds of the previous and current source rows, and which current ones are set.
    auto* cache = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(w) * 3, 1));
    // The window thresholds read rows of exactly w bytes.
    uint8_t* packed = nullptr;
    if (greyStride != w) packed = static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(w) * h));
    if (!cache || (greyStride != w && !packed)) {
        GR_FREE(cache);
        GR_FREE(packed);
        return 3;
    }
    // The three inputs must be set before KEISU_Cal, and that call must succeed before calc passes
    // c on.
    NIBLACK_COEF c{};
    c.expand = f;
    c.window = window;
    c.k = k;
    if (const int rc = KEISU_Cal(&c)) {
        GR_FREE(cache);
        GR_FREE(packed);
        return rc;
    }
    const uint8_t* g = grey;
    if (packed) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(packed + static_cast<size_t>(y) * w, grey + static_cast<size_t>(y) * greyStride, w);
        g = packed;
    }
    uint8_t* prev = cache;
    uint8_t* cur = cache + w;
    uint8_t* flag = cache + 2 * w;
    auto calc = [&](int32_t x, int32_t y) {
        unsigned t = 0;
        NiblackCalALL(g, w, h, x, y, &t, c);
        return static_cast<uint8_t>(t);
    };
    const int32_t ff = f * f;
    for (int32_t y = 0; y + 1 < h; ++y) {
        std::memset(cur, 0, w);
        std::memset(flag, 0, w);
        for (int32_t x = 0; x + 1 < w; ++x) {
            if (!cellActive(mask, maskStride, x, y)) continue;
            uint8_t t[4]; // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)
            // A set flag means the cell to the left has already filled prev[x] and cur[x]. The
            // value in cur cannot show this itself, because 0 is also a possible threshold.
            if (!flag[x]) {
                // In prev a 0 counts as not computed yet; a real threshold of 0 is merely
                // calculated again.
                t[0] = prev[x] ? prev[x] : calc(x, y);
                cur[x] = t[2] = calc(x, y + 1);
                flag[x] = 1;
                // the top value is kept with the current row's flag through prev when it was computed
                if (!prev[x]) prev[x] = t[0];
            } else {
                t[0] = prev[x];
                t[2] = cur[x];
            }
            t[1] = prev[x + 1] ? prev[x + 1] : calc(x + 1, y);
            if (!prev[x + 1]) prev[x + 1] = t[1];
            cur[x + 1] = t[3] = calc(x + 1, y + 1);
            flag[x + 1] = 1;
            const uint8_t* r0 = g + static_cast<size_t>(y) * w;
            const uint8_t* r1 = r0 + w;
            const int32_t v0 = r0[x] - t[0], v1 = r0[x + 1] - t[1], v2 = r1[x] - t[2], v3 = r1[x + 1] - t[3];
            // The sum is scaled by f * f, so the test asks for at least one full level below the
            // threshold. With f = 2, a = 1, b = 0, v0 = -3 and v1 = 1 it is -12 + 8 = -4, which is
            // black; v1 = 2 gives -2 and stays white.
            for (int32_t b = 0; b < f; ++b)
                for (int32_t a = 0; a < f; ++a)
                    if (bilinear(f, a, b, v0, v1, v2, v3) <= -ff)
                        setBinPixel(out, os, f * x + 1 + a, f * y + 1 + b);
        }
        // Row y + 1 is the bottom of these cells and the top of the next ones, so its thresholds
        // become prev. The other row is cleared at the start of the next pass.
        uint8_t* swap = prev;
        prev = cur;
        cur = swap;
    }
    GR_FREE(cache);
    GR_FREE(packed);
    return 0;
}

// Gives each active cell one limit: the Otsu threshold of the window around its top-left pixel,
// moved by k times the deviation there. With t0 = 100, sd = 20 and k = -0.5 the limit is 90, so an
// interpolated 89 is black and 90 is white. Each active cell costs a new histogram.
int32_t SubpixelOtsu(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w, int32_t h,
                     int32_t maskStride, double k, int32_t window, int32_t f, uint8_t* out, int32_t* outW,
                     int32_t* outH, int32_t* outStride) {
    if (window < 2) return 1;
    writeSizes(w, h, f, outW, outH, outStride);
    const int32_t os = *outStride, r = window / 2, ff = f * f;
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            if (!cellActive(mask, maskStride, x, y)) continue;
            int32_t sd = 0;
            // The window reaches r pixels to each side, so 15 covers 15 x 15 and 16 covers 17 x
            // 17. It is cut at the image edges to keep the histogram reads inside the image.
            const int32_t t0 =
                threshold_otsu_segment(grey, greyStride, x - r < 0 ? 0 : x - r, y - r < 0 ? 0 : y - r,
                                       x + r > w - 1 ? w - 1 : x + r, y + r > h - 1 ? h - 1 : y + r, &sd);
            const double t = sd * k + t0;
            const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
            const uint8_t* r1 = r0 + greyStride;
            for (int32_t b = 0; b < f; ++b)
                for (int32_t a = 0; a < f; ++a)
                    if (t > floorDiv(bilinear(f, a, b, r0[x], r0[x + 1], r1[x], r1[x + 1]), ff))
                        setBinPixel(out, os, f * x + 1 + a, f * y + 1 + b);
        }
    return 0;
}

int32_t SubpixelNiblack4BinSimple(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w,
                                  int32_t h, int32_t maskStride, float k, float deltaMin, float ratioMin,
                                  int32_t window, int32_t f, uint8_t* out, int32_t* outW, int32_t* outH,
                                  int32_t* outStride) {
    if (window < 2) return 1;
    writeSizes(w, h, f, outW, outH, outStride);
    const int32_t ew = *outW, eh = *outH, os = *outStride;
    // The loop below writes no sample to row 0 and column 0, which keep the 0 from GR_CALLOC.
    auto* e = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(ew) * eh, 1));
    if (!e) return 3;
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
            const uint8_t* r1 = r0 + greyStride;
            for (int32_t b = 0; b < f; ++b)
                for (int32_t a = 0; a < f; ++a)
                    e[static_cast<size_t>(f * y + 1 + b) * ew + f * x + 1 + a] =
                        static_cast<uint8_t>(bilinear(f, a, b, r0[x], r0[x + 1], r1[x], r1[x + 1]) / (f * f));
        }
    // odd equals 2 * half + 1: window 4 gives 5 and 2, window 5 gives 7 and 3. The distance test
    // below therefore admits only pixels whose whole window fits in the enlarged image.
    const int32_t odd = (window + 1) | 1, half = (window + 1) / 2;
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            if (!cellActive(mask, maskStride, x, y)) continue;
            for (int32_t b = 0; b < f; ++b)
                for (int32_t a = 0; a < f; ++a) {
                    const int32_t ex = f * x + 1 + a, ey = f * y + 1 + b;
                    if (ex < half || ey < half || ex > ew - 1 - half || ey > eh - 1 - half) continue;
                    binarize_niblack4_area(e, ew, eh, ew, odd, out, k, ratioMin, deltaMin, os, ex, ey, ex,
                                           ey);
                }
        }
    GR_FREE(e);
    return 0;
}

int32_t SubpixelOtsu2(const uint8_t* grey, int32_t greyStride, const uint8_t* mask, int32_t w, int32_t h,
                      int32_t maskStride, int32_t window, int32_t f, const int32_t* grid, int32_t block,
                      uint8_t* out, int32_t* outW, int32_t* outH, int32_t* outStride) {
    if (window < 2 || block < 1) return 1;
    writeSizes(w, h, f, outW, outH, outStride);
    const int32_t os = *outStride, ff = f * f, bw = w / block, bh = h / block;
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            // Without the block test a cell past the last whole block would read a wrong grid
            // entry or run off its end. With w = 100 and block = 32, bw is 3 and x from 96 on is
            // skipped.
            if (x / block >= bw || y / block >= bh || !cellActive(mask, maskStride, x, y)) continue;
            const int32_t t = grid[x / block + bw * (y / block)];
            const uint8_t* r0 = grey + static_cast<size_t>(y) * greyStride;
            const uint8_t* r1 = r0 + greyStride;
            for (int32_t b = 0; b < f; ++b)
                for (int32_t a = 0; a < f; ++a)
                    if (floorDiv(bilinear(f, a, b, r0[x], r0[x + 1], r1[x], r1[x + 1]), ff) < t)
                        setBinPixel(out, os, f * x + 1 + a, f * y + 1 + b);
        }
    return 0;
}

} // namespace glyphread::binarize

// Thresholds the whole selected area at once. *image is null on every failure after the pointer
// check, and *stride is written only on success; the caller then owns the image.
extern "C" int32_t Otsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, uint8_t** image, int32_t* stride) {
    using namespace glyphread::binarize;
    if (image) *image = nullptr;
    if (!image || !stride) return kBinRefused;
    GreyArea g;
    if (const int32_t rc = makeGreyArea(header, pixels, left, top, right, bottom, GreyRule::A, &g)) return rc;
    uint8_t* out = allocBinImage(g.width, g.height);
    if (!out) {
        freeGreyArea(&g);
        return kBinNoMemory;
    }
    const int32_t t = threshold_otsu_gray_area(g.data, g.stride, 0, 0, g.width - 1, g.height - 1);
    // The split was measured over this same rectangle, so an area of one level has threshold 0 and
    // comes out all white.
    binarize_segment(g.data, g.stride, 0, 0, g.width - 1, g.height - 1, t, out, binStride(g.width));
    *image = out;
    *stride = binStride(g.width);
    freeGreyArea(&g);
    return kBinOk;
}
