// Dotted lines inside the frame recognizer: dots grouped into lines, components removed, and the
// dotted lines of a table area cut into segments.
#include "tables/sel/DottedSel.h"
#include "BitPage.h"
#include "tables/label/DotChain.h"
#include "tables/sel/SelRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Corners are inclusive, so 20..21 is a box 2 pixels wide. They are cast to unsigned, so callers
// must pass coordinates of 0 or more.
LB32 box(uint32_t n, int x1, int y1, int x2, int y2) {
    return LB32{n, uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2), 0, 0};
}

TEST(GlyphreadDottedSel, ChainsOfDotsBecomeDottedLines) {
    // Two rows of 2 x 2 dots 6 pixels apart; the second row 1 pixel lower and 2 x LMAX to the right.
    read_param_nofile(200);
    // Record 0 is a placeholder. Numbering from table.size() then gives the first dot number 1,
    // equal to its index.
    std::vector<LB32> table(1);
    for (int k = 0; k < 12; ++k)
        table.push_back(box(uint32_t(table.size()), 20 + 6 * k, 50, 21 + 6 * k, 51));
    // The first row ends at column 87, so a start of 88 + 2 * LMAX leaves 2 * LMAX blank columns.
    // Both rows have ink in pixel row 51, so it is this horizontal gap that parts them.
    const int secondStart = 20 + 6 * 11 + 2 + 2 * LMAX;
    for (int k = 0; k < 12; ++k)
        table.push_back(box(uint32_t(table.size()), secondStart + 6 * k, 51, secondStart + 6 * k + 1, 52));
    // n is 24, without the placeholder; the per-component arrays take n + 1 entries so that a
    // component number can serve as index.
    const int n = int(table.size()) - 1;
    std::vector<int32_t> chain(n + 1), s1(n + 1), s2(n + 1);
    std::vector<uint8_t> marks(n + 1);
    std::vector<YOKO_LINE> lines(8);
    std::vector<int8_t> sides(8);
    std::vector<TSDOT> dots(n + 1);
    std::vector<TSRANGE> ranges(8);
    int chainLength = 0;
    const int made = tensen_yoko(table.data(), n, chain.data(), s1.data(), s2.data(), marks.data(),
                                 lines.data(), 0, sides.data(), &chainLength, dots.data(), ranges.data());
    ASSERT_EQ(chainLength, 24);
    ASSERT_EQ(made, 2);
    EXPECT_EQ(lines[0].kind, 1);
    // The ends lie REVISION beyond the outer dot edges 20 and 87. The top of the second line, 51,
    // is that of its dots, with no such margin.
    EXPECT_EQ(lines[0].x_left, 20 - REVISION);
    EXPECT_EQ(lines[0].x_right, 20 + 6 * 11 + 1 + REVISION);
    EXPECT_EQ(lines[1].ymin, 51);
    EXPECT_EQ(lines[1].order, 1);
    // Ranges are inclusive positions in the chain: 0..11 and 12..23 share out its 24 entries
    // without overlap.
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, 11);
    EXPECT_EQ(ranges[1].first, 12);
    EXPECT_EQ(ranges[1].last, 23);
}

TEST(GlyphreadDottedSel, ComponentsAreDeletedAndListed) {
    std::vector<LB32> table(1);
    // Odd k gives a single pixel and even k a 4 x 4 box, with the left edge at 10 * k, so a column
    // identifies its component.
    for (int k = 1; k <= 7; ++k)
        table.push_back(box(uint32_t(k), 10 * k, 5, 10 * k + (k % 2 ? 0 : 3), 5 + (k % 2 ? 0 : 3)));
    // Limits of 1 admit the 1 x 1 boxes and leave out the 4 x 4 ones. Both are globals, hence the
    // zeros after the checks: later tests would otherwise run with these limits.
    ZATUON_X_MAX = 1, ZATUON_Y_MAX = 1;
    std::vector<int32_t> noise(8);
    EXPECT_EQ(SEL_zatuon_label_set(table.data(), 7, noise.data()), 4) << "the single pixels 1, 3, 5, 7";
    EXPECT_EQ(noise[1], 3);
    ZATUON_X_MAX = ZATUON_Y_MAX = 0;

    BitPage image(100, 20);
    // The height is not among the arguments of tensen_img_del, so the global must match the image
    // before the call.
    SIZEY = image.height;
    image.fill(0, 0, 99, 19);
    const int32_t gone[] = {3, 5};
    // Pixels go before records. Here table[3] is still component 3 at column 30; once the table is
    // compacted, index 3 holds component 4 at column 40.
    tensen_img_del(table.data(), 0, gone, 2, image.data.data(), image.rowBytes);
    EXPECT_FALSE(image.at(30, 5));
    EXPECT_FALSE(image.at(50, 5));
    EXPECT_TRUE(image.at(40, 5));

    EXPECT_EQ(tensen_label_del(table.data(), 7, gone, 2), 5);
    std::vector<uint32_t> kept;
    for (int k = 1; k <= 5; ++k)
        kept.push_back(table[k].number);
    // Survivors move up but keep their numbers, so index and number no longer agree from index 3
    // on.
    EXPECT_EQ(kept, (std::vector<uint32_t>{1, 2, 4, 6, 7}));
    EXPECT_EQ(table[3].xs, 40u);
}

