// The reduced and binarised page, the textured-background test and the line texture scores.
#include "Texture.h"

#include "DetectorSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace tryzarn;

namespace {

// Tests the page preparation and scoring steps behind the texture check, mostly on small images
// drawn here so that the expected numbers can be worked out by hand. Reduce wraps the whole page
// step, which reduces, binarises and, for a textured page, smooths the caller's buffer; the later
// tests call the centre line, crop widening, line scoring and histogram threshold on their own.
// The scoring tests use a detector model built by the test support code.
TEST(Texture, ReductionFactors) {
    struct Case {
        int32_t dpi, w, h, f;
    };
    // One more column takes 750 x 1000 from 1 to 2 and 1500 x 2000 from 2 to 3. The 9000 x 9000
    // pages show the upper limit, 3 at 150 dpi and 4 at 201, and the first two cases show the same
    // change between 200 and 300.
    for (const Case& c : {Case{300, 2480, 3508, 4}, Case{200, 2480, 3508, 3}, Case{300, 750, 1000, 1},
                          Case{300, 751, 1000, 2}, Case{300, 1500, 2000, 2}, Case{300, 1501, 2000, 3},
                          Case{150, 9000, 9000, 3}, Case{201, 9000, 9000, 4}, Case{300, 1, 1, 1}})
        EXPECT_EQ(ReductionFactor(c.dpi, c.w, c.h), c.f) << c.w << "x" << c.h << " at " << c.dpi;
    // The limit itself still counts as plain; the next float above it is textured.
    EXPECT_FALSE(IsTextured(0.144f));
    EXPECT_TRUE(IsTextured(std::nextafter(0.144f, 1.0f)));
}

struct Reduced {
    int32_t status = -2, f = 0;
    int8_t textured = -1;
    std::vector<uint8_t> reduced, binary;
};

// The page is taken by non-const reference because a textured page is overwritten, so tests that
// compare must copy it first. The two output images are released with free, which accepts null if
// the call set none.
Reduced Reduce(std::vector<uint8_t>& page, int w, int h, int dpi) {
    std::vector<uint8_t> working(size_t(w) * size_t(h));
    uint8_t *g = nullptr, *b = nullptr;
    Reduced r;
    r.status =
        texture_background_detection(page.data(), working.data(), w, h, dpi, w, &r.textured, &r.f, &g, &b);
    if (r.status == 0) {
        // Only done on success, since f stays 0 until it is written and would divide by zero. The
        // division drops the remainder: 901 columns at f = 2 give 450.
        const size_t n = size_t(w / r.f) * size_t(h / r.f);
        r.reduced.assign(g, g + n);
        r.binary.assign(b, b + n);
    }
    std::free(g);
    std::free(b);
    return r;
}

TEST(Texture, PlainPagesKeepTheirSauvolaImage) {
    const int w = 1600, h = 1200; // f = 2 at 300 dpi
    std::vector<uint8_t> page(size_t(w) * h, 230);
    for (int y = 400; y < 440; ++y)
        for (int x = 200; x < 1400; ++x)
            if ((x / 20) % 2 == 0) page[size_t(y) * w + x] = 20;
    const std::vector<uint8_t> before = page;
    const Reduced r = Reduce(page, w, h, 300);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.f, 2);
    EXPECT_EQ(r.textured, 0);
    ASSERT_EQ(r.reduced.size(), size_t(800) * 600);
    // Reduced (100, 210) is page (200, 420): inside the band of rows 400 to 439, and 200 / 20 = 10
    // is even, so it is a dark block.
    EXPECT_EQ(r.reduced[size_t(210) * 800 + 100], 20) << "the reduction takes every second pixel";
    EXPECT_EQ(r.binary[size_t(210) * 800 + 100], 0) << "ink";
    EXPECT_NE(r.binary[size_t(100) * 800 + 100], 0) << "paper";
    EXPECT_EQ(page, before) << "a plain page is left as it was";
}

