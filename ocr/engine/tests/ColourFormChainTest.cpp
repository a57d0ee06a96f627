// Generated colour forms through the table chain with the linked table module: the table pass, line
// division, colour planes from the drawn line colours, layers, joining, fill and plane corners, and the
// layout, released without leaks.
#include "api/ThreadData.h"
#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourCornerPlanes.h"
#include "colour/recognize/ColourCorners.h"
#include "colour/recognize/ColourTableFigure.h"
#include "colour/recognize/LayoutConversion.h"
#include "colour/recognize/RowDivision.h"
#include "colour/recognize/StampRemoval.h"
#include "glyphread/Dib.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColourForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using qv::pagegen::ColourForm;

double iou(const VUMOOCR_AREA& a, int x1, int y1, int x2, int y2) {
    const int ix = std::min<int>(a.right, x2) - std::max<int>(a.left, x1) + 1;
    const int iy = std::min<int>(a.bottom, y2) - std::max<int>(a.top, y1) + 1;
    if (ix <= 0 || iy <= 0) return 0.0;
    const double inter = double(ix) * iy;
    const double ua =
        double(a.right - a.left + 1) * (a.bottom - a.top + 1) + double(x2 - x1 + 1) * (y2 - y1 + 1) - inter;
    return inter / ua;
}

BITMAPINFO* colourDib(const ColourForm& f) {
    const size_t size = 40 + size_t(f.stride) * f.height;
    auto* dib = static_cast<BITMAPINFO*>(GR_CALLOC(1, size));
    BITMAPINFOHEADER& h = dib->bmiHeader;
    h.biSize = 40;
    h.biWidth = f.width;
    h.biHeight = -f.height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = uint32_t(f.stride * f.height);
    std::memcpy(GetBitPointer(dib), f.bgr.data(), f.bgr.size());
    return dib;
}

// The drawn colour of a line piece: that of the truth rule nearest its middle.
std::array<uint8_t, 3> drawnColour(const ColourForm& f, const tagRuledLineColor* l) {
    const double mx = (l->x1 + l->x2) / 2.0, my = (l->y1 + l->y2) / 2.0;
    const bool horizontal = std::abs(int(l->x2) - int(l->x1)) > std::abs(int(l->y2) - int(l->y1));
    double best = 1e9;
    std::array<uint8_t, 3> colour = {0, 0, 0};
    for (size_t k = 0; k < f.table.rules.size(); ++k) {
        const auto& r = f.table.rules[k];
        if (r.horizontal != horizontal) continue;
        const double lo = horizontal ? std::min(r.x0, r.x1) : std::min(r.y0, r.y1);
        const double hi = horizontal ? std::max(r.x0, r.x1) : std::max(r.y0, r.y1);
        const double along = horizontal ? mx : my;
        if (along < lo - 3 || along > hi + 3) continue;
        const double d = horizontal ? std::abs(r.y0 - my) : std::abs(r.x0 - mx);
        if (d < best) {
            best = d;
            colour = f.ruleColours[k];
        }
    }
    return colour;
}

struct Totals {
    int cells = 0, found = 0, tables = 0, tableDomains = 0, stamped = 0;
};

