// Dots are the labelled components of the 1-bit image (black and white). A component becomes a dot
// candidate of a direction by its size, loses it in crowds (halftone areas, text) and without
// neighbour dots along the line, and the remaining dots are chained in sorted order.
#include "tables/pipeline/DottedNew.h"

#include "tables/pipeline/EkLabeling.h"
#include "tables/pipeline/EraseChar.h"
#include "tables/pipeline/RuledLine.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <vector>

namespace glyphread::tables {

namespace {

// A working class packs the polarity into the low two bits (mask 3) and the directions into the
// next two (mask 12). A black dot that is still a candidate both ways is 1 + 4 + 8 = 13.
constexpr int kBlack = 1, kWhite = 2, kHorz = 4, kVert = 8;

struct Lengths {
    int min, max, cross, one, gap, zone, crowd, small, nb, dots;
    explicit Lengths(const EK_CAND_PARAM& p)
        : min(p.dotParam5), max(p.dotParam6), cross(p.dotParam4), one(p.dotParam3), gap(p.dotParam7),
          zone(p.dotParam8), crowd(p.dotParam10), small(p.dotParam11), nb(std::min(p.dotParam2, p.dotParam1)),
          dots(p.dotParam9) {}
};

// firstDot and dots are positions in the sorted dot list of chains(), not label numbers. A
// negative firstDot marks a line that joinLines has merged into another.
struct Tensen {
    int x1, y1, x2, y2, width, firstDot, pitch, dotLength, dotWidth, score, flag;
    std::vector<int> dots; // sorted positions of the chain
};

// Works on the caller's label table in place. wc runs parallel to lm.labels, and map values are
// label index plus one, so whenever labels are removed the map, the table and wc must change
// together; compact() is the place for that.
struct Dotted {
    const HR_IMAGE_INFO& in;
    EK_LABEL_INFO& lm;
    const Lengths L;
    std::vector<int> wc; // working class per label, 0 dropped

