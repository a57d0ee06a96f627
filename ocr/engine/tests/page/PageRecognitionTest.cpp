// Page recognition: rows and character sizes of text blocks, rectangle conversion and shifting,
// reading order of blocks and table cells, the page lists, the entry's checks and side effects, and
// whole rendered Japanese pages read with the full generated dictionary set in one-bit, grey and
// colour forms.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/RegionPlugin.h"
#include "api/layout/LayoutAnalysis.h"
#include "api/page/PageRecognition.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

tagCharColor makeChar(uint16_t code, VUMOOCR_AREA box, double size) {
    tagCharColor c{};
    c.code = code;
    c.imageArea = box;
    c.recogArea = box;
    c.charSize = size;
    return c;
}

TEST(PageTextBlocks, RowSizesAreEvenedOutOnlyWhenClose) {
    struct Case {
        double upper, lower, wantUpper, wantLower;
    };
    const Case cases[] = {{20, 25, 22.5, 22.5}, {20, 30, 20, 30}};
    for (const Case& c : cases) {
        tagRowColor a{}, b{};
        a.area = {100, 100, 900, 120};
        b.area = {100, 150, 900, 175};
        a.charSize = c.upper;
        b.charSize = c.lower;
        tagRowColor* rows[] = {&b, &a};
        normalizeRowCharSize(2, rows, 0);
        EXPECT_DOUBLE_EQ(a.charSize, c.wantUpper) << c.upper << " " << c.lower;
        EXPECT_DOUBLE_EQ(b.charSize, c.wantLower) << c.upper << " " << c.lower;
    }
}

TEST(PageTextBlocks, LatinRowsAreExpandedMoreWithAnEastAsianCharacterSet) {
    const uint32_t saved = glyphread::gCharSet;
    struct Case {
        uint32_t set;
        std::vector<uint16_t> codes;
        double rate;
    };
    const Case cases[] = {{glyphread::kCharSetShiftJis, {'1', '2', 'A', 0x8250}, 1.16},
                          {glyphread::kCharSetShiftJis, {0x88A4, 0x88A5, '1'}, 1.05},
                          {glyphread::kCharSetGbk, {0xA3B1, 'x', 'y'}, 1.16},
                          {glyphread::kCharSetAscii, {'1', '2', 'A'}, 1.05}};
    for (const Case& c : cases) {
        glyphread::gCharSet = c.set;
        std::vector<tagCharColor> chars;
        for (size_t k = 0; k < c.codes.size(); ++k)
            chars.push_back(
                makeChar(c.codes[k], {uint16_t(10 + 30 * k), 10, uint16_t(30 + 30 * k), 30}, 20 + k));
        std::vector<tagCharColor*> ptrs;
        for (auto& ch : chars)
            ptrs.push_back(&ch);
        tagDomainColor d{};
        tagRowColor* row = createRowWithCharSize(&d, 0, ptrs.data(), uint32_t(ptrs.size()));
        ASSERT_NE(row, nullptr);
        EXPECT_NEAR(row->charSize, (20 + double(c.codes.size()) - 1) * c.rate, 1e-9) << c.set;
        GR_FREE(row->chars);
        GR_FREE(row);
    }
    glyphread::gCharSet = saved;
}

TEST(PageTextBlocks, ConversionAndShiftKeepRectanglesInsideSixteenBits) {
    const AreaConversion twice{20, 40, 10, 20, 2};
    const VUMOOCR_AREA a = AdjustAreaOffset(VUMOOCR_AREA{21, 41, 25, 45}, &twice);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(a.top, 20);
    EXPECT_EQ(a.right, 13);
    EXPECT_EQ(a.bottom, 23);
    const VUMOOCR_AREA zero = AdjustAreaOffset(VUMOOCR_AREA{}, &twice);
    EXPECT_EQ(zero.right, 0);
    VUMOOCR_AREA s{10, 10, 65530, 20};
    shiftOffsetArea(&s, 100, -30);
    EXPECT_EQ(s.left, 110);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.right, 0xFFFF);
    EXPECT_EQ(s.bottom, 0);
}

TEST(PageTextBlocks, BlocksOfOnlyControlCodesBecomeFiguresWhenTheSizeCheckIsOff) {
    tagDomainColor* blank = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    tagDomainColor* text = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    blank->area = text->area = {10, 10, 100, 40};
    const uint16_t blankCodes[] = {32, 10, 0x8140, 0xFFFE};
    const uint16_t textCodes[] = {0x88A4, 10, 0xFFFE};
    auto fill = [](tagDomainColor* d, const uint16_t* codes, uint32_t n) {
        d->chars = static_cast<tagCharColor**>(GR_CALLOC(n, sizeof(tagCharColor*)));
        d->charCount = n;
        for (uint32_t k = 0; k < n; ++k) {
            d->chars[k] = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
            d->chars[k]->code = codes[k];
            d->chars[k]->imageArea = {900, 900, 1200, 1200}; // large and uncertain
        }
    };
    fill(blank, blankCodes, 4);
    fill(text, textCodes, 3);
    changeTBtoFigureWithChildren(blank, nullptr, 0);
    changeTBtoFigureWithChildren(text, nullptr, 0);
    EXPECT_EQ(blank->kind, 2);
    EXPECT_EQ(blank->charCount, 0u);
    EXPECT_EQ(blank->area.right, 0);
    EXPECT_EQ(text->kind, 0);
    EXPECT_EQ(text->charCount, 3u);
    ocr_free_domain_color(blank, nullptr);
    ocr_free_domain_color(text, nullptr);
}

TEST(PageTextBlocks, TheOneBitPageTextIsBlackOnWhiteWithNothingPastTheWidth) {
    for (const bool blackFirst : {true, false}) {
        // Ten pixels wide, two rows stored bottom-up, rows padded to four bytes.
        std::vector<uint8_t> dib(40 + 8 + 2 * 4, 0);
        BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = 10;
        hd.biHeight = 2;
        hd.biPlanes = 1;
        hd.biBitCount = 1;
        hd.biClrUsed = 2;
        std::memcpy(dib.data(), &hd, sizeof hd);
        const uint8_t first = blackFirst ? 0 : 255;
        dib[40] = dib[41] = dib[42] = first;
        dib[44] = dib[45] = dib[46] = uint8_t(255 - first);
        const uint8_t top[4] = {0xA5, 0x40, 0xFF, 0xFF}, bottom[4] = {0x0F, 0xFF, 0x00, 0x00};
        std::memcpy(dib.data() + 48, bottom, 4);
        std::memcpy(dib.data() + 52, top, 4);
        VUMOOCR_BITMAP bm{};
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        PageTextImage text{};
        ASSERT_EQ(makePageTextImage(&bm, &text), 0u);
        ASSERT_EQ(text.rowBytes, 2);
        ASSERT_EQ(text.rows, 2);
        const std::vector<uint8_t> got(text.bits, text.bits + 4);
        const std::vector<uint8_t> want = blackFirst ? std::vector<uint8_t>{0x5A, 0x80, 0xF0, 0x00}
                                                     : std::vector<uint8_t>{0xA5, 0x40, 0x0F, 0xFF};
        EXPECT_EQ(got, want) << blackFirst;
        freePageTextImage(&text);
    }
}

