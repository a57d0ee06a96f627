// Rounded corners: arcs at line ends, rounded frame corners, and outer frames cut at them.
#include "tables/sel/Corners.h"
#include "BitPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A quarter arc of the given radius and thickness in the quadrant (qx, qy) of its centre (cx, cy).
void arc(BitPage& page, int cx, int cy, int radius, int thickness, int qx, int qy) {
    for (int t = 0; t < thickness; ++t)
        for (int k = 0; k <= 180; ++k) {
            // The angle runs from 0 to 90 degrees in half-degree steps, from the point straight
            // above or below the centre to the point beside it. At radius 12 a step is about 0.1
            // pixel, so the arc has no gaps. Thickness grows inwards.
            const double a = k * M_PI / 360.0, r = radius - t;
            page.set(cx + qx * int(std::lround(r * std::sin(a))),
                     cy + qy * int(std::lround(r * std::cos(a))));
        }
}

void useWorkingImage(const BitPage& page) {
    // The code under test reads the image size from these globals, so they must be set for each
    // new page before it is called.
    SIZEX = page.width;
    SIZEY = page.height;
}

TEST(GlyphreadCorners, AnArcAtALineEndExtendsTheLine) {
    struct Case {
        int radius;
        bool corner;
    };
    // An arc of radius 8 is taken as a rounded corner; one of radius 4 is too small and must leave
    // the line as it was.
    for (const Case c : {Case{8, true}, Case{4, false}}) {
        BitPage page(240, 160);
        useWorkingImage(page);
        // A rule on rows 50..51 from column 60, bending down at its left end into a vertical rule.
        page.fill(60, 50, 200, 51);
        // For radius 8 the centre is (60, 58), so the arc runs from the rule's start at (60, 50)
        // to (52, 58), where the vertical rule on columns 52 and 53 begins.
        arc(page, 60, 50 + c.radius, c.radius, 2, -1, -1);
        page.fill(60 - c.radius, 50 + c.radius, 61 - c.radius, 140);
        // The line's traced left end: where its top row stops being black.
        int end = 200;
        // The flat top of the arc lies on the same row and counts as part of the line, so for
        // radius 8 the end is column 57 and not 60.
        while (page.at(end - 1, 50))
            --end;
        YOKO_LINE l{};
        l.xmin = l.x_left = end, l.xmax = l.x_right = 200, l.ymin = l.y_left = l.y_right = 50, l.ymax = 51;
        l.mean_thickness = 2;
        SEL_COMMON common{};
        // SetCmn prepares the corner lists with room for 100 entries and is paired with FreeCmn.
        ASSERT_EQ(SetCmn(&common, 100, 0), 0);
        const LB32 area{1, 0, 0, 239, 159, 0, 0};
        ASSERT_EQ(RChckYokoLine(&common, nullptr, nullptr, 0, nullptr, nullptr, &area, nullptr, 1, &l,
                                page.bits(), page.rowBytes, 0),
                  0);
        EXPECT_EQ(l.corner, c.corner ? 1 : 0) << c.radius;
        EXPECT_EQ(common.ycorner_count, c.corner ? 1 : 0) << c.radius;
        EXPECT_EQ(common.rfound, c.corner ? 1 : 0) << c.radius;
        if (c.corner) {
            // At the vertical rule, which the trace may cross by up to two columns.
            EXPECT_LE(l.xmin, 61 - c.radius);
            // For radius 8 the new left end has to lie in columns 50 to 53.
            EXPECT_GE(l.xmin, 58 - c.radius);
            EXPECT_EQ(l.x_left, l.xmin);
        } else {
            EXPECT_EQ(l.xmin, end);
        }
        FreeCmn(&common);
    }
}

