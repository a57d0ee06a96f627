#include "BlankTestSupport.h"

using blank::Bytes;
using blanktest::Grey;

namespace {

// A 100 x 100 page whose ROI (the middle 81 x 81) holds `dark` pixels at `level`.
Bytes PageWithDarkShare(int darkPixels, uint8_t level) {
    Bytes page(100 * 100, 250);
    int placed = 0;
    for (int y = 10; y < 91 && placed < darkPixels; y += 2)
        for (int x = 10; x < 91 && placed < darkPixels; x += 2, ++placed)
            page[size_t(y) * 100 + x] = level;
    return page;
}

TEST(WhitePaper, StatisticalJudgementReasons) {
    blank::Thresholds t;
    // 81 x 81 = 6561 ROI pixels; 1.9 % dark keeps c240 at 0.981.
    blank::JudgeResult r = blank::judge_gray_image(PageWithDarkShare(125, 100), 100, 100, t);
    EXPECT_TRUE(r.blank);
    EXPECT_EQ(r.reason, "white_coverage");
    // 3 % below 240 but above 235, and under 1 % below 235.
    Bytes page = PageWithDarkShare(197, 238);
    for (int i = 0; i < 50; ++i)
        page[size_t(12 + 2 * (i / 40)) * 100 + 11 + 2 * (i % 40)] = 90;
    r = blank::judge_gray_image(page, 100, 100, t);
    EXPECT_TRUE(r.blank);
    EXPECT_EQ(r.reason, "white_coverage_235");
    // Print everywhere: content.
    Grey text = blanktest::TextPage(600, 400, 150);
    r = blank::judge_gray_image(text.pixels, text.width, text.height, t);
    EXPECT_FALSE(r.blank);
    EXPECT_EQ(r.reason, "content_detected");
    // A grey page of fine grain and no print.
    Bytes grain(200 * 200);
    for (size_t i = 0; i < grain.size(); ++i)
        grain[i] = uint8_t(200 + (i * 7919) % 3);
    r = blank::judge_gray_image(grain, 200, 200, t);
    EXPECT_TRUE(r.blank);
    EXPECT_EQ(r.reason, "quantile+residual");
}

TEST(WhitePaper, NarrowRoiHasNoResidualStatistics) {
    // 16 columns give a 14-column ROI: only the spread decides, and a small one is blank.
    Bytes page(16 * 200);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = uint8_t(150 + (i * 31) % 40);
    const blank::JudgeResult r = blank::judge_gray_image(page, 16, 200, blank::Thresholds{});
    EXPECT_TRUE(r.blank);
    EXPECT_EQ(r.reason, "quantile+residual");
    EXPECT_LT(r.histWidth, 60);
}

TEST(WhitePaper, Statistics) {
    EXPECT_EQ(blank::percentile_from_hist({}, 0.5), 255);
    EXPECT_EQ(blank::percentile_from_hist({1, 2, 3, 4}, 0.5), 2);
    EXPECT_DOUBLE_EQ(blank::calc_stddev({2, 4, 4, 4, 5, 5, 7, 9}), 2.0);
    EXPECT_DOUBLE_EQ(blank::entropy_value({0, 0, 255, 255}), 1.0);
    EXPECT_EQ(blank::hist_width(Bytes(100, 7)), -1); // last level at most 95 %: 6, first from 5 %: 7
    EXPECT_EQ(blank::edge_density(Bytes(2 * 10, 0), 10, 2), 0.0);
    Bytes dust(100 * 100, 255);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            dust[size_t(y + 40) * 100 + x + 40] = 0; // one blob of 49 pixels: 0.49 %
    EXPECT_TRUE(blank::allow_big_dust_gate(dust, 100, 100, 200, 0.015, 0.006));
    dust[size_t(47) * 100 + 47] = 0; // joins diagonally: 50 pixels
    for (int x = 0; x < 20; ++x)
        dust[size_t(48) * 100 + 48 + x] = 0;
    EXPECT_FALSE(blank::allow_big_dust_gate(dust, 100, 100, 200, 0.015, 0.006));
}

TEST(WhitePaper, EdgeCountCodesAndLimits) {
    Grey white = blanktest::WhitePage(300, 300, 150);
    KELVAIMG image = white.Image();
    int s = 0;
    EXPECT_EQ(KelvaJugWhitePaper(&image, &s, nullptr, nullptr), 1);
    image.nXReso = 24;
    EXPECT_EQ(KelvaJugWhitePaper(&image, &s, nullptr, nullptr), kWhitePaperBadImage);
    image = white.Image();
    image.nDepth = 16;
    EXPECT_EQ(KelvaJugWhitePaper(&image, &s, nullptr, nullptr), kWhitePaperBadImage);
    image = white.Image();
    image.nEndX = 400; // a rectangle beyond the image is refused, never read
    EXPECT_EQ(KelvaJugWhitePaper(&image, &s, nullptr, nullptr), kWhitePaperBadImage);

    // Dark dots on the sampling grid (every 4th pixel at 150 dpi): 25 x 6 / 4 = 37 are allowed.
    for (int marks : {37, 38}) {
        Grey g = blanktest::WhitePage(300, 300, 150);
        for (int i = 0; i < marks; ++i)
            g.pixels[size_t(40 + 8 * (i / 20)) * 300 + 40 + 8 * (i % 20)] = 100;
        KELVAIMG k = g.Image();
        blank::INHERIT_INF work;
        work.pixelsPerMm = 6;
        work.edgeThreshold = 40;
        EXPECT_EQ(blank::img_gray2mono_imgall_uragami(k.pData, 300, 300, 300, 90000, 150, 150, 0, 0, 299, 299,
                                                      25, &work),
                  marks == 37 ? 1 : 0)
            << marks;
    }
    int two = 0;
    KELVAJDGWP_OPTION option{1};
    image = white.Image();
    EXPECT_EQ(KelvaJugWhitePaper2(&image, &two, nullptr, nullptr, &option), 1);
}

TEST(WhitePaper, ThirdVariantWithItsReductionAndBlobCheck) {
    for (int dpi : {300, 600}) {
        Grey white = blanktest::WhitePage(dpi * 4, dpi * 5, dpi);
        Grey text = blanktest::TextPage(dpi * 4, dpi * 5, dpi);
        KELVAIMG w = white.Image(), t = text.Image();
        int s = 0;
        unsigned weak = 0;
        EXPECT_EQ(KelvaJugWhitePaper3(&w, &s, nullptr, nullptr, nullptr, &weak), 1) << dpi;
        EXPECT_EQ(weak, 0u);
        EXPECT_EQ(KelvaJugWhitePaper3(&t, &s, nullptr, nullptr, nullptr, &weak), 0) << dpi;
    }
    // A soft grey blob of 10 mm: no step on the grid is steep enough for a mark, but its dark core
    // is a blob above 8 mm; a 5 mm one passes.
    for (int size : {60, 30}) {
        Grey blob = blanktest::WhitePage(600, 750, 150);
        for (int y = 280; y < 320 + size; ++y)
            for (int x = 280; x < 320 + size; ++x) {
                const int inside = std::min({x - 280, 320 + size - 1 - x, y - 280, 320 + size - 1 - y});
                blob.pixels[size_t(y) * 600 + x] = uint8_t(std::max(200, 248 - 2 * inside));
            }
        KELVAIMG b = blob.Image();
        int s = 0;
        EXPECT_EQ(KelvaJugWhitePaper3(&b, &s, nullptr, nullptr, nullptr, nullptr), size == 60 ? 0 : 1)
            << size;
    }
    Grey small = blanktest::WhitePage(100, 100, 150);
    KELVAIMG b = small.Image();
    int s = 0;
    b.nDepth = 24;
    EXPECT_EQ(KelvaJugWhitePaper3(&b, &s, nullptr, nullptr, nullptr, nullptr), kWhitePaperBadImage);
}

TEST(WhitePaper, BinarisationLevelOfTheHistogram) {
    double hist[256] = {};
    hist[240] = 100;
    uint8_t level = 0;
    blank::img_hist_bw(hist, &level);
    EXPECT_EQ(level, 225);
    Grey g = blanktest::WhitePage(40, 40, 150);
    KELVAIMG k = g.Image();
    EXPECT_EQ(img_slice_make(&k, &level), 1);
}

} // namespace
