/*
 * Checks how label boxes become text lines. Boxes are first linked to their neighbours; the links
 * can then be saved, cut or used to judge the writing direction, and the line numbers stored in
 * them gather boxes into TEXT_LINE records, which are merged, sorted, filtered and compared. The
 * tests enter this path at different points, with links from a neighbour search or with lines
 * built by hand. In the links 0xFFFF means no neighbour; direction 1 is horizontal and 2 vertical
 * writing.
 */
#include "lineexe/LineBuild.h"
#include "LineExeTestUtil.h"
#include "glyphread/Memory.h"
#include "lineexe/Orientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<RectLink> link(const std::vector<LB>& labels) {
    std::vector<RectLink> links(labels.size());
    make_connect(labels.data(), static_cast<uint16_t>(labels.size()), links.data(), 0);
    return links;
}

TEXT_LINE lineAt(int x1, int y1, int x2, int y2) {
    TEXT_LINE l{};
    l.left = static_cast<int16_t>(x1);
    l.top = static_cast<int16_t>(y1);
    l.right = static_cast<int16_t>(x2);
    l.bottom = static_cast<int16_t>(y2);
    return l;
}

// A heap array of lines, each holding one character rectangle of its own box.
TEXT_LINE* heapLines(const std::vector<TEXT_LINE>& boxes) {
    // The lines share one block and each rects array is a block of its own, so Free_Line can
    // release the whole from the first line.
    auto* lines = static_cast<TEXT_LINE*>(GR_CALLOC(boxes.size(), sizeof(TEXT_LINE)));
    for (size_t i = 0; i < boxes.size(); ++i) {
        lines[i] = boxes[i];
        // Must come after the copy of the box, which would overwrite the pointer with null.
        lines[i].rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
        lines[i].rects->x = boxes[i].left;
        lines[i].rects->y = boxes[i].top;
        // Both edges belong to the box, so left 0 and right 90 give a width of 91.
        lines[i].rects->width = static_cast<int16_t>(boxes[i].right - boxes[i].left + 1);
        lines[i].rects->height = static_cast<int16_t>(boxes[i].bottom - boxes[i].top + 1);
        lines[i].count = 1;
        lines[i].next = i + 1 < boxes.size() ? &lines[i + 1] : nullptr;
    }
    return lines;
}

} // namespace

TEST(GlyphreadLineBuild, NeighbourLinksFollowTheRelations) {
    // 0 and 1 share exactly one row: no side link; 2 lies within 0's rows: linked; 3 lies below 0.
    const std::vector<LB> labels = {box(0, 0, 9, 9), box(20, 9, 29, 18), box(40, 2, 45, 7),
                                    box(2, 30, 8, 40)};
    const auto links = link(labels);
    // Box 1 at column 20 is nearer but shares only row 9 with box 0, so the link passes over it to
    // box 2.
    EXPECT_EQ(links[0].right.index, 2);
    // The distance is the difference of the facing edges, 31, one more than the 30 blank columns
    // between them.
    EXPECT_EQ(links[0].right.distance, 40 - 9);
    // A back-reference: fromLeft names the box whose right link points here, as fromAbove and
    // fromBelow do for down and up links.
    EXPECT_EQ(links[2].fromLeft, 0);
    EXPECT_EQ(links[1].left.index, 0xFFFF);
    EXPECT_EQ(links[0].down.index, 3);
    EXPECT_EQ(links[3].up.index, 0);
    EXPECT_EQ(links[3].fromAbove, 0);
    EXPECT_EQ(links[0].fromBelow, 3);

    // A box with a positive mark makes no side link but is still chosen above or below; a marked box is
    // nobody's side neighbour.
    const std::vector<LB> marked = {box(0, 0, 9, 9, 1), box(20, 0, 29, 9), box(0, 20, 9, 29),
                                    box(40, 0, 49, 9, -1)};
    const auto m = link(marked);
    EXPECT_EQ(m[0].right.index, 0xFFFF);
    EXPECT_EQ(m[2].up.index, 0);
    EXPECT_EQ(m[1].left.index, 0xFFFF);
    // Box 3 has a negative mark and is skipped as well, so either sign rules a box out as side
    // neighbour.
    EXPECT_EQ(m[1].right.index, 0xFFFF);
}

