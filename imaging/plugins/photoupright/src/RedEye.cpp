// Red-eye correction around the eye landmarks of the faces the orientation detector found.
#include "Correction.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace photo {

namespace {

constexpr const char* kMemoryNote = "RedEyeCorrection:Error3:MemoryError ,";

// A position truncated toward zero after adding 0.5, kept within a range any region arithmetic holds
// (a face of absurd or undefined coordinates then lands at an edge and is clipped like any other).
int Position(double value) {
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(value)) return 0;
    return int(std::trunc(std::clamp(value + 0.5, double(INT_MIN / 4), double(INT_MAX / 4))));
}

// Brings a region wholly inside the photograph: the origin is clipped at 0, a region reaching past the
// right or bottom edge is moved back, and one larger than the photograph is cut to its size.
cv::Rect Inside(cv::Rect r, int cols, int rows) {
    // The sizes are settled before the origin because the origin's limit depends on them: with 100
    // columns, a width of 30 at x = 90 moves to x = 70.
    r.width = std::clamp(r.width, 0, cols);
    r.height = std::clamp(r.height, 0, rows);
    r.x = std::clamp(r.x, 0, cols - r.width);
    r.y = std::clamp(r.y, 0, rows - r.height);
    return r;
}

} // namespace

// Tests for 5 x 7 inches less 5 mm a side, in either orientation. At 300 dots per inch the margin
// is about -59.06, giving limits of 1440 and 2040 pixels. A square photograph takes the last line
// and so must reach the long limit.
bool IsLargePhoto(int32_t width, int32_t height, int32_t resolution) {
    const double margin = resolution * (-5.0 / 25.4);
    const int shortSide = int(std::trunc(5 * resolution + margin));
    const int longSide = int(std::trunc(7 * resolution + margin));
    if (height < width) return height >= shortSide && width >= longSide;
    return height >= longSide && width >= shortSide;
}

// Centres a box of a quarter of the face width by a ninth of its height on landmark k, turned into
// photograph coordinates. A scaled face of 400 x 540 gives a = 100 and b = 60; a landmark at (800,
// 600) then yields x 750, y 570, 100 x 60 by default. With orientation 1 and 1200 rows it yields x
// 570, y 349, 60 x 100. The result may lie outside the photograph, so the caller passes it through
// Inside.
cv::Rect EyeRegion(const BoundingBox& face, int k, float scale, int32_t orientation, int cols, int rows) {
    const float wf = (face.x2 - face.x1) * scale, hf = (face.y2 - face.y1) * scale;
    const int a = Position(double(wf * 0.25f)), b = Position(double(hf / 9.0f));
    const int a2 = a / 2, b2 = b / 2;
    const float lx = face.landmarkX[k] * scale, ly = face.landmarkY[k] * scale;
    const float right = float(cols - 1), bottom = float(rows - 1);
    switch (orientation) {
    case 1:
        return {Position(double(ly - b2)), Position(double((bottom - lx) - a2)), b, a};
    case 2:
        return {Position(double((right - lx) - a2)), Position(double((bottom - ly) - b2)), a, b};
    case 3:
        return {Position(double((right - ly) - b2)), Position(double(lx - a2)), b, a};
    default:
        return {Position(double(lx - a2)), Position(double(ly - b2)), a, b};
    }
}

// Averages blue, green and red over the marked pixels. With mismatched input or no marked pixel,
// out is left untouched, so the caller must set it beforehand.
void serch_RedEyeThreshold(cv::Mat mask, cv::Mat region, double out[3]) {
    if (mask.size() != region.size() || mask.rows == 0 || region.type() != CV_8UC3) return;
    cv::Mat m;
    mask.convertTo(m, CV_64F);
    double sum[3] = {0, 0, 0};
    int64_t count = 0;
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) {
            if (std::trunc(m.at<double>(y, x)) <= 0) continue;
            const cv::Vec3b p = region.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
            ++count;
        }
    if (count > 0)
        for (int c = 0; c < 3; ++c)
            out[c] = sum[c] / double(count);
}

