/*
 * Checks how the orientation search picks a turn, using a scripted detector in place of a network.
 * A white photograph carries a dark marker in its top-left corner; DetectOrientationWith turns the
 * photograph, and the detector finds the marker's new corner to learn which turn it is seeing. It
 * then reports the faces scripted for that turn, placed on the marker, so scores and coordinates
 * both reveal the turn they came from. Detect wraps a call and gathers status, code, face list and
 * best face. The last tests cover the printed scores and the helpers for scale, turn choice and
 * path.
 */
#include "Upright.h"
#include "PhotoTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <array>
#include <filesystem>
#include <stdexcept>

using namespace photo;
using phototest::Image;

namespace {

// Side of the marker in working pixels. It is also one byte's worth of pixels at depth 1, which
// the one-bit photograph relies on.
constexpr int kMarker = 8;

// Scores of the faces a turn shows, by the corner the dark marker of the photograph's top-left corner
// reaches in that turn: top-left (turn 0), top-right (90), bottom-right (180), bottom-left (270).
using Script = std::array<std::vector<float>, 4>;

class ScriptedDetector final : public FaceDetector {
public:
    explicit ScriptedDetector(Script script, int failAt = -1) : script_(std::move(script)), failAt_(failAt) {}
    int32_t DetectFace(cv::Mat image, int32_t colorOrder, std::vector<BoundingBox>& faces) override {
        EXPECT_EQ(colorOrder, 4);
        // Makes the 1-bit and 8-bit cases meaningful: they pass only if the image was expanded to
        // three channels before the search.
        if (image.type() != CV_8UC3) throw std::runtime_error("not a colour image");
        const int w = image.cols, h = image.rows;
        const cv::Point corners[4] = {{0, 0}, {w - kMarker, 0}, {w - kMarker, h - kMarker}, {0, h - kMarker}};
        faces.clear();
        for (int c = 0; c < 4; ++c) {
            // Samples green at the marker's centre, 4 pixels in from its edges, so blurring at the
            // edge by a resize does not matter. White corners read 255 and are skipped.
            if (image.at<cv::Vec3b>(corners[c] + cv::Point(kMarker / 2, kMarker / 2))[1] > 50) continue;
            // Tested after the corner matched, so the failure strikes in the chosen turn alone and
            // the other turns still give their faces.
            if (c == failAt_) throw std::runtime_error("the network cannot be read");
            for (float score : script_[c]) {
                BoundingBox f{};
                f.x1 = float(corners[c].x);
                f.y1 = float(corners[c].y);
                f.x2 = f.x1 + kMarker;
                f.y2 = f.y1 + kMarker;
                f.score = score;
                f.landmarkX[0] = f.x1 + 2;
                faces.push_back(f);
            }
        }
        return 0;
    }

private:
    Script script_;
    int failAt_;
};

DetectorFactory Scripted(Script script, int failAt = -1) {
    // The lambda captures copies of the script and failAt, so it outlives this call and can make
    // more than one detector.
    return [=](const std::string& dir) {
        EXPECT_EQ(std::filesystem::path(dir).filename(), "OnnxModels");
        return std::make_unique<ScriptedDetector>(script, failAt);
    };
}

// A white photograph of 60 x 40 pixels at 150 dpi (the working scale 1) with the marker top-left.
Image Photo(int depth = 24, int dpi = 150) {
    const int w = 60, h = 40;
    Image im;
    if (depth == 24) {
        cv::Mat m(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
        m(cv::Rect(0, 0, kMarker, kMarker)).setTo(cv::Scalar(0, 0, 0));
        return Image::FromMat(m, false, dpi);
    }
    if (depth == 1) {
        // 60 pixels need 8 bytes, so a 16-byte row leaves padding and shows that the row length is
        // taken from the record. One 0xFF byte at the start of a row draws the marker's 8 pixels.
        const int row = 16;
        im.pixels.assign(size_t(row) * h, 0);
        for (int y = 0; y < kMarker; ++y)
            im.pixels[size_t(y) * row] = 0xFF; // a set bit is black
        im.record = Image::Record(im.pixels.data(), 1, 0, w, h, row, dpi);
        return im;
    }
    const int bytes = depth == 8 ? 1 : depth / 8;
    im.pixels.assign(size_t(w) * bytes * h, 255);
    for (int y = 0; y < kMarker; ++y)
        std::fill_n(&im.pixels[size_t(y) * w * bytes], kMarker * bytes, 0);
    // The record points into im.pixels. Moving the vector keeps that buffer, but a copied Image
    // would have a record still pointing at the source's pixels.
    im.record = Image::Record(im.pixels.data(), depth, 0, w, h, w * bytes, dpi);
    return im;
}

struct Outcome {
    int32_t status;
    int32_t code;
    std::vector<BoundingBox> faces;
    ResultBoundingBox best;
};

// The code starts at -7, which no case expects, so a -1 in the outcome proves that the call wrote
// it. `earlier` stands for faces the caller already holds.
Outcome Detect(const DetectorFactory& make, Image im, std::vector<BoundingBox> earlier = {}) {
    Outcome o{0, -7, std::move(earlier), {}};
    ORIENTATION_WITH_FACE_DETECTION result{-7};
    o.status = DetectOrientationWith(make, &im.record, &result, false, o.faces, &o.best, false);
    o.code = result.orientation;
    return o;
}

} // namespace

// Turn index t (0, 90, 180, 270 degrees) gives code (4 - t) % 4, so 90 gives 3 and 270 gives 1. A
// turn counts by its highest score, yet the best face is its first: {0.5, 0.995} wins but reports
// 0.5. The faces of the leading turn are added even when its score is too low to decide. As a
// float, 0.98f lies slightly above the double 0.98, so comparing in double precision would break
// the 0.98 case.
TEST(PhotoUpright, TheMostConvincingTurnNamesTheCode) {
    struct Case {
        const char* what;
        Script script;
        int32_t code;
        size_t appended;
        float bestScore;
    } cases[] = {
        {"no faces", {}, -1, 0, 0.0f},
        {"upright as scanned", {{{0.99f}, {}, {}, {}}}, 0, 1, 0.99f},
        {"upright a quarter turn clockwise", {{{}, {0.99f}, {}, {}}}, 3, 1, 0.99f},
        {"upright a half turn", {{{}, {}, {0.5f, 0.995f}, {}}}, 2, 2, 0.5f},
        {"upright a quarter turn counter-clockwise", {{{}, {}, {}, {0.999f}}}, 1, 1, 0.999f},
        {"a best score of exactly 0.98 decides nothing", {{{0.98f}, {}, {}, {}}}, -1, 1, 0.98f},
        {"equal scores at 90 and 270 name the earlier turn", {{{}, {0.99f}, {}, {0.99f}}}, 3, 1, 0.99f},
        {"the higher score wins", {{{0.97f}, {}, {0.99f}, {}}}, 2, 1, 0.99f},
    };
    for (const Case& c : cases) {
        BoundingBox earlier{};
        earlier.score = 0.1f;
        const Outcome o = Detect(Scripted(c.script), Photo(), {earlier});
        EXPECT_EQ(o.status, kPhotoOk) << c.what;
        EXPECT_EQ(o.code, c.code) << c.what;
        ASSERT_EQ(o.faces.size(), 1 + c.appended) << c.what; // appended, never cleared
        EXPECT_EQ(o.faces[0].score, 0.1f) << c.what;
        // The best face is the first face of the winning turn, as the detector gave it.
        EXPECT_EQ(o.best.score, c.bestScore) << c.what;
    }
}

TEST(PhotoUpright, FacesKeepTheFrameOfTheirTurnAndTheBestFaceTheInputsSize) {
    // At 300 dpi the working scale is 1/2: the 120 x 80 photograph is searched at 60 x 40.
    cv::Mat m(80, 120, CV_8UC3, cv::Scalar(255, 255, 255));
    // Drawn at twice the marker size so that halving brings it to the 8 pixels the detector
    // expects.
    m(cv::Rect(0, 0, 2 * kMarker, 2 * kMarker)).setTo(cv::Scalar(0, 0, 0));
    const Outcome o = Detect(Scripted({{{}, {0.99f}, {}, {}}}), Image::FromMat(m, true, 300));
    ASSERT_EQ(o.status, kPhotoOk);
    EXPECT_EQ(o.code, 3);
    ASSERT_EQ(o.faces.size(), 1u);
    // The quarter-turned working image is 40 wide: the marker is at its top-right.
    EXPECT_EQ(o.faces[0].x1, 40.0f - kMarker);
    EXPECT_EQ(o.faces[0].y1, 0.0f);
    // The best face is scaled back by 2 but stays in the turned frame: x1 = 2 * 32 = 64 and x2 = 2
    // * 40 = 80, the full width of the turned 80 x 120 photograph. The listed faces keep working
    // pixels.
    EXPECT_EQ(o.best.x1, 2 * (40.0f - kMarker));
    EXPECT_EQ(o.best.x2, 80.0f);
    EXPECT_EQ(o.best.landmarkX[0], 2 * (40.0f - kMarker + 2));
}

TEST(PhotoUpright, ImageDepthsAndResolution) {
    const Script upright{{{0.99f}, {}, {}, {}}};
    for (int depth : {1, 8, 24}) {
        const Outcome o = Detect(Scripted(upright), Photo(depth));
        EXPECT_EQ(o.status, kPhotoOk) << depth;
        EXPECT_EQ(o.code, 0) << depth << " bits are searched as colour";
    }
    for (int depth : {16, 32}) {
        const Outcome o = Detect(Scripted(upright), Photo(depth));
        EXPECT_EQ(o.status, kPhotoBadImage) << depth;
        EXPECT_EQ(o.code, -1) << depth;
        EXPECT_TRUE(o.faces.empty());
    }
    const Outcome noResolution = Detect(Scripted(upright), Photo(24, 0));
    EXPECT_EQ(noResolution.status, kPhotoBadImage);
    EXPECT_EQ(noResolution.code, -1);
}

TEST(PhotoUpright, AFailingSearchFailsTheCallAndLeavesTheCallersRecords) {
    BoundingBox earlier{};
    earlier.score = 0.3f;
    // The upright turn would score 0.99, but the search fails at 180 degrees. That result is
    // discarded: the list holds just the earlier face and the best face stays zero.
    const Outcome o = Detect(Scripted({{{0.99f}, {}, {0.99f}, {}}}, 2), Photo(), {earlier});
    EXPECT_EQ(o.status, kPhotoFailed);
    EXPECT_EQ(o.code, -1);
    ASSERT_EQ(o.faces.size(), 1u);
    EXPECT_EQ(o.best.score, 0.0f);

    const Outcome noCascades = Detect(MakeCascadeDetector, Photo()); // "OnnxModels" holds no cascades
    EXPECT_EQ(noCascades.status, kPhotoFailed);
    EXPECT_EQ(noCascades.code, -1);
    // Called directly, the factory throws; a failure within DetectOrientationWith comes back as a
    // status instead.
    EXPECT_THROW(MakeCascadeDetector("/nonexistent"), std::runtime_error);
}

TEST(PhotoUpright, ScoresArePrintedPerTurnWhenAsked) {
    Image im = Photo();
    ORIENTATION_WITH_FACE_DETECTION result{};
    std::vector<BoundingBox> faces;
    testing::internal::CaptureStdout();
    // EvalScore is the highest score of the turn, 0.5, and not the sum 0.75. The null argument
    // shows that the best face is optional.
    EXPECT_EQ(DetectOrientationWith(Scripted({{{}, {0.5f, 0.25f}, {}, {}}}), &im.record, &result, false,
                                    faces, nullptr, true),
              kPhotoOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Rotate 0\nEvalScore:0\n\n"
                                                      "Rotate 90\n0.5\n0.25\nEvalScore:0.5\n\n"
                                                      "Rotate 180\nEvalScore:0\n\n"
                                                      "Rotate 270\nEvalScore:0\n\n");
    EXPECT_EQ(result.orientation, -1);
}

TEST(PhotoUpright, WorkingScaleAndTurnChoice) {
    // The scale brings 300 dpi to 100 for a large photograph when the flag is set, and to 150
    // otherwise.
    EXPECT_FLOAT_EQ(WorkingScale(1500, 2100, 300, true), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(WorkingScale(1400, 2100, 300, true), 0.5f);
    EXPECT_FLOAT_EQ(WorkingScale(1500, 2100, 300, false), 0.5f);
    EXPECT_FLOAT_EQ(WorkingScale(4000, 6000, 300, false), 0.5f); // without the flag size never matters
    const float none[4] = {0, 0, 0, 0}, late[4] = {0, 0, 0, 0.2f}, negative[4] = {-1, -2, 0, 0};
    // A turn needs a score above zero to win; the 0.98 bound is not applied here, since 0.2 still
    // names turn 3.
    EXPECT_EQ(WinningTurn(none), -1);
    EXPECT_EQ(WinningTurn(late), 3);
    EXPECT_EQ(WinningTurn(negative), -1);
    EXPECT_EQ(ScoreCalculator::CalculateScore({}), 0.0f);
    char path[1024];
    ASSERT_EQ(getModulePath(path), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
}
