/*
 * Checks turns, mirrors, free rotation, shifts, reduction and resizing of bitmaps, mainly by doing
 * the same operation on an unpacked OpenCV matrix and comparing pixel by pixel. Inputs are packed
 * from a matrix or a text picture, transformed, and unpacked again for the comparison. Where no
 * direct counterpart is used, the cases rely on sizes, ink counts or single pixels worked out by
 * hand. The time guard case replaces the clock and switches a global flag, so it must restore both
 * before other cases run.
 */
#include "qv/bitmap/ABitmap.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>

using bmtest::fromText;
using bmtest::pack;
using bmtest::paddingClear;
using bmtest::unpack;

namespace {
// Sizes are compared first because OpenCV throws when matrices of different sizes are compared
// element by element.
bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::countNonZero(a != b) == 0;
}
} // namespace

TEST(BitmapLabelGeometry, OneBitTurnsAndMirrorsMatchOpenCv) {
    // A fixed seed keeps a failing size and ink combination repeatable.
    std::mt19937 rng(7);
    // Widths of 8 and 64 end exactly on a byte, while 33 and 127 do not; heights matter just as
    // much, since a quarter turn makes them the new widths.
    const cv::Size sizes[] = {{1, 1},   {3, 2},   {7, 9},    {8, 8},    {10, 3},
                              {33, 17}, {64, 65}, {127, 40}, {203, 151}};
    for (const cv::Size s : sizes) {
        for (double ink : {0.05, 0.5, 0.97}) {
            SCOPED_TRACE(testing::Message() << s << " ink " << ink);
            cv::Mat m = bmtest::randomInk(rng, s.width, s.height, ink);
            CABitmap src = pack(m);
            // Stray bits in the source's padding must not reach the result.
            for (int y = 0; y < src.m_height; ++y)
                for (int x = src.m_width; x < src.m_rowbytes * 8; ++x)
                    src.row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            // Each member function is paired with the OpenCV flag for the same turn. rotate270 is
            // clockwise like the others, so it matches a quarter turn counterclockwise.
            struct Turn {
                int (CABitmap::*fn)(const CABitmap&);
                cv::RotateFlags flag;
            } turns[] = {{&CABitmap::rotate90, cv::ROTATE_90_CLOCKWISE},
                         {&CABitmap::rotate180, cv::ROTATE_180},
                         {&CABitmap::rotate270, cv::ROTATE_90_COUNTERCLOCKWISE}};
            for (const Turn& t : turns) {
                CABitmap d;
                ASSERT_EQ((d.*t.fn)(src), 0);
                cv::Mat want;
                cv::rotate(m, want, t.flag);
                EXPECT_TRUE(same(unpack(d), want)) << t.flag;
                // Bits beyond the width must come out zero, because whole bytes of a row may be
                // processed later.
                EXPECT_TRUE(paddingClear(d)) << t.flag;
            }
            for (int code : {0, 1, -1}) {
                // Mirrors work in place, so each one needs a freshly packed bitmap; reusing d
                // would stack the flips.
                CABitmap d = pack(m);
                if (code == 0)
                    d.mirror_x();
                else if (code == 1)
                    d.mirror_y();
                else
                    d.mirror_xy();
                cv::Mat want;
                // OpenCV's code 0 exchanges top and bottom, 1 exchanges left and right, and -1
                // does both. So mirror_x reverses the order of the rows and mirror_y that of the
                // columns.
                cv::flip(m, want, code);
                EXPECT_TRUE(same(unpack(d), want)) << "flip " << code;
                EXPECT_TRUE(paddingClear(d)) << "flip " << code;
            }
        }
    }
}

