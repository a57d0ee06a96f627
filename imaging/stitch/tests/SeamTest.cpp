// The seam features, the line pairing and the join's judgement and geometry, unit by unit.
#include "Engine.h"
#include "Error64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace sheetjoin;
using EDGEFEATURE = SHEETJOIN::EDGEFEATURE;
using LINEPAIR = SHEETJOIN::IMAGECONCATINFO::LINEPAIR;

namespace {

uint32_t status(uint64_t code) {
    return static_cast<uint32_t>(code & 0xFF);
}
uint32_t detail(uint64_t code) {
    return static_cast<uint32_t>((code >> 24) & 0xFF);
}

// A registered page for the judgement: one small-image row per pixel row, 0.1 mm a row.
SHEETJOIN::EACHPAGE Page(int id, int rows, int strokes) {
    SHEETJOIN::EACHPAGE page;
    page.idImage = id;
    page.depth = 24;
    page.dpi = 254;
    page.heightSmallImage = rows;
    for (auto& side : page.imageFeature.vvEdgeFeature) {
        side.assign(static_cast<size_t>(rows), EDGEFEATURE{});
        for (int i = 0; i < strokes; ++i)
            side[static_cast<size_t>(10 + 10 * i)] = {2, 160, 160};
    }
    return page;
}

} // namespace

TEST(SeamFeatures, LongStrokesAreFoundAtTheirBoundariesAwayFromTheTopAndBottomMargins) {
    SHEETJOIN engine;
    FYBMP1 strip(400, 40);
    // A stroke longer than the longest counted run (rows 14 to 16), and one inside the top margin.
    for (int y : {3, 4, 5, 14, 15, 16})
        std::memset(strip.pixels + y * strip.stride, 0xFF, 50);
    PAPEREDGEINFO edges;
    edges.vEdgeLeft.assign(40, 0);
    edges.vEdgeRight.assign(40, 399);
    std::vector<EDGEFEATURE> f;
    engine.DetectHorizontalLongStroke(&f, strip, edges, false);
    ASSERT_EQ(f.size(), 40u);
    EXPECT_EQ(f[14].type, 2); // upper boundary: fewer set pixels above than below
    EXPECT_EQ(f[14].value, 160);
    EXPECT_EQ(f[14].strength, 160);
    EXPECT_EQ(f[16].type, 4);
    EXPECT_EQ(f[16].value, 160);
    EXPECT_EQ(f[15].type, 1);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(f[size_t(y)].type, 1) << y;
        EXPECT_EQ(f[size_t(39 - y)].type, 1) << 39 - y;
    }
    // From the right edge the same stroke is found.
    engine.DetectHorizontalLongStroke(&f, strip, edges, true);
    EXPECT_EQ(f[14].type, 2);
    EXPECT_EQ(f[16].type, 4);
}

TEST(SeamFeatures, EdgeDirectionsAreFoldedIntoMinus90To90Degrees) {
    const struct {
        int dx, dy;
        double degrees;
    } cases[] = {{-10, 0, 0}, {10, 10, 45}, {-10, -10, 45}, {10, -10, -45}, {0, 10, 90}};
    for (const auto& c : cases) {
        double d = 99;
        SHEETJOIN::GetDegreeOfEdgeOrientation(&d, c.dx, c.dy);
        EXPECT_NEAR(d, c.degrees, 1e-9) << c.dx << ", " << c.dy;
    }
}