tagDomainColor domainAt(int32_t kind, uint8_t orientation, VUMOOCR_AREA a) {
    tagDomainColor d{};
    d.kind = kind;
    d.orientation = orientation;
    d.area = a;
    return d;
}

TEST(PageReadingOrder, SortsBlocksByKindDirectionAndPosition) {
    // Two columns of horizontal text: the left column first, top to bottom; then a figure.
    tagDomainColor leftTop = domainAt(0, 0, {100, 100, 900, 500});
    tagDomainColor leftLow = domainAt(0, 0, {100, 600, 900, 900});
    tagDomainColor right = domainAt(0, 0, {1100, 100, 1900, 900});
    tagDomainColor figure = domainAt(2, 255, {100, 950, 400, 1200});
    tagDomainColor* d[] = {&figure, &right, &leftLow, &leftTop};
    EXPECT_EQ(Sort_domain_reading_order(d, 4, 1), 0u);
    EXPECT_EQ(d[0], &leftTop);
    EXPECT_EQ(d[1], &leftLow);
    EXPECT_EQ(d[2], &right);
    EXPECT_EQ(d[3], &figure);
    tagDomainColor* one[] = {&right};
    EXPECT_EQ(Sort_domain_reading_order(one, 1, 1), 0u);
    EXPECT_EQ(Sort_domain_reading_order(nullptr, 0, 1), 0u);
    tagDomainColor* withNull[] = {&right, nullptr};
    EXPECT_EQ(Sort_domain_reading_order(withNull, 2, 1), 14u);
}

TEST(PageReadingOrder, TableCellsReadRowByRow) {
    tagDomainColor table = domainAt(1, 2, {100, 100, 900, 500});
    tagCellColor cells[4]{};
    const VUMOOCR_AREA boxes[4] = {
        {100, 100, 500, 300}, {500, 100, 900, 300}, {100, 300, 500, 500}, {500, 300, 900, 500}};
    tagDomainColor texts[4];
    tagDomainColor* inCell[4];
    tagCellColor* cellPtrs[4];
    for (int k = 0; k < 4; ++k) {
        cells[k].area = boxes[k];
        cells[k].owner = &table;
        texts[k] = domainAt(10, 0, boxes[k]);
        texts[k].owner = &cells[k];
        inCell[k] = &texts[k];
        cells[k].domains = &inCell[k];
        cells[k].domainCount = 1;
        cellPtrs[k] = &cells[k];
    }
    table.cells = cellPtrs;
    table.cellCount = 4;
    tagDomainColor* order[] = {&texts[3], &texts[0], &texts[2], &texts[1]};
    EXPECT_EQ(Sort_cell_domain(nullptr, order, 4), 0u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(order[k], &texts[k]) << k;
}

template <typename T> T* zeroed() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}

template <typename T> T** arrayOf(std::initializer_list<T*> items) {
    auto** a = static_cast<T**>(GR_CALLOC(items.size(), sizeof(T*)));
    size_t k = 0;
    for (T* item : items)
        a[k++] = item;
    return a;
}

tagDomainColor* textDomain(std::initializer_list<uint16_t> codes, VUMOOCR_AREA area) {
    tagDomainColor* d = zeroed<tagDomainColor>();
    d->area = area;
    d->chars = static_cast<tagCharColor**>(GR_CALLOC(codes.size(), sizeof(tagCharColor*)));
    for (uint16_t code : codes) {
        tagCharColor* c = zeroed<tagCharColor>();
        c->code = code;
        c->imageArea = area;
        d->chars[d->charCount++] = c;
    }
    return d;
}

// A block of rows in one direction: each row its characters' boxes, stacked down the row's box for
// columns (orientation 1) or along it for rows, a row end after each row.
tagDomainColor* blockOfRows(uint8_t orientation, VUMOOCR_AREA area,
                            std::initializer_list<VUMOOCR_AREA> rows) {
    tagDomainColor* d = zeroed<tagDomainColor>();
    d->kind = 0;
    d->orientation = orientation;
    d->area = area;
    d->chars = static_cast<tagCharColor**>(GR_CALLOC(rows.size() * 5, sizeof(tagCharColor*)));
    d->rows = static_cast<tagRowColor**>(GR_CALLOC(rows.size(), sizeof(tagRowColor*)));
    uint16_t code = 0x82A0;
    for (const VUMOOCR_AREA& r : rows) {
        const uint32_t first = d->charCount;
        for (int k = 0; k < 4; ++k) {
            tagCharColor* c = zeroed<tagCharColor>();
            c->code = code++;
            c->real = 1;
            c->charSize = 40;
            c->recogArea = r;
            if (orientation == 1) {
                c->recogArea.top = uint16_t(r.top + (r.bottom - r.top + 1) * k / 4);
                c->recogArea.bottom = uint16_t(r.top + (r.bottom - r.top + 1) * (k + 1) / 4 - 1);
            } else {
                c->recogArea.left = uint16_t(r.left + (r.right - r.left + 1) * k / 4);
                c->recogArea.right = uint16_t(r.left + (r.right - r.left + 1) * (k + 1) / 4 - 1);
            }
            c->imageArea = c->recogArea;
            d->chars[d->charCount++] = c;
        }
        tagCharColor* end = zeroed<tagCharColor>();
        end->code = 10;
        d->chars[d->charCount++] = end;
        d->rows[d->rowCount++] = createRowWithCharSize(d, orientation, d->chars + first, 4);
    }
    return d;
}

std::vector<uint16_t> codesOf(const tagDomainColor* d) {
    std::vector<uint16_t> codes;
    for (uint32_t k = 0; k < d->charCount; ++k)
        codes.push_back(d->chars[k]->code);
    return codes;
}

void freeBlock(tagDomainColor* d) {
    freeTBContents(d);
    GR_FREE(d);
}

