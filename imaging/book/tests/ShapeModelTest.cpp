// The outline shape model: a "book.model" trained here on a family of book outlines, the inner and
// outer checks against it, and missing or damaged model files, which never reject a model.
#include "ShapeModel.h"
#include "BookTestSupport.h"
#include "Frame.h"

#include <cmath>
#include <cstdio>
#include <random>

using namespace booktest;

namespace {

// A two-page model of a spread w x h with its top-left at (x0, y0), the spine ends `sag` pixels inside
// the spread; `cornerShift` moves the top-left corner out onto the mat.
void bookModel(ModelBox& box, int x0, int y0, int w, int h, double sag, int cornerShift = 0) {
    tagBOOK_MODEL& m = *box.model;
    const int xs[6] = {x0, x0 + w / 2, x0 + w, x0, x0 + w / 2, x0 + w};
    // The upper spine end lies sag rows below the top corners, the lower one half as far above the
    // bottom corners: a sag of 30 gives y0 + 30 and y0 + h - 15.
    const int ys[6] = {y0, y0 + int(sag), y0, y0 + h, y0 + h - int(sag / 2), y0 + h};
    for (int i = 0; i < 6; ++i) {
        m.iPointX[i] = xs[i];
        m.iPointY[i] = ys[i];
    }
    // Shifted before the curves are built, so that curve 0 starts at the moved corner. With (120,
    // 60) and a shift of 300 the corner becomes (-180, 360).
    m.iPointX[0] -= cornerShift;
    m.iPointY[0] += cornerShift;
    // Both end points belong to a curve: columns 120 to 1170 give 1051 samples, and t runs from 0
    // to exactly 1. Equal end columns would divide by zero, so xb must exceed xa.
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    for (int k = 0; k < 4; ++k) {
        const int a = ends[k][0], b = ends[k][1];
        const int xa = m.iPointX[a], xb = m.iPointX[b];
        m.iCurveLen[k] = xb - xa + 1;
        for (int i = 0; i < m.iCurveLen[k]; ++i) {
            const double t = double(i) / (m.iCurveLen[k] - 1);
            m.pCurveX[k][i] = xa + i;
            m.pCurveY[k][i] = m.iPointY[a] + (m.iPointY[b] - m.iPointY[a]) * t;
        }
    }
}

// Trains and writes the model on construction, then points the engine's shared library folder at
// it. Keep the object alive while the checks run, since the destructor puts the old folder back.
struct TrainedModel {
    std::string folder, path;
    std::string previousDir;
    TrainedModel() {
        folder = std::string(std::getenv("HOME")) + "/shape-model";
        std::filesystem::create_directories(folder);
        path = folder + "/book.model";
        // The whole outline takes 46 points, a single page 46 / 2 + 1 = 24.
        const int n = 46, p = n / 2 + 1;
        // The fixed seed keeps the training family the same from run to run.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<std::vector<double>> bx, by, lx, ly, rx, ry;
        for (int s = 0; s < 60; ++s) {
            // Left edges run from 50 to 149, tops from 40 to 119, widths from 1800 to 2399,
            // heights from 1300 to 1699. The plausible outline of the first test falls inside
            // these ranges.
            ModelBox box(3000);
            bookModel(box, 50 + int(100 * u(rng)), 40 + int(80 * u(rng)), 1800 + int(600 * u(rng)),
                      1300 + int(400 * u(rng)), 60 * u(rng));
            std::vector<double> x(n), y(n), a(p), b(p), c(p), d(p);
            dewarp::GetPntsFromBkModel(box.model.get(), n, x.data(), y.data());
            dewarp::GetSinglePageFromShape(x.data(), y.data(), n, a.data(), b.data(), c.data(), d.data());
            bx.push_back(x), by.push_back(y), lx.push_back(a), ly.push_back(b), rx.push_back(c),
                ry.push_back(d);
        }
        // The result points into v, so v must outlive it and must not be resized meanwhile.
        auto rows = [](std::vector<std::vector<double>>& v) {
            std::vector<double*> r;
            for (auto& e : v)
                r.push_back(e.data());
            return r;
        };
        // The shapes come in by value: the trainer works on copies, and bx and by stay as sampled
        // for the wave training below.
        auto train = [&](std::vector<std::vector<double>> xs, std::vector<std::vector<double>> ys, int points,
                         const std::string& file) {
            dewarp::CASM m;
            auto rx2 = rows(xs), ry2 = rows(ys);
            EXPECT_EQ(
                m.TrainShapeModel(rx2.data(), ry2.data(), int(xs.size()), points, 0.999999, file, false),
                dewarp::kDone);
            return readAll(file);
        };
        const std::string inner = train(bx, by, n, folder + "/inner.block");
        const std::string left = train(lx, ly, p, folder + "/left.block") + std::string(16, '\0');
        const std::string right = train(rx, ry, p, folder + "/right.block") + std::string(16, '\0');
        dewarp::CASM wave;
        auto wx = rows(bx), wy = rows(by);
        wave.TrainWaveModel(wx.data(), wy.data(), int(bx.size()), n, 1.0, folder + "/wave.block");
        const std::string waveSection = readAll(folder + "/wave.block") + std::string(16, '\0');
        // The file starts with four 32-bit sizes, 16 bytes in all, followed by the sections in the
        // same order. The sizes include the 16 zero bytes appended to the last three sections.
        const int32_t sizes[4] = {int32_t(inner.size()), int32_t(left.size()), int32_t(right.size()),
                                  int32_t(waveSection.size())};
        std::string file(reinterpret_cast<const char*>(sizes), sizeof sizes);
        file += inner + left + right + waveSection;
        write(file);
        previousDir = dewarp::state().libraryDir;
        dewarp::state().libraryDir = folder + "/";
    }
    void write(const std::string& bytes) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests see the former folder.
    ~TrainedModel() { dewarp::state().libraryDir = previousDir; }
};

} // namespace

