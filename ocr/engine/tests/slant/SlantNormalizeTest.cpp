#include "regions/slant/SlantNormalize.h"
#include "glyphread/Memory.h"
#include "regions/slant/BitImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Bits {
    int width, stride, rows;
    std::vector<uint8_t> data;
    Bits(int w, int h) : width(w), stride((w + 7) / 8 * 8), rows(h), data(size_t(stride / 8) * h, 0) {}
    void set(int x, int y) { EFD_bit_on(data.data(), x, y, stride / 8, rows); }
    double slant() {
        double angle = 99;
        EXPECT_EQ(Slant_degree(data.data(), width, stride, rows, &angle), 0);
        return angle;
    }
};

bool bitAt(const uint8_t* image, int stride, int rows, int x, int y) {
    return EFD_bit_check(image, x, y, stride / 8, rows) == 1;
}

TEST(Slant, MeasuredAngles) {
    Bits blank(32, 32);
    EXPECT_EQ(blank.slant(), 0.0);

    Bits vertical(32, 32);
    for (int y = 4; y < 28; ++y)
        for (int x = 10; x < 13; ++x)
            vertical.set(x, y);
    EXPECT_EQ(vertical.slant(), 0.0);

    Bits down(32, 32), up(32, 32);
    for (int i = 0; i < 20; ++i) {
        down.set(5 + i, 5 + i); // top left to bottom right: tops lean left
        up.set(24 - i, 5 + i);
    }
    EXPECT_NEAR(down.slant(), 45.0, 1e-9);
    EXPECT_NEAR(up.slant(), -45.0, 1e-9);

    // Measurement clears the frame of the caller's image.
    Bits framed(16, 8);
    for (int x = 0; x < 16; ++x)
        framed.set(x, 0);
    framed.slant();
    EXPECT_FALSE(bitAt(framed.data.data(), 16, 8, 5, 0));
}

// A grid of short diagonals, each a contour of eight points: below the table's 800 contours they
// give +45, from 800 on the trace gives up and the slant is 0.
TEST(Slant, TooManyContoursGiveZero) {
    for (int n : {700, 800}) {
        SCOPED_TRACE(n);
        Bits img(40 * 7 + 8, (n / 40) * 7 + 8);
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < 5; ++i)
                img.set(2 + (k % 40) * 7 + i, 2 + (k / 40) * 7 + i);
        EXPECT_NEAR(img.slant(), n < 800 ? 45.0 : 0.0, 1e-9);
    }
}

// Three bars leaning 20 degrees to the right (italic) and flat strokes rising and falling one row in eight:
// the flat strokes' diagonal steps count in the ratio of all contours but do not move with the slant, so the
// ratio reads short; the stroke edges read the bars. Edges shorter than the minimum fall back to the ratio, a
// blank image gives 0, and the size checks are those of Slant_degree.
TEST(Slant, StrokeEdgesReadTheBarsAndNotTheFlatStrokes) {
    const double t = std::tan(20 * M_PI / 180);
    Bits img(160, 64);
    for (int y = 4; y < 60; ++y)
        for (int bar = 0; bar < 3; ++bar)
            for (int k = 0; k < 4; ++k)
                img.set(12 + bar * 24 + int((59 - y) * t) + k, y);
    for (int s = 0; s < 4; ++s)
        for (int x = 0; x < 56; ++x)
            for (int k = 0; k < 3; ++k)
                img.set(100 + x, 10 + s * 13 + k + (s % 2 ? -x / 8 : x / 8 - 7));
    Bits copy = img;
    const double ratio = img.slant();
    double strokes = 99;
    ASSERT_EQ(Slant_degree_strokes(copy.data.data(), copy.width, copy.stride, copy.rows, 16, &strokes), 0);
    EXPECT_NEAR(strokes, -20.0, 1.0);
    EXPECT_GT(ratio, -17.0);

    Bits again = img;
    double fallback = 99;
    ASSERT_EQ(Slant_degree_strokes(again.data.data(), again.width, again.stride, again.rows, 100, &fallback),
              0);
    EXPECT_EQ(fallback, ratio);

    Bits blank(32, 32);
    ASSERT_EQ(Slant_degree_strokes(blank.data.data(), 32, 32, 32, 8, &fallback), 0);
    EXPECT_EQ(fallback, 0.0);
    EXPECT_EQ(Slant_degree_strokes(blank.data.data(), 10, 12, 4, 8, &fallback), 0x1000);
    EXPECT_EQ(Slant_degree_strokes(blank.data.data(), 20, 16, 4, 8, &fallback), 0x1002);
}

TEST(Slant, SizeChecks) {
    std::vector<uint8_t> image(64, 0);
    double angle = 1;
    EXPECT_EQ(Slant_degree(image.data(), 10, 12, 4, &angle), 0x1000);
    EXPECT_EQ(Slant_degree(image.data(), 20, 16, 4, &angle), 0x1002);
    EXPECT_EQ(Slant_degree(image.data(), 8, 8, 0, &angle), 0x1002);
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    int w = 1, s = 1, h = 1;
    EXPECT_EQ(Slant_normalization(image.data(), 10, 12, 4, &out, &w, &s, &h), 0x1000);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(w + s + h, 0);
}

