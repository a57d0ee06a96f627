/*
 * Runs the RGB noise stage on hand-made primitives, so its calls and its output can be predicted.
 * Each test fills a primitive table, passes the image records of two chunks to DeosNrRGBCustum and
 * checks the return code and the output bytes. The filtering test also reads the shared
 * lastBilateral record, which has to be cleared before each run.
 */
#include "FakeNoisePrimitives.h"
#include "TestChunk.h"
#include "qv/device/GannetDistortion.h"
#include "qv/device/GannetPrimitives.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv::device;
using namespace qv::device::devtest;

TEST(GannetNoiseStage, FiltersEachPlaneInsideABorderOfTheMaskRadius) {
    GannetPrimitives p;
    addFakeNoisePrimitives(p, true);
    const int w = 16, h = 12;
    // Fine noise around 100, another level per colour.
    Chunk noisy(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                noisy.at(y, x, c) = uint8_t(100 + 20 * c + ((x + y) % 2 ? 6 : -6));
    const std::vector<uint8_t>& in = noisy.rgb;
    // The expected radius equals the level, and sigma is 96 times the strength (3 gives 288),
    // except that strength 0 gives 1.
    const struct {
        int level, strength;
        int radius;
        float sigma;
    } cases[] = {{2, 1, 2, 96.0f}, {1, 3, 1, 288.0f}, {2, 0, 2, 1.0f}};
    for (const auto& k : cases) {
        // 0xEE lies outside the input's range of 94 to 146, so a byte left unwritten fails the
        // comparison.
        Chunk result(w, h, 0xEE);
        const std::vector<uint8_t>& out = result.rgb;
        KELVAIMG a = noisy.record(), b = result.record();
        GannetNoiseParams params;
        params.pairs[0] = {k.level, k.strength};
        lastBilateral() = {};
        ASSERT_EQ(DeosNrRGBCustum(p, a, b, params), 0);
        EXPECT_EQ(lastBilateral().calls, 3);
        EXPECT_EQ(lastBilateral().mask.width, 2 * k.radius + 1);
        EXPECT_EQ(lastBilateral().roi.height, h - 2 * k.radius);
        EXPECT_EQ(lastBilateral().valueSigma, k.sigma);
        EXPECT_EQ(lastBilateral().positionSigma, k.sigma);
        // A 5x5 window on the checkerboard holds 13 samples of one sign and 12 of the other, so
        // its mean is off by 6/25 and truncates to the level or one below it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * w + x) * 3 + c;
                    const bool border =
                        x < k.radius || y < k.radius || x >= w - k.radius || y >= h - k.radius;
                    if (border)
                        ASSERT_EQ(out[i], in[i]) << x << "," << y;
                    else
                        ASSERT_NEAR(out[i], 100 + 20 * c, 1) << x << "," << y << " level " << k.level;
                }
    }
}

TEST(GannetNoiseStage, RefusesOddWidthsMissingPrimitivesAndAMissingOutput) {
    GannetPrimitives p;
    addFakeNoisePrimitives(p);
    Chunk odd(18, 6, 50), oddOut(18, 6, 0xEE);
    KELVAIMG a = odd.record(), b = oddOut.record();
    // Width 18 is refused with 3, and the intact 0xEE fill proves that no output was written.
    EXPECT_EQ(DeosNrRGBCustum(p, a, b, GannetNoiseParams{}), 3);
    EXPECT_EQ(oddOut.rgb, std::vector<uint8_t>(oddOut.rgb.size(), 0xEE));
    Chunk in(16, 6, 50), out(16, 6, 0xEE);
    a = in.record(), b = out.record();
    b.pixels = nullptr;
    EXPECT_EQ(DeosNrRGBCustum(p, a, b, GannetNoiseParams{}), -1);
    b = out.record();
    for (int missing = 0; missing < 5; ++missing) {
        GannetPrimitives q = p;
        if (missing == 0) q.imageMalloc = nullptr;
        if (missing == 1) q.imageFree = nullptr;
        if (missing == 2) q.splitPlanes = nullptr;
        if (missing == 3) q.mergePlanes = nullptr;
        if (missing == 4) q.bilateral = nullptr;
        EXPECT_EQ(DeosNrRGBCustum(q, a, b, GannetNoiseParams{}), -1) << missing;
    }
    EXPECT_EQ(DeosNrRGBCustum(p, a, b, GannetNoiseParams{}), 0);
    EXPECT_EQ(out.rgb, std::vector<uint8_t>(out.rgb.size(), 50));
}
