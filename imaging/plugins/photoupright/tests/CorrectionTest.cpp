/*
 * Checks photo correction at three levels: the tone-curve and histogram helpers, the single steps
 * and the whole corrector, and finally the built shared library. Small pictures made in memory go
 * through the code, and the result word, the log text and the pixels are compared with values
 * worked out by hand or with a second run. Failing steps are put in through CorrectionSteps to see
 * how results are packed. The library test depends on its order of calls: get, use, release, get
 * again, unload.
 */
#include "Correction.h"
#include "PhotoTestSupport.h"

#include <qv/testing/Exports.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <cmath>

using namespace photo;
using phototest::Image;

namespace {

// A photograph with a gradient and some colour, so that every step changes it.
cv::Mat Gradient(int w = 120, int h = 90) {
    // At the default size the largest values are 179, 139 and 144. A width above 196 or a height
    // above 206 would wrap round in the 8-bit casts.
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(60 + x), uint8_t(50 + y), uint8_t(40 + (x + y) / 2));
    return m;
}

// Fails without touching the picture; its mark in the log shows that it was called, and when.
int32_t FailingRedEye(cv::Mat*, std::vector<BoundingBox>*, int32_t, bool, const KELVAIMG*, std::string* log) {
    *log += "red eye failed,";
    return kStepFailed;
}
int32_t FailingAutomatic(cv::Mat*, std::string* log) {
    *log += "automatic failed,";
    return kStepFailed;
}

} // namespace

// The result 32 is code 2 in the second slot of the result word, see LogMask below. The log must
// match exactly, so a step that ran and wrote to it would show.
TEST(PhotoCorrection, ImagesNotOf24BitsReturn32Unchanged) {
    Image grey = Image::Grey(40, 30, 99);
    const std::vector<uint8_t> before = grey.pixels;
    std::string log;
    std::vector<BoundingBox> faces;
    CPhotoCorrection corrector;
    EXPECT_EQ(corrector.CorrectPhoto(&grey.record, true, true, true, 0, false, &log, &faces), 32);
    EXPECT_EQ(log, "KELVAMGToCVMat:Error2:InValError ,");
    EXPECT_EQ(grey.pixels, before);

    // A 24-bit record whose rows are shorter than its width is refused before a pixel is read.
    Image colour = Image::FromMat(Gradient(), false);
    // 240 bytes a row, where 120 pixels of 24 bits need 360.
    colour.record.nLineBytes = colour.record.nWidth * 2;
    log.clear();
    EXPECT_EQ(corrector.CorrectPhoto(&colour.record, true, false, false, 0, false, &log, &faces), 32);
    EXPECT_EQ(log, "KELVAMGToCVMat:Error2:InValError ,");
}

// With every step off the corrector may still convert the picture and back; equal bytes show that
// nothing is lost in either channel order. A null face list is accepted here.
TEST(PhotoCorrection, NoStepLeavesBothColourOrdersAsTheyWere) {
    for (bool bgr : {false, true}) {
        Image im = Image::FromMat(Gradient(), bgr);
        const std::vector<uint8_t> before = im.pixels;
        std::string log;
        CPhotoCorrection corrector;
        EXPECT_EQ(corrector.CorrectPhoto(&im.record, false, false, false, 0, false, &log, nullptr), 0);
        EXPECT_EQ(im.pixels, before) << "bgr " << bgr;
        EXPECT_TRUE(log.empty());
    }
}

TEST(PhotoCorrection, FadingOfAFlatMiddleFailsWith16384AndKeepsThePixels) {
    cv::Mat m(60, 80, CV_8UC3, cv::Scalar(120, 130, 140));
    // Black pixels would give each channel a second level if this row were counted.
    m.row(0).setTo(cv::Scalar(0, 0, 0)); // the margin does not count
    Image im = Image::FromMat(m, false);
    const std::vector<uint8_t> before = im.pixels;
    std::string log;
    CPhotoCorrection corrector;
    EXPECT_EQ(corrector.CorrectPhoto(&im.record, false, true, false, 0, false, &log, nullptr), 16384);
    EXPECT_EQ(log, "FadingCorrection:Error4:MaxMinHistError ,");
    EXPECT_EQ(im.pixels, before);
}

