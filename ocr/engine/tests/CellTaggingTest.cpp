// Cell tagging of black-and-white table frames: header, input and mixed cells judged from the page,
// header links along shared ruled lines, and row and column numbers from the grid of the lines.
#include "tables/celllink/CellTagging.h"
#include "tables/celllink/TableFrame4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = 400, kH = 400, kRow = (kW + 7) / 8;

struct Page {
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(kRow) * kH, 0);
    void box(int l, int t, int r, int b) {
        // Corners are inclusive and the leftmost pixel of a byte is its top bit: x = 10 sets bit
        // 0x20 of byte 1 in the row.
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                bits[size_t(y) * kRow + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

// type 0 asks for a judgement from the page (printed or not), type 1 is an input cell.
VUMOOCR_CELL4 cell(int l, int t, int r, int b, int left, int top, int right, int bottom, int type) {
    VUMOOCR_CELL4 c{};
    c.area = VUMOOCR_AREA{uint16_t(l), uint16_t(t), uint16_t(r), uint16_t(b)};
    // The line numbers stand in the order left, top, right, bottom; header links depend on cells
    // sharing such a number.
    c.lines[0] = left, c.lines[1] = top, c.lines[2] = right, c.lines[3] = bottom;
    c.type = int16_t(type);
    return c;
}

// The frame borrows the vector, so results appear in the caller's cells, and the vector must not
// grow while the frame is used.
TABLEFRAME4 frameOf(std::vector<VUMOOCR_CELL4>& cells) {
    TABLEFRAME4 f{};
    f.status = 1;
    f.cells = cells.data();
    f.cellCount = int32_t(cells.size());
    return f;
}

TEST(CellTagging, HeadersInputsAndMixedCellsFromThePage) {
    Page page;
    std::vector<VUMOOCR_CELL4> cells = {
        cell(10, 10, 200, 14, 1, 2, 3, 4, 0),    // 5 pixels high: too thin to hold text
        cell(10, 30, 200, 80, 1, 5, 3, 6, 0),    // text in its left third
        cell(10, 100, 200, 150, 1, 7, 3, 8, 0),  // text across the cell
        cell(10, 170, 200, 220, 1, 9, 3, 10, 0), // only specks
        cell(10, 240, 200, 290, 1, 11, 3, 12, 0) // nothing
    };
    page.box(10, 10, 200, 14);
    // The text ends at column 60, inside the left third of 10..200, which ends near 73; the input
    // part therefore starts at 61.
    page.box(20, 40, 60, 70);
    page.box(20, 110, 190, 140);
    page.box(50, 190, 51, 191);
    TABLEFRAME4 frame = frameOf(cells);
    // On return the types carry other meanings than on entry: 0 is an input cell, 1 a mixed one
    // and 3 a header.
    ASSERT_EQ(CellTagging(page.bits.data(), kW, kH, &frame, 1), 0);
    EXPECT_EQ(cells[0].type, 0);
    EXPECT_EQ(cells[1].type, 1);
    EXPECT_EQ(cells[1].area2.left, 61) << "the input part lies right of the text";
    EXPECT_EQ(cells[1].area2.right, 200);
    EXPECT_EQ(cells[2].type, 3);
    EXPECT_EQ(cells[3].type, 0) << "a cell of specks only is an input cell";
    EXPECT_EQ(cells[4].type, 0);
}

// A column of cells stacked on shared lines: line numbers 1 left, 2 right, horizontal ones from 10.
std::vector<VUMOOCR_CELL4> column(const std::vector<int>& types) {
    std::vector<VUMOOCR_CELL4> cells;
    for (size_t i = 0; i < types.size(); ++i)
        cells.push_back(
            cell(10, int(10 + 30 * i), 100, int(40 + 30 * i), 1, int(10 + i), 2, int(11 + i), types[i]));
    return cells;
}

TEST(CellTagging, ColumnHeadersNearestFirstAndANonHeaderEndsTheWalk) {
    Page page;
    // Gives all four cells text across their width, so those passed as type 0 become headers,
    // while type 1 cells count as input despite the text.
    for (int i = 0; i < 4; ++i)
        page.box(20, 15 + 30 * i, 90, 35 + 30 * i);
    {
        std::vector<VUMOOCR_CELL4> cells = column({0, 0, 0, 1});
        TABLEFRAME4 frame = frameOf(cells);
        ASSERT_EQ(CellTagging(page.bits.data(), kW, kH, &frame, 1), 0);
        // Links are stored as cell index plus one, with 0 for no link: 3, 2, 1 are cells 2, 1 and
        // 0, going up from cell 3.
        EXPECT_EQ((std::vector<int>(cells[3].columnHeaders, cells[3].columnHeaders + 4)),
                  (std::vector<int>{3, 2, 1, 0}));
    }
    {
        std::vector<VUMOOCR_CELL4> cells = column({0, 1, 0, 1});
        TABLEFRAME4 frame = frameOf(cells);
        ASSERT_EQ(CellTagging(page.bits.data(), kW, kH, &frame, 1), 0);
        // The walk takes cell 2, then meets the input cell 1 and stops, so header cell 0 is not
        // linked.
        EXPECT_EQ(cells[3].columnHeaders[0], 3);
        EXPECT_EQ(cells[3].columnHeaders[1], 0);
    }
}

TEST(CellTagging, ASpanningHeaderIsLinkedToBothColumns) {
    Page page;
    page.box(20, 15, 180, 35);
    // Lines: 1 left, 2 middle, 3 right; 10 top, 11 between, 12 bottom.
    std::vector<VUMOOCR_CELL4> cells = {
        cell(10, 10, 190, 40, 1, 10, 3, 11, 0),
        cell(10, 41, 100, 80, 1, 11, 2, 12, 1),
        cell(101, 41, 190, 80, 2, 11, 3, 12, 1),
    };
    TABLEFRAME4 frame = frameOf(cells);
    ASSERT_EQ(CellTagging(page.bits.data(), kW, kH, &frame, 1), 0);
    EXPECT_EQ(cells[0].type, 3);
    EXPECT_EQ(cells[1].columnHeaders[0], 1);
    EXPECT_EQ(cells[2].columnHeaders[0], 1);
}

TEST(CellTagging, RowHeadersToTheLeftAndTooManyCellsAreRefused) {
    Page page;
    page.box(15, 15, 90, 35);
    std::vector<VUMOOCR_CELL4> cells = {cell(10, 10, 100, 40, 1, 10, 2, 11, 0),
                                        cell(101, 10, 190, 40, 2, 10, 3, 11, 1)};
    TABLEFRAME4 frame = frameOf(cells);
    ASSERT_EQ(CellTagging(page.bits.data(), kW, kH, &frame, 1), 0);
    EXPECT_EQ(cells[1].rowHeaders[0], 1);
    EXPECT_EQ(cells[1].columnHeaders[0], 0);

    std::vector<VUMOOCR_CELL4> many(6000, cell(0, 0, 10, 10, 1, 2, 3, 4, 1));
    TABLEFRAME4 big = frameOf(many);
    EXPECT_EQ(CellTagging(page.bits.data(), kW, kH, &big, 1), 14);
}

TEST(CellTagging, ACellSpanningTwoGridRowsIsNumberedOnce) {
    // Two columns; the left cell spans both rows.
    std::vector<VUMOOCR_CELL4> cells = {
        cell(0, 0, 100, 100, 1, 10, 2, 12, 1),
        cell(100, 0, 200, 50, 2, 10, 3, 11, 1),
        cell(100, 50, 200, 100, 2, 11, 3, 12, 1),
    };
    std::vector<VUMOOCR_RULEDLINE4> lines(1);
    lines[0].segment = VUMOOCR_AREA{100, 50, 200, 50};
    TABLEFRAME4 frame = frameOf(cells);
    frame.area = VUMOOCR_AREA{0, 0, 200, 100};
    frame.lines = lines.data();
    frame.lineCount = 1;
    VUMOOCR_RULEDLINE4 v{};
    v.segment = VUMOOCR_AREA{100, 0, 100, 100};
    lines.push_back(v);
    // push_back may have moved the records, so the pointer is taken again together with the new
    // count.
    frame.lines = lines.data();
    frame.lineCount = 2;
    // Success is 1 here, unlike the 0 of CellTagging. The lines at y = 50 and x = 100 divide the
    // frame into two rows and two columns.
    ASSERT_EQ(appendRowColumn(&frame, 1), 1);
    EXPECT_EQ(cells[0].row, 1);
    EXPECT_EQ(cells[0].column, 1);
    EXPECT_EQ(cells[1].row, 1);
    EXPECT_EQ(cells[1].column, 2);
    EXPECT_EQ(cells[2].row, 2);
    EXPECT_EQ(cells[2].column, 1) << "the spanning cell is not counted again in the second row";
}

} // namespace

// ---- Colour cells --------------------------------------------------------------------------------

namespace {

struct ColourTable {
    std::vector<tagCellColor> cells;
    std::vector<tagCellColor*> pointers;
    std::vector<tagRuledLineColor> lines = std::vector<tagRuledLineColor>(8);
    std::vector<tagDomainColor> texts;
    std::vector<tagCharColor> chars;
    std::vector<tagCharColor*> charPointers;
    std::vector<tagDomainColor*> textPointers;
    tagDomainColor table{};
    ColourTable() {
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].lineNo = int32_t(i + 1);
        // add hands out pointers to cells, and domains and characters are chained by pointer as
        // well; reserving keeps them from moving as long as no more than 8 of each are added.
        cells.reserve(8), texts.reserve(8), chars.reserve(8), charPointers.reserve(8),
            textPointers.reserve(8);
    }
    // Takes indexes into lines, one less than the line number. Cells share a line by pointing to
    // the same record.
    tagCellColor* add(VUMOOCR_AREA a, int l, int t, int r, int b) {
        tagCellColor c{};
        c.area = a;
        c.leftLine = &lines[size_t(l)], c.topLine = &lines[size_t(t)];
        c.rightLine = &lines[size_t(r)], c.bottomLine = &lines[size_t(b)];
        cells.push_back(c);
        return &cells.back();
    }
    void text(tagCellColor* c, VUMOOCR_AREA box) {
        tagCharColor ch{};
        ch.code = 0x82A0;
        ch.imageArea = box;
        chars.push_back(ch);
        charPointers.push_back(&chars.back());
        tagDomainColor d{};
        d.kind = 0;
        d.chars = &charPointers.back();
        d.charCount = 1;
        texts.push_back(d);
        textPointers.push_back(&texts.back());
        // The cell points to this one domain, so a second call for the same cell would replace the
        // first text.
        c->domains = &textPointers.back();
        c->domainCount = 1;
    }
    // Call once, after the last add: the pointer list is only appended to.
    int32_t tag(int byColour) {
        for (tagCellColor& c : cells)
            pointers.push_back(&c);
        table.kind = 1;
        table.cells = pointers.data();
        table.cellCount = uint32_t(pointers.size());
        tagDomainColor* list[1] = {&table};
        return CellTagging_color(1, list, byColour);
    }
    ~ColourTable() {
        for (tagCellColor& c : cells)
            freeCellTagInfo(c.tag);
    }
};

} // namespace

