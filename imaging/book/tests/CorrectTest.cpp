// The correction of a model and the cropping of its pages.
#include "BookTestSupport.h"
#include "Dewarp.h"
#include "Frame.h"
#include "Model.h"

#include <cmath>
#include <cstring>

using namespace booktest;

namespace {

struct Outcome {
    int32_t result;
    std::vector<unsigned char> out;
    tagOUTPUT_CORNERS corners{};
};

Outcome correct(std::vector<unsigned char>& image, int w, int h, tagBOOK_MODEL* model, int pageMode = 0) {
    tagBOK_CRR_PRM prm{};
    LoadBookParameter(&prm);
    prm.iPageMode = pageMode;
    Outcome run;
    run.out.assign(image.size(), 0x11);
    run.result =
        BookModelCorrection(image.data(), w, h, 3 * w, 24, 300, model, run.out.data(), &run.corners, &prm);
    return run;
}

// A page whose top and bottom edges bow down by `sag` pixels in the middle of each page, with dark lines
// at fixed shares of the height between them.
struct BentSpread {
    int w = 800, h = 500;
    double sag = 24;
    std::vector<unsigned char> image;
    ModelBox box{800};
    double top(double x) const { return 60 + sag * std::sin(M_PI * std::fmod(x - 40, 360.0) / 360.0); }
    double bottom(double x) const { return 440 + sag * std::sin(M_PI * std::fmod(x - 40, 360.0) / 360.0); }
    BentSpread() {
        image.assign(size_t(3 * w) * h, 255);
        for (int x = 40; x <= 760; ++x)
            for (double share : {0.25, 0.5, 0.75}) {
                const double y = top(x) + share * (bottom(x) - top(x));
                for (int dy = -1; dy <= 1; ++dy) {
                    unsigned char* p = &image[size_t(3 * w) * size_t(std::lround(y) + dy) + 3 * size_t(x)];
                    p[0] = p[1] = p[2] = 0;
                }
            }
        tagBOOK_MODEL& m = *box.model;
        const int xs[6] = {40, 400, 760, 40, 400, 760};
        for (int i = 0; i < 6; ++i) {
            m.iPointX[i] = xs[i];
            m.iPointY[i] = int(std::lround(i < 3 ? top(xs[i]) : bottom(xs[i])));
        }
        const int ends[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
        for (int k = 0; k < 4; ++k) {
            m.iCurveLen[k] = xs[ends[k][1]] - xs[ends[k][0]] + 1;
            for (int i = 0; i < m.iCurveLen[k]; ++i) {
                const int x = xs[ends[k][0]] + i;
                m.pCurveX[k][i] = x;
                m.pCurveY[k][i] = k < 2 ? top(x) : bottom(x);
            }
        }
    }
};

// Rows of the darkest pixel of each column of a grey band, one line at a time.
double lineBow(const Outcome& run, int w, int lineNear, int from, int to) {
    std::vector<double> ys;
    for (int x = from; x < to; ++x) {
        int best = -1, bestValue = 256;
        for (int y = lineNear - 30; y <= lineNear + 30; ++y) {
            const int v = run.out[size_t(3 * w) * y + 3 * size_t(x)];
            if (v < bestValue) {
                bestValue = v;
                best = y;
            }
        }
        if (bestValue < 128) ys.push_back(best);
    }
    if (ys.size() < size_t(to - from) / 2) return 1e9;
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    return *hi - *lo;
}

} // namespace

TEST(CorrectTest, BentPagesComeOutWithStraightLines) {
    BentSpread spread;
    Outcome run = correct(spread.image, spread.w, spread.h, spread.box.model.get());
    ASSERT_EQ(run.result, 0);
    const int L = run.corners.iPointX[2] + 1, H = run.corners.iPointY[3] + 1, s = run.corners.iPointX[1];
    EXPECT_NEAR(H, 380, 2);
    // Each page keeps about its true width: the length of its bowed edge.
    EXPECT_NEAR(s, 360 * 1.01, 12);
    EXPECT_NEAR(L - s, 360 * 1.01, 12);
    for (double share : {0.25, 0.5, 0.75}) {
        const int y = int(std::lround(share * (H - 1)));
        EXPECT_LE(lineBow(run, spread.w, y, 5, s - 8), 2) << share;
        EXPECT_LE(lineBow(run, spread.w, y, s + 8, L - 5), 2) << share;
    }
    // Beyond the corrected pages the output is white.
    EXPECT_EQ(run.out[size_t(3 * spread.w) * (H + 5) + 30], 255);
}

TEST(CorrectTest, FullImageAndOnePageModels) {
    const int w = 1000, h = 800;
    std::vector<unsigned char> image = noise(size_t(3 * w) * h, 9);
    ModelBox box(w);
    const tagPOINT full[4] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    ASSERT_EQ(dewarp::init_book_model_from_4_corner(w, h, full, box.model.get()), dewarp::kDone);
    // The straight model's curves end on the last row, which the correction's curve test refuses:
    // the image is copied through with the corners of the whole image.
    Outcome copied = correct(image, w, h, box.model.get());
    EXPECT_EQ(copied.result, 0);
    EXPECT_EQ(copied.out, image);
    EXPECT_EQ(copied.corners.iPointX[1], 500);
    EXPECT_EQ(copied.corners.iPointY[5], 799);

    straightModel(box, w, h, 1);
    Outcome flat = correct(image, w, h, box.model.get());
    ASSERT_EQ(flat.result, 0);
    const int L = flat.corners.iPointX[2] + 1;
    EXPECT_LE(L, w);
    EXPECT_GT(L, 950);
    EXPECT_EQ(flat.corners.iPointY[3], 797);

    // One page: every column belongs to the left page and the spine column is the width.
    box.model->iCurveLen[1] = box.model->iCurveLen[3] = 0;
    Outcome one = correct(image, w, h, box.model.get(), 1);
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.corners.iPointX[1], one.corners.iPointX[2] + 1);
}