void runForm(uint32_t seed, Totals& totals) {
    const ColourForm form = qv::pagegen::renderColourForm(seed, 200);
    std::vector<uint8_t> bits = form.binary();
    BITMAPINFO* colour = colourDib(form);
    VUMOOCR_IMAGE binary{};
    binary.resolution = uint16_t(form.dpi);
    binary.rowBytes = uint16_t((form.width + 7) / 8);
    binary.rows = uint16_t(form.height);
    binary.bits = bits.data();
    binary.area = {0, 0, uint16_t(form.width - 1), uint16_t(form.height - 1)};
    COLOUR_LAYOUT_PARAM options{};
    options.percentage = 50;
    options.layout_flags = LAYOUT_FLAG_STAMPS;
    auto* page = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
    page->area = binary.area;
    int32_t stop = 0;
    VUMOOCR_AREA* stamps = nullptr;
    const uint32_t word = ocr_tablefigure_color(colour, &binary, &options, page, &stop, nullptr, nullptr,
                                                &stamps, TABLE_PASS_PLAIN);
    ASSERT_TRUE(word == 0 || (word & 0xFFFF) == 8) << seed << ": " << std::hex << word;
    // A drawing under a stamp is found as a figure, then removed with the stamp.
    auto figuresUnderStamp = [&] {
        int n = 0;
        for (const auto& e : form.elements)
            if (e.kind == "stamp")
                for (uint32_t d = 0; d < page->domainCount; ++d) {
                    const VUMOOCR_AREA& a = page->domains[d]->area;
                    n += page->domains[d]->kind == 2 && a.left <= e.x2 && e.x1 <= a.right && a.top <= e.y2 &&
                         e.y1 <= a.bottom;
                }
        return n;
    };
    if (form.options.stamp) {
        EXPECT_GE(countStamps(stamps), 1) << seed;
        EXPECT_GE(figuresUnderStamp(), 1) << seed;
        ++totals.stamped;
    }
    RemoveDomain_OverlapStampArea(page, stamps, countStamps(stamps));
    GR_FREE(stamps);
    EXPECT_EQ(figuresUnderStamp(), 0) << seed;

    // Every drawn cell as a cell of a table domain.
    ++totals.tables;
    int tableDomains = 0;
    for (uint32_t d = 0; d < page->domainCount; ++d)
        tableDomains += page->domains[d]->kind == 1;
    totals.tableDomains += tableDomains > 0;
    for (const auto& c : form.table.cells) {
        ++totals.cells;
        bool hit = false;
        for (uint32_t d = 0; d < page->domainCount && !hit; ++d) {
            const tagDomainColor* t = page->domains[d];
            for (uint32_t k = 0; t->kind == 1 && k < t->cellCount && !hit; ++k)
                hit = t->cells[k]->kind != VUMOOCR_CELL_KIND_TABLE_END &&
                      iou(t->cells[k]->area, c.x1, c.y1, c.x2, c.y2) >= 0.9;
        }
        totals.found += hit;
    }

    // Filled header cells as the colour addition would mark them.
    COLOR_PALETTE palette{};
    ASSERT_EQ(COLOR_PALETTE_initialize(&palette, 64, 0, nullptr), 1);
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        tagDomainColor* t = page->domains[d];
        for (uint32_t k = 0; t->kind == 1 && k < t->cellCount; ++k) {
            tagCellColor* c = t->cells[k];
            if (c->kind == VUMOOCR_CELL_KIND_TABLE_END || !form.options.headerFill) continue;
            for (const auto& e : form.elements)
                if (e.kind == "header-fill" && iou(c->area, e.x1, e.y1, e.x2, e.y2) >= 0.8) {
                    c->kind |= CELL_KIND_FILLED;
                    COLOR_PALETTE_getRGBColor(&palette, &c->fill, e.rgb[0], e.rgb[1], e.rgb[2]);
                }
        }
    }
    CellLineInfo lines;
    CellLineInfo_Init(&lines);
    ASSERT_EQ(divideCellLines(page, &lines, form.dpi), 1);
    for (int32_t k = 0; k < lines.pieces.count; ++k) {
        DividedLine* p = *static_cast<DividedLine**>(ArrayList_Get(&lines.pieces, k));
        const auto rgb = drawnColour(form, p->piece);
        COLOR_PALETTE_getRGBColor(&palette, &p->piece->color, rgb[0], rgb[1], rgb[2]);
    }
    OutAddColorInfo added{};
    ASSERT_EQ(ChangeColorCorner(page, &palette, &lines, &added), 0);
    ArrayList layers;
    initTableColorLayers(&layers);
    ASSERT_EQ(createTableColorLayers(&layers, page, &added), 1);
    ASSERT_EQ(joinCellLines(page, &lines, &palette, &layers), 1);
    ASSERT_EQ(divideRows(page, &palette), 1);
    ASSERT_EQ(createCornerByMennuriCells(page, &palette), 1);
    ASSERT_EQ(createCornerBySameColorRuledLines(page, &palette, &lines, &layers), 1);
    destroyTableColorLayers(&layers);
    freeOutAddColorInfo(&added);

    // Each join line has one drawn colour; filled headers are fill areas; a red frame colours a corner.
    bool fillCorner = false, redCorner = false;
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        const tagDomainColor* t = page->domains[d];
        if (t->kind != 1) continue;
        for (uint32_t k = 0; k < t->lineCount; ++k) {
            const tagRuledLineColor* l = t->lines[k];
            if (!CellLineInfo_findJoin(&lines, l) || !l->color.color) continue;
            const auto rgb = drawnColour(form, l);
            EXPECT_EQ(l->color.color->R, rgb[0]) << seed;
        }
        for (uint32_t k = 0; k < t->cornerCount; ++k) {
            const tagCornerColor* c = t->corners[k];
            fillCorner = fillCorner || c->origin == CORNER_ORIGIN_FILLED;
            redCorner = redCorner || (c->origin & CORNER_ORIGIN_PLANE) ||
                        (c->lineColor.color && c->lineColor.color->R > 150 && c->lineColor.color->G < 80);
        }
    }
    if (tableDomains) {
        EXPECT_EQ(fillCorner, form.options.headerFill) << seed;
        if (form.options.redFrame) EXPECT_TRUE(redCorner) << seed;
    }
    VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(page, 1, &lines);
    ASSERT_NE(layout, nullptr);
    CellLineInfo_Release(&lines, &palette, 1, page);
    COLOR_PALETTE_destroy(&palette);
    ocr_free_document_structure(layout, nullptr);
    GR_FREE(colour);
}

TEST(ColourFormChain, GeneratedFormsKeepTheirTablesAndColours) {
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    Totals totals;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        runForm(seed, totals);
    }
    EXPECT_EQ(totals.tableDomains, totals.tables);
    EXPECT_GT(totals.stamped, 0);
    ASSERT_GT(totals.cells, 0);
    const double recall = double(totals.found) / totals.cells;
    std::printf("cell recall %.3f (%d of %d), %d of %d forms with a table domain\n", recall, totals.found,
                totals.cells, totals.tableDomains, totals.tables);
    EXPECT_GE(recall, 0.98);
}

} // namespace
