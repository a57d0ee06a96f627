// Neighbourhood filters and value primitives against direct computations of their defining formulas, on
// regions that lie inside larger buffers (the filters read the margin around the region).
#include "TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using pixeltest::Buffer;

namespace {

// Rounds first and clamps afterwards, so that the final conversion stays in range: 2.5 gives 2,
// 3.5 gives 4 and 255.5 gives 256, then 255. A type other than uint8_t gets the 16-bit limits.
template <typename T> T Saturate(double v) {
    const double r = std::nearbyint(v); // halves to even
    const double lo = std::is_same_v<T, uint8_t> ? 0 : -32768, hi = std::is_same_v<T, uint8_t> ? 255 : 32767;
    return T(std::clamp(r, lo, hi));
}

// One kernel shape for CheckIntFilter: width and height, the anchor column and row counted from
// the kernel's top-left element, and the divisor of the sum.
struct FilterCase {
    int kw, kh, ax, ay, divisor;
};

// dst(x, y) = sum K(i, j) src(x + ax - i, y + ay - j) / divisor: the kernel is applied turned.
template <typename T>
void CheckIntFilter(const FilterCase& c, int channels,
                    IppStatus (*fn)(const T*, int, T*, int, IppiSize, const int32_t*, IppiSize, IppiPoint,
                                    int)) {
    SCOPED_TRACE(testing::Message() << c.kw << "x" << c.kh << " anchor " << c.ax << "," << c.ay << " div "
                                    << c.divisor << " ch " << channels);
    // The 8-bit runs use the full range, so sums are cut at both ends. The 16-bit runs use
    // -300..300 to cover negative input; their sums stay far inside the limits, at most 20 * 300 =
    // 6000 for the 4 x 4 kernel.
    const int lo = std::is_same_v<T, uint8_t> ? 0 : -300, hi = std::is_same_v<T, uint8_t> ? 255 : 300;
    // The margin of 6 must cover the furthest reach of the cases. That is 4 columns to the right,
    // for the anchor column 4 of the 5 x 3 kernel.
    Buffer<T> src(9, 7, 6, channels, 3, lo, hi), dst(9, 7, 0, channels, 4);
    std::vector<int32_t> kernel(size_t(c.kw) * c.kh);
    // The weights repeat -2, 0, 2, -1, 1. They are not symmetric, so a kernel applied without
    // turning it would give different sums.
    for (size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = int32_t(i * 7 % 5) - 2;
    ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), {9, 7}, kernel.data(), {c.kw, c.kh},
                 {c.ax, c.ay}, c.divisor),
              0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                double sum = 0;
                for (int j = 0; j < c.kh; ++j)
                    for (int i = 0; i < c.kw; ++i)
                        sum += kernel[size_t(j) * c.kw + i] * double(src.at(x + c.ax - i, y + c.ay - j, ch));
                // Compared exactly, ties included. The cases with divisor 2 produce halves, and a
                // sum of 5 must give 2, not 3.
                ASSERT_EQ(dst.at(x, y, ch), Saturate<T>(sum / c.divisor)) << "at " << x << "," << y;
            }
}

TEST(PixelFilters, IntegerKernelIsAppliedTurnedAboutTheAnchor) {
    // Only the top-left element set: dst(x, y) = src(x + 1, y + 1).
    Buffer<uint8_t> src(6, 5, 2), dst(6, 5, 0);
    // With the anchor at (1, 1), element (0, 0) reads column x + 1 - 0 and row y + 1 - 0, the
    // lower right neighbour.
    const int32_t kernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(IPPShare_ippiFilter_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {6, 5}, kernel, {3, 3},
                                         {1, 1}, 1),
              0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(dst.at(x, y), src.at(x + 1, y + 1));

    // Covers even sizes, an anchor in a corner column and a single element. The 1 x 1 kernel holds
    // just the weight -2, so its 8-bit results are all cut to 0 while the 16-bit ones keep their
    // sign.
    const FilterCase cases[] = {
        {3, 3, 1, 1, 1}, {4, 4, 1, 2, 1}, {5, 3, 4, 0, 1}, {2, 2, 0, 1, 2}, {3, 5, 2, 2, 2}, {1, 1, 0, 0, 1},
    };
    for (const FilterCase& c : cases) {
        CheckIntFilter<uint8_t>(c, 1, IPPShare_ippiFilter_8u_C1R);
        CheckIntFilter<uint8_t>(c, 3, IPPShare_ippiFilter_8u_C3R);
        CheckIntFilter<int16_t>(c, 1, IPPShare_ippiFilter_16s_C1R);
    }
}

