// The coarse search's parts: the robust line fit, the gradient, the segmentation's levels and growth,
// the scanner base, and the book mask read as corners.
#include "CornerSearch.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

#include <cstring>
#include <tuple>

namespace {

using booktest::codeOf;

} // namespace

TEST(CornerSearchTest, RobustLineFit) {
    // Points on y = 0.5 x + 10 with a few far outliers: the same line and support twice.
    std::vector<int32_t> xs, ys;
    for (int i = 0; i < 40; ++i) {
        xs.push_back(i * 5);
        ys.push_back(i % 9 == 4 ? 200 : int(0.5 * i * 5 + 10));
    }
    double a[2] = {}, b[2] = {};
    int32_t na = 0, nb = 0;
    EXPECT_EQ(dewarp::FitLineRANSAC(xs.data(), ys.data(), 40, true, a, &na), dewarp::kDone);
    EXPECT_EQ(dewarp::FitLineRANSAC(xs.data(), ys.data(), 40, true, b, &nb), dewarp::kDone);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_NEAR(a[0], 0.5, 0.02);
    EXPECT_GE(na, 34);

    // All points on one row, fitted as x = a y + b: no model, the line as the caller left it.
    const int32_t row[4] = {7, 7, 7, 7}, cols[4] = {1, 5, 9, 13};
    double kept[2] = {3, 4};
    int32_t n = 9;
    EXPECT_EQ(dewarp::FitLineRANSAC(cols, row, 4, false, kept, &n), dewarp::kDone);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(kept[0], 3);
    EXPECT_EQ(kept[1], 4);

    // Two points: both are the sample, and the line runs through them.
    const int32_t px[2] = {2, 12}, py[2] = {4, 9};
    double two[2] = {};
    EXPECT_EQ(dewarp::FitLineRANSAC(px, py, 2, true, two, &n), dewarp::kDone);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(two[0], 0.5, 1e-9);
    EXPECT_NEAR(two[1], 3, 1e-9);

    // A missing array is the engine's parameter error; the mask search's twin answers -4097.
    EXPECT_EQ(codeOf([&] { dewarp::FitLineRANSAC(nullptr, py, 2, true, two, &n); }), dewarp::kParameterError);
    int m = 0;
    EXPECT_EQ(dewarp::fitline_ransac(nullptr, py, 2, true, two, &m), dewarp::kBadArgument);
}

TEST(CornerSearchTest, GradientOfFlatAndStepImages) {
    const int w = 20, h = 12;
    std::vector<unsigned char> flat(w * h, 90), out(w * h, 0);
    dewarp::Gray2Gradient(w, h, flat.data(), out.data());
    EXPECT_EQ(std::count(out.begin(), out.end(), 255), w * h);
    // A vertical step from 0 to 255 between columns 9 and 10: the strongest edge on both sides of it.
    std::vector<unsigned char> step(w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 10; x < w; ++x)
            step[size_t(y) * w + x] = 255;
    dewarp::cal_gray_gradient(w, h, step.data(), out.data());
    for (int y = 2; y <= h - 3; ++y) {
        EXPECT_EQ(out[size_t(y) * w + 9], 0) << y;
        EXPECT_EQ(out[size_t(y) * w + 10], 0) << y;
        EXPECT_EQ(out[size_t(y) * w + 4], 255) << y;
    }
    EXPECT_EQ(out[9], 255); // the two-pixel frame
}

TEST(CornerSearchTest, SegmentationLevelsAndGrowth) {
    unsigned char table[256];
    dewarp::dis_map_levels(65, 100, 8, table);
    const std::pair<int, int> expected[] = {{64, 255}, {65, 20},  {72, 2},  {73, 0},
                                            {74, 254}, {99, 191}, {100, 0}, {255, 0}};
    for (const auto& [v, level] : expected)
        EXPECT_EQ(table[v], level) << v;

    // A surely-book block grows into the ramp around it, never into the mat nor across it.
    const int w = 12, h = 9;
    std::vector<unsigned char> map(w * h, 10); // mat
    for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 4; ++x)
            map[size_t(y) * w + x] = 120; // surely book
    map[size_t(4) * w + 5] = 66;          // ramp next to the book: claimed
    map[size_t(4) * w + 9] = 120;         // book inside the mat, alone: its own seed
    map[size_t(1) * w + 8] = 66;          // ramp surrounded by mat: never claimed
    ASSERT_EQ(dewarp::dis_map_binarization(map.data(), w, h, 65, 100), dewarp::kDone);
    EXPECT_EQ(map[size_t(4) * w + 3], 0);
    EXPECT_EQ(map[size_t(4) * w + 5], 0);
    EXPECT_EQ(map[size_t(4) * w + 9], 0);
    EXPECT_EQ(map[size_t(1) * w + 8], 255);
    EXPECT_EQ(map[size_t(0) * w + 0], 255);
}

