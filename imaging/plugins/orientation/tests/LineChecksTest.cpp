// The text-line units on small drawn pages: records, votes, line building, noise removal,
// verification, multi-line and rule tests, paragraphs and the line image tests.
#include "TextLineSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zarn;
using zarntest::Working;

// The empty box has its left beyond its right, so it covers nothing and the first member added by
// minimum and maximum sets both edges.
TEST(TextLineRecords, EmptyStateSortsAndRelease) {
    TEXTLINE l{};
    init_textline(&l);
    EXPECT_EQ(l.box.left, 100001);
    EXPECT_EQ(l.box.right, -1);
    EXPECT_EQ(l.index, -1);
    TEXT_PARA a{}, b{};
    a.size = 4.2f;
    b.size = 4.9f;
    // Sizes 4.2 and 4.9 compare as equal, while 4.2 against 5.3 is positive. As a sort comparator
    // this puts the larger paragraph first and does not order sizes that differ by only a
    // fraction.
    EXPECT_EQ(sort_para_by_size(&a, &b), 0);
    b.size = 5.3f;
    EXPECT_GT(sort_para_by_size(&a, &b), 0);
    TEXTLINE* lines = new TEXTLINE[2]();
    lines[1].members = new int32_t[3];
    release_textlines(&lines, 2);
    EXPECT_EQ(lines, nullptr);
    release_textlines(&lines, 2);
    // Both ends of a range are included: 0..9 and 5..14 share 5 values out of 15 in their union.
    // The ranges 0..4 and 5..9 touch but share none, hence 0.
    EXPECT_FLOAT_EQ(overlap_rate(0, 9, 5, 14), 5.0f / 15.0f);
    EXPECT_EQ(overlap_rate(0, 4, 5, 9), 0.0f);
}

TEST(TextLineRecords, HistogramPeak) {
    struct Case {
        std::vector<int> rows;
        int expected;
    } cases[] = {
        {{10}, 10},     // one component's votes
        {{10, 13}, 99}, // two rows three apart: no clear peak
        {{10, 10}, 10}, // two components on one row
    };
    for (const Case& c : cases) {
        std::vector<int32_t> h(40, 0);
        // Each component votes 1, 2, 1 around its row. Rows 10 and 13 thus give two separate peaks
        // of 2, while two components on row 10 stack up to 2, 4, 2.
        for (int r : c.rows) {
            h[size_t(r - 1)] += 1;
            h[size_t(r)] += 2;
            h[size_t(r + 1)] += 1;
        }
        // 99 is the fallback for a histogram without a clear peak. It lies beyond the 40 entries,
        // so it cannot be confused with a row that was found.
        EXPECT_EQ(hist_peak(h.data(), 5, 30, 99), c.expected);
    }
}

TEST(CLbl, CornersJoinAndTheFrameIsPaper) {
    const int W = 12, H = 6;
    std::vector<uint8_t> im(size_t(W * H), 255);
    // Returns a reference into im, so reading it after the scan shows what the labelling wrote
    // there: the frame pixel has turned from 0 to 255.
    auto at = [&](int x, int y) -> uint8_t& { return im[size_t(y * W + x)]; };
    at(0, 2) = 0;            // on the frame
    at(2, 2) = at(3, 3) = 0; // touching at a corner
    // The arms begin in row 1 with nothing between them and only meet through the pixel at (7, 3).
    // The scan has to join them afterwards, giving one component of 3 + 3 + 1 = 7 pixels.
    for (int y = 1; y <= 3; ++y)
        at(6, y) = at(8, y) = 0; // a U whose arms start in one row
    at(7, 3) = 0;
    std::vector<int32_t> labels(im.size(), 0), counts(20, 0);
    const int n = CLbl::LabelingScan8(W, H, im.data(), labels.data(), counts.data());
    EXPECT_EQ(n, 2);
    EXPECT_EQ(at(0, 2), 255);
    EXPECT_EQ(labels[size_t(2 * W)], 0);
    EXPECT_EQ(labels[size_t(2 * W + 2)], labels[size_t(3 * W + 3)]);
    EXPECT_EQ(labels[size_t(1 * W + 6)], labels[size_t(1 * W + 8)]);
    // Numbered in the raster order of their first pixel: the U first.
    EXPECT_EQ(counts[1], 7);
    EXPECT_EQ(counts[2], 2);
    // Labels start at 1 and 0 means paper, so n components need n + 1 boxes.
    std::vector<rect> boxes(3);
    CLbl::GetBound(W, H, labels.data(), n, boxes.data());
    EXPECT_EQ(boxes[1].left, 6);
    EXPECT_EQ(boxes[1].right, 8);
    EXPECT_EQ(boxes[1].bottom, 3);
}