TEST(BitmapLabelGeometry, AreaTurnsAndDeepDepths) {
    // rotate90 of a 3 x 2 bitmap: the top-right pixel of the result is the source's top-left.
    for (int depth : {1, 8, 24}) {
        SCOPED_TRACE(depth);
        CABitmap s;
        ASSERT_EQ(s.alloc(3, 2, depth, 0), 0);
        // The mask cuts the value to the depth: 0x56 remains at 8 bits and the full 0x123456 at
        // 24.
        s.pset(0, 0, depth == 1 ? 1UL : 0x123456UL & ((1UL << depth) - 1));
        CABitmap d;
        ASSERT_EQ(d.rotate90(s), 0);
        EXPECT_EQ(d.m_width, 2);
        EXPECT_EQ(d.m_height, 3);
        unsigned long v = 0, want = 0;
        s.pget(0, 0, want);
        d.pget(1, 0, v);
        // At 1 bit pget returns the bit in its place within the byte, 0x80 for column 0 and 0x40
        // for column 1, so a correct turn still gives unequal numbers. Only black against white is
        // compared there, and the exact value at the other depths.
        EXPECT_EQ(v != 0, want != 0);
        if (depth != 1) {
            EXPECT_EQ(v, want);
        }
    }
    // 8-bit area turns match OpenCV on the ROI.
    cv::Mat g(23, 31, CV_8U);
    cv::randu(g, 0, 256);
    CABitmap s;
    ASSERT_EQ(s.alloc(31, 23, 8, 0), 0);
    for (int y = 0; y < 23; ++y)
        std::memcpy(s.row(y), g.ptr(y), 31);
    // Inclusive corners 5..20 and 3..17 are 16 columns and 15 rows, the same region as the OpenCV
    // rectangle below.
    const ARECT2 area{5, 3, 20, 17};
    const cv::Mat roi = g(cv::Rect(5, 3, 16, 15));
    const cv::RotateFlags flags[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    for (int i = 0; i < 3; ++i) {
        CABitmap d;
        // The order of the three calls has to follow the order of the flags array.
        ASSERT_EQ(i == 0 ? d.rotate90(s, area) : i == 1 ? d.rotate180(s, area) : d.rotate270(s, area), 0);
        cv::Mat want;
        cv::rotate(roi, want, flags[i]);
        // Bitmap rows are padded to 4 bytes and the matrix rows are not, so pixels are copied row
        // by row with the width as the length.
        cv::Mat got(d.m_height, d.m_width, CV_8U);
        for (int y = 0; y < d.m_height; ++y)
            std::memcpy(got.ptr(y), d.row(y), d.m_width);
        EXPECT_TRUE(same(got, want)) << i;
    }
    // 1-bit area turn against the turn of the copied area.
    cv::Mat m(40, 50, CV_8U);
    cv::randu(m, 0, 2);
    CABitmap b = pack(m);
    CABitmap d;
    // The area starts at column 3, inside a byte, and spans 42 x 29 pixels.
    ASSERT_EQ(d.rotate270(b, ARECT2{3, 2, 44, 30}), 0);
    cv::Mat want;
    cv::rotate(m(cv::Rect(3, 2, 42, 29)), want, cv::ROTATE_90_COUNTERCLOCKWISE);
    EXPECT_TRUE(same(unpack(d), want));
    // Column 60 lies right of the 50-pixel bitmap. The failed call also drops the result of the
    // previous turn, so d is empty afterwards.
    EXPECT_EQ(d.rotate90(b, ARECT2{60, 0, 70, 5}), -1);
    EXPECT_EQ(d.m_data, nullptr);
}

namespace {
// The fake time runs on from one clock to the next and is not reset, so only differences between
// readings mean anything.
int64_t g_fakeNow = 0;
int64_t slowClock() {
    return g_fakeNow += 700;
} // 0.7 s between readings
} // namespace

TEST(BitmapLabelGeometry, TimeGuardGivesUpOnSlowDeepTurns) {
    CABitmap s;
    ASSERT_EQ(s.alloc(50, 500, 8, 0), 0);
    // The clock and g_bCheckMemory are global. Leaving either one set would let the guard act in
    // unrelated tests.
    abmp_set_clock_for_testing(&slowClock);
    g_bCheckMemory = 1;
    CABitmap d;
    // The result is stored and judged only after both globals are back to normal.
    const int r = d.rotate90(s);
    g_bCheckMemory = 0;
    abmp_set_clock_for_testing(nullptr);
    EXPECT_EQ(r, 0); // each reading comes 0.7 s after the last one
    // Readings are in milliseconds, so the time now jumps 61 s at each one. The lambda captures
    // nothing, as it must to be passed as a plain function pointer.
    abmp_set_clock_for_testing([] { return g_fakeNow += 61000; });
    g_bCheckMemory = 1;
    // -41 sets a turn that ran out of time apart from the -1 used for bad input.
    EXPECT_EQ(d.rotate90(s), -41);
    g_bCheckMemory = 0;
    abmp_set_clock_for_testing(nullptr);
    // d held the good result of the first turn; giving up releases it and leaves no half-turned
    // picture.
    EXPECT_EQ(d.m_data, nullptr);
    // 1-bit turns carry no guard.
    CABitmap one;
    ASSERT_EQ(one.alloc(50, 500, 1, 0), 0);
    g_bCheckMemory = 1;
    abmp_set_clock_for_testing([] { return g_fakeNow += 61000; });
    EXPECT_EQ(d.rotate90(one), 0);
    g_bCheckMemory = 0;
    abmp_set_clock_for_testing(nullptr);
}

TEST(BitmapLabelGeometry, FlatTurnsHandOutOwnedBlocks) {
    CABitmap s = fromText({"##......", "#......."});
    ABITMAP in, out{};
    s.getABITMAP(in);
    // The caller gets the ownership through the returned handle, while out only describes the
    // pixels.
    ABMP_HANDLE h = abmp_rotate270(&out, &in);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 8);
    CABitmap view;
    // view refers to the block behind h without owning it, so h may be freed only after the last
    // getBit.
    view.set(out);
    // For this turn a source pixel (x, y) moves to (y, 7 - x), with 7 being the last source
    // column. So (1, 0) arrives at (0, 6) and (0, 1) at (1, 7).
    EXPECT_TRUE(view.getBit(0, 6)); // source (1, 0)
    EXPECT_TRUE(view.getBit(0, 7));
    EXPECT_TRUE(view.getBit(1, 7));
    abmp_free_handle(h);
}

