/*
 * Exercises the bitmap class and its flat record functions on small images whose pixels can be
 * worked out by hand. Many cases allocate a bitmap, change it through one method, then check raw
 * row bytes, single pixels or the black pixel count, so they also pin the memory layout: leftmost
 * pixel in the highest bit, rows padded to 4 bytes, blue stored first at 24 bits. The BMP cases
 * send pixels through a file and let OpenCV decode them, giving a reader independent of the
 * writer. Failing calls are checked twice, for the -1 or null result and for what they leave
 * behind in their output.
 */
#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/FixedPoint.h"

#include "TestUtil.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using bmtest::fromText;
using bmtest::pack;
using bmtest::unpack;

namespace {
// A file that cannot be opened yields an empty vector, so callers notice it through their size
// check.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
// The top byte is widened before its shift because 0x80 or more, promoted to int and moved up by
// 24, would reach the sign bit. The caller must make sure that off + 3 lies inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
} // namespace

TEST(BitmapLabelBitmap, AllocationRowSizesAndBadDepths) {
    // Each row is rounded up to whole 32-bit units. For example 5 pixels of 24 bits are 120 bits,
    // which round up to 128 bits or 16 bytes, and 33 pixels of 1 bit need two units, or 8 bytes.
    struct Case {
        int w, h, depth, rowbytes;
    } cases[] = {{1, 1, 1, 4}, {33, 2, 1, 8}, {5, 1, 24, 16}, {3, 1, 32, 12}, {3, 1, 4, 4}, {9, 1, 16, 20}};
    for (const Case& c : cases) {
        ABITMAP r{};
        ABMP_HANDLE h = abmp_alloc(&r, c.w, c.h, static_cast<uint8_t>(c.depth), 0);
        ASSERT_NE(h, nullptr) << c.depth;
        EXPECT_EQ(r.rowbytes, c.rowbytes) << c.w << "x" << c.depth;
        EXPECT_EQ(r.size, static_cast<int64_t>(c.rowbytes) * c.h);
        // Reading the last byte shows both that the block really is r.size bytes long and that it
        // starts out cleared.
        EXPECT_EQ(r.data[r.size - 1], 0);
        abmp_free_handle(h);
    }
    // Depths that do not exist and sides beyond the 16-bit coordinates leave the record untouched.
    for (auto [w, h, d] : {std::tuple{10, 10, 2}, {10, 10, 12}, {32768, 1, 1}, {1, 40000, 8}, {0, 5, 1}}) {
        ABITMAP r{};
        // 77 is a marker: a write made to the record before the arguments were rejected would show
        // here.
        r.width = 77;
        EXPECT_EQ(abmp_alloc(&r, w, h, static_cast<uint8_t>(d), 0), nullptr);
        EXPECT_EQ(r.width, 77);
        CABitmap b;
        EXPECT_EQ(b.alloc(w, h, d, 0), -1);
        EXPECT_EQ(b.m_data, nullptr);
    }
}

