// Direction statistics of horizontal text lines: the baseline test and the pattern test, and the
// page's decision from the lines' votes.
#include "DirectionStatsInternal.h"
#include "qv/layout/Recog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::layout::dirstats {
namespace {

// Capacity of the per-column and per-group arrays. lineStep admits lines of at most 1999 columns,
// so a column index always fits.
constexpr int kColumns = 2000;

struct DicEntry {
    char label;
    int cls; // 1: looks different after a half turn
    // A 5 by 5 mesh in row order, top row first, on the scale that meshValue produces.
    uint8_t pattern[25];
};

// The order matters in one case: jug_one_yama replaces its best match only for a strictly higher
// score, so the earlier of two equal entries wins.
const DicEntry ninsiki_dic[62] = {
    {'0', 0, {7, 13, 10, 13, 5, 17, 4, 0, 6, 17, 19, 3, 0, 4, 19, 17, 4, 0, 6, 16, 6, 13, 11, 13, 5}},
    {'1', 0, {7, 11, 17, 14, 11, 1, 3, 11, 14, 12, 0, 1, 11, 14, 12, 0, 1, 11, 14, 12, 3, 4, 10, 16, 14}},
    {'2', 1, {9, 12, 10, 14, 9, 12, 4, 0, 8, 17, 1, 3, 10, 13, 4, 6, 12, 5, 0, 1, 17, 15, 13, 13, 13}},
    {'3', 1, {9, 13, 9, 14, 8, 5, 3, 1, 11, 13, 0, 5, 11, 16, 7, 10, 2, 0, 5, 19, 11, 12, 10, 13, 8}},
    {'4', 1, {0, 1, 10, 17, 1, 0, 9, 11, 17, 2, 7, 10, 3, 18, 2, 14, 11, 12, 19, 10, 0, 0, 4, 18, 4}},
    {'5', 1, {13, 13, 12, 12, 6, 14, 7, 7, 5, 1, 10, 6, 3, 11, 14, 8, 2, 0, 5, 19, 10, 12, 11, 13, 6}},
    {'6', 0, {5, 13, 9, 14, 8, 16, 6, 4, 5, 3, 20, 11, 6, 12, 13, 17, 4, 0, 4, 19, 6, 13, 10, 13, 7}},
    {'7', 1, {14, 12, 12, 14, 16, 3, 0, 2, 13, 6, 0, 1, 11, 8, 1, 0, 7, 15, 2, 0, 1, 13, 9, 0, 0}},
    {'8', 0, {8, 11, 9, 13, 7, 14, 8, 1, 10, 12, 7, 15, 13, 16, 6, 18, 3, 0, 5, 18, 10, 12, 10, 12, 8}},
    {'9', 0, {9, 12, 9, 13, 6, 18, 3, 0, 6, 17, 12, 12, 8, 13, 20, 5, 3, 2, 7, 15, 9, 13, 11, 13, 4}},
    {'a', 1, {8, 14, 12, 14, 4, 7, 4, 3, 12, 10, 8, 13, 10, 15, 11, 18, 4, 1, 12, 11, 12, 15, 13, 14, 15}},
    {'b', 1, {15, 4, 0, 0, 0, 15, 11, 9, 9, 3, 15, 6, 1, 6, 15, 14, 5, 0, 4, 18, 13, 12, 11, 13, 7}},
    {'c', 1, {5, 14, 13, 15, 9, 16, 6, 0, 4, 10, 19, 2, 0, 0, 1, 16, 7, 0, 3, 11, 5, 15, 15, 14, 7}},
    {'d', 1, {0, 0, 1, 7, 13, 3, 9, 9, 12, 14, 16, 5, 1, 9, 14, 18, 2, 0, 7, 14, 8, 13, 10, 14, 15}},
    {'e', 1, {5, 14, 12, 14, 5, 16, 7, 2, 7, 17, 20, 12, 10, 10, 10, 16, 6, 0, 3, 9, 4, 15, 15, 13, 6}},
    {'f', 0, {0, 5, 15, 12, 10, 8, 16, 17, 9, 6, 2, 13, 16, 3, 1, 0, 12, 15, 1, 0, 2, 13, 16, 4, 0}},
    {'g', 1, {6, 12, 10, 14, 14, 14, 5, 1, 11, 9, 11, 12, 8, 8, 6, 10, 11, 10, 12, 12, 11, 11, 10, 12, 8}},
    {'h', 1, {15, 5, 0, 0, 0, 15, 11, 9, 10, 4, 14, 8, 1, 8, 13, 14, 5, 0, 6, 15, 15, 6, 0, 7, 15}},
    {'i', 0, {7, 13, 15, 12, 7, 6, 10, 12, 10, 5, 8, 16, 21, 17, 9, 7, 16, 21, 17, 9, 9, 17, 21, 18, 11}},
    {'j', 0, {0, 1, 8, 13, 10, 0, 1, 10, 16, 12, 0, 1, 9, 19, 16, 0, 1, 9, 19, 16, 10, 13, 14, 16, 8}},
    {'k', 1, {15, 4, 0, 0, 0, 15, 4, 3, 9, 5, 15, 11, 13, 5, 1, 15, 11, 14, 7, 0, 16, 6, 2, 15, 11}},
    {'l', 0, {12, 18, 21, 16, 10, 10, 16, 21, 16, 12, 10, 16, 21,
              16, 12, 10, 16, 21, 16, 12, 11, 18, 21, 18, 13}},
    {'m', 1, {15, 14, 13, 14, 11, 13, 1, 14, 1, 13, 12, 0, 13, 1, 13, 12, 0, 13, 0, 13, 13, 2, 14, 2, 14}},
    {'n', 1, {16, 14, 14, 16, 6, 15, 7, 0, 8, 13, 15, 4, 0, 7, 14, 15, 4, 0, 7, 14, 16, 6, 1, 8, 16}},
    {'o', 0, {5, 14, 12, 14, 4, 16, 4, 0, 6, 16, 18, 2, 0, 3, 19, 15, 5, 1, 7, 15, 4, 14, 13, 14, 4}},
    {'p', 1, {15, 13, 11, 14, 7, 14, 6, 0, 4, 18, 14, 7, 0, 5, 17, 14, 14, 11, 12, 4, 15, 6, 1, 0, 0}},
    {'q', 1, {8, 13, 11, 13, 12, 17, 2, 0, 8, 13, 17, 3, 0, 9, 14, 6, 12, 11, 15, 14, 0, 0, 1, 8, 15}},
    {'r', 0, {15, 17, 13, 16, 16, 13, 18, 6, 2, 1, 13, 15, 1, 0, 0, 13, 15, 1, 0, 0, 16, 15, 4, 1, 0}},
    {'s', 0, {9, 14, 12, 15, 7, 17, 9, 2, 3, 6, 4, 12, 16, 16, 8, 12, 3, 1, 7, 19, 10, 15, 14, 14, 9}},
    {'t', 0, {1, 11, 13, 2, 1, 10, 18, 17, 11, 8, 0, 14, 14, 1, 0, 0, 14, 14, 1, 1, 0, 9, 17, 13, 11}},
    {'u', 1, {16, 3, 1, 7, 13, 15, 4, 0, 6, 14, 15, 4, 0, 6, 14, 15, 5, 1, 10, 15, 7, 16, 14, 14, 15}},
    {'v', 1, {16, 7, 0, 6, 15, 8, 12, 0, 11, 7, 2, 16, 3, 15, 1, 0, 12, 15, 10, 0, 0, 4, 18, 3, 0}},
    {'w', 1, {14, 3, 17, 2, 13, 11, 5, 17, 3, 10, 8, 11, 11, 10, 7, 5, 17, 4, 17, 4, 2, 13, 1, 14, 2}},
    {'x', 0, {12, 13, 2, 14, 10, 1, 15, 13, 11, 1, 0, 8, 20, 6, 0, 3, 14, 8, 16, 2, 15, 9, 1, 13, 14}},
    {'y', 1, {13, 9, 0, 7, 14, 3, 15, 2, 13, 3, 0, 10, 15, 10, 0, 0, 3, 16, 2, 0, 10, 14, 7, 0, 0}},
    {'z', 0, {12, 14, 14, 18, 14, 2, 1, 9, 17, 3, 0, 7, 17, 3, 0, 6, 17, 4, 1, 4, 18, 17, 14, 16, 14}},
    {'A', 1, {0, 4, 17, 2, 0, 0, 10, 9, 9, 0, 2, 12, 3, 15, 1, 7, 11, 9, 14, 7, 14, 2, 0, 5, 14}},
    {'B', 1, {14, 12, 9, 13, 7, 12, 4, 0, 7, 12, 13, 13, 10, 14, 8, 12, 4, 0, 2, 18, 15, 13, 10, 12, 9}},
    {'C', 1, {4, 11, 10, 11, 9, 14, 2, 0, 1, 7, 16, 0, 0, 0, 0, 15, 3, 0, 1, 10, 4, 13, 11, 12, 6}},
    {'D', 1, {15, 12, 10, 12, 4, 13, 3, 0, 3, 15, 13, 3, 0, 1, 17, 13, 3, 0, 4, 14, 15, 12, 11, 12, 3}},
    {'E', 1, {15, 12, 10, 11, 10, 13, 5, 0, 2, 1, 14, 13, 11, 11, 4, 13, 5, 0, 1, 1, 15, 13, 10, 12, 13}},
    {'F', 1, {15, 13, 10, 10, 12, 13, 5, 0, 2, 1, 14, 14, 11, 12, 4, 13, 5, 0, 1, 0, 15, 7, 1, 0, 0}},
    {'G', 1, {5, 12, 10, 12, 7, 14, 2, 0, 1, 6, 16, 0, 4, 9, 10, 14, 3, 0, 4, 15, 4, 13, 10, 12, 10}},
    {'H', 0, {14, 4, 0, 5, 14, 13, 3, 0, 4, 13, 14, 12, 10, 12, 14, 13, 3, 0, 4, 13, 14, 4, 0, 5, 14}},
    {'I', 0, {12, 18, 21, 17, 12, 11, 16, 21, 15, 11, 12, 15, 21,
              15, 11, 12, 15, 21, 15, 11, 13, 17, 21, 17, 12}},
    {'J', 1, {0, 1, 4, 10, 13, 0, 0, 2, 10, 11, 0, 0, 2, 10, 12, 9, 2, 2, 10, 11, 11, 13, 13, 12, 5}},
    {'K', 1, {14, 4, 2, 13, 6, 14, 6, 12, 3, 0, 15, 14, 12, 1, 0, 14, 3, 9, 11, 1, 14, 4, 1, 13, 11}},
    {'L', 1, {14, 6, 1, 0, 0, 13, 5, 0, 0, 0, 13, 5, 0, 0, 0, 13, 5, 0, 0, 2, 15, 14, 11, 12, 13}},
    {'M', 1, {16, 5, 0, 7, 16, 13, 11, 0, 11, 14, 10, 12, 3, 10, 13, 10, 8, 12, 5, 13, 12, 2, 14, 3, 14}},
    {'N', 0, {15, 10, 0, 2, 14, 12, 13, 6, 1, 13, 12, 2, 15, 4, 13, 12, 1, 4, 15, 14, 14, 3, 0, 8, 14}},
    {'O', 0, {5, 12, 10, 12, 4, 14, 2, 0, 2, 15, 15, 0, 0, 0, 17, 14, 2, 0, 3, 15, 5, 12, 11, 12, 4}},
    {'P', 1, {14, 13, 10, 12, 10, 12, 5, 0, 3, 18, 13, 14, 10, 12, 7, 12, 5, 1, 0, 0, 14, 6, 1, 0, 0}},
    {'Q', 1, {6, 11, 10, 11, 4, 15, 1, 0, 3, 15, 15, 0, 1, 1, 16, 13, 6, 8, 11, 11, 3, 9, 10, 14, 11}},
    {'R', 1, {15, 12, 10, 13, 7, 13, 3, 0, 7, 12, 14, 12, 13, 13, 4, 13, 3, 3, 11, 6, 14, 5, 0, 7, 13}},
    {'S', 0, {8, 11, 10, 13, 6, 15, 5, 1, 1, 5, 3, 10, 13, 14, 6, 9, 1, 0, 3, 17, 10, 12, 10, 12, 9}},
    {'T', 1, {12, 10, 17, 10, 12, 1, 1, 15, 0, 1, 0, 1, 15, 0, 0, 0, 1, 15, 0, 0, 0, 2, 16, 1, 0}},
    {'U', 1, {14, 4, 0, 2, 14, 13, 2, 0, 1, 13, 13, 2, 0, 1, 13, 13, 3, 0, 2, 13, 5, 13, 11, 12, 5}},
    {'V', 1, {14, 5, 0, 4, 13, 7, 10, 0, 8, 6, 1, 14, 2, 12, 1, 0, 10, 11, 8, 0, 0, 3, 17, 2, 0}},
    {'W', 1, {12, 2, 15, 1, 12, 10, 4, 15, 3, 9, 8, 9, 8, 9, 7, 4, 15, 2, 15, 4, 2, 12, 0, 13, 2}},
    {'X', 0, {10, 10, 0, 10, 8, 1, 13, 10, 9, 0, 0, 6, 18, 3, 0, 2, 12, 6, 14, 1, 13, 6, 1, 10, 12}},
    {'Y', 1, {13, 7, 0, 6, 12, 2, 14, 3, 12, 1, 0, 5, 17, 4, 0, 0, 0, 15, 0, 0, 0, 2, 16, 1, 0}},
    {'Z', 0, {10, 10, 10, 15, 13, 0, 0, 7, 14, 1, 0, 6, 15, 1, 0, 4, 15, 2, 0, 1, 17, 13, 10, 12, 12}},
};

// Squared length of the pattern, the divisor that makes scores independent of how heavy the ink
// is. Reversing the 25 values does not change it.
int32_t normOf(const uint8_t* p) {
    int32_t s = 0;
    for (int i = 0; i < 25; ++i)
        s += int32_t(p[i]) * p[i];
    return s;
}

// An ink pixel of the rectangle: a set pixel with a set direct neighbour inside it.
bool ink(const JUGWORK* w, int x, int y, int x0, int y0, int x1, int y1) {
    const uint8_t* row = w->page + size_t(y) * size_t(w->rowBytes);
    return ok_kuro(row, w->rowBytes, x0, y0, x1, y1, x, y) != 0;
}

// Turns the ink share of a mesh cell into steps of 5 percent, rounded up, so 0 means no ink at
// all: 1 pixel of 200 gives 1, and 10 of 40 is 25 percent and gives 5. Shares above 99 percent get
// 21, one step beyond the regular maximum of 20.
uint8_t meshValue(int n, int bh, int bw) {
    if (n == 0) return 0;
    const float x = float(n) * 100.0f / float(bh * bw);
    return x > 99.0f ? 21 : uint8_t(std::ceil(x / 5.0f));
}

// Splits L pixels into five adjoining bands and hands the remainder to the first ones: L = 13
// gives lengths 3, 3, 3, 2, 2 and starts 0, 3, 6, 9, 11. Below 5 the last bands are empty, and
// meshValue then returns 0 before it can divide by their size.
void bands(int L, int* starts, int* lens) {
    const int base = L / 5, extra = L % 5;
    int pos = 0;
    for (int b = 0; b < 5; ++b) {
        lens[b] = base + (b < extra ? 1 : 0);
        starts[b] = pos;
        pos += lens[b];
    }
}

// Column profiles of the valid area and its character groups.
void profiles(JUGWORK* w, bool doubled) {
    const int x0 = w->validLeft, y0 = w->validTop, W = w->w, H = w->h;
    const int x1 = x0 + W - 1, y1 = y0 + H - 1;
    for (int x = 0; x < W; ++x) {
        // An empty column keeps H for both distances. Otherwise they count from 1 at the edge:
        // with H = 20 and ink in rows 4 to 15, top is 5 and bottom is 5. The ink height is
        // therefore H + 2 - top - bottom, here 12, which lineStep relies on.
        int n = 0, topv = H, bottomv = H;
        bool first = true;
        for (int y = 0; y < H; ++y) {
            if (!ink(w, x0 + x, y0 + y, x0, y0, x1, y1)) continue;
            ++n;
            if (first) topv = y + 1, first = false;
            bottomv = H - y; // the lowest ink pixel wins
        }
        w->count[x] = uint16_t(n);
        w->top[x] = uint16_t(topv);
        w->bottom[x] = uint16_t(bottomv);
    }
    w->nGroups = 0;
    int prevEmpty = 0;
    // A group is an unbroken run of columns with ink, so touching characters form one group.
    // prevEmpty follows the last empty column before the run, or stays 0 if the line starts with
    // ink.
    for (int x = 0; x < W;) {
        if (!w->count[x]) {
            prevEmpty = x;
            ++x;
            continue;
        }
        int end = x;
        while (end < W && w->count[end])
            ++end;
        // Finds the group's smallest distance from the edge, but accepts a column only if its
        // right neighbour differs by at most 1. A lone spike one column wide is thus ignored. The
        // scan also takes in the empty columns beside the group, and H + 10 remains when no pair
        // is level.
        auto edge = [&](const uint16_t* p) {
            int best = H + 10;
            for (int c = prevEmpty; c <= end && c < W - 1; ++c)
                if (std::abs(int(p[c]) - int(p[c + 1])) <= 1) best = std::min(best, int(p[c]));
            return doubled ? 2 * best : best;
        };
        if (w->nGroups < kColumns) {
            // The end is exclusive: it is the first empty column after the group, or W when the
            // ink runs to the right edge.
            w->groupEnd[w->nGroups] = uint16_t(end);
            w->groupTop[w->nGroups] = uint16_t(edge(w->top));
            w->groupBottom[w->nGroups] = uint16_t(edge(w->bottom));
            ++w->nGroups;
        }
        prevEmpty = end;
        x = end;
    }
}

// Spread of the group values without their outlier.
int32_t spreadOf(const uint16_t* v, int n) {
    // Needs at least two values because of the division by n - 1; lineStep guarantees five. For 4,
    // 8, 4, 8, 30 the mean is 10, so 30 is left out; the others average 6 and the result is 16 / 4
    // = 4. All divisions truncate.
    long sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    const long mean = sum / n;
    int outlier = 0;
    // On equal distance from the mean the later value is taken as the outlier.
    for (int i = 1; i < n; ++i)
        if (std::labs(long(v[i]) - mean) >= std::labs(long(v[outlier]) - mean)) outlier = i;
    const long tm = (sum - v[outlier]) / (n - 1);
    long sq = 0;
    for (int i = 0; i < n; ++i)
        if (i != outlier) sq += (long(v[i]) - tm) * (long(v[i]) - tm);
    return int32_t(sq / (n - 1));
}

// Compares how much the groups' upper and lower edges scatter. Upright text stands on a common
// baseline, so its bottoms are steady while its tops vary; after a half turn it is the other way
// round.
void baselineTest(JUGWORK* w) {
    const int32_t topSpread = spreadOf(w->groupTop, w->nGroups);
    const int32_t bottomSpread = spreadOf(w->groupBottom, w->nGroups);
    const int32_t m = std::max(topSpread, bottomSpread);
    if (m <= 0) {
        ++w->undecidedCount;
        return;
    }
    // The steadier edge must have less than a fifth of the other's spread, truncated: m = 12 gives
    // a limit of 2, so a spread of 0 or 1 passes. With m below 5 the limit is 0 and the line stays
    // undecided.
    const int32_t limit = int32_t(0.2 * m);
    if (topSpread >= bottomSpread && bottomSpread < limit)
        ++w->votesUpright;
    else if (topSpread < bottomSpread && topSpread < limit)
        ++w->votesUpsideDown;
    else
        ++w->undecidedCount;
}

// Used when the groups are about equally tall and the baseline says little. Each group is matched
// with the dictionary as a character, and the line casts one vote from the upright and turned
// matches.
void patternTest(JUGWORK* w, int minSide) {
    int u = 0, d = 0;
    const int lx = w->validLeft, ly = w->validTop, H = w->h;
    int start = 0;
    for (int k = 0; k < w->nGroups; ++k) {
        // The search strip runs from the previous group's end to this group's end, and yuko_ara
        // narrows it to the box l, t, r, b. The clamp keeps the last strip inside the valid area
        // when its end equals w.
        const int end = std::min(int(w->groupEnd[k]), w->w - 1);
        const int cx0 = lx + start, cx1 = lx + end;
        start = w->groupEnd[k];
        int l, t, r, b;
        if (cx1 <= cx0 || yuko_ara(w->page, w->rowBytes, cx0, ly, cx1, ly + H - 1, &l, &t, &r, &b) != 0)
            continue;
        const int wc = r - l + 1, hc = b - t + 1;
        // Keeps boxes that can be a single character: no wider than tall, less than four times as
        // tall as wide, at most 199 pixels a side and over a quarter of the line height. A box 60
        // high must be 16 to 60 wide, so wide clusters of joined letters drop out.
        if (wc - 1 < minSide || hc - 1 < minSide || wc - 1 > hc - 1 || hc >= 4 * wc || wc - 1 > 198 ||
            hc - 1 > 198 || !(double(hc) > 0.25 * H))
            continue;
        int rs[5], rl[5], cs[5], cl[5];
        bands(hc, rs, rl);
        bands(wc, cs, cl);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                int n = 0;
                for (int y = rs[i]; y < rs[i] + rl[i]; ++y)
                    for (int x = cs[j]; x < cs[j] + cl[j]; ++x)
                        n += ink(w, l + x, t + y, l, t, r, b);
                w->meshCounts[5 * i + j] = n;
                w->pattern[5 * i + j] = meshValue(n, rl[i], cl[j]);
            }
        // Reading a row-ordered mesh backwards is the same as turning it by 180 degrees, so the
        // turned shape needs no second pixel count.
        for (int i = 0; i < 25; ++i)
            w->turned[i] = w->pattern[24 - i];
        w->patternNorm = normOf(w->pattern);
        const int cls = jug_one_yama(w->pattern, w->turned, w->patternNorm);
        // Class 0 adds to neither count, so characters that look alike both ways cannot sway the
        // line.
        u += cls == 1;
        d += cls == 2;
    }
    const int m = std::max(u, d);
    // The minority must stay below 60 percent of the majority, truncated. 5 against 2 passes,
    // since 2 < 3. A single match against none fails, since 0 < 0 is false, so at least two
    // characters must agree.
    if (m > 0 && std::min(u, d) < int(0.6 * m)) {
        if (u >= d)
            ++w->votesUpright;
        else
            ++w->votesUpsideDown;
    } else {
        ++w->undecidedCount;
    }
}

