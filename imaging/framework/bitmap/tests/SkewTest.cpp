#include "qv/bitmap/Skew.h"
#include "qv/pagegen/PageGen.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using qv::pagegen::PageLayout;
using qv::pagegen::Script;

namespace {

KELVAIMG greyRecord(qv::pagegen::Page& page) {
    KELVAIMG k{};
    k.pData = page.grey.data();
    k.nDepth = 8;
    k.nWidth = page.width;
    k.nHeight = page.height;
    k.nLineBytes = page.width;
    k.nImageSize = page.width * page.height;
    k.nXReso = k.nYReso = page.dpi;
    k.nEndX = page.width - 1;
    k.nEndY = page.height - 1;
    return k;
}

CABitmap bitsOf(const qv::pagegen::Page& page, std::vector<uint8_t>& store) {
    int rb = 0;
    store = page.bits(&rb);
    CABitmap b;
    b.set(page.width, page.height, 1, rb, store.data());
    return b;
}

} // namespace

TEST(BitmapLabelSkew, OtsuThresholdAndConverters) {
    // Two grey levels: the threshold separates them.
    std::vector<uint8_t> g(100);
    for (int i = 0; i < 100; ++i)
        g[i] = i < 30 ? 40 : 200;
    const int t = threshold_otsu(g.data(), 10, 10, 10, 8, 0);
    EXPECT_GE(t, 40);
    EXPECT_LT(t, 200);
    std::vector<uint8_t> out(10 * 4, 0xFF);
    ASSERT_EQ(filterOtsu(g.data(), 10, 10, 10, 8, 0, out.data(), 4), 0);
    CABitmap b;
    b.set(10, 10, 1, 4, out.data());
    EXPECT_EQ(b.CountBit(), 30u);
    EXPECT_EQ(out[3], 0); // padding cleared

    // Colour orders: one dark red pixel among white ones, read RGB, BGR and ARGB.
    uint8_t rgb[6] = {60, 0, 0, 255, 255, 255}, bgr[6] = {0, 0, 60, 255, 255, 255};
    uint8_t argb[8] = {0, 60, 0, 0, 0, 255, 255, 255};
    uint8_t o[4];
    for (auto [data, depth, order] : {std::tuple{rgb, 24, 0}, {bgr, 24, 1}, {argb, 32, 0}}) {
        o[0] = 0;
        filterOtsu(data, 2, 1, depth * 2 / 8, depth, order, o, 4);
        EXPECT_EQ(o[0], 0x80) << depth << "/" << order;
    }
    // An unsupported depth gives threshold 0: only luminance 0 is black.
    EXPECT_EQ(threshold_otsu(g.data(), 10, 10, 10, 16, 0), 0);
    uint8_t row[3] = {0, 1, 255};
    simple_GrayToMonoImg(row, 3, 1, 3, 0, o, 4);
    EXPECT_EQ(o[0], 0x80);
    // filterOtsu2 never goes below 55 or above 225.
    std::vector<uint8_t> pale(100);
    for (int i = 0; i < 100; ++i)
        pale[i] = i < 50 ? 240 : 250; // Otsu alone would pick 240
    ASSERT_EQ(threshold_otsu(pale.data(), 10, 10, 10, 8, 0), 240);
    ASSERT_EQ(filterOtsu2(pale.data(), 10, 10, 10, 8, 0, out.data(), 4), 0);
    b.set(10, 10, 1, 4, out.data());
    EXPECT_EQ(b.CountBit(), 0u);
    for (int i = 0; i < 100; ++i)
        pale[i] = i < 50 ? 3 : 20; // Otsu alone: 3; clamped to 55 all are black
    filterOtsu2(pale.data(), 10, 10, 10, 8, 0, out.data(), 4);
    EXPECT_EQ(b.CountBit(), 100u);
}

// The slanted projection counts each set pixel of an even column at the row its column's shift
// takes it to: random edge images of widths that end inside a byte (and row padding with set bits
// beyond the width), at level and at angles either way, against that definition.
TEST(BitmapLabelSkew, SlantedProjectionCountsEvenColumnsAtTheirShiftedRows) {
    uint32_t seed = 7;
    for (const int width : {13, 64, 203}) {
        const int height = 60, pad = 6, rowBytes = (width + 7) / 8 + 1;
        std::vector<uint8_t> data(size_t(rowBytes) * height);
        for (uint8_t& v : data) {
            seed = seed * 1103515245u + 12345u;
            v = uint8_t(seed >> 16) & uint8_t(seed >> 24);
        }
        CABitmap edges;
        edges.set(width, height, 1, rowBytes, data.data());
        for (const double angle : {0.0, 0.7, -0.7, 1.9, -3.1}) {
            std::vector<int32_t> got(size_t(height - 2 * pad), -1), want(size_t(height - 2 * pad), 0);
            ASSERT_EQ(katamuki_hist_1bit(edges, angle, pad, got.data()), 0);
            const double t = std::tan(angle * M_PI / 180.0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; x += 2) {
                    const int r = y - pad - int(x * t);
                    if (r >= 0 && r < height - 2 * pad &&
                        (data[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8))))
                        ++want[size_t(r)];
                }
            EXPECT_EQ(got, want) << width << " at " << angle;
        }
    }
}

