// Reading order of the domains of a page and of the domains taken out of table cells.
#include "api/Categories.h"
#include "api/page/PageRecognition.h"

#include <algorithm>
#include <vector>

namespace {

bool isText(const tagDomainColor* d) {
    return d->kind == 0 || d->kind == 10;
}

// Besides control codes and characters without a rectangle, a character whose real value is above
// 2000 is left out of the counts and measurements.
bool validChar(const tagCharColor* c) {
    return c && !IsControlCode(c->code) && (c->imageArea.right != 0 || c->imageArea.bottom != 0) &&
           c->real <= 2000;
}

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Orders by kind, then top, then left. It only lays down a starting order, which the stable
// reading sort keeps wherever that sort finds two domains equal.
int comp_domain_kind_pos(const tagDomainColor* a, const tagDomainColor* b) {
    if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
    if (a->area.top != b->area.top) return a->area.top < b->area.top ? -1 : 1;
    return sign(int(a->area.left) - int(b->area.left));
}

// Reading comparison for a page written mainly horizontally (vertical false) or vertically.
int comp_domain_rd(const tagDomainColor* a, const tagDomainColor* b, bool vertical) {
    // Text comes before everything else, and the other domains follow by descending kind. On a
    // horizontal page, domains with right and bottom both 0 go ahead of the placed ones of their
    // group.
    const bool ta = isText(a), tb = isText(b);
    if (ta != tb) return ta ? -1 : 1;
    if (!ta && a->kind != b->kind) return a->kind > b->kind ? -1 : 1;
    if (!vertical) {
        const bool ea = a->area.right == 0 && a->area.bottom == 0,
                   eb = b->area.right == 0 && b->area.bottom == 0;
        if (ea != eb) return ea ? -1 : 1;
    }
    if (!ta) {
        if (vertical) {
            if (a->area.right != b->area.right) return a->area.right > b->area.right ? -1 : 1;
            return sign(int(a->area.top) - int(b->area.top));
        }
        if (a->area.top != b->area.top) return a->area.top < b->area.top ? -1 : 1;
        return sign(int(a->area.left) - int(b->area.left));
    }
    // The page's main direction decides which orientation leads: the lower value first on a
    // horizontal page, the higher value first on a vertical one.
    if (a->orientation != b->orientation) return (a->orientation < b->orientation) != vertical ? -1 : 1;
    // Text is compared along a diagonal, not by strict rows. Outside orientation 1 the smaller top
    // plus left leads: top 100 with left 50 gives 150 and precedes top 40 with left 200, which
    // gives 240.
    if (a->orientation != 1)
        return sign(int(a->area.top) + int(a->area.left) - int(b->area.top) - int(b->area.left));
    // For orientation 1 the key is top minus right, so reading starts at the upper right: top 100
    // with right 900 gives -800 and precedes top 50 with right 600, which gives -550.
    return sign(int(a->area.top) - int(b->area.top) + int(b->area.right) - int(a->area.right));
}

// The sort is stable on purpose: ties keep the order left by an earlier sort.
template <typename Cmp> void sortBy(tagDomainColor** d, uint32_t n, Cmp cmp) {
    std::stable_sort(d, d + n,
                     [&](const tagDomainColor* a, const tagDomainColor* b) { return cmp(a, b) < 0; });
}

struct CellEntry {
    const tagCellColor* cell;
    const tagDomainColor* table; // null for the root
    int32_t index;               // in the table's cell array, or -1
    // Visual row inside the table, counted from 0 by Sort_cell_domain. It stays 0 when only one
    // cell of the table is present.
    int32_t row;
};

// ---- Scored ordering ---------------------------------------------------------------------------

struct Node {
    tagDomainColor* domain;
    int32_t size;   // median character size
    int32_t rowGap; // mean gap between rows
    int32_t rows;
    int32_t longest; // longest row along the line axis
    VUMOOCR_AREA area;
    int32_t kind;
    uint32_t index; // before ordering
};

bool rowEnd(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 0xFFFE;
}

// Walks the characters once and gathers their sizes and the bounding box of each row. A row is
// recorded when an end code follows at least one valid character, so a last row without an end
// code does not count in rows.
Node measure(tagDomainColor* d, uint32_t index) {
    Node n{};
    n.domain = d;
    n.area = d->area;
    n.kind = d->kind;
    n.index = index;
    const bool vertical = d->orientation == 1;
    std::vector<int32_t> sizes;
    std::vector<VUMOOCR_AREA> rows;
    bool open = false;
    VUMOOCR_AREA box{};
    for (uint32_t k = 0; k < d->charCount; ++k) {
        const tagCharColor* c = d->chars[k];
        if (!c) continue;
        if (validChar(c)) {
            const VUMOOCR_AREA& a = c->imageArea;
            // Size is the longer side of the character in pixels, both edges included.
            sizes.push_back(std::max(a.right - a.left, a.bottom - a.top) + 1);
            if (!open) {
                box = a;
                open = true;
            } else {
                box.left = std::min(box.left, a.left);
                box.top = std::min(box.top, a.top);
                box.right = std::max(box.right, a.right);
                box.bottom = std::max(box.bottom, a.bottom);
            }
        } else if (rowEnd(c->code) && open) {
            rows.push_back(box);
            open = false;
        }
    }
    if (!sizes.empty()) {
        std::sort(sizes.begin(), sizes.end());
        // With an even number of characters this takes the upper of the two middle values: 10, 12,
        // 14, 20 gives 14. Without valid characters the stored charSize stands in, and that may be
        // 0, which the score functions have to handle.
        n.size = sizes[sizes.size() / 2];
    } else {
        n.size = int32_t(d->charSize);
    }
    n.rows = int32_t(rows.size());
    int64_t gaps = 0;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const int g = vertical ? int(rows[r].left) - int(rows[r + 1].right)
                               : int(rows[r + 1].top) - int(rows[r].bottom);
        // Rows that touch or overlap add nothing but still count in the divisor: gaps of 8, -3 and
        // 10 give 18 / 3 = 6. With fewer than two rows, half a character size is used.
        if (g > 0) gaps += g;
    }
    n.rowGap = rows.size() >= 2 ? int32_t(gaps / int64_t(rows.size() - 1)) : n.size / 2;
    if (rows.empty()) {
        n.longest = vertical ? d->area.bottom - d->area.top + 1 : d->area.right - d->area.left + 1;
    } else {
        for (const VUMOOCR_AREA& r : rows)
            n.longest = std::max(n.longest, vertical ? r.bottom - r.top : r.right - r.left);
    }
    return n;
}

