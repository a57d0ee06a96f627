// The repair of a traced boundary that jumped onto another edge, the robust line under it, the peak
// filter, and the near-vertical side line with its corners.
#include "BoundaryRefine.h"
#include "Frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A top path of 1000 points, one per column, at row 100; the first `detour` points jumped to row 160.
std::vector<tagPOINT> topPath(int detour) {
    std::vector<tagPOINT> path;
    for (int x = 0; x < 1000; ++x)
        path.push_back({x, x < detour ? 160 : 100});
    return path;
}

} // namespace

TEST(BoundaryRefineTest, AJumpFarFromTheStartIsErasedFromTheCostAndOthersAreLeft) {
    const int w = 1000, h = 300;
    struct Case {
        const char* what;
        int detour, boundary, result, leftIndex;
        bool erased;
    } cases[] = {
        {"a detour over the first 300 points", 300, 0, dewarp::kDone, 328, true},
        {"a straight path", 0, 0, dewarp::kBadArgument, -1, false},
        {"a jump within 200 points of the start", 150, 0, dewarp::kBadArgument, -1, false},
        {"a side boundary", 300, 2, dewarp::kDone, -1, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> cost(size_t(w) * h, 90);
        const std::vector<tagPOINT> path = topPath(c.detour);
        int count = int(path.size()), left = -1, right = -1;
        EXPECT_EQ(dewarp::refine_boundary(cost.data(), w, h, 0, nullptr, 0, path.data(), count, c.boundary,
                                          left, right),
                  c.result)
            << c.what;
        EXPECT_EQ(left, c.leftIndex) << c.what;
        EXPECT_EQ(right, -1) << c.what;
        // The detour's stretch is erased seven rows around it; the good path keeps its cost.
        EXPECT_EQ(cost[size_t(160) * w + 200] == 255, c.erased) << c.what;
        EXPECT_EQ(cost[size_t(167) * w + 200] == 255, c.erased) << c.what;
        EXPECT_EQ(int(cost[size_t(168) * w + 200]), 90) << c.what;
        EXPECT_EQ(int(cost[size_t(100) * w + 500]), 90) << c.what;
    }
    // Under three points nothing is done.
    std::vector<unsigned char> cost(size_t(w) * h, 90);
    const std::vector<tagPOINT> two = {{0, 5}, {1, 90}};
    int count = 2, left = -1, right = -1;
    EXPECT_EQ(dewarp::refine_boundary(cost.data(), w, h, 0, nullptr, 0, two.data(), count, 0, left, right),
              dewarp::kDone);
    EXPECT_EQ(left, -1);
}

TEST(BoundaryRefineTest, TheRobustLineIsRepeatableAndNeedsItsInliers) {
    std::vector<tagPOINT> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({i * 3, 2 * i + 7});
    dewarp::tagLine_PRM a, b;
    dewarp::EstimateLine(points.data(), int(points.size()), &a);
    dewarp::EstimateLine(points.data(), int(points.size()), &b);
    EXPECT_NE(a.nLineA | a.nLineB, 0);
    EXPECT_EQ(a.nLineA, b.nLineA);
    EXPECT_EQ(a.nLineC, b.nLineC);
    EXPECT_EQ(a.ptPair1.x, b.ptPair1.x);
    // Every point satisfies the line found.
    for (const tagPOINT& p : points)
        EXPECT_EQ(int64_t(a.nLineA) * p.x + int64_t(a.nLineB) * p.y + a.nLineC, 0);
    EXPECT_EQ(a.ptFit1.x, a.ptPair1.x);
    // 40 points of which only 15 lie on one line: no line; one point: no line.
    std::vector<tagPOINT> scattered;
    for (int i = 0; i < 40; ++i)
        scattered.push_back(i < 15 ? tagPOINT{i, 50} : tagPOINT{(i * 37) % 101, (i * 53) % 97 + 100});
    dewarp::tagLine_PRM none;
    dewarp::EstimateLine(scattered.data(), int(scattered.size()), &none);
    EXPECT_EQ(none.nLineA | none.nLineB | none.nLineC, 0);
    dewarp::EstimateLine(points.data(), 1, &none);
    EXPECT_EQ(none.nLineA | none.nLineB | none.nLineC, 0);

    int peaks[4] = {1, 2, 2, 1};
    dewarp::remove_non_peak<int>(peaks, 4);
    EXPECT_EQ(std::vector<int>(peaks, peaks + 4), (std::vector<int>{0, 2, 2, 0}));
    double x = 0, y = 0;
    dewarp::get_inter_point(0.5, 10, 0, 40, x, y);
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_DOUBLE_EQ(y, 40);
}

TEST(BoundaryRefineTest, TheSideLineAndItsCornersFromTheProjections) {
    // A black side at column 50; corner evidence right of it at rows 30 (upper) and 170 (lower).
    const int w = 100, h = 200;
    std::vector<unsigned char> side(size_t(w) * h, 255), upper(side.size(), 255), lower(side.size(), 255);
    for (int y = 0; y < h; ++y)
        side[size_t(y) * w + 50] = 0;
    for (int x = 51; x <= 60; ++x) {
        upper[size_t(30) * w + x] = 0;
        lower[size_t(170) * w + x] = 0;
    }
    dewarp::dLine line;
    ASSERT_EQ(dewarp::get_ver_line_4dirs(side.data(), nullptr, upper.data(), lower.data(), w, h, 53, 100,
                                         true, &line),
              dewarp::kDone);
    EXPECT_NEAR(line.dX1, 50, 0.5);
    EXPECT_NEAR(line.dX2, 50, 0.5);
    EXPECT_NEAR(line.dY1, 30, 2);
    EXPECT_NEAR(line.dY2, 170, 2);
    // A seed outside the picture, and a picture without a side.
    const std::vector<unsigned char> blank(side.size(), 255);
    for (const auto& [picture, x] :
         {std::pair<const unsigned char*, int>{side.data(), 100}, std::pair{blank.data(), 53}}) {
        try {
            dewarp::get_ver_line_4dirs(picture, nullptr, upper.data(), lower.data(), w, h, x, 100, true,
                                       &line);
            ADD_FAILURE() << x;
        } catch (dewarp::BookException* e) {
            EXPECT_EQ(e->code, dewarp::kDetectionFailed);
            EXPECT_EQ(e->message, "??????????????? ");
            delete e;
        }
    }
}
