// Corners for groups of cells: filled runs of one colour, and colour-plane regions of a table's layer.
#include "colour/recognize/ColourCorners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The record is zeroed, so owner stays null; ~Table releases it with plain GR_FREE.
tagRuledLineColor* ruled(int32_t number, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    auto* l = static_cast<tagRuledLineColor*>(GR_CALLOC(1, sizeof(tagRuledLineColor)));
    l->lineNo = number;
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    return l;
}

// A row of cells between vertical lines 100 pixels apart, one ordinary corner per group of cells.
struct Table {
    COLOR_PALETTE palette{};
    tagCellColor page{};
    tagDomainColor table{};
    // tables[0] and the owner pointers refer to this object, so a Table must not be copied or
    // moved.
    tagDomainColor* tables[1] = {&table};
    std::vector<tagCellColor> cells;
    std::vector<tagRuledLineColor*> lines;
    std::vector<tagCornerColor*> corners;

    Table(int count, const std::vector<std::vector<int>>& groups) : cells(size_t(count)) {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        page.domains = tables;
        page.domainCount = 1;
        table.kind = 1;
        table.owner = &page;
        tagRuledLineColor* top = ruled(1, 0, 0, uint16_t(100 * count), 0);
        tagRuledLineColor* bottom = ruled(2, 0, 50, uint16_t(100 * count), 50);
        lines = {top, bottom};
        // Index and number both continue after the two horizontal lines: lines[2 + k] has number 3
        // + k and lies at x = 100 * k. Three cells give four vertical lines, at 0, 100, 200 and
        // 300, and cell 1 lies between lines[3] and lines[4].
        for (int k = 0; k <= count; ++k)
            lines.push_back(ruled(3 + k, uint16_t(100 * k), 0, uint16_t(100 * k), 50));
        for (int k = 0; k < count; ++k) {
            tagCellColor& c = cells[size_t(k)];
            c.owner = &table;
            c.area = {uint16_t(100 * k + 1), 1, uint16_t(100 * k + 99), 49};
            c.topLine = top;
            c.bottomLine = bottom;
            c.leftLine = lines[size_t(2 + k)];
            c.rightLine = lines[size_t(3 + k)];
        }
        table.cells = static_cast<tagCellColor**>(GR_CALLOC(cells.size(), sizeof(tagCellColor*)));
        for (tagCellColor& c : cells)
            table.cells[table.cellCount++] = &c;
        for (const auto& g : groups) {
            auto* k = static_cast<tagCornerColor*>(GR_CALLOC(1, sizeof(tagCornerColor)));
            k->owner = &table;
            k->cells = static_cast<tagCellColor**>(GR_CALLOC(g.size(), sizeof(tagCellColor*)));
            for (int i : g)
                k->cells[k->cellCount++] = &cells[size_t(i)];
            // The cell list has to be complete here, because the area is the union of those cells;
            // the ruled lines are resolved after that, with cells and area in place.
            k->area = getUnionCellArea(k->cells, k->cellCount);
            resolveRoundRuledlines(k);
            corners.push_back(k);
        }
        table.corners = static_cast<tagCornerColor**>(GR_CALLOC(corners.size(), sizeof(tagCornerColor*)));
        for (tagCornerColor* k : corners)
            table.corners[table.cornerCount++] = k;
    }
    ~Table() {
        // Walks table.corners and its count, not the corners vector, because the calls under test
        // can append corners to the table that the vector has never seen.
        for (uint32_t k = 0; k < table.cornerCount; ++k) {
            tagCornerColor* c = table.corners[k];
            COLOR_PALETTE_releaseReference(&palette, &c->lineColor);
            COLOR_PALETTE_releaseReference(&palette, &c->fillColor);
            GR_FREE(c->cells);
            GR_FREE(c->lines);
            GR_FREE(c);
        }
        GR_FREE(table.corners);
        GR_FREE(table.cells);
        // Cell fills hold palette references too, so they go back before the palette is destroyed.
        for (tagCellColor& c : cells)
            COLOR_PALETTE_releaseReference(&palette, &c.fill);
        // The table's own line list is never filled, so the line records are released through this
        // vector.
        for (tagRuledLineColor* l : lines)
            GR_FREE(l);
        COLOR_PALETTE_destroy(&palette);
    }
    void fill(int k, int r, int g, int b) {
        cells[size_t(k)].kind = CELL_KIND_FILLED;
        COLOR_PALETTE_getRGBColor(&palette, &cells[size_t(k)].fill, r, g, b);
    }
    // Filters by origin so that the ordinary corners built by the constructor are left out; the
    // pointers still belong to the table.
    std::vector<const tagCornerColor*> ofOrigin(int32_t origin) const {
        std::vector<const tagCornerColor*> out;
        for (uint32_t k = 0; k < table.cornerCount; ++k)
            if (table.corners[k]->origin == origin) out.push_back(table.corners[k]);
        return out;
    }
};

