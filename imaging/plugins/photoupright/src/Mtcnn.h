// The box arithmetic of the three-stage face network cascade: the image pyramid, the proposals of
// the first stage, suppression, regression and squaring, and the crops of the later stages.
#pragma once

#include "Upright.h"

#include <qv/photoupright/PhotoUpright.h>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace photo {

// The overlap measure of the suppression: intersection over the smaller area, or over the union.
enum NMS_METHODS : int32_t { NMS_MIN = 0, NMS_UNION = 1 };

struct MtcnnBoxes {
    // The scales of the pyramid for an image of this size: from 12 / minimum face size down by the
    // factor while the shorter side still gives at least 12 pixels.
    static std::vector<float> PyramidScales(int rows, int cols, float minFaceSize, float factor);
    // Exchanges the first and third channels in place for the colour orders 3 and 4.
    static void ConvertColorOrder(cv::Mat& image, int32_t colorOrder);
    // Area-interpolated resizes.
    static void Scale_image(cv::Mat& out, const cv::Mat& in, float factor);
    static void Scale_image(cv::Mat& out, const cv::Mat& in, float fx, float fy);
    // Candidates of the cells whose face probability reaches the threshold (stride 2, cell 12). The
    // values are y-major: cell (x, y), channel c at ((y * D1) + x) * C + c.
    static void GenerateBoundingBox(const std::vector<float>& regression,
                                    const std::vector<int64_t>& regressionShape,
                                    const std::vector<float>& probability,
                                    const std::vector<int64_t>& probabilityShape, float scale,
                                    float threshold, std::vector<BoundingBox>& out);
    // Keeps the boxes in descending score order, dropping each box that overlaps a kept one by more
    // than the threshold; `boxes` is sorted in place.
    static void NMS(std::vector<BoundingBox>& boxes, float threshold, NMS_METHODS method,
                    std::vector<BoundingBox>& out);
    // Applies the regression rows of the boxes' indexes, and places the landmarks when given.
    static void BBReg(const std::vector<BoundingBox>& boxes, const std::vector<float>& regression,
                      const std::vector<float>& landmarks, std::vector<BoundingBox>& out);
    // Squares the boxes around their centres and takes the score of their index.
    static void ReRec(const std::vector<BoundingBox>& boxes, const std::vector<float>& probability,
                      std::vector<BoundingBox>& out);
    // The first stage's candidates regressed and squared, corners floored.
    static void SquareCandidates(std::vector<BoundingBox>& boxes);
    // Candidates of a later stage whose probability is strictly above the threshold, with that score
    // and their row as index.
    static void Filter(const std::vector<BoundingBox>& candidates, const std::vector<float>& probability,
                       float threshold, std::vector<BoundingBox>& out);
    // Clamps the box to the image (writing the clamped corners back) and cuts it out resized to
    // size x size; an error of the image library when nothing of it is left.
    static cv::Mat ClampAndCrop(BoundingBox& box, const cv::Mat& image, int size);
    // The crop's pixels into a tensor row: transposed (the tensor's height runs along x) and
    // normalised as (value - 127.5) * 0.0078125, channels in the matrix's order.
    static void WriteTensor(const cv::Mat& crop, float* out);
};

} // namespace photo

namespace photo {

// Finds faces with the three networks of the model folder ("pnet.onnx", "rnet.onnx", "onet.onnx"),
// run through OpenCV's network module. One executor serves one thread at a time; each search opens
// the networks anew, stage by stage.
class MTCNNExecutor final : public FaceDetector {
public:
    MTCNNExecutor(const std::string& modelDir, float minFaceSize, float threshold1, float threshold2,
                  float threshold3, float factor);
    ~MTCNNExecutor() override;
    // Exchanges the image's first and third channels in place for the colour orders 3 and 4, then
    // replaces `faces` by the faces found, in descending score order.
    int32_t DetectFace(cv::Mat image, int32_t colorOrder, std::vector<BoundingBox>& faces) override;
    void RunStage1(const cv::Mat& image, const std::vector<float>& scales);
    void RunStage2(const cv::Mat& image);
    void RunStage3(const cv::Mat& image);

    const std::vector<BoundingBox>& Candidates1() const { return stage1_; }
    const std::vector<BoundingBox>& Candidates2() const { return stage2_; }

private:
    // Opens a network of the model folder; an error of the image library when it cannot be read.
    cv::dnn::Net Open(const char* file) const;
    // The outputs of one run over the input tensor, in the order the network lists them.
    std::vector<cv::Mat> Run(cv::dnn::Net& net, const cv::Mat& input) const;
    // Cuts, resizes and writes the candidates into one batch tensor of size x size crops.
    cv::Mat Batch(std::vector<BoundingBox>& candidates, const cv::Mat& image, int size) const;

    std::vector<BoundingBox> stage1_, stage2_, final_;
    std::string modelDir_;
    float threshold_[3] = {0.6f, 0.7f, 0.7f};
    float minFaceSize_ = 20.0f;
    float factor_ = 0.709f;
    cv::dnn::Net proposal_, refinement_, output_;
};

} // namespace photo