TEST(GlyphreadCorners, SearchSquaresShrinkAtTheAreaEdge) {
    const LB32 area{1, 0, 0, 300, 300, 0, 0};
    YOKO_LINE l{};
    l.xmin = 20, l.xmax = 200, l.ymin = 100, l.ymax = 102;
    int s = 0;
    // The side is limited by the room between the line's end and the area's edge, both counted:
    // columns 0 to 20 make 21. To the right there are 101 columns and below 199 rows, so the side
    // is 50. With the line's lower edge at 280, rows 280 to 300 make 21 again.
    RTskAreaYoko(&l, 0, &s, -1, 1, &area);
    EXPECT_EQ(s, 21);
    RTskAreaYoko(&l, 0, &s, 1, 1, &area);
    EXPECT_EQ(s, 50);
    l.ymax = 280;
    RTskAreaYoko(&l, 0, &s, 1, 1, &area);
    EXPECT_EQ(s, 21);
}

TEST(GlyphreadCorners, ArcTracingBridgesOneWhitePixel) {
    for (const int gapPixels : {0, 1, 2}) {
        BitPage page(100, 100);
        useWorkingImage(page);
        // The pixels run diagonally down and left from (50, 20) to (31, 39), with the gap starting
        // at the eleventh. Reaching column 31 therefore means that the trace got across; two white
        // pixels in a row must stop it.
        for (int k = 0; k < 20; ++k)
            if (k < 10 || k >= 10 + gapPixels) page.set(50 - k, 20 + k);
        int x = 0, y = 0;
        YokoTansakuBsProc(page.bits(), page.rowBytes, 50, 20, 20, 0, 99, -1, 1, &x, &y, 1);
        EXPECT_EQ(x <= 31, gapPixels <= 1) << gapPixels << " white pixels, stopped at " << x;
    }
}

TEST(GlyphreadCorners, VerticalStubsAndTheStubLimit) {
    SEL_COMMON common{};
    ASSERT_EQ(SetCmn(&common, 100, 0), 0);
    TATE_LINE v{};
    v.xmin = 10, v.xmax = 12, v.ymin = v.y_top = 20, v.ymax = v.y_bottom = 80;
    // The line is lengthened to row 88, and the stub that joins it is stored as left, top, right,
    // bottom: columns 4 to 10, rows 85 to 88.
    EXPECT_EQ(RChckTateLine_extnd(&common, nullptr, &v, 10, 4, 88, -1, 1), 0);
    EXPECT_EQ(v.ymax, 88);
    EXPECT_EQ(v.y_bottom, 88);
    const int32_t* stub = common.tcorner[0];
    EXPECT_EQ((std::vector<int>{stub[0], stub[1], stub[2], stub[3]}), (std::vector<int>{4, 85, 10, 88}));
    // Setting the count to the capacity makes the list look full. The call then returns 30 and
    // leaves the count at 100, so nothing is stored past the end.
    common.tcorner_count = common.corner_cap;
    EXPECT_EQ(RChckTateLine_extnd(&common, nullptr, &v, 10, 4, 12, -1, -1), 30);
    EXPECT_EQ(v.ymin, 12) << "extended all the same";
    EXPECT_EQ(common.tcorner_count, 100);
    FreeCmn(&common);
}

