/*
 * Checks how linked boxes are grouped into numbered lines, how line records are sorted and how
 * small strings are combined. search_line follows the links in the reading direction, writes each
 * box's line number into its link's index and lists the numbers in heads; make_line then turns
 * both into records. Links come from make_connect or are written by hand where a particular shape
 * is needed. The small string tests cover the merging of overlapping parts and the cases in which
 * strings must stay untouched.
 */
#include "lineexe/LineSearch.h"
#include "LineExeTestUtil.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Numbered {
    int result = -1;
    int lines = 0;
    // search_line writes into this array without being told its size, so it must have the full
    // capacity even for a few boxes.
    std::vector<uint16_t> heads = std::vector<uint16_t>(kLineHeadCapacity, 0);
    std::vector<RectLink> links;
};

Numbered numberLines(const std::vector<LB>& labels, int direction) {
    Numbered n;
    n.links.resize(labels.size());
    // The links must exist before the search, which reads the neighbours and overwrites index with
    // line numbers.
    make_connect(labels.data(), static_cast<uint16_t>(labels.size()), n.links.data(), 0);
    n.result = search_line(n.links.data(), static_cast<uint16_t>(labels.size()), direction, n.heads.data(),
                           &n.lines);
    // Cuts the array to the lines found, so that it can be compared with the expected heads as a
    // whole.
    n.heads.resize(static_cast<size_t>(n.lines));
    return n;
}

// Links as a table of (up, down, left, right) neighbours, with the back-references they imply.
std::vector<RectLink> handLinks(const std::vector<std::array<int, 4>>& table) {
    std::vector<RectLink> links(table.size());
    // Every record is reset before any is linked, because linking one box also writes a
    // back-reference into another, which a later reset would wipe out.
    for (size_t i = 0; i < table.size(); ++i) {
        RectLink& l = links[i];
        l.index = l.number = static_cast<uint16_t>(i);
        l.spare = l.fromAbove = l.fromBelow = l.fromLeft = l.fromRight = 0xFFFF;
        l.up.index = l.down.index = l.left.index = l.right.index = 0xFFFF;
    }
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& t = table[i];
        // Sets one link and its counterpart in the neighbour; -1 leaves both empty. When two boxes
        // name the same neighbour the later one keeps the back-reference: with 0 and 1 both
        // pointing right to 2, fromLeft of 2 ends as 1.
        auto set = [&](RectLinkDir& d, uint16_t RectLink::*back, int n) {
            if (n < 0) return;
            d.index = static_cast<uint16_t>(n);
            links[static_cast<size_t>(n)].*back = static_cast<uint16_t>(i);
        };
        set(links[i].up, &RectLink::fromBelow, t[0]);
        set(links[i].down, &RectLink::fromAbove, t[1]);
        set(links[i].left, &RectLink::fromRight, t[2]);
        set(links[i].right, &RectLink::fromLeft, t[3]);
    }
    return links;
}

} // namespace

TEST(GlyphreadLineSearch, ChainsInTheReadingDirectionBecomeNumberedLines) {
    // Two rows of three boxes, and one box far below on its own.
    const std::vector<LB> labels = {box(0, 0, 9, 9),        box(15, 0, 24, 9),   box(30, 0, 39, 9),
                                    box(0, 20, 9, 29),      box(15, 20, 24, 29), box(30, 20, 39, 29),
                                    box(200, 200, 209, 209)};
    Numbered h = numberLines(labels, 1);
    ASSERT_EQ(h.result, 0);
    // A line takes the index of its first box as its number, so the numbers have gaps: 0, 3 and 6
    // for three lines.
    EXPECT_EQ(h.heads, (std::vector<uint16_t>{0, 3, 6}));
    for (int i : {0, 1, 2})
        EXPECT_EQ(h.links[static_cast<size_t>(i)].index, 0);
    for (int i : {3, 4, 5})
        EXPECT_EQ(h.links[static_cast<size_t>(i)].index, 3);
    EXPECT_EQ(h.links[6].index, 6); // a box without links is a line of its own
    EXPECT_EQ(h.links[6].number, 1);

    // The same boxes read vertically: three columns and the lone box.
    Numbered v = numberLines(labels, 2);
    ASSERT_EQ(v.result, 0);
    // Columns pair boxes 0 and 3, 1 and 4, 2 and 5, so box 5 gets number 2.
    EXPECT_EQ(v.heads, (std::vector<uint16_t>{0, 1, 2, 6}));
    EXPECT_EQ(v.links[3].index, 0);
    EXPECT_EQ(v.links[5].index, 2);

    // The numbers are what the line builder takes.
    std::vector<TEXT_LINE> lines(h.heads.size());
    // The heads serve as ids and the index fields as the numbers to match, so id 3 gathers boxes 3
    // to 5 into the second line.
    ASSERT_EQ(make_line(h.links.data(), labels.data(), static_cast<uint16_t>(labels.size()), h.heads.data(),
                        h.lines, lines.data(), 1),
              0);
    EXPECT_EQ(lines[1].count, 3);
    EXPECT_EQ(lines[1].top, 20);
    EXPECT_EQ(lines[1].right, 39);
    // The vector owns the lines; the rectangle arrays are separate heap blocks.
    for (TEXT_LINE& l : lines)
        GR_FREE(l.rects);
}

