// Tidying of text lines: splits at wide gaps and underlines, and the characters each piece keeps.
#include "regions/ryouiki/LineTidy.h"
#include "RegionsTestUtil.h"

#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Box {
    int16_t x, y, w, h;
};

struct LineSpec {
    int16_t left, top, right, bottom;
    std::vector<Box> chars;
};

// A linked line array in the engine's allocator, each line owning its characters.
TEXT_LINE* makeLines(const std::vector<LineSpec>& specs) {
    auto* lines = static_cast<TEXT_LINE*>(GR_CALLOC(specs.size(), sizeof(TEXT_LINE)));
    for (size_t i = 0; i < specs.size(); ++i) {
        TEXT_LINE& l = lines[i];
        l.left = specs[i].left, l.top = specs[i].top, l.right = specs[i].right, l.bottom = specs[i].bottom;
        l.count = int16_t(specs[i].chars.size());
        l.rects = static_cast<RECT_NODE*>(GR_CALLOC(specs[i].chars.size(), sizeof(RECT_NODE)));
        for (size_t k = 0; k < specs[i].chars.size(); ++k) {
            const Box& b = specs[i].chars[k];
            l.rects[k].x = b.x, l.rects[k].y = b.y, l.rects[k].width = b.w, l.rects[k].height = b.h;
            l.rects[k].next = k + 1 < specs[i].chars.size() ? &l.rects[k + 1] : nullptr;
        }
        l.next = i + 1 < specs.size() ? &lines[i + 1] : nullptr;
    }
    return lines;
}

std::vector<Box> row(int16_t top, std::vector<int16_t> xs) {
    std::vector<Box> out;
    for (int16_t x : xs)
        out.push_back(Box{x, top, 20, 20});
    return out;
}

TEST(RegionsLineTidy, HorizontalLinesSplitAtWideGaps) {
    // Character width 20 gives threshold 30. Line 0: a gap of 31 after x = 25 with a dot in it;
    // line 1: a gap of 30; line 2 has the wide gap but is no wider than 2/5 of the usual width.
    std::vector<Box> first = row(0, {0, 25, 77, 102, 127, 152, 177, 202, 227, 252, 277});
    first.insert(first.begin() + 2, Box{60, 8, 3, 3});
    const std::vector<LineSpec> specs{
        {0, 0, 296, 19, first},
        {0, 40, 295, 59, row(40, {0, 25, 76, 101, 126, 151, 176, 201, 226, 251, 276})},
        {0, 80, 295, 99, row(80, {0, 25, 76, 101, 126, 151, 176, 201, 226, 251, 276})},
        {0, 120, 96, 139, row(120, {0, 25, 77})},
    };
    TEXT_LINE* lines = makeLines(specs);
    int count = 4;
    ASSERT_EQ(line_seiri_yoko(&lines, &count, 1), 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(lines[0].left, 0);
    EXPECT_EQ(lines[0].right, 46);
    EXPECT_EQ(lines[0].count, 2);
    EXPECT_EQ(lines[1].left, 77);
    EXPECT_EQ(lines[1].right, 298);
    EXPECT_EQ(lines[1].count, 9); // the dot lies in neither piece
    EXPECT_EQ(lines[1].rects[8].next, nullptr);
    EXPECT_EQ(lines[1].rects[0].next, &lines[1].rects[1]);
    EXPECT_EQ(lines[2].count, 11);
    EXPECT_EQ(lines[4].count, 3);
    EXPECT_EQ(lines[4].right, 98);
    EXPECT_EQ(lines[3].next, &lines[4]);
    EXPECT_EQ(lines[4].next, nullptr);
    Free_Line(lines);
}

TEST(RegionsLineTidy, VerticalLinesSplitAtUnderlines) {
    // Four characters down x = 100..119; an underline reaching in from the left between the second
    // and the third.
    std::vector<Box> chars;
    for (int16_t y : {0, 25, 50, 75})
        chars.push_back(Box{100, y, 20, 20});
    const LB underline{0, 90, 47, 110, 48, 0, 0};
    struct Case {
        int underlines;
        int lines;
    } cases[] = {{0, 1}, {1, 2}};
    for (const Case& c : cases) {
        TEXT_LINE* lines = makeLines({{100, 0, 119, 94, chars}});
        int count = 1;
        ASSERT_EQ(line_seiri_tate(&lines, &count, 2, &underline, c.underlines), 0);
        ASSERT_EQ(count, c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(lines[0].count, 4); // the last character, ending on the bottom, stays
            EXPECT_EQ(lines[0].bottom, 94);
        } else {
            EXPECT_EQ(lines[0].bottom, 46);
            EXPECT_EQ(lines[0].count, 2);
            EXPECT_EQ(lines[1].top, 50);
            EXPECT_EQ(lines[1].count, 2);
        }
        Free_Line(lines);
    }
}

TEST(RegionsLineTidy, VerticalGapSplitsAndFailureKeepsTheLines) {
    std::vector<Box> chars;
    for (int16_t y : {0, 25, 50, 120, 145})
        chars.push_back(Box{0, y, 20, 20});
    TEXT_LINE* lines = makeLines({{0, 0, 19, 164, chars}});
    int count = 1;
    TEXT_LINE* before = lines;
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(line_seiri_tate(&lines, &count, 2, nullptr, 0), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(lines, before);
    EXPECT_EQ(count, 1);
    // Height 20 gives 5 x 20 / 3 = 33: the gap of 49 after y = 50 splits.
    ASSERT_EQ(line_seiri_tate(&lines, &count, 2, nullptr, 0), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].bottom, 71);
    EXPECT_EQ(lines[0].count, 3);
    EXPECT_EQ(lines[1].top, 120);
    EXPECT_EQ(lines[1].count, 2);
    Free_Line(lines);
}

} // namespace

