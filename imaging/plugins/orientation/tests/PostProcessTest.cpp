#include "Binarization.h"
#include "Binding.h"
#include "TestSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Image = std::vector<uint8_t>;

// A 3 x 3 neighbourhood (row by row) in a 5 x 5 image of `fill`.
Image Patch(std::initializer_list<int> nine, int fill = 0) {
    Image im(25, uint8_t(fill));
    int i = 0;
    for (int v : nine) {
        im[size_t((1 + i / 3) * 5 + 1 + i % 3)] = uint8_t(v);
        ++i;
    }
    return im;
}

TEST(Morphology, TextLineRules) {
    Image out(25);
    // 1 left, above and lower right: the centre turns 1; without the lower right it stays.
    zarn::imageTextLine1LDilateF(Patch({0, 1, 0, 1, 0, 0, 0, 0, 1}).data(), out.data(), 5, 5, 1);
    EXPECT_EQ(out[12], 1);
    zarn::imageTextLine1LDilateF(Patch({0, 1, 0, 1, 0, 0, 0, 0, 0}).data(), out.data(), 5, 5, 1);
    EXPECT_EQ(out[12], 0);
    // A one-pixel gap between left and right: only the second rule fills it.
    const Image gap = Patch({0, 0, 0, 1, 0, 1, 0, 0, 0});
    zarn::imageTextLine1LDilateF(gap.data(), out.data(), 5, 5, 1);
    EXPECT_EQ(out[12], 0);
    zarn::imageTextLine2LDilateF(gap.data(), out.data(), 5, 5, 2);
    EXPECT_EQ(out[12], 1);
    // Erosion is the same rule with 0 and 1 exchanged.
    zarn::imageTextLine2LErodeF(Patch({1, 1, 1, 0, 1, 0, 1, 1, 1}, 1).data(), out.data(), 5, 5, 2);
    EXPECT_EQ(out[12], 0);

    Image kept(25, 9);
    EXPECT_EQ(zarn::imageDilateFIpp(gap.data(), kept.data(), 5, 5, 0), 0);
    EXPECT_EQ(kept, Image(25, 9));
    Image two(2 * 6, 1), dst(2 * 6, 9);
    EXPECT_EQ(zarn::imageDilateF(two.data(), dst.data(), 2, 6, 3), 0);
    EXPECT_EQ(dst, Image(12, 9));
    // The separable window and the primitive agree on the interior.
    Image dots(20 * 20, 0), a(400, 5), b(400, 5);
    dots[size_t(10 * 20 + 10)] = 1;
    ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
    ASSERT_EQ(zarn::imageDilateF(dots.data(), a.data(), 20, 20, 3), 0);
    ASSERT_EQ(zarn::imageDilateFIpp(dots.data(), b.data(), 20, 20, 3), 0);
    for (int y = 9; y <= 11; ++y)
        for (int x = 9; x <= 11; ++x)
            EXPECT_EQ(a[size_t(y * 20 + x)], 1) << x << "," << y;
    zarn::UnbindLibraries();
}

TEST(PostProcess, SizesFromTheSettings) {
    int32_t p[zarn::kParamCount] = {};
    struct Tlc {
        int tlc, size;
    };
    for (const Tlc& c : {Tlc{1, 3}, Tlc{5, 7}, Tlc{9, 7}, Tlc{0, 0}, Tlc{-1, 0}}) {
        p[5] = c.tlc;
        EXPECT_EQ(zarn::ConnectionSize(p), c.size) << c.tlc;
    }
    p[6] = 8;
    EXPECT_EQ(zarn::LineSize(p, 1u << 4), 6);
    p[6] = -9;
    EXPECT_EQ(zarn::LineSize(p, 1u << 4), -6);
    EXPECT_EQ(zarn::LineSize(p, 0), 0);
    p[12] = 2;
    EXPECT_EQ(zarn::LineSize(p, 1u << 6), 2);

    int32_t none[zarn::kParamCount] = {};
    Image src(100, 1), dst(100, 7);
    EXPECT_EQ(zarn::PostProImage(src.data(), dst.data(), 10, 10, none, 0, nullptr, false, 1), -1);
    EXPECT_EQ(dst, Image(100, 7));
}

TEST(PostProcess, SmallSpecksGoAndLongerOnesStay) {
    const int W = 30, H = 20;
    Image src(size_t(W * H), 1), dst(src.size(), 9);
    for (int y = 5; y < 7; ++y)
        for (int x = 5; x < 8; ++x)
            src[size_t(y * W + x)] = 0; // 3 x 2
    for (int x = 15; x < 19; ++x)
        src[size_t(12 * W + x)] = 0; // 4 x 1
    ASSERT_EQ(zarn::RemoveStainNew(src.data(), dst.data(), H, W, 3, zarn::MarginXY{}), 0);
    EXPECT_EQ(dst[size_t(5 * W + 5)], 1);
    EXPECT_EQ(dst[size_t(6 * W + 7)], 1);
    EXPECT_EQ(dst[size_t(12 * W + 15)], 0);
    EXPECT_EQ(zarn::RemoveStainNew(src.data(), dst.data(), H, W, 0, zarn::MarginXY{}), -1);
    // A speck whose corner lies within the margins stays.
    ASSERT_EQ(zarn::RemoveStainNew(src.data(), dst.data(), H, W, 3, zarn::MarginXY{6, 0, 0, 0}), 0);
    EXPECT_EQ(dst[size_t(5 * W + 5)], 0);
    // The whole-image form: the same sizes; its margins bound the pixels written.
    Image whole(src.size(), 9);
    ASSERT_EQ(zarn::RemoveStain(src.data(), whole.data(), H, W, 3, zarn::MarginXY{0, 0, 0, 1}), 0);
    EXPECT_EQ(whole[size_t(5 * W + 5)], 1);
    EXPECT_EQ(whole[size_t(12 * W + 15)], 0);
    EXPECT_EQ(whole[size_t(3 * W + 3)], 1);
    EXPECT_EQ(whole[size_t((H - 1) * W + 3)], 9);
}