TEST(BitmapLabelBitmap, OwnershipSetDetachAndCopies) {
    // Eight bytes are two rows of 4 bytes, which is the layout handed to set below.
    std::vector<uint8_t> pixels(8, 0xFF);
    {
        CABitmap b;
        ASSERT_EQ(b.alloc(10, 2, 8, 0), 0);
        EXPECT_TRUE(b.m_owned);
        b.set(8, 2, 1, 4, pixels.data()); // releases the owned block first
        EXPECT_FALSE(b.m_owned);
        EXPECT_EQ(b.m_size, 8);
    } // destroying a referring bitmap leaves the caller's pixels alone
    EXPECT_EQ(pixels[0], 0xFF);

    // Both are declared outside the block so that they outlive the bitmap that is about to give up
    // its pixels.
    ABMP_HANDLE h;
    uint8_t* data;
    {
        CABitmap b;
        ASSERT_EQ(b.alloc(16, 1, 8, 0), 0);
        b.pset(3, 0, 42UL);
        data = b.m_data;
        // After Detach the handle carries the ownership, so the caller has to release it with
        // abmp_free_handle, and only after the last read through data.
        h = b.Detach();
        EXPECT_EQ(b.m_data, data); // still describes the pixels
    }
    EXPECT_EQ(data[3], 42); // the block survived the bitmap
    abmp_free_handle(h);

    CABitmap a = fromText({"#.#", ".#."});
    a.setDefaultColorMap16();
    CABitmap c(a);
    EXPECT_EQ(c.CountBit(), 3u);
    // Different pointers mean that the copy has a block of its own, so freeing a further down
    // cannot pull pixels away from c.
    EXPECT_NE(c.m_data, a.m_data);
    EXPECT_EQ(c.m_color_map, nullptr); // colour map and resolution are not copied
    a.Free();
    // Free clears the size but keeps the colour map pointer, which refers to a table shared by the
    // class and not to memory of this bitmap.
    EXPECT_EQ(a.m_color_map, CABitmap::m_default_color_map_16);
    EXPECT_EQ(a.m_width, 0);
}

TEST(BitmapLabelBitmap, PixelAccessAndClipping) {
    CABitmap b;
    ASSERT_EQ(b.alloc(16, 8, 1, 0), 0);
    // A 1-bit pixel takes just the lowest bit of the value, so 7 sets one pixel and does not spill
    // into its neighbours.
    b.pset(10, 1, 7UL);
    unsigned long v = 0;
    ASSERT_EQ(b.pget(10, 1, v), 0);
    // At 1 bit pget returns the masked byte, not 0 or 1: column 10 is bit 2 of byte 1, and 0x80 >>
    // 2 is 0x20. Compare such results with zero, not with 1.
    EXPECT_EQ(v, 0x20u);
    for (auto [x, y] : {std::pair{-1, 0}, {16, 0}, {0, 8}}) {
        // 99 marks v as unwritten, since a failed pget must leave its output alone.
        v = 99;
        EXPECT_EQ(b.pget(x, y, v), -1);
        EXPECT_EQ(v, 99u);
        b.pset(x, y, 1UL);
    }
    // Still one pixel, so the three psets outside the 16 x 8 area were dropped and did not wrap
    // into another row.
    EXPECT_EQ(b.CountBit(), 1u);
    b.pset(2.4, 3.5, 1UL);
    EXPECT_TRUE(b.getBit(2, 4));
    // Fractions go to a pixel as if 0.5 were added and the rest cut off: 3.5 gives 4, and -0.7
    // gives -0.2, which is cut to 0. Rounding down instead would give -1 and lose the pixel.
    b.pset(-0.7, 0.0, 1UL);
    EXPECT_TRUE(b.getBit(0, 0));

    CABitmap c;
    ASSERT_EQ(c.alloc(3, 1, 24, 0), 0);
    c.pset(1, 0, static_cast<unsigned char>(1), 2, 3);
    EXPECT_EQ(c.row(0)[3], 3); // blue first
    ASSERT_EQ(c.pget(1, 0, v), 0);
    // The packed value holds red in its low byte and blue in its third, the reverse of the byte
    // order in the row.
    EXPECT_EQ(v, 0x030201u);
    CABitmap n;
    ASSERT_EQ(n.alloc(3, 1, 4, 0), 0);
    // Two 4-bit pixels share a byte with the left one in the high half. 0x1F is cut to 0xF, so
    // pixel 1 fills the low half and pixel 0 stays 0.
    n.pset(1, 0, 0x1FUL);
    EXPECT_EQ(n.row(0)[0], 0x0F);

    CABitmap p;
    ASSERT_EQ(p.alloc(100, 50, 8, 0), 0);
    // ARECT2 corners are inclusive, so the largest corner in a 100 x 50 bitmap is (99, 49).
    ARECT2 a{-5, -5, 10000, 10000};
    p.clip(a);
    EXPECT_EQ((std::array{a.x1, a.y1, a.x2, a.y2}), (std::array{0, 0, 99, 49}));
    // An area with no pixel in the bitmap collapses to four zeros. Read as inclusive corners those
    // also name pixel (0, 0), so a caller cannot tell the two apart by the result alone.
    a = ARECT2{100, 0, 120, 10};
    p.clip(a);
    EXPECT_EQ((std::array{a.x1, a.y1, a.x2, a.y2}), (std::array{0, 0, 0, 0}));
    // ARECT is origin plus size. Columns -10..19 keep 0..19, a width of 20, and rows 40..69 keep
    // 40..49, a height of 10.
    ARECT r{-10, 40, 30, 30};
    p.clip(r);
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{0, 40, 20, 10}));
}

