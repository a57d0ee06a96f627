// Straight-line geometry of the crop engine in the upward frame.
#include "CropEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zarncrop;

_STRTLINE Vertical(double x) {
    _STRTLINE l;
    l.bVertical = true;
    l.dblX = x;
    return l;
}

_STRTLINE Sloped(double a, double b) {
    _STRTLINE l;
    l.dblA = a;
    l.dblB = b;
    return l;
}

TEST(DeskewGeometry, SortsLinesIntoLeftBottomRightTop) {
    _STRTLINE lines[4] = {Vertical(100), Sloped(0, -10), Vertical(50), Sloped(0, -200)};
    SortSLs(lines);
    EXPECT_EQ(lines[0].dblX, 50);
    EXPECT_EQ(lines[1].dblB, -200); // bottom: the smaller intercept
    EXPECT_EQ(lines[2].dblX, 100);
    EXPECT_EQ(lines[3].dblB, -10);
}

TEST(DeskewGeometry, DeskewAnglesAndIntersections) {
    double angle = 0;
    GetDskwAngle(Sloped(1, 0), &angle);
    EXPECT_NEAR(angle, -kPi / 4, 1e-9); // atan(1) is not above the quarter-turn constant
    GetDskwAngle(Sloped(std::tan(0.05), 3), &angle);
    EXPECT_NEAR(angle, -0.05, 1e-12);
    tagPOINT p;
    GetXPt(Vertical(10.4), Sloped(2, -1), &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20); // 2 x 10.4 - 1 = 19.8
    GetXPt(Sloped(0, -7.5), Vertical(3), &p);
    EXPECT_EQ(p.y, -8); // half away from zero
    EXPECT_NEAR(GetDistance(tagPOINT{0, 5}, Sloped(0, -2)), 3, 1e-12);
}

TEST(DeskewGeometry, ARectangleHoldsAllFourCornersOfATrapezoid) {
    // Left side upright, right side leaning outward toward the bottom: the right side moves to the
    // outer corner, parallel to the left one.
    _STRTLINE lines[4] = {Vertical(10), Sloped(0, -100), Sloped(-20, 2100), Sloped(0, -10)};
    MakeRect(lines);
    EXPECT_TRUE(lines[0].bVertical);
    EXPECT_EQ(lines[0].dblX, 10);
    EXPECT_TRUE(lines[2].bVertical);
    EXPECT_NEAR(lines[2].dblX, (2100 + 100) / 20.0, 1e-9); // through the bottom-right corner (Y = -100)
    EXPECT_NEAR(lines[1].dblB, -100, 1e-9);
    EXPECT_NEAR(lines[3].dblB, -10, 1e-9);
}

TEST(DeskewGeometry, ShiftsIntoAClipKeepSlopesAndTheBoxHoldsTheInside) {
    _STRTLINE lines[4] = {Sloped(20, -100), Sloped(-0.05, -300), Sloped(20, -4000), Sloped(-0.05, -20)};
    const _STRTLINE before[4] = {lines[0], lines[1], lines[2], lines[3]};
    CrrctSLs(lines, 7, -9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].dblA, before[i].dblA);
        // A point of the old line, moved by the clip origin, lies on the new one.
        const double x = 50, y = before[i].dblA * x + before[i].dblB;
        EXPECT_NEAR(lines[i].dblA * (x - 7) + lines[i].dblB, y + 9, 1e-9);
    }
    // An upright 100 x 50 rectangle gives a box of the pixels inside it.
    _STRTLINE rect[4] = {Vertical(10.2), Sloped(0, -60.5), Vertical(110.2), Sloped(0, -10.5)};
    int64_t x0, y0, w, h;
    RotatedBox(rect, 0, &x0, &y0, &w, &h);
    EXPECT_EQ(x0, 11);
    EXPECT_EQ(y0, 11);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
}

TEST(DeskewGeometry, EdgeOffsetsMoveEverySideInwardOrOutward) {
    _STRTLINE lines[4] = {Vertical(100), Sloped(0, -1000), Vertical(900), Sloped(0, -100)};
    MoveSLs4FHK(lines, WOLM_CRP_S_OFFSET_VALUE{{10, 10, 10, 10}}, 254); // 1 mm = 10 px
    EXPECT_NEAR(lines[0].dblX, 110, 1e-9);
    EXPECT_NEAR(lines[1].dblB, -990, 1e-9);
    EXPECT_NEAR(lines[2].dblX, 890, 1e-9);
    EXPECT_NEAR(lines[3].dblB, -110, 1e-9);
    MoveSLs4FHK(lines, WOLM_CRP_S_OFFSET_VALUE{{-10, -10, -10, -10}}, 254);
    EXPECT_NEAR(lines[0].dblX, 100, 1e-9);
    EXPECT_NEAR(lines[3].dblB, -100, 1e-9);
}

} // namespace
