/*
 * Checks the colour and grey image routines on tiny pages: row geometry, scaling, brightness,
 * colour conversion and the percentile filter. Pages come from a helper that asks the library
 * itself for the row size, so a geometry error would also upset the pixel tests. Where position
 * matters, pixel values are derived from it, so that a result tells which source pixel it came
 * from. The expected numbers pin the routines' exact rounding, including conversions that do not
 * return their input.
 */
#include "ImageLibs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A page of three bytes a pixel that owns its buffer, filled with one byte value, white by
// default.
struct Colour {
    int32_t width, height, rowBytes, size;
    std::vector<uint8_t> px;
    Colour(int32_t w, int32_t h, uint8_t fill = 255) : width(w), height(h) {
        // This must run before the buffer is sized, since it fills in rowBytes and size. A 5 x 5
        // page gets rows of 16 bytes, so size is 80.
        img_colo_cal_imginf(&width, &height, &rowBytes, &size);
        px.assign(size_t(size), fill);
    }
    // The row step is rowBytes, not 3 * width: in a 5-wide page (1, 2) lies at 2 * 16 + 3 = 35.
    // Coordinates are not checked.
    uint8_t* at(int x, int y) { return px.data() + y * rowBytes + 3 * x; }
    bool white(int x, int y) { return at(x, y)[0] == 255 && at(x, y)[1] == 255 && at(x, y)[2] == 255; }
};

TEST(ColourLibrary, RowGeometry) {
    struct Case {
        int32_t width, colour, grey;
    };
    // Rows are rounded up to a multiple of four bytes: 5 colour pixels take 15 bytes and so 16,
    // and 5 grey pixels take 8.
    for (const Case& c : {Case{1, 4, 4}, Case{4, 12, 4}, Case{5, 16, 8}}) {
        int32_t h = 3, row = 0, size = 0;
        img_colo_cal_imginf(&c.width, &h, &row, &size);
        EXPECT_EQ(row, c.colour);
        EXPECT_EQ(size, 3 * c.colour);
        img_gray_cal_imginf(&c.width, &h, &row, &size);
        EXPECT_EQ(row, c.grey);
    }
    // Halves round away from zero on both sides, so -2.5 gives -3 and not -2.
    for (auto [in, out] : {std::pair{2.5, 3}, {-2.5, -3}, {-0.5, -1}, {0.49, 0}})
        EXPECT_EQ(img_tool_cut4up5(in), out) << in;
}

TEST(ColourLibrary, ScalingByOneLeavesTheFirstRowAndColumnWhite) {
    for (int width : {5, 6}) {
        Colour src(5, 5, 0);
        // Channel 0 holds the column and channel 1 the row. Channel 2 stays 0, so no copied pixel
        // can be taken for white.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                src.at(x, y)[0] = uint8_t(10 * x), src.at(x, y)[1] = uint8_t(10 * y);
        Colour dst(width, 5, 0);
        ASSERT_EQ(img_colo_scale(src.px.data(), src.rowBytes, 0, 0, 4, 4, 1.0f, 1.0f, dst.px.data(),
                                 dst.rowBytes, dst.width, dst.height, dst.size),
                  0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x) {
                // The target starts black, so the white outside columns and rows 1 to 3 must have
                // been written by the call itself. At width 6 the drawn columns are the same and
                // column 5 is white too.
                const bool drawn = x >= 1 && x <= 3 && y >= 1 && y <= 3;
                EXPECT_EQ(!dst.white(x, y), drawn) << width << ": " << x << "," << y;
                if (drawn) {
                    // The centred copy of a 5-wide area into this width starts at column (width-1)/2 - 2.
                    const int sx = x - ((width - 1) / 2 - 2);
                    // Integer division makes the start column 0 for both widths, 4 / 2 - 2 and 5 /
                    // 2 - 2, so column 3 must hold 30 in either case.
                    EXPECT_EQ(dst.at(x, y)[0], 10 * sx);
                    EXPECT_EQ(dst.at(x, y)[1], 10 * y);
                }
            }
    }
}