TEST(CorrectTest, RefusedModelsLeaveTheOutputUntouched) {
    const int w = 300, h = 200;
    std::vector<unsigned char> image = noise(size_t(3 * w) * h, 10);
    ModelBox box(w);
    straightModel(box, w, h, 10);
    // The spine left of the left page's corner: check_bookmodel refuses it.
    box.model->iPointX[1] = box.model->iPointX[4] = 5;
    box.model->iCurveLen[0] = box.model->iCurveLen[2] = 5 - 10 + 1;
    box.model->iCurveLen[1] = box.model->iCurveLen[3] = 289 - 5 + 1;
    Outcome refused = correct(image, w, h, box.model.get());
    EXPECT_EQ(refused.result, -3);
    EXPECT_EQ(refused.out, std::vector<unsigned char>(image.size(), 0x11));
    EXPECT_EQ(refused.corners.iPointX[2], 0);
    // More samples than the records carry.
    straightModel(box, w, h, 10);
    box.model->iCurveLen[1] = 6001;
    EXPECT_EQ(correct(image, w, h, box.model.get()).result, -3);
    // A page of one row cannot be resampled.
    straightModel(box, w, h, 10);
    for (int i = 3; i < 6; ++i)
        box.model->iPointY[i] = 10;
    for (int k = 2; k < 4; ++k)
        for (int i = 0; i < box.model->iCurveLen[k]; ++i)
            box.model->pCurveY[k][i] = 10.5;
    EXPECT_EQ(correct(image, w, h, box.model.get()).result, -3);
}

