// Colour planes of table lines on a 3 x 3 grid: one colour, a red frame around black inner lines, and
// a line whose pieces leave a gap.
#include "colour/recognize/ColourCornerPlanes.h"
#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourTableResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds one table of nine cells, four row lines, four column lines and a single corner over the
// whole table, then has the lines cut into pieces. The records point into one another and into
// this object (tables[0] to table, each cell's owner to table), so a Grid must stay where it was
// built and must not be copied.
struct Grid {
    COLOR_PALETTE palette{};
    CellLineInfo info{};
    tagCellColor page{};
    tagDomainColor table{};
    tagCornerColor corner{};
    tagDomainColor* tables[1] = {&table};
    std::vector<tagCellColor> cells = std::vector<tagCellColor>(9);
    std::vector<tagRuledLineColor*> rows, columns;
    OutAddColorInfo out{};

    Grid() {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        CellLineInfo_Init(&info);
        page.domains = tables;
        page.domainCount = 1;
        table.kind = 1;
        table.owner = &page;
        for (int k = 0; k < 4; ++k) {
            // For k = 0 to 3 the lines lie at 0, 100, 200 and 300 and run the full 300 pixels, so
            // cell row r has rows[r] above it and rows[r + 1] below; columns work the same way.
            rows.push_back(line(0, uint16_t(100 * k), 300, uint16_t(100 * k)));
            columns.push_back(line(uint16_t(100 * k), 0, uint16_t(100 * k), 300));
        }
        table.lines = static_cast<tagRuledLineColor**>(GR_CALLOC(8, sizeof(tagRuledLineColor*)));
        for (tagRuledLineColor* l : rows)
            table.lines[table.lineCount++] = l;
        for (tagRuledLineColor* l : columns)
            table.lines[table.lineCount++] = l;
        table.cells = static_cast<tagCellColor**>(GR_CALLOC(9, sizeof(tagCellColor*)));
        corner.cells = static_cast<tagCellColor**>(GR_CALLOC(9, sizeof(tagCellColor*)));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                tagCellColor& cell = cells[size_t(3 * r + c)];
                cell.owner = &table;
                // The area stays one pixel inside the lines: the centre cell, r = 1 and c = 1,
                // covers 101 to 199 both ways between lines at 100 and 200.
                cell.area = {uint16_t(100 * c + 1), uint16_t(100 * r + 1), uint16_t(100 * c + 99),
                             uint16_t(100 * r + 99)};
                cell.topLine = rows[size_t(r)];
                cell.bottomLine = rows[size_t(r + 1)];
                cell.leftLine = columns[size_t(c)];
                cell.rightLine = columns[size_t(c + 1)];
                table.cells[table.cellCount++] = &cell;
                corner.cells[corner.cellCount++] = &cell;
            }
        corner.owner = &table;
        corner.topLine = rows.front();
        corner.bottomLine = rows.back();
        corner.leftLine = columns.front();
        corner.rightLine = columns.back();
        table.corners = static_cast<tagCornerColor**>(GR_CALLOC(1, sizeof(tagCornerColor*)));
        table.corners[table.cornerCount++] = &corner;
        // Comes last, once the page's lines, cells and corner are linked. EXPECT is used because
        // the ASSERT macros return from the function and cannot stand in a constructor.
        EXPECT_EQ(divideCellLines(&page, &info, 200), 1);
    }
    ~Grid() {
        freeOutAddColorInfo(&out);
        // The palette references held by the pieces go back first, while info still lists the
        // pieces; the palette itself is destroyed at the very end.
        for (int32_t k = 0; k < info.pieces.count; ++k)
            COLOR_PALETTE_releaseReference(
                &palette, &(*static_cast<DividedLine**>(ArrayList_Get(&info.pieces, k)))->piece->color);
        CellLineInfo_Release(&info, nullptr, 0, &page);
        for (tagRuledLineColor* l : rows)
            freeTableLine(l);
        for (tagRuledLineColor* l : columns)
            freeTableLine(l);
        GR_FREE(table.lines);
        GR_FREE(table.cells);
        GR_FREE(table.corners);
        GR_FREE(corner.cells);
        GR_FREE(corner.lines);
        COLOR_PALETTE_destroy(&palette);
    }
    tagRuledLineColor* line(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
        auto* l = static_cast<tagRuledLineColor*>(GR_CALLOC(1, sizeof(tagRuledLineColor)));
        l->owner = &table;
        l->x1 = x1;
        l->y1 = y1;
        l->x2 = x2;
        l->y2 = y2;
        return l;
    }
    // Pieces of the outer lines in frame colour, the others in inner colour.
    void paint(uint32_t frame, uint32_t inner) {
        for (int32_t k = 0; k < info.pieces.count; ++k) {
            DividedLine* d = *static_cast<DividedLine**>(ArrayList_Get(&info.pieces, k));
            const tagRuledLineColor* o = d->original->line;
            const bool outer =
                o == rows.front() || o == rows.back() || o == columns.front() || o == columns.back();
            const uint32_t rgb = outer ? frame : inner;
            COLOR_PALETTE_getRGBColor(&palette, &d->piece->color, int(rgb >> 16), int((rgb >> 8) & 255),
                                      int(rgb & 255));
        }
    }
    const CellColorEntry& entryOf(int cell) const {
        // A cell without an entry yields entry 0, so out must hold at least one entry.
        for (uint32_t k = 0; k < out.cellCount; ++k)
            if (out.cells[k].cell == &cells[size_t(cell)]) return out.cells[k];
        return out.cells[0];
    }
    // The result indexes out.colors and equally the colors array of a cell entry. Red alone tells
    // the test colours apart: 0 for black, 0xE0 for red.
    int position(uint8_t red) const {
        for (uint32_t k = 0; k < out.colorCount; ++k)
            if (out.colors[k].slot->color->R == red) return int(k);
        return -1;
    }
};