// dpi 0: the plain variant.
void lineStep(JUGWORK* w, int32_t dpi) {
    // Each call adds exactly one to votesUpright, votesUpsideDown or undecidedCount, whichever way
    // it ends.
    int l, t, r, b;
    if (yuko_ara(w->page, w->rowBytes, w->rect[0], w->rect[1], w->rect[2], w->rect[3], &l, &t, &r, &b) != 0) {
        ++w->undecidedCount;
        return;
    }
    const int wm = r - l, hm = b - t; // w − 1 and h − 1
    // Only 1 to 239 dpi changes anything: the height and character limits fall to about half and
    // the edge distances are doubled. From 240 dpi up, the limits match those of the plain
    // variant.
    const bool low = dpi > 0 && dpi < 240;
    // As wm and hm are one less than the sizes, wm >= 3 * hm + 3 means the line is more than three
    // times as wide as high: a height of 20 needs a width of at least 61. The cap of 1998 keeps
    // the width within kColumns.
    const bool studied =
        dpi == 0 ? (hm > 11 && wm > 0 && wm <= 1998 && hm < 1999 && wm >= 3 * hm + 3)
                 : (wm > 0 && hm >= (low ? 6 : 12) && wm <= 1998 && hm < 1999 && wm >= 3 * hm + 3);
    if (!studied) {
        ++w->undecidedCount;
        return;
    }
    w->validLeft = l;
    w->validTop = t;
    w->w = wm + 1;
    w->h = hm + 1;
    profiles(w, low);
    // Too few groups give no meaningful spread, and this check also protects the divisions in
    // spreadOf.
    if (w->nGroups < 5) {
        ++w->undecidedCount;
        return;
    }
    int tall = 0;
    for (int k = 0; k < w->nGroups; ++k)
        tall += double(w->h + 2 - w->groupTop[k] - w->groupBottom[k]) > 0.8 * w->h;
    // With 10 groups, 7 tall ones mean mixed heights and lead to the baseline test, while 8 mean
    // near-uniform heights, such as capitals or digits, and lead to the pattern test.
    if (0.8 * w->nGroups > tall)
        baselineTest(w);
    else
        patternTest(w, low ? 6 : 12);
}

