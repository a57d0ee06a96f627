/*
 * Does the box arithmetic and pixel preparation of a three-stage face search: pyramid scales,
 * turning network outputs into boxes, thinning overlaps, adjusting and squaring boxes, and cutting
 * crops into input tensors. The functions share no state; boxes pass from vector to vector, and
 * output vectors are cleared on entry, so an output must not also be the input. What ties a box to
 * its row of network values is its index, which Filter sets and BBReg and ReRec read, so the
 * sorting and thinning in between cannot mix rows up.
 */
#include "Mtcnn.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace photo {

namespace {
// Together these map a byte to roughly -1 to 1: 0 gives -127.5 / 128 = -0.996 and 255 gives 0.996.
constexpr float kMean = 127.5f;
constexpr float kScale = 0.0078125f;
} // namespace

// The smallest wanted face is scaled to 12 pixels, and each further scale shrinks by factor until
// the short side falls under 12. With a short side of 100, minFaceSize 20 and factor 0.5, d runs
// 60, 30, 15, 7 and the scales are 0.6, 0.3, 0.15. The factor must be below 1 for the loop to end.
std::vector<float> MtcnnBoxes::PyramidScales(int rows, int cols, float minFaceSize, float factor) {
    std::vector<float> scales;
    const float m = 12.0f / minFaceSize;
    float d = std::trunc(float(std::min(rows, cols)) * m);
    float k = 1.0f;
    while (d >= 12.0f) {
        scales.push_back(m * k);
        k *= factor;
        d = std::trunc(d * factor);
    }
    return scales;
}

void MtcnnBoxes::ConvertColorOrder(cv::Mat& image, int32_t colorOrder) {
    if (colorOrder != 3 && colorOrder != 4) return;
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x)
            std::swap(row[x][0], row[x][2]);
    }
}

void MtcnnBoxes::Scale_image(cv::Mat& out, const cv::Mat& in, float factor) {
    Scale_image(out, in, factor, factor);
}

void MtcnnBoxes::Scale_image(cv::Mat& out, const cv::Mat& in, float fx, float fy) {
    cv::resize(in, out, cv::Size(), fx, fy, cv::INTER_AREA);
}

void MtcnnBoxes::GenerateBoundingBox(const std::vector<float>& regression,
                                     const std::vector<int64_t>& regressionShape,
                                     const std::vector<float>& probability,
                                     const std::vector<int64_t>& probabilityShape, float scale,
                                     float threshold, std::vector<BoundingBox>& out) {
    out.clear();
    if (regressionShape.size() < 4 || probabilityShape.size() < 4) return;
    const int64_t d1 = regressionShape[1], d2 = regressionShape[2];
    // Shapes that do not match their values give no boxes rather than reads past them.
    if (d1 != probabilityShape[1] || d2 != probabilityShape[2] || int64_t(regression.size()) < d1 * d2 * 4 ||
        int64_t(probability.size()) < d1 * d2 * 2)
        return;
    for (int64_t y = 0; y < d2; ++y)
        for (int64_t x = 0; x < d1; ++x) {
            const float p = probability[size_t(((y * d1) + x) * 2 + 1)];
            if (p < threshold) continue;
            BoundingBox b{};
            // Cells step by 2 pixels in the scaled image, and dividing by scale leads back to the
            // photograph: x = 5 at scale 0.5 gives x1 = 11 / 0.5 = 22 and x2 = 22 / 0.5 = 44.
            b.x1 = std::floor(float(2 * x + 1) / scale);
            b.y1 = std::floor(float(2 * y + 1) / scale);
            b.x2 = std::floor(float(2 * x + 12) / scale);
            b.y2 = std::floor(float(2 * y + 12) / scale);
            for (int c = 0; c < 4; ++c)
                b.regression[c] = regression[size_t(((y * d1) + x) * 4 + c)];
            b.score = p;
            b.index = int32_t(out.size());
            out.push_back(b);
        }
}