TEST(BitmapLabelGeometry, RotateByAngle) {
    // 0 degrees: (W + 1) x (H + 1) with the source top-left and a white last row and column.
    CABitmap s = fromText({"#.#", "###"});
    CABitmap d;
    ASSERT_EQ(d.rotate(s, 0.0), 0);
    EXPECT_EQ(d.m_width, 4);
    EXPECT_EQ(d.m_height, 3);
    EXPECT_TRUE(same(unpack(d)(cv::Rect(0, 0, 3, 2)), unpack(s)));
    // The source has 2 + 3 = 5 black pixels, so a total of 5 proves the extra row and column
    // white.
    EXPECT_EQ(d.CountBit(), 5u);

    // 90 degrees through the back mapping agrees with the quarter turn.
    cv::Mat m(30, 41, CV_8U);
    cv::randu(m, 0, 2);
    CABitmap b = pack(m);
    ASSERT_EQ(d.rotate(b, 90.0), 0);
    cv::Mat got = unpack(d);
    // Only the amount of ink is compared here, not where it lies.
    EXPECT_EQ(cv::countNonZero(got), cv::countNonZero(m));
    // The area form of a deeper bitmap copies only the area's pixels.
    CABitmap g;
    ASSERT_EQ(g.alloc(10, 10, 8, 0), 0);
    g.FillRect(ARECT2{0, 0, 9, 9}, 200);
    // The area is 4 x 4, so the result is 5 x 5. Pixel (4, 4) belongs to the extra border and must
    // be 0, although the source goes on with 200 beyond the area.
    ASSERT_EQ(d.rotate(g, ARECT2{2, 2, 5, 5}, 0.0), 0);
    EXPECT_EQ(d.m_width, 5);
    unsigned long v = 0;
    d.pget(0, 0, v);
    EXPECT_EQ(v, 200u);
    d.pget(3, 3, v);
    EXPECT_EQ(v, 200u);
    d.pget(4, 4, v);
    EXPECT_EQ(v, 0u);

    // An angle that is no number gives no bitmap from either rotation.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // A fresh bitmap for each angle lets the null checks speak about these calls alone.
        CABitmap r;
        EXPECT_EQ(r.rotate(b, bad), -1) << bad;
        EXPECT_EQ(r.rotate(g, ARECT2{2, 2, 5, 5}, bad), -1) << bad;
        EXPECT_EQ(r.m_data, nullptr);
        EXPECT_EQ(r.rotate_f(b, bad, 1), -1) << bad;
        EXPECT_EQ(r.m_data, nullptr);
    }
}

