// What the line-segment path stands on: the labelling of components, the fitting and smoothing of a
// line's rows, and the grouping of straight segments into lines.
#include "BBLine.h"
#include "BookTestSupport.h"
#include "CornerSearch.h"
#include "Fitting.h"
#include "Labeling.h"
#include "LineSegments.h"
#include "ThrownCode.h"

using booktest::codeOf;
using dewarp::CLbl;

TEST(LineLabeling, ComponentsAreEightConnectedAndNumberedByTheirFirstPixel) {
    const int w = 8, h = 7;
    // A U whose arms are first seen as two labels, a diagonal pair, and a pixel on the frame.
    const char* rows[h] = {"#.......", ".#.#....", ".#.#..#.", ".###...#",
                           "........", ".....#..", "........"};
    std::vector<unsigned char> image(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[size_t(y) * w + x] = rows[y][x] == '#' ? 0 : 255;
    std::vector<int32_t> labels(image.size()), counts(10, -7);
    ASSERT_EQ(CLbl::LabelingScan8(w, h, image.data(), labels.data(), counts.data()), 3);
    EXPECT_EQ(image[0], 255); // the frame was cleared
    EXPECT_EQ(labels[0], 0);
    EXPECT_EQ(labels[size_t(1) * w + 1], 1);
    EXPECT_EQ(labels[size_t(1) * w + 3], 1);
    EXPECT_EQ(labels[size_t(2) * w + 6], 2);
    EXPECT_EQ(labels[size_t(3) * w + 7], 0); // on the frame
    EXPECT_EQ(labels[size_t(5) * w + 5], 3);
    EXPECT_EQ(counts[1], 7);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[0], -7);
    std::vector<dewarp::rect> boxes(4);
    CLbl::GetBound(w, h, labels.data(), 3, boxes.data());
    EXPECT_EQ(boxes[1].left, 1);
    EXPECT_EQ(boxes[1].right, 3);
    EXPECT_EQ(boxes[1].top, 1);
    EXPECT_EQ(boxes[1].bottom, 3);
    // Nothing in the foreground: no component, counts untouched.
    std::vector<unsigned char> blank(image.size(), 255);
    EXPECT_EQ(CLbl::LabelingScan8(w, h, blank.data(), labels.data(), counts.data()), 0);
    EXPECT_EQ(counts[1], 7);
}

TEST(LineLabeling, SixteenBitLabelsFallBackBeforeTheyRunOut) {
    // 90000 single pixels: more provisional labels than 16 bits hold.
    const int w = 602, h = 602;
    std::vector<unsigned char> image(size_t(w) * h, 255);
    for (int y = 1; y < h - 1; y += 2)
        for (int x = 1; x < w - 1; x += 2)
            image[size_t(y) * w + x] = 0;
    std::vector<unsigned char> copy = image;
    std::vector<uint16_t> narrow(image.size());
    std::vector<int32_t> wide(image.size()), counts(size_t(w) * h);
    const int all = CLbl::LabelingScan8(w, h, copy.data(), wide.data(), counts.data());
    ASSERT_EQ(all, 300 * 300);
    EXPECT_EQ(CLbl::LabelingScan8MemEco(w, h, image.data(), narrow.data()), 65535);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(narrow[i], wide[i] > 65535 ? 0 : wide[i]) << i;
}

