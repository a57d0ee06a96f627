// Short vertical candidates inside table rows. Every long horizontal line (candidate, ruled line or
// image border) is paired with the long lines directly below it over their common x range; each
// vertical candidate is given at most one such row, and the short ones that do not join the row's
// two lines are deleted.
#include "tables/pipeline/Candidate.h"

#include "tables/pipeline/EkLabeling.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace glyphread::tables {

namespace {

// Negative refs mark lines with no label record. Only a ref of 0 or more is an index into
// horz->labels, so the sign decides later whether a line's ink can be measured or its stored
// position has to do.
constexpr int kTopBorder = -1, kBottomBorder = -2, kRuledLine = -3;

struct LineIdx {
    int ref, x0, y0, x1, y1, serial, isLong, spare, area;
};

// top and bottom are the facing edges of the two lines, so top..bottom is the gap between them;
// outerTop and outerBottom add the lines' own thickness. The four End flags tell whether a line
// really ends at that side of the common range, within endTol, or runs on past it.
struct RowArea {
    int serial, upperRef, lowerRef, upperPos, lowerPos;
    int x0, top, x1, bottom;
    int ox0, outerTop, ox1, outerBottom;
    int minOverlap, margin;
    int upperLeftEnd, upperRightEnd, lowerRightEnd, lowerLeftEnd;
};

bool isLongBox(int x0, int y0, int x1, int y1, int longLen) {
    return std::max(std::abs(x1 - x0), std::abs(y1 - y0)) >= longLen;
}

// First and last row of the label's box holding, within the columns, a pixel of its polarity.
void getLblYterm(const HR_IMAGE_INFO& in, const EK_LABEL_INFO& map, int idx, int x0, int x1, int res[2]) {
    // Each early return leaves res as the caller filled it, so the caller must preset the rows it
    // wants to fall back on.
    if (idx < 0 || idx >= map.count) return;
    const EK_LABEL& l = map.labels[idx];
    if (!(l.cls & 4) || !in.binImage) return;
    const int want = isLabelBlack(map, l, in, 50) ? 1 : 0;
    int first = -1, lastRow = -1;
    // Only the columns are clipped to the image; the rows rely on the label's box lying inside it.
    for (int y = l.y0; y <= l.y1; ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, in.width - 1); ++x)
            if (((in.binImage[std::ptrdiff_t(y) * in.binLineBytes + x / 8] >> (7 - x % 8)) & 1) == want) {
                if (first < 0) first = y;
                lastRow = y;
                break;
            }
    if (first < 0) return;
    res[0] = first;
    res[1] = lastRow;
}

// Finds the rows below one long line by splitting its x range. The first long line met further
// down closes the part it covers, and only the uncovered parts to its left and right search on.
// Under a line at 0..1000, a line at 0..400 forms one row, and 400..1000 goes on to the lines
// after it.
struct AreaBuilder {
    const std::vector<LineIdx>& idx;
    const EK_CAND_PARAM& p;
    std::vector<RowArea>& areas;

    void search(size_t u, int a, int b, size_t from) {
        const LineIdx& U = idx[u];
        for (size_t k = from; k < idx.size(); ++k) {
            const LineIdx& L = idx[k];
            if (!L.isLong || !(L.x0 < b && L.x1 > a)) continue;
            const int g = std::max(a, L.x0), h = std::min(b, L.x1);
            // The list is sorted by y0 alone, so a thick upper line can still reach down to the
            // next one; the y test rejects such a pair. A rejected line still closes its part of
            // the range.
            if (h - g >= p.pairMargin && U.y1 < L.y0) {
                // o is a fifth of pairMargin, rounded: 50 gives 10. A gap of 40 rows then leaves t
                // = 30, and a gap of 10 or less forms no row.
                const int o = (p.pairMargin + 2) / 5, t = L.y0 - U.y1 - o;
                if (t > 0) {
                    RowArea r{};
                    r.serial = int(areas.size());
                    r.upperRef = U.ref;
                    r.lowerRef = L.ref;
                    r.upperPos = int(u);
                    r.lowerPos = int(k);
                    r.x0 = r.ox0 = g;
                    r.x1 = r.ox1 = h;
                    r.top = U.y1;
                    r.bottom = L.y0;
                    r.outerTop = U.y0;
                    r.outerBottom = L.y1;
                    r.minOverlap = std::min(t, p.pairOverlapCap);
                    r.margin = o;
                    r.upperLeftEnd = std::abs(U.x0 - g) <= p.endTol;
                    r.upperRightEnd = std::abs(U.x1 - h) <= p.endTol;
                    r.lowerRightEnd = std::abs(L.x1 - h) <= p.endTol;
                    r.lowerLeftEnd = std::abs(L.x0 - g) <= p.endTol;
                    areas.push_back(r);
                }
            }
            // Leftovers narrower than pairMargin are dropped, since no pair found in them could
            // pass the width test above.
            if (L.x0 > a && L.x0 - a >= p.pairMargin) search(u, a, L.x0, k + 1);
            if (L.x1 < b && b - L.x1 >= p.pairMargin) search(u, L.x1, b, k + 1);
            return;
        }
    }
};

