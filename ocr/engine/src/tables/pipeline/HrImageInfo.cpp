// Preparing one table region: the work block and its planes, gradients, Otsu thresholds, Niblack
// statistics and the binary image in which flat areas take the global threshold and areas near
// edges a local one. Every pass runs on the caller's thread (the engine provides no threads).
#include "tables/pipeline/HrImageInfo.h"

#include "binarize/NiblackDeltaG.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace glyphread::tables {

// Turns a colour and grey image pair into a prepared record with half-size copies, gradients,
// local statistics and a binary image. HrSetImageInfo drives it in a fixed order: gradients feed
// the gradient thresholds, those decide how niblackInfo samples each pixel, and
// HrBinarizeOtsu_NibExt reads the results of all of them. The derived planes share one zeroed
// block that HrFreeImageInfo releases, while the input images stay the caller's. Records outside
// the computed ranges keep their zeros.
int32_t hrSqrt(int64_t v) {
    return binarize::niblackSqrt(v);
}

// Picks the grey level that best separates the values up to it from those above it. A total of 0
// means the histogram is counted here; any other total must equal the sum of the counts.
int32_t hrOtsu(const uint32_t hist[256], uint64_t total) {
    if (total == 0)
        for (int i = 0; i < 256; ++i)
            total += hist[i];
    if (total == 0) return 0;
    // With nothing but pure black and pure white the middle is returned, even if only one of them
    // occurs.
    if (uint64_t(hist[0]) + hist[255] == total) return 128;
    double mu = 0;
    for (int i = 0; i < 256; ++i)
        mu += i * (double(hist[i]) / double(total));
    double w = 0, m = 0, best = 0;
    int thr = 0;
    for (int t = 0; t < 256; ++t) {
        const double p = double(hist[t]) / double(total);
        // w is the share of values up to t and m their part of the mean, so the score is the
        // variance between the two classes.
        w += p;
        m += t * p;
        // Near both ends one class is almost empty; the limit avoids dividing by about zero. A
        // histogram with a single inner value never passes it and yields 0.
        const double den = (1 - w) * w;
        const double score = den >= 0.00001 ? (mu * w - m) * (mu * w - m) / den : 0;
        // The strict comparison keeps the first of equal scores: equal counts at 10 and 200 score
        // the same from 10 to 199, and 10 is returned.
        if (score > best) {
            best = score;
            thr = t;
        }
    }
    return thr;
}

} // namespace glyphread::tables

using namespace glyphread::tables;

namespace {

// The factor is kept in 64ths and truncated, so 0.2 becomes 12. Factors smaller than 1/64 become
// 0, which switches the deviation off.
int32_t k64Of(double k) {
    return int32_t(k * 64);
}

// Distance between the integer means of the values at or above thr and of those below it.
struct ContrastSum {
    int64_t hi = 0, lo = 0;
    int32_t nHi = 0, nLo = 0;
    void add(int v, int thr) {
        if (v >= thr) {
            hi += v;
            ++nHi;
        } else {
            lo += v;
            ++nLo;
        }
    }
    int32_t contrast() const {
        // If all values lie on one side there is no contrast, and the division by an empty count
        // is avoided.
        if (nHi == 0 || nLo == 0) return 0;
        return int32_t(std::abs(hi / nHi - lo / nLo));
    }
};

struct WindowStats {
    int32_t mean, dev, thr, contrast;
};

// Mean, deviation, threshold and contrast of a w x h window.
WindowStats windowStats(const uint8_t* g, int32_t stride, int32_t w, int32_t h, int32_t k64) {
    int64_t sum = 0, sq = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int v = g[ptrdiff_t(j) * stride + i];
            sum += v;
            sq += v * v;
        }
    const int64_t n = int64_t(w) * h;
    WindowStats s{};
    // The window must hold at least one pixel, as the division relies on it; both callers check
    // their sizes first.
    s.mean = int32_t(std::min<int64_t>(sum / n, 255));
    if (k64 == 0) {
        s.dev = 0;
        s.thr = s.mean;
    } else {
        // The truncated mean cannot make this difference negative. Half 100 and half 200 give mean
        // 150 and 25000 - 22500 = 2500, so a deviation of 50; with k64 = 12 the threshold is 150 +
        // 600 / 64 = 159.
        s.dev = hrSqrt(sq / n - int64_t(s.mean) * s.mean);
        s.thr = s.mean + s.dev * k64 / 64;
    }
    ContrastSum c;
    // A second pass is needed because the split into high and low depends on the threshold just
    // found.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.add(g[ptrdiff_t(j) * stride + i], s.thr);
    s.contrast = c.contrast();
    return s;
}

