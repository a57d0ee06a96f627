// Internal steps of the face-based orientation detector, reached by the tests.
#pragma once

#include <qv/photoupright/PhotoUpright.h>

#include <opencv2/core.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace photo {

// Colour orders of the image given to a face search: 3 and 4 are blue-green-red, which the search
// turns into red-green-blue in place; any other value is taken as it is.
enum COLOR_ORDER : int32_t { kColorOrderBgr3 = 3, kColorOrderBgr4 = 4 };

// Settings of every face search: the smallest face in working pixels, the stage thresholds of the
// face networks and their pyramid factor.
inline constexpr float kMinFaceSize = 20.0f;
inline constexpr float kStageThresholds[3] = {0.6f, 0.7f, 0.7f};
inline constexpr float kPyramidFactor = 0.709f;

// Where Debian's OpenCV data keeps the Haar cascades the search falls back to.
inline constexpr const char* kCascadeFolder = "/usr/share/opencv4/haarcascades";

// What finds the faces of one turn. Each search of a call has its own, used by one thread.
class FaceDetector {
public:
    virtual ~FaceDetector();
    // Replaces `faces` by the faces found, in descending score order; failures are exceptions.
    virtual int32_t DetectFace(cv::Mat image, int32_t colorOrder, std::vector<BoundingBox>& faces) = 0;
};

// Makes a detector for the model folder; throws when none can be made.
using DetectorFactory = std::function<std::unique_ptr<FaceDetector>(const std::string& modelDir)>;

// Faces and eyes found with OpenCV's Haar cascades of `folder`; throws when they cannot be read.
std::unique_ptr<FaceDetector> MakeCascadeDetector(const std::string& folder);
// The shipped choice: the three face networks when the model folder holds them, else the cascades.
std::unique_ptr<FaceDetector> MakeFaceDetector(const std::string& modelDir);

struct ScoreCalculator {
    // The highest score, 0 for no faces.
    static float CalculateScore(std::vector<BoundingBox> faces);
};

void DetectNotRotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure);
void Detect90Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                    std::exception_ptr& failure);
void Detect180Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure);
void Detect270Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure);

// The folder of the library file, without a trailing "/"; -1, with the whole path, when it has none.
int32_t getModulePath(char* out);
// The working scale of the search: 150 dpi, or 100 for a large photograph when asked.
float WorkingScale(int32_t width, int32_t height, int32_t resolution, bool reduceLargePhoto);
// The winning turn (0 to 3) of the four scores, or -1.
int WinningTurn(const float scores[4]);

int32_t DetectOrientationWith(const DetectorFactory& make, KELVAIMG* image,
                              ORIENTATION_WITH_FACE_DETECTION* result, bool reduceLargePhoto,
                              std::vector<BoundingBox>& faces, ResultBoundingBox* best, bool printScores);

} // namespace photo