// Reduces the mask to the one 8-connected component that covers the most reference pixels, or to
// nothing if none covers any. The reference must be CV_64F and as large as the mask. False means
// only that the counters could not be allocated.
bool addmask(cv::Mat& mask, const cv::Mat& reference) {
    cv::Mat labels;
    const int n = cv::connectedComponents(mask, labels, 8, CV_32S);
    // The non-throwing form lets the caller report lack of memory with its own code instead of
    // through the exception path; the trailing parentheses zero the counters.
    int64_t* counts = new (std::nothrow) int64_t[size_t(std::max(n, 1))]();
    if (counts == nullptr) {
        mask.setTo(0);
        return false;
    }
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x) {
            const int label = labels.at<int>(y, x);
            if (label > 0 && std::trunc(reference.at<double>(y, x)) > 0) ++counts[label];
        }
    // Label 0 is the background and is not counted, so counts[0] stays 0 and a component needs at
    // least one hit to win. On a tie the lower label stays: counts 0, 12, 30, 30 pick label 2.
    int best = 0;
    for (int label = 1; label < n; ++label)
        if (counts[label] > counts[best]) best = label;
    const int64_t highest = counts[best];
    delete[] counts;
    if (best == 0 || highest == 0) {
        mask.setTo(0);
        return true;
    }
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            mask.at<uint8_t>(y, x) = labels.at<int>(y, x) == best ? 1 : 0;
    return true;
}

