#include "HubTestSupport.h"

#include <cstring>
#include <vector>

using namespace ocrhub;

namespace {

// An image record over a vector the test owns.
struct Image {
    std::vector<uint8_t> pixels;
    _KELVAIMG record{};
    Image(int depth, int width, int height, int bytesPerLine, int reso = 300)
        : pixels(size_t(bytesPerLine) * height) {
        record = _KELVAIMG{pixels.data(), depth, 0, width, height,    bytesPerLine, int32_t(pixels.size()),
                           reso,          reso,  0, 0,     width - 1, height - 1};
    }
    void ink(int x, int y) { pixels[size_t(y) * record.nLineBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    bool inked(int x, int y) const {
        return pixels[size_t(y) * record.nLineBytes + x / 8] & (0x80 >> (x % 8));
    }
};

bool Ink(const _KELVAIMG& img, int x, int y) {
    return img.pData[size_t(y) * img.nLineBytes + x / 8] & (0x80 >> (x % 8));
}

TEST(ImageOps, OtsuThresholdAndThresholding) {
    // A uniform image has no between-class variance: threshold 0, only black pixels become ink.
    std::vector<uint8_t> grey(16, 128);
    EXPECT_EQ(threshold_otsu(grey.data(), 4, 4, 4), 0);
    // Two populations: the threshold separates them, the smallest t of the best variance.
    for (int i = 0; i < 8; ++i)
        grey[i] = 20;
    const int t = threshold_otsu(grey.data(), 4, 4, 4);
    EXPECT_GE(t, 20);
    EXPECT_LT(t, 128);
    // A row of width 10 fills two output bytes and leaves the six low bits of the second clear.
    std::vector<uint8_t> row(10, 0);
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    simple_GrayToMonoImg(row.data(), 10, 1, 10, 0, out, 4);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xC0);
    EXPECT_EQ(out[2], 0);
}

TEST(ImageOps, ColorToMonoChoosesTheChannelWithTheLargestSum) {
    // One channel is 100 on the left half and 255 on the right, the other two the same value
    // everywhere. Ink appears on the left only when the varying channel is the one chosen.
    struct Case {
        int varying;
        uint8_t others;
        bool ink;
    };
    for (const Case& k : {Case{0, 50, true}, Case{1, 50, true}, Case{2, 50, true},
                          // first sum 1420 against 1600: the third channel, uniform, is chosen
                          Case{0, 200, false}}) {
        SCOPED_TRACE(testing::Message() << "varying channel " << k.varying << ", others " << int(k.others));
        Image src(24, 8, 2, 24);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c)
                    src.pixels[size_t(y) * 24 + x * 3 + c] = c == k.varying ? (x < 4 ? 100 : 255) : k.others;
        _KELVAIMG dst{};
        ASSERT_EQ(ColorToMono(&src.record, &dst), 0);
        EXPECT_EQ(dst.nDepth, 1);
        EXPECT_EQ(dst.nLineBytes, 4);
        EXPECT_EQ(dst.nImageSize, 8);
        EXPECT_EQ(dst.nEndX, 7);
        EXPECT_EQ(Ink(dst, 0, 0), k.ink);
        EXPECT_EQ(Ink(dst, 3, 1), k.ink);
        EXPECT_FALSE(Ink(dst, 7, 1));
        std::free(dst.pData);
    }
    // All black: every sum is 0, the second byte is taken and every pixel is ink.
    Image black(24, 3, 1, 12);
    _KELVAIMG dst{};
    ASSERT_EQ(ColorToMono(&black.record, &dst), 0);
    EXPECT_TRUE(Ink(dst, 0, 0) && Ink(dst, 2, 0));
    EXPECT_FALSE(Ink(dst, 3, 0));
    std::free(dst.pData);
}

TEST(ImageOps, HalvingIntoGreyCountsBlackPixelsAndMapsResolutions) {
    Image mono(1, 10, 3, 4, 1200);
    // Output pixels 0..4 see 0, 1, 2, 3 and 4 black pixels.
    mono.ink(2, 0);
    mono.ink(4, 0);
    mono.ink(5, 0);
    mono.ink(6, 0);
    mono.ink(7, 0);
    mono.ink(6, 1);
    for (int x = 8; x < 10; ++x) {
        mono.ink(x, 0);
        mono.ink(x, 1);
    }
    mono.ink(0, 2); // the odd last row is dropped
    _KELVAIMG img = mono.record;
    img.pData = static_cast<uint8_t*>(std::malloc(mono.pixels.size()));
    std::memcpy(img.pData, mono.pixels.data(), mono.pixels.size());
    ASSERT_EQ(BWBMP2GrayBMP(&img), 0);
    EXPECT_EQ(img.nDepth, 8);
    EXPECT_EQ(img.nWidth, 5);
    EXPECT_EQ(img.nHeight, 1);
    EXPECT_EQ(img.nLineBytes, 8);
    EXPECT_EQ(img.nImageSize, 8);
    EXPECT_EQ(img.nXReso, 600);
    EXPECT_EQ(img.nYReso, 600);
    const uint8_t expected[8] = {255, 192, 160, 128, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(img.pData, expected, 8), 0);
    std::free(img.pData);

    for (auto [given, taken] : {std::pair{1200, 600}, {600, 300}, {400, 400}, {1250, 1250}}) {
        Image m(1, 4, 4, 4, given);
        _KELVAIMG i = m.record;
        i.pData = static_cast<uint8_t*>(std::calloc(16, 1));
        ASSERT_EQ(BWBMP2GrayBMP(&i), 0);
        EXPECT_EQ(i.nXReso, taken) << given;
        std::free(i.pData);
    }
    Image grey(8, 4, 4, 4);
    EXPECT_EQ(BWBMP2GrayBMP(&grey.record), 1);
    EXPECT_EQ(BWBMP2GrayBMP(nullptr), 1);
}

TEST(ImageOps, BitmapExportGrowsTheRectangleByOnePixelAndStoresRowsBottomUp) {
    Image img(8, 300, 400, 300);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            img.pixels[size_t(y) * 300 + x] = uint8_t((x + y) & 0xFF);
    uint8_t* dib = nullptr;
    size_t size = 0;
    ASSERT_EQ(KELVAImg2BMPData(&img.record, &dib, _OcrRect{10, 20, 100, 200}, &size), 0);
    int32_t width = 0, height = 0, used = 0;
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    std::memcpy(&used, dib + 32, 4);
    EXPECT_EQ(width, 93);
    EXPECT_EQ(height, 183);
    EXPECT_EQ(used, 256);
    const int rowLength = 300; // rows keep the image's full width, rounded to 4
    EXPECT_EQ(size, size_t(40 + 1024 + 183 * rowLength));
    const uint8_t* rows = dib + 40 + 1024;
    EXPECT_EQ(rows[0], uint8_t(9 + 201));                      // bottom row first: image row 201, column 9
    EXPECT_EQ(rows[size_t(182) * rowLength], uint8_t(9 + 19)); // last bitmap row: image row 19
    std::free(dib);

    // The whole image of a 24-bit RGB record, red and blue exchanged; 1-bit colours white then black.
    Image rgb(24, 2, 1, 8);
    rgb.pixels[0] = 1, rgb.pixels[1] = 2, rgb.pixels[2] = 3;
    ASSERT_EQ(KELVAImg2BMPData(&rgb.record, &dib, _OcrRect{0, 0, 2, 1}), 0);
    EXPECT_EQ(dib[40], 3);
    EXPECT_EQ(dib[41], 2);
    EXPECT_EQ(dib[42], 1);
    std::free(dib);
    Image mono(1, 8, 1, 4);
    ASSERT_EQ(KELVAImg2BMPData(&mono.record, &dib, _OcrRect{0, 0, 8, 1}), 0);
    const uint8_t colours[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(dib + 40, colours, 8), 0);
    std::free(dib);
    Image odd(16, 2, 2, 4);
    EXPECT_EQ(KELVAImg2BMPData(&odd.record, &dib, _OcrRect{0, 0, 2, 2}), 3);
    EXPECT_EQ(KELVAImg2BMPData(nullptr, &dib, _OcrRect{}), 1);
}

TEST(ImageOps, InkedExtentSkipsADarkBorderAndStopsOnTheWhiteRowAboveTheText) {
    Image img(1, 200, 100, 28);
    for (int x = 0; x < 200; ++x) {
        img.ink(x, 0);
        img.ink(x, 1); // dark border rows
    }
    for (int y = 40; y < 50; ++y)
        for (int x = 60; x < 120; ++x)
            img.ink(x, y);
    int l, t, r, b;
    ASSERT_EQ(range_update(img.pixels.data(), 200, 100, 28, 0, 0, 0, 199, 99, &l, &t, &r, &b), 0);
    EXPECT_EQ(t, 39);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(l, 59);
    EXPECT_EQ(r, 120);
    // A rectangle reaching past the image is handed back unchanged.
    ASSERT_EQ(range_update(img.pixels.data(), 200, 100, 28, 0, 0, 0, 200, 99, &l, &t, &r, &b), 0);
    EXPECT_EQ(r, 200);
    // A blank image gives nothing narrower: the rectangle comes back.
    Image blank(1, 200, 100, 28);
    ASSERT_EQ(range_update(blank.pixels.data(), 200, 100, 28, 0, 5, 6, 150, 90, &l, &t, &r, &b), 0);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{5, 6, 150, 90}));
}

