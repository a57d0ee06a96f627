// The inside of a frame when characters touch its lines.
#include "tables/sel/Touching.h"
#include "BitPage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A frame 20..120 x 20..100 with rules 3 px thick; each line has one segment whose band across the
// line is given (a stroke merged into the band widens it).
struct Cell {
    BitPage image{160, 140};
    std::vector<YOKO_LINE> yoko = std::vector<YOKO_LINE>(2);
    std::vector<TATE_LINE> tate = std::vector<TATE_LINE>(2);
    std::vector<YOKO_SENBUN> ysegs = std::vector<YOKO_SENBUN>(2);
    std::vector<TATE_SENBUN> tsegs = std::vector<TATE_SENBUN>(2);
    WAKU frame{};

    Cell() {
        SIZEX = image.width;
        SIZEY = image.height;
        LRATE = 0.7;
        image.fill(20, 20, 120, 22), image.fill(20, 98, 120, 100);
        image.fill(20, 20, 22, 100), image.fill(118, 20, 120, 100);
        for (int i = 0; i < 2; ++i) {
            const int y = i == 0 ? 20 : 98, x = i == 0 ? 20 : 118;
            yoko[i].xmin = 20, yoko[i].xmax = 120, yoko[i].ymin = y, yoko[i].ymax = y + 2;
            tate[i].xmin = x, tate[i].xmax = x + 2, tate[i].ymin = 20, tate[i].ymax = 100;
            ysegs[i].x_left = 20, ysegs[i].x_right = 120, ysegs[i].sy = y, ysegs[i].ey = y + 2,
            ysegs[i].line_no = i;
            tsegs[i].y_top = 20, tsegs[i].y_bottom = 100, tsegs[i].sx = x, tsegs[i].ex = x + 2,
            tsegs[i].line_no = i;
        }
        frame.x1 = 20, frame.x2 = 120, frame.y1 = 20, frame.y2 = 100;
        frame.top_line = 0, frame.bottom_line = 1, frame.left_line = 0, frame.right_line = 1;
    }
    void run() {
        S_tch_moji_line(nullptr, &frame, 0, 2, ysegs.data(), yoko.data(), 0.0, 2, tsegs.data(), tate.data(),
                        image.bits(), image.rowBytes);
    }
    std::array<int, 4> inner() const { return {frame.sx, frame.sy, frame.ex, frame.ey}; }
    std::array<int, 4> touches() const {
        return {frame.touch[0], frame.touch[1], frame.touch[2], frame.touch[3]};
    }
};

TEST(GlyphreadTouching, StrokesTouchingALineAreToldApartFromIt) {
    Cell plain;
    plain.run();
    EXPECT_EQ(plain.inner(), (std::array<int, 4>{23, 23, 117, 97}));
    EXPECT_EQ(plain.touches(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(plain.frame.inner_is_outer, 0);

    // A stroke from below touches the top rule; the line search merged it into the rule's band.
    Cell top;
    top.image.fill(50, 23, 53, 35);
    top.ysegs[0].ey = 28;
    top.run();
    EXPECT_EQ(top.frame.sy, 23) << "just below the rule, not below the stroke";
    EXPECT_EQ(top.touches(), (std::array<int, 4>{0, 0, 1, 0})) << "the top side only";

    // A stroke touching the bottom rule in the middle of the cell.
    Cell bottom;
    bottom.image.fill(70, 85, 73, 97);
    bottom.ysegs[1].sy = 90;
    bottom.run();
    EXPECT_EQ(bottom.frame.ey, 97);
    EXPECT_EQ(bottom.touches(), (std::array<int, 4>{0, 0, 0, 1}));
}

TEST(GlyphreadTouching, DottedAndDoubleLinesHaveNoScan) {
    for (const int kind : {1, 2}) {
        Cell c;
        // The top rule's band as its segments give it: dots on rows 20..23.
        c.yoko[0].kind = kind;
        c.ysegs[0].ey = 23;
        c.run();
        EXPECT_EQ(c.frame.sy, 24) << "kind " << kind << ": one row below the lowest dot row";
    }
}

TEST(GlyphreadTouching, AnInvertedInsideIsPutInOrderAndFlagged) {
    Cell c;
    // Dotted rules on rows 20..22 and 23..25 directly below: the inner edges cross.
    c.image = BitPage(160, 140);
    c.image.fill(20, 20, 120, 22), c.image.fill(20, 23, 120, 25);
    c.yoko[0].kind = c.yoko[1].kind = 1;
    c.yoko[1].ymin = 23, c.yoko[1].ymax = 25;
    c.ysegs[1].sy = 23, c.ysegs[1].ey = 25;
    c.frame.y2 = 25;
    c.run();
    EXPECT_EQ(c.frame.inner_is_outer, 1);
    EXPECT_LE(c.frame.sy, c.frame.ey);
    EXPECT_GE(c.frame.sy, c.frame.y1);
    EXPECT_LE(c.frame.ey, c.frame.y2);
}

} // namespace
