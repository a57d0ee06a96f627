// Ruled lines from chains of segments, and their ranks.
#include "tables/sel/Lines.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds one confirmed horizontal segment with the traced ends laid on its box. Both end heights
// take the top row sy, so the slope between two segments comes from their top rows and not from
// ey. The fields not named here stay 0, among them line_no, used, cancel and kind.
YOKO_SENBUN yoko(int sx, int ex, int sy, int ey) {
    YOKO_SENBUN s{};
    s.sx = s.x_left = sx, s.ex = s.x_right = ex, s.sy = s.y_left = s.y_right = sy, s.ey = ey;
    s.valid = 1;
    return s;
}

// Each case feeds one small set of segments to SEL_yoko_tougou and compares the line count and the
// line number written back into each segment. A segment that ends up in no line is expected to
// carry -1.
TEST(GlyphreadLines, HorizontalChainsJoinTouchingSegmentsAndRejectDrift) {
    struct Case {
        const char* what;
        std::vector<YOKO_SENBUN> segs;
        int lines;
        std::vector<int> lineNo;
    };
    // The two climb cases enclose the slope limit: from x 0 to 25 the top rises 2 rows (0.08 per
    // column) and is refused, while the same rise from 0 to 30 (about 0.067) is kept.
    const Case cases[] = {
        {"rows touch: one line", {yoko(0, 29, 10, 12), yoko(15, 44, 13, 15)}, 1, {0, 0}},
        {"one white row between: two lines", {yoko(0, 29, 10, 12), yoko(15, 44, 14, 16)}, 2, {0, 1}},
        {"climb of 2 rows over 25 columns: rejected",
         {yoko(0, 15, 10, 12), yoko(10, 25, 12, 14)},
         0,
         {-1, -1}},
        {"climb of 2 rows over 30 columns: kept", {yoko(0, 15, 10, 12), yoko(10, 30, 12, 14)}, 1, {0, 0}},
        {"unconfirmed segments take no part",
         {yoko(0, 29, 10, 12),
          [] {
              // Rows 11..12 overlap those of the first segment, so with valid set the two would
              // touch. The cleared flag is the one thing that keeps this piece out.
              auto s = yoko(15, 44, 11, 12);
              s.valid = 0;
              return s;
          }()},
         1,
         {0, -1}},
        // At the first segment the chain forks: a short branch above (rows 7..9) and a long one below
        // (rows 12..14). The longer chain wins and the shorter branch is rejected.
        {"fork: the longer branch wins",
         {yoko(0, 29, 9, 12), yoko(20, 49, 7, 9), yoko(20, 49, 12, 14), yoko(40, 69, 12, 14),
          yoko(60, 89, 12, 14)},
         1,
         {0, -1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The call writes line numbers into the segments, so it works on a copy and the const case
        // table stays as it is.
        std::vector<YOKO_SENBUN> segs = c.segs;
        std::vector<YOKO_LINE> lines(8);
        // Starting at -1 makes the zero-line case meaningful: the 0 expected there has to be
        // written by the call.
        int n = -1;
        ASSERT_EQ(SEL_yoko_tougou(int(segs.size()), segs.data(), &n, lines.data(), 0), 0) << c.what;
        EXPECT_EQ(n, c.lines) << c.what;
        std::vector<int> lineNo;
        for (const auto& s : segs)
            lineNo.push_back(s.line_no);
        EXPECT_EQ(lineNo, c.lineNo) << c.what;
    }
    // The line takes the chain's extent, traced ends and mean thickness.
    std::vector<YOKO_SENBUN> segs = {yoko(0, 29, 10, 12), yoko(15, 44, 11, 14)};
    YOKO_LINE line{};
    int n = 0;
    // Here a single YOKO_LINE serves as the output array, which is enough because the two segments
    // form one chain.
    ASSERT_EQ(SEL_yoko_tougou(2, segs.data(), &n, &line, 0), 0);
    EXPECT_EQ(line.xmin, 0);
    EXPECT_EQ(line.xmax, 44);
    EXPECT_EQ(line.ymin, 10);
    EXPECT_EQ(line.ymax, 14);
    EXPECT_EQ(line.x_right, 44);
    // The right end sits at 11, the top row of the second segment, and not at its bottom row 14,
    // because yoko sets y_right to sy.
    EXPECT_EQ(line.y_right, 11);
    // Rows 10..12 are 3 thick and rows 11..14 are 4 thick, so the mean of 3.5 loses its fraction.
    EXPECT_EQ(line.mean_thickness, 3);
    EXPECT_EQ(line.pair_state, 1);
}

// Fills the line table to one short of kHyouMaxLines and then exactly to it. Code 30 reports the
// full table, yet the line that filled it is still stored and counted, so a caller must not read
// 30 as an empty result.
TEST(GlyphreadLines, TheThreeThousandthLineIsStoredAndAnswersThirty) {
    for (const int count : {kHyouMaxLines - 1, kHyouMaxLines}) {
        std::vector<YOKO_SENBUN> segs;
        // Each segment covers two rows with two blank rows before the next (0..1, 4..5, 8..9).
        // None touch, so each one becomes a line of its own.
        for (int i = 0; i < count; ++i)
            segs.push_back(yoko(0, 29, 4 * i, 4 * i + 1));
        std::vector<YOKO_LINE> lines(kHyouMaxLines);
        int n = -1;
        const int rc = SEL_yoko_tougou(count, segs.data(), &n, lines.data(), 0);
        EXPECT_EQ(rc, count == kHyouMaxLines ? 30 : 0);
        EXPECT_EQ(n, count);
        // Reading the last slot shows that the line was really written and not just counted.
        EXPECT_EQ(lines[size_t(count - 1)].ymin, 4 * (count - 1));
    }
    std::vector<TATE_SENBUN> tate(kHyouMaxLines);
    // The same pattern turned by 90 degrees: columns 4i and 4i + 1, with rows 0..29 shared by all
    // segments.
    for (int i = 0; i < kHyouMaxLines; ++i) {
        tate[size_t(i)].sx = 4 * i, tate[size_t(i)].ex = 4 * i + 1;
        tate[size_t(i)].sy = 0, tate[size_t(i)].ey = 29;
        tate[size_t(i)].valid = 1;
    }
    std::vector<TATE_LINE> lines(kHyouMaxLines);
    int n = -1;
    // The arguments are ordered differently from the horizontal call: the count pointer comes
    // second, ahead of the segment array.
    EXPECT_EQ(SEL_tate_tougou(kHyouMaxLines, &n, 0, tate.data(), lines.data(), 0), 30);
    EXPECT_EQ(n, kHyouMaxLines);
}

TEST(GlyphreadLines, VerticalChainsSkipCancelledSegmentsAndTakeTheirEnds) {
    // The vertical counterpart of yoko: both traced ends take the left column sx, so x_bottom of a
    // finished line is the sx of its last segment.
    auto tate = [](int sx, int ex, int sy, int ey) {
        TATE_SENBUN s{};
        s.sx = sx, s.ex = ex, s.sy = s.y_top = sy, s.ey = s.y_bottom = ey;
        s.x_top = s.x_bottom = sx;
        s.valid = 1;
        return s;
    };
    // Segments 0, 1 and 3 follow each other without a gap (rows 0..19, 20..39, 40..59) and drift
    // one column each time. Segment 2 stands apart at column 40 and would be a second line if it
    // were not cancelled below.
    std::vector<TATE_SENBUN> segs = {tate(10, 12, 0, 19), tate(11, 13, 20, 39), tate(40, 42, 0, 19),
                                     tate(12, 14, 40, 59)};
    // The segment stays valid, so this shows that cancel alone takes it out of the search.
    segs[2].cancel = -1;
    std::vector<TATE_LINE> lines(4);
    int n = -1;
    ASSERT_EQ(SEL_tate_tougou(int(segs.size()), &n, 0, segs.data(), lines.data(), 0), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lines[0].xmin, 10);
    EXPECT_EQ(lines[0].xmax, 14);
    EXPECT_EQ(lines[0].ymin, 0);
    EXPECT_EQ(lines[0].ymax, 59);
    EXPECT_EQ(lines[0].x_bottom, 12);
    EXPECT_EQ(lines[0].mean_thickness, 3);
    EXPECT_EQ(segs[2].used, -1);
    EXPECT_EQ(segs[3].line_no, 0);
}

// The ranks go into the order field and the arrays keep their sequence, so indices held elsewhere,
// such as line_no, still point at the right line.
TEST(GlyphreadLines, OrderRanksByCentreWithTiesByIndex) {
    std::vector<YOKO_LINE> yoko(4);
    const int centres[][2] = {{40, 42}, {10, 12}, {40, 42}, {20, 30}};
    for (int i = 0; i < 4; ++i)
        yoko[size_t(i)].ymin = centres[i][0], yoko[size_t(i)].ymax = centres[i][1];
    yoko[3].state = -1; // removed lines are ranked too
    S_yoko_order(4, yoko.data());
    EXPECT_EQ((std::vector<int>{yoko[0].order, yoko[1].order, yoko[2].order, yoko[3].order}),
              (std::vector<int>{2, 0, 3, 1}));
    std::vector<TATE_LINE> tate(3);
    tate[0].xmin = 50, tate[0].xmax = 52;
    tate[1].xmin = 5, tate[1].xmax = 7;
    tate[2].xmin = 49, tate[2].xmax = 53;
    S_tate_order(3, tate.data());
    EXPECT_EQ((std::vector<int>{tate[0].order, tate[1].order, tate[2].order}), (std::vector<int>{1, 0, 2}));
}

} // namespace

namespace {

YOKO_SENBUN segment(int sx, int ex, int sy, int ey) {
    return yoko(sx, ex, sy, ey);
}

// Draws rules of known thickness on a one-bit page and measures them through segments given in
// half-size coordinates. At scale 2, columns 10..189 stand for page columns 20..379, the full
// length of the drawn horizontal rule.
TEST(GlyphreadLines, ThicknessIsMeasuredOnThePageImage) {
    // A 400 x 200 page at scale 2; rules of 1 to 4 page pixels.
    for (const int thick : {1, 2, 3, 4}) {
        // These are globals that outlive the test. The checks below are EXPECT and do not leave
        // early, so the reset at the end is always reached.
        SIZEX_ORG = 400, SIZEY_ORG = 200, STR_SIZE = 2;
        // One bit per pixel: 400 / 8 = 50 bytes a row.
        const int rowBytes = 50;
        std::vector<uint8_t> page(size_t(rowBytes) * 200);
        // Both corners are inclusive, and the leftmost pixel of a byte is its highest bit: x = 20
        // falls in byte 2 with mask 0x80 >> 4 = 0x08.
        auto fill = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    page[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        };
        fill(20, 101, 379, 100 + thick); // horizontal rule
        fill(201, 20, 200 + thick, 179); // vertical rule
        std::vector<YOKO_SENBUN> pieces;
        // Pieces 30 columns long start every 15 columns, so neighbours overlap by half. The last
        // one starts at 160 and ends at 189, exactly on xmax.
        for (int sx = 10; sx + 29 < 190; sx += 15) {
            YOKO_SENBUN s = segment(sx, sx + 29, 49, 51);
            s.line_no = 0;
            pieces.push_back(s);
        }
        YOKO_LINE line{};
        line.xmin = 10, line.xmax = 189, line.ymin = 49, line.ymax = 51;
        // The 30 matches the length of the pieces in columns; the vertical call below passes 20
        // for its 20-row pieces.
        SEL_yoko_line_futosa(30, int(pieces.size()), pieces.data(), page.data(), rowBytes, &line, 1);
        // The result is in page pixels, not in the half-size units of the segments, and may be off
        // by one pixel.
        EXPECT_NEAR(line.thickness, thick, 1.0) << thick;

        std::vector<TATE_SENBUN> tate;
        for (int sy = 10; sy + 19 < 90; sy += 10) {
            TATE_SENBUN s{};
            s.line_no = 0;
            s.sx = 99, s.ex = 101, s.sy = sy, s.ey = sy + 19;
            tate.push_back(s);
        }
        TATE_LINE column{};
        column.xmin = 99, column.xmax = 101, column.ymin = 10, column.ymax = 89;
        SEL_tate_line_futosa(20, int(tate.size()), tate.data(), page.data(), rowBytes, &column, 1);
        EXPECT_NEAR(column.thickness, thick, 1.0) << thick;
    }
    // No inner segment, or a double line: 2.
    YOKO_LINE bare{}, twin{};
    bare.xmax = twin.xmax = 100;
    twin.kind = 2;
    // No pieces and no page are passed, so the 2.0 has to come without reading image data.
    SEL_yoko_line_futosa(30, 0, nullptr, nullptr, 0, &bare, 1);
    SEL_yoko_line_futosa(30, 0, nullptr, nullptr, 0, &twin, 1);
    EXPECT_EQ(bare.thickness, 2.0);
    EXPECT_EQ(twin.thickness, 2.0);
    SIZEX_ORG = SIZEY_ORG = STR_SIZE = 0;
}

} // namespace

namespace {

// Makes the first and then the second allocation inside the join fail. Code 10 must leave the
// caller's count and segments as they were, so the caller can give up without undoing anything.
TEST(GlyphreadLines, FailedIndexBuffersAnswerTenAndChangeNothing) {
    for (const int64_t n : {1, 2}) {
        std::vector<YOKO_SENBUN> segs = {yoko(0, 29, 10, 12), yoko(15, 44, 13, 15)};
        segs[1].line_no = 7;
        YOKO_LINE line{};
        int count = -1;
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(SEL_yoko_tougou(2, segs.data(), &count, &line, 0), 10) << n;
        // Zero disarms the hook, so that the next pass starts from a clean count.
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(segs[0].used + segs[1].used, 0);
        EXPECT_EQ(segs[1].line_no, 7);
    }
}

} // namespace

namespace {

TEST(GlyphreadLines, DuplicatesFoldIntoOneLine) {
    // W in the case names is this global: edges may differ by up to 2W = 10, and centres of lines
    // that do not overlap by W / 2 = 2.5.
    WAKUMRG = 5;
    auto tateLine = [](int xmin, int xmax, int ymin, int ymax, int kind = 0) {
        TATE_LINE l{};
        l.xmin = xmin, l.xmax = xmax, l.ymin = l.y_top = ymin, l.ymax = l.y_bottom = ymax, l.kind = kind;
        return l;
    };
    struct Case {
        const char* what;
        TATE_LINE a, b;
        int bState;
    };
    // In the first case the left edges are 2 apart, in the second 15. In the third, columns 10..11
    // and 12..13 do not overlap, but the centres 10.5 and 12.5 are 2 apart and so close enough.
    // The last repeats the first with another kind.
    const Case cases[] = {
        {"overlapping, edges within 2W", tateLine(10, 14, 0, 100), tateLine(12, 16, 20, 80), -1},
        {"left edges 3W apart, overlapping", tateLine(10, 40, 0, 100), tateLine(25, 41, 20, 80), 0},
        {"apart, centres within W / 2", tateLine(10, 11, 0, 100), tateLine(12, 13, 20, 80), -1},
        {"dotted only joins dotted", tateLine(10, 14, 0, 100), tateLine(12, 16, 20, 80, 1), 0},
    };
    for (const Case& c : cases) {
        TATE_LINE lines[2] = {c.a, c.b};
        TATE_SENBUN seg{};
        // The segment belongs to the second line. When that line folds, the segment has to be
        // renumbered to 0, or it would point at a removed line.
        seg.line_no = 1;
        SEL_tate_tougou_dpt_new(2, lines, 1, &seg);
        // A folded line stays in its slot with state -1, so the numbers of the other lines do not
        // shift.
        EXPECT_EQ(lines[1].state, c.bState) << c.what;
        EXPECT_EQ(lines[0].state, 0) << c.what;
        EXPECT_EQ(seg.line_no, c.bState == -1 ? 0 : 1) << c.what;
    }

    // Two horizontal lines from the same rule, a row apart, fold; one 20 rows lower does not.
    std::vector<YOKO_SENBUN> segs = {yoko(0, 99, 50, 52), yoko(40, 149, 51, 53), yoko(40, 149, 71, 73)};
    // Each segment forms one line, and the lines below copy its box.
    for (int k = 0; k < 3; ++k)
        segs[size_t(k)].line_no = k;
    YOKO_LINE lines[3] = {};
    for (int k = 0; k < 3; ++k) {
        lines[k].xmin = lines[k].x_left = segs[size_t(k)].sx;
        lines[k].xmax = lines[k].x_right = segs[size_t(k)].ex;
        lines[k].ymin = segs[size_t(k)].sy, lines[k].ymax = segs[size_t(k)].ey;
    }
    SEL_yoko_tougou_dpt_new(3, lines, 3, segs.data());
    EXPECT_EQ(lines[1].state, -1);
    EXPECT_EQ(lines[2].state, 0);
    // The surviving line grows to the union of both: columns 0..149 and rows 50..53.
    EXPECT_EQ(lines[0].xmax, 149);
    EXPECT_EQ(lines[0].ymax, 53);
    EXPECT_EQ(segs[1].line_no, 0);
    WAKUMRG = 0;
}

} // namespace

namespace {

// Covers two joining rules. One looks at the distance between segments with the same column
// window, the other also needs the same line number and accepts a larger distance. The upper
// segment takes over the lower one's bottom row, and the lower one is marked used.
TEST(GlyphreadLines, CloseSegmentsOfOneWindowJoin) {
    struct Case {
        const char* what;
        std::vector<YOKO_SENBUN> segs;
        bool sameLineRule;
        int firstEy, secondUsed;
    };
    // It has the rows and columns of the piece that joins in the first case, so only kind makes
    // the difference.
    auto dotted = [] {
        YOKO_SENBUN s = yoko(0, 29, 18, 19);
        s.kind = 1;
        return s;
    };
    auto onLine = [](YOKO_SENBUN s, int line) {
        s.line_no = line;
        return s;
    };
    // Distance runs from the upper ey to the lower sy: 12 to 18 is 6 and joins, 12 to 19 is 7 and
    // does not. With the line rule 12 to 22 still joins, while 12 to 14 on two different lines
    // does not.
    const Case cases[] = {
        {"6 rows apart join", {yoko(0, 29, 10, 12), yoko(0, 29, 18, 19)}, false, 19, 1},
        {"7 rows apart stay", {yoko(0, 29, 10, 12), yoko(0, 29, 19, 20)}, false, 12, 0},
        {"other window stays", {yoko(0, 29, 10, 12), yoko(15, 44, 12, 13)}, false, 12, 0},
        {"a dotted piece stays", {yoko(0, 29, 10, 12), dotted()}, false, 12, 0},
        {"one line, 10 rows apart",
         {onLine(yoko(0, 29, 10, 12), 0), onLine(yoko(0, 29, 22, 23), 0)},
         true,
         23,
         1},
        {"two lines stay", {onLine(yoko(0, 29, 10, 12), 0), onLine(yoko(0, 29, 14, 15), 1)}, true, 12, 0},
    };
    for (const Case& c : cases) {
        std::vector<YOKO_SENBUN> segs = c.segs;
        if (c.sameLineRule)
            YokoSnbnTougouForNjsnCheck(2, segs.data(), nullptr, 0);
        else
            YokoSnbnTougouForNjsnCheck2(2, segs.data(), nullptr, nullptr, 0);
        EXPECT_EQ(segs[0].ey, c.firstEy) << c.what;
        EXPECT_EQ(segs[1].used, c.secondUsed) << c.what;
    }
}

} // namespace

namespace {

// Joins broken pieces of one rule, then takes the join back if the result is too short for the
// area.
TEST(GlyphreadLines, CollinearLinesAcrossSmallGapsJoinWhenLongEnough) {
    KASURE_WAKU = 2;
    HMRATE_KASURE = 3; // gaps of up to 6 columns
    auto line = [](int xmin, int xmax, int y) {
        YOKO_LINE l{};
        l.xmin = l.x_left = xmin, l.xmax = l.x_right = xmax, l.ymin = y, l.ymax = y + 1;
        return l;
    };
    // The area is 200 columns wide, so a joined line needs about 100: 0..150 passes, 0..90 is
    // undone although its gap is only 4.
    LB32 area{};
    area.xe = 200, area.ye = 100;
    struct Case {
        const char* what;
        YOKO_LINE a, b;
        int aState, bState, aXmax;
    };
    // The gap is the next xmin minus the previous xmax, so 60 to 66 counts as 6 although only five
    // columns lie between.
    const Case cases[] = {
        {"gap of 6 joins", line(0, 60, 50), line(66, 150, 50), 0, -1, 150},
        {"gap of 7 stays", line(0, 60, 50), line(67, 150, 50), 0, 0, 60},
        {"other row stays", line(0, 60, 50), line(66, 150, 60), 0, 0, 60},
        {"shorter than half the area: undone", line(0, 40, 50), line(44, 90, 50), 0, 0, 40},
    };
    for (const Case& c : cases) {
        YOKO_LINE lines[2] = {c.a, c.b};
        YOKO_SENBUN seg{};
        seg.line_no = 1;
        ASSERT_EQ(S_yoko_tougou_hm(2, lines, 1, &seg, &area), 0);
        EXPECT_EQ(lines[0].state, c.aState) << c.what;
        EXPECT_EQ(lines[1].state, c.bState) << c.what;
        EXPECT_EQ(lines[0].xmax, c.aXmax) << c.what;
        EXPECT_EQ(seg.line_no, c.bState == -1 ? 0 : 1) << c.what;
    }
    glyphread::memctl::failNthAllocation(1);
    // The pair that joins in the first case, so an unchanged state after the call is due to the
    // failed allocation.
    YOKO_LINE lines[2] = {line(0, 60, 50), line(66, 150, 50)};
    EXPECT_EQ(S_yoko_tougou_hm(2, lines, 0, nullptr, &area), 10);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(lines[1].state, 0);
    KASURE_WAKU = 0;
}

} // namespace