// Two overlapping blocks that both hold a column read it twice: the smaller reading goes with its row
// end, the rows are made again and its block shrinks to what it keeps. A reading in the other
// direction and a row that overlaps another a little stay; of two equal readings the later block's
// goes.
TEST(PageTextBlocks, ALineReadInTwoOverlappingBlocksIsKeptOnceInItsLargerReading) {
    tagDomainColor* whole =
        blockOfRows(1, {1800, 280, 2220, 2700}, {{2175, 280, 2215, 2330}, {1826, 282, 1865, 2290}});
    tagDomainColor* part =
        blockOfRows(1, {1756, 282, 1865, 1280}, {{1826, 282, 1865, 1280}, {1756, 282, 1795, 1280}});
    tagDomainColor* across = blockOfRows(0, {1800, 300, 2220, 340}, {{1800, 300, 2220, 340}});
    tagDomainColor* blocks[] = {whole, part, across};
    const std::vector<uint16_t> wholeCodes = codesOf(whole), acrossCodes = codesOf(across);
    ASSERT_EQ(dropSecondReadings(blocks, 3), 0u);
    EXPECT_EQ(codesOf(whole), wholeCodes);
    EXPECT_EQ(codesOf(across), acrossCodes);
    // The part keeps its second column, four characters and their row end.
    const std::vector<uint16_t> kept = {0x82A4, 0x82A5, 0x82A6, 0x82A7, 10};
    EXPECT_EQ(codesOf(part), kept);
    ASSERT_EQ(part->rowCount, 1u);
    EXPECT_EQ(part->rows[0]->chars[0]->row, part->rows[0]);
    EXPECT_EQ(part->area.left, 1756);
    EXPECT_EQ(part->area.right, 1795);
    EXPECT_EQ(part->area.bottom, 1280);

    // Equal readings: the later block's goes; a neighbour that overlaps the line a little stays.
    tagDomainColor* first = blockOfRows(0, {100, 100, 900, 200}, {{100, 100, 900, 140}});
    tagDomainColor* second =
        blockOfRows(0, {100, 100, 900, 200}, {{100, 100, 900, 140}, {100, 130, 900, 169}});
    tagDomainColor* pair[] = {first, second};
    ASSERT_EQ(dropSecondReadings(pair, 2), 0u);
    EXPECT_EQ(first->rowCount, 1u);
    ASSERT_EQ(second->rowCount, 1u);
    EXPECT_EQ(second->rows[0]->area.top, 130);
    for (tagDomainColor* d : {whole, part, across, first, second})
        freeBlock(d);
}

TEST(PageLists, TablesGiveTheirCellsAndABlockEndButNoCharacters) {
    // A text block and a table of two cells: one holding only a figure, one holding text.
    tagDomainColor* text = textDomain({'A', 'B'}, {10, 10, 200, 40});
    tagDomainColor* table = zeroed<tagDomainColor>();
    table->kind = 1;
    table->area = {10, 100, 400, 200};
    tagCellColor* figureCell = zeroed<tagCellColor>();
    tagCellColor* textCell = zeroed<tagCellColor>();
    figureCell->area = {10, 100, 200, 200};
    textCell->area = {200, 100, 400, 200};
    figureCell->owner = textCell->owner = table;
    tagDomainColor* figure = zeroed<tagDomainColor>();
    figure->kind = 2;
    figure->area = {20, 110, 190, 190};
    figure->owner = figureCell;
    tagDomainColor* inCell = textDomain({'C'}, {210, 110, 390, 190});
    inCell->owner = textCell;
    figureCell->domains = arrayOf<tagDomainColor>({figure});
    figureCell->domainCount = 1;
    textCell->domains = arrayOf<tagDomainColor>({inCell});
    textCell->domainCount = 1;
    table->cells = arrayOf<tagCellColor>({figureCell, textCell});
    table->cellCount = 2;
    auto* l = zeroed<VUMOOCR_LAYOUT_STRUCTURE>();
    l->domains = arrayOf<tagDomainColor>({text, table});
    l->domainCount = 2;
    VUMOOCR_BITMAP bm{};
    bm.area = {0, 0, 499, 299};

    ASSERT_EQ(assemblePageLists(l, &bm), 0u);
    ASSERT_EQ(assemblePageChars(l), 0u);
    ASSERT_EQ(l->cellCount, 4u);
    EXPECT_EQ(l->cells[0], l->root);
    EXPECT_EQ(l->root->area.right, 499);
    EXPECT_EQ(l->cells[1], figureCell);
    EXPECT_EQ(l->cells[2], textCell);
    EXPECT_EQ(l->cells[3]->kind, VUMOOCR_CELL_KIND_TABLE_END);
    ASSERT_EQ(l->domainCount, 4u);
    EXPECT_EQ(l->domains[2], figure);
    EXPECT_EQ(l->domains[3], inCell);
    EXPECT_EQ(inCell->kind, 10);
    // The text block's first character, then a block end each for it, the table and the cell's text,
    // the last one the text end.
    ASSERT_EQ(l->charCount, 4u);
    const uint16_t want[] = {'A', 12, 12, 0xFFFE};
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(l->chars[k]->code, want[k]) << k;
    EXPECT_EQ(l->chars[2]->owner, table);
    EXPECT_EQ(text->chars[1]->code, 0xFFFEu);
    EXPECT_EQ(table->charCount, 1u);
    vumo_ocr_free_document_structure(l, nullptr);
}

TEST(PageTables, CellsOverlappingByMoreThanTheResolutionOverFortyNineMerge) {
    // Two cells of a table at 300 dpi whose rectangles share a strip (w x h pixels): they merge when
    // 300 / min(w, h) is 49 or less; the removed cell's text that lies inside the kept cell goes
    // with it, the rest is freed.
    struct Case {
        VUMOOCR_AREA second;
        bool merged;
    };
    const Case cases[] = {{{98, 0, 200, 100}, false},   // 3 wide: 300 / 3 = 100
                          {{94, 94, 200, 200}, true},   // 7 x 7: 300 / 7 = 42
                          {{101, 0, 200, 100}, false}}; // apart
    for (const Case& c : cases) {
        tagDomainColor* table = zeroed<tagDomainColor>();
        table->kind = 1;
        tagCellColor* kept = zeroed<tagCellColor>();
        tagCellColor* other = zeroed<tagCellColor>();
        kept->area = {0, 0, 100, 100};
        other->area = c.second;
        kept->owner = other->owner = table;
        tagDomainColor* inside = textDomain({'A'}, {95, 95, 99, 99});
        tagDomainColor* outside = textDomain({'B'}, {150, 50, 190, 90});
        inside->owner = outside->owner = other;
        other->domains = arrayOf<tagDomainColor>({inside, outside});
        other->domainCount = 2;
        table->cells = arrayOf<tagCellColor>({kept, other});
        table->cellCount = 2;
        tagDomainColor* domains[] = {table};
        ASSERT_EQ(RemoveOverlappingCell_chkDomains(300, nullptr, domains, 1), 0u);
        EXPECT_EQ(table->cellCount, c.merged ? 1u : 2u);
        EXPECT_EQ(kept->domainCount, c.merged ? 1u : 0u);
        if (c.merged) EXPECT_EQ(kept->domains[0], inside);
        if (c.merged) EXPECT_EQ(inside->owner, kept);
        ocr_free_domain_color(table, nullptr);
    }
}

