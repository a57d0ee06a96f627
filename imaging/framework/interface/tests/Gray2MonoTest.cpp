/*
 * Turns grey and colour pixels into 1-bit images and checks which pixels come out black. A small
 * record type owns a flat page on which the tests paint darker rectangles. The page goes to
 * Kelva_gray2mono with a two-entry parameter array, the result is read through the bit helpers,
 * and its buffer is handed back to the matching free call. One test also takes the result through
 * a QVIMG and back, one calls the lower-level img_img2mono directly, and the last gives the
 * threshold function a histogram of its own.
 */
#include "ImageLibs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// rec.pData points into px, so px must not be resized and rec is usable only while this object
// lives.
struct Grey {
    KELVAIMG rec{};
    std::vector<uint8_t> px;
    Grey(int w, int h, uint8_t fill, int dpi = 300) : px(size_t(w) * h, fill) {
        // Rows are packed, so the line length equals the width, and the end coordinates are
        // inclusive: 64 x 32 gives 63 and 31.
        rec = KELVAIMG{px.data(), 8, 0, w, h, w, w * h, dpi, dpi, 0, 0, w - 1, h - 1};
    }
    // Both corners are painted: 20 to 39 covers 20 pixels, not 19.
    void fill(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[size_t(y) * rec.nWidth + x] = v;
    }
};

bool Black(const KELVAIMG& m, int x, int y) {
    return img_mono_get_value(m.pData, m.nLineBytes, y, x) != 0;
}

// Stops at nWidth in each row, so padding bits up to nLineBytes are not counted.
int CountBlack(const KELVAIMG& m) {
    int n = 0;
    for (int y = 0; y < m.nHeight; ++y)
        for (int x = 0; x < m.nWidth; ++x)
            n += Black(m, x, y);
    return n;
}

TEST(Binarisation, FlatGreyIsAllWhite) {
    Grey g(64, 32, 128);
    const int32_t params[2] = {0, 0};
    KELVAIMG out{};
    ASSERT_EQ(Kelva_gray2mono(&g.rec, params, &out), 0);
    EXPECT_EQ(out.nDepth, 1);
    EXPECT_EQ(out.nWidth, 64);
    // 64 one-bit pixels fill 8 bytes, but the row takes 16, so readers must step by nLineBytes and
    // not by the packed width.
    EXPECT_EQ(out.nLineBytes, 16);
    EXPECT_EQ(out.nXReso, 300);
    EXPECT_EQ(CountBlack(out), 0);
    Kelva_gray2mono_free(0, 0, &out.pData);
    // The free call takes the address of the pointer and clears it.
    EXPECT_EQ(out.pData, nullptr);
}

TEST(Binarisation, DarkMarksOnLightPaperAndTheRecordBridge) {
    Grey g(200, 100, 220);
    g.fill(20, 20, 39, 39, 40);   // a character-sized mark (middle)
    g.fill(100, 50, 110, 60, 60); // a small mark
    g.fill(150, 80, 151, 81, 60); // shorter than q: keeps the whole-image result
    for (int32_t selector : {0, 1, -1}) {
        const int32_t params[2] = {selector, 0};
        KELVAIMG out{};
        ASSERT_EQ(Kelva_gray2mono(&g.rec, params, &out), 0) << selector;
        // The three marks are 20 x 20, 11 x 11 and 2 x 2 pixels, 525 in all, and each selector
        // must find exactly these.
        EXPECT_EQ(CountBlack(out), 400 + 121 + 4) << selector;
        EXPECT_TRUE(Black(out, 25, 25));
        EXPECT_FALSE(Black(out, 19, 25));
        QVIMG* q = nullptr;
        ASSERT_EQ(KELVAIMG2QVIMG(&out, &q), 0);
        EXPECT_EQ(q->nDepth, 1);
        EXPECT_EQ(q->nWidth, 200);
        EXPECT_EQ(q->nHeight, 100);
        KELVAIMG back{};
        QVIMG2KELVAIMG(q, nullptr, &back);
        EXPECT_EQ(back.nEndX, 199);
        EXPECT_TRUE(Black(back, 25, 25));
        qvfw::DisposeQVIMG(q);
        Kelva_gray2mono_free(0, 0, &out.pData);
    }
}

