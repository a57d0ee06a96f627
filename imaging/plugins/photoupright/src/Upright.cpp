// The face-based orientation detector.
#include "Upright.h"
#include "Correction.h" // IsLargePhoto
#include "FormConverter.h"

#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <cstring>
#include <iostream>
#include <thread>

// Corners and landmarks are multiplied by `factor` while the score is copied as it is. The caller
// passes 1 / s to get from working pixels back to source pixels: at 300 dpi s is 0.5, the factor
// 2, and an x1 of 40 becomes 80. Nothing turns the points back, so they stay in the axes of the
// turn that was searched.
void BoundingBox::ConvertToResultBoundingBox(ResultBoundingBox* out, float factor) const {
    out->x1 = x1 * factor;
    out->y1 = y1 * factor;
    out->x2 = x2 * factor;
    out->y2 = y2 * factor;
    out->score = score;
    for (int k = 0; k < 5; ++k) {
        out->landmarkX[k] = landmarkX[k] * factor;
        out->landmarkY[k] = landmarkY[k] * factor;
    }
}

namespace photo {

namespace {

// A face must score above this for its turn to be named. Scores are single precision, and a score of
// 0.98 is the single-precision value nearest to it (a little above 0.98 itself), so the comparison is
// made in single precision: a score of 0.98 decides nothing.
constexpr float kDecisionScore = 0.98f;
constexpr const char* kModelFolder = "/OnnxModels";

// Orientation codes of the four turns, in the order 0, 90, 180, 270 degrees clockwise.
constexpr int32_t kTurnCodes[4] = {0, 3, 2, 1};
constexpr const char* kTurnNames[4] = {"Rotate 0", "Rotate 90", "Rotate 180", "Rotate 270"};

// Body of one search thread. An exception that left a thread function would end the process, so it
// is stored in `failure` for the caller to look at after the join. Each thread writes to its own
// three slots, which is why no lock is taken.
void SearchTurned(cv::Mat image, int rotateCode, FaceDetector* detector, std::vector<BoundingBox>& faces,
                  float& score, std::exception_ptr& failure) {
    try {
        cv::Mat copy;
        // A negative code means no turn, since OpenCV's own rotation codes start at 0. The clone
        // is needed even then: passing a cv::Mat by value shares its pixels, and a search in
        // colour order 4 exchanges the channels in place, under the eyes of the other three
        // threads.
        if (rotateCode < 0)
            copy = image.clone();
        else
            cv::rotate(image, copy, rotateCode);
        detector->DetectFace(copy, kColorOrderBgr4, faces);
        score = ScoreCalculator::CalculateScore(faces);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace

// Defined here, not in the header, so that the class's virtual table is emitted in one place.
FaceDetector::~FaceDetector() = default;

// Starting from 0 means that an empty list and a list without a positive score both give 0, which
// WinningTurn takes as no face.
float ScoreCalculator::CalculateScore(std::vector<BoundingBox> faces) {
    float best = 0.0f;
    for (const BoundingBox& f : faces)
        if (f.score > best) best = f.score;
    return best;
}

void DetectNotRotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure) {
    SearchTurned(image, -1, detector, faces, score, failure);
}
void Detect90Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                    std::exception_ptr& failure) {
    SearchTurned(image, cv::ROTATE_90_CLOCKWISE, detector, faces, score, failure);
}
void Detect180Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure) {
    SearchTurned(image, cv::ROTATE_180, detector, faces, score, failure);
}
void Detect270Rotate(cv::Mat image, FaceDetector* detector, std::vector<BoundingBox>& faces, float& score,
                     std::exception_ptr& failure) {
    SearchTurned(image, cv::ROTATE_90_COUNTERCLOCKWISE, detector, faces, score, failure);
}

// `out` must have room for 1024 bytes. The function looks up its own address, so it finds the file
// this code was loaded from, be it a library or a program.
int32_t getModulePath(char* out) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr) {
        out[0] = '\0';
        return -1;
    }
    std::strncpy(out, info.dli_fname, 1023);
    // strncpy writes no terminator when the path has 1023 characters or more.
    out[1023] = '\0';
    char* slash = std::strrchr(out, '/');
    if (slash == nullptr) return -1;
    *slash = '\0';
    return 0;
}

// `resolution` must not be 0; DetectOrientationWith refuses such images first. A 300 dpi scan
// gives 0.5 and a 100 dpi one 1.5, so low resolutions are enlarged. The reduction takes two thirds
// of the scale: 300 dpi then gives 0.333.
float WorkingScale(int32_t width, int32_t height, int32_t resolution, bool reduceLargePhoto) {
    float s = 150.0f / float(resolution);
    if (reduceLargePhoto && IsLargePhoto(width, height, resolution)) s = (s + s) / 3.0f;
    return s;
}

// The comparison is strict, so the earlier turn wins a tie: four scores of 0.95 give 0, and {0,
// 0.7, 0.9, 0.9} gives 2. Four zeros give -1.
int WinningTurn(const float scores[4]) {
    float running = std::max(scores[0], 0.0f);
    int winner = scores[0] > 0 ? 0 : -1;
    for (int t = 1; t < 4; ++t)
        if (scores[t] > running) {
            running = scores[t];
            winner = t;
        }
    return winner;
}