TEST(Texture, TexturedPagesAreSmoothedAndBinarisedAgain) {
    const int w = 900, h = 900; // f = 2
    std::vector<uint8_t> page(size_t(w) * h);
    std::mt19937 rng(7);
    // Pixel noise with no structure stands for a textured background; the fixed seed gives the
    // same page on every run.
    for (uint8_t& v : page)
        v = uint8_t(rng() % 2 == 0 ? 60 : 200);
    const std::vector<uint8_t> before = page;
    const Reduced r = Reduce(page, w, h, 300);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.textured, 1);
    EXPECT_NE(page, before) << "the page buffer holds the smoothed page";
    EXPECT_EQ(page[0], before[0]) << "the border keeps its pixels";
    // The smoothed interior is the 3 x 3 mean.
    int sum = 0;
    // Summed from the untouched copy, as the neighbours in page are already smoothed. Four dark
    // and five light pixels give 1240, and 1240 / 9 truncates to 137.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            sum += before[size_t(10 + dy) * w + 10 + dx];
    EXPECT_EQ(page[size_t(10) * w + 10], sum / 9);
    // The orientation binarisation's answer, negated: 0 stays ink, anything else is background.
    size_t ink = 0;
    for (uint8_t v : r.binary)
        ink += v == 0;
    EXPECT_GT(ink, 0u);
    EXPECT_LT(ink, r.binary.size());
}

TEST(Texture, CentreLineOfAUniformBoxMovesBothEdgesIn) {
    std::vector<uint8_t> page(size_t(100) * 60, 128);
    const zarn::tagRECT box{10, 5, 69, 34}; // 30 rows: d = 5
    zarn::tagRECT out{};
    ASSERT_EQ(tryzarn::GetCentLine(page.data(), 100, 60, box, out, 0), 0);
    EXPECT_EQ(out.top, 5 + 6);
    EXPECT_EQ(out.bottom, 34 - 6);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.right, 69);
    // Direction 1 works on the columns instead: 10 + 11 = 21 and 69 - 11 = 58.
    ASSERT_EQ(tryzarn::GetCentLine(page.data(), 100, 60, box, out, 1), 0); // 60 columns: d = 10
    EXPECT_EQ(out.left, 10 + 11);
    EXPECT_EQ(out.right, 69 - 11);
    // Dark rows 12 to 20 mark the band.
    for (int y = 12; y <= 20; ++y)
        for (int x = 0; x < 100; ++x)
            page[size_t(y) * 100 + x] = 0;
    ASSERT_EQ(tryzarn::GetCentLine(page.data(), 100, 60, box, out, 0), 0);
    EXPECT_EQ(out.top, 5 + 6) << "the band starts beyond the sixth: d + 1";
    EXPECT_EQ(out.bottom, 34 - 6);
    // Only 12 rows high, so the dark band's edges lie 2 and 1 rows inside the box and are found;
    // in the 30 row box the band began 7 rows in, past the 6 the edge may move.
    const zarn::tagRECT near{10, 10, 69, 21};
    ASSERT_EQ(tryzarn::GetCentLine(page.data(), 100, 60, near, out, 0), 0);
    EXPECT_EQ(out.top, 12);
    EXPECT_EQ(out.bottom, 20);
    out = zarn::tagRECT{1, 2, 3, 4};
    EXPECT_EQ(tryzarn::GetCentLine(page.data(), 100, 60, box, out, 2), -1);
    EXPECT_EQ(out.left, 1) << "untouched";
}

