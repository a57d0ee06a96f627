// The halves of a large sheet: each file agrees with its truth in all four orders and turns.
#include "qv/pagegen/SheetHalves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::pagegen;

namespace {

// The channel is read from tightly packed rows of three bytes a pixel, so the index is (iy * width
// + ix) * 3 + 1. Rounding down matters at the edges: -0.5 becomes -1 and is refused, where a plain
// cast would give column 0. Outside the image the answer is -1, which no pixel can have.
int green(const HalfImage& img, double x, double y) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) return -1;
    return img.rgb[(size_t(iy) * img.width + size_t(ix)) * 3 + 1];
}

// The darkest green in a square of half-size r around (x, y).
int darkest(const HalfImage& img, double x, double y, int r) {
    // Samples outside the image are skipped, so their -1 cannot pass for ink. A square wholly
    // outside leaves 255, which fails the callers' less-than checks.
    int best = 255;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int g = green(img, x + dx, y + dy);
            if (g >= 0) best = std::min(best, g);
        }
    return best;
}

// The seed follows from the order, so each order gets its own sheet and the same one on every run.
// Limits for shift, skew and scale stay at the layout's defaults, which the first test relies on.
SheetHalvesLayout layoutOf(HalvesCase order, int dpi) {
    SheetHalvesLayout l;
    l.dpi = dpi;
    l.paper = SheetPaper::B4;
    l.order = order;
    l.seed = 5 + uint32_t(order);
    return l;
}

} // namespace