TEST(BitmapLabelBitmap, CopyAndPaste) {
    CABitmap s;
    ASSERT_EQ(s.alloc(24, 1, 1, 0), 0);
    s.FillRect(ARECT2{0, 0, 23, 0}, 1);
    CABitmap c;
    // Columns 3 to 12 inclusive make 10 pixels, and the source bits have to move left by 3 to
    // start at a byte edge. The second byte keeps two of them, 0xC0.
    ASSERT_EQ(c.copy(s, ARECT2{3, 0, 12, 0}), 0);
    EXPECT_EQ(c.m_width, 10);
    EXPECT_EQ(c.row(0)[0], 0xFF);
    EXPECT_EQ(c.row(0)[1], 0xC0); // bits from pixel 10 on are 0
    EXPECT_EQ(c.copy(s, ARECT2{30, 0, 40, 0}), -1);

    // An all black target shows that paste combines by OR: a plain overwrite would leave 1 black
    // pixel instead of 8.
    CABitmap d = fromText({"####", "####"});
    CABitmap w = fromText({"#...", "...."});
    ASSERT_EQ(d.paste(0, 0, w), 0);
    EXPECT_EQ(d.CountBit(), 8u); // white source pixels leave black ones
    CABitmap e = fromText({"....", "...."});
    ASSERT_EQ(e.paste(3, 1, w), 0); // pixels falling outside are skipped
    EXPECT_TRUE(e.getBit(3, 1));
    EXPECT_EQ(e.CountBit(), 1u);
    // Offsets at the ends of the int range land nowhere.
    for (auto [x, y] : {std::pair{INT32_MAX, 0}, {0, INT32_MAX - 1}, {INT32_MIN, INT32_MIN}}) {
        // The offsets are legal input, so the result is 0 even though nothing is drawn. d is solid
        // black and 4 wide, so INT32_MAX plus its width would not fit an int, and a wrapped
        // position could show up as extra ink.
        EXPECT_EQ(e.paste(x, y, d), 0) << x << "," << y;
        EXPECT_EQ(e.CountBit(), 1u) << x << "," << y;
    }
    CABitmap g;
    ASSERT_EQ(g.alloc(4, 2, 8, 0), 0);
    // Source and target differ in depth, 1 against 8 bits, and paste does not convert.
    EXPECT_EQ(g.paste(0, 0, w), -1);
}

