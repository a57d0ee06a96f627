// The spine: a coarse search on a reduced grey copy (the bottom edge's sharpest upward peak, the top
// end whose line towards it carries the strongest vertical edge), refined at full resolution over
// pairs of nearby top and bottom points.
#include "Spine.h"
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dewarp {

namespace {

// Sizes of the column-indexed tables at full and reduced scale. Columns beyond the end are folded
// into the last entry.
constexpr int kFull = 6000, kReduced = 1500;

// Row-wise running sums: the sum of columns x0..x1 of row y is at(y, x1 + 1) - at(y, x0).
struct RowSums {
    // Each row has w + 1 entries with a leading 0, so a run starting at column 0 needs no special
    // case. The row 1, 2, 3 is stored as 0, 1, 3, 6, and columns 1..2 give 6 - 1 = 5.
    int w, h;
    std::vector<int64_t> s;
    RowSums(int width, int height, const unsigned char* image)
        : w(width), h(height), s(static_cast<size_t>(width + 1) * height, 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s[size_t(y) * (w + 1) + x + 1] = s[size_t(y) * (w + 1) + x] + image[size_t(y) * w + x];
    }
    // Clips the run to the picture and returns 0 for a row outside it or an empty run. Callers
    // that average must therefore count pixels themselves and keep clear of the edges.
    int64_t run(int y, int x0, int x1) const {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w - 1);
        if (y < 0 || y >= h || x1 < x0) return 0;
        return s[size_t(y) * (w + 1) + x1 + 1] - s[size_t(y) * (w + 1) + x0];
    }
};

// Five-tap smoothing whose weights 28, 125, 206, 125, 28 add up to 512, hence the shift by 9. The
// caller must stay two pixels away from the ends of the chosen direction.
int smoothed(const unsigned char* g, int w, int x, int y, bool alongColumn) {
    auto at = [&](int dx, int dy) { return int(g[size_t(y + dy) * w + x + dx]); };
    if (alongColumn)
        return (28 * (at(0, -2) + at(0, 2)) + 125 * (at(0, -1) + at(0, 1)) + 206 * at(0, 0)) >> 9;
    return (28 * (at(-2, 0) + at(2, 0)) + 125 * (at(-1, 0) + at(1, 0)) + 206 * at(0, 0)) >> 9;
}

// The vertical-edge response alone (the one-output gradient).
void verticalEdges(int w, int h, const unsigned char* g, unsigned char* out) {
    CSpine::Gradient(w, h, g, nullptr, out);
}

} // namespace

CSpine::CSpine()
    : m_topReduced(kReduced, 0), m_bottomReduced(kReduced, 0), m_topFull(kFull, 0), m_bottomFull(kFull, 0) {}

// Both outputs are inverted: 255 means flat and low values mean a strong edge, which is why the
// searches look for the smallest sums. Either output may be null. The two-pixel frame, and any
// picture under 5 pixels wide or high, stays at 255.
void CSpine::Gradient(int w, int h, const unsigned char* g, unsigned char* horizontal,
                      unsigned char* vertical) {
    const size_t n = size_t(w) * h;
    if (horizontal != nullptr) std::memset(horizontal, 255, n);
    if (vertical != nullptr) std::memset(vertical, 255, n);
    if (w < 5 || h < 5) return;
    std::vector<int> V(n, 0), H(n, 0);
    // Smoothing runs along the edge and the difference is taken across it: V is smoothed down the
    // columns for vertical edges, H along the rows for horizontal ones. V is filled for all
    // columns because the difference reads two columns to each side.
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 0; x < w; ++x)
            V[size_t(y) * w + x] = smoothed(g, w, x, y, true);
    for (int y = 0; y < h; ++y)
        for (int x = 2; x <= w - 3; ++x)
            H[size_t(y) * w + x] = smoothed(g, w, x, y, false);
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 2; x <= w - 3; ++x) {
            const size_t i = size_t(y) * w + x;
            if (vertical != nullptr) {
                // Step response: 56 + 125 = 181, so a clean step from 100 to 0 gives 100.
                const int d1 = std::abs((V[i - 2] - V[i + 2]) * 56 + (V[i - 1] - V[i + 1]) * 125) / 181;
                // Line response: a thin line looks the same on both sides and gives no step. A
                // column at 50 between neighbours at 100 has d1 = 0 but d2 = |100 - 200| / 2 = 50,
                // so the larger of the two is kept.
                const int d2 = std::abs((2 * V[i] - V[i - 2] - V[i + 2]) >> 1);
                vertical[i] = uint8_t(255 - std::min(255, std::max(d1, d2)));
            }
            if (horizontal != nullptr) {
                const size_t r = size_t(w);
                const int e =
                    std::abs((H[i - 2 * r] - H[i + 2 * r]) * 56 + (H[i - r] - H[i + r]) * 125) / 181;
                horizontal[i] = uint8_t(255 - std::min(255, e));
            }
        }
}

