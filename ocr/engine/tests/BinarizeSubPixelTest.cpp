/*
 * Checks the grey-to-bilevel entries, the enlargement arithmetic they use and the filters that
 * clean their results, on small pages built in memory. A Page supplies the header and grey bytes,
 * an entry writes its image, size and stride into a Result, and the checks read single bits or
 * black totals before the Result frees the image. The codes asserted here are 0 for done, 1 for a
 * refused window, 4 for a failed allocation and 8 with an image still handed back. The allocation
 * hook lives outside the tests, so a test that arms it has to disarm it before it ends.
 */
#include "binarize/BinImage.h"
#include "binarize/CharImg.h"
#include "binarize/PostProcess.h"
#include "binarize/SubPixel.h"
#include "binarize/TwoStage.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

// Releases what the entries and sobel allocate; Result also passes it the null that a refused or
// failed entry leaves.
extern "C" void FreeBinImg(uint8_t* image);

using namespace glyphread::binarize;

namespace {

// An 8-bit grey page whose row y starts at y * stride, the first row in memory being row 0. Only
// width, height and bit count are set in the header; its other fields stay zero.
struct Page {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> pixels;
    int32_t stride;
    Page(int32_t w, int32_t h, uint8_t level = 255) {
        header.biWidth = w;
        header.biHeight = h;
        header.biBitCount = 8;
        // Rows are padded to a multiple of 4 bytes: 30 pixels take 32 bytes, 150 take 152. Pixel
        // offsets must therefore use stride, not the width.
        stride = (w + 3) / 4 * 4;
        pixels.assign(static_cast<size_t>(stride) * h, level);
    }
    // Both corners are inclusive, as in the area arguments of the entries, and nothing is clipped:
    // the rectangle has to lie inside the page.
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t level) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                pixels[static_cast<size_t>(y) * stride + x] = level;
    }
};

// A page with a few dark strokes and a soft background ramp.
Page strokes(int32_t w, int32_t h) {
    // The ramp falls from 230 at the left edge to 211 at the right, well above the strokes at 30
    // and 40. The vertical stroke is drawn last, so the crossing has level 40.
    Page p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.pixels[size_t(y) * p.stride + x] = uint8_t(230 - x * 20 / w);
    p.fill(5, 5, w - 6, 7, 30);
    p.fill(w / 2, 3, w / 2 + 2, h - 4, 40);
    return p;
}

// Adds up the bits binPixel returns, a set bit being a black pixel. The caller passes the size and
// stride of the bilevel image, not those of the grey page.
int blackCount(const uint8_t* image, int32_t w, int32_t h, int32_t stride) {
    int n = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            n += binPixel(image, stride, x, y);
    return n;
}

// Owns the image an entry returns, so it is handed on by reference: a copy would free the same
// image twice. The initial -1 is none of the codes expected here.
struct Result {
    int32_t rc = -1;
    uint8_t* image = nullptr;
    int32_t w = 0, h = 0, stride = 0;
    ~Result() { FreeBinImg(image); }
};

} // namespace

TEST(BinarizeSubPixel, OtsuPicksTheLowestThresholdOnTies) {
    struct Case {
        uint8_t dark, light;
        int32_t want;
    };
    // Half the page is dark and half light, so each threshold from the dark level up to just under
    // the light one splits it equally well, and the lowest, the dark level itself, is expected. A
    // page of one level has no split and gives 0. Black means strictly below the threshold, hence
    // the empty images.
    for (const Case c : {Case{0, 255, 0}, Case{10, 200, 10}, Case{128, 128, 0}}) {
        Page p(16, 8, c.light);
        p.fill(0, 0, 7, 7, c.dark);
        EXPECT_EQ(threshold_otsu_gray_area(p.pixels.data(), p.stride, 0, 0, 15, 7), c.want);
        uint8_t* image = nullptr;
        int32_t stride = 0;
        ASSERT_EQ(Otsu(&p.header, p.pixels.data(), 0, 0, 15, 7, &image, &stride), 0);
        EXPECT_EQ(blackCount(image, 16, 8, stride), 0);
        FreeBinImg(image);
    }
    // Three levels remain: 64 pixels of 200, 48 of 10 and 16 of 100. Splitting after 100 gives a
    // between-class variance of about 7014 against 6773 after 10, so 100 wins. The mean is 116.25
    // and the variance about 7773, whose root 88.2 is returned as 88.
    Page p(16, 8, 200);
    p.fill(0, 0, 7, 7, 10);
    p.fill(0, 0, 3, 3, 100);
    int32_t sd = -1;
    EXPECT_EQ(threshold_otsu_segment(p.pixels.data(), p.stride, 0, 0, 15, 7, &sd), 100);
    EXPECT_EQ(sd, 88);
}