TEST(CellTaggingColour, CharactersDecideHeadersMixedAndInputCells) {
    ColourTable t;
    tagCellColor* header = t.add({10, 10, 100, 40}, 0, 1, 2, 3);
    tagCellColor* mixed = t.add({10, 41, 100, 80}, 0, 3, 2, 4);
    tagCellColor* input = t.add({10, 81, 100, 120}, 0, 4, 2, 5);
    t.text(header, {20, 15, 90, 35});
    // Text ending at column 30 stays within the left third of 10..100, which ends at 40; the input
    // part starts at 31.
    t.text(mixed, {12, 50, 30, 70}); // in the left third
    ASSERT_EQ(t.tag(0), 0);
    EXPECT_EQ(header->tag->kind, 3);
    EXPECT_EQ(mixed->tag->kind, 1);
    ASSERT_EQ(mixed->tag->inputCount, 1u);
    EXPECT_EQ(mixed->tag->inputs[0]->area.left, 31) << "the input part lies right of the text";
    EXPECT_EQ(mixed->tag->preprints[0]->kind, 3) << "its printed part is at the left";
    EXPECT_EQ(input->tag->kind, 0);
    // The input cell's column walk passes the mixed cell and finds the header.
    EXPECT_EQ(input->tag->columnHeaders[0], header);
    EXPECT_EQ(mixed->tag->columnHeaders[0], header);
}