TEST(BitmapLabelGeometry, ForwardRotation) {
    cv::Mat m(37, 53, CV_8U);
    cv::randu(m, 0, 2);
    CABitmap s = pack(m);
    ABITMAP in, out{};
    s.getABITMAP(in);
    // 0 degrees, with or without fill: an exact copy.
    for (int fill : {0, 1}) {
        // The flat function takes fill before the angle, and the member function rotate_f takes
        // the angle before fill.
        ABMP_HANDLE h = abmp_rotate_f(&out, &in, fill, 0.0);
        ASSERT_NE(h, nullptr);
        CABitmap v;
        v.set(out);
        // Unlike rotate, the forward rotation adds no row or column at 0 degrees.
        EXPECT_EQ(out.width, 53);
        EXPECT_EQ(out.height, 37);
        EXPECT_TRUE(same(unpack(v), m));
        abmp_free_handle(h);
    }
    // A solid page turned by 30 degrees keeps its ink; with fill the corners turn black too.
    CABitmap solid;
    ASSERT_EQ(solid.alloc(200, 100, 1, 0), 0);
    solid.FillRect(solid.whole(), 1);
    CABitmap r0, r1;
    ASSERT_EQ(r0.rotate_f(solid, 30.0, 0), 0);
    ASSERT_EQ(r1.rotate_f(solid, 30.0, 1), 0);
    const double area = static_cast<double>(r0.m_width) * r0.m_height;
    // The page holds 200 x 100 = 20000 black pixels. Moving pixels forward can leave holes or hit
    // a target twice, so the count may differ by 3 percent.
    EXPECT_NEAR(r0.CountBit() / 20000.0, 1.0, 0.03); // holes closed, nothing doubled much
    EXPECT_GT(r1.CountBit(), 0.97 * area);
    // Pages wider than 2047 pixels: the edges of the fill stay where the page is.
    CABitmap big;
    ASSERT_EQ(big.alloc(2600, 60, 1, 0), 0);
    CABitmap bf;
    ASSERT_EQ(bf.rotate_f(big, 2.0, 1), 0);
    // The page is white and the fill black, so the ink should be just the result's area less the
    // page. The tolerance equals the page's perimeter, about one pixel along each edge.
    const double outside = static_cast<double>(bf.m_width) * bf.m_height - 2600.0 * 60.0;
    EXPECT_NEAR(static_cast<double>(bf.CountBit()), outside, 2.0 * (2600 + 60));
    // The area form turns the area.
    CABitmap part;
    ASSERT_EQ(part.rotate_f(solid, ARECT2{0, 0, 49, 9}, 0.0, 0), 0);
    EXPECT_EQ(part.m_width, 50);
    EXPECT_EQ(part.CountBit(), 500u);
    EXPECT_EQ(part.rotate_f(solid, ARECT2{500, 0, 600, 9}, 0.0, 0), -1);
}

