#include "Bindings.h"

#include <qv/synth/SynthImage.h>

#include <cstdlib>
#include <cstring>

namespace {

using qvfwtest::BothBindings;

// A KELVAIMG over a vector of pixels (rows of rowBytes).
struct Pixels {
    std::vector<uint8_t> px;
    KELVAIMG img{};
    Pixels(int32_t w, int32_t h, int32_t depth, int32_t dpi, uint8_t fill = 200) {
        const int32_t rowBytes = depth == 1 ? (w + 7) / 8 : w * (depth == 8 ? 1 : depth / 8);
        px.assign(size_t(rowBytes) * h, fill);
        img = KELVAIMG{px.data(), depth, 0, w, h, rowBytes, rowBytes * h, dpi, dpi, 0, 0, w - 1, h - 1};
    }
};

class Thumbnail : public BothBindings {};

TEST_P(Thumbnail, KernelAndSizeByResolutionAndHeight) {
    struct Case {
        int32_t w, h, dpi, depth, outW, outH, outXRes;
    };
    // A4 at 300 dpi (n = 6); a card at 150 dpi of 94 mm (3:2) and 95 mm (n = 3); the card at 300 dpi
    // (n = 3); a 75 dpi page (n = 0 raised to 1); a 1-bit card on the 3:2 path keeps its size.
    for (const Case& c : {Case{2480, 3508, 300, 24, 413, 584, 50}, Case{330, 556, 150, 8, 220, 370, 100},
                          Case{330, 562, 150, 8, 110, 187, 50}, Case{660, 1100, 300, 32, 220, 366, 100},
                          Case{60, 80, 75, 8, 60, 80, 75}, Case{330, 556, 150, 1, 330, 556, 150}}) {
        Pixels src(c.w, c.h, c.depth, c.dpi);
        KELVAIMG thumb{};
        ASSERT_EQ(qvfw::KelvaMakeThumbnail(&src.img, &thumb), 0) << c.w << "x" << c.h << "@" << c.dpi;
        EXPECT_EQ(thumb.nWidth, c.outW) << c.w << "x" << c.h << "@" << c.dpi;
        EXPECT_EQ(thumb.nHeight, c.outH) << c.w << "x" << c.h << "@" << c.dpi;
        EXPECT_EQ(thumb.nXReso, c.outXRes) << c.w << "x" << c.h << "@" << c.dpi;
        EXPECT_EQ(thumb.nDepth, c.depth == 1 ? 8 : c.depth);
        EXPECT_EQ(thumb.nLineBytes, thumb.nWidth * (thumb.nDepth == 8 ? 1 : thumb.nDepth / 8));
        EXPECT_EQ(thumb.nEndY, thumb.nHeight - 1);
        qvfw::KelvaFreeThumbnailImg(&thumb);
    }
    Pixels bad(10, 10, 16, 300);
    KELVAIMG out{};
    EXPECT_EQ(qvfw::KelvaMakeThumbnail(&bad.img, &out), -1003);
    Pixels zero(10, 10, 8, 0);
    EXPECT_EQ(qvfw::KelvaMakeThumbnail(&zero.img, &out), -1001);
}

TEST_P(Thumbnail, PreviewResolutionAt157And158Millimetres) {
    for (const auto& [h, res] : {std::pair{1855, 100}, std::pair{1867, 50}}) {
        Pixels src(300, h, 8, 300);
        KELVAIMG preview{};
        int32_t outRes = 0;
        ASSERT_EQ(qvfw::KelvaPreviewZoomImage(&src.img, &preview, &outRes), 0);
        EXPECT_EQ(outRes, res) << h;
        EXPECT_EQ(preview.nWidth, 300 / (300 / res));
        qvfw::KelvaFreeThumbnailImg(&preview);
    }
}

TEST_P(Thumbnail, KernelValues) {
    // 3:2 weights on a 3 x 3 grey block: the near pixel weighs 114, the two beside 57, the far one 28.
    Pixels grey(3, 3, 8, 150);
    const uint8_t v[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::memcpy(grey.px.data(), v, 9);
    KELVAIMG out{};
    ASSERT_EQ(qvfw::KelvaMakeThumbnail(&grey.img, &out), 0);
    ASSERT_EQ(out.nWidth, 2);
    EXPECT_EQ(out.pData[0], (114 * 10 + 57 * 20 + 57 * 40 + 28 * 50) >> 8);
    EXPECT_EQ(out.pData[3], (114 * 90 + 57 * 80 + 57 * 60 + 28 * 50) >> 8);
    qvfw::KelvaFreeThumbnailImg(&out);

    // A 1-bit page counts set bits as 255 and samples even offsets only: with n = 2 one pixel a block.
    Pixels mono(4, 2, 1, 200);
    mono.px = {0x80, 0x40}; // (0, 0) set; (1, 1) set but never sampled
    mono.img.pData = mono.px.data();
    mono.img.nLineBytes = 1;
    KELVAIMG dst{};
    ASSERT_EQ(qvfw::KelvaGetResizePrm(&mono.img, &dst, 100), -1001); // 1-bit needs a factor of 3 or 4
    mono.img.nXReso = mono.img.nYReso = 100;
    ASSERT_EQ(qvfw::KelvaMakeThumbnail(&mono.img, &out), 0); // 100 dpi, short page: n = 1
    EXPECT_EQ(out.pData[0], 255);
    EXPECT_EQ(out.pData[1], 0);
    qvfw::KelvaFreeThumbnailImg(&out);
}

TEST_P(Thumbnail, EnlargementRepeatsTheLastColumnAndRow) {
    Pixels src(3, 2, 8, 150);
    const uint8_t v[6] = {0, 100, 200, 50, 150, 250};
    std::memcpy(src.px.data(), v, 6);
    KELVAIMG dst{};
    ASSERT_EQ(qvfw::KelvaGetResizePrm(&src.img, &dst, 300), 0);
    ASSERT_EQ(dst.nWidth, 6);
    std::vector<uint8_t> out(size_t(dst.nImageSize));
    dst.pData = out.data();
    ASSERT_EQ(qvfw::KelvaResize(&src.img, &dst), 0);
    const uint8_t expected[24] = {0,  50,  100, 150, 200, 200, 25, 75,  125, 175, 225, 225,
                                  50, 100, 150, 200, 250, 250, 50, 100, 150, 200, 250, 250};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(out[size_t(i)], expected[i]) << i;
    // A buffer too small for the result is refused.
    dst.nImageSize = 20;
    EXPECT_EQ(qvfw::KelvaResize(&src.img, &dst), -1003);
}

TEST_P(Thumbnail, AutoResizeOnlyAt300Dpi) {
    Pixels page(6, 6, 24, 200, 77);
    ASSERT_EQ(qvfw::QvSvcAutoResoResize(&page.img), 0);
    EXPECT_EQ(page.img.nWidth, 6);
    page.img.nXReso = page.img.nYReso = 300;
    ASSERT_EQ(qvfw::QvSvcAutoResoResize(&page.img), 0);
    EXPECT_EQ(page.img.nWidth, 4);
    EXPECT_EQ(page.img.nXReso, 200);
    EXPECT_EQ(page.img.nLineBytes, 12);
    EXPECT_EQ(page.px[0], 77);
    page.img.nDepth = 1;
    EXPECT_EQ(qvfw::QvSvcAutoResoResize(&page.img), -1003);
}

TEST_P(Thumbnail, QvimgWrappers) {
    QVIMG* img = qvfwtest::MakeImage(300, 300, 8, [](int x, int, int) { return uint8_t(x); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 300);
    QVIMG* out = reinterpret_cast<QVIMG*>(1);
    EXPECT_EQ(qvfw::QDCreateThumbNailImg(img, nullptr, &out), -50);
    ASSERT_EQ(qvfw::QDCreateThumbNailImg(img, desc, &out), 0);
    EXPECT_EQ(out->nWidth, 100);
    EXPECT_EQ(out->pData[1], 4); // (3 + 4 + 5) / 3
    QvSvcDisposeQVIMG(out);
    (*desc)->hRes = 0;
    int32_t res = 0;
    EXPECT_EQ(qvfw::QDPreviewZoomImg(img, desc, &out, &res), -1001);
    EXPECT_EQ(out, nullptr);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

QVFW_BOTH_BINDINGS(Thumbnail);

} // namespace