TEST(PageTables, ABlockOverCellTextMovesInOrIsDroppedByHowMuchItCovers) {
    // A table of one cell with a row of twelve characters (each 10 pixels apart) and a first-pass
    // text block inside the cell, reaching above the text: over five of them it moves into the cell
    // (a colour page) and the characters under it leave the cell's text; over two it is dropped; on a
    // one-bit page it is always dropped.
    struct Case {
        uint16_t blockRight;
        int binary;
        bool moved;
        uint32_t cellTextChars;
    };
    const Case cases[] = {{158, 0, true, 7}, {128, 0, false, 12}, {158, 1, false, 12}};
    for (const Case& c : cases) {
        tagDomainColor* cellText =
            textDomain({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B'}, {100, 100, 219, 119});
        for (uint32_t k = 0; k < 12; ++k)
            cellText->chars[k]->imageArea = cellText->chars[k]->recogArea =
                VUMOOCR_AREA{uint16_t(100 + 10 * k), 100, uint16_t(108 + 10 * k), 119};
        tagDomainColor* table = zeroed<tagDomainColor>();
        table->kind = 1;
        table->area = {90, 90, 230, 130};
        tagCellColor* cell = zeroed<tagCellColor>();
        cell->area = {92, 92, 228, 128};
        cell->owner = table;
        cellText->owner = cell;
        cell->domains = arrayOf<tagDomainColor>({cellText});
        cell->domainCount = 1;
        table->cells = arrayOf<tagCellColor>({cell});
        table->cellCount = 1;
        tagDomainColor* block = zeroed<tagDomainColor>();
        block->area = {110, 93, c.blockRight, 121};
        auto* l = zeroed<VUMOOCR_LAYOUT_STRUCTURE>();
        l->domains = arrayOf<tagDomainColor>({block, table});
        l->domainCount = 2;
        std::vector<tagDomainColor*> moved;
        ASSERT_EQ(resolveCellTextOverlaps(l, 2, c.binary, &moved), 0u);
        EXPECT_EQ(moved.size(), c.moved ? 1u : 0u);
        EXPECT_EQ(l->domainCount, c.moved ? 2u : 1u);
        EXPECT_EQ(cell->domainCount, c.moved ? 2u : 1u);
        EXPECT_EQ(cellText->charCount, c.cellTextChars);
        if (c.moved) {
            EXPECT_EQ(block->owner, cell);
            EXPECT_EQ(cellText->area.left, 100); // the box of what is left: 0 and 6 to B
            EXPECT_EQ(cellText->area.right, 218);
            unlinkDomainRefs(l, moved.data(), uint32_t(moved.size()));
            EXPECT_EQ(l->domainCount, 1u);
        }
        freeUnfixedTableResult(&l);
    }
}

// A page DIB (bottom-up, as scanners hand them over) of a rendered grey page: 1, 8 or 24 bits.
std::vector<uint8_t> dibOf(const qv::pagegen::Page& p, int bits, bool blackFirst = false) {
    const int w = p.width, h = p.height;
    const size_t row = size_t((w * bits + 31) / 32) * 4;
    const int palette = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    std::vector<uint8_t> b(40 + size_t(palette) * 4 + row * size_t(h), 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits);
    hd.biClrUsed = uint32_t(palette);
    hd.biXPelsPerMeter = hd.biYPelsPerMeter = int32_t(p.dpi * 3937 / 100);
    std::memcpy(b.data(), &hd, sizeof hd);
    uint8_t* pal = b.data() + 40;
    for (int k = 0; k < palette; ++k) {
        const uint8_t v = bits == 1 ? uint8_t((k == 0) != blackFirst ? 255 : 0) : uint8_t(k);
        pal[4 * k] = pal[4 * k + 1] = pal[4 * k + 2] = v;
    }
    uint8_t* px = pal + palette * 4;
    for (int y = 0; y < h; ++y) {
        uint8_t* r = px + size_t(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            const uint8_t g = p.grey[size_t(y) * size_t(w) + size_t(x)];
            if (bits == 1) {
                const bool ink = g < 128;
                if (ink != blackFirst) r[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (bits == 8) {
                r[x] = g;
            } else {
                r[3 * x] = r[3 * x + 1] = r[3 * x + 2] = g;
            }
        }
    }
    return b;
}

VUMOOCR_RECOGNIZE_PARAM pageParam(uint8_t mode = 4) {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = sizeof p;
    p.dictionaryType = 0xFFFFF;
    p.flag = 1;
    p.mode = mode;
    p.flags = 15;
    return p;
}

// The text of the page's character list without row, block and text ends.
std::u32string pageText(const VUMOOCR_LAYOUT_STRUCTURE* l, blocktest::Cp932& cp932) {
    std::u32string s;
    for (uint32_t k = 0; k < l->charCount; ++k) {
        const uint16_t code = l->chars[k]->code;
        if (code == 10 || code == 11 || code == 12 || code >= 0xFFFD || code == 32 || code == 0x8140)
            continue;
        if (char32_t u = cp932.unicode(code)) s.push_back(u);
    }
    return s;
}

std::u32string truthText(const qv::pagegen::Page& page) {
    std::u32string s;
    for (const auto& l : page.lines)
        for (char32_t u : blocktest::decode(l.text))
            if (u != U' ' && u != U'\u3000') s.push_back(u);
    return s;
}

qv::pagegen::Page renderPage(bool vertical, uint32_t seed, int lines, int dpi = 300) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = (dpi * 827 / 100 / 2 + 31) / 32 * 32;
    layout.heightPx = dpi * 6;
    layout.marginInch = 0.42; // the text starts 7 pixels past a byte edge
    layout.fontPt = 11;
    layout.fontFile = kFont;
    layout.vertical = layout.shapeVertical = vertical;
    layout.lineCount = lines;
    layout.seed = seed;
    layout.script = qv::pagegen::Script::Cjk;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    return page ? *page : qv::pagegen::Page{};
}

// The ink box of lines [first, last) of a page, widened by margin pixels and kept on the page.
std::array<int, 4> inkBox(const qv::pagegen::Page& page, size_t first, size_t last, int margin) {
    double x0 = 1e9, y0 = 1e9, x1 = 0, y1 = 0;
    for (size_t k = first; k < last && k < page.lines.size(); ++k)
        for (const auto& c : page.lines[k].corners)
            x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]),
            y1 = std::max(y1, c[1]);
    return {std::max(int(x0) - margin, 0), std::max(int(y0) - margin, 0),
            std::min(int(x1) + margin, page.width - 1), std::min(int(y1) + margin, page.height - 1)};
}

bool inside(const VUMOOCR_AREA& a, const std::array<int, 4>& box) {
    return a.left >= box[0] && a.top >= box[1] && a.right <= box[2] && a.bottom <= box[3];
}

// Turns the box of a grey page into its negative: white letters cut out of a black ground.
void putOnBlackGround(qv::pagegen::Page& page, const std::array<int, 4>& box) {
    for (int y = box[1]; y <= box[3]; ++y)
        for (int x = box[0]; x <= box[2]; ++x) {
            uint8_t& g = page.grey[size_t(y) * size_t(page.width) + size_t(x)];
            g = uint8_t(255 - g);
        }
}

struct PageRecognition : ::testing::Test {
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
    blocktest::Cp932 cp932;
};

TEST_F(PageRecognition, EntryChecksAndTheParametersItChangesComeBack) {
    const qv::pagegen::Page page = renderPage(false, 3, 2);
    std::vector<uint8_t> dib = dibOf(page, 1);
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    bm.resolution = 300;
    VUMOOCR_PAGE pg{&bm, nullptr, 0};
    vumo_ocr_set_engine_param("TblMaxLabel", "");
    vumo_ocr_set_engine_param("UseOriginalForPartBinarize", "false");
    VUMOOCR_LAYOUT_STRUCTURE* l = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&bm);
    EXPECT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(1), &l), 0x6000Eu);
    EXPECT_EQ(l, nullptr);
    VUMOOCR_RECOGNIZE_PARAM noDict = pageParam();
    noDict.dictionaryType = 0;
    l = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&bm);
    EXPECT_EQ(vumo_ocr_segment_color_recognition(&pg, noDict, &l), 0x2000Eu);
    EXPECT_EQ(l, nullptr);
    EXPECT_STREQ(ENGPRM_getText("TblMaxLabel"), "");
    EXPECT_STREQ(ENGPRM_getText("UseOriginalForPartBinarize"), "false");
    vumo_ocr_set_engine_param("UseOriginalForPartBinarize", "");
}

