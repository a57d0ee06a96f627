/*
 * Checks drawn page elements against their returned truth and the ink itself. The first two tests
 * draw on small canvases and probe single pixels or count ink; the last renders whole column pages
 * and tests the distances between element and text boxes, then scans the gutters for ink.
 */
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/ColumnPage.h"

#include <gtest/gtest.h>

namespace qv::pagegen {
namespace {

TEST(PageGenLayoutElements, BoxesRuleOnlyTheirSides) {
    struct Case {
        int sides;
        bool top, right, bottom, left;
    } cases[] = {{kSidesAll, true, true, true, true},
                 {7, true, true, true, false},
                 {kSideTop, true, false, false, false}};
    for (const Case& c : cases) {
        BitCanvas page(64, 48);
        const ElementTruth t = drawBox(page, 4, 4, 59, 43, c.sides, 2);
        EXPECT_EQ(t.kind, ElementKind::Box);
        EXPECT_EQ(t.sides, c.sides);
        // The box is 2 pixels thick, and each probe hits the inner of the two: the top rule covers
        // rows 4 and 5, the right one columns 58 and 59. The last probe makes sure the inside
        // stays white.
        EXPECT_EQ(page.black(30, 5), c.top);
        EXPECT_EQ(page.black(58, 20), c.right);
        EXPECT_EQ(page.black(30, 42), c.bottom);
        EXPECT_EQ(page.black(5, 20), c.left);
        EXPECT_FALSE(page.black(30, 20));
    }
}

TEST(PageGenLayoutElements, LeadersRulesAndPhotos) {
    BitCanvas page(200, 100);
    const ElementTruth leader = drawLeader(page, 10, 100, 50, 3, 9);
    EXPECT_EQ(leader.x2, 93); // the last dot that fits starts at 91
    int dots = 0;
    // A dot counts once, at its left edge, where the pixel before it is white. Starts at 10, 19
    // and so on up to 91 make 10; one at 100 would end at 102, beyond the limit.
    for (int x = 10; x <= 100; ++x)
        dots += page.black(x, 50) && !page.black(x - 1, 50);
    EXPECT_EQ(dots, 10);
    const ElementTruth rule = drawRule(page, 0, 90, 199, 91);
    EXPECT_EQ(rule.kind, ElementKind::Rule);
    // The end coordinates are inclusive, so the far corner is inked.
    EXPECT_TRUE(page.black(199, 91));
    BitCanvas photo(100, 100);
    drawPhoto(photo, 0, 0, 99, 99);
    // Out of 10000 pixels, between 40 and 80 percent have to be black.
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ink += photo.black(x, y);
    EXPECT_GT(ink, 4000); // a mid-to-dark tone
    EXPECT_LT(ink, 8000);
}

// The table, box and figure of a column page keep 0.3 inches or more off every column's text,
// inside the margins, and leave the gutters white from margin to margin, in one row or in two.
TEST(PageGenLayoutElements, ColumnPagesKeepTheirElementsOffTheText) {
    struct Case {
        bool vertical;
        int dpi, columns, widthIn100, heightIn100;
    } const cases[] = {{false, 300, 1, 827, 600},
                       {false, 400, 3, 827, 600},
                       {true, 300, 1, 827, 600},
                       {true, 400, 3, 827, 600},
                       {true, 300, 2, 583, 827}};
    for (const Case& c : cases) {
        PageLayout l;
        l.dpi = c.dpi;
        l.script = Script::Cjk;
        l.vertical = c.vertical;
        // The width is rounded up to a multiple of 32: 8.27 inches at 300 dpi are 2481 pixels,
        // which become 2496.
        l.widthPx = (c.dpi * c.widthIn100 / 100 + 31) / 32 * 32;
        l.heightPx = c.dpi * c.heightIn100 / 100;
        l.marginInch = 0.5;
        std::string error;
        const auto p = renderColumns(l, c.columns, c.dpi / 3, &error, ColumnExtras::TableBoxFigure);
        ASSERT_TRUE(p) << error;
        const std::string what = std::to_string(c.dpi) + " dpi, " + std::to_string(c.columns) + " columns" +
                                 (c.vertical ? ", vertical" : "");
        ASSERT_EQ(p->elements.size(), 3u) << what;
        const int margin = c.dpi / 2, off = c.dpi * 3 / 10;
        for (const auto& e : p->elements) {
            EXPECT_GE(std::min(e[0], e[1]), margin) << what;
            EXPECT_LT(e[2], l.widthPx - margin) << what;
            EXPECT_LT(e[3], l.heightPx - margin) << what;
            // The boxes are too near only if they come within off of each other in both
            // directions. At 300 dpi off is 90: an element ending at 1000 conflicts in x with a
            // block starting at 1090, but not with one at 1091.
            for (const ColumnBlock& b : p->blocks)
                EXPECT_FALSE(e[0] <= b.box[2] + off && b.box[0] <= e[2] + off && e[1] <= b.box[3] + off &&
                             b.box[1] <= e[3] + off)
                    << what;
        }
        int gutterInk = 0;
        // Walks the strip between consecutive blocks, which lies between rows on vertical pages
        // and between columns otherwise. A single block leaves no strip, and the sum stays 0.
        for (size_t k = 1; k < p->blocks.size(); ++k) {
            const auto& a = p->blocks[k - 1].box;
            const auto& b = p->blocks[k].box;
            for (int u = (c.vertical ? a[3] : a[2]) + 1; u < (c.vertical ? b[1] : b[0]); ++u)
                for (int v = margin; v < (c.vertical ? l.widthPx : l.heightPx) - margin; ++v)
                    gutterInk += c.vertical ? p->page.black(v, u) : p->page.black(u, v);
        }
        EXPECT_EQ(gutterInk, 0) << what;
    }
}

} // namespace
} // namespace qv::pagegen
