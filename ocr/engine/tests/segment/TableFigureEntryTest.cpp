// The table-and-figure entry on generated pages: a column of text beside a ruled table and a line-art
// figure; the table comes back with its cells, ruled lines and corners, the figure as a figure, and
// a page without either says so. Cancelling ends the work with an empty result.
#include "SegmentTestUtil.h"

#include "api/Results.h"
#include "api/segment/PageSegment.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/TableLayout.h"

#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

struct TableFigurePage {
    BitCanvas page{8, 8};
    int dpi = 300;
    TablePage table;
    int tableX = 0, tableY = 0;
    ElementTruth figure{};
};

// One column of text on the left; on the right a ruled table above a figure.
TableFigurePage makePage(int dpi, uint32_t seed, bool withTable = true, bool withFigure = true) {
    PageLayout l;
    l.dpi = dpi;
    l.script = seed % 2 ? Script::Cjk : Script::Latin;
    l.widthPx = (dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = dpi * 600 / 100;
    l.marginInch = 0.5;
    l.seed = seed;
    std::string error;
    auto p = renderColumns(l, 1, dpi / 3, &error);
    EXPECT_TRUE(p) << error;
    TableFigurePage out;
    out.dpi = dpi;
    if (!p) return out;
    out.page = p->page;
    BitCanvas& page = out.page;
    const int x1 = l.widthPx * 5 / 10, x2 = l.widthPx - dpi / 2;
    for (int y = 0; y < page.height; ++y)
        for (int x = x1 - dpi / 4; x < page.width; ++x)
            page.bits[size_t(y) * page.rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    if (withTable) {
        TableLayout t;
        t.dpi = dpi;
        t.marginMm = 3; // room for the outer rules
        t.colWidthsMm = {22, 22, 22};
        t.rowHeightsMm = {9, 9, 9, 9};
        t.thicknessPx = 2;
        t.text = true;
        t.seed = seed;
        out.table = renderTable(t);
        out.tableX = x1;
        out.tableY = dpi / 2;
        for (int y = 0; y < out.table.height; ++y)
            for (int x = 0; x < out.table.width; ++x)
                if (out.table.black(x, y)) page.set(out.tableX + x, out.tableY + y);
    }
    if (withFigure) out.figure = drawFigure(page, x1, dpi * 3, x2, dpi * 5, 3);
    return out;
}

VUMOOCR_IMAGE imageOf(BitCanvas& c, int dpi) {
    VUMOOCR_IMAGE im{};
    im.resolution = uint16_t(dpi);
    im.rowBytes = uint16_t(c.rowBytes);
    im.rows = uint16_t(c.height);
    im.bits = c.bits.data();
    im.area = VUMOOCR_AREA{0, 0, uint16_t(c.rowBytes * 8 - 1), uint16_t(c.height - 1)};
    return im;
}

std::array<int, 4> tableBox(const TableFigurePage& p) {
    return {p.tableX + p.table.outer[0], p.tableY + p.table.outer[1], p.tableX + p.table.outer[2],
            p.tableY + p.table.outer[3]};
}

// The engine's initialisation binds the linked table module; so does each test.
struct TableFigureEntry : ::testing::Test {
    void SetUp() override {
        attach();
        glyphread::modules::bindLinkedModules();
    }
};

// The table and the figure of generated pages, at two resolutions and with the area starting inside
// a byte: the table comes first with its cells in page coordinates, each list closed by its end.
TEST_F(TableFigureEntry, TableAndFigureOfGeneratedPages) {
    for (const int dpi : {300, 400})
        for (const uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, seed " + std::to_string(seed));
            TableFigurePage p = makePage(dpi, seed);
            VUMOOCR_IMAGE im = imageOf(p.page, dpi);
            if (seed == 2) im.area.left = 13;
            VUMOOCR_SEGMENT_RESULT r{};
            ASSERT_EQ(vumo_ocr_tablefigure(&r, im), 0u);
            ASSERT_GT(r.domainCount, 0);
            int tables = 0, figures = 0;
            bool tablesFirst = true, seenOther = false;
            for (int d = 0; d < r.domainCount; ++d) {
                const VUMOOCR_SEG_DOMAIN& dm = r.domains[d];
                EXPECT_EQ(dm.byte1, 3);
                if (dm.kind == VUMOOCR_DOMAIN_TABLE) {
                    tablesFirst = tablesFirst && !seenOther;
                    if (iou(tableBox(p), dm.rect) < 0.9) continue;
                    ++tables;
                    // Cells of the truth found among the table's cells, up to its end cell.
                    ASSERT_NE(dm.cells, nullptr);
                    int found = 0;
                    for (const CellTruth& c : p.table.cells) {
                        const std::array<int, 4> box{p.tableX + c.x1, p.tableY + c.y1, p.tableX + c.x2,
                                                     p.tableY + c.y2};
                        for (const VUMOOCR_CELL2* cell = dm.cells;
                             cell < r.cells + r.cellCount && cell->row != -1; ++cell)
                            if (iou(box, cell->rect) >= 0.8) {
                                ++found;
                                break;
                            }
                    }
                    EXPECT_EQ(found, int(p.table.cells.size()));
                    ASSERT_NE(dm.lines, nullptr);
                    int lines = 0;
                    for (const VUMOOCR_RULEDLINE2* l = dm.lines; l->kind != 12; ++l)
                        ++lines;
                    EXPECT_GE(lines, 4 + 5); // the rules of 3 columns and 4 rows
                    ASSERT_NE(dm.corners, nullptr);
                } else {
                    seenOther = true;
                    if (dm.kind == 2 &&
                        iou({p.figure.x1, p.figure.y1, p.figure.x2, p.figure.y2}, dm.rect) >= 0.8)
                        ++figures;
                }
            }
            EXPECT_TRUE(tablesFirst);
            EXPECT_EQ(tables, 1);
            EXPECT_EQ(figures, 1);
            // As many end cells, lines and corners as tables in the result.
            int tableDomains = 0, endCells = 0, endLines = 0, endCorners = 0;
            for (int d = 0; d < r.domainCount; ++d)
                tableDomains += r.domains[d].kind == VUMOOCR_DOMAIN_TABLE;
            for (int c = 0; c < r.cellCount; ++c)
                endCells += r.cells[c].row == -1 && r.cells[c].column == -1;
            for (int c = 0; c < r.lineCount; ++c)
                endLines += r.lines[c].kind == 12;
            for (int c = 0; c < r.cornerCount; ++c)
                endCorners += r.corners[c].flag == 0xFF;
            EXPECT_EQ(endCells, tableDomains);
            EXPECT_EQ(endLines, tableDomains);
            EXPECT_EQ(endCorners, tableDomains);
            EXPECT_EQ(r.cells[r.cellCount - 1].row, -1);
            vumo_ocr_free_segment_result(&r);
        }
}

// Only the figure: no table domain; only text: nothing found.
TEST_F(TableFigureEntry, PagesWithoutTables) {
    {
        TableFigurePage p = makePage(300, 3, false, true);
        VUMOOCR_SEGMENT_RESULT r{};
        ASSERT_EQ(vumo_ocr_tablefigure(&r, imageOf(p.page, 300)), 0u);
        int figures = 0;
        for (int d = 0; d < r.domainCount; ++d) {
            EXPECT_NE(r.domains[d].kind, VUMOOCR_DOMAIN_TABLE);
            figures += r.domains[d].kind == 2 &&
                       iou({p.figure.x1, p.figure.y1, p.figure.x2, p.figure.y2}, r.domains[d].rect) >= 0.8;
        }
        EXPECT_EQ(figures, 1);
        EXPECT_EQ(r.cellCount, 0);
        vumo_ocr_free_segment_result(&r);
    }
    {
        TableFigurePage p = makePage(300, 4, false, false);
        VUMOOCR_SEGMENT_RESULT r{};
        EXPECT_EQ(vumo_ocr_tablefigure(&r, imageOf(p.page, 300)), 0x40008u);
        EXPECT_EQ(r.domainCount, 0);
        EXPECT_EQ(r.domains, nullptr);
    }
}

struct CancelAfter {
    int calls = 0, stopAt = 0;
};
CancelAfter gCancel;

uint32_t cancelAfter(void*, uint32_t) {
    return ++gCancel.calls >= gCancel.stopAt ? 0u : 1u;
}

// A stop asked for at any check of the work: status 0, the flag set and nothing in the result.
TEST_F(TableFigureEntry, CancelAtEachCheck) {
    TableFigurePage p = makePage(300, 5);
    const VUMOOCR_IMAGE im = imageOf(p.page, 300);
    int checks = 0;
    for (int stopAt = 1; stopAt < 40; ++stopAt) {
        gCancel = CancelAfter{0, stopAt};
        VUMOOCR_SEGMENT_RESULT r{};
        KK_CUTIMAGELIST cuts;
        KK_CUTIMAGELIST_initialize(&cuts);
        int32_t cancelled = 0;
        const uint32_t rc = ocr_tablefigure(cancelAfter, 50, &cancelled, &r, &cuts, im);
        KK_CUTIMAGELIST_destroy(&cuts);
        EXPECT_EQ(rc, 0u) << stopAt;
        if (!cancelled) {
            // Past the last check: the whole result.
            EXPECT_GT(r.domainCount, 0);
            vumo_ocr_free_segment_result(&r);
            break;
        }
        ++checks;
        EXPECT_EQ(r.domainCount, 0) << stopAt;
        EXPECT_EQ(r.domains, nullptr) << stopAt;
        EXPECT_EQ(r.cells, nullptr) << stopAt;
    }
    // Before and after labelling, before the areas, each area and after them.
    EXPECT_GE(checks, 5);
}

// Labels of at most 3 x 3 pixels are specks: nothing to work on.
TEST_F(TableFigureEntry, OnlySpecks) {
    std::vector<uint8_t> bits(64 * 64 / 8, 0);
    std::vector<LB> labels(50);
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i].xs = uint16_t(i % 10 * 6);
        labels[i].ys = uint16_t(i / 10 * 6);
        labels[i].xe = uint16_t(labels[i].xs + 2);
        labels[i].ye = uint16_t(labels[i].ys + (i % 2 ? 2 : 0));
    }
    VUMOOCR_SEGMENT_RESULT r{};
    int cancelled = -1;
    EXPECT_EQ(doc_tablefigure(bits.data(), 64, 64, labels.data(), int(labels.size()), 300, 0, 0, &r, nullptr,
                              nullptr, 50, &cancelled),
              8);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(r.domains, nullptr);

    // More survivors than a 16-bit count holds: nothing to work on either.
    std::vector<LB> many(65536);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].xs = uint16_t(i % 256 * 14);
        many[i].ys = uint16_t(i / 256 * 14);
        many[i].xe = uint16_t(many[i].xs + 11);
        many[i].ye = uint16_t(many[i].ys + 11);
    }
    EXPECT_EQ(doc_tablefigure(bits.data(), 64, 64, many.data(), int(many.size()), 300, 0, 0, &r, nullptr,
                              nullptr, 50, &cancelled),
              8);
    EXPECT_EQ(r.domains, nullptr);
}

} // namespace