TEST(GlyphreadLineBuild, CutBetweenSmallBoxes) {
    std::vector<LB> labels = {box(0, 0, 3, 3), box(10, 0, 13, 3), box(30, 0, 49, 19)};
    auto links = link(labels);
    // Copies each link's index into saved. The later cut clears index but not saved, so the former
    // neighbour can still be read.
    copy_index(links.data(), 3);
    EXPECT_EQ(links[0].right.saved, 1);
    // The return value is the size limit: 19 gives 4 and 40 gives 10, the last argument divided by
    // four and rounded down. At 4 the two 4 by 4 boxes count as small and lose the link between
    // them on both sides.
    EXPECT_EQ(cut_between_small(links.data(), labels.data(), 3, 19), 4);
    EXPECT_EQ(links[0].right.index, 0xFFFF);
    EXPECT_EQ(links[1].left.index, 0xFFFF);
    EXPECT_EQ(links[1].fromLeft, 0xFFFF);
    EXPECT_EQ(links[1].right.index, 2); // one of the two is large
    EXPECT_EQ(links[0].right.saved, 1);
    EXPECT_EQ(cut_between_small(links.data(), labels.data(), 3, 40), 10);
}

TEST(GlyphreadLineBuild, LinesFromLineNumbers) {
    const std::vector<LB> labels = {box(0, 0, 9, 9), box(12, 1, 20, 9), box(0, 30, 9, 39)};
    auto links = link(labels);
    links[0].index = links[1].index = 3; // line numbers of the line search
    links[2].index = 4;
    // The top bit is a flag and the rest is the number to match. 0x8003 collects the boxes
    // numbered 3, and its line gets number 0x8000, the flag plus position 0; the plain 4 gives
    // number 1.
    const uint16_t ids[] = {0x8003, 4};
    TEXT_LINE lines[2] = {};
    ASSERT_EQ(make_line(links.data(), labels.data(), 3, ids, 2, lines, 1), 0);
    EXPECT_EQ(lines[0].count, 2);
    EXPECT_EQ(lines[0].number, 0x8000);
    EXPECT_EQ(lines[0].next, &lines[1]);
    EXPECT_EQ(lines[0].right, 20);
    EXPECT_EQ(lines[0].rects[1].width, 9);
    EXPECT_EQ(lines[0].rects[0].next, &lines[0].rects[1]);
    EXPECT_EQ(lines[1].number, 1);
    EXPECT_EQ(lines[1].top, 30);
    // The lines themselves are on the stack, so only their rectangle arrays are released.
    GR_FREE(lines[0].rects);
    GR_FREE(lines[1].rects);

    TEXT_LINE* one = nullptr;
    // Needs no links: every box given goes into one heap line, which Free_Line releases.
    ASSERT_EQ(make_oneline(labels.data(), 3, &one, 2), 0);
    EXPECT_EQ(one->count, 3);
    EXPECT_EQ(one->direction, 2);
    EXPECT_EQ(one->bottom, 39);
    Free_Line(one);
}

