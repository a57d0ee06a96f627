// Size histograms, the mode searches that give an area's typical character size, candidate
// certainty, the Otsu threshold and the stage timers.
#include "lineexe/SizeHisto.h"

#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

#include <algorithm>

namespace {

// Certainty by ratio 0.5 + 0.005 k of the first candidate's closeness (values as measured; not monotonic).
constexpr double kRel2ppp[41] = {0.461198, 0.515675, 0.561521, 0.595993, 0.655382, 0.717038, 0.739933,
                                 0.773904, 0.805376, 0.828414, 0.869536, 0.88849,  0.90733,  0.937602,
                                 0.953763, 0.96028,  0.97208,  0.975074, 0.98281,  0.983542, 0.988363,
                                 0.995116, 0.992485, 0.995238, 0.996917, 0.996753, 0.997423, 0.998157,
                                 0.998761, 0.998066, 0.998844, 0.999627, 0.99854,  0.999275, 0.998725,
                                 0.99947,  0.999642, 0.999644, 0.999819, 0.99929,  0.999624};

// A histogram with `largest + 1 + extra` zeroed bins; counts saturate at 65,535.
struct Histo {
    // Nothing here frees the array: the size_histo functions hand it on through their histogram
    // argument, so it outlives this struct.
    uint16_t* bins = nullptr;
    bool make(int largest, int extra = 0) {
        bins = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(largest) + 1 + extra, sizeof(uint16_t)));
        return bins != nullptr;
    }
    // The sum is formed as int, so it is clamped before it is narrowed and cannot wrap. The bin
    // index is not checked; callers size the array from the largest measure first.
    void add(int at, int n = 1) { bins[at] = static_cast<uint16_t>(std::min(bins[at] + n, 0xFFFF)); }
};

// Returns the highest count, not the bin holding it. most_freq3 later uses this value as the
// number of count levels to scan.
int peakOf(const uint16_t* bins, int last) {
    int peak = 0;
    for (int i = 0; i <= last; ++i)
        peak = std::max<int>(peak, bins[i]);
    return peak;
}

// Label corners are inclusive, hence the + 1: ys 10 and ye 19 measure 10.
int measureLB(const LB& l, int size) {
    return size == 1 ? l.ye - l.ys + 1 : l.xe - l.xs + 1;
}

int measureRect(const RECT_NODE& r, int size) {
    return size == 1 ? r.height : r.width;
}

// Measures of the label boxes accepted by `keep`, into a histogram reaching the largest accepted one.
template <typename Keep>
int histoLB(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak, int size,
            Keep keep) {
    // If no box is accepted, top stays 0 and the result is a single empty bin with largest 0 and
    // peak 0, still reported as success.
    int top = 0;
    for (int i = 0; i < count; ++i)
        if (const int m = measureLB(labels[i], size); keep(m)) top = std::max(top, m);
    Histo h;
    if (!h.make(top)) return 1;
    // The filter runs again here and must give the same answer as in the first pass, since the
    // bins reach no further than the largest measure accepted there.
    for (int i = 0; i < count; ++i)
        if (const int m = measureLB(labels[i], size); keep(m)) h.add(m);
    *histogram = h.bins;
    *largest = top;
    *peak = peakOf(h.bins, top);
    return 0;
}

// Calls f on every character rectangle of `lineCount` lines after skipping `skip` (lineCount < 0: all).
template <typename F> void forRects(const TEXT_LINE* lines, int skip, int lineCount, F f) {
    // Skipping past the end of the list leaves line null, so f is not called at all.
    const TEXT_LINE* line = lines;
    for (int s = 0; s < skip && line; ++s)
        line = line->next;
    // A line without a rectangle array yields nothing but still uses up one of the lineCount
    // lines.
    for (int n = 0; line && (lineCount < 0 || n < lineCount); ++n, line = line->next)
        for (int i = 0; i < line->count && line->rects; ++i)
            f(line->rects[i]);
}

