// Internal steps of the photo corrector and the red-eye correction, reached by the tests.
#pragma once

#include <qv/photoupright/PhotoUpright.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace photo {

// Fading: a per-channel levels stretch over the statistics of the inner rectangle. 0, 1 or 4.
int32_t FadingCorrection(cv::Mat* photo, std::string* log);
// Automatic correction: a logistic tone curve on the HSV value. 0 or 1.
int32_t AutomationCorrection(cv::Mat* photo, std::string* log);
// The low point and the high point (-1 when not above the low point) of one channel.
void hist_MaxMin(const cv::Mat* matrix, int32_t channel, int32_t* high, int32_t* low);
// The tone curve from 0 at level 0 to 255 at level 255.
void logistic_line(double k, double b, double out[256]);
// The automatic step's curve parameters for the value plane's mean and deviation.
void AutomationParameters(double mean, double deviation, double* k, double* b);
int32_t LogMask(int32_t value, int32_t field);

// Red eye: 0 done, 1 an exception, 3 working memory lacking.
int32_t RedEyeCorrection(cv::Mat* photo, std::vector<BoundingBox>* faces, int32_t orientation,
                         bool largePhoto, const KELVAIMG* image, std::string* log);
void serch_RedEyeThreshold(cv::Mat mask, cv::Mat region, double out[3]);
bool addmask(cv::Mat& mask, const cv::Mat& reference);
cv::Mat& fillHoles(cv::Mat& out, const cv::Mat& mask);
void reject_mask(cv::Mat& mask, BoundingBox* face, int32_t region, int32_t x, int32_t y);
void where_akame(const cv::Mat& mask, cv::Mat& region);
// Whether a photograph of this size and resolution is large: at least 5 by 7 inches less 5 mm.
bool IsLargePhoto(int32_t width, int32_t height, int32_t resolution);
// The eye region k (0 or 1) of a face, before clipping; faces' coordinates times `scale`.
cv::Rect EyeRegion(const BoundingBox& face, int k, float scale, int32_t orientation, int cols, int rows);

// The three steps of `CorrectPhoto`, replaceable so that a test can make one fail.
struct CorrectionSteps {
    int32_t (*redEye)(cv::Mat*, std::vector<BoundingBox>*, int32_t, bool, const KELVAIMG*,
                      std::string*) = RedEyeCorrection;
    int32_t (*fading)(cv::Mat*, std::string*) = FadingCorrection;
    int32_t (*automatic)(cv::Mat*, std::string*) = AutomationCorrection;
};
int32_t CorrectPhotoWith(const CorrectionSteps& steps, KELVAIMG* image, bool automatic, bool fading,
                         bool redEye, int32_t orientation, bool largePhoto, std::string* log,
                         std::vector<BoundingBox>* faces);

} // namespace photo