TEST(BitmapLabelBitmap, FixedPoint) {
    CFixedPointNumber f;
    struct Case {
        // Raw values carry 16 fraction bits: 0x18000 is 98304, and 98304 / 65536 is 1.5.
        int64_t raw;
        double value;
    } cases[] = {{0x18000, 1.5},
                 {-0x18000, -1.5},
                 {2048LL << 16, 2048.0},
                 {5000LL * 65536 + 32768, 5000.5},
                 {-(3000LL << 16), -3000.0}};
    for (const Case& c : cases) {
        f.set(c.raw);
        EXPECT_DOUBLE_EQ(f.to_float(), c.value) << c.raw;
    }
    CFixedPointNumber a(2.5), b(2.5);
    // Multiplying two raw values doubles the fraction bits, so the product has to be scaled back
    // by 16. 2.5 x 2.5 is 6.25, and 6.25 x 65536 is 0x64000.
    EXPECT_EQ((a * b).raw(), 0x64000);
    EXPECT_EQ((CFixedPointNumber(-1.5) * CFixedPointNumber(2.0)).to_float(), -3.0);
    EXPECT_EQ((CFixedPointNumber(7.0) / CFixedPointNumber(2.0)).raw(), 0x38000);
    // A line through two points far beyond 2047 pixels.
    const _PNT p1{0, 100LL << 16}, p2{4000LL << 16, 300LL << 16};
    // The points hold fixed-point values while the third argument and the result are whole pixels.
    // The line climbs 200 rows over 4000 columns, so column 3000 lies at 100 + 150 = 250, and row
    // 200 is met at column 2000.
    EXPECT_EQ(x_kara_y(p1, p2, 3000), 250);
    EXPECT_EQ(y_kara_x(p1, p2, 200), 2000);
    // A vertical line gives its first point's row, a horizontal one its first point's column.
    EXPECT_EQ(x_kara_y(_PNT{7LL << 16, 5LL << 16}, _PNT{7LL << 16, 9LL << 16}, 123), 5);
    // Both points have row 8, so solving for the column would divide by 8 - 8 = 0.
    EXPECT_EQ(y_kara_x(_PNT{3LL << 16, 8LL << 16}, _PNT{9LL << 16, 8LL << 16}, 100), 3);
}

TEST(BitmapLabelBitmap, DepthAndGreyConversions) {
    CABitmap g;
    ASSERT_EQ(g.alloc(2, 1, 8, 0), 0);
    g.row(0)[0] = 127;
    g.row(0)[1] = 128;
    CABitmap one;
    // Values below the threshold become black, a set bit, and the threshold itself stays white:
    // 127 is ink, 128 is not.
    ASSERT_EQ(one.depth_8to1(g, 128), 0);
    EXPECT_TRUE(one.getBit(0, 0));
    EXPECT_FALSE(one.getBit(1, 0));
    CABitmap eight, four;
    ASSERT_EQ(eight.depth_1to8(one, 200), 0);
    EXPECT_EQ(eight.row(0)[0], 200);
    EXPECT_EQ(eight.row(0)[1], 0);
    ASSERT_EQ(four.depth_1to4(one, 0xAB), 0);
    // Only the low four bits of 0xAB fit a 4-bit pixel, and pixel 0 takes the high half of the
    // byte, giving 0xB0.
    EXPECT_EQ(four.row(0)[0], 0xB0);

    CABitmap c;
    ASSERT_EQ(c.alloc(2, 1, 24, 0), 0);
    c.pset(0, 0, static_cast<unsigned char>(255), 255, 255);
    c.pset(1, 0, static_cast<unsigned char>(255), 0, 0);
    CABitmap grey;
    ASSERT_EQ(grey.full2gray(c), 0);
    // Pure white comes out as 254, not 255, so code that looks for paper in a converted image must
    // not compare with 255.
    EXPECT_EQ(grey.row(0)[0], 254);
    EXPECT_EQ(grey.row(0)[1], 76);
    // A source that is already 8 bits deep returns 0 but leaves no pixels, and the earlier grey
    // image is gone too. Check m_data before using the result.
    EXPECT_EQ(grey.full2gray(g), 0);
    EXPECT_EQ(grey.m_data, nullptr);

    for (int fill : {0, 1}) {
        CABitmap s;
        ASSERT_EQ(s.alloc(30, 20, 1, 0), 0);
        if (fill) s.FillRect(s.whole(), 1);
        CABitmap r;
        // A height of 0 is derived from the width: 20 x 7 / 30 is 4.67, cut to 4. The grey scale
        // runs opposite to the bits, with solid ink giving 0 and blank paper 255.
        ASSERT_EQ(r.bin2gray(s, 7, 0), 0); // height from the aspect ratio, blocks cut at the edges
        EXPECT_EQ(r.m_height, 4);
        for (int y = 0; y < r.m_height; ++y)
            for (int x = 0; x < r.m_width; ++x)
                EXPECT_EQ(r.row(y)[x], fill ? 0 : 255);
    }
    CABitmap r;
    EXPECT_EQ(r.bin2gray(g, 2, 2), -1);
    EXPECT_EQ(r.bin2gray(one, 0, 0), -1);
}

