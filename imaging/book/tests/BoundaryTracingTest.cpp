// The four boundaries of a generated spread traced coarsely on the working image and again at full
// resolution, on one thread and on four.
#include "BoundaryTracing.h"
#include "BookTestSupport.h"
#include "CornerSearch.h"
#include "DirectionalGradient.h"
#include "Extract.h"
#include "Frame.h"
#include "ThrownCode.h"

#include "qv/pagegen/BookSpread.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A bent spread at 150 dpi as the engine sees it (blue, green, red), reduced to a working size of 1024,
// with its cost image and its corners on the working image.
struct Working {
    qv::pagegen::BookSpread spread;
    std::vector<unsigned char> bgr, small, grey, cost;
    int sw = 0, sh = 0, N = 1024;
    tagPOINT corners[4] = {};
    int background[3] = {};

    Working() {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = 150;
        l.sagMm = 10;
        std::string error;
        auto s = qv::pagegen::renderBookSpread(l, &error);
        EXPECT_TRUE(s) << error;
        if (!s) return;
        spread = *s;
        bgr.resize(spread.rgb.size());
        for (size_t i = 0; i < bgr.size(); i += 3) {
            bgr[i] = spread.rgb[i + 2];
            bgr[i + 1] = spread.rgb[i + 1];
            bgr[i + 2] = spread.rgb[i];
        }
        const int M = std::max(spread.width, spread.height);
        sw = spread.width * N / M;
        sh = spread.height * N / M;
        small.resize(size_t(sw) * sh * 3);
        dewarp::scale_image(bgr.data(), spread.width, spread.height, true, small.data(), sw, sh);
        grey.resize(size_t(sw) * sh);
        dewarp::rgb2gray(small.data(), grey.data(), sw, sh);
        cost.resize(grey.size());
        dewarp::gradient(sw, sh, grey.data(), cost.data(), nullptr, nullptr);
        const int truth[4] = {0, 2, 3, 5};
        for (int i = 0; i < 4; ++i)
            corners[i] = {int64_t(spread.points[size_t(truth[i])][0] * sw / spread.width),
                          int64_t(spread.points[size_t(truth[i])][1] * sw / spread.width)};
        for (int c = 0; c < 3; ++c)
            background[c] = bgr[size_t(c)];
    }
    // The true top (or bottom) edge's row at column x of the full image; NaN outside the edge.
    double trueEdge(bool top, double x) const {
        for (int k : top ? std::array{0, 1} : std::array{2, 3}) {
            const double i = x - spread.curveStart[size_t(k)];
            if (i >= 0 && i < double(spread.curves[size_t(k)].size()))
                return spread.curves[size_t(k)][size_t(i)];
        }
        return std::nan("");
    }
};

} // namespace

