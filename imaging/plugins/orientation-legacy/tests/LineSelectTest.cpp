// The choice of lines for reading, over small reduced pages.
#include "LineSelect.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tryzarn;
using zarn::TEXTLINE;

namespace {

// A synthetic reduced page held as two planes of the same size: grey with paper at 220, and binary
// with paper at 255 and ink at 0. Both are allocated for 240 x 120 whatever `h` becomes later, so
// a test that raises `h` has to assign both planes again before it draws.
struct Page {
    int w = 240, h = 120;
    std::vector<uint8_t> grey = std::vector<uint8_t>(size_t(240) * 120, 220),
                         binary = std::vector<uint8_t>(size_t(240) * 120, 255);
    // A row of word blocks (ink grey `inkGrey`) over the box; the line record with the given elongation.
    TEXTLINE Line(int left, int top, int right, int bottom, float elongation, uint8_t inkGrey = 20) {
        // Eight columns of ink and two of paper repeat from the left edge, and the box edges are
        // inclusive. The binary plane gets 0 whatever `inkGrey` is, so ink at 220 makes a line
        // that the binary plane shows and the grey plane does not.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if ((x - left) % 10 < 8) {
                    grey[size_t(y) * size_t(w) + size_t(x)] = inkGrey;
                    binary[size_t(y) * size_t(w) + size_t(x)] = 0;
                }
        TEXTLINE l{};
        l.box = zarn::tagRECT{left, top, right, bottom};
        l.width = right - left + 1;
        l.height = bottom - top + 1;
        // The elongation is the caller's number, not the box's own ratio: a 200 x 4 block can
        // carry 3.49, which lets a test probe that limit without changing the drawing.
        l.aspect = elongation;
        return l;
    }
};

struct Result {
    int32_t status;
    std::vector<TEXTLINE> h;
    int32_t hCount = 0;
};

// Runs the plain selection with horizontal lines only. The lines are taken by value and moved into
// the result, so the `selected` marks that the call leaves are read from `Result::h` and the
// caller's own records stay as they were. The same width and height serve as both pairs of page
// dimensions, whatever the factor.
Result Select(Page& page, std::vector<TEXTLINE> lines, int32_t factor) {
    Result r{0, std::move(lines)};
    std::vector<TEXTLINE*> hOut(r.h.size() + 1), vOut(1);
    int32_t vCount = 0;
    r.status = textline_selection_v2(page.w, page.h, page.grey.data(), page.binary.data(), page.w, page.h,
                                     factor, r.h.data(), int32_t(r.h.size()), nullptr, 0, 0, hOut.data(),
                                     &r.hCount, vOut.data(), &vCount);
    return r;
}

TEST(LineSelection, ContrastRankingAndItsLimits) {
    struct Case {
        const char* what;
        int thickness;
        float elongation;
        uint8_t inkGrey;
        int32_t factor;
        // `selected` is the mark on the record and `taken` the number of lines handed out. They
        // differ on purpose: a line of 3 rows is handed out although it was never marked.
        int selected, taken;
    };
    for (const Case& c : {
             Case{"4 rows at reduction 4 are ranked by contrast", 4, 20, 20, 4, 1, 1},
             Case{"3 rows are not ranked, but taken as a single line", 3, 20, 20, 4, 0, 1},
             Case{"elongation 3.49 is never taken", 4, 3.49f, 20, 4, 0, 0},
             Case{"elongation 3.5 can be", 4, 3.5f, 20, 4, 1, 1},
             Case{"ink as light as the paper has no contrast", 4, 20, 220, 4, 0, 1},
         }) {
        SCOPED_TRACE(c.what);
        Page page;
        const TEXTLINE line = page.Line(20, 50, 219, 50 + c.thickness - 1, c.elongation, c.inkGrey);
        const Result r = Select(page, {line}, c.factor);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.hCount, c.taken);
        EXPECT_EQ(r.h[0].selected, c.selected);
    }
}

TEST(LineSelection, AtMostTwentyFiveLines) {
    Page page;
    page.h = 120;
    std::vector<TEXTLINE> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back(
            page.Line(4 + (i % 2) * 120, 2 + (i / 2) * 7, 4 + (i % 2) * 120 + 100, 2 + (i / 2) * 7 + 4, 20));
    const Result r = Select(page, lines, 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.hCount, kSelectLimit);
}