TEST(BinarizeSubPixel, BilinearIsExactAtCellCorners) {
    // The result is not divided by f * f, which keeps it an integer: at a corner it is that
    // corner's level times f * f. The first offset runs towards the second level, the second
    // offset towards the third.
    for (int32_t f : {1, 2, 3, 6}) {
        EXPECT_EQ(bilinear(f, 0, 0, 10, 20, 30, 40), f * f * 10);
        EXPECT_EQ(bilinear(f, f, 0, 10, 20, 30, 40), f * f * 20);
        EXPECT_EQ(bilinear(f, 0, f, 10, 20, 30, 40), f * f * 30);
        EXPECT_EQ(bilinear(f, f, f, 10, 20, 30, 40), f * f * 40);
        // Ten pixels have nine gaps of f steps each, plus the last pixel: 10 for factor 1, 28 for
        // factor 3.
        EXPECT_EQ(enlarged(10, f), f * 9 + 1);
    }
    EXPECT_EQ(bilinear(2, 1, 1, 0, 255, 255, 0), 510); // the cell centre: 127.5 x 4
}

TEST(BinarizeSubPixel, TwoStageEntriesSizesAndCodes) {
    Page p = strokes(40, 30);
    // The engine's weight-plane call.
    {
        Result r;
        r.rc = NDG_SPNibFast(&p.header, p.pixels.data(), 15, 13, 3, &r.image, -0.1f, 8, 0, -0.3f, 10, 0, &r.w,
                             &r.h, &r.stride, 0, 0, 39, 29);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.w, 3 * 40 - 2);
        EXPECT_EQ(r.h, 3 * 30 - 2);
        EXPECT_EQ(r.stride, binStride(118));
        EXPECT_GT(blackCount(r.image, r.w, r.h, r.stride), 100);
    }
    // Factor 1 keeps the area; the mask-driven methods never draw row 0 or column 0.
    // Otsu of two grey levels marks nothing (the lower level is the threshold): the square is uneven.
    Page dark(20, 20, 255);
    // The square touches row 0 and column 0, so the check for an empty border has dark pixels to
    // leave out. Its levels are 20 to 50: with the whole square on the dark side the threshold is
    // 50, and 20, 30 and 40 still lie below it.
    for (int y = 0; y <= 6; ++y)
        for (int x = 0; x <= 6; ++x)
            dark.pixels[size_t(y) * dark.stride + x] = uint8_t(20 + 10 * ((x + y) % 4));
    for (int method = 0; method < 3; ++method) {
        Result r;
        if (method == 0)
            r.rc = NDG_SPOtsu(&dark.header, dark.pixels.data(), 7, 5, 1, &r.image, -0.1f, 8, 0, 0.5f, &r.w,
                              &r.h, &r.stride, 0, 0, 19, 19);
        else if (method == 1)
            r.rc = NDG_TSubNibFast(&dark.header, dark.pixels.data(), 7, 5, 1, &r.image, -0.1f, 8, 0, -0.1f,
                                   &r.w, &r.h, &r.stride, 0, 0, 19, 19);
        else
            r.rc = BlkOtsu_SubPixel_Otsu(&dark.header, dark.pixels.data(), 10, 10, 5, 1, 0.5f, &r.image, &r.w,
                                         &r.h, &r.stride, 0, 0, 19, 19);
        ASSERT_EQ(r.rc, 0) << method;
        EXPECT_EQ(r.w, 20);
        EXPECT_EQ(r.h, 20);
        EXPECT_EQ(r.stride, 4);
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(binPixel(r.image, r.stride, i, 0)) << method;
            EXPECT_FALSE(binPixel(r.image, r.stride, 0, i)) << method;
        }
        // An empty image would pass the border check above, so something must have been drawn.
        EXPECT_GT(blackCount(r.image, 20, 20, r.stride), 0) << method;
    }
    // A refused second window: 1 and no image; an all-white area: 8 from the speck filter's labelling.
    {
        Result r;
        // A pointer that is not null shows that the refusing entry itself clears the output. Left
        // in place, it would reach FreeBinImg when r is destroyed.
        r.image = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(NDG_SPOtsu(&p.header, p.pixels.data(), 7, 1, 2, &r.image, -0.1f, 8, 0, -0.1f, &r.w, &r.h,
                             &r.stride, 0, 0, 39, 29),
                  1);
        EXPECT_EQ(r.image, nullptr);
    }
    {
        Page white(30, 20, 255);
        Result r;
        EXPECT_EQ(EdgeNib_SPOtsu(&white.header, white.pixels.data(), 7, 5, 2, &r.image, -0.1f, 8, 8, -0.1f,
                                 &r.w, &r.h, &r.stride, 0, 0, 29, 19),
                  8);
        // Code 8 still comes with an image, which the caller has to free, unlike codes 1 and 4.
        ASSERT_NE(r.image, nullptr);
        EXPECT_EQ(blackCount(r.image, r.w, r.h, r.stride), 0);
    }
    // Block 32 on 100 x 70: the columns and rows beyond the last whole block stay white.
    {
        // Three whole blocks cover columns 0-95 and two cover rows 0-63; the count starts one
        // pixel further on, at column 97 and row 65. The fixed seed gives the same noise on each
        // run.
        Page noisy(100, 70);
        std::mt19937 rng(3);
        for (auto& v : noisy.pixels)
            v = uint8_t(rng() % 256);
        Result r;
        ASSERT_EQ(BlkOtsu_SubPixel_Otsu(&noisy.header, noisy.pixels.data(), 32, 10, 5, 1, 0, &r.image, &r.w,
                                        &r.h, &r.stride, 0, 0, 99, 69),
                  0);
        int beyond = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                if (x >= 97 || y >= 65) beyond += binPixel(r.image, r.stride, x, y);
        EXPECT_EQ(beyond, 0);
        EXPECT_GT(blackCount(r.image, 100, 70, r.stride), 500);
    }
}

