// The model from traced boundaries: curves of horizontal paths, corners where paths meet, the six-point
// model, the fallback from the coarse paths, and the routines that tidy a path.
#include "ModelBuild.h"
#include "BookTestSupport.h"
#include "BoundaryRefine.h"
#include "Curve.h"
#include "Frame.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using booktest::codeOf;

// The message of the engine exception `f` throws, or "" when it returns.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (dewarp::BookException* e) {
        const std::string message = e->message;
        delete e;
        return message;
    }
    return {};
}

std::vector<tagPOINT> horizontal(int x0, int x1, int y) {
    std::vector<tagPOINT> path;
    for (int x = x0; x <= x1; ++x)
        path.push_back({x, y});
    return path;
}

std::vector<tagPOINT> vertical(int x, int y0, int y1) {
    std::vector<tagPOINT> path;
    for (int y = y0; y <= y1; ++y)
        path.push_back({x, y});
    return path;
}

} // namespace

TEST(ModelBuildTest, HorizontalCurveKeepsTheInnermostPointOfEachColumn) {
    // Two points in column 12 (the inner one is kept), column 14 never visited.
    const std::vector<tagPOINT> path = {{10, 50}, {11, 51}, {12, 52}, {12, 55}, {13, 53}, {15, 54}, {16, 50}};
    const int range[2] = {0, int(path.size())};
    std::vector<double> top(7), bottom(7);
    ASSERT_EQ(dewarp::get_hor_curve(path.data(), range, {10, 40}, {16, 41}, top.data(), true), dewarp::kDone);
    EXPECT_EQ(top, (std::vector<double>{40, 51, 55, 53, -1.0, 54, 41}));
    ASSERT_EQ(dewarp::get_hor_curve(path.data(), range, {10, 40}, {16, 41}, bottom.data(), false),
              dewarp::kDone);
    EXPECT_EQ(bottom, (std::vector<double>{40, 51, 52, 53, 4294967295.0, 54, 41}));
    // A corner left of the image, or a path that ends before the left corner.
    EXPECT_EQ(dewarp::get_hor_curve(path.data(), range, {-1, 40}, {16, 41}, top.data(), true),
              dewarp::kBadArgument);
    EXPECT_EQ(dewarp::get_hor_curve(path.data(), range, {17, 40}, {20, 41}, top.data(), true),
              dewarp::kBadArgument);
}

TEST(ModelBuildTest, CornersWhereAHorizontalAndAVerticalPathMeet) {
    // The top edge at y 100 from x 100, the left edge at x 100 from y 100: a top-left corner at (100, 100),
    // also when each path overshoots the other by a few pixels.
    const std::vector<tagPOINT> top = horizontal(96, 600, 100), left = vertical(100, 96, 700);
    const dewarp::tagRECT topRect{90, 80, 610, 120}, leftRect{80, 90, 120, 710};
    tagPOINT corner{};
    ASSERT_EQ(dewarp::get_intersect(top.data(), int(top.size()), topRect, left.data(), int(left.size()),
                                    leftRect, corner, true, true, false),
              dewarp::kDone);
    EXPECT_EQ(corner.x, 100);
    EXPECT_EQ(corner.y, 100);
    // The top-right corner of the same edge against a right edge at x 600.
    const std::vector<tagPOINT> right = vertical(600, 96, 700);
    const dewarp::tagRECT rightRect{580, 90, 620, 710};
    ASSERT_EQ(dewarp::get_intersect(top.data(), int(top.size()), topRect, right.data(), int(right.size()),
                                    rightRect, corner, false, true, false),
              dewarp::kDone);
    EXPECT_EQ(corner.x, 600);
    EXPECT_EQ(corner.y, 100);

    // Rectangles apart, and rectangles that overlap where no pair of points comes within 8 pixels.
    const dewarp::tagRECT farRect{700, 90, 720, 710};
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_intersect(top.data(), int(top.size()), topRect, left.data(), int(left.size()),
                                        farRect, corner, true, true, false);
              }),
              dewarp::kDetectionFailed);
    EXPECT_EQ(messageOf([&] {
                  dewarp::get_intersect(top.data(), int(top.size()), topRect, left.data(), int(left.size()),
                                        farRect, corner, true, true, false);
              }),
              "???????????");
    const std::vector<tagPOINT> lower = vertical(100, 115, 700);
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_intersect(top.data(), int(top.size()), topRect, lower.data(), int(lower.size()),
                                        leftRect, corner, true, true, false);
              }),
              dewarp::kBadArgument);
}

