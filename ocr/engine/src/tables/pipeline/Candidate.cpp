// Candidate planes hold one byte a pixel; a direction is walked as lines (rows for horizontal
// candidates, columns for vertical ones) of positions along them.
#include "tables/pipeline/Candidate.h"

#include "glyphread/Memory.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/EkLabeling.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace glyphread::tables {

namespace {

// Cleans candidate planes, turns their pixels into labels and then trims or splits the labels that
// are too thick. The plane functions edit bytes in place, while the label functions work on a map
// of ids and an array of records, where the record of id n sits at labels[n - 1]. Map cells, boxes
// and pixel counts describe the same labels, so a change to one has to be carried to the others.
// The small helpers translate between x/y and along/across, which lets one body serve both
// directions. All ranges include both ends.
struct Axis {
    int a0, a1, c0, c1; // along and across ranges
};

Axis axisOf(const CandRect& r, int d) {
    return d == 1 ? Axis{r.left, r.right, r.top, r.bottom} : Axis{r.top, r.bottom, r.left, r.right};
}

void boxOf(const EK_LABEL& l, int d, int& alo, int& ahi, int& clo, int& chi) {
    if (d == 1) {
        alo = l.x0, ahi = l.x1, clo = l.y0, chi = l.y1;
    } else {
        alo = l.y0, ahi = l.y1, clo = l.x0, chi = l.x1;
    }
}

// Inverse of boxOf; it changes only the box, so the pixel count and map cells are the caller's to
// keep in step.
void setBox(EK_LABEL& l, int d, int alo, int ahi, int clo, int chi) {
    if (d == 1) {
        l.x0 = alo, l.x1 = ahi, l.y0 = clo, l.y1 = chi;
    } else {
        l.y0 = alo, l.y1 = ahi, l.x0 = clo, l.x1 = chi;
    }
}

// Pixels are packed eight to a byte with the leftmost in the top bit: x = 10 is byte 1, shifted
// right by 5.
int binAt(const HR_IMAGE_INFO& in, int x, int y) {
    return (in.binImage[std::ptrdiff_t(y) * in.binLineBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Rebuilds the pixel count and tight box of a label from the map. Only the present box is
// searched, so it must already enclose every cell of the label. A label with no cells gets count 0
// and keeps its box.
void recount(EK_LABEL_INFO* info, int id) {
    EK_LABEL& l = info->labels[id - 1];
    int n = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    for (int y = std::max(l.y0, 0); y <= std::min(l.y1, info->height - 1); ++y)
        for (int x = std::max(l.x0, 0); x <= std::min(l.x1, info->width - 1); ++x)
            if (info->map[std::ptrdiff_t(y) * info->width + x] == id) {
                if (n++ == 0) {
                    x0 = x1 = x;
                    y0 = y1 = y;
                } else {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
    l.pixels = n;
    if (n) l.x0 = x0, l.y0 = y0, l.x1 = x1, l.y1 = y1;
}

} // namespace

// Walks each line once with a small state: j is the length of the open run with its gaps, f the
// solid piece at its end, n the gap pixels taken in, e the last value and g whether the walk is
// inside a gap. With m = 5, the pieces 3 set, 1 zero, 3 set give j = 7, so the run stays and the
// zero is filled; 2 set, 1 zero, 2 set give 5 and are erased.
void delShortRun(uint8_t* plane, int stride, const CandRect& r, int m, bool vc, int d) {
    const Axis ax = axisOf(r, d);
    for (int c = ax.c0; c <= ax.c1; ++c) {
        auto px = [&](int a) -> uint8_t& {
            return d == 1 ? plane[std::ptrdiff_t(c) * stride + a] : plane[std::ptrdiff_t(a) * stride + c];
        };
        // The state starts afresh on each line, so a run never carries over from one row or column
        // to the next.
        int j = 0, f = 0, n = 0, e = 0;
        bool g = false;
        auto fillGap = [&](int at) {
            // the n gap pixels before the solid piece of f pixels that ends before `at`
            const uint8_t v = px(at - f);
            for (int q = at - f - n; q < at - f; ++q)
                px(q) = v;
        };
        // A gap pixel counts in j as well as n, so that j always reaches back to the start of the
        // run when it has to be erased.
        auto takeGap = [&] {
            f = 0;
            ++n;
            e = 0;
            ++j;
            g = true;
        };
        // A run is judged by its length without the gap it is crossing: a run of m pixels followed
        // by bridged zeros is still short.
        auto solid = [&] { return j - (g ? n : 0); };
        for (int a = ax.a0; a <= ax.a1; ++a) {
            const int v = px(a);
            const bool ends = v == 0 || (vc && f > 0 && v != e);
            if (!ends) {
                ++f;
                e = v;
                ++j;
                g = false;
            } else if (j == 0) {
            } else if (solid() > m) {
                // The gap is filled only once the piece behind it has ended, with that piece's
                // value. A gap with nothing behind it stays zero.
                if (n > 0 && f > 0) fillGap(a);
                // A run bridges one gap. It closes at the third gap pixel in a row, or at the end
                // of the piece that followed the gap; later pixels start a new run.
                if (n > 0 && (n >= 2 || !g)) {
                    j = n = f = e = 0;
                    g = false;
                } else {
                    takeGap();
                }
            } else if ((vc && v != e) || (n > 0 && (!g || n >= 2))) {
                for (int q = a - j; q < a; ++q)
                    px(q) = 0;
                e = v;
                f = v != 0 ? 1 : 0;
                n = 0;
                j = f;
                g = false;
            } else {
                takeGap();
            }
        }
        // A run still open at the end of the line touches ax.a1, so its j pixels are counted back
        // from there.
        if (j >= 1 && solid() <= m) {
            for (int q = ax.a1 - j + 1; q <= ax.a1; ++q)
                px(q) = 0;
        } else if (n > 0 && f > 0) {
            fillGap(ax.a1 + 1);
        }
    }
}

// Can be called again on the same map for another bit: labels already there are kept and can be
// extended, and c0 remembers whether there were any. Pixels are joined to a neighbouring label or
// start a new one, then ids are reset and merged, weak labels dropped, and the rest compacted and
// sorted.
int labelCandImage(const uint8_t* plane, int stride, const CandRect& r, EK_LABEL_INFO* map,
                   const EK_CAND_PARAM& p, int b, int d) {
    const int w = map->width, h = map->height;
    // Cells outside the range, and at least the outermost ring of the map, become -1, so every
    // labelled cell has all eight neighbours inside the map.
    const int x0 = std::max(r.left, 1), x1 = std::min(r.right, w - 2);
    const int y0 = std::max(r.top, 1), y1 = std::min(r.bottom, h - 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < x0 || x > x1 || y < y0 || y > y1) map->map[std::ptrdiff_t(y) * w + x] = -1;
    const int c0 = map->count;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int v = plane[std::ptrdiff_t(y) * stride + x];
            if (!(v & b)) continue;
            int32_t* cell = &map->map[std::ptrdiff_t(y) * w + x];
            if (*cell == -1) continue;
            // The cell already belongs to a label of this pass's class, so it needs no second
            // visit.
            if (*cell > 0 && *cell <= map->count && (map->labels[*cell - 1].cls & b)) continue;
            const int s = (v & 16) && (v & 8) ? 16 : 0;
            const int cls = b == 4 ? d | 4 : d | b | s;
            const int cls2 = d | s | 12;
            int32_t flags = 0;
            // A positive result is used as the id to join; otherwise the pixel opens a label with
            // the next free id. A cell that already has an id no larger than the one found keeps
            // it.
            const int nb = EkGetNbrLabelId(map, cell, x, y, cls, cls2, &flags, 0, c0 == 0);
            if (nb > 0 && *cell > 0 && *cell <= nb) continue;
            if (flags & 2) EkSetNbrLabelCls(map, cell, x, y, cls, cls2);
            const int id = nb > 0 ? nb : map->count + 1;
            const int rc = EkAddLabelId(map, cell, x, y, 0, id, cls, 0);
            if (rc != 0) {
                EkFreeLabelInfo(map);
                return rc;
            }
        }
    if (map->count == 0) return 0;
    EkResetLabelId(map);
    EkMergeLabelId(map);
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& l = map->labels[i];
        if (l.id <= 0) continue;
        int alo, ahi, clo, chi;
        boxOf(l, d, alo, ahi, clo, chi);
        const int len = ahi - alo + 1, thick = chi - clo + 1;
        // Tested after merging, so that fragments of one line are measured together. A label 4
        // pixels thick must be at least 20 long, and also reach shortLen.
        if (len < p.shortLen || len < 5 * thick) l.id = -1;
    }
    EkGcLabelId(map);
    const int rc = EkSortLabel(map, d == 1 ? EkCompareHorzLabel : EkCompareVertLabel);
    if (rc != 0) EkFreeLabelInfo(map);
    return rc;
}

// Looks for the order dense, sparse, dense across the band. Dense means more than 75% of the line
// set and sparse more than 75% clear; with 20 positions that is 16 or more set, or 4 or fewer.
// Lines between the two limits leave the state as it was.
int chkTenPixelEdge(const uint8_t* edge, int stride, const CandRect& band, int d) {
    const Axis ax = axisOf(band, d);
    const int len = ax.a1 - ax.a0 + 1;
    if (len <= 0) return 0;
    bool dense = false, gap = false;
    for (int c = ax.c0; c <= ax.c1; ++c) {
        int n = 0;
        for (int a = ax.a0; a <= ax.a1; ++a)
            n += (d == 1 ? edge[std::ptrdiff_t(c) * stride + a] : edge[std::ptrdiff_t(a) * stride + c]) != 0;
        if (100 * n > 75 * len) {
            if (dense && gap) return 1;
            dense = true;
            // A new dense line restarts the wait for a sparse one, so a thick block of dense lines
            // does not count as two.
            gap = false;
        } else if (100 * (len - n) > 75 * len) {
            if (dense) gap = true;
        }
    }
    return 0;
}

void removeDottedLineEdges(uint8_t* edge, int stride, int width, int height, const HR_RULEDLINE* lines,
                           int count, const EK_CAND_PARAM& p, int d) {
    // The band reaches this far beyond both ends' across positions, so a slanted line is covered
    // over its whole drift.
    const int b = p.maxWidth / 2;
    for (int i = 0; i < count; ++i) {
        const HR_RULEDLINE& l = lines[i];
        if (l.score <= 59) continue;
        CandRect band;
        int len;
        if (d == 1) {
            band = {l.x1, std::max(std::min<int>(l.y1, l.y2) - b, 0), std::min<int>(l.x2, width - 1),
                    std::min(std::max<int>(l.y1, l.y2) + b, height - 1)};
            len = l.x2 - l.x1;
        } else {
            band = {std::max(std::min<int>(l.x1, l.x2) - b, 0), l.y1,
                    std::min(std::max<int>(l.x1, l.x2) + b, width - 1), std::min<int>(l.y2, height - 1)};
            len = l.y2 - l.y1;
        }
        // Lines longer than longLen are cleared without looking at the edges; shorter ones need
        // the double edge.
        if (len <= p.longLen && chkTenPixelEdge(edge, stride, band, d) == 0) continue;
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x)
                edge[std::ptrdiff_t(y) * stride + x] = 0;
    }
}

// Cells on the border of the box weigh 1 and inner cells 2, so blurred rims count less. A full 10
// by 3 label weighs 22 + 16 = 38 and needs more than 19 at 50 percent. A label with no cells
// counts as black.
bool isLabelBlack(const EK_LABEL_INFO& map, const EK_LABEL& l, const HR_IMAGE_INFO& in, int percent) {
    long long total = 0, black = 0;
    for (int y = l.y0; y <= l.y1; ++y)
        for (int x = l.x0; x <= l.x1; ++x) {
            if (map.map[std::ptrdiff_t(y) * map.width + x] != l.id) continue;
            const int wgt = (x == l.x0 || x == l.x1 || y == l.y0 || y == l.y1) ? 1 : 2;
            total += wgt;
            if (binAt(in, x, y)) black += wgt;
        }
    if (total == 0) return true;
    return 100 * black > (percent ? percent : 50) * total;
}

int adjustCandWidth(const HR_IMAGE_INFO& in, EK_LABEL_INFO* map, int d) {
    if (!map || !map->labels) return 0;
    std::vector<int> prof, first, last;
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& l = map->labels[i];
        // Only a record that still carries its own id is live; deleted and joined ones are passed
        // over.
        if (l.id != i + 1) continue;
        int alo, ahi, clo, chi;
        boxOf(l, d, alo, ahi, clo, chi);
        const int T = chi - clo;
        // T is the thickness less one, so labels up to 4 pixels thick are left alone.
        if (T <= 3) continue;
        prof.assign(size_t(T) + 1, 0);
        first.assign(size_t(T) + 1, 0);
        last.assign(size_t(T) + 1, 0);
        int nearLo = T + 1, nearHi = T + 1; // smallest distance from each box edge to a cell
        for (int c = 0; c <= T; ++c)
            for (int a = alo; a <= ahi; ++a) {
                const int x = d == 1 ? a : clo + c, y = d == 1 ? clo + c : a;
                if (map->map[std::ptrdiff_t(y) * map->width + x] == l.id) {
                    // A label cell counts twice a dark pixel that is not in the label, so the
                    // profile follows the label first and the binary image second.
                    prof[size_t(c)] += 2;
                    if (first[size_t(c)] == 0 && last[size_t(c)] == 0) first[size_t(c)] = a;
                    last[size_t(c)] = a;
                    nearLo = std::min(nearLo, c);
                    nearHi = std::min(nearHi, T - c);
                } else if (in.binImage && binAt(in, x, y)) {
                    prof[size_t(c)] += 1;
                }
            }
        int M = 0, o = 0;
        for (int c = 0; c <= T; ++c)
            if (prof[size_t(c)] > M) M = prof[size_t(c)], o = c;
        // Weak lines, below half the strongest one, are counted off from both sides. Neither count
        // can pass the strongest line, so the core s..T - e is never empty.
        int s = 0;
        while (s < T && prof[size_t(s)] < M / 2)
            ++s;
        int e = 0;
        while (T - e > o && prof[size_t(T - e)] < M / 2)
            ++e;
        // Valleys inside the core s..T - e.
        int P1 = -1, P2 = -1, wmin = 0;
        bool inValley = false;
        for (int c = s; c <= T - e; ++c) {
            const bool peak = prof[size_t(c)] >= M / 3;
            if (!peak) {
                if (P1 < 0) {
                    P1 = std::max(c - 1, s);
                    wmin = prof[size_t(c)];
                }
                inValley = true;
                wmin = std::min(wmin, prof[size_t(c)]);
            } else if (inValley) {
                P2 = c;
                break;
            }
        }
        // For a profile of 20, 20, 2, 18, 20 the peak limit is 6: P1 = 1, wmin = 2 and P2 = 3.
        // Both sides are at least twice the valley, so the label splits.
        bool split = P2 >= 0 && prof[size_t(P1)] >= 2 * wmin && prof[size_t(P2)] >= 2 * wmin;
        if (split && P2 - P1 <= 4 && isLabelBlack(*map, l, in, 50)) {
            int ext1 = 0, ext2 = 0;
            for (int c = 0; c <= P1; ++c)
                ext1 = std::max(ext1, last[size_t(c)] - first[size_t(c)]);
            for (int c = P2; c <= T; ++c)
                ext2 = std::max(ext2, last[size_t(c)] - first[size_t(c)]);
            // A narrow valley in a dark label with both sides about equally long, each over 70% of
            // the other, is kept as one line.
            if (ext1 * 10 > ext2 * 7 && ext2 * 10 > ext1 * 7) split = false;
        }
        if (!split) {
            // Cuts no further than the first line that holds a label cell, so no cell ends up
            // outside the box.
            const int cutLo = std::min(s, nearLo), cutHi = std::min(e, nearHi);
            if (cutLo || cutHi) setBox(l, d, alo, ahi, clo + cutLo, chi - cutHi);
            continue;
        }
        // Split into two labels across.
        const int id = l.id;
        const int tlo = clo + s, thi = chi - e;
        const int oldLo = clo, oldHi = clo + P1, newLo = clo + P2 - 1, newHi = thi;
        const int newId = map->count + 1;
        if (newId > map->capacity) {
            const int cap = map->capacity + 10;
            // A limit of zero or less means no limit. Labels handled before this return keep their
            // changes, and the map stays valid.
            if (iTbl_LabelMaxCount > 0 && iTbl_LabelMaxCount < cap) return 8;
            auto* grown = static_cast<EK_LABEL*>(GR_REALLOC(map->labels, sizeof(EK_LABEL) * size_t(cap)));
            if (!grown) return 1;
            std::memset(grown + map->capacity, 0, sizeof(EK_LABEL) * 10);
            map->labels = grown;
            map->capacity = cap;
        }
        // The array may have moved when it grew, so l can no longer be used and the record is
        // fetched again.
        EK_LABEL& cur = map->labels[i];
        EK_LABEL& nl = map->labels[newId - 1];
        nl = cur;
        nl.id = newId;
        map->count = newId;
        for (int c = clo; c <= chi; ++c)
            for (int a = alo; a <= ahi; ++a) {
                const int x = d == 1 ? a : c, y = d == 1 ? c : a;
                int32_t& cell = map->map[std::ptrdiff_t(y) * map->width + x];
                if (cell != id) continue;
                // Cells left in the empty ends are cleared so the map and the records agree.
                if (c < tlo || c > thi)
                    cell = 0;
                else if (c >= oldLo && c <= oldHi)
                    ;
                else if (c >= newLo && c <= newHi)
                    cell = newId;
                else
                    cell = 0;
            }
        // The boxes must be set before recount, which searches only inside them and then tightens
        // them.
        setBox(cur, d, alo, ahi, std::max(oldLo, tlo), oldHi);
        setBox(nl, d, alo, ahi, newLo, newHi);
        recount(map, id);
        recount(map, newId);
        --i; // the split label is visited again
    }
    return 0;
}

} // namespace glyphread::tables
