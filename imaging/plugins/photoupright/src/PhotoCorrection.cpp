// The photo corrector: red eye, fading and automatic brightness of a scanned photograph.
#include "Correction.h"
#include "FormConverter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace photo {

namespace {

constexpr const char* kNot24BitNote = "KELVAMGToCVMat:Error2:InValError ,";

// Appends the step's note for an exception: "<step>:Error1:openCVError:<text>," or "...:Error:...".
void NoteException(std::string* log, const char* step, const std::exception* e, bool imageLibrary) {
    // A std::exception in the fading step, for instance, gives
    // "FadingCorrection:Error1:Error:<text>,". Without a log nothing is recorded.
    if (log == nullptr) return;
    *log += step;
    *log += imageLibrary ? ":Error1:openCVError:" : ":Error1:Error:";
    *log += e != nullptr ? e->what() : "unknown exception";
    *log += ",";
}

// Runs `body` on the photograph; on an exception the photograph is restored from `saved` and 1 returned.
template <class F>
int32_t Guarded(cv::Mat* photo, const cv::Mat& saved, std::string* log, const char* step, F body) {
    // The saved image must be a deep copy, since a plain Mat assignment would share the pixels
    // that the body changes. cv::Exception derives from std::exception, so it has to be caught
    // first to get its own note.
    try {
        return body();
    } catch (const cv::Exception& e) {
        saved.copyTo(*photo);
        NoteException(log, step, &e, true);
    } catch (const std::exception& e) {
        saved.copyTo(*photo);
        NoteException(log, step, &e, false);
    } catch (...) {
        saved.copyTo(*photo);
        NoteException(log, step, nullptr, false);
    }
    return kStepFailed;
}

} // namespace

// Multiplies by 16 for each field above the first: value 3 in field 2 gives 48. Field 0 divides
// instead, so 35 gives 2.1875, cut to 2. The product must fit in 32 bits.
int32_t LogMask(int32_t value, int32_t field) {
    return int32_t(std::trunc(double(value) * std::pow(2.0, 4.0 * (field - 1))));
}

// Finds the levels where a channel's histogram really begins and ends, passing over a small share
// of stray pixels at both ends. A flat area of level 100 gives 100 for both points, which is
// reported as high = -1.
void hist_MaxMin(const cv::Mat* matrix, int32_t channel, int32_t* high, int32_t* low) {
    cv::Mat hist;
    const int channels[1] = {channel};
    const int size[1] = {256};
    // The upper bound is exclusive, so 256 is needed for level 255 to be counted.
    const float range[2] = {0.0f, 256.0f};
    const float* ranges[1] = {range};
    cv::calcHist(matrix, 1, channels, cv::Mat(), hist, 1, size, ranges);
    const double n = double(matrix->rows) * double(matrix->cols);
    const double lowShare = channel >= 2 ? 0.01 : 0.02;
    int lowPoint = 255;
    double sum = 0;
    for (int level = 0; level <= 254; ++level) {
        sum += hist.at<float>(level);
        if (sum / n > lowShare) {
            lowPoint = level;
            break;
        }
    }
    int highPoint = 0;
    sum = 0;
    for (int level = 255; level >= 1; --level) {
        sum += hist.at<float>(level);
        if (sum / n > 0.005) {
            highPoint = level;
            break;
        }
    }
    *high = lowPoint < highPoint ? highPoint : -1;
    *low = lowPoint;
}

int32_t FadingCorrection(cv::Mat* photo, std::string* log) {
    const cv::Mat saved = photo->clone();
    return Guarded(photo, saved, log, "FadingCorrection", [&]() -> int32_t {
        // Leaves out a 10-pixel margin so that the photograph's edges do not sway the histogram. A
        // side under 20 pixels makes a negative size; OpenCV throws, and Guarded returns
        // kStepFailed.
        const cv::Mat inner(*photo, cv::Rect(10, 10, photo->cols - 20, photo->rows - 20));
        int32_t high[3], low[3];
        for (int c = 0; c < 3; ++c)
            hist_MaxMin(&inner, c, &high[c], &low[c]);
        for (int c = 0; c < 3; ++c)
            if (high[c] == -1 || low[c] == -1) {
                saved.copyTo(*photo);
                if (log != nullptr) *log += "FadingCorrection:Error4:MaxMinHistError ,";
                return kFadingNoHistogram;
            }
        cv::Mat table(1, 256, CV_8UC3);
        for (int v = 0; v < 256; ++v)
            for (int c = 0; c < 3; ++c) {
                // With low 50 and high 200 the divisor is 160: level 50 maps to 10 * 245 / 160 =
                // 15, level 200 to 245, and levels from 207 up to 255. As high lies above low
                // here, the divisor is at least 11.
                const int divisor = high[c] - low[c] + 10;
                const double stretched = std::max(0, v + 10 - low[c]) * 245.0 / divisor;
                table.at<cv::Vec3b>(v)[c] = uint8_t(std::min(255.0, std::trunc(stretched)));
            }
        cv::LUT(*photo, table, *photo);
        return kStepOk;
    });
}

