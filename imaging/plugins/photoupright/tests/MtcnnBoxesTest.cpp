/*
 * Checks the box arithmetic around the face networks with small hand-made inputs, so no network is
 * loaded. Each test calls static MtcnnBoxes functions directly and compares their output with
 * numbers that can be followed on paper. The cases sit on the edges of the rules: values equal to
 * a threshold, boxes past the image, identical boxes.
 */
#include "Mtcnn.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace photo;

namespace {

// Fields not given, such as landmarks and regression, start at zero.
BoundingBox Box(float x1, float y1, float x2, float y2, float score, int index = 0) {
    BoundingBox b{};
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    b.score = score;
    b.index = index;
    return b;
}

} // namespace

// The first scale is 12 / 20 = 0.6 and each next one is 0.709 times the last, as long as the
// scaled shorter side is at least 12. A side of 19 gives 11.4 and no scale, 20 gives 12 and one.
// For 600 the tenth gives about 16.3 and an eleventh would give 11.6.
TEST(MtcnnBoxes, PyramidScalesFollowTheShorterSide) {
    EXPECT_TRUE(MtcnnBoxes::PyramidScales(19, 400, 20, 0.709f).empty());
    const std::vector<float> one = MtcnnBoxes::PyramidScales(400, 20, 20, 0.709f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0], 0.6f);
    const std::vector<float> ten = MtcnnBoxes::PyramidScales(600, 800, 20, 0.709f);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_FLOAT_EQ(ten.front(), 0.6f);
    EXPECT_NEAR(ten.back(), 0.0272, 1e-4);
}

TEST(MtcnnBoxes, ThresholdsKeepEqualProposalsAndDropEqualRefinements) {
    // Two cells along x, one along y: the first at the threshold, the second below it.
    const std::vector<int64_t> regShape{1, 2, 1, 4}, probShape{1, 2, 1, 2};
    const std::vector<float> reg{0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 0};
    // Pairs per cell with the face probability second: 0.6 equals the threshold and is kept, 0.5
    // is dropped.
    const std::vector<float> prob{0.4f, 0.6f, 0.5f, 0.5f};
    std::vector<BoundingBox> out{Box(0, 0, 1, 1, 1)};
    MtcnnBoxes::GenerateBoundingBox(reg, regShape, prob, probShape, 0.5f, 0.6f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x1, 2.0f); // floor((2x + 1) / scale)
    EXPECT_EQ(out[0].x2, 24.0f);
    EXPECT_EQ(out[0].regression[3], 0.4f);
    EXPECT_EQ(out[0].score, 0.6f);
    EXPECT_EQ(out[0].index, 0);

    const std::vector<BoundingBox> candidates{Box(0, 0, 10, 10, 0), Box(5, 5, 20, 20, 0)};
    std::vector<BoundingBox> kept;
    // Here 0.7 equals the threshold and is dropped. The kept box carries its position in the
    // candidate list as index.
    MtcnnBoxes::Filter(candidates, {0.3f, 0.7f, 0.2f, 0.8f}, 0.7f, kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].index, 1);
    EXPECT_EQ(kept[0].score, 0.8f);
}

TEST(MtcnnBoxes, SuppressionKeepsOverlapsAtTheThresholdAndOneOfIdenticalBoxes) {
    struct Case {
        const char* what;
        std::vector<BoundingBox> boxes;
        float threshold;
        NMS_METHODS method;
        size_t kept;
    } cases[] = {
        {"half of the smaller area", {Box(0, 0, 9, 9, 0.9f), Box(0, 5, 9, 14, 0.8f)}, 0.5f, NMS_MIN, 2},
        {"a third of the union", {Box(0, 0, 9, 9, 0.9f), Box(0, 5, 9, 14, 0.8f)}, 1.0f / 3.0f, NMS_UNION, 2},
        {"just above the threshold", {Box(0, 0, 9, 9, 0.9f), Box(0, 5, 9, 14, 0.8f)}, 0.49f, NMS_MIN, 1},
        {"identical boxes",
         {Box(3, 3, 30, 30, 0.7f), Box(3, 3, 30, 30, 0.7f), Box(3, 3, 30, 30, 0.7f)},
         0.7f,
         NMS_UNION,
         1},
        {"apart", {Box(0, 0, 9, 9, 0.5f), Box(50, 50, 60, 60, 0.9f)}, 0.0f, NMS_UNION, 2},
    };
    for (Case& c : cases) {
        std::vector<BoundingBox> out;
        MtcnnBoxes::NMS(c.boxes, c.threshold, c.method, out);
        EXPECT_EQ(out.size(), c.kept) << c.what;
        for (size_t i = 1; i < out.size(); ++i)
            EXPECT_GE(out[i - 1].score, out[i].score) << c.what;
    }
}

