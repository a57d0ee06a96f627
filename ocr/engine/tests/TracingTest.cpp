// Tracing of ruled lines through the working image.
#include "tables/sel/Tracing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One bit per pixel, set for black, with the leftmost pixel in the highest bit and rows rounded up
// to whole bytes: 220 pixels take 28. Coordinates are not checked, so callers have to stay inside
// the image.
struct Bits {
    int width, height, rowBytes;
    std::vector<uint8_t> data;
    Bits(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    void set(int x, int y) { data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
};

// Sets the global image size and gap setting for one test scope. Declare it before calling the
// tracers and keep it alive while they run; its destructor returns the three globals to 0 so that
// they do not carry over into the next test.
struct Request {
    Request(int w, int h, int kasure) {
        SIZEX = w;
        SIZEY = h;
        KASURE_WAKU = kasure;
        read_param_nofile(0);
    }
    ~Request() { SIZEX = SIZEY = KASURE_WAKU = 0; }
};

TEST(GlyphreadTracing, GapsUpToTheLimitAreBridgedAndTheEndIsTheFirstWhiteColumn) {
    Request req(220, 40, 2);
    struct Case {
        int gap, wantX;
    };
    // The second piece starts after the gap. Gap 2 leaves columns 60 and 61 white and is bridged,
    // so the walk ends at 151, just past the last black column 150. Gap 3 is over the limit, and
    // the result falls back to 60, the first white column.
    for (const Case c : {Case{2, 151}, Case{3, 60}, Case{0, 151}}) {
        Bits image(220, 40);
        image.fill(10, 20, 59, 20);
        image.fill(60 + c.gap, 20, 150, 20);
        int x = -1, y = -1;
        S_yoko_tsk(15, 200, 20, 20, 20, &x, &y, +1, 2, image.data.data(), image.rowBytes);
        EXPECT_EQ(x, c.wantX) << "gap " << c.gap;
        EXPECT_EQ(y, 20) << "gap " << c.gap;
    }
    // Leftward the same: the column just left of the last black pixel.
    Bits image(220, 40);
    image.fill(40, 20, 150, 20);
    int x = -1, y = -1;
    S_yoko_tsk(100, 0, 20, 20, 20, &x, &y, -1, 2, image.data.data(), image.rowBytes);
    EXPECT_EQ(x, 39);
    // A start at or past the end column is the result.
    S_yoko_tsk(100, 100, 20, 20, 20, &x, &y, +1, 2, image.data.data(), image.rowBytes);
    EXPECT_EQ(x, 100);
}

TEST(GlyphreadTracing, AForkIsFollowedUpperBranchFirstAndTheLongerWalkWins) {
    Request req(220, 40, 2);
    struct Case {
        const char* what;
        int upperEnd, lowerEnd, wantRow;
    };
    // The stem ends at column 50 on row 20, and both branches begin at column 51, diagonally above
    // and below it. The branch lengths are swapped between the cases, so the winning row cannot
    // come from a fixed preference for one side.
    for (const Case c : {Case{"lower longer", 80, 120, 21}, Case{"upper longer", 120, 80, 19}}) {
        Bits image(220, 40);
        image.fill(10, 20, 50, 20);
        image.fill(51, 19, c.upperEnd, 19);
        image.fill(51, 21, c.lowerEnd, 21);
        int x = -1, y = -1;
        S_yoko_tsk(15, 200, 20, 15, 25, &x, &y, +1, 2, image.data.data(), image.rowBytes);
        EXPECT_EQ(y, c.wantRow) << c.what;
        // The longer branch ends at column 120, which puts its first white column at 121; one
        // column either way is accepted.
        EXPECT_GE(x, 120) << c.what;
        EXPECT_LE(x, 122) << c.what;
    }
}

TEST(GlyphreadTracing, SlantedLinesGiveTheirSlopeAsTheMeanDrift) {
    // Two-pixel rules at 1 degree, one rising and one falling to the right, traced from their middles.
    for (const double degrees : {1.0, -1.0}) {
        Request req(860, 120, 4);
        Bits image(860, 120);
        // The rule passes through row 60 at column 420. Over the 400 columns to each end it drifts
        // 400 * tan(1 degree), about 7 rows, and so stays well within rows 40..80.
        const double slope = std::tan(degrees * M_PI / 180.0);
        for (int x = 20; x <= 820; ++x) {
            const int y = 60 + int(std::lround((x - 420) * slope));
            image.fill(x, y, x, y + 1);
        }
        YOKO_LINE l{};
        // Both ends start at the same middle point, so the call has to extend the line to the left
        // and to the right.
        l.x_left = l.x_right = 420;
        l.y_left = l.y_right = 60;
        l.ymin = 40, l.ymax = 80;
        LB32 area{};
        area.xs = 0, area.ys = 0, area.xe = 859, area.ye = 119;
        int length = 0, drift = 0;
        S_yoko_tsk_no_lmt(1, &l, &length, &drift, image.data.data(), image.rowBytes, &area);
        EXPECT_NEAR(l.x_left, 20, 2) << degrees;
        EXPECT_NEAR(l.x_right, 820, 2) << degrees;
        EXPECT_EQ(l.xmin, l.x_left);
        EXPECT_EQ(l.xmax, l.x_right);
        ASSERT_GT(length, 0);
        // Rows grow downward: a line falling to the right has a negative drift.
        const double measured = -std::atan(double(drift) / length) * 180.0 / M_PI;
        // A tenth of a degree is about 1.4 rows over the 800 columns traced, little more than the
        // rounding of the drawn rows.
        EXPECT_NEAR(measured, degrees, 0.1) << degrees;
    }
}

TEST(GlyphreadTracing, VerticalLinesExtendAtMostFourWindowsWithinTheArea) {
    Request req(100, 300, 2);
    Bits image(100, 300);
    image.fill(50, 10, 51, 290);
    LB32 area{};
    area.xs = 0, area.ys = 20, area.xe = 99, area.ye = 280;
    TATE_LINE l{};
    l.xmin = 49, l.xmax = 52;
    l.x_top = l.x_bottom = 50;
    l.y_top = 100, l.y_bottom = 120;
    // The rule runs on to rows 10 and 290, so ink does not end the walk. Four windows of 10 rows
    // give 120 + 40 = 160 below and 100 - 40 = 60 above.
    S_tate_tsk_no_lmt(10, 1, &l, image.data.data(), image.rowBytes, &area); // at most 40 rows a side
    EXPECT_EQ(l.y_bottom, 160);
    EXPECT_EQ(l.ymax, 160);
    EXPECT_EQ(l.y_top, 60);
    EXPECT_EQ(l.ymin, 60);
    // Another 40 rows from here would reach 0 and 300, beyond the area's 20 and 280, so now the
    // area sets both ends.
    l.y_top = 40, l.y_bottom = 260;
    S_tate_tsk_no_lmt(10, 1, &l, image.data.data(), image.rowBytes, &area); // the area stops both
    EXPECT_EQ(l.y_bottom, 280);
    EXPECT_EQ(l.y_top, 20);
}

} // namespace

namespace {

TEST(GlyphreadTracing, StartPointsLieOnTheLineInTheMiddleOfTheBox) {
    Request req(200, 200, 2);
    Bits image(200, 200);
    image.fill(10, 50, 190, 52); // 3 rows thick
    int x = 0, y = 0, lo = 0, hi = 0;
    EXPECT_EQ(S_yoko_tsk_st(2, 10, 190, 40, 60, &x, &y, &lo, &hi, image.data.data(), image.rowBytes), 55);
    // The box is 180 columns from edge to edge; leaving out a sixth of that, 30, at the right
    // gives 160.
    EXPECT_EQ(x, 160); // the last column of the middle two thirds
    EXPECT_EQ(y, 51);  // last black row minus half the narrowest span
    // The limits lie 4 rows either side of the start row: 51 - 4 and 51 + 4.
    EXPECT_EQ(lo, 47);
    EXPECT_EQ(hi, 55);

    Bits column(200, 200);
    column.fill(100, 20, 102, 170);
    int left = 0, right = 0;
    S_tate_tsk_st(90, 110, 30, 150, &x, &y, &left, &right, column.data.data(), column.rowBytes);
    EXPECT_EQ(x, 101);
    // A third of the 120 rows from 30 to 150 is 40, hence 30 + 40 = 70. The rule is equally thick
    // throughout, so the first row looked at already has the narrowest span.
    EXPECT_EQ(y, 70); // the first row of the middle third with the narrowest span
    EXPECT_EQ(left, 97);
    EXPECT_EQ(right, 105);
}

TEST(GlyphreadTracing, VerticalSegmentsAreConfirmedWhenTheTraceCoversSeventyPercent) {
    Request req(200, 300, 2);
    LB32 area{};
    area.xs = 0, area.ys = 0, area.xe = 199, area.ye = 299;
    struct Case {
        int lineBottom, valid;
    };
    // Segment rows 100..150: 31 rows of line (60 %) do not confirm it, 41 do.
    for (const Case c : {Case{130, 0}, Case{140, 1}}) {
        Bits image(200, 300);
        image.fill(60, 100, 61, c.lineBottom);
        TATE_SENBUN s{};
        s.sx = 58, s.ex = 63, s.sy = 100, s.ey = 150;
        S_tate_tansaku(1, &s, image.data.data(), image.rowBytes, &area);
        EXPECT_EQ(s.valid, c.valid) << c.lineBottom;
        // The traced top is written back in both cases, whether or not the segment is confirmed.
        EXPECT_EQ(s.y_top, 100) << c.lineBottom;
    }
}

} // namespace

namespace {

TEST(GlyphreadTracing, UnevenLinesAreRemovedAndSkewedStraightOnesKept) {
    struct Case {
        const char* what;
        int (*rowAt)(int x); // top row of the stroke at column x
        int thickness;
        int tracedRight; // x_right of the line before the check
        int state;
    };
    // State 0 keeps the line and -1 removes it. The stepped stroke alternates between rows 60 and
    // 61, so it is level on the whole yet uneven. The last stroke is drawn in full, but its trace
    // covers just columns 20..320 of 20..619, 301 out of 600.
    const Case cases[] = {
        {"straight at 1 degree", [](int x) { return 60 + int(std::lround((x - 20) * std::tan(M_PI / 180))); },
         2, 619, 0},
        {"a step every 10 pixels", [](int x) { return 60 + ((x / 10) % 2); }, 1, 619, -1},
        {"traced over half its length", [](int) { return 60; }, 2, 320, -1},
    };
    for (const Case& c : cases) {
        Request req(700, 120, 2);
        Bits image(700, 120);
        for (int x = 20; x <= 619; ++x)
            image.fill(x, c.rowAt(x), x, c.rowAt(x) + c.thickness - 1);
        std::vector<YOKO_SENBUN> segs;
        // Cut the stroke into ten segments of 60 columns, the last being 560..619. Each box is 8
        // rows high around the stroke's row at mid-segment; at 1 degree the stroke drifts only
        // half a row from there to the segment's ends.
        for (int sx = 20; sx + 59 <= 619; sx += 60) {
            YOKO_SENBUN s{};
            s.sx = sx, s.ex = sx + 59;
            s.sy = c.rowAt(sx + 30) - 3, s.ey = c.rowAt(sx + 30) + 4;
            segs.push_back(s);
        }
        YOKO_LINE l{};
        l.xmin = l.x_left = 20;
        l.xmax = 619;
        l.x_right = c.tracedRight;
        LB32 area{};
        area.xe = 699, area.ye = 119;
        // The skew is passed as a negative tangent for a rule that falls to the right, the same
        // sign as the drift in the slope test above.
        SEL_outotsu_yoko_tansaku(1, int(segs.size()), segs.data(), image.data.data(), image.rowBytes, &l,
                                 -std::tan(M_PI / 180), &area, 1);
        EXPECT_EQ(l.state, c.state) << c.what;
    }
}

TEST(GlyphreadTracing, CountingTracerTakesBackTheUpperBranchAtAFork) {
    Request req(220, 40, 2);
    Bits image(220, 40);
    image.fill(10, 20, 50, 20);
    image.fill(51, 19, 70, 19); // short upper branch
    image.fill(51, 21, 120, 21);
    // The counters start at -1, so the zeros expected below must have been written by the call.
    int x = 0, y = 0, up = -1, down = -1, notches = -1;
    // The walk tries row 19 first and runs out at column 70, then returns to the fork and follows
    // row 21 to column 120. The counts have to describe the winning path alone.
    SEL_outotsu_yoko_tsk(15, 200, 20, 15, 25, &x, &y, +1, 2, image.data.data(), image.rowBytes, &up, &down,
                         &notches);
    EXPECT_EQ(y, 21);
    EXPECT_EQ(up, 0);   // the move onto the upper branch is taken back
    EXPECT_EQ(down, 1); // the step onto the lower one
    EXPECT_EQ(notches, 0);
}

} // namespace

namespace {

TEST(GlyphreadTracing, UnevenVerticalLinesAreRemovedAndSkewedOnesKept) {
    struct Case {
        const char* what;
        int (*columnAt)(int y);
        bool segments;
        int state;
    };
    // The last two cases trace the same stepped ink and differ only in having segments. Without
    // any, the line is kept, so unevenness alone does not remove it.
    const Case cases[] = {
        {"straight at 1 degree", [](int y) { return 60 + int(std::lround((y - 20) * std::tan(M_PI / 180))); },
         true, 0},
        {"a step every 10 pixels", [](int y) { return 60 + ((y / 10) % 2); }, true, -1},
        {"uneven but without segments", [](int y) { return 60 + ((y / 10) % 2); }, false, 0},
    };
    for (const Case& c : cases) {
        Request req(120, 700, 2);
        Bits image(120, 700);
        for (int y = 20; y <= 619; ++y)
            image.fill(c.columnAt(y), y, c.columnAt(y), y);
        std::vector<TATE_SENBUN> segs;
        // Testing c.segments in the loop condition leaves the list empty for the last case, and
        // the call then gets a count of 0.
        for (int sy = 20; sy + 59 <= 619 && c.segments; sy += 60) {
            TATE_SENBUN s{};
            s.sy = sy, s.ey = sy + 59;
            s.sx = c.columnAt(sy + 30) - 3, s.ex = c.columnAt(sy + 30) + 4;
            segs.push_back(s);
        }
        TATE_LINE l{};
        l.ymin = l.y_top = 20, l.ymax = l.y_bottom = 619;
        LB32 area{};
        area.xe = 119, area.ye = 699;
        // Here the tangent is positive for a rule that moves right on its way down, unlike the
        // horizontal call, which takes it negated.
        SEL_outotsu_tate_tansaku(1, int(segs.size()), segs.data(), image.data.data(), image.rowBytes, &l,
                                 std::tan(M_PI / 180), &area, 1);
        EXPECT_EQ(l.state, c.state) << c.what;
    }
}

} // namespace