// Floods the background from the top left pixel and inverts the copy, so that what the flood did
// not reach is added to the mask. This relies on that pixel being background. The flood is
// 4-connected and so cannot slip through a diagonal step in the outline.
cv::Mat& fillHoles(cv::Mat& out, const cv::Mat& mask) {
    cv::Mat copy = mask.clone();
    // floodFill requires its own mask to be two pixels larger in each direction than the image.
    cv::Mat fillMask = cv::Mat::zeros(mask.rows + 2, mask.cols + 2, CV_8UC1);
    cv::floodFill(copy, fillMask, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    cv::bitwise_not(copy, copy);
    cv::bitwise_or(copy, mask, out);
    return out;
}

// Decides whether the spot looks like a pupil, clears the mask if not, and notes the verdict in
// the face record. x and y are the region's origin in the photograph.
void reject_mask(cv::Mat& mask, BoundingBox* face, int32_t region, int32_t x, int32_t y) {
    const int width = mask.cols, height = mask.rows;
    int minX = width, minY = height, maxX = 0, maxY = 0;
    int64_t n = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (mask.at<uint8_t>(py, px) != 0) {
                ++n;
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
            }
    const double total = double(width) * double(height);
    const int halfX = (maxX - minX) / 2, halfY = (maxY - minY) / 2;
    const double r = std::max(halfX, halfY);
    // The first test that holds sets the code, so the order matters. In a 100 x 60 region, a spot
    // spanning 20 to 40 both ways has r = 10 and an ideal disc area of 314: 320 pixels pass, while
    // a full square of 441 is 40% off and gets code 5. An empty mask stops at code 1.
    int code;
    if (double(n) < 0.02 * total)
        code = 1;
    else if (double(n) > 0.5 * total)
        code = 2;
    else if (std::abs(1.0 - double(maxY - minY) / (double(maxX - minX) + 1e-14)) > 0.5)
        code = 3;
    else if (double(int64_t(maxY - minY) * int64_t(maxX - minX)) / total > 0.4)
        code = 4;
    else if (std::abs(1.0 - double(n) / (3.14 * r * r)) > 0.25)
        code = 5;
    else if (minY == 0 || minX == 0 || maxY == height - 1 || maxX == width - 1)
        code = 6;
    else
        code = 0;
    if (code != 0) mask.setTo(0);
    int32_t* record = region == 0 ? face->leftEyeReject : face->rightEyeReject;
    // The box is recorded for accepted spots too, with code 0. For an empty mask the minimum
    // exceeds the maximum, so read the code before using the box.
    record[0] = code;
    record[1] = x + maxX;
    record[2] = x + minX;
    record[3] = y + maxY;
    record[4] = y + minY;
}

// Darkens and desaturates the marked pixels in HLS space, writing back into the region. Outside
// the mask both factors start at 1.
void where_akame(const cv::Mat& mask, cv::Mat& region) {
    cv::Mat hls;
    cv::cvtColor(region, hls, cv::COLOR_BGR2HLS);
    cv::Mat lightness(region.size(), CV_64F, cv::Scalar(1.0)),
        saturation(region.size(), CV_64F, cv::Scalar(1.0));
    for (int y = 0; y < region.rows; ++y)
        for (int x = 0; x < region.cols; ++x) {
            if (mask.at<uint8_t>(y, x) == 0) continue;
            const cv::Vec3b bgr = region.at<cv::Vec3b>(y, x);
            const double B = bgr[0], G = bgr[1], R = bgr[2];
            const double L = hls.at<cv::Vec3b>(y, x)[1];
            const double redness = R > 0 ? (R - std::max(G, B)) / R : 0.0;
            // Strong red in a dark pixel gives a large v. The floor of 0.2 also catches pixels
            // where red is not the largest channel and redness is negative.
            const double v = std::max(0.2, 2.0 * (1.0 - L / 255.0) * redness);
            // The curve falls as v grows: v = 0.2 gives about 0.98, and above roughly 0.41 the
            // lower limit of 0.6 applies. For B 70, G 60, R 200, lightness is 130, redness 0.65
            // and v about 0.64, so f is 0.6.
            const double f = std::min(std::max(-1.3095 * v * v - 0.9881 * v + 1.2333, 0.6), 1.05);
            lightness.at<double>(y, x) = f;
            saturation.at<double>(y, x) = 0.2;
        }
    // Blurring the factors, not the pixels, lets the correction fade over three pixels on either
    // side of the spot's edge without losing image detail.
    cv::blur(lightness, lightness, cv::Size(7, 7), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::blur(saturation, saturation, cv::Size(7, 7), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    for (int y = 0; y < hls.rows; ++y)
        for (int x = 0; x < hls.cols; ++x) {
            cv::Vec3b& p = hls.at<cv::Vec3b>(y, x);
            p[1] = uint8_t(std::min(255.0, std::trunc(p[1] * lightness.at<double>(y, x))));
            p[2] = uint8_t(std::min(255.0, std::trunc(p[2] * saturation.at<double>(y, x))));
        }
    cv::Mat bgr;
    cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR);
    // The region is a view into the photograph, so the pixels must be copied; assigning the matrix
    // would only redirect the header.
    bgr.copyTo(region);
}

// For each eye it finds strongly red seed pixels, grows them to similar colours, keeps one spot,
// checks its shape and recolours it. On failure the photograph is restored, but reject records
// already written to the faces remain.
int32_t RedEyeCorrection(cv::Mat* photo, std::vector<BoundingBox>* faces, int32_t orientation,
                         bool largePhoto, const KELVAIMG* image, std::string* log) {
    if (faces == nullptr || photo == nullptr) return kStepOk;
    const cv::Mat saved = photo->clone();
    auto fail = [&](const char* kind, const char* text) {
        saved.copyTo(*photo);
        if (log != nullptr) *log += std::string("RedEyeCorrection:Error1:") + kind + text + ",";
        return kStepFailed;
    };
    try {
        const int32_t resolution = image != nullptr ? image->nXReso : 0;
        // Face coordinates are scaled from 150 dots per inch to the photograph's resolution: 300
        // gives 2.0, or 3.0 for a large photograph. Without an image record the scale is 0, the
        // eye regions come out empty and nothing is corrected.
        float scale = float(resolution) / 150.0f;
        if (largePhoto && image != nullptr && IsLargePhoto(image->nWidth, image->nHeight, resolution))
            scale *= 1.5f;
        const int cols = photo->cols, rows = photo->rows;
        for (BoundingBox& face : *faces) {
            // This ends the whole pass, not just this face: later faces are skipped whatever their
            // score, so the list should run from high score to low.
            if (double(face.score) < 0.9) return kStepOk;
            for (int k = 0; k < 2; ++k) {
                const cv::Rect rect = Inside(EyeRegion(face, k, scale, orientation, cols, rows), cols, rows);
                if (rect.area() == 0) continue;
                cv::Mat region = (*photo)(rect);
                cv::Mat m1(rect.size(), CV_64F, cv::Scalar(0.0));
                for (int y = 0; y < region.rows; ++y)
                    for (int x = 0; x < region.cols; ++x) {
                        const cv::Vec3b p = region.at<cv::Vec3b>(y, x);
                        const double B = p[0], G = p[1], R = p[2];
                        // A zero channel gives ratio 0 instead of a division by zero; the other
                        // ratio can still qualify the pixel.
                        const double rb = B != 0 ? R / B : 0.0, rg = G != 0 ? R / G : 0.0;
                        if ((rg > 2 || rb > 2) && B - G > 5 && G < 100 && B < 100 && R > 160)
                            m1.at<double>(y, x) = 1.0;
                    }
                double mean[3] = {0, 0, 0};
                serch_RedEyeThreshold(m1, region, mean);
                const double mB = mean[0], mG = mean[1], mR = mean[2];
                // A seed has red above 160, so a zero sum can only mean that no seed was found.
                if (mB + mG + mR == 0) continue;
                const double tR = std::trunc(mR), tG = std::trunc(mG), tB = std::trunc(mB);
                cv::Mat m2(rect.size(), CV_8UC1, cv::Scalar(0));
                for (int y = 0; y < region.rows; ++y)
                    for (int x = 0; x < region.cols; ++x) {
                        const cv::Vec3b p = region.at<cv::Vec3b>(y, x);
                        const double B = p[0], G = p[1], R = p[2];
                        const double h = R != 0 ? (R - std::max(B, G)) / R : 0.0;
                        // Looser than the seed test, relative to the seeds' mean colour. With
                        // means B 80, G 60, R 200, a pixel of B 70, G 50, R 150 passes here
                        // although its red is too low for a seed.
                        if (R - tR > -60 && std::abs(G - mG) < 50 && std::abs(B - mB) < 50 &&
                            R - G > tR - tG - 60 && B - G > tB - tG - 60 && R - B > tR - tB - 60 && h > 0.3)
                            m2.at<uint8_t>(y, x) = 255;
                    }
                if (!addmask(m2, m1)) {
                    saved.copyTo(*photo);
                    if (log != nullptr) *log += kMemoryNote;
                    return kRedEyeNoMemory;
                }
                const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
                // Three passes widen the spot by up to three pixels, taking in its rim and closing
                // small gaps before the holes are filled.
                cv::dilate(m2, m2, element, cv::Point(-1, -1), 3, cv::BORDER_REPLICATE);
                cv::Mat final;
                fillHoles(final, m2);
                // Must come before the recolouring: a rejected mask is cleared, which leaves
                // where_akame no pixel to correct.
                reject_mask(final, &face, k, rect.x, rect.y);
                where_akame(final, region);
            }
        }
        return kStepOk;
    } catch (const cv::Exception& e) {
        // cv::Exception derives from std::exception, so its handler has to stand first to keep its
        // own log prefix.
        return fail("openCVError:", e.what());
    } catch (const std::exception& e) {
        return fail("Error:", e.what());
    } catch (...) {
        return fail("Error:", "unknown exception");
    }
}

} // namespace photo