TEST(PixelFilters, FloatKernelAndSharpen) {
    Buffer<uint8_t> src(8, 6, 3, 3, 9), dst(8, 6, 0, 3);
    // Row 0 is 0.25, 0.5, 0.25 and row 1 is -0.5, 1, 0. With the anchor at (2, 1), element (0, 0)
    // reads src(x + 2, y + 1) and element (2, 1) reads the pixel itself.
    const float kernel[6] = {0.25f, 0.5f, 0.25f, -0.5f, 1.0f, 0.0f}; // 3 x 2
    ASSERT_EQ(IPPMini_ippiFilter32f_8u_C3R(src.roi(), src.step(), dst.roi(), dst.step(), {8, 6}, kernel,
                                           {3, 2}, {2, 1}),
              0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 3; ++i)
                        sum += kernel[j * 3 + i] * double(src.at(x + 2 - i, y + 1 - j, ch));
                // One level of tolerance leaves room for a float sum that rounds differently from
                // the double sum here.
                ASSERT_NEAR(dst.at(x, y, ch), Saturate<uint8_t>(sum), 1);
            }

    // Sharpening must leave a flat picture alone, which holds when the kernel's weights sum to
    // one. The margin holds 90 too, so the border pixels see no edge.
    Buffer<uint8_t> flat(5, 5, 1, 1, 1, 90, 90), out(5, 5, 0);
    ASSERT_EQ(IPPShare_ippiFilterSharpen_8u_C1R(flat.roi(), flat.step(), out.roi(), out.step(), {5, 5}), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out.at(x, y), 90);
}

// Each call spoils one argument and keeps the others valid: a zero divisor, a null source, a null
// kernel and an empty width. The -5 is ippStsBadArgErr, the code OSErrToIppStatus gives for
// parameter errors.
TEST(PixelFilters, LinearFilterArgumentErrors) {
    Buffer<uint8_t> src(4, 4, 2), dst(4, 4, 0);
    const int32_t kernel[9] = {};
    EXPECT_EQ(IPPShare_ippiFilter_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, kernel, {3, 3},
                                         {1, 1}, 0),
              -5);
    EXPECT_EQ(IPPShare_ippiFilter_8u_C1R(nullptr, src.step(), dst.roi(), dst.step(), {4, 4}, kernel, {3, 3},
                                         {1, 1}, 1),
              -5);
    EXPECT_EQ(IPPShare_ippiFilter_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, nullptr,
                                         {3, 3}, {1, 1}, 1),
              -5);
    EXPECT_EQ(IPPShare_ippiFilter_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {0, 4}, kernel, {3, 3},
                                         {1, 1}, 1),
              -5);
}

// Returns the value of rank k, counted from 0, so k must be below the size. The vector is taken by
// value because nth_element reorders it.
uint8_t MedianOf(std::vector<uint8_t> v, size_t k) {
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// Unlike the linear filters, the window is not turned: it starts at (x - ax, y - ay). Mask 3 with
// anchor (2, 0) covers columns x - 2..x and rows y..y + 2.
TEST(PixelFilters, SquareMedianTakesTheWindowAtTheAnchor) {
    struct Case {
        int k, ax, ay, channels, w, h;
    };
    // The wide cases span several of the bands of rows the filter works in.
    for (const Case& c :
         {Case{3, 1, 1, 1, 10, 6}, Case{5, 0, 4, 1, 10, 6}, Case{3, 2, 0, 3, 10, 6}, Case{7, 3, 3, 1, 10, 6},
          Case{5, 2, 2, 3, 10, 6}, Case{3, 1, 1, 3, 11000, 40}, Case{5, 1, 3, 1, 33000, 34},
          // 3 x 3 rows of one vector and a part, and rows shorter than a vector
          Case{3, 1, 1, 1, 45, 5}, Case{3, 1, 1, 1, 31, 3}, Case{3, 0, 2, 3, 5, 4}, Case{3, 2, 2, 1, 1, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "mask " << c.k << " anchor " << c.ax << "," << c.ay << " rows " << c.h);
        Buffer<uint8_t> src(c.w, c.h, 7, c.channels, 11), dst(c.w, c.h, 0, c.channels);
        // Each case picks the entry point that matches its channel count; the three-channel form
        // takes the median of each channel separately.
        auto* fn = c.channels == 1 ? IPPShare_ippiFilterMedian_8u_C1R : IPPShare_ippiFilterMedian_8u_C3R;
        ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), {c.w, c.h}, {c.k, c.k}, {c.ax, c.ay}), 0);
        for (int y = 0; y < c.h; ++y) {
            // Rows 30, 31, 32 and 33 surround the seam between the first two bands, where a filter
            // that carries state from row to row could go wrong. The last row closes a partial
            // band.
            const bool nearBandEdge = y % 32 <= 1 || y % 32 >= 30 || y == c.h - 1; // bands of 32 rows here
            // Limits the direct computation for the wide images to the rows near the seams; the
            // narrow ones are checked in full.
            if (c.w > 1000 && !nearBandEdge) continue;
            for (int x = 0; x < c.w; ++x)
                for (int ch = 0; ch < c.channels; ++ch) {
                    // Sized for the largest mask, 7 x 7 = 49. A case with a larger mask needs a
                    // larger array.
                    uint8_t v[49];
                    int n = 0;
                    for (int j = 0; j < c.k; ++j)
                        for (int i = 0; i < c.k; ++i)
                            v[n++] = src.at(x - c.ax + i, y - c.ay + j, ch);
                    std::nth_element(v, v + n / 2, v + n);
                    ASSERT_EQ(dst.at(x, y, ch), v[n / 2]) << x << "," << y;
                }
        }
    }
    Buffer<uint8_t> src(4, 4, 3), dst(4, 4, 0);
    // An even side, a mask that is not square and an empty one are refused by both entry points.
    for (IppiSize mask : {IppiSize{4, 4}, IppiSize{3, 5}, IppiSize{0, 0}}) {
        EXPECT_EQ(IPPShare_ippiFilterMedian_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, mask,
                                                   {1, 1}),
                  -5);
        EXPECT_EQ(IPPMini_ippiFilterMedian_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {4, 4}, mask,
                                                  {1, 1}),
                  -5);
    }
}

