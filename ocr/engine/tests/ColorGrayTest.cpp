// Grey images of colour bitmaps: 24-bit and palette pixels, the sampling step, refused bit counts.
#include "tables/color/ColorGray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bitmap of w x h pixels with the given bit count: header, palette (for up to 8 bits), rows.
struct Bitmap {
    std::vector<uint8_t> bytes;
    size_t stride, palette;
    Bitmap(int w, int h, int bits, std::vector<uint32_t> colours = {}) {
        stride = bits == 24  ? (size_t(3) * w + 3) / 4 * 4
                 : bits == 8 ? (size_t(w) + 3) / 4 * 4
                 : bits == 4 ? ((size_t(w) + 1) / 2 + 3) / 4 * 4
                             : ((size_t(w) + 7) / 8 + 3) / 4 * 4;
        palette = colours.size() * 4;
        bytes.assign(40 + palette + stride * size_t(h), 0);
        BITMAPINFOHEADER hd{};
        hd.biSize = 40, hd.biWidth = w, hd.biHeight = h, hd.biPlanes = 1, hd.biBitCount = WORD(bits);
        hd.biClrUsed = DWORD(colours.size());
        std::memcpy(bytes.data(), &hd, sizeof hd);
        for (size_t i = 0; i < colours.size(); ++i) {
            uint8_t* p = bytes.data() + 40 + 4 * i;
            p[0] = uint8_t(colours[i]), p[1] = uint8_t(colours[i] >> 8), p[2] = uint8_t(colours[i] >> 16);
        }
    }
    const BITMAPINFOHEADER* header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()); }
    uint8_t* row(int y) { return bytes.data() + 40 + palette + stride * size_t(y); }
};

TEST(GlyphreadColorGray, PixelsOfEveryDepthBecomeGrey) {
    // 24 bits: blue, green, red; grey = (306 R + 601 G + 117 B + 512) / 1024.
    Bitmap rgb(3, 2, 24);
    uint8_t* p = rgb.row(0);
    p[0] = 0, p[1] = 0, p[2] = 255;     // red
    p[3] = 0, p[4] = 255, p[5] = 0;     // green
    p[6] = 255, p[7] = 255, p[8] = 255; // white
    rgb.row(1)[0] = 255;                // blue
    std::vector<uint8_t> grey(6, 7);
    ColorHyouBitmapToGrayImg(rgb.header(), rgb.row(0), grey.data(), 1);
    EXPECT_EQ(grey, (std::vector<uint8_t>{76, 150, 255, 29, 0, 0}));
    // 8, 4 and 1 bits through the palette; entries beyond it are white.
    Bitmap eight(2, 1, 8, {0x000000, 0xFF0000});
    eight.row(0)[0] = 1, eight.row(0)[1] = 9;
    std::vector<uint8_t> g8(2);
    ColorHyouBitmapToGrayImg(eight.header(), eight.row(0), g8.data(), 1);
    EXPECT_EQ(g8, (std::vector<uint8_t>{76, 255}));
    Bitmap four(3, 1, 4, {0xFFFFFF, 0x000000});
    four.row(0)[0] = 0x10, four.row(0)[1] = 0x10; // columns 0 and 2 are the high nibbles
    std::vector<uint8_t> g4(3);
    ColorHyouBitmapToGrayImg(four.header(), four.row(0), g4.data(), 1);
    EXPECT_EQ(g4, (std::vector<uint8_t>{0, 255, 0}));
    Bitmap one(10, 1, 1, {0xFFFFFF, 0x000000});
    one.row(0)[0] = 0x81, one.row(0)[1] = 0x40; // columns 0, 7 and 9
    std::vector<uint8_t> g1(10);
    ColorHyouBitmapToGrayImg(one.header(), one.row(0), g1.data(), 1);
    EXPECT_EQ(g1, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 255, 0, 255, 0}));
    // Other depths write nothing.
    Bitmap sixteen(2, 1, 24);
    reinterpret_cast<BITMAPINFOHEADER*>(sixteen.bytes.data())->biBitCount = 16;
    std::vector<uint8_t> none(2, 7);
    ColorHyouBitmapToGrayImg(sixteen.header(), sixteen.row(0), none.data(), 1);
    EXPECT_EQ(none, (std::vector<uint8_t>{7, 7}));
}

TEST(GlyphreadColorGray, TheStepSamplesEveryStepthRowAndColumn) {
    Bitmap eight(5, 5, 8, std::vector<uint32_t>(256, 0));
    // Grey levels i through a palette of 256 greys; pixel (x, y) holds 10 y + x.
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = eight.bytes.data() + 40 + 4 * size_t(i);
        e[0] = e[1] = e[2] = uint8_t(i);
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            eight.row(y)[x] = uint8_t(10 * y + x);
    std::vector<uint8_t> g(9, 0);
    EXPECT_EQ(Cp_Color2Gray(eight.header(), eight.row(0), g.data(), 0, 0, 2), 0);
    EXPECT_EQ(g, (std::vector<uint8_t>{0, 2, 4, 20, 22, 24, 40, 42, 44}));
    std::vector<uint8_t> g3(4, 0);
    Cp_Color2Gray(eight.header(), eight.row(0), g3.data(), 0, 0, 3);
    EXPECT_EQ(g3, (std::vector<uint8_t>{0, 3, 30, 33}));
}

TEST(GlyphreadColorGray, TheColourPathKeepsRulesThinnerThanItsFactor) {
    // A white 24-bit bitmap 6 x 6 with a one-pixel blue rule on row 3 and a one-pixel column 5.
    Bitmap rgb(6, 6, 24);
    for (int y = 0; y < 6; ++y)
        std::memset(rgb.row(y), 255, rgb.stride);
    for (int x = 0; x < 6; ++x) {
        uint8_t* p = rgb.row(3) + 3 * x;
        p[0] = 160, p[1] = 40, p[2] = 40;
    }
    for (int y = 0; y < 6; ++y)
        rgb.row(y)[15] = rgb.row(y)[16] = rgb.row(y)[17] = 0;
    const uint8_t rule = uint8_t((306 * 40 + 601 * 40 + 117 * 160 + 512) / 1024);
    std::vector<uint8_t> sampled(9, 0), colourPath(9, 0);
    ColorHyouBitmapToGrayImg(rgb.header(), rgb.row(0), sampled.data(), 2);
    EXPECT_EQ(sampled, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(Cp_Color2Gray(rgb.header(), rgb.row(0), colourPath.data(), 3, 3, 2), 0);
    EXPECT_EQ(colourPath, (std::vector<uint8_t>{255, 255, 0, rule, rule, 0, 255, 255, 0}));
}

} // namespace
