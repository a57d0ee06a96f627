// Block statistics of line chains and the segment hypotheses of a line.
#include "api/ThreadData.h"
#include "segment/Lattice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A row of rectangles (x, y, width, height) linked in array order.
std::vector<RECT_NODE> rectRow(const std::vector<std::array<int16_t, 4>>& boxes) {
    std::vector<RECT_NODE> rects(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        rects[i].x = boxes[i][0];
        rects[i].y = boxes[i][1];
        rects[i].width = boxes[i][2];
        rects[i].height = boxes[i][3];
        // The links point into this vector's own buffer. Returning it by elision or move keeps
        // that buffer, so they stay valid, but a copy of the vector would still be linked to the
        // elements of the original.
        rects[i].prev = i > 0 ? &rects[i - 1] : nullptr;
        rects[i].next = i + 1 < boxes.size() ? &rects[i + 1] : nullptr;
    }
    return rects;
}

// A chain of horizontal lines of the given heights.
std::vector<TEXT_LINE> lineChain(const std::vector<int16_t>& heights) {
    std::vector<TEXT_LINE> lines(heights.size());
    int16_t top = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        lines[i].direction = 1;
        lines[i].left = 0;
        lines[i].right = 999;
        lines[i].top = top;
        // Edges are inclusive, so the height is bottom - top + 1. Heights {40, 40} give rows 0 to
        // 39 and 45 to 84, with five empty rows between them.
        lines[i].bottom = static_cast<int16_t>(top + heights[i] - 1);
        top = static_cast<int16_t>(top + heights[i] + 5);
        lines[i].next = i + 1 < heights.size() ? &lines[i + 1] : nullptr;
    }
    return lines;
}

TEST(SegmentBlocks, LayoutAndAverages) {
    std::vector<TEXT_LINE> one = lineChain({40});
    BlockMark marks[8] = {};
    // Non-zero start values, so that the zeros expected below must have been written by the call.
    marks[0] = {7, 7};
    EXPECT_EQ(simple_layout_H(one.data(), marks), 0);
    EXPECT_EQ(marks[0].line, 0);
    EXPECT_EQ(marks[0].block, 0);
    EXPECT_EQ(count_line(one.data()), 1);

    // Two lines of 40, then two of 80: the third starts a second block.
    std::vector<TEXT_LINE> two = lineChain({40, 40, 80, 80});
    // The result is the number of the last block, not the count of blocks: 0 for the single line
    // above, 1 here where the blocks are 0 and 1.
    EXPECT_EQ(simple_layout_H(two.data(), marks), 1);
    EXPECT_EQ(marks[1].block, 0);
    EXPECT_EQ(marks[2].block, 1);
    EXPECT_EQ(marks[3].block, 1);
    EXPECT_EQ(marks[3].line, 3);

    int16_t out = 0;
    EXPECT_EQ(ave_height_block(two.data(), &out, 0, 3), 1); // no rectangles
    EXPECT_EQ(out, 1);
    std::vector<RECT_NODE> rects = rectRow({{0, 0, 10, 30}, {20, 0, 12, 33}});
    // Only this line gets rectangles, and it borrows them, so rects must live as long as the calls
    // below.
    two[1].rects = rects.data();
    EXPECT_EQ(ave_height_block(two.data(), &out, 0, 3), 31);
    EXPECT_EQ(ave_width_block(two.data(), &out, 1, 1), 11);
    // Here the lines' own edges are averaged, not their rectangles: (40 + 80) / 2 = 60, both ends
    // of the range included.
    EXPECT_EQ(std_height_block(two.data(), &out, 1, 2), 60);
    EXPECT_EQ(std_height_block(two.data(), &out, 5, 6), 0);
}

