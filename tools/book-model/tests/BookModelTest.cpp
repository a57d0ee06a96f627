// The generated outline models against spreads they were not trained on: their true outlines pass
// both checks, an outline with a corner out on the mat fails them.
#include "Frame.h"
#include "ShapeModel.h"

#include "qv/pagegen/BookSpread.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

// Models carry their line sets: too large for the stack.
struct ModelOfSpread {
    std::unique_ptr<tagBOOK_MODEL> box{new tagBOOK_MODEL{}};
    tagBOOK_MODEL& m = *box;
    std::vector<std::vector<double>> samples{8};
    explicit ModelOfSpread(const qv::pagegen::BookSpread& s) {
        for (int i = 0; i < 6; ++i) {
            m.iPointX[i] = int(std::lround(s.points[size_t(i)][0]));
            m.iPointY[i] = int(std::lround(s.points[size_t(i)][1]));
        }
        for (int c = 0; c < 4; ++c) {
            for (size_t i = 0; i < s.curves[size_t(c)].size(); ++i) {
                samples[size_t(c)].push_back(s.curveStart[size_t(c)] + double(i));
                samples[size_t(4 + c)].push_back(s.curves[size_t(c)][i]);
            }
            m.pCurveX[c] = samples[size_t(c)].data();
            m.pCurveY[c] = samples[size_t(4 + c)].data();
            m.iCurveLen[c] = int(samples[size_t(c)].size());
        }
    }
};

} // namespace

TEST(BookModelTest, TrueOutlinesPassAndACornerOnTheMatFails) {
    ASSERT_TRUE(std::filesystem::exists(BOOK_MODEL_FILE));
    struct LibraryDir {
        std::string kept = dewarp::state().libraryDir;
        ~LibraryDir() { dewarp::state().libraryDir = kept; }
    } dir;
    dewarp::state().libraryDir = std::filesystem::path(BOOK_MODEL_FILE).parent_path().string() + "/";
    for (int n = 0; n < 6; ++n) {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = 120;
        l.sagMm = (n * 3) % 16;
        l.tiltDeg = n % 2 ? -3.5 : 2;
        l.cameraMm = 420;
        l.profile = n % 2 ? qv::pagegen::BookProfile::Cylinder : qv::pagegen::BookProfile::Spline;
        l.seed = 500 + uint32_t(n);
        std::string err;
        const auto s = qv::pagegen::renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        ModelOfSpread truth(*s);
        bool ok = false;
        EXPECT_EQ(dewarp::CheckInnerBoundary(&truth.m, &ok), dewarp::kDone) << n;
        EXPECT_TRUE(ok) << n;
        EXPECT_EQ(dewarp::CheckOuterBoundary(&truth.m, &ok), dewarp::kDone) << n;
        EXPECT_TRUE(ok) << n;
        // The top-left corner out on the mat, an eighth of the spread's width away.
        ModelOfSpread wrong(*s);
        const int shift = (wrong.m.iPointX[2] - wrong.m.iPointX[0]) / 8;
        wrong.m.iPointX[0] = std::max(0, wrong.m.iPointX[0] - shift);
        wrong.m.iPointY[0] = wrong.m.iPointY[0] + shift;
        EXPECT_EQ(dewarp::CheckInnerBoundary(&wrong.m, &ok), dewarp::kDone) << n;
        EXPECT_FALSE(ok) << n;
    }
}

TEST(BookModelTest, ExtractedModelsPassTheInnerCheck) {
    // The engine in a folder of its own with the generated model beside it.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "engine-with-model";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(DEWARP_LIBRARY_PATH, folder / "libdewarp.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(BOOK_MODEL_FILE, folder / "book.model",
                               std::filesystem::copy_options::overwrite_existing);
    void* handle = dlopen((folder / "libdewarp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using ExtractFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t, tagINPUT_POINTS*,
                              tagBOOK_MODEL*, tagBOK_CRR_PRM*);
    auto* extract = reinterpret_cast<ExtractFn*>(dlsym(handle, "AutoModelExtraction"));
    auto* load = reinterpret_cast<int32_t (*)(tagBOK_CRR_PRM*)>(dlsym(handle, "LoadBookParameter"));
    ASSERT_NE(extract, nullptr);
    for (int n = 0; n < 3; ++n) {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = 120;
        l.sagMm = 4 + 5 * n;
        l.tiltDeg = n - 1.5;
        l.cameraMm = 400;
        l.seed = 700 + uint32_t(n);
        std::string err;
        const auto s = qv::pagegen::renderBookSpread(l, &err);
        ASSERT_TRUE(s) << err;
        std::vector<unsigned char> bgr(s->rgb.size());
        for (size_t i = 0; i < s->rgb.size(); i += 3) {
            bgr[i] = s->rgb[i + 2];
            bgr[i + 1] = s->rgb[i + 1];
            bgr[i + 2] = s->rgb[i];
        }
        auto model = std::make_unique<tagBOOK_MODEL>();
        std::vector<std::vector<double>> samples(8, std::vector<double>(size_t(s->width) + 1));
        for (int k = 0; k < 4; ++k) {
            model->pCurveX[k] = samples[size_t(k)].data();
            model->pCurveY[k] = samples[size_t(4 + k)].data();
        }
        tagBOK_CRR_PRM prm{};
        load(&prm);
        ASSERT_EQ(extract(bgr.data(), s->width, s->height, 3 * s->width, 24, 120, nullptr, model.get(), &prm),
                  0)
            << n;
        EXPECT_TRUE(prm.bInnerBoundaryOk) << n;
        const double tolerance = 3 / (25.4 / 120);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(model->iPointX[i], s->points[size_t(i)][0], tolerance) << n << " " << i;
            EXPECT_NEAR(model->iPointY[i], s->points[size_t(i)][1], tolerance) << n << " " << i;
        }
    }
    dlclose(handle);
}