TEST(CellTaggingColour, ByColourAWhiteCellIsInput) {
    ColourTable t;
    tagCellColor* white = t.add({10, 10, 100, 40}, 0, 1, 2, 3);
    tagCellColor* grey = t.add({10, 41, 100, 80}, 0, 3, 2, 4);
    white->fill.given_R = white->fill.given_G = white->fill.given_B = 255;
    grey->fill.given_R = grey->fill.given_G = grey->fill.given_B = 200;
    t.text(white, {20, 15, 90, 35}); // printed characters do not matter
    // With colour deciding, the fill alone counts: white with text becomes input, grey without
    // text a header.
    ASSERT_EQ(t.tag(1), 0);
    EXPECT_EQ(white->tag->kind, 0);
    EXPECT_EQ(white->tag->inputCount, 1u);
    EXPECT_EQ(white->tag->preprints[0]->kind, 2);
    EXPECT_EQ(grey->tag->kind, 3);
    EXPECT_EQ(grey->tag->inputCount, 0u);
}

// ---- Header walks against a plain scan of every cell ---------------------------------------------

namespace {

// The walks as the rules read, scanning all cells at every step.
std::vector<int> plainColumn(const CellTagTable& t, int s) {
    // Works in two stages. First it climbs through cells with exactly the same left and right
    // lines; then, unless a non-header ended that climb after a header, it goes on through
    // covering header cells. Lines are indexed 0 left, 1 top, 2 right, 3 bottom, and the result
    // holds cell indexes from 0.
    const int n = int(t.areas.size());
    auto L = [&](int i, int k) { return t.lines[size_t(i)][size_t(k)]; };
    std::vector<int> links;
    int cur = s, prev = -1;
    bool endedOnHeader = true;
    for (int step = 0; step < n; ++step) {
        int found = -1;
        for (int c = 0; c < n && found < 0; ++c)
            if (c != s && c != prev && L(c, 3) == L(cur, 1) && L(c, 0) == L(cur, 0) && L(c, 2) == L(cur, 2))
                found = c;
        if (found < 0) break;
        if (t.header[size_t(found)]) {
            // Non-headers are passed over until the first header turns up; after that, one ends
            // the climb. Beyond five links the climb goes on without recording.
            if (links.size() < 5) links.push_back(found);
        } else if (!links.empty()) {
            endedOnHeader = false;
            break;
        }
        prev = cur;
        cur = found;
    }
    if (!links.empty() && !endedOnHeader) return links;
    for (int pass = 0; pass < n; ++pass) {
        int accepted = -1;
        bool stop = false;
        for (int c = 0; c < n; ++c) {
            if (c == cur || c == s || L(c, 3) != L(cur, 1)) continue;
            const VUMOOCR_AREA &a = t.areas[size_t(c)], &ca = t.areas[size_t(cur)];
            // The cell must cover the current one, give or take 10 pixels: for 100..200 it may
            // start at up to 110 and end at 190 or later.
            if (!(a.right >= ca.right - 10 && a.left <= ca.left + 10)) continue;
            if (!t.header[size_t(c)]) {
                stop = true;
                break;
            }
            bool hl = false, hr = false;
            // A covering header is accepted only when the cells directly below it include one
            // starting at its left line and one ending at its right line, so that it sits on whole
            // columns.
            for (int b = 0; b < n; ++b)
                if (L(b, 1) == L(c, 3)) hl = hl || L(b, 0) == L(c, 0), hr = hr || L(b, 2) == L(c, 2);
            if (hl && hr) {
                accepted = c;
                break;
            }
        }
        if (stop || accepted < 0) break;
        if (std::find(links.begin(), links.end(), accepted) == links.end() && links.size() < 5)
            links.push_back(accepted);
        cur = accepted;
    }
    return links;
}

} // namespace