TEST(SeamFeatures, ATracedEdgeGivesItsDirectionAndTheBrighterSide) {
    SHEETJOIN engine;
    // Dark below a line that falls one row every four columns from the left edge.
    FYBMP8 image(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.SetPixel(x, y, y >= 100 + x / 4 ? 20 : 230);
    std::vector<EDGEFEATURE> f;
    engine.DetectHorizontalEdgeOrientation(&f, image, std::vector<int32_t>(200, 0), true,
                                           FYRECT{120, -1, 60, -1});
    ASSERT_EQ(f.size(), 200u);
    const EDGEFEATURE& e = f[99];
    EXPECT_EQ(e.type, 0x20);     // brighter above
    EXPECT_NEAR(e.value, 14, 1); // atan(1/4)
    EXPECT_GE(e.strength, engine.MIN_LENGTH_AS_RELIABLE_ORIENTATION);
    // Flat paper away from the line traces nothing.
    EXPECT_EQ(f[60].type, 1);
    // A 1-bit image has no edge image.
    FYBMP1 bits(200, 200);
    std::vector<EDGEFEATURE> none;
    engine.DetectHorizontalEdgeOrientation(&none, bits, std::vector<int32_t>(200, 0), true, FYRECT{});
    EXPECT_TRUE(none.empty());
}

TEST(LinePairing, StrokesPairAcrossTheSeamAndNothingPairsWithoutFeaturesOrWindow) {
    SHEETJOIN engine;
    std::vector<EDGEFEATURE> left(100), right(100);
    left[20] = right[23] = {2, 160, 160};
    left[60] = right[63] = {4, 160, 160};
    std::vector<LINEPAIR> pairs;
    engine.ExecuteDp(&pairs, right, left, 0, 10);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].leftRow, 60); // from the bottom up
    EXPECT_EQ(pairs[0].rightRow, 63);
    EXPECT_EQ(pairs[0].type, 4);
    EXPECT_EQ(pairs[0].strength, 160);
    EXPECT_EQ(pairs[1].leftRow, 20);
    EXPECT_EQ(pairs[1].rightRow, 23);

    engine.ExecuteDp(&pairs, right, left, 0, 0);
    EXPECT_TRUE(pairs.empty());
    engine.ExecuteDp(&pairs, std::vector<EDGEFEATURE>(100), std::vector<EDGEFEATURE>(100), 0, 10);
    EXPECT_TRUE(pairs.empty());
    engine.ExecuteDp(&pairs, {}, left, 0, 10);
    EXPECT_TRUE(pairs.empty());
}

TEST(JoinJudgement, TheShareOfDiscardedPairsIsAllowedUpTo27InAHundred) {
    for (int discarded : {27, 28}) {
        SCOPED_TRACE(discarded);
        SHEETJOIN engine;
        engine.Pages() = {Page(0, 1000, 80), Page(1, 1000, 80)};
        SHEETJOIN::IMAGECONCATINFO info;
        info.leftIndex = 0;
        info.rightIndex = 1;
        for (int i = 0; i < 100; ++i)
            info.pairs.push_back(i < discarded ? LINEPAIR{10 * i, 10 * i + 30, 2, 0, 160} // 3 mm off
                                               : LINEPAIR{10 * i, 10 * i, 2, 0, 160});
        double gap = -1;
        uint64_t code = 0;
        try {
            engine.JudgeLinePairs(&info, &gap, 1000, 1000);
        } catch (uint64_t c) {
            code = c;
        }
        if (discarded == 27) {
            EXPECT_EQ(code, 0u);
            EXPECT_EQ(info.pairs.size(), 73u);
            EXPECT_EQ(gap, 0.0); // every pair left has equal rows
        } else {
            EXPECT_EQ(status(code), 13u);
            EXPECT_EQ(detail(code), 0x0Eu);
            EXPECT_EQ(code >> 48, 28u);
        }
    }
}

TEST(JoinJudgement, SeamsWhoseStrokesFindNoPartnersAreNotJoinable) {
    SHEETJOIN engine;
    engine.Pages() = {Page(0, 1000, 10), Page(1, 1000, 10)};
    SHEETJOIN::IMAGECONCATINFO info;
    info.leftIndex = 0;
    info.rightIndex = 1;
    // Pairs of weak edges only: none of the strong strokes of either seam is paired.
    for (int i = 0; i < 5; ++i)
        info.pairs.push_back(LINEPAIR{100 * i, 100 * i + 2, 0x20, 0, 10});
    double gap = -1;
    uint64_t code = 0;
    try {
        engine.JudgeLinePairs(&info, &gap, 1000, 1000);
    } catch (uint64_t c) {
        code = c;
    }
    EXPECT_EQ(status(code), 13u);
    EXPECT_EQ(detail(code), 0x0Fu);
    EXPECT_NEAR(gap, 0.2, 1e-9);
    // The same pairs pass when the checks are off.
    engine.SetProperty("MODE_CONCAT", "1");
    info.pairs.assign(1, LINEPAIR{100, 102, 0x20, 0, 10});
    EXPECT_NO_THROW(engine.JudgeLinePairs(&info, &gap, 1000, 1000));
}