TEST(PixelFilters, CrossAndWeightedMedians) {
    // 150 columns: more than one group of the rank network, the last one partial.
    Buffer<uint8_t> src(150, 5, 2, 1, 21), dst(150, 5, 0);
    // Mask code 33 takes the pixel and its four direct neighbours, five values, so the median has
    // index 2.
    ASSERT_EQ(
        IPPShare_ippiFilterMedianCross_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {150, 5}, 33), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(dst.at(x, y), MedianOf({src.at(x, y), src.at(x - 1, y), src.at(x + 1, y),
                                              src.at(x, y - 1), src.at(x, y + 1)},
                                             2));
    // Mask code 55 reaches two pixels along each arm, nine values with the median at index 4. This
    // is what needs the margin of 2 around the source.
    ASSERT_EQ(
        IPPShare_ippiFilterMedianCross_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {150, 5}, 55), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(dst.at(x, y), MedianOf({src.at(x, y), src.at(x - 1, y), src.at(x - 2, y),
                                              src.at(x + 1, y), src.at(x + 2, y), src.at(x, y - 1),
                                              src.at(x, y - 2), src.at(x, y + 1), src.at(x, y + 2)},
                                             4));
    // Of the codes tried here 33 and 55 are accepted, while 13 must be refused.
    EXPECT_EQ(
        IPPShare_ippiFilterMedianCross_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {150, 5}, 13),
        -5);

    for (int weight : {3, 5}) {
        ASSERT_EQ(IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R(src.roi(), src.step(), dst.roi(),
                                                                    dst.step(), {150, 5}, weight),
                  0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 150; ++x) {
                // Eight neighbours plus `weight` copies of the centre give 11 or 13 values. The
                // count is odd for both weights, so there is a single middle value.
                std::vector<uint8_t> v;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        if (i != 0 || j != 0) v.push_back(src.at(x + i, y + j));
                for (int w = 0; w < weight; ++w)
                    v.push_back(src.at(x, y));
                ASSERT_EQ(dst.at(x, y), MedianOf(v, weight == 3 ? 5 : 6)); // 6th of 11, 7th of 13
            }
    }
    // A weight of 4 would make 12 values, which have no single middle, and is refused.
    EXPECT_EQ(IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(),
                                                                {150, 5}, 4),
              -5);
}