// Works in place. It starts at the most frequent level above 0 and goes down to the first level
// held by less than one percent of the pixels; for 400 by 300 that is fewer than 1200. On an edge
// map this leaves the strong edges at 0.
void CSpine::GrayToBinary(int w, int h, unsigned char* image) {
    const size_t n = size_t(w) * h;
    int64_t hist[256] = {};
    for (size_t i = 0; i < n; ++i)
        ++hist[image[i]];
    int b = 1;
    for (int v = 2; v < 256; ++v)
        if (hist[v] > hist[b]) b = v;
    const int64_t limit = int64_t(std::floor(0.01 * double(w) * double(h)));
    int threshold = b;
    for (int v = b; v >= 1; --v)
        if (hist[v] < limit) {
            threshold = v;
            break;
        }
    for (size_t i = 0; i < n; ++i)
        image[i] = image[i] >= threshold ? 255 : 0;
}

// Turns the point lists into tables from column to row, where 0 also stands for a column without a
// point. m_reduction must be set beforehand, both lists must be non-empty, and their end points
// are taken as the first and last columns.
void CSpine::fillTables(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount,
                        bool reduced, bool byFullX) {
    std::fill(m_topReduced.begin(), m_topReduced.end(), 0);
    std::fill(m_bottomReduced.begin(), m_bottomReduced.end(), 0);
    std::fill(m_topFull.begin(), m_topFull.end(), 0);
    std::fill(m_bottomFull.begin(), m_bottomFull.end(), 0);
    const int r = m_reduction;
    // With byFullX the small table keeps full-size coordinates; with reduced it keeps both divided
    // by r; with neither it stays zero. For r = 4 the point (810, 403) sets full[810] = 403 and
    // small[202] = 100. When several points share a cell, the last one wins.
    auto store = [&](const tagPOINT& p, std::vector<int>& full, std::vector<int>& small) {
        const int x = int(std::min<int64_t>(p.x, kFull - 1));
        full[size_t(x)] = int(p.y);
        if (byFullX)
            small[size_t(std::min(x, kReduced - 1))] = int(p.y);
        else if (reduced)
            small[size_t(std::min(x / r, kReduced - 1))] = int(p.y) / r;
    };
    for (int i = 0; i < topCount; ++i)
        store(top[i], m_topFull, m_topReduced);
    for (int i = 0; i < bottomCount; ++i)
        store(bottom[i], m_bottomFull, m_bottomReduced);
    m_topFirstFull = int(top[0].x);
    m_topLastFull = int(top[topCount - 1].x);
    m_bottomFirstFull = int(bottom[0].x);
    m_bottomLastFull = int(bottom[bottomCount - 1].x);
    m_topFirst = m_topFirstFull / r;
    m_topLast = m_topLastFull / r;
    m_bottomFirst = m_bottomFirstFull / r;
    m_bottomLast = m_bottomLastFull / r;
}

// Fits a line to the top boundary using only columns where a dark edge pixel lies within K rows of
// it, so stretches without edge support do not bend the slope. The fitted row is the boundary's,
// not the edge pixel's. No support or a non-finite fit counts as level.
double CSpine::TopBoundarySkew(int w, int h, const unsigned char* edges) const {
    const int K = iniInt("SP_TOP_BD_SK_AG");
    std::vector<int> xs, ys;
    for (int x = m_topFirst; x <= std::min(m_topLast, w - 1); ++x) {
        const int t = m_topReduced[size_t(std::min(x, kReduced - 1))];
        for (int y = std::max(0, t - K); y <= std::min(h - 1, t + K); ++y)
            if (edges[size_t(y) * w + x] == 0) {
                xs.push_back(x);
                ys.push_back(t);
                break;
            }
    }
    if (xs.empty()) return 0;
    double line[2];
    fithorline(xs.data(), ys.data(), int(xs.size()), line);
    return std::isfinite(line[0]) ? line[0] : 0;
}

