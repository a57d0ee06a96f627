// Images of the photo library's tests: pixel buffers that own their memory, seen as KELVAIMG records.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace phototest {

struct Image {
    std::vector<uint8_t> pixels;
    KELVAIMG record{};

    // A 24-bit image of the matrix (blue-green-red), stored in red-green-blue order unless `bgr`.
    static Image FromMat(const cv::Mat& bgrMat, bool bgr, int dpi = 150) {
        Image im;
        const int w = bgrMat.cols, h = bgrMat.rows;
        im.pixels.resize(size_t(w) * 3 * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const cv::Vec3b p = bgrMat.at<cv::Vec3b>(y, x);
                uint8_t* d = &im.pixels[(size_t(y) * w + x) * 3];
                d[0] = bgr ? p[0] : p[2];
                d[1] = p[1];
                d[2] = bgr ? p[2] : p[0];
            }
        im.record = Record(im.pixels.data(), 24, bgr ? 1 : 0, w, h, w * 3, dpi);
        return im;
    }

    static Image Grey(int w, int h, uint8_t level, int dpi = 150) {
        Image im;
        im.pixels.assign(size_t(w) * h, level);
        im.record = Record(im.pixels.data(), 8, 0, w, h, w, dpi);
        return im;
    }

    // The image as a blue-green-red matrix (a copy).
    cv::Mat ToMat() const {
        cv::Mat m(record.nHeight, record.nWidth, CV_8UC3);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x) {
                const uint8_t* s = &pixels[size_t(y) * record.nLineBytes + x * 3];
                m.at<cv::Vec3b>(y, x) =
                    record.bBGR ? cv::Vec3b(s[0], s[1], s[2]) : cv::Vec3b(s[2], s[1], s[0]);
            }
        return m;
    }

    static KELVAIMG Record(uint8_t* data, int depth, int bgr, int w, int h, int lineBytes, int dpi) {
        KELVAIMG r{};
        r.pData = data;
        r.nDepth = depth;
        r.bBGR = bgr;
        r.nWidth = w;
        r.nHeight = h;
        r.nLineBytes = lineBytes;
        r.nImageSize = lineBytes * h;
        r.nXReso = r.nYReso = dpi;
        r.nEndX = w - 1;
        r.nEndY = h - 1;
        return r;
    }
};

} // namespace phototest