int16_t clampGrad(int v) {
    return int16_t(std::clamp(v, -255, 255));
}

// The magnitude is estimated as the larger part plus half the smaller, without a root: 40 and 30
// give 55 where the exact length is 50. It is capped at 255.
void setSobel(HR_SOBEL& s, int gx, int gy) {
    s.dx = clampGrad(gx);
    s.dy = clampGrad(gy);
    const int ax = std::abs(gx), ay = std::abs(gy);
    s.mag = int16_t(std::clamp(std::max(ax, ay) + std::min(ax, ay) / 2, 0, 255));
}

// All four bounds are inclusive, and a reversed pair simply makes the loops run zero times.
struct Range {
    int x0, x1, y0, y1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};

// Reaches one pixel beyond the area, since binarization looks at the 3 x 3 gradients around each
// pixel, but stays one pixel off the image border. A left edge of 10 gives 9, and 0 gives 1.
Range fullGradRange(const HR_IMAGE_INFO& in) {
    const VUMOOCR_AREA_SEL& a = in.area;
    return {std::max<int>(a.left, 2) - 1, std::min<int>(a.right + 1, in.width - 2),
            std::max<int>(a.top, 2) - 1, std::min<int>(a.bottom + 1, in.height - 2)};
}

// The half-size kernel reads two pixels out, so two pixels are kept free at each border. An area
// from 100 to 199 in a 400-pixel-wide image gives 49..101.
Range halfGradRange(const HR_IMAGE_INFO& in) {
    const VUMOOCR_AREA_SEL& a = in.area;
    return {std::max(a.left / 2, 3) - 1, std::min((a.right + 1) / 2 + 1, in.halfWidth - 3),
            std::max(a.top / 2, 3) - 1, std::min((a.bottom + 1) / 2 + 1, in.halfHeight - 3)};
}

void fullGradients(HR_IMAGE_INFO& in) {
    const Range r = fullGradRange(in);
    const int s = in.grayLineBytes;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            auto p = [&](int i, int j) { return int(in.grayImage[ptrdiff_t(y + j) * s + x + i]); };
            // The weights on each side add up to 4, so the division keeps the result within
            // -255..255. It is positive where the image gets brighter to the right.
            const int gx = (p(1, -1) + 2 * p(1, 0) + p(1, 1) - p(-1, -1) - 2 * p(-1, 0) - p(-1, 1)) / 4;
            const int gy = (p(-1, 1) + 2 * p(0, 1) + p(1, 1) - p(-1, -1) - 2 * p(0, -1) - p(1, -1)) / 4;
            setSobel(in.sobelInfo[ptrdiff_t(y) * in.width + x], gx, gy);
        }
}

void halfGradients(HR_IMAGE_INFO& in) {
    const Range r = halfGradRange(in);
    const int s = halfGrayLineBytes(in);
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            auto p = [&](int i, int j) { return int(in.halfGrayImage[ptrdiff_t(y + j) * s + x + i]); };
            // Two columns on each side are summed with total weight 8, hence the divisor, which
            // gives the same range as the full-size gradient.
            const int gx = (2 * (p(1, 0) + p(2, 0) - p(-1, 0) - p(-2, 0)) + p(1, -1) + p(2, -1) + p(1, 1) +
                            p(2, 1) - p(-1, -1) - p(-2, -1) - p(-1, 1) - p(-2, 1)) /
                           8;
            const int gy = (2 * (p(0, 1) + p(0, 2) - p(0, -1) - p(0, -2)) + p(-1, 1) + p(1, 1) + p(-1, 2) +
                            p(1, 2) - p(-1, -1) - p(1, -1) - p(-1, -2) - p(1, -2)) /
                           8;
            setSobel(in.halfSobel[ptrdiff_t(y) * in.halfWidth + x], gx, gy);
        }
}

