#include "Correction.h"
#include "PhotoTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using namespace photo;
using phototest::Image;

namespace {

const cv::Scalar kSkin(150, 170, 210);
const cv::Scalar kPupil(40, 20, 200);

// A face of 200 x 200 working pixels whose eye regions are 50 x 22 around the two landmarks.
BoundingBox Face(float score, cv::Point left = {150, 160}, cv::Point right = {250, 160}) {
    BoundingBox f{};
    f.x1 = 100;
    f.y1 = 100;
    f.x2 = 300;
    f.y2 = 300;
    f.score = score;
    f.landmarkX[0] = float(left.x);
    f.landmarkY[0] = float(left.y);
    f.landmarkX[1] = float(right.x);
    f.landmarkY[1] = float(right.y);
    return f;
}

// Skin with red pupils of radius 5 drawn at the given points (photograph pixels).
cv::Mat Photo(std::initializer_list<cv::Point> pupils, int w = 400, int h = 400) {
    cv::Mat m(h, w, CV_8UC3, kSkin);
    for (const cv::Point& p : pupils)
        cv::circle(m, p, 5, kPupil, cv::FILLED);
    return m;
}

int Red(const cv::Mat& m, cv::Point p) {
    return m.at<cv::Vec3b>(p)[2];
}

} // namespace

TEST(RedEye, APupilDiscIsDarkenedWithCodeZero) {
    Image im = Image::FromMat(Photo({{150, 160}, {250, 160}}), false);
    std::vector<BoundingBox> faces{Face(0.99f)};
    std::string log;
    CPhotoCorrection corrector;
    EXPECT_EQ(corrector.CorrectPhoto(&im.record, false, false, true, 0, false, &log, &faces), 0);
    EXPECT_TRUE(log.empty()) << log;
    const cv::Mat after = im.ToMat();
    for (const auto& [record, centre] : {std::pair{faces[0].leftEyeReject, cv::Point(150, 160)},
                                         {faces[0].rightEyeReject, cv::Point(250, 160)}}) {
        EXPECT_EQ(record[0], 0);
        EXPECT_LT(record[2], centre.x); // left end
        EXPECT_GT(record[1], centre.x); // right end
        EXPECT_LT(record[4], centre.y); // top
        EXPECT_GT(record[3], centre.y); // bottom
        const cv::Vec3b p = after.at<cv::Vec3b>(centre);
        EXPECT_LT(p[2], 120) << "red " << int(p[2]);
        EXPECT_LT(p[2] - std::min(p[0], p[1]), 40) << "the pupil keeps little colour";
    }
    // Skin away from the eyes is left as it was.
    EXPECT_EQ(after.at<cv::Vec3b>(350, 50), cv::Vec3b(150, 170, 210));
}

TEST(RedEye, AMaskTouchingTheRegionTopGetsSixAndStaysRed) {
    // The region runs from landmark y - 11; a pupil 4 rows below the landmark's row - 11 + 7 reaches the
    // top once grown.
    Image im = Image::FromMat(Photo({{150, 156}}), false);
    std::vector<BoundingBox> faces{Face(0.99f)};
    std::string log;
    const cv::Mat before = im.ToMat();
    cv::Mat photo = before.clone();
    EXPECT_EQ(RedEyeCorrection(&photo, &faces, 0, false, &im.record, &log), 0);
    EXPECT_EQ(faces[0].leftEyeReject[0], 6);
    EXPECT_EQ(faces[0].leftEyeReject[4], 160 - 11); // the top of the region
    EXPECT_GT(Red(photo, {150, 156}), 190);
    for (int v : faces[0].rightEyeReject)
        EXPECT_EQ(v, 0); // no strongly red pixels there
}