TEST(BitmapLabelSkew, MedianFilterAndRecordCopies) {
    int32_t v[6] = {5, 1, 9, 9, 2, 7};
    median_filter3(v, 6);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{5, 9, 9, 7, 0, 0}));

    uint8_t px[8] = {};
    KELVAIMG k{px, 8, 1, 4, 2, 4, 8, 300, 300, 0, 0, 3, 1};
    ABITMAP a{};
    pv_copystruct_KELVA2abmp(&k, &a, 0);
    EXPECT_EQ(a.data, px);
    EXPECT_EQ(a.size, 8);
    KELVAIMG back{};
    back.nStartX = 77;
    pv_copystruct_abmp2KELVA(&a, &back, 1, 300, 200, 0);
    EXPECT_EQ(back.nStartX, 0); // cleared first
    EXPECT_EQ(back.bBGR, 1);
    EXPECT_EQ(back.nYReso, 200);
    EXPECT_EQ(back.nImageSize, 8);
}

TEST(BitmapLabelSkew, SmallAndBlankPagesGiveZero) {
    for (auto [w, h] : {std::pair{24, 500}, {500, 24}, {600, 800}}) {
        CABitmap b;
        ASSERT_EQ(b.alloc(w, h, 1, 0), 0);
        double angle = 99;
        EXPECT_EQ(abmp_skew(b, 150, angle, 0, nullptr, 10), 0);
        EXPECT_EQ(angle, 0.0);
    }
}

TEST(BitmapLabelSkew, CharacterSizedComponentsVote) {
    // t = 10: boxes of 13 x 13 or more, or 30 in one direction, are pictures; a box inside a kept box
    // is dropped too.
    KRECT r[6] = {};
    auto box = [](int x1, int y1, int x2, int y2) {
        return KRECT{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2), 1, 0, 0, 0};
    };
    r[1] = box(0, 0, 30, 1);   // width 30 = 3t
    r[2] = box(0, 0, 13, 13);  // both at least 13
    r[3] = box(40, 0, 52, 12); // 12 x 12: kept
    r[4] = box(42, 2, 45, 5);  // inside r[3]
    r[5] = box(60, 0, 72, 5);  // 12 x 5: kept
    sentaku(r, 5, 10);
    EXPECT_EQ(r[1].label, 0);
    EXPECT_EQ(r[2].label, 0);
    EXPECT_NE(r[3].label, 0);
    EXPECT_EQ(r[4].label, 0);
    EXPECT_NE(r[5].label, 0);

    std::vector<uint16_t> cols(100, 0), rows(100, 0);
    xr_hist(cols.data(), r, 5);
    yr_hist(rows.data(), r, 5);
    EXPECT_EQ(cols[40], 13);
    EXPECT_EQ(cols[42], 13); // the dropped inner box adds nothing
    EXPECT_EQ(rows[3], 13 + 13);
    // Window 0..79 x 0..19 with c = 2t = 20: all column runs but one hold a blank column, and rows
    // 13..19 are blank.
    EXPECT_EQ(yoko_or_tate(cols.data(), rows.data(), ARECT{0, 0, 80, 20}, 10), 2);
    EXPECT_EQ(yoko_or_tate(cols.data(), rows.data(), ARECT{40, 0, 13, 60}, 10), 1);
}

TEST(BitmapLabelSkew, TextDirection) {
    struct Case {
        Script script;
        bool vertical;
        int dpi;
        int want;
    } cases[] = {{Script::Latin, false, 150, 1},
                 {Script::Cjk, false, 150, 1},
                 {Script::Cjk, true, 150, 2},
                 {Script::Latin, false, 400, 1}};
    for (const Case& c : cases) {
        PageLayout layout;
        layout.script = c.script;
        layout.vertical = c.vertical;
        layout.dpi = c.dpi;
        layout.widthPx = 4 * c.dpi; // a 4 x 5 inch card
        layout.heightPx = 5 * c.dpi;
        layout.marginInch = 0.3;
        auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        std::vector<uint8_t> store;
        CABitmap b = bitsOf(*page, store);
        ABITMAP rec;
        b.getABITMAP(rec);
        const int area[4] = {0, 0, page->width, page->height};
        EXPECT_EQ(mojiretu_no_muki(&rec, area, page->dpi), c.want) << c.vertical << " " << c.dpi;
    }
    // A nearly empty page goes to the second pass and stays undecided.
    CABitmap empty;
    ASSERT_EQ(empty.alloc(1240, 1754, 1, 0), 0);
    empty.FillRect(ARECT2{600, 800, 604, 804}, 1);
    ABITMAP rec;
    empty.getABITMAP(rec);
    const int area[4] = {0, 0, 1240, 1754};
    EXPECT_EQ(mojiretu_no_muki(&rec, area, 150), 3);
    double angle = 5;
    EXPECT_EQ(abmp_skew(empty, 150, angle, 1, nullptr, 10), 3);
    EXPECT_EQ(angle, 5.0); // no angle set
}