namespace {

bool inside(const std::array<int, 4>& box, const VUMOOCR_AREA& r) {
    return r.left >= box[0] && r.top >= box[1] && r.right <= box[2] && r.bottom <= box[3];
}

// The recursive segmentation over the real table step: with no depth limit every cell of the
// generated table is segmented again and gives its text domain; depth limit 1 stops at the table.
TEST_F(TableFigureEntry, RecursiveSegmentationEntersTheCells) {
    TableFigurePage p = makePage(300, 6);
    const VUMOOCR_IMAGE im = imageOf(p.page, 300);
    for (const int32_t depth : {1, 0}) {
        SCOPED_TRACE("depth limit " + std::to_string(depth));
        VUMOOCR_SEGMENT_REQUEST req{};
        req.image = im;
        req.mode = 2;
        req.maxDepth = depth;
        req.threshold = 50;
        VUMOOCR_SEGMENT_RESULT r{};
        ASSERT_EQ(vumo_ocr_segment3(&r, req), 0u);
        int tables = 0, cellTexts = 0;
        for (int d = 0; d < r.domainCount; ++d) {
            const VUMOOCR_SEG_DOMAIN& dm = r.domains[d];
            tables += dm.kind == VUMOOCR_DOMAIN_TABLE && iou(tableBox(p), dm.rect) >= 0.9;
            if (dm.kind != 0) continue;
            for (const CellTruth& c : p.table.cells)
                cellTexts += inside(
                    {p.tableX + c.x1 - 2, p.tableY + c.y1 - 2, p.tableX + c.x2 + 2, p.tableY + c.y2 + 2},
                    dm.rect);
        }
        EXPECT_EQ(tables, 1);
        if (depth == 1)
            EXPECT_EQ(cellTexts, 0);
        else
            EXPECT_GE(cellTexts, int(p.table.cells.size()));
        vumo_ocr_free_segment_result(&r);
    }
}

} // namespace