// Runs convert, scale, four parallel searches and choice, in that order. kPhotoOk with orientation
// -1 means that the search ran but named no turn. `faces` is appended to, never cleared, and
// `best` is left untouched unless a turn wins.
int32_t DetectOrientationWith(const DetectorFactory& make, KELVAIMG* image,
                              ORIENTATION_WITH_FACE_DETECTION* result, bool reduceLargePhoto,
                              std::vector<BoundingBox>& faces, ResultBoundingBox* best, bool printScores) {
    if (result == nullptr) return kPhotoBadImage;
    cv::Mat matrix;
    const int32_t converted = ImageFormConverter::KELVAMGToCVMat(image, matrix);
    // No working scale can be formed without a resolution.
    if (converted != kPhotoOk || image->nXReso <= 0) {
        result->orientation = -1;
        return kPhotoBadImage;
    }
    ImageFormConverter::ConvertToColorImage(&matrix);
    const float s = WorkingScale(image->nWidth, image->nHeight, image->nXReso, reduceLargePhoto);

    // The threads hold references into these arrays, so the arrays have a fixed size and outlive
    // the joins below.
    std::unique_ptr<FaceDetector> detectors[4];
    std::vector<BoundingBox> found[4];
    float scores[4] = {0, 0, 0, 0};
    std::exception_ptr failures[4];
    try {
        cv::resize(matrix, matrix, cv::Size(), s, s, cv::INTER_LINEAR);
        char module[1024];
        getModulePath(module);
        std::string modelDir(module, std::min<size_t>(std::strlen(module), 255));
        modelDir = (modelDir + kModelFolder).substr(0, 255);
        // All four detectors are made before the first thread starts, so a factory that throws
        // leaves no thread to join.
        for (auto& d : detectors)
            d = make(modelDir);
    } catch (const std::exception& e) {
        std::cerr << "PhotoUpright: the face search cannot start: " << e.what() << std::endl;
        result->orientation = -1;
        return kPhotoFailed;
    }

    using Worker = void (*)(cv::Mat, FaceDetector*, std::vector<BoundingBox>&, float&, std::exception_ptr&);
    // Same order as `scores`, `found`, kTurnCodes and kTurnNames; one index serves them all.
    static constexpr Worker kWorkers[4] = {DetectNotRotate, Detect90Rotate, Detect180Rotate, Detect270Rotate};
    std::vector<std::thread> threads;
    bool started = true;
    for (int t = 0; t < 4 && started; ++t) {
        try {
            // std::thread copies its arguments, hence std::ref for the slots to be filled.
            // `matrix` is copied as a header only and shares its pixels.
            threads.emplace_back(kWorkers[t], matrix, detectors[t].get(), std::ref(found[t]),
                                 std::ref(scores[t]), std::ref(failures[t]));
        } catch (const std::system_error& e) {
            std::cerr << "PhotoUpright: a search thread cannot be started: " << e.what() << std::endl;
            started = false;
        }
    }
    // Threads already running are joined even when a later one could not start: destroying a
    // joinable std::thread ends the process.
    for (std::thread& t : threads)
        t.join();
    // One failed turn fails the whole call. Its score is still 0 and would otherwise read as a
    // turn without faces.
    bool failed = !started;
    for (const std::exception_ptr& f : failures)
        if (f) {
            failed = true;
            try {
                std::rethrow_exception(f);
            } catch (const std::exception& e) {
                std::cerr << "PhotoUpright: the face search failed: " << e.what() << std::endl;
            } catch (...) {
                std::cerr << "PhotoUpright: the face search failed" << std::endl;
            }
        }
    if (failed) {
        result->orientation = -1;
        return kPhotoFailed;
    }

    if (printScores)
        for (int t = 0; t < 4; ++t) {
            std::cout << kTurnNames[t] << "\n";
            for (const BoundingBox& f : found[t])
                std::cout << f.score << "\n";
            std::cout << "EvalScore:" << scores[t] << "\n\n";
        }

    const int winner = WinningTurn(scores);
    if (winner < 0) {
        result->orientation = -1;
        faces.insert(faces.end(), found[0].begin(), found[0].end());
        return kPhotoOk;
    }
    // Detectors return faces in descending score order, so the front one is the best of the turn.
    if (best != nullptr && !found[winner].empty())
        found[winner].front().ConvertToResultBoundingBox(best, 1.0f / s);
    // A winner at 0.95 still gives -1, though its faces are handed over; one at 0.99 in turn 1
    // gives code 3.
    result->orientation = scores[winner] > kDecisionScore ? kTurnCodes[winner] : -1;
    // These boxes stay in working pixels, unlike `best`.
    faces.insert(faces.end(), found[winner].begin(), found[winner].end());
    return kPhotoOk;
}

} // namespace photo

int32_t PhotoUpright::DetectOrientation(KELVAIMG* image, ORIENTATION_WITH_FACE_DETECTION* result,
                                        bool reduceLargePhoto, std::vector<BoundingBox>& faces,
                                        ResultBoundingBox* best, bool printScores) {
    return photo::DetectOrientationWith(photo::MakeFaceDetector, image, result, reduceLargePhoto, faces, best,
                                        printScores);
}
