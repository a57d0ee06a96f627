// The slanted-text image tools against OpenCV on a rendered Japanese text area: the bicubic
// stretch (kernel 0, a = -1, and kernel 2, a = -0.5) against cv::resize(INTER_CUBIC, a = -0.75),
// the 3 x 3 and 5 x 5 Gaussians against cv::GaussianBlur, and the grey shear against cv::warpAffine.
// One thread, interleaved repetitions, medians; each result line gives both times and their ratio,
// and the largest pixel difference of the two outputs.
//
//   slantimage_bench [repetitions]
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"
#include "regions/slant/SlantImage.h"
#include "regions/slant/SlantNormalize.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

cv::Mat renderedArea() {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 600;
    layout.heightPx = 300;
    layout.marginInch = 0.1;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 10;
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    if (!page) {
        std::fprintf(stderr, "page: %s\n", error.c_str());
        std::exit(1);
    }
    cv::Mat grey(page->height, page->width, CV_8U);
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            grey.at<uint8_t>(y, x) = page->grey[size_t(y) * page->width + x];
    return grey;
}

// A top-down 24-bit DIB section of the grey image (all three channels equal).
HBITMAP toBitmap(const cv::Mat& grey) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = grey.cols;
    info.bmiHeader.biHeight = -grey.rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, 0, &bits, nullptr, 0);
    const int row = (grey.cols * 3 + 3) / 4 * 4;
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            for (int c = 0; c < 3; ++c)
                static_cast<uint8_t*>(bits)[size_t(y) * row + x * 3 + c] = grey.at<uint8_t>(y, x);
    return bmp;
}

int largestDifference(const cv::Mat& a, const cv::Mat& b) {
    double m = 0;
    cv::minMaxLoc(cv::abs(a - b) | cv::abs(b - a), nullptr, &m);
    return int(m);
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 15;
    const cv::Mat grey = renderedArea();
    std::printf("area %d x %d, %d repetitions\n", grey.cols, grey.rows, reps);

    HBITMAP bmp = toBitmap(grey);
    RECT rect{0, 0, grey.cols, grey.rows};
    for (int kernel : {0, 2}) {
        cv::Mat ours, peer;
        auto runOurs = [&] {
            HBITMAP out = sla_StretchBitmapBicubic(bmp, grey.cols * 2, grey.rows * 2, &rect, uint8_t(kernel));
            const auto* info = static_cast<const BITMAPINFO*>(out);
            const cv::Mat bgra(grey.rows * 2, grey.cols * 2, CV_8UC4, GetBitPointer(info));
            cv::extractChannel(bgra, ours, 0);
            DeleteObject(out);
        };
        auto runPeer = [&] {
            cv::resize(grey, peer, cv::Size(grey.cols * 2, grey.rows * 2), 0, 0, cv::INTER_CUBIC);
        };
        const std::string name = "stretch x2, kernel " + std::to_string(kernel);
        qv::bench::compareInterleaved(name.c_str(), reps, runOurs, runPeer, "ours", "cv::resize(CUBIC)");
        // Our sample grid is anchored at the pixels (destination j samples source j / 2) where
        // resize centres it; the same grid through warpAffine's cubic gives the like-for-like figure.
        cv::Mat anchored;
        const cv::Mat half = (cv::Mat_<double>(2, 3) << 0.5, 0, 0, 0, 0.5, 0);
        cv::warpAffine(grey, anchored, half, ours.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REPLICATE);
        std::printf("  largest pixel difference: %d (vs resize), %d (vs pixel-anchored cubic)\n",
                    largestDifference(ours, peer), largestDifference(ours, anchored));
    }
    DeleteObject(bmp);

    for (int kind : {1, 2}) {
        cv::Mat ours(grey.size(), CV_8U), peer;
        auto runOurs = [&] {
            uint8_t* out = nullptr;
            sla_GrayImgGaussian(grey.data, grey.cols, grey.rows, kind, &out);
            std::memcpy(ours.data, out, size_t(grey.cols) * grey.rows);
            GR_FREE(out);
        };
        // The 3 x 3 table is the binomial kernel of sigma 0.85; the 5 x 5 one is near sigma 1.
        const int size = kind == 1 ? 3 : 5;
        const double sigma = kind == 1 ? 0.85 : 1.0;
        auto runPeer = [&] {
            cv::GaussianBlur(grey, peer, cv::Size(size, size), sigma, sigma, cv::BORDER_REPLICATE);
        };
        const std::string name = "gaussian " + std::to_string(size) + "x" + std::to_string(size);
        qv::bench::compareInterleaved(name.c_str(), reps, runOurs, runPeer, "ours", "cv::GaussianBlur");
        std::printf("  largest pixel difference: %d\n", largestDifference(ours, peer));
    }

    for (double angle : {-15.0, 20.0}) {
        cv::Mat ours, peer;
        auto runOurs = [&] {
            uint8_t* out = nullptr;
            int w = 0, h = 0;
            Slant_normalization_gray(grey.data, grey.cols, grey.rows, &out, &w, &h, angle);
            ours = cv::Mat(h, w, CV_8U, out).clone();
            GR_FREE(out);
        };
        const double t = std::tan(angle * M_PI / 180);
        const int w = int(grey.rows * std::fabs(t) + grey.cols + 0.5);
        // Output (j, i) takes source column j + i t - (t > 0 ? H t : 0): the inverse map of warpAffine.
        const cv::Mat map = (cv::Mat_<double>(2, 3) << 1, t, t > 0 ? -grey.rows * t : 0, 0, 1, 0);
        auto runPeer = [&] {
            cv::warpAffine(grey, peer, map, cv::Size(w, grey.rows), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT, cv::Scalar(0));
        };
        const std::string name = "grey shear " + std::to_string(int(angle)) + " deg";
        qv::bench::compareInterleaved(name.c_str(), reps, runOurs, runPeer, "ours", "cv::warpAffine");
        // The last row and column stay 0 in ours; compare inside them.
        const cv::Rect inner(0, 0, std::min(ours.cols, peer.cols) - 1, ours.rows - 1);
        // Ours truncates the source column toward zero, warpAffine rounds it: edges move by a pixel.
        const cv::Mat differs = ours(inner) != peer(inner);
        std::printf(
            "  largest pixel difference (inside the last row and column): %d, pixels differing %.2f %%\n",
            largestDifference(ours(inner), peer(inner)), 100.0 * cv::countNonZero(differs) / inner.area());
    }
    return 0;
}
