// The cost images of the boundary search: the inverted gradient with and without masks, on one thread
// and two, the fine tracing's bottom-boundary treatment, and the outer boundary's edge maps.
#include "DirectionalGradient.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "OuterEdgeMask.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grey picture of `low` with `high` from column (vertical edge) or row (horizontal edge) `at` on.
std::vector<unsigned char> step(int w, int h, bool vertical, int at, int low, int high) {
    std::vector<unsigned char> g(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g[size_t(y) * w + x] = uint8_t((vertical ? x : y) >= at ? high : low);
    return g;
}

} // namespace

TEST(DirectionalGradientTest, EdgeStrengthsOfBothFormsAndBothDirections) {
    const int w = 40, h = 30;
    const std::vector<unsigned char> zeros(size_t(w) * h, 0);
    struct Case {
        const char* what;
        bool vertical, masks;
        int low, high;
        int expected; // next to the edge, in the middle of the picture
    } cases[] = {
        // 154 * 20 >> 5 = 96 across columns, >> 6 = 48 across rows: the y derivative weighs half.
        {"x, no masks", true, false, 20, 40, 255 - 96},
        {"y, no masks", false, false, 20, 40, 255 - 48},
        // A full step: 154 * 255 >> 5 = 1227, beyond the magnitude table.
        {"x, full step", true, false, 0, 255, 0},
        // With masks the signed derivatives combine and the magnitude is divided by 128.
        {"x, masks", true, true, 20, 40, 255 - 3080 / 128},
        {"y, masks", false, true, 20, 40, 255 - 3080 / 128},
        {"flat, no masks", true, false, 90, 90, 255},
        {"flat, masks", true, true, 90, 90, 255},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> g = step(w, h, c.vertical, c.vertical ? 20 : 15, c.low, c.high);
        std::vector<unsigned char> out(g.size(), 7);
        const unsigned char* mask = c.masks ? zeros.data() : nullptr;
        ASSERT_EQ(dewarp::gradient(w, h, g.data(), out.data(), mask, mask), dewarp::kDone) << c.what;
        EXPECT_EQ(int(out[size_t(15 * w + 20)]), c.expected) << c.what;
        // Far from the edge nothing.
        EXPECT_EQ(int(out[size_t(5 * w + 5)]), 255) << c.what;
    }
}

TEST(DirectionalGradientTest, PicturesUnderThreePixelsAreRefused) {
    std::vector<unsigned char> g(40, 9), out(40, 7);
    EXPECT_EQ(booktest::codeOf([&] { dewarp::gradient(2, 20, g.data(), out.data(), nullptr, nullptr); }),
              dewarp::kParameterError);
    EXPECT_EQ(booktest::codeOf(
                  [&] { dewarp::mask_gradient_dir(20, 2, g.data(), out.data(), nullptr, nullptr, 0, 0, 0); }),
              dewarp::kParameterError);
    EXPECT_EQ(out, std::vector<unsigned char>(40, 7));
}

TEST(DirectionalGradientTest, OneThreadAndTwoGiveTheSameImageAlsoOnNarrowPictures) {
    for (const auto& [w, h] : {std::pair{64, 48}, std::pair{5, 40}, std::pair{40, 3}}) {
        const std::vector<unsigned char> g = booktest::noise(size_t(w) * h, unsigned(w * 7 + h));
        std::vector<unsigned char> results[2];
        int k = 0;
        for (const char* threads : {"0", "1"}) {
            booktest::SettingsSwap swap({{"globals", {{"ENB_MLT_THR", threads}}}},
                                        std::string("gradient-") + threads);
            results[k].assign(g.size(), 0);
            ASSERT_EQ(dewarp::gradient(w, h, g.data(), results[k].data(), nullptr, nullptr), dewarp::kDone);
            ++k;
        }
        EXPECT_EQ(results[0], results[1]) << w << "x" << h;
    }
}

