// The table/figure layer's sets and lists, and the colour-page area classification.
#include "regions/ryouiki/TableFigure.h"
#include "RegionsTestUtil.h"

#include "api/EngineParams.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how components of a colour page are sorted into areas and separators, and how the
// table/figure containers are filled, merged and released. The classification cases go through one
// wrapper that turns the engine's arrays into vectors and frees them; they depend on engine
// parameters that persist between calls, so these are reset around them. The container test
// follows ownership instead: what is allocated on the way is handed to the release functions,
// which must leave null pointers and zero counts behind. Both tests also force allocation
// failures.
LB rect(uint16_t xs, uint16_t ys, uint16_t w, uint16_t h) {
    LB l{};
    l.xs = xs;
    l.ys = ys;
    l.xe = uint16_t(xs + w - 1);
    l.ye = uint16_t(ys + h - 1);
    return l;
}

struct ColourClasses {
    int areas;
    std::vector<AreaRec> lines;
    int error;
};

// Only the area count is kept, since the tests never look at the area records; the separators are
// copied before their array is freed. `error` starts at -1, so an expected 0 or 1 must have been
// written by the call.
ColourClasses classify(std::vector<LB>& rects, int largest, int frequent, int percent = 100) {
    AreaRec* areas = nullptr;
    KeisenList keisen{};
    int error = -1;
    const int n = area_discretion_color(rects.data(), largest, uint16_t(rects.size()), frequent, percent,
                                        &areas, &keisen, &error);
    ColourClasses c{n, std::vector<AreaRec>(keisen.lines, keisen.lines + keisen.count), error};
    GR_FREE(areas);
    GR_FREE(keisen.lines);
    return c;
}

TEST(RegionsTableFigure, ColourAreaClassification) {
    // Mean sides 10 (a character), 25 and 510 (a 1000 x 20 separator).
    struct Case {
        int largest, frequent;
        const char* separatorHeightMax;
        int areas;
        size_t lines;
        const char* why;
    } cases[] = {
        {510, 5, "", 1, 1, "5 works as 20: the 25 box is an area"},
        {2000, 300, "", 0, 1, "300 works as 200: 1000 is over 4 x 200 (not over 4 x 300)"},
        {150, 50, "", 0, 0, "largest mean side below 4 x 50: nothing"},
        {510, 5, "21", 1, 1, "a separator 20 thick below the limit 21"},
        {510, 5, "20", 2, 0, "limit 20: an ordinary area"},
    };
    for (const Case& c : cases) {
        // Without this reset the separator limit of one case would still hold in the next.
        ENGPRM_initialize();
        if (*c.separatorHeightMax) vumo_ocr_set_engine_param("SeparatorHeightMax", c.separatorHeightMax);
        std::vector<LB> rects{rect(0, 0, 10, 10), rect(100, 0, 25, 25), rect(0, 200, 1000, 20)};
        const ColourClasses got = classify(rects, c.largest, c.frequent);
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(got.areas, c.areas) << c.why;
        EXPECT_EQ(got.lines.size(), c.lines) << c.why;
        if (c.lines == 1) {
            EXPECT_EQ(got.lines[0].tag, RYOU_LINE_H);
            EXPECT_EQ(rects[2].xe, rects[2].xs); // collapsed to its top-left pixel
        }
    }
    // Takes back the limit of 20 left by the last case. Under it the 20-thick bar counts as an
    // ordinary area, and the rounds below would have no separator list to fail on.
    ENGPRM_initialize();
    // A failed list is reported, not taken for a page without areas.
    for (int k : {1, 2}) {
        std::vector<LB> rects{rect(100, 0, 25, 25), rect(0, 200, 1000, 20)};
        glyphread::memctl::failNthAllocation(k);
        const ColourClasses got = classify(rects, 510, 5);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(got.error, 1);
        EXPECT_EQ(got.areas, 0);
        EXPECT_TRUE(got.lines.empty());
        // On failure the bar must keep its full width: a collapsed rectangle without a line record
        // would lose the separator.
        EXPECT_EQ(rects[1].xe, 999);
    }
}

TEST(RegionsTableFigure, LayerAndListsAreReleased) {
    regions_test::attach();
    TableFigureLayer layer;
    InitTableFigureLayer(&layer);
    ASSERT_EQ(AddElemset(&layer.sets[TF_LAYER_TABLES], regions_test::rect(16, 0, 0, 10, 10)), 0);
    DeleteTableFigureLayer(&layer);
    EXPECT_EQ(layer.sets[TF_LAYER_TABLES].count, 0);
    EXPECT_EQ(layer.sets[TF_LAYER_TABLES].items, nullptr);

    // The first two boxes overlap in 5 to 9 both ways and become one; the third lies apart, so two
    // remain.
    const LB labels[3] = {rect(0, 0, 10, 10), rect(5, 5, 10, 10), rect(50, 50, 4, 4)};
    LB* merged = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(GetIntegLabels(labels, 3, &merged, &n), 0);
    EXPECT_EQ(n, 2);
    glyphread::memctl::failNthAllocation(1);
    // Both outputs start from values that a failed call must overwrite, so that a caller who frees
    // or loops over them after an error meets null and 0.
    LB* none = reinterpret_cast<LB*>(1);
    uint16_t zero = 7;
    EXPECT_EQ(GetIntegLabels(labels, 3, &none, &zero), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zero, 0);

    AreaSet areas{};
    areas.entry[AREA_FIGURES].count = 1;
    areas.entry[AREA_FIGURES].areas = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec)));
    regions_test::OwnedSet elements;
    elements.add(regions_test::rect(32, 0, 0, 5, 5));
    // Takes over the merged labels as well, which is why they are not freed here; the null
    // arguments stand for lists that were not made.
    Free_tablefigure(nullptr, nullptr, merged, nullptr, &areas, &elements.set);
    EXPECT_EQ(areas.entry[AREA_FIGURES].areas, nullptr);
    EXPECT_EQ(areas.entry[AREA_FIGURES].count, 0);
    EXPECT_EQ(elements.set.count, 0);
}

} // namespace
