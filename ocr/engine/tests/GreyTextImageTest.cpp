// The grey-image text image: component binarisation and the whole pipeline on small drawn pages.
#include "colour/textimage/GreyTextImage.h"
#include "LabelBoxTestUtil.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A text image of a w x h grey image at factor f and its binarisation of the given labels.
struct TextImage {
    int W, H;
    size_t stride;
    Bytes bits;
    TextImage(int w, int h, int f)
        : W((w - 1) * f + 1), H((h - 1) * f + 1), stride(size_t((W + 31) / 32) * 4) {
        bits.assign(stride * size_t(H), 0);
    }
    bool at(int X, int Y) const { return bits[size_t(Y) * stride + X / 8] & (0x80 >> (X % 8)); }
    int count() const {
        int n = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                n += at(X, Y);
        return n;
    }
};

TextImage binarise(const Bytes& g, int w, int h, int f, const std::vector<LB>& labels) {
    TextImage t(w, h, f);
    int ow = 0, oh = 0, t1 = 9, t2 = 9, t3 = 9, t4 = 9;
    EXPECT_EQ(lbl_otsu_masked_niblackT05(g.data(), w, h, f, labels.data(), int(labels.size()), 0.75, 1.0,
                                         -0.1, t.bits.data(), &ow, &oh, &t1, &t2, &t3, &t4),
              0);
    EXPECT_EQ(ow, t.W);
    EXPECT_EQ(oh, t.H);
    EXPECT_EQ(t1 | t2 | t3 | t4, 0);
    return t;
}

// Light ground 220 with dark strokes (30) three pixels wide: hollow squares of side 16.
Bytes squares(int w, int h, int count, int stride) {
    Bytes g(size_t(stride) * h, 220);
    for (int n = 0; n < count; ++n) {
        const int x0 = 6 + n * 24, y0 = 6;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x)
                if (x < x0 + 3 || x >= x0 + 13 || y < y0 + 3 || y >= y0 + 13) g[size_t(y) * stride + x] = 30;
    }
    (void)w;
    return g;
}

TEST(GreyTextImage, ComponentsWithoutCellsAndTheUnionOfOverlaps) {
    const int w = 40, h = 28;
    const Bytes g = squares(w, h, 1, w);
    // One pixel wide or high: no cells, nothing set.
    EXPECT_EQ(binarise(g, w, h, 2, {glyphtest::labelBox(7, 4, 7, 24)}).count(), 0);
    EXPECT_EQ(binarise(g, w, h, 2, {glyphtest::labelBox(4, 7, 24, 7)}).count(), 0);

    const LB a = glyphtest::labelBox(4, 4, 16, 24), b = glyphtest::labelBox(10, 4, 24, 24);
    const TextImage ta = binarise(g, w, h, 2, {a}), tb = binarise(g, w, h, 2, {b}),
                    both = binarise(g, w, h, 2, {a, b});
    ASSERT_GT(ta.count(), 0);
    ASSERT_GT(tb.count(), 0);
    for (size_t i = 0; i < both.bits.size(); ++i)
        ASSERT_EQ(both.bits[i], ta.bits[i] | tb.bits[i]) << i;
    // The stroke is text, the ground inside the square is not.
    EXPECT_TRUE(both.at(2 * 7, 2 * 14));
    EXPECT_FALSE(both.at(2 * 14, 2 * 14));

    // Factor 1: the text image is the grey image's grid.
    const TextImage one = binarise(g, w, h, 1, {glyphtest::labelBox(4, 4, 24, 24)});
    EXPECT_EQ(one.W, w);
    EXPECT_TRUE(one.at(7, 14));
    EXPECT_FALSE(one.at(14, 14));
}

TEST(GreyTextImage, BorderTieCountsAsBrightText) {
    // Rows 10 and 200: the border holds as many dark as bright pixels, so the bright row is text.
    const int w = 4, h = 2;
    const Bytes g = {10, 10, 10, 10, 200, 200, 200, 200};
    const TextImage t = binarise(g, w, h, 2, {glyphtest::labelBox(0, 0, 3, 1)});
    EXPECT_TRUE(t.at(0, 2));
    EXPECT_FALSE(t.at(0, 0));
}

TEST(GreyTextImage, OwnImageMatchesThePageImage) {
    const int w = 40, h = 28;
    const Bytes g = squares(w, h, 1, w);
    const LB l = glyphtest::labelBox(4, 4, 24, 24);
    const TextImage page = binarise(g, w, h, 3, {l});
    uint8_t* own = nullptr;
    int ow = 0, oh = 0;
    ASSERT_EQ(one_lbl_otsu_masked_niblackT05(g.data(), w, h, 3, &l, &own, 0.75, 1.0, -0.1, &ow, &oh), 0);
    EXPECT_EQ(ow, 61);
    EXPECT_EQ(oh, 61);
    for (int Y = 0; Y < page.H; ++Y)
        for (int X = 0; X < page.W; ++X) {
            const bool inside = X >= 12 && Y >= 12 && X < 12 + ow && Y < 12 + oh;
            const bool o =
                inside && (own[size_t(Y - 12) * ((ow + 7) / 8) + (X - 12) / 8] & (0x80 >> ((X - 12) % 8)));
            ASSERT_EQ(page.at(X, Y), o) << X << "," << Y;
        }
    GR_FREE(own);
}