TEST(CorrectTest, SplitAndSingleCrops) {
    const int w = 1200, h = 50;
    const std::vector<unsigned char> source = noise(size_t(3 * w) * h, 11);
    std::vector<unsigned char> src = source, left(size_t(3 * 600) * h), right(size_t(3 * 580) * h);
    ASSERT_EQ(DewarpedBookCroppingSplit(src.data(), w, h, 3 * w, 24, left.data(), 600, h, 1800, right.data(),
                                        580, h, 1740),
              0);
    for (int r = 0; r < h; ++r) {
        EXPECT_EQ(std::memcmp(&right[size_t(1740) * r], &source[size_t(3 * w) * r + 1800], 1740), 0);
        EXPECT_EQ(std::memcmp(&left[size_t(1800) * r], &source[size_t(3 * w) * r], 1800), 0);
    }
    // One bit a pixel: the left page's bits beyond its 13 columns stay clear.
    std::vector<unsigned char> bits(size_t(4) * 3, 0xFF), l1(2 * 3, 0xAA), r1(3 * 3, 0xAA);
    ASSERT_EQ(DewarpedBookCroppingSplit(bits.data(), 30, 3, 4, 1, l1.data(), 13, 3, 2, r1.data(), 17, 3, 3),
              0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(l1[2 * r], 0xFF);
        EXPECT_EQ(l1[2 * r + 1], 0xF8);
        // Columns 13..29 of the source; the bits after the 17th stay clear.
        EXPECT_EQ(r1[3 * r + 1], 0xFF);
        EXPECT_EQ(r1[3 * r + 2], 0x80);
    }
    // Sizes the sources cannot give are refused.
    std::vector<unsigned char> one(size_t(3 * w) * h);
    EXPECT_EQ(DewarpedBookCropping(src.data(), w, h, 3 * w, 24, one.data(), 10, 0, 30), -3);
    EXPECT_EQ(DewarpedBookCropping(src.data(), w, h, 3 * w, 24, one.data(), 10, h + 1, 30), -3);
    EXPECT_EQ(DewarpedBookCropping(src.data(), w, h, 3 * w, 24, one.data(), w + 1, h, 3 * w + 3), -3);
    EXPECT_EQ(DewarpedBookCroppingSplit(src.data(), w, h, 3 * w, 24, left.data(), 600, h, 1800, right.data(),
                                        601, h, 1803),
              -3);
}

TEST(CorrectTest, BilinearWeightsAndHomography) {
    // The homography of a rectangle onto itself scaled maps its corners onto the target.
    const dewarp::Pt src[4] = {{0, 0}, {0, 0.5}, {0.3, 0}, {0.3, 0.5}};
    const dewarp::Pt dst[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    double H[9];
    ASSERT_TRUE(dewarp::CDewarp::Homography(src, dst, H));
    for (int i = 0; i < 4; ++i) {
        const double u = H[0] * src[i].x + H[1] * src[i].y + H[2];
        const double v = H[3] * src[i].x + H[4] * src[i].y + H[5];
        const double q = H[6] * src[i].x + H[7] * src[i].y + H[8];
        EXPECT_NEAR(u / q, dst[i].x, 1e-6);
        EXPECT_NEAR(v / q, dst[i].y, 1e-6);
    }
}

TEST(CorrectTest, DraggedPointChecks) {
    const int w = 400, h = 300;
    ModelBox box(w);
    straightModel(box, w, h, 20);
    tagINPUT_POINTS p{};
    std::memcpy(p.iPointX, box.model->iPointX, sizeof p.iPointX);
    std::memcpy(p.iPointY, box.model->iPointY, sizeof p.iPointY);
    auto check = [&](int index, int x, int y, int resolution = 300, int mode = 0) {
        tagINPUT_POINTS moved = p;
        moved.iEditIndex = index;
        moved.iPointX[index] = x;
        moved.iPointY[index] = y;
        return CheckLibDewarpValid(&moved, box.model.get(), w, h, resolution, mode);
    };
    struct Case {
        int index, x, y, resolution, mode, result;
    } cases[] = {
        {0, 30, 25, 300, 0, 0},   // a small move
        {0, 30, 25, 250, 0, -3},  // a resolution the scanners do not have
        {0, 20, 279, 300, 0, -6}, // onto point 3
        {0, 199, 25, 300, 0, -6}, // past the spine
        {0, 30, 290, 300, 0, -6}, // below the bottom edge
        {2, 250, 150, 300, 1, 0}, // one page: point 2 takes no part
        {4, 200, 15, 300, 0, -6}, // the spine's bottom above the top edges
        {4, 199, 250, 300, 0, 0}, // the spine's bottom moved a little
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.index, c.x, c.y, c.resolution, c.mode), c.result) << c.index << " " << c.x;
    EXPECT_EQ(CheckLibDewarpValid(nullptr, box.model.get(), w, h, 300, 0), -3);
}