    int cell(int x, int y) const { return lm.map[std::ptrdiff_t(y) * lm.width + x]; }
    // Rejects background, numbers outside the table and labels already dropped but not yet
    // compacted away.
    bool valid(int v) const { return v > 0 && v <= lm.count && wc[size_t(v - 1)] != 0; }
    int polarity(int i) const { return wc[size_t(i)] & 3; }
    bool single(int i) const { return lm.labels[i].pixels == 1; }
    int mono(int x, int y) const {
        return (in.monoImage[std::ptrdiff_t(y) * in.binLineBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    // Ink in the grey image: darker than the local threshold for black dots, not darker for white.
    bool ink(int x, int y, int pol) const {
        // Uses the threshold stored for each pixel, so ink that the 1-bit image lost or merged can
        // be judged again from the grey values.
        const int g = in.grayImage[std::ptrdiff_t(y) * in.grayLineBytes + x];
        const int t = in.nibInfo[std::ptrdiff_t(y) * in.width + x].thr;
        return pol == kBlack ? g < t : g >= t;
    }

    // Drops the labels marked and compacts the table.
    void compact() {
        // A negative id marks the label for removal by EkAlignLabelId.
        for (int i = 0; i < lm.count; ++i)
            if (wc[size_t(i)] == 0) lm.labels[i].id = -1;
        // wc is packed in the old order and so relies on the remaining labels keeping theirs.
        // Label numbers held from before this call are stale afterwards.
        std::vector<int> keep;
        for (int i = 0; i < lm.count; ++i)
            if (wc[size_t(i)] != 0) keep.push_back(wc[size_t(i)]);
        EkAlignLabelId(&lm);
        wc = keep;
    }

    bool isolated(int i) const {
        const EK_LABEL& l = lm.labels[i];
        std::set<int> seen;
        auto look = [&](int x, int y) {
            // look returns true for anything harmless: outside the image, background, the dot
            // itself or a label already judged.
            if (x < 0 || y < 0 || x >= lm.width || y >= lm.height) return true;
            const int v = cell(x, y);
            if (v <= 0 || v > lm.count || v == i + 1 || !seen.insert(v).second) return true;
            const EK_LABEL& o = lm.labels[v - 1];
            // With nb 3, a neighbour is small if it has fewer than 9 pixels or fits a 3 x 3 box.
            // Touching a small one ends the candidacy, while a large component, such as the
            // surrounding area, is allowed.
            const bool small = o.pixels < L.nb * L.nb || (o.x1 - o.x0 < L.nb && o.y1 - o.y0 < L.nb);
            return !small;
        };
        // Walks the rows and columns directly outside the box; the four diagonal corner pixels are
        // not looked at.
        for (int x = l.x0; x <= l.x1; ++x)
            if (!look(x, l.y0 - 1) || !look(x, l.y1 + 1)) return false;
        for (int y = l.y0; y <= l.y1; ++y)
            if (!look(l.x0 - 1, y) || !look(l.x1 + 1, y)) return false;
        return true;
    }

    void candidates(const EK_TRIM_EDGE_MASK_INFO& a) {
        wc.assign(size_t(lm.count), 0);
        for (int i = 0; i < lm.count; ++i) {
            const EK_LABEL& l = lm.labels[i];
            // Drops dots lying wholly in a trimmed margin, with L.one pixels of tolerance: for
            // left 20 and L.one 2, a dot ending at column 22 or before. A value of 0 switches that
            // side off.
            if ((a.left > 0 && l.x1 <= a.left + L.one) || (a.right > 0 && l.x0 >= a.right - L.one) ||
                (a.top > 0 && l.y1 <= a.top + L.one) || (a.bottom > 0 && l.y0 >= a.bottom - L.one))
                continue;
            const int w = l.x1 - l.x0 + 1, h = l.y1 - l.y0 + 1;
            // Length along the line must be L.min to L.max, thickness L.one to L.cross, and the
            // thickness may exceed the length by at most L.min. Both tests can pass: with min 2,
            // max 10, cross 5 and one 1, a 4 x 3 dot qualifies both ways, an 8 x 2 dot only as
            // horizontal.
            const bool hz = w >= L.min && w - 1 < L.max && h >= L.one && h - w <= L.min && h - 1 < L.cross;
            const bool vt = h >= L.min && h - 1 < L.max && w >= L.one && w - h <= L.min && w - 1 < L.cross;
            int c = l.cls >= 1 ? kBlack : kWhite;
            if ((hz || vt) && isolated(i)) c |= (hz ? kHorz : 0) | (vt ? kVert : 0);
            // Without a direction bit the polarity alone is worth nothing, and the label counts as
            // dropped.
            wc[size_t(i)] = (c & 12) ? c : 0;
        }
    }

    void crowds(const uint8_t* zone) {
        const int n = lm.count;
        // Marks are collected here and not in wc, so a dot already marked still counts as a
        // neighbour of later ones and a dense area does not thin itself out during the scan.
        std::vector<int> drop(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            if (!(wc[size_t(i)] & 12) || drop[size_t(i)]) continue;
            const EK_LABEL& l = lm.labels[i];
            const int bits = wc[size_t(i)] & 12;
            // The boxes lie upper left, upper right, lower right and lower left, each reaching 10
            // pixels beyond the dot, so 0 and 2 are opposite corners, as are 1 and 3.
            const int boxes[4][4] = {{l.x0 - 10, l.y0 - 10, l.x1 - 2, l.y1 - 2},
                                     {l.x0 + 2, l.y0 - 10, l.x1 + 10, l.y1 - 2},
                                     {l.x0 + 2, l.y0 + 2, l.x1 + 10, l.y1 + 10},
                                     {l.x0 - 10, l.y0 + 2, l.x1 - 2, l.y1 + 10}};
            // Sets count different dots, not pixels; the cap of 100 bounds the work in dense
            // areas.
            std::set<int> found[4];
            for (int b = 0; b < 4; ++b)
                for (int y = std::max(boxes[b][1], 0); y <= std::min(boxes[b][3], lm.height - 1); ++y)
                    for (int x = std::max(boxes[b][0], 0); x <= std::min(boxes[b][2], lm.width - 1); ++x) {
                        const int v = cell(x, y);
                        if (v != i + 1 && valid(v) && (wc[size_t(v - 1)] & bits) && found[b].size() < 100)
                            found[b].insert(v);
                    }
            // Four dots in each of two opposite corners mean an area pattern. A lone line with
            // 3-pixel dots at pitch 5 puts at most two into a box and so passes.
            auto crowded = [&](int b) { return found[b].size() >= 4; };
            for (auto [p, q] : {std::pair{0, 2}, std::pair{1, 3}})
                if (crowded(p) && crowded(q)) {
                    // The neighbours in both corners go as well, which also removes dots at the
                    // rim of the pattern that see a crowd on one side only.
                    drop[size_t(i)] = 1;
                    for (int b : {p, q})
                        for (int v : found[b])
                            drop[size_t(v - 1)] = 1;
                }
            if (drop[size_t(i)] || !zone) continue;
            int onLine = 0;
            // The range stays one pixel away from the image border because the test reads the four
            // neighbours of each pixel.
            for (int y = std::max(l.y0, 1); y <= std::min(l.y1, in.height - 2); ++y)
                for (int x = std::max(l.x0, 1); x <= std::min(l.x1, in.width - 2); ++x) {
                    if (cell(x, y) != i + 1) continue;
                    auto line = [&](int px, int py) {
                        return (zone[std::ptrdiff_t(py) * in.grayLineBytes + px] &
                                (kZoneHorzLine | kZoneVertLine)) != 0;
                    };
                    onLine +=
                        line(x, y) || line(x - 1, y) || line(x + 1, y) || line(x, y - 1) || line(x, y + 1);
                }
            // A single pixel touching a known line zone is tolerated; from two on the dot is taken
            // as part of that line.
            if (onLine > 1) drop[size_t(i)] = 1;
        }
        for (int i = 0; i < n; ++i)
            if (drop[size_t(i)]) wc[size_t(i)] = 0;
        compact();
    }

    // Looks beside the dot, across its line, where a real dotted line should be empty. wc is
    // changed at once, so a dot that lost its direction no longer counts against those after it.
    void acrossCrowds() {
        for (int i = 0; i < lm.count; ++i) {
            const EK_LABEL& l = lm.labels[i];
            for (int dir : {kHorz, kVert}) {
                if (!(wc[size_t(i)] & dir)) continue;
                const int limit = dir == kHorz ? 9 : 6;
                int sum = 0;
                bool lost = false;
                for (int side = 0; side < 2 && !lost; ++side)
                    for (int k = 0; k < L.crowd - 1 && !lost; ++k) {
                        // k-th line beside the dot, widened by k each way
                        const int lo = (dir == kHorz ? l.x0 : l.y0) - k,
                                  hi = (dir == kHorz ? l.x1 : l.y1) + k;
                        // Side 0 lies below (or right of) the dot, side 1 above (or left). For a
                        // horizontal dot on columns 10 to 12, k = 2 reads columns 8 to 14 of the
                        // third row away, so the search area fans out.
                        const int c = side == 0 ? (dir == kHorz ? l.y1 : l.x1) + 1 + k
                                                : (dir == kHorz ? l.y0 : l.x0) - 1 - k;
                        for (int a = lo; a <= hi && !lost; ++a) {
                            const int x = dir == kHorz ? a : c, y = dir == kHorz ? c : a;
                            if (x < 0 || y < 0 || x >= lm.width || y >= lm.height) continue;
                            const int v = cell(x, y);
                            if (!valid(v) || !(wc[size_t(v - 1)] & dir) || polarity(v - 1) != polarity(i))
                                continue;
                            const EK_LABEL& o = lm.labels[v - 1];
                            // Components longer than this are ignored, so a neighbouring dashed
                            // line does not count as a crowd.
                            if ((dir == kHorz ? o.x1 - o.x0 : o.y1 - o.y0) > L.small) continue;
                            // The sum grows with each pixel met, not each dot: 3 for a pixel of a
                            // larger component, 1 for a one-pixel one. Three pixels of larger dots
                            // thus reach the horizontal limit of 9, two the vertical limit of 6.
                            sum += o.pixels == 1 ? 1 : 3;
                            if (sum >= limit) lost = true;
                        }
                    }
                // Only this direction is lost; a dot in a column of dots can remain a vertical
                // candidate.
                if (lost) wc[size_t(i)] &= ~dir;
            }
            if (!(wc[size_t(i)] & 12)) wc[size_t(i)] = 0;
        }
    }

    // Longest run of consecutive lines (columns for horizontal dots) holding a black pixel.
    bool zoneInk(int dir, int a0, int a1, int c0, int c1) const {
        int run = 0, best = 0;
        // The ends may come in either order, because supported() passes a descending range for the
        // left side.
        for (int a = std::min(a0, a1); a <= std::max(a0, a1); ++a) {
            bool any = false;
            for (int c = c0; c <= c1 && !any; ++c) {
                const int x = dir == kHorz ? a : c, y = dir == kHorz ? c : a;
                // Reads set bits of the 1-bit image whatever the dot's polarity; positions outside
                // the image count as empty.
                any = x >= 0 && y >= 0 && x < in.width && y < in.height && mono(x, y);
            }
            run = any ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best >= L.min;
    }

    // Whether the dot keeps its bit of direction dir: neighbour dots along the line (and, for
    // horizontal dots, ink near them).
    bool supported(int i, int dir) {
        const EK_LABEL& l = lm.labels[i];
        const bool hz = dir == kHorz;
        int c0 = hz ? l.y0 : l.x0, c1 = hz ? l.y1 : l.x1;
        // A dot one or two pixels thick gets a band one pixel wider on each side, so that a
        // slightly slanted line still finds its neighbours.
        if (c1 - c0 + 1 <= 2) --c0, ++c1;
        const int amax = (hz ? lm.width : lm.height) - 1;
        bool found = false, single = this->single(i);
        int ink = 0;
        for (int side = 0; side < 2; ++side) { // 0: left (up), 1: right (down)
            const int step = side == 0 ? -1 : 1;
            const int near = side == 0 ? (hz ? l.x0 : l.y0) - 1 : (hz ? l.x1 : l.y1) + 1;
            // The search has a near and a far part. With zone 10 and max 8, a dot ending at column
            // 50 starts at 51, has its near part up to 61 and its far part up to 79, both cut to
            // the image.
            const int zoneEnd = std::clamp(near + step * L.zone, 0, amax);
            const int farEnd = std::clamp(zoneEnd + step * (L.zone + L.max), 0, amax);
            int mine = 0;
            bool decided = false;
            for (int a = near; step > 0 ? a <= farEnd : a >= farEnd; a += step) {
                if (a < 0 || a > amax) break;
                for (int c = c0; c <= c1; ++c) {
                    const int x = hz ? a : c, y = hz ? c : a;
                    if (x < 0 || y < 0 || x >= lm.width || y >= lm.height) continue;
                    const int v = cell(x, y);
                    if (v == i + 1 || v == mine || !valid(v) || !(wc[size_t(v - 1)] & dir) ||
                        polarity(v - 1) != polarity(i))
                        continue;
                    // Only one one-pixel component is accepted among the dot and its neighbours,
                    // since several of them look like noise. A second one ends the left side but
                    // rejects the dot when met on the right.
                    if (this->single(v - 1)) {
                        if (single) {
                            if (side == 1) return false;
                            decided = true; // the left side ends here
                            break;
                        }
                        single = true;
                    }
                    // Two different neighbours are enough, either one on each side or two on the
                    // same side. mine remembers this side's first neighbour so that its other
                    // pixels are not taken for a second dot.
                    if (mine == 0) {
                        if (found) return true;
                        found = true;
                        mine = v;
                    } else {
                        return true;
                    }
                }
                if (decided) break;
                // Ink in the near part is weaker evidence, used only for horizontal dots and only
                // when no neighbour was found up to here.
                if (a == zoneEnd && mine == 0 && hz && zoneInk(dir, near, zoneEnd, c0, c1)) ++ink;
            }
            if (!decided && hz && zoneInk(dir, zoneEnd, farEnd, c0, c1)) ++ink;
        }
        // Reached with at most one neighbour. A horizontal dot survives with that one plus ink
        // nearby, while a vertical dot needs two neighbours.
        return hz ? found && ink > 0 : false;
    }

    void support() {
        for (int i = 0; i < lm.count; ++i) {
            // A lone black pixel loses both directions before it is tested; white ones may stay,
            // limited by the rule in supported().
            if (polarity(i) == kBlack && single(i)) wc[size_t(i)] &= ~(kHorz | kVert);
            // wc changes as the loop runs, so a dot dropped here can no longer support one with a
            // higher label number.
            for (int dir : {kHorz, kVert})
                if ((wc[size_t(i)] & dir) && !supported(i, dir)) wc[size_t(i)] &= ~dir;
            if (!(wc[size_t(i)] & 12)) wc[size_t(i)] = 0;
        }
        compact();
    }

    // prev and next are positions in the sorted dot list, with -1 for none.
    struct Dot {
        int label, x0, y0, x1, y1, prev = -1, next = -1;
    };

    // These accessors swap the axes, so chains() and measure() are written once: start and end run
    // along the line, cross0 and cross1 across it.
    int start(const Dot& d, bool hz) const { return hz ? d.x0 : d.y0; }
    int end(const Dot& d, bool hz) const { return hz ? d.x1 : d.y1; }
    int length(const Dot& d, bool hz) const { return end(d, hz) - start(d, hz) + 1; }
    int cross0(const Dot& d, bool hz) const { return hz ? d.y0 : d.x0; }
    int cross1(const Dot& d, bool hz) const { return hz ? d.y1 : d.x1; }

    int inkCount(bool hz, int a0, int a1, int c0, int c1, int pol) const {
        int n = 0;
        // Both ranges include their ends; a range whose start is past its end gives 0.
        for (int a = a0; a <= a1; ++a)
            for (int c = c0; c <= c1; ++c) {
                const int x = hz ? a : c, y = hz ? c : a;
                if (x >= 0 && y >= 0 && x < in.width && y < in.height && ink(x, y, pol)) ++n;
            }
        return n;
    }

    // Needs at least two dots, because the pitch is a mean over n - 1 distances.
    void measure(Tensen& t, const std::vector<Dot>& dots, bool hz) const {
        const int n = int(t.dots.size());
        int sum = 0, cross = 0;
        for (int k : t.dots)
            sum += length(dots[size_t(k)], hz),
                cross += cross1(dots[size_t(k)], hz) - cross0(dots[size_t(k)], hz) + 1;
        // Adding half the divisor rounds to nearest: lengths 3, 4 and 4 give (11 + 1) / 3 = 4.
        t.dotLength = (sum + n / 2) / n;
        t.dotWidth = (cross + n / 2) / n;
        std::vector<int> dist;
        for (int k = 1; k < n; ++k) {
            const Dot& a = dots[size_t(t.dots[size_t(k - 1)])];
            const Dot& b = dots[size_t(t.dots[size_t(k)])];
            dist.push_back((start(b, hz) + end(b, hz)) / 2 - (start(a, hz) + end(a, hz)) / 2);
        }
        int ds = 0;
        for (int v : dist)
            ds += v;
        const int m = n - 1;
        // The plain mean is only a start, as one missing dot spoils it. Distances 5, 5, 5, 13 give
        // p = 7, limits 5 and 11, and a second mean over the three 5s, so the pitch becomes 5.
        int p = (ds + (m - 1) / 2) / m;
        const int lo = (*std::min_element(dist.begin(), dist.end()) + p) / 2 - 1;
        const int hi = (*std::max_element(dist.begin(), dist.end()) + p) / 2 + 1;
        int s2 = 0, c2 = 0;
        for (int v : dist)
            if (v >= lo && v <= hi) s2 += v, ++c2;
        if (c2) p = (s2 + (c2 - 1) / 2) / c2;
        t.pitch = p;
        int irrD = 0, irrL = 0;
        for (int v : dist)
            irrD += std::abs(v - p) > 2;
        for (int k : t.dots)
            irrL += std::abs(length(dots[size_t(k)], hz) - t.dotLength) > 2;
        // r is the percentage of irregular distances and lengths, with lengths weighing double.
        // One odd distance among five dots gives 100 / 14 = 7 and a full score; above 20 the score
        // falls by 2 per point, from 99 at 21 to 3 at 69, then stays at 1.
        const int r = (irrD + 2 * irrL) * 100 / (m + 2 * n);
        t.score = r <= 20 ? 100 : r > 69 ? 1 : 141 - 2 * r;
    }

    std::vector<Tensen> chains(int dir) {
        const bool hz = dir == kHorz;
        std::vector<Dot> dots;
        for (int i = 0; i < lm.count; ++i)
            if (wc[size_t(i)] & dir) {
                const EK_LABEL& l = lm.labels[i];
                dots.push_back({i, l.x0, l.y0, l.x1, l.y1});
            }
        // Sorting by start along the line lets a chain search forwards only, and means that gaps
        // to later candidates never get smaller.
        std::sort(dots.begin(), dots.end(), [hz](const Dot& a, const Dot& b) {
            const int ka[3] = {hz ? a.x0 : a.y0, hz ? a.y0 : a.x0, hz ? a.x1 : a.y1};
            const int kb[3] = {hz ? b.x0 : b.y0, hz ? b.y0 : b.x0, hz ? b.x1 : b.y1};
            return std::lexicographical_compare(ka, ka + 3, kb, kb + 3);
        });
        std::vector<Tensen> out;
        std::vector<char> used(dots.size(), 0);
        for (size_t s = 0; s < dots.size(); ++s) {
            if (used[s]) continue;
            std::vector<int> chain = {int(s)};
            const int pol = polarity(dots[s].label);
            // u and v sum the dot lengths and gaps; L.zone stands in for the first gap. With
            // length 4 and zone 10, adding a dot of length 6 after a gap of 4 moves the means from
            // 4 and 10 to 5 and 7.
            int u = length(dots[s], hz), v = L.zone, n = 1;
            size_t cur = s;
            for (bool more = true; more;) {
                more = false;
                const int w = u / n, g = v / n;
                const Dot& c = dots[cur];
                for (size_t k = cur + 1; k < dots.size(); ++k) {
                    const Dot& q = dots[k];
                    if (used[k] || k == s || q.prev >= 0 || polarity(q.label) != pol) continue;
                    // The next dot must overlap the current one across the line. Only the last dot
                    // is compared, so a chain can follow a slight slant.
                    if (cross1(q, hz) < cross0(c, hz) || cross0(q, hz) > cross1(c, hz)) continue;
                    const int gap = start(q, hz) - end(c, hz) - 1;
                    if (gap < L.gap) continue;
                    const int lq = end(q, hz) - start(q, hz), lc = end(c, hz) - start(c, hz);
                    // Lengths must agree within about a factor of three, with the chain's mean and
                    // with the current dot. If both are 6, lengths 2 to 18 pass.
                    if (3 * lq + 3 < w || lq >= 3 * w || 3 * lq + 3 <= lc || lq >= 3 * lc + 3) continue;
                    if (gap > L.zone) {
                        // Too wide a gap ends the chain, not just this candidate, since the dots
                        // after it in sorted order start no nearer.
                        if (gap > 2 * (w + g)) break;
                        const int cc0 = std::min(cross0(c, hz), cross0(q, hz)),
                                  cc1 = std::max(cross1(c, hz), cross1(q, hz));
                        const int ce = end(c, hz);
                        const int f0 = ce + L.gap + 1, f1 = ce + std::min(L.zone, gap + 1 - L.gap);
                        const int first = inkCount(hz, f0, f1, cc0, cc1, pol);
                        const int s0 = ce + std::max({gap + 1 - L.zone, L.gap, f1 - f0 + 1}) + 1;
                        const int second = inkCount(hz, s0, start(q, hz) - L.gap, cc0, cc1, pol);
                        // A gap wider than L.zone is bridged only if its two ends together hold at
                        // least two inked pixels, the trace of dots lost as components; otherwise
                        // the chain ends here.
                        if (first < 2 && first + second < 2) break;
                    }
                    dots[cur].next = int(k);
                    dots[k].prev = int(cur);
                    used[k] = 1;
                    chain.push_back(int(k));
                    u += length(q, hz);
                    v += gap;
                    ++n;
                    cur = k;
                    more = true;
                    break;
                }
            }
            used[s] = 1;
            // Dots of a chain that is too short stay marked as used, so they neither start nor
            // join another chain in this direction.
            if (int(chain.size()) < L.dots) continue;
            Tensen t{};
            t.dots = chain;
            t.firstDot = chain.front();
            t.width = 1;
            // Must run before the ends are moved, which needs the pitch.
            measure(t, dots, hz);
            // Rejects chains that are mostly gap: with dots 3 long, a pitch of 18 is kept and 19
            // is not.
            if (t.pitch - t.dotLength > 5 * t.dotLength) continue;
            const Dot& a = dots[size_t(chain.front())];
            const Dot& b = dots[size_t(chain.back())];
            long long m0 = 0, m1 = 0;
            for (int k : chain)
                m0 += cross0(dots[size_t(k)], hz), m1 += cross1(dots[size_t(k)], hz);
            const int n2 = int(chain.size());
            const int mid = int((m0 / n2 + m1 / n2) / 2);
            int s0 = start(a, hz), e0 = end(b, hz);
            const int amax = (hz ? in.width : in.height) - 1;
            // An end moves out to the farthest inked column (row) within one pitch: the dot that
            // touches a crossing rule belongs to the rule's component, and a thin rule may lie
            // short of a whole pitch when the pitch is widened by dots lost at crossings.
            const int before = std::max(s0 - t.pitch, 0), after = std::min(e0 + t.pitch, amax);
            // Runs from the outside inwards, so the first hit is the farthest one. Two inked
            // pixels are needed within the end dot's thickness, so a dot one pixel thick never
            // moves its end.
            for (int p = before; p < s0; ++p)
                if (inkCount(hz, p, p, cross0(a, hz), cross1(a, hz), pol) >= 2) {
                    s0 = p;
                    break;
                }
            for (int p = after; p > e0; --p)
                if (inkCount(hz, p, p, cross0(b, hz), cross1(b, hz), pol) >= 2) {
                    e0 = p;
                    break;
                }
            if (hz) {
                t.x1 = s0, t.x2 = e0, t.y1 = t.y2 = mid;
            } else {
                t.y1 = s0, t.y2 = e0, t.x1 = t.x2 = mid;
            }
            out.push_back(t);
        }
        joinLines(out, hz);
        return out;
    }

    static void joinLines(std::vector<Tensen>& lines, bool hz) {
        auto s = [hz](const Tensen& t) { return hz ? t.x1 : t.y1; };
        auto e = [hz](const Tensen& t) { return hz ? t.x2 : t.y2; };
        auto c = [hz](const Tensen& t) { return hz ? t.y1 : t.x1; };
        auto within2 = [](int a, int b) { return a <= 2 * b && b <= 2 * a; };
        // Starts over after each join, because the longer line may now reach others. It ends
        // because each join retires one line.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t r = 0; r < lines.size() && !joined; ++r) {
                Tensen& R = lines[r];
                if (R.firstDot < 0) continue;
                for (size_t q = 0; q < lines.size() && !joined; ++q) {
                    Tensen& P = lines[q];
                    if (q == r || P.firstDot < 0 || P.flag != R.flag) continue;
                    // The sideways distance may be at most the smaller dot width plus one.
                    if (std::abs(c(R) - c(P)) > std::min(R.dotWidth, P.dotWidth) + 1) continue;
                    // P must not start before R, and the hole between them may be as long as both
                    // pitches together; an overlap is allowed.
                    if (s(P) < s(R) || s(P) - e(R) > R.pitch + P.pitch) continue;
                    if (!within2(R.pitch, P.pitch) || !within2(R.dotLength, P.dotLength)) continue;
                    const int t = e(R) - s(R) + 1, o = e(P) - s(P) + 1, u = t + o;
                    if (hz)
                        R.x2 = P.x2;
                    else
                        R.y2 = P.y2;
                    // Means are weighted by line length and rounded: 60 pixels at pitch 6 joined
                    // with 20 at pitch 9 give (540 + 40) / 80 = 7.
                    auto avg = [&](int a, int b) { return (t * a + o * b + u / 2) / u; };
                    R.width = avg(R.width, P.width);
                    R.pitch = avg(R.pitch, P.pitch);
                    R.dotLength = avg(R.dotLength, P.dotLength);
                    R.score = avg(R.score, P.score);
                    R.dots.insert(R.dots.end(), P.dots.begin(), P.dots.end());
                    // The line is only marked, not erased, so the indexes and references in use
                    // stay valid; the marked ones are removed after the loop.
                    P.firstDot = -1;
                    joined = true;
                }
            }
        }
        lines.erase(
            std::remove_if(lines.begin(), lines.end(), [](const Tensen& t) { return t.firstDot < 0; }),
            lines.end());
    }
};

} // namespace

} // namespace glyphread::tables

using namespace glyphread::tables;

// Returns 2 for a missing argument, 1 when a line cannot be appended, otherwise the result of the
// merge. zone may be null, which skips the line zone test. The label table is changed: rejected
// labels are removed and the rest renumbered.
extern "C" int32_t ExtractTensenNew(const HR_IMAGE_INFO* info, EK_LABEL_INFO* labels, int32_t* horzCount,
                                    HR_RULEDLINE** horz, int32_t* vertCount, HR_RULEDLINE** vert,
                                    const EK_TRIM_EDGE_MASK_INFO* area, const uint8_t* zone,
                                    const EK_CAND_PARAM* param) {
    if (!info || !labels || !horzCount || !horz || !vertCount || !vert || !area || !param) return 2;
    // Without labels or images the search is skipped, but the merge below still runs on the lines
    // the caller passed in.
    if (labels->map && labels->labels && labels->count > 0 && info->grayImage && info->nibInfo &&
        info->monoImage) {
        Dotted dt{*info, *labels, Lengths(*param), {}};
        // The order matters: candidates() fills wc, which the other steps only reduce, and the
        // neighbour test in support() should not count dots of crowds.
        dt.candidates(*area);
        dt.crowds(zone);
        dt.acrossCrowds();
        for (int i = 0; i < labels->count; ++i)
            if (!(dt.wc[size_t(i)] & 12)) dt.wc[size_t(i)] = 0;
        dt.support();
        // Done after the last compaction, so wc matches the table again. From here cls holds
        // polarity and direction bits instead of the class it came in with.
        for (int i = 0; i < labels->count; ++i)
            labels->labels[i].cls = dt.wc[size_t(i)];
        for (int dir : {kHorz, kVert}) {
            int32_t* count = dir == kHorz ? horzCount : vertCount;
            HR_RULEDLINE** arr = dir == kHorz ? horz : vert;
            for (const auto& t : dt.chains(dir)) {
                // For a chain that was not joined, the limit of 50 means an irregularity of at
                // most 45 percent in measure(): 45 scores 51 and 46 scores 49.
                if (!(t.score == 0 || t.score >= (t.flag ? 70 : 50))) continue;
                HR_RULEDLINE l{};
                l.x1 = clipPos(t.x1);
                l.y1 = clipPos(t.y1);
                l.x2 = clipPos(t.x2);
                l.y2 = clipPos(t.y2);
                l.width = t.width;
                l.kind = 1;
                l.kind2 = 1;
                // Taken before the append, so it is the line's own position after those already in
                // the array.
                l.index = *count;
                l.score = t.score;
                if (appendRuledLine(count, arr, l) != 0) return 1;
            }
        }
    }
    int32_t rc = EkMergeNearRuledLine(horzCount, horz, param, 1);
    // The vertical lines are merged only if the horizontal merge succeeded, so the first error is
    // the one returned.
    if (rc == 0) rc = EkMergeNearRuledLine(vertCount, vert, param, 2);
    return rc;
}
