// Writing direction of rendered pages: the boxes of a labelled page, merged and linked as line
// extraction does it, decide horizontal or vertical writing for blocks, single lines and single columns.
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "lineexe/Projection.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PageCase {
    const char* name;
    qv::pagegen::Script script;
    bool vertical;
    int dpi;
    int lines;
};

struct Writing {
    int decided;  // always decides
    int cautious; // may leave it undecided (-1)
};

Writing writingOf(const qv::pagegen::Page& page, int typicalSize) {
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page.bits(&rowBytes);
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, bits.data(), page.width, page.height, rowBytes, &bandCount, &bands,
                           nullptr),
              0);
    GR_FREE(bands);
    std::vector<LB> merged(count);
    uint16_t mergedCount = 0;
    EXPECT_EQ(nest2d(table, count, merged.data(), &mergedCount), 0);
    GR_FREE(table);
    for (uint16_t i = 0; i < mergedCount; ++i)
        merged[i].number = static_cast<uint16_t>(i + 1);
    std::vector<RectLink> links(mergedCount);
    make_connect(merged.data(), mergedCount, links.data(), 0);
    copy_index(links.data(), mergedCount);
    int error = -1;
    Writing w{};
    w.decided = detect_orientation2(links.data(), merged.data(), mergedCount, 0, &error);
    EXPECT_EQ(error, 0);
    error = -1;
    w.cautious = detect_orientation4(links.data(), merged.data(), mergedCount, typicalSize, &error);
    EXPECT_EQ(error, 0);
    return w;
}

} // namespace

TEST(GlyphreadPageOrientation, RenderedPagesGiveTheirWritingDirection) {
    using qv::pagegen::Script;
    const std::vector<PageCase> cases = {
        {"Japanese block, horizontal, 300 dpi", Script::Cjk, false, 300, 6},
        {"Japanese block, vertical, 300 dpi", Script::Cjk, true, 300, 6},
        {"Japanese block, horizontal, 400 dpi", Script::Cjk, false, 400, 4},
        {"Japanese block, vertical, 400 dpi", Script::Cjk, true, 400, 4},
        {"one Japanese line", Script::Cjk, false, 300, 1},
        {"one Japanese column", Script::Cjk, true, 300, 1},
        {"Latin block", Script::Latin, false, 300, 5},
        {"one Japanese line, 400 dpi", Script::Cjk, false, 400, 1},
        {"one Japanese column, 400 dpi", Script::Cjk, true, 400, 1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = c.dpi;
        layout.widthPx = c.dpi * 827 / 100 / 2; // half an A4 sheet keeps the pages small
        layout.heightPx = c.dpi * 1169 / 100 / 2;
        layout.marginInch = 0.4;
        layout.script = c.script;
        layout.vertical = c.vertical;
        layout.lineCount = c.lines;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        const Writing w = writingOf(*page, static_cast<int>(layout.fontPt * c.dpi / 72));
        const int expected = c.vertical ? kWritingVertical : kWritingHorizontal;
        EXPECT_EQ(w.decided, expected);
        // Japanese text sits on a grid, so the cautious test may leave a block undecided, never wrong;
        // single lines and columns it decides.
        if (c.lines == 1)
            EXPECT_EQ(w.cautious, expected);
        else
            EXPECT_TRUE(w.cautious == expected || w.cautious == -1) << w.cautious;
    }
}

namespace {

struct Box {
    double x1, y1, x2, y2;
};

double iou(const Box& a, const Box& b) {
    const double w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1),
                 h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
    if (w <= 0 || h <= 0) return 0;
    const double inter = w * h;
    return inter / ((a.x2 - a.x1) * (a.y2 - a.y1) + (b.x2 - b.x1) * (b.y2 - b.y1) - inter);
}

} // namespace

// The row bands of the projection tables hold the lines of a rendered Japanese page in horizontal
// writing (columns are runs of their own, never joined, so they split where character centres wander).
TEST(GlyphreadPageOrientation, ProjectionBandsAreThePageLines) {
    for (const int dpi : {300, 400}) {
        SCOPED_TRACE(dpi);
        qv::pagegen::PageLayout layout;
        layout.dpi = dpi;
        layout.widthPx = dpi * 827 / 100 / 2;
        layout.heightPx = dpi * 1169 / 100 / 2;
        layout.marginInch = 0.4;
        layout.script = qv::pagegen::Script::Cjk;
        // The bands were measured on lines of random Han characters.
        layout.cjkText = qv::pagegen::CjkText::RandomHan;
        layout.lineCount = 4;
        const auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page->bits(&rowBytes);
        LB* table = nullptr;
        uint16_t count = 0;
        int bandCount = 0;
        int* bands = nullptr;
        ASSERT_EQ(GetLabelData(&table, &count, bits.data(), page->width, page->height, rowBytes, &bandCount,
                               &bands, nullptr),
                  0);
        GR_FREE(bands);
        uint16_t **columns = nullptr, **rows = nullptr, *columnCounts = nullptr, *rowCounts = nullptr;
        const int fontPx = static_cast<int>(layout.fontPt * dpi / 72);
        ASSERT_EQ(make_area_table_touei(table, count, page->width, page->height, &columns, &rows,
                                        &columnCounts, &rowCounts, fontPx / 4),
                  0);
        // One line per distinct list, its box the union of its members.
        std::vector<Box> found;
        std::vector<bool> seen(count, false);
        for (int i = 0; i < count; ++i) {
            uint16_t* list = rows[i];
            const int n = rowCounts[i];
            if (!list || seen[list[0]]) continue;
            Box b{1e9, 1e9, -1, -1};
            for (int k = 0; k < n; ++k) {
                const LB& l = table[list[k]];
                seen[list[k]] = true;
                b = {std::min<double>(b.x1, l.xs), std::min<double>(b.y1, l.ys),
                     std::max<double>(b.x2, l.xe + 1), std::max<double>(b.y2, l.ye + 1)};
            }
            found.push_back(b);
        }
        for (int i = 0; i < count; ++i) {
            GR_FREE(columns[i]);
            GR_FREE(rows[i]);
        }
        GR_FREE(columns);
        GR_FREE(rows);
        GR_FREE(columnCounts);
        GR_FREE(rowCounts);
        GR_FREE(table);
        ASSERT_EQ(found.size(), page->lines.size());
        for (const auto& truth : page->lines) {
            const Box t{truth.corners[0][0], truth.corners[0][1], truth.corners[2][0], truth.corners[2][1]};
            double best = 0;
            for (const Box& f : found)
                best = std::max(best, iou(f, t));
            EXPECT_GE(best, 0.95) << truth.text;
        }
    }
}
