// Bilinear affine warp of pages without coordinate maps. The arithmetic is OpenCV's fixed-point one:
// source positions in 1/1024 pixel rounded to 1/32, weights (32 - f) and f per axis, a constant border
// blended in where a neighbour lies outside. Runs of output pixels (eight grey, four colour) whose
// sources lie in two neighbouring source rows and within one 16-byte load are taken with byte shuffles;
// the others one by one.
#include "PageWarp.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QV_PAGEWARP_SHUFFLE 1
#endif

namespace Tools {

namespace {

constexpr int kPositionBits = 10; // the first rounding of source positions, 1/1024 pixel
constexpr int kFractionBits = 5;  // the interpolation's, 1/32 pixel
constexpr int kShift = kPositionBits - kFractionBits;
constexpr int kHalfStep = (1 << kShift) / 2;
// The largest turn the shuffles take: the sources of eight neighbouring output pixels then span at
// most two source rows.
constexpr double kMaxSine = 1.0 / 7.0;

struct Warp {
    const uint8_t* src;
    size_t step;
    int width, height, channels;
    uint8_t* dst;
    size_t dstStep;
    int dstWidth;
    const int* across; // per output column: the source position's change, 1/1024 pixel
    const int* down;
    double m[6]; // the inverse map: output (x, y) to source
    uint8_t fill[3];
};

inline int Short(int v) {
    return std::clamp(v, -32768, 32767);
}

// One output pixel from its source position in 1/32 pixel.
template <int cn> inline void PixelAt(const Warp& w, int x32, int y32, uint8_t* out) {
    const int sx = Short(x32 >> kFractionBits), sy = Short(y32 >> kFractionBits);
    const int fx = x32 & 31, fy = y32 & 31;
    const int w0 = (32 - fx) * (32 - fy), w1 = fx * (32 - fy), w2 = (32 - fx) * fy, w3 = fx * fy;
    if (unsigned(sx) < unsigned(w.width - 1) && unsigned(sy) < unsigned(w.height - 1)) {
        const uint8_t* p = w.src + size_t(sy) * w.step + size_t(sx) * cn;
        for (int c = 0; c < cn; ++c)
            out[c] = uint8_t(
                (p[c] * w0 + p[cn + c] * w1 + p[w.step + c] * w2 + p[w.step + cn + c] * w3 + 512) >> 10);
        return;
    }
    if (sx >= w.width || sx + 1 < 0 || sy >= w.height || sy + 1 < 0) {
        for (int c = 0; c < cn; ++c)
            out[c] = w.fill[c];
        return;
    }
    auto at = [&](int x, int y, int c) -> int {
        return x >= 0 && x < w.width && y >= 0 && y < w.height
                   ? w.src[size_t(y) * w.step + size_t(x) * cn + c]
                   : w.fill[c];
    };
    for (int c = 0; c < cn; ++c)
        out[c] = uint8_t((at(sx, sy, c) * w0 + at(sx + 1, sy, c) * w1 + at(sx, sy + 1, c) * w2 +
                          at(sx + 1, sy + 1, c) * w3 + 512) >>
                         10);
}

// The row's source position at column 0, in 1/1024 pixel with the half step of the second rounding.
inline void RowStart(const Warp& w, int y, int* x0, int* y0) {
    *x0 = int(std::lrint((w.m[1] * y + w.m[2]) * (1 << kPositionBits))) + kHalfStep;
    *y0 = int(std::lrint((w.m[4] * y + w.m[5]) * (1 << kPositionBits))) + kHalfStep;
}

template <int cn> void PixelsOneByOne(const Warp& w, int x0, int y0, uint8_t* row, int from, int to) {
    for (int x = from; x < to; ++x)
        PixelAt<cn>(w, (x0 + w.across[x]) >> kShift, (y0 + w.down[x]) >> kShift, row + size_t(x) * cn);
}

// A run of `n` output pixels from column x: the first source row and whether the run reaches the
// next one, when the shuffles take it (its first column in *left).
struct Run {
    int left, top;
    bool twoRows;
};

inline bool ShuffleRun(const Warp& w, int x0, int y0, int x, int n, int maxSpan, int loadPixels, Run* run) {
    const int sxa = ((x0 + w.across[x]) >> kShift) >> kFractionBits;
    const int sxb = ((x0 + w.across[x + n - 1]) >> kShift) >> kFractionBits;
    const int sya = ((y0 + w.down[x]) >> kShift) >> kFractionBits;
    const int syb = ((y0 + w.down[x + n - 1]) >> kShift) >> kFractionBits;
    // The map is monotonic along a row (rightward across the source, the turn being small): the ends
    // bound the run.
    const int top = std::min(sya, syb), rows = std::abs(syb - sya);
    if (sxa < 0 || sxb - sxa > maxSpan || sxa + loadPixels > w.width || top < 0 || rows > 1 ||
        top + rows > w.height - 2)
        return false;
    *run = {sxa, top, rows == 1};
    return true;
}

#if defined(QV_PAGEWARP_SHUFFLE)
#define QV_SHUFFLES __attribute__((target("ssse3")))

QV_SHUFFLES inline __m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

QV_SHUFFLES inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Columns `from` to `to` of output row y, whose source position at column 0 is (x0, y0).
QV_SHUFFLES void RowGrey(const Warp& w, int y, int x0, int y0, int from, int to) {
    uint8_t* row = w.dst + size_t(y) * w.dstStep;
    const __m128i vx0 = _mm_set1_epi32(x0), vy0 = _mm_set1_epi32(y0);
    const __m128i low5 = _mm_set1_epi32(31), full = _mm_set1_epi16(32), zero = _mm_setzero_si128();
    const __m128i pair = _mm_set1_epi16(257), next = _mm_set1_epi16(256), round = _mm_set1_epi32(512);
    int x = from;
    for (; x + 8 <= to; x += 8) {
        Run run;
        if (!ShuffleRun(w, x0, y0, x, 8, 14, 16, &run)) {
            PixelsOneByOne<1>(w, x0, y0, row, x, x + 8);
            continue;
        }
        const __m128i X0 = _mm_srai_epi32(_mm_add_epi32(Load(w.across + x), vx0), kShift);
        const __m128i X1 = _mm_srai_epi32(_mm_add_epi32(Load(w.across + x + 4), vx0), kShift);
        const __m128i Y0 = _mm_srai_epi32(_mm_add_epi32(Load(w.down + x), vy0), kShift);
        const __m128i Y1 = _mm_srai_epi32(_mm_add_epi32(Load(w.down + x + 4), vy0), kShift);
        const __m128i sx =
            _mm_packs_epi32(_mm_srai_epi32(X0, kFractionBits), _mm_srai_epi32(X1, kFractionBits));
        const __m128i sy =
            _mm_packs_epi32(_mm_srai_epi32(Y0, kFractionBits), _mm_srai_epi32(Y1, kFractionBits));
        const __m128i fx = _mm_packs_epi32(_mm_and_si128(X0, low5), _mm_and_si128(X1, low5));
        const __m128i fy = _mm_packs_epi32(_mm_and_si128(Y0, low5), _mm_and_si128(Y1, low5));
        // Each pixel's left and right neighbour, as the two bytes of its 16-bit lane.
        const __m128i offset = _mm_sub_epi16(sx, _mm_set1_epi16(int16_t(run.left)));
        const __m128i pick = _mm_add_epi16(_mm_mullo_epi16(offset, pair), next);
        const uint8_t* base = w.src + size_t(run.top) * w.step + size_t(run.left);
        const __m128i r0 = _mm_shuffle_epi8(Load(base), pick),
                      r1 = _mm_shuffle_epi8(Load(base + w.step), pick);
        __m128i upper = r0, lower = r1;
        if (run.twoRows) {
            const __m128i r2 = _mm_shuffle_epi8(Load(base + 2 * w.step), pick);
            const __m128i second = _mm_cmpgt_epi16(sy, _mm_set1_epi16(int16_t(run.top)));
            upper = Select(second, r1, r0);
            lower = Select(second, r2, r1);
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
    PixelsOneByOne<1>(w, x0, y0, row, x, to);
}

// Colour: four pixels a run, the three channels' left and right neighbours as 16-bit pairs in the order
// of the output bytes (pixel 0 channels 0-2, pixel 1 ...), twelve pairs in three vectors.
QV_SHUFFLES void RowColour(const Warp& w, int y, int x0, int y0, int from, int to) {
    uint8_t* row = w.dst + size_t(y) * w.dstStep;
    const __m128i vx0 = _mm_set1_epi32(x0), vy0 = _mm_set1_epi32(y0);
    const __m128i low5 = _mm_set1_epi32(31), full = _mm_set1_epi16(32), zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(512);
    // Output byte j of the first and second shuffle: which pixel, and which byte of its two neighbours.
    const __m128i pixelA = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2);
    const __m128i byteA = _mm_setr_epi8(0, 3, 1, 4, 2, 5, 0, 3, 1, 4, 2, 5, 0, 3, 1, 4);
    const __m128i pixelB = _mm_setr_epi8(2, 2, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0);
    const char none = char(0x80);
    const __m128i byteB =
        _mm_setr_epi8(2, 5, 0, 3, 1, 4, 2, 5, none, none, none, none, none, none, none, none);
    // The same pixel choice for a mask held in 32-bit lanes.
    const __m128i maskA = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8);
    const __m128i maskB = _mm_setr_epi8(8, 8, 12, 12, 12, 12, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0);
    int x = from;
    for (; x + 4 <= to; x += 4) {
        Run run;
        // Five source pixels in one 16-byte load; six must lie in the row for the load to stay in it.
        if (!ShuffleRun(w, x0, y0, x, 4, 3, 6, &run)) {
            PixelsOneByOne<3>(w, x0, y0, row, x, x + 4);
            continue;
        }
        const __m128i X = _mm_srai_epi32(_mm_add_epi32(Load(w.across + x), vx0), kShift);
        const __m128i Y = _mm_srai_epi32(_mm_add_epi32(Load(w.down + x), vy0), kShift);
        const __m128i sx = _mm_srai_epi32(X, kFractionBits), sy = _mm_srai_epi32(Y, kFractionBits);
        const __m128i d = _mm_sub_epi32(sx, _mm_set1_epi32(run.left));
        const __m128i d3 = _mm_add_epi32(d, _mm_add_epi32(d, d));
        const __m128i bytes3 = _mm_packus_epi16(_mm_packs_epi32(d3, d3), zero); // pixel i's byte at i
        const __m128i pickA = _mm_add_epi8(_mm_shuffle_epi8(bytes3, pixelA), byteA);
        const __m128i pickB = _mm_or_si128(_mm_add_epi8(_mm_shuffle_epi8(bytes3, pixelB), byteB),
                                           _mm_and_si128(byteB, _mm_set1_epi8(none)));
        const uint8_t* base = w.src + size_t(run.top) * w.step + size_t(run.left) * 3;
        const __m128i r0 = Load(base), r1 = Load(base + w.step);
        __m128i upperA = _mm_shuffle_epi8(r0, pickA), upperB = _mm_shuffle_epi8(r0, pickB);
        __m128i lowerA = _mm_shuffle_epi8(r1, pickA), lowerB = _mm_shuffle_epi8(r1, pickB);
        if (run.twoRows) {
            const __m128i r2 = Load(base + 2 * w.step);
            const __m128i second = _mm_cmpgt_epi32(sy, _mm_set1_epi32(run.top));
            const __m128i secondA = _mm_shuffle_epi8(second, maskA),
                          secondB = _mm_shuffle_epi8(second, maskB);
            upperA = Select(secondA, lowerA, upperA);
            upperB = Select(secondB, lowerB, upperB);
            lowerA = Select(secondA, _mm_shuffle_epi8(r2, pickA), lowerA);
            lowerB = Select(secondB, _mm_shuffle_epi8(r2, pickB), lowerB);
        }
        const __m128i fx = _mm_packs_epi32(_mm_and_si128(X, low5), zero);
        const __m128i fy = _mm_packs_epi32(_mm_and_si128(Y, low5), zero);
        const __m128i ax = _mm_sub_epi16(full, fx), ay = _mm_sub_epi16(full, fy);
        // Per pixel, the (left, right) weights of the upper and of the lower row as one 32-bit lane.
        const __m128i wu = _mm_unpacklo_epi16(_mm_mullo_epi16(ax, ay), _mm_mullo_epi16(fx, ay));
        const __m128i wl = _mm_unpacklo_epi16(_mm_mullo_epi16(ax, fy), _mm_mullo_epi16(fx, fy));
        auto sum = [&](__m128i upper, __m128i lower, int lanes) {
            __m128i u, l;
            switch (lanes) {
            case 0: // pixels 0, 0, 0, 1
                u = _mm_shuffle_epi32(wu, _MM_SHUFFLE(1, 0, 0, 0)),
                l = _mm_shuffle_epi32(wl, _MM_SHUFFLE(1, 0, 0, 0));
                break;
            case 1: // 1, 1, 2, 2
                u = _mm_shuffle_epi32(wu, _MM_SHUFFLE(2, 2, 1, 1)),
                l = _mm_shuffle_epi32(wl, _MM_SHUFFLE(2, 2, 1, 1));
                break;
            default: // 2, 3, 3, 3
                u = _mm_shuffle_epi32(wu, _MM_SHUFFLE(3, 3, 3, 2)),
                l = _mm_shuffle_epi32(wl, _MM_SHUFFLE(3, 3, 3, 2));
                break;
            }
            const __m128i s = _mm_add_epi32(_mm_madd_epi16(upper, u), _mm_madd_epi16(lower, l));
            return _mm_srai_epi32(_mm_add_epi32(s, round), 10);
        };
        const __m128i s0 = sum(_mm_unpacklo_epi8(upperA, zero), _mm_unpacklo_epi8(lowerA, zero), 0);
        const __m128i s1 = sum(_mm_unpackhi_epi8(upperA, zero), _mm_unpackhi_epi8(lowerA, zero), 1);
        const __m128i s2 = sum(_mm_unpacklo_epi8(upperB, zero), _mm_unpacklo_epi8(lowerB, zero), 2);
        const __m128i out = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, zero));
        uint8_t* to = row + size_t(x) * 3;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), out);
        const int tail = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
        std::memcpy(to + 8, &tail, 4);
    }
    PixelsOneByOne<3>(w, x0, y0, row, x, to);
}