TEST(Slant, ContourCapacityAndTableModes) {
    Bits img(16, 16);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            img.set(x, y);
    SLANT_CONTOUR* table = nullptr;
    ASSERT_EQ(AllocFree_contour(0, 800, 20, &table), 0);
    int count = -1;
    EXPECT_EQ(contour(img.data.data(), 16, 16, &count, 20, table), -1);
    ASSERT_EQ(AllocFree_contour(1, 0, 0, &table), 0);
    EXPECT_EQ(table, nullptr);

    ASSERT_EQ(AllocFree_contour(0, 800, 1000, &table), 0);
    EXPECT_EQ(contour(img.data.data(), 16, 16, &count, 1000, table), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(table[0].count, 44); // the square's outline
    EXPECT_EQ(table[0].kind, 1);
    EXPECT_EQ(contour(img.data.data(), 12, 16, &count, 1000, table), -1);
    int32_t histogram[4] = {};
    EXPECT_EQ(Count_directional_code(1, 1, table, 0, histogram), 66);
    EXPECT_EQ(Count_directional_code(3, 1, table, 8, histogram), 66);
    EXPECT_EQ(AllocFree_contour(2, 0, 0, &table), 50);
    EXPECT_EQ(table, nullptr);
}

TEST(Slant, BinaryShear) {
    Bits img(10, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if ((x + y) % 3 == 0) img.set(x, y);
    struct Case {
        double angle;
        int width, stride;
    } cases[] = {{0.00005, 10, 16}, {45, 28, 32}, {60, 28, 32}, {42, 28, 32}, {-45, 28, 32}, {20, 17, 24}};
    std::vector<uint8_t> at42;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        uint8_t* out = nullptr;
        int w = 0, s = 0, h = 0;
        ASSERT_EQ(Normalize_pattern(img.data.data(), 10, 16, 20, &out, &w, c.angle, &s, &h), 0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(s, c.stride);
        EXPECT_EQ(h, 20);
        std::vector<uint8_t> bytes(out, out + size_t(s / 8) * h);
        if (std::fabs(c.angle) < 1e-3) {
            EXPECT_EQ(bytes, img.data);
        } else {
            for (int y = 0; y < h; ++y)
                EXPECT_FALSE(bitAt(out, s, h, w - 1, y));
            for (int x = 0; x < w; ++x)
                EXPECT_FALSE(bitAt(out, s, h, x, h - 1));
            // Positive angles move the top row right by the height's shear, negative ones the bottom.
            auto firstBlack = [&](int y) {
                int x = 0;
                while (x < w && !bitAt(out, s, h, x, y))
                    ++x;
                return x;
            };
            const double shift = 20 * std::tan(std::min(std::fabs(c.angle), 42.0) * M_PI / 180);
            if (c.angle > 0) {
                EXPECT_NEAR(firstBlack(0), shift, 1.01);
                EXPECT_LE(firstBlack(18), 2);
            } else {
                EXPECT_EQ(firstBlack(0), 0);
                EXPECT_NEAR(firstBlack(18), shift * 18 / 20, 1.01);
            }
        }
        if (c.angle == 60) at42 = bytes;
        if (c.angle == 42) {
            EXPECT_EQ(bytes, at42);
        }
        GR_FREE(out);
    }
}

// An upright bar sheared either way measures the opposite of the shear: shearing by the measured
// angle undoes it.
TEST(Slant, ShearAndMeasurementAgree) {
    for (double shear : {-20.0, 20.0}) {
        SCOPED_TRACE(shear);
        Bits bar(16, 48);
        for (int y = 4; y < 44; ++y)
            for (int x = 6; x < 10; ++x)
                bar.set(x, y);
        uint8_t* out = nullptr;
        int w = 0, s = 0, h = 0;
        ASSERT_EQ(Normalize_pattern(bar.data.data(), 16, 16, 48, &out, &w, shear, &s, &h), 0);
        double angle = 0;
        ASSERT_EQ(Slant_degree(out, w, s, h, &angle), 0);
        // A positive shear moves the tops right, which reads as a negative (italic) slant.
        EXPECT_LT(angle * shear, 0);
        EXPECT_NEAR(angle, -shear, 2.0);
        GR_FREE(out);
    }
}

TEST(Slant, GreyShears) {
    std::vector<uint8_t> row(10, 50);
    row[9] = 128;
    uint8_t* out = nullptr;
    int stride = 0, w = 0, h = 0;
    ASSERT_EQ(Normalize_pattern_gray(row.data(), 10, 1, &out, &stride, &h, 0.0), 0);
    EXPECT_EQ(stride, 32);
    for (int x = 10; x < 32; ++x)
        EXPECT_EQ(out[x], 128) << x;
    GR_FREE(out);

    std::vector<uint8_t> grey(10 * 20, 7);
    ASSERT_EQ(Normalize_pattern_gray(grey.data(), 10, 20, &out, &stride, &h, 45.0), 0);
    EXPECT_EQ(stride, 32);
    // 45 degrees act as 42: the top row starts 20 * tan 42 = 18 pixels right.
    EXPECT_EQ(out[17], 255); // uncovered
    EXPECT_EQ(out[19], 7);
    EXPECT_EQ(out[19 * 32], 7); // the bottom row stays put
    EXPECT_EQ(out[19 * 32 + 31], 255);
    GR_FREE(out);

    ASSERT_EQ(Slant_normalization_gray(grey.data(), 10, 20, &out, &w, &h, 45.0), 0);
    EXPECT_EQ(w, 28);
    EXPECT_EQ(out[17], 0); // uncovered pixels keep the fresh buffer's 0
    EXPECT_EQ(out[19], 7);
    EXPECT_EQ(out[27], 0);          // last column stays 0
    EXPECT_EQ(out[19 * 28 + 5], 0); // last row stays 0
    EXPECT_EQ(out[18 * 28 + 2], 7);
    GR_FREE(out);
}

} // namespace
