// Engines loaded from tiny models made here: patches, the vote over an upright and a rotated engine,
// the half-turn label map and the confidence.
#include "CnnOrient.h"
#include "EngineSupport.h"
#include "Resize.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

using zarn::ByteImage;
using zarn::CnnEngine;

using namespace zarntest;

TEST(CnnOrient, RotatedEngineVotesThroughTheHalfTurnMap) {
    EngineFolder folder;
    Engines e;
    e.a = folder.Make("model.txt", Logits({10}, 0.9));
    e.b = folder.Make("rotate_model.txt", Logits({11}, 0.9));
    ASSERT_NE(e.a, nullptr);
    ASSERT_NE(e.b, nullptr);
    EXPECT_EQ(e.a->height, kH);
    EXPECT_EQ(e.a->width, kW);
    EXPECT_EQ(e.a->votes, 3);
    std::vector<uint8_t> page(40 * 10, 200);
    int category = -1, direction = -1;
    float confidence = 0;
    EXPECT_EQ(zarn::VESKCNN_script_orientation(e.a, e.b, page.data(), 40, 10, zarn::tagRECT{0, 0, 39, 9},
                                               category, direction, confidence, 0, 3),
              0);
    EXPECT_EQ(category, 10);
    EXPECT_EQ(direction, 0);
    EXPECT_NEAR(confidence, 1.8f, 1e-5);
    // One engine: the mean probability; a rectangle past the image is limited to it.
    zarn::VESKCNN_script_orientation(e.a, nullptr, page.data(), 40, 10, zarn::tagRECT{-5, 3, 90, 40},
                                     category, direction, confidence, 2, 1);
    EXPECT_NEAR(confidence, 0.9f, 1e-5);

    // Labels 3 and 5 tied: the lower wins, direction 270.
    Engines tie;
    tie.a = folder.Make("tie.txt", Logits({3, 5}, 0.4));
    ASSERT_NE(tie.a, nullptr);
    zarn::VESKCNN_script_orientation(tie.a, nullptr, page.data(), 40, 10, zarn::tagRECT{0, 0, 39, 9},
                                     category, direction, confidence, 0, 1);
    EXPECT_EQ(category, 3);
    EXPECT_EQ(direction, 3);
    // A rotated engine's 90 degrees is the upright engine's 270.
    Engines turned;
    turned.a = folder.Make("bg.txt", Logits({24}, 0.5));
    turned.b = folder.Make("r90.txt", Logits({3}, 0.6));
    zarn::VESKCNN_script_orientation(turned.a, turned.b, page.data(), 40, 10, zarn::tagRECT{0, 0, 39, 9},
                                     category, direction, confidence, 0, 1);
    EXPECT_EQ(category, 5);
    EXPECT_EQ(direction, 1);
    zarn::VESKCNN_script_orientation(turned.a, nullptr, page.data(), 40, 10, zarn::tagRECT{0, 0, 39, 9},
                                     category, direction, confidence, 0, 1);
    EXPECT_EQ(direction, -1);
}

TEST(CnnOrient, LabelsAndCounterparts) {
    int category = 0, direction = 0;
    for (auto [label, dir] : {std::pair{24, -1}, {5, 1}, {3, 3}, {11, 2}, {26, 2}, {27, 0}}) {
        zarn::ParseLabel(label, category, direction);
        EXPECT_EQ(category, label);
        EXPECT_EQ(direction, dir) << label;
    }
    EXPECT_EQ(zarn::CounterpartLabel(3, 25), 5);
    EXPECT_EQ(zarn::CounterpartLabel(24, 25), 24);
    EXPECT_EQ(zarn::CounterpartLabel(25, 28), 26);
    EXPECT_EQ(zarn::CounterpartLabel(26, 28), 25);
    EXPECT_EQ(zarn::CounterpartLabel(27, 28), 0);
}

TEST(CnnOrient, BrokenOrMissingModelsGiveNoEngine) {
    EngineFolder folder;
    EXPECT_EQ(folder.Make("short.txt", Logits({1}, 0.5), 25 * kW * kH - 1), nullptr);
    EXPECT_EQ(zarn::VESKCNN_Init(folder.dir().c_str(), "%s/model/absent.txt"), nullptr);
    const std::string longDir(300, 'x');
    EXPECT_EQ(zarn::VESKCNN_Init(longDir.c_str(), "%s/model/model.txt"), nullptr);
}

TEST(CnnOrient, PatchesAlongTheLine) {
    auto sum = [](const zarn::Patch& p) { return std::accumulate(p.values.begin(), p.values.end(), 0.0); };
    // A line of the network's size: one patch with its mean taken off.
    std::vector<uint8_t> exact(kW * kH);
    for (size_t i = 0; i < exact.size(); ++i)
        exact[i] = uint8_t(i * 7);
    auto one = zarn::NormalizeTest(ByteImage{exact.data(), kH, kW, kW}, kW, kH, 1, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(sum(one[0]), 0.0, 1e-3);
    EXPECT_NEAR(one[0].values[1] - one[0].values[0], 7.0f, 1e-4);

    // A wide line (column value = column index) gives three windows at 0, step and 2 x step.
    std::vector<uint8_t> wide(20 * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 20; ++x)
            wide[size_t(y * 20 + x)] = uint8_t(x * 10);
    auto three = zarn::NormalizeTest(ByteImage{wide.data(), kH, 20, 20}, kW, kH, 3, 0);
    ASSERT_EQ(three.size(), 3u);
    // Each window's first column lies (its left column - its mean column) x 10 below its mean.
    EXPECT_NEAR(three[0].values[0], -35.0f, 1e-3);
    EXPECT_NEAR(three[2].values[kW - 1], 35.0f, 1e-3);
    // A narrow line is widened to the window: three identical patches.
    auto narrow = zarn::NormalizeTest(ByteImage{wide.data(), kH, 4, 20}, kW, kH, 3, 0);
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_EQ(narrow[0].values, narrow[2].values);

    // An offset: inside the line the window starts there; past its end the line is shifted left.
    auto at = zarn::NormalizeTest(ByteImage{wide.data(), kH, 20, 20}, kW, kH, 1, 5);
    EXPECT_EQ(at[0].values,
              zarn::NormalizeTest(ByteImage{wide.data() + 5, kH, 15, 20}, kW, kH, 1, 0)[0].values);
    auto past = zarn::NormalizeTest(ByteImage{wide.data(), kH, 20, 20}, kW, kH, 1, 14);
    auto squeezed = zarn::NormalizeTest_Squeezeimage(ByteImage{wide.data(), kH, 20, 20}, kW, kH, 1, 14, 1.0f);
    auto left = zarn::NormalizeTest(ByteImage{wide.data(), kH, 20, 20}, kW, kH, 1, 0);
    EXPECT_NE(past[0].values, left[0].values);
    EXPECT_EQ(squeezed[0].values, left[0].values);
}

TEST(CnnOrient, BilinearScalingKeepsFlatImagesAndHalvesRamps) {
    std::vector<uint8_t> flat(6 * 3, 77), out(12 * 6);
    murn::ResizeImageBilinear(flat.data(), 6, 3, 6, out.data(), 12, 6, 12, 1);
    for (auto v : out)
        EXPECT_EQ(v, 77);
    std::vector<uint8_t> ramp{0, 100, 200, 250}, half(2);
    murn::ResizeImageBilinear(ramp.data(), 4, 1, 4, half.data(), 2, 1, 2, 1);
    EXPECT_EQ(half[0], 50);
    EXPECT_EQ(half[1], 225);
}

} // namespace
