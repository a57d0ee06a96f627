// Colour tables: the module result turned into linked cells, lines and corners; the border-division
// rebuild of a table's lines.
#include "colour/recognize/CellLineRebuild.h"
#include "colour/recognize/ColourTableResult.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

NKR_RULEDLINE_SEL moduleLine(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, uint32_t kind = 0) {
    NKR_RULEDLINE_SEL l{};
    l.sx = sx;
    l.sy = sy;
    l.ex = ex;
    l.ey = ey;
    l.kind = kind;
    l.width = 1.0f;
    return l;
}

WAKU_SEL moduleCell(uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey, int32_t l, int32_t t, int32_t r,
                    int32_t b) {
    WAKU_SEL w{};
    w.sx = sx;
    w.sy = sy;
    w.ex = ex;
    w.ey = ey;
    w.line_idx[0] = l;
    w.line_idx[1] = t;
    w.line_idx[2] = r;
    w.line_idx[3] = b;
    return w;
}

void setArm(uint16_t* arm, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    arm[0] = x1;
    arm[1] = y1;
    arm[2] = x2;
    arm[3] = y2;
}

// Two cells side by side under two corners: the left cell lies inside both, the right one inside the
// second only; the top line is named by both corners with different arms. The right cell lists its
// side lines the wrong way round and a bottom index past the line list.
struct ModuleTable {
    std::vector<NKR_RULEDLINE_SEL> yoko{moduleLine(0, 0, 200, 0, 8), moduleLine(0, 100, 200, 100, 1)};
    std::vector<NKR_RULEDLINE_SEL> tate{moduleLine(0, 0, 0, 100), moduleLine(100, 0, 100, 100, 2),
                                        moduleLine(200, 0, 200, 100, 3)};
    std::vector<WAKU_SEL> waku{moduleCell(1, 1, 99, 99, 0, 0, 1, 1), moduleCell(101, 1, 199, 99, 2, 0, 1, 7)};
    std::vector<NKR_CORNER_SEL> corners;
    HYOU_SEL hyou{};
    HYOUALL all{};

    ModuleTable() {
        NKR_CORNER_SEL first{};
        first.right = 100;
        first.bottom = 100;
        first.topLine = 0;
        first.bottomLine = 1;
        first.leftLine = 0;
        first.rightLine = 1;
        first.subTableMark = 1;
        setArm(first.topRect, 0, 0, 100, 0);
        setArm(first.bottomRect, 0, 100, 100, 100);
        setArm(first.leftRect, 0, 0, 0, 100);
        setArm(first.rightRect, 100, 0, 100, 100);
        NKR_CORNER_SEL second = first;
        second.right = 200;
        second.rightLine = 2;
        second.subTableMark = 5;
        setArm(second.topRect, 0, 0, 200, 0);
        setArm(second.bottomRect, 0, 100, 200, 100);
        setArm(second.rightRect, 200, 0, 200, 100);
        corners = {first, second};
        hyou.waku = waku.data();
        hyou.waku_count = int32_t(waku.size());
        hyou.yoko = yoko.data();
        hyou.yoko_count = int32_t(yoko.size());
        hyou.tate = tate.data();
        hyou.tate_count = int32_t(tate.size());
        hyou.corner = corners.data();
        hyou.corner_count = int32_t(corners.size());
        all.hyou = &hyou;
        all.hyou_count = 1;
        all.waku_total = 2;
        all.yoko_total = 2;
        all.tate_total = 3;
    }
};

bool lists(tagCornerColor* const* items, uint32_t count, const tagCornerColor* item) {
    for (uint32_t k = 0; k < count; ++k)
        if (items[k] == item) return true;
    return false;
}