TEST(GlyphreadCorners, RoundedFrameCorners) {
    // A frame 100 x 80 with lines 3 px thick; its top-left corner rounded with radius 12 or square.
    auto draw = [](bool rounded) {
        BitPage page(200, 160);
        const int x1 = 20, y1 = 20, x2 = 120, y2 = 100, r = 12;
        // The rounded variant leaves the first 12 pixels of the top and left rules blank, and the
        // arc around (32, 32) fills that place with the same thickness of 3.
        page.fill(x1 + (rounded ? r : 0), y1, x2, y1 + 2);
        page.fill(x1, y1 + (rounded ? r : 0), x1 + 2, y2);
        page.fill(x1, y2 - 2, x2, y2), page.fill(x2 - 2, y1, x2, y2);
        if (rounded) arc(page, x1 + r, y1 + r, r, 3, -1, -1);
        return page;
    };
    WAKU f{};
    // The inner bounds lie 3 pixels inside the outer ones, which is the thickness of the lines.
    f.x1 = 20, f.x2 = 120, f.y1 = 20, f.y2 = 100, f.sx = 23, f.ex = 117, f.sy = 23, f.ey = 97;
    struct Case {
        const char* what;
        bool rounded;
        int M;
        WAKU frame;
        int expected;
    };
    WAKU lopsided = f;
    lopsided.sy = 21; // vertical gap 1, horizontal gap 3... and then 7
    // The inner bounds now lie 27 - 20 = 7 columns but just 21 - 20 = 1 row inside the outer ones.
    // Such uneven gaps rule the corner out even though it is drawn rounded.
    lopsided.sx = 27;
    const Case cases[] = {
        {"rounded", true, 15, f, 1},
        {"square", false, 15, f, 0},
        {"corner size 1", true, 1, f, 0},
        {"gaps 7 : 1", true, 15, lopsided, 0},
    };
    for (const Case& c : cases) {
        BitPage page = draw(c.rounded);
        useWorkingImage(page);
        SEL_COMMON common{};
        common.rsize = c.M;
        common.rfound = 0;
        EXPECT_EQ(CornerMitsudoChk(&common, &c.frame, -1, 1, page.bits(), page.rowBytes), c.expected)
            << c.what;
        // Only an accepted corner is counted, so rejected ones do not enter the average radius.
        EXPECT_EQ(common.rsum_count, c.expected) << c.what;
    }
}

TEST(GlyphreadCorners, TwoRoundedOuterCornersMakeTheOtherTwoRounded) {
    // A 2 x 2 table 20..220 x 20..180 with rules 3 px thick at columns 20, 120, 218 and rows 20, 100,
    // 178; its top-left and bottom-right corners are rounded with radius 12.
    BitPage page(260, 220);
    useWorkingImage(page);
    const int r = 12;
    // The rules stop 12 pixels short at the two rounded corners: the top one starts at column 32
    // and the bottom one ends at column 208. The top-right and bottom-left corners are drawn
    // square.
    page.fill(20 + r, 20, 220, 22), page.fill(20, 100, 220, 102), page.fill(20, 178, 220 - r, 180);
    page.fill(20, 20 + r, 22, 180), page.fill(120, 20, 122, 180), page.fill(218, 20, 220, 180 - r);
    arc(page, 20 + r, 20 + r, r, 3, -1, -1);
    arc(page, 220 - r, 180 - r, r, 3, 1, 1);
    std::vector<YOKO_LINE> yoko(3);
    std::vector<TATE_LINE> tate(3);
    const int ys[3] = {20, 100, 178}, xs[3] = {20, 120, 218};
    for (int i = 0; i < 3; ++i) {
        // The horizontal lines reach one pixel past the table on both sides, as the vertical ones
        // do above and below.
        yoko[i].xmin = 19, yoko[i].xmax = 221, yoko[i].ymin = ys[i], yoko[i].ymax = ys[i] + 2,
        yoko[i].order = i;
        tate[i].xmin = xs[i], tate[i].xmax = xs[i] + 2, tate[i].ymin = 19, tate[i].ymax = 181,
        tate[i].order = i;
    }
    std::vector<WAKU> frames;
    // Frames are stored row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Each
    // names its border lines by their index in the two line lists.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            WAKU f{};
            f.x1 = xs[col], f.x2 = xs[col + 1] + 2, f.y1 = ys[row], f.y2 = ys[row + 1] + 2;
            f.sx = f.x1 + 3, f.ex = f.x2 - 3, f.sy = f.y1 + 3, f.ey = f.y2 - 3;
            f.top_line = row, f.bottom_line = row + 1, f.left_line = col, f.right_line = col + 1;
            frames.push_back(f);
        }
    SEL_COMMON common{};
    ASSERT_EQ(SetCmn(&common, 100, 0), 0);
    common.rfound = 0;
    RLineChk(page.bits(), page.rowBytes, &common, 3, yoko.data(), 3, tate.data(), frames.data(), 4);
    // The flags go clockwise from the highest bit: 0x80 top left, 0x40 top right, 0x20 bottom
    // right, 0x10 bottom left.
    EXPECT_EQ(frames[0].corner_flags, 0x80);
    EXPECT_EQ(frames[3].corner_flags, 0x20);
    EXPECT_EQ(frames[1].corner_flags, 0x40) << "the top-right outer corner follows";
    EXPECT_EQ(frames[2].corner_flags, 0x10) << "the bottom-left outer corner follows";
    EXPECT_EQ(frames[1].round_flags, 0x40);
    // The two corners that follow are marked without being measured, so the sum holds two radii
    // and the corner size is their mean.
    EXPECT_EQ(common.rsum_count, 2);
    EXPECT_EQ(common.rsize, common.rsum / 2) << "the corner size from the measured radii";
    FreeCmn(&common);
}