TEST(ColourLibrary, ScaleIntoANewBuffer) {
    Colour src(4, 4, 0);
    uint8_t* out = nullptr;
    int32_t row, w, h, size, ax1, ay1, ax2, ay2;
    // The refused call still reports the scaled corner: 4 columns at 0.5 make 2, so ax2 is 1, and
    // 4 rows at 1.0 leave ay2 at 3. No buffer is handed out.
    EXPECT_EQ(img_colo_scale_1(src.px.data(), src.rowBytes, 0, 0, 0, 0, 0, 3, 3, 0.5f, 1.0f, &out, &row, &w,
                               &h, &size, &ax1, &ay1, &ax2, &ay2),
              -1);
    EXPECT_EQ(ax2, 1);
    EXPECT_EQ(ay2, 3);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(img_colo_scale_1(src.px.data(), src.rowBytes, 0, 0, 0, 0, 0, 3, 3, 2.0f, 2.0f, &out, &row, &w,
                               &h, &size, &ax1, &ay1, &ax2, &ay2),
              0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(row, 24);
    // The last pixel, at offset 7 * 24 + 21 = 189, must be as black as the source.
    EXPECT_EQ(out[7 * row + 3 * 7], 0);
    // The library allocated this buffer, so it goes back through the library's own release
    // function.
    img_colo_scale_1_free(&out);
}

TEST(ColourLibrary, BrightnessAndConversions) {
    Colour red(1, 1, 0);
    red.at(0, 0)[2] = 255;
    // A factor of 1.0 is not an exact identity: the full component comes back as 254, while the
    // zeros stay 0.
    ASSERT_EQ(img_colo_chg_bright(red.px.data(), red.rowBytes, 0, 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(red.at(0, 0)[0], 0);
    EXPECT_EQ(red.at(0, 0)[1], 0);
    EXPECT_EQ(red.at(0, 0)[2], 254);

    struct Case {
        uint8_t v;
        int32_t L0[3], hunter[3];
    };
    // One value serves as all three components, so these are pure greys. The first conversion
    // keeps them neutral, but the second gives black as 3, -5, 2.
    for (const Case& c : {Case{255, {100, 0, 0}, {99, -4, 5}}, Case{0, {0, 0, 0}, {3, -5, 2}}}) {
        int32_t L, a, b;
        img_colo_bgr2L0A0B0(&c.v, &c.v, &c.v, &L, &a, &b);
        EXPECT_EQ((std::vector<int32_t>{L, a, b}), (std::vector<int32_t>(c.L0, c.L0 + 3))) << int(c.v);
        img_colo_bgr2LAB(&c.v, &c.v, &c.v, &L, &a, &b);
        EXPECT_EQ((std::vector<int32_t>{L, a, b}), (std::vector<int32_t>(c.hunter, c.hunter + 3)))
            << int(c.v);
    }
    int32_t L = 100, a = 0, b = 0;
    uint8_t B, G, R;
    img_colo_L0A0B02bgr(&L, &a, &b, &B, &G, &R);
    // The inverse matrix does not return white exactly.
    EXPECT_EQ((std::vector<int>{B, G, R}), (std::vector<int>{229, 242, 255}));
    // A 3-4-5 triangle: equal lightness and differences of 3 and 4 give a distance of 5.
    EXPECT_EQ(img_colo_clu_dis_euc_Lab(0, 3, 4, 0, 0, 0), 5);
}

TEST(ColourLibrary, PercentileFilter) {
    Colour img(3, 3, 0);
    // Row by row the page reads 0 20 40, 60 80 100, 120 140 160, the same in all three channels.
    for (int i = 0; i < 9; ++i)
        img.at(i % 3, i / 3)[0] = img.at(i % 3, i / 3)[1] = img.at(i % 3, i / 3)[2] = uint8_t(20 * i);
    const std::vector<uint8_t> before = img.px;
    ASSERT_EQ(img_colo_median(img.px.data(), img.rowBytes, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 0, 1, 50), 0);
    EXPECT_EQ(img.px, before); // radius 0
    // With radius 1 and 100 percent each pixel takes the brightest of its window, cut off at the
    // page edge. The corner sees 0, 20, 60 and 80.
    ASSERT_EQ(img_colo_median(img.px.data(), img.rowBytes, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 1, 1, 100), 0);
    EXPECT_EQ(img.at(0, 0)[0], 80);  // brightest of the 2 x 2 corner window
    EXPECT_EQ(img.at(1, 1)[0], 160); // brightest of all nine
    // The filter works in place, so this run reads the result of the last one: 80 100 100, 140 160
    // 160, 140 160 160. Its darkest value is 80.
    ASSERT_EQ(img_colo_median(img.px.data(), img.rowBytes, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 1, 1, 100), 0);
    EXPECT_EQ(img.at(1, 1)[0], 80); // order switch 0: the darkest of the window after the first run
}

} // namespace