// Keeps the best-scoring box, drops those that overlap it by more than threshold, and repeats with
// what is left. The input vector itself ends up sorted by falling score.
void MtcnnBoxes::NMS(std::vector<BoundingBox>& boxes, float threshold, NMS_METHODS method,
                     std::vector<BoundingBox>& out) {
    out.clear();
    if (boxes.empty()) return;
    std::sort(boxes.begin(), boxes.end(),
              [](const BoundingBox& a, const BoundingBox& b) { return a.score > b.score; });
    auto area = [](const BoundingBox& b) { return (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1); };
    std::vector<size_t> left(boxes.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = i;
    while (!left.empty()) {
        const BoundingBox& k = boxes[left.front()];
        out.push_back(k);
        std::vector<size_t> next;
        for (size_t i = 1; i < left.size(); ++i) {
            const BoundingBox& q = boxes[left[i]];
            // Both ends count as inside, hence the + 1. For x 0 to 9 against x 5 to 14, both with
            // y 0 to 9, inter is 5 * 10 = 50, so the overlap is 50 / 150 = 0.33 by union but 50 /
            // 100 = 0.5 by NMS_MIN.
            const float iw = std::max(0.0f, std::min(k.x2, q.x2) - std::max(k.x1, q.x1) + 1);
            const float ih = std::max(0.0f, std::min(k.y2, q.y2) - std::max(k.y1, q.y1) + 1);
            const float inter = iw * ih;
            const float overlap =
                method == NMS_MIN ? inter / std::min(area(k), area(q)) : inter / (area(k) + area(q) - inter);
            if (overlap <= threshold) next.push_back(left[i]);
        }
        left.swap(next);
    }
}

void MtcnnBoxes::BBReg(const std::vector<BoundingBox>& boxes, const std::vector<float>& regression,
                       const std::vector<float>& landmarks, std::vector<BoundingBox>& out) {
    out.clear();
    for (const BoundingBox& b : boxes) {
        const size_t i = size_t(b.index);
        // The sign needs its own test: for index -1, i + 1 wraps round to 0 and the size test
        // alone would pass.
        if (b.index < 0 || regression.size() < 4 * (i + 1)) continue;
        const float w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
        BoundingBox r = b;
        if (!landmarks.empty() && landmarks.size() >= 10 * (i + 1))
            for (int k = 0; k < 5; ++k) {
                // A row holds five x values and then five y values, as fractions of the box's
                // width and height.
                r.landmarkX[k] = landmarks[10 * i + k] * w + b.x1 - 1;
                r.landmarkY[k] = landmarks[10 * i + 5 + k] * h + b.y1 - 1;
            }
        for (int c = 0; c < 4; ++c)
            r.regression[c] = regression[4 * i + c];
        r.x1 = b.x1 + regression[4 * i] * w;
        r.y1 = b.y1 + regression[4 * i + 1] * h;
        r.x2 = b.x2 + regression[4 * i + 2] * w;
        r.y2 = b.y2 + regression[4 * i + 3] * h;
        out.push_back(r);
    }
}

void MtcnnBoxes::ReRec(const std::vector<BoundingBox>& boxes, const std::vector<float>& probability,
                       std::vector<BoundingBox>& out) {
    out.clear();
    for (const BoundingBox& b : boxes) {
        const size_t i = size_t(b.index);
        if (b.index < 0 || probability.size() < 2 * (i + 1)) continue;
        // The box grows along its shorter side about its centre: x 10 to 30 with y 10 to 50
        // becomes x 0 to 40 with y 10 to 50.
        const float w = b.x2 - b.x1, h = b.y2 - b.y1, side = std::max(w, h);
        BoundingBox r = b;
        r.x1 = b.x1 + (w - side) * 0.5f;
        r.y1 = b.y1 + (h - side) * 0.5f;
        r.x2 = r.x1 + side;
        r.y2 = r.y1 + side;
        r.score = probability[2 * i + 1];
        out.push_back(r);
    }
}

void MtcnnBoxes::SquareCandidates(std::vector<BoundingBox>& boxes) {
    for (BoundingBox& b : boxes) {
        // The offsets stored by GenerateBoundingBox are applied before squaring. A square can
        // start below 0; ClampAndCrop cuts that off later.
        const float w = b.x2 - b.x1, h = b.y2 - b.y1;
        const float rx1 = b.x1 + b.regression[0] * w, ry1 = b.y1 + b.regression[1] * h;
        const float rx2 = b.x2 + b.regression[2] * w, ry2 = b.y2 + b.regression[3] * h;
        const float rw = rx2 - rx1, rh = ry2 - ry1, side = std::max(rw, rh);
        const float sx1 = rx1 + (rw - side) * 0.5f, sy1 = ry1 + (rh - side) * 0.5f;
        b.x1 = std::floor(sx1);
        b.y1 = std::floor(sy1);
        b.x2 = std::floor(sx1 + side);
        b.y2 = std::floor(sy1 + side);
        std::fill(std::begin(b.leftEyeReject), std::end(b.leftEyeReject), 0);
        std::fill(std::begin(b.rightEyeReject), std::end(b.rightEyeReject), 0);
    }
}

void MtcnnBoxes::Filter(const std::vector<BoundingBox>& candidates, const std::vector<float>& probability,
                        float threshold, std::vector<BoundingBox>& out) {
    out.clear();
    for (size_t j = 0; j < candidates.size() && 2 * j + 1 < probability.size(); ++j) {
        const float p = probability[2 * j + 1];
        // The negated comparison also drops a NaN probability.
        if (!(p > threshold)) continue;
        BoundingBox b = candidates[j];
        b.score = p;
        b.index = int32_t(j);
        out.push_back(b);
    }
}

// Clips the caller's box itself, so later steps apply the network's offsets to the same area the
// crop was cut from.
cv::Mat MtcnnBoxes::ClampAndCrop(BoundingBox& box, const cv::Mat& image, int size) {
    box.x1 = std::max(box.x1, 0.0f);
    box.y1 = std::max(box.y1, 0.0f);
    box.x2 = std::min(box.x2, float(image.cols - 1));
    box.y2 = std::min(box.y2, float(image.rows - 1));
    // A box wholly outside the image keeps no area; the image library refuses the cut.
    const cv::Rect cut(int(box.x1), int(box.y1), int(box.x2 - box.x1), int(box.y2 - box.y1));
    const cv::Mat region = image(cut);
    cv::Mat crop;
    Scale_image(crop, region, float(size) / float(cut.width), float(size) / float(cut.height));
    // Resizing by factors rounds the resulting size and may miss the wanted one, while the tensor
    // has room for exactly size x size pixels.
    if (crop.cols != size || crop.rows != size)
        cv::resize(region, crop, cv::Size(size, size), 0, 0, cv::INTER_AREA);
    return crop;
}

void MtcnnBoxes::WriteTensor(const cv::Mat& crop, float* out) {
    const int channels = crop.channels();
    // Columns form the outer loop because the executor's input shapes put width before height.
    for (int x = 0; x < crop.cols; ++x)
        for (int y = 0; y < crop.rows; ++y) {
            const uint8_t* p = crop.ptr<uint8_t>(y) + x * channels;
            for (int c = 0; c < channels; ++c)
                *out++ = (float(p[c]) - kMean) * kScale;
        }
}

} // namespace photo
