// Profiles, gradients and the edge and backing tests of the crop engine.
#include "CropEngine.h"
#include "Plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <random>
#include <utility>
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

// A box on the page is read in place when a view is allowed, with the pixels and origin of the copy;
// one past the page is copied all the same.
TEST(DeskewAnalysisImage, AClipOnThePageViewsThePixelsACopyWouldHold) {
    std::vector<uint8_t> pixels(size_t(20) * 10);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    KELVAIMG page{pixels.data(), 8, 0, 20, 10, 20, 200, 200, 200, 0, 0, 19, 9};
    for (const double right : {15.0, 25.0}) {
        _STRTLINE rect[4];
        rect[0].bVertical = true;
        rect[0].dblX = 3;
        rect[1].dblB = -8;
        rect[2].bVertical = true;
        rect[2].dblX = right;
        rect[3].dblB = -2;
        KELVAIMG copy, view;
        double cx = 0, cy = 0, vx = 0, vy = 0;
        bool viewed = true;
        ASSERT_EQ(ClipOuterFrame(&page, rect, &copy, &cx, &cy), 0);
        ASSERT_EQ(ClipOuterFrame(&page, rect, &view, &vx, &vy, &viewed), 0);
        EXPECT_EQ(viewed, right < 20);
        EXPECT_EQ(std::pair(vx, vy), std::pair(cx, cy));
        ASSERT_EQ(std::pair(view.nWidth, view.nHeight), std::pair(copy.nWidth, copy.nHeight));
        for (int y = 0; y < copy.nHeight; ++y)
            for (int x = 0; x < copy.nWidth; ++x)
                ASSERT_EQ(view.pData[ptrdiff_t(y) * view.nLineBytes + x],
                          copy.pData[ptrdiff_t(y) * copy.nLineBytes + x])
                    << right << " " << x << "," << y;
        std::free(copy.pData);
        if (!viewed) std::free(view.pData);
    }
}

// The row and column profiles from running sums give each position's window average as the single
// window does, for grey and colour and every window size the engine can be asked for.
TEST_F(Profiles, RowAndColumnProfilesEqualTheWindowAverageAtEachPosition) {
    std::mt19937 random(7);
    for (const int depth : {8, 24}) {
        const int c = depth / 8, w = 61, h = 47;
        std::vector<uint8_t> pixels(size_t(w) * c * h);
        for (uint8_t& p : pixels)
            p = uint8_t(random());
        KELVAIMG image{pixels.data(), depth, 0, w, h,     w * c, int(pixels.size()),
                       200,           200,   0, 0, w - 1, h - 1};
        for (const int window : {0, 1, 2, 3, 4, 5}) {
            const int half = window / 2;
            auto at = [&](int x, int y, int ch) {
                const uint8_t* centre = pixels.data() + size_t(y) * w * c + size_t(x) * c + ch;
                return c == 3 ? GetAve_C3(centre, w * c, window) : GetAve_C1(centre, w * c, window);
            };
            for (const int row : {half, h / 2, h - 1 - half}) {
                std::vector<uint32_t> a(size_t(w) * c);
                GetRowAve(&image, row, window, a.data());
                for (int x = half; x <= w - 1 - half; ++x)
                    for (int ch = 0; ch < c; ++ch)
                        ASSERT_EQ(a[size_t(x) * c + ch], at(x, row, ch))
                            << "depth " << depth << " window " << window << " row " << row << " x " << x;
            }
            for (const int column : {half, w / 2, w - 1 - half}) {
                std::vector<uint32_t> a(size_t(h) * c);
                GetClmAve(&image, column, window, a.data());
                for (int y = half; y <= h - 1 - half; ++y)
                    for (int ch = 0; ch < c; ++ch)
                        ASSERT_EQ(a[size_t(y) * c + ch], at(column, y, ch))
                            << "depth " << depth << " window " << window << " column " << column << " y "
                            << y;
            }
        }
    }
}

// The strongest cells of the vote are those of the full accumulator scanned row by row, ties
// included, down to the fewest votes asked for: sheets' edges (a few strong lines) and scattered points
// (many equal cells), with points whose distance falls outside the accumulator.
TEST(DeskewHoughVote, StrongestCellsEqualAScanOfTheFullAccumulator) {
    _SINCOS* table = nullptr;
    ASSERT_TRUE(MakeSinCosTbl(&table));
    auto fullScan = [&](const std::vector<tagPOINT>& points, int diag) {
        const size_t rows = size_t(2) * diag;
        std::vector<uint32_t> acc(rows * 900);
        for (const tagPOINT& p : points)
            for (int t = 0; t < 900; ++t) {
                const int rho = int(
                    RoundHalfAway(double(p.x) * table[2 * t].dblCos + double(-p.y) * table[2 * t].dblSin));
                const int64_t r = int64_t(rho) + diag;
                if (r >= 0 && r < int64_t(rows)) ++acc[size_t(r) * 900 + size_t(t)];
            }
        std::vector<HoughPeak> peaks(kHoughPeaks);
        for (size_t r = 0; r < rows; ++r)
            for (size_t t = 0; t < 900; ++t) {
                const int votes = int(acc[r * 900 + t]);
                if (votes <= peaks.back().votes) continue;
                size_t at = 0;
                while (peaks[at].votes >= votes)
                    ++at;
                std::move_backward(peaks.begin() + ptrdiff_t(at), peaks.end() - 1, peaks.end());
                peaks[at] = {int(2 * t), int(r) - diag, votes};
            }
        return peaks;
    };
    std::mt19937 random(11);
    struct Case {
        const char* name;
        int lines, scattered, diag, minimum;
    };
    for (const Case& k :
         {Case{"sheet edges", 4, 0, 400, 1}, Case{"edges and noise", 4, 60, 400, 1},
          Case{"edges and noise, ten votes", 4, 60, 400, 10}, Case{"scattered", 0, 150, 400, 1},
          Case{"one point", 0, 1, 400, 1}, Case{"past the accumulator", 2, 80, 120, 10}}) {
        std::vector<tagPOINT> rows, columns;
        for (int l = 0; l < k.lines; ++l)
            for (int i = 0; i < 40; ++i) {
                const int along = 20 + 6 * i, at = 30 + 200 * (l % 2) + (i * (l + 1)) / 17;
                (l < 2 ? rows : columns).push_back(l < 2 ? tagPOINT{at, along} : tagPOINT{along, at});
            }
        for (int i = 0; i < k.scattered; ++i)
            columns.push_back({int64_t(random() % 280), int64_t(random() % 260)});
        std::vector<tagPOINT> all = rows;
        all.insert(all.end(), columns.begin(), columns.end());
        HoughPeak peaks[kHoughPeaks];
        ASSERT_TRUE(HoughStrongestCells(rows, columns, k.diag, table, k.minimum, peaks)) << k.name;
        std::vector<HoughPeak> expected = fullScan(all, k.diag);
        for (HoughPeak& p : expected)
            if (p.votes < k.minimum) p = HoughPeak{};
        for (int i = 0; i < kHoughPeaks; ++i) {
            ASSERT_EQ(peaks[i].votes, expected[size_t(i)].votes) << k.name << " cell " << i;
            ASSERT_EQ(peaks[i].theta, expected[size_t(i)].theta) << k.name << " cell " << i;
            ASSERT_EQ(peaks[i].rho, expected[size_t(i)].rho) << k.name << " cell " << i;
        }
    }
    delete[] table;
}

} // namespace