TEST(GlyphreadDottedSel, DottedLinesOfAnAreaBecomeSegments) {
    read_param_nofile(200);
    const LB32 area{1, 100, 0, 400, 200, 0, 0};
    auto dotted = [](int x0, int x1, int y) {
        YOKO_LINE l{};
        l.x_left = x0, l.x_right = x1, l.ymin = y, l.ymax = y + 1, l.kind = 1;
        return l;
    };
    // Over the area's left edge with 15 pixels inside: kept only when LENGTH is at most 15.
    for (const int length : {15, 16}) {
        LENGTH = length;
        // The second line lies inside the area's columns 100..400 and the third, from 500,
        // outside, so the expected count is 2 or 1 depending on the first.
        const std::vector<YOKO_LINE> lines = {dotted(60, 115, 50), dotted(150, 250, 80),
                                              dotted(500, 600, 80)};
        std::vector<YOKO_LINE> yoko(kHyouMaxLines);
        std::vector<YOKO_SENBUN> segs(kHyouMaxSegments);
        int segCount = 0;
        // Four lines are taken as present already, so the first new one lands at index 4 and its
        // segment refers to it by that number.
        const int added = tensen_yoko_hani(lines.data(), 3, yoko.data(), 4, segs.data(), &segCount, &area,
                                           nullptr, 40, nullptr, nullptr, 0);
        EXPECT_EQ(added, length <= 15 ? 2 : 1) << length;
        EXPECT_EQ(yoko[4].order, 4);
        EXPECT_EQ(segs[0].line_no, 4);
        EXPECT_EQ(segs[0].kind, 1u);
    }
    read_param_nofile(200);
    // A full line table answers -1.
    const std::vector<YOKO_LINE> one = {dotted(150, 250, 80)};
    std::vector<YOKO_LINE> yoko(kHyouMaxLines);
    std::vector<YOKO_SENBUN> segs(kHyouMaxSegments);
    int segCount = 0;
    EXPECT_EQ(tensen_yoko_hani(one.data(), 1, yoko.data(), kHyouMaxLines, segs.data(), &segCount, &area,
                               nullptr, 40, nullptr, nullptr, 0),
              -1);

    // 2.5 pieces: two full pieces and a last one that overlaps the second.
    YOKO_LINE l = dotted(100, 199, 80);
    l.order = 7;
    segCount = 0;
    // Columns 100..199 in pieces of 40 give 100..139 and 140..179. A third from 180 would end at
    // 219, so it is moved back to 160..199 and keeps its full length.
    ASSERT_EQ(tensen_yoko_snbn(&l, segs.data(), &segCount, 1, 40, nullptr, nullptr, 0), 0);
    ASSERT_EQ(segCount, 3);
    EXPECT_EQ(segs[1].sx, 140);
    EXPECT_EQ(segs[1].ex, 179);
    EXPECT_EQ(segs[2].sx, 160);
    EXPECT_EQ(segs[2].ex, 199);
    EXPECT_EQ(segs[2].line_no, 7);
    // Pieces that do not fit the segment list answer 30.
    segCount = kHyouMaxSegments - 2;
    EXPECT_EQ(tensen_yoko_snbn(&l, segs.data(), &segCount, 1, 40, nullptr, nullptr, 0), 30);
    // Two slots are free for three pieces, and the count stays as it was rather than reporting a
    // partial result.
    EXPECT_EQ(segCount, kHyouMaxSegments - 2);
    // With the large-list flag the list holds 30000: the same pieces fit, and stop again at its end.
    std::vector<YOKO_SENBUN> large(kSelMaxShortLarge + 1);
    // One record beyond the list's capacity serves as a sentinel: it must still read 777 after the
    // call that runs out of room.
    large[kSelMaxShortLarge].sx = 777;
    segCount = kHyouMaxSegments - 2;
    EXPECT_EQ(tensen_yoko_snbn(&l, large.data(), &segCount, 1, 40, nullptr, nullptr, 1), 0);
    EXPECT_EQ(segCount, kHyouMaxSegments + 1);
    segCount = kSelMaxShortLarge - 2;
    EXPECT_EQ(tensen_yoko_snbn(&l, large.data(), &segCount, 1, 40, nullptr, nullptr, 1), 30);
    EXPECT_EQ(large[kSelMaxShortLarge].sx, 777);
}

} // namespace