TEST(BitmapLabelBitmap, ColourSpaces) {
    long y, c1, c2;
    // Integer rounding on the way there and back may cost one step, hence the tolerance of 1 in
    // each channel.
    CABitmap::rgb2ycc(200, 100, 50, y, c1, c2);
    unsigned char r, g, b;
    CABitmap::ycc2rgb(y, c1, c2, r, g, b);
    EXPECT_NEAR(r, 200, 1);
    EXPECT_NEAR(g, 100, 1);
    EXPECT_NEAR(b, 50, 1);
    long s, h;
    // The zero vector has no direction, so a hue of 0 is fixed by agreement here.
    CABitmap::c2sh(0, 0, s, h);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 0);
    // Hue is counted in degrees from the positive c2 axis towards c1, so (0, -10) points to 180.
    // sh2c uses the same convention, where 90 degrees lies entirely on c1.
    CABitmap::c2sh(0, -10, s, h);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(h, 180);
    CABitmap::sh2c(10, 90, c1, c2);
    EXPECT_EQ(c1, 10);
    EXPECT_EQ(c2, 0);
}

TEST(BitmapLabelBitmap, FillInvertAndDraw) {
    CABitmap b;
    ASSERT_EQ(b.alloc(20, 10, 1, 0), 0);
    ASSERT_EQ(b.FillRect(ARECT2{3, 1, 5, 1}, 1), 0);
    // Columns 3, 4 and 5 are the bits 0x10, 0x08 and 0x04, together 0x1C.
    EXPECT_EQ(b.row(1)[0], 0x1C);
    // Columns 6 to 17 cover the end of one byte, a whole one and the start of a third, so both
    // edge masks and the full byte path are used.
    ASSERT_EQ(b.FillRect(ARECT2{6, 2, 17, 2}, 1), 0);
    EXPECT_EQ(b.CountBit(ARECT2{0, 2, 19, 2}), 12u);
    EXPECT_EQ(b.FillRect(ARECT2{25, 0, 30, 3}, 1), -1);
    ASSERT_EQ(b.donot(CARect2(0, 1, 7, 1)), 0);
    // Inverting the whole byte turns 0x1C into 0xE3.
    EXPECT_EQ(b.row(1)[0], 0xE3);
    b.clear();
    EXPECT_EQ(b.CountBit(), 0u);

    // The ends are given right to left. Comparing with the same line drawn left to right shows
    // that their order does not matter.
    b.line_h(9, 2, 3, 1);
    CABitmap b2;
    ASSERT_EQ(b2.alloc(20, 10, 1, 0), 0);
    b2.line_h(2, 9, 3, 1);
    EXPECT_EQ(0, std::memcmp(b.m_data, b2.m_data, b.m_size));
    b.line_h(0, 5, 10, 1); // y = height: nothing
    EXPECT_EQ(b.CountBit(), 8u);
    b.clear();
    b.circle(5, 5, 0, 1);
    EXPECT_EQ(b.CountBit(), 1u);
    EXPECT_TRUE(b.getBit(5, 5));
    b.clear();
    // A flat line gets one pixel per column, so the 10 columns from 0 to 9 give 10 pixels.
    b.line(0.0, 0.0, 9.0, 3.0, 1);
    EXPECT_EQ(b.CountBit(), 10u);
    EXPECT_TRUE(b.getBit(9, 3));
    b.clear();
    b.line(3.0, 9.0, 0.0, 0.0, 1); // steeper than 45 degrees, drawn from its far end
    EXPECT_EQ(b.CountBit(), 10u);
    EXPECT_TRUE(b.getBit(0, 0));
    EXPECT_TRUE(b.getBit(3, 9));
    // A line drawn with its columns mirrored would still pass the count, and this corner tells the
    // two apart.
    EXPECT_FALSE(b.getBit(3, 0));
    b.clear();
    CABitmap::line(b, 4.0, 0.0, 1); // vertical x = 4
    EXPECT_EQ(b.CountBit(), 10u);
    EXPECT_TRUE(b.getBit(4, 9));

    CABitmap c;
    ASSERT_EQ(c.alloc(2, 2, 24, 0), 0);
    ASSERT_EQ(c.negative(), 0);
    EXPECT_EQ(c.row(1)[5], 0xFF);
    EXPECT_EQ(b.negative(), -1);
    CABitmap x = fromText({"##..", "...."}), y = fromText({"#.#.", "...."});
    ASSERT_EQ(x.func_xor(y), 0);
    // 1100 xor 1010 is 0110, which is 0x60 at the top of the byte.
    EXPECT_EQ(x.row(0)[0], 0x60);
    EXPECT_EQ(x.func_xor(c), -1);
}