TEST(SegmentBlocks, TallLinesDoNotWrapTheAverage) {
    // 300 lines 300 rows high (each at the top of its own column of the page).
    std::vector<TEXT_LINE> lines = lineChain(std::vector<int16_t>(300, 300));
    // The helper moves down 305 rows per line, which leaves the int16_t range after about 107
    // lines, so the edges are set again here. The heights add up to 90000, more than a 16-bit sum
    // can hold.
    for (TEXT_LINE& l : lines) {
        l.top = 0;
        l.bottom = 299;
    }
    int16_t out = 0;
    EXPECT_EQ(std_height_block(lines.data(), &out, 0, 299), 300);
    // For the same lines this gives the height, 300, while the next call gives the width, 999 - 0
    // + 1 = 1000.
    EXPECT_EQ(std_wdth_block_H(lines.data(), &out, 0, 299), 300);
    EXPECT_EQ(std_wdth_block(lines.data(), &out, 0, 299), 1000);
}

class SegmentRuns : public ::testing::Test {
protected:
    // Settings a test makes in thread_ reach seg_char through this pointer. Each test gets a new
    // fixture, so an option word set in one does not carry over.
    void SetUp() override { work_.thread = &thread_; }
    ThreadSharedData thread_{};
    GlobalData work_{};
    std::vector<SEGINFO> segs = std::vector<SEGINFO>(kMaxSegments);
};

TEST_F(SegmentRuns, SinglesCopyTheRectangles) {
    std::vector<RECT_NODE> rects = rectRow({{5, 6, 10, 20}, {20, 6, 8, 20}});
    rects[1].labelCount = 2;
    rects[1].labels[0] = 7;
    rects[1].labels[1] = 9;
    rects[1].extra = 42;
    ASSERT_EQ(seg_char_pre(segs.data(), rects.data()), 2);
    EXPECT_EQ(segs[1].first, 1);
    EXPECT_EQ(segs[1].last, 1);
    EXPECT_EQ(segs[1].left, 20);
    // Inclusive edge: 20 + 8 - 1 = 27, and likewise 6 + 20 - 1 = 25 for the bottom.
    EXPECT_EQ(segs[1].right, 27);
    EXPECT_EQ(segs[1].bottom, 25);
    EXPECT_EQ(segs[1].labels, 2);
    EXPECT_EQ(segs[1].labelIds[1], 9);
    EXPECT_EQ(segs[1].extra, 42);
}

TEST_F(SegmentRuns, HorizontalRunsWithinTheBound) {
    // Six thin rectangles 10 wide, 20 high, touching: runs of 2, 3, 4 … span G = 19, 29, 39 …
    std::vector<RECT_NODE> rects = rectRow({{0, 0, 10, 20},
                                            {10, 0, 10, 20},
                                            {20, 0, 10, 20},
                                            {30, 0, 10, 20},
                                            {40, 0, 10, 20},
                                            {50, 0, 10, 20}});
    int32_t error = 0;
    // Size 20: bound 30; G 19 is output, G 29 only by the shape rule (29 <= 2 x 19 by 5G > 6S: 58 > 57 no).
    const int32_t plain = seg_char(segs.data(), rects.data(), 0, 20, 20, 6, &error, &work_);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(plain, 5);
    for (int32_t i = 0; i < plain; ++i)
        EXPECT_EQ(segs[i].last - segs[i].first, 1);

    thread_.optionWord = 0x0010; // bound 40: every run of up to four rectangles
    const int32_t relaxed = seg_char(segs.data(), rects.data(), 0, 20, 20, 6, &error, &work_);
    // Six rectangles hold five runs of two, four of three and three of four. A run of five would
    // span 49, over the bound.
    EXPECT_EQ(relaxed, 5 + 4 + 3);
    // Runs are ordered by first rectangle, then by length: 0-1, 0-2, 0-3, so the third record is
    // the longest run from rectangle 0.
    EXPECT_EQ(segs[2].first, 0);
    EXPECT_EQ(segs[2].last, 3);
    EXPECT_EQ(segs[2].right, 39);
}