TEST(RedEye, FacesFromTheFirstBelowPointNineAreLeftAlone) {
    struct Case {
        const char* what;
        std::vector<float> scores;
    } cases[] = {{"one face of 0.85", {0.85f}},
                 {"0.9 in single precision is below 0.9", {0.9f}},
                 {"a later face scoring higher", {0.8f, 0.99f}},
                 {"no faces", {}}};
    for (const Case& c : cases) {
        const cv::Mat before = Photo({{150, 160}, {250, 160}});
        cv::Mat photo = before.clone();
        std::vector<BoundingBox> faces;
        for (float s : c.scores)
            faces.push_back(Face(s));
        Image im = Image::FromMat(before, true);
        std::string log;
        EXPECT_EQ(RedEyeCorrection(&photo, &faces, 0, false, &im.record, &log), 0) << c.what;
        EXPECT_EQ(cv::norm(photo, before, cv::NORM_INF), 0) << c.what;
        EXPECT_TRUE(log.empty()) << c.what;
        for (const BoundingBox& f : faces)
            EXPECT_EQ(f.leftEyeReject[0], 0) << c.what;
    }
    cv::Mat photo = Photo({});
    Image im = Image::FromMat(photo, true);
    EXPECT_EQ(RedEyeCorrection(&photo, nullptr, 0, false, &im.record, nullptr), 0);
}

TEST(RedEye, RegionsFollowTheFacesTurnAndScale) {
    const int cols = 400, rows = 300;
    const BoundingBox f = Face(0.99f, {100, 60});
    struct Case {
        int32_t orientation;
        cv::Rect expected;
    } cases[] = {
        {0, {100 - 25, 60 - 11, 50, 22}},
        {-1, {100 - 25, 60 - 11, 50, 22}},
        {1, {60 - 11, (rows - 1 - 100) - 25, 22, 50}},
        {2, {(cols - 1 - 100) - 25, (rows - 1 - 60) - 11, 50, 22}},
        {3, {(cols - 1 - 60) - 11, 100 - 25, 22, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EyeRegion(f, 0, 1.0f, c.orientation, cols, rows), c.expected) << c.orientation;
    // Scale 2 doubles the sizes and the landmark before rounding.
    EXPECT_EQ(EyeRegion(f, 0, 2.0f, 0, cols, rows), cv::Rect(200 - 50, 120 - 22, 100, 44));

    // The large-photo test of the orientation detector: 1500 x 2100 at 300 dpi is large, 1400 wide is not.
    EXPECT_TRUE(IsLargePhoto(1500, 2100, 300));
    EXPECT_TRUE(IsLargePhoto(2100, 1500, 300));
    EXPECT_FALSE(IsLargePhoto(1400, 2100, 300));
    EXPECT_FALSE(IsLargePhoto(1500, 2039, 300));
}

TEST(RedEye, LargePhotoFacesAreScaledByHalfAgainAndRegionsAtTheEdgeAreBroughtInside) {
    // 300 dpi, 1500 x 2100: the faces were found at 100 dpi, so each coordinate counts three times.
    cv::Mat big(2100, 1500, CV_8UC3, kSkin);
    cv::circle(big, {450, 480}, 8, kPupil, cv::FILLED);
    Image im = Image::FromMat(big, true, 300);
    BoundingBox f{};
    f.x1 = 100;
    f.y1 = 100;
    f.x2 = 200;
    f.y2 = 200;
    f.score = 0.99f;
    f.landmarkX[0] = 150;
    f.landmarkY[0] = 160;
    f.landmarkX[1] = 499.9f; // past the right edge once scaled
    f.landmarkY[1] = 160;
    std::vector<BoundingBox> faces{f};
    std::string log;
    EXPECT_EQ(RedEyeCorrection(&big, &faces, 0, true, &im.record, &log), 0) << log;
    EXPECT_EQ(faces[0].leftEyeReject[0], 0);
    EXPECT_LT(Red(big, {450, 480}), 120);
    EXPECT_EQ(faces[0].rightEyeReject[0], 0); // nothing red there, and no failure at the edge
    EXPECT_TRUE(log.empty());
}