TEST(BinarizeSubPixel, PostProcessedEntries) {
    // The speck filter: an isolated pixel (strength 0) goes, a 2 x 2 block (strength 173) stays below 173.
    {
        std::vector<uint8_t> grey(size_t(20) * 20, 255);
        GreyArea g{grey.data(), 20, 20, 20};
        std::vector<uint8_t> mask(size_t(binStride(20)) * 20);
        // Each pixel is set both in the grey area and in the mask, because the filter finds the
        // pieces in the mask but takes their strength from the grey levels.
        for (auto [x, y] : {std::pair{5, 5}, {12, 12}, {13, 12}, {12, 13}, {13, 13}}) {
            grey[size_t(y) * 20 + x] = 0;
            setBinPixel(mask.data(), binStride(20), x, y);
        }
        uint8_t* s = nullptr;
        ASSERT_EQ(sobel(grey.data(), 20, 20, 20, &s), 0);
        // The pixel's neighbours are equally white on opposite sides, so the differences cancel.
        // At (12, 12) white lies to the left and above, black to the right and below, so both
        // directions contribute.
        EXPECT_EQ(s[5 * 20 + 5], 0);
        EXPECT_EQ(s[12 * 20 + 12], 173);
        FreeBinImg(s);
        ASSERT_EQ(removeWeakSpecksSobel(g, mask.data(), 100), 0);
        EXPECT_FALSE(binPixel(mask.data(), binStride(20), 5, 5));
        EXPECT_TRUE(binPixel(mask.data(), binStride(20), 12, 12));
        ASSERT_EQ(removeWeakSpecksSobel(g, mask.data(), 174), 0);
        EXPECT_FALSE(binPixel(mask.data(), binStride(20), 12, 12));
    }
    // The enlarged image's cleaning: a 2 x 3 box (half perimeter 3) goes with everything inside it,
    // a 3 x 4 one (5) stays.
    {
        // Sizes are coordinate differences: the L spans columns 20-22 and rows 5-8, so 2 + 3 = 5.
        // The pixel at (22, 5) lies within that box but does not touch the L, and goes as a piece
        // of its own.
        const int32_t w = 40, h = 20, s = binStride(w);
        std::vector<uint8_t> img(size_t(s) * h);
        for (auto [x, y] :
             {std::pair{5, 5}, {6, 7}, {20, 5}, {22, 5}, {20, 6}, {20, 7}, {20, 8}, {21, 8}, {22, 8}})
            setBinPixel(img.data(), s, x, y);
        ASSERT_EQ(clearSmallBoxes(img.data(), w, h, s), 0);
        EXPECT_EQ(blackCount(img.data(), w, h, s), 6); // the three single pixels go, the L of six stays
        std::vector<uint8_t> box(size_t(s) * h);
        for (int y = 5; y <= 7; ++y)
            setBinPixel(box.data(), s, 5, y);
        setBinPixel(box.data(), s, 6, 7);
        ASSERT_EQ(clearSmallBoxes(box.data(), w, h, s), 0);
        EXPECT_EQ(blackCount(box.data(), w, h, s), 0);
    }
    Page p = strokes(150, 140);
    for (int variant = 0; variant < 3; ++variant)
        for (int32_t f : {1, 2}) {
            Result r;
            auto entry = variant == 0   ? Niblack_DeltaG_PostProcess_SubPixel
                         : variant == 1 ? Niblack_DeltaG_PostProcess_SubPixel_Fast
                                        : Niblack_DeltaG_PostProcess_SubPixel_Smooth2;
            // Here the width follows the image while the height comes after the weights, unlike
            // the entries above. Both are int32_t pointers, so swapping them would still compile.
            r.rc = entry(&p.header, p.pixels.data(), 7, f, &r.image, &r.w, -0.1f, 8, 8, -0.1f, &r.h,
                         &r.stride, 0, 0, 149, 139);
            EXPECT_TRUE(r.rc == 0 || r.rc == 8) << variant << " " << r.rc;
            EXPECT_EQ(r.w, enlarged(150, f));
            EXPECT_EQ(r.h, enlarged(140, f));
            // The horizontal stroke (rows 5-7) is drawn, enlarged.
            EXPECT_TRUE(binPixel(r.image, r.stride, 40 * f, 6 * f)) << variant << " f " << f;
        }
}