TEST_F(PageRecognition, RendersReadInReadingOrderInEveryForm) {
    struct Case {
        bool vertical;
        int bits;
        bool blackFirst;
    };
    const Case cases[] = {{false, 1, false},  {false, 1, true}, {false, 8, false},
                          {false, 24, false}, {true, 1, false}, {true, 24, false}};
    linestest::Tally all;
    std::u32string firstRead[2]; // of each page: its other forms read the same
    for (const Case& c : cases) {
        const qv::pagegen::Page page = renderPage(c.vertical, c.vertical ? 7 : 5, 6);
        std::vector<uint8_t> dib = dibOf(page, c.bits, c.blackFirst);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u) << c.bits;
        ASSERT_NE(l, nullptr);
        ASSERT_GT(l->charCount, 0u);
        EXPECT_EQ(l->chars[l->charCount - 1]->code, 0xFFFEu);
        ASSERT_GE(l->cellCount, 2u);
        EXPECT_EQ(l->cells[0], l->root);
        EXPECT_EQ(l->cells[l->cellCount - 1]->kind, VUMOOCR_CELL_KIND_TABLE_END);
        // Every text domain's run ends with a block end.
        const tagDomainColor* last = nullptr;
        for (uint32_t k = 0; k < l->charCount; ++k) {
            const tagCharColor* ch = l->chars[k];
            if (last && ch->owner != last) EXPECT_EQ(l->chars[k - 1]->code, 12u) << k;
            last = ch->owner;
        }
        // Character rectangles are page positions: the leftmost ink of the text starts where the
        // truth's lines do, whatever the block's left edge modulo 8.
        double truthLeft = 1e9, truthTop = 1e9;
        for (const auto& line : page.lines)
            for (const auto& corner : line.corners)
                truthLeft = std::min(truthLeft, corner[0]), truthTop = std::min(truthTop, corner[1]);
        int readLeft = 0xFFFF, readTop = 0xFFFF;
        for (uint32_t k = 0; k < l->charCount; ++k) {
            const tagCharColor* ch = l->chars[k];
            if (ch->code < 0x21 || ch->code >= 0xFFFD || ch->imageArea.right == 0) continue;
            readLeft = std::min<int>(readLeft, ch->imageArea.left);
            readTop = std::min<int>(readTop, ch->imageArea.top);
        }
        EXPECT_NEAR(readLeft, truthLeft, 4) << c.bits;
        EXPECT_NEAR(readTop, truthTop, 6) << c.bits;
        const std::u32string truth = truthText(page), read = pageText(l, cp932);
        linestest::Tally t;
        t.add(truth, read);
        all.add(truth, read);
        std::printf("page %s %d-bit%s: CER %.2f %%\n", c.vertical ? "vertical" : "horizontal", c.bits,
                    c.blackFirst ? " (black first)" : "", t.cer());
        EXPECT_LE(t.cer(), 3.0) << linestest::utf8(truth) << "\n" << linestest::utf8(read);
        std::u32string& first = firstRead[c.vertical ? 1 : 0];
        if (first.empty()) first = read;
        EXPECT_EQ(linestest::utf8(read), linestest::utf8(first)) << c.bits << "-bit against the first form";
        vumo_ocr_free_document_structure(l, nullptr);
    }
    std::printf("all pages: CER %.2f %%\n", all.cer());
}

// Draws a ruled table of one column over lines [first, last) of a grey page: a frame and a rule
// between each two lines, thickness pixels wide.
void drawTable(qv::pagegen::Page& page, size_t first, size_t last, int margin, int thickness) {
    const std::array<int, 4> frame = inkBox(page, first, last, margin);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y <= std::min(y1, page.height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, page.width - 1); ++x)
                page.grey[size_t(y) * size_t(page.width) + size_t(x)] = 0;
    };
    fill(frame[0], frame[1], frame[2], frame[1] + thickness - 1);
    fill(frame[0], frame[3] - thickness + 1, frame[2], frame[3]);
    fill(frame[0], frame[1], frame[0] + thickness - 1, frame[3]);
    fill(frame[2] - thickness + 1, frame[1], frame[2], frame[3]);
    for (size_t k = first + 1; k < last; ++k) {
        const int y = (inkBox(page, k - 1, k, 0)[3] + inkBox(page, k, k + 1, 0)[1]) / 2;
        fill(frame[0], y - thickness / 2, frame[2], y - thickness / 2 + thickness - 1);
    }
}

