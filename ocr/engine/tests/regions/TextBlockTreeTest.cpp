// The recognised-seed text-block tree: its argument and failure rules, and generated pages read
// with the full generated dictionary set, text blocks against the columns' truth.
#include "../LinesTestUtil.h"
#include "ColumnPagesUtil.h"
#include "RegionsTestUtil.h"

#include "glyphread/Label.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/PageGen.h"
#include "regions/ryouiki/DocSegment.h"
#include "regions/ryouiki/RegionResults.h"
#include "regions/ryouiki/TextBlockShared.h"
#include "regions/ryouiki/TextBlockTree.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace regions_test;
using namespace qv::pagegen;

namespace {

const auto* const kFullSet = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

std::vector<LB> labelsOf(const BitCanvas& page) {
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, page.bits.data(), page.rowBytes * 8, page.height, page.rowBytes,
                           &bandCount, &bands, nullptr),
              0);
    std::vector<LB> out(table, table + count);
    GR_FREE(table);
    GR_FREE(bands);
    return out;
}

struct Sets {
    Elemset bases{}, characters{}, lines{}, blocks{}, separators{};
    ~Sets() {
        // Characters, lines and blocks hold the bases as children: free the tree once, then the bases.
        FreeElemsetMemory(&blocks, ELEM_BASE);
        ZeroElemset(&lines);
        ZeroElemset(&characters);
        DelElemset(&bases);
        DelElemset(&separators);
    }
};

TbCall callFor(const BitCanvas& page, int dpi) {
    TbCall c{};
    c.area.image.resolution = uint16_t(dpi);
    c.area.image.rowBytes = uint16_t(page.rowBytes);
    c.area.image.rows = uint16_t(page.height);
    c.area.area = TbRect{0, 0, uint16_t(page.rowBytes * 8 - 1), uint16_t(page.height - 1)};
    c.params = GetTbParams();
    c.direction = 2;
    return c;
}

