// The page segmentation entries on generated column pages: request checks, held results, white-out
// areas, areas that do not start at a byte, and the areas read back against the columns' truth.
#include "SegmentTestUtil.h"

#include "api/SegmentGlobals.h"
#include "glyphread/Label.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/TableLayout.h"
#include "regions/ryouiki/DocSegment.h"
#include "regions/ryouiki/Photographs.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

std::optional<ColumnPage> columnPage(int i, std::string* what) {
    PageLayout l;
    l.dpi = i % 2 ? 400 : 300;
    const int kind = (i / 2) % 3;
    l.script = kind == 0 ? Script::Latin : Script::Cjk;
    l.vertical = kind == 2;
    l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = l.dpi * 600 / 100;
    l.marginInch = 0.5;
    l.seed = uint32_t(i + 1);
    const int columns = 1 + (i / 6) % 3;
    *what = std::to_string(l.dpi) + " dpi " + (kind == 0 ? "Latin" : "Japanese") +
            (l.vertical ? " vertical" : "") + " " + std::to_string(columns) + " col";
    std::string error;
    auto p = renderColumns(l, columns, l.dpi / 3, &error);
    EXPECT_TRUE(p) << error;
    return p;
}

struct PageSegment : ::testing::Test {
    void SetUp() override { attach(); }
};

// Requests that give an error word: nothing is allocated for a refused mode, and a page without
// anything to segment says so.
TEST_F(PageSegment, RequestCases) {
    BitCanvas blank(320, 200);
    BitCanvas speck(320, 200);
    for (int y = 100; y < 104; ++y) // one small blot: labelled, but no area
        for (int x = 100; x < 104; ++x)
            speck.set(x, y);
    struct Case {
        const char* name;
        BitCanvas* page;
        uint8_t mode;
        uint32_t expected;
        bool textBlock;
    };
    const Case cases[] = {
        {"mode 3", &speck, 3, 0x2000Au, false},       {"mode 6", &speck, 6, 0x2000Au, false},
        {"mode 255", &speck, 255, 0x2000Au, true},    {"blank page", &blank, 4, 0x20008u, false},
        {"a lone speck", &speck, 4, 0x40008u, false}, {"a lone speck, blocks", &speck, 2, 0x40008u, true},
    };
    for (const Case& c : cases) {
        VUMOOCR_RESULT_SIZE size{};
        size.domainCount = 77;
        glyphread::memctl::failNthAllocation(1 << 30);
        const uint32_t rc = c.textBlock ? vumo_ocr_textblock(c.mode, &size, wholeOf(*c.page, 300))
                                        : vumo_ocr_segment(c.mode, &size, wholeOf(*c.page, 300));
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(rc, c.expected) << c.name << ": 0x" << std::hex << rc;
        if (c.expected == 0x2000Au) EXPECT_EQ(made, 0) << c.name;
        if (c.expected != 0x2000Au) EXPECT_EQ(size.domainCount, 0) << c.name;
        VUMOOCR_RESULT none{};
        EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY) << c.name << ": no held result";
    }
}

// A refused request keeps the held result of the call before; a call that fails later leaves none.
TEST_F(PageSegment, HeldResultsOfFailingCalls) {
    std::string what;
    auto p = columnPage(0, &what);
    ASSERT_TRUE(p);
    VUMOOCR_RESULT_SIZE size{};
    ASSERT_EQ(vumo_ocr_segment(4, &size, wholeOf(p->page, p->dpi)), 0u);
    const uint16_t areas = size.domainCount;
    ASSERT_GT(areas, 0);
    VUMOOCR_RESULT_SIZE refused{};
    EXPECT_EQ(vumo_ocr_segment(3, &refused, wholeOf(p->page, p->dpi)), 0x2000Au);
    EXPECT_EQ(fetchDomains(areas).size(), areas) << "the earlier result is kept";

    ASSERT_EQ(vumo_ocr_segment(4, &size, wholeOf(p->page, p->dpi)), 0u);
    BitCanvas blank(320, 200);
    EXPECT_EQ(vumo_ocr_segment(4, &size, wholeOf(blank, 300)), 0x20008u);
    VUMOOCR_RESULT none{};
    EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY);
}

