/*
 * Checks where the copy mark lands on a page, that merging it twice gives the page back, and how
 * the full binarization call treats a page it refuses and a page that is already black and white.
 * The placement cases ask for the area directly, while the merge cases pass their settings through
 * a parameter array.
 */
#include "Binarization.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The array is static and refilled on each call, so a pointer kept from an earlier call sees the
// newest values. Use each result before asking for the next.
int32_t* Params(int dpi, int orientation, int mode) {
    static int32_t p[zarn::kParamCount];
    std::fill(p, p + zarn::kParamCount, 0);
    p[16] = dpi;
    p[21] = p[22] = 50;
    p[23] = orientation;
    p[20] = mode;
    return p;
}

TEST(CopyMark, PlacementByResolutionOrientationAndMode) {
    const int H = 3508, W = 2480;
    struct Case {
        int dpi, orientation, mode;
        int rows, cols, x1, y1, variant;
    };
    // 5 mm at 300 dpi is 59 pixels.
    for (const Case& c :
         {Case{300, 1, 0, 76, 160, W - 59 - 160, H - 59 - 76, 0}, Case{300, 3, 0, 76, 160, 59, 59, 2},
          Case{150, 1, 0, 38, 80, W - 29 - 80, H - 29 - 38, 0},
          Case{301, 1, 0, 152, 320, W - 59 - 320, H - 59 - 152, 0},
          Case{300, 2, 0, 160, 76, W - 59 - 76, 59, 3}}) {
        // Offsets count tenths of a millimetre and the margin is cut to whole pixels: 50 at 150
        // dpi is 29.5, so 29. At 301 dpi the mark doubles to 152 by 320 while the margin stays 59.
        // Orientation 2 swaps rows and columns.
        zarn::CopyMarkArea a;
        a.resolution = c.dpi;
        a.offsetX = a.offsetY = 50;
        ASSERT_EQ(zarn::GetCopyMarkArea(a, H, W, c.orientation, c.mode), 0) << c.dpi << " " << c.orientation;
        EXPECT_EQ(a.rows, c.rows);
        EXPECT_EQ(a.cols, c.cols);
        EXPECT_EQ(a.x1, c.x1) << c.dpi << " " << c.orientation;
        EXPECT_EQ(a.y1, c.y1) << c.dpi << " " << c.orientation;
        // x2 is the last column inside the mark, hence the + 1.
        EXPECT_EQ(a.x2 - a.x1 + 1, c.cols);
        EXPECT_EQ(a.variant, c.variant);
    }
    zarn::CopyMarkArea off;
    off.resolution = 300;
    EXPECT_EQ(zarn::GetCopyMarkArea(off, H, W, 1, 999), -1);
    // The page has 70 rows, fewer than the 76 the mark takes at 300 dpi.
    zarn::CopyMarkArea tooBig;
    tooBig.resolution = 300;
    EXPECT_EQ(zarn::GetCopyMarkArea(tooBig, 70, 500, 1, 0), -1);
}

TEST(CopyMark, TheRemovalIsItsOwnInverse) {
    for (int dpi : {150, 300, 400}) {
        const int H = 600, W = 500;
        std::vector<uint8_t> page(size_t(H * W), 1);
        for (size_t i = 0; i < page.size(); i += 7)
            page[i] = 0;
        const std::vector<uint8_t> before = page;
        ASSERT_EQ(zarn::MergeCopyMark(page.data(), H, W, Params(dpi, 1, 0)), 0) << dpi;
        // Without this, a merge that changed nothing would pass the inverse check below.
        EXPECT_NE(page, before);
        ASSERT_EQ(zarn::MergeCopyMark(page.data(), H, W, Params(dpi, 1, 0)), 0);
        EXPECT_EQ(page, before) << dpi;
        EXPECT_EQ(zarn::MergeCopyMark(page.data(), H, W, Params(dpi, 1, 999)), -1);
        EXPECT_EQ(page, before);
    }
    // The mark's turned variants hold the same pixels.
    int counts[4] = {};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 76 * 160; ++i)
            counts[v] += zarn::CopyMarkVariant(v)[i];
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
    EXPECT_EQ(counts[3], counts[0]);
}

TEST(FullForm, GuardsAndThePostProcessingModes) {
    int32_t params[zarn::kParamCount];
    zarn::DefaultBinaryParam(params);
    int32_t status[zarn::kStatusCount] = {};
    std::vector<uint8_t> grey(8 * 30, 200), out(8 * 30, 7);
    // Even when refused, the call clears the output: 30 rows of one packed byte each, and nothing
    // past them.
    EXPECT_EQ(zarn::TBinary2(grey.data(), out.data(), 30, 8, 0, params, 7, status), -1);
    EXPECT_EQ(out[29], 0);
    EXPECT_EQ(out[30], 7);

    // Mode 3 takes a 0/255 page, removes its specks and packs it, without a margin.
    const int H = 40, W = 24;
    // The 0xAA fill differs from both bytes expected below, so a row left unwritten shows up.
    std::vector<uint8_t> page(size_t(H * W), 255), packed(size_t(H * 3), 0xAA);
    page[size_t(10 * W + 10)] = 0;
    for (int x = 2; x < 20; ++x)
        page[size_t(30 * W + x)] = 0;
    params[18] = 3;
    params[7] = 2;
    params[20] = 999;
    ASSERT_EQ(zarn::TBinary2(page.data(), packed.data(), H, W, 4, params, 0, status), 0);
    EXPECT_EQ(packed[size_t(10 * 3 + 1)], 0xFF); // the speck is gone: white bits
    // The leftmost pixel is the highest bit and white is 1: x = 0 and 1 give 0xC0, and x = 2 to 7
    // are black.
    EXPECT_EQ(packed[size_t(30 * 3 + 0)], 0xC0); // the rule stays black from x = 2
}

} // namespace