// The one row a vertical candidate stands in, or -1.
int areaOf(const EK_LABEL& v, const std::vector<RowArea>& areas, const EK_CAND_PARAM& p) {
    // The result is -1 both for no row and for more than one, so the caller leaves an ambiguous
    // vertical alone.
    const int t = p.endTol, t2 = t / 2;
    int cand = -1;
    for (size_t i = 0; i < areas.size(); ++i) {
        const RowArea& r = areas[i];
        const int A = (r.bottom - r.top) / 2;
        if (!(r.outerTop - A < v.y0 && v.y1 < A + r.outerBottom)) continue;
        // A second successful match ends the search with -1. This also holds within one row: a
        // vertical that spans the gap and has its middle inside it matches twice.
        auto take = [&]() {
            if (cand >= 0) return false;
            cand = int(i);
            return true;
        };
        if (v.y0 <= r.top && r.bottom <= v.y1 && !take()) return -1;
        const int g = r.x0, h = r.x1;
        if (g < v.x0 && v.x1 < h) {
            const int mid = (v.y0 + v.y1) / 2;
            if (r.top < mid && mid < r.bottom && !take()) return -1;
        } else {
            // Outside the common range, a vertical starting or ending near a true line end may
            // form a corner, so it is exempt whatever was matched before. With endTol 25, nearTop
            // accepts a start from 12 rows above r.top to 25 below it.
            const bool nearTop = r.top - t2 <= v.y0 && v.y0 <= r.top + t;
            const bool nearBottom = r.bottom - t <= v.y1 && v.y1 <= r.bottom + t2;
            const bool leftOf = g - t <= v.x0 && v.x1 <= g, rightOf = h <= v.x0 && v.x1 <= h + t;
            if ((r.upperLeftEnd && leftOf && nearTop) || (r.upperRightEnd && rightOf && nearTop) ||
                (r.lowerRightEnd && rightOf && nearBottom) || (r.lowerLeftEnd && leftOf && nearBottom))
                return -1;
        }
    }
    return cand;
}

} // namespace

int delNoiseByKeisenPair(const HR_IMAGE_INFO& in, EK_LABEL_INFO* horz, EK_LABEL_INFO* vert,
                         const HR_RULEDLINE* lines, int lineCount, const EK_CAND_PARAM& p) {
    if (!horz || !vert || !vert->labels) return 0;
    std::vector<LineIdx> idx;
    int serial = 0;
    for (int i = 0; i < horz->count; ++i) {
        const EK_LABEL& l = horz->labels[i];
        // Removed labels stay in the list, but as not long, so they never form a row.
        idx.push_back({i, l.x0, l.y0, l.x1, l.y1, serial++,
                       l.id >= 0 && isLongBox(l.x0, l.y0, l.x1, l.y1, p.longLen), 0, -1});
    }
    const int m5 = p.pairMargin / 5, W = horz->width, H = horz->height;
    // The borders count as long whatever longLen is, so the space above the first line and below
    // the last can form rows too.
    idx.push_back({kTopBorder, m5, 0, W - m5 - 1, 0, serial++, 1, 0, -1});
    idx.push_back({kBottomBorder, m5, H - 1, W - m5 - 1, H - 1, serial++, 1, 0, -1});
    for (int i = 0; i < lineCount; ++i) {
        const HR_RULEDLINE& l = lines[i];
        idx.push_back({kRuledLine, l.x1, l.y1, l.x2, l.y2, serial++,
                       isLongBox(l.x1, l.y1, l.x2, l.y2, p.longLen), 0, -1});
    }
    if (idx.size() < 2) return 0;
    // search scans only forward from u + 1, which finds the lines below only because of this
    // order.
    std::sort(idx.begin(), idx.end(), [](const LineIdx& a, const LineIdx& b) { return a.y0 < b.y0; });
    std::vector<RowArea> areas;
    AreaBuilder builder{idx, p, areas};
    for (size_t u = 0; u < idx.size(); ++u)
        if (idx[u].isLong) builder.search(u, idx[u].x0, idx[u].x1, u + 1);
    if (areas.empty()) return 0;

    for (int i = 0; i < vert->count; ++i) {
        EK_LABEL& v = vert->labels[i];
        // Skips labels already removed or joined into another, and verticals long enough to stand
        // on their own.
        if (v.id != i + 1 || v.y1 - v.y0 >= p.longLen) continue;
        const int a = areaOf(v, areas, p);
        if (a < 0) continue;
        const RowArea& r = areas[size_t(a)];
        const int ov = std::min(v.y1, r.bottom) - std::max(v.y0, r.top);
        // A vertical that shares too few rows with the gap goes at once, without looking at the
        // ink.
        if (ov < r.minOverlap) {
            v.id = -1;
            continue;
        }
        // Crossing both lines completely joins them, so the vertical stays.
        if (v.y0 < r.outerTop && v.y1 > r.outerBottom) continue;
        // up[1] is the last row of the upper line's ink within the vertical's columns, which
        // follows a slanted line better than its box does. r.top stands in when there is no label
        // or no ink.
        int up[2] = {r.top, r.top};
        if (r.upperRef >= 0) getLblYterm(in, *horz, r.upperRef, v.x0, v.x1, up);
        const int u = up[1];
        int lo, vTop = v.y0, vBottom = v.y1;
        if (r.lowerRef >= 0) {
            int low[2] = {r.outerTop, r.outerTop};
            getLblYterm(in, *horz, r.lowerRef, v.x0, v.x1, low);
            lo = low[0];
            int own[2] = {v.y0, v.y1};
            getLblYterm(in, *vert, i, v.x0, v.x1, own);
            vTop = own[0];
            vBottom = own[1];
        } else {
            lo = r.outerTop;
        }
        // Either gap alone deletes the vertical. With a margin of 10 and u = 103, a start at row
        // 113 is deleted and one at 112 stays; touching or overlapping ink gives zero or less.
        if (vTop - u >= r.margin || lo - vBottom >= r.margin) v.id = -1;
    }
    EkAlignLabelId(vert);
    return 0;
}

} // namespace glyphread::tables
