// Edge points of a document on the reduced page: every scan row and column is compared with the
// reference profile of the page's first rows, the points are then moved onto the strongest brightness
// step nearby, and left and right points that no top or bottom point supports are dropped.
#include "CropLog.h"
#include "DocPosPlan.h"
#include "EdgeSearch.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qvfw::crop {

// Finds where a document's border crosses evenly spaced rows and columns, in two passes over
// shared point lists. MakeStdData supplies the reference that GetEdgeH1 and GetEdgeV1 compare
// against while filling the lists; GetEdgeH2 and GetEdgeV2 then shift those points in place inside
// a 5 mm window, and RmvBadEdge2 needs both lists to weigh one against the other. Colour planes
// are searched separately and their results combined. The variable here is 1.5 mm in pixels, set
// per thread by GetEdgeV2 and read by GetEdgeBck.
constinit thread_local int32_t gn1500um = 0;

namespace {

int32_t Channels(const KELVAIMG* img) {
    return img->nDepth == 24 ? 3 : 1;
}

// Does no range check; the scan positions and window starts are chosen so that the neighbourhoods
// read around them stay on the page.
uint8_t Px(const KELVAIMG* img, int32_t x, int32_t y, int32_t ch) {
    return img->pData[size_t(y) * img->nLineBytes + size_t(x) * Channels(img) + ch];
}

// Multiplying by 41 and shifting by 10 stands in for dividing by 25: a sum of 2500 gives 102500 >>
// 10 = 100. A full white box, 6375, still gives 255.
uint8_t BoxMean(int32_t sum) {
    return sum * 41 > 0x3FFFF ? 255 : uint8_t((sum * 41) >> 10);
}

// Both tests are needed: the level must differ from the reference by more than 6, and the
// neighbours must differ by more than 4. An evenly lit area of another brightness passes the first
// but not the second. Reads i - 1 and i + 1, so i may not be an end of the profile.
bool Candidate(const uint8_t* p, int32_t i, int32_t ref) {
    return (p[i] > ref + 6 || p[i] < ref - 6) && std::abs(int(p[i + 1]) - int(p[i - 1])) > 4;
}

// Streak memo: columns already judged to be vertical streaks during one horizontal scan.
using Memo = std::vector<int32_t>;

// Returns 1 to accept the point and 2 to pass over it. A document continues inwards from its
// border, so the columns 4 and 8 pixels further in must show edges of their own; if either has
// none, x is taken for a streak and remembered.
int32_t IsPointEdge(const KELVAIMG* img, const uint8_t* ref, int32_t x, int32_t ch, Memo* memo, int32_t k,
                    int32_t direction) {
    if (std::find(memo->begin(), memo->end(), x) != memo->end()) return 2;
    // The column test is costly, so it runs on scans 1, 4, 7 and so on; the scans between accept
    // what the memo does not already exclude.
    if (k % 3 != 1) return 1;
    std::vector<uint8_t> column(size_t(img->nHeight));
    std::vector<int64_t> rows;
    for (int32_t step : {4, 8}) {
        const int32_t q = direction == 0 ? x + step : x - step;
        // The 5 x 5 box around q needs two columns on either side. Being too near the border
        // rejects the point for this scan without putting it in the memo.
        if (q < 2 || q > img->nWidth - 3) return 2;
        GetStDevV(img, q, ch, column.data());
        rows.clear();
        GetEdgeVSub(img, column.data(), ref[q], &rows);
        if (rows.empty()) {
            memo->push_back(x);
            return 2;
        }
    }
    return 1;
}

// Takes the first accepted candidate from each end and appends to xs without clearing it, so the
// caller can gather several planes.
int32_t GetEdgeHSub(const KELVAIMG* img, const uint8_t* p, const uint8_t* ref, int32_t width, int32_t ch,
                    std::vector<int64_t>* xs, Memo* leftMemo, Memo* rightMemo, int32_t k) {
    int32_t left = 0;
    bool found = false;
    for (int32_t x = 1; x <= width - 2 && !found; ++x) {
        if (!Candidate(p, x, ref[x])) continue;
        if (gbTatesujiJudge) {
            const int32_t r = IsPointEdge(img, ref, x, ch, leftMemo, k, 0);
            if (r < 0) return r;
            if (r == 2) continue;
        }
        left = x, found = true;
    }
    // Without streak judgement the scan from the right would meet the same candidates and find
    // nothing either. With it, the right scan tests columns on the other side and keeps its own
    // memo, so it can still succeed.
    if (!found && !gbTatesujiJudge) return 0;
    if (found) xs->push_back(left);
    for (int32_t x = width - 2; x >= 1; --x) {
        if (!Candidate(p, x, ref[x])) continue;
        if (gbTatesujiJudge) {
            const int32_t r = IsPointEdge(img, ref, x, ch, rightMemo, k, 1);
            if (r < 0) return r;
            if (r == 2) continue;
        }
        // If nothing was found from the left, left is 0 and x is at least 1, so the point is
        // stored.
        if (x != left) xs->push_back(x);
        break;
    }
    return 0;
}

// Scan positions every 2 or 4 mm: k = 1, 2, ...; positions at or below 1 are skipped.
template <typename F> void ForEachScan(int32_t dpi, bool coarse, int32_t extent, F&& f) {
    const int32_t mm = coarse ? 4 : 2;
    for (int32_t k = 1;; ++k) {
        // Computed afresh from k, so rounding does not add up: 2 mm steps at 100 dpi give 7, 15,
        // 23. The limits below leave two pixels on both sides for the 5 x 5 box.
        const auto pos = int32_t(double(dpi) * k * mm / 25.4);
        if (pos >= extent - 2) break;
        if (pos <= 1) continue;
        f(k, pos);
    }
}

// Window of length n about a point: before the point for a left or top point, after it otherwise.
int32_t WindowStart(int64_t position, int32_t n, bool leading, int32_t extent) {
    // A quarter of the window lies outside the document and the rest inside. With n = 19, a left
    // point at 50 gets 46 to 64 and a right point at 50 gets 35 to 53.
    int32_t start = leading ? int32_t(position) - n / 4 : int32_t(position) + n / 4 - n;
    // The start never goes below 1 because Mean2x2 also reads the pixel before it.
    if (start < 2) start = 1;
    if (start + n >= extent - 1) start = extent - 1 - n;
    return std::max(start, 1);
}

// Rounded mean of the 2 x 2 block ending at (x, y).
uint8_t Mean2x2(const KELVAIMG* img, int32_t x, int32_t y, int32_t ch) {
    const int32_t s =
        Px(img, x - 1, y - 1, ch) + Px(img, x, y - 1, ch) + Px(img, x - 1, y, ch) + Px(img, x, y, ch);
    return uint8_t(s * 0.25 + 0.5);
}

// Central differences per plane, forward (sign 1: next minus previous) or backward (sign -1); 0 at
// both ends.
void Gradient(const uint8_t* a, int32_t n, bool color, int sign, int* g) {
    // Planes lie one after another, n values each, so both pointers move on by n. With sign -1 a
    // positive value means brightness rising towards smaller indexes, that is, inwards from a
    // right or bottom edge.
    for (int32_t plane = 0; plane < (color ? 3 : 1); ++plane, a += n, g += n) {
        if (n <= 0) continue;
        g[0] = g[n - 1] = 0;
        for (int32_t k = 1; k <= n - 2; ++k)
            g[k] = sign * (int(a[k + 1]) - int(a[k - 1]));
    }
}

// 5 x 5 box means along a row or column of n pixels from the running sum of five cross sums;
// the two pixels at each end repeat their neighbour's mean.
template <typename CrossSum> void BoxProfile(int32_t n, uint8_t* out, CrossSum cross) {
    // Too short for a single box, so the profile is zero throughout.
    if (n < 5) {
        std::fill(out, out + std::max(n, 0), 0);
        return;
    }
    int32_t sum = cross(0) + cross(1) + cross(2) + cross(3) + cross(4);
    out[2] = BoxMean(sum);
    for (int32_t i = 3; i <= n - 3; ++i) {
        // Moves the box by one pixel: at i = 3 it adds cross sum 5 and drops cross sum 0, leaving
        // 1 to 5.
        sum += cross(i + 2) - cross(i - 3);
        out[i] = BoxMean(sum);
    }
    out[0] = out[1] = out[2];
    out[n - 2] = out[n - 1] = out[n - 3];
}

} // namespace

