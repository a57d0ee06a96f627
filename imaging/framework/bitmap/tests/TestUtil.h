#pragma once

#include "qv/bitmap/ABitmap.h"

#include <opencv2/core.hpp>

#include <random>
#include <string>
#include <vector>

namespace bmtest {

// 1-bit bitmap from a 0/non-zero 8-bit matrix (non-zero = black).
inline CABitmap pack(const cv::Mat& m) {
    CABitmap b;
    b.alloc(m.cols, m.rows, 1, 0);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            if (m.at<uint8_t>(y, x)) b.pset(x, y, 1UL);
    return b;
}

// 8-bit matrix, 1 for black, from a 1-bit bitmap.
inline cv::Mat unpack(const CABitmap& b) {
    cv::Mat m(b.m_height, b.m_width, CV_8U, cv::Scalar(0));
    for (int y = 0; y < b.m_height; ++y)
        for (int x = 0; x < b.m_width; ++x)
            m.at<uint8_t>(y, x) = b.getBit(x, y) ? 1 : 0;
    return m;
}

// 1-bit bitmap from rows of '#' (black) and '.' (white).
inline CABitmap fromText(const std::vector<std::string>& rows) {
    CABitmap b;
    b.alloc(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 1, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') b.pset(static_cast<int>(x), static_cast<int>(y), 1UL);
    return b;
}

// True when every padding bit after the last pixel of each row (up to the row's end) is 0.
inline bool paddingClear(const CABitmap& b) {
    for (int y = 0; y < b.m_height; ++y)
        for (int x = b.m_width; x < b.m_rowbytes * 8; ++x)
            if (b.row(y)[x >> 3] & (0x80 >> (x & 7))) return false;
    return true;
}

inline cv::Mat randomInk(std::mt19937& rng, int w, int h, double ink) {
    cv::Mat m(h, w, CV_8U);
    std::bernoulli_distribution d(ink);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<uint8_t>(y, x) = d(rng) ? 1 : 0;
    return m;
}

} // namespace bmtest
