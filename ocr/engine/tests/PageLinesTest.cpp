// Text lines of rendered pages in both writing directions: the labelled page's boxes are merged, linked
// and numbered into lines, the lines built from the numbers are the page's lines, and each of them
// alone shows the page's writing direction.
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Edges are held as doubles with x2 and y2 one past the last pixel, so x2 - x1 is the width with
// no + 1.
struct Box {
    double x1, y1, x2, y2;
};

// Shared area over combined area: 1 for equal boxes, 0 for boxes that only touch. Two 10 x 10
// boxes one row apart share 90 of 110, which gives 0.82.
double iou(const Box& a, const Box& b) {
    const double w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1),
                 h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
    // Boxes apart in both directions have a negative w and a negative h, whose product would
    // otherwise pass for a real overlap.
    if (w <= 0 || h <= 0) return 0;
    const double inter = w * h;
    return inter / ((a.x2 - a.x1) * (a.y2 - a.y1) + (b.x2 - b.x1) * (b.y2 - b.y1) - inter);
}

struct FoundLine {
    Box box;          // exclusive right and bottom edges
    int decided = 0;  // writing direction of the line's boxes alone
    int cautious = 0; // the cautious decision, -1 undecided
};

// The writing direction of one line's boxes, linked among themselves.
void decideLine(std::vector<LB> boxes, int typicalSize, FoundLine* line) {
    // The boxes come in with their page-wide numbers. They are a copy, so numbering them again
    // from 1 to n, to match their positions here, leaves the page's own numbering alone.
    const auto n = static_cast<uint16_t>(boxes.size());
    for (uint16_t i = 0; i < n; ++i)
        boxes[i].number = static_cast<uint16_t>(i + 1);
    std::vector<RectLink> links(n);
    make_connect(boxes.data(), n, links.data(), 0);
    copy_index(links.data(), n);
    // Starting at -1 lets the first check pass only if detect_orientation2 has written 0 itself.
    int error = -1;
    line->decided = detect_orientation2(links.data(), boxes.data(), n, 0, &error);
    EXPECT_EQ(error, 0);
    line->cautious = detect_orientation4(links.data(), boxes.data(), n, typicalSize, &error);
    EXPECT_EQ(error, 0);
}

// The lines found on the page.
std::vector<FoundLine> pageLines(const qv::pagegen::Page& page, int direction, int typicalSize) {
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page.bits(&rowBytes);
    // GetLabelData hands back table and bands for the caller to release. Nothing here reads bands,
    // so it goes at once; table must last until nest2d has read it.
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, bits.data(), page.width, page.height, rowBytes, &bandCount, &bands,
                           nullptr),
              0);
    GR_FREE(bands);
    // Room for the case where nothing merges; the resize below cuts it to the count nest2d
    // reports.
    std::vector<LB> merged(count);
    uint16_t mergedCount = 0;
    EXPECT_EQ(nest2d(table, count, merged.data(), &mergedCount), 0);
    GR_FREE(table);
    merged.resize(mergedCount);
    // Numbers are given after merging, once positions are final: merged[i] gets i + 1.
    for (uint16_t i = 0; i < mergedCount; ++i)
        merged[i].number = static_cast<uint16_t>(i + 1);
    std::vector<RectLink> links(mergedCount);
    make_connect(merged.data(), mergedCount, links.data(), 0);
    std::vector<uint16_t> heads(kLineHeadCapacity);
    int lineCount = 0;
    EXPECT_EQ(search_line(links.data(), mergedCount, direction, heads.data(), &lineCount), 0);
    // At least one element, so that lines.data() points at a real entry even when no line is
    // found.
    std::vector<TEXT_LINE> lines(static_cast<size_t>(std::max(lineCount, 1)));
    EXPECT_EQ(
        make_line(links.data(), merged.data(), mergedCount, heads.data(), lineCount, lines.data(), direction),
        0);
    std::vector<FoundLine> found;
    for (int i = 0; i < lineCount; ++i) {
        const TEXT_LINE& l = lines[static_cast<size_t>(i)];
        FoundLine f;
        // TEXT_LINE edges are inclusive: left 10 and right 19 become 10 and 20, a width of 10.
        f.box = {double(l.left), double(l.top), double(l.right + 1), double(l.bottom + 1)};
        std::vector<LB> members;
        // After search_line, a box belongs to line i if the index of its link equals heads[i].
        for (uint16_t k = 0; k < mergedCount; ++k)
            if (links[k].index == heads[static_cast<size_t>(i)]) members.push_back(merged[k]);
        decideLine(members, typicalSize, &f);
        found.push_back(f);
        // The rects array of each line is released here; FoundLine keeps plain values and no
        // pointer into it.
        GR_FREE(l.rects);
    }
    return found;
}

} // namespace

TEST(GlyphreadPageLines, RenderedPagesGiveTheirLinesAndColumns) {
    struct Case {
        const char* name;
        bool vertical;
        int dpi;
        qv::pagegen::CjkText text;
        int lines;
        bool shaped = false; // vertical glyph forms from the font
    };
    using qv::pagegen::CjkText;
    const std::vector<Case> cases = {
        {"horizontal Japanese, 300 dpi", false, 300, CjkText::Japanese, 6},
        {"horizontal Japanese, 400 dpi", false, 400, CjkText::Japanese, 4},
        {"vertical Japanese, 300 dpi", true, 300, CjkText::Japanese, 6},
        {"vertical Japanese, 400 dpi", true, 400, CjkText::Japanese, 4},
        {"vertical Han, 300 dpi", true, 300, CjkText::RandomHan, 5},
        {"vertical Han, 400 dpi", true, 400, CjkText::RandomHan, 3},
        {"vertical Japanese with vertical forms, 300 dpi", true, 300, CjkText::Japanese, 6, true},
        {"vertical Japanese with vertical forms, 400 dpi", true, 400, CjkText::Japanese, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::pagegen::PageLayout layout;
        layout.dpi = c.dpi;
        // Integer division runs left to right: at 300 dpi, 248100 / 100 is 2481, and half of that
        // is 1240 pixels.
        layout.widthPx = c.dpi * 827 / 100 / 2; // half an A4 sheet keeps the pages small
        layout.heightPx = c.dpi * 1169 / 100 / 2;
        layout.marginInch = 0.4;
        layout.script = qv::pagegen::Script::Cjk;
        layout.vertical = c.vertical;
        layout.cjkText = c.text;
        layout.lineCount = c.lines;
        layout.shapeVertical = c.shaped;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        ASSERT_TRUE(page) << error;
        // The direction is 2 for columns and 1 for rows. The typical size is the font size turned
        // from points into pixels: 12 pt at 300 dpi would be 50.
        const std::vector<FoundLine> found =
            pageLines(*page, c.vertical ? 2 : 1, static_cast<int>(layout.fontPt * c.dpi / 72));
        EXPECT_EQ(found.size(), page->lines.size());
        // Every line or column found, taken alone, is in the page's writing direction.
        const int expected = c.vertical ? kWritingVertical : kWritingHorizontal;
        for (const FoundLine& f : found) {
            EXPECT_EQ(f.decided, expected);
            EXPECT_EQ(f.cautious, expected);
        }
        for (const auto& truth : page->lines) {
            const Box t{truth.corners[0][0], truth.corners[0][1], truth.corners[2][0], truth.corners[2][1]};
            double best = 0;
            for (const FoundLine& f : found)
                best = std::max(best, iou(f.box, t));
            EXPECT_GE(best, 0.95) << truth.text;
        }
    }
}