// Rating of reading block t directly after block s. The tier has to be set before setTotal runs,
// since it feeds the penalty there; -1 marks a block that was no direct candidate.
struct Link {
    int32_t total = 0;
    bool scored = false;
    int32_t tier = -1;
};

// The line axis is the direction in which a line of text runs: left to right for horizontal text,
// top to bottom for vertical text. With v passed through, the same tests serve both directions.
int32_t lineStart(const Node& n, bool v) {
    return v ? n.area.top : n.area.left;
}
int32_t lineEnd(const Node& n, bool v) {
    return v ? n.area.bottom : n.area.right;
}
int32_t extent(const Node& n, bool v) {
    return lineEnd(n, v) - lineStart(n, v);
}

// The score of a measure whose divisor, a median character size, is 0.
constexpr int32_t kWorst = -100;

// Rates how alike two blocks are in character size and row length, size counting double. Sizes 20
// and 30 give 67, longest rows of 300 and 450 give 75, and the result is (2 * 67 + 75) / 3 = 69.
// The backward case is a flat 20.
int32_t textScore(const Node& s, const Node& t, int forward) {
    if (!forward) return 20;
    const int32_t e = s.size, d = t.size;
    if (std::min(e, d) <= 0) return kWorst;
    // The block with the larger characters has at most two rows, as a heading over body text does.
    // Such pairs may use the gentler curves s2 and l2: for a size ratio of 200 the score is 50
    // instead of 34.
    const bool consistent = (e >= d && s.rows <= 2) || (d >= e && t.rows < 3);
    const int32_t r = 100 * std::max(e, d) / std::min(e, d);
    const int32_t s1 = (2 * r - 200) / 3 < 200 ? 100 - (2 * r - 200) / 3 : -100;
    const int32_t s2 = (7500 - 75 * ((r - 100) / 3)) / 100;
    const int32_t sizeScore = consistent && s1 < s2 ? s2 : s1;
    const int32_t lo = std::min(s.longest, t.longest), hi = std::max(s.longest, t.longest);
    const int32_t l = lo == 0 ? -100 : 100 * hi / lo - 100;
    const int32_t l1 = l / 2 < 120 ? 100 - l / 2 : -20;
    const int32_t l2 = (7500 - 75 * (l / 4)) / 100;
    const int32_t lengthScore = consistent && l1 < l2 ? l2 : l1;
    return (2 * sizeScore + lengthScore) / 3;
}