TEST(ModelBuildTest, MeetingPointOfTwoStretchesOfOnePath) {
    // Stretch a runs along y 10 up to x 50, stretch b down x 49 from two pixels below it: the middle of
    // their closest pair. Apart: -8192, returned.
    std::vector<tagPOINT> points = horizontal(10, 50, 10);
    const int a[2] = {0, int(points.size())};
    for (const tagPOINT& p : vertical(49, 12, 60))
        points.push_back(p);
    const int b[2] = {a[1], int(points.size())};
    tagPOINT met{};
    ASSERT_EQ(dewarp::get_intersect(points.data(), a, b, met), dewarp::kDone);
    EXPECT_EQ(met.x, 49);
    EXPECT_EQ(met.y, 11);
    std::vector<tagPOINT> apart = horizontal(10, 50, 10);
    for (const tagPOINT& p : vertical(70, 30, 60))
        apart.push_back(p);
    const int farB[2] = {a[1], int(apart.size())};
    EXPECT_EQ(dewarp::get_intersect(apart.data(), a, farB, met), dewarp::kDetectionFailed);
}

TEST(ModelBuildTest, SixPointModelSharesTheSpineSampleAndRefusesOversizedCurves) {
    booktest::ModelBox box(7000);
    std::vector<double> top(401), bottom(401);
    for (int i = 0; i <= 400; ++i) {
        top[size_t(i)] = 20 + i % 7;
        bottom[size_t(i)] = 280 - i % 5;
    }
    const tagPOINT six[6] = {{100, 20}, {300, 25}, {500, 21}, {100, 280}, {310, 279}, {500, 279}};
    ASSERT_EQ(dewarp::BBFromBound(six, top.data(), bottom.data(), box.model.get()), dewarp::kDone);
    const tagBOOK_MODEL& m = *box.model;
    EXPECT_EQ(m.iCurveLen[0], 201);
    EXPECT_EQ(m.iCurveLen[1], 201);
    EXPECT_EQ(m.iCurveLen[2], 211);
    EXPECT_EQ(m.iCurveLen[3], 191);
    EXPECT_EQ(m.pCurveX[1][0], 300);
    EXPECT_EQ(m.pCurveY[1][0], m.pCurveY[0][200]) << "the curves meet at the spine";
    EXPECT_EQ(m.pCurveY[3][0], bottom[210]);
    EXPECT_EQ(m.pCurveX[3][190], 500);
    EXPECT_EQ(codeOf([&] { dewarp::BBFromBound(six, nullptr, bottom.data(), box.model.get()); }),
              dewarp::kDetectionFailed);
    // A model wider than the model's arrays hold.
    const tagPOINT wide[6] = {{0, 20}, {100, 20}, {6100, 20}, {0, 280}, {100, 280}, {6100, 280}};
    std::vector<double> long_(6200, 50);
    EXPECT_EQ(codeOf([&] { dewarp::BBFromBound(wide, long_.data(), long_.data(), box.model.get()); }),
              dewarp::kParameterError);
}

TEST(ModelBuildTest, SmoothingJudgesAllCurvesFirstAndKeepsTheSpinePoints) {
    booktest::ModelBox box(400);
    booktest::straightModel(box, 400, 300, 20);
    tagBOOK_MODEL& m = *box.model;
    m.iPointY[1] = 17;
    m.pCurveY[3][5] = 298; // height - 2 passes
    ASSERT_EQ(dewarp::model_smooth(&m, nullptr, 400, 300), dewarp::kDone);
    EXPECT_EQ(m.iPointX[1], 200);
    EXPECT_EQ(m.iPointY[1], 17) << "the spine point is the caller's";
    EXPECT_EQ(m.iPointX[5], 379);
    // height - 1 in the last curve: nothing is changed, not even the first curve.
    m.pCurveY[0][10] = 25.5;
    m.pCurveY[3][5] = 299;
    EXPECT_EQ(messageOf([&] { dewarp::model_smooth(&m, nullptr, 400, 300); }), "invalid points of curve. ");
    EXPECT_EQ(m.pCurveY[0][10], 25.5);
}