TEST(BitmapLabelBitmap, RunLists) {
    struct Case {
        const char* row;
        int x1, x2;
        // The entries are the columns where the colour changes, beginning with white at x1 and
        // closed by x2 + 1 and two -1. {0, 3, 6, 16} reads as white 0..2, black 3..5, white 6..15,
        // end at 16.
        std::vector<short> runs;
    } cases[] = {
        {"................", 0, 15, {0, 16, -1, -1}},
        {"...###..........", 0, 15, {0, 3, 6, 16, -1, -1}},
        {"...###..", 0, 7, {0, 3, 6, 8, -1, -1}},
        {"...#############", 2, 15, {2, 3, 16, -1, -1}},
    };
    for (const Case& c : cases) {
        CABitmap b = fromText({c.row});
        // When colours alternate each pixel starts a run, so the list needs an entry per pixel
        // plus room for the end and the two -1. The 99 filling makes a missing terminator visible.
        std::vector<short> runs(static_cast<size_t>(c.x2 - c.x1 + 1 + 4), 99);
        CABitmap::bit2run(reinterpret_cast<const char*>(b.row(0)), c.x1, c.x2, runs.data());
        // Entries after the expected terminator are not part of the result, so they are cut off
        // before comparing.
        runs.resize(c.runs.size());
        EXPECT_EQ(runs, c.runs) << c.row;
        std::vector<char> out(4, 0);
        CABitmap::run2bit(out.data(), runs.data());
        for (int x = c.x1; x <= c.x2; ++x)
            EXPECT_EQ((out[x >> 3] & (0x80 >> (x & 7))) != 0, c.row[x] == '#') << c.row << " at " << x;
    }
}