TEST(BoundaryTracingTest, CoarseAndFinePathsFollowTheTrueEdgesOnOneThreadAndOnFour) {
    Working w;
    ASSERT_FALSE(w.bgr.empty());
    const double mm = 150 / 25.4;
    const double toFull = double(w.spread.width) / w.sw;
    std::vector<tagPOINT> paths[2];
    int ranges[2][4][2] = {};
    int k = 0;
    for (const char* threads : {"0", "1"}) {
        booktest::SettingsSwap swap({{"globals", {{"ENB_MLT_THR", threads}}}},
                                    std::string("tracing-") + threads);
        paths[k].assign(size_t(8) * size_t(std::max(w.sw, w.sh)), tagPOINT{});
        ASSERT_EQ(dewarp::get_dewarp_lwof(w.small.data(), w.cost.data(), w.sw, w.sh, w.corners,
                                          28 * w.N / 1024, paths[k].data(), ranges[k], w.background, false,
                                          nullptr),
                  dewarp::kDone);
        ++k;
    }
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(ranges[0][j][0], ranges[1][j][0]);
        EXPECT_EQ(ranges[0][j][1], ranges[1][j][1]) << j;
        EXPECT_GT(ranges[0][j][1] - ranges[0][j][0], 100) << j;
    }
    EXPECT_TRUE(std::equal(paths[0].begin(), paths[0].end(), paths[1].begin(),
                           [](const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }));
    // The coarse top and bottom paths lie on the true edges, a few working pixels off at most.
    for (int j = 0; j < 2; ++j) {
        int near = 0, counted = 0;
        for (int i = ranges[0][j][0]; i < ranges[0][j][1]; ++i) {
            const double truth = w.trueEdge(j == 0, double(paths[0][size_t(i)].x) * toFull);
            if (std::isnan(truth)) continue;
            ++counted;
            near += std::fabs(double(paths[0][size_t(i)].y) * toFull - truth) < 3 * mm;
        }
        EXPECT_GT(near, counted * 9 / 10) << (j == 0 ? "top" : "bottom");
    }

    // The top boundary again at full resolution along the page stack's edge (the outer pass), inside its
    // band: within a millimetre of the truth. (The generated pages have no stack below the top page, so the
    // inner pass has no edge of its own to find.)
    const int topStart = ranges[0][0][0], topCount = ranges[0][0][1] - topStart;
    std::vector<tagPOINT> fine(size_t(2) * size_t(w.spread.width));
    int fineCount = 0;
    dewarp::tagRECT patch;
    ASSERT_EQ(dewarp::get_fine_path(w.bgr.data(), w.spread.width, w.spread.height, true, w.N,
                                    paths[0].data() + topStart, topCount, patch, fine.data(), fineCount, 0,
                                    w.background, true, int(fine.size())),
              dewarp::kDone);
    ASSERT_GT(fineCount, w.spread.width / 2);
    EXPECT_LE(patch.left, fine[0].x);
    int near = 0, counted = 0;
    for (int i = 0; i < fineCount; ++i) {
        const double truth = w.trueEdge(true, double(fine[size_t(i)].x));
        if (std::isnan(truth)) continue;
        ++counted;
        near += std::fabs(double(fine[size_t(i)].y) - truth) < 1 * mm;
    }
    EXPECT_GT(near, counted * 9 / 10);
    // No room for the fine path: refused, nothing written past it.
    std::vector<tagPOINT> small(50);
    int none = 0;
    EXPECT_EQ(booktest::codeOf([&] {
                  dewarp::get_fine_path(w.bgr.data(), w.spread.width, w.spread.height, true, w.N,
                                        paths[0].data() + topStart, topCount, patch, small.data(), none, 0,
                                        w.background, false, int(small.size()));
              }),
              dewarp::kParameterError);
}

TEST(BoundaryTracingTest, TheTwoStagesGiveTheTrueModelAlongTheStacksEdge) {
    Working w;
    ASSERT_FALSE(w.bgr.empty());
    const double mm = 150 / 25.4;
    const int truth[4] = {0, 2, 3, 5};
    tagPOINT corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {int64_t(w.spread.points[size_t(truth[i])][0]),
                      int64_t(w.spread.points[size_t(truth[i])][1])};
    // The coarse stage on the image reduced to the working size; its paths on the working image.
    std::vector<tagPOINT> buffer(size_t(8) * size_t(w.N));
    tagPOINT* coarse = buffer.data();
    int ranges[4][2] = {};
    ASSERT_EQ(dewarp::get_coarse_model(w.bgr.data(), w.spread.width, w.spread.height, true, corners,
                                       w.background, w.N, 28, coarse, ranges),
              dewarp::kDone);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(ranges[j][0], 2 * w.N * j);
        EXPECT_GT(ranges[j][1], ranges[j][0] + 100) << j;
        for (int i = ranges[j][0]; i < ranges[j][1]; ++i)
            ASSERT_TRUE(coarse[i].x >= 0 && coarse[i].x < w.sw && coarse[i].y >= 0 && coarse[i].y < w.sh)
                << j;
    }
    tagPOINT* none = nullptr;
    EXPECT_EQ(booktest::codeOf([&] {
                  dewarp::get_coarse_model(w.bgr.data(), w.spread.width, w.spread.height, true, corners,
                                           w.background, w.N, 28, none, ranges);
              }),
              dewarp::kMemoryExhausted);

    // The fine stage with the inner pass switched off: the outer boundary's model, on one thread and on
    // four alike, its six points within 3 mm of the truth; the inner verdict stays the caller's.
    booktest::ModelBox boxes[2] = {booktest::ModelBox(w.spread.width), booktest::ModelBox(w.spread.width)};
    int k = 0;
    for (const char* threads : {"0", "1"}) {
        booktest::SettingsSwap swap({{"globals", {{"ENB_MLT_THR", threads}, {"INBB_REJ_THRESH", "0"}}}},
                                    std::string("fine-model-") + threads);
        tagBOK_CRR_PRM prm{};
        prm.bInnerBoundaryOk = true;
        ASSERT_EQ(dewarp::get_fine_model(w.bgr.data(), w.spread.width, w.spread.height, true, w.N, corners,
                                         coarse, ranges, w.background, boxes[k].model.get(), &prm),
                  dewarp::kDone);
        EXPECT_TRUE(prm.bInnerBoundaryOk);
        ++k;
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes[0].model->iPointX[i], boxes[1].model->iPointX[i]) << i;
        EXPECT_EQ(boxes[0].model->iPointY[i], boxes[1].model->iPointY[i]) << i;
        EXPECT_NEAR(boxes[0].model->iPointX[i], w.spread.points[size_t(i)][0], 3 * mm) << i;
        EXPECT_NEAR(boxes[0].model->iPointY[i], w.spread.points[size_t(i)][1], 3 * mm) << i;
    }
    EXPECT_EQ(boxes[0].model->iCurveLen[0], boxes[0].model->iPointX[1] - boxes[0].model->iPointX[0] + 1);
}

