// Faces found with OpenCV's Haar cascades, where no face networks are present.
#include "Mtcnn.h"
#include "Upright.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>

namespace photo {

namespace {

constexpr const char* kNetworkFiles[3] = {"pnet.onnx", "rnet.onnx", "onet.onnx"};
// A frontal face holding an eye in each upper quarter is as convincing as the cascades can say; a face
// without them is kept but decides nothing.
constexpr float kFaceWithEyes = 0.99f;
constexpr float kFaceAlone = 0.5f;

class CascadeDetector final : public FaceDetector {
public:
    explicit CascadeDetector(const std::string& folder) {
        const std::string face = folder + "/haarcascade_frontalface_default.xml";
        const std::string eye = folder + "/haarcascade_eye.xml";
        if (!faces_.load(face) || !eyes_.load(eye))
            throw std::runtime_error("the face cascades cannot be read from " + folder);
    }

    int32_t DetectFace(cv::Mat image, int32_t colorOrder, std::vector<BoundingBox>& out) override {
        out.clear();
        if (colorOrder == kColorOrderBgr3 || colorOrder == kColorOrderBgr4)
            cv::cvtColor(image, image, cv::COLOR_BGR2RGB); // in the caller's pixels, as the networks have it
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
        cv::equalizeHist(grey, grey);
        std::vector<cv::Rect> found;
        const int smallest = int(kMinFaceSize);
        faces_.detectMultiScale(grey, found, 1.1, 4, 0, cv::Size(smallest, smallest));
        for (const cv::Rect& r : found)
            out.push_back(Face(grey, r));
        std::stable_sort(out.begin(), out.end(),
                         [](const BoundingBox& a, const BoundingBox& b) { return a.score > b.score; });
        for (size_t i = 0; i < out.size(); ++i)
            out[i].index = int32_t(i);
        return 0;
    }

private:
    BoundingBox Face(const cv::Mat& grey, const cv::Rect& r) {
        BoundingBox f{};
        f.x1 = float(r.x);
        f.y1 = float(r.y);
        f.x2 = float(r.x + r.width);
        f.y2 = float(r.y + r.height);
        // The eyes: the largest eye found in each upper quarter of the face.
        const cv::Rect upper(r.x, r.y, r.width, r.height / 2);
        std::vector<cv::Rect> eyes;
        const int smallestEye = std::max(5, r.width / 10);
        eyes_.detectMultiScale(grey(upper), eyes, 1.1, 3, 0, cv::Size(smallestEye, smallestEye));
        cv::Rect sides[2];
        for (const cv::Rect& e : eyes) {
            const int side = e.x + e.width / 2 < r.width / 2 ? 0 : 1;
            if (e.area() > sides[side].area()) sides[side] = e;
        }
        const bool both = sides[0].area() > 0 && sides[1].area() > 0;
        f.score = both ? kFaceWithEyes : kFaceAlone;
        for (int k = 0; k < 2; ++k) {
            const cv::Rect& e = sides[k];
            f.landmarkX[k] =
                e.area() > 0 ? float(upper.x + e.x + e.width / 2.0) : float(r.x + r.width * (0.3 + 0.4 * k));
            f.landmarkY[k] =
                e.area() > 0 ? float(upper.y + e.y + e.height / 2.0) : float(r.y + r.height * 0.38);
        }
        // Nose and mouth corners where a frontal face has them.
        f.landmarkX[2] = float(r.x + r.width * 0.5);
        f.landmarkY[2] = float(r.y + r.height * 0.6);
        f.landmarkX[3] = float(r.x + r.width * 0.32);
        f.landmarkX[4] = float(r.x + r.width * 0.68);
        f.landmarkY[3] = f.landmarkY[4] = float(r.y + r.height * 0.78);
        return f;
    }

    cv::CascadeClassifier faces_;
    cv::CascadeClassifier eyes_;
};

} // namespace

std::unique_ptr<FaceDetector> MakeCascadeDetector(const std::string& folder) {
    return std::make_unique<CascadeDetector>(folder);
}

std::unique_ptr<FaceDetector> MakeFaceDetector(const std::string& modelDir) {
    bool present = true;
    std::error_code ec;
    for (const char* file : kNetworkFiles)
        present = present && std::filesystem::is_regular_file(modelDir + "/" + file, ec);
    std::string problem;
    if (!present) {
        problem = "no face networks in " + modelDir;
    } else {
        // The networks must be readable before they are trusted with the search.
        try {
            for (const char* file : kNetworkFiles)
                cv::dnn::readNetFromONNX(modelDir + "/" + file);
            return std::make_unique<MTCNNExecutor>(modelDir, kMinFaceSize, kStageThresholds[0],
                                                   kStageThresholds[1], kStageThresholds[2], kPyramidFactor);
        } catch (const cv::Exception& e) {
            problem = "the face networks in " + modelDir + " cannot be read (" + e.what() + ")";
        }
    }
    // Each reason is told once a process, not once a search.
    static std::mutex lock;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (told.insert(problem).second)
            std::cerr << "PhotoUpright: " << problem << "; faces are found with the cascades of "
                      << kCascadeFolder << std::endl;
    }
    return MakeCascadeDetector(kCascadeFolder);
}

} // namespace photo
