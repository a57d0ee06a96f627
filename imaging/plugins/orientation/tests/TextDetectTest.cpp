// The text detector: its model reader, window positions and cascade scores.
#include "TextDetect.h"
#include "DetectorSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using zarntest::DetectorModel;

TEST(TextDetect, WindowsAlongTheStrip) {
    auto model = zarn::ParseTextDetector(DetectorModel());
    ASSERT_NE(model, nullptr);
    struct Case {
        int width;
        std::vector<int> xs;
    } cases[] = {{9, {0}}, {19, {0, 4, 8, 10}}, {21, {0, 4, 8, 12}}, {8, {}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> strip(size_t(c.width) * 8, 128);
        int count = -1;
        float contrast = -1;
        auto windows = zarn::TextDetection(*model, strip.data(), c.width, 8, count, contrast);
        ASSERT_EQ(count, int(c.xs.size())) << c.width;
        for (size_t k = 0; k < c.xs.size(); ++k) {
            EXPECT_EQ(windows[k].left, c.xs[k]);
            EXPECT_EQ(windows[k].right, c.xs[k] + 8);
            EXPECT_EQ(windows[k].score, 0.0f); // a uniform strip has no contrast
        }
        EXPECT_EQ(contrast, 0.0f);
    }
}

TEST(TextDetect, CascadeAcceptsAndRejects) {
    // Vertical stripes: strong horizontal gradients pass the stage, a high threshold rejects them.
    std::vector<uint8_t> strip(30 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 30; ++x)
            strip[size_t(y * 30 + x)] = (x / 2) % 2 ? 230 : 20;
    int count = 0;
    float contrast = 0;
    auto accept = zarn::ParseTextDetector(DetectorModel(0.5f));
    auto windows = zarn::TextDetection(*accept, strip.data(), 30, 8, count, contrast);
    ASSERT_GT(count, 0);
    EXPECT_GT(contrast, 50.0f);
    for (const auto& w : windows)
        EXPECT_FLOAT_EQ(w.score, 0.9f);
    auto reject = zarn::ParseTextDetector(DetectorModel(1e9f));
    windows = zarn::TextDetection(*reject, strip.data(), 30, 8, count, contrast);
    for (const auto& w : windows)
        EXPECT_FLOAT_EQ(w.score, 0.1f);
}

// Every truncation is refused; random damage never reads outside the model or the strip.
TEST(TextDetect, DamagedModelsAreRefusedOrSafe) {
    const auto bytes = DetectorModel();
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(zarn::ParseTextDetector(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(n))),
                  nullptr)
            << n;
    std::mt19937 rng(5);
    std::vector<uint8_t> strip(40 * 10);
    for (auto& v : strip)
        v = uint8_t(rng());
    for (int round = 0; round < 2000; ++round) {
        auto damaged = bytes;
        for (int k = 0; k < 1 + int(rng() % 4); ++k)
            damaged[rng() % damaged.size()] = uint8_t(rng());
        auto model = zarn::ParseTextDetector(damaged);
        if (!model) continue;
        int count = 0;
        float contrast = 0;
        zarn::TextDetection(*model, strip.data(), 40, 10, count, contrast);
    }
    EXPECT_EQ(zarn::LoadTextDetector("/nonexistent-folder"), nullptr);
}

} // namespace

namespace {

TEST(TextDetect, LinesScoredOnTheirCoreBand) {
    // A page striped evenly over a 30-row line box: no row is darker than the mean.
    const int W = 120, H = 60;
    std::vector<uint8_t> page(size_t(W * H), 250);
    for (int y = 10; y < 40; ++y)
        for (int x = 0; x < W; ++x)
            page[size_t(y * W + x)] = (x / 2) % 2 ? 250 : 10;
    zarn::tagRECT core{};
    ASSERT_EQ(zarn::GetCentLine(page.data(), W, H, zarn::tagRECT{0, 10, 119, 39}, core, 0), 0);
    EXPECT_EQ(core.top, 16); // at most a sixth of 30 rows and one more
    EXPECT_EQ(core.bottom, 33);
    EXPECT_EQ(core.left, 0);

    auto model = zarn::ParseTextDetector(DetectorModel(0.5f));
    zarn::TEXTLINE line{};
    line.box = {0, 5, 59, 19}; // decimated by 2
    zarn::TEXTLINE* lines[] = {&line};
    ASSERT_EQ(zarn::TextureAnalysis(*model, page.data(), W, H, lines, 1, 2, 0), 0);
    EXPECT_GT(line.textureCount, 0);
    EXPECT_GT(line.textureHits, 0.0f);
    EXPECT_GT(line.textureScore, 0.5f);
    EXPECT_GT(line.textureValue, 0.0f);
}

} // namespace