TEST(GlyphreadLineBuild, PiecesOfOneCharacterJoin) {
    struct Case {
        const char* name;
        std::vector<LB> pieces;
        int direction;
        int groups;
    };
    // Direction 1 compares columns and 2 compares rows. One shared column joins, mere touching
    // does not: a box ending on column 9 joins one starting on 9 but not one starting on 10. In
    // the vertical case the first two share rows 2 to 9 and the third starts at row 20.
    const std::vector<Case> cases = {
        {"two stacked strokes", {box(2, 2, 17, 4), box(0, 15, 19, 18)}, 1, 1},
        {"second starts on the first's last column", {box(0, 0, 9, 9), box(9, 0, 15, 9)}, 1, 1},
        {"second starts one column on", {box(0, 0, 9, 9), box(10, 0, 15, 9)}, 1, 2},
        {"vertical writing joins side by side", {box(0, 0, 4, 9), box(8, 2, 12, 9), box(0, 20, 9, 29)}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEXT_LINE* line = nullptr;
        ASSERT_EQ(make_oneline(c.pieces.data(), static_cast<uint16_t>(c.pieces.size()), &line, c.direction),
                  0);
        ASSERT_EQ(up_down_rect_integ(line), 0);
        EXPECT_EQ(line->count, c.groups);
        if (c.groups == 1) {
            // A single group has to cover the whole line: the stacked strokes span columns 0 to 19
            // and rows 2 to 18, so 20 by 17.
            EXPECT_EQ(line->rects[0].width, line->right - line->left + 1);
            EXPECT_EQ(line->rects[0].height, line->bottom - line->top + 1);
        }
        Free_Line(line);
    }
}

TEST(GlyphreadLineBuild, ReadingOrder) {
    // Three lines of one row given right to left, then a second row.
    TEXT_LINE* lines = heapLines(
        {lineAt(200, 10, 290, 40), lineAt(100, 12, 190, 41), lineAt(0, 11, 90, 40), lineAt(0, 60, 90, 90)});
    // The tops 10, 12 and 11 differ, but the lines still count as one row and are ordered by their
    // left edge.
    ASSERT_EQ(line_align(&lines, 4, 1), 0);
    EXPECT_EQ(lines[0].left, 0);
    EXPECT_EQ(lines[1].left, 100);
    EXPECT_EQ(lines[2].left, 200);
    EXPECT_EQ(lines[3].top, 60);
    // The chain must be relinked after the sort; next pointers that merely moved with their lines
    // would keep the old order.
    EXPECT_EQ(lines[2].next, &lines[3]);
    Free_Line(lines);

    // Vertical writing: columns right to left, each top to bottom.
    lines = heapLines({lineAt(0, 0, 30, 100), lineAt(50, 120, 80, 200), lineAt(50, 0, 80, 100)});
    ASSERT_EQ(line_align(&lines, 3, 2), 0);
    EXPECT_EQ(lines[0].left, 50);
    EXPECT_EQ(lines[0].top, 0);
    EXPECT_EQ(lines[1].top, 120);
    EXPECT_EQ(lines[2].left, 0);
    Free_Line(lines);
}

TEST(GlyphreadLineBuild, SmallLinesGoBySize) {
    TEXT_LINE* lines = heapLines({lineAt(0, 0, 3, 3), lineAt(10, 0, 14, 3), lineAt(20, 0, 40, 20)});
    int count = 3;
    // The 4 by 4 line goes while the one 5 wide and 4 high stays, so one side above the limit is
    // enough to keep a line.
    ASSERT_EQ(remove_small_string2(&lines, &count, 30, 0), 0); // t = 4
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].left, 10);
    EXPECT_EQ(lines[1].next, nullptr);
    EXPECT_EQ(remove_small_string2(&lines, &count, 30, 0), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(remove_small_string2(&lines, &count, 300, 0), 8); // t = 30 removes all: nothing changes
    EXPECT_EQ(count, 2);
    Free_Line(lines);
}

TEST(GlyphreadLineBuild, SameLineAlongTheSlant) {
    const TEXT_LINE a = lineAt(0, 100, 99, 130);
    const TEXT_LINE near = lineAt(300, 101, 400, 131);
    EXPECT_EQ(isSameLine(&a, &near, 1, 0.0), 1);
    const TEXT_LINE far = lineAt(300, 110, 400, 140);
    EXPECT_EQ(isSameLine(&a, &far, 1, 0.0), 0);
    EXPECT_EQ(isSameLine(&a, &far, 1, 0.05), 1); // 201 px at tan 0.05 drops 10 px
    const TEXT_LINE before = lineAt(-50, 100, -10, 130);
    // The order of the arguments matters: the second line has to follow the first, and this one
    // ends left of it.
    EXPECT_EQ(isSameLine(&a, &before, 1, 0.0), 0);
}

// Rows of characters set closely side by side, far apart and staggered from row to row, and the same
// page turned a quarter: the cautious decision decides both.
TEST(GlyphreadLineBuild, CautiousWritingDirectionOfAStaggeredBlock) {
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        std::vector<LB> labels;
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 10; ++k) {
                // Characters of 30 px at a pitch of 34 leave 4 blank px between them, against 50
                // between rows at a pitch of 80. Odd rows shift by half a pitch, so no character
                // stands exactly below one of the row before.
                const int along = 17 * (row % 2) + 34 * k, across = 80 * row;
                labels.push_back(vertical ? box(across, along, across + 29, along + 29)
                                          : box(along, across, along + 29, across + 29));
            }
        const auto n = static_cast<uint16_t>(labels.size());
        auto links = link(labels);
        copy_index(links.data(), n);
        // Preset to a value other than 0, so the check after the first call shows that the call
        // wrote it.
        int error = -1;
        EXPECT_EQ(detect_orientation4(links.data(), labels.data(), n, 30, &error), vertical ? 2 : 1);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(detect_orientation2(links.data(), labels.data(), n, 0, &error), vertical ? 2 : 1);
    }
}

