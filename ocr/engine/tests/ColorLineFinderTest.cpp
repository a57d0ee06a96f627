// The colour line finder on grey pages: drawn, light and border-only rules come back as the lines of
// one table; a blank page gives no table.
#include "tables/color/ColorLineFinder.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 grid of rules 2 pixels thick, value ink on paper, over 400 x 200 pixels.
std::vector<uint8_t> gridPage(uint8_t ink, uint8_t paper) {
    const int w = 400, h = 200;
    std::vector<uint8_t> g(size_t(w) * h, paper);
    for (const int y : {20, 100, 180})
        for (int x = 20; x <= 381; ++x)
            g[size_t(y) * w + x] = g[size_t(y + 1) * w + x] = ink;
    for (const int x : {20, 140, 260, 380})
        for (int y = 20; y <= 181; ++y)
            g[size_t(y) * w + x] = g[size_t(y) * w + x + 1] = ink;
    return g;
}

TEST(GlyphreadColorLineFinder, DrawnAndLightRulesAreTheLinesOfOneTable) {
    const struct {
        const char* what;
        uint8_t ink, paper;
    } cases[] = {{"dark rules", 40, 230}, {"light rules", 200, 255}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> g = gridPage(c.ink, c.paper);
        HYOU_LINE r{};
        ASSERT_EQ(GetHyouLineBySenbunFB_Sub(g.data(), 400, 200, 5, 5, &r, -0.3f), 1) << c.what;
        ASSERT_EQ(r.hyou_count, 1) << c.what;
        EXPECT_EQ(r.hyou[0].yoko_line_count, 3) << c.what;
        EXPECT_EQ(r.hyou[0].tate_line_count, 4) << c.what;
        for (int k = 0; k < r.hyou[0].yoko_line_count; ++k) {
            const COLOR_YOKO_LINE& l = r.hyou[0].yoko_line[k];
            EXPECT_LE(l.x1, 30) << c.what;
            EXPECT_GE(l.x2, 370) << c.what;
            EXPECT_EQ(l.valid, 1);
        }
        for (int k = 0; k < r.hyou[0].yoko_seg_count; ++k)
            EXPECT_LT(r.hyou[0].yoko_seg[k].line_no, r.hyou[0].yoko_line_count);
        FreeHyouLine(&r);
        EXPECT_EQ(r.hyou, nullptr);
        EXPECT_EQ(r.hyou_count, 0);
    }
}

TEST(GlyphreadColorLineFinder, ABorderBetweenShadedAreasIsALineAndABlankPageHasNone) {
    const int w = 400, h = 200;
    std::vector<uint8_t> g(size_t(w) * h, 250);
    for (int y = 60; y < 200; ++y) // a shaded lower area: its upper border is the only rule
        for (int x = 20; x < 380; ++x)
            g[size_t(y) * w + x] = 170;
    HYOU_LINE r{};
    ASSERT_EQ(GetHyouLineBySenbunFB_Sub(g.data(), w, h, 5, 5, &r, -0.3f), 1);
    int horizontal = 0;
    for (int t = 0; t < r.hyou_count; ++t)
        horizontal += r.hyou[t].yoko_line_count;
    EXPECT_GE(horizontal, 1);
    FreeHyouLine(&r);
    const std::vector<uint8_t> blank(size_t(w) * h, 255);
    ASSERT_EQ(GetHyouLineBySenbunFB_Sub(blank.data(), w, h, 5, 5, &r, -0.3f), 1);
    EXPECT_EQ(r.hyou_count, 0);
    EXPECT_EQ(r.hyou, nullptr);
}

TEST(GlyphreadColorLineFinder, AFailedAllocationLeavesAnEmptyResult) {
    const std::vector<uint8_t> g = gridPage(40, 230);
    int failed = 0;
    for (int k = 1; k < 1000; ++k) {
        HYOU_LINE r{};
        glyphread::memctl::failNthAllocation(k);
        const int rc = GetHyouLineBySenbunFB_Sub(g.data(), 400, 200, 5, 5, &r, -0.3f);
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(r.hyou_count, 1);
            FreeHyouLine(&r);
            break;
        }
        ++failed;
        // The work arrays answer 0; the result's own arrays leave it empty with 1.
        EXPECT_TRUE(rc == 0 || rc == 1) << k;
        EXPECT_EQ(r.hyou_count, 0) << k;
        EXPECT_EQ(r.hyou, nullptr) << k;
        FreeHyouLine(&r);
    }
    EXPECT_GT(failed, 5);
}

} // namespace
