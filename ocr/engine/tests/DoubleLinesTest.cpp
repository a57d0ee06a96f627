// Double ruled lines and diagonals crossing frames.
#include "tables/sel/DoubleLines.h"
#include "BitPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The segment's ends and its traced ends start out equal. Marking it valid and giving it a line
// number matter because the checks work on segments through their line.
YOKO_SENBUN yseg(int sx, int ex, int sy, int ey, int line, uint32_t kind) {
    YOKO_SENBUN s{};
    s.sx = s.x_left = sx, s.ex = s.x_right = ex, s.sy = sy, s.ey = ey;
    s.line_no = line;
    s.valid = 1;
    s.kind = kind;
    return s;
}

// State and kind stay 0, which is a live, plain line; a test that needs a removed or double one
// sets that itself.
YOKO_LINE yline(int xmin, int xmax, int ymin, int ymax) {
    YOKO_LINE l{};
    l.xmin = l.x_left = xmin, l.xmax = l.x_right = xmax, l.ymin = ymin, l.ymax = ymax;
    l.pair_state = 1;
    return l;
}

// Outer box x1..x2 by y1..y2, with the inner box drawn in by the border on all four sides:
// 100..300 with a border of 4 gives 104..296.
WAKU frame(int x1, int x2, int y1, int y2, int border) {
    WAKU f{};
    f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2;
    f.sx = x1 + border, f.ex = x2 - border, f.sy = y1 + border, f.ey = y2 - border;
    return f;
}

TEST(GlyphreadDoubleLines, TwoBandsWithAPaleRowBetweenThemAreDouble) {
    // Rows of a 40-column box: each band listed as (first row, last row, black columns).
    struct Band {
        // Rows count from the top of the tested box, and black is the number of inked columns out
        // of 40, so 14 is 35 % and 10 is 25 %.
        int y0, y1, black;
    };
    struct Case {
        const char* what;
        std::vector<Band> bands;
        int expected;
    };
    const Case cases[] = {
        {"strokes 2 px apart", {{0, 1, 40}, {4, 5, 40}}, 2},
        {"strokes touching: one band", {{0, 5, 40}}, 0},
        {"a pale middle row of 35 %", {{0, 2, 40}, {3, 3, 14}, {4, 5, 40}}, 0},
        {"a pale middle row of 25 %", {{0, 2, 40}, {3, 3, 10}, {4, 5, 40}}, 2},
        {"bands not dense enough", {{0, 1, 30}, {4, 5, 30}}, 0},
    };
    for (const Case& c : cases) {
        BitPage page(64, 16);
        page.install(1);
        for (const Band& b : c.bands)
            page.fill(10, 5 + b.y0, 10 + b.black - 1, 5 + b.y1);
        // The limits 36 and 12 are 90 % and 30 % of the 40 columns. A band row of 30 falls short
        // of 36; a middle row of 14 is above 12 and does not part the bands, while one of 10 does.
        EXPECT_EQ(YokoNjsnCheck(10, 5, 49, 11, 36, 12, page.bits(), page.width), c.expected) << c.what;
        // The same bands turned on their side for the column test.
        BitPage side(16, 64);
        side.install(1);
        for (const Band& b : c.bands)
            side.fill(5 + b.y0, 10, 5 + b.y1, 10 + b.black - 1);
        // Box and bands are transposed, 7 columns by 40 rows, so the same two limits and the same
        // expected answers apply.
        EXPECT_EQ(TateNjsnCheck(5, 10, 11, 49, 36, 12, side.bits(), side.width), c.expected) << c.what;
    }
}

TEST(GlyphreadDoubleLines, SegmentsAreMarkedOnThePageImage) {
    // Scale 2: a working segment of rows 10..12 covers page rows 20..26. Its page pixels hold two thin
    // strokes (a double rule), one thick stroke, or two strokes of a dotted segment (skipped).
    BitPage page(240, 60);
    page.install(2);
    // Working columns 10..40 become page columns 20..81, since the last one covers 80 and 81. The
    // strokes fill rows 20..21 and 24..25 and leave two blank rows between them.
    page.fill(20, 20, 81, 21), page.fill(20, 24, 81, 25);     // double
    page.fill(100, 20, 161, 25);                              // single thick
    page.fill(180, 20, 221, 21), page.fill(180, 24, 221, 25); // double, but dotted
    std::vector<YOKO_LINE> lines = {yline(10, 110, 10, 12)};
    // The first segment carries a high-bit mark that must survive. The third is dotted (kind 1).
    // The fourth covers the same double strokes as the first but has line number -1, so its result
    // depends on the missing line alone.
    std::vector<YOKO_SENBUN> segs = {yseg(10, 40, 10, 12, 0, 0x80000000u), yseg(50, 80, 10, 12, 0, 0),
                                     yseg(90, 110, 10, 12, 0, 1), yseg(10, 40, 10, 12, -1, 0)};
    EXPECT_EQ(YokoSnbnNjsnCheck(int(segs.size()), segs.data(), 1, lines.data(), page.bits(), page.width), 0);
    EXPECT_EQ(segs[0].kind, 0x80000002u) << "double, the mark kept";
    EXPECT_EQ(segs[1].kind, 0u);
    EXPECT_EQ(segs[2].kind, 1u);
    EXPECT_EQ(segs[3].kind, 0u) << "no line";
    // A state of -1 marks a removed line. The kind is cleared first; otherwise the 2 from the
    // previous call would hide whether the segment was skipped.
    lines[0].state = -1;
    segs[0].kind = 0;
    YokoSnbnNjsnCheck(1, segs.data(), 1, lines.data(), page.bits(), page.width);
    EXPECT_EQ(segs[0].kind, 0u) << "removed line";
}

