// Bitmap and colour to grey, and the gated enlarged Niblack binary image.
#include "colour/textimage/GreyConversions.h"
#include "glyphread/TextImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(GreyConversions, BothGreyFormulasOnOnePixel) {
    // One pixel (B 250, G 200, R 10) as a 24-bit DIB row and as packed colour.
    Bytes dib(sizeof(BITMAPINFOHEADER), 0);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = 1;
    hdr->biHeight = 1;
    hdr->biBitCount = 24;
    const Bytes bits = {250, 200, 10, 0};
    Bytes grey(4, 0xEE);
    EXPECT_EQ(vumo_ocr_BitmapToGrayImg(hdr, bits.data(), grey.data()), 0u);
    EXPECT_EQ(grey[0], 149);
    EXPECT_EQ(grey[1] | grey[2] | grey[3], 0); // row padding

    Bytes colour(12, 0); // one row of four pixels
    std::memcpy(colour.data(), bits.data(), 3);
    EXPECT_EQ(vumo_ocr_ColorToGrayImg(colour.data(), 1, 1, grey.data()), 0u);
    EXPECT_EQ(grey[0], 148);
    EXPECT_EQ(vumo_ocr_ColorToGrayImg(nullptr, 1, 1, grey.data()), VUMOOCR_ERR_TEXTIMG_NULL);
    EXPECT_EQ(vumo_ocr_ColorToGrayImg(colour.data(), 0, 1, grey.data()), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
}

TEST(GreyConversions, PaletteBitmaps) {
    // A 4-bit DIB with a two-entry palette: index 1 is white, indices past the palette read 255.
    Bytes dib(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = 3;
    hdr->biHeight = 1;
    hdr->biBitCount = 4;
    hdr->biClrUsed = 2;
    auto* pal = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
    pal[0] = {0, 0, 100, 0}; // red 100
    pal[1] = {255, 255, 255, 0};
    const Bytes bits = {0x01, 0x70, 0, 0};
    Bytes grey(4, 0xEE);
    ASSERT_EQ(vumo_ocr_BitmapToGrayImg(hdr, bits.data(), grey.data()), 0u);
    EXPECT_EQ(grey[0], (306 * 100 + 512) >> 10);
    EXPECT_EQ(grey[1], 255);
    EXPECT_EQ(grey[2], 255); // index 7
    hdr->biClrUsed = 17;
    EXPECT_EQ(vumo_ocr_BitmapToGrayImg(hdr, bits.data(), grey.data()), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    hdr->biBitCount = 16;
    EXPECT_EQ(vumo_ocr_BitmapToGrayImg(hdr, bits.data(), grey.data()), 14u);
    EXPECT_EQ(vumo_ocr_BitmapToGrayImg(nullptr, bits.data(), grey.data()), VUMOOCR_ERR_TEXTIMG_NULL);

    // A packed bitmap, pixels right after a two-entry palette: a palette said to be longer, or a header
    // size that moves it, would run into the pixels and is refused by every bitmap entry.
    Bytes packed(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + 4, 0);
    std::memcpy(packed.data(), dib.data(), dib.size());
    auto* ph = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
    ph->biBitCount = 4;
    const uint8_t* pixels = packed.data() + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
    struct Row {
        uint32_t used, size;
        uint32_t rc;
    } rows[] = {{2, 40, 0},
                {3, 40, VUMOOCR_ERR_TEXTIMG_ARGUMENT},
                {0, 40, VUMOOCR_ERR_TEXTIMG_ARGUMENT},
                {2, 44, VUMOOCR_ERR_TEXTIMG_ARGUMENT},
                {1, 44, 0}};
    unsigned tw = 0, th = 0, ts = 0;
    TEXTIMG_PARA para{};
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, 3, 1, &para, &tw, &th, &ts), 0);
    Bytes text(ts);
    for (const Row& r : rows) {
        ph->biClrUsed = r.used;
        ph->biSize = r.size;
        EXPECT_EQ(vumo_ocr_BitmapToGrayImg(ph, pixels, grey.data()), r.rc) << r.used << " " << r.size;
        EXPECT_EQ(vumo_ocr_BitmapToTextImg(ph, pixels, 0, text.data(), para), r.rc)
            << r.used << " " << r.size;
    }
}

TEST(GreyConversions, ParameterTableByResolution) {
    struct Row {
        unsigned dpi;
        GRAYBIN_PARA p;
    } rows[] = {{85, {-0.5, 8, 17, -0.03}}, {86, {-0.7, 6, 13, -0.01}}, {95, {-0.7, 6, 13, -0.01}},
                {100, {-0.6, 6, 13, -0.1}}, {125, {-0.6, 6, 13, -0.1}}, {126, {-0.9, 3, 7, -0.1}},
                {175, {-0.9, 3, 7, -0.1}},  {176, {-1.1, 2, 5, -0.1}},  {600, {-1.1, 2, 5, -0.1}}};
    for (const Row& r : rows) {
        GRAYBIN_PARA p{};
        unsigned w = 0, h = 0, size = 0;
        ASSERT_EQ(vumo_ocr_GrayToBinImgPara(r.dpi, 10, 4, &p, &w, &h, &size), 0u);
        EXPECT_EQ(p.global_k, r.p.global_k) << r.dpi;
        EXPECT_EQ(p.expand, r.p.expand) << r.dpi;
        EXPECT_EQ(p.window, r.p.window) << r.dpi;
        EXPECT_EQ(p.local_k, r.p.local_k) << r.dpi;
        EXPECT_EQ(w, unsigned(r.p.expand * 9 + 1));
        EXPECT_EQ(size, unsigned(r.p.expand * 3 + 1) * ((w + 31) / 32) * 4);
    }
}