// Drops a perpendicular from the bottom point onto the line of slope a through the first top
// point, then takes the nearest top boundary point to its foot. With a = 0 the foot is straight
// above, at column xb. The answer is a column, or -1 if no point is close enough.
int CSpine::GetCorrespondTopPnt(double a, int xb) const {
    const std::vector<int>& T = m_topReduced;
    const double bottomY = m_bottomReduced[size_t(xb)];
    const double tf = m_topFirst, tfy = T[size_t(std::min(m_topFirst, kReduced - 1))];
    const int yf = int((a * (bottomY * a + xb) + tfy - tf * a) / (a * a + 1));
    const int xf = int(bottomY * a + xb - a * yf);
    int best = -1;
    int64_t bestDistance = int64_t(m_topLast) * m_topLast;
    for (int x = 0; x < std::min(m_topLast, kReduced); ++x) {
        // A zero entry means no boundary point in this column; without the skip it would count as
        // a point on the picture's top row.
        if (T[size_t(x)] <= 0) continue;
        const int64_t dx = x - xf, dy = T[size_t(x)] - yf;
        const int64_t d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = x;
        }
    }
    return best;
}

// Works in reduced coordinates on tables that fillTables must have filled. It fixes the bottom end
// from the boundary's shape alone, finds the facing top point, then moves only the top end by edge
// evidence. RefineSpine later adjusts both ends.
void CSpine::CoarseSpine(int w, int h, const unsigned char* edges, const unsigned char* gradient) {
    if (edges == nullptr || gradient == nullptr || w < 1 || h < 1) DEWARP_PARAM_ERROR();
    const RowSums R(w, h, gradient);
    const std::vector<int>& T = m_topReduced;
    const std::vector<int>& B = m_bottomReduced;
    auto t = [&](int x) { return T[size_t(std::clamp(x, 0, kReduced - 1))]; };
    auto b = [&](int x) { return B[size_t(std::clamp(x, 0, kReduced - 1))]; };

    // The bottom end: the bottom edge's sharpest upward peak.
    const int e = int(std::floor(iniDouble("SP_LINE_RG") * (m_bottomLast - m_bottomFirst)));
    const int s = iniInt("SP_BOT_ST");
    int xb = (m_bottomFirst + m_bottomLast) >> 1, best = INT32_MAX;
    for (int x = (m_bottomFirst + m_bottomLast - e) >> 1; x <= (m_bottomFirst + m_bottomLast + e) >> 1; ++x) {
        // Rows grow downwards, so an upward peak makes this second difference negative. A peak at
        // row 90 between neighbours at 100 gives 180 - 200 = -20, and the smallest value wins.
        const int m = 2 * b(x) - b(std::max(x - s, 0)) - b(std::min(x + s, w - 1));
        if (m < best) {
            best = m;
            xb = x;
        }
    }
    const double a = TopBoundarySkew(w, h, edges);
    const int t0 = GetCorrespondTopPnt(a, xb);
    if (t0 < 0) DEWARP_THROW(kDetectionFailed, "invalid intersection point");

    const int yRange = iniInt("SP_DS_YRG"), yDiff = iniInt("SP_DS_YDIF");
    // Column of the line from the top point at k to the bottom end, rounded by the added 0.5. At
    // the top row it gives k and at the bottom row xb; equal rows would divide by zero and give k
    // instead.
    auto lineX = [&](int k, int row) {
        const int tk = t(k), by = b(xb);
        if (tk == by) return k;
        return int(k + double(row - tk) * double(k - xb) / double(tk - by) + 0.5);
    };
    auto search = [&](int half) {
        // Narrows the window from each side to the first column whose boundary is at most yDiff
        // rows lower than at t0, which skips outer columns where the boundary has dropped away.
        int L = t0, Rr = t0;
        for (int x = std::max(t0 - half, m_topFirst + 3); x <= t0 - 1; ++x)
            if (t(x) - t(t0) <= yDiff) {
                L = x;
                break;
            }
        const int rightEnd = std::min(t0 + half, m_topLast - 2);
        if (rightEnd <= t0) {
            Rr = rightEnd;
        } else {
            for (int x = rightEnd; x >= t0 + 1; --x)
                if (t(x) - t(t0) <= yDiff) {
                    Rr = x;
                    break;
                }
        }
        int chosen = t0;
        double bestScore = 1e300;
        for (int k = L; k <= Rr; ++k) {
            int64_t sum = 0, pixels = 0;
            // Only the first yRange rows below the top point are scored, never going past the
            // bottom end.
            for (int row = t(k); row <= std::min(t(k) + yRange, b(xb)); ++row) {
                const int x = lineX(k, row);
                if (x < 3 || x > w - 3 || row < 0 || row >= h) continue;
                // Averages a band of five columns around the line, so a line that is slightly off
                // or a spine a few pixels wide still scores. Dividing by the pixel count makes
                // lines of different length comparable.
                sum += R.run(row, x - 2, x + 2);
                pixels += 5;
            }
            const double score = double(sum) / double(std::max<int64_t>(pixels, 1));
            if (score < bestScore) {
                bestScore = score;
                chosen = k;
            }
        }
        return chosen;
    };
    int kt = search(iniInt("SP_DS_XMAX"));

    // A line with much more edge evidence on one side than on the other is searched again, wider.
    const int r0 = std::min(t(kt), h - 1), r1 = std::min(std::max(b(xb), r0 + yRange), h - 1);
    int64_t total = 0;
    for (int row = r0; row <= r1; ++row) {
        const int x = lineX(kt, row);
        if (x < 9 || x > w - 1 - 9 || row < 0) continue;
        // Compares six columns on each side, leaving out the five-column band already scored. The
        // signs cancel over the rows unless one side is consistently stronger.
        total += R.run(row, x - 8, x - 3) - R.run(row, x + 3, x + 8);
    }
    const double imbalance = double(std::llabs(total)) / double(std::max(1, r1 - r0 + 1));
    const double lineSlope = t(kt) == b(xb) ? 0.0 : double(kt - xb) / double(t(kt) - b(xb));
    // Both conditions must hold: the side difference per row and the gap between the two slopes.
    // The second search again starts from t0, not from the column just found.
    if (imbalance >= iniInt("SP_GAG_DIF") && std::fabs(a - lineSlope) >= iniDouble("SP_AG_DIF"))
        kt = search(10);
    m_topSpine = kt;
    m_bottomSpine = xb;
}

