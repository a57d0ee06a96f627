#include "recog/MemoMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(GlyphreadMemoMeasures, LineFitsRecoverAKnownSlope) {
    struct Case {
        const char* what;
        std::vector<int32_t> xs, ys;
        int32_t slope, intercept;
    } cases[] = {
        {"rising", {0, 2, 4, 6, 8, 10}, {7, 10, 13, 16, 19, 22}, 1500, 7},
        {"falling", {4, 8, 12, 16, 20}, {99, 98, 97, 96, 95}, -250, 100},
        {"level", {3, 9, 30}, {40, 40, 40}, 0, 40},
        {"no spread in x", {5, 5, 5}, {1, 2, 3}, INT_MAX, INT_MAX},
        {"no points", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t slope = -7, intercept = -7;
        EXPECT_EQ(yaxb(int(c.xs.size()), c.xs.data(), c.ys.data(), &slope, &intercept), c.slope);
        EXPECT_EQ(slope, c.slope);
        EXPECT_EQ(intercept, c.intercept);
    }

    // Two lines in one string (top 0, bottom 60, element height 10): the longer band is fitted.
    const std::vector<int32_t> xs = {0, 10, 20, 30, 40, 50};
    int32_t slope = 0, intercept = 0;
    // Two points above 10, then four below 50 on y = x/2 + 45: the lower band.
    const std::vector<int32_t> lowerLonger = {2, 4, 55, 60, 65, 70};
    EXPECT_EQ(yaxbs(6, xs.data(), lowerLonger.data(), 10, 0, 60, &slope, &intercept), 500);
    EXPECT_EQ(intercept, 45);
    // Four points above 10 on y = x/10 + 1, then two below: the upper band.
    const std::vector<int32_t> upperLonger = {1, 2, 3, 4, 55, 58};
    EXPECT_EQ(yaxbs(6, xs.data(), upperLonger.data(), 10, 0, 60, &slope, &intercept), 100);
    EXPECT_EQ(intercept, 1);
    // Nothing reaches top + height: every point.
    const std::vector<int32_t> flat = {1, 3, 5, 7, 9, 11};
    EXPECT_EQ(yaxbs(6, xs.data(), flat.data(), 20, 0, 60, &slope, &intercept), 200);
}

TEST(GlyphreadMemoMeasures, HeapSortOrdersKeysLikeAStableSort) {
    std::mt19937 rng(234);
    for (int round = 0; round < 300; ++round) {
        const int n = std::uniform_int_distribution<int>(1, 60)(rng);
        const int range = std::uniform_int_distribution<int>(1, 1 << 20)(rng);
        std::vector<MEMO_SORT> records(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            records[size_t(i)] = MEMO_SORT{nullptr, std::uniform_int_distribution<int>(-range, range)(rng)};
        const int first = std::uniform_int_distribution<int>(0, n - 1)(rng);
        const int last = std::uniform_int_distribution<int>(first, n - 1)(rng);
        std::vector<int32_t> expected;
        for (const MEMO_SORT& r : records)
            expected.push_back(r.key);
        std::stable_sort(expected.begin() + first, expected.begin() + last + 1);
        heap_sort(first, last, records.data());
        std::vector<int32_t> got;
        for (const MEMO_SORT& r : records)
            got.push_back(r.key);
        EXPECT_EQ(got, expected) << "n " << n << " range " << first << ".." << last;
    }
}

TEST(GlyphreadMemoMeasures, VarianceAroundTheMostFrequentValues) {
    float deviation = -1, spread = -1;
    // Few values: around the most frequent one only, with the fixed spread.
    const std::vector<uint16_t> few = {5, 5, 5, 8};
    EXPECT_FLOAT_EQ(param_variance(few.data(), 4, &deviation, &spread, "height"), 100.0f);
    EXPECT_FLOAT_EQ(deviation, 1.5f);

    // Eleven values: 20 six times, 30 four times, 25 once. Each value counts against the nearer of
    // 20 and 30; the spread takes values until more than ten are counted (25 is the eleventh).
    std::vector<uint16_t> many(6, 20);
    many.insert(many.end(), 4, 30);
    many.push_back(25);
    EXPECT_FLOAT_EQ(param_variance(many.data(), 11, &deviation, &spread, "pitch"), std::sqrt(425.0f / 11.0f));
    EXPECT_FLOAT_EQ(deviation, std::sqrt(25.0f / 11.0f));

    // Equal counts: the smaller value is the most frequent one.
    const std::vector<uint16_t> tie = {7, 3, 7, 3, 7, 3};
    param_variance(tie.data(), 6, &deviation, &spread, "y");
    EXPECT_FLOAT_EQ(deviation, std::sqrt(48.0f / 6.0f));

    EXPECT_FLOAT_EQ(param_variance(nullptr, 0, &deviation, &spread, "none"), 100.0f);
    EXPECT_EQ(deviation, 0.0f);
}

} // namespace
