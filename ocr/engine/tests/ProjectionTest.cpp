/*
 * Runs layout helpers on small hand-made inputs whose results can be worked out on paper. Label
 * boxes are grouped into columns and row bands, and the lists land in Tables, which releases them.
 * A chain of text lines becomes a flat array of character records through apiform, and
 * automatic_indent then changes that same result, so its checks depend on the earlier call. The
 * divisor cases need no shared data.
 */
#include "lineexe/Projection.h"
#include "LineExeTestUtil.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Owns the arrays that make_area_table_touei returns. Set n to the number of labels before the
// call, or the inner lists are not released; a copy would release everything twice.
struct Tables {
    uint16_t **columns = nullptr, **rows = nullptr;
    uint16_t *columnCounts = nullptr, *rowCounts = nullptr;
    int n = 0;
    ~Tables() {
        for (int i = 0; i < n; ++i) {
            // The outer pointer is still null if the call failed before filling it, so it is
            // tested before indexing.
            GR_FREE(columns ? columns[i] : nullptr);
            GR_FREE(rows ? rows[i] : nullptr);
        }
        GR_FREE(columns);
        GR_FREE(rows);
        GR_FREE(columnCounts);
        GR_FREE(rowCounts);
    }
    // The two pointers act as an iterator range, which also widens the values to int for
    // comparison with the expected lists.
    std::vector<int> row(int i) const { return {rows[i], rows[i] + rowCounts[i]}; }
    std::vector<int> column(int i) const { return {columns[i], columns[i] + columnCounts[i]}; }
};

} // namespace

TEST(GlyphreadProjection, ColumnsAndRowBands) {
    // Two rows of two characters; the rows' y runs lie `gap` apart.
    for (int gapDelta : {0, 1}) {
        SCOPED_TRACE(gapDelta);
        const std::vector<LB> labels = {box(10, 10, 41, 41), box(60, 10, 91, 41), box(10, 60, 41, 91),
                                        box(60, 60, 91, 91)};
        // The y runs are 22..28 and 72..78, 44 apart.
        Tables t;
        t.n = 4;
        // The last argument is the gap limit: a gap of 44 (72 - 28) stays open at 44 and is joined
        // at 45.
        ASSERT_EQ(make_area_table_touei(labels.data(), 4, 120, 120, &t.columns, &t.rows, &t.columnCounts,
                                        &t.rowCounts, 44 + gapDelta),
                  0);
        // The x runs lie just as far apart as the y runs, yet the columns stay separate at both
        // limits; the limit joins rows only.
        EXPECT_EQ(t.column(0), (std::vector<int>{0, 2}));
        EXPECT_EQ(t.column(3), (std::vector<int>{1, 3}));
        const std::vector<int> expected =
            gapDelta == 0 ? std::vector<int>{2, 3} : std::vector<int>{0, 1, 2, 3};
        EXPECT_EQ(t.row(2), expected);
    }

    // A label 7 pixels wide adds 1 at its centre: a column of its own.
    const std::vector<LB> narrow = {box(10, 10, 16, 40)};
    Tables t;
    t.n = 1;
    ASSERT_EQ(make_area_table_touei(narrow.data(), 1, 50, 50, &t.columns, &t.rows, &t.columnCounts,
                                    &t.rowCounts, 5),
              0);
    EXPECT_EQ(t.column(0), (std::vector<int>{0}));
}

TEST(GlyphreadProjection, ResultTableWithBlankLinesAndSpaces) {
    RECT_NODE rects[3] = {};
    // The numbers after the pointers are left, top, width and height: 1 + 9 - 1 gives the x2 of 9
    // checked below.
    rects[0] = {nullptr, nullptr, 1, 0, 9, 20, 0, 0, 0, 0, 0, 0, {}, 0};
    rects[1] = {nullptr, nullptr, 31, 0, 9, 20, 0, 0, 0, 0, 0, 0, {}, 0};
    rects[2] = {nullptr, nullptr, 21, 56, 9, 20, 0, 0, 0, 0, 0, 0, {}, 0};
    // Each rectangle has 12 candidate slots, so those of rectangle i start at 12 * i: 0, 12 and
    // 24.
    std::vector<uint32_t> cands(3 * 12, 0);
    cands[0] = makeCand(0x82A0, 100);
    cands[1] = makeCand(0x82A2, 400);
    cands[12] = makeCand(0xFFFF, 0); // not a character
    cands[24] = makeCand(0x82A4, 50);
    cands[25] = makeCand(0x82A6, 50);
    TEXT_LINE lines[2] = {};
    lines[0].rects = rects;
    lines[0].cands = cands.data();
    lines[0].count = 2;
    lines[0].top = 0;
    lines[0].bottom = 19;
    lines[0].next = &lines[1];
    lines[1].rects = rects + 2;
    lines[1].cands = cands.data() + 24;
    lines[1].count = 1;
    lines[1].top = 56;
    lines[1].bottom = 75;

    API_RESULT result{};
    ASSERT_EQ(apiform(lines, &result, 12, 1, 1, 10, 10), 0);
    // char, line end, 3 blank line ends ((56 - 19 - 1) / 10), char, line end, terminator
    ASSERT_EQ(result.recordCount, 8);
    // Blank lines add line-end records but are not counted as lines.
    EXPECT_EQ(result.lineCount, 2);
    const std::vector<uint16_t> codes = {0x82A0, 0x000A, 0x000A, 0x000A, 0x000A, 0x82A4, 0x000A, 0xFFFE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(candCode(result.chars[i].cands[0]), codes[i]) << i;
    EXPECT_EQ(result.chars[0].x2, 9);
    EXPECT_EQ(result.chars[0].certainty, 999); // r = 0.799: beyond the table
    EXPECT_EQ(result.chars[5].certainty, 461);
    EXPECT_EQ(result.chars[7].certainty, 999);

    // Unit 10: the first line's character at x 1 gets no space, the second line's at x 21 two.
    ASSERT_EQ(automatic_indent(&result, 10, 10, 1), 0);
    // Two spaces go in before the second line's character, which moves from record 5 to 7;
    // together they cover x 0 to 19.
    ASSERT_EQ(result.recordCount, 10);
    EXPECT_EQ(candCode(result.chars[0].cands[0]), 0x82A0);
    EXPECT_EQ(candCode(result.chars[5].cands[0]), kApiSpace);
    EXPECT_EQ(result.chars[5].x1, 0);
    EXPECT_EQ(result.chars[5].x2, 9);
    EXPECT_EQ(result.chars[6].x1, 10);
    EXPECT_EQ(result.chars[6].x2, 19);
    EXPECT_EQ(result.chars[6].y2, -1);
    EXPECT_EQ(candCode(result.chars[7].cands[0]), 0x82A4);
    GR_FREE(result.chars);
}

TEST(GlyphreadProjection, LayoutDivisor) {
    int w = 0, h = 0, d = 0;
    // The divisor is the first that brings the width below 300: 1000 / 3 is 333, 1000 / 4 is 250.
    layout_size(1000, 500, 300, 300, &w, &h, &d);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(w, 250);
    EXPECT_EQ(h, 125);
    layout_size(200, 100, 300, 300, &w, &h, &d);
    EXPECT_EQ(d, 1);
    layout_size(600, 100, 300, 300, &w, &h, &d);
    EXPECT_EQ(d, 3); // 600 / 2 is not below 300
}
