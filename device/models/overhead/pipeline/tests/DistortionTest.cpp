#include "TestChunk.h"
#include "qv/device/GannetDistortion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qv::device;
using namespace qv::device::devtest;

namespace {

GannetDistortion builtTables(uint8_t adjustment = 0) {
    GannetDistortion d;
    EXPECT_TRUE(d.Allocate());
    d.MakeHorizonDistortionValue(5856, 300, adjustment);
    return d;
}

// Rows that brighten by `step` a line, the same across.
Chunk verticalRamp(int w, int h, int step = 8) {
    Chunk c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                c.at(y, x, k) = uint8_t(step * y);
    return c;
}

// The calibration at a fractional line, linearly between table lines.
double tableAt(double line, int column) {
    const auto& t = ImgCorrectionTable();
    const double l = std::clamp(line, 0.0, 4698.999);
    const int i = int(l);
    return t[size_t(i)][size_t(column)] * (i + 1 - l) + t[size_t(i + 1)][size_t(column)] * (l - i);
}

} // namespace

TEST(GannetCorrectionTable, TellingRowsAndRangesAreTheOptics) {
    const auto& t = ImgCorrectionTable();
    const struct {
        int line;
        float v[6];
    } rows[] = {
        {0, {0.702237f, 0, -0.710246f, 0.947287f, 0.946667f, 0.946048f}},
        {1000, {1.422326f, 0, -1.414427f, 0.939134f, 0.938525f, 0.937917f}},
        {2000, {3.802490f, 0, -3.786098f, 0.877615f, 0.877083f, 0.876552f}},
        {3000, {7.927169f, 0, -7.919522f, 0.788110f, 0.787681f, 0.787252f}},
        {4000, {13.858106f, 0, -13.887272f, 0.694816f, 0.694482f, 0.694149f}},
        {4699, {19.097364f, 0, -19.174913f, 0.634484f, 0.634206f, 0.633928f}},
    };
    for (const auto& r : rows)
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(t[size_t(r.line)][size_t(c)], r.v[c], 1e-6) << r.line << " " << c;
    float lo[6], hi[6];
    for (int c = 0; c < 6; ++c) {
        lo[c] = hi[c] = t[0][size_t(c)];
        for (const auto& row : t)
            lo[c] = std::min(lo[c], row[size_t(c)]), hi[c] = std::max(hi[c], row[size_t(c)]);
    }
    EXPECT_EQ(lo[1], 0.0f);
    EXPECT_EQ(hi[1], 0.0f);
    EXPECT_NEAR(lo[0], 0.700245f, 1e-6);
    EXPECT_NEAR(hi[0], 19.097364f, 1e-6);
    EXPECT_NEAR(lo[2], -19.174913f, 1e-6);
    EXPECT_NEAR(hi[2], -0.707321f, 1e-6);
    EXPECT_NEAR(*std::min_element(lo + 3, lo + 6), 0.634f, 0.0005f);
    EXPECT_NEAR(*std::max_element(hi + 3, hi + 6), 0.951f, 0.0005f);
    // Smooth: neighbouring lines differ little.
    for (size_t i = 1; i < t.size(); ++i)
        for (int c = 0; c < 6; ++c)
            ASSERT_LT(std::fabs(t[i][size_t(c)] - t[i - 1][size_t(c)]), 0.02f) << i;
    EXPECT_EQ(g_ShiftBit[0], 0);
    EXPECT_EQ(g_ShiftBit[1], 0);
    EXPECT_EQ(g_ShiftBit[3], 1);
    EXPECT_EQ(g_ShiftBit[8], 3);
    EXPECT_EQ(g_ShiftBit[16], 4);
}

