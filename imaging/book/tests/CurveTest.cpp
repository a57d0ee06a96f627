// The page edge curves: the smoothing fit, its bounds, the raised-page test and the model smoothing.
#include "Curve.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "Model.h"
#include "ThrownCode.h"

#include <cmath>

namespace {

using booktest::codeOf;

} // namespace

TEST(CurveTest, FitFollowsASmoothEdgeAndStaysInside) {
    // A left page's top edge dipping towards the spine with a little tracing noise: the fit stays
    // within a pixel of the true edge.
    const int n = 600;
    std::vector<int> path(n);
    std::vector<double> truth(n), fit(n);
    for (int i = 0; i < n; ++i) {
        const double u = double(i) / (n - 1);
        truth[size_t(i)] = 100 + 30 * std::pow(u, 4);
        path[size_t(i)] = int(std::lround(truth[size_t(i)] + ((i * 7) % 5 - 2) * 0.6));
    }
    dewarp::PolyFitting(n, path.data(), fit.data(), 1000, true, false, 0, nullptr, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(fit[size_t(i)], truth[size_t(i)], 1.0) << i;

    // A flat path comes back as it is; fitted values are kept inside 0..height-2.
    std::vector<int> flat(50, 17);
    dewarp::PolyFitting(50, flat.data(), fit.data(), 1000, false, false, 0, nullptr, 0);
    EXPECT_EQ(fit[0], 17);
    EXPECT_EQ(fit[49], 17);
    std::vector<int> edge(40);
    for (int i = 0; i < 40; ++i)
        edge[size_t(i)] = i < 20 ? 0 : 99;
    dewarp::PolyFitting(40, edge.data(), fit.data(), 100, false, false, 0, nullptr, 1);
    for (int i = 0; i < 40; ++i) {
        EXPECT_GE(fit[size_t(i)], 0) << i;
        EXPECT_LE(fit[size_t(i)], 98) << i;
    }
    // The curve checks: the last row is inside for the final check only.
    const double touching[2] = {5, 99};
    EXPECT_TRUE(dewarp::CheckCurveV2(100, 2, touching));
    EXPECT_FALSE(dewarp::CheckCurve(100, 2, touching));
}

TEST(CurveTest, RaisedPages) {
    // 999 samples are never judged raised; a bulge over the chord larger than n * ratio is.
    std::vector<int> bulge(1200);
    for (int i = 0; i < 1200; ++i)
        bulge[size_t(i)] = 500 + int(200 * std::sin(M_PI * i / 1199.0));
    EXPECT_FALSE(dewarp::PageIsRaised(999, bulge.data(), 0.14));
    EXPECT_TRUE(dewarp::PageIsRaised(1200, bulge.data(), 0.14));
    EXPECT_FALSE(dewarp::PageIsRaised(1200, bulge.data(), 0.2));
}

TEST(CurveTest, ModelSmoothingRefitsAndSetsThePoints) {
    booktest::ModelBox box(400);
    booktest::straightModel(box, 400, 300, 20);
    tagBOOK_MODEL& m = *box.model;
    m.pCurveY[0][m.iCurveLen[0] - 1] = 30; // a jag at the spine end
    dewarp::model_smooth(&m, nullptr, 400, 300);
    EXPECT_EQ(m.iPointX[0], 20);
    EXPECT_EQ(m.iPointX[1], 200);
    EXPECT_EQ(m.iPointX[5], 379);
    EXPECT_EQ(m.iPointY[3], 279);
    EXPECT_NEAR(m.pCurveY[1][50], 20, 0.5);
    // A curve outside the image is the engine's detection failure.
    m.pCurveY[2][3] = 299;
    EXPECT_EQ(codeOf([&] { dewarp::model_smooth(&m, nullptr, 400, 300); }), dewarp::kDetectionFailed);
}

namespace {

// A cost picture with a cheap edge along `row` over a plain background, and a white photograph.
struct EdgePicture {
    int w = 300, h = 400;
    std::vector<unsigned char> cost, photo;
    explicit EdgePicture(int row) : cost(size_t(300) * 400, 200), photo(size_t(300) * 400 * 3, 255) {
        for (int x = 0; x < w; ++x)
            cost[size_t(row) * w + x] = 0;
    }
};

int largestStep(const std::vector<int>& path, size_t from, size_t to) {
    int m = 0;
    for (size_t i = from + 1; i < to; ++i)
        m = std::max(m, std::abs(path[i] - path[i - 1]));
    return m;
}

} // namespace

TEST(CurveTest, TracedEdgesFollowTheCheapRowAndTheUsersPoints) {
    EdgePicture pic(80);
    const int ends[4] = {10, 209, 80, 80};
    std::vector<int> path(200), matched(4);
    int nMatched = -1;
    EXPECT_TRUE(dewarp::DynamicPath(pic.w, pic.h, pic.photo.data(), pic.cost.data(), true, false, ends, 0,
                                    nullptr, 1, matched.data(), &nMatched, path.data(), false));
    EXPECT_EQ(nMatched, 0);
    EXPECT_EQ(std::count(path.begin(), path.end(), 80), 200);

    // A user point six rows off the edge is passed, and its column reported.
    const int extra[2] = {110, 86};
    EXPECT_TRUE(dewarp::DynamicPath(pic.w, pic.h, pic.photo.data(), pic.cost.data(), true, false, ends, 1,
                                    extra, 1, matched.data(), &nMatched, path.data(), false));
    EXPECT_EQ(path[100], 86);
    ASSERT_EQ(nMatched, 1);
    EXPECT_EQ(matched[0], 100);
}

TEST(CurveTest, JumpsOnlyAtTheSpineOfABottomEdge) {
    EdgePicture pic(80);
    std::vector<int> path(200);
    int nMatched = 0;
    // The left page's spine end eighteen rows above the edge: the bottom edge jumps there at once.
    const int ends[4] = {10, 209, 80, 62};
    EXPECT_TRUE(dewarp::DynamicPath(pic.w, pic.h, pic.photo.data(), pic.cost.data(), true, false, ends, 0,
                                    nullptr, 0, nullptr, &nMatched, path.data(), false));
    EXPECT_EQ(path[198], 80);
    EXPECT_EQ(path[199], 62);
    EXPECT_LE(largestStep(path, 0, 199), 3);
    // A top edge never moves more than three rows per column.
    EXPECT_TRUE(dewarp::DynamicPath(pic.w, pic.h, pic.photo.data(), pic.cost.data(), true, true, ends, 0,
                                    nullptr, 0, nullptr, &nMatched, path.data(), false));
    EXPECT_EQ(path[199], 62);
    EXPECT_LE(largestStep(path, 0, 200), 3);
}
