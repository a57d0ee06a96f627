// Shape selection of slide-like areas and the slope vote of their edges.
#include "colour/ppt/PptArea.h"
#include "glyphread/Memory.h"
#include "glyphread/PptArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

LB box(int w, int h) {
    LB l{};
    l.xs = 10;
    l.ys = 10;
    l.xe = uint16_t(10 + w - 1);
    l.ye = uint16_t(10 + h - 1);
    return l;
}

TEST(PptArea, ShapeSelection) {
    // Image 1000 x 1000: at most 900 wide. 360 x 270 sits at 0.9 of a 400-wide image.
    const std::vector<LB> labels = {box(400, 300), box(400, 330), box(300, 225), box(1000, 750),
                                    box(900, 675)};
    LB* out = nullptr;
    int n = 0;
    ASSERT_EQ(SelectPptArea(1000, 1000, labels.data(), int(labels.size()), &out, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].xe, labels[0].xe);
    EXPECT_EQ(out[1].xe, labels[4].xe); // exactly 0.9 of the width is kept
    GR_FREE(out);
    const LB wide = box(400, 300);
    ASSERT_EQ(SelectPptArea(444, 1000, &wide, 1, &out, &n), 0); // (int)(0.9 * 444) = 399
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
}

TEST(PptArea, SlopeVote) {
    std::vector<int> offsets(200);
    for (int i = 0; i < 200; ++i)
        offsets[i] = 1 + i / 50; // one pixel further every 50 rows
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), 0.02f);
    // A straight edge: every slope that shifts less than one pixel over 200 rows ties, the first wins.
    for (int i = 0; i < 200; ++i)
        offsets[i] = 5;
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), -0.005f);
    for (int i = 0; i < 200; ++i)
        offsets[i] = i < 120 ? -1 : 3; // too few found
    EXPECT_FLOAT_EQ(calc_distortion(offsets.data(), 200), 0.0f);
}

} // namespace

namespace {

// A bright slide of the given size on a dark ground (rows padded to 4 bytes).
std::vector<uint8_t> slidePhoto(int w, int h, int x0, int y0, int sw, int sh) {
    const size_t stride = (size_t(w) + 3) & ~size_t{3};
    std::vector<uint8_t> g(stride * h, 40);
    for (int y = y0; y < y0 + sh; ++y)
        for (int x = x0; x < x0 + sw; ++x)
            g[size_t(y) * stride + x] = 230;
    return g;
}

bool hasSlide(const VUMOOCR_AREA* r, int n, int minW, int maxW) {
    for (int i = 0; i < n; ++i) {
        const int w = r[i].right - r[i].left + 1;
        if (w >= minW && w <= maxW) return true;
    }
    return false;
}

} // namespace

TEST(PptArea, FindersReturnTheSlideWithUprightEdges) {
    const int w = 602, h = 450;
    const auto photo = slidePhoto(w, h, 100, 70, 400, 300);
    VUMOOCR_AREA* rects = nullptr;
    float *l = nullptr, *r = nullptr, *t = nullptr;
    int n = -1;
    ASSERT_EQ(vumo_ocr_CalcPptArea(photo.data(), w, h, 1, &rects, &l, &r, &t, &n), 0u);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(hasSlide(rects, n, 390, 405));
    // Upright edges: the vote ties over the slopes too small to move an offset, and the first wins.
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(std::abs(l[i]), 0.005f);
        EXPECT_LE(std::abs(r[i]), 0.005f);
        EXPECT_LE(std::abs(t[i]), 0.005f);
    }
    EXPECT_EQ(vumo_ocr_end_CalcPptArea(rects, l, r, t, 1), 0u);

    int n1 = -1, n2 = -1, n3 = -1;
    VUMOOCR_AREA *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
    ASSERT_EQ(vumo_ocr_CalcPptArea_org(photo.data(), w, h, 1, &r1, &n1), 0u);
    ASSERT_EQ(vumo_ocr_CalcPptArea_org2(photo.data(), w, h, 1, &r2, &n2), 0u);
    ASSERT_EQ(vumo_ocr_CalcPptArea_org3(photo.data(), w, h, 1, &r3, &l, &r, &t, &n3), 0u);
    EXPECT_GE(n1, 1);
    EXPECT_GE(n2, n1); // edge components, then the enclosed regions
    EXPECT_EQ(n3, n2);
    EXPECT_LE(n2, n);
    EXPECT_TRUE(hasSlide(r1, n1, 390, 405));
    vumo_ocr_end_CalcPptArea_org(r1, 1);
    vumo_ocr_end_CalcPptArea_org(r2, 1);
    vumo_ocr_end_CalcPptArea(r3, l, r, t, 1);

    // No edges: no candidates and no arrays; an unpadded copy of the rows reads the same.
    const std::vector<uint8_t> flat(size_t(w + 2) * h, 128);
    ASSERT_EQ(vumo_ocr_CalcPptArea(flat.data(), w, h, 1, &rects, &l, &r, &t, &n), 0u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(rects, nullptr);
    EXPECT_EQ(l, nullptr);
    const auto small = slidePhoto(600, 450, 100, 70, 400, 300);
    ASSERT_EQ(vumo_ocr_CalcPptArea_org(small.data(), 600, 450, 0, &r1, &n1), 0u);
    EXPECT_TRUE(hasSlide(r1, n1, 390, 405));
    vumo_ocr_end_CalcPptArea_org(r1, 1);
}

// A left edge shifting one pixel every 50 rows leans 0.02.
TEST(PptArea, LeaningEdgeIsMeasured) {
    const int w = 640, h = 400, rowBytes = w / 8;
    std::vector<uint8_t> bits(size_t(rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 12 + y / 50; x < w; ++x)
            bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    LB rect{};
    rect.xs = 10;
    rect.ys = 0;
    rect.xe = 600;
    rect.ye = h - 1;
    float l = 1, r = 1, t = 1;
    ASSERT_EQ(CalculatePptDistortion(bits.data(), rowBytes, h, 1, &rect, &l, &r, &t), 0);
    EXPECT_FLOAT_EQ(l, 0.02f);
    EXPECT_EQ(r, 0.0f);
    int off = 0;
    EXPECT_EQ(search_change_horiz(bits.data(), rowBytes, h, 5, h, 1, 10, 1, &off), 9);
    EXPECT_EQ(search_change_horiz(bits.data(), rowBytes, h, 5, 0, 1, 10, 1, &off), 0);
    EXPECT_EQ(off, 7);
    EXPECT_EQ(search_change_horiz(bits.data(), rowBytes, h, 5, 0, 1, 6, 1, &off), 0);
    EXPECT_EQ(off, -1);
}
