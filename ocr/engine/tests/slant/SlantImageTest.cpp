#include "regions/slant/SlantImage.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A bottom-up DIB section of the given depth whose pixel (x, y) (y from the top) is fill(x, y) in
// blue, green and red.
HBITMAP makeBitmap(int width, int height, int bits, const std::function<uint8_t(int, int)>& fill) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = uint16_t(bits);
    void* pixels = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, 0, &pixels, nullptr, 0);
    const int row = (width * bits / 8 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                static_cast<uint8_t*>(pixels)[size_t(height - 1 - y) * row + size_t(x) * (bits / 8) + c] =
                    fill(x, y);
    return bmp;
}

// Blue of stretched pixel (x, y), y from the top of the bottom-up section.
uint8_t blueAt(HBITMAP section, int x, int y) {
    const auto* info = static_cast<const BITMAPINFO*>(section);
    const int h = info->bmiHeader.biHeight, w = info->bmiHeader.biWidth;
    return GetBitPointer(info)[(size_t(h - 1 - y) * w + x) * 4];
}

// Blue of stretched pixel (x, i) in stored order (row 0 is the bottom row).
uint8_t storedBlue(HBITMAP section, int x, int i) {
    const auto* info = static_cast<const BITMAPINFO*>(section);
    return GetBitPointer(info)[(size_t(i) * info->bmiHeader.biWidth + x) * 4];
}

TEST(SlantImage, CubicWeights) {
    struct Case {
        int kernel, u;
        int32_t expected[4];
    } cases[] = {
        {0, 0, {0, 256, 0, 0}},         {1, 0, {0, 256, 0, 0}},         {2, 0, {0, 256, 0, 0}},
        {0, 128, {-32, 160, 160, -32}}, {1, 128, {-24, 152, 152, -24}}, {2, 128, {-16, 144, 144, -16}},
        {0, 64, {-36, 228, 76, -12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kernel " << c.kernel << " u " << c.u);
        int32_t w[4];
        ASSERT_EQ(sla_CubicWeights(c.kernel, c.u, w), 1);
        EXPECT_EQ(std::vector<int32_t>(w, w + 4), std::vector<int32_t>(c.expected, c.expected + 4));
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 256);
    }
    int32_t w[4];
    EXPECT_EQ(sla_CubicWeights(3, 10, w), 0);
}

TEST(SlantImage, StretchKeepsTheCornerAndComputesEveryPixel) {
    HBITMAP src = makeBitmap(12, 12, 24, [](int x, int y) { return uint8_t(20 * x + 7 * y + 3); });
    RECT r{1, 1, 11, 11};
    for (int kernel = 0; kernel <= 2; ++kernel) {
        SCOPED_TRACE(kernel);
        HBITMAP out = sla_StretchBitmapBicubic(src, 20, 20, &r, uint8_t(kernel));
        ASSERT_NE(out, nullptr);
        // Stored pixel (0, 0) is the rectangle's first stored pixel: source (1, 10) from the top.
        EXPECT_EQ(storedBlue(out, 0, 0), 20 * 1 + 7 * 10 + 3);
        // Alpha is opaque for a 24-bit source; the last stored pixel is computed as well.
        const auto* info = static_cast<const BITMAPINFO*>(out);
        const uint8_t* last = GetBitPointer(info) + (20 * 20 - 1) * 4;
        EXPECT_NE(last[0], 0);
        EXPECT_EQ(last[3], 0xFF);
        DeleteObject(out);
    }
    HBITMAP bilinear = sla_StretchBitmapBilinear(src, 20, 20, &r);
    ASSERT_NE(bilinear, nullptr);
    EXPECT_EQ(storedBlue(bilinear, 0, 0), 93);
    EXPECT_EQ(storedBlue(bilinear, 2, 0), 113); // copied from the rectangle's second column
    EXPECT_EQ(storedBlue(bilinear, 1, 0), 103); // halfway
    DeleteObject(bilinear);
    DeleteObject(src);
}

// A hard edge rings under the cubic kernels: the overshoot on either side clamps to 0 and 255.
TEST(SlantImage, StretchOvershootClamps) {
    HBITMAP src = makeBitmap(16, 4, 32, [](int x, int) { return uint8_t(x < 8 ? 0 : 255); });
    RECT r{0, 0, 16, 4};
    HBITMAP out = sla_StretchBitmapBicubic(src, 64, 4, &r, 0);
    ASSERT_NE(out, nullptr);
    for (int x = 0; x < 64; ++x) {
        const uint8_t v = blueAt(out, x, 1);
        if (x < 26) {
            EXPECT_EQ(v, 0) << x;
        } else if (x > 34) {
            EXPECT_EQ(v, 255) << x;
        }
    }
    EXPECT_EQ(GetBitPointer(static_cast<const BITMAPINFO*>(out))[3], 0); // 32-bit source: alpha 0
    DeleteObject(out);
    DeleteObject(src);
}

TEST(SlantImage, ExpandGivesA24BitPackedDib) {
    HBITMAP src = makeBitmap(8, 6, 24, [](int x, int y) { return uint8_t(x * 30 + y); });
    BITMAPINFO* packed = nullptr;
    ASSERT_EQ(sla_expandBitmap(nullptr, src, nullptr, &packed, 2, nullptr, RECT{0, 0, 8, 6}, 0), 0);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->bmiHeader.biWidth, 16);
    EXPECT_EQ(packed->bmiHeader.biHeight, 12);
    EXPECT_EQ(packed->bmiHeader.biBitCount, 24);
    void* holder[3] = {};
    ASSERT_EQ(sla_setImage(packed, holder, 800), 1);
    auto* rec = static_cast<VUMOOCR_BITMAP*>(holder[0]);
    EXPECT_EQ(rec->resolution, 800);
    EXPECT_EQ(rec->area.right, 15);
    EXPECT_EQ(rec->area.bottom, 11);
    GR_FREE(rec);
    GR_FREE(packed);
    EXPECT_EQ(sla_expandBitmap(nullptr, src, nullptr, &packed, 2, nullptr, RECT{0, 0, 9, 6}, 0), -4);
    EXPECT_EQ(packed, nullptr);
    DeleteObject(src);
}

