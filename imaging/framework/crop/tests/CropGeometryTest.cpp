/*
 * Checks the geometry behind cropping: reducing a scan, crossing and ordering four border lines,
 * measuring and moving lines, and turning an image and its corners by 180 degrees. A sloped line
 * is y = slope * x + intercept, where y is the negated row, so row 20 is y = -20. Some calls take
 * points with positive rows and others with negated ones, and each test uses the form its call
 * expects. The sine and cosine table is module state that must be built before it is read.
 */
#include "CropGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qvfw::crop;

namespace {

STRTLINE Vertical(double x) {
    STRTLINE l;
    l.vertical = true;
    l.x = x;
    return l;
}
STRTLINE Line(double slope, double intercept) {
    STRTLINE l;
    l.slope = slope;
    l.intercept = intercept;
    return l;
}

} // namespace

TEST(CropGeometry, MiniImageTakesEveryThirdPixelAt100Dpi) {
    std::vector<uint8_t> px(10 * 7 * 3);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i);
    KELVAIMG src{px.data(), 24, 0, 10, 7, 30, 210, 300, 300, 0, 0, 9, 6};
    KELVAIMG dst{};
    dst.nDepth = 24;
    ASSERT_EQ(GetMiniImg(&src, &dst), 0);
    EXPECT_EQ(dst.nXReso, 100);
    // Columns 0, 3, 6 and 9 are kept, so a width of 10 rounds up to 4; rows 0, 3 and 6 give the
    // height of 3.
    EXPECT_EQ(dst.nWidth, 4);
    EXPECT_EQ(dst.nHeight, 3);
    EXPECT_EQ(dst.nLineBytes, 12);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dst.pData[j * 12 + i * 3 + c], px[size_t(3 * j) * 30 + 9 * i + c]);
    std::free(dst.pData);

    // The copy shares src's pixels. Its 75 dpi is already below the 100 dpi target, so the call
    // fails and leaves pData null.
    KELVAIMG low = src;
    low.nXReso = 75;
    KELVAIMG none{};
    none.nDepth = 24;
    EXPECT_EQ(GetMiniImg(&low, &none), -1);
    EXPECT_EQ(none.pData, nullptr);

    // This rewrites px in place through the table, so it must follow the comparison with the
    // unchanged pixels above.
    DoInvGamma(&src);
    EXPECT_EQ(src.pData[0], 0);
    EXPECT_EQ(src.pData[200], gbyInvG18[200]);
    EXPECT_EQ(gbyInvG18[255], 255);
    EXPECT_EQ(gbyInvG18[128], 74);
}

TEST(CropGeometry, IntersectionsAndCorners) {
    tagPOINT pt{7, 7};
    EXPECT_EQ(GetXPoint(Vertical(3), Vertical(5), &pt), 1);
    EXPECT_EQ(GetXPoint(Line(0.5, 1), Line(0.5, 4), &pt), 1);
    EXPECT_EQ(GetXPoint(Line(0, 1), Line(0, 4), &pt), 1);
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(GetXPoint(Vertical(10), Line(0.5, -3), &pt), 0);
    EXPECT_EQ(pt.x, 10);
    EXPECT_EQ(pt.y, 2);
    EXPECT_EQ(GetXPoint(Line(0, -20), Line(2, 0), &pt), 0);
    EXPECT_EQ(pt.x, -10);

    // A rectangle from (10, row 20) to (300, row 400), lines in mixed order.
    STRTLINE rect[4] = {Vertical(300), Line(0, -20), Vertical(10), Line(0, -400)};
    tagPOINT c[4];
    // The corners come back as upper left, lower left, lower right, upper right, although the
    // lines are mixed.
    ASSERT_EQ(GetAllXPoints4(rect, c), 0);
    const tagPOINT expected[4] = {{10, -20}, {10, -400}, {300, -400}, {300, -20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].x, expected[i].x) << i;
        EXPECT_EQ(c[i].y, expected[i].y) << i;
    }
    STRTLINE crossed[4] = {Line(1.0, 0), Line(-0.2, -50), Line(-1.0, 400), Line(-0.2, -400)};
    EXPECT_EQ(GetAllXPoints4(crossed, c), -4);
    STRTLINE noPartner[4] = {Vertical(1), Line(0, -2), Line(0.1, -3), Line(0.2, -4)};
    EXPECT_EQ(GetAllXPoints4(noPartner, c), -4);
}

TEST(CropGeometry, LineOrder) {
    STRTLINE lines[4] = {Vertical(300), Line(2, -100), Line(0, -20), Vertical(10)};
    // The array is sorted in place to left, bottom, right, top. The line y = 2x - 100 reaches y =
    // 0 at x = 50, which puts it left of 300.
    ASSERT_EQ(SortStraightLine(lines), 0);
    // The first two steep lines are left and right by their column at row 0 (the slanted one: 50).
    EXPECT_EQ(lines[0].slope, 2);
    EXPECT_EQ(lines[2].x, 300);
    // The third steep line and the flat one are bottom and top by intercept.
    EXPECT_EQ(lines[1].intercept, -20);
    EXPECT_TRUE(lines[3].vertical);
    EXPECT_EQ(lines[3].x, 10);
    STRTLINE one[4] = {Vertical(3), Line(0, 1), Line(0.1, 2), Line(0.2, 3)};
    EXPECT_EQ(SortStraightLine(one), -4);
}