namespace {

// Each allocation failing in turn on a small table with a figure under it: the memory code with an
// empty result, or the whole result; nothing leaked.
TEST_F(TableFigureEntry, EachAllocationFailingInTurn) {
    TableLayout t;
    t.dpi = 200;
    t.marginMm = 3;
    t.colWidthsMm = {15, 15};
    t.rowHeightsMm = {8, 8};
    t.text = true;
    const TablePage table = renderTable(t);
    BitCanvas page((table.width + 31) / 32 * 32, table.height + 300);
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x)
            if (table.black(x, y)) page.set(x, y);
    drawFigure(page, 20, table.height + 20, page.width - 20, page.height - 20, 2);
    const VUMOOCR_IMAGE im = imageOf(page, 200);
    int failing = 0;
    for (int k = 1; k < 100000; ++k) {
        VUMOOCR_SEGMENT_RESULT r{};
        glyphread::memctl::failNthAllocation(k);
        const uint32_t rc = vumo_ocr_tablefigure(&r, im);
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 0u);
            EXPECT_GE(r.domainCount, 2);
            vumo_ocr_free_segment_result(&r);
            break;
        }
        if (rc == 0) {
            vumo_ocr_free_segment_result(&r);
            continue;
        }
        ++failing;
        EXPECT_EQ(rc & 0xFFFFu, 1u) << k << ": 0x" << std::hex << rc;
        EXPECT_EQ(r.domains, nullptr) << k;
        EXPECT_EQ(r.cells, nullptr) << k;
        EXPECT_EQ(r.domainCount + r.cellCount, 0) << k;
    }
    EXPECT_GT(failing, 10);
}

} // namespace