// Both entries 0 and 4 score 200. For entry 0 the distances are 10, 10, 20, 20, 20, 30, 50 and 40;
// entry 1 comes next with 210. The output must be entry 0, so a filter that prefers the centre on
// ties would fail.
TEST(PixelFilters, ColourMedianPicksTheLowestScoredColourEarliestOnTies) {
    // Top-left and centre share the lowest sum of L1 distances: the earlier candidate wins.
    const uint8_t px[9][3] = {{20, 30, 10}, {10, 30, 10}, {20, 30, 0}, {30, 30, 20}, {10, 20, 10},
                              {30, 20, 10}, {30, 10, 10}, {0, 0, 10},  {10, 20, 30}};
    Buffer<uint8_t> src(1, 1, 1, 3), dst(1, 1, 0, 3);
    // Index n runs through the window row by row: n % 3 - 1 is the column offset and n / 3 - 1 the
    // row offset. Just entry 4 lies in the 1 x 1 region, the others fill its margin.
    for (int n = 0; n < 9; ++n)
        for (int c = 0; c < 3; ++c)
            src.ref(n % 3 - 1, n / 3 - 1, c) = px[n][c];
    ASSERT_EQ(IPPShare_ippiFilterMedianColor_8u_C3R(src.roi(), src.step(), dst.roi(), dst.step(), {1, 1}, 33),
              0);
    EXPECT_EQ(dst.at(0, 0, 0), 20);
    EXPECT_EQ(dst.at(0, 0, 1), 30);
    EXPECT_EQ(dst.at(0, 0, 2), 10);

    // Any picture: each output is the whole colour of the lowest-scored pixel of its 3 x 3 window.
    Buffer<uint8_t> img(11, 6, 1, 3, 17, 0, 60), out(11, 6, 0, 3);
    ASSERT_EQ(
        IPPShare_ippiFilterMedianColor_8u_C3R(img.roi(), img.step(), out.roi(), out.step(), {11, 6}, 33), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x) {
            // The starting score lies above any real one: with values up to 60 a score is at most
            // 9 * 3 * 60 = 1620.
            int best = 0, bestScore = 1 << 30;
            for (int n = 0; n < 9; ++n) {
                int score = 0;
                for (int o = 0; o < 9; ++o)
                    for (int c = 0; c < 3; ++c)
                        score += std::abs(img.at(x + n % 3 - 1, y + n / 3 - 1, c) -
                                          img.at(x + o % 3 - 1, y + o / 3 - 1, c));
                // The strict comparison keeps the earliest candidate on a tie, matching the rule
                // tested above.
                if (score < bestScore) {
                    bestScore = score;
                    best = n;
                }
            }
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out.at(x, y, c), img.at(x + best % 3 - 1, y + best / 3 - 1, c));
        }
    // Mask code 55, valid for the cross median, is refused for colours.
    EXPECT_EQ(IPPShare_ippiFilterMedianColor_8u_C3R(src.roi(), src.step(), dst.roi(), dst.step(), {1, 1}, 55),
              -5);
    // A step of 2 bytes cannot hold one three-byte pixel.
    EXPECT_EQ(IPPShare_ippiFilterMedianColor_8u_C3R(src.roi(), 2, dst.roi(), 2, {1, 1}, 33), -5);
}

TEST(PixelFilters, MorphologyUsesMaskMembersFromTheAnchor) {
    Buffer<uint8_t> src(8, 6, 4, 1, 31), dst(8, 6, 0);
    const uint8_t full[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The direct minimum over the window centred on (x, y), the expected result of eroding with a
    // full 3 x 3 mask.
    auto minOf3x3 = [&](int x, int y) {
        uint8_t m = 255;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                m = std::min(m, src.at(x + i, y + j));
        return m;
    };
    // Anchor (7, 7) lies outside the 3 x 3 mask and must act like (1, 1), so both rounds expect
    // the same picture.
    for (IppiPoint anchor : {IppiPoint{1, 1}, IppiPoint{7, 7}}) { // outside the mask: the centre
        ASSERT_EQ(IPPShare_ippiErode_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {8, 6}, full,
                                            {3, 3}, anchor),
                  0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.at(x, y), minOf3x3(x, y));
    }

    // An irregular 4 x 3 mask with an off-centre anchor, both operations.
    const uint8_t mask[12] = {0, 1, 0, 3, 1, 0, 0, 1, 0, 9, 1, 0};
    for (bool dilate : {true, false}) {
        auto* fn = dilate ? IPPShare_ippiDilate_8u_C1R : IPPShare_ippiErode_8u_C1R;
        ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), {8, 6}, mask, {4, 3}, {3, 1}), 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Starts from the value that any member can replace: 0 for a maximum, 255 for a
                // minimum.
                int best = dilate ? 0 : 255;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 4; ++i)
                        if (mask[j * 4 + i])
                            best = dilate ? std::max<int>(best, src.at(x - 3 + i, y - 1 + j))
                                          : std::min<int>(best, src.at(x - 3 + i, y - 1 + j));
                ASSERT_EQ(dst.at(x, y), best) << (dilate ? "dilate " : "erode ") << x << "," << y;
            }
    }
    // The last three calls spoil one argument each: no mask, a mask of zero width, and a step of 4
    // bytes for a row of 8.
    EXPECT_EQ(IPPShare_ippiDilate_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {8, 6}, nullptr,
                                         {3, 3}, {1, 1}),
              -5);
    EXPECT_EQ(
        IPPShare_ippiErode_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {8, 6}, full, {0, 3}, {1, 1}),
        -5);
    EXPECT_EQ(IPPShare_ippiErode_8u_C1R(src.roi(), 4, dst.roi(), dst.step(), {8, 6}, full, {3, 3}, {1, 1}),
              -5);
}