TEST(GlyphreadDoubleLines, LinesDoubleAsAWholeOrInStretches) {
    // A 500-column line (0..499) in segments of 20 columns; the listed ones are double and 6 rows thick
    // (a double rule seen as one band), the others 3 rows thick.
    struct Case {
        const char* what;
        int firstDouble, lastDouble; // segment indices
        int kind;                    // of the line afterwards
        std::vector<int> appended;   // states of the pieces appended
        int pieceStart, pieceEnd;
    };
    // With 20 columns a segment, 0..23 covers 480 of 500 columns, or 96 %, and the line itself
    // turns double. Shorter stretches leave its kind at 0 and add a piece: segments 10..12 give
    // columns 200..259, segments 22..24 give 440..499. The piece in the middle is appended with
    // state -1, the one reaching the line's end with state 0.
    const Case cases[] = {
        {"double over 96 %: whole line", 0, 23, 2, {}, 0, 0},
        {"60 columns double in the middle: a removed piece", 10, 12, 0, {-1}, 200, 259},
        {"60 columns double at the end: a live piece", 22, 24, 0, {0}, 440, 499},
        {"no double segment", -1, -1, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<YOKO_SENBUN> segs;
        for (int k = 0; k < 25; ++k) {
            // For the case without double segments both bounds are -1, which no k from 0 up can
            // satisfy.
            const bool dbl = k >= c.firstDouble && k <= c.lastDouble;
            segs.push_back(yseg(20 * k, 20 * k + 19, 10, dbl ? 15 : 12, 0, dbl ? 2 : 0));
        }
        std::vector<YOKO_LINE> lines(kHyouMaxLines);
        lines[0] = yline(0, 499, 10, 15);
        // No segment refers to this second line. It takes index 1, so that appended pieces must
        // start at index 2.
        lines[1] = yline(0, 499, 40, 42);
        int count = 2;
        EXPECT_EQ(YokoLineNjsnChck(int(segs.size()), segs.data(), &count, lines.data(), nullptr, 0), 0);
        EXPECT_EQ(lines[0].kind, c.kind) << c.what;
        // The mark is set whenever some stretch is double, even where the line's kind stays 0, so
        // the two fields must not be read as one.
        EXPECT_EQ(lines[0].double_mark, c.firstDouble >= 0 ? 2 : 0) << c.what;
        ASSERT_EQ(count, 2 + int(c.appended.size())) << c.what;
        for (size_t k = 0; k < c.appended.size(); ++k) {
            const YOKO_LINE& p = lines[2 + k];
            EXPECT_EQ(p.state, c.appended[k]) << c.what;
            EXPECT_EQ(p.kind, 2) << c.what;
            EXPECT_EQ(p.order, int(2 + k)) << c.what;
            EXPECT_EQ(p.xmin, c.pieceStart) << c.what;
            EXPECT_EQ(p.xmax, c.pieceEnd) << c.what;
            // The piece's height is the middle of the double rows, (10 + 15) / 2 = 12 in whole
            // numbers.
            EXPECT_EQ(p.y_left, 12) << c.what;
        }
    }
    // A full line table takes no piece and nothing is written past it.
    std::vector<YOKO_SENBUN> segs;
    // Segments 22..24 are double, the stretch that added a piece above. Here the count starts at
    // the table's limit, and the extra record holding 77 shows whether anything is written behind
    // it.
    for (int k = 0; k < 25; ++k)
        segs.push_back(yseg(20 * k, 20 * k + 19, 10, k >= 22 ? 15 : 12, 0, k >= 22 ? 2 : 0));
    std::vector<YOKO_LINE> lines(kHyouMaxLines + 1);
    lines[0] = yline(0, 499, 10, 15);
    lines[kHyouMaxLines].order = 77;
    int count = kHyouMaxLines;
    YokoLineNjsnChck(int(segs.size()), segs.data(), &count, lines.data(), nullptr, 0);
    EXPECT_EQ(count, kHyouMaxLines);
    EXPECT_EQ(lines[kHyouMaxLines].order, 77);
}

TEST(GlyphreadDoubleLines, VerticalStretchesUseRows) {
    std::vector<TATE_SENBUN> segs;
    for (int k = 0; k < 25; ++k) {
        TATE_SENBUN s{};
        const bool dbl = k >= 10 && k <= 12;
        // Rows and columns change places against the horizontal test: segments 10..12 now span
        // rows 200..259, and the double ones are 6 columns wide.
        s.sy = 20 * k, s.ey = 20 * k + 19, s.sx = 10, s.ex = dbl ? 15 : 12;
        s.line_no = 0;
        s.kind = dbl ? 2 : 0;
        segs.push_back(s);
    }
    std::vector<TATE_LINE> lines(4);
    lines[0].xmin = 10, lines[0].xmax = 15, lines[0].ymin = 0, lines[0].ymax = 499;
    int count = 1;
    TateLineNjsnChck(int(segs.size()), segs.data(), &count, lines.data(), nullptr, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].kind, 0);
    EXPECT_EQ(lines[1].state, -1);
    EXPECT_EQ(lines[1].y_top, 200);
    EXPECT_EQ(lines[1].y_bottom, 259);
    // Middle of columns 10..15, rounded down, as for the height of a horizontal piece.
    EXPECT_EQ(lines[1].x_top, 12);
}

