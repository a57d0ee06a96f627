// Text-image geometry and the image routines the text-image pipelines share.
#include "glyphread/TextImage.h"
#include "LabelBoxTestUtil.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Grey = std::vector<uint8_t>;

// Frees a tracked block when the test ends.
struct Owned {
    // Held as void* so one holder serves both uint8_t and LB outputs; callers pass its address
    // cast to the matching pointer-to-pointer type.
    void* p = nullptr;
    // Runs even when a failed ASSERT leaves the test early, so the output block is still released.
    // Do not copy an Owned that holds a block: both copies would free the same pointer.
    ~Owned() {
        if (p) GR_FREE(p);
    }
};

// Reads one pixel of a packed image whose rows start on byte boundaries, with the leftmost pixel
// in the highest bit. For w = 24, x = 3, y = 4 the row stride is 3, so it tests byte 12 with mask
// 0x10. Coordinates are not range-checked.
bool bit(const uint8_t* bits, int w, int x, int y) {
    return (bits[size_t(y) * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(TextImagePara, FactorAndGeometryFollowTheResolution) {
    // The first four rows sit on both sides of the resolution limits: 125 gives factor 3, 126 and
    // 275 give 2, 276 gives 1. Each output side is (n - 1) * f + 1, so 10 becomes 28 at factor 3
    // and a single pixel stays 1. The size is for a one-bit image with rows padded to 32 bits:
    // width 199 needs 7 words, or 28 bytes, times 99 rows.
    struct Row {
        unsigned dpi;
        int w;
        unsigned h;
        int f;
        unsigned outW, outH, size;
    } rows[] = {
        {125, 10, 10, 3, 28, 28, 4 * 28},    {126, 10, 10, 2, 19, 19, 4 * 19},
        {275, 10, 10, 2, 19, 19, 4 * 19},    {276, 10, 10, 1, 10, 10, 4 * 10},
        {200, 100, 50, 2, 199, 99, 28 * 99}, {300, 1, 1, 1, 1, 1, 4},
        {100, 33, 2, 3, 97, 4, 16 * 4},
    };
    for (const Row& r : rows) {
        TEXTIMG_PARA para{};
        unsigned w = 0, h = 0, size = 0;
        EXPECT_EQ(vumo_ocr_ExtractTextPara(r.dpi, r.w, r.h, &para, &w, &h, &size), 0) << r.dpi;
        EXPECT_EQ(para.expand, r.f) << r.dpi;
        EXPECT_EQ(para.width_coef, 1.0);
        EXPECT_EQ(para.niblack_k, -0.1);
        EXPECT_EQ(w, r.outW) << r.dpi << " " << r.w;
        EXPECT_EQ(h, r.outH) << r.dpi << " " << r.h;
        EXPECT_EQ(size, r.size) << r.dpi << " " << r.w;
    }
}

TEST(TextImagePara, RefusesEmptyAndOversizedImagesWithZeroOutputs) {
    // The last two rows are about overflow. At factor 3 a side of 100000 grows to 299998, and the
    // packed size passes 11 billion bytes, more than an unsigned 32-bit size can hold. In the last
    // row the expanded height alone exceeds 32 bits.
    struct Row {
        int w;
        unsigned h;
    } rows[] = {{0, 10}, {10, 0}, {-5, 10}, {100000, 100000}, {70000, 0xFFFFFFFFu}};
    for (const Row& r : rows) {
        TEXTIMG_PARA para{};
        // Starting at 7 proves that the refusal path writes the zeros itself.
        unsigned w = 7, h = 7, size = 7;
        EXPECT_EQ(vumo_ocr_ExtractTextPara(100, r.w, r.h, &para, &w, &h, &size),
                  int(VUMOOCR_ERR_TEXTIMG_ARGUMENT))
            << r.w << "x" << r.h;
        EXPECT_EQ(w, 0u);
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(size, 0u);
    }
    // The dimensions are valid here, so the null parameter block is the sole reason for the
    // refusal.
    unsigned w = 0, h = 0, size = 0;
    EXPECT_EQ(vumo_ocr_ExtractTextPara(100, 10, 10, nullptr, &w, &h, &size),
              int(VUMOOCR_ERR_TEXTIMG_ARGUMENT));
}

TEST(TextImageBlocks, SquareRootTableTellingRows) {
    // The table follows 16 * sqrt(k), but neither truncation nor rounding explains every entry: 5
    // gives 35.78 and is stored as 35, while 39 gives 99.92 and is stored as 100.
    const int rows[][2] = {{4, 32},   {5, 35},    {16, 64},   {39, 100},
                           {64, 128}, {128, 181}, {254, 255}, {255, 255}};
    for (const auto& r : rows)
        EXPECT_EQ(sobel_sqrt_entry(r[0]), r[1]) << r[0];
    // Because the rounding is uneven, the loop accepts anything from the floor of the exact value
    // up to one above it.
    for (int k = 4; k <= 254; ++k) {
        const double s = 16.0 * std::sqrt(double(k));
        EXPECT_GE(sobel_sqrt_entry(k), int(std::floor(s))) << k;
        EXPECT_LE(sobel_sqrt_entry(k), s + 1.0) << k;
    }
}

TEST(TextImageBlocks, OtsuOfConstantSampledAndBimodalImages) {
    Grey flat(40 * 30, 77);
    // Non-zero starting values show that a constant image overwrites both outputs with 0.
    int a = 5, b = 5;
    EXPECT_EQ(threshold_otsu(flat.data(), 40, 30, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    Grey two(20 * 20, 10);
    for (size_t i = 0; i < two.size() / 2; ++i)
        two[i] = 200;
    // The result equals the darker level, so a pixel exactly at the threshold belongs to the dark
    // class. The two optional outputs may be null.
    EXPECT_EQ(threshold_otsu(two.data(), 20, 20, nullptr, nullptr), 10);

    // Above 100000 pixels only every 250th value counts: those alternate 100 and 200, the rest are 0.
    // Over all pixels the threshold would be 0; over the samples it is 100.
    const int w = 500, h = 250;
    // 500 * 250 is 125000 pixels, above the sampling limit. The step of 250 puts 500 samples in
    // the image, half at 100 and half at 200.
    Grey big(size_t(w) * h, 0);
    for (size_t i = 0, n = 0; i < big.size(); i += 250, ++n)
        big[i] = n % 2 ? 200 : 100;
    EXPECT_EQ(threshold_otsu(big.data(), w, h, nullptr, nullptr), 100);
}

TEST(TextImageBlocks, OtsuOfARectangleShiftsTowardTheClassMeans) {
    // Grey 10 and 200 inside the rectangle (1,1)-(4,2), 255 around it.
    const int w = 6, h = 4;
    Grey g(size_t(w) * h, 255);
    for (int x = 1; x <= 4; ++x) {
        g[size_t(1) * w + x] = 10;
        g[size_t(2) * w + x] = 200;
    }
    int up = -1, low = -1;
    // t = 10; the upper class (>= t) holds both levels, mean 105; the lower one (< t) is empty, mean 0.
    EXPECT_EQ(threshold_otsu_area_shift14(g.data(), w, 0, 1, 1, 4, 0.75, 2, &up, &low), 10);
    // The threshold moves 0.75 of the way to the upper mean: 10 + 0.75 * (105 - 10) = 81.25, cut
    // to 81.
    EXPECT_EQ(up, 81);
    // The empty lower class still pulls, with mean 0: 10 + 0.75 * (0 - 10) = 2.5, cut to 2.
    EXPECT_EQ(low, 2);
}

TEST(TextImageBlocks, EdgeOperatorsOnAStepAndTinyImages) {
    // Dark columns 0..3, grey 20 from column 4: the step lies between columns 3 and 4.
    const int w = 8, h = 5;
    Grey g(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 4; x < w; ++x)
            g[size_t(y) * w + x] = 20;
    using Fn = int (*)(const uint8_t*, int, int, uint8_t**, uint64_t*);
    // A Sobel kernel weighs the step with 1 + 2 + 1, so the plain gradient is 4 * 20 = 80, as the
    // Euclid rows expect. The s2 and Shrink_Euclid variants respond on the dark side of the step
    // alone, which gives thinner edges.
    struct Row {
        const char* name;
        Fn fn;
        int dark, bright; // values at columns 3 and 4 of an inner row
    } rows[] = {
        {"s", sobelv_s, 120, 120},         {"s2", sobelv_s2, 120, 0},
        {"Euclid", sobelv_Euclid, 80, 80}, {"Shrink_Euclid", sobelv_Shrink_Euclid, 80, 0},
        {"s4", sobelv_s4, 255, 255},
    };
    for (const Row& r : rows) {
        Owned e;
        uint64_t zero = 9;
        ASSERT_EQ(r.fn(g.data(), w, h, reinterpret_cast<uint8_t**>(&e.p), &zero), 0) << r.name;
        const auto* edge = static_cast<const uint8_t*>(e.p);
        EXPECT_EQ(zero, 0u) << r.name;
        EXPECT_EQ(edge[2 * w + 3], r.dark) << r.name;
        EXPECT_EQ(edge[2 * w + 4], r.bright) << r.name;
        EXPECT_EQ(edge[2 * w + 1], 0) << r.name;
        // The top and bottom rows have no full 3 x 3 neighbourhood and must come out as 0.
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(edge[x] | edge[size_t(h - 1) * w + x], 0) << r.name;

        // With two rows there is no inner row at all. The call must still succeed and return a
        // zero-filled image, and it must accept a null counter.
        Owned tiny;
        ASSERT_EQ(r.fn(g.data(), w, 2, reinterpret_cast<uint8_t**>(&tiny.p), nullptr), 0);
        for (int i = 0; i < w * 2; ++i)
            EXPECT_EQ(static_cast<uint8_t*>(tiny.p)[i], 0) << r.name;
    }
}

TEST(TextImageBlocks, RowWorkersTogetherGiveTheSingleThreadImage) {
    // 17 rows do not divide evenly by 2, 3 or 5, so a worker split that loses or repeats the
    // remainder would show up.
    const int w = 23, h = 17;
    Grey g(size_t(w) * h);
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = uint8_t((i * 37 + (i / w) * 91) % 256);
    using Single = int (*)(const uint8_t*, int, int, uint8_t**, uint64_t*);
    using Worker = int (*)(const uint8_t*, int, int, uint8_t*, int, int);
    struct Row {
        Single single;
        Worker worker;
    } rows[] = {{sobelv_s, sobelv_s_Thread},
                {sobelv_s2, sobelv_s2_Thread},
                {sobelv_Euclid, sobelv_Euclid_Thread},
                {sobelv_Shrink_Euclid, sobelv_Shrink_Euclid_Thread}};
    for (const Row& r : rows) {
        Owned e;
        ASSERT_EQ(r.single(g.data(), w, h, reinterpret_cast<uint8_t**>(&e.p), nullptr), 0);
        for (int n : {2, 3, 5}) {
            // The workers run one after another on a single buffer. Each may write just its own
            // share, and the comparison covers the border too, which has to match the
            // single-thread result from a zeroed start.
            Grey shared(g.size(), 0);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(r.worker(g.data(), w, h, shared.data(), i, n), 0);
            EXPECT_EQ(std::memcmp(shared.data(), e.p, g.size()), 0) << n;
        }
    }
}

TEST(TextImageBlocks, MedianUsesTheCrossAndKeepsTheRing) {
    const int w = 4, h = 4;
    // Pixel (1,1): its cross holds three 0 and two 200, its 3 x 3 window five 200 (a 3 x 3 median would
    // make it bright).
    Grey g = {9, 0, 200, 9, 0, 0, 200, 9, 200, 200, 200, 9, 9, 9, 9, 9};
    Owned o;
    ASSERT_EQ(SmoothingMedian(g.data(), w, h, reinterpret_cast<uint8_t**>(&o.p)), 0);
    const auto* m = static_cast<const uint8_t*>(o.p);
    EXPECT_EQ(m[1 * w + 1], 0);
    // Its cross holds three 200 and two 9, giving 200, whereas the full 3 x 3 window has five 9
    // and one 0 and would give 9. The two pixels thus rule out a square window in both directions.
    EXPECT_EQ(m[2 * w + 2], 200);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(m[x], g[x]);
        EXPECT_EQ(m[3 * w + x], g[3 * w + x]);
    }
}

TEST(TextImageBlocks, BinarizeMarksValuesAtOrAboveAndPadsWithZero) {
    const int w = 11, h = 2;
    Grey g(size_t(w) * h, 255);
    // One below the threshold of 100, so this pixel alone clears mask 0x10 in the first byte and
    // turns 0xFF into 0xEF.
    g[3] = 99;
    Owned b;
    ASSERT_EQ(binarize_r(g.data(), w, h, 100, reinterpret_cast<uint8_t**>(&b.p)), 0);
    const auto* bits = static_cast<const uint8_t*>(b.p);
    EXPECT_EQ(bits[0], 0xEF);
    EXPECT_EQ(bits[1], 0xE0); // three pixels, five clear padding bits
    EXPECT_EQ(bits[3], 0xE0);
}

TEST(TextImageBlocks, StrokeWidthOfBarsAndEmptyMasks) {
    // A return of 0 is ambiguous by itself: the first flag reports a mask without strokes, the
    // second a failed allocation.
    int none = -1, err = -1;
    Grey empty(5 * 4, 0);
    EXPECT_EQ(stroke_widthM05(empty.data(), 5, 4, &none, &err), 0.0f);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(err, 0);

    // A bar three wide and ten high: ten row runs of 3 and three column runs of 10.
    Grey bar(3 * 10, 1);
    // Averaging all thirteen runs would give 60 / 13, about 4.6, so the expected 3.0 shows that
    // the few long runs along the bar do not widen the result.
    EXPECT_FLOAT_EQ(stroke_widthM05(bar.data(), 3, 10, &none, &err), 3.0f);
    EXPECT_EQ(none, 0);

    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(stroke_widthM05(bar.data(), 3, 10, &none, &err), 0.0f);
    // Reset straight after the call, so the injected failure cannot reach later code.
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(err, 1);
}

TEST(TextImageBlocks, SmallLowContrastLabelsAreDroppedWithTheirRectangles) {
    // 24 x 6 grey 100 with a black binary image; grey contrast only where stated.
    const int w = 24, h = 6, stride = (w + 7) / 8;
    Grey g(size_t(w) * h, 100);
    std::vector<uint8_t> bin(size_t(stride) * h, 0xFF);
    g[5 * w + 12] = 200; // contrast 100 inside label 4
    std::vector<LB> labels = {
        glyphtest::labelBox(0, 0, 0, 0),  // 1 x 1: always dropped
        glyphtest::labelBox(0, 1, 20, 1), // 21 x 1: longer than the size limit, kept
        glyphtest::labelBox(0, 3, 3,
                            4), // 4 x 2, 8 black pixels, no contrast: dropped, clearing its rectangle
        glyphtest::labelBox(10, 4, 13, 5), // small but with contrast 100: kept
    };
    Owned outBits, outLabels;
    uint16_t count = 0;
    ASSERT_EQ(rmsmllbl91(g.data(), bin.data(), w, h, labels.data(), int(labels.size()), 20, 50,
                         reinterpret_cast<uint8_t**>(&outBits.p), reinterpret_cast<LB**>(&outLabels.p),
                         &count, 0),
              0);
    // An ASSERT, because the lines below read two table entries.
    ASSERT_EQ(count, 2);
    const auto* kept = static_cast<const LB*>(outLabels.p);
    // Survivors keep their input order but are renumbered from 1 without gaps: input labels 2 and
    // 4 become 1 and 2.
    EXPECT_EQ(kept[0].number, 1);
    EXPECT_EQ(kept[0].xe, 20);
    EXPECT_EQ(kept[1].number, 2);
    EXPECT_EQ(kept[1].xs, 10);
    EXPECT_EQ(kept[1].value, 0u);
    const auto* bits = static_cast<const uint8_t*>(outBits.p);
    // Dropping a label clears its inclusive rectangle and nothing beyond it. Label 1 removes (0,0)
    // but leaves (1,0); label 3 removes columns 0 to 3 of rows 3 and 4, so (4,4) and (0,2) stay
    // black.
    EXPECT_FALSE(bit(bits, w, 0, 0));
    EXPECT_TRUE(bit(bits, w, 1, 0));
    EXPECT_FALSE(bit(bits, w, 3, 4));
    EXPECT_TRUE(bit(bits, w, 4, 4));
    EXPECT_TRUE(bit(bits, w, 0, 2));
}

TEST(TextImageBlocks, SmallLabelRemovalIsolatedFilterAndMemoryFailure) {
    const int w = 8, h = 3;
    Grey g(size_t(w) * h, 0);
    // A lone pixel at (1,1) and a pair at (4,1)-(5,1).
    std::vector<uint8_t> bin = {0x00, 0x4C, 0x00};
    Owned outBits, outLabels;
    uint16_t count = 9;
    ASSERT_EQ(rmsmllbl91(g.data(), bin.data(), w, h, nullptr, 0, 20, 50,
                         reinterpret_cast<uint8_t**>(&outBits.p), reinterpret_cast<LB**>(&outLabels.p),
                         &count, 1),
              0);
    EXPECT_EQ(count, 0);
    // The final argument of 1 turns on the isolated-pixel filter. 0x4C has columns 1, 4 and 5 set;
    // the lone column 1 goes and the touching pair remains as 0x0C, even with no labels given.
    EXPECT_EQ(static_cast<uint8_t*>(outBits.p)[1], 0x0C);

    // Fails the first and then the second allocation; both happen even with an empty label list.
    for (int n : {1, 2}) {
        // Non-null markers that must never be dereferenced. They prove that a failure resets both
        // outputs, including when the first block had already been obtained.
        uint8_t* b = reinterpret_cast<uint8_t*>(1);
        LB* t = reinterpret_cast<LB*>(1);
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(rmsmllbl91(g.data(), bin.data(), w, h, nullptr, 0, 20, 50, &b, &t, &count, 0), 1) << n;
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(t, nullptr);
    }
}

} // namespace
