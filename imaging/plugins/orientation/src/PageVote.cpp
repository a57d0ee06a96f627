// The page decision's pass rules and vote.
#include "PageVote.h"

#include "ZarnLog.h"

#include <algorithm>

namespace zarn {

int32_t calc_mode_language(const int32_t histogram[kCategoryCount], bool fold, int32_t* count) {
    int32_t h[kCategoryCount];
    std::copy_n(histogram, kCategoryCount, h);
    if (fold) {
        // Clearing the source after adding it keeps the total unchanged and stops a folded class
        // from winning on its own.
        auto into = [&h](int from, int to) {
            h[to] += h[from];
            h[from] = 0;
        };
        into(1, 0);
        for (int c : {3, 4, 5, 8, 9})
            into(c, 2);
        // Each odd class joins the even one below it, 11 into 10 up to 23 into 22, so
        // kCategoryCount must be above 23.
        for (int c = 11; c <= 23; c += 2)
            into(c, c - 1);
    }
    int32_t best = -1, bestCount = 0;
    for (int c = 0; c < kCategoryCount; ++c)
        if (h[c] > bestCount) {
            best = c;
            bestCount = h[c];
        }
    if (count) *count = bestCount;
    return best;
}

// Two passes without a direction give -1. Equal `ambiguous` flags let the summed class confidences
// decide; with different flags one pass is taken whole.
PageVerdict VotePasses(const PassResult& p, const PassResult& q) {
    PageVerdict v;
    float sums[5];
    for (int k = 0; k < 5; ++k)
        sums[k] = p.classConfidence[k] + q.classConfidence[k];
    if (p.direction == -1 && q.direction == -1) {
        v = {-1, 0};
    } else if (p.ambiguous == q.ambiguous) {
        float best = 0;
        for (int k = 0; k < 5; ++k)
            if (sums[k] > best) {
                best = sums[k];
                v.direction = k;
            }
        // Halving makes the sum a mean in thousandths: 1.5 and 2.25 add up to 3.75 and give 1875.
        // If no sum is above 0, the initial -1 and 0 stay.
        v.confidenceValue = int32_t(best * 1000 * 0.5);
    } else {
        // A flagged `q` gives way to `p` unless `p` has no effective lines; otherwise `q` needs at
        // least one line to be taken.
        const PassResult& taken =
            q.ambiguous == 1 ? (p.effectiveLines <= 0 ? q : p) : (q.effectiveLines >= 1 ? q : p);
        v.direction = taken.direction;
        v.confidenceValue = int32_t(taken.confidence * 1000);
    }
    constexpr const char* kName = "DetectOrientation3::auto_orientation_Helvo_v2";
    ZarnLog(kLogTrace, "%s Image total confidence:", kName);
    ZarnLog(kLogTrace, "%s degrees,           0,   90,  180,   270, -1", kName);
    ZarnLog(kLogTrace, "%s confidence,         %lf,   %lf,  %lf,   %lf,   %lf", kName, double(sums[0]),
            double(sums[1]), double(sums[2]), double(sums[3]), double(sums[4]));
    return v;
}

// Mean confidence per line decides: 6 over two lines is 3 and needs no second pass, 4 over two
// lines is 2 and does.
bool WantsSecondPass(const PassResult& p) {
    if (p.direction == -1 || p.effectiveLines == 0) return true;
    if (p.effectiveLines < 0) return false;
    const float mean = p.confidence / float(p.effectiveLines);
    if (mean >= 2.5f) return false;
    return p.effectiveLines == 1 || p.effectiveLines == 2 || (p.effectiveLines == 3 && p.complexUsed == 1);
}

int32_t OrderForReading(const std::vector<float>& weights, int32_t leading, int32_t c0, int32_t c1,
                        bool firstPass, std::vector<int32_t>& order) {
    const int32_t n = int32_t(weights.size());
    leading = std::clamp(leading, 0, n);
    order.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        order[size_t(i)] = i;
    auto sortRange = [&](int32_t from, int32_t to) {
        // Exchange sort: an entry moves ahead only when strictly heavier.
        for (int32_t i = from; i < to; ++i)
            for (int32_t j = i + 1; j < to; ++j)
                if (weights[size_t(order[size_t(j)])] > weights[size_t(order[size_t(i)])])
                    std::swap(order[size_t(i)], order[size_t(j)]);
    };
    sortRange(0, leading);
    sortRange(leading, n);
    // After the sorts, order[0] and order[leading] are the heaviest of their groups. With 10 and 8
    // leading and 60 behind, 60 exceeds 50 and trades places with slot 1; a leading group of 12
    // would give up slot 7.
    if (c0 > 0 && c1 > 0 && leading > 0 && leading < n &&
        weights[size_t(order[size_t(leading)])] > 5 * weights[size_t(order[0])])
        std::swap(order[size_t(leading)], order[size_t(std::min(leading, 8) - 1)]);
    int32_t count = n;
    if (firstPass && n == 4) {
        count = 0;
        // Weights 60, 30, 10 and 5 set the limit at 10, and the strict comparison leaves two lines
        // to read.
        const float first = weights[size_t(order[0])];
        for (int32_t i = 0; i < 4; ++i)
            if (weights[size_t(order[size_t(i)])] > first / 6) ++count;
    }
    return count;
}

} // namespace zarn