constexpr uint32_t kRed = 0xE00000, kBlack = 0x000000;

TEST(CornerPlanes, OneColourPageFlagsEveryCell) {
    Grid g;
    g.paint(kBlack, kBlack);
    ASSERT_EQ(ChangeColorCorner(&g.page, &g.palette, &g.info, &g.out), 0);
    ASSERT_EQ(g.out.colorCount, 1u);
    ASSERT_EQ(g.out.cellCount, 9u);
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_EQ(g.out.cells[k].colors[0], 1);
}

TEST(CornerPlanes, RedFrameAroundBlackLines) {
    Grid g;
    g.paint(kRed, kBlack);
    ASSERT_EQ(ChangeColorCorner(&g.page, &g.palette, &g.info, &g.out), 0);
    ASSERT_EQ(g.out.colorCount, 2u);
    // Positions are looked up rather than assumed, and the checks for -1 must come before their
    // use as indices.
    const int black = g.position(0), red = g.position(0xE0);
    ASSERT_GE(black, 0);
    ASSERT_GE(red, 0);
    EXPECT_EQ(g.out.colors[black].plane, 1);
    EXPECT_EQ(g.out.colors[red].plane, 2);
    // Cells are numbered 3 * r + c, so cell 4 is row 1, column 1; its lines are rows[1], rows[2],
    // columns[1] and columns[2], none of them on the frame.
    for (int c = 0; c < 9; ++c) {
        const CellColorEntry& e = g.entryOf(c);
        EXPECT_EQ(e.colors[0], g.out.colors[black].number) << c;
        // Every cell along the inside of the frame carries red; the centre does not.
        EXPECT_EQ(e.colors[red], c == 4 ? 0 : g.out.colors[red].number) << c;
    }
}

TEST(CornerPlanes, GapInALineSkipsTheTable) {
    Grid g;
    g.paint(kRed, kBlack);
    // The middle piece of the second row line starts one pixel late.
    for (int32_t k = 0; k < g.info.pieces.count; ++k) {
        DividedLine* d = *static_cast<DividedLine**>(ArrayList_Get(&g.info.pieces, k));
        // The piece is found by its line and its start: x = 100 is where columns[1] crosses, and a
        // start of 101 no longer meets that crossing.
        if (d->original->line == g.rows[1] && d->piece->x1 == 100) d->piece->x1 = 101;
    }
    // A gap is no error: the call still returns 0, and the skipped table shows only in flags that
    // stay 0.
    ASSERT_EQ(ChangeColorCorner(&g.page, &g.palette, &g.info, &g.out), 0);
    for (uint32_t k = 0; k < g.out.cellCount; ++k)
        for (uint32_t c = 0; c < g.out.colorCount; ++c)
            EXPECT_EQ(g.out.cells[k].colors[c], 0);
}

} // namespace