TEST(Binarisation, DarkLevelIsClampedAndDepthsChecked) {
    Grey g(120, 60, 200);
    // Nine bars start at x = 10, 22 and so on up to 106, with levels from 70 to 166, so a shift of
    // the threshold can change which bars turn black.
    for (int x = 10; x < 110; x += 12)
        g.fill(x, 20, x + 6, 35, uint8_t(60 + x));
    // Copies the bits out before freeing them, so that two runs can be compared afterwards.
    auto run = [&](int32_t dark) {
        const int32_t params[2] = {0, dark};
        KELVAIMG out{};
        EXPECT_EQ(Kelva_gray2mono(&g.rec, params, &out), 0);
        std::vector<uint8_t> bits(out.pData, out.pData + out.nImageSize);
        Kelva_gray2mono_free(0, 0, &out.pData);
        return bits;
    };
    // A dark level of 7 gives the same bits as 5, and below zero -9 gives the same as -5.
    EXPECT_EQ(run(7), run(5));
    EXPECT_EQ(run(-9), run(-5));

    // 24-bit input goes through its green channel.
    std::vector<uint8_t> rgb(size_t(40) * 3 * 20, 230);
    // A row is 40 x 3 = 120 bytes and the + 1 picks the green byte. Red and blue stay at 230, so a
    // black pixel here can only come from green.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            rgb[size_t(y) * 120 + 3 * x + 1] = 20;
    uint8_t* out = nullptr;
    int32_t row, w, h, size, a, b, c, d;
    ASSERT_EQ(img_img2mono(rgb.data(), 120, 40, 20, 2400, 24, 0, 0, 300, 300, 0, 0, 39, 19, &out, &row, &w,
                           &h, &size, &a, &b, &c, &d),
              0);
    EXPECT_EQ(img_mono_get_value(out, row, 10, 10), 1);
    EXPECT_EQ(img_mono_get_value(out, row, 2, 2), 0);
    img_img2mono_free(&out);
    for (int32_t depth : {1, 16})
        EXPECT_EQ(img_img2mono(rgb.data(), 120, 40, 20, 2400, depth, 0, 0, 300, 300, 0, 0, 39, 19, &out, &row,
                               &w, &h, &size, &a, &b, &c, &d),
                  -3);
    EXPECT_EQ(img_img2mono(rgb.data(), 120, 40, 20, 2400, 24, 0, 0, -25, 300, 0, 0, 39, 19, &out, &row, &w,
                           &h, &size, &a, &b, &c, &d),
              -3);
    // The record-level call refuses the 24-bit depth that img_img2mono accepts.
    KELVAIMG colour{rgb.data(), 24, 0, 40, 20, 120, 2400, 300, 300, 0, 0, 39, 19};
    const int32_t params[2] = {0, 0};
    KELVAIMG res{};
    EXPECT_EQ(Kelva_gray2mono(&colour, params, &res), -3);
}

TEST(Binarisation, LongRulesKeepTheWholeImageResult) {
    Grey g(1300, 20, 230);
    g.fill(50, 8, 1249, 10, 150); // 1200 x 3
    g.fill(60, 9, 70, 9, 120);
    // Selectors -1 and 0 must agree byte for byte, although the rule has a darker stretch of 11
    // pixels in its middle row.
    const int32_t whole[2] = {-1, 0}, full[2] = {0, 0};
    KELVAIMG a{}, b{};
    ASSERT_EQ(Kelva_gray2mono(&g.rec, whole, &a), 0);
    ASSERT_EQ(Kelva_gray2mono(&g.rec, full, &b), 0);
    EXPECT_EQ(std::vector<uint8_t>(a.pData, a.pData + a.nImageSize),
              std::vector<uint8_t>(b.pData, b.pData + b.nImageSize));
    EXPECT_TRUE(Black(b, 600, 9));
    Kelva_gray2mono_free(0, 0, &a.pData);
    Kelva_gray2mono_free(0, 0, &b.pData);
}

TEST(Binarisation, OtsuThreshold) {
    int32_t histogram[256] = {};
    histogram[50] = 10;
    histogram[200] = 10;
    // The mean passed in is (10 x 50 + 10 x 200) / 20 = 125. The result is the level of the lower
    // peak itself.
    EXPECT_EQ(getThreshold_OFJ(histogram, 256, 20, 200, 50, 125.0f), 50);
    // With both level arguments at 50 there is no range left to split, and the result is 0.
    EXPECT_EQ(getThreshold_OFJ(histogram, 256, 20, 50, 50, 50.0f), 0);
}

} // namespace