TEST(GreyTextImage, PipelineOnFlatAndDrawnPages) {
    const int w = 103, h = 30, stride = 104; // rows padded to 4 bytes
    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, w, h, &para, &W, &H, &size), 0);

    Bytes flat(size_t(stride) * h, 128);
    Bytes out(size, 0xFF);
    EXPECT_EQ(vumo_ocr_GrayToTextImg(flat.data(), w, h, 0, out.data(), para), 0u);
    for (uint8_t b : out)
        ASSERT_EQ(b, 0);

    const Bytes page = squares(w, h, 4, stride);
    const size_t rowBytes = size / H;
    for (int flags : {0x00, 0x04, 0x08, 0x0C, 0x10}) {
        std::fill(out.begin(), out.end(), 0xFF);
        ASSERT_EQ(vumo_ocr_GrayToTextImg(page.data(), w, h, flags, out.data(), para), 0u) << flags;
        auto at = [&](int x, int y) { return (out[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0; };
        for (int n = 0; n < 4; ++n) {
            const int x0 = 6 + n * 24;
            EXPECT_TRUE(at(2 * (x0 + 1), 2 * 14)) << flags << " square " << n;  // stroke
            EXPECT_FALSE(at(2 * (x0 + 8), 2 * 14)) << flags << " square " << n; // inner ground
        }
        EXPECT_FALSE(at(2, 2)) << flags;
    }
}

TEST(GreyTextImage, BadInputAndMemoryFailures) {
    TEXTIMG_PARA para{2, 1.0, -0.1};
    Bytes g(64, 0), out(64, 0);
    EXPECT_EQ(vumo_ocr_GrayToTextImg(nullptr, 8, 8, 0, out.data(), para), VUMOOCR_ERR_TEXTIMG_NULL);
    EXPECT_EQ(vumo_ocr_GrayToTextImg(g.data(), 8, 8, 0, nullptr, para), VUMOOCR_ERR_TEXTIMG_NULL);
    EXPECT_EQ(vumo_ocr_GrayToTextImg(g.data(), 0, 8, 0, out.data(), para), VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    para.expand = 0;
    EXPECT_EQ(vumo_ocr_GrayToTextImg(g.data(), 8, 8, 0, out.data(), para), VUMOOCR_ERR_TEXTIMG_ARGUMENT);

    // Every allocation of the pipeline failing in turn: an error word, never a crash or a leak.
    const int w = 103, h = 30, stride = 104;
    const Bytes page = squares(w, h, 4, stride);
    TEXTIMG_PARA p{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, w, h, &p, &W, &H, &size), 0);
    Bytes text(size);
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(vumo_ocr_GrayToTextImg(page.data(), w, h, 0, text.data(), p), 0u);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    for (int64_t n = 1; n <= total; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const uint32_t r = vumo_ocr_GrayToTextImg(page.data(), w, h, 0, text.data(), p);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_NE(r, 0u) << n;
        EXPECT_EQ(r & 0xFFFF0000u, r == VUMOOCR_ERR_NOMEMORY ? 0x10000u : 0x60000u) << n;
    }
}

TEST(TextImageBlocks, LineRunsInsideLargeLabelsAreCleared) {
    // Label 0 (200 x 12) holds row 2, black over 0..99, and row 5, black over 0..99 but for single
    // gaps at 30 and 60; label 1 (12 x 12) only lifts the mean thickness count. Mean 12: runs of 48.
    const int w = 220, h = 12, stride = (w + 7) / 8;
    Bytes bin(size_t(stride) * h, 0);
    auto set = [&](int x, int y) { bin[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    for (int x = 0; x < 100; ++x)
        set(x, 2);
    for (int x = 0; x < 100; ++x)
        if (x != 30 && x != 60) set(x, 5);
    for (int x = 0; x < 20; ++x)
        set(x, 9); // short run: stays
    const std::vector<LB> labels = {glyphtest::labelBox(0, 0, 199, 11), glyphtest::labelBox(205, 0, 216, 11)};
    uint8_t* out = nullptr;
    ASSERT_EQ(rmline(bin.data(), w, h, labels.data(), 2, &out, 4.0, 4.0), 0);
    auto at = [&](const uint8_t* b, int x, int y) {
        return (b[size_t(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    EXPECT_FALSE(at(out, 50, 2));
    EXPECT_FALSE(at(out, 10, 5));
    EXPECT_FALSE(at(out, 45, 5));
    EXPECT_TRUE(at(out, 61, 5)); // the run after the second gap is only 39 long
    EXPECT_TRUE(at(out, 99, 5));
    EXPECT_TRUE(at(out, 5, 9));
    GR_FREE(out);

    // No label of thickness 11 or more: an unchanged copy.
    const std::vector<LB> thin = {glyphtest::labelBox(0, 0, 199, 9)};
    ASSERT_EQ(rmline(bin.data(), w, h, thin.data(), 1, &out, 4.0, 4.0), 0);
    EXPECT_EQ(std::memcmp(out, bin.data(), bin.size()), 0);
    GR_FREE(out);
}

} // namespace