TEST(CropGeometry, DistancesAndMoves) {
    const STRTLINE lines[] = {Vertical(50), Line(0, -80), Line(0.5, -30)};
    for (const STRTLINE& l : lines) {
        // A point on the line is at distance 0 for every side.
        const tagPOINT on =
            l.vertical ? tagPOINT{50, 33} : tagPOINT{40, -int64_t(l.slope * 40 + l.intercept)};
        EXPECT_NEAR(GetDistance(on, l), 0, 1.5);
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(GetDistance2(on, l, side), 0) << side;
    }
    // Outside positive, inside negative.
    EXPECT_EQ(GetDistance2({40, 10}, Vertical(50), 0), 10);
    // Sides 0 to 3 follow the sorted order of left, bottom, right, top: column 60 is inside a left
    // border at 50 but outside a right one.
    EXPECT_EQ(GetDistance2({60, 10}, Vertical(50), 0), -10);
    EXPECT_EQ(GetDistance2({60, 10}, Vertical(50), 2), 10);
    EXPECT_EQ(GetDistance2({5, 70}, Line(0, -80), 3), 10);
    EXPECT_EQ(GetDistance2({5, 70}, Line(0, -80), 1), -10);
    EXPECT_DOUBLE_EQ(GetDistance({5, 70}, Line(0, -80)), 10);

    STRTLINE l = Line(0.5, 0);
    // The point has a positive row here, so the intercept becomes -20 - 0.5 * 10 = -25.
    MoveLineOnPnt({10, 20}, &l);
    EXPECT_EQ(l.intercept, -25);
    STRTLINE o;
    // This call and GetParallelLine take the negated row instead. The slope is -1 / 0.5 = -2 and
    // the intercept -20 + 2 * 10 = 0.
    GetOrthogonalLine({10, -20}, Line(0.5, 0), &o);
    EXPECT_EQ(o.slope, -2);
    EXPECT_EQ(o.intercept, 0);
    GetOrthogonalLine({10, -20}, Line(0, 7), &o);
    EXPECT_TRUE(o.vertical);
    EXPECT_EQ(o.x, 10);
    GetParallelLine({10, -20}, Vertical(3), &o);
    EXPECT_EQ(o.x, 10);
    GetParallelLine({10, -20}, Line(0.5, 7), &o);
    EXPECT_EQ(o.intercept, -25);
}

TEST(CropGeometry, HalfTurns) {
    uint8_t one[1] = {9};
    KELVAIMG single{one, 8, 0, 1, 1, 1, 1, 300, 300, 0, 0, 0, 0};
    rotation180(&single);
    EXPECT_EQ(one[0], 9);
    std::vector<uint8_t> px = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}; // 2 × 3, rows padded to 4
    KELVAIMG img{px.data(), 8, 0, 2, 3, 4, 12, 300, 300, 0, 0, 1, 2};
    rotation180(&img);
    EXPECT_EQ(px, (std::vector<uint8_t>{6, 5, 0, 0, 4, 3, 0, 0, 2, 1, 0, 0}));

    KELVADOCPOS pos{1.5, {10, 20}, {12, 400}, {300, 402}, {305, 18}};
    KELVAIMG page{nullptr, 8, 0, 400, 500, 400, 200000, 300, 300, 0, 0, 399, 499};
    // Opposite corners swap as they are mirrored: the new upper left comes from (300, 402) as 399
    // - 300 = 99 and 499 - 402 = 97.
    rotation180_pt4(&pos, &page, false);
    EXPECT_EQ(pos.ptUL.x, 99);
    EXPECT_EQ(pos.ptUL.y, 97);
    EXPECT_EQ(pos.ptDR.x, 389);
    EXPECT_EQ(pos.ptDR.y, 479);
    EXPECT_EQ(pos.dSkew, 1.5);
    KELVADOCPOS negated{0, {10, -20}, {12, -400}, {300, -402}, {305, -18}};
    rotation180_pt4(&negated, &page, true);
    EXPECT_EQ(negated.ptUL.y, -97);

    // 5 (0101) becomes 10 (1010) and 2 becomes 1; 16 lies above the four low bits and gives 0,
    // while a negative code is kept.
    for (auto [in, out] : {std::pair{5, 10}, {16, 0}, {-3, -3}, {0, 0}, {2, 1}}) {
        int32_t code = in;
        rotation180_CondFlag(&code);
        EXPECT_EQ(code, out) << in;
    }
}

TEST(CropGeometry, SinCosTableIsBuiltAndRebuiltAfterDispose) {
    ASSERT_EQ(MakeSinCosTbl(), 0);
    ASSERT_NE(SinCosTable(), nullptr);
    EXPECT_DOUBLE_EQ(SinCosTable()[0].cos, 1);
    // Entries are a tenth of a degree apart, so index 900 is 90 degrees.
    EXPECT_NEAR(SinCosTable()[900].sin, 1, 1e-9);
    EXPECT_NEAR(SinCosTable()[1799].cos, std::cos(1799 * 3.141592654 / 1800), 1e-12);
    EXPECT_TRUE(DisposeModule());
    EXPECT_EQ(SinCosTable(), nullptr);
    ASSERT_EQ(MakeSinCosTbl(), 0);
    EXPECT_NE(SinCosTable(), nullptr);
    DisposeModule();
}