TEST(PixelFilters, MinMaxAndBoxOverTheMaskRectangle) {
    Buffer<uint8_t> src(7, 5, 4, 1, 41), dst(7, 5, 0);
    for (bool max : {true, false}) {
        auto* fn = max ? IPPMini_ippiFilterMax_8u_C1R : IPPMini_ippiFilterMin_8u_C1R;
        // A 4 x 3 mask with anchor (1, 2) covers columns x - 1..x + 2 and rows y - 2..y. The
        // uneven reach shows up a swapped or mirrored anchor.
        ASSERT_EQ(fn(src.roi(), src.step(), dst.roi(), dst.step(), {7, 5}, {4, 3}, {1, 2}), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                int best = max ? 0 : 255;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 4; ++i)
                        best = max ? std::max<int>(best, src.at(x - 1 + i, y - 2 + j))
                                   : std::min<int>(best, src.at(x - 1 + i, y - 2 + j));
                ASSERT_EQ(dst.at(x, y), best);
            }
    }
    EXPECT_EQ(
        IPPMini_ippiFilterMin_8u_C1R(src.roi(), src.step(), dst.roi(), dst.step(), {7, 5}, {0, 3}, {0, 0}),
        -5);

    Buffer<uint8_t> img(6, 4, 3, 3, 51);
    // The filter works in place, so the expected sums need the pixels as they were before the
    // call. They also catch a filter that reads its own output.
    const Buffer<uint8_t> orig = img;
    ASSERT_EQ(IPPMini_ippiFilterBox_8u_C3IR(img.roi(), img.step(), {6, 4}, {3, 3}, {1, 1}), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        sum += orig.at(x + i, y + j, c);
                // Nine is odd, so sum / 9 never ends in exactly one half and the nearest integer
                // is unambiguous. The 1e-9 only absorbs floating-point error.
                ASSERT_NEAR(img.at(x, y, c), sum / 9.0, 0.5 + 1e-9);
            }
    EXPECT_EQ(img.at(-1, -1, 0), orig.at(-1, -1, 0)); // the margin is not written
}

TEST(PixelFilters, BilateralKernelRules) {
    // On a flat picture the weighted mean equals the input whatever the weights are, as long as
    // they are normalised.
    Buffer<uint8_t> flat(6, 6, 2, 1, 1, 77, 77), dst(6, 6, 0);
    ASSERT_EQ(OPCV_ippiFilterBilateral_8u_C1R(flat.roi(), flat.step(), dst.roi(), dst.step(), {6, 6}, {5, 5},
                                              400.f, 400.f),
              0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.at(x, y), 77);

    // A step edge survives a small value sigma and is blurred by a large one.
    Buffer<uint8_t> edge(8, 4, 1, 1, 1, 0, 0), out(8, 4, 0);
    // Fills the margin as well, because the 3 x 3 window of a border pixel reaches one pixel
    // outside the region.
    for (int y = -1; y <= 4; ++y)
        for (int x = -1; x <= 8; ++x)
            edge.ref(x, y) = x < 4 ? 20 : 200;
    ASSERT_EQ(OPCV_ippiFilterBilateral_8u_C1R(edge.roi(), edge.step(), out.roi(), out.step(), {8, 4}, {3, 3},
                                              4.f, 4.f),
              0);
    // Columns 3 and 4 are the two sides of the edge. Their difference of 180 is so large against 4
    // that the other side's weight vanishes and both keep their value.
    EXPECT_EQ(out.at(3, 1), 20);
    EXPECT_EQ(out.at(4, 1), 200);
    ASSERT_EQ(OPCV_ippiFilterBilateral_8u_C1R(edge.roi(), edge.step(), out.roi(), out.step(), {8, 4}, {3, 3},
                                              1e6f, 1e6f),
              0);
    // With 1e6 the weights are nearly equal. At column 3 the mean is (6 * 20 + 3 * 200) / 9 = 80
    // over the full window, or 56 over the pixel and its four direct neighbours; both lie well
    // above 40.
    EXPECT_GT(out.at(3, 1), 40);

    // The kernel must be square, odd and positive; each of the four sizes breaks at least one of
    // these rules.
    for (IppiSize k : {IppiSize{3, 5}, IppiSize{4, 4}, IppiSize{0, 0}, IppiSize{-3, -3}})
        EXPECT_EQ(OPCV_ippiFilterBilateral_8u_C1R(edge.roi(), edge.step(), out.roi(), out.step(), {8, 4}, k,
                                                  4.f, 4.f),
                  -5);
    EXPECT_EQ(OPCV_ippiFilterBilateral_8u_C1R(nullptr, edge.step(), out.roi(), out.step(), {8, 4}, {3, 3},
                                              4.f, 4.f),
              -5);
}