// Rates block t as the direct continuation of s across the lines, below it for horizontal text and
// to its left for vertical text. The parameter m is the lowest base score for a distant block and
// matters only in the forward case.
int32_t nearPosition(const Node& s, const Node& t, int32_t m, bool forward, bool v) {
    int32_t vv, u, tt, r;
    if (!v) {
        vv = std::abs(int(s.area.left) - int(t.area.left));
        u = std::abs(int(s.area.right) - int(t.area.right));
        tt = (s.area.right - s.area.left) + (t.area.right - t.area.left);
        r = int(t.area.top) - int(s.area.bottom);
    } else {
        vv = std::abs(int(s.area.top) - int(t.area.top));
        u = std::abs(int(s.area.bottom) - int(t.area.bottom));
        tt = (s.area.bottom - s.area.top) + (t.area.bottom - t.area.top);
        r = int(s.area.left) - int(t.area.right);
    }
    const int32_t half = (s.size + t.size) / 2;
    if (half <= 0) return kWorst;
    const int32_t w = 100 * vv / (tt / 2 + 1), a = 100 * u / (tt / 2 + 1);
    // Gap between the blocks beyond the usual row gap, in percent of the mean character size. With
    // a gap of 30, a row gap of 10 and a size of 20, g is 100, which counts as near.
    const int32_t g = 100 * (r - std::max(s.rowGap, t.rowGap)) / half;
    const bool near = g >= -99 && g <= 299;
    if (!forward) {
        if (near) return 75;
        const int32_t q = (g - 300) / -10;
        return q < -174 ? -100 : q + 75;
    }
    // Beyond 299 the base falls by 1 for every 5 points, so g 500 gives 60, but not below m.
    const int32_t base = near ? 100 : std::max(m, 100 - (g - 300) / 5);
    const int32_t o = std::min(lineEnd(s, v), lineEnd(t, v)) - std::max(lineStart(s, v), lineStart(t, v));
    const int32_t sm = std::min(extent(s, v) + 1, extent(t, v) + 1);
    // Too little overlap along the lines costs 100: less than a third of the shorter block, or
    // less than half once g is above 200. For a shorter extent of 300, an overlap of 90 fails
    // because 270 < 301.
    int32_t p = (3 * o < sm || (2 * o < sm && g > 200)) ? base - 100 : base;
    p -= std::min(w, 40);
    // The far ends of the lines are compared only when both blocks have several rows, since a
    // single row may end anywhere. Matching ends then earn up to 40; otherwise a middle value of
    // 20 is added.
    const int32_t result = s.rows > 1 && t.rows >= 2 ? p - std::min(a, 40) + 40 : p + 20;
    return std::max(result, -100);
}

// Position score for a pair that did not qualify as direct neighbours. The milder penalty is for t
// lying further on in reading direction: to the right of s for horizontal text, to its left or
// below it for vertical text.
int32_t defaultPosition(const Node& s, const Node& t, int32_t a, bool v) {
    int32_t b0 = -20, s0 = -20;
    if (v) {
        if (t.area.right >= s.area.left || s.area.top >= t.area.bottom) {
            if (s.area.bottom < t.area.top && t.area.left < s.area.right)
                b0 = -20, s0 = -20;
            else
                b0 = -100, s0 = -60;
        }
    } else if (s.area.right >= t.area.left || s.area.top >= t.area.bottom) {
        b0 = -100, s0 = -60;
    }
    if (a <= 0) a = (s.area.right - s.area.left) + (s.area.bottom - s.area.top);
    if (a <= 0) return kWorst;
    const int32_t x =
        100 * (int(t.area.top) - int(s.area.top) +
               (v ? int(s.area.right) - int(t.area.right) : int(t.area.left) - int(s.area.left)));
    const int32_t q = x / a;
    // With penalties of -20 and -20 all three distance bands come to -40, and with -100 and -60
    // all three end at -100 after the clamp. A change to either pair makes the distance count.
    const int32_t result = q >= 101 ? b0 + s0 : q < 1 ? 2 * b0 : b0 - 20;
    return std::max(result, -100);
}

