/*
 * Checks projections, pixel counts, bounding boxes, run counts and drawn profiles on 1-bit
 * bitmaps, and colour counts, averages, mosaic and area swaps on 24-bit ones. The tests build
 * their own bitmaps and share no state. Rectangles and ranges include both end coordinates.
 * Expected values come from OpenCV for random pixels and from hand-worked patterns elsewhere.
 */
#include "qv/bitmap/ABitmap.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

using bmtest::fromText;
using bmtest::pack;

TEST(BitmapLabelMeasure, ProfilesAgainstOpenCv) {
    // A width of 77 ends 5 bits into the tenth byte, and the area's columns 3..70 begin and end
    // inside bytes, so partial bytes occur at both sides.
    cv::Mat m(45, 77, CV_8U);
    // The upper bound is exclusive, so pixels are 0 or 1 and a sum equals a count of set pixels.
    cv::randu(m, 0, 2);
    CABitmap b = pack(m);
    const ARECT2 area{3, 5, 70, 40};
    // No count can reach 777, so an entry that still holds it was not written. Results are indexed
    // by bitmap coordinates, not from the area's corner.
    std::vector<uint16_t> cols(77, 777), rows(45, 777);
    ASSERT_EQ(b.proj(cols.data(), rows.data(), area), 0);
    cv::Mat roi = m(cv::Rect(3, 5, 68, 36));
    cv::Mat colSum, rowSum;
    cv::reduce(roi, colSum, 0, cv::REDUCE_SUM, CV_32S);
    cv::reduce(roi, rowSum, 1, cv::REDUCE_SUM, CV_32S);
    for (int x = 0; x < 77; ++x)
        EXPECT_EQ(cols[x], (x >= 3 && x <= 70) ? colSum.at<int>(0, x - 3) : 777) << x;
    for (int y = 0; y < 45; ++y)
        EXPECT_EQ(rows[y], (y >= 5 && y <= 40) ? rowSum.at<int>(y - 5, 0) : 777) << y;
    EXPECT_EQ(b.CountBit(area), static_cast<unsigned long>(cv::countNonZero(roi)));
    EXPECT_EQ(b.proj_x(cols.data(), ARECT2{80, 0, 90, 3}), -1);

    ABITMAP rec;
    b.getABITMAP(rec);
    std::vector<uint16_t> all(45);
    ASSERT_EQ(hist_yoko(&rec, all.data()), 0);
    cv::reduce(m, rowSum, 1, cv::REDUCE_SUM, CV_32S);
    EXPECT_EQ(all[44], rowSum.at<int>(44, 0));
}

TEST(BitmapLabelMeasure, CountsWithinOneByte) {
    CABitmap b = fromText({"################"});
    std::vector<uint16_t> rows(1);
    ASSERT_EQ(b.proj_y(rows.data(), ARECT2{4, 0, 11, 0}), 0);
    EXPECT_EQ(rows[0], 8);
    // Columns 2..5 lie in one byte, so bits must be masked off at both ends of that byte.
    EXPECT_EQ(b.CountBit(ARECT2{2, 0, 5, 0}), 4u);
    EXPECT_EQ(b.CountBit(ARECT2{20, 0, 25, 0}), 0u);
}

TEST(BitmapLabelMeasure, BoundingBoxAndCrossings) {
    CABitmap b;
    ASSERT_EQ(b.alloc(40, 20, 1, 0), 0);
    b.pset(13, 7, 1UL);
    ARECT2 box;
    EXPECT_EQ(b.gaisetu(box), 1);
    EXPECT_EQ((std::array{box.x1, box.y1, box.x2, box.y2}), (std::array{13, 7, 13, 7}));
    b.pset(2, 15, 1UL);
    b.pset(30, 3, 1UL);
    EXPECT_EQ(b.gaisetu(box, ARECT2{3, 0, 29, 19}), 1); // the pixels at 2 and 30 lie outside
    EXPECT_EQ((std::array{box.x1, box.y1, box.x2, box.y2}), (std::array{13, 7, 13, 7}));
    // With no pixel found the result is 0 and the box takes the x range of the searched area.
    EXPECT_EQ(b.gaisetu(box, ARECT2{14, 0, 29, 19}), 0);
    EXPECT_EQ((std::array{box.x1, box.x2}), (std::array{14, 29}));
    EXPECT_EQ(b.gaisetu(box, ARECT2{50, 0, 60, 5}), -1);

    CABitmap r = fromText({"0110011.1100"});
    // Only '1' sets a pixel, which gives runs at 1..2, 5..6 and 8..9.
    for (int x = 0; x < 12; ++x)
        r.pset(x, 0, static_cast<unsigned long>("0110011.1100"[x] == '1'));
    EXPECT_EQ(r.cross_x(0, 6, 0), 2);
    EXPECT_EQ(r.cross_x(8, 11, 0), 1);
    EXPECT_EQ(r.cross_x(5, 4, 0), 0);
    EXPECT_EQ(r.cross_x(-5, 40, 0), 3); // clipped to the row
    EXPECT_EQ(r.cross_x(12, 40, 0), -1);
    EXPECT_EQ(r.cross_x(0, 5, 1), -1);
    // cross_y takes the row range first and the column last.
    EXPECT_EQ(r.cross_y(0, 0, 1), 1);
    EXPECT_EQ(r.cross_y(-3, 3, 1), 1);
    EXPECT_EQ(r.cross_y(1, 3, 1), -1);
    const CABitmap c = fromText({"#", ".", "#", "#", ".", "#"});
    EXPECT_EQ(c.cross_y(0, 5, 0), 3);
    EXPECT_EQ(c.cross_y(1, 3, 0), 1);
    // Starting inside the run 2..3 still counts it, and row 5 adds the second.
    EXPECT_EQ(c.cross_y(3, 99, 0), 2); // clipped to the column
    EXPECT_EQ(c.cross_y(4, 1, 0), 0);
}