namespace {

TEST(RegionsLineTidy, ShortLinesAreEmptiedAndSorted) {
    struct Case {
        int orientation;
        int emptiedAt;
    } cases[] = {{1, 0}, {2, 2}};
    for (const Case& c : cases) {
        // A 30-pixel line and two long ones, out of order.
        TEXT_LINE* lines = makeLines({{0, 200, 299, 219, row(200, {0, 25})},
                                      {500, 100, 529, 129, row(100, {500})},
                                      {0, 50, 299, 69, row(50, {0})}});
        if (c.orientation == 2) lines[0].bottom = 400, lines[2].bottom = 400;
        int shortCount = -1;
        ASSERT_EQ(line_align_med(&lines, 3, c.orientation, &shortCount), 0);
        EXPECT_EQ(shortCount, 1);
        EXPECT_EQ(lines[c.emptiedAt].count, 0) << c.orientation;
        EXPECT_EQ(lines[c.emptiedAt].right, 1);
        EXPECT_EQ(lines[c.emptiedAt].rects, nullptr);
        if (c.orientation == 1) EXPECT_EQ(lines[1].top, 50);
        EXPECT_EQ(lines[2].next, nullptr);
        Free_Line(lines);
    }
}

} // namespace

namespace {

TEST(RegionsLineTidy, RuledLinesSplitLinesTheyCross) {
    // A horizontal line of four characters; a vertical rule between the second and the third that
    // crosses the line's top edge splits it, one of the other direction does not.
    struct Case {
        uint16_t tag;
        int lines;
    } cases[] = {{RYOU_LINE_V, 2}, {RYOU_LINE_H, 1}};
    for (const Case& c : cases) {
        TEXT_LINE* lines = makeLines({{0, 100, 94, 119, row(100, {0, 25, 50, 75})}});
        const AreaRec rule{47, 50, 48, 110, c.tag, 0};
        int count = 1;
        ASSERT_EQ(line_seiri_yoko_hj(&lines, &count, 1, &rule), 0);
        ASSERT_EQ(count, c.lines);
        EXPECT_EQ(lines[0].right, c.lines == 2 ? 46 : 94); // without a vertical rule nothing changes
        EXPECT_EQ(lines[count - 1].count, c.lines == 2 ? 2 : 4);
        Free_Line(lines);
    }
    // The vertical twin: a horizontal rule reaching in from the left between two characters.
    std::vector<Box> chars;
    for (int16_t y : {0, 25, 50, 75})
        chars.push_back(Box{100, y, 20, 20});
    TEXT_LINE* lines = makeLines({{100, 0, 119, 94, chars}});
    const AreaRec rule{90, 47, 110, 48, RYOU_LINE_H, 0};
    int count = 1;
    ASSERT_EQ(line_seiri_tate_hj(&lines, &count, 1, &rule), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].bottom, 46);
    EXPECT_EQ(lines[1].top, 50);
    EXPECT_EQ(lines[1].bottom, 96);
    Free_Line(lines);
}

} // namespace
