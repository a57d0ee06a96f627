// The paragraph alignment vote over small blocks of like lines.
#include "Alignment.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tryzarn;
using zarn::TEXTLINE;

namespace {

// The edges are inclusive, so 10 to 300 gives a width of 291.
TEXTLINE Line(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    TEXTLINE l{};
    l.box = zarn::tagRECT{left, top, right, bottom};
    l.width = int32_t(right - left + 1);
    l.height = int32_t(bottom - top + 1);
    return l;
}

// Rows of height 10 every 20 pixels, from the given (left, right) edges; columns of width 10 every 20
// pixels from the right, with (top, bottom) edges.
std::vector<TEXTLINE> Rows(std::vector<std::pair<int, int>> edges, int firstTop = 0, int height = 10) {
    std::vector<TEXTLINE> out;
    int top = firstTop;
    for (auto [l, r] : edges) {
        out.push_back(Line(l, top, r, top + height - 1));
        top += 20;
    }
    return out;
}

std::vector<TEXTLINE> Columns(std::vector<std::pair<int, int>> edges) {
    std::vector<TEXTLINE> out;
    // The first column covers x 991 to 1000 and the next 971 to 980.
    int right = 1000;
    for (auto [t, b] : edges) {
        out.push_back(Line(right - 9, t, right, b));
        right -= 20;
    }
    return out;
}

// The lists are taken by value because the vote reorders and marks the lines it is given. The
// alignment starts at 7, a value no case expects, so an output left unwritten shows up.
int32_t Vote(std::vector<TEXTLINE> h, std::vector<TEXTLINE> v, std::vector<TEXTLINE> h2 = {}) {
    int32_t alignment = 7;
    EXPECT_EQ(direction_layout_final(h.data(), int32_t(h.size()), v.data(), int32_t(v.size()), h2.data(),
                                     int32_t(h2.size()), nullptr, 0, &alignment),
              0);
    return alignment;
}

TEST(AlignmentVote, Classes) {
    // The left edges agree while the right ones move by 50 a row, so only one side can count as
    // aligned.
    const auto leftBlock = Rows({{10, 300}, {10, 250}, {10, 200}});
    struct Case {
        const char* what;
        std::vector<TEXTLINE> h, v, h2;
        int32_t expected;
    };
    // Two rows of height 10 are too few for a block, so an answer of -1 shows that the third,
    // thicker row was left out.
    std::vector<TEXTLINE> taller = Rows({{10, 300}, {10, 250}});
    taller.push_back(Line(10, 40, 200, 52)); // 13 rows: 30 % above the seed
    // The left block ends at row 69 and the right one starts at row 500 and x 1000, which keeps
    // them apart with four rows each.
    std::vector<TEXTLINE> bothSides = Rows({{10, 300}, {10, 250}, {10, 200}, {10, 150}});
    for (const TEXTLINE& l : Rows({{1000, 1400}, {1100, 1400}, {1200, 1400}, {1050, 1400}}, 500))
        bothSides.push_back(l);
    // In the expected values 0 and 2 stand for rows with a common left or right edge, 3 and 1 for
    // columns with a common top or bottom, and -1 for no decision. In the case with a second
    // extraction, three right-aligned rows in the first list face four left-aligned ones in the
    // other, so 0 can win only if both lists are counted.
    const std::vector<Case> cases{
        {"three rows with a common left edge", leftBlock, {}, {}, 0},
        {"two rows never make a block", Rows({{10, 300}, {10, 250}}), {}, {}, -1},
        {"a row over 20 % thicker does not join", taller, {}, {}, -1},
        {"centred rows wandering by a line height", Rows({{10, 300}, {20, 290}, {30, 280}}), {}, {}, -1},
        {"left and right blocks of four: the lower class", bothSides, {}, {}, 0},
        {"right-aligned rows", Rows({{100, 300}, {150, 300}, {200, 300}}), {}, {}, 2},
        {"columns with a common top", {}, Columns({{10, 300}, {10, 250}, {10, 200}}), {}, 3},
        {"columns with a common bottom", {}, Columns({{10, 300}, {60, 300}, {110, 300}}), {}, 1},
        {"the second extraction counts too",
         Rows({{100, 300}, {150, 300}, {200, 300}}),
         {},
         Rows({{10, 300}, {10, 250}, {10, 200}, {10, 220}}),
         0},
        {"no lines", {}, {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Vote(c.h, c.v, c.h2), c.expected);
    }
}

TEST(AlignmentVote, BlockRecordAndItsLines) {
    // Given out of order: the vote sorts them by top first.
    std::vector<TEXTLINE> rows = Rows({{10, 300}, {10, 250}, {10, 200}});
    std::swap(rows[0], rows[2]);
    int32_t alignment = 0;
    ASSERT_EQ(direction_layout_final(rows.data(), 3, nullptr, 0, nullptr, 0, nullptr, 0, &alignment), 0);
    for (const TEXTLINE& l : rows)
        EXPECT_EQ(l.grouped, 1);
    std::vector<ALIGN_PARA> table(zarn::kParaTableSize);
    int32_t count = 0;
    // The vote has marked the rows as grouped; the marks are cleared so that the search can be run
    // on them directly.
    for (TEXTLINE& l : rows)
        l.grouped = 0;
    ASSERT_EQ(search_horizontal_textblocks_v1_small_sz(rows.data(), 3, table.data(), &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(table[0].count, 3);
    EXPECT_EQ(table[0].box.left, 10);
    EXPECT_EQ(table[0].box.right, 300);
    // The last row starts at 40 and is 10 high, so its inclusive bottom is 49.
    EXPECT_EQ(table[0].box.bottom, 49);
    EXPECT_FLOAT_EQ(table[0].size, 10);
    EXPECT_FLOAT_EQ(table[0].pitch, 12); // from a row's bottom (9) to the next top (20), plus one
    // All three left edges are 10, while the right edges run from 300 down to 200.
    EXPECT_EQ(table[0].left_aligned, 1);
    EXPECT_EQ(table[0].right_aligned, 0);
}

TEST(AlignmentVote, ABlockOfTwoHundredLinesEndsWithItsStatus) {
    std::vector<std::pair<int, int>> edges(200, {10, 300});
    // One array serves both calls: the first is told of 199 rows, the longest block accepted here,
    // and the second of all 200, which brings the full status.
    std::vector<TEXTLINE> rows = Rows(edges);
    std::vector<ALIGN_PARA> table(zarn::kParaTableSize);
    int32_t count = 0;
    EXPECT_EQ(search_horizontal_textblocks_v1_small_sz(rows.data(), 199, table.data(), &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table[0].count, 199);
    // Without this the second search would meet rows still marked by the first.
    for (TEXTLINE& l : rows)
        l.grouped = 0;
    EXPECT_EQ(search_horizontal_textblocks_v1_small_sz(rows.data(), 200, table.data(), &count),
              kAlignmentFull);
}

} // namespace
