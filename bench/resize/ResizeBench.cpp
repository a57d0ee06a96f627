// The orientation plug-in's three scaling kernels against OpenCV's resize with the same interpolation,
// in one run: the same 8-bit grey text-line images and sizes on both sides, OpenCV on one thread as the
// kernels run. Each repetition times both in alternating order; one line per case gives both medians,
// OpenCV's range and the ratio ours / OpenCV.
#include "Resize.h"

#include "qv/bench/Interleaved.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

int main() {
    cv::setNumThreads(1);
    constexpr int kReps = 41;
    const struct {
        const char* name;
        int rows, cols, toRows, toCols;
    } cases[] = {{"text line 48x900 to 32x600", 48, 900, 32, 600},
                 {"text line 24x400 to 32x533", 24, 400, 32, 533},
                 {"page band 300x2480 to 150x1240", 300, 2480, 150, 1240}};
    const struct {
        const char* name;
        murn::ResizeMethod method;
        int interpolation;
    } methods[] = {{"bilinear", murn::Bilinear, cv::INTER_LINEAR},
                   {"nearest", murn::Nearest, cv::INTER_NEAREST},
                   {"bicubic", murn::Bicubic, cv::INTER_CUBIC}};
    for (const auto& c : cases) {
        murn::CMat<uint8_t> src;
        src.Init(c.rows, c.cols, 1);
        cv::Mat view(c.rows, c.cols, CV_8UC1, src.data, size_t(src.step));
        cv::RNG rng(3);
        rng.fill(view, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(view, view, cv::Size(5, 5), 1.5);
        for (const auto& m : methods) {
            murn::CMat<uint8_t> ours;
            cv::Mat peer;
            char name[96];
            std::snprintf(name, sizeof name, "%s, %s", c.name, m.name);
            qv::bench::compareInterleaved(
                name, kReps,
                [&] {
                    murn::ResizeImage(src, &ours, {c.toCols, c.toRows}, m.method);
                },
                [&] { cv::resize(view, peer, cv::Size(c.toCols, c.toRows), 0, 0, m.interpolation); }, "ours",
                "cv::resize", 3);
        }
    }
    return 0;
}