TEST(CornerSearchTest, MatColourAndBookMask) {
    // A 200 x 150 picture: mat of one colour, a bright book in the middle.
    const int w = 200, h = 150;
    std::vector<unsigned char> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &img[(size_t(y) * w + x) * 3];
            const bool inBook = x >= 40 && x < 160 && y >= 30 && y < 120;
            p[0] = inBook ? 235 : 40;
            p[1] = inBook ? 238 : 90;
            p[2] = inBook ? 240 : 160;
        }
    std::vector<unsigned char> mask(size_t(w) * h);
    int bg[3] = {};
    ASSERT_EQ(dewarp::fastseg_rgb(img.data(), w, h, mask.data(), bg, false), dewarp::kDone);
    EXPECT_EQ(bg[0], 40);
    EXPECT_EQ(bg[1], 90);
    EXPECT_EQ(bg[2], 160);
    EXPECT_EQ(mask[size_t(75) * w + 100], 0);
    EXPECT_EQ(mask[size_t(10) * w + 10], 255);
    EXPECT_EQ(mask[size_t(75) * w + 20], 255);

    // The book mask read as corners: near the book's own corners (the corner test looks a window's
    // height beyond the edge).
    tagPOINT c[4] = {};
    ASSERT_EQ(dewarp::refine_book_mask(mask.data(), w, h, c), dewarp::kDone);
    const int truth[4][2] = {{40, 30}, {159, 30}, {40, 119}, {159, 119}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(double(c[i].x), truth[i][0], 3) << i;
        EXPECT_NEAR(double(c[i].y), truth[i][1], 10) << i;
    }
    // A mask with no book has no top edge.
    std::vector<unsigned char> empty(size_t(w) * h, 255);
    EXPECT_EQ(codeOf([&] { dewarp::refine_book_mask(empty.data(), w, h, c); }), dewarp::kDetectionFailed);
}

TEST(CornerSearchTest, BaseAndRulerPainting) {
    // Narrower than the ruler's first column: its last column is painted in the ruler's rows.
    const int w = 400, h = 120;
    std::vector<unsigned char> img(size_t(w) * h * 3, 200);
    const unsigned char colour[3] = {1, 2, 3};
    ASSERT_EQ(dewarp::base_removal_rgb(img.data(), w, h, colour), dewarp::kDone);
    auto px = [&](int x, int y) { return &img[(size_t(y) * w + x) * 3]; };
    EXPECT_EQ(std::memcmp(px(w - 1, 80), colour, 3), 0);
    EXPECT_NE(std::memcmp(px(w - 1, 81), colour, 3), 0);
    EXPECT_EQ(std::memcmp(px(200, 63), colour, 3), 0); // the base's rows 0..63
    EXPECT_NE(std::memcmp(px(200, 64), colour, 3), 0);
    EXPECT_NE(std::memcmp(px(20, 10), colour, 3), 0); // beside the base
    EXPECT_EQ(codeOf([&] { dewarp::base_removal_rgb(nullptr, w, h, colour); }), dewarp::kParameterError);

    // The base's lower edge: a dark foot over a coloured strip in the middle of the picture.
    const int bw = 1000, bh = 300;
    std::vector<unsigned char> foot(size_t(bw) * bh * 3, 30);
    for (int y = 71; y < bh; ++y)
        for (int x = 275 + 45; x < 275 + 405; ++x) {
            unsigned char* p = &foot[(size_t(y) * bw + x) * 3];
            p[0] = 200;
            p[1] = 180;
            p[2] = 160;
        }
    int baseRow = 0, baseColumns[4] = {};
    ASSERT_EQ(dewarp::base_detection(foot.data(), bw, bh, &baseRow, baseColumns), dewarp::kDone);
    EXPECT_EQ(baseRow, 69);
    EXPECT_EQ(baseColumns[0], 275 + 44);
    EXPECT_EQ(baseColumns[1], 275 + 225);
    EXPECT_EQ(baseColumns[2], 275 + 225);
    EXPECT_EQ(baseColumns[3], 275 + 405);
    // No edge at all: nothing found.
    std::vector<unsigned char> plain(size_t(bw) * bh * 3, 90);
    ASSERT_EQ(dewarp::base_detection(plain.data(), bw, bh, &baseRow, baseColumns), dewarp::kDone);
    EXPECT_EQ(baseRow, -1);
    EXPECT_EQ(baseColumns[2], -1);

    // The mask-only search returns the segmentation's result and leaves the corners alone.
    std::vector<unsigned char> photo(size_t(w) * h * 3, 30);
    tagPOINT corners[4] = {{5, 6}, {7, 8}, {9, 10}, {11, 12}};
    int bg[3] = {};
    EXPECT_EQ(dewarp::get_coarse_corner(photo.data(), w, h, true, 480, corners, bg, true), dewarp::kDone);
    EXPECT_EQ(corners[3].y, 12);
}