TEST(ColourTableResult, ConvertsLinksAndClaims) {
    ModuleTable m;
    NKRHYOUALL_COLOR out;
    ASSERT_EQ(ConvertResult(&out, m.all), 0);
    ASSERT_EQ(out.tableCount, 1);
    const NKRHYOU_COLOR& t = out.tables[0];
    ASSERT_EQ(t.cellCount, 3u); // two cells and the end cell
    ASSERT_EQ(t.cornerCount, 2u);
    tagCornerColor* first = t.corners[0];
    tagCornerColor* second = t.corners[1];
    tagRuledLineColor* top = t.hLines[0];

    // Styles and directions from the module kinds.
    EXPECT_EQ(top->style, 6);
    EXPECT_EQ(top->direction, 1);
    EXPECT_EQ(t.hLines[1]->style, 1);
    EXPECT_EQ(t.vLines[1]->style, 4);
    EXPECT_EQ(t.vLines[2]->style, 5);
    EXPECT_EQ(t.vLines[2]->direction, 0);

    // The shared top line keeps the later corner's arm and lists both corners.
    EXPECT_EQ(top->x2, 200);
    EXPECT_TRUE(lists(top->corners, top->cornerCount, first));
    EXPECT_TRUE(lists(top->corners, top->cornerCount, second));

    // The left cell belongs to the first corner only; the end cell to none.
    tagCellColor* left = t.cells[0];
    tagCellColor* right = t.cells[1];
    tagCellColor* end = t.cells[2];
    EXPECT_EQ(left->corner, first);
    EXPECT_EQ(right->corner, second);
    EXPECT_EQ(first->cellCount, 1u);
    EXPECT_EQ(second->cellCount, 1u);
    EXPECT_EQ(end->kind, VUMOOCR_CELL_KIND_TABLE_END);
    EXPECT_EQ(end->corner, nullptr);

    // Swapped side lines are put right; an index past the list gives no line.
    EXPECT_EQ(right->leftLine, t.vLines[1]);
    EXPECT_EQ(right->rightLine, t.vLines[2]);
    EXPECT_EQ(right->bottomLine, nullptr);

    // Flags and the table area as the union of the module's corner areas.
    EXPECT_EQ(first->origin, 1);
    EXPECT_EQ(second->origin, 0);
    EXPECT_EQ(t.left, 0);
    EXPECT_EQ(t.right, 200);
    EXPECT_EQ(t.bottom, 100);
    // Corner lines: its own borders first, then the other lines it meets, each once.
    EXPECT_EQ(first->lineCount, 4u);
    ASSERT_EQ(second->lineCount, 5u);
    EXPECT_EQ(second->lines[0], second->topLine);
    EXPECT_EQ(second->lines[4], t.vLines[1]);

    // A listed corner is not added again.
    const uint32_t before = top->cornerCount;
    EXPECT_EQ(appendRelatedCorner(top, first), 1);
    EXPECT_EQ(top->cornerCount, before);
    EXPECT_EQ(appendRelatedCorner(nullptr, first), 1);

    // Records moved into a domain survive the release of the result.
    tagDomainColor domain{};
    left->owner = &domain;
    FreeHYOUALLWRAP_COLOR(&out);
    EXPECT_EQ(out.tables, nullptr);
    GR_FREE(left->excluded);
    GR_FREE(left);
}

TEST(ColourTableResult, NoCellsGivesNothingFound) {
    ModuleTable m;
    m.all.waku_total = 0;
    NKRHYOUALL_COLOR out;
    EXPECT_EQ(ConvertResult(&out, m.all), 8);
    EXPECT_EQ(out.tables, nullptr);
    EXPECT_EQ(out.tableCount, 0);
}

TEST(ColourTableResult, IntersectionNeedsASharedPixel) {
    const VUMOOCR_AREA a{0, 0, 10, 0};
    const VUMOOCR_AREA touching{10, 0, 10, 5};
    const VUMOOCR_AREA reversed{20, 5, 11, 0};
    EXPECT_NE(isIntersectLine(&a, &touching), 0);
    EXPECT_EQ(isIntersectLine(&a, &reversed), 0);
}

// ---- Border division ------------------------------------------------------------------------

tagRuledLineColor* line(tagDomainColor* owner, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    auto* l = static_cast<tagRuledLineColor*>(GR_CALLOC(1, sizeof(tagRuledLineColor)));
    l->owner = owner;
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    return l;
}

template <typename T> T** array(std::initializer_list<T*> items) {
    auto** out = static_cast<T**>(GR_CALLOC(items.size(), sizeof(T*)));
    size_t k = 0;
    for (T* item : items)
        out[k++] = item;
    return out;
}

// A table of `cells` side by side between x = 10 and 10 + 100 * cells, with lines that stick out
// 10 pixels past the outer borders, all cells claimed by one corner.
struct Grid {
    tagCellColor page{};
    tagDomainColor table{};
    tagCornerColor corner{};
    std::vector<tagCellColor> cells;
    tagDomainColor* tables[1] = {&table};