TEST(TextBlockTree, NothingToDo) {
    attach();
    EXPECT_EQ(tree_extract4(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Bases that are all noise: no block, no line, no character, and no recognition asked.
    BitCanvas page(64, 64);
    Sets s;
    for (auto r : {std::array<uint16_t, 4>{4, 4, 4, 30}, {10, 10, 12, 12}, {20, 20, 40, 20}})
        ASSERT_EQ(AddElemset(&s.bases, rect(ELEM_BASE, r[0], r[1], r[2], r[3])), 0);
    const TbCall c = callFor(page, 300);
    EXPECT_EQ(
        tree_extract4(&s.bases, &s.characters, &s.lines, &s.blocks, &s.separators, page.bits.data(), &c), 0);
    EXPECT_EQ(s.bases.count, 0);
    EXPECT_EQ(s.blocks.count + s.lines.count + s.characters.count, 0);
}

// A seed whose rectangle, mapped to the recognition source, falls outside it is a failed
// recognition: the pass ends with that status instead of reading a wrapped position.
TEST(TextBlockTree, SeedOutsideTheSourceFailsTheRecognition) {
    attach();
    BitCanvas page(256, 128);
    for (int y = 40; y < 80; ++y)
        for (int x = 100; x < 140; ++x)
            page.set(x, y);
    BitCanvas small(64, 64);
    VUMOOCR_IMAGE source{};
    source.resolution = 300;
    source.rowBytes = uint16_t(small.rowBytes);
    source.rows = uint16_t(small.height);
    source.bits = small.bits.data();
    TbCall c = callFor(page, 300);
    c.area.source = &source;
    c.area.scale = 2;
    Sets s;
    ASSERT_EQ(AddElemset(&s.bases, rect(ELEM_BASE, 100, 40, 139, 79)), 0);
    EXPECT_EQ(
        tree_extract4(&s.bases, &s.characters, &s.lines, &s.blocks, &s.separators, page.bits.data(), &c), 9);
}

double iou(const std::array<int, 4>& a, const RyouikiResult& r) {
    const int ix = std::min(a[2], int(r.xe)) - std::max(a[0], int(r.xs)) + 1;
    const int iy = std::min(a[3], int(r.ye)) - std::max(a[1], int(r.ys)) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    const double areaA = double(a[2] - a[0] + 1) * (a[3] - a[1] + 1);
    const double areaB = double(r.xe - r.xs + 1) * (r.ye - r.ys + 1);
    return inter / (areaA + areaB - inter);
}

bool meets(const std::array<int, 4>& a, const RyouikiResult& r) {
    return a[0] <= r.xe && r.xs <= a[2] && a[1] <= r.ye && r.ys <= a[3];
}

struct List {
    RyouikiList list{nullptr, 0, 0};
    ~List() {
        for (int i = 0; list.records && i < list.count; ++i)
            GR_FREE(list.records[i].children);
        GR_FREE(list.records);
    }
};

VUMOOCR_IMAGE recordOf(const BitCanvas& page, int dpi) {
    VUMOOCR_IMAGE record{};
    record.resolution = uint16_t(dpi);
    record.rowBytes = uint16_t(page.rowBytes);
    record.rows = uint16_t(page.height);
    record.bits = const_cast<uint8_t*>(page.bits.data());
    record.area = {0, 0, uint16_t(page.rowBytes * 8 - 1), uint16_t(page.height - 1)};
    return record;
}

// A page set as print sets it: 10.5 point type, lines 1.75 em apart, every character one em
// along the line. Rows go on an A4 sheet with margins of an inch; columns on a book page (A5,
// margins of 0.6 in), about 48 characters to a column and 18 columns, each glyph in its em box on
// the column's axis, in its vertical form (the marks 、 and 。 and the small kana in the box's
// upper right).
PageLayout printedPage(Script script, bool vertical, int dpi, uint32_t seed) {
    PageLayout l;
    l.dpi = dpi;
    l.script = script;
    l.vertical = l.shapeVertical = vertical;
    l.fontPt = 10.5;
    l.lineSpacing = 1.75;
    l.widthPx = (dpi * (vertical ? 583 : 827) / 100 + 31) / 32 * 32;
    l.heightPx = dpi * (vertical ? 827 : 1169) / 100;
    l.marginInch = vertical ? 0.6 : 1.0;
    l.seed = seed;
    return l;
}

// What the front end found on a generated page against its columns' truth.
struct PageScore {
    int blocks = 0, found = 0, rightDirection = 0, crossings = 0, acrossElements = 0;
};

PageScore segmentPage(const ColumnPage& p, const std::string& what) {
    PageScore score;
    // The table, box and figure are whited out and left out as the front end's callers do.
    const BitCanvas page = withoutElements(p);
    const std::vector<LB> labels = labelsOf(page);
    const int w = page.rowBytes * 8, h = page.height;
    VUMOOCR_IMAGE record = recordOf(page, p.dpi);
    const std::vector<VUMOOCR_AREA> elements = elementAreas(p);
    record.outAreas = const_cast<VUMOOCR_AREA*>(elements.data());
    record.outAreaCount = uint16_t(elements.size());
    uint16_t f = 0;
    List b;
    EXPECT_EQ(doc_segment_tb(page.bits.data(), w, h, 2, &b.list, labels.data(), uint16_t(labels.size()),
                             int16_t(p.dpi), &f, record, 0, 1, 1, nullptr, 0),
              0)
        << what;
    if (std::getenv("SHOW_REGIONS"))
        for (int k = 0; k < b.list.count && k < 40; ++k)
            std::printf("region %d: %d,%d-%d,%d kind %d dir %d lines %u\n", k, b.list.records[k].xs,
                        b.list.records[k].ys, b.list.records[k].xe, b.list.records[k].ye,
                        b.list.records[k].kind, b.list.records[k].attr1, b.list.records[k].childCount);
    for (const ColumnBlock& cb : p.blocks) {
        ++score.blocks;
        double best = 0;
        const RyouikiResult* match = nullptr;
        for (int k = 0; k < b.list.count; ++k) {
            const RyouikiResult& r = b.list.records[k];
            if (r.kind != RYOU_TEXT) continue;
            const double v = iou(cb.box, r);
            if (v > best) best = v, match = &r;
        }
        if (best >= 0.8) {
            ++score.found;
            score.rightDirection += match->attr1 == (p.vertical ? 1 : 0) ? 1 : 0;
        } else if (std::getenv("SHOW_MISSED")) {
            std::printf("  missed %s block %d,%d-%d,%d best IoU %.2f, %d regions\n", what.c_str(), cb.box[0],
                        cb.box[1], cb.box[2], cb.box[3], best, b.list.count);
        }
    }
    for (int k = 0; k < b.list.count; ++k) {
        int met = 0;
        for (const ColumnBlock& cb : p.blocks)
            met += meets(cb.box, b.list.records[k]) ? 1 : 0;
        score.crossings += met > 1 ? 1 : 0;
        if (met > 1 && std::getenv("SHOW_MISSED"))
            std::printf("  %s: region %d,%d-%d,%d crosses a gutter\n", what.c_str(), b.list.records[k].xs,
                        b.list.records[k].ys, b.list.records[k].xe, b.list.records[k].ye);
    }
    score.acrossElements = regionsAcrossElements(p, b.list);
    return score;
}

// Printed pages of one and two columns, Latin and Japanese, rows and vertical columns, at 300 and
// 400 dpi.
TEST(TextBlockTreePages, TextBlocksMatchTheColumns) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    // The tables on the pages go to the table module, bound as the engine's start-up binds it.
    glyphread::modules::bindLinkedModules();
    int blocks = 0, found = 0, rightDirection = 0, crossings = 0, pages = 0, latinBlocks = 0, latinFound = 0;
    int acrossElements = 0;
    const int pageCount = std::getenv("TB_PAGES") ? std::atoi(std::getenv("TB_PAGES")) : 12;
    // TB_SEED moves the seeds of the pages' text: other pages of the same kinds.
    const int seedOffset = std::getenv("TB_SEED") ? std::atoi(std::getenv("TB_SEED")) : 0;
    for (int i = std::getenv("TB_FIRST") ? std::atoi(std::getenv("TB_FIRST")) : 0; i < pageCount; ++i) {
        const int kind = (i / 2) % 3;
        const PageLayout l = printedPage(kind == 0 ? Script::Latin : Script::Cjk, kind == 2,
                                         i % 2 ? 400 : 300, uint32_t(i + 1 + seedOffset));
        const int columns = 1 + (i / 6) % 2;
        const std::string what = std::to_string(l.dpi) + " dpi " + (kind == 0 ? "Latin" : "Japanese") +
                                 (l.vertical ? " vertical" : "") + " " + std::to_string(columns) + " col" +
                                 (extrasFor(i) == ColumnExtras::None ? "" : " with table, box and figure");
        std::string error;
        const auto p = renderColumns(l, columns, l.dpi / 3, &error, extrasFor(i));
        ASSERT_TRUE(p) << error;
        const PageScore score = segmentPage(*p, what);
        acrossElements += score.acrossElements;
        ++pages;
        blocks += score.blocks;
        found += score.found;
        rightDirection += score.rightDirection;
        crossings += score.crossings;
        latinBlocks += kind == 0 ? score.blocks : 0;
        latinFound += kind == 0 ? score.found : 0;
    }
    std::printf(
        "doc_segment_tb, text-block flag set: %d pages, block recall %d/%d (%.1f %%), direction %d/%d, "
        "regions across a gutter %d, across a table, box or figure %d\n",
        pages, found, blocks, 100.0 * found / std::max(blocks, 1), rightDirection, std::max(found, 1),
        crossings, acrossElements);
    EXPECT_EQ(crossings, 0);
    EXPECT_EQ(acrossElements, 0);
    EXPECT_EQ(rightDirection, found);
    EXPECT_GE(found * 100, blocks * 95);
    // Latin print, proportional and on the x-height, makes one block of each column.
    EXPECT_EQ(latinFound, latinBlocks);
}

// Two columns of ragged Latin rows side by side, their rows level with each other across a gutter
// of a third of an inch: book pages of 10.5 point type and A4 pages of 11 point type. Their texts
// hold what breaks a Latin column into pieces (a tall letter left on its own at the start of a
// row, descenders taken for lines of their own, a character as wide as a word that steps over the
// gutter). Each column comes out as one block of rows.
TEST(TextBlockTreePages, LatinColumnsStayApart) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    struct Case {
        int dpi;
        bool book;
        uint32_t seed;
    } const cases[] = {{300, true, 107}, {400, true, 108}, {300, false, 17}, {400, false, 18}};
    for (const Case& c : cases) {
        PageLayout l;
        if (c.book) {
            l = printedPage(Script::Latin, false, c.dpi, c.seed);
        } else {
            l.dpi = c.dpi;
            l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
            l.heightPx = l.dpi * 1169 / 100;
            l.seed = c.seed;
        }
        const std::string what =
            std::to_string(c.dpi) + " dpi " + (c.book ? "book" : "A4") + " seed " + std::to_string(c.seed);
        std::string error;
        const auto p = renderColumns(l, 2, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        const PageScore score = segmentPage(*p, what);
        EXPECT_EQ(score.found, 2) << what;
        EXPECT_EQ(score.rightDirection, score.found) << what;
        EXPECT_EQ(score.crossings, 0) << what;
    }
}

// A page of vertical Japanese: with the caller's choice of both directions its lines are columns;
// asking for rows only, by the variable or by a Latin-only area, makes every line a row.
TEST(TextBlockTreePages, VerticalTextGetsColumnsUnlessRowsAreAsked) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    PageLayout l;
    l.dpi = 300;
    l.script = Script::Cjk;
    l.vertical = true;
    l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = l.dpi * 400 / 100;
    l.marginInch = 0.5;
    l.seed = 5;
    std::string error;
    const auto p = renderColumns(l, 1, l.dpi / 3, &error);
    ASSERT_TRUE(p) << error;
    const std::vector<LB> labels = labelsOf(p->page);
    struct Case {
        const char* what;
        int onlyRows, englishOnly;
        bool columns;
    };
    for (const Case& c : {Case{"both directions", 0, 0, true}, Case{"rows by the variable", 1, 0, false},
                          Case{"Latin-only area", 0, 1, false}}) {
        Sets s;
        for (const LB& b : labels)
            ASSERT_EQ(AddElemset(&s.bases, rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys), uint16_t(b.xe),
                                                uint16_t(b.ye))),
                      0);
        TbCall call = callFor(p->page, p->dpi);
        call.englishOnly = c.englishOnly;
        g_tb_only_horizon_line = c.onlyRows;
        const int rc = tree_extract4(&s.bases, &s.characters, &s.lines, &s.blocks, &s.separators,
                                     p->page.bits.data(), &call);
        g_tb_only_horizon_line = 0;
        ASSERT_EQ(rc, 0) << c.what;
        int columns = 0;
        for (uint16_t i = 0; i < s.lines.count; ++i)
            columns += s.lines.items[i]->dir == 2 ? 1 : 0;
        ASSERT_GT(s.lines.count, 0) << c.what;
        // Lines of one character or two may be taken for rows; the columns are most.
        if (c.columns)
            EXPECT_GT(columns * 2, s.lines.count) << c.what << ": " << columns << " of " << s.lines.count;
        else
            EXPECT_EQ(columns, 0) << c.what;
    }
}