TEST(BoundaryTracingTest, CornerMeasures) {
    // Distances from the side lines through the reference corners (left x = 10, right x = 110 + y / 10).
    const tagPOINT reference[4] = {{10, 0}, {110, 0}, {10, 100}, {120, 100}};
    const tagPOINT points[4] = {{13, 50}, {115, 50}, {10, 80}, {118, 80}};
    double d[4];
    ASSERT_EQ(dewarp::EvalCorner(points, reference, d), 0);
    EXPECT_DOUBLE_EQ(d[0], 3);
    EXPECT_NEAR(d[1], 0, 1e-9);
    EXPECT_DOUBLE_EQ(d[2], 0);
    EXPECT_NEAR(d[3], 0, 1e-9);
    // Six values that map column by column with one scale and offset, and ones that do not.
    struct Case {
        int32_t a[6], b[6];
        bool same;
    } cases[] = {
        {{17, 27, 37, 117, 127, 137}, {5, 10, 15, 55, 60, 65}, true},
        {{17, 27, 37, 117, 147, 137}, {5, 10, 15, 55, 60, 65}, false}, // the middle column's scale differs
        {{17, 47, 37, 117, 147, 137}, {5, 10, 15, 55, 60, 65}, false}, // one scale, the middle offset apart
    };
    for (const Case& c : cases)
        EXPECT_EQ(dewarp::check_6_points(c.a, c.b, 0.05, 0.05), c.same) << c.a[1] << " " << c.a[4];
}

TEST(BoundaryTracingTest, TheInnerTopPathWithAndWithoutItsEndsTracedAgain) {
    Working w;
    ASSERT_FALSE(w.bgr.empty());
    std::vector<tagPOINT> coarse(size_t(8) * size_t(std::max(w.sw, w.sh)));
    int ranges[4][2] = {};
    ASSERT_EQ(dewarp::get_dewarp_lwof(w.small.data(), w.cost.data(), w.sw, w.sh, w.corners, 28, coarse.data(),
                                      ranges, w.background, false, nullptr),
              dewarp::kDone);
    for (const char* iterations : {"0", "3"}) {
        booktest::SettingsSwap swap({{"globals", {{"FIN_REF_BND_MAX_ITERATION", iterations}}}},
                                    std::string("repair-") + iterations);
        std::vector<tagPOINT> fine(size_t(2) * size_t(w.spread.width));
        int count = 0;
        dewarp::tagRECT patch;
        ASSERT_EQ(dewarp::get_fine_path(w.bgr.data(), w.spread.width, w.spread.height, true, w.N,
                                        coarse.data(), ranges[0][1], patch, fine.data(), count, 0,
                                        w.background, false, int(fine.size())),
                  dewarp::kDone)
            << iterations;
        ASSERT_GT(count, w.spread.width / 2) << iterations;
        ASSERT_LE(count, int(fine.size()));
        // Left to right inside the searched rectangle.
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(fine[size_t(i)].x >= patch.left && fine[size_t(i)].x <= patch.right &&
                        fine[size_t(i)].y >= patch.top && fine[size_t(i)].y <= patch.bottom)
                << iterations << " point " << i;
            if (i > 0) ASSERT_LE(fine[size_t(i - 1)].x, fine[size_t(i)].x) << iterations << " point " << i;
        }
    }
}
