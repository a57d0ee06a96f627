// Bilinear affine warp of grey pages without coordinate maps. The arithmetic is OpenCV's fixed-point
// one: source positions in 1/1024 pixel rounded to 1/32, weights (32 - f) and f per axis, a constant
// border blended in where a neighbour lies outside. Eight output pixels whose sources lie in at most two
// neighbouring source rows and 16 neighbouring columns are taken with byte shuffles; the others one by
// one.
#include "GreyWarp.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QV_GREYWARP_SHUFFLE 1
#endif

namespace Tools {

namespace {

constexpr int kPositionBits = 10; // the first rounding of source positions, 1/1024 pixel
constexpr int kFractionBits = 5;  // the interpolation's, 1/32 pixel
constexpr int kHalfStep = (1 << kPositionBits) / (1 << kFractionBits) / 2;
// The largest turn the shuffles take: the sources of eight neighbouring output pixels then span at
// most two source rows.
constexpr double kMaxSine = 1.0 / 7.0;

struct Warp {
    const uint8_t* src;
    size_t step;
    int width, height;
    uint8_t* dst;
    size_t dstStep;
    int dstWidth;
    const int* across; // per output column: the source position's change, 1/1024 pixel
    const int* down;
    double m[6]; // the inverse map: output (x, y) to source
    uint8_t fill;
};

inline int Short(int v) {
    return std::clamp(v, -32768, 32767);
}

// One output pixel from its source position in 1/32 pixel.
inline uint8_t PixelAt(const Warp& w, int x32, int y32) {
    const int sx = Short(x32 >> kFractionBits), sy = Short(y32 >> kFractionBits);
    const int fx = x32 & 31, fy = y32 & 31;
    int v0, v1, v2, v3;
    if (unsigned(sx) < unsigned(w.width - 1) && unsigned(sy) < unsigned(w.height - 1)) {
        const uint8_t* p = w.src + size_t(sy) * w.step + size_t(sx);
        v0 = p[0], v1 = p[1], v2 = p[w.step], v3 = p[w.step + 1];
    } else {
        if (sx >= w.width || sx + 1 < 0 || sy >= w.height || sy + 1 < 0) return w.fill;
        auto at = [&](int x, int y) -> int {
            return x >= 0 && x < w.width && y >= 0 && y < w.height ? w.src[size_t(y) * w.step + size_t(x)]
                                                                   : w.fill;
        };
        v0 = at(sx, sy), v1 = at(sx + 1, sy), v2 = at(sx, sy + 1), v3 = at(sx + 1, sy + 1);
    }
    const int sum = v0 * (32 - fx) * (32 - fy) + v1 * fx * (32 - fy) + v2 * (32 - fx) * fy + v3 * fx * fy;
    return uint8_t((sum + 512) >> 10);
}

// The row's source position at column 0, in 1/1024 pixel with the half step of the second rounding.
inline void RowStart(const Warp& w, int y, int* x0, int* y0) {
    *x0 = int(std::lrint((w.m[1] * y + w.m[2]) * (1 << kPositionBits))) + kHalfStep;
    *y0 = int(std::lrint((w.m[4] * y + w.m[5]) * (1 << kPositionBits))) + kHalfStep;
}

inline void PixelsOneByOne(const Warp& w, int x0, int y0, uint8_t* row, int from, int to) {
    for (int x = from; x < to; ++x)
        row[x] = PixelAt(w, (x0 + w.across[x]) >> (kPositionBits - kFractionBits),
                         (y0 + w.down[x]) >> (kPositionBits - kFractionBits));
}

#if defined(QV_GREYWARP_SHUFFLE)
__attribute__((target("ssse3"))) void RowShuffled(const Warp& w, int y) {
    constexpr int shift = kPositionBits - kFractionBits;
    int x0, y0;
    RowStart(w, y, &x0, &y0);
    uint8_t* row = w.dst + size_t(y) * w.dstStep;
    const __m128i vx0 = _mm_set1_epi32(x0), vy0 = _mm_set1_epi32(y0);
    const __m128i low5 = _mm_set1_epi32(31), full = _mm_set1_epi16(32), zero = _mm_setzero_si128();
    const __m128i pair = _mm_set1_epi16(257), next = _mm_set1_epi16(256), round = _mm_set1_epi32(512);
    int x = 0;
    for (; x + 8 <= w.dstWidth; x += 8) {
        // The sources of the first and the last pixel bound the others': the map is monotonic along a row
        // (rightward across the source, since the turn is small).
        const int xa = (x0 + w.across[x]) >> shift, xb = (x0 + w.across[x + 7]) >> shift;
        const int ya = (y0 + w.down[x]) >> shift, yb = (y0 + w.down[x + 7]) >> shift;
        const int sxa = xa >> kFractionBits, sxb = xb >> kFractionBits;
        const int sya = ya >> kFractionBits, syb = yb >> kFractionBits;
        const int top = std::min(sya, syb), rows = std::abs(syb - sya);
        if (sxa < 0 || sxb - sxa > 14 || sxa + 16 > w.width || top < 0 || rows > 1 ||
            top + rows > w.height - 2) {
            PixelsOneByOne(w, x0, y0, row, x, x + 8);
            continue;
        }
        const __m128i X0 = _mm_srai_epi32(
                          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.across + x)), vx0),
                          shift),
                      X1 = _mm_srai_epi32(
                          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.across + x + 4)),
                                        vx0),
                          shift);
        const __m128i Y0 = _mm_srai_epi32(
                          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.down + x)), vy0),
                          shift),
                      Y1 = _mm_srai_epi32(
                          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.down + x + 4)),
                                        vy0),
                          shift);
        const __m128i sx =
            _mm_packs_epi32(_mm_srai_epi32(X0, kFractionBits), _mm_srai_epi32(X1, kFractionBits));
        const __m128i sy =
            _mm_packs_epi32(_mm_srai_epi32(Y0, kFractionBits), _mm_srai_epi32(Y1, kFractionBits));
        const __m128i fx = _mm_packs_epi32(_mm_and_si128(X0, low5), _mm_and_si128(X1, low5));
        const __m128i fy = _mm_packs_epi32(_mm_and_si128(Y0, low5), _mm_and_si128(Y1, low5));
        // Each pixel's left and right neighbour, as two bytes of its 16-bit lane.
        const __m128i offset = _mm_sub_epi16(sx, _mm_set1_epi16(int16_t(sxa)));
        const __m128i pick = _mm_add_epi16(_mm_mullo_epi16(offset, pair), next);
        const uint8_t* base = w.src + size_t(top) * w.step + size_t(sxa);
        const __m128i r0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base)), pick);
        const __m128i r1 =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + w.step)), pick);
        __m128i upper = r0, lower = r1;
        if (rows == 1) {
            const __m128i r2 =
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 2 * w.step)), pick);
            const __m128i second = _mm_cmpgt_epi16(sy, _mm_set1_epi16(int16_t(top)));
            upper = _mm_or_si128(_mm_and_si128(second, r1), _mm_andnot_si128(second, r0));
            lower = _mm_or_si128(_mm_and_si128(second, r2), _mm_andnot_si128(second, r1));
        }
        const __m128i ax = _mm_sub_epi16(full, fx), ay = _mm_sub_epi16(full, fy);
        const __m128i wul = _mm_mullo_epi16(ax, ay), wur = _mm_mullo_epi16(fx, ay);
        const __m128i wll = _mm_mullo_epi16(ax, fy), wlr = _mm_mullo_epi16(fx, fy);
        __m128i s0 =
            _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi16(wul, wur)),
                          _mm_madd_epi16(_mm_unpacklo_epi8(lower, zero), _mm_unpacklo_epi16(wll, wlr)));
        __m128i s1 =
            _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi16(wul, wur)),
                          _mm_madd_epi16(_mm_unpackhi_epi8(lower, zero), _mm_unpackhi_epi16(wll, wlr)));
        s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), 10);
        s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), 10);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x),
                         _mm_packus_epi16(_mm_packs_epi32(s0, s1), zero));
    }
    PixelsOneByOne(w, x0, y0, row, x, w.dstWidth);
}

