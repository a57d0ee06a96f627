// The boundary path search through cost images: valleys followed, masks and their retry, the step
// rules, the frame, and the room of the output.
#include "BoundaryPath.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

namespace {

struct Costs {
    int w, h;
    std::vector<unsigned char> px;
    Costs(int width, int height, unsigned char v) : w(width), h(height), px(size_t(width) * height, v) {}
    unsigned char& at(int x, int y) { return px[size_t(y) * w + x]; }
};

using booktest::codeOf;

} // namespace

TEST(BoundaryPathTest, FollowsTheCheapValleyFromLeftToRight) {
    Costs c(40, 20, 255);
    for (int x = 0; x < 40; ++x)
        c.at(x, 9) = 0;
    const tagPOINT ends[2] = {{3, 9}, {36, 9}};
    std::vector<tagPOINT> path(800);
    int n = 0;
    ASSERT_EQ(
        dewarp::find_path(c.px.data(), c.w, c.h, ends, 2, path.data(), &n, true, true, true, nullptr, 800),
        dewarp::kDone);
    ASSERT_EQ(n, 34);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(path[size_t(i)].x, 3 + i);
        EXPECT_EQ(path[size_t(i)].y, 9);
    }
    // Without up and down steps every step moves one column, even off the valley.
    const tagPOINT slanted[2] = {{30, 4}, {5, 15}};
    n = 0;
    dewarp::find_path(c.px.data(), c.w, c.h, slanted, 2, path.data(), &n, true, false, false, nullptr, 800);
    ASSERT_EQ(n, 26);
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(path[size_t(i)].x - path[size_t(i - 1)].x, 1) << i;
    EXPECT_EQ(path[0].x, 5);
    EXPECT_EQ(path[size_t(n - 1)].y, 4);
}

TEST(BoundaryPathTest, MasksAndTheirRetry) {
    Costs c(30, 16, 100);
    std::vector<unsigned char> mask(c.px.size(), 0);
    // A masked target is opened before the search.
    const tagPOINT ends[2] = {{2, 8}, {27, 8}};
    mask[size_t(8) * c.w + 2] = 1;
    std::vector<tagPOINT> path(500);
    int n = 0;
    dewarp::find_path(c.px.data(), c.w, c.h, ends, 2, path.data(), &n, true, true, true, mask.data(), 500);
    EXPECT_EQ(n, 26);
    EXPECT_EQ(path[0].x, 2);
    // A wall across the image: the masked pass reaches nothing, the unmasked one crosses it.
    for (int y = 0; y < c.h; ++y)
        mask[size_t(y) * c.w + 15] = 1;
    n = 0;
    dewarp::find_path(c.px.data(), c.w, c.h, ends, 2, path.data(), &n, true, true, true, mask.data(), 500);
    EXPECT_EQ(n, 26);
    // A vertical path runs from its top end down; ends on the border are moved inside the frame.
    const tagPOINT column[2] = {{10, 15}, {10, 0}};
    n = 0;
    dewarp::find_path(c.px.data(), c.w, c.h, column, 2, path.data(), &n, false, false, false, nullptr, 500);
    ASSERT_EQ(n, 14);
    EXPECT_EQ(path[0].y, 1);
    EXPECT_EQ(path[13].y, 14);
}

TEST(BoundaryPathTest, RoomAndSizeAreChecked) {
    Costs c(40, 20, 0);
    const tagPOINT ends[2] = {{3, 9}, {36, 9}};
    std::vector<tagPOINT> path(40, tagPOINT{-7, -7});
    int n = 10;
    // Ten points already written, twenty of room: the 34-point path is refused, nothing past the room.
    EXPECT_EQ(codeOf([&] {
                  dewarp::find_path(c.px.data(), c.w, c.h, ends, 2, path.data(), &n, true, true, true,
                                    nullptr, 20);
              }),
              dewarp::kParameterError);
    for (size_t i = 20; i < path.size(); ++i)
        EXPECT_EQ(path[i].x, -7) << i;
    Costs thin(2, 20, 0);
    n = 0;
    EXPECT_EQ(codeOf([&] {
                  dewarp::find_path(thin.px.data(), 2, 20, ends, 2, path.data(), &n, true, true, true,
                                    nullptr, 40);
              }),
              dewarp::kParameterError);
    // The two-point form is written from its second point back to its first.
    Costs flat(20, 10, 50);
    const tagPOINT two[2] = {{2, 2}, {12, 7}};
    n = 0;
    dewarp::find_path2(flat.px.data(), 20, 10, two, 2, path.data(), &n, false, false, false, nullptr, 40);
    ASSERT_GT(n, 1);
    EXPECT_EQ(path[0].x, 12);
    EXPECT_EQ(path[0].y, 7);
    EXPECT_EQ(path[size_t(n - 1)].x, 2);
    EXPECT_EQ(path[size_t(n - 1)].y, 2);
}