void logistic_line(double k, double b, double out[256]) {
    // The curve is shifted and stretched so that 0 stays 0 and 255 stays 255. With k = 5 and b =
    // 0.35, level 128 rises to about 188; a b above 1 darkens the middle instead. A k of 0 would
    // make first and last equal and the division undefined.
    auto logistic = [&](int i) { return 1.0 / (1.0 + b * std::exp(-k * (2.0 * i / 256.0 - 1.0))); };
    const double first = logistic(0), last = logistic(255);
    for (int i = 0; i < 256; ++i)
        out[i] = (logistic(i) - first) * 255.0 / (last - first);
}

void AutomationParameters(double mean, double deviation, double* k, double* b) {
    // Low contrast gets a steep curve: deviation 10 gives 6.16, capped at 5, while 50 gives 2.15.
    // Over their ranges k stays above 1.5 and b above 0.35, which logistic_line needs for its
    // division.
    const double a = std::min(deviation, 90.0);
    *k = std::min(0.0012 * a * a - 0.1722 * a + 7.7614, 5.0);
    *b = 5e-05 * mean * mean - 0.0069 * mean + 0.5898;
}

int32_t AutomationCorrection(cv::Mat* photo, std::string* log) {
    const cv::Mat saved = photo->clone();
    return Guarded(photo, saved, log, "AutomationCorrection", [&]() -> int32_t {
        cv::Mat hsv;
        // Only the value plane goes through the curve, so hue and saturation are carried over as
        // converted.
        cv::cvtColor(*photo, hsv, cv::COLOR_BGR2HSV);
        std::vector<cv::Mat> planes;
        cv::split(hsv, planes);
        cv::Scalar mean, deviation;
        cv::meanStdDev(planes[2], mean, deviation);
        double k, b;
        AutomationParameters(mean[0], deviation[0], &k, &b);
        double curve[256];
        logistic_line(k, b, curve);
        cv::Mat table(1, 256, CV_8UC1);
        // Clamping comes before the cast, because a double outside 0 to 255 has no defined uint8_t
        // value.
        for (int v = 0; v < 256; ++v)
            table.at<uint8_t>(v) = uint8_t(std::clamp(std::trunc(curve[v]), 0.0, 255.0));
        cv::LUT(planes[2], table, planes[2]);
        cv::merge(planes, hsv);
        cv::Mat corrected;
        cv::cvtColor(hsv, corrected, cv::COLOR_HSV2BGR);
        corrected.copyTo(*photo);
        return kStepOk;
    });
}

int32_t CorrectPhotoWith(const CorrectionSteps& steps, KELVAIMG* image, bool automatic, bool fading,
                         bool redEye, int32_t orientation, bool largePhoto, std::string* log,
                         std::vector<BoundingBox>* faces) {
    std::string scratch;
    // With a scratch string in place of a null log, the steps and the note below can append
    // without a test.
    if (log == nullptr) log = &scratch;
    cv::Mat photo;
    if (image == nullptr || image->nDepth != 24 ||
        ImageFormConverter::KELVAMGToCVMat(image, photo) != kPhotoOk) {
        *log += kNot24BitNote;
        return kPhotoCorrectNot24Bit;
    }
    // The steps run in a set order, each on the result of the one before, and each adds its code
    // shifted to its own place in the result. The picture is written back even when a step reports
    // failure, which keeps the work of the other steps.
    int32_t result = 0;
    if (redEye)
        result += steps.redEye(&photo, faces, orientation, largePhoto, image, log)
                  << kPhotoCorrectRedEyeShift;
    if (fading) result += steps.fading(&photo, log) << kPhotoCorrectFadingShift;
    if (automatic) result += steps.automatic(&photo, log) << kPhotoCorrectAutomaticShift;
    ImageFormConverter::CVMatToKELVAMG(photo, image);
    return result;
}

} // namespace photo

CPhotoCorrection::~CPhotoCorrection() = default;

// Uses default-constructed steps; CorrectPhotoWith takes them as an argument, so the same sequence
// can run with others.
int32_t CPhotoCorrection::CorrectPhoto(KELVAIMG* image, bool automatic, bool fading, bool redEye,
                                       int32_t orientation, bool largePhoto, std::string* log,
                                       std::vector<BoundingBox>* faces) {
    return photo::CorrectPhotoWith(photo::CorrectionSteps{}, image, automatic, fading, redEye, orientation,
                                   largePhoto, log, faces);
}