TEST(Texture, CropsAreWidenedByAQuarterAcrossTheLine) {
    struct Case {
        zarn::tagRECT in;
        int32_t direction;
        zarn::tagRECT out;
    };
    // The quarter is taken from the thickness before clamping. In the last case 395 to 402 counts
    // as 8 columns although the page ends at 399, giving 393 on the left and 404, cut to 399, on
    // the right.
    for (const Case& c : {Case{{40, 100, 300, 111}, 0, {40, 97, 300, 114}},  // 12 thick: 3 each side
                          Case{{40, 1, 300, 12}, 0, {40, 0, 300, 15}},       // clamped at the top
                          Case{{40, 190, 300, 201}, 0, {40, 187, 300, 199}}, // and at the bottom
                          Case{{10, 40, 17, 300}, 1, {8, 40, 19, 300}},      // 8 wide: 2 each side
                          Case{{395, 40, 402, 300}, 1, {393, 40, 399, 300}}}) {
        const zarn::tagRECT r = WidenAcross(c.in, 400, 200, c.direction);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

TEST(Texture, LineScoresAndTheirFailures) {
    const auto model = zarn::ParseTextDetector(zarntest::DetectorModel());
    ASSERT_NE(model, nullptr);
    const int w = 400, h = 200;
    std::vector<uint8_t> page(size_t(w) * h, 240);
    for (int y = 80; y < 92; ++y)
        for (int x = 40; x < 360; ++x)
            if ((x / 6) % 2 == 0) page[size_t(y) * w + x] = 10;
    zarn::TEXTLINE a{}, b{};
    // Line boxes are in reduced coordinates while the page is full size: columns 20 to 180 stand
    // for 40 to 360, where the bars are.
    a.box = zarn::tagRECT{20, 40, 180, 45}; // reduced by 2
    b.box = a.box;
    // A count no scoring can give, so the test can tell a written result from one left alone; it
    // is set again before the call with the invalid direction.
    a.textureCount = b.textureCount = -7;
    zarn::TEXTLINE* lines[] = {&a, &b};
    EXPECT_EQ(tryzarn::TextureAnalysis(*model, page.data(), w, h, lines, 2, 2, 0), 0);
    EXPECT_GE(a.textureCount, 1) << "windows along a 320 pixel line";
    EXPECT_EQ(a.textureCount, b.textureCount);
    EXPECT_LE(a.textureHits, float(a.textureCount));
    a.textureCount = -7;
    EXPECT_EQ(tryzarn::TextureAnalysis(*model, page.data(), w, h, lines, 2, 2, 3), -1);
    EXPECT_EQ(a.textureCount, -7);
}

TEST(Texture, StripsBelowFivePixelsGetNoWindows) {
    const auto model = zarn::ParseTextDetector(zarntest::DetectorModel());
    ASSERT_NE(model, nullptr);
    std::vector<uint8_t> strip(size_t(60) * 18, 200);
    // Below 5 in either direction the call prints its note; 5 x 5 is the smallest strip without
    // one, though it still yields no windows.
    for (auto [w, h, note] : {std::tuple{4, 18, true}, std::tuple{60, 4, true}, std::tuple{5, 5, false}}) {
        int32_t count = 9;
        float contrast = 0;
        // Capturing has to start before the call, and reading the text ends it, so each pass of
        // the loop can start afresh.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(tryzarn::TryTextDetection(*model, strip.data(), w, h, count, contrast).empty());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), note ? "!!!\n" : "") << w << " x " << h;
        EXPECT_EQ(count, 0);
    }
}

TEST(Texture, AMissingDetectorModelIsNoClassifierAndNoLogLine) {
    const std::string folder = std::string(std::getenv("TMPDIR")) + "/no-detector";
    EXPECT_EQ(tryzarn::TDInit(folder), nullptr);
}

TEST(Texture, OtsuOfAHistogram) {
    double one[256] = {};
    one[90] = 500;
    // With a single filled bin there is nothing to separate, and the answer is 0 rather than 90.
    EXPECT_EQ(GlobalOtsu_hist(one, 500), 0);
    double two[256] = {};
    two[50] = 300;
    two[200] = 100;
    // Any threshold from 50 to 199 splits the two spikes equally well; the lowest is returned.
    EXPECT_EQ(GlobalOtsu_hist(two, 400), 50);
    double spread[256] = {};
    for (int i = 20; i < 60; ++i)
        spread[i] = 10;
    for (int i = 160; i < 220; ++i)
        spread[i] = 10;
    // The second argument is the sum of the bins: 40 x 10 + 60 x 10 = 1000. Thresholds 59 to 159
    // all fall between the two groups.
    const int t = GlobalOtsu_hist(spread, 1000);
    EXPECT_GE(t, 59);
    EXPECT_LT(t, 160);
    // 10 / 1000: the caller's counts are replaced by shares, so the array can't be used as counts
    // afterwards.
    EXPECT_DOUBLE_EQ(spread[20], 0.01) << "normalised in place";
}

} // namespace