TEST_F(SegmentRuns, LabelsAndOverflow) {
    std::vector<RECT_NODE> rects = rectRow({{0, 0, 4, 20}, {4, 0, 4, 20}, {8, 0, 4, 20}});
    for (int i = 0; i < 3; ++i) {
        rects[i].labelCount = 2;
        rects[i].labels[0] = 10 + i;
        rects[i].labels[1] = 20 + i;
    }
    rects[1].labels[0] = 10; // repeated label counts once
    int32_t error = 0;
    ASSERT_EQ(seg_char(segs.data(), rects.data(), 0, 20, 20, 3, &error, &work_), 3);
    const SEGINFO& all = segs[1]; // first 0, last 2
    ASSERT_EQ(all.last, 2);
    // The labels in order are 10, 20, 10, 21, 12, 22. The second 10 is skipped and four are kept,
    // so 22 is left out.
    EXPECT_EQ(all.labels, 4);
    EXPECT_EQ(all.labelIds[0], 10);
    EXPECT_EQ(all.labelIds[1], 20);
    EXPECT_EQ(all.labelIds[2], 21);
    EXPECT_EQ(all.labelIds[3], 12);
    EXPECT_EQ(all.extra, 0);

    // The 3,500th record ends the line with error 8.
    EXPECT_EQ(seg_char(segs.data(), rects.data(), 0, 20, 20, kMaxSegments - 1, &error, &work_), 0);
    EXPECT_EQ(error, 8);
    error = 0;
    // The count passed in only weighs against the limit; records are still written from the given
    // pointer. Three more make kMaxSegments - 1, the largest total that passes.
    EXPECT_EQ(seg_char(segs.data(), rects.data(), 0, 20, 20, kMaxSegments - 4, &error, &work_), 3);
    EXPECT_EQ(error, 0);
}

TEST(SegmentHoles, MergesPiecesBetweenCharacters) {
    // Vertical line, size 40: character-like 40 x 40 rectangles with pieces between them.
    struct Case {
        const char* what;
        std::vector<std::array<int16_t, 4>> boxes;
        int32_t count;
    };
    // The gap between pieces decides: in the second case it is 60 - 57 = 3 rows, in the third 64 -
    // 54 = 10.
    const std::vector<Case> cases = {
        {"one piece between (d = 2) merges nothing", {{0, 0, 40, 40}, {5, 42, 30, 36}, {0, 80, 40, 40}}, 3},
        {"two close pieces merge", {{0, 0, 40, 40}, {5, 42, 30, 15}, {5, 60, 30, 18}, {0, 80, 40, 40}}, 3},
        {"two far pieces of full height stay",
         {{0, 0, 40, 40}, {5, 40, 30, 14}, {5, 64, 30, 16}, {0, 80, 40, 40}},
         4},
        {"three pieces merge",
         {{0, 0, 40, 40}, {5, 41, 30, 10}, {2, 53, 36, 10}, {5, 65, 30, 14}, {0, 80, 40, 40}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RECT_NODE> rects = rectRow(c.boxes);
        // One slot per input rectangle is enough, since merging can only lower the count.
        std::vector<RECT_NODE> out(rects.size());
        int32_t count = -1;
        EXPECT_EQ(comple_hole(rects.data(), 40, &count, out.data()), c.count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(out[0].prev, nullptr);
        EXPECT_EQ(out[c.count - 1].next, nullptr);
        // Picks the cases where pieces were merged: more than three boxes in, three out.
        if (c.count == 3 && c.boxes.size() > 3) {
            EXPECT_EQ(out[1].y, c.boxes[1][1]);
            const auto& lastPiece = c.boxes[c.boxes.size() - 2];
            EXPECT_EQ(out[1].y + out[1].height,
                      lastPiece[1] + lastPiece[3]); // reaches the last piece's bottom
            EXPECT_EQ(out[1].next, &out[2]);
        }
    }
}

} // namespace