// Feeds the lines through lineStep and lets jug_direct_jug turn the votes into the answer. A null
// page or line table yields 0, the same value as an undecided page or a failed allocation.
int32_t run(const uint8_t* page, int32_t rowBytes, int32_t lineCount, const int32_t* lines, int32_t dpi) {
    JUGWORK w{};
    if (jug_direct_start(&w) != 0) {
        // A partial start must still be ended, to release the arrays that were obtained before the
        // failure.
        jug_direct_end(&w);
        return 0;
    }
    // Set after jug_direct_start, which clears the whole structure.
    w.page = page;
    w.rowBytes = rowBytes;
    for (int i = 0; i < lineCount && page && lines; ++i) {
        // Line records lie eight int32 values apart, and only the leading rectangle of each is
        // used: left, top, right, bottom.
        std::memcpy(w.rect, lines + 8 * i, sizeof w.rect);
        if (w.rect[2] < w.rect[0] || w.rect[3] < w.rect[1]) {
            ++w.undecidedCount;
            continue;
        }
        lineStep(&w, dpi);
    }
    const int32_t answer = jug_direct_jug(&w);
    jug_direct_end(&w);
    return answer;
}

} // namespace

// Zeroes the structure first, so after a failure the pointers not yet allocated are null and
// jug_direct_end can run. Do not call it on a structure that still owns arrays, because their
// pointers would be lost.
int jug_direct_start(JUGWORK* w) {
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    uint16_t** arrays[] = {&w->count,    &w->run,      &w->top,        &w->bottom,
                           &w->groupEnd, &w->groupTop, &w->groupBottom};
    for (uint16_t** a : arrays)
        if (!(*a = new (std::nothrow) uint16_t[kColumns]())) return -1;
    return 0;
}