TEST(LineFitting, PolynomialsGaussiansAndTheCutSheetChoice) {
    // Equal samples come back unchanged; a parabola is fitted closely.
    std::vector<int> flat(5, 42);
    std::vector<double> out(5);
    dewarp::PolyFitting(5, flat.data(), out.data(), 10);
    for (double v : out)
        EXPECT_EQ(v, 42.0);
    std::vector<int> bow(300);
    for (int k = 0; k < 300; ++k)
        bow[size_t(k)] = 100 + (k - 150) * (k - 150) / 100;
    std::vector<float> fit(300);
    dewarp::PolyFittingFloat(300, bow.data(), fit.data(), 10);
    for (int k = 0; k < 300; ++k)
        EXPECT_NEAR(fit[size_t(k)], 100 + (k - 150) * (k - 150) / 100.0, 1.0) << k;
    // Fewer samples than the order needs still give a finite fit.
    std::vector<int> few = {3, 9, 4};
    std::vector<float> fewOut(3);
    dewarp::PolyFittingFloat(3, few.data(), fewOut.data(), 10);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(fewOut[size_t(k)], few[size_t(k)], 1e-3);

    // The float Gaussian reaches R + 1 samples: sigma 1 touches offset 4 and not 5, sigma 0.2 only its
    // neighbours (and those by next to nothing).
    std::vector<float> impulse(21, 0.0f), smooth(21);
    impulse[10] = 1.0f;
    dewarp::gauss1d<float>(smooth.data(), impulse.data(), 21, 1.0);
    EXPECT_GT(smooth[14], 0.0f);
    EXPECT_EQ(smooth[15], 0.0f);
    dewarp::gauss1d<float>(smooth.data(), impulse.data(), 21, 0.2);
    EXPECT_NEAR(smooth[10], 1.0f, 1e-5);
    EXPECT_EQ(smooth[12], 0.0f);
    EXPECT_EQ(codeOf([&] { dewarp::gauss1d<float>(smooth.data(), 0, 6.0); }), dewarp::kParameterError);

    // A cut sheet's line over 80 % of the width is smoothed; a shorter one is fitted.
    std::vector<int> ys(800);
    for (int k = 0; k < 800; ++k)
        ys[size_t(k)] = 50 + (k - 400) * (k - 400) / 4000;
    std::vector<float> cut(800), expected(800), asFloats(ys.begin(), ys.end());
    dewarp::PolyFittingFloatCutPaper(1000, 800, ys.data(), cut.data(), 10);
    dewarp::gauss1d<float>(expected.data(), asFloats.data(), 800, 8.0);
    EXPECT_EQ(cut, expected);
    dewarp::PolyFittingFloatCutPaper(1000, 799, ys.data(), cut.data(), 10);
    dewarp::PolyFittingFloat(799, ys.data(), expected.data(), 10);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 799, cut.begin()));
}

TEST(LineFitting, SolverPointsAndSampledLines) {
    const double A[9] = {4, 2, 0.4, 2, 5, 1, 0.4, 1, 3}, b[3] = {1, 2, 3};
    double x[3];
    EXPECT_EQ(dewarp::CMatrix().SolveLinearSystem(3, A, b, x), dewarp::kDone);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(A[3 * i] * x[0] + A[3 * i + 1] * x[1] + A[3 * i + 2] * x[2], b[i], 1e-9);
    float xs[16], ys[16];
    int n = 99;
    const float p[2] = {3, 4};
    EXPECT_EQ(dewarp::FillXYWith2PntsFloat(p, p, true, xs, ys, n), -1);
    EXPECT_EQ(n, 99);
    const float a[2] = {2, 10}, c[2] = {6, 2};
    EXPECT_EQ(dewarp::FillXYWith2PntsFloat(a, c, true, xs, ys, n), 0);
    EXPECT_EQ(n, 5);
    EXPECT_FLOAT_EQ(xs[1], 3);
    EXPECT_FLOAT_EQ(ys[1], 8);
    std::vector<unsigned char> canvas(10 * 10 * 3, 0);
    dewarp::DrawPoint(canvas.data(), 10, 10, 5, 5, 2, 0x010203);
    EXPECT_EQ(canvas[(5 * 10 + 7) * 3], 1);
    EXPECT_EQ(canvas[(5 * 10 + 7) * 3 + 2], 3);
    EXPECT_EQ(canvas[(7 * 10 + 7) * 3], 0); // outside the disc
}