    explicit Grid(int count) : cells(size_t(count) + 1) {
        const uint16_t right = uint16_t(10 + 100 * count);
        table.kind = 1;
        table.owner = &page;
        page.domains = tables;
        page.domainCount = 1;
        tagRuledLineColor* top = line(&table, 0, 10, right + 10, 10);
        tagRuledLineColor* bottom = line(&table, 0, 60, right + 10, 60);
        std::vector<tagRuledLineColor*> verticals;
        for (int k = 0; k <= count; ++k)
            verticals.push_back(line(&table, uint16_t(10 + 100 * k), 0, uint16_t(10 + 100 * k), 70));
        table.lineCount = uint32_t(2 + verticals.size());
        table.lines =
            static_cast<tagRuledLineColor**>(GR_CALLOC(table.lineCount, sizeof(tagRuledLineColor*)));
        table.lines[0] = top;
        table.lines[1] = bottom;
        for (size_t k = 0; k < verticals.size(); ++k)
            table.lines[2 + k] = verticals[k];
        table.cellCount = uint32_t(cells.size());
        table.cells = static_cast<tagCellColor**>(GR_CALLOC(cells.size(), sizeof(tagCellColor*)));
        corner.cellCount = uint32_t(count);
        corner.cells = static_cast<tagCellColor**>(GR_CALLOC(size_t(count), sizeof(tagCellColor*)));
        for (int k = 0; k < count; ++k) {
            tagCellColor& c = cells[size_t(k)];
            c.owner = &table;
            c.topLine = top;
            c.bottomLine = bottom;
            c.leftLine = verticals[size_t(k)];
            c.rightLine = verticals[size_t(k) + 1];
            table.cells[k] = &c;
            corner.cells[k] = &c;
        }
        cells.back().kind = VUMOOCR_CELL_KIND_TABLE_END;
        table.cells[count] = &cells.back();
        corner.topLine = top;
        corner.rightLine = verticals.back();
        table.corners = array<tagCornerColor>({&corner});
        table.cornerCount = 1;
        top->corners = array<tagCornerColor>({&corner});
        top->cornerCount = 1;
    }
    ~Grid() {
        for (uint32_t k = 0; k < table.lineCount; ++k)
            freeTableLine(table.lines[k]);
        GR_FREE(table.lines);
        GR_FREE(table.cells);
        GR_FREE(table.corners);
        GR_FREE(corner.cells);
        GR_FREE(corner.lines);
    }
};

TEST(CellLineRebuild, OneCellGivesItsFourBordersCutBetweenNeighbours) {
    Grid g(1);
    ASSERT_EQ(MakeCellLine(&g.page), 0);
    ASSERT_EQ(g.table.lineCount, 4u);
    const tagCellColor& c = g.cells[0];
    EXPECT_EQ(c.topLine->x1, 10);
    EXPECT_EQ(c.topLine->x2, 109); // one pixel before the right border
    EXPECT_EQ(c.leftLine->y1, 10);
    EXPECT_EQ(c.leftLine->y2, 59);
    EXPECT_EQ(c.topLine->lineNo, 1);
    EXPECT_EQ(c.topLine->owner, &g.table);
    // The corner follows its borders to the new lines, with the related corners copied.
    EXPECT_EQ(g.corner.topLine, c.topLine);
    EXPECT_EQ(g.corner.rightLine, c.rightLine);
    ASSERT_EQ(c.topLine->cornerCount, 1u);
    EXPECT_EQ(c.topLine->corners[0], &g.corner);
}

TEST(CellLineRebuild, SharedBorderIsOnePieceAndCornerListsItOnce) {
    Grid g(2);
    ASSERT_EQ(MakeCellLine(&g.page), 0);
    // Top and bottom cut twice, the middle border seen alike by both cells, the outer ones once.
    EXPECT_EQ(g.table.lineCount, 7u);
    EXPECT_EQ(g.cells[0].rightLine, g.cells[1].leftLine);
    EXPECT_NE(g.cells[0].topLine, g.cells[1].topLine);
    EXPECT_EQ(g.cells[1].topLine->x1, 110);
    ASSERT_EQ(ReplaceCornerLine(&g.page), 0);
    EXPECT_EQ(g.corner.lineCount, 7u);
}

TEST(CellLineRebuild, ZeroLengthBorderKeepsItsEnds) {
    Grid g(1);
    tagRuledLineColor* left = g.cells[0].leftLine;
    left->y1 = left->y2 = 30; // a dot: no slope
    ASSERT_EQ(MakeCellLine(&g.page), 0);
    EXPECT_EQ(g.cells[0].leftLine->y1, 30);
    EXPECT_EQ(g.cells[0].leftLine->y2, 30);
    // Crossing the dot counts as parallel: the top border keeps its own start.
    EXPECT_EQ(g.cells[0].topLine->x1, 0);
    EXPECT_EQ(g.cells[0].topLine->x2, 109);
}

} // namespace
