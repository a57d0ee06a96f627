// The page noise estimate: block levels, the cleanest block's place and the chosen pre-filter.
#include "Binarization.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

class NoiseAnalysis : public zarntest::BoundLibraries {
protected:
    // Grey noise with one flat square, whose blocks are the cleanest of the page.
    static std::vector<uint8_t> NoisyPage(int width, int height, int x0, int y0, int side, int spread) {
        std::vector<uint8_t> page(size_t(width) * size_t(height));
        std::mt19937 random(5);
        for (auto& v : page)
            v = uint8_t(150 + int(random() % unsigned(2 * spread + 1)) - spread);
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                page[size_t(y) * size_t(width) + size_t(x)] = 180;
        return page;
    }
};

TEST_F(NoiseAnalysis, CleanestBlockInInputPixels) {
    struct Case {
        int width, height, x0, y0, side, expectedX, expectedY;
    } cases[] = {
        {640, 700, 200, 300, 100, 204, 304},   // the page itself
        {1280, 1400, 400, 600, 200, 408, 608}, // worked at half size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto page = NoisyPage(c.width, c.height, c.x0, c.y0, c.side, 40);
        int nar[6] = {0, 0, 0, -99, 0, 0};
        ASSERT_EQ(zarn::ImageNoiseFilterAnalyzeFunction(page.data(), c.height, c.width, nar), 0);
        EXPECT_EQ(nar[4], c.expectedX);
        EXPECT_EQ(nar[5], c.expectedY);
        EXPECT_EQ(nar[3], -99);
        EXPECT_GE(nar[1], -30);
        EXPECT_LE(nar[1], 0);
        EXPECT_GE(nar[2], 0);
        EXPECT_LE(nar[2], 4);
    }
}

TEST_F(NoiseAnalysis, HistogramPeaks) {
    // A rise at 40 to a peak at 42, and a maximum at 10 below the first bin that counts.
    std::vector<double> v(64, 0.0);
    v[40] = 5;
    v[41] = 8;
    v[42] = 9;
    v[43] = 4;
    v[10] = 20;
    int peaks[64], valleys[64], np = 0, nv = 0;
    zarn::GetHistPeackFunction(v.data(), 64, 20, 10, peaks, &np, valleys, &nv);
    ASSERT_EQ(np, 2);
    EXPECT_EQ(peaks[0], 42);
    EXPECT_EQ(peaks[1], 10);
    ASSERT_GE(nv, 1);
    EXPECT_EQ(valleys[0], 44);
}

} // namespace

namespace {

class StainAnalysis : public zarntest::BoundLibraries {};

TEST_F(StainAnalysis, FindsTheWindowRichestInSmallComponents) {
    // Paper with a patch of small dots in its lower right part.
    const int W = 800, H = 700;
    std::vector<uint8_t> page(size_t(W) * size_t(H), 230);
    for (int y = 450; y < 650; y += 14)
        for (int x = 500; x < 750; x += 14)
            for (int dy = 0; dy < 9; ++dy)
                for (int dx = 0; dx < 9; ++dx)
                    page[size_t(y + dy) * size_t(W) + size_t(x + dx)] = 40;
    int32_t params[zarn::kParamCount];
    zarn::DefaultBinaryParam(params);
    int32_t record[16] = {}, status[zarn::kStatusCount] = {};
    ASSERT_EQ(zarn::intelligenceStainNoiseAnalyzeFunction(page.data(), H, W, 0, params, record, status), 0);
    EXPECT_GT(record[5], 450);
    EXPECT_GT(record[6], 380);
    EXPECT_GT(record[7], 0);
    EXPECT_GT(record[8], 0);
}

} // namespace