TEST(BitmapLabelGeometry, ShiftsAndReductions) {
    CABitmap b = fromText({"#.......", "........"});
    // hidari moves the picture one pixel left, so ink in column 0 falls off the edge and does not
    // come back on the right.
    b.hidari();
    EXPECT_EQ(b.CountBit(), 0u);
    b = fromText({".#......", "........"});
    CABitmap c;
    // One step right and down takes (1, 0) to (2, 1). The call without a source below works in
    // place and takes it up and left again.
    ASSERT_EQ(c.migi_sita(b), 0);
    EXPECT_TRUE(c.getBit(2, 1));
    EXPECT_EQ(c.CountBit(), 1u);
    ASSERT_EQ(c.hidari_ue(), 0);
    EXPECT_TRUE(c.getBit(1, 0));

    // The only black pixel is (2, 2) of a 3 x 3 bitmap, in a block cut by the right and bottom
    // edges. Kind 1 asks for any black pixel and keeps it. Kind 2 wants the block full and fails
    // on the missing columns, except at factor 8, where it acts like kind 1. The unknown kind 9
    // succeeds with a white result.
    struct Case {
        int factor, kind, w, h;
        unsigned long count;
    } cases[] = {{2, 1, 2, 2, 1}, {2, 2, 2, 2, 0}, {2, 3, 2, 2, 1}, {8, 1, 1, 1, 1},
                 {8, 2, 1, 1, 1}, {4, 1, 1, 1, 1}, {4, 2, 1, 1, 0}, {2, 9, 2, 2, 0}};
    CABitmap dot;
    ASSERT_EQ(dot.alloc(3, 3, 1, 0), 0);
    dot.pset(2, 2, 1UL);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.factor << "/" << k.kind);
        CABitmap r;
        ASSERT_EQ(r.n_small(dot, k.factor, k.kind), 0);
        EXPECT_EQ(r.m_width, k.w);
        EXPECT_EQ(r.m_height, k.h);
        EXPECT_EQ(r.CountBit(), k.count);
        // Halving moves column and row 2 to 1.
        if (k.count && k.factor == 2) {
            EXPECT_TRUE(r.getBit(1, 1));
        }
    }
    CABitmap r;
    EXPECT_EQ(r.n_small(dot, 3, 1), -1);

    // Against OpenCV: any / all of each block; a block cut by the bottom edge combines the rows
    // present, one cut by the right edge counts the missing columns as white.
    cv::Mat m(101, 203, CV_8U);
    cv::randu(m, 0, 2);
    CABitmap src = pack(m);
    for (int f : {2, 4, 8}) {
        cv::Mat padded;
        // The outer remainder turns a full block of padding into none when the size already
        // divides evenly. For factor 8, 203 columns need 5 more and 101 rows need 3.
        cv::copyMakeBorder(m, padded, 0, (f - m.rows % f) % f, 0, (f - m.cols % f) % f, cv::BORDER_CONSTANT,
                           0);
        cv::Mat any(padded.rows / f, padded.cols / f, CV_8U), all(any.size(), CV_8U);
        for (int y = 0; y < any.rows; ++y)
            for (int x = 0; x < any.cols; ++x) {
                // The last block has only the rows that exist: for factor 8 it starts at row 96
                // and keeps 5 of 8. The width stays f, so padded columns do count as white.
                const int rows = std::min(f, m.rows - y * f);
                const cv::Mat blk = padded(cv::Rect(x * f, y * f, f, rows));
                any.at<uint8_t>(y, x) = cv::countNonZero(blk) > 0;
                all.at<uint8_t>(y, x) = cv::countNonZero(blk) == f * rows;
            }
        ASSERT_EQ(r.n_small(src, f, 1), 0);
        EXPECT_TRUE(same(unpack(r), any)) << f;
        EXPECT_TRUE(paddingClear(r));
        ASSERT_EQ(r.n_small(src, f, 2), 0);
        // At factor 8 kind 2 is expected to give the same picture as kind 1.
        EXPECT_TRUE(same(unpack(r), f == 8 ? any : all)) << f;
    }
}

TEST(BitmapLabelGeometry, Resize) {
    CABitmap s = fromText({"#...", "....", "..#.", "...."});
    CABitmap d;
    // A height of 0 follows from the proportions, and 4 x 4 at width 2 becomes 2 x 2. Source pixel
    // (2, 2) then lands on (1, 1).
    ASSERT_EQ(d.resize(2, 0, s), 0);
    EXPECT_EQ(d.m_height, 2);
    EXPECT_TRUE(d.getBit(0, 0));
    EXPECT_TRUE(d.getBit(1, 1));
    EXPECT_EQ(d.resize(0, 0, s), -1);
    ASSERT_EQ(d.resize(8, 8, s), 0);
    // Each of the two black pixels grows into a 2 x 2 block, 8 pixels in all.
    EXPECT_EQ(d.CountBit(), 8u);
}