TEST(ColourCorners, FilledRunsOfOneColourBecomeOneFillArea) {
    // Cells 0 and 2 share (200, 220, 255) in both cases. With the same colour in the middle the
    // three cells form one run; with (255, 200, 0) there the run breaks, and equal colours that do
    // not touch stay apart, giving three corners.
    struct Case {
        bool sameMiddle;
        size_t corners;
    } cases[] = {{true, 1}, {false, 3}};
    for (const Case& c : cases) {
        Table t(3, {{0, 1, 2}});
        t.fill(0, 200, 220, 255);
        t.fill(1, c.sameMiddle ? 200 : 255, c.sameMiddle ? 220 : 200, c.sameMiddle ? 255 : 0);
        t.fill(2, 200, 220, 255);
        ASSERT_EQ(createCornerByMennuriCells(&t.page, &t.palette), 1);
        const auto fills = t.ofOrigin(CORNER_ORIGIN_FILLED);
        ASSERT_EQ(fills.size(), c.corners) << c.sameMiddle;
        if (c.sameMiddle) {
            // The cells cover 1 to 299, but the fill area reaches out to the ruled lines at 0 and
            // 300.
            EXPECT_EQ(fills[0]->area.left, 0);
            EXPECT_EQ(fills[0]->area.right, 300);
            EXPECT_EQ(fills[0]->fillColor.color->B, 255);
            EXPECT_EQ(fills[0]->cellCount, 0u); // a fill area keeps no cells or lines
            EXPECT_EQ(fills[0]->topLine, nullptr);
        }
    }
}

TEST(ColourCorners, AbsentColoursCompare) {
    COLOR_REF none{}, other{};
    // The two agree in the first three members and differ in the last four, so the final check
    // shows that a difference in those four does not make colours unequal.
    RGBHSI red{200, 0, 0, 0, 0, 0, 0}, alsoRed{200, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(equalsColor(&none, &other), 1);
    other.color = &red;
    EXPECT_EQ(equalsColor(&none, &other), 0);
    none.color = &alsoRed;
    EXPECT_EQ(equalsColor(&none, &other), 1);
}

TEST(ColourCorners, PlaneRegionOverACornersCellsRecoloursIt) {
    // Cells 0 and 1 under one corner, cell 3 under another, away from them; all share the base colour
    // (black, position 0); cells 0 and 1 are also inside a red region (position 1).
    Table t(4, {{0, 1}, {3}});
    COLOR_REF black{}, red{};
    COLOR_PALETTE_getRGBColor(&t.palette, &black, 0, 0, 0);
    COLOR_PALETTE_getRGBColor(&t.palette, &red, 220, 0, 0);
    OutAddColorInfo info{};
    std::vector<CellColorEntry> entries(3);
    const int cellOf[3] = {0, 1, 3};
    // Each colors array has one place per colour position, holding the colour's number or 0: cells
    // 0 and 1 get {1, 2}, cell 3 gets {1, 0}. Cell 2 has neither an entry nor a corner.
    for (int k = 0; k < 3; ++k) {
        entries[size_t(k)].number = k;
        entries[size_t(k)].cell = &t.cells[size_t(cellOf[k])];
        entries[size_t(k)].colors = static_cast<int32_t*>(GR_CALLOC(2, sizeof(int32_t)));
        entries[size_t(k)].colors[0] = 1;
        entries[size_t(k)].colors[1] = k < 2 ? 2 : 0;
    }
    // These entries point at the local references black and red, which therefore are released only
    // after the layers are gone.
    ColorEntry colours[2] = {{&black, 1, 1, -1}, {&red, 2, 2, -1}};
    info.cells = entries.data();
    info.cellCount = 3;
    info.colors = colours;
    info.colorCount = 2;
    ArrayList layers;
    initTableColorLayers(&layers);
    ASSERT_EQ(createTableColorLayers(&layers, &t.page, &info), 1);
    ASSERT_EQ(createCornerBySameColorRuledLines(&t.page, &t.palette, nullptr, &layers), 1);
    EXPECT_EQ(t.table.cornerCount, 2u); // no corner added: the covered corner takes the red
    ASSERT_NE(t.corners[0]->lineColor.color, nullptr);
    // Corner 0 holds exactly the cells of the red region, so red wins over the base colour that
    // covers them as well; corner 1 has cell 3 alone and gets black.
    EXPECT_EQ(t.corners[0]->lineColor.color->R, 220);
    EXPECT_EQ(t.corners[1]->lineColor.color->R, 0); // the base colour
    // Release runs backwards: layers, then the colour arrays, then the palette references, all
    // before t destroys the palette at the end of the scope.
    destroyTableColorLayers(&layers);
    for (CellColorEntry& e : entries)
        GR_FREE(e.colors);
    COLOR_PALETTE_releaseReference(&t.palette, &black);
    COLOR_PALETTE_releaseReference(&t.palette, &red);
}

} // namespace