// Components after a merged one keep apart: a U, a dot, then a second U.
TEST(CLbl, ComponentsAfterAMergeStayApart) {
    const int W = 16, H = 6;
    std::vector<uint8_t> im(size_t(W * H), 255);
    auto at = [&](int x, int y) -> uint8_t& { return im[size_t(y * W + x)]; };
    // Row 1 holds five separate runs, at x = 1, 3, 6, 10 and 12. The bridges in row 3 reduce them
    // to three components, which must come out numbered 1, 2, 3 without a gap and without the dot
    // being drawn into either U.
    for (int x0 : {1, 10}) {
        for (int y = 1; y <= 3; ++y)
            at(x0, y) = at(x0 + 2, y) = 0;
        at(x0 + 1, 3) = 0;
    }
    at(6, 1) = 0;
    std::vector<int32_t> labels(im.size(), 0), counts(40, 0);
    const int n = CLbl::LabelingScan8(W, H, im.data(), labels.data(), counts.data());
    // Fatal because counts[3] and boxes[3] are read below, and a larger n would make GetBound
    // write past the four boxes.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(counts[1], 7);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[3], 7);
    std::vector<rect> boxes(4);
    CLbl::GetBound(W, H, labels.data(), n, boxes.data());
    EXPECT_EQ(boxes[1].right, 3);
    EXPECT_EQ(boxes[2].left, 6);
    EXPECT_EQ(boxes[3].left, 10);
    EXPECT_EQ(boxes[3].right, 12);
}