TEST(GlyphreadLineBuild, GridAndGroupLinks) {
    // The grid reaches one band of cells beyond the box: 600 px away is too far, the full search links it.
    const std::vector<LB> far = {box(0, 0, 29, 29), box(630, 0, 659, 29), box(0, 40, 29, 69)};
    std::vector<RectLink> grid(3);
    ASSERT_EQ(make_connect_hs(far.data(), 3, grid.data(), 0, 700, 100), 0);
    EXPECT_EQ(grid[0].right.index, 0xFFFF);
    EXPECT_EQ(grid[0].down.index, 2);
    EXPECT_EQ(grid[2].up.index, 0);
    EXPECT_EQ(link(far)[0].right.index, 1);

    // Two groups side by side: side links stay within a group.
    const std::vector<LB> row = {box(0, 0, 29, 29), box(40, 0, 69, 29), box(80, 0, 109, 29)};
    // Successive bounds enclose a group: boxes 0 and 1, then box 2 alone. Box 1 gets no right link
    // although box 2 starts only 11 px on.
    const int bounds[] = {0, 2, 3};
    std::vector<RectLink> yoko(3);
    make_connectYoko(row.data(), 3, yoko.data(), 2, bounds, 0);
    EXPECT_EQ(yoko[0].right.index, 1);
    EXPECT_EQ(yoko[1].left.index, 0);
    EXPECT_EQ(yoko[1].right.index, 0xFFFF);
    EXPECT_EQ(yoko[0].down.index, 0xFFFF);

    // Vertical writing: the next box below goes into the upper link, the previous one into the lower.
    const std::vector<LB> column = {box(0, 0, 29, 29), box(0, 40, 29, 69), box(0, 80, 29, 109)};
    const int one[] = {0, 3};
    std::vector<RectLink> tate(3);
    make_connect_link(column.data(), 3, tate.data(), 1, one, 1);
    EXPECT_EQ(tate[0].up.index, 1);
    EXPECT_EQ(tate[1].up.index, 2);
    EXPECT_EQ(tate[1].down.index, 0);
    // The back-references turn with the links: fromLeft names the previous box in reading order,
    // fromRight the next.
    EXPECT_EQ(tate[1].fromLeft, 0);
    EXPECT_EQ(tate[1].fromRight, 2);
    // The array still holds the links of the call before, so the empty link shows that they are
    // reset.
    make_connect_link(column.data(), 3, tate.data(), 1, one, 7);
    EXPECT_EQ(tate[0].up.index, 0xFFFF);
}

TEST(GlyphreadLineBuild, LinksAmongProjectionNeighbours) {
    // Box 3 overlaps box 0; box 2 carries a mark and is nobody's side neighbour.
    std::vector<LB> labels = {box(0, 0, 29, 29), box(40, 0, 69, 29), box(0, 50, 29, 79), box(10, 10, 15, 15)};
    uint16_t rowOf0[] = {0, 1, 3}, columnOf0[] = {0, 2, 3};
    // Candidates for each box: columns serve the up and down links, rows the side links. A list
    // may contain the box itself, and a null list goes with a count of 0.
    uint16_t* columns[4] = {columnOf0, nullptr, columnOf0, nullptr};
    uint16_t* rows[4] = {rowOf0, rowOf0, nullptr, nullptr};
    const uint16_t columnCounts[4] = {3, 0, 3, 0}, rowCounts[4] = {3, 3, 0, 0};
    std::vector<RectLink> links(4);
    make_connect_large_fast(labels.data(), 4, links.data(), columns, columnCounts, rows, rowCounts);
    EXPECT_EQ(links[0].right.index, 1);
    // One more than make_connect would count for the same edges: 12 instead of 11.
    EXPECT_EQ(links[0].right.distance, 40 - 29 + 1);
    EXPECT_EQ(links[1].left.index, 0);
    EXPECT_EQ(links[0].down.index, 2);
    EXPECT_EQ(links[2].up.index, 0);
    EXPECT_EQ(links[2].fromBelow, 0xFFFF);
    EXPECT_EQ(links[0].number, 3); // the last candidate met that overlaps it

    // A marked box 1 can no longer be a side neighbour. The links array is reused, so the old link
    // and its back-reference must be cleared.
    labels[1].value = 5;
    make_connect_large_fast(labels.data(), 4, links.data(), columns, columnCounts, rows, rowCounts);
    EXPECT_EQ(links[0].right.index, 0xFFFF);
    EXPECT_EQ(links[1].fromLeft, 0xFFFF);
}