// White-out areas and an area that starts inside a byte: areas come back in page coordinates, the
// whited-out column is gone, and the caller's page is not touched (the copy is whited out).
TEST_F(PageSegment, WhiteOutAndOffsetAreas) {
    for (const int index : {6, 7}) { // two columns, at 300 and 400 dpi
        std::string what;
        auto p = columnPage(index, &what);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->blocks.size(), 2u) << what;
        const std::vector<uint8_t> before = p->page.bits;
        VUMOOCR_IMAGE im = wholeOf(p->page, p->dpi);
        const auto& gone = p->blocks[0].box;
        VUMOOCR_AREA out{uint16_t(gone[0]), uint16_t(gone[1]), uint16_t(gone[2]), uint16_t(gone[3])};
        im.outAreas = &out;
        im.outAreaCount = 1;
        im.area.left = 13; // not on a byte boundary
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_segment(4, &size, im), 0u) << what;
        const auto areas = fetchDomains(size.domainCount);
        EXPECT_EQ(p->page.bits, before) << what;
        double kept = 0, removed = 0;
        for (const VUMOOCR_DOMAIN& d : areas) {
            if (d.kind != 0) continue;
            kept = std::max(kept, iou(p->blocks[1].box, d.rect));
            removed = std::max(removed, iou(p->blocks[0].box, d.rect));
        }
        EXPECT_GE(kept, 0.8) << what;
        EXPECT_LT(removed, 0.1) << what;
    }
}

// Mode 4 on the 40 column pages: text areas against the columns' truth, and the text blocks of the
// same pages.
TEST_F(PageSegment, TextAreasOfGeneratedPages) {
    int blocks = 0, found = 0, blockFound = 0;
    for (int i = 0; i < 40; ++i) {
        std::string what;
        auto p = columnPage(i, &what);
        if (!p) continue;
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_segment(4, &size, wholeOf(p->page, p->dpi)), 0u) << what;
        const auto areas = fetchDomains(size.domainCount);
        ASSERT_EQ(vumo_ocr_textblock(2, &size, wholeOf(p->page, p->dpi)), 0u) << what;
        const auto textBlocks = fetchDomains(size.domainCount);
        for (const ColumnBlock& b : p->blocks) {
            ++blocks;
            double best = 0;
            for (const VUMOOCR_DOMAIN& d : areas)
                if (d.kind == 0) best = std::max(best, iou(b.box, d.rect));
            found += best >= 0.8 ? 1 : 0;
            if (best < 0.8) std::printf("  missed %s block, best IoU %.2f\n", what.c_str(), best);
            bool met = false;
            for (const VUMOOCR_DOMAIN& d : textBlocks)
                met = met || iou(b.box, d.rect) > 0;
            blockFound += met ? 1 : 0;
        }
    }
    std::printf("vumo_ocr_segment mode 4: 40 pages, block recall %d/%d (%.1f %%)\n", found, blocks,
                100.0 * found / std::max(blocks, 1));
    EXPECT_GE(found * 100, blocks * 95);
    EXPECT_EQ(blockFound, blocks) << "every column has text blocks";
}