TEST(SheetHalves, EveryOrderAndTurnMatchesItsTruth) {
    struct Case {
        HalvesCase order;
        int dpi;
        std::array<int, 4> pair;
    };
    // A pair reads as the left half's file and turn, then the right half's. {1, 180, 0, 0} means
    // the left half is in file 1, turned by 180 degrees, and the right half is upright in file 0.
    const Case cases[] = {{HalvesCase::LeftFirst, 200, {0, 0, 1, 0}},
                          {HalvesCase::RightTurned, 200, {0, 0, 1, 180}},
                          {HalvesCase::LeftTurnedSecond, 300, {1, 180, 0, 0}},
                          {HalvesCase::RightFirst, 300, {1, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        std::string error;
        const auto h = renderSheetHalves(layoutOf(c.order, c.dpi), &error);
        ASSERT_TRUE(h) << error;
        ASSERT_TRUE(h->pair);
        EXPECT_EQ(*h->pair, c.pair);
        // Pixels per millimetre: 200 / 25.4 is about 7.87, so the 364 mm wide sheet comes to about
        // 2866 pixels.
        const double mm = c.dpi / 25.4;
        EXPECT_NEAR(h->sheetPx[0], 364 * mm, 1.5);
        EXPECT_NEAR(h->sheetPx[1], 257 * mm, 1);
        for (int f = 0; f < 2; ++f) {
            const HalfTruth& t = h->halves[size_t(f)];
            EXPECT_LE(std::fabs(t.skewDeg), 1.0);
            EXPECT_LE(std::fabs(t.scale - 1), 0.003);
            EXPECT_LE(std::max(std::fabs(t.shiftMm[0]), std::fabs(t.shiftMm[1])), 5.0);
            // The seam is the paper's full height long, and each half's paper is half the sheet wide.
            EXPECT_NEAR(std::hypot(t.seam[1][0] - t.seam[0][0], t.seam[1][1] - t.seam[0][1]) / t.scale,
                        h->sheetPx[1], 0.01);
            // Turning and shifting keep lengths, so dividing by the scale is enough to get back to
            // sheet pixels. The 0.01 tolerance leaves room for rounding in the truth's numbers,
            // not for a whole pixel.
            EXPECT_NEAR(std::hypot(t.paper[1][0] - t.paper[0][0], t.paper[1][1] - t.paper[0][1]) / t.scale,
                        h->sheetPx[0] / 2.0, 0.01);
            // Paper inside the corners, backing beyond the seam.
            const HalfImage& img = h->files[size_t(f)];
            // Corners 0 and 2 lie opposite each other, so their midpoint is the paper's centre
            // however the half is turned. The corner samples move 1% towards it, about a
            // millimetre, to be clear of the paper's edge.
            const double cx = (t.paper[0][0] + t.paper[2][0]) / 2, cy = (t.paper[0][1] + t.paper[2][1]) / 2;
            for (const auto& corner : t.paper)
                EXPECT_GT(
                    green(img, corner[0] + (cx - corner[0]) * 0.01, corner[1] + (cy - corner[1]) * 0.01),
                    200);
            const double mx = (t.seam[0][0] + t.seam[1][0]) / 2, my = (t.seam[0][1] + t.seam[1][1]) / 2;
            // The vector from the paper's centre to the middle of the seam points out of the
            // paper, whichever side the seam is on. Two millimetres further along it, about 16
            // pixels at 200 dpi, the backing's grey of about 70 must show.
            const double ox = mx - cx, oy = my - cy, len = std::hypot(ox, oy);
            EXPECT_NEAR(green(img, mx + ox / len * 2 * mm, my + oy / len * 2 * mm), 70, 4);
        }
        // Every crossing line shows in both files where the truth says it meets the seam: rules right at
        // the point, text within a few millimetres inside the paper along the line.
        int rules = 0, texts = 0;
        ASSERT_FALSE(h->crossing.empty());
        for (const CrossingTruth& line : h->crossing)
            for (int f = 0; f < 2; ++f) {
                const HalfTruth& t = h->halves[size_t(f)];
                const HalfImage& img = h->files[size_t(f)];
                const double cx = (t.paper[0][0] + t.paper[2][0]) / 2;
                // The sign comes from where the centre lies, because a half turned by 180 degrees
                // has its seam on the other side. Moving along x alone is enough with a skew of at
                // most one degree.
                const double inward = (cx > line.at[size_t(f)][0] ? 1 : -1) * 1.5 * mm;
                if (line.kind == "rule") {
                    ++rules;
                    EXPECT_LT(darkest(img, line.at[size_t(f)][0] + inward, line.at[size_t(f)][1], 1), 100)
                        << "rule at sheet row " << line.sheetY << " in file " << f;
                } else {
                    ++texts;
                    int ink = 255;
                    // Text has gaps between letters, so one probe could land on blank paper. Four
                    // are taken, at 1.5, 3, 4.5 and 6 mm from the seam, and the darkest one
                    // counts.
                    for (int k = 1; k <= 4; ++k)
                        ink = std::min(ink, darkest(img, line.at[size_t(f)][0] + k * inward,
                                                    line.at[size_t(f)][1], int(0.6 * mm)));
                    EXPECT_LT(ink, 128) << "text at sheet row " << line.sheetY << " in file " << f;
                }
            }
        // Each line is counted once per file, so 4 means two rules and 20 means at least ten text
        // lines. Without these counts a sheet lacking one kind would pass unchecked.
        EXPECT_EQ(rules, 4);
        EXPECT_GE(texts, 20);
    }
}

TEST(SheetHalves, UnrelatedHalvesHaveNoPair) {
    SheetHalvesLayout l = layoutOf(HalvesCase::LeftFirst, 200);
    // Halves that do not belong together still record their sides, but have neither a pair nor
    // crossing lines.
    l.unrelated = true;
    const auto h = renderSheetHalves(l);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->pair);
    EXPECT_TRUE(h->crossing.empty());
    EXPECT_EQ(h->halves[0].side, 0);
    EXPECT_EQ(h->halves[1].side, 1);
    EXPECT_NE(h->truthJson().find("\"pair\": null"), std::string::npos);
}

// With a shared strip both halves show the same columns around the middle, and the seam of the truth
// stays the sheet's middle inside that strip.
TEST(SheetHalves, ASharedStripIsTheSamePixelsInBothHalves) {
    SheetHalvesLayout l = layoutOf(HalvesCase::LeftFirst, 200);
    // With no shift, skew or scale the halves stay on the pixel grid, so their columns can be
    // compared one to one.
    l.maxShiftMm = l.maxSkewDeg = l.maxScale = 0;
    l.sharedStripMm = 15;
    const auto h = renderSheetHalves(l);
    ASSERT_TRUE(h);
    // Half the strip is rounded and then doubled, which keeps it even and puts the seam on a whole
    // column: 15 mm at 200 dpi gives 59 * 2 = 118 pixels. The backing of 10 mm, left at the
    // layout's default, gives 79.
    const int strip = int(std::lround(15 * 200 / 25.4 / 2)) * 2, backing = int(std::lround(10 * 200 / 25.4));
    const HalfImage &left = h->files[0], &right = h->files[1];
    ASSERT_EQ(left.width, h->sheetPx[0] / 2 + strip / 2 + 2 * backing);
    long differ = 0, ink = 0;
    for (int y = backing; y < left.height - backing; ++y)
        for (int x = 0; x < strip; ++x) {
            // The left file's last strip columns before its backing are set against the right
            // file's first ones after its backing. Adding 0.5 samples the middle of a pixel, clear
            // of the rounding in green().
            const int a = green(left, left.width - backing - strip + x + 0.5, y + 0.5),
                      b = green(right, backing + x + 0.5, y + 0.5);
            differ += std::abs(a - b) > 1;
            ink += a < 128;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 0); // the strip is not blank paper
    // The seam lies half a strip in from the paper's inner edge: 79 + 59 = 138 pixels from the
    // left in the right file, and as far from the right in the left file.
    EXPECT_NEAR(h->halves[0].seam[0][0], left.width - backing - strip / 2, 1e-6);
    EXPECT_NEAR(h->halves[1].seam[0][0], backing + strip / 2, 1e-6);
    ASSERT_FALSE(h->crossing.empty());
    EXPECT_NEAR(h->crossing[0].at[1][0], backing + strip / 2, 1e-6);
}

TEST(SheetHalves, RefusesLayoutsOutOfRange) {
    SheetHalvesLayout tooCoarse;
    tooCoarse.dpi = 50;
    SheetHalvesLayout narrowBacking;
    narrowBacking.backingMm = 6;
    SheetHalvesLayout negativeStrip;
    negativeStrip.sharedStripMm = -1;
    // Each layout breaks one limit and keeps the other defaults, so a refusal can be traced to
    // that value. A refusal must also say why.
    for (const SheetHalvesLayout& l : {tooCoarse, narrowBacking, negativeStrip}) {
        std::string error;
        EXPECT_FALSE(renderSheetHalves(l, &error));
        EXPECT_FALSE(error.empty());
    }
}