TEST(BitmapLabelMeasure, ProfilePictureStaysInsideItsArea) {
    CABitmap b = fromText({"#.#.#...", "........", "###....."});
    ASSERT_EQ(abmp_hist(b, ARECT2{0, 0, 3, 2}, 1), 0);
    EXPECT_EQ(b.CountBit(ARECT2{0, 0, 1, 0}), 2u); // row 0 counted 2 in columns 0..3
    EXPECT_TRUE(b.getBit(4, 0));                   // outside the area, untouched
    EXPECT_EQ(b.CountBit(ARECT2{0, 2, 7, 2}), 3u);
    EXPECT_EQ(abmp_hist(b, ARECT2{8, 0, 12, 2}, 0), -1);
    CABitmap d = fromText({"#.......", "#.......", "........"});
    ASSERT_EQ(abmp_hist(d, ARECT2{-4, -4, 0, 20}, 0), 0); // clipped to column 0, rows 0..2
    // Column 0 held two pixels, so its bar fills the two bottom rows and the top one is cleared.
    EXPECT_TRUE(d.getBit(0, 2) && d.getBit(0, 1) && !d.getBit(0, 0));
    CABitmap c = fromText({"#.", "#.", ".#"});
    ASSERT_EQ(abmp_hist(c, ARECT2{0, 0, 1, 2}, 0), 0);
    EXPECT_TRUE(c.getBit(0, 1) && c.getBit(0, 2) && !c.getBit(0, 0));
    EXPECT_TRUE(c.getBit(1, 2) && !c.getBit(1, 1));
}

TEST(BitmapLabelMeasure, ColourCountsAveragesMosaicAndSwap) {
    CABitmap c;
    ASSERT_EQ(c.alloc(3, 3, 24, 0), 0);
    c.FillRect(c.whole(), 0x102030);
    EXPECT_EQ(c.countColor(), 1u);
    c.pset(2, 2, static_cast<unsigned char>(9), 9, 9);
    EXPECT_EQ(c.countColor(), 2u);
    // The fill value keeps red in its low byte: 0x102030 is red 0x30, green 0x20, blue 0x10. The
    // differing pixel at 2,2 is outside the averaged area.
    EXPECT_EQ(c.average_color(CARect2(0, 0, 1, 1)), 0x302010u); // red << 16 | green << 8 | blue
    CABitmap g;
    ASSERT_EQ(g.alloc(3, 3, 8, 0), 0);
    EXPECT_EQ(g.countColor(), 0u);

    // mosaic(2, 2) of 3 x 3: blocks of 2 x 2, 1 x 2, 2 x 1 and 1 x 1.
    CABitmap m;
    ASSERT_EQ(m.alloc(3, 3, 24, 0), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(m.row(y) + 3 * x, y * 3 + x, 3);
    ASSERT_EQ(m.mosaic(2, 2), 0);
    // Block means are rounded down: (0+1+3+4)/4 = 2, (2+5)/2 = 3.5 gives 3, (6+7)/2 = 6.5 gives 6,
    // and 8 stands alone.
    const int want[3][3] = {{2, 2, 3}, {2, 2, 3}, {6, 6, 8}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(m.row(y)[3 * x + 1], want[y][x]) << x << "," << y;

    CABitmap a, b;
    ASSERT_EQ(a.alloc(20, 20, 24, 0), 0);
    ASSERT_EQ(b.alloc(20, 20, 24, 0), 0);
    a.FillRect(ARECT2{0, 0, 9, 9}, 0x111111);
    b.FillRect(ARECT2{10, 10, 19, 19}, 0x222222);
    ASSERT_EQ(abmp_swap(a, ARECT2{0, 0, 9, 9}, b, ARECT2{10, 10, 19, 19}), 0);
    unsigned long v = 0;
    a.pget(5, 5, v);
    EXPECT_EQ(v, 0x222222u);
    b.pget(15, 15, v);
    EXPECT_EQ(v, 0x111111u);
    EXPECT_EQ(abmp_swap(a, ARECT2{0, 0, 9, 9}, b, ARECT2{0, 0, 9, 10}), -1);
    a.pget(5, 5, v);
    EXPECT_EQ(v, 0x222222u); // unchanged
    EXPECT_EQ(abmp_swap(a, ARECT2{0, 0, 9, 9}, g, ARECT2{0, 0, 9, 9}), -1);
}