TEST(GannetDistortionTables, BuiltInFixedPointWithTheirOffsetRangeAndMagnification) {
    GannetDistortion d;
    EXPECT_EQ(d.Mode(), 4);
    EXPECT_EQ(d.CorrectionMargin(300), 1); // nothing built: one line of context
    // The modes of an external table file fall back to the built-in table.
    for (int16_t mode : {1, 3, 4, 5}) {
        d.SetMode(mode);
        ASSERT_TRUE(d.Allocate());
        d.MakeHorizonDistortionValue(5856, 300, 0);
        EXPECT_EQ(d.Mode(), mode == 1 ? 4 : mode == 3 ? 5 : mode);
        EXPECT_EQ(d.LineCount(), 4700);
    }
    EXPECT_EQ(d.OffsetMin(), -20);
    EXPECT_EQ(d.OffsetMax(), 20);
    EXPECT_EQ(d.OffsetMagnitude(), 20);
    EXPECT_EQ(d.Offset(1), nullptr);
    EXPECT_EQ(d.Offset(0)[0], int32_t(double(0.702237f) * 4096));
    EXPECT_EQ(d.Offset(2)[0], int32_t(double(-0.710246f) * 4096));
    EXPECT_EQ(d.Magnification(1)[4699], int32_t(double(0.634206f) * 524288));
    EXPECT_EQ(d.HorizontalMagnification(), 0);
    EXPECT_NEAR(d.LargestMagnification(), 0.951f, 1e-6);
    EXPECT_EQ(d.CorrectionMargin(300), 21);
    EXPECT_EQ(d.CorrectionMargin(150), 11);

    // 0x85: minus half a percent, every magnification divided by 0.995.
    const GannetDistortion m = builtTables(0x85);
    EXPECT_DOUBLE_EQ(m.HorizontalMagnification(), -0.5);
    EXPECT_NEAR(m.Magnification(0)[0], double(0.947287f) / 0.995 * 524288, 1.0);
    EXPECT_NEAR(m.Magnification(2)[3000], double(0.787252f) / 0.995 * 524288, 1.0);
    EXPECT_NEAR(m.LargestMagnification(), 0.951f / 0.995f, 1e-6);
    EXPECT_EQ(m.Offset(0)[0], d.Offset(0)[0]); // offsets are not scaled
    EXPECT_DOUBLE_EQ(GannetDistortion::AdjustmentPercent(0x7F), 12.7);

    // Mode 2 keeps the tables as they are.
    GannetDistortion kept = builtTables(0x85);
    kept.SetMode(2);
    kept.MakeHorizonDistortionValue(5856, 300, 0);
    EXPECT_NEAR(kept.Magnification(0)[0], m.Magnification(0)[0], 1.0);
    EXPECT_EQ(kept.LineCount(), 4700);
}