TEST(CellTagging, HeaderWalksByLineIndexMatchAPlainScanOnRandomGrids) {
    // The fixed seed gives the same 200 grids on every run, so the numbers in a failure message
    // can be looked up again.
    std::mt19937 random(161);
    for (int grid = 0; grid < 200; ++grid) {
        const int rows = 2 + int(random() % 5), cols = 2 + int(random() % 5);
        CellTagTable t;
        // Line identities: horizontal line y is 1 + y, vertical line x is 100 + x; a cell may span two
        // columns.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols;) {
                const int span = (x + 1 < cols && random() % 4 == 0) ? 2 : 1;
                t.areas.push_back(VUMOOCR_AREA{uint16_t(x * 50), uint16_t(y * 30), uint16_t((x + span) * 50),
                                               uint16_t((y + 1) * 30)});
                // There are at most 6 rows, so horizontal numbers stay at 7 or below and never
                // clash with the vertical ones from 100.
                t.lines.push_back({100 + x, 1 + y, 100 + x + span, 2 + y});
                const bool header = random() % 2 == 0;
                t.header.push_back(header);
                t.wantsLinks.push_back(!header);
                x += span;
            }
        std::vector<std::vector<int>> rowLinks, columnLinks;
        cellTagHeaderLinks(t, rowLinks, columnLinks);
        for (size_t i = 0; i < t.areas.size(); ++i)
            if (t.wantsLinks[i])
                ASSERT_EQ(columnLinks[i], plainColumn(t, int(i))) << "grid " << grid << " cell " << i;
    }
}
