/*
 * Checks the bitmap classes' pixel operations on images small enough to work the expected values
 * out by hand: turning, resizing, edge filtering, thresholds, conversion to grey, HSV and drawing.
 * Each test builds its own input, runs an operation into a separate output or onto its canvas, and
 * reads single pixels or sums back. Whole images are compared only where an operation has to be an
 * identity. No state passes from one test to another.
 */
#include "Fybmp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sheetjoin;

namespace {

// Steps of 7 across and 13 down, modulo 256, make adjacent pixels differ, so a shift by one pixel
// or a swap of the axes shows up in a comparison.
FYBMP8 ramp(int w, int h) {
    FYBMP8 image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, (7 * x + 13 * y) % 256);
    return image;
}

bool samePixels(const FYBMP8& a, const FYBMP8& b) {
    // The sizes go first: the loop below reads b with a's bounds.
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

TEST(Operations, RotationsByQuarterAndSmallTurns) {
    const FYBMP8 image = ramp(100, 50);
    FYBMP8 quarter, full, none;
    image.Rotate(&quarter, 90, 255);
    ASSERT_EQ(quarter.width, 50);
    ASSERT_EQ(quarter.height, 100);
    // The source's top left corner lands at the top right, so a positive angle turns the page
    // clockwise.
    EXPECT_EQ(quarter.GetPixel(49, 0), image.GetPixel(0, 0));
    image.Rotate(&full, 360, 255);
    image.Rotate(&none, 0, 255);
    EXPECT_TRUE(samePixels(full, none));
    EXPECT_TRUE(samePixels(full, image));

    // One degree: the corners outside the source keep the fill.
    FYBMP8 turned;
    image.Rotate(&turned, 1, 77);
    ASSERT_EQ(turned.width, 101);
    ASSERT_EQ(turned.height, 51);
    EXPECT_EQ(turned.GetPixel(0, 0), 77);
    EXPECT_EQ(turned.GetPixel(100, 50), 77);
}

TEST(Operations, ResizingBlendsThroughTheRoundingTable) {
    const FYBMP8 image = ramp(9, 5);
    FYBMP8 same;
    image.ResizeImage(&same, 9, 5);
    EXPECT_TRUE(samePixels(same, image));

    FYBMP8 line(4, 1), wide;
    for (int x = 0; x < 4; ++x)
        line.SetPixel(x, 0, 100 * x % 256);
    line.ResizeImage(&wide, 8, 1);
    ASSERT_EQ(wide.width, 8);
    // Even columns sit on a source pixel (fraction 0), odd ones half way (fraction 128).
    EXPECT_EQ(wide.GetPixel(0, 0), 0);
    EXPECT_EQ(wide.GetPixel(2, 0), 100);
    EXPECT_EQ(wide.GetPixel(1, 0), Mix(100, 0, 128));
    EXPECT_EQ(wide.GetPixel(7, 0), 44); // beyond the last column the last column blends with itself
    EXPECT_EQ(Blend(255, 255), 255);
    // Adding 127 before the division rounds to nearest: 12800 + 127 = 12927, and 12927 / 255 gives
    // 50.
    EXPECT_EQ(Blend(100, 128), (100 * 128 + 127) / 255);
}

TEST(Operations, FiltersThresholdsAndConversions) {
    FYBMP8 flat(6, 4);
    flat.FillRect(FYRECT{0, 0, 6, 4}, 90);
    FYBMP8 edges;
    flat.RobertsFilter(&edges);
    EXPECT_EQ(edges.GetSumOfValue(), 0u);

    FYBMP8 step(4, 2);
    step.FillRect(FYRECT{2, 0, 2, 2}, 200);
    step.RobertsFilter(&edges);
    // Both diagonals across the step differ by 200 and enter at half that, 100 each. The root of
    // 20000 is 141.42, stored as 141.
    EXPECT_EQ(edges.GetPixel(1, 0), static_cast<int>(std::sqrt(2.0 * 100 * 100) + 0.5));
    EXPECT_EQ(edges.GetPixel(3, 0), 0); // the last column
    // Column 1 borders the step here too, but a diagonal needs the row below, so the last row
    // stays 0.
    EXPECT_EQ(edges.GetPixel(1, 1), 0); // the last row

    FYBMP8 halves(4, 2);
    halves.FillRect(FYRECT{0, 0, 2, 2}, 255);
    // With only 0 and 255 present, each threshold from 0 to 254 splits the pixels alike; the
    // lowest is expected.
    EXPECT_EQ(halves.GetGrayThreByOtsu(), 0);
    double mean = 0, variance = 0;
    halves.GetMeanAndVariance(&mean, &variance);
    EXPECT_DOUBLE_EQ(mean, 127.5);
    // The squared deviations are divided by the pixel count, 8, not by 7.
    EXPECT_DOUBLE_EQ(variance, 127.5 * 127.5);

    FYBMP1 black(10, 6);
    FYBMP8 gray;
    black.BwToGray(&gray, 5, 3);
    EXPECT_EQ(gray.GetSumOfValue(), 0u);
    FYBMP1 white(10, 6);
    white.FillRect(0, 0, 10, 6, true);
    // The rectangle is x, y, width, height in pixels of the 4 x 3 result, not of the 10 x 6
    // source: it blanks columns 1 and 2 of row 1.
    const FYRECT skip{1, 1, 2, 1};
    white.BwToGray(&gray, 4, 3, &skip);
    EXPECT_EQ(gray.GetPixel(0, 0), 255);
    EXPECT_EQ(gray.GetPixel(1, 1), 0);
    EXPECT_EQ(gray.GetPixel(3, 1), 255);

    FYBMP24 colour(2, 1), other(3, 1), difference;
    colour.SetPixel(0, 0, 0, 0, 255);
    colour.SetPixel(1, 0, 30, 60, 90);
    FYBMP8 weighted;
    colour.RgbToGray(&weighted, 0.299, 0.587, 0.114);
    EXPECT_EQ(weighted.GetPixel(0, 0), 29);
    colour.RgbToGray(&weighted, 1, 1, 1);
    // Weights are divided by their sum: (30 + 60 + 90) / 3 = 60. Without that, weights of 1 would
    // give 180.
    EXPECT_EQ(weighted.GetPixel(1, 0), 60);
    // The widths 2 and 3 differ, and the mismatch is reported by throwing a plain int32_t.
    EXPECT_THROW(colour.DifferentialOfRgb(&difference, other), int32_t);
}

TEST(Operations, ColourSpacesRoundTrip) {
    struct Case {
        int r, g, b;
    };
    // The grey case has no hue of its own, yet its h must still fall in 0 to 360, with 360
    // excluded.
    for (const Case c :
         {Case{255, 0, 0}, Case{0, 255, 0}, Case{0, 0, 255}, Case{200, 100, 50}, Case{40, 40, 40}}) {
        double h, s, v;
        FYBMP::RgbToHsv(&h, &s, &v, c.r, c.g, c.b);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 360);
        int r, g, b;
        FYBMP::HsvToRgb(&r, &g, &b, h, s, v);
        EXPECT_NEAR(r, c.r, 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(g, c.g, 1);
        EXPECT_NEAR(b, c.b, 1);
    }
    double h, s, v;
    FYBMP::RgbToHsv(&h, &s, &v, 0, 0, 255);
    EXPECT_DOUBLE_EQ(h, 240);
}

TEST(Operations, LinesAndRectanglesStayInsideTheImage) {
    FYBMP24 canvas(5, 5);
    // Drawn from the bottom right to the top left, so both steps are negative; both end points
    // must be set.
    canvas.DrawLine(4, 4, 0, 0, 255, 0, 0);
    int r, g, b;
    for (int i = 0; i < 5; ++i) {
        canvas.GetPixel(&r, &g, &b, i, i);
        EXPECT_EQ(r, 255) << i;
    }
    canvas.DrawRect(FYRECT{3, 3, 4, 4}, 0, 255, 0); // half outside
    canvas.GetPixel(&r, &g, &b, 3, 4);
    EXPECT_EQ(g, 255);
    canvas.DrawLine(-3, 2, 9, 2, 0, 0, 255); // horizontal, clipped
    canvas.GetPixel(&r, &g, &b, 0, 2);
    EXPECT_EQ(b, 255);
}

} // namespace
