#include "FakeNoisePrimitives.h"
#include "qv/device/GannetDistortion.h"
#include "qv/device/GannetPrimitives.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv::device;
using namespace qv::device::devtest;

namespace {
KELVAIMG record(std::vector<uint8_t>& rgb, int w, int h) {
    KELVAIMG k;
    k.pixels = rgb.data();
    k.width = w;
    k.lines = h;
    k.rowBytes = w * 3;
    k.size = int32_t(rgb.size());
    return k;
}
} // namespace

TEST(GannetNoiseStage, FiltersEachPlaneInsideABorderOfTheMaskRadius) {
    GannetPrimitives p;
    addFakeNoisePrimitives(p, true);
    const int w = 16, h = 12;
    // Fine noise around 100, another level per colour.
    std::vector<uint8_t> in(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                in[(size_t(y) * w + x) * 3 + c] = uint8_t(100 + 20 * c + ((x + y) % 2 ? 6 : -6));
    const struct {
        int level, strength;
        int radius;
        float sigma;
    } cases[] = {{2, 1, 2, 96.0f}, {1, 3, 1, 288.0f}, {2, 0, 2, 1.0f}};
    for (const auto& k : cases) {
        std::vector<uint8_t> out(in.size(), 0xEE);
        KELVAIMG a = record(in, w, h), b = record(out, w, h);
        GannetNoiseParams params;
        params.pairs[0] = {k.level, k.strength};
        lastBilateral() = {};
        ASSERT_EQ(DeosNrRGBCustum(p, a, b, params), 0);
        EXPECT_EQ(lastBilateral().calls, 3);
        EXPECT_EQ(lastBilateral().mask.width, 2 * k.radius + 1);
        EXPECT_EQ(lastBilateral().roi.height, h - 2 * k.radius);
        EXPECT_EQ(lastBilateral().valueSigma, k.sigma);
        EXPECT_EQ(lastBilateral().positionSigma, k.sigma);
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
    std::vector<uint8_t> in(size_t(18) * 6 * 3, 50), out(in.size(), 0xEE);
    KELVAIMG a = record(in, 18, 6), b = record(out, 18, 6);
    EXPECT_EQ(DeosNrRGBCustum(p, a, b, GannetNoiseParams{}), 3);
    EXPECT_EQ(out, std::vector<uint8_t>(in.size(), 0xEE));
    in.assign(size_t(16) * 6 * 3, 50), out.assign(in.size(), 0xEE);
    a = record(in, 16, 6), b = record(out, 16, 6);
    b.pixels = nullptr;
    EXPECT_EQ(DeosNrRGBCustum(p, a, b, GannetNoiseParams{}), -1);
    b = record(out, 16, 6);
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
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 50));
}
