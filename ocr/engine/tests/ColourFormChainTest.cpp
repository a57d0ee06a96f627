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

#include <algorithm>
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

// The ink along a line's middle row or column, counted by colour, the most frequent first.
std::vector<std::pair<std::array<uint8_t, 3>, int>> inkAlong(const ColourForm& f, const tagRuledLineColor* l,
                                                             int trim) {
    std::vector<std::pair<std::array<uint8_t, 3>, int>> out;
    const bool horizontal = std::abs(int(l->x2) - int(l->x1)) > std::abs(int(l->y2) - int(l->y1));
    const int from = (horizontal ? std::min(l->x1, l->x2) : std::min(l->y1, l->y2)) + trim;
    const int to = (horizontal ? std::max(l->x1, l->x2) : std::max(l->y1, l->y2)) - trim;
    const int across = horizontal ? (l->y1 + l->y2) / 2 : (l->x1 + l->x2) / 2;
    for (int t = from; t <= to; ++t) {
        // The ink nearest the middle line, within the line's thickness of it.
        std::array<uint8_t, 3> c = {255, 255, 255};
        for (int d : {0, -1, 1, -2, 2, -3, 3}) {
            c = horizontal ? f.colourAt(t, across + d) : f.colourAt(across + d, t);
            if (c[0] + c[1] + c[2] < 500) break;
        }
        if (c[0] + c[1] + c[2] >= 500) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == c; });
        if (it == out.end())
            out.push_back({c, 1});
        else
            ++it->second;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    return out;
}

// The drawn colour of a line piece from the truth: red on a red frame (the outer frame's rules, or the
// sides of a framed block of cells), else black.
std::array<uint8_t, 3> drawnColour(const ColourForm& f, const tagRuledLineColor* l) {
    const double mx = (l->x1 + l->x2) / 2.0, my = (l->y1 + l->y2) / 2.0;
    const bool horizontal = std::abs(int(l->x2) - int(l->x1)) > std::abs(int(l->y2) - int(l->y1));
    const double tol = 4.0;
    for (const auto& e : f.elements) {
        if (e.kind != "frame") continue;
        const bool alongX = mx >= e.x1 - tol && mx <= e.x2 + tol,
                   alongY = my >= e.y1 - tol && my <= e.y2 + tol;
        if (horizontal && alongX && (std::abs(my - e.y1) <= tol || std::abs(my - e.y2) <= tol)) return e.rgb;
        if (!horizontal && alongY && (std::abs(mx - e.x1) <= tol || std::abs(mx - e.x2) <= tol)) return e.rgb;
    }
    return {0, 0, 0};
}

struct Totals {
    int cells = 0, found = 0, tables = 0, tableDomains = 0, stamped = 0, blocks = 0;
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
    bool fillCorner = false, redCorner = false, planeCorner = false;
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        const tagDomainColor* t = page->domains[d];
        if (t->kind != 1) continue;
        for (uint32_t k = 0; k < t->lineCount; ++k) {
            const tagRuledLineColor* l = t->lines[k];
            if (!CellLineInfo_findJoin(&lines, l) || !l->color.color) continue;
            // A join of a colour on top of the base (black) is drawn in that colour along its length,
            // apart from the junctions with crossing lines; base-colour joins span their whole line.
            if (l->color.color->R == 0) continue;
            const auto ink = inkAlong(form, l, 8);
            int total = 0;
            for (const auto& e : ink)
                total += e.second;
            if (total == 0) continue;
            EXPECT_GE(ink.front().second * 10, total * 9) << seed;
            EXPECT_EQ(l->color.color->R, ink.front().first[0]) << seed;
        }
        for (uint32_t k = 0; k < t->cornerCount; ++k) {
            const tagCornerColor* c = t->corners[k];
            fillCorner = fillCorner || c->origin == CORNER_ORIGIN_FILLED;
            planeCorner = planeCorner || c->origin == CORNER_ORIGIN_PLANE;
            redCorner = redCorner ||
                        (c->lineColor.color && c->lineColor.color->R > 150 && c->lineColor.color->G < 80);
        }
    }
    if (tableDomains) {
        EXPECT_EQ(fillCorner, form.options.headerFill) << seed;
        // A red outer frame recolours the table's corner; a red frame around a block of cells is a
        // corner of its own, made from the red colour plane.
        if (form.options.redFrame) EXPECT_TRUE(redCorner) << seed;
        EXPECT_EQ(planeCorner, form.options.redBlock) << seed;
        if (form.options.redBlock) ++totals.blocks;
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
    EXPECT_GT(totals.blocks, 0);
    ASSERT_GT(totals.cells, 0);
    const double recall = double(totals.found) / totals.cells;
    std::printf("cell recall %.3f (%d of %d), %d of %d forms with a table domain\n", recall, totals.found,
                totals.cells, totals.tableDomains, totals.tables);
    EXPECT_GE(recall, 0.98);
}

} // namespace