TEST(BinarizeSubPixel, CharacterLineCleaning) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        bool stays;
    };
    // A line image 1000 x 60 with a central string; each case adds one component.
    const Case cases[] = {
        {"4 x 4 speck", 580, 28, 583, 31, false},
        {"3 x 6 piece", 580, 28, 582, 33, true},
        {"900 px rule", 50, 50, 949, 50, false},
        {"above the line", 480, 0, 490, 8, false},
    };
    // The string covers columns 420-572 around the centre. The two small pieces start at column
    // 580, only 7 empty columns after it, so their size and not their distance decides. GetCharImg
    // edits the bitmap in place, so each case draws a new one.
    for (const Case& c : cases) {
        const int32_t w = 1000, h = 60, s = binStride(w);
        std::vector<uint8_t> bits(size_t(s) * h);
        auto box = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    setBinPixel(bits.data(), s, x, y);
        };
        for (int i = 0; i < 8; ++i)
            box(420 + 20 * i, 20, 432 + 20 * i, 40);
        box(c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(GetCharImg(bits.data(), w, h, s), 0);
        EXPECT_EQ(binPixel(bits.data(), s, c.x0, c.y0), c.stays) << c.name;
        EXPECT_TRUE(binPixel(bits.data(), s, 425, 30)) << c.name;
    }
    // Gaps beside the string: 39 empty columns do not bound the line, 40 do. A tall neighbour inside
    // the bounds widens the line's rows and stays; outside them it overlaps the string's rows
    // 20-40 by less than half its height and goes.
    for (int32_t gap : {39, 40}) {
        const int32_t w = 200, h = 60, s = binStride(w);
        std::vector<uint8_t> bits(size_t(s) * h);
        auto box = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    setBinPixel(bits.data(), s, x, y);
        };
        // With gap 39 the neighbour covers columns 41-50, with gap 40 columns 40-49. Of its 60
        // rows the string shares 21, which is under half.
        box(90, 20, 110, 40);           // the string around the centre
        box(80 - gap, 0, 89 - gap, 59); // gap empty columns to the left of the string
        ASSERT_EQ(GetCharImg(bits.data(), w, h, s), 0);
        EXPECT_EQ(binPixel(bits.data(), s, 85 - gap, 30), gap == 39) << gap;
        EXPECT_TRUE(binPixel(bits.data(), s, 100, 30));
    }
}