TEST(ModelBuildTest, CoarsePathsScaleByTheIntegerPartOfTheRatio) {
    // 3000 x 2000 with a working size of 1024: the factor is 2, not 2.93. The coarse top path runs at
    // y 100 from x 100 to 1300, the bottom one at y 900 rising towards the spine, in working pixels; the
    // page of the full image has a dark crease at x 1400 over the bottom edge's peak.
    const int w = 3000, h = 2000, crease = 1400;
    const auto bottomY = [](int xw) { return 900 - std::max(0, 20 - std::abs(xw - 700) / 3); };
    std::vector<unsigned char> bgr(size_t(w) * h * 3, 20);
    for (int x = 200; x <= 2600; ++x)
        for (int y = 200; y <= 2 * bottomY(x / 2); ++y)
            std::fill_n(&bgr[(size_t(y) * w + x) * 3], 3, std::abs(x - crease) <= 1 ? 70 : 235);
    std::vector<tagPOINT> coarse = horizontal(100, 1300, 100);
    const int topEnd = int(coarse.size());
    for (int x = 100; x <= 1300; ++x)
        coarse.push_back({x, bottomY(x)});
    const int ranges[4][2] = {{0, topEnd}, {topEnd, int(coarse.size())}, {0, 0}, {0, 0}};
    const tagPOINT corners[4] = {{200, 200}, {2600, 200}, {200, 1800}, {2600, 1800}};
    booktest::ModelBox box(w);
    ASSERT_EQ(dewarp::init_book_model_from_coarse_model(bgr.data(), w, h, corners, 1024, coarse.data(),
                                                        ranges, box.model.get(), nullptr),
              dewarp::kDone);
    const tagBOOK_MODEL& m = *box.model;
    EXPECT_EQ(m.iPointX[0], 200);
    EXPECT_EQ(m.iPointY[0], 200);
    EXPECT_EQ(m.iPointX[5], 2600);
    EXPECT_EQ(m.iPointY[5], 1800);
    EXPECT_NEAR(m.iPointX[1], crease, 4);
    EXPECT_NEAR(m.iPointX[4], crease, 4);
    EXPECT_EQ(m.iCurveLen[0] + m.iCurveLen[1], 2600 - 200 + 2);
    // An empty top range.
    const int empty[4][2] = {{5, 5}, {topEnd, int(coarse.size())}, {0, 0}, {0, 0}};
    EXPECT_EQ(dewarp::init_book_model_from_coarse_model(bgr.data(), w, h, corners, 1024, coarse.data(), empty,
                                                        box.model.get(), nullptr),
              dewarp::kBadArgument);
}

TEST(ModelBuildTest, EndIndicesAndEmptyCurveSamples) {
    const std::vector<tagPOINT> path = horizontal(0, 99, 10);
    int first = -1, last = -1;
    const int range[2] = {0, 100};
    ASSERT_EQ(dewarp::get_end_ind(path.data(), range, {60, 0}, {20, 0}, &first, &last), dewarp::kDone);
    EXPECT_EQ(first, 20);
    EXPECT_EQ(last, 60);
    const int beyond[2] = {120, 100};
    EXPECT_EQ(messageOf([&] {
                  dewarp::get_end_ind(path.data(), beyond, {60, 0}, {20, 0}, &first, &last);
              }),
              "??????????????? ");

    // Inner gaps linear, ends repeated; nothing valid: nothing written.
    std::vector<double> s = {-1, 10, -1, -1, 16, 500, -1};
    EXPECT_EQ(dewarp::fill_empty_curve(s.data(), int(s.size()), 100), dewarp::kDone);
    EXPECT_EQ(s, (std::vector<double>{10, 10, 12, 14, 16, 16, 16}));
    std::vector<double> none = {-1, 200, -3};
    EXPECT_EQ(dewarp::fill_empty_curve(none.data(), 3, 100), dewarp::kBadArgument);
    EXPECT_EQ(none, (std::vector<double>{-1, 200, -3}));
    std::vector<double> one = {7, -1, -1};
    EXPECT_EQ(dewarp::fill_empty_curve(one.data(), 3, 100), dewarp::kDone);
    EXPECT_EQ(one, (std::vector<double>{7, 7, 7}));
}
