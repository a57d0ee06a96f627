// Profiles, gradients and the edge and backing tests of the crop engine.
#include "CropEngine.h"
#include "Plugin.h"

#include <gtest/gtest.h>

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

} // namespace