TEST(GannetImageCorrection, EachColourComesFromItsOffsetLine) {
    const GannetDistortion d = builtTables();
    // 300 dpi, first lines of the page: red from 0.702 lines below, blue from 0.710 above, green
    // from the row itself; a blue source above the chunk leaves blue unwritten.
    Chunk in = verticalRamp(64, 30), out(64, 30, 0xEE);
    KELVAIMG a = in.record(), b = out.record();
    ASSERT_TRUE(d.ImageCorrection6(a, b, 1, 0, 25, 4, true, true));
    EXPECT_EQ(out.at(0, 32, 0), 5); // 8 x 0.702, truncated
    EXPECT_EQ(out.at(0, 32, 1), 0);
    EXPECT_EQ(out.at(0, 32, 2), 0xEE);
    EXPECT_EQ(out.at(1, 32, 0), 13);
    EXPECT_EQ(out.at(1, 32, 1), 8);
    EXPECT_EQ(out.at(1, 32, 2), 2);
    EXPECT_EQ(out.at(29, 32, 0), 232); // the last row has no row below to blend with

    // Horizontally the line is scaled about its centre, pixel centres aligned.
    Chunk ramp(100, 3), scaled(100, 3);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 3; ++y)
            ramp.at(y, x, 1) = uint8_t(2 * x);
    a = ramp.record(), b = scaled.record();
    ASSERT_TRUE(d.ImageCorrection6(a, b, 1, 10, 0, 0, true, true));
    const double u = d.Magnification(1)[11] / 524288.0;
    for (int x : {0, 50, 99})
        EXPECT_NEAR(scaled.at(1, x, 1), 2 * ((x - 50) * u + u / 2 + 49.5), 1.0) << x;

    // 150 dpi: row i reads table line 2 x (lines done + i), with half the offset.
    in = verticalRamp(64, 30), out = Chunk(64, 30, 0xEE);
    a = in.record(150), b = out.record(150);
    ASSERT_TRUE(d.ImageCorrection6(a, b, 1, 100, 25, 4, true, true));
    EXPECT_NEAR(out.at(5, 10, 0), 8 * (5 + ImgCorrectionTable()[210][0] / 2), 1.0);
    EXPECT_NEAR(out.at(5, 10, 2), 8 * (5 + ImgCorrectionTable()[210][2] / 2), 1.0);

    // Not the first or the last chunk: the correction's own margin stays as context.
    Chunk tall = verticalRamp(16, 60, 4), kept(16, 60, 0xEE);
    a = tall.record(), b = kept.record();
    ASSERT_TRUE(d.ImageCorrection6(a, b, 1, 500, 25, 4, false, false)); // margin 25 - 4
    EXPECT_EQ(kept.at(20, 3, 1), 0xEE);
    EXPECT_EQ(kept.at(21, 3, 1), 4 * 21);
    EXPECT_EQ(kept.at(38, 3, 1), 4 * 38);
    EXPECT_EQ(kept.at(39, 3, 1), 0xEE);
}

TEST(GannetImageCorrection, StopsAtTheTableEndAndNeedsItsTables) {
    const GannetDistortion d = builtTables();
    // The last lines of the table, at 300 and at 150 dpi (where the table runs out twice as fast).
    for (int resolution : {300, 150}) {
        const int done = resolution == 300 ? 4690 : 2345;
        Chunk in = verticalRamp(32, 30), out(32, 30, 0xEE);
        KELVAIMG a = in.record(resolution), b = out.record(resolution);
        ASSERT_TRUE(d.ImageCorrection6(a, b, 1, done, 0, 0, true, true));
        EXPECT_NE(out.at(4, 5, 1), 0xEE) << resolution;
        for (int y = resolution == 300 ? 10 : 5; y < 30; ++y)
            ASSERT_EQ(out.at(y, 5, 1), 0xEE) << resolution << " " << y;
    }
    GannetDistortion none;
    Chunk in(8, 4), out(8, 4);
    KELVAIMG a = in.record(), b = out.record();
    EXPECT_FALSE(none.ImageCorrection6(a, b, 1, 0, 0, 0, true, true));
    b.pixels = nullptr;
    EXPECT_FALSE(d.ImageCorrection6(a, b, 1, 0, 0, 0, true, true));
}