TEST(ShapeModelTest, ChecksAgainstATrainedModel) {
    TrainedModel trained;
    const std::string good = readAll(trained.path);
    // The first two outlines differ in the corner shift alone, so a different verdict must come
    // from the corner.
    ModelBox plausible(3000), onTheMat(3000), narrow(3000);
    bookModel(plausible, 120, 60, 2100, 1500, 30);
    bookModel(onTheMat, 120, 60, 2100, 1500, 30, 300);
    bool ok = false;
    EXPECT_EQ(dewarp::CheckInnerBoundary(plausible.model.get(), &ok), dewarp::kDone);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dewarp::CheckInnerBoundary(onTheMat.model.get(), &ok), dewarp::kDone);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dewarp::CheckOuterBoundary(plausible.model.get(), &ok), dewarp::kDone);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dewarp::CheckOuterBoundary(onTheMat.model.get(), &ok), dewarp::kDone);
    EXPECT_FALSE(ok);
    // An outline narrower than a spread is accepted without the model.
    bookModel(narrow, 120, 60, 1000, 1500, 0, 300);
    // The same shift of 300 was refused at width 2100, and ok is still false from that check, so
    // this call must set it.
    EXPECT_EQ(dewarp::CheckInnerBoundary(narrow.model.get(), &ok), dewarp::kDone);
    EXPECT_TRUE(ok);

    // A missing file, a zero section and a cut file never reject a model.
    for (const std::string& bytes :
         {std::string(), std::string(16, '\0') + good.substr(16), good.substr(0, good.size() / 2)}) {
        // The empty entry removes the file. The second entry zeroes the four sizes and keeps the
        // sections; the third cuts the file in half.
        if (bytes.empty())
            std::filesystem::remove(trained.path);
        else
            trained.write(bytes);
        // Reset before each call, so that a true value comes from the call itself even though it
        // returns an error code.
        ok = false;
        EXPECT_EQ(dewarp::CheckInnerBoundary(onTheMat.model.get(), &ok), dewarp::kBadArgument);
        EXPECT_TRUE(ok);
        ok = false;
        EXPECT_EQ(dewarp::CheckOuterBoundary(onTheMat.model.get(), &ok), dewarp::kBadArgument);
        EXPECT_TRUE(ok);
    }
    // Mutated model files are read only as far as they hold.
    std::mt19937 rng(9);
    // Up to four bytes change among the first 64: the 16 bytes of sizes and the first 48 of the
    // inner section. No verdict is expected, because some changes may leave a usable model; the
    // calls just have to return.
    for (int round = 0; round < 100; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[rng() % 64] = char(rng());
        trained.write(bytes);
        dewarp::CheckInnerBoundary(onTheMat.model.get(), &ok);
        dewarp::CheckOuterBoundary(onTheMat.model.get(), &ok);
    }
}

TEST(ShapeModelTest, AlignmentAndSampling) {
    // The affine transform that maps one shape onto another is found exactly.
    const double x2[5] = {0, 10, 10, 0, 5}, y2[5] = {0, 0, 10, 10, 3};
    double x1[5], y1[5];
    // The second shape is the source: its point (10, 10) becomes (20 + 5 + 7, -2.5 + 15 - 3) =
    // (32, 9.5).
    for (int i = 0; i < 5; ++i) {
        x1[i] = 2 * x2[i] + 0.5 * y2[i] + 7;
        y1[i] = -0.25 * x2[i] + 1.5 * y2[i] - 3;
    }
    dewarp::AFFINE_PARA t;
    ASSERT_EQ(dewarp::CASM::AlignTwoShapes(x1, y1, x2, y2, 5, &t), dewarp::kDone);
    EXPECT_NEAR(t.a11, 2, 1e-9);
    EXPECT_NEAR(t.a12, 0.5, 1e-9);
    EXPECT_NEAR(t.tx, 7, 1e-9);
    EXPECT_NEAR(t.a21, -0.25, 1e-9);
    EXPECT_NEAR(t.ty, -3, 1e-9);
    // Three points are refused, even for shapes that fit exactly.
    EXPECT_EQ(dewarp::CASM::AlignTwoShapes(x1, y1, x2, y2, 3, &t), dewarp::kBadArgument);
    // Fewer than ten points hold only the six key points.
    ModelBox box(3000);
    bookModel(box, 100, 50, 2000, 1400, 20);
    // No column of this model is -1, so a slot left unwritten would show. The left edge is at 100,
    // the right one at 100 + 2000 = 2100.
    double x[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, y[8];
    dewarp::GetPntsFromBkModel(box.model.get(), 8, x, y);
    EXPECT_EQ(x[1], 100);
    EXPECT_EQ(x[3], 2100);
    EXPECT_EQ(x[5], 100);
    // A 41-point shape skips the top straightness test.
    std::vector<double> sx(41, 0), sy(41, 0);
    bool ok = false;
    double line[2];
    dewarp::CheckTopBound(sx.data(), sy.data(), 41, line, &ok);
    EXPECT_FALSE(ok);
}