TEST(JoinGeometry, ATiltedSeamIsStraightenedAndAPairFollowsItsSeamPoint) {
    SHEETJOIN engine;
    const int W = 300, H = 400;
    const double slope = std::tan(1.5 * 3.14159265358979 / 180);
    FYBMP24 half(W, H);
    std::vector<int32_t> left(H), right(H);
    for (int y = 0; y < H; ++y) {
        left[size_t(y)] = 10;
        right[size_t(y)] = static_cast<int>(std::lround(250 - (y - 200) * slope));
    }
    // White paper up to the seam and a dark line that meets the seam at row 100 at right angles.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool paper = x <= right[size_t(y)];
            const double along = (y - 100) - (x - right[100]) * slope;
            const int v = !paper ? 60 : std::abs(along) < 1.5 ? 0 : 255;
            half.SetPixel(x, y, v, v, v);
        }
    std::vector<LINEPAIR> pairs;
    std::vector<int32_t> outLeft, outRight;
    // Pair rows count rows of a small image of half the height.
    engine.DeskewImage(&half, &pairs, {LINEPAIR{50, 50, 2, 0, 160}}, 0, left, right, &outLeft, &outRight,
                       true, H / 2);
    ASSERT_EQ(outRight.size(), size_t(H));
    const auto [lo, hi] = std::minmax_element(outRight.begin() + 40, outRight.end() - 40);
    EXPECT_LE(*hi - *lo, 1); // the seam runs straight down
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].rightRow, -1); // the other half's row is its own call's
    // The dark line now meets the seam at the pair's row.
    const int seamX = outRight[200] - 3;
    int darkest = -1, value = 256;
    for (int y = 60; y < 140; ++y) {
        int r, g, b;
        half.GetPixel(&r, &g, &b, seamX, y);
        if (r < value) value = r, darkest = y;
    }
    EXPECT_NEAR(2 * pairs[0].leftRow, darkest, 2);
}

TEST(JoinGeometry, StraightSeamsAreNotTurnedAndTheHalvesAreButtedAtTheirPaperEdges) {
    SHEETJOIN engine;
    FYBMP24 a(40, 10), b(30, 10);
    a.FillRect(FYRECT{0, 0, 40, 10}, 10, 20, 30);
    b.FillRect(FYRECT{0, 0, 30, 10}, 200, 210, 220);
    const std::vector<int32_t> aLeft(10, 5), aRight(10, 35), bLeft(10, 2), bRight(10, 27);
    std::vector<LINEPAIR> pairs;
    std::vector<int32_t> l, r;
    engine.DeskewImage(&a, &pairs, {LINEPAIR{3, 4, 2, 0, 160}}, 0, aLeft, aRight, &l, &r, true, 10);
    EXPECT_EQ(l, aLeft);
    EXPECT_EQ(r, aRight);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].leftRow, 3);
    EXPECT_EQ(pairs[0].rightRow, 4);

    FYBMP24 out;
    engine.CoupleImages(&out, a, aLeft, aRight, b, bLeft, bRight);
    EXPECT_EQ(out.width, (35 - 5) + (27 - 2));
    EXPECT_EQ(out.height, 10);
    int red, green, blue;
    out.GetPixel(&red, &green, &blue, 29, 5);
    EXPECT_EQ(red, 10);
    out.GetPixel(&red, &green, &blue, 30, 5); // the right half from its paper edge on
    EXPECT_EQ(red, 200);
}

TEST(SeamBinarisation, ColourPagesAreWeighedAsRedGreenBlue) {
    // Blue print on red paper: darker than the paper only when red and blue are weighed as stored.
    SHEETJOIN engine;
    FYBMP24 page(64, 64);
    page.FillRect(FYRECT{0, 0, 64, 64}, 255, 0, 0);
    page.FillRect(FYRECT{8, 28, 48, 8}, 0, 0, 255);
    FYBMP1 bits;
    engine.NiblackAndDiEr(&bits, page, 0, 0, 63, 63);
    ASSERT_NE(bits.pixels, nullptr);
    EXPECT_EQ(bits.GetPixel(32, 31), 1);
    EXPECT_EQ(bits.GetPixel(32, 10), 0);
    EXPECT_EQ(bits.GetPixel(32, 50), 0);
}