// Three members are the minimum even with the coverage test off. With it on, the ink must also
// fill enough of the width: the dense word covers 30 of 38 columns and passes, the spread blocks
// cover 18 of 42 and fail.
TEST(TextLineBuilding, LinesNeedThreeMembersAndCoverage) {
    struct Case {
        const char* name;
        std::vector<int> lefts; // 6 x 10 blocks at row 20
        int coverage;
        int lines;
    } cases[] = {
        {"two characters", {20, 28}, 0, 0},
        {"a dense word", {20, 28, 36, 44, 52}, 1, 1},
        {"three spread blocks", {20, 38, 56}, 0, 1},
        {"three spread blocks, coverage on", {20, 38, 56}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Working w;
        w.Blank(200, 60);
        for (int x : c.lefts)
            w.Box(x, 20, x + 5, 29);
        w.Label();
        w.Find(c.coverage);
        EXPECT_EQ(w.nh, c.lines);
        // h[0] exists only if a line was found. Box edges are inclusive, so the right edge is the
        // last left plus 5 for a block 6 wide.
        if (c.lines > 0) {
            EXPECT_EQ(w.h[0].grownCount, int(c.lefts.size()));
            EXPECT_EQ(w.h[0].box.left, c.lefts.front());
            EXPECT_EQ(w.h[0].box.right, c.lefts.back() + 5);
            EXPECT_EQ(w.h[0].kept, 1);
            EXPECT_EQ(w.dominant, 0);
        }
    }
}

// Equal short lines stacked at a regular pitch of 20 are kept up to 21; at 22 all of them are
// dropped, not just the surplus.
TEST(TextLineBuilding, RepeatedFormCellsAreDropped) {
    for (int cells : {21, 22}) {
        SCOPED_TRACE(cells);
        Working w;
        w.Blank(100, 40 + 20 * cells);
        for (int i = 0; i < cells; ++i)
            for (int k = 0; k < 3; ++k)
                w.Box(20 + 9 * k, 20 + 20 * i, 25 + 9 * k, 29 + 20 * i);
        w.Label();
        w.Find();
        EXPECT_EQ(w.nh, cells == 22 ? 0 : cells);
    }
}

// A mark belongs to a whole component: 0 stays, -3 is a speck or short rule, -4 the wide bar, -1
// the hollow frame. Removal also whitens the pixels in binary.
TEST(NoiseRemoval, ClassifiesComponents) {
    Working w;
    w.Blank(300, 300);
    w.Box(10, 10, 11, 12);   // speck
    w.Box(30, 10, 40, 10);   // rule 11 long
    w.Box(60, 10, 69, 10);   // rule 10 long
    w.Box(10, 30, 109, 34);  // a third of the page wide
    w.Box(150, 30, 189, 69); // hollow frame...
    w.Box(151, 31, 188, 68, 255);
    w.Box(10, 100, 19, 109); // a solid character
    // Alone, this row would be a thin rule 60 long. The letters end on row 149 and touch it, so
    // the labelling sees one component 5 high, which must survive along with its text.
    w.Box(30, 150, 89, 150); // letters standing on an underline
    for (int x = 30; x < 90; x += 4)
        w.Box(x, 146, x + 1, 149);
    w.Label();
    ASSERT_EQ(noise_cc_removal_v1(w.binary.data(), w.W, w.H, &w.img, 0), 0);
    // Looks the mark up through the label image, which still holds a component's number after its
    // pixels have been whitened in binary.
    auto markAt = [&](int x, int y) { return w.marks[size_t(w.labels[size_t(y * w.W + x)])]; };
    EXPECT_EQ(markAt(10, 10), -3);
    EXPECT_EQ(markAt(30, 10), -3);
    EXPECT_EQ(markAt(60, 10), 0);
    EXPECT_EQ(markAt(10, 30), -4);
    EXPECT_EQ(markAt(150, 30), -1);
    EXPECT_EQ(markAt(10, 100), 0);
    EXPECT_EQ(markAt(30, 150), 0);
    EXPECT_EQ(w.binary[size_t(10 * w.W + 10)], 255);
    EXPECT_EQ(w.binary[size_t(10 * w.W + 60)], 0);
    // Size mode: narrower or lower than 11 goes, earlier marks stay.
    ASSERT_EQ(noise_cc_removal_v1(w.binary.data(), w.W, w.H, &w.img, 11), 0);
    // The rule and the character are both 10 wide, so they passed the first run and fall to the
    // limit of 11. The wide bar is only 5 high but keeps its -4.
    EXPECT_EQ(markAt(60, 10), -3);
    EXPECT_EQ(markAt(10, 100), -3);
    EXPECT_EQ(markAt(10, 30), -4);
}

// A verdict of -1 means accepted; each other value is a reason for rejection. The verdict is
// written into the input line, and only accepted lines are copied to the output and counted.
TEST(TextLineVerification, Verdicts) {
    struct Case {
        const char* name;
        int blockHeight;
        bool stripes;
        bool empty;
        int verdict;
    } cases[] = {
        {"solid blocks 12 high", 12, false, false, 5},
        {"solid blocks 9 high", 9, false, false, -1},
        {"hatching", 20, true, false, 1},
        {"no ink", 12, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Working w;
        w.Blank(200, 60);
        const int top = 10, bottom = top + c.blockHeight - 1;
        for (int i = 0; i < 5 && !c.empty; ++i) {
            if (c.stripes)
                for (int y = top; y <= bottom; y += 2)
                    w.Box(10 + 15 * i, y, 19 + 15 * i, y);
            else
                w.Box(10 + 15 * i, top, 19 + 15 * i, bottom);
        }
        w.Label();
        TEXTLINE in{}, out{};
        init_textline(&out);
        // The box spans all five blocks: the last one ends at 10 + 15 x 4 + 9 = 79, so the width
        // is 70 and a height of 9 gives an aspect of 70 / 9.
        in.box = in.band = {10, top, 79, bottom};
        in.kept = 1;
        // Starts at -1 so that a count of 0 proves the function wrote it even when the line was
        // rejected.
        int count = -1;
        ASSERT_EQ(textline_verification(w.rows.data(), w.W, w.H, &in, 1, &out, &count, 0), 0);
        EXPECT_EQ(in.verdict, c.verdict);
        EXPECT_EQ(count, c.verdict == -1 ? 1 : 0);
        if (count == 1) {
            EXPECT_EQ(out.index, 0);
            EXPECT_EQ(out.width, 70);
            EXPECT_FLOAT_EQ(out.aspect, 70.0f / float(c.blockHeight));
        }
    }
}

TEST(MultiLine, StackedLinesAndSingleLines) {
    Working w;
    w.Blank(200, 60);
    w.Box(10, 10, 109, 19);
    w.Box(10, 30, 109, 39);
    w.Label();
    EXPECT_TRUE(is_multi_line_v2(w.rows.data(), w.W, w.H, {10, 10, 109, 39}));
    EXPECT_FALSE(is_multi_line_v2(w.rows.data(), w.W, w.H, {10, 10, 109, 19}));
    int flag = 1;
    // This rectangle holds no ink, and the next one is a single row high. Both make the function
    // return kTextLineCapacity instead of 0, and the flag, set to 1 beforehand, is cleared.
    EXPECT_EQ(is_multi_line_v1(w.rows.data(), w.W, w.H, {120, 10, 190, 40}, &flag), kTextLineCapacity);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(is_multi_line_v1(w.rows.data(), w.W, w.H, {10, 15, 109, 15}, &flag), kTextLineCapacity);
    float value = 0;
    ASSERT_EQ(likelyhood_size(w.binary.data() + 10 * w.W, w.W, 10, 2.0f, &value), 0);
    EXPECT_FLOAT_EQ(value, 20.0f);
}

// The gap above is the line's top minus the rule's row, 20 - 19 = 1. The gap below has one added,
// 31 - 29 + 1 = 3. A value of 1000 means no rule on that side. With rules on both sides both gaps
// are recorded, but only the nearer one gets its flag.
TEST(RuleLines, BesideAHorizontalLine) {
    struct Case {
        const char* name;
        int aboveRow, belowRow, belowRows;
        uint8_t ruleAbove, ruleBelow;
        int aboveGap, belowGap;
    } cases[] = {
        {"two rows below", -1, 31, 1, 0, 1, 1000, 3},
        {"directly above", 19, -1, 1, 1, 0, 1, 1000},
        {"a thick bar is no rule", -1, 31, 8, 0, 0, 1000, 1000},
        {"the nearer of two", 18, 32, 1, 1, 0, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Working w;
        w.Blank(200, 60);
        for (int i = 0; i < 8; ++i)
            w.Box(20 + 12 * i, 20, 27 + 12 * i, 29);
        // Row 19 touches the blocks starting at row 20, so rule and characters form one component
        // there and the rule must still be found.
        if (c.aboveRow >= 0) w.Box(20, c.aboveRow, 111, c.aboveRow);
        if (c.belowRow >= 0) w.Box(20, c.belowRow, 111, c.belowRow + c.belowRows - 1);
        w.Label();
        TEXTLINE l{};
        l.box = l.band = {20, 20, 111, 29};
        ASSERT_EQ(detect_horizontal_underline(w.img, &l, 1), 0);
        EXPECT_EQ(l.ruleAbove, c.ruleAbove);
        EXPECT_EQ(l.ruleBelow, c.ruleBelow);
        EXPECT_EQ(l.ruleAboveGap, c.aboveGap);
        EXPECT_EQ(l.ruleBelowGap, c.belowGap);
        EXPECT_EQ(l.underlined, c.ruleAbove | c.ruleBelow);
    }
}

// Heights 10 and 12 still join, 10 and 13 do not. In the second case the two remaining lines of 13
// are equal and adjacent, yet they form no paragraph by themselves, so the count is 0 rather than
// 1.
TEST(Paragraphs, LinesOfSimilarHeightJoin) {
    for (int second : {12, 13}) {
        SCOPED_TRACE(second);
        std::vector<TEXTLINE> lines(3, TEXTLINE{});
        const int heights[3] = {10, second, second};
        int top = 0;
        for (int i = 0; i < 3; ++i) {
            lines[size_t(i)].box = {0, top, 200, top + heights[i] - 1};
            lines[size_t(i)].height = heights[i];
            lines[size_t(i)].width = 201;
            top += heights[i] + 10;
        }
        std::vector<TEXT_PARA> table(kParaTableSize);
        int count = -1;
        ASSERT_EQ(search_horizontal_textblocks(lines.data(), 3, 2, table.data(), &count), 0);
        EXPECT_EQ(count, second == 12 ? 1 : 0);
        EXPECT_EQ(lines[0].grouped, second == 12 ? 1 : 0);
    }
}

TEST(LineImageTests, TextLikenessNoiseAndBackground) {
    {
        std::vector<uint8_t> im(200 * 20, 255);
        for (int i = 0; i < 12; ++i)
            for (int y = 4; y <= 15; ++y)
                for (int x = 5 + 16 * i; x < 15 + 16 * i; ++x)
                    im[size_t(y * 200 + x)] = 0;
        int strong = 0;
        EXPECT_EQ(CheckTextvalidate(im.data(), 200, 20, strong), 1);
        EXPECT_EQ(strong, 1);
        // Both strips are blank. At 13 rows that is rejected, but at 12 rows the answer is 1, so
        // for such low images a 1 says nothing about ink.
        std::vector<uint8_t> thin13(300 * 13, 255), thin12(300 * 12, 255);
        EXPECT_EQ(CheckTextvalidate(thin13.data(), 300, 13, strong), 0);
        EXPECT_EQ(CheckTextvalidate(thin12.data(), 300, 12, strong), 1);
    }
    {
        std::vector<uint8_t> im(40 * 40, 255);
        // Three specks of two pixels each count as noise; the 10 x 10 block below does not.
        for (int d : {3, 10, 20})
            im[size_t(d * 40 + d)] = im[size_t(d * 40 + d + 1)] = 0;
        for (int y = 25; y < 35; ++y)
            for (int x = 25; x < 35; ++x)
                im[size_t(y * 40 + x)] = 0;
        EXPECT_EQ(BinNoiseNumber(im.data(), 40, 40), 3);
    }
    // Pixels alternate between low and high, so the mean is their middle and the deviation half
    // their distance. A flat 65 gives class 2. Around a mean of 200, a deviation of 22 gives class
    // 1 and 17 gives class 0.
    struct Bg {
        int low, high, cls;
    } bgs[] = {{65, 65, 2}, {178, 222, 1}, {183, 217, 0}};
    for (const Bg& b : bgs) {
        std::vector<uint8_t> grey(100), binary(100, 255);
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = uint8_t(i % 2 ? b.high : b.low);
        int cls = 0;
        Iscomplex_background(grey.data(), nullptr, binary.data(), 10, 10, cls);
        EXPECT_EQ(cls, b.cls) << b.low;
    }
}

TEST(LineImageTests, OverSegmentationAndLayers) {
    // The same 30 strokes are drawn at both pitches; only their spacing differs. Crowded at pitch
    // 3 they count as over-segmented, spread at pitch 20 they do not.
    for (int pitch : {3, 20}) {
        const int width = 30 * pitch + 2;
        std::vector<uint8_t> im(size_t(width) * 10, 255);
        for (int i = 0; i < 30; ++i)
            for (int y = 3; y < 7; ++y)
                im[size_t(y * width + 1 + pitch * i)] = 0;
        EXPECT_EQ(is_over_segmented(im.data(), width, 10), pitch == 3 ? kOverSegmented : 0) << pitch;
    }
    Working w;
    w.Blank(40, 20);
    w.Box(5, 5, 14, 5);
    w.Label();
    std::vector<uint8_t> cleaned = w.binary;
    // Erases 6 of the rule's 10 pixels. With 4 left the layer is bad; restoring the pixel at x = 9
    // leaves 5, exactly half, which is accepted.
    for (int x = 9; x < 15; ++x)
        cleaned[size_t(5 * 40 + x)] = 255;
    // The row pointers refer to cleaned itself, so the pixel restored below is seen without
    // rebuilding them.
    std::vector<uint8_t*> cleanRows;
    for (int y = 0; y < 20; ++y)
        cleanRows.push_back(cleaned.data() + y * 40);
    EXPECT_TRUE(is_bad_layer(cleanRows.data(), w.rows.data(), 5, 14, 5, 5));
    cleaned[size_t(5 * 40 + 9)] = 0;
    EXPECT_FALSE(is_bad_layer(cleanRows.data(), w.rows.data(), 5, 14, 5, 5));
    // The rows run from 6 to 5, an empty rectangle, which is not reported as a bad layer.
    EXPECT_FALSE(is_bad_layer(cleanRows.data(), w.rows.data(), 5, 14, 6, 5));
    // The same ink in a line image of the rectangle's size is similar whatever else it holds.
    std::vector<uint8_t> line(10 * 3, 0);
    float similarity = -1;
    binary_simliarity_samesize(w.rows.data(), w.rows.data(), 0, 0, {5, 4, 14, 6}, line.data(), 0, 0,
                               similarity, nullptr, nullptr);
    EXPECT_EQ(similarity, 1.0f);
    binary_simliarity(w.rows.data(), w.rows.data(), 40, 20, {5, 4, 14, 6}, 2, line.data(), 10, 3, 2,
                      similarity, nullptr, nullptr);
    EXPECT_EQ(similarity, 0.0f);
}

} // namespace

namespace {

// When lines in both directions share a block, only the direction with more support survives, and
// dominant is -1 if neither does.
TEST(TextLineBuilding, CrossingLinesAreArbitratedByTheirMembers) {
    struct Case {
        int horizontalBlocks;
        int nh, nv, dominant;
    } cases[] = {
        {5, 0, 0, -1}, // as many members and lines each way: both go
        {6, 1, 0, 0},  // the horizontal line holds more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontalBlocks);
        Working w;
        w.Blank(120, 100);
        for (int i = 0; i < c.horizontalBlocks; ++i)
            w.Box(23 + 9 * i, 50, 28 + 9 * i, 55);
        for (int i = 0; i < 5; ++i)
            if (i != 3) w.Box(50, 23 + 9 * i, 55, 28 + 9 * i);
        w.Label();
        w.Find();
        EXPECT_EQ(w.nh, c.nh);
        EXPECT_EQ(w.nv, c.nv);
        EXPECT_EQ(w.dominant, c.dominant);
    }
}

// Both selectors get the same candidates. Only v3 receives the component image, finds the rule
// under line A and moves that line behind line B; it is still returned, not dropped.
TEST(LineSelection, UnderlinedLinesComeLast) {
    Working w;
    w.Blank(200, 120);
    // Letter-like rings: line A above a rule, line B alone.
    for (int i = 0; i < 8; ++i) {
        w.Box(20 + 12 * i, 20, 27 + 12 * i, 33);
        // Whitening the inside leaves strokes two pixels wide, so the characters are outlines and
        // not solid blocks.
        w.Box(22 + 12 * i, 22, 25 + 12 * i, 31, 255);
        w.Box(20 + 12 * i, 70, 27 + 12 * i, 79);
        w.Box(22 + 12 * i, 72, 25 + 12 * i, 77, 255);
    }
    w.Box(20, 36, 111, 36);
    w.Label();
    w.Find();
    ASSERT_EQ(w.nhv, 2);
    for (bool rules : {false, true}) {
        SCOPED_TRACE(rules);
        std::vector<TEXTLINE*> hOut(2), vOut(1);
        int hc = -1, vc = -1;
        const int rc = rules ? textline_selection_v3(0, w.W, w.H, w.grey.data(), w.binary.data(), w.W, w.H,
                                                     w.img, 1, w.hv.data(), w.nhv, w.vv.data(), w.nvv, 0,
                                                     hOut.data(), &hc, vOut.data(), &vc)
                             : textline_selection_v2(0, w.W, w.H, w.grey.data(), w.binary.data(), w.W, w.H, 1,
                                                     w.hv.data(), w.nhv, w.vv.data(), w.nvv, 0, hOut.data(),
                                                     &hc, vOut.data(), &vc);
        ASSERT_EQ(rc, 0);
        // Fatal because hOut[0] and hOut[1] are dereferenced below and are null until a selector
        // fills them.
        ASSERT_EQ(hc, 2);
        EXPECT_EQ(vc, 0);
        EXPECT_EQ(hOut[0]->box.top, rules ? 70 : 20);
        EXPECT_EQ(hOut[1]->box.top, rules ? 20 : 70);
        if (rules) {
            EXPECT_EQ(hOut[1]->underlined, 1);
            EXPECT_EQ(hOut[1]->ruleBelow, 1);
            EXPECT_EQ(hOut[1]->ruleBelowGap, 36 - hOut[1]->band.bottom + 1);
        }
    }
}

} // namespace