namespace {

struct Grouped {
    std::vector<std::vector<int>> x, y;
    std::vector<int*> xp, yp;
    std::vector<int> counts;
    int lineNum = -1;
};

// Both groupings of a set of segments on a W x H plane.
Grouped group(const std::vector<dewarp::stLineSeg>& segs, int W, int H, bool second, bool cut = false,
              int spine = -1) {
    Grouped g;
    g.x.assign(300, std::vector<int>(size_t(W)));
    g.y = g.x;
    for (int r = 0; r < 300; ++r) {
        g.xp.push_back(g.x[size_t(r)].data());
        g.yp.push_back(g.y[size_t(r)].data());
    }
    g.counts.assign(300, 0);
    std::vector<dewarp::stLineSeg> copy = segs;
    dewarp::lines set{int(copy.size()), copy.data()};
    std::vector<unsigned char> work(size_t(W) * H);
    (second ? dewarp::CBBLine::GroupLines2 : dewarp::CBBLine::GroupLines)(
        &set, W, H, nullptr, work.data(), nullptr, g.xp.data(), g.yp.data(), g.counts.data(), g.lineNum,
        spine < 0 ? W / 2 : spine, cut, 0);
    return g;
}

dewarp::stLineSeg seg(float x1, float y1, float x2, float y2) {
    return {x1, y1, x2, y2, 0};
}

} // namespace

TEST(LineGrouping, SegmentsThatDoNotQualifyGiveNoLines) {
    const int W = 600, H = 200;
    // Reversed, too short, too steep, and within the top 15 rows.
    const std::vector<dewarp::stLineSeg> segs = {seg(500, 80, 100, 80), seg(100, 90, 104, 90),
                                                 seg(100, 100, 110, 130), seg(50, 8, 550, 8)};
    for (bool second : {false, true}) {
        const Grouped g = group(segs, W, H, second);
        EXPECT_EQ(g.lineNum, 0);
        EXPECT_EQ(g.counts[0], 0);
    }
}

TEST(LineGrouping, CollinearSegmentsAcrossAGapBecomeOneLine) {
    const int W = 1000, H = 200;
    const Grouped g = group({seg(100, 80, 200, 80), seg(230, 80, 330, 80)}, W, H, false);
    ASSERT_EQ(g.lineNum, 1);
    // The raster runs from column 102 to 198 and 232 to 328; the gap's columns are (0, 0).
    ASSERT_EQ(g.counts[0], 328 - 102 + 1);
    EXPECT_EQ(g.x[0][0], 102);
    EXPECT_EQ(g.y[0][0], 80);
    EXPECT_EQ(g.x[0][size_t(199 - 102)], 0);
    EXPECT_EQ(g.y[0][size_t(199 - 102)], 0);
    EXPECT_EQ(g.x[0][size_t(232 - 102)], 232);
}

TEST(LineGrouping, TheSecondVariantAllowsLessOverlap) {
    // The left segment (raster columns 102 .. 305) reaches 3 columns under the right one (302 .. 498), 3
    // rows lower.
    const int W = 600, H = 200;
    const std::vector<dewarp::stLineSeg> segs = {seg(100, 83, 307, 83), seg(300, 80, 500, 80)};
    EXPECT_EQ(group(segs, W, H, false).lineNum, 1);
    EXPECT_EQ(group(segs, W, H, true).lineNum, 2);
}

TEST(LineGrouping, AtMostThreeHundredLines) {
    const int W = 600, H = 4000;
    std::vector<dewarp::stLineSeg> segs;
    for (int r = 20; r + 20 < H; r += 12)
        segs.push_back(seg(100, float(r), 400, float(r)));
    ASSERT_GT(segs.size(), 300u);
    const Grouped g = group(segs, W, H, false);
    EXPECT_EQ(g.lineNum, 300);
    EXPECT_EQ(g.y[299][0], 20 + 12 * 299);
}