// A short page of the given rows of 12 pt Japanese at 300 dpi, 800 pixels wide, as a 1-bit canvas.
std::optional<BitCanvas> shortCjkPage(const std::vector<std::string>& rows, int heightPx) {
    PageLayout l;
    l.dpi = 300;
    l.script = Script::Cjk;
    l.fontPt = 12;
    l.widthPx = 800;
    l.heightPx = heightPx;
    l.marginInch = 0.1;
    l.lineCount = int(rows.size());
    l.givenLines = rows;
    std::string error;
    const auto page = render(l, &error);
    if (!page) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page->bits(&rowBytes);
    BitCanvas canvas(rowBytes * 8, page->height);
    canvas.bits = bits;
    canvas.rowBytes = rowBytes;
    return canvas;
}

int basesUnder(const Element* e) {
    if (e->kind == ELEM_BASE) return 1;
    int n = 0;
    for (uint16_t k = 0; k < e->child.count; ++k)
        n += basesUnder(e->child.items[k]);
    return n;
}

// A block of two rows, divided into a piece for each row: the rebuild remakes the block and the piece
// from their own bases, every base staying in the base set and under one of the new blocks.
TEST(TextBlockTreePages, DividedBlockAndPiecesAreRebuilt) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    std::optional<BitCanvas> made = shortCjkPage({"文字の認識", "画像の処理"}, 400);
    ASSERT_TRUE(made);
    BitCanvas& canvas = *made;
    const std::vector<LB> labels = labelsOf(canvas);
    for (const bool withLines : {true, false}) {
        SCOPED_TRACE(withLines ? "with lines" : "blocks only");
        Sets s;
        for (const LB& b : labels)
            ASSERT_EQ(AddElemset(&s.bases, rect(ELEM_BASE, uint16_t(b.xs), uint16_t(b.ys), uint16_t(b.xe),
                                                uint16_t(b.ye))),
                      0);
        const TbCall call = callFor(canvas, 300);
        ASSERT_EQ(tree_extract4(&s.bases, &s.characters, &s.lines, &s.blocks, &s.separators,
                                canvas.bits.data(), &call),
                  0);
        ASSERT_EQ(s.blocks.count, 1);
        Element* d = s.blocks.items[0];
        ASSERT_EQ(d->child.count, 2);
        Element* piece = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        Element* row = d->child.items[1];
        ASSERT_EQ(SubElemset(&d->child, row), 0);
        ASSERT_EQ(AddElemset(&piece->child, row), 0);
        AreaElement(d);
        AreaElement(piece);
        ASSERT_EQ(AddElemset(&s.blocks, piece), 0);
        ZeroElemset(&s.lines); // the rebuild frees the old lines and characters
        ZeroElemset(&s.characters);
        const uint16_t bases = s.bases.count;
        const int under = basesUnder(d) + basesUnder(piece);
        const uint32_t lastOld = piece->id;
        const int secondTop = row->ys;
        TbArea context = call.area;
        context.image.bits = canvas.bits.data();
        const int rc = withLines ? DividedDan_CreateAgainDanGyou(&s.blocks, &s.bases, 0, 1, &s.separators, 2,
                                                                 &context, &call.params)
                                 : DividedDan_CreateAgainDan(&s.blocks, &s.bases, 0, 1, &s.separators,
                                                             &context, &call.params);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(s.bases.count, bases);
        // One block per row, the divided block's first; only the line-making rebuild sets directions.
        ASSERT_EQ(s.blocks.count, 2);
        EXPECT_LT(s.blocks.items[0]->ye, secondTop);
        EXPECT_GE(s.blocks.items[1]->ys, secondTop - 2);
        int rebuilt = 0;
        for (uint16_t i = 0; i < s.blocks.count; ++i) {
            const Element* b = s.blocks.items[i];
            EXPECT_GT(b->id, lastOld) << i;
            rebuilt += basesUnder(b);
            ASSERT_GT(b->child.count, 0) << i;
            for (uint16_t k = 0; k < b->child.count; ++k)
                EXPECT_EQ(b->child.items[k]->dir, withLines ? 1 : 0) << i;
        }
        EXPECT_EQ(rebuilt, under);
    }
}