// 100 less 30 for every rule outside the range that stands between the two blocks, at least -20.
int32_t separatorScore(const std::vector<Node>& all, size_t first, size_t count, const Node& s, const Node& t,
                       bool v) {
    int32_t found = 0;
    const int xS = (s.area.left + s.area.right + 1) / 2, yS = (s.area.top + s.area.bottom + 1) / 2;
    const int xT = (t.area.left + t.area.right + 1) / 2, yT = (t.area.top + t.area.bottom + 1) / 2;
    if (!v) {
        const int maxLeft = std::max(s.area.left, t.area.left),
                  minRight = std::min(s.area.right, t.area.right);
        const Node& upper = s.area.top <= t.area.top ? s : t;
        const Node& lower = &upper == &s ? t : s;
        // Only blocks that share some width and have free space between them can be parted by a
        // horizontal rule; every other pair gets the full 100.
        if (!(maxLeft < minRight) || !(upper.area.bottom < lower.area.top)) return 100;
        const int yLo = std::min(yS, yT), yHi = std::max(yS, yT);
        for (size_t k = 0; k < all.size(); ++k) {
            if (k >= first && k < first + count) continue;
            const VUMOOCR_AREA& d = all[k].area;
            if (all[k].kind != 4 || !(d.left < minRight && maxLeft < d.right)) continue;
            if (!(d.top < lower.area.top && upper.area.bottom < d.bottom)) continue;
            const int q = (d.top + d.bottom + 1) / 2;
            if (!(q > yLo && q < yHi)) continue;
            const int r = (xT * (yHi - q + 1) + xS * (q - yLo + 1)) / (std::abs(yT - yS) + 1);
            if (r >= maxLeft && r <= minRight) ++found;
        }
    } else {
        // The horizontal test turned a quarter: columns side by side, a vertical rule between them.
        const int maxTop = std::max(s.area.top, t.area.top),
                  minBottom = std::min(s.area.bottom, t.area.bottom);
        const Node& leftOne = s.area.left <= t.area.left ? s : t;
        const Node& rightOne = &leftOne == &s ? t : s;
        if (!(maxTop < minBottom) || !(leftOne.area.right < rightOne.area.left)) return 100;
        const int xLo = std::min(xS, xT), xHi = std::max(xS, xT);
        for (size_t k = 0; k < all.size(); ++k) {
            if (k >= first && k < first + count) continue;
            const VUMOOCR_AREA& d = all[k].area;
            if (all[k].kind != 5 || !(d.top < minBottom && maxTop < d.bottom)) continue;
            if (!(d.left < rightOne.area.left && leftOne.area.right < d.right)) continue;
            const int q = (d.left + d.right + 1) / 2;
            if (!(q > xLo && q < xHi)) continue;
            const int r = (yT * (xHi - q + 1) + yS * (q - xLo + 1)) / (std::abs(xT - xS) + 1);
            if (r >= maxTop && r <= minBottom) ++found;
        }
    }
    // One rule gives 70, three give 10, and from four on the score stays at -20.
    return std::max(100 - 30 * found, -20);
}

// Rates a jump from the end of s to a block further along the line axis, such as the top of the
// next column. The forward case looks at the gap between the blocks, the backward case at the
// distance between their starting corners.
int32_t paragraphFeed(const Node& s, const Node& t, int32_t a, bool forward, bool v) {
    if (!forward) {
        const int32_t x = int(t.area.top) - int(s.area.top) +
                          (v ? int(s.area.right) - int(t.area.right) : int(t.area.left) - int(s.area.left));
        if (a <= 0) a = std::max(s.area.right - s.area.left, s.area.bottom - s.area.top);
        if (a <= 0) return kWorst;
        // Distance in percent of the mean block size. The score rises to 40 at 100 and falls
        // slowly after that: 50 gives 20, 200 gives 30, and -50 gives -20.
        const int32_t l = 100 * x / a;
        if (l > 100) return std::max(((500 - l) / 4 * 40) / 100, 0);
        if (l > 0) return (10 * l) / 25;
        return std::max(-((-40 * l) / 100), -100);
    }
    if (s.rows == 1 || t.rows == 1) return -20;
    const int32_t m = (s.size + t.size) / 2;
    if (m <= 0) return kWorst;
    auto fits = [&](const Node& n) {
        const int32_t along = extent(n, v),
                      across = v ? n.area.right - n.area.left : n.area.bottom - n.area.top;
        return along >= 5 * m && 2 * across + 2 >= 3 * m;
    };
    if (!fits(s) || !fits(t)) return -20;
    const int32_t r = v ? int(t.area.top) - int(s.area.bottom) : int(t.area.left) - int(s.area.right);
    if (r < -4 * m) return -100;
    if (r < -m) return (100 * (m + r) / 3) / m - 100;
    if (r < 0) return 75 * (m + r) / m;
    // The score climbs from 75 for touching blocks to its peak at a gap of five characters, then
    // sinks. With m 20, a gap of 50 gives 87 and a gap of 200 gives 60.
    if (r < 5 * m) return 5 * r / m + 75;
    if (t.area.top >= s.area.bottom + 20 * m) return -20;
    return 100 - 8 * (r - 5 * m) / m;
}

// Combines text, position and separator scores and keeps the better of the forward and backward
// readings. With tier 50, text 69, position 100 and no rule between, the forward value is 84 - 10
// = 74; a single rule takes off another 15.
void setTotal(Link& link, int32_t fText, int32_t fPos, int32_t fSep, int32_t bText, int32_t bPos,
              int32_t bSep) {
    // The cast turns a tier of -1 into a huge number, so non-candidates pay the full 20, the same
    // as tiers from 100 up.
    const int32_t k = uint32_t(link.tier) < 100u ? link.tier / 5 : 20;
    const int32_t fNear = (fText + fPos) * 10 / 20 - std::min(k + (100 - fSep) / 2, 100);
    const int32_t bNear = (10 * bPos + 2 * bText) / 12 - std::min(k + (100 - bSep) / 2, 100);
    int32_t total = std::max(fNear, bNear);
    if (link.scored) total = std::max(total, link.total);
    link.total = total;
    link.scored = true;
}