TEST(GlyphreadDoubleLines, DoubleLineEndsMoveToTheFrameBorder) {
    BitPage page(400, 200);
    page.install(1);
    // Frame outer 100..300 x 50..150, inner 104..296 x 54..146; lines on its top border rows 50..53.
    const std::vector<WAKU> frames = {frame(100, 300, 50, 150, 4)};
    struct Case {
        const char* what;
        int xmin, xmax, kind;
        int outMin, outMax, outKind;
    };
    // The a of the last case is the 30 passed to the call. Ends at 112 and 288 are 8 columns
    // inside the inner edges 104 and 296 and move to the outer edges, even on a blank page. Ends
    // 56 columns inside stay. A line of columns 200..210 is shorter than 30 and loses its double
    // kind.
    const Case cases[] = {
        {"ends 8 columns inside the inner edges", 112, 288, 2, 100, 300, 2},
        {"ends far inside: kept", 160, 240, 2, 160, 240, 2},
        {"not double: kept", 112, 288, 0, 112, 288, 0},
        {"shorter than a afterwards", 200, 210, 2, 200, 210, 0},
    };
    for (const Case& c : cases) {
        YOKO_LINE l = yline(c.xmin, c.xmax, 50, 53);
        l.kind = c.kind;
        NijyuusenTantenExt(1, &l, 1, frames.data(), 30, page.bits(), page.width);
        EXPECT_EQ(l.xmin, c.outMin) << c.what;
        EXPECT_EQ(l.xmax, c.outMax) << c.what;
        EXPECT_EQ(l.kind, c.outKind) << c.what;
    }
    // Within a / 2 of the inner edge, the end moves only when the page there shows a double rule.
    YOKO_LINE l = yline(118, 250, 50, 53);
    l.kind = 2;
    NijyuusenTantenExt(1, &l, 1, frames.data(), 30, page.bits(), page.width);
    EXPECT_EQ(l.xmin, 118);
    // Two strokes one row high, with rows 51 and 52 blank between them, form the double rule that
    // the blank page lacked; the same line, unchanged by the first call, now reaches the outer
    // edge.
    page.fill(110, 50, 150, 50), page.fill(110, 53, 150, 53);
    NijyuusenTantenExt(1, &l, 1, frames.data(), 30, page.bits(), page.width);
    EXPECT_EQ(l.xmin, 100);
}