TEST(GannetImageCorrection, AGridSeenThroughTheOpticsComesBackStraight) {
    // A page ruled every 40 pixels, seen where the optics distort most (lines 3880 to 4119: each line
    // imaged at about 0.69 and the colours 14 lines apart).
    const int W = 600, H = 240, done = 3880, period = 40;
    auto page = [&](double y, double x) {
        auto ink = [&](double v) {
            const double d = std::fmod(v - 20 + 1000 * period, period);
            const double e = std::min(d, period - d);
            return std::exp(-e * e / (2 * 1.5 * 1.5));
        };
        return 230 - 180 * std::max(ink(x), ink(y));
    };
    // The camera's view: raw row y of colour c shows the page row i with i + offset(i) = y, shrunk
    // about the line's centre by the magnification of that line.
    Chunk raw(W, H);
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c) {
            double i = y;
            for (int k = 0; k < 8; ++k)
                i = y - (c == 1 ? 0.0 : tableAt(done + i, c));
            const double u = tableAt(done + i, 3 + c);
            for (int X = 0; X < W; ++X)
                raw.at(y, X, c) = uint8_t(std::lround(page(i, (X + 0.5 - W / 2) / u + W / 2 - 0.5)));
        }
    const GannetDistortion d = builtTables();
    Chunk out(W, H);
    KELVAIMG a = raw.record(), b = out.record();
    ASSERT_TRUE(d.ImageCorrection6(a, b, 1, done, 0, 0, true, true));

    // Every vertical rule within 0.3 pixels of its place, in every colour and row; the same for the
    // horizontal rules in every column.
    auto centroid = [](auto value, double expected) {
        double sum = 0, weight = 0;
        for (int k = -8; k <= 8; ++k) {
            const double w = 230 - value(int(std::lround(expected)) + k);
            sum += w * k, weight += w;
        }
        return std::lround(expected) + sum / weight;
    };
    double worst = 0;
    for (int c = 0; c < 3; ++c) {
        for (int y = 30; y < H - 30; ++y)
            for (int rule = 20; rule < W; rule += period)
                if (rule >= 40 && rule <= W - 40)
                    worst = std::max(
                        worst, std::fabs(centroid([&](int x) { return out.at(y, x, c); }, rule) - rule));
        for (int x = 30; x < W - 30; x += 7)
            for (int rule = 60; rule <= H - 60; rule += period)
                worst =
                    std::max(worst, std::fabs(centroid([&](int y) { return out.at(y, x, c); }, rule) - rule));
    }
    EXPECT_LT(worst, 0.3);
    // Against the page itself, and the uncorrected view for comparison.
    double outError = 0, rawError = 0;
    int n = 0;
    for (int y = 30; y < H - 30; ++y)
        for (int x = 10; x < W - 10; ++x, ++n)
            for (int c = 0; c < 3; ++c) {
                outError += std::fabs(out.at(y, x, c) - page(y, x));
                rawError += std::fabs(raw.at(y, x, c) - page(y, x));
            }
    EXPECT_LT(outError / (3 * n), 2.0);
    EXPECT_GT(rawError / (3 * n), 20.0);
}

TEST(GannetRemap, WholePositionsReadOnePixelAndFractionsBlendTruncated) {
    // A 4 x 3 grey source; the rectangle starts at (1, 1).
    const uint8_t src[12] = {10, 20, 30, 40, 50, 61, 70, 80, 90, 100, 110, 121};
    const float xs[4] = {0.0f, 1.0f, 0.5f, 0.25f}, ys[4] = {0.0f, 1.0f, 0.0f, 0.75f};
    uint8_t dst[4] = {0, 0, 0, 0};
    ASSERT_EQ(DoRemap_8u_C1R_Linear(src, {4, 3}, 4, {1, 1, 3, 2}, xs, 16, ys, 16, dst, 4, {4, 1}), 0);
    EXPECT_EQ(dst[0], 61);  // (1, 1) itself
    EXPECT_EQ(dst[1], 110); // (2, 2) itself
    EXPECT_EQ(dst[2], 65);  // halfway between 61 and 70
    EXPECT_EQ(dst[3], int(61 * .75 * .25 + 70 * .25 * .25 + 100 * .75 * .75 + 110 * .25 * .75)); // 88.4...

    // Colour: every channel the same way.
    uint8_t rgb[2 * 3] = {0, 100, 200, 10, 110, 210}, out[3] = {0, 0, 0};
    const float hx[1] = {0.5f}, hy[1] = {0.0f};
    ASSERT_EQ(DoRemap_8u_C3R_Linear(rgb, {2, 1}, 6, {0, 0, 2, 1}, hx, 4, hy, 4, out, 3, {1, 1}), 0);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 105);
    EXPECT_EQ(out[2], 205);

    // Refused: null pointers and sizes or row bytes that are not positive.
    EXPECT_EQ(DoRemap_8u_C1R_Linear(nullptr, {4, 3}, 4, {0, 0, 4, 3}, xs, 16, ys, 16, dst, 4, {4, 1}), -50);
    EXPECT_EQ(DoRemap_8u_C1R_Linear(src, {4, 3}, 4, {0, 0, 4, 3}, nullptr, 16, ys, 16, dst, 4, {4, 1}), -50);
    EXPECT_EQ(DoRemap_8u_C1R_Linear(src, {0, 3}, 4, {0, 0, 4, 3}, xs, 16, ys, 16, dst, 4, {4, 1}), -50);
    EXPECT_EQ(DoRemap_8u_C1R_Linear(src, {4, 3}, -4, {0, 0, 4, 3}, xs, 16, ys, 16, dst, 4, {4, 1}), -50);
    EXPECT_EQ(DoRemap_8u_C3R_Linear(rgb, {2, 1}, 6, {0, 0, 2, 1}, hx, 4, hy, 4, out, 3, {0, 1}), -50);

    // A new image of the output's size, grey or colour by the colour mode.
    const float gx[2] = {0.0f, 3.0f}, gy[2] = {2.0f, 2.0f};
    const std::vector<uint8_t> grey = RemapImg(src, {2, 4, 3, 4}, gx, gy, {2, 2, 1, 0});
    EXPECT_EQ(grey, (std::vector<uint8_t>{90, 121}));
    const std::vector<uint8_t> colour = RemapImg(rgb, {5, 2, 1, 6}, hx, hy, {5, 1, 1, 0});
    EXPECT_EQ(colour, (std::vector<uint8_t>{5, 105, 205}));
    EXPECT_TRUE(RemapImg(src, {2, 4, 3, 4}, nullptr, gy, {2, 2, 1, 0}).empty());
}

