// Table lines cut at the cells' borders and joined again by colour.
#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourTableResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One table row of cells between vertical lines at the given x; a top and a bottom line from x0 to x1.
struct Row {
    tagCellColor page{};
    tagDomainColor table{};
    tagCornerColor corner{};
    std::vector<tagCellColor> cells;
    tagDomainColor* tables[1] = {&table};
    tagRuledLineColor *top = nullptr, *bottom = nullptr;
    std::vector<tagRuledLineColor*> verticals;
    COLOR_PALETTE palette{};
    CellLineInfo info{};

    // Neighbouring cells share the vertical line between them, so n positions give n - 1 cells. A
    // position equal to shortAt gets a stub from y = 30 to 32 instead of a full border; the
    // default 0xFFFF matches none of the positions used here. The cells vector gets its final size
    // at once, because the table and the corner keep pointers to its elements.
    Row(std::vector<uint16_t> xs, uint16_t x0, uint16_t x1, uint16_t shortAt = 0xFFFF)
        : cells(xs.size() - 1) {
        COLOR_PALETTE_initialize(&palette, 64, 0, nullptr);
        CellLineInfo_Init(&info);
        table.kind = 1;
        table.owner = &page;
        page.domains = tables;
        page.domainCount = 1;
        top = line(x0, 10, x1, 10, 0);
        bottom = line(x0, 60, x1, 60, 0);
        for (uint16_t x : xs)
            verticals.push_back(x == shortAt ? line(x, 30, x, 32, 0) : line(x, 10, x, 60, 0));
        std::vector<tagRuledLineColor*> all{top, bottom};
        all.insert(all.end(), verticals.begin(), verticals.end());
        // The pointer arrays come from GR_CALLOC because the destructor hands them to GR_FREE, and
        // joining changes the line list in between.
        table.lines = static_cast<tagRuledLineColor**>(GR_CALLOC(all.size(), sizeof(tagRuledLineColor*)));
        for (tagRuledLineColor* l : all)
            table.lines[table.lineCount++] = l;
        table.cells = static_cast<tagCellColor**>(GR_CALLOC(cells.size(), sizeof(tagCellColor*)));
        corner.cells = static_cast<tagCellColor**>(GR_CALLOC(cells.size(), sizeof(tagCellColor*)));
        for (size_t k = 0; k < cells.size(); ++k) {
            tagCellColor& c = cells[k];
            c.owner = &table;
            // A cell's area lies one pixel inside its borders: lines at x = 0 and 100 leave
            // columns 1 to 99, and rows 11 to 59 lie between y = 10 and 60.
            c.area = {uint16_t(xs[k] + 1), 11, uint16_t(xs[k + 1] - 1), 59};
            c.topLine = top;
            c.bottomLine = bottom;
            c.leftLine = verticals[k];
            c.rightLine = verticals[k + 1];
            table.cells[table.cellCount++] = &c;
            corner.cells[corner.cellCount++] = &c;
        }
        // One corner spans the whole row, so its left and right borders are the first and last
        // vertical lines while its top and bottom are shared with every cell.
        corner.owner = &table;
        corner.topLine = top;
        corner.bottomLine = bottom;
        corner.leftLine = verticals.front();
        corner.rightLine = verticals.back();
        table.corners = static_cast<tagCornerColor**>(GR_CALLOC(1, sizeof(tagCornerColor*)));
        table.corners[table.cornerCount++] = &corner;
    }
    // The order matters: the info is released while the page and palette still exist, then each
    // line left in the table returns its palette reference before it is freed, and the palette
    // goes last.
    ~Row() {
        CellLineInfo_Release(&info, &palette, 1, &page);
        for (uint32_t k = 0; k < table.lineCount; ++k) {
            COLOR_PALETTE_releaseReference(&palette, &table.lines[k]->color);
            freeTableLine(table.lines[k]);
        }
        GR_FREE(table.lines);
        GR_FREE(table.cells);
        GR_FREE(table.corners);
        GR_FREE(corner.cells);
        GR_FREE(corner.lines);
        COLOR_PALETTE_destroy(&palette);
    }
    tagRuledLineColor* line(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, int32_t style) {
        auto* l = static_cast<tagRuledLineColor*>(GR_CALLOC(1, sizeof(tagRuledLineColor)));
        l->owner = &table;
        l->x1 = x1;
        l->y1 = y1;
        l->x2 = x2;
        l->y2 = y2;
        l->style = style;
        return l;
    }
    // Gives the pieces cut from one line, or an empty list when the line has no record.
    // ArrayList_Get returns the address of a slot that holds a pointer, hence the extra
    // dereference. The pieces stay owned by info.
    std::vector<DividedLine*> piecesOf(tagRuledLineColor* l) {
        std::vector<DividedLine*> out;
        OriginalLine* o = CellLineInfo_findOriginal(&info, l);
        for (int32_t k = 0; o && k < o->pieces.count; ++k)
            out.push_back(*static_cast<DividedLine**>(ArrayList_Get(&o->pieces, k)));
        return out;
    }
    // Colours are 0xRRGGBB, one per piece in list order, so 0xE01010 becomes 224, 16, 16. The rgb
    // list must be at least as long as pieces.
    void paint(const std::vector<DividedLine*>& pieces, std::vector<uint32_t> rgb) {
        for (size_t k = 0; k < pieces.size(); ++k)
            COLOR_PALETTE_getRGBColor(&palette, &pieces[k]->piece->color, int(rgb[k] >> 16),
                                      int((rgb[k] >> 8) & 255), int(rgb[k] & 255));
    }
    // Gives every piece one colour and so has to run after divideCellLines. The tests call it
    // before each join, because joining goes by the pieces' colours; paint then overrides single
    // pieces.
    void paintAll(uint32_t rgb) {
        for (int32_t k = 0; k < info.pieces.count; ++k) {
            DividedLine* d = *static_cast<DividedLine**>(ArrayList_Get(&info.pieces, k));
            COLOR_PALETTE_getRGBColor(&palette, &d->piece->color, int(rgb >> 16), int((rgb >> 8) & 255),
                                      int(rgb & 255));
        }
    }
};