TEST(GreyConversions, GatedBinaryImage) {
    // Width 5, stride 8: the padding zeros count in the page threshold.
    const int w = 5, h = 4;
    Bytes grey(8 * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[size_t(y) * 8 + x] = x == 2 ? 20 : 200;
    int gate = 0;
    ThresholdAllOCR(grey.data(), w, h, &gate, 0.0);
    EXPECT_EQ(gate, (4 * 200 + 20) * h / (8 * h)); // mean over 32 bytes

    // A dark column on a bright 16 x 6 page: the page gate lets its cells through.
    const int pw = 16, ph = 6;
    Bytes page(size_t(pw) * ph, 200);
    for (int y = 0; y < ph; ++y)
        page[size_t(y) * pw + 8] = 20;
    GRAYBIN_PARA p{-1.1, 2, 5, -0.1};
    Bytes out(4 * 11, 0xFF);
    ASSERT_EQ(vumo_ocr_GrayToBinImg(page.data(), pw, ph, out.data(), p), 0u);
    auto at = [&](int X, int Y) { return (out[size_t(Y) * 4 + X / 8] & (0x80 >> (X % 8))) != 0; };
    EXPECT_TRUE(at(16, 4));  // the dark column
    EXPECT_FALSE(at(14, 4)); // bright ground beside it
    EXPECT_FALSE(at(2, 4));

    // A gate below every pixel leaves all cells white.
    Bytes none(64, 0xFF);
    ASSERT_EQ(NiblackSubpixTest(grey.data(), w, h, 5, none.data(), 10, -0.1, 2), 0);
    for (size_t i = 0; i < 4 * 7; ++i)
        EXPECT_EQ(none[i], 0);

    for (int window : {0, 1}) {
        p.window = window;
        EXPECT_EQ(vumo_ocr_GrayToBinImg(page.data(), pw, ph, out.data(), p), VUMOOCR_ERR_TEXTIMG_ARGUMENT)
            << window;
    }
    p.window = 5;
    EXPECT_EQ(vumo_ocr_GrayToBinImg(nullptr, pw, ph, out.data(), p), VUMOOCR_ERR_TEXTIMG_NULL);

    // The same page as an 8-bit grey DIB gives the same image; a 16-bit one the grey conversion's code.
    std::vector<uint8_t> dib(40 + 1024, 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = pw;
    hd.biHeight = ph;
    hd.biBitCount = 8;
    std::memcpy(dib.data(), &hd, sizeof hd);
    for (int i = 0; i < 256; ++i)
        dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = uint8_t(i);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    Bytes viaDib(out.size(), 0xFF);
    ASSERT_EQ(vumo_ocr_GrayToBinImg(page.data(), pw, ph, out.data(), p), 0u);
    ASSERT_EQ(vumo_ocr_BitmapToBinImg(header, page.data(), viaDib.data(), p), 0u);
    EXPECT_EQ(viaDib, out);
    header->biBitCount = 16;
    EXPECT_EQ(vumo_ocr_BitmapToBinImg(header, page.data(), viaDib.data(), p), 14u);
    EXPECT_EQ(vumo_ocr_BitmapToBinImg(nullptr, page.data(), viaDib.data(), p), VUMOOCR_ERR_TEXTIMG_NULL);
    header->biBitCount = 8;
    header->biHeight = INT32_MIN; // no 32-bit magnitude
    EXPECT_EQ(vumo_ocr_BitmapToGrayImg(header, page.data(), viaDib.data()), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    EXPECT_EQ(vumo_ocr_BitmapToBinImg(header, page.data(), viaDib.data(), p), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    header->biHeight = ph;
    p.window = 0;
    EXPECT_EQ(vumo_ocr_BitmapToBinImg(header, page.data(), viaDib.data(), p), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
}

} // namespace

namespace {

TEST(GreyConversions, RemoveNoiseErasesSpecksOnWeakGradients) {
    // Plane 8 x 6, enlarged twice into a 15 x 11 text image (stride 4). Columns 0..3 of the plane are 0,
    // 4..7 are 30: a step with gradient 120 in plane columns 3 and 4.
    const int pw = 8, ph = 6, f = 2, stride = 4;
    Bytes plane(size_t(pw) * ph, 0);
    for (int y = 0; y < ph; ++y)
        for (int x = 4; x < pw; ++x)
            plane[size_t(y) * pw + x] = 30;
    Bytes text(size_t(stride) * 11, 0);
    auto set = [&](int x, int y) { text[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    auto at = [&](int x, int y) { return (text[size_t(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0; };
    set(2, 2), set(3, 2);                       // 2 x 1 on flat ground: erased unmeasured
    set(6, 6), set(7, 6), set(6, 7), set(7, 7); // 2 x 2 on the step (plane column 3): kept
    set(2, 6), set(3, 6), set(2, 7), set(3, 7); // 2 x 2 on flat ground: erased
    ASSERT_EQ(removeNoise(text.data(), 15, 11, stride, plane.data(), pw, ph, pw, 0, 0, 14, 10, f), 0);
    EXPECT_FALSE(at(2, 2));
    EXPECT_FALSE(at(3, 2));
    EXPECT_TRUE(at(6, 6));
    EXPECT_TRUE(at(7, 7));
    EXPECT_FALSE(at(2, 6));
    EXPECT_FALSE(at(3, 7));
}

} // namespace