// Pages at angles spread evenly over +-9.5 degrees, measured through the grey-page entry: Latin text at
// 150 and 300 dpi, CJK text horizontal and vertical.
struct SkewSweep {
    Script script;
    bool vertical;
    int dpi;
    int count; // angles over the whole range
    int shards;
};

class BitmapLabelSkewPages : public ::testing::TestWithParam<int> {};

namespace {
const SkewSweep kSweeps[] = {{Script::Latin, false, 300, 24, 6},
                             {Script::Latin, false, 150, 24, 3},
                             {Script::Cjk, false, 150, 12, 2},
                             {Script::Cjk, true, 150, 8, 2}};
} // namespace

TEST_P(BitmapLabelSkewPages, MeasuresKnownAngles) {
    // The parameter numbers the shards of all sweeps one after the other.
    int shard = GetParam();
    const SkewSweep* found = kSweeps;
    while (shard >= found->shards)
        shard -= (found++)->shards;
    const SkewSweep& sw = *found;
    for (int i = shard; i < sw.count; i += sw.shards) {
        PageLayout layout;
        layout.angleDeg = -9.5 + 19.0 * i / (sw.count - 1);
        layout.script = sw.script;
        layout.vertical = sw.vertical;
        layout.dpi = sw.dpi;
        layout.widthPx = static_cast<int>(8.27 * sw.dpi);
        layout.heightPx = static_cast<int>(11.69 * sw.dpi);
        layout.seed = static_cast<uint32_t>(77 + i);
        auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        KELVAIMG k = greyRecord(*page);
        double angle = 99;
        ASSERT_EQ(color_skew_degree(&k, &angle, 0), 0) << layout.angleDeg;
        EXPECT_NEAR(angle, layout.angleDeg, 0.15);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, BitmapLabelSkewPages, ::testing::Range(0, 13));

// Small angles, where a one-row edge peak decides between neighbouring fine angles.
class BitmapLabelSkewLevel : public ::testing::TestWithParam<int> {};

TEST_P(BitmapLabelSkewLevel, SmallAnglesNearLevel) {
    const int dpi = GetParam();
    for (double a : {-0.2, -0.1, 0.0, 0.15, 0.2, 0.25, 0.3}) {
        PageLayout layout;
        layout.angleDeg = a;
        layout.dpi = dpi;
        layout.widthPx = static_cast<int>(8.27 * dpi);
        layout.heightPx = static_cast<int>(11.69 * dpi);
        layout.lineCount = 18;
        layout.seed = 11;
        auto page = qv::pagegen::render(layout);
        ASSERT_TRUE(page);
        std::vector<uint8_t> store;
        CABitmap b = bitsOf(*page, store);
        double angle = 99;
        ASSERT_EQ(abmp_skew(b, dpi, angle, 0, nullptr, 10), 0);
        EXPECT_NEAR(angle, a, 0.15) << dpi << " dpi";
    }
}

TEST(BitmapLabelSkew, ColourPagesAndTheTurnedRecord) {
    PageLayout layout;
    layout.angleDeg = 3.7;
    layout.script = Script::Cjk;
    auto page = qv::pagegen::render(layout);
    ASSERT_TRUE(page);
    // The same page as 24-bit blue-green-red and 32-bit pixels.
    std::vector<uint8_t> c24(static_cast<size_t>(page->width) * 3 * page->height), c32(c24.size() / 3 * 4);
    for (size_t i = 0; i < page->grey.size(); ++i) {
        const uint8_t g = page->grey[i];
        c24[3 * i] = g;
        c24[3 * i + 1] = g;
        c24[3 * i + 2] = static_cast<uint8_t>(std::min(255, g + 20));
        c32[4 * i] = 0;
        c32[4 * i + 1] = g;
        c32[4 * i + 2] = g;
        c32[4 * i + 3] = g;
    }
    KELVAIMG k = greyRecord(*page);
    k.pData = c24.data();
    k.nDepth = 24;
    k.bBGR = 1;
    k.nLineBytes = page->width * 3;
    double angle = 99;
    ASSERT_EQ(color_skew_degree(&k, &angle, 0), 0);
    EXPECT_NEAR(angle, 3.7, 0.15);
    k.pData = c32.data();
    k.nDepth = 32;
    k.bBGR = 0;
    k.nLineBytes = page->width * 4;
    angle = 99;
    ASSERT_EQ(color_skew_degree(&k, &angle, 0), 0);
    EXPECT_NEAR(angle, 3.7, 0.15);
    // Without the direction test, the 1-bit entry measures the same page.
    std::vector<uint8_t> store;
    CABitmap b = bitsOf(*page, store);
    angle = 99;
    ASSERT_EQ(abmp_skew(b, page->dpi, angle, 0, nullptr, 10), 0);
    EXPECT_NEAR(angle, 3.7, 0.15);
    KELVAIMG none{};
    EXPECT_EQ(color_skew_degree(&none, &angle, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, BitmapLabelSkewLevel, ::testing::Values(150, 300));