// Looks for the largest jump between adjacent bottom columns and, if it exceeds 20 rows, narrows
// the bottom range around it. The range is relative to x0 and is left alone when false is
// returned, so the caller can ignore the result.
bool CSpine::UseStepEdge(int x0, int x1, int* low, int* high) const {
    if (x1 - x0 < 10) return false;
    int bestStep = -1, position = x0;
    for (int x = x0; x < std::min(x1, kFull - 1); ++x) {
        const int d = m_bottomFull[size_t(x + 1)] - m_bottomFull[size_t(x)];
        if (std::abs(d) > bestStep) {
            bestStep = std::abs(d);
            // A drop from row 900 at column 510 to 860 at column 511 picks 511; with x0 = 500 that
            // is p = 11 and a range of 9 to 13.
            position = d < 0 ? x + 1 : x; // the side higher up in the picture
        }
    }
    if (bestStep <= 20) return false;
    const int p = position - x0;
    *low = p < 5 ? 2 : p - 2;
    *high = std::min(p + 2, x1 - x0 - 2);
    return true;
}

// Searches pairs of top and bottom columns at full resolution and leaves the best pair's columns
// in m_result[0] and [1]. The inputs are in reduced columns and scaled back by r, except with
// outer, where they are already full size.
void CSpine::RefineSpine(int width, int height, const unsigned char* image, int topX, int bottomX,
                         bool outer) {
    const int O = iniInt("SP_OG_XMAX"), Y = iniInt("SP_OG_YMAX");
    const int r = outer ? 1 : m_reduction;
    const int x0 = std::max(0, r * std::min(topX, bottomX) - O);
    const int x1 = std::min(std::min(r * std::max(topX, bottomX) + O, width - 1), kFull - 1);
    // Too few columns for the gradient's five-pixel reach: the coarse ends are kept, scaled to
    // full size.
    if (x1 - x0 < 5) {
        m_result[0] = r * topX;
        m_result[1] = r * bottomX;
        return;
    }
    // Both limits start inverted, so if no column of the window lies within the lists the height
    // below comes out negative and the coarse ends are kept. Columns outside the lists' spans are
    // left out because their table entry is 0.
    int yTop = height - 1, yBottom = 0;
    for (int x = x0; x <= x1; ++x) {
        if (x >= m_topFirstFull && x <= m_topLastFull) yTop = std::min(yTop, m_topFull[size_t(x)]);
        if (x >= m_bottomFirstFull && x <= m_bottomLastFull)
            yBottom = std::max(yBottom, m_bottomFull[size_t(x)]);
    }
    if (yBottom - yTop < 5) {
        m_result[0] = r * topX;
        m_result[1] = r * bottomX;
        return;
    }
    const int sw = x1 - x0 + 1, sh = yBottom - yTop + 1;
    // Only the crop between the two boundaries is converted and filtered. From here on columns are
    // relative to x0, and rows must have yTop subtracted before they are used with S.
    std::vector<unsigned char> grey(static_cast<size_t>(sw) * sh), G(static_cast<size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const unsigned char* p = image + (size_t(yTop + y) * width + x0 + x) * 3;
            grey[size_t(y) * sw + x] = uint8_t((p[0] + p[1] + p[2]) / 3);
        }
    verticalEdges(sw, sh, grey.data(), G.data());
    const RowSums S(sw, sh, G.data());

    // Up to 2 * O + 1 candidates, kept two pixels inside the crop because the five-column band
    // reaches two to each side.
    auto range = [&](int from, int* lo, int* hi) {
        *lo = std::max(from - x0, 2);
        *hi = std::min(*lo + 2 * O, sw - 3);
    };
    int tLo, tHi, bLo, bHi;
    range(r * topX - O, &tLo, &tHi);
    if (outer) {
        const int rel = bottomX - x0;
        // For the outer case the bottom end moves over a fixed 21 columns, from 10 left to 10
        // right of the estimate, unless the crop's edges limit it.
        bLo = rel < 13 ? 2 : rel - 10;
        bHi = std::min(bLo + 20, sw - 3);
    } else {
        range(r * bottomX - O, &bLo, &bHi);
        UseStepEdge(x0, x1, &bLo, &bHi);
    }
    int bestI = (tLo + tHi) / 2, bestJ = (bLo + bHi) / 2;
    // Above any possible mean of byte values, so the first pair with pixels always replaces the
    // midpoints set above.
    double best = double(1 << 30);
    for (int i = tLo; i <= tHi; ++i) {
        const int ty = m_topFull[size_t(std::min(x0 + i, std::max(m_topLastFull - 1, 0)))];
        for (int j = bLo; j <= bHi; ++j) {
            const int by = m_bottomFull[size_t(std::min(x0 + j, std::max(m_bottomLastFull - 1, 0)))];
            if (by < ty) continue;
            int64_t sum = 0, pixels = 0;
            for (int row = ty; row <= by; ++row) {
                // Without outer, only rows within Y of either end count. With Y = 100 and 1000
                // rows between the ends, rows 101 to 899 are skipped, so the middle of the page
                // does not influence the choice. With outer the whole line counts.
                if (!outer && row - ty > Y && by - row > Y) continue;
                const int x =
                    by == ty ? i : int(std::lround(i + double(row - ty) * (j - i) / double(by - ty)));
                if (x < 2 || x > sw - 3) continue;
                sum += S.run(row - yTop, x - 2, x + 2);
                pixels += 5;
            }
            if (pixels == 0) continue;
            const double mean = double(sum) / double(pixels);
            if (mean < best) {
                best = mean;
                bestI = i;
                bestJ = j;
            }
        }
    }
    m_result[0] = x0 + bestI;
    m_result[1] = x0 + bestJ;
}

