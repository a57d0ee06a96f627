// The text-line finder on generated pages: components, noise removal, line building, verification
// and selection, checked against each page's line boxes.
#include "TextLineSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace zarn;
using qv::pagegen::Script;
using zarntest::Working;

struct PageCase {
    const char* name;
    Script script;
    bool vertical;
    double angle;
    int dpi;
};

// The share of truth lines that a found line of the page's direction covers well.
double Recall(const qv::pagegen::Page& page, const std::vector<TEXTLINE>& found, int count) {
    int matched = 0;
    for (const auto& t : page.lines) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& c : t.corners) {
            x0 = std::min(x0, c[0]);
            y0 = std::min(y0, c[1]);
            x1 = std::max(x1, c[0]);
            y1 = std::max(y1, c[1]);
        }
        // The first found line that fits ends the search, so a truth line broken into several
        // pieces still counts once.
        for (int i = 0; i < count; ++i) {
            const tagRECT& b = found[size_t(i)].box;
            const double ix = std::min<double>(x1, b.right) - std::max<double>(x0, b.left);
            const double iy = std::min<double>(y1, b.bottom) - std::max<double>(y0, b.top);
            // Boxes that only touch or lie apart have no overlap and cannot match.
            if (ix <= 0 || iy <= 0) continue;
            // Inside the truth box across the line and a good part of it along.
            const bool across = page.vertical ? (b.left >= x0 - 4 && b.right <= x1 + 4)
                                              : (b.top >= y0 - 4 && b.bottom <= y1 + 4);
            const double along = page.vertical ? iy / (y1 - y0) : ix / (x1 - x0);
            // Across the line the found box may stick out by 4 pixels at most; along it 30 percent
            // is enough, so a 400 pixel line needs 120 pixels covered.
            if (across && along >= 0.3) {
                ++matched;
                break;
            }
        }
    }
    // A page without truth lines scores 0, which fails the caller's threshold and avoids a
    // division by zero.
    return page.lines.empty() ? 0.0 : double(matched) / double(page.lines.size());
}

TEST(TextLineFinder, GeneratedPages) {
    const PageCase cases[] = {
        {"latin", Script::Latin, false, 0.0, 150},
        {"latin turned 1 degree", Script::Latin, false, 1.0, 100},
        {"latin turned -2 degrees", Script::Latin, false, -2.0, 100},
        {"cjk", Script::Cjk, false, 0.0, 100},
        {"cjk vertical", Script::Cjk, true, 0.0, 100},
        {"cjk vertical at 75 dpi", Script::Cjk, true, 0.0, 75},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = c.dpi;
        // The size follows the resolution to keep the same physical page: 900 x 1100 at 150 dpi
        // becomes 600 x 733 at 100 dpi, with the fraction dropped.
        layout.widthPx = 900 * layout.dpi / 150;
        layout.heightPx = 1100 * layout.dpi / 150;
        layout.script = c.script;
        // The random Han characters the models and the finder were measured on.
        layout.cjkText = qv::pagegen::CjkText::RandomHan;
        layout.vertical = c.vertical;
        layout.angleDeg = c.angle;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        Working w;
        w.Load(page->grey, page->width, page->height);
        w.Find();
        const size_t truth = page->lines.size();
        // With very few lines the percentages below would mean little, so the page itself is
        // checked first.
        ASSERT_GE(truth, 10u);
        EXPECT_EQ(w.dominant, c.vertical ? 1 : 0);
        const int found = c.vertical ? w.nvv : w.nhv, other = c.vertical ? w.nhv : w.nvv;
        // Of 20 truth lines at least 18 have to be found, while the integer division in the next
        // check then allows up to 4 lines in the wrong direction for 20 found.
        EXPECT_GE(double(found), 0.9 * double(truth)) << "found " << found << " of " << truth;
        EXPECT_LE(other, found / 5);
        EXPECT_GE(Recall(*page, c.vertical ? w.vv : w.hv, found), 0.9);
        // Delivered lines are elongated and carry their output position.
        const std::vector<TEXTLINE>& lines = c.vertical ? w.vv : w.hv;
        // The index must match the position in the verified array, with no gaps left by rejected
        // lines.
        for (int i = 0; i < found; ++i) {
            EXPECT_EQ(lines[size_t(i)].index, i);
            EXPECT_GE(lines[size_t(i)].aspect, 2.0f);
        }

        // The selection takes lines of the page's direction, at most 25.
        std::vector<TEXTLINE*> hOut(size_t(std::max(w.nhv, 1))), vOut(size_t(std::max(w.nvv, 1)));
        int hc = -1, vc = -1;
        ASSERT_EQ(textline_selection_v3(0, w.W, w.H, w.grey.data(), w.binary.data(), w.W, w.H, w.img, 1,
                                        w.hv.data(), w.nhv, w.vv.data(), w.nvv, w.dominant, hOut.data(), &hc,
                                        vOut.data(), &vc),
                  0);
        const int chosen = c.vertical ? vc : hc;
        // A page with fewer than 6 lines must have all of them chosen; with more, at least 6.
        EXPECT_GE(chosen, std::min(found, 6));
        EXPECT_LE(hc + vc, kMaxChosenLines);
        EXPECT_LE(c.vertical ? hc : vc, chosen / 5);
    }
}

TEST(TextLineFinder, BlankPageHasNoLines) {
    Working w;
    // White everywhere means no ink component, the empty input for each later step.
    w.Load(std::vector<uint8_t>(300 * 200, 255), 300, 200);
    w.Find();
    EXPECT_EQ(w.n, 0);
    EXPECT_EQ(w.nh, 0);
    EXPECT_EQ(w.nv, 0);
    // The finder has to report -1 itself, since the field starts at 99.
    EXPECT_EQ(w.dominant, -1);
    // The line array is allocated even for zero lines, so callers get a valid pointer with a count
    // of 0.
    EXPECT_NE(w.h, nullptr);
}

} // namespace