// The expected levels follow (v - low + 10) * 245 / 265, truncated, with low 0: 0 gives 9.2 and so
// 9, and 255 gives exactly 245.
TEST(PhotoCorrection, FadingStretchesLevelsFromLowPointLessTenTo245) {
    // Half of the inner pixels at 0, half at 255, and a middle level in the margin: low 0, high 255.
    cv::Mat m(60, 80, CV_8UC3, cv::Scalar(0, 0, 0));
    m(cv::Rect(40, 0, 40, 60)).setTo(cv::Scalar(255, 255, 255));
    // The margin is left out when the low and high points are looked for, yet its pixels are
    // mapped like the others.
    m.at<cv::Vec3b>(0, 0) = cv::Vec3b(128, 128, 128);
    std::string log;
    EXPECT_EQ(FadingCorrection(&m, &log), 0);
    EXPECT_EQ(m.at<cv::Vec3b>(30, 10), cv::Vec3b(9, 9, 9));
    EXPECT_EQ(m.at<cv::Vec3b>(30, 70), cv::Vec3b(245, 245, 245));
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(127, 127, 127)); // trunc(138 * 245 / 265)
    EXPECT_TRUE(log.empty());

    int32_t high = 0, low = 0;
    const cv::Mat flat(10, 10, CV_8UC3, cv::Scalar(7, 7, 7));
    // With a single level the low point is 7 and no high point is found, which reads as -1.
    hist_MaxMin(&flat, 2, &high, &low);
    EXPECT_EQ(low, 7);
    EXPECT_EQ(high, -1);
}

TEST(PhotoCorrection, FadingOfAPhotoUnder20PixelsFailsInTheImageLibraryAndRestores) {
    cv::Mat m = Gradient(15, 40);
    const cv::Mat before = m.clone();
    std::string log = "earlier,";
    EXPECT_EQ(FadingCorrection(&m, &log), 1);
    // The middle of the message is OpenCV's own text and may vary, so only the start and the
    // closing comma are compared. The earlier entry must survive.
    EXPECT_EQ(log.rfind("earlier,FadingCorrection:Error1:openCVError:", 0), 0u) << log;
    EXPECT_EQ(log.back(), ',');
    EXPECT_EQ(cv::norm(m, before, cv::NORM_INF), 0);
}

TEST(PhotoCorrection, AutomaticCorrectionOfFlatGreyUsesGainFive) {
    double k = 0, b = 0;
    // A deviation of 0 would give the gain 7.7614, which is limited to 5; b comes to 0.3998.
    AutomationParameters(100, 0, &k, &b);
    EXPECT_EQ(k, 5.0);
    EXPECT_DOUBLE_EQ(b, 5e-05 * 100 * 100 - 0.0069 * 100 + 0.5898);
    double five[256], unlimited[256];
    logistic_line(5.0, b, five);
    logistic_line(7.7614, b, unlimited);
    const int expected = int(std::trunc(five[100]));
    // If both gains gave the same level at 100, the pixel check below could not tell whether the
    // limit was applied.
    ASSERT_NE(expected, int(std::trunc(unlimited[100]))); // the limit shows in the result

    cv::Mat m(40, 40, CV_8UC3, cv::Scalar(100, 100, 100));
    std::string log;
    EXPECT_EQ(AutomationCorrection(&m, &log), 0);
    EXPECT_EQ(m.at<cv::Vec3b>(20, 20), cv::Vec3b(uint8_t(expected), uint8_t(expected), uint8_t(expected)));
    // The deviation 200 counts as 90, so k is 9.72 - 15.498 + 7.7614 = 1.9834.
    AutomationParameters(128, 200, &k, &b);
    EXPECT_NEAR(k, 0.0012 * 8100 - 0.1722 * 90 + 7.7614, 1e-12); // deviation limited to 90
}

TEST(PhotoCorrection, ToneCurvesRunFromZeroTo255) {
    for (auto [k, b] : {std::pair{1.58, 0.3}, {5.0, 1.0}, {3.0, 2.5}, {5.0, 0.5898}}) {
        double curve[256];
        logistic_line(k, b, curve);
        EXPECT_EQ(curve[0], 0.0) << k << " " << b;
        EXPECT_DOUBLE_EQ(curve[255], 255.0) << k << " " << b;
        for (int i = 1; i < 256; ++i)
            ASSERT_GT(curve[i], curve[i - 1]);
    }
    // Each step has four bits: the code is shifted left by 4 * (slot - 1), so code 1 in slot 5 is
    // 1 << 16.
    EXPECT_EQ(LogMask(2, 2), 32);
    EXPECT_EQ(LogMask(4, 4), 16384);
    EXPECT_EQ(LogMask(1, 5), 65536);
}