// One partial sequence in the search, stored as its last block plus a link to the step before.
// Parent is an index, so a step's list must not be reordered once the next step has begun to refer
// to it.
struct SearchNode {
    uint32_t domain; // within the range
    int32_t parent;  // in the previous step's list
    int32_t score;
    std::vector<uint64_t> visited; // the domains before this one
};

// Orders nodes[first, first + count) by the best-scoring sequence of links between them.
void sortReadingOrderRange(std::vector<Node>& nodes, size_t first, size_t count, bool v, int32_t meanBlock) {
    // Works in three stages: rate every ordered pair of blocks, search for the sequence with the
    // highest sum, and write that order back into the range. The incoming order matters, because
    // the search favours starting at the first block.
    if (count < 2) return;
    const size_t n = count;
    std::vector<Link> links(n * n);
    auto at = [&](size_t s, size_t t) -> Link& { return links[s * n + t]; };
    auto node = [&](size_t k) -> const Node& { return nodes[first + k]; };
    for (size_t si = 0; si < n; ++si) {
        const Node& s = node(si);
        std::vector<size_t> cands;
        for (size_t ti = 0; ti < n; ++ti) {
            if (ti == si) continue;
            const Node& t = node(ti);
            if (lineEnd(s, v) < lineStart(t, v) || lineEnd(t, v) < lineStart(s, v)) continue;
            // Block t may begin slightly before s ends, by up to a third of the mean character
            // size: with both sizes at 20 the slack is -6 pixels.
            const int32_t slack = -(s.size + t.size) / 6;
            if (!v && int(t.area.top) - int(s.area.bottom) < slack) continue;
            if (v && int(s.area.left) - int(t.area.right) < slack) continue;
            const int32_t eS = extent(s, v), eT = extent(t, v);
            // A shorter block of less than four of its own characters along the line is too small
            // to be a direct neighbour.
            if ((eS < eT && eS + 1 < 4 * s.size) || (eT < eS && eT + 1 < 4 * t.size)) continue;
            const int32_t f =
                std::min(lineEnd(s, v), lineEnd(t, v)) - std::max(lineStart(s, v), lineStart(t, v));
            const int32_t w = std::max(eS, eT) + 1;
            const int32_t smaller = std::min(eS, eT), ownSize = eS < eT ? s.size : t.size;
            // The shared stretch has to exceed a quarter of the longer block: with an extent of
            // 400, 101 pixels pass and 100 do not. A smaller overlap passes if it is above the
            // mean character size and the shorter block is at least eight characters long.
            if (w < 4 * f || ((s.size + t.size) / 2 < f && eS != eT && smaller >= 8 * ownSize))
                cands.push_back(ti);
        }
        std::stable_sort(cands.begin(), cands.end(), [&](size_t a, size_t b) {
            const Node &x = node(a), &y = node(b);
            if (!v) return x.area.top != y.area.top ? x.area.top < y.area.top : x.area.left < y.area.left;
            return x.area.right != y.area.right ? x.area.right > y.area.right : x.area.top < y.area.top;
        });
        // Candidates side by side share a tier, and one stacked behind the first candidate opens
        // the next. The walk relies on the candidates being sorted by their distance across the
        // lines.
        std::vector<int32_t> tier(cands.size(), 0);
        for (size_t k = 1; k < cands.size(); ++k) {
            const Node &f0 = node(cands[0]), &c = node(cands[k]), &prev = node(cands[k - 1]);
            const int32_t h = (c.size + prev.size) / 2;
            const bool overlaps =
                lineEnd(f0, v) - lineStart(c, v) >= h && lineEnd(c, v) - lineStart(f0, v) >= h;
            const bool past = !v ? c.area.top >= f0.area.bottom : f0.area.left >= c.area.right;
            tier[k] = tier[k - 1] + ((overlaps || past) ? 1 : 0);
        }
        std::vector<size_t> byTier(cands.size());
        for (size_t k = 0; k < byTier.size(); ++k)
            byTier[k] = k;
        std::stable_sort(byTier.begin(), byTier.end(), [&](size_t a, size_t b) {
            if (tier[a] != tier[b]) return tier[a] < tier[b];
            const Node &x = node(cands[a]), &y = node(cands[b]);
            return !v ? x.area.left < y.area.left : x.area.top < y.area.top;
        });
        std::vector<bool> isCand(n, false);
        for (size_t q = 0; q < byTier.size();) {
            size_t e = q;
            while (e < byTier.size() && tier[byTier[e]] == tier[byTier[q]])
                ++e;
            const int32_t runLength = int32_t(e - q);
            for (size_t p = q; p < e; ++p) {
                const size_t ti = cands[byTier[p]];
                const Node& t = node(ti);
                Link& link = at(si, ti);
                // The hundreds hold the tier and the rest the place within it, in percent. Two
                // candidates in tier 0 get 0 and 50, which cost 0 and 10 in setTotal, while every
                // later tier pays the full 20.
                link.tier = 100 * tier[byTier[p]] + (100 * int32_t(p - q)) / runLength;
                // The first candidate of all keeps at least 40 as its base position score even
                // when it is far away; the others can fall to 20.
                const int32_t limit = p == 0 ? 40 : 20;
                const int32_t sep = separatorScore(nodes, first, count, s, t, v);
                setTotal(link, textScore(s, t, 1), nearPosition(s, t, limit, true, v), sep,
                         textScore(s, t, 0), nearPosition(s, t, limit, false, v), sep);
                isCand[ti] = true;
            }
            q = e;
        }
        for (size_t ti = 0; ti < n; ++ti) {
            if (ti == si) continue;
            const Node& t = node(ti);
            Link& link = at(si, ti);
            if (!isCand[ti]) {
                int32_t ft = textScore(s, t, 1), bt = textScore(s, t, 0);
                // Without a direct neighbourhood, likeness of the text is weak evidence, so
                // anything above the neutral 20 is halved.
                if (ft > 20) ft /= 2;
                if (bt > 20) bt /= 2;
                const int32_t pos = defaultPosition(s, t, meanBlock, v);
                link.tier = -1;
                setTotal(link, ft, pos, 100, bt, pos, 100);
            }
            const int32_t t1 = textScore(s, t, 1);
            // Every pair, candidate or not, is also rated as a column jump, so the top of the next
            // column can beat a poor neighbour below. Text 69 and feed 87 give (276 + 696) / 12 -
            // 20 = 61.
            const int32_t fPara = (4 * t1 + 8 * paragraphFeed(s, t, meanBlock, true, v)) / 12 - 20;
            const int32_t bPara = (2 * t1 + 8 * paragraphFeed(s, t, meanBlock, false, v)) / 10 - 20;
            link.total = std::max({link.total, fPara, bPara});
        }
    }
    // Beam search over the sequences: at most 512 nodes a step, cut to the best 256.
    const size_t words = (n + 63) / 64;
    // The list at steps[k] holds partial sequences of k + 1 blocks.
    std::vector<std::vector<SearchNode>> steps(n);
    // Starting with the first block of the simple sort earns 200. Other starts lose 40 for each
    // place, down to -200 from the fifth place after it.
    for (size_t i = 0; i < n; ++i)
        steps[0].push_back(SearchNode{uint32_t(i), -1, i == 0 ? 200 : std::max(-40 * int32_t(i), -200),
                                      std::vector<uint64_t>(words, 0)});
    auto byScore = [](const SearchNode& a, const SearchNode& b) { return a.score > b.score; };
    for (size_t k = 1; k < n; ++k) {
        std::vector<SearchNode>& list = steps[k];
        bool floorSet = false;
        int32_t floor = 0;
        const std::vector<SearchNode>& prev = steps[k - 1];
        for (size_t xi = 0; xi < prev.size(); ++xi) {
            const SearchNode& x = prev[xi];
            std::vector<uint64_t> visited = x.visited;
            visited[x.domain / 64] |= uint64_t(1) << (x.domain % 64);
            for (size_t i = 0; i < n; ++i) {
                if (i == x.domain || ((x.visited[i / 64] >> (i % 64)) & 1)) continue;
                const int32_t f = x.score + at(x.domain, i).total;
                // Once a full beam exists, a sequence scoring below its worst member is not worth
                // storing.
                if (floorSet && f < floor) continue;
                bool merged = false;
                for (SearchNode& y : list) {
                    // Two sequences that used the same blocks and end at the same one have
                    // identical possibilities from here on, so only the better one is kept.
                    if (y.domain != i || y.visited != visited) continue;
                    if (f > y.score) {
                        y.score = f;
                        y.parent = int32_t(xi);
                    }
                    merged = true;
                    break;
                }
                if (merged) continue;
                list.push_back(SearchNode{uint32_t(i), int32_t(xi), f, visited});
                if (list.size() >= 512) {
                    // The list can be cut while it is being filled because parents point into the
                    // previous step, not into this one.
                    std::stable_sort(list.begin(), list.end(), byScore);
                    list.resize(256);
                    floor = list.back().score;
                    floorSet = true;
                } else if (list.size() == 256) {
                    floor = std::min_element(
                                list.begin(), list.end(),
                                [](const SearchNode& a, const SearchNode& b) { return a.score < b.score; })
                                ->score;
                    floorSet = true;
                }
            }
        }
        // Sorting must be finished before the next step records indices into this list. It also
        // puts the best complete sequence at index 0, where the backtracking starts.
        std::stable_sort(list.begin(), list.end(), byScore);
        if (list.size() > 256) list.resize(256);
    }
    std::vector<size_t> sequence;
    int32_t at_ = steps[n - 1].empty() ? -1 : 0;
    for (size_t k = n; k-- > 0 && at_ >= 0;) {
        sequence.push_back(steps[k][size_t(at_)].domain);
        at_ = steps[k][size_t(at_)].parent;
    }
    // If no sequence covers all blocks, the range keeps the order it came in.
    if (sequence.size() != n) return;
    std::reverse(sequence.begin(), sequence.end());
    // The new order is collected in a separate list first, because node() reads from the very
    // range that is overwritten.
    std::vector<Node> ordered;
    for (size_t i : sequence)
        ordered.push_back(node(i));
    std::copy(ordered.begin(), ordered.end(), nodes.begin() + std::ptrdiff_t(first));
}

} // namespace

