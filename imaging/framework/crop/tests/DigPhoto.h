// Generated photos of an overhead scan: a card lying on a dark bed, with its true corners.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <utility>
#include <vector>

namespace qvfw::digtest {

struct Photo {
    cv::Mat mat;
    KELVAIMG img{};
    cv::Point2d corner[4]; // upper-left, upper-right, lower-left, lower-right
};

// A bed of 210 x 297 mm with a 85.6 x 54 mm card (printed lines on it) turned by angle degrees about
// (cx, cy) mm; a little sensor noise over everything.
inline Photo MakePhoto(int dpi, double angle, double cx = 100, double cy = 140, bool card = true) {
    const double px = dpi / 25.4;
    Photo p;
    p.mat = cv::Mat(int(297 * px), int(210 * px), CV_8UC3, cv::Scalar(50, 45, 45));
    const double a = angle * CV_PI / 180, c = std::cos(a), s = std::sin(a);
    auto place = [&](double x, double y) {
        return cv::Point2d(cx * px + x * px * c - y * px * s, cy * px + x * px * s + y * px * c);
    };
    const double hw = 85.6 / 2, hh = 54.0 / 2;
    p.corner[0] = place(-hw, -hh), p.corner[1] = place(hw, -hh), p.corner[2] = place(-hw, hh),
    p.corner[3] = place(hw, hh);
    auto poly = [&](double x0, double y0, double x1, double y1, cv::Scalar colour) {
        std::vector<cv::Point> pts;
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            const cv::Point2d q = place(x, y);
            pts.emplace_back(int(std::lround(q.x * 16)), int(std::lround(q.y * 16)));
        }
        cv::fillConvexPoly(p.mat, pts, colour, cv::LINE_AA, 4);
    };
    if (card) {
        poly(-hw, -hh, hw, hh, cv::Scalar(230, 238, 240));
        for (int line = 0; line < 4; ++line)
            poly(-hw + 7, -hh + 8 + line * 10, -hw + 55, -hh + 10.5 + line * 10, cv::Scalar(90, 30, 30));
    }
    cv::Mat noise(p.mat.size(), CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(2));
    p.mat += noise;
    p.img = KELVAIMG{
        p.mat.data, 24,  0, p.mat.cols, p.mat.rows,     int32_t(p.mat.step), int32_t(p.mat.step * p.mat.rows),
        dpi,        dpi, 0, 0,          p.mat.cols - 1, p.mat.rows - 1};
    return p;
}

// The upright box around the card, widened by margin pixels on every side.
inline KELVADIGPOS AreaAround(const Photo& p, double margin) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const cv::Point2d& q : p.corner) {
        l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), b = std::max(b, q.y);
    }
    const int64_t L = int64_t(l - margin), T = int64_t(t - margin), R = int64_t(r + margin),
                  B = int64_t(b + margin);
    return KELVADIGPOS{{L, T}, {R, T}, {L, B}, {R, B}};
}

} // namespace qvfw::digtest