TEST(PhotoCorrection, TheResultWordPacksEachStepAndKeepsTheSucceedingOnes) {
    Image im = Image::FromMat(Gradient(), false);
    const cv::Mat before = im.ToMat();
    CorrectionSteps steps;
    steps.redEye = FailingRedEye;
    steps.automatic = FailingAutomatic;
    std::string log;
    std::vector<BoundingBox> faces;
    // 65792 is 65536 + 256, a code 1 in slot 5 and another in slot 3. Slot 4, where a fading error
    // would show, stays 0.
    EXPECT_EQ(CorrectPhotoWith(steps, &im.record, true, true, true, 0, false, &log, &faces), 65792);
    EXPECT_EQ(log, "red eye failed,automatic failed,");
    cv::Mat faded = before.clone();
    ASSERT_EQ(FadingCorrection(&faded, nullptr), 0);
    EXPECT_EQ(cv::norm(im.ToMat(), faded, cv::NORM_INF), 0); // the fading step's result was written back
    // Without this the comparison above would also pass if fading changed nothing.
    EXPECT_GT(cv::norm(faded, before, cv::NORM_INF), 0);
}

TEST(PhotoLibrary, ExportsItsFactoriesAndCorrectsThroughTheTable) {
    // The export list is compared only when the helper can supply one.
    if (const auto found = qv::testing::definedExports(PHOTO_LIBRARY_PATH)) {
        EXPECT_EQ(*found, qv::testing::readNameList(PHOTO_EXPORTS_FILE));
    }
    void* lib = dlopen(PHOTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* get = reinterpret_cast<CPhotoCorrection* (*)()>(dlsym(lib, "GetCPhotoCorrection"));
    auto* release = reinterpret_cast<void (*)()>(dlsym(lib, "ReleaseDetector_photo"));
    ASSERT_TRUE(get && release);
    CPhotoCorrection* corrector = get();
    ASSERT_NE(corrector, nullptr);
    // The library keeps one object and hands out the same pointer; the test must not delete it.
    // After the release the getter returns null and makes no new object.
    EXPECT_EQ(get(), corrector);
    Image grey = Image::Grey(30, 30, 50);
    std::string log;
    EXPECT_EQ(corrector->CorrectPhoto(&grey.record, true, false, false, 0, false, &log, nullptr), 32);
    Image colour = Image::FromMat(Gradient(), true);
    EXPECT_EQ(corrector->CorrectPhoto(&colour.record, true, true, false, 0, false, &log, nullptr), 0);
    release();
    EXPECT_EQ(get(), nullptr);
    release(); // a second release does nothing

    // The detector searches with the cascades, there being no face networks beside the library.
    auto* getUpright = reinterpret_cast<PhotoUpright* (*)()>(dlsym(lib, "GetPhotoUpright"));
    auto* releaseUpright = reinterpret_cast<void (*)()>(dlsym(lib, "ReleaseDetector"));
    ASSERT_TRUE(getUpright && releaseUpright);
    PhotoUpright* detector = getUpright();
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(getUpright(), detector);
    // 200 x 300 pixels at 300 dpi are searched at 100 x 150. The orientation starts at 5 so that
    // the -1 must have been written by the call.
    Image blank = Image::FromMat(cv::Mat(300, 200, CV_8UC3, cv::Scalar(250, 250, 250)), false, 300);
    ORIENTATION_WITH_FACE_DETECTION result{5};
    std::vector<BoundingBox> faces;
    ResultBoundingBox best{};
    EXPECT_EQ(detector->DetectOrientation(&blank.record, &result, false, faces, &best, false), kPhotoOk);
    EXPECT_EQ(result.orientation, -1);
    EXPECT_TRUE(faces.empty());
    releaseUpright();
    EXPECT_EQ(getUpright(), nullptr);
    releaseUpright();
    // Unloaded last, since the function pointers and the objects' code live in the library.
    dlclose(lib);
}