TEST(PixelFilters, BitConversionsKeepTheirOffsetsAndThreshold) {
    // Threshold 128: 128 gives 0, 129 gives 1. Bits outside the row keep their values.
    const uint8_t src[10] = {128, 129, 0, 255, 128, 200, 1, 130, 129, 0};
    // Filled with ones, so that a cleared bit outside the ten written ones would show.
    uint8_t dst[3] = {0xFF, 0xFF, 0xFF};
    ASSERT_EQ(IPPShare_ippiReduceBits_8u1u_C1R(src, 10, dst, 3, 3, {10, 1}, 0, 0, 0, 128), 0);
    // Bits 3..12: 0 1 0 1 0 1 0 1 1 0.
    EXPECT_EQ(dst[0], 0xE0 | 0x0A);
    // The first byte keeps its top three bits and takes 01010 below them, which gives 0xEA. The
    // second takes 10110 at the top and keeps its low three bits, which gives 0xB7.
    EXPECT_EQ(dst[1], 0xB0 | 0x07);
    EXPECT_EQ(dst[2], 0xFF);
    // Offset 3 plus 10 pixels is 13 bits, which need two bytes a row, so a step of 1 is refused.
    // An offset of 8 is refused as well.
    EXPECT_EQ(IPPShare_ippiReduceBits_8u1u_C1R(src, 10, dst, 1, 3, {10, 1}, 0, 0, 0, 128), -5);
    EXPECT_EQ(IPPShare_ippiReduceBits_8u1u_C1R(src, 10, dst, 3, 8, {10, 1}, 0, 0, 0, 128), -5);

    // Bit offset 3: the first pixel of each row is the 0x10 bit of the first byte.
    const uint8_t bits[4] = {0x10, 0x80, 0x00, 0x40};
    uint8_t grey[2][6];
    ASSERT_EQ(IPPShare_ippiConvert_1u8u_C1R(bits, 2, 3, &grey[0][0], 6, {6, 2}), 0);
    EXPECT_EQ(std::vector<uint8_t>(grey[0], grey[0] + 6), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(grey[1], grey[1] + 6), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    // A value that is neither 0 nor 255 proves that the next call writes this pixel.
    grey[1][5] = 7;
    const uint8_t bits2[4] = {0x00, 0x00, 0x00, 0x04};
    ASSERT_EQ(IPPShare_ippiConvert_1u8u_C1R(bits2, 2, 3, &grey[0][0], 6, {6, 2}), 0);
    EXPECT_EQ(grey[1][5], 0); // bit 8 of row 2 is 0x80 of its second byte: 0x04 is bit 13
    // Offset 3 plus 6 pixels is 9 bits, one more than a step of 1 holds; the next call tries a
    // negative offset.
    EXPECT_EQ(IPPShare_ippiConvert_1u8u_C1R(bits, 1, 3, &grey[0][0], 6, {6, 2}), -5);
    EXPECT_EQ(IPPShare_ippiConvert_1u8u_C1R(bits, 2, -1, &grey[0][0], 6, {6, 2}), -5);
}

TEST(PixelFilters, ValueOperations) {
    uint8_t img[2][4] = {{0, 9, 10, 200}, {5, 11, 3, 10}};
    // The comparison is strict: 9 becomes 99 while 10 stays. The fourth column lies outside the
    // region of width 3.
    ASSERT_EQ(IPPShare_ippiThreshold_LTVal_8u_C1IR(&img[0][0], 4, {3, 2}, 10, 99), 0);
    EXPECT_EQ(std::vector<uint8_t>(&img[0][0], &img[0][0] + 8),
              (std::vector<uint8_t>{99, 99, 10, 200, 99, 11, 99, 10}));
    int16_t s[3] = {-5, -4, 7};
    // Steps are in bytes for 16-bit images too: three values need 6, so the step of 4 below is
    // refused.
    ASSERT_EQ(IPPShare_ippiThreshold_LTVal_16s_C1IR(s, 6, {3, 1}, -4, 100), 0);
    EXPECT_EQ(std::vector<int16_t>(s, s + 3), (std::vector<int16_t>{100, -4, 7}));
    EXPECT_EQ(IPPShare_ippiThreshold_LTVal_16s_C1IR(s, 4, {3, 1}, -4, 100), -5);

    uint8_t set[2][5] = {};
    // The region covers 3 of 5 columns, and the two padding bytes of each row must stay 0.
    ASSERT_EQ(IPPShare_ippiSet_8u_C1R(42, &set[0][0], 5, {3, 2}), 0);
    EXPECT_EQ(std::vector<uint8_t>(&set[0][0], &set[0][0] + 10),
              (std::vector<uint8_t>{42, 42, 42, 0, 0, 42, 42, 42, 0, 0}));
    EXPECT_EQ(IPPShare_ippiSet_8u_C1R(42, &set[0][0], 5, {3, 0}), -5);
    EXPECT_EQ(IPPShare_ippiSet_8u_C1R(42, &set[0][0], 2, {3, 1}), -5);

    const uint8_t bytes[3] = {0, 128, 255};
    int16_t wide[3];
    ASSERT_EQ(IPPShare_ippiConvert_8u16s_C1R(bytes, 3, wide, 6, {3, 1}), 0);
    EXPECT_EQ(std::vector<int16_t>(wide, wide + 3), (std::vector<int16_t>{0, 128, 255}));

    int step = 0;
    // 33 values of 2 bytes make 66 bytes a row, and the returned step is 128, the next multiple of
    // 64. The 22 three-byte pixels below also make 66 and must give the same step.
    int16_t* p16 = IPPShare_ippiMalloc_16s_C1(33, 2, &step);
    ASSERT_NE(p16, nullptr);
    EXPECT_EQ(step, 128);
    IPPShare_ippiFree(p16);
    uint8_t* p8 = IPPMini_ippiMalloc_8u_C3(22, 2, &step);
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(step, 128);
    IPPMini_ippiFree(p8);
    // A zero width, and a missing place for the step, both give a null block.
    EXPECT_EQ(IPPShare_ippiMalloc_16s_C1(0, 2, &step), nullptr);
    EXPECT_EQ(IPPMini_ippiMalloc_8u_C3(2, 2, nullptr), nullptr);
    EXPECT_EQ(IPPShare_ippStaticInit(), 0);
    EXPECT_EQ(IPPMini_ippStaticInit(), 0);
    EXPECT_EQ(IppInit(), 0);
}

TEST(PixelFilters, YuvConversionAndPlaneCopies) {
    Buffer<uint8_t> rgb(5, 3, 0, 3, 61), yuv(5, 3, 0, 3), back(5, 3, 0, 3);
    ASSERT_EQ(IPPShare_ippiRGBToYUV_8u_C3R(rgb.roi(), rgb.step(), yuv.roi(), yuv.step(), {5, 3}), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const double r = rgb.at(x, y, 0), g = rgb.at(x, y, 1), b = rgb.at(x, y, 2);
            const double yy = 0.299 * r + 0.587 * g + 0.114 * b;
            EXPECT_NEAR(yuv.at(x, y, 0), yy, 1.0);
            // Both colour differences are centred on 128 and cut to the byte range. Pure red shows
            // the need: its luma is 76.2, and 0.877 * (255 - 76.2) + 128 is about 285, stored as
            // 255.
            EXPECT_NEAR(yuv.at(x, y, 1), std::clamp(0.492 * (b - yy) + 128, 0.0, 255.0), 1.5);
            EXPECT_NEAR(yuv.at(x, y, 2), std::clamp(0.877 * (r - yy) + 128, 0.0, 255.0), 1.5);
        }
    // `back` is not compared with `rgb`, since rounding and clamping lose information; it serves
    // as the reference for the planar conversion below.
    ASSERT_EQ(IPPShare_ippiYUVToRGB_8u_C3R(yuv.roi(), yuv.step(), back.roi(), back.step(), {5, 3}), 0);

    // The planar forms give the same values as the interleaved ones.
    std::vector<uint8_t> planes(3 * 8 * 3);
    uint8_t* p[3] = {planes.data(), planes.data() + 24, planes.data() + 48};
    ASSERT_EQ(IPPMini_ippiRGBToYUV_8u_C3P3R(rgb.roi(), rgb.step(), p, 8, {5, 3}), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c][y * 8 + x], yuv.at(x, y, c));
    Buffer<uint8_t> back2(5, 3, 0, 3);
    ASSERT_EQ(IPPMini_ippiYUVToRGB_8u_P3C3R(p, 8, back2.roi(), back2.step(), {5, 3}), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(back2.at(x, y, c), back.at(x, y, c));

    Buffer<uint8_t> copy(5, 3, 0, 3);
    // Reuses the planes and overwrites the YUV values, so this must come after the comparisons
    // that need them.
    ASSERT_EQ(IPPMini_ippiCopy_8u_C3P3R(rgb.roi(), rgb.step(), p, 8, {5, 3}), 0);
    // Row 1, column 1 of the third plane must hold the third channel of the same pixel.
    EXPECT_EQ(p[2][8 + 1], rgb.at(1, 1, 2));
    ASSERT_EQ(IPPMini_ippiCopy_8u_P3C3R(p, 8, copy.roi(), copy.step(), {5, 3}), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(copy.at(x, y, c), rgb.at(x, y, c));
    // A null table of planes and an empty width are refused.
    EXPECT_EQ(IPPMini_ippiCopy_8u_C3P3R(rgb.roi(), rgb.step(), nullptr, 8, {5, 3}), -5);
    EXPECT_EQ(IPPMini_ippiRGBToYUV_8u_C3P3R(rgb.roi(), rgb.step(), p, 8, {0, 3}), -5);
}

TEST(PixelFilters, ResizeSqrPixelRoundsShiftsAndClampsTheCopy) {
    // 4 x 2 source scaled by 2: an 8 x 4 image; the shift of 2.5 moves it by 3 columns.
    Buffer<uint8_t> src(4, 2, 0, 1, 71);
    std::vector<uint8_t> dst(10 * 5, 1);
    // The horizontal shift of 2.5 counts as 3 and the vertical one of 0.4 as 0. The image then
    // spans columns 3..10, so its last column falls off the 10-wide destination.
    ASSERT_EQ(OPCV_ippiResizeSqrPixel_8u_C1R(src.roi(), {4, 2}, src.step(), {0, 0, 4, 2}, dst.data(), 10,
                                             {0, 0, 10, 5}, 2.0, 2.0, 2.5, 0.4, 2),
              0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst[y * 10 + x], 1) << "left of the shift is untouched";
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(dst[4 * 10 + x], 1) << "below the resized image is untouched";
    std::vector<uint8_t> ref(10 * 5, 1);
    // Gives the same placement by moving the destination rectangle to column 3 with no shift.
    // Comparing whole buffers also covers the cut at the right edge.
    ASSERT_EQ(OPCV_ippiResizeSqrPixel_8u_C1R(src.roi(), {4, 2}, src.step(), {0, 0, 4, 2}, ref.data(), 10,
                                             {3, 0, 7, 5}, 2.0, 2.0, 0.0, 0.0, 2),
              0);
    EXPECT_EQ(dst, ref);
    // Negative shifts cut the resized image's left and top.
    std::vector<uint8_t> cut(10 * 5, 1);
    ASSERT_EQ(OPCV_ippiResizeSqrPixel_8u_C1R(src.roi(), {4, 2}, src.step(), {0, 0, 4, 2}, cut.data(), 10,
                                             {0, 0, 10, 5}, 2.0, 2.0, -2.0, -1.0, 2),
              0);
    // With shifts of -2 and -1 the first output pixel is column 2, row 1 of the resized image.
    // `ref` holds that image 3 columns to the right, hence column 5.
    EXPECT_EQ(cut[0], ref[1 * 10 + 5]);
    // The source region is 4 wide in an image declared 3 wide, so it does not fit.
    EXPECT_EQ(OPCV_ippiResizeSqrPixel_8u_C1R(src.roi(), {3, 2}, src.step(), {0, 0, 4, 2}, dst.data(), 10,
                                             {0, 0, 10, 5}, 2.0, 2.0, 0, 0, 2),
              -5);

    Buffer<uint8_t> colour(6, 4, 0, 3, 81), out(3, 2, 0, 3);
    // The factors of 9 do not agree with 6 x 4 going to 3 x 2, yet the call must succeed; only its
    // status is checked.
    ASSERT_EQ(IPPMini_ippiResize_8u_C3R(colour.roi(), {6, 4}, colour.step(), {0, 0, 6, 4}, out.roi(),
                                        out.step(), {3, 2}, 9.0, 9.0, 1),
              0);
    // A region starting at column 1 with width 6 ends at 7, one past the image, and is refused.
    EXPECT_EQ(IPPMini_ippiResize_8u_C3R(colour.roi(), {6, 4}, colour.step(), {1, 0, 6, 4}, out.roi(),
                                        out.step(), {3, 2}, 0.5, 0.5, 2),
              -5);
}

} // namespace