int32_t gradientOtsu(const HR_SOBEL* s, int32_t stride, const Range& r) {
    uint32_t hist[256] = {};
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            const HR_SOBEL& g = s[ptrdiff_t(y) * stride + x];
            // Counts the larger of the two parts alone, without the half of the smaller one that
            // mag includes.
            ++hist[std::min(std::max(std::abs(int(g.dx)), std::abs(int(g.dy))), 255)];
        }
    return hrOtsu(hist, 0);
}

void niblackInfo(HR_IMAGE_INFO& in) {
    const int n = in.param.nibSize;
    const int h = n / 2;
    const int k64 = k64Of(in.param.nibK);
    const int s = in.grayLineBytes;
    const VUMOOCR_AREA_SEL& a = in.area;
    // The area is widened by half a window because binarization also reads the records h pixels
    // away, and kept h from the borders so that each window fits in the image.
    const int x0 = std::max(h, a.left - h), x1 = std::min(a.right + h, in.width - h - 1);
    const int y0 = std::max(h, a.top - h), y1 = std::min(a.bottom + h, in.height - h - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Strong gradient at either scale is enough; the half-size record is found by halving
            // the coordinates.
            const bool edge =
                in.sobelInfo[ptrdiff_t(y) * in.width + x].mag > in.sobelThr ||
                uint32_t(in.halfSobel[ptrdiff_t(y / 2) * in.halfWidth + x / 2].mag) > in.halfSobelThr;
            WindowStats st{};
            if (edge && n > 0) {
                st = windowStats(in.grayImage + ptrdiff_t(y - h) * s + (x - h), s, n, n, k64);
            } else {
                const uint8_t* g = in.grayImage;
                // Away from edges five samples, the centre and four points h away, replace the
                // full n x n window to save work. With nibSize 0 all five are the same pixel, and
                // the contrast is 0.
                const int v[5] = {g[ptrdiff_t(y) * s + x], g[ptrdiff_t(y) * s + x - h],
                                  g[ptrdiff_t(y) * s + x + h], g[ptrdiff_t(y - h) * s + x],
                                  g[ptrdiff_t(y + h) * s + x]};
                int sum = 0, sq = 0;
                for (int i : v) {
                    sum += i;
                    sq += i * i;
                }
                st.mean = sum / 5;
                if (k64 != 0) {
                    st.dev = hrSqrt(sq / 5 - st.mean * st.mean);
                    st.thr = st.mean + st.dev * k64 / 64;
                } else {
                    st.dev = 0;
                    st.thr = st.mean;
                }
                ContrastSum c;
                for (int i : v)
                    c.add(i, st.thr);
                st.contrast = c.contrast();
            }
            HR_NIB_INFO& o = in.nibInfo[ptrdiff_t(y) * in.width + x];
            o.mean = uint8_t(std::clamp(st.mean, 0, 255));
            o.dev = uint8_t(std::clamp(st.dev, 0, 255));
            // A threshold outside 0..255 is stored as 255 on either side, so -3 also becomes 255,
            // while the mean and deviation are clamped.
            o.thr = uint8_t(st.thr < 0 || st.thr > 255 ? 255 : st.thr);
            o.contrast = uint8_t(std::min(st.contrast, 255));
        }
}

// Region sizes are kept to multiples of four so the gradient records stay aligned.
size_t padded(size_t n) {
    return (n + 3) & ~size_t(3);
}

} // namespace

