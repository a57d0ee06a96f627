/*
 * Checks tone tables, curve solvers, filters, histogram analysis and pixel helpers against known
 * values or properties. Each test fills small buffers, calls the functions directly and compares
 * what they wrote; several also pass input that must be refused with -1. The params and status
 * arrays carry settings and results from one call to the next, so the order of calls within a test
 * matters.
 */
#include "Binarization.h"
#include "Binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

std::vector<int> Table(const uint8_t* t) {
    return std::vector<int>(t, t + 256);
}

std::vector<int> Identity() {
    std::vector<int> v(256);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(ToneTables, GammaBrightnessAndContrast) {
    uint8_t t[256];
    zarn::CreateGammaTableF(0, t);
    EXPECT_EQ(Table(t), Identity());
    zarn::CreateGammaTableF(25, t);
    EXPECT_EQ(t[128], 161);
    zarn::CreateGammaTableF(-25, t);
    EXPECT_EQ(t[127], 94);
    // Shifts larger than the level range must saturate at 255 or 0 rather than wrap around in the
    // byte.
    zarn::CreateBrightTableLineF(300, t);
    EXPECT_EQ(Table(t), std::vector<int>(256, 255));
    zarn::CreateBrightTableLineF(-300, t);
    EXPECT_EQ(Table(t), std::vector<int>(256, 0));
    zarn::CreateContrastLinearTableF(0, 100, t);
    EXPECT_EQ(Table(t), Identity());
    // Level 100 is the pivot and stays put, while other levels are pushed away from it until they
    // clamp: 200 already reaches 255.
    zarn::CreateContrastLinearTableF(55, 100, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[100], 100);
    EXPECT_EQ(t[200], 255);
    EXPECT_EQ(t[255], 255);
    // The S-curve passes through its pivot and stays monotonic.
    ASSERT_EQ(zarn::CreateContrastTableF(20, 128, t), 0);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(t[i], t[i - 1]) << i;
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
    zarn::CreateBrightTableF(40, t);
    EXPECT_GT(t[100], 100);
    EXPECT_EQ(t[255], 255);
}

TEST(ToneTables, CurvesAndSolvers) {
    const int cx[4] = {0, 85, 170, 255};
    const double cy[4] = {0, 85, 170, 255};
    uint8_t xs[256], ys[256];
    zarn::BezierFunction(cx, cy, xs, ys);
    EXPECT_EQ(Table(ys), Identity());

    int x[3] = {5, 5, 3};
    double y[3] = {1, 2, 3};
    int n = 0;
    // Sorts the points by x and keeps the first of those sharing an x: (5,1), (5,2), (3,3) becomes
    // (3,3), (5,1), and n receives the reduced count.
    zarn::TrainLoop(x, y, 3, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(x[1], 5);
    EXPECT_EQ(y[1], 1);

    // Extrapolation beyond the points, then the limit.
    const int lx[2] = {10, 20};
    const double ly[2] = {100, 200};
    uint8_t ox[31], oy[31];
    // The slope is 10 per step: 0 gives 100 - 100 = 0, 15 gives 150, and 30 would give 300 but is
    // held at 255. Both ends are included, hence 31 entries.
    zarn::LinearFunction(lx, ly, 2, 0, 30, ox, oy);
    EXPECT_EQ(oy[0], 0);
    EXPECT_EQ(oy[15], 150);
    EXPECT_EQ(oy[30], 255);

    // A spline through points of a straight line is that line.
    const int sx[4] = {0, 50, 100, 200};
    const double sy[4] = {10, 60, 110, 210};
    uint8_t px[201], py[201];
    ASSERT_EQ(zarn::SplineFunction(sx, sy, 4, 0, 200, px, py), 0);
    for (int i = 0; i <= 200; i += 25)
        EXPECT_NEAR(py[i], i + 10, 1) << i;
    EXPECT_EQ(zarn::SplineFunction(sx, sy, 2, 0, 200, px, py), -1);

    double m[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4}, det = 0;
    // Expanding along the first row gives 2 * (12 - 1) - 1 * (4 - 0) = 18. GaussJordan uses the
    // matrix again, so it must come through this call unchanged.
    zarn::detMatDigenValue(3, m, &det);
    EXPECT_NEAR(det, 18, 1e-9);
    // These are the row sums of m, which makes the solution all ones.
    const double b[3] = {3, 5, 5};
    double sol[3];
    ASSERT_EQ(zarn::GaussJordan(3, m, 1, b, sol), 0);
    EXPECT_NEAR(sol[0], 1, 1e-9);
    EXPECT_NEAR(sol[1], 1, 1e-9);
    EXPECT_NEAR(sol[2], 1, 1e-9);
    double swap[4] = {0, 1, 1, 0}, d2 = 0; // a zero pivot exchanges rows and changes the sign
    zarn::detMatDigenValue(2, swap, &d2);
    EXPECT_EQ(d2, -1);
}

TEST(ToneStep, FiltersAndHistograms) {
    std::vector<double> x(40);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(double(i));
    std::vector<double> y(40);
    double a[3] = {1, 0, 0}, b[3] = {1, 0, 0};
    ASSERT_EQ(zarn::DigfilterF(x.data(), y.data(), nullptr, 40, a, b, 3), 0);
    EXPECT_EQ(y, x);
    EXPECT_EQ(zarn::DigfilterF(x.data(), y.data(), nullptr, 3, a, b, 3), -1);

    // Both coefficient sets sum to 0.524425759666504, a gain of 1 for a constant signal, so 37
    // must come through unchanged, at the ends too.
    const double lb[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};
    const double la[3] = {1, -0.747789178258503, 0.272214937925007};
    std::vector<double> flat(64, 37.0), out(64);
    ASSERT_EQ(zarn::DigfiltfilterF(flat.data(), out.data(), 64, la, lb, 3), 0);
    for (double v : out)
        EXPECT_NEAR(v, 37.0, 1e-6);
    EXPECT_EQ(zarn::DigfiltfilterF(flat.data(), out.data(), 6, la, lb, 3), -1);

    // The output starts at 7 so that an unwritten border pixel would show.
    std::vector<uint8_t> grey(10 * 12, 9), lap(grey.size(), 7);
    zarn::filter_imLaplacian(grey.data(), lap.data(), 10, 12);
    for (int yy = 0; yy < 10; ++yy)
        for (int xx = 0; xx < 12; ++xx) {
            const bool frame = yy < 2 || yy > 7 || xx < 2 || xx > 9;
            EXPECT_EQ(lap[size_t(yy * 12 + xx)], frame ? 0 : 255) << xx << "," << yy;
        }

    // An empty histogram has no peak: the maximum is overwritten with 0, but the caller's index
    // keeps its old value.
    uint32_t zero[8] = {};
    int index = 5;
    uint32_t maximum = 9;
    zarn::CreateHistMax(zero, 8, &index, &maximum);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(maximum, 0u);
    uint32_t h[5] = {1, 4, 2, 4, 0};
    EXPECT_EQ(zarn::CreateHistMax(h, 5, &index, &maximum), 1);
    EXPECT_EQ(maximum, 4u);
}

TEST(ToneStep, TablesApplyOnlyWhenTheirSettingsAsk) {
    std::vector<uint8_t> grey(64 * 64);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i % 251);
    std::vector<uint8_t> out(grey.size(), 3);
    int32_t params[zarn::kParamCount] = {};
    int32_t status[zarn::kStatusCount] = {};
    EXPECT_EQ(zarn::PreProImage(grey.data(), 64, 64, params, 0x80000000u, out.data(), status, 320), -1);
    EXPECT_EQ(out[0], 3);
    params[zarn::kParamContrast] = 30;
    // Points 20 and 240 are not accepted, so a contrast setting alone still applies nothing.
    for (int point : {20, 240}) {
        status[zarn::kStatusContrastPoint] = point;
        EXPECT_EQ(zarn::PreProImage(grey.data(), 64, 64, params, 0x80000000u, out.data(), status, 320), -1)
            << point;
    }
    // Contrast 30 and point 240 are still set from the loop, so a match with the plain gamma table
    // shows that the declined contrast has no effect on it.
    params[zarn::kParamGamma] = 25;
    ASSERT_EQ(zarn::PreProImage(grey.data(), 64, 64, params, 0x80000000u, out.data(), status, 320), 0);
    uint8_t gamma[256];
    zarn::CreateGammaTableF(25, gamma);
    for (size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(out[i], gamma[grey[i]]);
}

TEST(ToneStep, HistogramAnalysisNeedsEnoughSamples) {
    uint32_t h[256] = {};
    // One sample short of the 2500 needed: the analysis returns -1 but still resets the status,
    // replacing contrast 9 with 0.
    h[180] = 2499;
    int32_t status[zarn::kStatusCount] = {};
    status[zarn::kStatusContrast] = 9;
    EXPECT_EQ(zarn::AnalyHist(h, 256, status, 0), -1);
    EXPECT_EQ(status[zarn::kStatusContrastPoint], 127);
    EXPECT_EQ(status[zarn::kStatusContrast], 0);
    // Every sample in one level: one coarse peak at 45, k = 44, point 4k - 16 = 160.
    h[180] = 2500;
    EXPECT_EQ(zarn::AnalyHist(h, 256, status, 0), 0);
    EXPECT_EQ(status[zarn::kStatusContrastPoint], 160);
    for (int v : {status[zarn::kStatusContrast], status[zarn::kStatusGamma]}) {
        EXPECT_GE(v, -50);
        EXPECT_LE(v, 25);
    }
    // A page of paper and text: two populations.
    uint32_t page[256] = {};
    for (int i = 0; i < 256; ++i)
        page[i] = uint32_t(40000 * std::exp(-(i - 235) * (i - 235) / 50.0) +
                           4000 * std::exp(-(i - 40) * (i - 40) / 200.0));
    EXPECT_EQ(zarn::AnalyHist(page, 256, status, 1), 0);
    EXPECT_GE(status[zarn::kStatusContrastPoint], 20);
    EXPECT_LE(status[zarn::kStatusContrastPoint], 240);
    EXPECT_GE(status[zarn::kStatusHistClass], 0);
    EXPECT_LE(status[zarn::kStatusHistClass], 2);
}

TEST(PixelHelpers, ConversionsPackingAndTheMedian) {
    const uint8_t row[10] = {1, 1, 0, 0, 0, 0, 0, 0, 1, 0};
    uint8_t packed[2];
    // The first pixel goes into the highest bit: 11000000 gives 0xC0, and the remaining 1, 0 are
    // padded with zero bits to 0x80.
    zarn::bin2pac(row, packed, 1, 10);
    EXPECT_EQ(packed[0], 0xC0);
    EXPECT_EQ(packed[1], 0x80);
    const uint8_t white[3] = {255, 255, 255};
    uint8_t y = 0;
    int32_t w[3] = {};
    zarn::rgb2y(white, &y, 1, 1, 2, w);
    EXPECT_EQ(y, 254);
    EXPECT_EQ(w[1], 60068);
    const uint8_t a[3] = {2, 0, 1}, b[3] = {10, 11, 12};
    uint8_t c[3];
    zarn::TabConv(a, b, c, 3);
    EXPECT_EQ(c[0], 12);
    EXPECT_EQ(c[1], 10);

    ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
    const int W = 20, H = 16;
    std::vector<uint8_t> src(size_t(W * H)), dst(src.size(), 0);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t((i * 37) % 256);
    for (int kind : {0, 1, 2, 3}) {
        for (int k : {3, 5, 7}) {
            zarn::FilterMedianIpp(src.data(), dst.data(), H, W, k, kind);
            // The window reaches r pixels to each side, 1 to 3 here; where it would cross the
            // image edge, the source pixel must be copied.
            const int r = k / 2;
            for (int yy = 0; yy < H; ++yy)
                for (int xx = 0; xx < W; ++xx)
                    if (yy < r || yy >= H - r || xx < r || xx >= W - r) {
                        ASSERT_EQ(dst[size_t(yy * W + xx)], src[size_t(yy * W + xx)])
                            << k << " " << xx << "," << yy;
                    }
        }
    }
    // A lone dark dot disappears under the square median.
    std::vector<uint8_t> dot(size_t(W * H), 200);
    dot[size_t(8 * W + 10)] = 0;
    zarn::FilterMedianIpp(dot.data(), dst.data(), H, W, 3, 1);
    EXPECT_EQ(dst[size_t(8 * W + 10)], 200);
    zarn::UnbindLibraries();
}

} // namespace

namespace {

TEST(ToneStep, TheQualityCheckMarksLowContrastAndTooMuchBlack) {
    const int N = 40; // below 50 pixels a side: no margin
    std::vector<uint8_t> grey(size_t(N * N), 230), bin(size_t(N * N), 1);
    // Every fifth pixel is dark in both images, 320 of 1600. In bins of four levels the peaks fall
    // at 20 / 4 = 5 and 230 / 4 = 57, hence the distance of 52.
    for (int i = 0; i < N * N; i += 5)
        grey[size_t(i)] = 20, bin[size_t(i)] = 0;
    int32_t params[zarn::kParamCount];
    zarn::DefaultBinaryParam(params);
    int32_t status[zarn::kStatusCount] = {};
    zarn::BinAIQC(grey.data(), bin.data(), N, N, 6, params, status, 40);
    EXPECT_EQ(status[zarn::kStatusCheck], 0); // peaks 52 bins apart, 20 % black
    params[zarn::kParamTBContThreshold] = 60;
    // The fifth argument selects the checks, 2 for contrast and 4 for black. A required distance
    // of 60 makes the 52 bins too few.
    zarn::BinAIQC(grey.data(), bin.data(), N, N, 2, params, status, 40);
    EXPECT_EQ(status[zarn::kStatusCheck] & 0xFF, 2);
    params[zarn::kParamBPixelRThreshold] = 10;
    // The 20 % black now exceeds the limit of 10. Contrast is still too low but not selected, and
    // the low byte is 4 rather than 6, so each call replaces the earlier result.
    zarn::BinAIQC(grey.data(), bin.data(), N, N, 4, params, status, 40);
    EXPECT_EQ(status[zarn::kStatusCheck] & 0xFF, 4);
}

} // namespace
