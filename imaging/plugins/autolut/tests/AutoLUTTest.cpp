/*
 * Drives ZarnAutoLUT with small images built in memory and checks it against worked-out numbers.
 * Ramp and Param prepare a page and its settings, and ExpectWorkedExample holds the figures that
 * the count and logarithm measures must both reach. The call does not return its table, so TableOf
 * runs mode 3 over all 256 levels with a given result and reads the table back for the pixel
 * checks.
 */
#include <qv/autolut/AutoLUT.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// info.data points into pixels. A moved Image stays valid, but a copy's info still points at the
// source's buffer, so the tests read only the pixels of a copy.
struct Image {
    std::vector<uint8_t> pixels;
    ZarnImageInfo info{};
    Image(int width, int height, int depth) : pixels(size_t(width) * height * (depth / 8), 0) {
        info.infoSize = 40;
        info.depth = uint8_t(depth);
        info.width = width;
        info.height = height;
        info.rowbytes = width * (depth / 8);
        info.size = uint32_t(pixels.size());
        info.data = pixels.data();
    }
};

// `copies` pixels at each level from 10 to 109.
Image Ramp(int width, int height, int copies) {
    // width * height must be 100 * copies for the ramp to end at 109: 40 by 25 with 10 copies is
    // 1000 pixels.
    Image image(width, height, 8);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t(10 + i / size_t(copies));
    return image;
}

// The percent and target fields stay 0, so the call uses its built-in defaults unless a test fills
// them.
AutoLUTParam Param(int mode) {
    AutoLUTParam p{};
    p.dLimit = 1;
    p.nMode = mode;
    return p;
}

// The table the call applied, read back from a 256-level image.
std::vector<int> TableOf(AutoLUTResult result) {
    Image levels(256, 1, 8);
    for (int i = 0; i < 256; ++i)
        levels.pixels[size_t(i)] = uint8_t(i);
    // Mode 3 skips the measurement and takes the curve from result, which is a copy, so the
    // caller's record cannot change.
    AutoLUTParam p = Param(3);
    EXPECT_EQ(ZarnAutoLUT(&levels.info, &p, &levels.info, &result), 0);
    return std::vector<int>(levels.pixels.begin(), levels.pixels.end());
}

// With one pixel a level from 10, the 5th, 55th and 85th pixels fall on levels 14, 64 and 94.
// White ends 60 levels from its target of 215, so the score is 60 / 40 = 1.5, above the limit of
// 1.
void ExpectWorkedExample(const AutoLUTResult& r) {
    EXPECT_EQ(r.dBottomLevel, 10);
    EXPECT_EQ(r.dTopLevel, 109);
    EXPECT_EQ(r.nWhitePoint, 155);
    EXPECT_EQ(r.nBlackPoint, 15);
    EXPECT_NEAR(r.dGamma, 1.975, 1e-12);
    EXPECT_DOUBLE_EQ(r.dWhiteDeviation, 1.5);
    EXPECT_DOUBLE_EQ(r.dBlackDeviation, 0);
    EXPECT_NEAR(r.dGammaDeviation, 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(r.dScore, 1.5);
    EXPECT_EQ(r.bWithinLimit, 0);
}

TEST(AutoLUT, WorkedExampleByCountsAndByLogarithms) {
    for (int mode : {1, 4}) {
        Image image = Ramp(10, 10, 1);
        const Image original = image;
        AutoLUTParam p = Param(mode);
        AutoLUTResult r{};
        ASSERT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 0);
        ExpectWorkedExample(r);
        const std::vector<int> table = TableOf(r);
        for (int i = 0; i <= 15; ++i)
            EXPECT_EQ(table[size_t(i)], 0) << i;
        EXPECT_EQ(table[16], 20);
        EXPECT_EQ(table[50], 126);
        // Level 85 is halfway from 15 to 155: 255 * 0.5^(1 / 1.975) is about 179.5, cut to 179.
        EXPECT_EQ(table[85], 179);
        EXPECT_EQ(table[154], 254);
        for (int i = 155; i < 256; ++i)
            EXPECT_EQ(table[size_t(i)], 255) << i;
        for (size_t j = 0; j < image.pixels.size(); ++j)
            EXPECT_EQ(image.pixels[j], table[original.pixels[j]]);
    }
    // Ten pixels a level: each adds 1 to the log measure. Mode 2 only measures.
    Image image = Ramp(40, 25, 10);
    const std::vector<uint8_t> before = image.pixels;
    AutoLUTParam p = Param(2);
    AutoLUTResult r{};
    ASSERT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 0);
    ExpectWorkedExample(r);
    EXPECT_EQ(image.pixels, before);
}

// One pixel a level makes each logarithm 0, so the percentages are undefined and the page's extent
// serves: black 10, mid 59, white 109. Mode 7 is out of range and acts as 0.
TEST(AutoLUT, SinglePixelLevelsUnderTheLogMeasureStillGiveACurve) {
    for (int mode : {0, 2, 7}) {
        Image image = Ramp(10, 10, 1);
        AutoLUTParam p = Param(mode);
        AutoLUTResult r{};
        ASSERT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 0) << mode;
        EXPECT_GT(r.nWhitePoint, r.nBlackPoint) << mode;
        EXPECT_TRUE(std::isfinite(r.dGamma)) << mode;
        EXPECT_TRUE(std::isfinite(r.dScore)) << mode;
    }
}

