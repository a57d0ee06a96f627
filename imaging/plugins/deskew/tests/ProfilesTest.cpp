// Profiles, gradients and the edge and backing tests of the crop engine.
#include "CropEngine.h"
#include "Plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <vector>

namespace {

using namespace zarncrop;

class Profiles : public testing::Test {
protected:
    void SetUp() override {
        EngineState& s = state();
        s.gbInv = false;
        s.gd1mm = 200 / 25.4;
        s.gdblGrayZone = 22 * 200 / 254.0;
        SetFirstPassThresholds();
        uint8_t send[1034] = {};
        send[4] = 1;
        send[6] = 1;
        for (int i = 0; i < 256; ++i)
            send[10 + i] = uint8_t(i);
        MakeLUT4InvXf(3, send);
    }
    // One row of levels as a profile (x 256, as the averages are).
    static std::vector<uint32_t> Profile(const std::vector<int>& levels) {
        std::vector<uint32_t> a;
        for (int v : levels)
            a.push_back(uint32_t(v) * 256);
        return a;
    }
    static std::vector<int> Edges(const std::vector<uint32_t>& a) {
        std::vector<int32_t> g(a.size());
        GetGrad(a.data(), int(a.size()), false, g.data());
        int first, last;
        GetBothEnds(a.data(), int(a.size()), false, &first, &last);
        std::vector<int> out;
        GetEdge(g.data(), int(a.size()), first, last, out, a.data(), false);
        return out;
    }
    // Backing 10 at both ends, paper 200 from `from` to `to`, a dark line where asked.
    static std::vector<int> Row(int n, int from, int to, int lineAt = -1) {
        std::vector<int> v(n, 10);
        for (int i = from; i <= to; ++i)
            v[i] = 200;
        if (lineAt >= 0) v[lineAt] = v[lineAt + 1] = 10;
        return v;
    }
};

TEST_F(Profiles, TheIdentitySendDataMapsLevelsOneDown) {
    EXPECT_EQ(state().gbyLUT4InvXf[0], 0);
    EXPECT_EQ(state().gbyLUT4InvXf[1], 0);
    EXPECT_EQ(state().gbyLUT4InvXf[255], 254);
    state().gbInv = true;
    MakeLUT4InvXf(3, GammaPattern()); // the plug-in's block before initialisation: all zero, no table
    EXPECT_EQ(state().gbyLUT4InvXf[77], 0);
}

TEST_F(Profiles, EdgesOfARowOnTheBacking) {
    EXPECT_EQ(Edges(Profile(Row(800, 100, 700))), (std::vector<int>{99, 701}));
    EXPECT_TRUE(Edges(Profile(std::vector<int>(800, 10))).empty()); // constant: no edge
    EXPECT_TRUE(Edges(Profile(Row(800, 100, 150))).empty());        // closer than 10 mm: none
    // A thin dark line just inside the paper is passed over.
    EXPECT_EQ(Edges(Profile(Row(800, 100, 700, 103))).front(), 104);
    // Paper reaching the left border: one edge from the right, never within an inch of the left.
    std::vector<int> open = Row(800, 0, 700);
    EXPECT_EQ(Edges(Profile(open)), (std::vector<int>{701}));
}

TEST_F(Profiles, SolidBackingAndShortRuns) {
    std::vector<uint32_t> a = Profile(std::vector<int>(100, 10));
    std::vector<int32_t> g(100);
    GetGrad(a.data(), 100, false, g.data());
    EXPECT_TRUE(IsSolid(a.data(), g.data(), false, 100, 10, 20)); // fewer than 32 samples
    std::vector<uint32_t> paper = Profile(Row(100, 30, 90));
    GetGrad(paper.data(), 100, false, g.data());
    EXPECT_FALSE(IsSolid(paper.data(), g.data(), false, 100, 0, 99));
}

TEST(DeskewAnalysisImage, ResolutionsBetween150And300AreUsedInPlaceOthersScaled) {
    std::vector<uint8_t> pixels(size_t(9) * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 5);
    KELVAIMG src{pixels.data(), 8, 0, 9, 5, 9, int(pixels.size()), 300, 300, 0, 0, 8, 4};
    KELVAIMG an;
    double scale = 0;
    bool owns = true;
    ASSERT_EQ(GetImg4Anlz(&src, &an, &scale, &owns), 0);
    EXPECT_EQ(scale, 1);
    EXPECT_FALSE(owns);
    EXPECT_EQ(an.pData, src.pData);

    src.nXReso = 301;
    ASSERT_EQ(GetImg4Anlz(&src, &an, &scale, &owns), 0);
    EXPECT_EQ(scale, 0.5);
    EXPECT_EQ(an.nWidth, 5); // halved, plus one when odd
    EXPECT_EQ(an.nHeight, 3);
    EXPECT_EQ(an.pData[1 * an.nLineBytes + 2], pixels[2 * 9 + 4]);
    std::free(an.pData);

    src.nXReso = 60;
    ASSERT_EQ(GetImg4Anlz(&src, &an, &scale, &owns), 0);
    EXPECT_EQ(scale, 4);
    EXPECT_EQ(an.nHeight, 20);
    EXPECT_EQ(an.nXReso, 240);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(std::memcmp(an.pData + size_t(16 + k) * an.nLineBytes,
                              an.pData + size_t(16) * an.nLineBytes, size_t(an.nLineBytes)),
                  0);
    // Between two expanded rows the levels are mixed linearly: (3a + b) / 4 below row a.
    EXPECT_EQ(an.pData[size_t(1) * an.nLineBytes], (3 * pixels[0] + pixels[9]) / 4);
    std::free(an.pData);

    src.nXReso = 49;
    EXPECT_EQ(GetImg4Anlz(&src, &an, &scale, &owns), -5);
}

TEST(DeskewAnalysisImage, AClipPastThePageIsBackingFill) {
    std::vector<uint8_t> pixels(size_t(20) * 10, 100);
    KELVAIMG page{pixels.data(), 8, 0, 20, 10, 20, 200, 200, 200, 0, 0, 19, 9};
    _STRTLINE rect[4];
    rect[0].bVertical = true;
    rect[0].dblX = 10;
    rect[1].dblB = -8;
    rect[2].bVertical = true;
    rect[2].dblX = 25; // five columns past the right border
    rect[3].dblB = -2;
    for (bool white : {false, true}) {
        state().gbInv = white;
        KELVAIMG clipped;
        double dx = 0, dy = 0;
        ASSERT_EQ(ClipOuterFrame(&page, rect, &clipped, &dx, &dy), 0);
        EXPECT_EQ(clipped.nWidth, 16);
        EXPECT_EQ(clipped.nHeight, 7);
        EXPECT_EQ(dx, 10);
        EXPECT_EQ(dy, -2);
        EXPECT_EQ(clipped.pData[9], 100);
        EXPECT_EQ(clipped.pData[10], white ? 255 : 0);
        std::free(clipped.pData);
    }
    state().gbInv = false;
}

} // namespace
