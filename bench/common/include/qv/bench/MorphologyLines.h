#pragma once

// The plain OpenCV ruled-line finder the table benchmarks compare against: adaptive binarisation,
// an opening with a long line element per direction, and connected components of what is left.
// Needs OpenCV's core and imgproc.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

namespace qv::bench {

struct MorphLine {
    int direction; // 1 horizontal, 2 vertical
    int a0, a1;    // along, inclusive
    double centre; // across
};

inline std::vector<MorphLine> morphologyLines(const uint8_t* grey, int width, int height, size_t stride,
                                              int length) {
    cv::Mat g(height, width, CV_8U, const_cast<uint8_t*>(grey), stride);
    cv::Mat ink;
    cv::adaptiveThreshold(g, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 15, 10);
    std::vector<MorphLine> out;
    for (int d = 1; d <= 2; ++d) {
        cv::Mat element =
            cv::getStructuringElement(cv::MORPH_RECT, d == 1 ? cv::Size(length, 1) : cv::Size(1, length));
        cv::Mat lines, labels, stats, centroids;
        cv::morphologyEx(ink, lines, cv::MORPH_OPEN, element);
        const int n = cv::connectedComponentsWithStats(lines, labels, stats, centroids, 8, CV_32S);
        for (int k = 1; k < n; ++k) {
            const int* s = stats.ptr<int>(k);
            if (d == 1)
                out.push_back({1, s[cv::CC_STAT_LEFT], s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH] - 1,
                               s[cv::CC_STAT_TOP] + (s[cv::CC_STAT_HEIGHT] - 1) / 2.0});
            else
                out.push_back({2, s[cv::CC_STAT_TOP], s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT] - 1,
                               s[cv::CC_STAT_LEFT] + (s[cv::CC_STAT_WIDTH] - 1) / 2.0});
        }
    }
    return out;
}

} // namespace qv::bench