TEST(CornerSearchTest, SmoothingExtremaAndSkew) {
    // The running median changes only positions w..n-w-1, and nothing at all when 2w >= n.
    std::vector<int32_t> v = {9, 1, 8, 2, 7, 3, 6, 4, 5, 0}, before = v;
    dewarp::MidSmooth(v.data(), 10, 3);
    for (int i : {0, 1, 2, 7, 8, 9})
        EXPECT_EQ(v[size_t(i)], before[size_t(i)]) << i;
    EXPECT_NE(v, before);
    std::vector<int32_t> short6 = {5, 1, 4, 2, 3, 0};
    const std::vector<int32_t> short6Before = short6;
    dewarp::MidSmooth(short6.data(), 6, 3);
    EXPECT_EQ(short6, short6Before);
    // The running mean of window 4: position 0 is the mean of positions 1..4.
    std::vector<int32_t> m = {100, 4, 8, 12, 16, 20, 24};
    dewarp::MeanSmooth(m.data(), 7, 4);
    EXPECT_EQ(m[0], 10);
    // A ranged maximum at the range's first position reports that position.
    const double values[10] = {0, 1, 2, 9, 3, 4, 5, 6, 1, 0};
    double best = 0;
    int index = -1;
    EXPECT_EQ(dewarp::FindMaxIdx(values, 10, 3, 7, &best, &index), 0);
    EXPECT_EQ(index, 3);

    // The entropy skew of one pixel is refused; a line leaning 10 degrees is found to a tenth.
    std::vector<unsigned char> map(size_t(200) * 200, 255);
    map[size_t(50) * 200 + 50] = 0;
    double angle = 7;
    EXPECT_EQ(dewarp::CalSkewEntropy(200, 200, map.data(), false, &angle), dewarp::kBadArgument);
    EXPECT_EQ(angle, 7);
    for (int y = 20; y < 180; ++y)
        map[size_t(y) * 200 + 100 + int(std::lround((y - 100) * std::tan(10 * M_PI / 180)))] = 0;
    map[size_t(50) * 200 + 50] = 255;
    ASSERT_EQ(dewarp::CalSkewEntropy(200, 200, map.data(), false, &angle), dewarp::kDone);
    EXPECT_NEAR(angle, 10 * M_PI / 180, 0.15 * M_PI / 180);

    // A histogram holding only the peak value: every pixel at or above it is 255.
    std::vector<unsigned char> grey(64, 90), out(64, 7);
    EXPECT_EQ(dewarp::ThresholdingImage(8, 8, grey.data(), 0.5, out.data()), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), 255), 64);
}

TEST(CornerSearchTest, ImageHelpers) {
    // Closing with gap 3 fills an interior run of 6 target pixels, not one of 7; a run at column 0 stays
    // unless edge runs are allowed.
    auto row = [](int start, int length) {
        std::vector<unsigned char> r(20, 255);
        std::fill_n(r.begin() + start, length, 0);
        return r;
    };
    for (const auto& [start, length, edgeRuns, filled] :
         {std::tuple{5, 6, false, true}, std::tuple{5, 7, false, false}, std::tuple{0, 4, false, false},
          std::tuple{0, 4, true, true}}) {
        std::vector<unsigned char> r = row(start, length);
        dewarp::hor_close(r.data(), 0, 255, 20, 1, 3, false, edgeRuns);
        EXPECT_EQ(r[size_t(start)] == 255, filled) << start << " " << length;
    }
    // Dilation widens the other value's runs by the gap.
    std::vector<unsigned char> d = row(5, 6);
    dewarp::hor_close(d.data(), 255, 0, 20, 1, 2, true, false);
    EXPECT_EQ(std::count(d.begin(), d.end(), 0), 10);
    EXPECT_EQ(d[3], 0);
    EXPECT_EQ(d[12], 0);
    // Square dilation: radius 0 changes nothing; a pixel within the radius of an edge does not spread.
    std::vector<unsigned char> m(100, 255);
    m[size_t(1) * 10 + 1] = 0;
    m[size_t(5) * 10 + 5] = 0;
    std::vector<unsigned char> same = m;
    dewarp::inflate(same.data(), 10, 10, 0);
    EXPECT_EQ(same, m);
    dewarp::inflate(m.data(), 10, 10, 2);
    EXPECT_EQ(std::count(m.begin(), m.end(), 0), 25 + 1);
    // Patch copies refuse a rectangle past the image; the edge map marks both sides of a change.
    std::vector<unsigned char> img(100, 7), patch(16);
    EXPECT_EQ(codeOf([&] { dewarp::copy_patch_out(img.data(), 10, 10, false, 2, 2, 10, 5, patch.data()); }),
              dewarp::kParameterError);
    std::vector<unsigned char> half(100, 255), edges(100);
    for (int y = 0; y < 10; ++y)
        std::fill_n(half.begin() + y * 10, 5, 0);
    dewarp::edge_map(half.data(), edges.data(), 10, 10);
    EXPECT_EQ(edges[size_t(4) * 10 + 4], 0);
    EXPECT_EQ(edges[size_t(4) * 10 + 5], 0);
    EXPECT_EQ(edges[size_t(4) * 10 + 7], 255);
    // Scaling to another aspect ratio takes the top-left part of the source.
    std::vector<unsigned char> src(size_t(4) * 2);
    for (int i = 0; i < 8; ++i)
        src[size_t(i)] = uint8_t(i);
    std::vector<unsigned char> small(2 * 2);
    dewarp::scale_image_gray(src.data(), 4, 2, false, small.data(), 2, 2);
    EXPECT_EQ(small, (std::vector<unsigned char>{0, 1, 4, 5}));
}