extern "C" {

// Puts the domains in reading order, in place. A simple positional sort comes first; with link
// nonzero, text blocks are then reordered by the scored search. A null entry gives 14 before
// anything has been moved.
uint32_t Sort_domain_reading_order(tagDomainColor** domains, uint32_t count, int32_t link) {
    if (count < 2 || !domains) return 0;
    uint32_t horz = 0, vert = 0;
    uint64_t horzChars = 0, vertChars = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const tagDomainColor* d = domains[i];
        if (!d) return 14;
        if (!isText(d) || d->orientation > 1) continue;
        uint64_t valid = 0;
        for (uint32_t k = 0; k < d->charCount; ++k)
            if (validChar(d->chars[k])) ++valid;
        if (d->orientation == 0)
            ++horz, horzChars += valid;
        else
            ++vert, vertChars += valid;
    }
    if (horz + vert <= 1) sortBy(domains, count, comp_domain_kind_pos);
    // The direction with more valid characters wins, and a tie counts as vertical. That includes a
    // list without any text, where both sums are 0.
    const bool vertical = !(vertChars < horzChars);
    sortBy(domains, count,
           [&](const tagDomainColor* a, const tagDomainColor* b) { return comp_domain_rd(a, b, vertical); });
    if (!link) return 0;
    int64_t rowSum = 0, withRows = 0, blockSize = 0, blocks = 0;
    std::vector<Node> nodes;
    nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        nodes.push_back(measure(domains[i], i));
        const tagDomainColor* d = domains[i];
        if (!isText(d)) continue;
        blockSize += std::max(d->area.right - d->area.left, d->area.bottom - d->area.top);
        ++blocks;
        if (nodes.back().rows > 0) rowSum += nodes.back().rows, ++withRows;
    }
    // The search is worth doing only when blocks with rows have at least two on average. Rows of
    // 1, 2 and 2 give 166 and stop here; rows of 1 and 3 give 200 and go on.
    if (withRows == 0 || rowSum * 100 / withRows < 200) return 0;
    const int32_t meanBlock = blocks ? int32_t(blockSize / blocks) : 0;
    for (const uint8_t orientation : {uint8_t(0), uint8_t(1)}) {
        // The range handed on is n slots from the first match, so text of one orientation has to
        // stand in one unbroken run. The remaining nodes serve only as possible rules between
        // blocks.
        size_t first = count, n = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!isText(domains[i]) || domains[i]->orientation != orientation) continue;
            if (first == count) first = i;
            ++n;
        }
        if (n >= 2) sortReadingOrderRange(nodes, first, n, orientation == 1, meanBlock);
    }
    for (uint32_t i = 0; i < count; ++i)
        domains[i] = nodes[i].domain;
    return 0;
}