bool HasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

bool WarpPageLinear(const cv::Mat& src, cv::Mat& dst, const double forward[6], const cv::Scalar& fill) {
#if !defined(QV_PAGEWARP_SHUFFLE)
    (void)src, (void)dst, (void)forward, (void)fill;
    return false;
#else
    const int type = src.type();
    if (!HasShuffles() || (type != CV_8UC1 && type != CV_8UC3) || dst.type() != type || src.empty() ||
        dst.empty())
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

    std::vector<int> across(size_t(dst.cols)), down(size_t(dst.cols));
    for (int x = 0; x < dst.cols; ++x) {
        across[size_t(x)] = int(std::lrint(m[0] * x * (1 << kPositionBits)));
        down[size_t(x)] = int(std::lrint(m[3] * x * (1 << kPositionBits)));
    }
    w.src = src.ptr<uint8_t>();
    w.step = src.step[0];
    w.width = src.cols;
    w.height = src.rows;
    w.channels = src.channels();
    w.dst = dst.ptr<uint8_t>();
    w.dstStep = dst.step[0];
    w.dstWidth = dst.cols;
    w.across = across.data();
    w.down = down.data();
    for (int c = 0; c < 3; ++c)
        w.fill[c] = cv::saturate_cast<uint8_t>(fill[c]);
    // Grey pages in tiles of 64 rows by 512 columns, so that the source rows a tile reads stay in the
    // cache (a turned output row crosses many source rows); colour pages, three times the bytes a
    // pixel, row by row, which keeps the source's reads in long runs.
    const bool grey = w.channels == 1;
    const int tileColumns = grey ? 512 : w.dstWidth;
    // On the calling thread: the image server turns several pages at once on its workers, and the
    // checker cannot see the hand-over of a thread pool's rows.
    constexpr int kTileRows = 64;
    int x0[kTileRows], y0[kTileRows];
    for (int top = 0; top < dst.rows; top += kTileRows) {
        const int rows = std::min(kTileRows, dst.rows - top);
        for (int i = 0; i < rows; ++i)
            RowStart(w, top + i, &x0[i], &y0[i]);
        for (int from = 0; from < w.dstWidth; from += tileColumns) {
            const int to = std::min(w.dstWidth, from + tileColumns);
            for (int i = 0; i < rows; ++i)
                grey ? RowGrey(w, top + i, x0[i], y0[i], from, to)
                     : RowColour(w, top + i, x0[i], y0[i], from, to);
        }
    }
    return true;
#endif
}

} // namespace Tools
