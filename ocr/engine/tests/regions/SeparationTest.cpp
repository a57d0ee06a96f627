// Size classes of a page's components: ordinary components, large areas and ruled lines.
#include "regions/ryouiki/Separation.h"
#include "RegionsTestUtil.h"

#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the size classification and the side histograms on small hand-made component lists whose
// results can be worked out on paper. The classification tests build their components by corner
// and size, with inclusive ends (30 wide from 0 ends at 29), and pass them through one wrapper
// that calls the engine, copies both result lists and frees the originals. The call rewrites the
// component list it is given, so a list has to be renewed before it is used again.
LB rect(uint16_t xs, uint16_t ys, uint16_t w, uint16_t h) {
    LB l{};
    l.xs = xs;
    l.ys = ys;
    l.xe = uint16_t(xs + w - 1);
    l.ye = uint16_t(ys + h - 1);
    return l;
}

struct Discretion {
    int large;
    std::vector<AreaRec> areas;
    std::vector<AreaRec> lines;
    int error;
};

// Copies both lists before freeing them, so the caller is left with plain vectors. Without an area
// array the first vector is empty, yet `large` still carries the returned count. The rectangles
// come by reference because the tests check what the call did to them.
Discretion discretion(std::vector<LB>& rects, int maximumSize, int unit, int resolution = 300) {
    AreaRec* areas = nullptr;
    KeisenList keisen{};
    int error = -1;
    const int n = area_discretion(rects.data(), maximumSize, uint16_t(rects.size()), unit, 600, &areas,
                                  &keisen, resolution, &error);
    Discretion d{n, std::vector<AreaRec>(areas, areas + (areas ? n : 0)),
                 std::vector<AreaRec>(keisen.lines, keisen.lines + keisen.count), error};
    GR_FREE(areas);
    GR_FREE(keisen.lines);
    return d;
}

TEST(RegionsSeparation, RuledLinesAndLargeAreasByUnit) {
    std::vector<LB> rects{rect(0, 0, 30, 30), rect(0, 100, 1000, 20), rect(0, 200, 1000, 40),
                          rect(2000, 0, 20, 1000)};
    const Discretion d = discretion(rects, 520, 40);
    EXPECT_EQ(d.error, 0);
    ASSERT_EQ(d.large, 1); // 1000 x 40: ratio 0.04, size 520 >= 240
    EXPECT_EQ(d.areas[0].tag, 2);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0].tag, RYOU_LINE_H);
    EXPECT_EQ(d.lines[0].xe, 999);
    EXPECT_EQ(d.lines[1].tag, RYOU_LINE_V);
    // Lines are collapsed to their top-left point; large areas keep their rectangle here.
    EXPECT_EQ(rects[1].xe, rects[1].xs);
    EXPECT_EQ(rects[1].ye, rects[1].ys);
    EXPECT_EQ(rects[2].xe, 999);
}

TEST(RegionsSeparation, UnitChoice) {
    struct Case {
        int unit, maximum, resolution, large;
        const char* why;
    } cases[] = {
        {300, 300, 300, 1, "unit equal to the largest size: 40, so 300 >= 240"},
        {14, 300, 300, 1, "unit below 15: 40"},
        {60, 300, 300, 0, "six units 360 > 300: nothing"},
        {45, 300, 300, 1, "unit 45: threshold 270"},
        {50, 300, 300, 1, "unit 50: six units reach the largest size; threshold 300"},
        {500, 9000, 300, 1, "above ten 10.5-point heights (437): 437, threshold 2622 <= 2800"},
    };
    for (const Case& c : cases) {
        std::vector<LB> rects{rect(0, 0, 20, 20), rect(100, 100, 300, 300), rect(0, 1000, 2800, 2800)};
        const Discretion d = discretion(rects, c.maximum, c.unit, c.resolution);
        // Only presence is compared: at unit 45 the threshold is 270, which both the 300 and the
        // 2800 box reach, so the count need not be 1.
        EXPECT_EQ(d.large >= 1, c.large == 1) << c.why;
    }
    // No component six units large: no large area and no ruled line, whatever the shapes.
    std::vector<LB> rects{rect(0, 0, 20, 20), rect(0, 100, 100, 10)};
    // Six units are 120, above the largest size of 110 given here, so the flat 100 x 10 box is
    // neither listed nor collapsed.
    const Discretion none = discretion(rects, 110, 20);
    EXPECT_EQ(none.large, 0);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(rects[1].xe, 99);
}

TEST(RegionsSeparation, AllocationFailureIsReported) {
    std::vector<LB> rects{rect(0, 100, 1000, 20), rect(0, 200, 1000, 40)};
    for (int k : {1, 2}) {
        glyphread::memctl::failNthAllocation(k);
        const Discretion d = discretion(rects, 520, 40);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(d.error, 1) << k;
        EXPECT_EQ(d.large, 0);
        EXPECT_TRUE(d.lines.empty());
        // The list outlives the round, and the ruled line may already be collapsed when the
        // allocation fails. The 1000 x 40 box keeps its rectangle and needs no renewal.
        rects[0] = rect(0, 100, 1000, 20);
    }
}

TEST(RegionsSeparation, SideHistogram) {
    const LB rects[4] = {rect(0, 0, 2, 2), rect(0, 0, 20, 20), rect(0, 0, 10, 30), rect(0, 0, 40, 40)};
    uint16_t* h = nullptr;
    int maximum = 0, peak = 0;
    ASSERT_EQ(size_histo_side(rects, 4, &h, &maximum, &peak), 0);
    EXPECT_EQ(maximum, 40);
    EXPECT_EQ(peak, 2);
    // The 20 x 20 and the 10 x 30 box share this bin, as both have a mean side of 20.
    EXPECT_EQ(h[20], 2);
    EXPECT_EQ(h[2], 0); // below the window
    GR_FREE(h);
    ASSERT_EQ(size_histo_side_LB(rects, 4, &h, &maximum, &peak), 0);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(getMaxHistWhite(h, 19, 21, 5), 5);
    EXPECT_EQ(getMaxHistWhite(h, 20, 20, 1), 0);
    // With the start above the end the result is 0, not the 9 passed last.
    EXPECT_EQ(getMaxHistWhite(h, 21, 20, 9), 0);
    GR_FREE(h);
}

} // namespace