TEST(BitmapLabelBitmap, WritesBmpFilesOpenCvReadsBack) {
    const std::string dir = qv::testing::makeTempDir("bmp");
    // 1-bit 10 x 2: 62 + 8 bytes; the bitmap itself is not touched.
    CABitmap b = fromText({"#.#.#.#.##", ".#.#.#.#.."});
    std::vector<uint8_t> before(b.m_data, b.m_data + b.m_size);
    const std::string one = dir + "/one.bmp";
    ASSERT_EQ(b.write_file(one.c_str()), 0);
    EXPECT_EQ(0, std::memcmp(before.data(), b.m_data, before.size()));
    const auto bytes = readAll(one);
    // 70 bytes are 14 of file header, 40 of info header, 8 for two palette entries, and two rows
    // padded to 4 bytes each.
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(le32(bytes, 2), 70u);
    EXPECT_EQ(le32(bytes, 10), 62u);
    EXPECT_EQ(le32(bytes, 14), 40u);
    // The fields read here are the file size at 2, the start of the pixels at 10, the info header
    // size at 14, the bits per pixel at 28 and the number of palette colours at 46.
    EXPECT_EQ(bytes[28], 1);
    EXPECT_EQ(le32(bytes, 46), 2u);
    cv::Mat back = cv::imread(one, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(cv::countNonZero((back == 0) != (unpack(b) != 0)), 0); // ink reads black

    // Random 1, 8, 24 and 32-bit bitmaps read back identical.
    cv::Mat m(37, 45, CV_8U);
    // The upper bound of randu is exclusive, so this gives zeros and ones.
    cv::randu(m, 0, 2);
    CABitmap p = pack(m);
    ASSERT_EQ(p.write_file((dir + "/p.bmp").c_str()), 0);
    back = cv::imread(dir + "/p.bmp", cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(cv::countNonZero((back == 0) != (m != 0)), 0);

    cv::Mat colour(19, 23, CV_8UC3);
    cv::randu(colour, 0, 256);
    CABitmap c24, c32, g8;
    // alloc takes width before height, while the OpenCV matrix above takes rows first.
    ASSERT_EQ(c24.alloc(23, 19, 24, 0), 0);
    ASSERT_EQ(c32.alloc(23, 19, 32, 0), 0);
    ASSERT_EQ(g8.alloc(23, 19, 8, 0), 0);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 23; ++x) {
            const cv::Vec3b v = colour.at<cv::Vec3b>(y, x); // blue, green, red
            std::memcpy(c24.row(y) + 3 * x, &v[0], 3);
            uint8_t* q = c32.row(y) + 4 * x; // a, r, g, b
            q[0] = 0;
            q[1] = v[2];
            q[2] = v[1];
            q[3] = v[0];
            // The 8-bit bitmap receives the blue channel, which is why its file is compared with
            // blue alone at the end.
            g8.row(y)[x] = v[0];
        }
    ASSERT_EQ(c24.write_file((dir + "/c24.bmp").c_str()), 0);
    ASSERT_EQ(c32.write_file((dir + "/c32.bmp").c_str()), 0);
    ASSERT_EQ(g8.write_file((dir + "/g8.bmp").c_str()), 0);
    cv::Mat r24 = cv::imread(dir + "/c24.bmp", cv::IMREAD_COLOR);
    cv::Mat r32 = cv::imread(dir + "/c32.bmp", cv::IMREAD_COLOR);
    cv::Mat r8 = cv::imread(dir + "/g8.bmp", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(r24.empty());
    ASSERT_FALSE(r32.empty());
    // The infinity norm is the largest difference in a channel, so 0 means that every byte
    // survived.
    EXPECT_EQ(cv::norm(r24, colour, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(r32, colour, cv::NORM_INF), 0);
    cv::Mat blue;
    cv::extractChannel(colour, blue, 0);
    EXPECT_EQ(cv::norm(r8, blue, cv::NORM_INF), 0);

    // 16-bit has no BMP form: -1 and no file; an unwritable path: -1.
    CABitmap s16;
    ASSERT_EQ(s16.alloc(4, 4, 16, 0), 0);
    EXPECT_EQ(s16.write_file((dir + "/s16.bmp").c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/s16.bmp"));
    EXPECT_EQ(b.write_file((dir + "/missing/x.bmp").c_str()), -1);

    // The plain-record writer stores the bits as they are (ink is palette entry 1, white).
    ABITMAP rec;
    // The record describes the pixels of b, so b has to stay alive while the record is in use.
    b.getABITMAP(rec);
    ASSERT_EQ(putDIB8(&rec, (dir + "/dib.bmp").c_str()), 0);
    back = cv::imread(dir + "/dib.bmp", cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(cv::countNonZero((back != 0) != (unpack(b) != 0)), 0);
    EXPECT_EQ(readAll(dir + "/dib.bmp").size(), 70u);
}