TEST(BinarizeSubPixel, AllocationFailuresReturnTheMemoryCode) {
    Page p = strokes(140, 136);
    std::vector<std::function<int32_t(Result&)>> entries = {
        [&](Result& r) {
            return NDG_SPNibFast(&p.header, p.pixels.data(), 15, 13, 3, &r.image, -0.1f, 8, 0, -0.3f, 10, 0,
                                 &r.w, &r.h, &r.stride, 0, 0, 139, 135);
        },
        [&](Result& r) {
            return NDG_TSubNibFast(&p.header, p.pixels.data(), 7, 7, 3, &r.image, -0.1f, 8, 0, -0.1f, &r.w,
                                   &r.h, &r.stride, 0, 0, 139, 135);
        },
        [&](Result& r) {
            return EdgeNib_SPOtsu(&p.header, p.pixels.data(), 7, 5, 2, &r.image, -0.1f, 8, 8, -0.1f, &r.w,
                                  &r.h, &r.stride, 0, 0, 139, 135);
        },
        [&](Result& r) {
            return BlkOtsu_SubPixel_NiblackF(&p.header, p.pixels.data(), 32, 10, 7, 2, -0.1f, 8, 0, &r.image,
                                             &r.w, &r.h, &r.stride, 0, 0, 139, 135);
        },
        [&](Result& r) {
            return BinarizeMobile(&p.header, p.pixels.data(), 5, 2, &r.image, &r.w, 0, 0, 0, -0.1f, &r.h,
                                  &r.stride);
        },
        [&](Result& r) { return Otsu(&p.header, p.pixels.data(), 0, 0, 139, 135, &r.image, &r.stride); },
        [&](Result& r) {
            return Niblack_DeltaG_PostProcess_SubPixel(&p.header, p.pixels.data(), 7, 3, &r.image, &r.w,
                                                       -0.1f, 8, 8, -0.1f, &r.h, &r.stride, 0, 0, 139, 135);
        },
        [&](Result& r) {
            return Niblack_DeltaG_PostProcess_SubPixel_Fast(&p.header, p.pixels.data(), 7, 3, &r.image, &r.w,
                                                            -0.1f, 8, 8, -0.1f, &r.h, &r.stride, 0, 0, 139,
                                                            135);
        },
        [&](Result& r) {
            return Niblack_DeltaG_PostProcess_SubPixel_Smooth2(&p.header, p.pixels.data(), 7, 3, &r.image,
                                                               &r.w, -0.1f, 8, 8, -0.1f, &r.h, &r.stride, 0,
                                                               0, 139, 135);
        },
    };
    for (size_t e = 0; e < entries.size(); ++e) {
        // Fails the first allocation, then the second, and so on, until a run finishes without
        // reaching the nth. Each failure before that has to surface as code 4 with no image.
        int64_t n = 1;
        for (;; ++n) {
            Result r;
            glyphread::memctl::failNthAllocation(n);
            r.rc = entries[e](r);
            // The count is read before the hook is disarmed; reaching n means that the failure
            // really happened in this run.
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            glyphread::memctl::failNthAllocation(0);
            if (!failed) {
                EXPECT_TRUE(r.rc == 0 || r.rc == 8) << e;
                break;
            }
            EXPECT_EQ(r.rc, 4) << "entry " << e << " n=" << n;
            EXPECT_EQ(r.image, nullptr) << e;
        }
        // The loop ends at the first n that was not reached, so n above 2 means at least two
        // allocations were made to fail.
        EXPECT_GT(n, 2) << e;
    }
    // GetCharImg: the occupancy fails first (4, image untouched); a failing labelling changes nothing.
    std::vector<uint8_t> bits(size_t(binStride(100)) * 20);
    for (int x = 10; x < 12; ++x)
        setBinPixel(bits.data(), binStride(100), x, 5);
    const std::vector<uint8_t> before = bits;
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(GetCharImg(bits.data(), 100, 20, binStride(100)), 4);
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(GetCharImg(bits.data(), 100, 20, binStride(100)), 0);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(bits, before);
}