bool HasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

bool WarpGreyLinear(const cv::Mat& src, cv::Mat& dst, const double forward[6], uint8_t fill) {
#if !defined(QV_GREYWARP_SHUFFLE)
    return false;
#else
    if (!HasShuffles() || src.type() != CV_8UC1 || dst.type() != CV_8UC1 || src.empty() || dst.empty())
        return false;
    constexpr int kLimit = 32767;
    if (src.cols >= kLimit || src.rows >= kLimit || dst.cols >= kLimit || dst.rows >= kLimit) return false;
    Warp w;
    // The inverse, computed as OpenCV computes it.
    double* m = w.m;
    std::copy(forward, forward + 6, m);
    double d = m[0] * m[4] - m[1] * m[3];
    d = d != 0 ? 1. / d : 0;
    const double a11 = m[4] * d, a22 = m[0] * d;
    m[0] = a11;
    m[1] *= -d;
    m[3] *= -d;
    m[4] = a22;
    const double b1 = -m[0] * m[2] - m[1] * m[5], b2 = -m[3] * m[2] - m[4] * m[5];
    m[2] = b1;
    m[5] = b2;
    // Rightward across the source along an output row, a small turn without scaling, and positions
    // that stay far inside the range of int.
    const bool small = m[0] > 0.9 && m[0] < 1.1 && std::fabs(m[3]) <= kMaxSine;
    const bool bounded = std::fabs(m[1]) < 1.1 && std::fabs(m[4]) < 1.1 && std::fabs(m[2]) < (1 << 19) &&
                         std::fabs(m[5]) < (1 << 19);
    if (!small || !bounded) return false;

    std::vector<int> across(size_t(dst.cols) + 1), down(size_t(dst.cols) + 1);
    for (int x = 0; x < dst.cols; ++x) {
        across[size_t(x)] = int(std::lrint(m[0] * x * (1 << kPositionBits)));
        down[size_t(x)] = int(std::lrint(m[3] * x * (1 << kPositionBits)));
    }
    w.src = src.ptr<uint8_t>();
    w.step = src.step[0];
    w.width = src.cols;
    w.height = src.rows;
    w.dst = dst.ptr<uint8_t>();
    w.dstStep = dst.step[0];
    w.dstWidth = dst.cols;
    w.across = across.data();
    w.down = down.data();
    w.fill = fill;
    cv::parallel_for_(
        cv::Range(0, dst.rows),
        [&](const cv::Range& r) {
            for (int y = r.start; y < r.end; ++y)
                RowShuffled(w, y);
        },
        double(dst.total()) / double(1 << 16));
    return true;
#endif
}

} // namespace Tools