TEST(PostProcess, WholeImageLabels) {
    // A U whose arms start in one row, then a dot: labels are each component's first label.
    const int W = 8, H = 5;
    Image im(size_t(W * H), 1);
    for (int y = 0; y < 3; ++y)
        im[size_t(y * W + 1)] = im[size_t(y * W + 3)] = 0;
    im[size_t(2 * W + 2)] = 0;
    im[size_t(1 * W + 6)] = 0;
    std::vector<uint32_t> labels(im.size(), 99);
    ASSERT_EQ(zarn::GetbwlabelOld(im.data(), labels.data(), H, W), 0);
    EXPECT_EQ(labels[size_t(1)], 2u);
    EXPECT_EQ(labels[size_t(3)], 2u);
    EXPECT_EQ(labels[size_t(2 * W + 2)], 2u);
    EXPECT_EQ(labels[size_t(1 * W + 6)], 4u);
    EXPECT_EQ(labels[size_t(4 * W)], 0u);
    // A window over both: the U and the dot; the U's box is the larger.
    std::vector<uint32_t> window(size_t(3 * 6));
    zarn::LabelInfo info{};
    ASSERT_EQ(zarn::GetbwlabelNew(im.data(), 0, W, zarn::LabelArea{1, 0, 3, 6}, window.data(), &info), 0);
    EXPECT_EQ(info.components, 2);
    EXPECT_EQ(info.largest, 2);
    EXPECT_EQ(info.boxes[1][0], 1); // min column
    EXPECT_EQ(info.boxes[1][2], 3); // height
    EXPECT_EQ(info.boxes[1][3], 3); // width
    delete[] info.boxes;
    // Two boxes of one area: the lower label.
    Image pair(size_t(W * H), 1);
    pair[size_t(1 * W + 1)] = pair[size_t(1 * W + 5)] = 0;
    std::vector<uint32_t> all(pair.size());
    ASSERT_EQ(zarn::GetbwlabelNew(pair.data(), 0, W, zarn::LabelArea{0, 0, H, W}, all.data(), &info), 0);
    EXPECT_EQ(info.largest, 2);
    delete[] info.boxes;
}

TEST(PostProcess, BandFormsMatchTheWholePage) {
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
    ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
    std::string error;
    const qv::pagegen::Page pageValue = zarntest::TextPage(&error);
    ASSERT_GT(pageValue.width, 0) << error;
    const qv::pagegen::Page* page = &pageValue;
    Image bin(page->grey.size());
    for (size_t i = 0; i < bin.size(); ++i)
        bin[i] = page->grey[i] < 128 ? 0 : 1;
    // Scattered specks for the stain removal.
    for (int k = 0; k < 60; ++k)
        bin[size_t((k * 37 % 400 + 5) * 500 + k * 53 % 480 + 5)] = 0;
    const int H = page->height, W = page->width;
    auto run = [&](int bands, int which, int size) {
        Image out(bin.size(), 1);
        if (which == 0) zarn::RemoveStainNewEx(bin.data(), out.data(), H, W, size, bands);
        if (which == 1) zarn::LineFilterIppEx(bin.data(), out.data(), H, W, size, bands);
        if (which == 2) zarn::CouplayFilterIppEx(bin.data(), out.data(), H, W, size, bands);
        if (which == 3) zarn::RemoveStainEx(bin.data(), out.data(), H, W, size, bands);
        return out;
    };
    struct Case {
        int which, size;
    };
    for (const Case& c : {Case{0, 3}, Case{0, 12}, Case{1, 1}, Case{1, 2}, Case{1, -2}, Case{1, 4},
                          Case{1, -6}, Case{2, 1}, Case{2, 3}, Case{2, 7}, Case{3, 3}, Case{3, 12}}) {
        const Image one = run(1, c.which, c.size);
        for (int bands : {2, 3, 4})
            EXPECT_EQ(run(bands, c.which, c.size), one) << c.which << " " << c.size << " " << bands;
    }
    // The single-band stain form is the plain one.
    Image plain(bin.size(), 1);
    zarn::RemoveStainNew(bin.data(), plain.data(), H, W, 3, zarn::MarginXY{});
    EXPECT_EQ(run(1, 0, 3), plain);
    EXPECT_NE(plain, bin);
    Image whole(bin.size(), 1);
    ASSERT_EQ(zarn::RemoveStain(bin.data(), whole.data(), H, W, 3, zarn::MarginXY{}), 0);
    EXPECT_EQ(run(1, 3, 3), whole);
    EXPECT_NE(whole, bin);
    zarn::UnbindLibraries();
}

} // namespace