// Translates the found columns into indices of the caller's lists. The match is exact and the last
// duplicate wins; if no point has that column, the entry keeps whatever the caller put there.
void CSpine::writeResult(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount,
                         int result[2]) const {
    for (int i = 0; i < topCount; ++i)
        if (top[i].x == m_result[0]) result[0] = i;
    for (int i = 0; i < bottomCount; ++i)
        if (bottom[i].x == m_result[1]) result[1] = i;
}

namespace {

void checkLists(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount) {
    // The first point must lie left of the last, which also refuses lists of a single point.
    if (top[0].x >= top[topCount - 1].x || bottom[0].x >= bottom[bottomCount - 1].x) DEWARP_PARAM_ERROR();
}

} // namespace

int CSpine::DetectSpine(int width, int height, const unsigned char* image, int topCount, const tagPOINT* top,
                        int bottomCount, const tagPOINT* bottom, int result[2]) {
    LibdewarpProfile profile("DetectSpine");
    checkLists(top, topCount, bottom, bottomCount);
    // At least 1, so small pictures are searched at their own size. If the setting were 1000, a
    // width of 3600 would give 4100 / 1000 = 4. It must be set before fillTables, which divides by
    // it.
    m_reduction = std::max(1, (width + 500) / iniInt("SP_IMG_DS_SZ"));
    const int r = m_reduction, w = width / r, h = height / r;
    if (w < 5 || h < 5) DEWARP_PARAM_ERROR();
    std::vector<unsigned char> grey(static_cast<size_t>(w) * h), edges(grey.size()), gradient(grey.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes one pixel out of each r by r block without averaging. The image has three
            // bytes per pixel.
            const unsigned char* p = image + (size_t(y) * r * width + size_t(x) * r) * 3;
            grey[size_t(y) * w + x] = uint8_t((p[0] + p[1] + p[2]) / 3);
        }
    // The horizontal edges are made binary for the skew of the top boundary, while the vertical
    // response stays in grey levels for scoring the spine.
    Gradient(w, h, grey.data(), edges.data(), gradient.data());
    GrayToBinary(w, h, edges.data());
    fillTables(top, topCount, bottom, bottomCount, true, false);
    CoarseSpine(w, h, edges.data(), gradient.data());
    RefineSpine(width, height, image, m_topSpine, m_bottomSpine, false);
    m_result[2] = m_topFull[size_t(std::min(m_result[0], kFull - 1))];
    m_result[3] = m_bottomFull[size_t(std::min(m_result[1], kFull - 1))];
    writeResult(top, topCount, bottom, bottomCount, result);
    return kDone;
}

