#include "Trimming.h"
#include "Engine.h"

#include <gtest/gtest.h>

using namespace sheetjoin;

namespace {

// White paper between two strips of the scanner's backing colour.
FYBMP24 scan(int width, int height, int margin) {
    FYBMP24 image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool backing = x < margin || x >= width - margin;
            if (backing)
                image.SetPixel(x, y, 236, 247, 247);
            else
                image.SetPixel(x, y, 255, 255, 255);
        }
    return image;
}

TEST(Trimming, PaperEdgesAreFoundInsideTheFirstPaperBlock) {
    const FYBMP24 image = scan(200, 40, 40);
    TRIMMINGPAPER trimming;
    std::vector<int32_t> left, right;
    trimming.DetectLeftRightPaperEdge(&left, &right, image, 0);
    ASSERT_EQ(left.size(), 40u);
    ASSERT_EQ(right.size(), 40u);
    // The edge lies on the paper's first column, then moves one pixel inward.
    for (int y = 0; y < 40; ++y) {
        EXPECT_EQ(left[static_cast<size_t>(y)], 41) << y;
        EXPECT_EQ(right[static_cast<size_t>(y)], 158) << y;
    }

    // The engine detects them for colour pages with the debug bit of the general mode.
    SHEETJOIN engine;
    engine.SetProperty("DEBUG_FLAG", "32");
    int id = -1;
    engine.RegisterImage(&id, &image, 200, true);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(engine.Pages()[0].paperEdge.vEdgeLeft, left);
    FYBMP24 cut;
    engine.TrimPaperArea(&cut, image, 0);
    EXPECT_EQ(cut.width, 158 - 41 + 1);
}

TEST(Trimming, RowsWithoutPaperTakeTheBorder) {
    FYBMP24 blank(64, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 64; ++x)
            blank.SetPixel(x, y, 236, 247, 247);
    TRIMMINGPAPER trimming;
    std::vector<tagPOINT> points;
    int notFound = 0;
    trimming.DetectPaperEdge(&points, &notFound, blank, TRIMMINGPAPER::RIGHT);
    ASSERT_EQ(points.size(), 6u); // block tops 0, 4, ..., 20
    EXPECT_EQ(notFound, 6);
    EXPECT_EQ(points[0].x, 63);
    trimming.DetectPaperEdge_Raven(&points, &notFound, blank, TRIMMINGPAPER::LEFT);
    EXPECT_EQ(notFound, 6);
    EXPECT_EQ(points[3].x, 0);

    // Eight rows hold no block row; an empty list cannot be interpolated.
    FYBMP24 low(64, 8);
    trimming.DetectPaperEdge(&points, &notFound, low, TRIMMINGPAPER::LEFT);
    EXPECT_TRUE(points.empty());
    std::vector<int32_t> rows = {5};
    trimming.InterpolateLREdgePoint(&rows, points, 8);
    EXPECT_TRUE(rows.empty());
}

TEST(Trimming, PointsAreInterpolatedToEveryRow) {
    TRIMMINGPAPER trimming;
    std::vector<int32_t> rows;
    trimming.InterpolateLREdgePoint(&rows, {tagPOINT{10, 4}, tagPOINT{20, 8}}, 10);
    EXPECT_EQ(rows, (std::vector<int32_t>{10, 10, 10, 10, 10, 12, 15, 17, 20, 20}));

    double threshold = -1;
    trimming.CalcOtsuThre(&threshold, {1, 1, 1, 9, 9, 9});
    EXPECT_GE(threshold, 1);
    EXPECT_LT(threshold, 9);
    trimming.CalcOtsuThre(&threshold, {4, 4});
    EXPECT_EQ(threshold, 4);
}

} // namespace