// Resets each pointer to null after the delete, so a second call does no harm.
void jug_direct_end(JUGWORK* w) {
    uint16_t** arrays[] = {&w->count,    &w->run,      &w->top,        &w->bottom,
                           &w->groupEnd, &w->groupTop, &w->groupBottom};
    for (uint16_t** a : arrays) {
        delete[] * a;
        *a = nullptr;
    }
}

// Answers 1 for upright, 2 for upside down and 0 for undecided. The winner needs a lead of three
// votes and the loser must stay below 80 percent, truncated: 10 to 7 gives 1, but 20 to 17 gives 0
// because 17 is not below 16. Undecided lines carry no weight.
int32_t jug_direct_jug(const JUGWORK* w) {
    const int U = w->votesUpright, D = w->votesUpsideDown, M = std::max(U, D);
    if (M > 0 && std::abs(U - D) >= 3 && std::min(U, D) < int(0.8 * M)) return U >= D ? 1 : 2;
    return 0;
}

// Expects jug_direct_start to have run and page, rowBytes and rect to be filled in; the vote is
// left in w.
void jug_direct_bunseki(JUGWORK* w) {
    lineStep(w, 0);
}
void jug_direct_bunseki2(JUGWORK* w, int32_t dpi) {
    // The fallback to 300 keeps a missing resolution from reaching lineStep as 0, which selects
    // the plain variant.
    lineStep(w, dpi > 0 ? dpi : 300);
}