constexpr uint32_t kRed = 0xE01010, kBlue = 0x1010E0, kBlack = 0x000000;

TEST(CellLines, LineCrossedByNoBorderJoinsBackWhole) {
    Row r({0, 100}, 0, 100);
    // The cell names only its top line: nothing crosses it.
    r.cells[0].leftLine = r.cells[0].rightLine = nullptr;
    // The corner refers to the same two vertical lines, so it must drop them as well for the top
    // line to remain uncrossed.
    r.corner.leftLine = r.corner.rightLine = nullptr;
    ASSERT_EQ(divideCellLines(&r.page, &r.info, 200), 1);
    const auto pieces = r.piecesOf(r.top);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->piece->style, 0); // the frame mark of a corner border is off on the piece
    r.paintAll(kBlack);
    ASSERT_EQ(joinCellLines(&r.page, &r.info, &r.palette, nullptr), 1);
    tagRuledLineColor* joined = r.cells[0].topLine;
    // The joined line is a new object even though it covers the same span, and both the cell and
    // the corner must be switched over to it.
    ASSERT_NE(joined, r.top);
    EXPECT_EQ(joined->x1, 0);
    EXPECT_EQ(joined->x2, 100);
    EXPECT_EQ(joined->style, 6); // the original's style back, as a corner's border
    EXPECT_EQ(r.corner.topLine, joined);
}

TEST(CellLines, PiecesOfOneColourJoin) {
    Row r({0, 100, 200, 300}, 0, 300);
    ASSERT_EQ(divideCellLines(&r.page, &r.info, 200), 1);
    const auto pieces = r.piecesOf(r.top);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->piece->x1, 0);
    // A cut falls on the crossing line's x: the first piece ends at 99, the next covers 100 to
    // 199, and the last starts at 200 and keeps the line's own end at 300.
    EXPECT_EQ(pieces[0]->piece->x2, 99);
    EXPECT_EQ(pieces[2]->piece->x2, 300);
    EXPECT_EQ(pieces[1]->after, &r.cells[1]); // the cell below the piece
    r.paintAll(kBlack);
    // The two red pieces touch and become one line from 0 to 199; the blue one stays alone from
    // 200 to 300. All other pieces remain black.
    r.paint(pieces, {kRed, kRed, kBlue});
    ASSERT_EQ(joinCellLines(&r.page, &r.info, &r.palette, nullptr), 1);
    EXPECT_EQ(r.cells[0].topLine, r.cells[1].topLine);
    EXPECT_NE(r.cells[1].topLine, r.cells[2].topLine);
    EXPECT_EQ(r.cells[0].topLine->x2, 199);
    EXPECT_EQ(r.cells[2].topLine->x1, 200);
    // The corner's top border has two joins, neither the whole line: it stays the original, in the
    // colour of the larger join, next to the join lines (two top, one bottom, four verticals).
    EXPECT_EQ(r.corner.topLine, r.top);
    // The red join is 200 pixels long and the blue one 101, so the original line takes red.
    EXPECT_EQ(r.top->color.color, r.cells[0].topLine->color.color);
    EXPECT_EQ(r.table.lineCount, 8u);
}

