// Generated colour forms through the table pass in cell-grid mode with the linked table module: the
// grid's tables become table domains whose cells match the drawn ones, released without leaks.
#include "api/ThreadData.h"
#include "api/tables/CellGridTables.h"
#include "colour/recognize/ColourTableFigure.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColourForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using qv::pagegen::ColourForm;

// Intersection over union of two boxes with inclusive edges, hence the + 1 in each extent. Two 10
// x 10 boxes one column apart share 90 of 110 pixels and give 0.82, already below the 0.9 asked
// for further down.
double iou(const VUMOOCR_AREA& a, int x1, int y1, int x2, int y2) {
    const int ix = std::min<int>(a.right, x2) - std::max<int>(a.left, x1) + 1;
    const int iy = std::min<int>(a.bottom, y2) - std::max<int>(a.top, y1) + 1;
    // Both extents have to be tested: for boxes apart in x and y their product would be positive.
    if (ix <= 0 || iy <= 0) return 0.0;
    const double inter = double(ix) * iy;
    return inter / (double(a.right - a.left + 1) * (a.bottom - a.top + 1) +
                    double(x2 - x1 + 1) * (y2 - y1 + 1) - inter);
}

// Builds a top-down 24-bit bitmap (negative height) in one GR_CALLOC block, which the caller
// releases with GR_FREE. The pixels are copied in one piece, so the form's stride has to be the
// DIB's row size, padding included.
BITMAPINFO* colourDib(const ColourForm& f) {
    auto* dib = static_cast<BITMAPINFO*>(GR_CALLOC(1, 40 + size_t(f.stride) * f.height));
    BITMAPINFOHEADER& h = dib->bmiHeader;
    h.biSize = 40, h.biWidth = f.width, h.biHeight = -f.height, h.biPlanes = 1, h.biBitCount = 24;
    h.biSizeImage = uint32_t(f.stride * f.height);
    std::memcpy(GetBitPointer(dib), f.bgr.data(), f.bgr.size());
    return dib;
}

// Every cell of a table domain, nested tables included.
void eachCell(const tagDomainColor* d, const std::function<void(const tagCellColor*)>& f) {
    // Depth first: a cell is reported before the cells of the tables nested in it.
    for (uint32_t k = 0; k < d->cellCount; ++k) {
        f(d->cells[k]);
        for (uint32_t n = 0; n < d->cells[k]->domainCount; ++n)
            eachCell(d->cells[k]->domains[n], f);
    }
}

TEST(CellGridForms, GridTablesOfGeneratedFormsKeepTheirCells) {
    // Set up once before the loop: the table pass below runs with the linked table module bound
    // here.
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    int cells = 0, found = 0, forms = 0, withTable = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const ColourForm form = qv::pagegen::renderColourForm(seed, 200);
        // binary.bits points into this vector, so it has to live until the pass has returned.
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
        // The root cell covers the whole page; the pass hangs the domains it finds under it. It is
        // allocated with GR_CALLOC because ocr_free_cell_color releases it together with those
        // domains.
        auto* page = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        page->area = binary.area;
        int32_t stop = 0;
        VUMOOCR_AREA* stamps = nullptr;
        const uint32_t word = ocr_tablefigure_color(colour, &binary, &options, page, &stop, nullptr, nullptr,
                                                    &stamps, TABLE_PASS_GRID);
        // A low half of 8 is let through as well as 0; whether the form got its table is judged by
        // the count of forms after the loop.
        ASSERT_TRUE(word == 0 || (word & 0xFFFF) == 8) << std::hex << word;
        GR_FREE(stamps);
        ++forms;
        bool table = false;
        for (uint32_t d = 0; d < page->domainCount; ++d)
            table = table || page->domains[d]->kind == 1;
        withTable += table;
        for (const auto& c : form.table.cells) {
            // A drawn cell counts once, however many recognised cells cover it, and a match at any
            // nesting depth will do.
            ++cells;
            bool hit = false;
            for (uint32_t d = 0; d < page->domainCount && !hit; ++d)
                if (page->domains[d]->kind == 1)
                    eachCell(page->domains[d], [&](const tagCellColor* k) {
                        hit = hit || iou(k->area, c.x1, c.y1, c.x2, c.y2) >= 0.9;
                    });
            found += hit;
        }
        ocr_free_cell_color(page, nullptr);
        GR_FREE(colour);
    }
    RecordProperty("cellsRecalled", std::to_string(found) + " of " + std::to_string(cells));
    std::printf("grid tables: cell recall at IoU 0.9 %.3f (%d of %d), %d of %d forms with a table domain\n",
                double(found) / cells, found, cells, withTable, forms);
    EXPECT_EQ(forms, withTable);
    // Recall of at least 97 % over all seeds together, in integers to avoid rounding: 200 drawn
    // cells would need 194 found.
    EXPECT_GE(found * 100, cells * 97);
}

// Answering 0 is what cancels; the test below expects the cancel flag to become 1 with this
// function and 0 without one.
int32_t cancelAll(VUMOOCR_PROCESS_INFO*) {
    return 0;
}

// The layout step: grid tables reach the layout cell; a progress function that cancels sets the flag.
TEST(CellGridForms, LayoutStepRunsTheGridPass) {
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    const ColourForm form = qv::pagegen::renderColourForm(3, 200);
    std::vector<uint8_t> bits = form.binary();
    BITMAPINFO* colour = colourDib(form);
    VUMOOCR_IMAGE binary{};
    binary.resolution = uint16_t(form.dpi);
    binary.rowBytes = uint16_t((form.width + 7) / 8);
    binary.rows = uint16_t(form.height);
    binary.bits = bits.data();
    binary.area = {0, 0, 10, 10}; // replaced by the layout cell's area
    COLOUR_LAYOUT_PARAM options{};
    options.percentage = 50;
    // The bitmap and the binary image serve both runs, while the layout cell is made afresh, so
    // tables of the first run cannot be counted in the second.
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling);
        auto* layout = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        layout->area = {0, 0, uint16_t(form.width - 1), uint16_t(form.height - 1)};
        // Starts at -1, so that 0 and 1 both prove that the call wrote the flag.
        int32_t cancel = -1;
        VUMOOCR_AREA* stamps = nullptr;
        // The return value is 0 in both runs; only the flag tells a cancelled run from a finished
        // one.
        EXPECT_EQ(0u, CallNewTableExtract(colour, &binary, cancelling ? cancelAll : nullptr, layout, &cancel,
                                          nullptr, &options, &stamps));
        EXPECT_EQ(cancelling ? 1 : 0, cancel);
        if (!cancelling) {
            int tables = 0;
            for (uint32_t d = 0; d < layout->domainCount; ++d)
                tables += layout->domains[d]->kind == 1;
            EXPECT_GE(tables, 1);
        }
        GR_FREE(stamps);
        ocr_free_cell_color(layout, nullptr);
    }
    // Released only after both runs, since each of them reads the same bitmap.
    GR_FREE(colour);
}

} // namespace