// Orders domains taken from table cells by table, then visual row, then column, then their place
// within the cell. Only the given array is rearranged; layout is read for its root cell and may be
// null.
uint32_t Sort_cell_domain(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor** domains, uint32_t count) {
    if (count < 2 || !domains) return 0;
    std::vector<CellEntry> cells;
    cells.push_back(CellEntry{layout ? layout->root : nullptr, nullptr, -1, 0});
    std::vector<size_t> cellOf(count, 0);
    std::vector<int32_t> indexIn(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const tagCellColor* cell = domains[i] ? domains[i]->owner : nullptr;
        size_t at = 0;
        // Entry 0 stands for the root and also takes null domains and those without an owner.
        // Other cells are looked up among the entries so far and added on first sight.
        if (cell && cell != cells[0].cell) {
            at = cells.size();
            for (size_t k = 1; k < cells.size(); ++k)
                if (cells[k].cell == cell) at = k;
            if (at == cells.size()) {
                int32_t index = -1;
                const tagDomainColor* table = cell->owner;
                for (uint32_t c = 0; table && c < table->cellCount; ++c)
                    if (table->cells[c] == cell) index = int32_t(c);
                cells.push_back(CellEntry{cell, table, index, 0});
            }
        }
        cellOf[i] = at;
        // A domain missing from its owner's list keeps -1 and sorts ahead of the listed ones of
        // that cell.
        if (cell)
            for (uint32_t k = 0; k < cell->domainCount; ++k)
                if (cell->domains[k] == domains[i]) indexIn[i] = int32_t(k);
    }
    std::vector<size_t> order(cells.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    auto tableKey = [&](size_t k) {
        const tagDomainColor* t = cells[k].table;
        return t;
    };
    // The root entry stays in front because the sort starts after it. Cells without a table come
    // next, then tables by the diagonal of their upper left corner, with the lower right corner
    // and the top edge breaking ties.
    std::stable_sort(order.begin() + 1, order.end(), [&](size_t x, size_t y) {
        const tagDomainColor *a = tableKey(x), *b = tableKey(y);
        if (a == b) return false;
        if (!a || !b) return a == nullptr;
        const int sa = a->area.left + a->area.top, sb = b->area.left + b->area.top;
        if (sa != sb) return sa < sb;
        const int ea = a->area.right + a->area.bottom, eb = b->area.right + b->area.bottom;
        if (ea != eb) return ea < eb;
        return a->area.top < b->area.top;
    });
    // Rows and columns inside each table.
    for (size_t s = 1; s < order.size();) {
        size_t e = s;
        while (e < order.size() && tableKey(order[e]) == tableKey(order[s]))
            ++e;
        if (e - s >= 2) {
            std::stable_sort(
                order.begin() + std::ptrdiff_t(s), order.begin() + std::ptrdiff_t(e),
                [&](size_t x, size_t y) { return cells[x].cell->area.top < cells[y].cell->area.top; });
            // Groups cells into rows without assuming equal heights. Each pass opens a row with
            // the topmost cell left over and adds cells that start above the row's bottom edge and
            // share no width with a member. Since the opening cell is always taken, the loop ends.
            std::vector<bool> done(e - s, false);
            int32_t row = 0;
            size_t left = e - s;
            while (left > 0) {
                int bottom = -1;
                std::vector<size_t> members;
                for (size_t k = 0; k < e - s; ++k) {
                    if (done[k]) continue;
                    const VUMOOCR_AREA& a = cells[order[s + k]].cell->area;
                    if (members.empty()) {
                        members.push_back(k);
                        bottom = a.bottom;
                        continue;
                    }
                    // The cells are sorted by top, so no later one can start above this bottom
                    // edge either.
                    if (int(a.top) >= bottom) break;
                    bool overlap = false;
                    for (size_t m : members) {
                        const VUMOOCR_AREA& b = cells[order[s + m]].cell->area;
                        if (a.left < b.right && b.left < a.right) overlap = true;
                    }
                    // A cell beneath a member waits for the next row. Take A over C on the left,
                    // both 50 high, beside B of height 100: A and B form row 0, and C becomes row
                    // 1.
                    if (overlap) continue;
                    members.push_back(k);
                    bottom = std::max<int>(bottom, a.bottom);
                }
                for (size_t m : members) {
                    done[m] = true;
                    cells[order[s + m]].row = row;
                    --left;
                }
                ++row;
            }
            std::stable_sort(order.begin() + std::ptrdiff_t(s), order.begin() + std::ptrdiff_t(e),
                             [&](size_t x, size_t y) {
                                 if (cells[x].row != cells[y].row) return cells[x].row < cells[y].row;
                                 return cells[x].cell->area.left < cells[y].cell->area.left;
                             });
        }
        s = e;
    }
    // Inverts the permutation, giving each cell entry its final position: order 0, 2, 1 puts entry
    // 2 at position 1.
    std::vector<size_t> place(cells.size());
    for (size_t k = 0; k < order.size(); ++k)
        place[order[k]] = k;
    std::vector<uint32_t> idx(count);
    for (uint32_t i = 0; i < count; ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](uint32_t x, uint32_t y) {
        if (place[cellOf[x]] != place[cellOf[y]]) return place[cellOf[x]] < place[cellOf[y]];
        return indexIn[x] < indexIn[y];
    });
    // The result is built in a second array, because the indices refer to the old positions in
    // domains.
    std::vector<tagDomainColor*> sorted(count);
    for (uint32_t i = 0; i < count; ++i)
        sorted[i] = domains[idx[i]];
    std::copy(sorted.begin(), sorted.end(), domains);
    return 0;
}

} // extern "C"
