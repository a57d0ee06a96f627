// Checks of cut-out line images: same-scale similarity, over-segmentation and barcodes.
#include "LineChecks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tryzarn;

namespace {

struct Rows {
    int w, h;
    std::vector<uint8_t> px;
    std::vector<uint8_t*> rows;
    Rows(int w_, int h_, uint8_t v = 255) : w(w_), h(h_), px(size_t(w_) * size_t(h_), v) {
        for (int y = 0; y < h; ++y)
            rows.push_back(px.data() + size_t(y) * size_t(w));
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t v = 0) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = v;
    }
};

TEST(LineChecks, SameScaleSimilarity) {
    Rows ref(20, 10);
    ref.Fill(2, 2, 15, 7);
    const zarn::tagRECT box{0, 0, 19, 9};
    float weight = -1;
    EXPECT_EQ(binary_simliarity_samesize(ref.rows.data(), ref.rows.data(), box, ref.px.data(), &weight), 0);
    EXPECT_EQ(weight, 1.0f) << "the reference itself";

    Rows lighter(20, 10); // all paper: d / 255 is every black pixel of the reference
    binary_simliarity_samesize(ref.rows.data(), lighter.rows.data(), box, ref.px.data(), &weight);
    EXPECT_EQ(weight, 0.0f);

    Rows half = ref;
    half.Fill(2, 2, 15, 5, 255); // the crop shows a third of the strokes
    binary_simliarity_samesize(ref.rows.data(), ref.rows.data(), box, half.px.data(), &weight);
    EXPECT_EQ(weight, 0.0f);

    // No black reference pixel: alike only for a blank crop and a layer darker by a whole pixel.
    Rows blank(20, 10), darker(20, 10);
    darker.px[0] = 0;
    binary_simliarity_samesize(blank.rows.data(), darker.rows.data(), box, blank.px.data(), &weight);
    EXPECT_EQ(weight, 1.0f);
    binary_simliarity_samesize(blank.rows.data(), blank.rows.data(), box, blank.px.data(), &weight);
    EXPECT_EQ(weight, 0.0f);
}

TEST(LineChecks, WindowedSimilarity) {
    Rows ref(30, 12);
    ref.Fill(3, 3, 25, 8);
    const zarn::tagRECT box{1, 1, 28, 10};
    // The crop of the box at twice the scale, drawn from the reference itself.
    const int kw = 2 * 28, kh = 2 * 10;
    Rows crop(kw, kh);
    for (int y = 0; y < kh; ++y)
        for (int x = 0; x < kw; ++x)
            crop.px[size_t(y) * kw + size_t(x)] = ref.rows[size_t(1 + y / 2)][1 + x / 2];
    float weight = -1;
    EXPECT_EQ(binary_simliarity_Helvo(ref.rows.data(), ref.rows.data(), 30, 12, box, 4, crop.px.data(), kw,
                                      kh, 2, &weight),
              0);
    EXPECT_EQ(weight, 1.0f);
    Rows lighter(30, 12);
    binary_simliarity_Helvo(ref.rows.data(), lighter.rows.data(), 30, 12, box, 4, crop.px.data(), kw, kh, 2,
                            &weight);
    EXPECT_EQ(weight, 0.0f);
    Rows stray(kw, kh); // ink where the reference has none
    stray.Fill(0, 0, kw - 1, 3);
    binary_simliarity_Helvo(ref.rows.data(), ref.rows.data(), 30, 12, box, 4, stray.px.data(), kw, kh, 2,
                            &weight);
    EXPECT_EQ(weight, 0.0f);
    Rows blank(30, 12);
    binary_simliarity_Helvo(blank.rows.data(), blank.rows.data(), 30, 12, box, 4, crop.px.data(), kw, kh, 2,
                            &weight);
    EXPECT_EQ(weight, 0.0f) << "no black reference pixel";
    EXPECT_EQ(binary_simliarity_Helvo(ref.rows.data(), ref.rows.data(), 30, 12, box, 2, crop.px.data(), kw,
                                      kh, 2, &weight),
              kSimilarityFactors);
    EXPECT_EQ(weight, 0.0f);
    EXPECT_EQ(binary_simliarity_Helvo(ref.rows.data(), ref.rows.data(), 30, 12, zarn::tagRECT{5, 5, 5, 9}, 4,
                                      crop.px.data(), kw, kh, 2, &weight),
              0);
    EXPECT_EQ(weight, 1.0f) << "an empty rectangle counts as alike";
}

TEST(LineChecks, OverSegmentation) {
    Rows dots(40, 10); // ten one-pixel dots one pixel apart
    for (int i = 0; i < 10; ++i)
        dots.Fill(2 * i, 5, 2 * i, 5);
    EXPECT_EQ(is_over_segmented(dots.px.data(), dots.w, dots.h), kOverSegmented);

    Rows four(40, 10);
    for (int i = 0; i < 4; ++i)
        four.Fill(8 * i, 2, 8 * i + 1, 7);
    EXPECT_EQ(is_over_segmented(four.px.data(), four.w, four.h), 0);

    Rows words(120, 10); // words wider than the line is thick
    for (int i = 0; i < 8; ++i)
        words.Fill(15 * i, 2, 15 * i + 11, 7);
    EXPECT_EQ(is_over_segmented(words.px.data(), words.w, words.h), 0);

    // A column of dots whose last one sits on the bottom row.
    Rows column(10, 19);
    for (int i = 0; i < 10; ++i)
        column.Fill(5, 2 * i, 5, 2 * i);
    EXPECT_EQ(is_over_segmented(column.px.data(), column.w, column.h), kOverSegmented);
}

TEST(LineChecks, Barcodes) {
    // Bars one pixel wide, two apart, over 40 rows; the same turned into a column.
    Rows bars(200, 60, 230);
    for (int x = 10; x < 190; x += 3)
        bars.Fill(x, 10, x, 49, 20);
    EXPECT_TRUE(IsBarcode(bars.px.data(), bars.w, bars.h, zarn::tagRECT{10, 10, 189, 49}, 1, 0));
    EXPECT_TRUE(IsBarcode(bars.px.data(), bars.w, bars.h, zarn::tagRECT{5, 5, 94, 24}, 2, 0));
    EXPECT_FALSE(IsBarcode(bars.px.data(), bars.w, bars.h, zarn::tagRECT{10, 10, 189, 49}, 1, 2));
    EXPECT_FALSE(IsBarcode(bars.px.data(), bars.w, bars.h, zarn::tagRECT{10, 10, 200, 49}, 1, 0))
        << "past the page";

    Rows columnBars(60, 200, 230);
    for (int y = 10; y < 190; y += 3)
        columnBars.Fill(10, y, 49, y, 20);
    EXPECT_TRUE(
        IsBarcode(columnBars.px.data(), columnBars.w, columnBars.h, zarn::tagRECT{10, 10, 49, 189}, 1, 1));

    // Letters of ink with holes and gaps of four columns: not a barcode.
    Rows text(200, 60, 230);
    for (int x = 10; x + 8 < 190; x += 12) {
        text.Fill(x, 20, x + 7, 39, 20);
        text.Fill(x + 2, 24, x + 5, 35, 230);
    }
    EXPECT_FALSE(IsBarcode(text.px.data(), text.w, text.h, zarn::tagRECT{10, 10, 189, 49}, 1, 0));
}

} // namespace
