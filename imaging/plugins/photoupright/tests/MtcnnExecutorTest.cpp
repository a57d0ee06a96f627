#include "Mtcnn.h"
#include "PhotoTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <tuple>

using namespace photo;
namespace fs = std::filesystem;

namespace {

// The tiny networks: a 12 x 12 cell is a face by its brightness (pnet); rnet answers 0.8 and onet 0.95
// with landmarks at fixed fractions of the box for every crop.
constexpr float kOnetScore = 0.95f;
constexpr float kLandmarkX0 = 0.3f, kLandmarkY0 = 0.35f;

MTCNNExecutor Executor(const std::string& dir = PHOTO_TEST_NETWORKS) {
    return MTCNNExecutor(dir, kMinFaceSize, kStageThresholds[0], kStageThresholds[1], kStageThresholds[2],
                         kPyramidFactor);
}

// Black with a white square of the given side at (x, y); one pixel coloured to see the channel order.
cv::Mat Square(int x, int y, int side, int w = 160, int h = 120) {
    cv::Mat m(h, w, CV_8UC3, cv::Scalar(0, 0, 0));
    m(cv::Rect(x, y, side, side)).setTo(cv::Scalar(255, 255, 255));
    m.at<cv::Vec3b>(h - 1, w - 1) = cv::Vec3b(1, 2, 3);
    return m;
}

} // namespace

TEST(MtcnnExecutor, FindsTheBrightSquareThroughTheThreeStages) {
    MTCNNExecutor executor = Executor();
    cv::Mat image = Square(60, 30, 48);
    std::vector<BoundingBox> faces(3); // replaced
    EXPECT_EQ(executor.DetectFace(image, 4, faces), 0);
    EXPECT_EQ(image.at<cv::Vec3b>(119, 159), cv::Vec3b(3, 2, 1)); // the caller's pixels are exchanged
    EXPECT_FALSE(executor.Candidates1().empty());
    ASSERT_FALSE(faces.empty());
    for (size_t i = 0; i < faces.size(); ++i) {
        const BoundingBox& f = faces[i];
        EXPECT_EQ(f.score, kOnetScore);
        const float cx = (f.x1 + f.x2) / 2, cy = (f.y1 + f.y2) / 2;
        EXPECT_GT(cx, 60);
        EXPECT_LT(cx, 108);
        EXPECT_GT(cy, 30);
        EXPECT_LT(cy, 78);
        EXPECT_NEAR(f.landmarkX[0], kLandmarkX0 * (f.x2 - f.x1 + 1) + f.x1 - 1, 1e-3);
        EXPECT_NEAR(f.landmarkY[0], kLandmarkY0 * (f.y2 - f.y1 + 1) + f.y1 - 1, 1e-3);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(f.leftEyeReject[k], 0);
            EXPECT_EQ(f.rightEyeReject[k], 0);
        }
        if (i > 0) {
            EXPECT_GE(faces[i - 1].score, f.score);
        }
    }
    // A square in the corner gives proposals past the edges; they are clamped to the image, and keep
    // the clamped corners, before their crops are cut.
    cv::Mat corner = Square(124, 84, 36);
    EXPECT_EQ(executor.DetectFace(corner, 4, faces), 0);
    ASSERT_FALSE(executor.Candidates1().empty());
    bool clamped = false;
    for (const BoundingBox& b : executor.Candidates1()) {
        EXPECT_GE(b.x1, 0.0f);
        EXPECT_GE(b.y1, 0.0f);
        EXPECT_LE(b.x2, 159.0f);
        EXPECT_LE(b.y2, 119.0f);
        clamped = clamped || b.x2 == 159.0f || b.y2 == 119.0f;
    }
    EXPECT_TRUE(clamped);

    cv::Mat dark(120, 160, CV_8UC3, cv::Scalar(0, 0, 0));
    EXPECT_EQ(executor.DetectFace(dark, 1, faces), 0);
    EXPECT_TRUE(faces.empty());
    EXPECT_TRUE(executor.Candidates1().empty());

    cv::Mat tiny(19, 200, CV_8UC3, cv::Scalar(255, 255, 255)); // no scale: no face, no error
    EXPECT_EQ(executor.DetectFace(tiny, 4, faces), 0);
    EXPECT_TRUE(faces.empty());
}

TEST(MtcnnExecutor, LaterStagesDropProbabilitiesEqualToTheirThresholds) {
    // rnet answers 0.8 and onet 0.95: as thresholds they drop every candidate of their stage.
    for (auto [t2, t3, found] :
         {std::tuple{0.8f, 0.7f, false}, {0.7f, kOnetScore, false}, {0.79f, 0.94f, true}}) {
        MTCNNExecutor executor(PHOTO_TEST_NETWORKS, kMinFaceSize, kStageThresholds[0], t2, t3,
                               kPyramidFactor);
        cv::Mat image = Square(60, 30, 48);
        std::vector<BoundingBox> faces;
        EXPECT_EQ(executor.DetectFace(image, 4, faces), 0);
        EXPECT_FALSE(executor.Candidates1().empty());
        EXPECT_EQ(!executor.Candidates2().empty(), t2 < 0.8f) << t2;
        EXPECT_EQ(!faces.empty(), found) << t2 << " " << t3;
    }
}

TEST(MtcnnExecutor, MissingOrBadNetworksAreErrorsAndTheFactoryFallsBack) {
    const fs::path dir = fs::temp_directory_path() / ("photo-nets-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    MTCNNExecutor missing = Executor(dir.string());
    cv::Mat image = Square(10, 10, 30);
    std::vector<BoundingBox> faces;
    EXPECT_THROW(missing.DetectFace(image, 4, faces), cv::Exception);

    for (const char* name : {"pnet.onnx", "rnet.onnx", "onet.onnx"}) {
        std::ofstream(dir / name) << "not a network";
    }
    testing::internal::CaptureStderr();
    std::unique_ptr<FaceDetector> fallback = MakeFaceDetector(dir.string());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dynamic_cast<MTCNNExecutor*>(fallback.get()), nullptr);
    EXPECT_NE(told.find("cannot be read"), std::string::npos) << told;
    EXPECT_NE(told.find("cascades"), std::string::npos) << told;

    std::unique_ptr<FaceDetector> networks = MakeFaceDetector(PHOTO_TEST_NETWORKS);
    EXPECT_NE(dynamic_cast<MTCNNExecutor*>(networks.get()), nullptr);
    fs::remove_all(dir);
}

TEST(MtcnnExecutor, TheFourTurnsAreSearchedSideBySideOnTheNetworks) {
    // The square is a face in every turn alike: turn 0 wins, at 0.95 too weak to name a turn.
    phototest::Image im = phototest::Image::FromMat(Square(60, 30, 48), false);
    ORIENTATION_WITH_FACE_DETECTION result{5};
    std::vector<BoundingBox> faces;
    ResultBoundingBox best{};
    const DetectorFactory networks = [](const std::string&) {
        return std::make_unique<MTCNNExecutor>(PHOTO_TEST_NETWORKS, kMinFaceSize, kStageThresholds[0],
                                               kStageThresholds[1], kStageThresholds[2], kPyramidFactor);
    };
    EXPECT_EQ(DetectOrientationWith(networks, &im.record, &result, false, faces, &best, false), kPhotoOk);
    EXPECT_EQ(result.orientation, -1);
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(best.score, kOnetScore);
}