TEST(ImageOps, ProfilesCountInkInsideTheRectangle) {
    Image img(1, 24, 2, 4);
    for (int x = 3; x < 21; ++x)
        img.ink(x, 0);
    uint16_t rows[2] = {99, 99};
    proj_y(rows, 5, 0, 18, 1, img.pixels.data(), 4);
    EXPECT_EQ(rows[0], 14);
    EXPECT_EQ(rows[1], 0);
    uint16_t columns[3];
    proj_x(columns, 2, 0, 4, 1, img.pixels.data(), 4);
    EXPECT_EQ((std::vector<int>{columns[0], columns[1], columns[2]}), (std::vector<int>{0, 1, 1}));
}

TEST(ImageOps, CopyFontSizeAndEmptyRectangle) {
    Image src(8, 4, 2, 4);
    src.pixels[5] = 77;
    _KELVAIMG dst{};
    ASSERT_EQ(CopyKELVAimg(&src.record, &dst), 0);
    EXPECT_NE(dst.pData, src.record.pData);
    EXPECT_EQ(dst.pData[5], 77);
    EXPECT_EQ(dst.nEndX, 3);
    std::free(dst.pData);
    EXPECT_EQ(CopyKELVAimg(nullptr, &dst), 3);

    EXPECT_EQ(GetFontSize(_OcrRect{0, 0, 10, 50}, 300, 0), 240);
    EXPECT_EQ(GetFontSize(_OcrRect{0, 0, 50, 10}, 300, 1), 240);
    EXPECT_EQ(GetFontSize(_OcrRect{0, 0, 10, 50}, 0, 0), 0);
    _OcrRect r{1, 2, 3, 4};
    ClearRect(&r);
    EXPECT_EQ(r.left, INT32_MAX);
    EXPECT_EQ(r.bottom, INT32_MIN);
}

} // namespace