TEST(DirectionalGradientTest, TheBottomBoundaryPrefersTheUpperOfTwoEdgesNearItsEnds) {
    // The page's bottom edge at row 40 and the stack's edge 15 rows below it, across the whole width.
    const int w = 200, h = 100;
    std::vector<unsigned char> g(size_t(w) * h, 200);
    for (int y = 40; y < 55; ++y)
        std::fill_n(&g[size_t(y) * w], w, 120);
    for (int y = 55; y < h; ++y)
        std::fill_n(&g[size_t(y) * w], w, 30);
    const std::vector<unsigned char> zeros(g.size(), 0);
    std::vector<unsigned char> out(g.size(), 0);
    ASSERT_EQ(dewarp::mask_gradient_dir(w, h, g.data(), out.data(), zeros.data(), zeros.data(), 1, 0, 500),
              dewarp::kDone);
    const auto cost = [&](int x, int y) { return int(out[size_t(y) * w + x]); };
    // Near the ends (the outer quarter) the upper edge is strengthened and the lower one suppressed; in
    // the middle both keep their plain cost.
    EXPECT_LT(cost(20, 40), 64);
    EXPECT_GE(cost(20, 55), 128);
    EXPECT_LT(cost(100, 55), 128);
    EXPECT_LT(cost(100, 55), cost(20, 55));
    // The top boundary counts only the edges across its columns in its middle part: a vertical edge there
    // costs nothing, one near an end does.
    std::vector<unsigned char> columns(g.size(), 150);
    for (int y = 0; y < h; ++y) {
        std::fill_n(&columns[size_t(y) * w], 10, 50);
        std::fill_n(&columns[size_t(y) * w + 100], w - 100, 50);
    }
    std::vector<unsigned char> top(g.size(), 0);
    ASSERT_EQ(
        dewarp::mask_gradient_dir(w, h, columns.data(), top.data(), zeros.data(), zeros.data(), 0, 0, 500),
        dewarp::kDone);
    EXPECT_LT(int(top[size_t(50) * w + 10]), 128);
    EXPECT_EQ(int(top[size_t(50) * w + 100]), 255);
    // The side boundaries' cost is the masked gradient itself.
    std::vector<unsigned char> side(g.size()), plain(g.size());
    dewarp::mask_gradient_dir(w, h, g.data(), side.data(), zeros.data(), zeros.data(), 2, 0, 0);
    dewarp::gradient(w, h, g.data(), plain.data(), zeros.data(), zeros.data());
    EXPECT_EQ(side, plain);
}

TEST(DirectionalGradientTest, OuterEdgeMapsOfAPageOnTheMat) {
    // A bright page on a dark mat from column 30 and row 25 on: the top map marks the page's top edge,
    // the top boundary's cost adds its side edges, and a side boundary's cost is its plain map.
    const int w = 120, h = 90;
    std::vector<unsigned char> bgr(size_t(w) * h * 3, 20);
    for (int y = 25; y < h; ++y)
        for (int x = 30; x < 100; ++x)
            std::fill_n(&bgr[(size_t(y) * w + x) * 3], 3, 230);
    const int background[3] = {20, 20, 20};
    const std::vector<unsigned char> zeros(size_t(w) * h, 0);
    std::vector<unsigned char> topMap(size_t(w) * h), topCost(size_t(w) * h), leftMap(size_t(w) * h),
        leftCost(size_t(w) * h);
    dewarp::get_directional_edge2(bgr.data(), w, h, zeros.data(), background, topMap.data(), 0);
    dewarp::get_outer_gradient(bgr.data(), w, h, 0, 0, zeros.data(), topCost.data(), 0, background);
    dewarp::get_directional_edge2(bgr.data(), w, h, zeros.data(), background, leftMap.data(), 2);
    dewarp::get_outer_gradient(bgr.data(), w, h, 0, 0, zeros.data(), leftCost.data(), 2, background);
    EXPECT_EQ(leftCost, leftMap);
    const auto edgeRows = [&](const std::vector<unsigned char>& m, int x) {
        std::vector<int> rows;
        for (int y = 0; y < h; ++y)
            if (m[size_t(y) * w + x] == 0) rows.push_back(y);
        return rows;
    };
    const std::vector<int> rows = edgeRows(topMap, 60);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), 25, 13) << "the page's top edge";
    EXPECT_TRUE(edgeRows(topMap, 10).empty()) << "the mat alone has no edge";
    int sideEdges = 0, topSideEdges = 0;
    for (int y = 40; y < h; ++y) {
        sideEdges += topCost[size_t(y) * w + 30] == 0 || topCost[size_t(y) * w + 29] == 0 ||
                     topCost[size_t(y) * w + 31] == 0;
        topSideEdges += topMap[size_t(y) * w + 30] == 0;
    }
    EXPECT_GT(sideEdges, 10) << "the side edge joins the top boundary's cost";
    EXPECT_EQ(topSideEdges, 0);
}