TEST(LineSelection, TheRuledFormWithoutRulesChoosesAsThePlainOne) {
    Page page;
    std::vector<TEXTLINE> lines{page.Line(20, 20, 219, 24, 20), page.Line(20, 60, 219, 62, 20)};
    const Result plain = Select(page, lines, 4);
    std::vector<int32_t> labelImage(size_t(page.w) * size_t(page.h), 0);
    // No components: the count is 0, the label image holds only background, and the area, box and
    // mark arrays are null. `Select` worked on a copy of `lines`, so this call starts from
    // unmarked records.
    zarn::CC_IMG labels{nullptr, nullptr, labelImage.data(), nullptr, 0, page.w, page.h};
    std::vector<TEXTLINE*> hOut(3), vOut(1);
    int32_t hCount = 0, vCount = 0;
    EXPECT_EQ(textline_selection_v3(page.w, page.h, page.grey.data(), page.binary.data(), page.w, page.h,
                                    labels, 4, lines.data(), 2, nullptr, 0, 0, hOut.data(), &hCount,
                                    vOut.data(), &vCount),
              0);
    EXPECT_EQ(hCount, plain.hCount);
}

// A line with a rule beneath it stays out of the stages and fills the places left at the end, in
// the dominant direction's order; with no place left it is not taken.
TEST(LineSelection, RuledLinesFillTheRemainingPlaces) {
    struct Case {
        const char* what;
        int plain;
        int taken;
        bool ruledTaken;
    };
    for (const Case& c : {Case{"places left", 2, 3, true}, Case{"no place left", 25, 25, false}}) {
        SCOPED_TRACE(c.what);
        Page page;
        // With 25 plain lines the last one starts at 20 + 12 * 9 = 128 and ends at row 132, below
        // the default 120 rows. The planes must therefore grow before anything is drawn.
        page.h = 240;
        page.grey.assign(size_t(page.w) * size_t(page.h), 220);
        page.binary.assign(size_t(page.w) * size_t(page.h), 255);
        std::vector<int32_t> labelImage(size_t(page.w) * size_t(page.h), 0);
        std::vector<TEXTLINE> lines;
        // The ruled line first: it would be ranked first without its rule.
        lines.push_back(page.Line(20, 2, 219, 8, 20));
        // The rule runs along row 11, three rows under the ruled line's last row 8, and reaches
        // ten columns past it on either side.
        for (int x = 10; x < 230; ++x)
            labelImage[size_t(11) * size_t(page.w) + size_t(x)] = 1;
        for (int i = 0; i < c.plain; ++i)
            lines.push_back(page.Line(4 + (i % 2) * 120, 20 + (i / 2) * 9, 4 + (i % 2) * 120 + 100,
                                      20 + (i / 2) * 9 + 4, 20));
        for (TEXTLINE& l : lines)
            l.band = l.box;
        // Labels start at 1: the value 1 in the label image indexes entry 1 of these arrays, entry
        // 0 is a placeholder, and the count passed below is 1 although two entries exist. The area
        // is 229 - 10 + 1 = 220 pixels.
        std::vector<zarn::rect> boxes{{}, {10, 11, 229, 11}};
        std::vector<int32_t> areas{0, 220}, marks{0, 0};
        zarn::CC_IMG labels{areas.data(), boxes.data(), labelImage.data(), marks.data(), 1, page.w, page.h};
        std::vector<TEXTLINE*> hOut(lines.size() + 1), vOut(1);
        int32_t hCount = 0, vCount = 0;
        ASSERT_EQ(textline_selection_v3(page.w, page.h, page.grey.data(), page.binary.data(), page.w, page.h,
                                        labels, 4, lines.data(), int32_t(lines.size()), nullptr, 0, 0,
                                        hOut.data(), &hCount, vOut.data(), &vCount),
                  0);
        EXPECT_EQ(hCount, c.taken);
        bool ruledTaken = false;
        // The ruled line is recognised by its top row 2, since the plain lines start at row 20 or
        // lower. It is handed out without the `selected` mark, which shows that it got its place
        // from the final filling and not from the ranking.
        for (int32_t i = 0; i < hCount; ++i)
            if (hOut[size_t(i)]->box.top == 2) {
                ruledTaken = true;
                EXPECT_EQ(i, hCount - 1) << "the ruled line comes after every other";
                EXPECT_EQ(hOut[size_t(i)]->selected, 0);
                EXPECT_NE(hOut[size_t(i)]->underlined, 0);
            }
        EXPECT_EQ(ruledTaken, c.ruledTaken);
    }
}

} // namespace