// Histogram of rectangle measures within (low, high), both exclusive; the largest reported is that of
// every rectangle. Smoothed heights spread each count over three bins.
int histoRects(const TEXT_LINE* lines, int skip, int lineCount, uint16_t** histogram, int* largest, int* peak,
               int size, int low, int high, bool smooth) {
    int top = 0;
    // The maximum ignores the limits, so whatever passes the filter below is sure to have a bin.
    forRects(lines, skip, lineCount, [&](const RECT_NODE& r) { top = std::max(top, measureRect(r, size)); });
    Histo h;
    if (!h.make(top, smooth ? 1 : 0)) return 1;
    forRects(lines, skip, lineCount, [&](const RECT_NODE& r) {
        const int m = measureRect(r, size);
        if (m <= low || m >= high || m < 0) return;
        // A height of 20 adds 1 to bin 19, 2 to bin 20 and 1 to bin 21, so the peak is in quarters
        // of a rectangle's total weight. The extra bin takes m + 1 when m is the largest, and the
        // m > 0 test keeps the index from reaching -1. Neighbours of an accepted height may lie
        // outside the limits.
        if (smooth) {
            if (m > 0) h.add(m - 1);
            h.add(m, 2);
            h.add(m + 1);
        } else {
            h.add(m);
        }
    });
    *histogram = h.bins;
    *largest = smooth ? top + 1 : top;
    *peak = peakOf(h.bins, smooth ? top + 1 : top);
    return 0;
}

// Serves as the exclusive upper limit where sizes are not restricted; it goes with a lower limit
// of -1, which lets a measure of 0 through.
constexpr int kAll = 1 << 30;

} // namespace