TEST(SlantImage, GreyAndOtsu) {
    HBITMAP src = makeBitmap(10, 3, 24, [](int x, int y) { return uint8_t(y == 0 ? 200 : 10 * x); });
    const auto* info = static_cast<const BITMAPINFO*>(src);
    VUMOOCR_AREA area{2, 0, 5, 1};
    uint8_t* grey = nullptr;
    ASSERT_EQ(sla_BitmapToGrayImg(&info->bmiHeader, &area, GetBitPointer(info), &grey), 0);
    EXPECT_EQ(std::vector<uint8_t>(grey, grey + 8),
              (std::vector<uint8_t>{200, 200, 200, 200, 20, 30, 40, 50}));
    GR_FREE(grey);

    struct Case {
        uint8_t value;
        uint8_t firstByte;
    } cases[] = {{128, 0x00}, {0, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        std::vector<uint8_t> flat(12 * 2, c.value);
        std::vector<uint8_t> out(8, 0xAA);
        ASSERT_EQ(sla_GrayImgToBinImgOtsu(flat.data(), 12, 2, 0, 0, out.data()), 0);
        EXPECT_EQ(out[0], c.firstByte);
        EXPECT_EQ(out[1], c.firstByte & 0xF0); // padding bits beyond the width are white
        EXPECT_EQ(out[2], 0);
        EXPECT_EQ(out[3], 0);
    }
    DeleteObject(src);
}

TEST(SlantImage, ReductionReadsTheLastRowOfEachStep) {
    // Five rows of 8 pixels by 2: output rows come from source rows 1 and 3 at even columns; output
    // row 2 would need source row 5 and stays white although row 4 is black.
    const uint8_t image[5] = {0xFF, 0xC0, 0xFF, 0xA0, 0xFF};
    uint8_t* out = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(sla_ReduceBinImg(image, 8, 5, 2, &out, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x80, 0xC0, 0x00}));
    GR_FREE(out);
}

TEST(SlantImage, Smoothing) {
    const uint8_t black3[3] = {0xE0, 0xE0, 0xE0};
    uint8_t* out = nullptr;
    ASSERT_EQ(sla_BinImgGaussian(black3, 3, 3, 1, &out), 0);
    EXPECT_EQ(out[32 + 1], 0);
    for (int i : {0, 2, 64, 66})
        EXPECT_EQ(out[i], 112) << i;
    EXPECT_EQ(out[3], 255); // row padding
    EXPECT_EQ(out[31], 255);
    GR_FREE(out);
    EXPECT_EQ(sla_BinImgGaussian(black3, 3, 3, 3, &out), SLA_ERR_KERNEL);

    double* kernel = reinterpret_cast<double*>(1);
    EXPECT_EQ(sla_MakeGaussianFilter(0, &kernel, 1.0), SLA_ERR_RADIUS);
    EXPECT_EQ(kernel, nullptr);
    ASSERT_EQ(sla_MakeGaussianFilter(1, &kernel, 1.0), 0);
    double total = 0;
    for (int i = 0; i < 9; ++i)
        total += kernel[i];
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(kernel[0], kernel[8]);
    EXPECT_GT(kernel[4], kernel[1]);

    // A vertical edge keeps its flat sides and softens in between; edges clamp to the border pixel.
    std::vector<uint8_t> grey(6 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            grey[y * 6 + x] = x < 3 ? 0 : 160;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(sla_GrayImgGaussian(grey.data(), 6, 4, kind, &out), 0);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[5], 160);
        EXPECT_GT(out[3], 0);
        EXPECT_LT(out[3], 160);
        GR_FREE(out);
    }
    ASSERT_EQ(sla_GrayImgGaussian2(grey.data(), 6, 4, kernel, 1, &out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_GT(out[3], 80);
    GR_FREE(out);
    GR_FREE(kernel);
    EXPECT_EQ(sla_GrayImgGaussian(grey.data(), 6, 4, 0, &out), SLA_ERR_KERNEL);
}

} // namespace