// Skips the reduced copy: the ends are estimated from the boundary lists alone at full size, and
// the picture is read only in RefineSpine.
int CSpine::DetectSpineOuter2(int width, int height, const unsigned char* image, int topCount,
                              const tagPOINT* top, int bottomCount, const tagPOINT* bottom, int result[2]) {
    LibdewarpProfile profile("DetectSpineOuter2");
    checkLists(top, topCount, bottom, bottomCount);
    m_reduction = 1;
    fillTables(top, topCount, bottom, bottomCount, false, false);
    const std::vector<int>& Bf = m_bottomFull;
    const std::vector<int>& Tf = m_topFull;
    const int d = int(std::floor(0.1 * (m_bottomLastFull - m_bottomFirstFull)));
    int xb = (m_bottomFirstFull + m_bottomLastFull) >> 1, best = INT32_MAX;
    for (int x = (m_bottomFirstFull + m_bottomLastFull - d) >> 1;
         x <= (m_bottomFirstFull + m_bottomLastFull + d) >> 1; ++x) {
        // Same peak measure as in the coarse search, but comparing with boundary points 60 columns
        // away and searching only the middle tenth of the bottom edge.
        const int m = 2 * Bf[size_t(std::min(x, kFull - 1))] - Bf[size_t(std::clamp(x - 60, 0, kFull - 1))] -
                      Bf[size_t(std::clamp(std::min(x + 60, width - 1), 0, kFull - 1))];
        if (m < best) {
            best = m;
            xb = x;
        }
    }
    std::vector<int> xs, ys;
    for (int x = m_topFirstFull; x <= std::min(m_topLastFull, kFull - 1); ++x) {
        xs.push_back(x);
        ys.push_back(Tf[size_t(x)]);
    }
    double line[2] = {0, 0};
    if (xs.size() > 1) fithorline(xs.data(), ys.data(), int(xs.size()), line);
    const double a = std::isfinite(line[0]) ? line[0] : 0;
    const int xc = std::min(xb, kFull - 1);
    // Places the top end on the perpendicular to the top edge: a slope of 0.02 over a height of
    // 1000 rows moves it 20 columns to the right of xb.
    const int kt =
        std::clamp(int(std::floor((Bf[size_t(xc)] - Tf[size_t(xc)]) * a + xb + 0.5)), 0, width - 1);
    RefineSpine(width, height, image, kt, xb, true);
    m_result[2] = Tf[size_t(std::min(m_result[0], kFull - 1))];
    m_result[3] = Bf[size_t(std::min(m_result[1], kFull - 1))];
    writeResult(top, topCount, bottom, bottomCount, result);
    return kDone;
}