TEST(GlyphreadLineSearch, ChainsThatMeetAndSideLinksJoinLines) {
    // 0 -> 2 and 1 -> 2: the second chain meets the first in box 2; one line, numbered 0.
    std::vector<RectLink> meet =
        handLinks({{-1, -1, -1, 2}, {-1, -1, -1, 2}, {-1, -1, 1, 3}, {-1, -1, 2, -1}});
    std::vector<uint16_t> heads(kLineHeadCapacity);
    int lines = 0;
    // Chain 0, 2, 3 is numbered first. The chain from box 1 then runs into box 2, which already
    // has a number, and takes over that 0.
    ASSERT_EQ(search_line(meet.data(), 4, 1, heads.data(), &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(heads[0], 0);
    for (const RectLink& l : meet)
        EXPECT_EQ(l.index, 0);

    // Box 2 starts a chain of its own but its left link names box 1 of the first chain: joined.
    std::vector<RectLink> side =
        handLinks({{-1, -1, -1, 1}, {-1, -1, 0, -1}, {-1, -1, -1, 3}, {-1, -1, 2, -1}});
    // Set by hand after the table, so box 1 gets no back-reference and the left link alone has to
    // join the two chains.
    side[2].left.index = 1;
    ASSERT_EQ(search_line(side.data(), 4, 1, heads.data(), &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(side[3].index, 0);

    // Vertical reading follows the down links and the up link joins.
    std::vector<RectLink> column = handLinks({{-1, 1, -1, -1}, {0, -1, -1, -1}, {1, -1, -1, -1}});
    ASSERT_EQ(search_line(column.data(), 3, 2, heads.data(), &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(column[2].index, 0);
}

TEST(GlyphreadLineSearch, At1499LinesTheNextStartFails) {
    // Boxes without links each open a line, so the number of boxes is the number of lines.
    std::vector<std::array<int, 4>> none(1500, {-1, -1, -1, -1});
    std::vector<uint16_t> heads(kLineHeadCapacity);
    int lines = 0;
    std::vector<RectLink> links =
        handLinks(std::vector<std::array<int, 4>>(none.begin(), none.begin() + 1499));
    ASSERT_EQ(search_line(links.data(), 1499, 1, heads.data(), &lines), 0);
    EXPECT_EQ(lines, 1499);
    links = handLinks(none);
    // One start more than the limit gives error 8 and sets the line count back to 0 instead of
    // returning a partial result.
    EXPECT_EQ(search_line(links.data(), 1500, 1, heads.data(), &lines), 8);
    EXPECT_EQ(lines, 0);
}

TEST(GlyphreadLineSearch, StringSortOrders) {
    auto line = [](int l, int t, int r, int b) {
        TEXT_LINE x{};
        x.left = static_cast<int16_t>(l);
        x.top = static_cast<int16_t>(t);
        x.right = static_cast<int16_t>(r);
        x.bottom = static_cast<int16_t>(b);
        return x;
    };
    std::vector<TEXT_LINE> v = {line(5, 0, 9, 9), line(0, 5, 9, 9), line(0, 5, 8, 9), line(0, 1, 8, 9)};
    // Compares left, then top, then right. The three lines with left 0 come first, top 1 leading,
    // and the two with top 5 are separated by right 8 and 9.
    std::qsort(v.data(), v.size(), sizeof(TEXT_LINE), sort_string_area_x);
    EXPECT_EQ(v[0].top, 1);
    EXPECT_EQ(v[1].right, 8);
    EXPECT_EQ(v[3].left, 5);
    // Here top decides before left, so the line with left 5 and top 0 moves from last to first.
    std::qsort(v.data(), v.size(), sizeof(TEXT_LINE), sort_string_area_y);
    EXPECT_EQ(v[0].left, 5);
    EXPECT_EQ(v[1].top, 1);
    EXPECT_EQ(v[2].right, 8);
    EXPECT_EQ(v[3].right, 9);
}

TEST(GlyphreadSmallStrings, PartsOnTopOfEachOtherAreCombined) {
    // Horizontal: parts 0 and 2 overlap on x, part 1 stands apart.
    const IntegPart parts[] = {
        {0, 0, 1, -1, 10, 0, 5, 3}, {1, 0, -1, 0, 30, 0, 5, 5}, {0, 1, -1, -1, 12, 5, 6, 10}};
    IntegCombined* combined = nullptr;
    int n = 0;
    ASSERT_EQ(up_down_rect_integ_out(parts, 3, 1, &n, &combined), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(combined[0].partCount, 2);
    EXPECT_EQ(combined[0].x, 10);
    EXPECT_EQ(combined[0].width, 8);
    EXPECT_EQ(combined[0].height, 15);
    // The parts list holds indices into the input array.
    EXPECT_EQ(combined[0].parts[1], 2);
    EXPECT_EQ(combined[1].parts[0], 1);
    // The result is a new allocation, so it is released before the pointer is reused for the next
    // call.
    free_integ_combined(combined, n);
    // Vertical: every part lies in a band of its own.
    ASSERT_EQ(up_down_rect_integ_out(parts, 3, 2, &n, &combined), 0);
    EXPECT_EQ(n, 2); // parts 0 and 1 share rows 0 to 2
    free_integ_combined(combined, n);
}

TEST(GlyphreadSmallStrings, WithoutShortStringsOrWithoutAStartedEngineTheStringsStay) {
    // Builds two heap strings 12 px apart, each with rectangles 10 px wide at a pitch of 12,
    // chained so that Free_Line can release them.
    auto strings = [](int rectsPerString) {
        auto* lines = static_cast<TEXT_LINE*>(GR_CALLOC(2, sizeof(TEXT_LINE)));
        for (int i = 0; i < 2; ++i) {
            TEXT_LINE& l = lines[i];
            l.direction = 1;
            l.left = 0;
            l.right = static_cast<int16_t>(rectsPerString * 12);
            l.top = static_cast<int16_t>(i * 12);
            l.bottom = static_cast<int16_t>(i * 12 + 9);
            l.count = static_cast<int16_t>(rectsPerString);
            l.rects =
                static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(rectsPerString), sizeof(RECT_NODE)));
            for (int r = 0; r < rectsPerString; ++r)
                l.rects[r] = {nullptr, nullptr, static_cast<int16_t>(r * 12), l.top, 10, 10, 0, 0, 0, 0, 0, 0,
                              {},      0};
            l.next = i == 0 ? &lines[1] : nullptr;
        }
        return lines;
    };
    // An empty request is enough for the first call, since strings of five rectangles are not
    // short and no image is needed.
    StringImage request{};
    TEXT_LINE* lines = strings(5);
    // The function takes the address of the pointer and could replace the array, so the old
    // address is kept for comparison.
    TEXT_LINE* before = lines;
    int count = 2;
    EXPECT_EQ(integ_small_strings(&lines, &count, 10, 10, 1, &request), 0);
    EXPECT_EQ(lines, before);
    EXPECT_EQ(count, 2);
    Free_Line(lines);

    // Two stacked one-rectangle strings: the engine is not started, so nothing is recognised and
    // nothing merges.
    lines = strings(1);
    before = lines;
    RECT_NODE* firstRects = lines[0].rects;
    uint8_t page[64 * 4] = {};
    request.image.resolution = 300;
    // Four bytes hold 32 px, matching the area's columns 0 to 31 and rows 0 to 63; the strings end
    // at row 21, well inside.
    request.image.rowBytes = 4;
    request.image.rows = 64;
    request.image.bits = page;
    request.image.area = {0, 0, 31, 63};
    const int rc = integ_small_strings(&lines, &count, 30, 30, 1, &request);
    EXPECT_EQ(rc, 0) << std::hex << rc;
    EXPECT_EQ(lines, before);
    EXPECT_EQ(count, 2);
    // The same address shows that the rectangle array was not rebuilt, not just that its count is
    // unchanged.
    EXPECT_EQ(lines[0].rects, firstRects);
    EXPECT_EQ(lines[1].count, 1);
    Free_Line(lines);
}
