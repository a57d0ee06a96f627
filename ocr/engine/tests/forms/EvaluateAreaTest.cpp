// Areas of word evaluation: cells around a target, the page's out areas, growing a search area
// along a row, and foreign characters inside an occurrence.
#include <gtest/gtest.h>

#include <vector>

#include "KeywordPage.h"
#include "forms/evaluate/EvaluateWord.h"
#include "glyphread/Memory.h"

using formstest::KeywordPage;

namespace {

// The tests lay out characters, tables and result lines on a KeywordPage, call one area function
// of word evaluation, and compare the rectangles or flag it returns. Some replace the layout's
// line list with a local vector to control the kind and order of the lines. Rectangles are
// compared edge by edge, and where only the horizontal extent matters just the left or right edge
// is checked. The two functions that return a list allocate it, and the test releases it with
// GR_FREE.
bool same(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A result line of the given kind.
tagDomainColor lineOf(int32_t kind, VUMOOCR_AREA area) {
    // Everything but kind and area stays zero. The kinds used below are 0 for text, 1 for a table,
    // 2 for a figure, 3 for a frame and 8 for a found item.
    tagDomainColor d{};
    d.kind = kind;
    d.area = area;
    return d;
}

TEST(EvaluateAreas, CellAreaOfATarget) {
    KeywordPage page;
    auto cells = page.table({{0, 0, 300, 100}, {300, 0, 600, 100}, {600, 0, 900, 100}});
    // A nested table inside the first cell.
    page.table({{10, 10, 150, 90}, {150, 10, 290, 90}}, cells[0]);
    // The innermost cell holding the target wins, so the nested cell is expected rather than the
    // outer one. A target from 550 to 650 crosses the border at 600 and gets the union of both
    // cells, 300 to 900. With no table around it the result is the full 0 to 4000 area.
    struct Case {
        const char* name;
        VUMOOCR_AREA target, expected;
    } cases[] = {
        {"inside one nested cell", {20, 20, 60, 60}, {10, 10, 150, 90}},
        {"inside a cell", {400, 20, 500, 60}, {300, 0, 600, 100}},
        {"across two neighbouring cells", {550, 20, 650, 60}, {300, 0, 900, 100}},
        {"outside all tables", {1000, 1000, 1100, 1100}, {0, 0, 4000, 4000}},
    };
    for (const Case& c : cases) {
        VUMOOCR_AREA out{};
        int32_t visit = 5;
        ASSERT_EQ(ewe_SetAreaMulti(&page.root, c.target, &out, &visit), 0);
        EXPECT_TRUE(same(out, c.expected))
            << c.name << " " << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
}

TEST(EvaluateAreas, OutAreasInLineOrder) {
    KeywordPage page;
    page.table({{0, 0, 300, 100}, {300, 0, 600, 100}, {600, 0, 900, 100}});
    tagDomainColor figure = lineOf(2, {1000, 0, 1200, 200}), text = lineOf(0, {0, 500, 100, 540});
    // The table line has to exist before it is taken from root.domains, hence the table call
    // first. The order here is table, text, figure.
    std::vector<tagDomainColor*> lines{page.root.domains[0], &text, &figure};
    page.layout.domains = lines.data();
    page.layout.domainCount = 3;
    VUMOOCR_AREA* list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_SetOutArea(&page.layout, &list, &count), 0);
    // The table contributes its three cells, the text line nothing and the figure its own
    // rectangle: 3 + 0 + 1 = 4.
    ASSERT_EQ(count, 4);
    EXPECT_TRUE(same(list[0], VUMOOCR_AREA{0, 0, 300, 100}));
    EXPECT_TRUE(same(list[2], VUMOOCR_AREA{600, 0, 900, 100}));
    EXPECT_TRUE(same(list[3], figure.area));
    GR_FREE(list);
}

TEST(EvaluateAreas, ItemAreasOfTheAnswer) {
    // Two item nodes (two candidates of one string, one candidate of two) and a data node between.
    VUMOOCR_LOGICAL_STRING s[5]{};
    // String i starts at 10 * i, so the left edge alone tells which string a returned area came
    // from.
    for (int i = 0; i < 5; ++i)
        s[i].area = {uint16_t(i * 10), 0, uint16_t(i * 10 + 5), 5};
    VUMOOCR_LOGICAL_STRING* a0[1] = {&s[0]};
    VUMOOCR_LOGICAL_STRING* a1[1] = {&s[1]};
    VUMOOCR_LOGICAL_STRING* d0[1] = {&s[2]};
    VUMOOCR_LOGICAL_STRING* b0[2] = {&s[3], &s[4]};
    VUMOOCR_LOGICAL_CANDIDATE ca0{a0, 1}, ca1{a1, 1}, cd{d0, 1}, cb{b0, 2};
    VUMOOCR_LOGICAL_CANDIDATE* ac[2] = {&ca0, &ca1};
    VUMOOCR_LOGICAL_CANDIDATE* dc[1] = {&cd};
    VUMOOCR_LOGICAL_CANDIDATE* bc[1] = {&cb};
    VUMOOCR_LOGICAL_NODE item1{}, data{}, item2{};
    item1.candidates = ac;
    item1.candidateCount = 2;
    // The two item nodes keep type 0 from their initialisation. Type 1 marks the data node, whose
    // string starts at 20 and must be absent from the result.
    data.nodeType = 1;
    data.candidates = dc;
    data.candidateCount = 1;
    item2.candidates = bc;
    item2.candidateCount = 1;
    VUMOOCR_LOGICAL_NODE* nodes[3] = {&item1, &data, &item2};
    VUMOOCR_LOGICAL_TREE tree{};
    tree.nodes = nodes;
    tree.nodeCount = 3;
    VUMOOCR_AREA* list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_SetOutAreaItem(&tree, &list, &count), 0);
    std::vector<int> lefts;
    for (int32_t i = 0; i < count; ++i)
        lefts.push_back(list[i].left);
    // Both candidates of the first item and both strings of the second item's one candidate are
    // listed, in node order.
    EXPECT_EQ(lefts, (std::vector<int>{0, 10, 30, 40}));
    GR_FREE(list);
}

TEST(EvaluateAreas, SearchAreaGrowsAlongItsRow) {
    // The occurrence (0, 100, 100, 119), 5 slots, factor 2: gap 40, band 80..139.
    const VUMOOCR_AREA o{0, 100, 100, 119}, bound{0, 0, 4000, 4000};
    // The gap is the width per slot times the factor: 100 / 5 * 2 = 40. From the right edge 100 a
    // character at 140 is reached and one at 141 is not; the next gap counts from the new edge, so
    // 160 reaches 200. The band adds one height of 20 above and below, so a top of 79 falls
    // outside. A line blocks when the grown area would newly touch it, which is why the table
    // starting at 50 does not.
    struct Case {
        const char* name;
        std::vector<VUMOOCR_AREA> chars;
        std::vector<tagDomainColor> lines;
        uint16_t right; // of the grown area
        int tall = -1;  // a character whose second rectangle reaches 6 px lower
    } cases[] = {
        {"within the gap, then the next", {{140, 100, 160, 119}, {200, 100, 220, 119}}, {}, 220},
        {"just beyond the gap", {{141, 100, 160, 119}}, {}, 100},
        // The second character would reach down onto a character of the row below.
        {"growth stops at the first blocked character",
         {{130, 100, 150, 119}, {151, 100, 171, 119}, {195, 100, 215, 119}, {155, 121, 165, 139}},
         {},
         150,
         1},
        {"out of the band", {{120, 79, 140, 119}}, {}, 100},
        {"a frame never blocks", {{120, 100, 140, 119}}, {lineOf(3, {110, 90, 300, 130})}, 140},
        {"a figure blocks", {{120, 100, 140, 119}}, {lineOf(2, {135, 90, 300, 130})}, 100},
        {"a found item blocks", {{120, 100, 140, 119}}, {lineOf(8, {139, 105, 150, 110})}, 100},
        {"a table already touched does not", {{120, 100, 140, 119}}, {lineOf(1, {50, 90, 300, 130})}, 140},
    };
    for (auto& c : cases) {
        KeywordPage page;
        for (const auto& a : c.chars)
            page.add("A", a.left, a.top, a.right, a.bottom);
        // Only the recognition rectangle is lowered, from 119 to 125. That crosses the top of the
        // lower character at 121, so growth ends at 150 although the image rectangle stays within
        // its row.
        if (c.tall >= 0) page.chars[size_t(c.tall)]->recogArea.bottom += 6;
        std::vector<tagDomainColor*> lines;
        for (auto& l : c.lines)
            lines.push_back(&l);
        page.layout.domains = lines.data();
        page.layout.domainCount = uint32_t(lines.size());
        VUMOOCR_AREA out{};
        ASSERT_EQ(ewe_SetSearchArea(o, 5, bound, nullptr, 0, &page.layout, 2.0f, &out), 0);
        EXPECT_EQ(out.right, c.right) << c.name;
        EXPECT_EQ(out.left, 0) << c.name;
    }
    // No slots: the gap is the height times the factor (40).
    KeywordPage page;
    page.add("A", 140, 100, 160, 119);
    VUMOOCR_AREA out{};
    ASSERT_EQ(ewe_SetSearchArea(o, 0, bound, nullptr, 0, &page.layout, 2.0f, &out), 0);
    EXPECT_EQ(out.right, 160);
    // An exclusion rectangle and the bound keep it out.
    const VUMOOCR_AREA exclusion{150, 0, 155, 10};
    ASSERT_EQ(ewe_SetSearchArea(o, 0, bound, &exclusion, 1, &page.layout, 2.0f, &out), 0);
    EXPECT_EQ(out.right, 160); // not overlapping
    const VUMOOCR_AREA across{150, 110, 155, 112};
    ASSERT_EQ(ewe_SetSearchArea(o, 0, bound, &across, 1, &page.layout, 2.0f, &out), 0);
    EXPECT_EQ(out.right, 100);
    // The character ends at 160, one pixel past this bound. It is refused as a whole, leaving 100
    // rather than an edge cut to 159.
    ASSERT_EQ(ewe_SetSearchArea(o, 0, VUMOOCR_AREA{0, 0, 159, 200}, nullptr, 0, &page.layout, 2.0f, &out), 0);
    EXPECT_EQ(out.right, 100);
}

TEST(EvaluateAreas, ForeignCharactersInsideAnOccurrence) {
    KeywordPage page;
    page.line("合計", 100, 100);
    EXT_EXTRACT_INFO x{};
    x.area = {100, 100, 190, 140};
    // The slots name the occurrence's own characters, which do not count as foreign even though
    // they lie inside its area.
    tagCharColor* slots[2] = {page.chars[0], page.chars[1]};
    x.chars = slots;
    x.num = 2;
    EXPECT_EQ(ewe_CheckCharsArea(&page.layout, &x), 0);
    page.add("x", 185, 130, 200, 160); // partly inside
    EXPECT_EQ(ewe_CheckCharsArea(&page.layout, &x), 1);
    x.num = 0;
    EXPECT_EQ(ewe_CheckCharsArea(&page.layout, &x), 1);
}

} // namespace