TEST(AutoLUT, EarlierCurveIsReapplied) {
    AutoLUTResult r{};
    r.nWhitePoint = 200;
    r.nBlackPoint = 50;
    r.dGamma = 1;
    const AutoLUTResult kept = r;
    const std::vector<int> table = TableOf(r);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[size_t(i)], i <= 50 ? 0 : i >= 200 ? 255 : (i - 50) * 255 / 150) << i;
    EXPECT_EQ(r.nWhitePoint, kept.nWhitePoint);
    // White at or below black: the curve still maps black to 0 and white to 255.
    r.nWhitePoint = 40;
    // A NaN gamma is replaced by 1, and with black at 50 the white point becomes 51, so the table
    // is a single step.
    r.dGamma = std::nan("");
    const std::vector<int> forced = TableOf(r);
    EXPECT_EQ(forced[50], 0);
    EXPECT_EQ(forced[51], 255);
}

TEST(AutoLUT, ParametersAndTheirValidation) {
    struct Case {
        double white, mid, black, whiteTarget, gamma, blackTarget;
        // A black target of 18 gives 18 + (14 - 18) / 2 + 0.5 = 16.5, cut to 16, against 15 for
        // the default target.
        int wp, bp; // for the worked example's levels (black 14, white 94)
    };
    for (const Case& c : {
             Case{0, 1, 1, 100, 5, 100, 155, 15},     // 0: all six defaults
             Case{85, 55, 5, 200, 1.9, 220, 155, 16}, // black target above white: 215 and 18
             Case{85, 55, 5, 300, 1.9, -1, 155, 16},  // out of range: 215 and 18
             Case{85, 55, 5, 215, 11, 15, 155, 15},   // gamma base above 10: 1.9
         }) {
        Image image = Ramp(10, 10, 1);
        AutoLUTParam p = Param(1);
        p.dWhitePercent = c.white;
        p.dMidPercent = c.mid;
        p.dBlackPercent = c.black;
        p.dWhiteTarget = c.whiteTarget;
        p.dGammaBase = c.gamma;
        p.dBlackTarget = c.blackTarget;
        AutoLUTResult r{};
        ASSERT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 0);
        EXPECT_EQ(r.nWhitePoint, c.wp) << c.whiteTarget;
        EXPECT_EQ(r.nBlackPoint, c.bp) << c.blackTarget;
        // The targets do not enter the gamma, so it is the same in each case.
        EXPECT_NEAR(r.dGamma, 1.975, 1e-12);
    }
}

TEST(AutoLUT, ColourUsesOneTableFromTheDarkestAndBrightestChannels) {
    Image image(10, 10, 24);
    // Averaged over the channels, black is 24, mid 74 and white 104; 50 / 80 is the same 0.625 as
    // for a single ramp.
    for (int i = 0; i < 100; ++i) {
        image.pixels[size_t(3 * i)] = uint8_t(10 + i);     // black 14
        image.pixels[size_t(3 * i + 1)] = uint8_t(30 + i); // white 114
        image.pixels[size_t(3 * i + 2)] = uint8_t(20 + i);
    }
    const std::vector<uint8_t> before = image.pixels;
    AutoLUTParam p = Param(1);
    AutoLUTResult r{};
    ASSERT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 0);
    EXPECT_EQ(r.nBlackPoint, 15);        // trunc(15 + (14 - 15) / 2 + 0.5)
    EXPECT_EQ(r.nWhitePoint, 165);       // trunc(215 + (114 - 215) / 2 + 0.5)
    EXPECT_NEAR(r.dGamma, 1.975, 1e-12); // the averaged levels keep the proportions
    const std::vector<int> table = TableOf(r);
    for (size_t j = 0; j < before.size(); ++j)
        EXPECT_EQ(image.pixels[j], table[before[j]]) << j;
}

TEST(AutoLUT, OnlyGreyAndColourPages) {
    for (int depth : {1, 16, 32}) {
        Image image(8, 8, 8);
        // Only the record's depth changes. The buffer is made as an 8-bit one, because Image sizes
        // it by depth / 8 and would get no bytes for depth 1.
        image.info.depth = uint8_t(depth);
        const std::vector<uint8_t> before = image.pixels;
        AutoLUTParam p = Param(1);
        AutoLUTResult r{};
        r.nWhitePoint = 77;
        EXPECT_EQ(ZarnAutoLUT(&image.info, &p, &image.info, &r), 36) << depth;
        EXPECT_EQ(r.nWhitePoint, 77);
        EXPECT_EQ(image.pixels, before);
    }
    Image image(8, 8, 8);
    AutoLUTParam p = Param(1);
    AutoLUTResult r{};
    EXPECT_EQ(ZarnAutoLUT(nullptr, &p, &image.info, &r), 36);
    EXPECT_EQ(ZarnAutoLUT(&image.info, nullptr, &image.info, &r), 36);
}

} // namespace