TEST_F(PageRecognition, ATableIsReadCellByCellInReadingOrder) {
    // Six lines of text, the middle four ruled into a table of four rows: the table domain gets its
    // cells, each cell's text is read inside it (kind 10), and the page reads as the truth: the
    // blocks outside the table first, then the cells row by row. A one-bit page reads as the grey one.
    linestest::Tally all;
    std::u32string first;
    for (int bits : {1, 8, 24}) {
        qv::pagegen::Page page = renderPage(false, 21, 6);
        ASSERT_EQ(page.lines.size(), 6u);
        drawTable(page, 1, 5, 18, 3);
        std::vector<uint8_t> dib = dibOf(page, bits);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u) << bits;
        ASSERT_NE(l, nullptr);
        uint32_t tables = 0, cellTexts = 0, cells = 0;
        for (uint32_t i = 0; i < l->domainCount; ++i) {
            const tagDomainColor* d = l->domains[i];
            if (d->kind == 1) {
                ++tables;
                for (uint32_t c = 0; c < d->cellCount; ++c)
                    if (d->cells[c]->kind >= 0) ++cells;
            }
            if (d->kind == 10) {
                ++cellTexts;
                ASSERT_NE(d->owner, nullptr);
                EXPECT_TRUE(inside(d->area, {d->owner->area.left, d->owner->area.top, d->owner->area.right,
                                             d->owner->area.bottom}));
            }
        }
        EXPECT_EQ(tables, 1u) << bits;
        EXPECT_EQ(cells, 4u) << bits;
        EXPECT_GE(cellTexts, 4u) << bits;
        qv::pagegen::Page order = page;
        order.lines = {page.lines[0], page.lines[5], page.lines[1],
                       page.lines[2], page.lines[3], page.lines[4]};
        const std::u32string truth = truthText(order), read = pageText(l, cp932);
        linestest::Tally t;
        t.add(truth, read);
        all.add(truth, read);
        std::printf("table page %d-bit: CER %.2f %%\n", bits, t.cer());
        EXPECT_LE(t.cer(), 3.0) << linestest::utf8(truth) << "\n" << linestest::utf8(read);
        if (bits == 1) first = read;
        EXPECT_EQ(linestest::utf8(read), linestest::utf8(first)) << bits << "-bit against 1-bit";
        vumo_ocr_free_document_structure(l, nullptr);
    }
    std::printf("table pages: CER %.2f %%\n", all.cer());
}

// The table page of the test above, rendered and ruled.
qv::pagegen::Page tablePage() {
    qv::pagegen::Page page = renderPage(false, 21, 6);
    drawTable(page, 1, 5, 18, 3);
    return page;
}

TEST_F(PageRecognition, ATableAreaReadAgainGivesOneTableOrTheTableAndItsCaption) {
    // The table domain of the one-bit page's layout analysis read again as a page of its own: over
    // the ruled table alone the sub-analysis finds one table, which takes the domain's place with its
    // cells; widened over the line below (a caption), it finds the table and a text block, both added
    // after the page's domains, and the page's table domain stays as it was, without cells.
    const qv::pagegen::Page page = tablePage();
    std::vector<uint8_t> dib = dibOf(page, 1);
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    bm.resolution = 300;
    bm.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
    VUMOOCR_PAGE pg{&bm, nullptr, 0};
    const std::array<int, 4> caption = inkBox(page, 5, 6, 0);
    for (bool withCaption : {false, true}) {
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(ocr_layout_analysis(&pg, pageParam(), &l), 0u);
        uint32_t at = l->domainCount;
        for (uint32_t i = 0; i < l->domainCount; ++i)
            if (l->domains[i]->kind == 1) at = i;
        ASSERT_LT(at, l->domainCount) << "the ruled table is a table domain of the one-bit page";
        tagDomainColor* pageTable = l->domains[at];
        if (withCaption) pageTable->area.bottom = uint16_t(caption[3] + 6);
        const VUMOOCR_AREA area = pageTable->area;
        const uint32_t before = l->domainCount;
        VUMOOCR_RECOGNIZE_PARAM param = pageParam();
        param.mode = 2;
        int32_t cancelled = -1;
        ASSERT_EQ(callTableRecognition2(nullptr, &pg, &param, l, at, &cancelled, nullptr), 0u) << withCaption;
        EXPECT_EQ(cancelled, 0);
        auto cellsOf = [](const tagDomainColor* d) {
            uint32_t n = 0;
            for (uint32_t c = 0; c < d->cellCount; ++c)
                n += d->cells[c] && d->cells[c]->kind >= 0;
            return n;
        };
        if (!withCaption) {
            EXPECT_EQ(l->domainCount, before);
            EXPECT_EQ(l->domains[at]->kind, 1);
            EXPECT_EQ(cellsOf(l->domains[at]), 4u);
        } else {
            ASSERT_EQ(l->domains[at], pageTable);
            EXPECT_EQ(pageTable->cellCount, 0u);
            EXPECT_EQ(pageTable->area.bottom, area.bottom);
            ASSERT_EQ(l->domainCount, before + 2);
            const tagDomainColor* table = l->domains[before];
            const tagDomainColor* text = l->domains[before + 1];
            if (table->kind != 1) std::swap(table, text);
            EXPECT_EQ(table->kind, 1);
            EXPECT_EQ(cellsOf(table), 4u);
            EXPECT_EQ(text->kind, 0);
            EXPECT_LE(text->area.top, caption[3]);
            EXPECT_GE(text->area.bottom, caption[1]);
            EXPECT_LT(table->area.bottom, caption[1]);
        }
        freeUnfixedTableResult(&l);
    }
}

TEST_F(PageRecognition, WithoutOverlapRemovalBlocksAndCellTextsMayOverlap) {
    // On the grey table page layout analysis also gives a text block over the cells' lines. By
    // default it leaves the page (it covers the cell texts); with RemoveOverlapTBs "false" it is
    // recognised and stays beside the cell texts it overlaps.
    const qv::pagegen::Page page = tablePage();
    std::vector<uint8_t> dib = dibOf(page, 8);
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    bm.resolution = 300;
    VUMOOCR_PAGE pg{&bm, nullptr, 0};
    for (const char* value : {"true", "false"}) {
        vumo_ocr_set_engine_param("RemoveOverlapTBs", value);
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        const uint32_t rc = vumo_ocr_segment_color_recognition(&pg, pageParam(), &l);
        vumo_ocr_set_engine_param("RemoveOverlapTBs", "");
        ASSERT_EQ(rc, 0u) << value;
        ASSERT_NE(l, nullptr);
        int overlaps = 0, cellTexts = 0;
        for (uint32_t i = 0; i < l->domainCount; ++i) {
            const tagDomainColor* b = l->domains[i];
            cellTexts += b->kind == 10;
            if (b->kind != 0) continue;
            for (uint32_t k = 0; k < l->domainCount; ++k) {
                const tagDomainColor* t = l->domains[k];
                overlaps += t->kind == 10 && b->area.left <= t->area.right && t->area.left <= b->area.right &&
                            b->area.top <= t->area.bottom && t->area.top <= b->area.bottom;
            }
        }
        EXPECT_GE(cellTexts, 4) << value;
        if (std::strcmp(value, "true") == 0)
            EXPECT_EQ(overlaps, 0);
        else
            EXPECT_GE(overlaps, 4) << "the block over the four cells' lines stays";
        vumo_ocr_free_document_structure(l, nullptr);
    }
}

