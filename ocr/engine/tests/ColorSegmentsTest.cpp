// Segments of the colour line finder: the search windows, strong and weak rows, the length filters of
// the merge, and the coverage bound of weak segments.
#include "tables/color/ColorSegments.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Page {
    int w, h;
    std::vector<uint8_t> grey, bits;
    Page(int width, int height)
        : w(width), h(height), grey(size_t(width) * height, 255), bits(size_t((width + 7) / 8) * height) {}
    void black(int x, int y) {
        grey[size_t(y) * w + x] = 0;
        bits[size_t(y) * ((w + 7) / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

std::vector<std::pair<int, int>> horizontalSegments(Page& p) {
    std::vector<SFB_SEGMENT> segs(64);
    int n = 0;
    EXPECT_EQ(YokoRinsetsu(p.grey.data(), p.bits.data(), p.w, p.h, segs.data(), 64, &n), 1);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.push_back({segs[i].x1, segs[i].x2});
    return out;
}

TEST(GlyphreadColorSegments, SearchWindowsFollowTheImageWidth) {
    const struct {
        int width;
        std::vector<std::pair<int, int>> windows;
    } cases[] = {
        {55, {{2, 52}}}, {56, {{2, 53}}}, {57, {{2, 53}, {3, 54}}}, {70, {{2, 53}, {10, 61}, {16, 67}}}};
    for (const auto& c : cases) {
        Page p(c.width, 20);
        for (int y = 8; y <= 10; ++y) // a rule 3 pixels thick across the image
            for (int x = 0; x < c.width; ++x)
                p.black(x, y);
        EXPECT_EQ(horizontalSegments(p), c.windows) << c.width;
    }
    // The vertical twin: one window of 25 rows in an image 28 rows high, rows 2 .. 25.
    Page v(20, 28);
    for (int y = 0; y < 28; ++y)
        v.black(10, y), v.black(11, y);
    std::vector<SFB_SEGMENT> segs(8);
    int n = 0;
    ASSERT_EQ(TateRinsetsu(v.grey.data(), v.bits.data(), 20, 28, segs.data(), 8, &n), 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::vector<int>({segs[0].x1, segs[0].x2, segs[0].y1, segs[0].y2}),
              std::vector<int>({10, 11, 2, 25}));
    // A full segment array ends the search.
    EXPECT_EQ(TateRinsetsu(v.grey.data(), v.bits.data(), 20, 28, segs.data(), 0, &n), 0);
}

TEST(GlyphreadColorSegments, AWeakRowIsALineOnlyBetweenDifferentAreas) {
    // Row 10 has 49 of the window's 52 pixels black; above it white, below it white or grey 200.
    for (const int below : {255, 200}) {
        Page p(56, 20);
        for (int y = 11; y < 20; ++y)
            for (int x = 0; x < 56; ++x)
                p.grey[size_t(y) * 56 + x] = uint8_t(below);
        // The grey row is dark throughout; its binarisation missed three pixels.
        for (int x = 0; x < 56; ++x)
            p.grey[size_t(10) * 56 + x] = 0;
        for (int x = 2; x <= 53; ++x)
            if (x % 17 != 0) p.black(x, 10);
        const auto segs = horizontalSegments(p);
        EXPECT_EQ(segs.size(), below == 200 ? 1u : 0u) << below;
    }
}

TEST(GlyphreadColorSegments, TheMergeFilterDropsShortLines) {
    for (const auto& [horizontal, length, lines] :
         {std::tuple{true, 73, 0}, {true, 74, 1}, {false, 36, 0}, {false, 37, 1}}) {
        SFB_SEGMENT s[2] = {horizontal ? SFB_SEGMENT{0, 0, 10, 5, 10 + length - 20, 7}
                                       : SFB_SEGMENT{0, 0, 5, 10, 7, 10 + length - 10},
                            horizontal ? SFB_SEGMENT{0, 0, 10 + length - 20, 5, 10 + length, 7}
                                       : SFB_SEGMENT{0, 0, 5, 10 + length - 10, 7, 10 + length}};
        std::vector<SFB_LINE> out(4);
        int n = -1;
        ASSERT_EQ((horizontal ? YokoSegmTougou : TateSegmTougou)(2, s, &n, out.data(), 1), 1);
        EXPECT_EQ(n, lines) << horizontal << " " << length;
        EXPECT_EQ((s[0].flags & 0x10) != 0, lines == 0) << horizontal << " " << length;
        if (lines == 1) {
            EXPECT_EQ(out[0].first, 1);
            EXPECT_EQ(s[0].next, 2);
            EXPECT_EQ(s[1].next, 0);
        }
    }
    // One empty column between two horizontal segments keeps them apart.
    SFB_SEGMENT apart[2] = {{0, 0, 0, 5, 99, 7}, {0, 0, 101, 5, 199, 7}};
    std::vector<SFB_LINE> out(4);
    int n = 0;
    ASSERT_EQ(YokoSegmTougou(2, apart, &n, out.data(), 0), 1);
    EXPECT_EQ(n, 2);
}

TEST(GlyphreadColorSegments, ASegmentCoveredOver90PercentOrLessIsWeak) {
    for (const auto& [covered, weak] : {std::pair{90, true}, std::pair{91, false}}) {
        Page p(120, 10);
        std::vector<uint8_t> contrast(size_t(15) * 10);
        for (int x = 10; x < 10 + covered; ++x) {
            p.grey[size_t(5) * 120 + x] = 0;
            contrast[size_t(5) * 15 + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        SFB_SEGMENT s{0, 0, 10, 5, 109, 5};
        YokoSenbunFB(p.grey.data(), contrast.data(), 120, 10, &s, 1);
        EXPECT_EQ((s.flags & 0x10) != 0, weak) << covered;
    }
}

} // namespace

namespace {

SFB_LINE line(int x1, int y1, int x2, int y2) {
    return SFB_LINE{0, -1, x1, y1, x2, y2};
}

TEST(GlyphreadColorSegments, LinesWithin20PixelsFormOneTable) {
    SetHyouNumber(0, nullptr, 0, nullptr);
    EXPECT_EQ(iHyouNum_GlobalInSenbunFB, 1) << "no lines count as one empty table";
    // A horizontal line ending at 200, and a vertical one starting 20 (then 21) pixels right of it.
    for (const auto& [gap, tables] : {std::pair{20, 1}, std::pair{21, 2}}) {
        SFB_LINE yoko[1] = {line(0, 100, 200, 102)};
        SFB_LINE tate[1] = {line(200 + gap, 90, 202 + gap, 300)};
        SetHyouNumber(1, yoko, 1, tate);
        EXPECT_EQ(iHyouNum_GlobalInSenbunFB, tables) << gap;
        EXPECT_EQ(yoko[0].hyou_no == tate[0].hyou_no, tables == 1) << gap;
    }
    // Two grids far apart: each one's lines contiguous and numbered alike; horizontal lines only.
    SFB_LINE yoko[4] = {line(1000, 0, 1200, 2), line(0, 0, 200, 2), line(1000, 20, 1200, 22),
                        line(0, 20, 200, 22)};
    SetHyouNumber(4, yoko, 0, nullptr);
    EXPECT_EQ(iHyouNum_GlobalInSenbunFB, 2);
    EXPECT_EQ(yoko[0].hyou_no, yoko[1].hyou_no);
    EXPECT_EQ(yoko[2].hyou_no, yoko[3].hyou_no);
    EXPECT_NE(yoko[0].hyou_no, yoko[2].hyou_no);
    EXPECT_EQ(std::abs(yoko[0].x1 - yoko[1].x1), 0);
    // 4000 lines each far from the others split one by one without running out of stack.
    std::vector<SFB_LINE> many;
    for (int k = 0; k < 4000; ++k)
        many.push_back(line(k * 100, 0, k * 100 + 30, 2));
    SetHyouNumber(4000, many.data(), 0, nullptr);
    EXPECT_EQ(iHyouNum_GlobalInSenbunFB, 4000);
}

} // namespace