TEST(MtcnnBoxes, RegressionSquaringAndLandmarks) {
    // Index 1 selects the second group of four in `reg`. The width is 29 - 10 + 1 = 20, so x2
    // moves by -0.1 * 20 to 27.
    std::vector<BoundingBox> boxes{Box(10, 20, 29, 59, 0.9f, 1)};
    const std::vector<float> reg{0, 0, 0, 0, 0.1f, 0.0f, -0.1f, 0.0f};
    std::vector<float> landmarks(20, 0.5f);
    std::vector<BoundingBox> out;
    MtcnnBoxes::BBReg(boxes, reg, landmarks, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].x1, 12.0f); // 10 + 0.1 * 20
    EXPECT_FLOAT_EQ(out[0].x2, 27.0f);
    EXPECT_FLOAT_EQ(out[0].landmarkX[0], 0.5f * 20 + 10 - 1);
    EXPECT_FLOAT_EQ(out[0].landmarkY[4], 0.5f * 40 + 20 - 1);

    std::vector<BoundingBox> square;
    // The box is 20 wide and 40 high; the longer side is kept and the square is centred on x = 20,
    // giving 0 to 40.
    MtcnnBoxes::ReRec({Box(10, 20, 30, 60, 0.1f, 1)}, {0, 0, 0.2f, 0.95f}, square);
    ASSERT_EQ(square.size(), 1u);
    EXPECT_FLOAT_EQ(square[0].x1, 0.0f);
    EXPECT_FLOAT_EQ(square[0].x2, 40.0f);
    EXPECT_FLOAT_EQ(square[0].y2 - square[0].y1, 40.0f);
    EXPECT_EQ(square[0].score, 0.95f);

    // Centre 5 with half a side of 10 gives -5 to 15; squaring may leave the image, and clamping
    // comes later.
    std::vector<BoundingBox> candidates{Box(0, 0, 10, 20, 0.8f)};
    candidates[0].leftEyeReject[0] = 5;
    MtcnnBoxes::SquareCandidates(candidates);
    EXPECT_EQ(candidates[0].x1, -5.0f);
    EXPECT_EQ(candidates[0].x2, 15.0f);
    EXPECT_EQ(candidates[0].leftEyeReject[0], 0);
}

TEST(MtcnnBoxes, CandidatesAreClampedBeforeCroppingAndColourOrderFourSwaps) {
    cv::Mat image(50, 40, CV_8UC3, cv::Scalar(1, 2, 3));
    BoundingBox past = Box(20, 30, 70, 90, 0.9f);
    // The box itself is changed: the last valid pixel of a 40 x 50 image is (39, 49).
    const cv::Mat crop = MtcnnBoxes::ClampAndCrop(past, image, 24);
    EXPECT_EQ(past.x2, 39.0f);
    EXPECT_EQ(past.y2, 49.0f);
    EXPECT_EQ(crop.size(), cv::Size(24, 24));
    // Starts right of the image, so clamping leaves nothing to crop.
    BoundingBox outside = Box(60, 10, 80, 30, 0.9f);
    EXPECT_THROW(MtcnnBoxes::ClampAndCrop(outside, image, 24), cv::Exception);

    MtcnnBoxes::ConvertColorOrder(image, 4);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(3, 2, 1));
    MtcnnBoxes::ConvertColorOrder(image, 1);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(3, 2, 1));

    // The tensor runs along x first: row 0 of the tensor is column 0 of the crop.
    cv::Mat small(2, 3, CV_8UC3, cv::Scalar(127.5, 127.5, 127.5));
    // Column 0, row 1 of a crop 2 rows high lands at (0 * 2 + 1) * 3 = 3. Values are scaled as (v
    // - 127.5) / 128, so 255 gives about 0.996 and 0 about -0.996.
    small.at<cv::Vec3b>(1, 0) = cv::Vec3b(255, 0, 128);
    std::vector<float> tensor(18);
    MtcnnBoxes::WriteTensor(small, tensor.data());
    EXPECT_FLOAT_EQ(tensor[3], (255 - 127.5f) * 0.0078125f);
    EXPECT_FLOAT_EQ(tensor[4], -127.5f * 0.0078125f);
}