int CSpine::DetectSpineGray(int width, int height, const unsigned char* image, int topCount,
                            const tagPOINT* top, int bottomCount, const tagPOINT* bottom, int result[2]) {
    LibdewarpProfile profile("DetectSpineGray");
    // The tables hold one entry per column here: wider pictures are refused.
    if (width >= kReduced) DEWARP_PARAM_ERROR();
    m_reduction = 1;
    // With byFullX the small tables hold unscaled rows for each column, so T and B below are in
    // picture coordinates.
    fillTables(top, topCount, bottom, bottomCount, false, true);
    const int low = std::max(m_topFirstFull, m_bottomFirstFull),
              high = std::min(m_topLastFull, m_bottomLastFull);
    if (low >= high) DEWARP_PARAM_ERROR();
    const std::vector<int>& T = m_topReduced;
    const std::vector<int>& B = m_bottomReduced;
    auto at = [](const std::vector<int>& v, int x) { return v[size_t(std::clamp(x, 0, kReduced - 1))]; };
    // The sums run over the grey levels themselves, not a gradient, so the darkest line between
    // the boundaries is the one sought.
    const RowSums R(width, height, image);
    // The share of the common width to search is twice the setting, but at most 0.8.
    const int e = int(std::floor((high - low) * std::min(2 * iniDouble("SP_LINE_RG"), 0.8)));
    int xp = (low + high) >> 1, best = INT32_MAX;
    for (int x = (low + high - e) >> 1; x <= (low + high + e) >> 1; ++x) {
        const int m = 2 * at(B, x) - at(B, x - 10) - at(B, x + 10);
        if (m < best) {
            best = m;
            xp = x;
        }
    }
    const int half = iniInt("SP_DS_XMAX");
    const int lo = std::max(xp - half, low + 3), hi = std::min(xp + half, high - 2);
    // 1275 is five pixels at 255, so this is the total of a fully white band over the whole
    // height. If no pair falls below it, both ends stay at the peak column.
    int64_t bestTotal = int64_t(height) * 1275;
    int kt = xp, kb = xp;
    for (int k = lo; k <= hi; ++k)
        for (int l = lo; l <= hi; ++l) {
            int64_t total = 0;
            if (at(B, l) >= at(T, k))
                for (int row = at(T, k); row <= at(B, l); ++row) {
                    const int x =
                        at(B, l) == at(T, k) ? k : k + (l - k) * (row - at(T, k)) / (at(B, l) - at(T, k));
                    // Totals are compared without dividing by length, so of two equally dark lines
                    // the shorter one wins.
                    total += R.run(row, x - 2, x + 2);
                }
            if (total < bestTotal) {
                bestTotal = total;
                kt = k;
                kb = l;
            }
        }
    m_result[0] = kt;
    m_result[1] = kb;
    m_result[2] = at(T, kt);
    m_result[3] = at(B, kb);
    writeResult(top, topCount, bottom, bottomCount, result);
    return kDone;
}

int get_spine(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top,
              int topCount, const tagPOINT* bottom, int bottomCount, int result[2], bool outer) {
    LibdewarpProfile profile("get_spine");
    if (image == nullptr || top == nullptr || bottom == nullptr || result == nullptr || width < 1 ||
        height < 1 || topCount < 1 || bottomCount < 1)
        DEWARP_PARAM_ERROR();
    // The points become table and picture indices later on, so each one is checked here before any
    // search starts.
    for (const auto& [list, n] : {std::pair{top, topCount}, std::pair{bottom, bottomCount}})
        for (int i = 0; i < n; ++i)
            if (list[i].x < 0 || list[i].x >= width || list[i].y < 0 || list[i].y >= height)
                DEWARP_PARAM_ERROR();
    // A fresh object per call means no tables or results carry over. The outer flag matters only
    // for colour; grey pictures take the exhaustive search either way.
    CSpine spine;
    if (!colour)
        return spine.DetectSpineGray(width, height, image, topCount, top, bottomCount, bottom, result);
    if (outer)
        return spine.DetectSpineOuter2(width, height, image, topCount, top, bottomCount, bottom, result);
    return spine.DetectSpine(width, height, image, topCount, top, bottomCount, bottom, result);
}

} // namespace dewarp
