/*
 * Whitens the thin dark line that a page edge leaves on a 1-bit side. eraseShadow turns the image
 * so that the page lies above the edge, runs the search on that band, then turns it back and
 * copies it over the caller's pixels. The search reduces the rows around lineRow to one dark run
 * per column, joins neighbouring columns into segments and has judgeShadow clear isShadow on the
 * unlikely ones. The band's m_xres must be set first, because the millimetre distances come from
 * it.
 */
#include "UniteShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace qvfw::crop {

namespace {

constexpr int32_t kBadArgument = -1001;
constexpr int32_t kNoMemory = -1002;

// Millimetre lengths as pixel counts, rounded to nearest; p is pixels per millimetre. At 300 dpi p
// is 11.81, so e3 = 35, e6 = 71, e10 = 118 and e32 = 378.
struct Distances {
    double p;
    int32_t e3, e6, e10, e32;
    explicit Distances(long xReso)
        : p(double(xReso) / 25.4), e3(int32_t(3 * p + 0.5)), e6(int32_t(6 * p + 0.5)),
          e10(int32_t(10 * p + 0.5)), e32(int32_t(32 * p + 0.5)) {}
};

// The first dark run met going up a column from row `from` to row `last` (from >= last).
OneColShadow RunUp(const CABitmap& band, int32_t x, int32_t from, int32_t last) {
    for (int32_t y = from; y >= last; --y) {
        if (!band.getBit(x, y)) continue;
        int32_t top = y;
        while (top - 1 >= last && band.getBit(x, top - 1))
            --top;
        return OneColShadow{top, y, y - top + 1};
    }
    return OneColShadow{0, 0, 0};
}

// out = in turned into the band's normalised orientation for the edge, or back from it.
int TurnBand(CABitmap& out, const CABitmap& in, int32_t edge, bool back) {
    switch (edge) {
    case kShadowBottom:
        return out.rotate180(in);
    case kShadowLeft:
        return back ? out.rotate270(in) : out.rotate90(in);
    case kShadowTop:
        return out.duplicate(in);
    default:
        return back ? out.rotate90(in) : out.rotate270(in);
    }
}

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

void judgeShadow(Shadow* segments, const OneColShadow* col, int32_t count, int32_t resolution,
                 int32_t startRow, int32_t span) {
    const Distances d(resolution);
    for (int32_t i = 0; i < count; ++i) {
        Shadow& g = segments[i];
        g.isShadow = 1;
        const int32_t w = g.width;
        if (w <= resolution / 6) {
            g.isShadow = 0;
            continue;
        }
        int32_t thick = 0, high = 0;
        int64_t sum = 0;
        for (int32_t x = g.first; x <= g.last; ++x) {
            thick += col[x].length > d.e3;
            high += col[x].top < startRow - span;
            sum += col[x].length;
        }
        // One column in a hundred may be too thick or reach too high: with w = 200 two are
        // tolerated and a third rejects the segment. The mean length must also stay within 3 mm.
        if (thick > w * 0.01 || double(sum) / w > d.e3 || high > w * 0.01) {
            g.isShadow = 0;
            continue;
        }
        // Tilt of long segments: three columns about 3 mm in from the left end are paired with
        // three about 3 mm before the right end, by top and by bottom. A mean above 5 degrees over
        // the six absolute angles rejects.
        if (w > d.e32) {
            const int32_t r = d.e3;
            const double E = g.last - 2 * r - g.first - 2;
            double mean = 0;
            for (int m = 0; m < 3; ++m) {
                mean += std::fabs(
                    Degrees(std::atan((col[g.first + r + m].top - col[g.last - r - 3 + m].top) / E)));
                mean += std::fabs(
                    Degrees(std::atan((col[g.first + r + m].bottom - col[g.last - r - 3 + m].bottom) / E)));
            }
            if (mean / 6 > 5) {
                g.isShadow = 0;
                continue;
            }
        }
        if (w > 3 * d.p + 0.5) {
            const int nMax = w >= 5 * d.p + 0.5 ? 5 : 3;
            double a1 = 0;
            int outside = 0;
            for (int n = 1; n <= nMax; ++n) {
                // For n = 1 the length is cut by 2 so that the third start column still has its
                // partner inside the segment: j = 2 reaches first + 2 + (w - 2) - 1, which is
                // g.last.
                const double I = double(w) / n - (n == 1 ? 2 : 0);
                double a = 0;
                for (int j = 0; j < 3; ++j)
                    a += Degrees(
                        std::atan((col[g.first + j].top - col[g.first + j + int32_t(I) - 1].top) / I));
                a /= 3;
                if (n == 1)
                    a1 = a;
                else if (a <= a1 - 5 || a >= a1 + 5)
                    ++outside;
            }
            // The slopes over the first half, third and so on are held against the slope over the
            // full width; two that differ by 5 degrees or more mean a bent line.
            if (outside > 1) g.isShadow = 0;
        }
    }
}

int32_t privateDeleteShadow_forTATE(CABitmap& band, int32_t L) {
    const Distances d(band.m_xres);
    const int32_t M = band.m_width, N = band.m_height;
    int32_t start, span, spanJ;
    if (N < L + d.e6) {
        start = N, span = N - L + d.e10, spanJ = N + d.e6 - L;
    } else {
        start = L + d.e6, span = d.e10 + d.e6, spanJ = 2 * d.e6;
    }
    // Both branches give T = L - e10 and a judging limit start - spanJ = L - e6. At 300 dpi with L
    // = 3000 and N = 3300 the search runs from row 3070 up to 2882, and runs reaching above row
    // 2929 count as too high.
    const int32_t T = std::max(0, start - span);
    std::vector<OneColShadow> pass[3], chosen;
    std::vector<Shadow> segments;
    try {
        for (auto& p : pass)
            p.assign(size_t(M), OneColShadow{0, 0, 0});
        chosen.assign(size_t(M), OneColShadow{0, 0, 0});
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (int32_t x = 0; x < M; ++x) {
        pass[0][x] = RunUp(band, x, start - 1, T);
        for (int k = 1; k < 3; ++k) {
            const OneColShadow& prev = pass[k - 1][x];
            const int32_t from = std::max(prev.top, 1) - 1;
            if (prev.length > 0 && from >= T) pass[k][x] = RunUp(band, x, from, T);
        }
    }
    // The thickness the shadow is expected to have, in hundredths of a pixel.
    int64_t n = 0, total = 0;
    for (const OneColShadow& c : pass[0])
        if (c.length > 0 && c.length <= d.e3 && c.top >= d.e6) ++n, total += c.length;
    int64_t w = 0;
    if (n > 0) {
        const double m1 = double(total) / n;
        int64_t n2 = 0, s2 = 0;
        // Averaging again over runs no shorter than the first mean keeps thin specks from pulling
        // the estimate down: lengths 2, 2, 4, 4 give m1 = 3, then w = 400.
        for (const OneColShadow& c : pass[0])
            if (c.length > 0 && c.length <= d.e3 && c.top >= d.e6 && c.length >= m1) ++n2, s2 += c.length;
        w = n2 > 0 ? int64_t(100.0 * s2 / n2) : 0;
    }
    for (int32_t x = 0; x < M; ++x) {
        const OneColShadow& first = pass[0][x];
        if (first.length == 0) continue;
        int best = 0;
        int64_t bestDiff = -1;
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && pass[k][x].length == 0) continue;
            // A candidate reaches from the lowest run's bottom to the top of run k, gaps included.
            // With w = 400, runs on rows 100-101 and 98 give spans 2 and 4, so the second wins and
            // the broken line is treated as one.
            const int64_t spanK = first.bottom - pass[k][x].top + 1;
            const int64_t diff = std::llabs(w - 100 * spanK);
            if (bestDiff < 0 || diff < bestDiff) best = k, bestDiff = diff;
        }
        chosen[x] = OneColShadow{pass[best][x].top, first.bottom, first.bottom - pass[best][x].top + 1};
    }
    for (int32_t x = 1; x < M; ++x) {
        OneColShadow& c = chosen[x];
        const OneColShadow& p = chosen[x - 1];
        if (c.length <= 0 || p.length <= 0) continue;
        const int32_t overlap = std::min(c.bottom, p.bottom) - std::max(c.top, p.top) + 1;
        // A jump cuts the chain at one column: its length becomes 0, so the next column skips the
        // comparison and starts a new segment. Rows 100-103 beside 103-106 share one row, less
        // than half of either, and are cut.
        if (c.top > p.bottom || c.bottom < p.top || (overlap < p.length / 2.0 && overlap < c.length / 2.0))
            c.length = 0;
    }
    try {
        for (int32_t x = 0; x < M; ++x) {
            if (chosen[x].length <= 0) continue;
            int32_t last = x;
            while (last + 1 < M && chosen[last + 1].length > 0)
                ++last;
            segments.push_back(Shadow{x, last, last - x + 1, 1});
            x = last;
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (segments.empty()) return 0;
    judgeShadow(segments.data(), chosen.data(), int32_t(segments.size()), int32_t(band.m_xres), start, spanJ);
    for (const Shadow& g : segments) {
        if (g.isShadow == 0) continue;
        for (int32_t x = g.first; x <= g.last; ++x)
            for (int32_t y = chosen[x].top; y < N; ++y)
                band.row(y)[x >> 3] &= CABitmap::m_off_mask[x & 7];
    }
    return 0;
}

int32_t eraseShadow(KELVAIMG* image, int32_t edge, int32_t lineRow) {
    if (image == nullptr || image->pData == nullptr || edge < 0 || edge > 3) return kBadArgument;
    const bool rows = edge == kShadowBottom || edge == kShadowTop;
    // lineRow counts rows of the turned band, whose height is the image's width for the left and
    // right edges; a value equal to that height is accepted.
    if (lineRow < 0 || lineRow > (rows ? image->nHeight : image->nWidth)) return kBadArgument;
    // Grey and colour sides are not served here: the carrier-sheet drivers work on 1-bit sides.
    if (image->nDepth != 1) return kBadArgument;
    CABitmap source;
    source.set(image->nWidth, image->nHeight, 1, image->nLineBytes, image->pData);
    CABitmap band;
    if (TurnBand(band, source, edge, false) != 0) return kNoMemory;
    band.m_xres = image->nXReso;
    band.m_yres = image->nYReso;
    const int32_t result = privateDeleteShadow_forTATE(band, lineRow);
    if (result != 0) return result;
    CABitmap back;
    const int err = TurnBand(back, band, edge, true);
    // The copy below steps by the caller's sizes, so a turned-back band of other dimensions must
    // not reach it.
    if (err != 0 || back.m_width != image->nWidth || back.m_height != image->nHeight) return kNoMemory;
    const size_t bytes = size_t(image->nWidth + 7) / 8;
    for (int32_t y = 0; y < image->nHeight; ++y)
        std::memcpy(image->pData + size_t(y) * size_t(image->nLineBytes), back.row(y), bytes);
    return 0;
}

} // namespace qvfw::crop