// Gives box means, one byte per column. Rows y - 2 to y + 2 are read, so y must lie between 2 and
// the height less 3.
void GetStDevH(const KELVAIMG* img, int32_t y, int32_t ch, uint8_t* out) {
    BoxProfile(img->nWidth, out, [&](int32_t x) {
        int32_t sum = 0;
        for (int32_t r = y - 2; r <= y + 2; ++r)
            sum += Px(img, x, r, ch);
        return sum;
    });
}

// The same along a column, one byte per row, with x at least two columns from either side.
void GetStDevV(const KELVAIMG* img, int32_t x, int32_t ch, uint8_t* out) {
    BoxProfile(img->nHeight, out, [&](int32_t y) {
        int32_t sum = 0;
        for (int32_t c = x - 2; c <= x + 2; ++c)
            sum += Px(img, c, y, ch);
        return sum;
    });
}

// Row 2 covers rows 0 to 4, which therefore count as background. The planes are stored nWidth
// bytes apart, the layout that GetEdgeH1 and GetEdgeV1 index.
void MakeStdData(const KELVAIMG* img, uint8_t* out) {
    for (int32_t ch = 0; ch < Channels(img); ++ch)
        GetStDevH(img, 2, ch, out + size_t(ch) * img->nWidth);
}

// Keeps the outermost x of all planes in each row: planes reporting 40 and 300, 42 and 298, 41 and
// 301 give 40 and 301. The memos outlive the row, so a column judged a streak in one plane stays
// excluded for later planes and rows.
int32_t GetEdgeH1(const KELVAIMG* img, const uint8_t* stdData, bool coarse, PointList* list) {
    std::vector<uint8_t> profile(size_t(img->nWidth));
    std::vector<int64_t> xs;
    Memo leftMemo, rightMemo;
    int32_t result = 0;
    ForEachScan(img->nYReso, coarse, img->nHeight, [&](int32_t k, int32_t y) {
        // ForEachScan cannot be stopped from here, so after a failure the remaining rows are
        // passed over.
        if (result != 0) return;
        for (int32_t ch = 0; ch < Channels(img) && result == 0; ++ch) {
            GetStDevH(img, y, ch, profile.data());
            result = GetEdgeHSub(img, profile.data(), stdData + size_t(ch) * img->nWidth, img->nWidth, ch,
                                 &xs, &leftMemo, &rightMemo, k);
        }
        if (!xs.empty()) {
            const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
            list->push_back({*lo, y, kSideLeft, 0});
            if (*hi != *lo) list->push_back({*hi, y, kSideRight, 0});
        }
        xs.clear();
    });
    return result;
}