bool meetsBox(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

std::array<int, 4> boxOf(const RyouikiResult& r) {
    return {r.xs, r.ys, r.xe, r.ye};
}

// Printed rows with a row of scribbles under them: with the hand-written check the scribbles leave
// the text, dropped (1) or returned as hand-written regions (2); the printed rows stay text.
TEST(TextBlockTreePages, ScribbledLinesAreSetApart) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    int scribbles = 0, scribblesApart = 0, printed = 0, printedLost = 0;
    for (int i = 0; i < 4; ++i) {
        PageLayout l;
        l.dpi = 300;
        l.script = i % 2 ? Script::Latin : Script::Cjk;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 300 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(50 + i);
        std::string error;
        const auto p = renderColumns(l, 1, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        ScribbleLayout sl;
        sl.dpi = 300;
        sl.count = 6;
        sl.seed = uint32_t(7 + i);
        const auto sc = renderScribbles(sl, &error);
        ASSERT_TRUE(sc) << error;
        int rowBytes = 0;
        const std::vector<uint8_t> sbits = sc->page.bits(&rowBytes);
        const int top = p->page.height + 40;
        BitCanvas page(p->page.rowBytes * 8, top + sc->page.height + 40);
        for (int y = 0; y < p->page.height; ++y)
            for (int x = 0; x < p->page.width; ++x)
                if (p->page.black(x, y)) page.set(x, y);
        const int left = 150;
        for (int y = 0; y < sc->page.height; ++y)
            for (int x = 0; x < sc->page.width && x + left < page.width; ++x)
                if ((sbits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1)
                    page.set(x + left, y + top);
        const std::vector<LB> labels = labelsOf(page);
        for (int mode : {1, 2}) {
            SCOPED_TRACE("hand-written check " + std::to_string(mode) + ", page " + std::to_string(i));
            g_tb_use_handtype_check = mode;
            List b;
            uint16_t f = 0;
            const int rc =
                doc_segment_tb(page.bits.data(), page.rowBytes * 8, page.height, 2, &b.list, labels.data(),
                               uint16_t(labels.size()), 300, &f, recordOf(page, 300), 0, 1, 1, nullptr, 0);
            g_tb_use_handtype_check = 0;
            ASSERT_EQ(rc, 0);
            for (const auto& box : sc->boxes) {
                const std::array<int, 4> at{box[0] + left, box[1] + top, box[2] + left, box[3] + top};
                bool text = false, hand = false;
                for (int k = 0; k < b.list.count; ++k) {
                    if (!meetsBox(at, boxOf(b.list.records[k]))) continue;
                    text |= b.list.records[k].kind == RYOU_TEXT;
                    hand |= b.list.records[k].kind == RYOU_HANDWRITTEN;
                }
                ++scribbles;
                scribblesApart += !text && (mode == 1 ? !hand : hand) ? 1 : 0;
            }
            for (const ColumnBlock& cb : p->blocks)
                for (const auto& line : cb.lines) {
                    bool text = false;
                    for (int k = 0; k < b.list.count; ++k)
                        text |=
                            b.list.records[k].kind == RYOU_TEXT && meetsBox(line, boxOf(b.list.records[k]));
                    ++printed;
                    printedLost += text ? 0 : 1;
                }
        }
    }
    std::printf("hand-written check: scribbles set apart %d/%d, printed rows lost %d/%d\n", scribblesApart,
                scribbles, printedLost, printed);
    // Printed type is judged with the recogniser's distances in the units of the fixed thresholds,
    // so a scribble read as a kanji without a row of its own no longer falls inside the kanji band.
    // A scribble cut by the area reading into pieces like punctuation (a tilde, a sound mark, a
    // dot) can still pass for print.
    EXPECT_GE(scribblesApart * 100, scribbles * 90);
    EXPECT_LE(printedLost * 100, printed * 2);
}

// Failing each allocation of a short rendered line in turn: the front end reports the failure (or
// the failed recognition's status), leaves no list behind and frees every set (LSan).
TEST(TextBlockTreePages, AllocationFailuresFreeEverything) {
    if (!linestest::FullSet::ready) GTEST_SKIP() << "the full generated dictionary set is not there";
    attach();
    std::optional<BitCanvas> made = shortCjkPage({"文字の認識"}, 320);
    ASSERT_TRUE(made);
    BitCanvas& canvas = *made;
    const std::vector<LB> labels = labelsOf(canvas);
    ASSERT_GT(labels.size(), 3u);
    List out;
    const int runs = sweepAllocationFailures([&] {},
                                             [&] {
                                                 uint16_t f = 0;
                                                 return doc_segment_tb(
                                                     canvas.bits.data(), canvas.rowBytes * 8, canvas.height,
                                                     2, &out.list, labels.data(), uint16_t(labels.size()),
                                                     300, &f, recordOf(canvas, 300), 0, 1, 1, nullptr, 0);
                                             },
                                             [&](int rc, int k) {
                                                 if (rc > 0) {
                                                     EXPECT_EQ(out.list.records, nullptr) << "run " << k;
                                                 }
                                                 if (rc == -1) {
                                                     EXPECT_GT(out.list.count, 0);
                                                 }
                                                 for (int i = 0; out.list.records && i < out.list.count; ++i)
                                                     GR_FREE(out.list.records[i].children);
                                                 GR_FREE(out.list.records);
                                                 out.list = RyouikiList{nullptr, 0, 0};
                                             });
    EXPECT_GT(runs, 10);
}

} // namespace
