// The variant-4 segmentation end to end on rendered ruled tables, with the library's own table
// module and table-frame extraction.
#include "tables/celllink/Segment4.h"

#include "api/ThreadData.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Segment4Pages, RuledTablesComeOutAsTableDomainsWithTheirCells) {
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    glyphread::modules::bindLinkedModules();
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

} // namespace