TEST(GannetValidArea, BandsAreWidenedAndShiftedWithTheirEdgesRepeated) {
    const uint8_t grey[2 * 10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    int32_t width = 0;
    // 300 dpi: offset -8 is -4 pixels; 10 % wider is 11 pixels, half the growth (0.5) truncated away.
    std::vector<uint8_t> band = ExtractValidArea(grey, {2, 10, 2, 10}, 300, -8, 100, &width);
    EXPECT_EQ(width, 11);
    EXPECT_EQ(band, (std::vector<uint8_t>{1,  1,  1,  1,  1,  2,  3,  4,  5,  6,  7,
                                          11, 11, 11, 11, 11, 12, 13, 14, 15, 16, 17}));
    // 150 dpi: offset 12 is 3 pixels; the row's end repeats its last pixel.
    band = ExtractValidArea(grey, {2, 10, 1, 10}, 150, 12, 0, &width);
    EXPECT_EQ(band, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
    // Half the growth moves the start left: 40 pixels 10 % wider start 2 pixels early.
    std::vector<uint8_t> ramp(40);
    for (int i = 0; i < 40; ++i)
        ramp[size_t(i)] = uint8_t(100 + i);
    band = ExtractValidArea(ramp.data(), {2, 40, 1, 40}, 300, 0, 100, &width);
    EXPECT_EQ(width, 44);
    EXPECT_EQ(band[0], 100);
    EXPECT_EQ(band[2], 100);
    EXPECT_EQ(band[3], 101);
    EXPECT_EQ(band[41], 139);
    EXPECT_EQ(band[43], 139);
    // 200 dpi (offset x 225 / 600) in colour, 10 % narrower.
    uint8_t rgb[10 * 3];
    for (int i = 0; i < 30; ++i)
        rgb[i] = uint8_t(i);
    band = ExtractValidArea(rgb, {5, 10, 1, 30}, 200, 8, -100, &width);
    EXPECT_EQ(width, 9);
    ASSERT_EQ(band.size(), 27u);
    EXPECT_EQ(band[0], 9);   // pixel 3
    EXPECT_EQ(band[20], 29); // pixel 9, the last, repeated
    EXPECT_EQ(band[26], 29);
    EXPECT_TRUE(ExtractValidArea(nullptr, {5, 10, 1, 30}, 200, 8, -100, &width).empty());
}