// Returns 1 if the best match is an orientation-dependent character as it stands, 2 if it is one
// after a half turn, and 0 if it belongs to class 0 or nothing scored. One norm serves both
// patterns, since turned holds the same values in reverse.
int jug_one_yama(const uint8_t pattern[25], const uint8_t turned[25], int32_t norm) {
    double best = 0;
    int result = 0;
    for (const DicEntry& e : ninsiki_dic) {
        const int32_t en = normOf(e.pattern);
        auto score = [&](const uint8_t* p) {
            if (!norm || !en) return 0.0;
            double dot = 0;
            for (int i = 0; i < 25; ++i)
                dot += double(p[i]) * e.pattern[i];
            // Squared cosine similarity scaled to 10000, which a pattern proportional to the entry
            // reaches. Truncation makes near-equal scores tie, and the strict comparisons below
            // then keep the earlier entry and prefer the unturned reading.
            return std::trunc(dot * dot / norm / en * 10000.0);
        };
        const double s = score(pattern);
        if (s > best) best = s, result = e.cls;
        const double st = score(turned);
        if (st > best) best = st, result = e.cls == 1 ? 2 : e.cls;
    }
    return result;
}

// Labels are case-sensitive. The pointer leads into the static table, so it stays valid and must
// not be freed; an unknown label gives null.
const uint8_t* dictionaryPattern(char label) {
    for (const DicEntry& e : ninsiki_dic)
        if (e.label == label) return e.pattern;
    return nullptr;
}

} // namespace qv::layout::dirstats

using namespace qv::layout::dirstats;

extern "C" {
int32_t tstchdir_e(const uint8_t* page, int32_t rowBytes, int32_t lineCount, const int32_t* lines) {
    return run(page, rowBytes, lineCount, lines, 0);
}
int32_t tstchdir_e2(const uint8_t* page, int32_t rowBytes, int32_t lineCount, const int32_t* lines,
                    const TSTCHDIR_OPTIONS* options) {
    // Null options or a dpi of 0 or less count as 300, so the low-resolution limits apply only
    // when a caller passes 1 to 239.
    const int32_t dpi = options && options->dpi > 0 ? options->dpi : 300;
    return run(page, rowBytes, lineCount, lines, dpi);
}
}