// One reference value serves the whole column, as the reference holds one value per column and
// plane. Rows are appended, the top one first, and nothing is added when no candidate exists,
// which IsPointEdge reads as a streak.
void GetEdgeVSub(const KELVAIMG* img, const uint8_t* p, uint8_t ref, std::vector<int64_t>* rows) {
    const int32_t h = img->nHeight;
    int32_t top = -1;
    for (int32_t y = 1; y <= h - 2; ++y)
        if (Candidate(p, y, ref)) {
            top = y;
            break;
        }
    if (top < 0) return;
    rows->push_back(top);
    for (int32_t y = h - 2; y >= 1; --y)
        if (Candidate(p, y, ref)) {
            if (y != top) rows->push_back(y);
            break;
        }
}

// The counterpart for columns, without streak judgement. Points are added with rising x, and a
// column with a single distinct row gives only a top point.
int32_t GetEdgeV1(const KELVAIMG* img, const uint8_t* stdData, bool coarse, PointList* list) {
    std::vector<uint8_t> profile(size_t(img->nHeight));
    std::vector<int64_t> rows;
    ForEachScan(img->nXReso, coarse, img->nWidth, [&](int32_t, int32_t x) {
        for (int32_t ch = 0; ch < Channels(img); ++ch) {
            GetStDevV(img, x, ch, profile.data());
            GetEdgeVSub(img, profile.data(), stdData[size_t(ch) * img->nWidth + x], &rows);
        }
        if (!rows.empty()) {
            const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end());
            list->push_back({x, *lo, kSideTop, 0});
            if (*hi != *lo) list->push_back({x, *hi, kSideBottom, 0});
        }
        rows.clear();
    });
    return 0;
}