TEST(CellLines, ShortEndPiecesTakeTheirNeighboursColour) {
    // At 400 dpi the limit is 20: an end piece before the first border of 20 pixels is short.
    for (uint16_t first : {20, 21}) {
        // The single cell starts at x = first while the top line starts at 0, which leaves an end
        // piece over no cell: columns 0 to 19 for 20, and 0 to 20 for 21.
        Row r({first, 200}, 0, 200);
        ASSERT_EQ(divideCellLines(&r.page, &r.info, 400), 1);
        const auto pieces = r.piecesOf(r.top);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0]->isShort, first == 20 ? 1 : 0);
        r.paintAll(kBlack);
        // The end piece is blue and its neighbour red, so the two can only join if the short piece
        // gives up its own colour.
        r.paint(pieces, {kBlue, kRed});
        ASSERT_EQ(joinCellLines(&r.page, &r.info, &r.palette, nullptr), 1);
        uint32_t topJoins = 0;
        for (int32_t k = 0; k < r.info.joins.count; ++k) {
            const JoinLine* j = *static_cast<JoinLine**>(ArrayList_Get(&r.info.joins, k));
            // Both ends at y = 10 pick out joins of the top line; the bottom line lies at 60 and
            // the vertical ones run from 10 to 60.
            topJoins += j->line->y1 == 10 && j->line->y2 == 10;
        }
        EXPECT_EQ(topJoins, first == 20 ? 1u : 2u) << first;
    }
}

TEST(CellLines, ShortTransverseLinesMakeNoPiece) {
    // The stub at x = 100 is the right border of the first cell and the left border of the second,
    // so neither of these cells yields a piece of the top line.
    Row r({0, 100, 200, 300}, 0, 300, 100);
    ASSERT_EQ(divideCellLines(&r.page, &r.info, 200), 1);
    const auto pieces = r.piecesOf(r.top);
    ASSERT_EQ(pieces.size(), 1u); // only between x = 200 and 300, stretched over the whole line
    EXPECT_EQ(pieces[0]->piece->x1, 0);
    EXPECT_EQ(pieces[0]->piece->x2, 300);
    r.paintAll(kBlack);
    ASSERT_EQ(joinCellLines(&r.page, &r.info, &r.palette, nullptr), 1);
}

TEST(CellLines, FailedRecognitionForgetsEveryLine) {
    Row r({0, 100, 200}, 0, 200);
    ASSERT_EQ(divideCellLines(&r.page, &r.info, 200), 1);
    r.paintAll(kBlack);
    ASSERT_EQ(joinCellLines(&r.page, &r.info, &r.palette, nullptr), 1);
    // The originals still belong to the caller; everything made here goes.
    std::vector<tagRuledLineColor*> originals{r.top, r.bottom};
    originals.insert(originals.end(), r.verticals.begin(), r.verticals.end());
    // Passing 0 takes the failure path: the cells lose their line pointers and the table's list is
    // emptied, where the destructor passes 1.
    CellLineInfo_Release(&r.info, &r.palette, 0, &r.page);
    // The destructor releases info once more, so it must be put back into its initial state first.
    CellLineInfo_Init(&r.info);
    EXPECT_EQ(r.cells[0].topLine, nullptr);
    EXPECT_EQ(r.table.lineCount, 0u);
    // The table's list is empty now, so the destructor no longer reaches these lines and the test
    // has to free them itself.
    for (tagRuledLineColor* l : originals)
        freeTableLine(l);
}

} // namespace