extern "C" {

int size_histo_LB(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak, int size) {
    return histoLB(labels, count, histogram, largest, peak, size, [](int) { return true; });
}

// Boxes under 8 are left out as soon as one box reaches 8. Heights 3, 5 and 20 count just the 20,
// whereas 3 and 5 alone are both counted, so an area of tiny print still gets a histogram.
int size_histo(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak, int size) {
    bool anyLarge = false;
    for (int i = 0; i < count; ++i)
        anyLarge = anyLarge || measureLB(labels[i], size) >= 8;
    return histoLB(labels, count, histogram, largest, peak, size, [&](int m) { return !anyLarge || m >= 8; });
}

int size_histo_waku(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak,
                    int size) {
    return histoLB(labels, count, histogram, largest, peak, size, [](int m) { return m >= 16; });
}

// Both sides must reach 16, and an accepted box counts twice: one of 20 by 30 adds to bin 20 and
// to bin 30. Widths and heights thus share one histogram.
int size_histo_tateyoko(const LB* labels, uint16_t count, uint16_t** histogram, int* largest, int* peak) {
    auto sizeable = [](const LB& l) { return measureLB(l, 1) >= 16 && measureLB(l, 2) >= 16; };
    int top = 0;
    for (int i = 0; i < count; ++i)
        if (sizeable(labels[i])) top = std::max({top, measureLB(labels[i], 1), measureLB(labels[i], 2)});
    Histo h;
    if (!h.make(top)) return 1;
    for (int i = 0; i < count; ++i) {
        if (!sizeable(labels[i])) continue;
        h.add(measureLB(labels[i], 1));
        h.add(measureLB(labels[i], 2));
    }
    *histogram = h.bins;
    *largest = top;
    *peak = peakOf(h.bins, top);
    return 0;
}

int size_histo2(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size) {
    return histoRects(lines, 0, -1, histogram, largest, peak, size, -1, kAll, false);
}

int size_histo3(const TEXT_LINE* line, uint16_t** histogram, int* largest, int* peak, int size) {
    return histoRects(line, 0, 1, histogram, largest, peak, size, -1, kAll, false);
}

int size_histo4(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount) {
    // A negative count would mean all lines to forRects; clamping it to 0 makes it select none.
    return histoRects(lines, skip, std::max(lineCount, 0), histogram, largest, peak, size, -1, kAll, false);
}

int size_histo5(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount, int reference) {
    // Both limits are exclusive and use integer division: a reference of 30 gives 20 and 40, so
    // sizes 21 to 39 are counted.
    return histoRects(lines, skip, std::max(lineCount, 0), histogram, largest, peak, size, 2 * reference / 3,
                      4 * reference / 3, false);
}

int size_histo6(const TEXT_LINE* lines, uint16_t** histogram, int* largest, int* peak, int size, int skip,
                int lineCount, int reference) {
    // A reference of 30 admits sizes 16 to 59. Smoothing applies to heights alone; widths are
    // counted once in their own bin.
    return histoRects(lines, skip, std::max(lineCount, 0), histogram, largest, peak, size, reference / 2,
                      2 * reference, size == 1);
}

// Looks for the steep right flank of a peak rather than just the fullest bin. For rising count
// levels it notes the largest size still reaching the level; a long run of levels whose sizes
// barely move marks the flank, and the search then climbs left from there. Sizes below 10 are left
// out of the mode and median searches.
int most_freq3(const uint16_t* h, int largest, int peak, int* lower, int* upper, int* error) {
    *error = 0;
    int mode = largest;
    int best = 0;
    for (int i = 10; i <= largest; ++i)
        if (h[i] > best) best = h[i], mode = i;
    // With no count above 1 there are no levels to compare, so the median of the sizes from 10 up
    // is taken: 12, 14 and 20 once each give 14, where the running count 2 first exceeds half of
    // 3. If there is nothing to take a median of, the result is largest.
    if (peak <= 1) {
        int result = largest;
        if (peak == 1 && largest >= 10) {
            long total = 0;
            for (int i = 10; i <= largest; ++i)
                total += h[i];
            long running = 0;
            for (int i = 10; i <= largest && total > 0; ++i) {
                running += h[i];
                if (2 * running > total) {
                    result = i;
                    break;
                }
            }
        }
        *lower = *upper = result;
        return result;
    }
    auto* edge = static_cast<int*>(GR_MALLOC(sizeof(int) * static_cast<size_t>(peak)));
    if (!edge) {
        *error = 1;
        return 0;
    }
    // edge[k] is the largest size counted at least k times. Level 0 is met by every bin, hence
    // largest. The edges cannot rise with k, so the differences below are not negative.
    edge[0] = largest;
    for (int k = 1; k < peak; ++k) {
        edge[k] = 0;
        for (int i = largest; i >= 1; --i)
            if (h[i] >= k) {
                edge[k] = i;
                break;
            }
    }
    int curStart = 0, curLen = 1, bestStart = 0, bestLen = 0;
    bool open = false;
    // Edges 30, 20, 20, 19, 12 form one run of three levels starting at 20, because the steps 0
    // and 1 are below 2 while 10 and 7 break it. The run's first edge, 20, becomes the candidate.
    for (int k = 1; k < peak && edge[k - 1] >= 10; ++k) {
        if (edge[k - 1] - edge[k] < 2) {
            ++curLen;
            if (!open) open = true, curStart = edge[k - 1];
        } else {
            if (curLen > bestLen) bestStart = curStart, bestLen = curLen;
            curLen = 1;
            open = false;
        }
    }
    GR_FREE(edge);
    // The last run is not closed inside the loop, so it is compared here; on equal length the
    // earlier one wins. Without a run of at least two levels the fullest bin is used.
    const bool takeCurrent = curLen > bestLen;
    int candidate = takeCurrent ? curStart : bestStart;
    if ((takeCurrent ? curLen : bestLen) < 2) candidate = mode;
    *upper = candidate;
    int lo = candidate;
    // Moves left while counts do not fall: with 9, 8 and 5 at sizes 18, 19 and 20 and fewer at 17,
    // a candidate of 20 leads to 18. It stops at size 10.
    if (lo >= 10) {
        while (lo > 10 && h[lo - 1] >= h[lo])
            --lo;
    }
    *lower = lo;
    if (lo > candidate) return lo;
    int result = lo;
    for (int i = lo; i <= candidate; ++i)
        if (h[i] > h[result]) result = i;
    return result;
}

// Finds the densest stretch of seven sizes first, then the fullest bin near its centre, so that a
// lone spike away from the bulk does not win. lower and upper bound the neighbours holding at
// least half the mode's count.
int most_freq4(const uint16_t* h, int largest, int, int* lower, int* upper, int start, int* error) {
    *error = 0;
    const int n = largest;
    const int s = start < n ? start : 0;
    auto* sums = static_cast<long*>(GR_CALLOC(static_cast<size_t>(n) + 4, sizeof(long)));
    if (!sums) {
        *error = 1;
        return 0;
    }
    for (int i = s + 1; i <= n; ++i)
        sums[i] = sums[i - 1] + h[i];
    // Repeats the total past the end so that sums[i + 3] can be read for every i up to n.
    for (int i = n + 1; i <= n + 3; ++i)
        sums[i] = sums[n];
    int w = 0;
    long bestWindow = -1;
    for (int i = 0; i <= n; ++i) {
        // The difference of running sums covers sizes i - 3 to i + 3, for example 17 to 23 at 20.
        // Near the start the lower index is held at 0. Ties go to the larger size because of >=.
        const long window = sums[i + 3] - sums[std::max(i, 4) - 4];
        if (window >= bestWindow) bestWindow = window, w = i;
    }
    GR_FREE(sums);
    int mode = 0, e = 0;
    for (int i = std::max(s, w - 6); i <= std::min(w + 6, n); ++i)
        if (h[i] >= e) e = h[i], mode = i;
    int lo = mode, hi = mode;
    // With a mode count of 10, neighbours of 5 or more join the range. The test for a count above
    // 0 stops the walk when the mode itself is empty, as twice 0 would otherwise satisfy the
    // comparison.
    while (lo - 1 >= s && h[lo - 1] > 0 && 2 * h[lo - 1] >= e)
        --lo;
    while (hi + 1 <= n && h[hi + 1] > 0 && 2 * h[hi + 1] >= e)
        ++hi;
    *lower = lo;
    *upper = hi;
    return mode;
}

int most_freq_length(const uint16_t* h, int largest, int, int* error) {
    *error = 0;
    int at = 0;
    for (int i = 1; i <= largest; ++i)
        if (h[i] > h[at]) at = i;
    // Bin 0 stays chosen only if no other bin exceeds it; the fallback is then largest - 1 instead
    // of length 0.
    return at == 0 ? largest - 1 : at;
}

int EstimateSize(const LB* labels, uint16_t count, int* widthSize, int* heightSize) {
    int sizes[2] = {0, 0};
    const int measures[2] = {2, 1};
    for (int k = 0; k < 2; ++k) {
        uint16_t* h = nullptr;
        int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
        // Widths come first, then heights. The outputs are written after both succeed, so a
        // failure leaves the caller's values as they were.
        if (const int r = size_histo(labels, count, &h, &largest, &peak, measures[k]); r != 0) return r;
        sizes[k] = most_freq3(h, largest, peak, &lower, &upper, &error);
        GR_FREE(h);
        if (error) return 1;
    }
    *widthSize = sizes[0];
    *heightSize = sizes[1];
    return 0;
}

double calc_certainty(const uint32_t* candidates) {
    const double d1 = candDistance(candidates[0]);
    const double d2 = candDistance(candidates[1]);
    // Adding 1 keeps a distance of 0 from dividing by zero. Distances 99 and 124 give 0.01 and
    // 0.008, so r is 0.5556, k is 11 and the result, interpolated between entries 11 and 12, is
    // about 0.891.
    const double a = 1.0 / (d1 + 1.0), b = 1.0 / (d2 + 1.0);
    const double r = a / (a + b);
    const int k = static_cast<int>((r - 0.5) * 200.0);
    if (k < 0) return kRel2ppp[0];
    // Stopping at 40 also keeps the read of entry k + 1 below inside the table.
    if (k >= 40) return kRel2ppp[40];
    const double t = (r - (0.5 + 0.005 * k)) * 200.0;
    return (1.0 - t) * kRel2ppp[k] + t * kRel2ppp[k + 1];
}

// Returns the index with the greatest variance between the classes below and above it, computed
// from running sums in one pass.
int threshold_otsu_histo(const int32_t* histogram, int last, int) {
    if (!histogram || last < 0) return -1;
    const int n = last + 1;
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += histogram[i];
    if (total <= 0) return -1;
    auto* p = static_cast<float*>(GR_MALLOC(sizeof(float) * static_cast<size_t>(n)));
    auto* variance = static_cast<float*>(GR_MALLOC(sizeof(float) * static_cast<size_t>(n)));
    if (!p || !variance) {
        GR_FREE(p);
        GR_FREE(variance);
        return -1;
    }
    const auto fTotal = static_cast<float>(total);
    float muT = 0;
    for (int i = 0; i < n; ++i) {
        p[i] = static_cast<float>(histogram[i]) / fTotal;
        muT += static_cast<float>(i) * p[i];
    }
    float omega = 0, mu = 0, best = 0;
    for (int i = 0; i < n; ++i) {
        omega += p[i];
        mu += static_cast<float>(i) * p[i];
        const float d = omega * (1.0f - omega);
        const float diff = muT * omega - mu;
        // When nearly all counts lie on one side, the divisor approaches 0; such a split is given
        // variance 0 instead.
        variance[i] = d < 0.00001f ? 0.0f : diff * diff / d;
        best = std::max(best, variance[i]);
    }
    // Empty bins between two groups leave the variance flat, so the middle of the first and last
    // maximum is used: spikes at 50 and 200 tie from 50 to 199 and give 124.
    int first = -1, lastAt = -1;
    for (int i = 0; i < n; ++i)
        if (variance[i] == best) {
            if (first < 0) first = i;
            lastAt = i;
        }
    GR_FREE(p);
    GR_FREE(variance);
    return (first + lastAt) / 2;
}

void GETTIME_INIT(void) {}

// The tag is ignored. Differences between two readings should be taken unsigned, so that they
// survive a wrap of the 32-bit counter.
uint32_t _gettime(const char*) {
    return GetTickCount();
}

void printtime(void) {}

} // extern "C"