TEST(GlyphreadCorners, SideBySideTablesSharingALineAreCut) {
    // Vertical lines 0, 1, 2 at columns 10, 110, 210; horizontal lines 0, 1 at rows 10, 60. One outer
    // record covers both tables; the right table's top-left frame is rounded.
    std::vector<TATE_LINE> tate(3);
    std::vector<YOKO_LINE> yoko(2);
    for (int i = 0; i < 3; ++i)
        tate[i].xmin = 10 + 100 * i, tate[i].xmax = 12 + 100 * i, tate[i].ymin = 10, tate[i].ymax = 62,
        tate[i].order = i;
    for (int i = 0; i < 2; ++i)
        yoko[i].xmin = 10, yoko[i].xmax = 212, yoko[i].ymin = 10 + 50 * i, yoko[i].ymax = 12 + 50 * i,
        yoko[i].order = i;
    auto frame = [](int left, int right, uint8_t flags) {
        WAKU f{};
        f.top_line = 0, f.bottom_line = 1, f.left_line = left, f.right_line = right;
        f.corner_flags = flags;
        return f;
    };
    for (const bool full : {false, true}) {
        SEL_COMMON common{};
        ASSERT_EQ(SetCmn(&common, 100, 0), 0);
        common.band[0] = CORNER_WORK{0, 1, 0, 2, 10, 212, 10, 62, 0x20, 0};
        // A full list: the other records cover the left table only.
        for (int k = 1; k < kHyouMaxCorners; ++k)
            common.band[k] = CORNER_WORK{0, 1, 0, 1, 10, 112, 10, 62, 0, 0};
        common.band_count = full ? kHyouMaxCorners : 1;
        std::vector<WAKU> frames = {frame(0, 1, 0x80), frame(1, 2, 0x80)};
        R_MakeCornerInf(3, tate.data(), 2, yoko.data(), 2, frames.data(), &common);
        const CORNER_WORK& left = common.band[0];
        // Both tables keep the shared line: the left record ends at its right edge, column 112,
        // and the right one starts at its left edge, column 110.
        EXPECT_EQ(left.right_line, 1);
        EXPECT_EQ(left.x_right, 112);
        // The flag that led to the cut is cleared on the frame, also when the list has no room for
        // a second record.
        EXPECT_EQ(frames[1].corner_flags, 0);
        if (full) {
            EXPECT_EQ(common.band_count, kHyouMaxCorners) << "cut, but no record added";
        } else {
            ASSERT_EQ(common.band_count, 2);
            EXPECT_EQ(left.flags, 0x80) << "the table's own top-left corner";
            const CORNER_WORK& right = common.band[1];
            EXPECT_EQ(right.left_line, 1);
            EXPECT_EQ(right.right_line, 2);
            EXPECT_EQ(right.x_left, 110);
            EXPECT_EQ(right.x_right, 212);
            EXPECT_EQ(right.flags, 0x80 | 0x20) << "rounded top left, and the old bottom-right flag";
        }
        FreeCmn(&common);
    }
}

} // namespace
