// The lean estimate of a binary line and the two shears.
#include "Slant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tryzarn;

namespace {

TEST(Slant, EstimateOverTheRange) {
    SetHWAngle(-15, 15, 1);
    std::vector<uint8_t> blank(size_t(40) * 20, 255);
    EXPECT_DOUBLE_EQ(EvaluateMPItalic_space(40, 20, blank.data()), -15 * kSlantUnit);

    // Upright strokes 20 rows high: the upright projection leaves the most empty columns, and so do the
    // angles down to -2 units, which move no pixel by a column; ties keep the smallest of them.
    const int w = 200;
    auto strokes = [](int h) {
        std::vector<uint8_t> image(size_t(w) * size_t(h), 255);
        for (int y = 0; y < h; ++y)
            for (int x = 20; x < 180; x += 15)
                image[size_t(y) * w + size_t(x)] = 0;
        return image;
    };
    std::vector<uint8_t> low = strokes(20);
    EXPECT_NEAR(EvaluateMPItalic_space(w, 20, low.data()) / kSlantUnit, -2, 1e-6);

    const int h = 90;
    std::vector<uint8_t> tall = strokes(h);
    EXPECT_NEAR(EvaluateMPItalic_space(w, h, tall.data()) / kSlantUnit, 0, 1e-6);

    // Leaning by 6 units: the estimate is the shear that stands them up again.
    SlantImage(w, h, tall.data(), true, 6 * kSlantUnit);
    const double lean = EvaluateMPItalic_space(w, h, tall.data());
    EXPECT_LE(std::abs(lean / kSlantUnit + 6), 1.01) << lean / kSlantUnit;

    SetHWAngle(2, 1, 1); // an empty range gives its smallest angle
    EXPECT_DOUBLE_EQ(EvaluateMPItalic_space(w, h, tall.data()), 2 * kSlantUnit);
    SetHWAngle(-15, 15, 1);
}

TEST(Slant, Shears) {
    // An inverse shear by 0 copies the image but for its last column (rows) or row (columns).
    std::vector<uint8_t> ink(size_t(5) * 4, 0), rows = ink, columns = ink;
    SlantImage(5, 4, rows.data(), false, 0);
    SlantImage_v(5, 4, columns.data(), false, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(rows[size_t(y) * 5 + size_t(x)], x == 4 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(columns[size_t(y) * 5 + size_t(x)], y == 3 ? 255 : 0) << x << "," << y;
        }
    // A forward target of -0.4 truncates to column 0: row 0 of 2 shifts by -tan(angle) = -0.9.
    std::vector<uint8_t> dot(size_t(4) * 2, 255);
    dot[0] = 0;
    SlantImage(4, 2, dot.data(), true, std::atan(0.9));
    EXPECT_EQ(dot[0], 0);
    // A forward shear along columns moves a pixel down by its column's offset.
    std::vector<uint8_t> col(size_t(4) * 6, 255);
    col[size_t(1) * 4 + 3] = 0; // row 1, column 3: 1 + (3 - 2) x 1 + 0.5 -> row 2
    SlantImage_v(4, 6, col.data(), true, std::atan(1.0));
    EXPECT_EQ(col[size_t(2) * 4 + 3], 0);
    EXPECT_EQ(std::count(col.begin(), col.end(), 0), 1);
}

} // namespace
