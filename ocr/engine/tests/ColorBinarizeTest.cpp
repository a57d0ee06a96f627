// Local binarisations of the colour line finder: black, white and light areas, the probes' tolerance,
// the line following, the contrast rectangle, and the refused window sides.
#include "tables/color/ColorBinarize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kK = -0.3f;

struct Grey {
    int w, h;
    std::vector<uint8_t> g;
    Grey(int width, int height, uint8_t v) : w(width), h(height), g(size_t(width) * height, v) {}
    void row(int y, int x1, int x2, uint8_t v) {
        for (int x = x1; x <= x2; ++x)
            g[size_t(y) * w + x] = v;
    }
};

struct Out {
    int w, rowBytes;
    std::vector<uint8_t> b;
    Out(int width, int height) : w(width), rowBytes((width + 7) / 8), b(size_t(rowBytes) * height) {}
    bool at(int x, int y) const { return (b[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; }
    int count() const {
        int n = 0;
        for (uint8_t v : b)
            n += __builtin_popcount(v);
        return n;
    }
};

TEST(GlyphreadColorBinarize, DotsTellBlackWhiteAndLightAreas) {
    const Grey black(20, 20, 0), white(20, 20, 255);
    EXPECT_EQ(BinarizeNiblackNoiseDot(black.g.data(), 20, 20, 5, 10, 10, kK), 1);
    EXPECT_EQ(CalcDeltaGGrateDot(black.g.data(), 20, 20, 5, 10, 10, kK), 0);
    EXPECT_EQ(BinarizeNiblackNoiseDot(white.g.data(), 20, 20, 5, 10, 10, kK), 0);
    EXPECT_EQ(CalcDeltaGGrateDot(white.g.data(), 20, 20, 5, 10, 10, kK), 0);
    // A light line (200 on 255), one pixel wide: black in both variants, its neighbours white.
    Grey light(20, 20, 255);
    light.row(10, 0, 19, 200);
    EXPECT_EQ(BinarizeNiblackNoiseDot(light.g.data(), 20, 20, 5, 10, 10, kK), 1);
    EXPECT_EQ(CalcDeltaGGrateDot(light.g.data(), 20, 20, 5, 10, 10, kK), 1);
    EXPECT_EQ(BinarizeNiblackNoiseDot(light.g.data(), 20, 20, 5, 10, 9, kK), 0);
    // Windows wider than the 25-value buffer are refused; pixels outside the image are white.
    EXPECT_EQ(BinarizeNiblackNoiseDot(black.g.data(), 20, 20, 7, 10, 10, kK), 0);
    EXPECT_EQ(BinarizeNiblackNoiseDot(black.g.data(), 20, 20, 5, 10, 20, kK), 0);
}

TEST(GlyphreadColorBinarize, ProbesFailAtTheFourthWhitePixelAndFollowingBlackensOnlyTheLine) {
    const Grey white(30, 10, 255);
    Out out(30, 10);
    EXPECT_EQ(BNN_HorzLineWithWhiteCheck(white.g.data(), 30, 10, 0, 9, 5, kK, 5, 4, out.b.data()), 0);
    EXPECT_EQ(BNN_HorzLineWithWhiteCheck(white.g.data(), 30, 10, 0, 2, 5, kK, 5, 4, out.b.data()), 1)
        << "three white pixels are tolerated";
    EXPECT_EQ(BNN_VertLineWithWhiteCheckReverse(white.g.data(), 30, 10, 3, 2, 5, kK, 5, 4, out.b.data()), 1)
        << "an empty reverse range";
    EXPECT_EQ(out.count(), 0);
    // A dark one-pixel row across a 120 x 60 image: followed over every tile, nothing else black.
    Grey line(120, 60, 255);
    line.row(20, 0, 119, 40);
    Out o(120, 60);
    ASSERT_EQ(BinarizeNiblackNoiseByXsearch(line.g.data(), 120, 60, 5, o.b.data(), kK), 1);
    for (int x = 0; x < 120; ++x)
        EXPECT_TRUE(o.at(x, 20)) << x;
    EXPECT_EQ(o.count(), 120);
    // An image narrower than 5 columns has no vertical following: its dark column is found by the
    // probes of the rows alone.
    Grey narrow(4, 40, 255);
    for (int y = 0; y < 40; ++y)
        narrow.g[size_t(y) * 4 + 2] = 30;
    Out on(4, 40);
    ASSERT_EQ(BinarizeNiblackNoiseByXsearch(narrow.g.data(), 4, 40, 5, on.b.data(), kK), 1);
    EXPECT_EQ(on.count(), 40);
    for (int y = 0; y < 40; ++y)
        EXPECT_TRUE(on.at(2, y)) << y;
}

TEST(GlyphreadColorBinarize, TheContrastRectangleSetsTheDarkPixelsOfItsArea) {
    Grey g(20, 20, 200);
    g.row(10, 0, 19, 40);
    g.row(11, 0, 19, 40);
    Out o(20, 20);
    CalcDeltaGGrateRect(g.g.data(), 20, 20, 5, 5, 4, kK, 4, 15, 15, o.b.data());
    EXPECT_TRUE(o.at(10, 10) && o.at(10, 11));
    EXPECT_FALSE(o.at(2, 10)) << "outside the rectangle";
    EXPECT_FALSE(o.at(10, 5));
    EXPECT_EQ(o.count(), 2 * 12);
    // Sides above 5 would overrun the window buffer: nothing is set.
    Out none(20, 20);
    CalcDeltaGGrateRect(g.g.data(), 20, 20, 7, 5, 0, kK, 0, 19, 19, none.b.data());
    EXPECT_EQ(none.count(), 0);
}

} // namespace
