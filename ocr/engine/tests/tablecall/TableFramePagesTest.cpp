// Table frames of generated ruled-table pages with the library's own table module: every drawn table
// is found and its cells match the truth.
#include "api/tables/TableCall.h"

#include "modules/LinkedModules.h"
#include "qv/pagegen/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Corners are inclusive, so each side counts one more than its difference. A box spanning 0 to 9
// against one spanning 1 to 10, at equal heights, overlaps on 9 of 11 columns and gives 0.82.
double iou(const VUMOOCR_AREA& a, const qv::pagegen::CellTruth& t) {
    const double iw = std::min<int>(a.right, t.x2) - std::max<int>(a.left, t.x1) + 1,
                 ih = std::min<int>(a.bottom, t.y2) - std::max<int>(a.top, t.y1) + 1;
    // Boxes apart in both directions have two negative sides whose product would pass for an
    // overlap.
    if (iw <= 0 || ih <= 0) return 0;
    const double i = iw * ih, sa = double(a.right - a.left + 1) * (a.bottom - a.top + 1),
                 sb = double(t.x2 - t.x1 + 1) * (t.y2 - t.y1 + 1);
    return i / (sa + sb - i);
}

TEST(TableFramePages, EveryDrawnTableIsFoundWithItsCells) {
    glyphread::modules::bindLinkedModules();
    std::mt19937 rng(5);
    // The seed is fixed and one generator feeds all 24 pages, so an added or removed draw changes
    // every page after it.
    int cells = 0, recalled = 0, pages = 0, withTable = 0;
    for (const int dpi : {200, 300, 400})
        for (int p = 0; p < 8; ++p) {
            qv::pagegen::TableLayout l;
            l.dpi = dpi, l.seed = rng(), l.text = p % 2 == 1;
            // Two to five columns share one width of 18 to 32 mm.
            l.colWidthsMm.assign(size_t(2 + rng() % 4), 18.0 + double(rng() % 15));
            l.rowHeightsMm.assign(size_t(2 + rng() % 6), 8.0 + double(rng() % 4));
            l.thicknessPx = 1 + int(rng() % 3);
            const qv::pagegen::TablePage page = qv::pagegen::renderTable(l);
            // The area: the table with a few millimetres around it, as page segmentation hands it over.
            const int pad = dpi / 10;
            // The clamp to 0 comes before the cast, since a negative corner would wrap to a large
            // unsigned value.
            const VUMOOCR_AREA area{uint16_t(std::max(0, page.outer[0] - pad)),
                                    uint16_t(std::max(0, page.outer[1] - pad)), uint16_t(page.outer[2] + pad),
                                    uint16_t(page.outer[3] + pad)};
            int32_t n = 0;
            TABLEFRAME* frames = nullptr;
            ++pages;
            ASSERT_EQ(0u, GetTableFrame(page.bits.data(), page.width, page.height, int16_t(dpi), area, &n,
                                        &frames, 1, 0, 0, nullptr, 1, 1))
                << dpi << " page " << p;
            int tables = 0;
            for (int f = 0; f < n; ++f)
                tables += frames[f].status != 0 && frames[f].cellCount > 0;
            // Exactly one frame counts, so a table split in two fails its page just like a missed
            // one.
            withTable += tables == 1;
            for (const auto& t : page.cells) {
                ++cells;
                bool hit = false;
                // A true cell may be matched in any returned frame; surplus cells cost nothing
                // here.
                for (int f = 0; f < n && !hit; ++f)
                    for (int c = 0; c < frames[f].cellCount && !hit; ++c)
                        hit = iou(frames[f].cells[c].area, t) >= 0.9;
                recalled += hit;
            }
            // The matching above reads the cells inside the frames, so the release comes last.
            FreeTableFrame(n, frames);
        }
    RecordProperty("cellsRecalled", std::to_string(recalled) + " of " + std::to_string(cells));
    std::printf("cell recall at IoU 0.9: %d of %d (%.3f); %d of %d pages with their one table\n", recalled,
                cells, double(recalled) / cells, withTable, pages);
    EXPECT_EQ(pages, withTable);
    // In whole numbers: of 1000 cells at least 980 must be found.
    EXPECT_GE(recalled * 100, cells * 98);
}

} // namespace
