// The three-stage face network cascade run through OpenCV's network module.
#include "Mtcnn.h"

#include <algorithm>
#include <stdexcept>

namespace photo {

namespace {

// The values of an output as floats, with its shape; a shape of other than `dims` dimensions, or
// whose last dimension is not `last`, is a network the executor cannot read.
std::vector<float> Values(const cv::Mat& out, size_t dims, int last, std::vector<int64_t>& shape,
                          const char* network) {
    // The shape is cleared first, so callers can pass the same vector for several outputs in turn.
    shape.clear();
    for (int i = 0; i < out.dims; ++i)
        shape.push_back(out.size[i]);
    // The dimension count is compared before the last dimension is read, so an output without
    // dimensions never reaches back() on an empty vector.
    if (out.type() != CV_32F || shape.size() != dims || shape.back() != last) {
        std::string sizes;
        for (int64_t d : shape)
            sizes += (sizes.empty() ? "" : " x ") + std::to_string(d);
        throw std::runtime_error(std::string("the face network ") + network + " gives an output of " + sizes +
                                 " values, not of the cascade's shape");
    }
    const float* p = out.ptr<float>();
    return std::vector<float>(p, p + out.total());
}

} // namespace

// Only settings are stored here, with the directory cut to 1023 characters; no model is read until
// a stage runs.
MTCNNExecutor::MTCNNExecutor(const std::string& modelDir, float minFaceSize, float threshold1,
                             float threshold2, float threshold3, float factor)
    : modelDir_(modelDir.substr(0, 1023)), minFaceSize_(minFaceSize), factor_(factor) {
    threshold_[0] = threshold1;
    threshold_[1] = threshold2;
    threshold_[2] = threshold3;
}

MTCNNExecutor::~MTCNNExecutor() = default;

// Reads the model from disk on each call, and each stage calls it once per search. A model that
// cannot be read raises an OpenCV exception, which passes through DetectFace to its caller.
cv::dnn::Net MTCNNExecutor::Open(const char* file) const {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(modelDir_ + "/" + file);
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

// Returns the outputs in a fixed order, regression, landmarks, probability, and the stages pick
// them by position. An output with another last dimension sorts to the end and is turned down by
// the count test or by Values.
std::vector<cv::Mat> MTCNNExecutor::Run(cv::dnn::Net& net, const cv::Mat& input) const {
    net.setInput(input);
    std::vector<cv::Mat> outs;
    net.forward(outs, net.getUnconnectedOutLayersNames());
    // OpenCV lists a network's outputs in the order of its layers, not of the model's outputs; the
    // outputs are told apart by their last dimension instead: regression 4, landmarks 10, probability 2.
    std::stable_sort(outs.begin(), outs.end(), [](const cv::Mat& a, const cv::Mat& b) {
        auto rank = [](const cv::Mat& m) {
            const int last = m.dims > 0 ? m.size[m.dims - 1] : 0;
            return last == 4 ? 0 : last == 10 ? 1 : last == 2 ? 2 : 3;
        };
        return rank(a) < rank(b);
    });
    return outs;
}

// Builds one input with a crop for each candidate, in the candidates' order, so row j of the
// outputs belongs to candidate j, as Filter assumes. The candidates are clipped to the image on
// the way. Callers return early on an empty list.
cv::Mat MTCNNExecutor::Batch(std::vector<BoundingBox>& candidates, const cv::Mat& image, int size) const {
    const int shape[4] = {int(candidates.size()), size, size, 3};
    cv::Mat input(4, shape, CV_32F);
    float* at = input.ptr<float>();
    for (BoundingBox& b : candidates) {
        MtcnnBoxes::WriteTensor(MtcnnBoxes::ClampAndCrop(b, image, size), at);
        at += size * size * 3;
    }
    return input;
}

// Runs the three stages in order, each reading the boxes the one before left in a member. Failures
// leave as exceptions, and faces is assigned only at the end, so it then keeps its former content.
int32_t MTCNNExecutor::DetectFace(cv::Mat image, int32_t colorOrder, std::vector<BoundingBox>& faces) {
    if (image.type() != CV_8UC3) throw std::runtime_error("the face search takes three-channel 8-bit images");
    // The Mat is a by-value header over the caller's pixels, so a swap of channels shows in the
    // caller's image too.
    MtcnnBoxes::ConvertColorOrder(image, colorOrder);
    const std::vector<float> scales =
        MtcnnBoxes::PyramidScales(image.rows, image.cols, minFaceSize_, factor_);
    // RunStage1 appends to stage1_ and does not empty it, so boxes of an earlier search have to go
    // here.
    stage1_.clear();
    stage2_.clear();
    final_.clear();
    RunStage1(image, scales);
    RunStage2(image);
    RunStage3(image);
    faces = final_;
    return 0;
}

void MTCNNExecutor::RunStage1(const cv::Mat& image, const std::vector<float>& scales) {
    // The model is opened before the scales are looked at, so it must exist even for an image too
    // small to give a scale.
    proposal_ = Open("pnet.onnx");
    for (float scale : scales) {
        cv::Mat scaled;
        MtcnnBoxes::Scale_image(scaled, image, scale);
        const int shape[4] = {1, scaled.cols, scaled.rows, 3};
        cv::Mat input(4, shape, CV_32F);
        MtcnnBoxes::WriteTensor(scaled, input.ptr<float>());
        const std::vector<cv::Mat> outs = Run(proposal_, input);
        if (outs.size() != 2) return; // the candidates of the earlier scales stay, unmerged
        std::vector<int64_t> regShape, probShape;
        const std::vector<float> reg = Values(outs[0], 4, 4, regShape, "pnet");
        const std::vector<float> prob = Values(outs[1], 4, 2, probShape, "pnet");
        const int64_t d1 = regShape[1], d2 = regShape[2];
        if (probShape[1] != d1 || probShape[2] != d2)
            throw std::runtime_error("the face network pnet gives outputs of different sizes");
        // The outputs run along x first; the boxes read them y-major.
        std::vector<float> regY(reg.size()), probY(prob.size());
        // Cell (x, y) moves from x * d2 + y to y * d1 + x. With d1 = 3 and d2 = 2, the cell x = 1,
        // y = 0 moves from place 2 to place 1.
        for (int64_t x = 0; x < d1; ++x)
            for (int64_t y = 0; y < d2; ++y) {
                for (int c = 0; c < 4; ++c)
                    regY[size_t((y * d1 + x) * 4 + c)] = reg[size_t((x * d2 + y) * 4 + c)];
                for (int c = 0; c < 2; ++c)
                    probY[size_t((y * d1 + x) * 2 + c)] = prob[size_t((x * d2 + y) * 2 + c)];
            }
        std::vector<BoundingBox> boxes, kept;
        MtcnnBoxes::GenerateBoundingBox(regY, regShape, probY, probShape, scale, threshold_[0], boxes);
        // Overlaps are thinned twice: within a scale at 0.5 here, then across all scales at 0.7,
        // since neighbouring scales can find the same face.
        MtcnnBoxes::NMS(boxes, 0.5f, NMS_UNION, kept);
        stage1_.insert(stage1_.end(), kept.begin(), kept.end());
    }
    if (stage1_.empty()) return;
    std::vector<BoundingBox> kept;
    MtcnnBoxes::NMS(stage1_, 0.7f, NMS_UNION, kept);
    MtcnnBoxes::SquareCandidates(kept);
    stage1_ = kept;
}

void MTCNNExecutor::RunStage2(const cv::Mat& image) {
    refinement_ = Open("rnet.onnx");
    stage2_.clear();
    if (stage1_.empty()) return;
    const cv::Mat input = Batch(stage1_, image, 24);
    const std::vector<cv::Mat> outs = Run(refinement_, input);
    if (outs.size() != 2) return;
    std::vector<int64_t> shape;
    const std::vector<float> reg = Values(outs[0], 2, 4, shape, "rnet");
    const std::vector<float> prob = Values(outs[1], 2, 2, shape, "rnet");
    std::vector<BoundingBox> a, b, c, d;
    // Filter records each survivor's row before NMS reorders them, which lets BBReg and ReRec
    // still find the right offsets and probability. ReRec squares the boxes for the next stage's
    // crops.
    MtcnnBoxes::Filter(stage1_, prob, threshold_[1], a);
    MtcnnBoxes::NMS(a, 0.7f, NMS_UNION, b);
    MtcnnBoxes::BBReg(b, reg, {}, c);
    MtcnnBoxes::ReRec(c, prob, d);
    stage2_.insert(stage2_.end(), d.begin(), d.end());
}

void MTCNNExecutor::RunStage3(const cv::Mat& image) {
    output_ = Open("onet.onnx");
    final_.clear();
    if (stage2_.empty()) return;
    const cv::Mat input = Batch(stage2_, image, 48);
    const std::vector<cv::Mat> outs = Run(output_, input);
    if (outs.size() != 3) return;
    std::vector<int64_t> shape;
    const std::vector<float> reg = Values(outs[0], 2, 4, shape, "onet");
    const std::vector<float> landmarks = Values(outs[1], 2, 10, shape, "onet");
    const std::vector<float> prob = Values(outs[2], 2, 2, shape, "onet");
    std::vector<BoundingBox> a, b, c;
    MtcnnBoxes::Filter(stage2_, prob, threshold_[2], a);
    // Here the boxes are moved before they are thinned, so NMS compares final positions. NMS_MIN
    // also removes a small box lying inside a better-scoring large one, which a union measure
    // would keep. Nothing clips the results, so they may reach past the image.
    MtcnnBoxes::BBReg(a, reg, landmarks, b);
    MtcnnBoxes::NMS(b, 0.7f, NMS_MIN, c);
    final_.insert(final_.end(), c.begin(), c.end());
}

} // namespace photo