TEST_F(PageRecognition, AProgressFunctionAnsweringStopLeavesNoResult) {
    // Stop at the first report: during the table's re-reading on a grey page with a table (the cells'
    // text reports first), during the text blocks' recognition on a page without one.
    static int calls = 0;
    struct Case {
        bool table;
        int bits;
        int stopAt;
    };
    for (const Case c : {Case{true, 8, 1}, Case{true, 8, 3}, Case{false, 1, 1}}) {
        qv::pagegen::Page page = renderPage(false, 21, 6);
        if (c.table) drawTable(page, 1, 5, 18, 3);
        std::vector<uint8_t> dib = dibOf(page, c.bits);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        static int stopAt = 0;
        stopAt = c.stopAt;
        calls = 0;
        VUMOOCR_RECOGNIZE_PARAM param = pageParam();
        param.progress = [](VUMOOCR_PROCESS_INFO*) -> int32_t { return ++calls >= stopAt ? 0 : 1; };
        VUMOOCR_LAYOUT_STRUCTURE* l = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&bm);
        EXPECT_EQ(vumo_ocr_segment_color_recognition(&pg, param, &l), 0u);
        EXPECT_EQ(l, nullptr);
        EXPECT_EQ(calls, c.stopAt);
    }
}

TEST_F(PageRecognition, RegionRecordsHoldTheLatinWordsOfTheirBlocks) {
    // With region recognition asked for, the word entry hands out a record per domain: a filled one
    // belongs to the text domain of its rectangle and its words (runs of Latin letters and digits) lie
    // on it; the others are empty. Without the parameter no records come.
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = (300 * 827 / 100 / 2 + 31) / 32 * 32;
    layout.heightPx = 300 * 3;
    layout.marginInch = 0.42;
    layout.fontPt = 11;
    layout.fontFile = kFont;
    layout.script = qv::pagegen::Script::Cjk;
    layout.givenLines = {"Model AB12 \xe3\x81\xae\xe9\x83\xa8\xe5\x93\x81\xe3\x81\xa7\xe3\x81\x99",
                         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87"};
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    for (int bits : {1, 8}) {
        std::vector<uint8_t> dib = dibOf(*page, bits);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        void* regions = nullptr;
        uint32_t count = 0;
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition_extOcr(&pg, pageParam(), &l, &regions, &count), 0u);
        EXPECT_EQ(regions, nullptr);
        EXPECT_EQ(count, 0u);
        vumo_ocr_free_document_structure(l, nullptr);
        vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
        l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition_extOcr(&pg, pageParam(), &l, &regions, &count), 0u);
        vumo_ocr_set_engine_param("RegionRecogByExtOcr", "");
        ASSERT_NE(l, nullptr);
        ASSERT_NE(regions, nullptr);
        auto* records = static_cast<VUMOOCR_RECOG_REGION*>(regions);
        int words = 0;
        for (uint32_t r = 0; r < count; ++r) {
            const VUMOOCR_RECOG_REGION& g = records[r];
            if (!g.domain) {
                EXPECT_EQ(g.words, nullptr) << bits << " " << r;
                continue;
            }
            ASSERT_GE(g.domainIndex, 0);
            ASSERT_LT(uint32_t(g.domainIndex), l->domainCount);
            const tagDomainColor* d = l->domains[g.domainIndex];
            EXPECT_EQ(g.domain, d);
            EXPECT_EQ(g.left, d->area.left);
            EXPECT_EQ(g.bottom, d->area.bottom);
            for (int32_t k = 0; k < g.wordCount; ++k, ++words) {
                const VUMOOCR_RECOG_WORD& w = g.words[k];
                EXPECT_TRUE(w.left + 8 >= d->area.left && w.right <= d->area.right + 8 &&
                            w.top + 8 >= d->area.top && w.bottom <= d->area.bottom + 8)
                    << bits << " word " << w.left << "," << w.top << "," << w.right << "," << w.bottom;
                // The word lies on the first line, where the Latin text is.
                EXPECT_TRUE(inside({w.left, w.top, w.right, w.bottom}, inkBox(*page, 0, 1, 8))) << bits;
            }
        }
        EXPECT_GT(words, 0) << bits;
        freeRecogRegionAll(records, int32_t(count));
        vumo_ocr_free_document_structure(l, nullptr);
    }
}

TEST_F(PageRecognition, ACutRectangleGivesThePagePositions) {
    const qv::pagegen::Page page = renderPage(false, 11, 4);
    std::vector<uint8_t> dib = dibOf(page, 1);
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
    bm.resolution = 300;
    VUMOOCR_PAGE pg{&bm, nullptr, 0};
    VUMOOCR_LAYOUT_STRUCTURE* whole = nullptr;
    ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &whole), 0u);
    bm.area = {16, 8, uint16_t(page.width - 1), uint16_t(page.height - 1)};
    VUMOOCR_LAYOUT_STRUCTURE* cut = nullptr;
    ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &cut), 0u);
    EXPECT_EQ(cut->root->area.left, 16);
    EXPECT_EQ(cut->root->area.top, 8);
    ASSERT_EQ(whole->domainCount, cut->domainCount);
    for (uint32_t i = 0; i < whole->domainCount; ++i) {
        const VUMOOCR_AREA a = whole->domains[i]->area, b = cut->domains[i]->area;
        EXPECT_NEAR(a.left, b.left, 8) << i;
        EXPECT_NEAR(a.top, b.top, 8) << i;
    }
    vumo_ocr_free_document_structure(whole, nullptr);
    vumo_ocr_free_document_structure(cut, nullptr);
}

} // namespace

namespace {

// On black text and on white text cut out of a black ground.
TEST_F(PageRecognition, EveryFailedAllocationEndsWithNoResult) {
    // A one-bit line, a white one on black, and a grey page with a table of two rows, whose re-reading
    // hands its cells over to the page.
    struct Case {
        bool white, table;
        int samples;
    };
    for (const Case c : {Case{false, false, 1500}, Case{true, false, 1500}, Case{false, true, 400}}) {
        qv::pagegen::Page page = renderPage(false, c.table ? 21 : 13, c.table ? 3 : 1);
        if (c.white) putOnBlackGround(page, inkBox(page, 0, 1, 30));
        if (c.table) drawTable(page, 1, 3, 18, 3);
        std::vector<uint8_t> dib = dibOf(page, c.table ? 8 : 1);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        glyphread::memctl::failNthAllocation(1u << 30);
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u);
        const int64_t total = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        vumo_ocr_free_document_structure(l, nullptr);
        ASSERT_GT(total, 10);
        // Every allocation of a short run, then a spread over the longer ones.
        const int64_t step = std::max<int64_t>(1, total / c.samples);
        int failed = 0;
        for (int64_t n = 1; n <= total; n += n < 300 ? 1 : step) {
            glyphread::memctl::failNthAllocation(n);
            l = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&bm);
            const uint32_t rc = vumo_ocr_segment_color_recognition(&pg, pageParam(), &l);
            glyphread::memctl::failNthAllocation(0);
            if (rc != 0) {
                ++failed;
                EXPECT_EQ(l, nullptr) << n << " " << std::hex << rc;
            } else {
                ASSERT_NE(l, nullptr) << n;
                vumo_ocr_free_document_structure(l, nullptr);
            }
        }
        EXPECT_GT(failed, 0);
        if (c.table) {
            // The table made it through: its cells are in the page's cell list.
            l = nullptr;
            ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u);
            EXPECT_GE(l->cellCount, 4u);
            vumo_ocr_free_document_structure(l, nullptr);
        }
    }
}

} // namespace

