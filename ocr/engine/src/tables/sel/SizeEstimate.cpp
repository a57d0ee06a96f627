/*
 * Estimates a typical component size inside a rectangle from histograms of heights and widths. For
 * each of the two, size_suitei_forHYOU has a histogram built, passes it with its largest size and
 * highest count to the peak search, and frees it. The search looks for a run of closely spaced
 * sizes and falls back to the most frequent size from 10 up. Components are numbered from 1.
 */
#include "tables/sel/SizeEstimate.h"

#include "glyphread/Memory.h"

int32_t most_freq_width = 0;
int32_t most_freq_hight = 0;

namespace {

constexpr int kErrMemory = 10;
constexpr int kSmall = 8;     // sizes below are left out when larger ones exist
constexpr int kModeFrom = 10; // the mode search starts here

// A component counts when it overlaps the area and no border line of the area cuts through it.
bool counts(const LB32& l, int x1, int y1, int x2, int y2) {
    const int xs = int(l.xs), ys = int(l.ys), xe = int(l.xe), ye = int(l.ye);
    if (xs > x2 || xe < x1 || ys > y2 || ye < y1) return false;
    // Strict on both sides, so a component that merely touches a border stays in: 5 to 10 is not
    // cut at 10, but is at 9.
    auto cuts = [](int lo, int hi, int at) { return lo < at && at < hi; };
    return !cuts(xs, xe, x1) && !cuts(xs, xe, x2) && !cuts(ys, ye, y1) && !cuts(ys, ye, y2);
}

int sizeOf(const LB32& l, int kind) {
    return kind == 1 ? int(l.ye - l.ys) + 1 : int(l.xe - l.xs) + 1;
}

int firstHighest(const uint16_t* h, int from, int to) {
    int best = to;
    int bestCount = -1;
    for (int s = from; s <= to; ++s)
        if (h[s] > bestCount) best = s, bestCount = h[s];
    return best;
}

} // namespace

int size_histo_area_forHYOU(const LB32* labels, int count, uint16_t** histogram, uint16_t* maxSize,
                            uint16_t* maxCount, int kind, int x1, int y1, int x2, int y2) {
    int largeMax = 0, anyMax = 0;
    for (int k = 1; k <= count; ++k) {
        if (!counts(labels[k], x1, y1, x2, y2)) continue;
        const int s = sizeOf(labels[k], kind);
        if (s > anyMax) anyMax = s;
        if (s >= kSmall && s > largeMax) largeMax = s;
    }
    // Sizes 5, 6 and 14 give m = 14 with the small two left out; 5 and 6 alone both count and give
    // m = 6. With no component m is 0.
    const bool dropSmall = largeMax >= kSmall;
    const int m = dropSmall ? largeMax : anyMax;
    auto* h = static_cast<uint16_t*>(GR_CALLOC(size_t(m) + 1, sizeof(uint16_t)));
    if (!h) return kErrMemory;
    uint16_t top = 0;
    for (int k = 1; k <= count; ++k) {
        if (!counts(labels[k], x1, y1, x2, y2)) continue;
        const int s = sizeOf(labels[k], kind);
        if (dropSmall && s < kSmall) continue;
        if (h[s] < 0xFFFF) ++h[s];
        if (h[s] > top) top = h[s];
    }
    *histogram = h;
    *maxSize = uint16_t(m);
    *maxCount = top;
    return 0;
}

int most_freq3_forHYOU(const uint16_t* h, uint16_t maxSize, uint16_t maxCount, uint16_t* low, uint16_t* high,
                       int* status) {
    *status = 0;
    const int m = maxSize, n = maxCount;
    int mode = m;
    {
        int bestCount = 0;
        for (int s = kModeFrom; s <= m; ++s)
            if (h[s] > bestCount) mode = s, bestCount = h[s];
    }
    if (n <= 1) {
        *low = *high = uint16_t(m);
        return m;
    }
    // level[j]: the largest size holding at least j components.
    auto* level = static_cast<int*>(GR_CALLOC(size_t(n), sizeof(int)));
    if (!level) {
        *status = kErrMemory;
        return 0;
    }
    level[0] = m;
    // With counts h[20]=1, h[12]=3, h[11]=2 and n = 3 the levels are 20, 20, 12. The drop from 20
    // to 12 ends a run of one step, so no run reaches 2 and the mode, 12, is taken below.
    for (int j = 1; j < n; ++j) {
        int s = m;
        while (s > 0 && h[s] < j)
            --s;
        level[j] = s;
    }
    // The longest run of levels whose size falls by at most one a step.
    int r = 0, cs = m, b = 0, bs = m;
    bool open = false;
    for (int k = 1; k < n && level[k - 1] > 9; ++k) {
        if (level[k - 1] - level[k] > 1) {
            if (r > b) b = r, bs = cs;
            r = 1;
            open = false;
        } else {
            ++r;
            if (!open) open = true, cs = level[k - 1];
        }
    }
    GR_FREE(level);
    // The last run was not stored in b by the loop, so it is compared here; on a tie the earlier
    // run wins.
    const int u = (b < 2 && r < 2) ? mode : (r > b ? cs : bs);
    int l = u;
    // The range grows downward while counts do not fall, stopping at 10, so its first highest
    // count lies at l.
    if (u >= kModeFrom)
        while (l > kModeFrom && h[l - 1] >= h[l])
            --l;
    *low = uint16_t(l);
    *high = uint16_t(u);
    return firstHighest(h, l, u);
}

int size_suitei_forHYOU(const LB32* labels, int count, int x1, int y1, int x2, int y2, int* fromHeights,
                        int* fromWidths) {
    int* results[2] = {fromHeights, fromWidths};
    for (int kind = 1; kind <= 2; ++kind) {
        uint16_t* h = nullptr;
        uint16_t m = 0, n = 0, lo = 0, hi = 0;
        if (size_histo_area_forHYOU(labels, count, &h, &m, &n, kind, x1, y1, x2, y2) != 0) return kErrMemory;
        int status = 0;
        const int size = most_freq3_forHYOU(h, m, n, &lo, &hi, &status);
        // Freed before the status test, so the error return does not leak it.
        GR_FREE(h);
        if (status != 0) return kErrMemory;
        *results[kind - 1] = size;
    }
    return 0;
}
