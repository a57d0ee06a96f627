/*
 * Scales interleaved 8-bit images with integer weights. ResizeImage shapes the destination, picks
 * a kernel by method and hands it both blocks. The kernel builds one table per axis with the
 * source indices, and for the blending methods the weights, of each destination column or row.
 * Indices are clamped in those tables, so the pixel loops need no bounds checks. Source rows are
 * read while output is written, so the two blocks must not overlap.
 */
#include "Resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace murn {

namespace {

// An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -3.5 gives -4.
double RoundHalfEven(double v) {
    double i = 0;
    const double f = std::modf(v, &i);
    if (std::fabs(f) == 0.5 && std::fmod(i, 2.0) == 0) return i;
    return float(v) >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

// Rounds, then steps down one if that went up: 2.7 goes to 3 and returns 2, -0.25 goes to 0 and
// returns -1.
double FloorOf(double v) {
    const double r = RoundHalfEven(v);
    return float(v - r) < 0 ? r - 1 : r;
}

// A weight with 11 fractional bits.
int Weight(double w) {
    return int16_t(std::clamp(RoundHalfEven(w * 2048), -32768.0, 32767.0));
}

// The centre-aligned source position of destination index d: its integer part and fraction.
struct Position {
    int n;
    float t;
};
// Doubling two pixels (scale 0.5) puts index 0 at -0.25, so n is -1 and t 0.75: n can lie outside
// the image and callers must clamp it.
Position SourcePosition(int d, double scale) {
    const float f = float((d + 0.5) * scale - 0.5);
    const int n = int(FloorOf(f));
    return {n, f - float(n)};
}

struct LinearTap {
    int i0, i1;
    int w0, w1;
};

std::vector<LinearTap> LinearTaps(int source, int destination) {
    std::vector<LinearTap> taps(static_cast<size_t>(destination));
    const double s = double(source) / double(destination);
    for (int d = 0; d < destination; ++d) {
        const Position p = SourcePosition(d, s);
        // Past an edge both indices clamp to one pixel, so the weights only split its value.
        // Rounding halves to even keeps w0 + w1 at 2048 when both fall on a half.
        taps[size_t(d)] = {std::clamp(p.n, 0, source - 1), std::clamp(p.n + 1, 0, source - 1),
                           Weight(1.0 - p.t), Weight(p.t)};
    }
    return taps;
}

std::vector<int> NearestTaps(int source, int destination) {
    std::vector<int> taps(static_cast<size_t>(destination));
    // Dividing twice can differ from source / destination in the last bit, which FloorOf may turn
    // into another pixel.
    const double r = 1.0 / (double(destination) / double(source));
    for (int d = 0; d < destination; ++d)
        taps[size_t(d)] = std::clamp(int(FloorOf(d * r)), 0, source - 1);
    return taps;
}

struct CubicTap {
    int i[4];
    int w[4];
};

void CubicWeights(float t, int* w) {
    const float x = t + 1, u = 1 - t;
    const float k0 = ((-0.75f * x + 3.75f) * x - 6.0f) * x + 3.0f;
    const float k1 = (1.25f * t - 2.25f) * t * t + 1;
    const float k2 = (1.25f * u - 2.25f) * u * u + 1;
    // The remainder makes the floats sum to 1. At t = 0.5 the stored weights are -192, 1216, 1216,
    // -192; at t = 0 only w[1] is non-zero.
    const float k3 = 1 - k0 - k1 - k2;
    w[0] = Weight(k0), w[1] = Weight(k1), w[2] = Weight(k2), w[3] = Weight(k3);
}

// Columns collapse to the edge pixel at and beyond both edges; rows keep their fraction.
std::vector<CubicTap> CubicTaps(int source, int destination, bool columns) {
    std::vector<CubicTap> taps(static_cast<size_t>(destination));
    const double s = double(source) / double(destination);
    const int last = source - 1;
    for (int d = 0; d < destination; ++d) {
        const Position p = SourcePosition(d, s);
        CubicTap& tap = taps[size_t(d)];
        float t = p.t;
        if (columns) {
            const int m = std::clamp(p.n, 0, last);
            // With t at 0 the whole weight falls on tap 1, so the column takes pixel m unblended.
            if (!(p.n >= 0 && p.n < last)) t = 0;
            tap.i[0] = std::clamp(m - 1, 0, last), tap.i[1] = m, tap.i[2] = std::min(m + 1, last),
            tap.i[3] = std::min(m + 2, last);
        } else {
            for (int k = 0; k < 4; ++k)
                tap.i[k] = std::clamp(p.n - 1 + k, 0, last);
        }
        CubicWeights(t, tap.w);
    }
    return taps;
}

} // namespace

void ResizeImageBilinear(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                         int dstWidth, int dstHeight, int dstStep, int channels) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    const auto xs = LinearTaps(srcWidth, dstWidth), ys = LinearTaps(srcHeight, dstHeight);
    for (int y = 0; y < dstHeight; ++y) {
        const LinearTap& ty = ys[size_t(y)];
        const uint8_t* r0 = src + size_t(ty.i0) * size_t(srcStep);
        const uint8_t* r1 = src + size_t(ty.i1) * size_t(srcStep);
        uint8_t* out = dst + size_t(y) * size_t(dstStep);
        for (int x = 0; x < dstWidth; ++x) {
            const LinearTap& tx = xs[size_t(x)];
            for (int k = 0; k < channels; ++k) {
                // The shifts 4, 16 and 2 remove the 22 fractional bits of both weights. A flat 255
                // on one row gives 522240 >> 4 = 32640, then 1020, then 1022 >> 2 = 255. Each row
                // product is cut separately, so merging the shifts changes results.
                const int h0 = (tx.w0 * r0[tx.i0 * channels + k] + tx.w1 * r0[tx.i1 * channels + k]) >> 4;
                const int h1 = (tx.w0 * r1[tx.i0 * channels + k] + tx.w1 * r1[tx.i1 * channels + k]) >> 4;
                const int v = (((ty.w0 * h0) >> 16) + ((ty.w1 * h1) >> 16) + 2) >> 2;
                out[x * channels + k] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    }
}

void ResizeImageNearest(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                        int dstWidth, int dstHeight, int dstStep, int channels) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    const auto xs = NearestTaps(srcWidth, dstWidth), ys = NearestTaps(srcHeight, dstHeight);
    for (int y = 0; y < dstHeight; ++y) {
        const uint8_t* row = src + size_t(ys[size_t(y)]) * size_t(srcStep);
        uint8_t* out = dst + size_t(y) * size_t(dstStep);
        for (int x = 0; x < dstWidth; ++x)
            std::memcpy(out + x * channels, row + xs[size_t(x)] * channels, size_t(channels));
    }
}

void ResizeImageBicubic(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                        int dstWidth, int dstHeight, int dstStep, int channels) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    const auto xs = CubicTaps(srcWidth, dstWidth, true), ys = CubicTaps(srcHeight, dstHeight, false);
    for (int y = 0; y < dstHeight; ++y) {
        const CubicTap& ty = ys[size_t(y)];
        uint8_t* out = dst + size_t(y) * size_t(dstStep);
        for (int x = 0; x < dstWidth; ++x) {
            const CubicTap& tx = xs[size_t(x)];
            for (int k = 0; k < channels; ++k) {
                int sum = 0;
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* row = src + size_t(ty.i[j]) * size_t(srcStep);
                    for (int i = 0; i < 4; ++i)
                        sum += tx.w[i] * ty.w[j] * row[tx.i[i] * channels + k];
                }
                // Adding 1 << 21 rounds to nearest, and the clamp catches overshoot from negative
                // weights. Absolute weights reach 2816 per axis, and 2816 * 2816 * 255 is about
                // 2.02 billion, just inside a 32-bit int.
                out[x * channels + k] = uint8_t(std::clamp((sum + (1 << 21)) >> 22, 0, 255));
            }
        }
    }
}

void ResizeImage(const CMat<uint8_t>& src, CMat<uint8_t>* dst, const CSize<int>& size, ResizeMethod method) {
    // Resize takes rows first, and must run before the kernel reads the data pointer and step from
    // dst.
    dst->Resize(size.height, size.width, src.channels);
    using Kernel = void (*)(const uint8_t*, int, int, int, uint8_t*, int, int, int, int);
    Kernel kernel = nullptr;
    switch (method) {
    case Bilinear:
        kernel = ResizeImageBilinear;
        break;
    case Nearest:
        kernel = ResizeImageNearest;
        break;
    case Bicubic:
        kernel = ResizeImageBicubic;
        break;
    }
    if (kernel)
        kernel(src.data, src.cols, src.rows, src.step, dst->data, dst->cols, dst->rows, dst->step,
               src.channels);
}

} // namespace murn
