/*
 * Supplies the arithmetic for splitting and judging strings. yaxbs picks the centres that belong
 * to one line and hands them to yaxb for an integer fit; heap_sort orders the records around that
 * fit; param_variance measures how tightly values cluster. The functions keep no state between
 * calls.
 */
#include "recog/MemoMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kNoSlope = std::numeric_limits<int32_t>::max();
constexpr int kValueBins = 3000;

} // namespace

extern "C" {

int32_t yaxb(int count, const int32_t* xs, const int32_t* ys, int32_t* slope, int32_t* intercept) {
    if (count <= 0) {
        *slope = 0;
        *intercept = 0;
        return 0;
    }
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < count; ++i) {
        sx += xs[i];
        sy += ys[i];
    }
    const int64_t mx = sx / count, my = sy / count;
    int64_t sxy = 0, sxx = 0;
    for (int i = 0; i < count; ++i) {
        sxy += (ys[i] - my) * (xs[i] - mx);
        sxx += (xs[i] - mx) * (xs[i] - mx);
    }
    if (sxx == 0) {
        *slope = kNoSlope;
        *intercept = kNoSlope;
        return kNoSlope;
    }
    // Multiplying before dividing keeps three decimals: (0,0), (10,1), (20,2) give sxy 20, sxx 200
    // and slope 100. The upper clamp stops one short of kNoSlope, so a real slope is not taken for
    // the mark.
    const int64_t s = 1000 * sxy / sxx;
    *slope = int32_t(std::clamp<int64_t>(s, -kNoSlope, kNoSlope - 1));
    *intercept = int32_t(my - s * mx / 1000);
    return *slope;
}

int32_t yaxbs(int count, const int32_t* xs, const int32_t* ys, int height, int top, int bottom,
              int32_t* slope, int32_t* intercept) {
    const int upperEdge = top + height;
    const int lowerEdge = bottom - height;
    // upper becomes the number of points before the first one at or past upperEdge, lower the
    // number of trailing points past lowerEdge, so the points must come roughly from top to
    // bottom. With 4 and 5 the last five are fitted; a tie goes to the leading ones.
    int upper = -1;
    for (int k = 0; k < count; ++k)
        if (ys[k] >= upperEdge) {
            upper = k;
            break;
        }
    if (upper < 0) return yaxb(count, xs, ys, slope, intercept);
    int lower = 0;
    while (lower < count && ys[count - 1 - lower] > lowerEdge)
        ++lower;
    if (upper < lower) return yaxb(lower, xs + (count - lower), ys + (count - lower), slope, intercept);
    return yaxb(upper, xs, ys, slope, intercept);
}

void down_heap(int first, int last, int root, MEMO_SORT* records) {
    // The heap's node k (0-based) is records[first + k].
    const int size = last - first + 1;
    int k = root - first;
    // Larger children move up and this record is written once at the end; both subtrees of root
    // must already be heaps.
    const MEMO_SORT moving = records[first + k];
    for (;;) {
        int child = 2 * k + 1;
        if (child >= size) break;
        if (child + 1 < size && records[first + child + 1].key > records[first + child].key) ++child;
        if (records[first + child].key <= moving.key) break;
        records[first + k] = records[first + child];
        k = child;
    }
    records[first + k] = moving;
}

void heap_sort(int first, int last, MEMO_SORT* records) {
    if (last <= first) return;
    for (int root = first + (last - first + 1) / 2 - 1; root >= first; --root)
        down_heap(first, last, root, records);
    // The largest remaining key goes to the end and leaves the heap. Records with equal keys may
    // change order.
    for (int end = last; end > first; --end) {
        std::swap(records[first], records[end]);
        down_heap(first, end - 1, first, records);
    }
}

float param_variance(const uint16_t* values, int count, float* deviation, float* spread,
                     const char* /*name*/) {
    std::vector<int> histogram(kValueBins, 0);
    for (int i = 0; i < count; ++i)
        if (values[i] < kValueBins) ++histogram[values[i]];
    // Distinct values, most frequent first, the smaller first among equal counts.
    std::vector<int> order;
    for (int v = 0; v < kValueBins; ++v)
        if (histogram[size_t(v)]) order.push_back(v);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return histogram[size_t(a)] > histogram[size_t(b)]; });
    const float b1 = order.empty() ? 0.0f : float(order[0]);
    const float b2 = order.size() < 2 ? b1 : float(order[1]);

    float sum = 0.0f;
    if (count > 9) {
        for (int i = 0; i < count; ++i) {
            // The nearer of the two commonest values counts, so five 20s and five 30s deviate by
            // 0.
            const float d1 = float(values[i]) - b1, d2 = float(values[i]) - b2;
            sum += std::min(d1 * d1, d2 * d2);
        }
        *deviation = std::sqrt(sum / float(count));
        float wsum = 0.0f;
        int m = 0;
        // Covers values by frequency until more than ten are in; the same five and five give
        // sqrt(500 / 10), about 7.1.
        for (size_t k = 0; k < order.size() && m <= 10; ++k) {
            const int c = histogram[size_t(order[k])];
            const float d = float(order[k]) - b1;
            wsum += float(c) * d * d;
            m += c;
        }
        *spread = m > 0 ? std::sqrt(wsum / float(m)) : 0.0f;
    } else {
        // Below ten values only the commonest one is the reference, and the fixed spread of 100
        // rules out string_regularity's test for a spread under 1.
        for (int i = 0; i < count; ++i) {
            const float d = float(values[i]) - b1;
            sum += d * d;
        }
        *deviation = count > 0 ? std::sqrt(sum / float(count)) : 0.0f;
        *spread = 100.0f;
    }
    return *spread;
}

} // extern "C"
