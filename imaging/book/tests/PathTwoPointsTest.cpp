// One boundary traced between two end points: the band along the segment, the bottom boundary's freedom
// to leave it, the appended full-image points, the thread record, and the two small helpers.
#include "PathTwoPoints.h"
#include "DirectionalGradient.h"
#include "Frame.h"
#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using booktest::codeOf;

// A plain cost image (200) with a cheap row `row` across it.
std::vector<unsigned char> cheapRow(int w, int h, int row) {
    std::vector<unsigned char> cost(size_t(w) * h, 200);
    std::fill_n(&cost[size_t(row) * w], w, 0);
    return cost;
}

int onRow(const std::vector<tagPOINT>& path, int from, int to, int row) {
    return int(std::count_if(path.begin() + from, path.begin() + to,
                             [row](const tagPOINT& p) { return p.y == row; }));
}

} // namespace

TEST(PathTwoPointsTest, ThePathFollowsTheCheapRowInsideTheBandAndOnlyTheBottomMayLeaveIt) {
    // The segment slants from (10, 50) down to (190, 90), 10 pixels of band on each side; a cheap row at
    // 45 lies inside the band near the left end only.
    const int w = 200, h = 120;
    const std::vector<unsigned char> cost = cheapRow(w, h, 45), image(size_t(w) * h * 3, 128);
    const tagPOINT ends[2] = {{10, 50}, {190, 90}};
    std::vector<tagPOINT> path(2000);
    int count = 0;
    ASSERT_EQ(dewarp::get_path_2_points(image.data(), cost.data(), w, h, nullptr, ends, 10, 10, 0, true, true,
                                        true, true, path.data(), count, int(path.size())),
              dewarp::kDone);
    const int topCount = count;
    ASSERT_GT(topCount, 150);
    // Full-image coordinates, from the left end to the right one.
    EXPECT_NEAR(double(path[0].x), 10, 2);
    EXPECT_NEAR(double(path[size_t(topCount - 1)].x), 190, 2);
    // The same ends as a bottom boundary, appended behind the first path.
    ASSERT_EQ(dewarp::get_path_2_points(image.data(), cost.data(), w, h, nullptr, ends, 10, 10, 0, true,
                                        false, true, true, path.data(), count, int(path.size())),
              dewarp::kDone);
    EXPECT_GT(count, topCount + 150);
    EXPECT_NEAR(double(path[size_t(topCount)].x), 10, 2);
    EXPECT_GT(onRow(path, topCount, count, 45), 2 * onRow(path, 0, topCount, 45))
        << "the bottom boundary follows the cheap row beyond the band";
    // No room for the path: refused, nothing written past the array.
    std::vector<tagPOINT> small(20);
    int none = 0;
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_path_2_points(image.data(), cost.data(), w, h, nullptr, ends, 10, 10, 0, true,
                                            true, true, true, small.data(), none, int(small.size()));
              }),
              dewarp::kParameterError);
}

TEST(PathTwoPointsTest, RefusedEndsReachTheThreadRecord) {
    const int w = 100, h = 80;
    const std::vector<unsigned char> cost = cheapRow(w, h, 40), image(size_t(w) * h * 3, 128);
    std::vector<tagPOINT> path(500);
    dewarp::stPath2PointsArg arg;
    arg.pbyImg = image.data();
    arg.pbyGrad = cost.data();
    arg.iWidth = w;
    arg.iHeight = h;
    arg.ptEnds[0] = {30, 10};
    arg.ptEnds[1] = {30, 70}; // a horizontal boundary needs two x
    arg.bHorizontal = true;
    arg.iExtLow = arg.iExtHigh = 5;
    arg.pPath = path.data();
    arg.nPathCapacity = int(path.size());
    EXPECT_EQ(dewarp::get_path_2_points_local(&arg), 0);
    ASSERT_NE(arg.pException, nullptr);
    EXPECT_EQ(arg.nResult, dewarp::kParameterError);
    EXPECT_EQ(arg.pException->message, "parameter error ");
    delete arg.pException;
    // Good ends: the path from index 7 on.
    arg.ptEnds[1] = {90, 40};
    arg.ptEnds[0] = {5, 40};
    arg.nPathNum = 7;
    dewarp::get_path_2_points_local(&arg);
    EXPECT_EQ(arg.pException, nullptr);
    delete arg.pException;
    EXPECT_EQ(arg.nResult, dewarp::kDone);
    EXPECT_GT(arg.nPathNum, 7 + 80);
    EXPECT_EQ(path[7].y, 40);
}

TEST(PathTwoPointsTest, GreyCopyKeepsMaskedPixelsAndMaskWidthFindsTheNearestBlack) {
    const unsigned char colour[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220};
    unsigned char grey[4] = {0, 255, 0, 0};
    ASSERT_EQ(dewarp::copy_image_gray(colour, 2, 2, true, 0, 1, 0, 1, grey), dewarp::kDone);
    EXPECT_EQ(grey[0], (117 * 10 + 601 * 20 + 306 * 30) >> 10);
    EXPECT_EQ(grey[1], 255) << "a masked pixel stays";
    EXPECT_EQ(grey[3], (117 * 200 + 601 * 210 + 306 * 220) >> 10);

    std::vector<unsigned char> binary(10 * 20, 255);
    binary[size_t(13) * 10 + 4] = 0;
    int width = 2;
    dewarp::auto_boundary_mask_width(binary.data(), 10, 20, 4, 10, width);
    EXPECT_EQ(width, 4) << "three rows below";
    width = 0;
    dewarp::auto_boundary_mask_width(binary.data(), 10, 20, 4, 10, width);
    EXPECT_EQ(width, 0);
    width = 5;
    dewarp::auto_boundary_mask_width(binary.data(), 10, 20, 4, 13, width);
    EXPECT_EQ(width, 1) << "the pixel itself";
}

TEST(PathTwoPointsTest, AnEdgeWidthKeepsTheTopBoundaryOnTheMatsEdge) {
    // A page on a dark mat from row 50 down, a dark text line at rows 60-61 as strong as the page's edge;
    // the segment runs at row 56, its band covers both.
    const int w = 200, h = 120;
    std::vector<unsigned char> bgr(size_t(w) * h * 3, 20), grey(size_t(w) * h), cost(size_t(w) * h);
    for (int y = 50; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(&bgr[(size_t(y) * w + x) * 3], 3, y == 60 || y == 61 ? 0 : 230);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = bgr[i * 3];
    ASSERT_EQ(dewarp::gradient(w, h, grey.data(), cost.data(), nullptr, nullptr), dewarp::kDone);
    const int background[3] = {20, 20, 20};
    const tagPOINT ends[2] = {{5, 56}, {195, 56}};
    std::vector<tagPOINT> path(2000);
    int count = 0;
    ASSERT_EQ(dewarp::get_path_2_points(bgr.data(), cost.data(), w, h, background, ends, 15, 15, 8, true,
                                        true, true, true, path.data(), count, int(path.size())),
              dewarp::kDone);
    ASSERT_GT(count, 150);
    std::vector<int64_t> ys;
    for (int i = 10; i < count - 10; ++i)
        ys.push_back(path[size_t(i)].y);
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    EXPECT_NEAR(double(ys[ys.size() / 2]), 49.5, 3) << "the page's edge, not the text line";
}
