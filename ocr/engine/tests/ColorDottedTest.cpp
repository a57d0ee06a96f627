// The colour dotted-line pass: the global Otsu threshold, the dotted lines of a grey page, and the
// whole-bitmap entry of the colour line finder that runs it.
#include "tables/color/ColorDotted.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "tables/color/ColorLineFinder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Grey {
    int width, height;
    std::vector<uint8_t> px;
    Grey(int w, int h, uint8_t value = 255) : width(w), height(h), px(size_t(w) * h, value) {}
    void box(int x1, int y1, int x2, int y2, uint8_t v = 0) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                px[size_t(y) * width + x] = v;
    }
    bool blackAfterOtsu(int x, int y) {
        std::vector<uint8_t> bits(size_t((width + 7) / 8) * height);
        otsu(px.data(), width, height, bits.data());
        return (bits[size_t(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
    }
};

TEST(GlyphreadColorDotted, OtsuThreshold) {
    Grey flat(16, 4, 128);
    float criterion = -1;
    EXPECT_EQ(threshold_otsu_gray(flat.px.data(), 16, 4, &criterion), 0);
    EXPECT_EQ(criterion, 0.f);
    EXPECT_FALSE(flat.blackAfterOtsu(3, 2)); // one value above 0: nothing is black
    Grey zero(16, 4, 0);
    EXPECT_TRUE(zero.blackAfterOtsu(3, 2));

    // Two values: the threshold is the darker one, and a pixel at the threshold is black.
    Grey two(16, 4, 200);
    two.box(0, 0, 7, 3, 60);
    EXPECT_EQ(threshold_otsu_gray(two.px.data(), 16, 4, nullptr), 60);
    EXPECT_TRUE(two.blackAfterOtsu(7, 0));
    EXPECT_FALSE(two.blackAfterOtsu(8, 0));
}

// A page with a horizontal dotted rule of 20 dots 3 x 3 at a pitch of 6 from (40, 50), a vertical one
// of 20 dots from (300, 80), and a solid block.
Grey dottedPage() {
    Grey g(400, 300);
    for (int i = 0; i < 20; ++i) {
        g.box(40 + 6 * i, 50, 42 + 6 * i, 52, 40);
        g.box(300, 80 + 6 * i, 302, 82 + 6 * i, 40);
    }
    g.box(60, 200, 120, 240, 30);
    return g;
}

TEST(GlyphreadColorDotted, DottedLinesOfAGreyPage) {
    Grey page = dottedPage();
    COLOR_TENSEN_TATE* tate = nullptr;
    COLOR_TENSEN_YOKO* yoko = nullptr;
    int tc = -1, yc = -1;
    ASSERT_EQ(TensenMain(page.px.data(), page.width, page.height, &tate, &yoko, &tc, &yc), 1);
    ASSERT_EQ(tc, 1);
    ASSERT_EQ(yc, 1);
    EXPECT_EQ(tate[0].x1, 300);
    EXPECT_EQ(tate[0].x2, 302);
    EXPECT_EQ(tate[0].y1, 80);
    EXPECT_EQ(tate[0].y2, 82 + 6 * 19);
    EXPECT_EQ(tate[0].one, 1);
    EXPECT_EQ(tate[0].right, 302);
    EXPECT_EQ(tate[0].left, 300);
    EXPECT_EQ(yoko[0].x1, 40);
    EXPECT_EQ(yoko[0].x2, 42 + 6 * 19);
    EXPECT_EQ(yoko[0].y1, 50);
    EXPECT_EQ(yoko[0].y2, 52);
    EXPECT_EQ(yoko[0].one + yoko[0].one2, 2);
    GR_FREE(tate);
    GR_FREE(yoko);

    // Without dots: success with two empty arrays.
    Grey blank(200, 100);
    blank.box(20, 20, 80, 60, 0);
    ASSERT_EQ(TensenMain(blank.px.data(), 200, 100, &tate, &yoko, &tc, &yc), 1);
    EXPECT_EQ(tc, 0);
    EXPECT_EQ(yc, 0);
    GR_FREE(tate);
    GR_FREE(yoko);
}

TEST(GlyphreadColorDotted, AFailedAllocationReportsNothing) {
    Grey page = dottedPage();
    int failed = 0;
    for (int k = 1; k < 40; ++k) {
        COLOR_TENSEN_TATE* tate = nullptr;
        COLOR_TENSEN_YOKO* yoko = nullptr;
        int tc = -1, yc = -1;
        glyphread::memctl::failNthAllocation(k);
        const int rc = TensenMain(page.px.data(), page.width, page.height, &tate, &yoko, &tc, &yc);
        glyphread::memctl::failNthAllocation(0);
        if (rc == 1) {
            GR_FREE(tate);
            GR_FREE(yoko);
            break;
        }
        ++failed;
        EXPECT_EQ(tc, 0);
        EXPECT_EQ(yc, 0);
        EXPECT_EQ(tate, nullptr);
        EXPECT_EQ(yoko, nullptr);
    }
    EXPECT_GT(failed, 5);
}

TEST(GlyphreadColorDotted, TheWholeBitmapEntryRunsThePass) {
    // A 24-bit bitmap of the dotted page in dark blue, stored bottom-up like any bitmap.
    const Grey page = dottedPage();
    const size_t stride = (size_t(3) * page.width + 3) / 4 * 4;
    std::vector<uint8_t> bytes(40 + stride * page.height, 255);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40, hd.biWidth = page.width, hd.biHeight = page.height, hd.biPlanes = 1, hd.biBitCount = 24;
    std::memcpy(bytes.data(), &hd, sizeof hd);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.px[size_t(y) * page.width + x] < 128) {
                uint8_t* p = bytes.data() + 40 + stride * y + 3 * x;
                p[0] = 120, p[1] = 20, p[2] = 20;
            }
    HYOU_LINE result{};
    COLOR_TENSEN_TATE* tate = nullptr;
    COLOR_TENSEN_YOKO* yoko = nullptr;
    int tc = 0, yc = 0;
    ASSERT_EQ(GetHyouLineBySenbunFB(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()),
                                    bytes.data() + 40, &result, &tate, &yoko, &tc, &yc),
              1);
    EXPECT_EQ(tc, 1);
    EXPECT_EQ(yc, 1);
    FreeHyouLine(&result);
    GR_FREE(tate);
    GR_FREE(yoko);
}

} // namespace
