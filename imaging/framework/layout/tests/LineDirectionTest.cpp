// The line-level judgement from where the small components of a line sit.
#include "qv/layout/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Line {
    int width = 1200, height = 80, stride = 150;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(150) * 80, 0);
    int x = 10;
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int xx = x0; xx <= x1; ++xx)
                bits[size_t(y) * size_t(stride) + size_t(xx >> 3)] |= uint8_t(0x80 >> (xx & 7));
    }
    // The line runs over rows 10..50 (h 40, middle 30): a small box low has its centre below 36, high
    // above 24.
    void low() { add(42, 48); }
    void high() { add(12, 18); }
    void tall() { add(11, 49); }
    void add(int y0, int y1) {
        fill(x, y0, x + 5, y1);
        x += 10;
    }
    int32_t judge() {
        ABITMAP ab{};
        ab.data = bits.data();
        ab.width = width;
        ab.height = height;
        ab.rowbytes = stride;
        ab.depth = 1;
        ab.size = int64_t(stride) * height;
        KTJLINE line{};
        line.xmin = 0, line.ymin = 10, line.xmax = uint16_t(width - 1), line.ymax = 51;
        tagKTJBLOCK block{};
        block.items = &line;
        block.e_num = block.a_num = 1;
        return is_updown_EnJ(&ab, &block, 1);
    }
};

TEST(LineDirection, SmallComponentsTellUpFromDown) {
    {
        Line l; // as many low as high: undecided
        for (int i = 0; i < 40; ++i)
            l.low(), l.high();
        EXPECT_EQ(l.judge(), 0);
    }
    {
        Line l; // no small component at all: q = 100
        for (int i = 0; i < 5; ++i)
            l.tall();
        EXPECT_EQ(l.judge(), 0);
    }
    {
        Line l; // ten low and none high: upright or upside down, by where the first and last sit
        for (int i = 0; i < 10; ++i)
            l.low();
        const int32_t r = l.judge();
        EXPECT_TRUE(r == 1 || r == 2) << r;
        EXPECT_EQ(r, 1); // the first and the last box are low: S1 = S2
    }
    {
        Line l; // one low box is both first and last: S1 only
        l.low();
        EXPECT_EQ(l.judge(), 2);
    }
    {
        Line l; // more high than low
        for (int i = 0; i < 6; ++i)
            l.high();
        l.low();
        EXPECT_EQ(l.judge(), 3);
    }
    tagKTJBLOCK none{};
    ABITMAP ab{};
    EXPECT_EQ(is_updown_EnJ(&ab, &none, 1), 3);
}

TEST(LineDirection, StackedBoxesMergeWithinTheLimit) {
    std::vector<KTJBOX> boxes = {{0, 0, 10, 10, 20, 20}, {0, 0, 15, 30, 25, 40}, {0, 0, 40, 10, 50, 20}};
    EXPECT_EQ(reduce_box_y_with_max(boxes.data(), 3, 15000), 2);
    EXPECT_EQ(boxes[0].ymax, 40);
    EXPECT_EQ(boxes[0].xmax, 25);
    std::vector<KTJBOX> tight = {{0, 0, 10, 10, 20, 20}, {0, 0, 15, 30, 25, 40}};
    EXPECT_EQ(reduce_box_y_with_max(tight.data(), 2, 3000), 2);
    KTJRECT r{10, 20, 30, 40};
    pv_rect_rot90(&r, nullptr, nullptr, 100);
    EXPECT_EQ(r.xmin, 59);
    EXPECT_EQ(r.ymin, 10);
    EXPECT_EQ(r.xmax, 79);
    EXPECT_EQ(r.ymax, 30);
}

TEST(LineDirection, LowResolutionIsRefused) {
    std::vector<uint8_t> bits(100, 0);
    KTJBITMAP b{};
    b.width = 80, b.height = 10, b.bpl = 10, b.data = bits.data(), b.depth = 1;
    b.h_dpi = b.v_dpi = 140;
    const ARECT a{0, 0, 80, 10};
    EXPECT_EQ(jdge_linedir(&b, &a), -2);
}

} // namespace
