// The variant-4 segmentation end to end on rendered ruled tables, with the library's own table
// module and table-frame extraction.
#include "tables/celllink/Segment4.h"

#include "api/ThreadData.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qv::pagegen::CellTruth;
using qv::pagegen::TableLayout;
using qv::pagegen::TablePage;

// A cell is found when a result cell of the table lies within a few pixels of it on every side (the
// module measures a cell's inside up to 4 pixels short of the rules' inner edges).
bool found(const CellTruth& t, const VUMOOCR_DOMAIN4& d, int tolerance) {
    for (const VUMOOCR_CELL4* c = d.cells; uint16_t(c->row) != 0xFFFF; ++c)
        if (std::abs(c->area.left - t.x1) <= tolerance && std::abs(c->area.top - t.y1) <= tolerance &&
            std::abs(c->area.right - t.x2) <= tolerance && std::abs(c->area.bottom - t.y2) <= tolerance)
            return true;
    return false;
}

// Layout elements are counted in the calling thread's record; the table module is bound by name.
void prepare() {
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    glyphread::modules::bindLinkedModules();
}

// A cell is recalled when a result cell covers it at IoU 0.8 or more (a double outer frame makes the
// module's edge cells up to 8 pixels narrower than the inside between the rules' inner edges).
bool recalledAt(const CellTruth& t, const VUMOOCR_DOMAIN4& d) {
    for (const VUMOOCR_CELL4* c = d.cells; uint16_t(c->row) != 0xFFFF; ++c) {
        const int ix = std::min<int>(c->area.right, t.x2) - std::max<int>(c->area.left, t.x1) + 1;
        const int iy = std::min<int>(c->area.bottom, t.y2) - std::max<int>(c->area.top, t.y1) + 1;
        if (ix <= 0 || iy <= 0) continue;
        const double inter = double(ix) * iy;
        const double a = double(c->area.right - c->area.left + 1) * (c->area.bottom - c->area.top + 1);
        const double b = double(t.x2 - t.x1 + 1) * (t.y2 - t.y1 + 1);
        if (inter / (a + b - inter) >= 0.8) return true;
    }
    return false;
}

TEST(Segment4Pages, RuledTablesComeOutAsTableDomainsWithTheirCells) {
    prepare();
    int cells = 0, recalled = 0;
    const struct {
        int dpi;
        std::vector<double> cols, rows;
    } layouts[] = {
        {200, {30, 40, 30}, {10, 10, 10}},
        {300, {25, 25, 25, 25}, {8, 12, 8}},
        {400, {40, 30}, {10, 10, 10, 10}},
    };
    for (const auto& l : layouts) {
        TableLayout layout;
        layout.dpi = l.dpi;
        layout.colWidthsMm = l.cols;
        layout.rowHeightsMm = l.rows;
        layout.marginMm = 15;
        const TablePage page = renderTable(layout);
        VUMOOCR_IMAGE image{};
        image.resolution = uint16_t(l.dpi);
        image.rowBytes = uint16_t(page.rowBytes);
        image.rows = uint16_t(page.height);
        image.bits = const_cast<uint8_t*>(page.bits.data());
        image.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, 1, 0, &r, image)) << l.dpi;
        const VUMOOCR_DOMAIN4* table = nullptr;
        for (int i = 0; i < r.domainCount; ++i)
            if (r.domains[i].kind == VUMOOCR_DOMAIN4_TABLE) {
                EXPECT_EQ(nullptr, table) << "one table on the page, dpi " << l.dpi;
                table = &r.domains[i];
            }
        ASSERT_NE(nullptr, table) << l.dpi;
        EXPECT_NEAR(page.outer[0], table->area.left, 4);
        EXPECT_NEAR(page.outer[3], table->area.bottom, 4);
        ASSERT_NE(nullptr, r.image) << "the module's images pasted into a copy of the page";
        for (const CellTruth& t : page.cells) {
            ++cells;
            if (found(t, *table, 5))
                ++recalled;
            else
                ADD_FAILURE() << "dpi " << l.dpi << " cell " << t.x1 << "," << t.y1 << "," << t.x2 << ","
                              << t.y2;
        }
        vumo_ocr_free_segment4_result(&r);
    }
    EXPECT_GE(recalled * 100, cells * 98) << recalled << " of " << cells;
}

// Thirty generated pages at 200 to 400 dpi: two to five columns, two to six rows, rules of one to
// three pixels, some with text in the cells and a double outer frame.
TEST(Segment4Pages, ThirtyGeneratedPagesKeepTheirCells) {
    prepare();
    int cells = 0, recalled = 0;
    for (int i = 0; i < 30; ++i) {
        TableLayout layout;
        layout.dpi = 200 + 100 * (i % 3);
        const int cols = 2 + i % 4, rows = 2 + (i / 4) % 5;
        layout.colWidthsMm.assign(size_t(cols), 0);
        layout.rowHeightsMm.assign(size_t(rows), 0);
        for (int c = 0; c < cols; ++c)
            layout.colWidthsMm[size_t(c)] = 22 + (i * 7 + c * 5) % 15;
        for (int r = 0; r < rows; ++r)
            layout.rowHeightsMm[size_t(r)] = 8 + (i + r * 3) % 5;
        layout.thicknessPx = 1 + i % 3;
        layout.text = i % 2 == 1;
        layout.outerKind = i % 5 == 4 ? qv::pagegen::RuleKind::Double : qv::pagegen::RuleKind::Solid;
        layout.marginMm = 15;
        layout.seed = uint32_t(100 + i);
        const TablePage page = renderTable(layout);
        VUMOOCR_IMAGE image{};
        image.resolution = uint16_t(layout.dpi);
        image.rowBytes = uint16_t(page.rowBytes);
        image.rows = uint16_t(page.height);
        image.bits = const_cast<uint8_t*>(page.bits.data());
        image.area = VUMOOCR_AREA{0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, 0, 0, &r, image)) << i;
        std::vector<const VUMOOCR_DOMAIN4*> tables;
        for (int d = 0; d < r.domainCount; ++d)
            if (r.domains[d].kind == VUMOOCR_DOMAIN4_TABLE) tables.push_back(&r.domains[d]);
        EXPECT_EQ(1u, tables.size()) << "page " << i;
        for (const CellTruth& t : page.cells) {
            ++cells;
            const bool hit = std::any_of(tables.begin(), tables.end(),
                                         [&](const VUMOOCR_DOMAIN4* d) { return recalledAt(t, *d); });
            recalled += hit;
        }
        vumo_ocr_free_segment4_result(&r);
    }
    RecordProperty("cellsRecalled", std::to_string(recalled) + " of " + std::to_string(cells));
    EXPECT_GE(recalled * 100, cells * 98) << recalled << " of " << cells;
}

} // namespace