extern "C" {

// Rounds up to a multiple of b: 10 and 4 give 12. A b of 0 returns a unchanged, and a + b - 1 must
// fit in 32 bits.
uint32_t CeilValue(uint32_t a, uint32_t b) {
    return b == 0 ? a : (a + b - 1) / b * b;
}

uint32_t FloorValue(uint32_t a, uint32_t b) {
    return b == 0 ? a : a / b * b;
}

void HrSetImageParam(HR_IMAGE_PARAM* param, int32_t dpi, int32_t area, int32_t deltaMin, double k) {
    if (!param) return;
    // Adding 1200, a quarter of the divisor, rounds up from three quarters. At 300 dpi and area 20
    // this is 61200 / 4800 = 12, so the window is 25.
    const int32_t n = (dpi * area * 10 + 1200) / 4800;
    param->dpi = dpi;
    param->nibK = k;
    // The size is odd and at least 5, so a window has a centre pixel and reaches equally far on
    // both sides.
    param->nibSize = n >= 3 ? 2 * n + 1 : 5;
    param->deltaMin = deltaMin;
}

// Every derived plane lies in workBuf, so one release covers them all. Zeroing the record also
// drops the pointers to the caller's images, and a repeated call finds nothing to free.
void HrFreeImageInfo(HR_IMAGE_INFO* info) {
    if (!info) return;
    if (info->workBuf) GR_FREE(info->workBuf);
    std::memset(info, 0, sizeof *info);
}

int32_t HrGetNiblackThreshold(const uint8_t* grey, int32_t stride, int32_t w, int32_t h, double k,
                              int32_t* thr, int32_t* contrast, int32_t* mean, int32_t* dev) {
    // On bad input the threshold and contrast are set to 0, but mean and dev are left untouched.
    // The result is 1 for success and 0 for failure, unlike the other calls here, where 0 is
    // success.
    if (thr) *thr = 0;
    if (contrast) *contrast = 0;
    if (!grey || w <= 0 || h <= 0) return 0;
    const WindowStats s = windowStats(grey, stride, w, h, k64Of(k));
    if (thr) *thr = s.thr;
    if (contrast) *contrast = s.contrast;
    if (mean) *mean = s.mean;
    if (dev) *dev = s.dev;
    return 1;
}

// Bits are only ever set, so the caller must clear the output first. Without an area the record's
// own is used. Returns 2 for missing planes and 1 if the sharpening copy cannot be allocated.
int32_t HrBinarizeOtsu_NibExt(const HR_IMAGE_INFO* info, const VUMOOCR_AREA_SEL* area, int32_t edgeThr,
                              uint8_t* out, int32_t sharpen) {
    if (!info || !info->grayImage || !info->sobelInfo || !info->nibInfo || !out) return 2;
    const VUMOOCR_AREA_SEL a = area ? *area : info->area;
    const int w = info->width, ht = info->height, s = info->grayLineBytes;
    const uint8_t* src = info->grayImage;
    uint8_t* sharp = nullptr;
    if (sharpen) {
        sharp = static_cast<uint8_t*>(GR_MALLOC(size_t(s) * ht));
        if (!sharp) return 1;
        std::memcpy(sharp, info->grayImage, size_t(s) * ht);
        const uint8_t* g = info->grayImage;
        for (int y = std::max<int>(a.top, 1); y <= std::min<int>(a.bottom, ht - 2); ++y)
            for (int x = std::max<int>(a.left, 1); x <= std::min<int>(a.right, w - 2); ++x) {
                const int t = g[ptrdiff_t(y) * s + x];
                // Neighbours are read from the original image, so sharpened pixels do not affect
                // each other. A pixel of 100 whose neighbours sum to 440 gives -40 and becomes 80.
                const int lap = 4 * t - g[ptrdiff_t(y) * s + x - 1] - g[ptrdiff_t(y) * s + x + 1] -
                                g[ptrdiff_t(y - 1) * s + x] - g[ptrdiff_t(y + 1) * s + x];
                sharp[ptrdiff_t(y) * s + x] = uint8_t(std::clamp(t + lap / 2, 0, 255));
            }
        src = sharp;
    }
    const int n = info->param.nibSize;
    const int h = n / 2;
    const int dmin = info->param.deltaMin;
    // The outermost rows and columns are skipped because the gradient test needs all eight
    // neighbours; their bits stay as passed in.
    for (int y = std::max<int>(a.top, 1); y <= std::min<int>(a.bottom, ht - 2); ++y)
        for (int x = std::max<int>(a.left, 1); x <= std::min<int>(a.right, w - 2); ++x) {
            bool flat = true;
            for (int j = -1; j <= 1 && flat; ++j)
                for (int i = -1; i <= 1; ++i)
                    if (info->sobelInfo[ptrdiff_t(y + j) * w + x + i].mag > edgeThr) {
                        flat = false;
                        break;
                    }
            int thr;
            if (flat) {
                thr = int(info->grayOtsuThr);
            } else {
                const HR_NIB_INFO& c = info->nibInfo[ptrdiff_t(y) * w + x];
                const int t0 = c.thr;
                if (n <= 0) {
                    thr = t0;
                } else {
                    // Neighbours can only raise the threshold, never lower it.
                    int b = t0;
                    const int nx[4] = {x - h, x + h, x, x};
                    const int ny[4] = {y, y, y - h, y + h};
                    for (int q = 0; q < 4; ++q) {
                        if (nx[q] < 0 || nx[q] >= w || ny[q] < 0 || ny[q] >= ht) continue;
                        const HR_NIB_INFO& o = info->nibInfo[ptrdiff_t(ny[q]) * w + nx[q]];
                        // A neighbour counts if it is smoother than this pixel and its contrast is
                        // either high or close to this one's. A threshold of 0 is ignored, which
                        // also rules out records that were never filled.
                        if (o.dev < c.dev && o.thr != 0 &&
                            (o.contrast > dmin || std::abs(int(o.contrast) - int(c.contrast)) < dmin))
                            b = std::max(b, int(o.thr));
                    }
                    // The raised value weighs three times as much: 120 here and 160 beside it give
                    // (120 + 480) / 4 = 150.
                    thr = (t0 + 3 * b) / 4;
                }
            }
            // Dark means strictly below the threshold, and the leftmost pixel is the highest bit:
            // x = 10 sets 0x20 in byte 1. Sharpening affects only this comparison, as gradients
            // and thresholds come from the original image.
            if (src[ptrdiff_t(y) * s + x] < thr)
                out[ptrdiff_t(y) * info->binLineBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    if (sharp) GR_FREE(sharp);
    return 0;
}

int32_t HrSetImageInfo(HR_IMAGE_INFO* info, int32_t width, int32_t height, int32_t /*dpi*/,
                       const VUMOOCR_AREA_SEL* area, uint8_t* colour, uint8_t* grey, uint8_t* mono,
                       const HR_IMAGE_PARAM* param) {
    if (!info || width <= 0 || height <= 0 || !colour || !grey || !mono || !param) return 2;
    if (width > 0xFFFF || height > 0xFFFF) return 2; // coordinates are 16-bit
    // Frees the block of an earlier call, so the record must be zeroed before its first use.
    HrFreeImageInfo(info);
    HR_IMAGE_INFO& in = *info;
    in.width = width;
    in.height = height;
    in.colorImage = colour;
    in.grayImage = grey;
    in.monoImage = mono;
    in.binLineBytes = (width + 7) / 8;
    // No strides are passed in, so the caller's grey and colour rows must be padded to four bytes:
    // width 101 means 104 grey and 304 colour bytes.
    in.grayLineBytes = (width + 3) & ~3;
    in.colorLineBytes = (3 * width + 3) & ~3;
    in.param = *param;
    if (area) {
        // An area reaching past the images is cut at their edges.
        in.area.left = uint16_t(std::min<int>(area->left, width - 1));
        in.area.top = uint16_t(std::min<int>(area->top, height - 1));
        in.area.right = uint16_t(std::min<int>(area->right, width - 1));
        in.area.bottom = uint16_t(std::min<int>(area->bottom, height - 1));
    } else {
        in.area = {0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    }
    // Rounding up gives an odd last column its own half-size pixel: width 101 gives 51, and pixel
    // 50 reads column 100.
    in.halfWidth = (width + 1) / 2;
    in.halfHeight = (height + 1) / 2;

    // The order must match the pointer assignments below, which step through the block by these
    // sizes.
    const size_t sizes[7] = {
        padded(size_t(in.binLineBytes) * height),
        padded(size_t(halfColorLineBytes(in)) * in.halfHeight),
        padded(size_t(halfGrayLineBytes(in)) * in.halfHeight),
        padded(sizeof(HR_NIB_INFO) * size_t(width) * height),
        padded(sizeof(HR_SOBEL) * size_t(width) * height),
        padded(sizeof(HR_SOBEL) * size_t(in.halfWidth) * in.halfHeight),
        padded(size_t(2 * in.binLineBytes) * height),
    };
    size_t total = 0;
    for (size_t z : sizes)
        total += z;
    // The size is stored in 32 bits, so a larger block is refused as a memory failure.
    if (total > 0xFFFFFFFFu) {
        std::memset(info, 0, sizeof *info);
        return 1;
    }
    in.workBuf = static_cast<uint8_t*>(GR_CALLOC(total, 1));
    if (!in.workBuf) {
        std::memset(info, 0, sizeof *info);
        return 1;
    }
    in.workSize = uint32_t(total);
    uint8_t* p = in.workBuf;
    in.binImage = p;
    p += sizes[0];
    in.halfColorImage = p;
    p += sizes[1];
    in.halfGrayImage = p;
    p += sizes[2];
    in.nibInfo = reinterpret_cast<HR_NIB_INFO*>(p);
    p += sizes[3];
    in.sobelInfo = reinterpret_cast<HR_SOBEL*>(p);
    p += sizes[4];
    in.halfSobel = reinterpret_cast<HR_SOBEL*>(p);
    p += sizes[5];
    in.lineMap = p;

    const int hcs = halfColorLineBytes(in), hgs = halfGrayLineBytes(in);
    for (int r = 0; r < in.halfHeight; ++r)
        for (int i = 0; i < in.halfWidth; ++i) {
            // Each half-size pixel is a plain copy of the even row and column, with no averaging.
            const uint8_t* c = colour + ptrdiff_t(2 * r) * in.colorLineBytes + 3 * (2 * i);
            uint8_t* hc = in.halfColorImage + ptrdiff_t(r) * hcs + 3 * i;
            hc[0] = c[0];
            hc[1] = c[1];
            hc[2] = c[2];
            in.halfGrayImage[ptrdiff_t(r) * hgs + i] = grey[ptrdiff_t(2 * r) * in.grayLineBytes + 2 * i];
        }

    uint32_t hist[256] = {};
    uint64_t count = 0;
    for (int y = in.area.top; y <= in.area.bottom; ++y)
        for (int x = in.area.left; x <= in.area.right; ++x) {
            ++hist[grey[ptrdiff_t(y) * in.grayLineBytes + x]];
            ++count;
        }
    // An area with left beyond right or top beyond bottom counts no pixels and takes the middle
    // value.
    in.grayOtsuThr = count == 0 ? 128u : uint32_t(hrOtsu(hist, count));

    fullGradients(in);
    halfGradients(in);
    in.sobelThr = gradientOtsu(in.sobelInfo, in.width, fullGradRange(in));
    in.halfSobelThr = uint32_t(gradientOtsu(in.halfSobel, in.halfWidth, halfGradRange(in)));
    niblackInfo(in);
    // Half the gradient threshold is used, lower than in niblackInfo. With 40, a full-size
    // magnitude of 30 already makes a pixel take a local threshold, though its statistics may come
    // from the five samples.
    const int32_t rc = HrBinarizeOtsu_NibExt(info, &in.area, in.sobelThr / 2, in.binImage, 0);
    if (rc != 0) HrFreeImageInfo(info);
    return rc;
}

// Reads the same bit order that binarization writes: x = 10 is bit 5 of byte 1. There is no range
// check, so x and y must lie inside the image.
int32_t HrBit_check(const uint8_t* bits, uint32_t x, uint32_t y, uint32_t bytesPerRow) {
    return (bits[size_t(y) * bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
}

} // extern "C"