// Writes n means per plane, planes n apart as Gradient expects; start and y must be at least 1.
void GetAveH(const KELVAIMG* img, int32_t y, int32_t start, int32_t n, uint8_t* out) {
    for (int32_t ch = 0; ch < Channels(img); ++ch)
        for (int32_t k = 0; k < n; ++k)
            out[size_t(ch) * n + k] = Mean2x2(img, start + k, y, ch);
}

void GetAveV(const KELVAIMG* img, int32_t x, int32_t start, int32_t n, uint8_t* out) {
    for (int32_t ch = 0; ch < Channels(img); ++ch)
        for (int32_t k = 0; k < n; ++k)
            out[size_t(ch) * n + k] = Mean2x2(img, x, start + k, ch);
}

void GetGradFwd(const uint8_t* a, int32_t n, bool color, int* g) {
    Gradient(a, n, color, 1, g);
}

void GetGradBck(const uint8_t* a, int32_t n, bool color, int* g) {
    Gradient(a, n, color, -1, g);
}

// A flat run is no peak, but a tie on one side is: 3, 3, 1 counts as a maximum and 3, 3, 5 as a
// minimum. isMax is written only when the result is true.
bool IsPeek(const int* g, int32_t k, bool* isMax) {
    const int u = g[k - 1], v = g[k], w = g[k + 1];
    if (u == v && v == w) return false;
    if (v >= u && v >= w) {
        *isMax = true;
        return true;
    }
    if (v <= u && v <= w) {
        *isMax = false;
        return true;
    }
    return false;
}

void GetEdgeFwd(const int* grad, int32_t n, bool color, int32_t* pos) {
    *pos = -1;
    int best = -1;
    for (int32_t plane = 0; plane < (color ? 3 : 1); ++plane) {
        const int* g = grad + size_t(plane) * n;
        // Stays one further in than IsPeek requires, because Gradient forces the end values to 0
        // and they would create false peaks beside them.
        for (int32_t k = 2; k <= n - 3; ++k) {
            bool isMax = false;
            if (!IsPeek(g, k, &isMax)) continue;
            const int a = std::abs(g[k]);
            // Between equal strengths the larger index wins, which for a left or top edge is the
            // one further inside.
            if (a > best || (a == best && k > *pos)) best = a, *pos = k;
        }
    }
}