// Column pages with a figure, a photograph, a ruled box and a table beside the text: the areas other
// than text are those the page segmentation and the dotted-area pass give, moved to page
// coordinates; the table is a table and the figure and the photograph are figures.
TEST_F(PageSegment, OtherAreasAsThePageSegmentationGivesThem) {
    int compared = 0, tables = 0, figures = 0;
    for (int i = 0; i < 10; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 700 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 51);
        std::string error;
        auto p = renderColumns(l, 1, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        BitCanvas& page = p->page;
        // The column is narrowed by the elements on its right: they are drawn over a cleared band.
        const int x1 = l.widthPx * 6 / 10, x2 = l.widthPx - l.dpi / 2;
        for (int y = 0; y < page.height; ++y)
            for (int x = x1 - l.dpi / 4; x < page.width; ++x)
                page.bits[size_t(y) * page.rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        const int d = l.dpi;
        const ElementTruth figure = drawFigure(page, x1, d / 2, x2, d * 2, 3);
        const ElementTruth photo = drawPhoto(page, x1, d * 2 + d / 3, x2, d * 4, 4, uint32_t(i + 1));
        drawBox(page, x1, d * 4 + d / 3, x2, d * 5, kSidesAll, 3);
        TableLayout t;
        t.dpi = d;
        t.marginMm = 3;
        t.colWidthsMm = {20, 20, 20};
        t.rowHeightsMm = {7, 7, 7};
        t.text = true;
        t.seed = uint32_t(i + 5);
        const TablePage table = renderTable(t);
        const int tx = x1, ty = d * 5 + d / 4;
        for (int y = 0; y < table.height; ++y)
            for (int x = 0; x < table.width; ++x)
                if (table.black(x, y)) page.set(tx + x, ty + y);
        const std::array<int, 4> tableBox{tx + table.outer[0], ty + table.outer[1], tx + table.outer[2],
                                          ty + table.outer[3]};
        VUMOOCR_RESULT_SIZE size{};
        VUMOOCR_IMAGE im = wholeOf(page, p->dpi);
        im.area.left = 8; // the segmentation sees the area from its first byte
        ASSERT_EQ(vumo_ocr_segment(4, &size, im), 0u) << i;
        const auto areas = fetchDomains(size.domainCount);
        auto found = [&](const std::array<int, 4>& truth, int kind) {
            for (const VUMOOCR_DOMAIN& a : areas)
                if (a.kind == kind && iou(truth, a.rect) >= 0.8) return true;
            return false;
        };
        tables += found(tableBox, 1);
        figures += found({figure.x1, figure.y1, figure.x2, figure.y2}, 2);
        figures += found({photo.x1, photo.y1, photo.x2, photo.y2}, 2);

        // The same area through the page segmentation directly (at 400 dpi on the copy it makes).
        const int w = page.rowBytes * 8 - 8, h = page.height;
        std::vector<uint8_t> rows(size_t(w / 8) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(&rows[size_t(y) * (w / 8)], &page.bits[size_t(y) * page.rowBytes + 1], size_t(w / 8));
        LB* labels = nullptr;
        uint16_t count = 0;
        int bandCount = 0;
        int* bands = nullptr;
        const LB_CLIP clip{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        ASSERT_EQ(GetLabelData(&labels, &count, rows.data(), w, h, w / 8, &bandCount, &bands, &clip), 0);
        VUMOOCR_IMAGE record{};
        record.resolution = uint16_t(p->dpi);
        record.rowBytes = uint16_t(w / 8);
        record.rows = uint16_t(h);
        record.bits = rows.data();
        record.area = VUMOOCR_AREA{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        RyouikiList list{nullptr, 0, 0};
        uint16_t frequent = 0;
        extract_text_flag = 0;
        ASSERT_EQ(doc_segment(rows.data(), w, h, 2, &list, labels, record, count, int16_t(p->dpi), &frequent),
                  0);
        ASSERT_EQ(FindDotArea(&list, labels, count, frequent, record), 0);
        std::vector<std::array<int, 5>> expected, got;
        for (int k = 0; k < list.count; ++k)
            if (list.records[k].kind != 0)
                expected.push_back({list.records[k].kind, list.records[k].xs + 8, list.records[k].ys,
                                    list.records[k].xe + 8, list.records[k].ye});
        for (const VUMOOCR_DOMAIN& a : areas)
            if (a.kind != 0) got.push_back({a.kind, a.rect.left, a.rect.top, a.rect.right, a.rect.bottom});
        EXPECT_EQ(got, expected) << i;
        compared += int(expected.size());
        for (int k = 0; k < list.count; ++k)
            GR_FREE(list.records[k].children);
        GR_FREE(list.records);
        GR_FREE(labels);
        GR_FREE(bands);
    }
    std::printf("areas other than text compared on 10 pages: %d; tables found %d/10, figures and photographs "
                "found %d/20\n",
                compared, tables, figures);
    EXPECT_EQ(tables, 10);
    EXPECT_EQ(figures, 20);
}

// Each allocation failing in turn: the memory code, no held result, nothing leaked.
TEST_F(PageSegment, EachAllocationFailingInTurn) {
    PageLayout l; // a small page at 400 dpi: the copy is made
    l.dpi = 400;
    l.widthPx = 960;
    l.heightPx = 480;
    l.marginInch = 0.2;
    l.lineCount = 3;
    std::string error;
    auto p = renderColumns(l, 1, 60, &error);
    ASSERT_TRUE(p) << error;
    VUMOOCR_AREA out{100, 100, 300, 300};
    int failing = 0;
    for (int k = 1; k < 200000; ++k) {
        VUMOOCR_IMAGE im = wholeOf(p->page, p->dpi);
        im.outAreas = &out;
        im.outAreaCount = 1;
        VUMOOCR_RESULT_SIZE size{};
        glyphread::memctl::failNthAllocation(k);
        const uint32_t rc = vumo_ocr_segment(4, &size, im);
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 0u);
            fetchDomains(size.domainCount);
            break;
        }
        if (rc == 0) { // absorbed where nothing is lost
            fetchDomains(size.domainCount);
            continue;
        }
        ++failing;
        EXPECT_TRUE(rc == 0x10001u || rc == 0x20001u || (rc & 0xFFFF) == 1u) << k << ": 0x" << std::hex << rc;
        EXPECT_EQ(size.domainCount, 0) << k;
        VUMOOCR_RESULT none{};
        EXPECT_EQ(vumo_ocr_result(&none), VUMOOCR_ERR_EMPTY) << k;
    }
    EXPECT_GT(failing, 10);
}

} // namespace