namespace {

// A bottom-up one-bit DIB of a canvas, white at palette index 0.
std::vector<uint8_t> dibOfCanvas(const qv::pagegen::BitCanvas& c, int dpi) {
    const size_t row = size_t((c.width + 31) / 32) * 4;
    std::vector<uint8_t> b(40 + 8 + row * size_t(c.height), 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = c.width;
    hd.biHeight = c.height;
    hd.biPlanes = 1;
    hd.biBitCount = 1;
    hd.biClrUsed = 2;
    hd.biXPelsPerMeter = hd.biYPelsPerMeter = int32_t(dpi * 3937 / 100);
    std::memcpy(b.data(), &hd, sizeof hd);
    b[40] = b[41] = b[42] = 255;
    uint8_t* px = b.data() + 48;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.black(x, y))
                px[size_t(c.height - 1 - y) * row + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return b;
}

TEST_F(PageRecognition, ColumnsOfGeneratedPagesComeInReadingOrder) {
    int pages = 0, inOrder = 0;
    for (int i = 0; i < 40; ++i) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.script = qv::pagegen::Script::Cjk;
        layout.vertical = i % 2 == 1;
        layout.widthPx = (300 * 827 / 100 + 31) / 32 * 32;
        layout.heightPx = 300 * 600 / 100;
        layout.marginInch = 0.5;
        layout.seed = uint32_t(i + 1);
        const int columns = 1 + (i / 2) % 3;
        std::string error;
        const auto page = qv::pagegen::renderColumns(layout, columns, 100, &error);
        ASSERT_TRUE(page) << error;
        std::vector<uint8_t> dib = dibOfCanvas(page->page, 300);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = 300;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u) << i;
        // The column each text domain lies in most, in the result's order, must not go back.
        std::vector<int> seen;
        for (uint32_t k = 0; k < l->domainCount; ++k) {
            const tagDomainColor* d = l->domains[k];
            if (d->kind != 0) continue;
            int best = -1;
            int64_t bestArea = 0;
            for (size_t c = 0; c < page->blocks.size(); ++c) {
                const auto& b = page->blocks[c].box;
                const int64_t w = std::min<int>(b[2], d->area.right) - std::max<int>(b[0], d->area.left) + 1;
                const int64_t h = std::min<int>(b[3], d->area.bottom) - std::max<int>(b[1], d->area.top) + 1;
                if (w > 0 && h > 0 && w * h > bestArea) best = int(c), bestArea = w * h;
            }
            if (best >= 0 && (seen.empty() || seen.back() != best)) seen.push_back(best);
        }
        ++pages;
        if (std::is_sorted(seen.begin(), seen.end()) && seen.size() == page->blocks.size()) ++inOrder;
        vumo_ocr_free_document_structure(l, nullptr);
    }
    std::printf("columns in reading order on %d of %d pages\n", inOrder, pages);
    EXPECT_GE(inOrder * 100, pages * 95);
}

} // namespace

namespace {

// White letters cut out of a black ground: the text of the ground's block is read, in every form of
// the page, at the letters' own positions; a ground under the first lines only leaves the lines below
// it read as black text.
TEST_F(PageRecognition, WhiteTextOnABlackGroundIsRead) {
    struct Case {
        bool vertical;
        int bits;
        bool blackFirst;
        int lines, dpi;
        int grounded; // lines on the ground, from the first
    };
    const Case cases[] = {
        {false, 1, false, 4, 300, 4}, {false, 1, true, 4, 300, 4},  {false, 1, false, 1, 300, 1},
        {false, 1, false, 3, 200, 3}, {false, 1, false, 3, 400, 3}, {true, 1, false, 4, 300, 4},
        {false, 1, false, 5, 300, 2}, {false, 8, false, 4, 300, 4}, {false, 24, false, 3, 300, 3}};
    linestest::Tally all;
    for (const Case& c : cases) {
        qv::pagegen::Page page = renderPage(c.vertical, uint32_t(c.lines * 7 + c.dpi), c.lines, c.dpi);
        ASSERT_EQ(page.lines.size(), size_t(c.lines));
        // The ground reaches a third of the way to the first line left off it.
        int margin = c.dpi / 10;
        if (c.grounded < c.lines)
            margin = std::min(margin, (inkBox(page, size_t(c.grounded), size_t(c.grounded) + 1, 0)[1] -
                                       inkBox(page, 0, size_t(c.grounded), 0)[3]) /
                                          3);
        const std::array<int, 4> ground = inkBox(page, 0, size_t(c.grounded), margin);
        putOnBlackGround(page, ground);
        std::vector<uint8_t> dib = dibOf(page, c.bits, c.blackFirst);
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        bm.resolution = c.dpi;
        VUMOOCR_PAGE pg{&bm, nullptr, 0};
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        ASSERT_EQ(vumo_ocr_segment_color_recognition(&pg, pageParam(), &l), 0u) << c.bits << " " << c.dpi;
        ASSERT_NE(l, nullptr);
        // Every character read lies on one of the lines, most of them on the ground.
        const int near = c.dpi / 50;
        int astray = 0, grounded = 0;
        for (uint32_t k = 0; k < l->charCount; ++k) {
            const VUMOOCR_AREA& a = l->chars[k]->imageArea;
            if (l->chars[k]->code < 0x21 || l->chars[k]->code >= 0xFFFD || a.right == 0) continue;
            bool onLine = false;
            for (size_t n = 0; n < page.lines.size() && !onLine; ++n)
                onLine = inside(a, inkBox(page, n, n + 1, near));
            if (!onLine) ++astray;
            if (inside(a, ground)) ++grounded;
        }
        EXPECT_EQ(astray, 0);
        EXPECT_GT(grounded, 0);
        const std::u32string truth = truthText(page), read = pageText(l, cp932);
        linestest::Tally t;
        t.add(truth, read);
        all.add(truth, read);
        std::printf("white on black, %s %d-bit%s, %d of %d lines at %d dpi: CER %.2f %%\n",
                    c.vertical ? "vertical" : "horizontal", c.bits, c.blackFirst ? " (black first)" : "",
                    c.grounded, c.lines, c.dpi, t.cer());
        EXPECT_LE(t.cer(), 5.0) << linestest::utf8(truth) << "\n" << linestest::utf8(read);
        vumo_ocr_free_document_structure(l, nullptr);
    }
    std::printf("white on black, all pages: CER %.2f %%\n", all.cer());
}

} // namespace