// With strongestOnly it picks the strongest peak of all planes. Otherwise it looks for a gradient
// below -32, where brightness falls on the way in, and takes the next maximum beyond it. Peaks of
// -50 at 16, 40 at 11 and 60 at 7 give 11, although 7 is the strongest.
bool GetEdgeBck(const int* grad, int32_t n, bool color, bool strongestOnly, int32_t* pos) {
    std::vector<EDGEPEAK> peaks;
    for (int32_t plane = 0; plane < (color ? 3 : 1); ++plane) {
        const int* g = grad + size_t(plane) * n;
        for (int32_t k = n - 3; k >= 2; --k) {
            bool isMax = false;
            if (IsPeek(g, k, &isMax)) peaks.push_back({g[k], k, isMax});
        }
    }
    *pos = -1;
    if (peaks.empty()) return strongestOnly;
    int best = -1;
    for (const EDGEPEAK& p : peaks)
        if (std::abs(p.grad) >= best) best = std::abs(p.grad), *pos = p.index;
    if (strongestOnly) return true;
    const auto dark = [](const EDGEPEAK& p) { return p.grad < -32; };
    // pos already holds the strongest peak here, which GetEdgeV2 uses when it is told not to drop
    // points.
    if (std::none_of(peaks.begin(), peaks.end(), dark)) return false;
    // Largest index first, so the walk goes from outside the document inwards; peaks of different
    // planes are mixed.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const EDGEPEAK& a, const EDGEPEAK& b) { return a.index > b.index; });
    const auto first = std::find_if(peaks.begin(), peaks.end(), dark);
    const auto after = std::find_if(first + 1, peaks.end(), [](const EDGEPEAK& p) { return p.isMax; });
    *pos = after != peaks.end() ? after->index : 1 - gn1500um;
    return true;
}

int32_t GetEdgeH2(const KELVAIMG* img, PointList* list) {
    // 5 mm, which is 19 pixels at 100 dpi. An image too narrow for the window keeps its points
    // unrefined.
    const auto n = int32_t(img->nXReso * 5 / 25.4);
    if (n <= 0 || n >= img->nWidth - 2) return 0;
    const bool color = img->nDepth == 24;
    std::vector<uint8_t> ave(size_t(n) * Channels(img));
    std::vector<int> grad(size_t(n) * Channels(img));
    for (EDGEPOINT& p : *list) {
        const bool leading = p.side == kSideLeft;
        const int32_t start = WindowStart(p.x, n, leading, img->nWidth);
        GetAveH(img, int32_t(p.y), start, n, ave.data());
        int32_t pos = -1;
        if (leading) {
            GetGradFwd(ave.data(), n, color, grad.data());
            GetEdgeFwd(grad.data(), n, color, &pos);
        } else {
            GetGradBck(ave.data(), n, color, grad.data());
            GetEdgeBck(grad.data(), n, color, true, &pos);
        }
        // Without a peak pos is -1 and the point lands just before the window; start is at least
        // 1, so x stays at 0 or above.
        p.x = start + pos;
    }
    return 0;
}

int32_t GetEdgeV2(const KELVAIMG* img, PointList* list, bool drop) {
    // Has to be set before the loop, since GetEdgeBck may fall back on it for bottom points.
    gn1500um = int32_t(img->nXReso * 1.5 / 25.4);
    const auto n = int32_t(img->nYReso * 5 / 25.4);
    if (n <= 0 || n >= img->nHeight - 2) return 0;
    int32_t topN = n;
    if (gbTekari) {
        int64_t tops = 0, high = 0;
        const double fiveMm = img->nXReso * 5 / 25.4;
        for (const EDGEPOINT& p : *list)
            if (p.side == kSideTop) {
                ++tops;
                if (double(p.y) < fiveMm) ++high;
            }
        // Shortens the window of top points, to 13 pixels at 100 dpi, unless more than half of
        // them lie in the first 5 mm: of 40 points, 20 high ones still shorten it and 21 do not.
        // The buffers are sized for the longer n and so hold either.
        if (high <= tops / 2) topN = int32_t(img->nYReso * 3.5 / 25.4);
    }
    const bool color = img->nDepth == 24;
    std::vector<uint8_t> ave(size_t(n) * Channels(img));
    std::vector<int> grad(size_t(n) * Channels(img));
    for (auto it = list->begin(); it != list->end();) {
        if (it->side == kSideTop) {
            const int32_t start = WindowStart(it->y, topN, true, img->nHeight);
            GetAveV(img, int32_t(it->x), start, topN, ave.data());
            GetGradFwd(ave.data(), topN, color, grad.data());
            int32_t pos = -1;
            GetEdgeFwd(grad.data(), topN, color, &pos);
            it->y = start + pos;
            ++it;
            continue;
        }
        const int32_t start = WindowStart(it->y, n, false, img->nHeight);
        GetAveV(img, int32_t(it->x), start, n, ave.data());
        GetGradBck(ave.data(), n, color, grad.data());
        int32_t pos = -1;
        // The call comes first because it also sets pos, which is needed even when drop is false.
        if (GetEdgeBck(grad.data(), n, color, false, &pos) || !drop) {
            it->y = start + pos;
            ++it;
        } else {
            it = list->erase(it);
        }
    }
    return 0;
}

