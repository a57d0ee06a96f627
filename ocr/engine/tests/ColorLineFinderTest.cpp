// The colour line finder on grey pages: drawn, light and border-only rules come back as the lines of
// one table; a blank page gives no table.
#include "tables/color/ColorLineFinder.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/color/ColorFrameRecognizer.h"
#include "tables/sel/WorkImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 grid of rules 2 pixels thick, value ink on paper, over 400 x 200 pixels.
std::vector<uint8_t> gridPage(uint8_t ink, uint8_t paper) {
    // The buffer has one byte per pixel and no row padding, so pixel (x, y) sits at y * 400 + x.
    const int w = 400, h = 200;
    std::vector<uint8_t> g(size_t(w) * h, paper);
    // The horizontal rules run to x = 381 because the last vertical rule covers columns 380 and
    // 381; stopping at 380 would leave a notch in the outer corners.
    for (const int y : {20, 100, 180})
        for (int x = 20; x <= 381; ++x)
            g[size_t(y) * w + x] = g[size_t(y + 1) * w + x] = ink;
    for (const int x : {20, 140, 260, 380})
        for (int y = 20; y <= 181; ++y)
            g[size_t(y) * w + x] = g[size_t(y) * w + x + 1] = ink;
    return g;
}

// Both contrasts must give the same counts, although the light rules differ from their paper by 55
// grey levels and the dark ones by 190.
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
            // The drawn rules span x = 20 to 381, so a found line may start up to 10 pixels late
            // and end up to 11 pixels early.
            EXPECT_LE(l.x1, 30) << c.what;
            EXPECT_GE(l.x2, 370) << c.what;
            EXPECT_EQ(l.valid, 1);
        }
        // A segment names its line by index within the same table, so line_no is compared with
        // that table's own count.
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
    // The lines are summed over the tables because the test does not fix how many tables the
    // shaded area is split into.
    int horizontal = 0;
    for (int t = 0; t < r.hyou_count; ++t)
        horizontal += r.hyou[t].yoko_line_count;
    EXPECT_GE(horizontal, 1);
    FreeHyouLine(&r);
    const std::vector<uint8_t> blank(size_t(w) * h, 255);
    // Finding nothing is still a success: the call returns 1, and the empty result shows in the
    // zero count and null pointer. The freed r is reused here.
    ASSERT_EQ(GetHyouLineBySenbunFB_Sub(blank.data(), w, h, 5, 5, &r, -0.3f), 1);
    EXPECT_EQ(r.hyou_count, 0);
    EXPECT_EQ(r.hyou, nullptr);
}

TEST(GlyphreadColorLineFinder, AFailedAllocationLeavesAnEmptyResult) {
    const std::vector<uint8_t> g = gridPage(40, 230);
    int failed = 0;
    // Each round makes the k-th allocation of one call fail, so every allocation the call makes is
    // hit in turn. The limit of 1000 merely bounds the loop.
    for (int k = 1; k < 1000; ++k) {
        HYOU_LINE r{};
        glyphread::memctl::failNthAllocation(k);
        const int rc = GetHyouLineBySenbunFB_Sub(g.data(), 400, 200, 5, 5, &r, -0.3f);
        // The counter is read before the hook is set back to 0, since setting the hook again may
        // restart the count.
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        // The call made fewer than k allocations, so none failed and the full result is due.
        // Higher values of k would only repeat this run.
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
    // Without this check the test would also pass if the hook never made an allocation fail.
    EXPECT_GT(failed, 5);
}

} // namespace

namespace {

// The colour recognizer over hand-made component tables on a drawn grid: which areas it searches.
TEST(GlyphreadColorLineFinder, TheColourRecognizerSearchesEqualAreasAndSkipsContainedOnes) {
    qv::pagegen::TableLayout l;
    l.dpi = 200, l.text = true;
    // Three columns by two rows make six cells, the waku_count expected of the first table below.
    l.colWidthsMm = {25, 25, 25};
    l.rowHeightsMm = {12, 12};
    const qv::pagegen::TablePage page = qv::pagegen::renderTable(l);
    std::vector<uint8_t> grey(size_t(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            grey[size_t(y) * page.width + x] = page.black(x, y) ? 30 : 240;
    STRETCH_IMG_DESC desc{int16_t(page.width), int16_t(page.height), int16_t(page.rowBytes), 200,
                          page.bits.data()};
    int w = 0, h = 0, D = 0, S = 0;
    uint8_t* reduced = nullptr;
    ASSERT_EQ(S_Make100DPIImage(&desc, &w, &h, &reduced, &D, &S, 200), 0);
    // The call is made for w, h, D and S; the reduced picture itself is not needed and is released
    // at once.
    GR_FREE(reduced);
    STR_SIZE = S, SIZEX_ORG = page.width, SIZEY_ORG = page.height, DPI_ORG = 200;
    read_param_nofile(0);
    read_param_prcs_nofile(0);
    // The page's outer frame is in full-size pixels, while the areas are given in the reduced
    // image's scale, hence the division by S.
    const LB32 box{0,
                   uint32_t(page.outer[0] / S),
                   uint32_t(page.outer[1] / S),
                   uint32_t(page.outer[2] / S),
                   uint32_t(page.outer[3] / S),
                   0,
                   0};
    // The area keeps its left and top sides and loses 20 columns and 10 rows, so it lies wholly
    // inside box and must yield no table of its own.
    LB32 topLeft = box;
    topLeft.xe -= 20, topLeft.ye -= 10;
    const struct {
        const char* what;
        std::vector<LB32> areas;
        int tables;
    } cases[] = {{"one area", {box}, 1},
                 {"two areas with the same box", {box, box}, 2},
                 {"an area sharing the top and left sides of a larger one", {box, topLeft}, 1}};
    for (const auto& c : cases) {
        // Record 0 stays empty: the areas start at index 1 and carry their index as number.
        std::vector<LB32> records(c.areas.size() + 1);
        for (size_t k = 0; k < c.areas.size(); ++k)
            records[k + 1] = c.areas[k], records[k + 1].number = uint32_t(k + 1);
        LB32* table = records.data();
        int count = int(c.areas.size());
        // The second image is passed as writable memory, so each case gets a fresh copy and cannot
        // see changes from the one before.
        std::vector<uint8_t> copy = page.bits;
        HYOU_INF* tables = nullptr;
        int n = 0;
        ASSERT_EQ(SEL_fr_hyou_WbCl(page.bits.data(), copy.data(), &count, &table, (w + 7) / 8 * 8, nullptr,
                                   nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr,
                                   nullptr, nullptr, nullptr, D, w, h, &tables, &n, 0, 0, grey.data(),
                                   page.width, page.height),
                  0)
            << c.what;
        EXPECT_EQ(n, c.tables) << c.what;
        if (n > 0) EXPECT_EQ(tables[0].waku_count, 6) << c.what;
        FreeHYOU(tables, n);
    }
}

} // namespace