TEST(GlyphreadDoubleLines, DiagonalsInFrames) {
    struct Case {
        const char* what;
        int sx, ex, sy, ey; // the inner box
        int diagonal;       // 1 top-left to bottom-right, 2 bottom-left to top-right, 0 none
        bool stamp;
        int naname;
    };
    // The tall box is 40 columns by 1320 rows, hence 1:33, and its drawn diagonal must go
    // unreported. The second case is 200 by 120, so diagonals are also expected in boxes that are
    // not square.
    const Case cases[] = {
        {"bottom-left to top-right", 100, 299, 100, 299, 2, false, 2},
        {"top-left to bottom-right", 100, 299, 100, 219, 1, false, 1},
        {"no diagonal", 100, 299, 100, 299, 0, false, 0},
        {"a dense stamp with the diagonal", 100, 299, 100, 299, 2, true, 0},
        {"aspect 1:33 is not tested", 100, 139, 40, 1359, 1, false, 0},
    };
    for (const Case& c : cases) {
        BitPage page(420, 1400);
        page.install(1);
        if (c.diagonal == 2) page.line(c.sx, c.ey, c.ex, c.sy, 3);
        if (c.diagonal == 1) page.line(c.sx, c.sy, c.ex, c.ey, 3);
        // The stamp fills 96 x 96 pixels in the top-left corner. Its nearest corner has x + y =
        // 390 while the diagonal runs along x + y = 399, so the two stay apart.
        if (c.stamp) page.fill(c.sx, c.sy, c.sx + 95, c.sy + 95);
        WAKU f{};
        f.sx = c.sx, f.ex = c.ex, f.sy = c.sy, f.ey = c.ey;
        f.x1 = c.sx - 3, f.x2 = c.ex + 3, f.y1 = c.sy - 3, f.y2 = c.ey + 3;
        // A start value that is no valid answer: cases expecting 0 pass only if the check writes
        // the field, even for a frame it does not test.
        f.naname = 7;
        NanameSenChck(page.bits(), &f, 1, nullptr);
        EXPECT_EQ(f.naname, c.naname) << c.what;
        if (c.stamp) {
            // Calling the diagonal search directly separates two causes: it finds the line, so the
            // 0 in the frame comes from the stamp and not from a missed diagonal.
            EXPECT_EQ(Naname_LfBl2RtUp(page.bits(), c.sx, c.ey, c.ex, c.sy, 200, 200, 25), 1)
                << "the diagonal itself is found";
        }
    }
}

TEST(GlyphreadDoubleLines, RoundedCornersPullTheDiagonalEndsIn) {
    // The diagonal runs between points 40 pixels in from the bottom-left and top-right corners, as it
    // does in a frame whose corners there are rounded: found only with the corner flags.
    BitPage page(420, 420);
    page.install(1);
    // The inner corners are (100, 299) and (299, 100). Moving 40 columns inward along the bottom
    // and top edges gives (140, 299) and (259, 100), which matches the rsize of 40 below.
    page.line(140, 299, 259, 100, 3);
    WAKU f{};
    f.sx = 100, f.ex = 299, f.sy = 100, f.ey = 299;
    SEL_COMMON common{};
    common.rsize = 40;
    NanameSenChck(page.bits(), &f, 1, &common);
    EXPECT_EQ(f.naname, 0);
    // Page and radius stay the same between the two calls, so the flags account for the change
    // from 0 to 2.
    f.corner_flags = 0x10 | 0x40;
    NanameSenChck(page.bits(), &f, 1, &common);
    EXPECT_EQ(f.naname, 2);
}

TEST(GlyphreadDoubleLines, CrossedFramesBecomeDiagonalLineRecords) {
    std::vector<WAKU> frames = {frame(10, 110, 20, 80, 4), frame(110, 210, 20, 80, 4),
                                frame(210, 310, 20, 80, 4)};
    // The middle frame keeps naname 0 and must yield no record: three frames take the count from 5
    // to 7, and the third frame's record follows directly at index 6.
    frames[0].naname = 1;
    frames[2].naname = 2;
    std::vector<YOKO_LINE> lines(kHyouMaxLines + 1);
    int count = 5;
    NanameSenSet(frames.data(), 3, &count, lines.data());
    ASSERT_EQ(count, 7);
    // The new record sits at the old count, with order equal to its index. Its ends lie midway
    // between outer and inner edges: the right one is (110 + 106) / 2 = 108, the top (20 + 24) / 2
    // = 22.
    const YOKO_LINE& a = lines[5];
    EXPECT_EQ(a.kind, 3);
    EXPECT_EQ(a.order, 5);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.pair_state, 1);
    EXPECT_DOUBLE_EQ(a.thickness, 3.0);
    EXPECT_EQ(a.xmin, 12); // (10 + 14) / 2
    EXPECT_EQ(a.xmax, 108);
    EXPECT_EQ(a.ymin, 22);
    EXPECT_EQ(a.ymax, 78);
    EXPECT_EQ(a.y_left, 22) << "top-left to bottom-right";
    EXPECT_EQ(a.y_right, 78);
    // Extents are stored as minimum and maximum for either direction, so the slope can be told
    // from y_left and y_right alone.
    EXPECT_EQ(lines[6].y_left, 78) << "bottom-left to top-right";
    EXPECT_EQ(lines[6].y_right, 22);
    // A full table takes none.
    count = kHyouMaxLines;
    // The record just past the limit gets a marker kind, which must survive although two frames
    // are crossed.
    lines[kHyouMaxLines].kind = 9;
    NanameSenSet(frames.data(), 3, &count, lines.data());
    EXPECT_EQ(count, kHyouMaxLines);
    EXPECT_EQ(lines[kHyouMaxLines].kind, 9);
}

} // namespace