int32_t RmvBadEdge2(const KELVAIMG* img, PointList* hlist, PointList* vlist) {
    if (hlist->empty() || vlist->empty()) return kKelvaErrFewEdges;
    std::stable_sort(vlist->begin(), vlist->end(),
                     [](const EDGEPOINT& a, const EDGEPOINT& b) { return a.x < b.x; });
    const auto f = int64_t(img->nXReso * 5 / 25.4);
    // The two strips may be supported by top or bottom points alike. Bounds are exclusive: with f
    // = 19 a left point at 100 needs one point in 101 to 118 and another in 120 to 137.
    auto supported = [&](int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2) {
        bool a = false, b = false;
        for (const EDGEPOINT& v : *vlist) {
            a = a || (v.x > lo1 && v.x < hi1);
            b = b || (v.x > lo2 && v.x < hi2);
        }
        return a && b;
    };
    int64_t leftKept = 0, leftGone = 0, rightKept = 0, rightGone = 0;
    for (auto it = hlist->begin(); it != hlist->end();) {
        if (it->side != kSideLeft) {
            ++it;
            continue;
        }
        const int64_t d = it->x;
        if (supported(d, d + f, d + f, d + 2 * f)) {
            ++leftKept, ++it;
        } else {
            ++leftGone, it = hlist->erase(it);
        }
    }
    // The support test looks through the whole list whatever its order, so this only decides what
    // the caller gets back: vlist by falling x.
    if (vlist->size() > 1) std::reverse(vlist->begin(), vlist->end());
    for (auto it = hlist->begin(); it != hlist->end();) {
        if (it->side != kSideRight) {
            ++it;
            continue;
        }
        const int64_t d = it->x;
        if (supported(d - f, d, d - 2 * f, d - f)) {
            ++rightKept, ++it;
        } else {
            ++rightGone, it = hlist->erase(it);
        }
    }
    // Each side needs at least five points left and no more dropped than kept, so 12 kept against
    // 13 dropped fails. The lists stay thinned and reordered even then.
    const bool ok = leftKept > 4 && rightKept >= 5 && leftKept >= leftGone && rightKept >= rightGone;
    return ok ? kKelvaNoErr : kKelvaErrFewEdges;
}

void LogError(const char* source, int32_t line, const char* message) {
    if (g_iLogMode > 2) LogWrite("[ERROR]", source, line, message);
}

void LogInfo(const char* source, int32_t line, const char* message) {
    if (g_iLogMode > 2) LogWrite("[INFO]", source, line, message);
}

// The caller chooses the log level through above, unlike LogError and LogInfo with their fixed
// limit; the text is built only if it will be written.
void LogTimeStart(const char* source, int32_t line, const char* name, int32_t above) {
    if (g_iLogMode > above) LogWrite("[TIME_S]", source, line, (std::string(name) + " START").c_str());
}

void LogTimeEnd(const char* source, int32_t line, const char* name, int32_t above) {
    if (g_iLogMode > above) LogWrite("[TIME_E]", source, line, (std::string(name) + " END").c_str());
}

} // namespace qvfw::crop