TEST(BinarizeSubPixel, VariantsWithoutCaller) {
    // A dark square under an all-black mask; grid thresholds 128 left, 0 (nothing below) right.
    const int32_t w = 16, h = 8, f = 2, ew = enlarged(w, f), eh = enlarged(h, f);
    Page p(w, h, 230);
    p.fill(2, 2, 5, 5, 20);
    p.fill(10, 2, 13, 5, 20);
    std::vector<uint8_t> mask(size_t(binStride(w)) * h, 0xFF);
    // One threshold per 8-pixel cell: the 16 x 8 page has two cells side by side, each holding one
    // dark square. The mask is all set, so only the thresholds tell the squares apart.
    const int32_t grid[2] = {128, 0};
    std::vector<uint8_t> out(size_t(binStride(ew)) * eh);
    int32_t ow = 0, oh = 0, os = 0;
    EXPECT_EQ(SubpixelOtsu2(p.pixels.data(), p.stride, mask.data(), w, h, binStride(w), 1, f, grid, 8,
                            out.data(), &ow, &oh, &os),
              1);
    ASSERT_EQ(SubpixelOtsu2(p.pixels.data(), p.stride, mask.data(), w, h, binStride(w), 3, f, grid, 8,
                            out.data(), &ow, &oh, &os),
              0);
    EXPECT_EQ(ow, ew);
    // Enlarged (7, 7) lies halfway between source pixels 3 and 4 in both directions, inside the
    // left square: 20 is under 128. The point at (23, 7) is its counterpart in the right square.
    EXPECT_TRUE(binPixel(out.data(), os, 2 * 3 + 1, 2 * 3 + 1));
    EXPECT_FALSE(binPixel(out.data(), os, 2 * 11 + 1, 2 * 3 + 1));
    EXPECT_EQ(SubpixelNiblack4BinSimple(p.pixels.data(), p.stride, mask.data(), w, h, binStride(w), -0.1f, 8,
                                        0, 1, f, out.data(), &ow, &oh, &os),
              1);
    // Both variants write to the same buffer; black left by the first could satisfy the check
    // inside the left square below.
    std::fill(out.begin(), out.end(), 0);
    ASSERT_EQ(SubpixelNiblack4BinSimple(p.pixels.data(), p.stride, mask.data(), w, h, binStride(w), -0.1f, 8,
                                        0, 3, f, out.data(), &ow, &oh, &os),
              0);
    EXPECT_TRUE(
        binPixel(out.data(), os, 2 * 2 + 1, 2 * 3 + 1));      // the square's left edge (its inside is flat)
    EXPECT_FALSE(binPixel(out.data(), os, 1, 1));             // within the half width (2) of the edge
    EXPECT_FALSE(binPixel(out.data(), os, 2 * 8, 2 * 3 + 1)); // light ground
}
