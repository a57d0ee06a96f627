// Edge points judged against the four margins of the reduced page, where only the backing shows: an
// edge that also appears in the margins (a streak of the sensor, the shade of the feed path) is damped
// near the borders, row edges are confirmed by two columns inside them, and top and bottom points that
// stand alone or outside the sides are dropped.
#include "DocPosPlan.h"
#include "EdgeSearch.h"

#include <algorithm>
#include <cstdlib>

namespace qvfw::crop {
namespace {

int32_t Channels(const KELVAIMG* img) {
    return img->nDepth == 24 ? 3 : 1;
}

// Positive where brightness falls toward higher positions; 200 before and 50 after gives 150,
// clamped to 127. It reads both neighbours of p, so the scans keep p between 1 and length - 2.
int Derivative(const uint8_t* v, int32_t p) {
    return std::max(std::min(int(v[p - 1]) - int(v[p + 1]), 127), -128);
}

// Scan step of 4 mm (coarse) or 2 mm, truncated: 15 or 7 pixels at 100 dpi. A very low resolution
// can give 0, which would never advance a scan, so the callers return early on it.
int32_t StepPx(const KELVAIMG* img, bool coarse) {
    return int32_t(img->nXReso * (coarse ? 4 : 2) / 25.4);
}

// Damping of a row derivative near the left and right borders by the top and bottom margins'.
int RmvEdgeHImg(const KELVAIMG* img, int32_t j, int d, int a, int b) {
    // The border zone is 5 mm, 19 pixels at 100 dpi; a derivative outside it passes unchanged.
    const auto zone = int32_t(img->nXReso * 0.1968503937007874);
    if (j >= zone && j < img->nWidth - zone) return d;
    // Only a margin step of the same sign damps, and its strength is capped at 8. With d = 10 and
    // margins 12 and 3, r becomes 8 and the result is 10 - 4 = 6, still an edge for the caller's
    // limit of 4; d = 6 is below r and is halved to 3.
    if (d > 0) {
        int r = std::max(a, b);
        if (r <= 0) return d;
        r = std::min(r, 8);
        return d < r ? d / 2 : d - r / 2;
    }
    if (d < 0) {
        int r = std::min(a, b);
        if (r >= 0) return d;
        r = std::max(r, -8);
        return -d < -r ? d / 2 : d + (-r) / 2;
    }
    return d;
}

// Damping of a column derivative by the left and right margins', weighted by the row's zone.
int RmvEdgeVImg(const KELVAIMG* img, int32_t y, int d, int a, int b) {
    const double xres = img->nXReso;
    const auto t0 = int32_t(xres * (gnYokoSuji == 2 ? 0.14173228346456693 : 0.11811023622047245));
    const auto tenMm = int32_t(xres * 0.3937007874015748), threeMm = int32_t(xres * 0.11811023622047245);
    // w is the percentage kept of the part the margins explain, so 0 removes the margin step
    // completely. At 100 dpi and 1100 rows (gnYokoSuji not 2) it is 0 above row 11, 50 up to row
    // 38, 20 up to row 1060, 40 up to row 1088 and 0 below.
    int w;
    if (y < t0) {
        if (gnYokoSuji == 2) return 0;
        w = 0;
    } else if (y < tenMm) {
        w = 50;
    } else if (y < img->nHeight - tenMm) {
        w = 20;
    } else if (y < img->nHeight - threeMm) {
        w = 40;
    } else {
        w = 0;
    }
    // Here the margin step is capped at 20. With w = 20, d = 30 and a margin step of 25, r is 20
    // and the result is 30 - 20 * 80 / 100 = 14; a d below r shrinks to w percent of itself.
    if (d > 0) {
        int r = std::max(a, b);
        if (r <= 0) return d;
        r = std::min(r, 20);
        return d < r ? d * w / 100 : d - r * (100 - w) / 100;
    }
    if (d < 0) {
        int r = std::min(a, b);
        if (r >= 0) return d;
        r = std::max(r, -20);
        return -d < -r ? d * w / 100 : d + (-r) * (100 - w) / 100;
    }
    return d;
}

// Channel planes lie one after another, each length bytes, the same layout as the vectors of
// MarginData, so one index fits both.
struct Profiles {
    std::vector<uint8_t> planes; // one block per channel
    int32_t length;
    const uint8_t* Plane(int32_t ch) const { return planes.data() + size_t(ch) * length; }
};

Profiles RowProfiles(const KELVAIMG* img, int32_t y) {
    Profiles p{std::vector<uint8_t>(size_t(img->nWidth) * Channels(img)), img->nWidth};
    for (int32_t ch = 0; ch < Channels(img); ++ch)
        GetStDevH(img, y, ch, p.planes.data() + size_t(ch) * img->nWidth);
    return p;
}

Profiles ColumnProfiles(const KELVAIMG* img, int32_t x) {
    Profiles p{std::vector<uint8_t>(size_t(img->nHeight) * Channels(img)), img->nHeight};
    for (int32_t ch = 0; ch < Channels(img); ++ch)
        GetStDevV(img, x, ch, p.planes.data() + size_t(ch) * img->nHeight);
    return p;
}

// Top and bottom edge rows of column x0 inside the rectangle (0: none).
void GetEdgeVSub(const KELVAIMG* img, const MarginData& m, int32_t x0, int32_t* top, int32_t* bottom) {
    *top = *bottom = 0;
    // The profile covers the full height, not just the rectangle, so the derivative at the
    // rectangle's first and last rows still has its neighbours.
    const Profiles p = ColumnProfiles(img, x0);
    const int32_t first = std::max(img->nStartY, 1), last = std::min(img->nEndY, img->nHeight - 2);
    // One channel is enough, but that channel must pass both tests: a level more than 6 away from
    // the top margin in this column, and a damped step above 4 in either direction.
    auto edge = [&](int32_t y) {
        for (int32_t ch = 0; ch < Channels(img); ++ch) {
            const uint8_t* col = p.Plane(ch);
            const uint8_t* left = m.left.data() + size_t(ch) * img->nHeight;
            const uint8_t* right = m.right.data() + size_t(ch) * img->nHeight;
            const int ref = m.top[size_t(ch) * img->nWidth + x0];
            const int d = RmvEdgeVImg(img, y, Derivative(col, y), Derivative(left, y), Derivative(right, y));
            if (std::abs(int(col[y]) - ref) > 6 && std::abs(d) > 4) return true;
        }
        return false;
    };
    for (int32_t y = first; y <= last; ++y)
        if (edge(y)) {
            *top = y;
            break;
        }
    // The bottom is searched upward from the end. When both scans stop on the same row, only the
    // top is reported and bottom stays 0; row 0 is never scanned, so 0 cannot be mistaken for an
    // edge.
    for (int32_t y = last; y >= first; --y)
        if (edge(y)) {
            if (y != *top) *bottom = y;
            break;
        }
}

// Accepts a candidate column unless it was rejected before or fails the column test. The test runs
// only where index % 3 is 1 (scan rows 1, 4, 7 and so on), because it needs two full column
// profiles; the rows between rely on the memo.
bool IsPointEdge(const KELVAIMG* img, const MarginData& m, int32_t x, int32_t index, bool leftSide,
                 std::vector<int32_t>* memo) {
    if (std::find(memo->begin(), memo->end(), x) != memo->end()) return false;
    if (index % 3 != 1) return true;
    // A copy of the header that shares the pixels: the rectangle's rows are opened to the full
    // height for the test while the caller's rectangle stays as it is.
    KELVAIMG whole = *img;
    whole.nStartY = 0, whole.nEndY = img->nHeight - 1;
    for (int32_t k : {4, 8}) {
        const int32_t q = leftSide ? x + k : x - k;
        // A column too close to the border cannot be confirmed and is refused, but not remembered,
        // since nothing was learned about it.
        if (q < 2 || q > img->nWidth - 3) return false;
        int32_t top = 0, bottom = 0;
        GetEdgeVSub(&whole, m, q, &top, &bottom);
        // No edge anywhere in a column just inside means no document lies there, so x is
        // remembered and later rows refuse it without another test.
        if (top == 0 && bottom == 0) {
            memo->push_back(x);
            return false;
        }
    }
    return true;
}

// First row or column of a scan every s pixels inside [start, ...).
int32_t FirstScan(int32_t start, int32_t s) {
    // Rounds start up to a multiple of s, so every rectangle scans the same page grid: start 20
    // with s 7 gives 21. Start 0 begins at s because the border itself has no usable neighbours.
    return start == 0 ? s : (start + s - 1) / s * s;
}

} // namespace

// The profiles stay valid only while the image keeps its size and orientation; the searches index
// them with positions of the whole image, whatever rectangle is set.
void Finch_MakeStdData(const KELVAIMG* img, MarginData* m) {
    const size_t ch = size_t(Channels(img));
    m->top.assign(size_t(img->nWidth) * ch, 0);
    m->bottom.assign(size_t(img->nWidth) * ch, 0);
    m->left.assign(size_t(img->nHeight) * ch, 0);
    m->right.assign(size_t(img->nHeight) * ch, 0);
    for (size_t c = 0; c < ch; ++c) {
        GetStDevH(img, 2, int32_t(c), m->top.data() + c * img->nWidth);
        GetStDevH(img, img->nHeight - 3, int32_t(c), m->bottom.data() + c * img->nWidth);
        GetStDevV(img, 2, int32_t(c), m->left.data() + c * img->nHeight);
        GetStDevV(img, img->nWidth - 3, int32_t(c), m->right.data() + c * img->nHeight);
    }
}

void Finch_GetEdgeHSub(const KELVAIMG* img, const MarginData& m, int32_t row, int32_t index,
                       std::vector<int32_t>* leftMemo, std::vector<int32_t>* rightMemo, int32_t* left,
                       int32_t* right) {
    *left = *right = 0;
    if (img->nEndX < img->nStartX || img->nEndY < img->nStartY) return;
    const int32_t first = std::max(img->nStartX, 1), last = std::min(img->nEndX, img->nWidth - 2);
    if (first > last) return;
    const Profiles p = RowProfiles(img, row);
    // 1 confirmed edge, 0 no candidate, -1 a rejected candidate.
    auto judge = [&](int32_t x, bool leftSide) {
        for (int32_t ch = 0; ch < Channels(img); ++ch) {
            const uint8_t* line = p.Plane(ch);
            const uint8_t* top = m.top.data() + size_t(ch) * img->nWidth;
            const uint8_t* bottom = m.bottom.data() + size_t(ch) * img->nWidth;
            const int d = RmvEdgeHImg(img, x, Derivative(line, x), Derivative(top, x), Derivative(bottom, x));
            if (std::abs(int(line[x]) - int(top[x])) > 6 && std::abs(d) > 4)
                return IsPointEdge(img, m, x, index, leftSide, leftSide ? leftMemo : rightMemo);
        }
        return false;
    };
    for (int32_t x = first; x <= last; ++x)
        if (judge(x, true)) {
            *left = x;
            break;
        }
    for (int32_t x = last; x >= first; --x)
        if (judge(x, false)) {
            // A row with a single edge column reports it as left only.
            if (x != *left) *right = x;
            break;
        }
}

int32_t Finch_GetEdgeH(const KELVAIMG* img, const MarginData& m, bool coarse, PointList* list) {
    const int32_t s = StepPx(img, coarse);
    if (s <= 0) return 0;
    // The memos live for the whole scan, one per side, so a column rejected on one row stays
    // rejected on the rows below.
    std::vector<int32_t> leftMemo, rightMemo;
    const int32_t end = std::min(img->nEndY, img->nHeight - 2);
    int32_t index = 1;
    for (int32_t y = FirstScan(img->nStartY, s); y < end; y += s, ++index) {
        if (y < 2) continue;
        int32_t left = 0, right = 0;
        Finch_GetEdgeHSub(img, m, y, index, &leftMemo, &rightMemo, &left, &right);
        // Points are appended row by row, left before right; callers that merge the list with a
        // grid depend on this order.
        if (left != 0) list->push_back({left, y, kSideLeft, 0, 0});
        if (right != 0) list->push_back({right, y, kSideRight, 0, 0});
    }
    return 0;
}

int32_t Finch_GetEdgeV(const KELVAIMG* img, const MarginData& m, bool coarse, PointList* list) {
    const int32_t s = StepPx(img, coarse);
    if (s <= 0) return 0;
    const auto twoMm = int32_t(img->nXReso * 2 / 25.4);
    const int32_t end = std::min(img->nEndX, img->nWidth - 2);
    for (int32_t x = FirstScan(img->nStartX, s); x < end; x += s) {
        if (x < 2) continue;
        int32_t top = 0, bottom = 0;
        GetEdgeVSub(img, m, x, &top, &bottom);
        // Thin marks a column with one edge or with top and bottom at most 2 mm apart.
        // Finch_RmvEdgeV uses the mark to decide which points need a neighbour to support them.
        const int64_t thin = top == 0 || bottom == 0 || bottom - top <= twoMm ? 1 : 0;
        if (top != 0) list->push_back({x, top, kSideTop, 0, thin});
        if (bottom != 0) list->push_back({x, bottom, kSideBottom, 0, thin});
    }
    return 0;
}

int32_t Finch_RmvEdgeV(const KELVAIMG* img, bool, PointList* v, const PointList& h) {
    const auto ten = int64_t(img->nXReso * 10 / 25.4);
    const int64_t w = img->nWidth;
    auto any = [&](auto pred) { return std::any_of(v->begin(), v->end(), pred); };
    // Points in the outer 10 mm are kept only if the next 10 mm also hold some. At 100 dpi, points
    // at x <= 39 go when none lies in 40 to 78; the right border is treated the same way.
    if (any([&](const EDGEPOINT& p) { return p.x <= ten; }) &&
        !any([&](const EDGEPOINT& p) { return p.x > ten && p.x <= 2 * ten; }))
        std::erase_if(*v, [&](const EDGEPOINT& p) { return p.x <= ten; });
    if (any([&](const EDGEPOINT& p) { return p.x >= w - ten; }) &&
        !any([&](const EDGEPOINT& p) { return p.x >= w - 2 * ten && p.x < w - ten; }))
        std::erase_if(*v, [&](const EDGEPOINT& p) { return p.x >= w - ten; });
    std::vector<int64_t> lefts, rights;
    for (const EDGEPOINT& p : h)
        (p.side == kSideLeft ? lefts : rights).push_back(p.x);
    auto median = [](std::vector<int64_t>& xs, int64_t none) {
        if (xs.empty()) return none;
        std::sort(xs.begin(), xs.end());
        return xs[xs.size() / 2];
    };
    // The median side columns bound the document. Without left points lo becomes the image width,
    // and without right points hi becomes 0, so no thin point then counts as inside.
    const int64_t lo = median(lefts, w), hi = median(rights, 0);
    const auto five = int64_t(img->nXReso * 5 / 25.4);
    // Neighbours are looked up in a copy because erase_if shifts the elements of the vector while
    // its predicate is still running.
    const PointList before = *v;
    std::erase_if(*v, [&](const EDGEPOINT& p) {
        if (p.thin == 0 || (p.x > lo && p.x < hi)) return false;
        return std::none_of(before.begin(), before.end(),
                            [&](const EDGEPOINT& q) { return q.thin == 0 && std::llabs(q.x - p.x) <= five; });
    });
    // The mark has served its purpose here; clearing it gives the surviving points a neutral
    // value.
    for (EDGEPOINT& p : *v)
        p.thin = 0;
    return 0;
}

// Bits are only added to flags, so the caller must clear it first. A rectangle that touches
// neither the top nor the bottom row leaves it unchanged.
int32_t Finch_ChkDocShort(const KELVAIMG* img, const MarginData& m, int32_t* flags) {
    const bool atTop = img->nStartY == 0, atBottom = img->nEndY == img->nHeight - 1;
    if (!atTop && !atBottom) return 0;
    const auto n = int32_t(img->nXReso * 0.1968503937007874);
    if (n <= 0) return 0;
    std::vector<int32_t> leftMemo, rightMemo;
    auto mostly = [&](int32_t from) {
        int32_t count = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t row = from + i;
            if (row < 2 || row > img->nHeight - 3) continue;
            int32_t left = 0, right = 0;
            Finch_GetEdgeHSub(img, m, row, i + 1, &leftMemo, &rightMemo, &left, &right);
            count += left != 0 || right != 0;
        }
        // Over 80 percent of the 5 mm band must show an edge: with n = 19, 15 rows give 1500
        // against 1520 and fail, 16 pass. Rows too near the border are skipped but still count in
        // n.
        return count * 100 > n * 80;
    };
    if (atTop && mostly(img->nStartY + 2)) *flags |= 1;
    // The band ends at nEndY - 2, the last row mostly accepts: with 1000 rows and n = 19 it covers
    // 979 to 997.
    if (atBottom && mostly(img->nEndY - 2 - n + 1)) *flags |= 2;
    return 0;
}

} // namespace qvfw::crop
