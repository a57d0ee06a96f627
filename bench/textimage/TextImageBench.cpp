// vumo_ocr_GrayToTextImg and vumo_ocr_BitmapToTextImg (the same page as a 24-bit bitmap) on drawn
// grey pages (dark strokes on a noisy light ground, 200 dpi), one thread, interleaved repetitions,
// medians, against cv::ximgproc::niBlackThreshold (Niblack and Sauvola) and Otsu cv::threshold; then
// the foreground F-measure of each against the ink mask. Then the Niblack evaluation against the threshold
// over the explicitly enlarged window.
//
//   textimage_bench [repetitions]
#include "colour/textimage/Niblack.h"
#include "glyphread/TextImage.h"
#include "glyphread/WinTypes.h"

#include "qv/bench/Interleaved.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

struct Page {
    int w, h;
    cv::Mat grey; // stride padded to 4 bytes
    cv::Mat ink;  // 255 where ink
};

Page drawPage(int w, int h, uint32_t seed) {
    Page p{w, h, cv::Mat(h, (w + 3) & ~3, CV_8U, cv::Scalar(215)), cv::Mat(h, w, CV_8U, cv::Scalar(0))};
    std::mt19937 rng(seed);
    for (int y0 = 10; y0 + 20 < h; y0 += 30)
        for (int x0 = 10; x0 + 16 < w; x0 += 22) {
            const int kind = int(rng() % 3);
            cv::Rect r(x0, y0, 16, 18);
            if (kind == 0) cv::rectangle(p.ink, r, 255, 3);
            if (kind == 1) cv::line(p.ink, {x0, y0 + 9}, {x0 + 15, y0 + 9}, 255, 3);
            if (kind == 2) cv::line(p.ink, {x0 + 8, y0}, {x0 + 8, y0 + 17}, 255, 3);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int noise = int(rng() % 21) - 10;
            const int v = p.ink.at<uint8_t>(y, x) ? 40 : 215;
            p.grey.at<uint8_t>(y, x) = uint8_t(std::clamp(v + noise, 0, 255));
        }
    return p;
}

double fMeasure(const cv::Mat& ink, const std::function<bool(int, int)>& black) {
    long long tp = 0, fp = 0, fn = 0;
    for (int y = 0; y < ink.rows; ++y)
        for (int x = 0; x < ink.cols; ++x) {
            const bool t = ink.at<uint8_t>(y, x) != 0, b = black(x, y);
            tp += t && b;
            fp += !t && b;
            fn += t && !b;
        }
    return tp ? 2.0 * tp / (2.0 * tp + fp + fn) : 0.0;
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int bruteForce(const uint8_t* g, int w, int h, int x, int y, int f, int W, double k) {
    const int a = (W - 1) / 2;
    long long s1 = 0, s2 = 0;
    for (int Y = y * f - a; Y <= y * f + a; ++Y)
        for (int X = x * f - a; X <= x * f + a; ++X) {
            const int px = floorDiv(X, f), py = floorDiv(Y, f);
            long long v = 0;
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    const long long wx = std::max(0, f - std::abs(X - (px + i) * f));
                    const long long wy = std::max(0, f - std::abs(Y - (py + j) * f));
                    v += wx * wy * g[size_t(std::clamp(py + j, 0, h - 1)) * w + std::clamp(px + i, 0, w - 1)];
                }
            s1 += v;
            s2 += v * v;
        }
    const long long ff = 1LL * f * f, ww = 1LL * W * W;
    const long long mean = s1 / (ff * ww);
    const double var = double(s2) / double(ff * ff * ww) - double(mean) * double(mean);
    return var < 0 ? int(mean) : int(double(mean) + k * std::sqrt(var));
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    cv::setNumThreads(1);
    const Page p = drawPage(800, 600, 7);
    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    vumo_ocr_ExtractTextPara(200, p.w, p.h, &para, &W, &H, &size);
    std::vector<uint8_t> text(size);
    const size_t rowBytes = size / H;
    const cv::Mat roi = p.grey(cv::Rect(0, 0, p.w, p.h)).clone();
    cv::Mat niblack, sauvola, otsu;
    auto ours = [&] {
        vumo_ocr_GrayToTextImg(p.grey.data, unsigned(p.w), unsigned(p.h), 0, text.data(), para);
    };
    qv::bench::compareInterleaved(
        "text image 800x600 vs Niblack", reps, ours,
        [&] { cv::ximgproc::niBlackThreshold(roi, niblack, 255, cv::THRESH_BINARY_INV, 15, -0.2); }, "ours",
        "niBlackThreshold");
    qv::bench::compareInterleaved(
        "text image 800x600 vs Sauvola", reps, ours,
        [&] {
            cv::ximgproc::niBlackThreshold(roi, sauvola, 255, cv::THRESH_BINARY_INV, 15, 0.2,
                                           cv::ximgproc::BINARIZATION_SAUVOLA);
        },
        "ours", "Sauvola");
    qv::bench::compareInterleaved(
        "text image 800x600 vs Otsu", reps, ours,
        [&] { cv::threshold(roi, otsu, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU); }, "ours", "Otsu");
    // The same page as a 24-bit bitmap through the colour route.
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = p.w;
    header.biHeight = p.h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const size_t dibStride = (size_t(p.w) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> dib(dibStride * p.h, 0);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            for (int c = 0; c < 3; ++c)
                dib[size_t(y) * dibStride + 3 * size_t(x) + c] = p.grey.at<uint8_t>(y, x);
    std::vector<uint8_t> bitmapText(size);
    auto bitmap = [&] { vumo_ocr_BitmapToTextImg(&header, dib.data(), 0, bitmapText.data(), para); };
    qv::bench::compareInterleaved(
        "bitmap text image 800x600 vs Niblack", reps, bitmap,
        [&] { cv::ximgproc::niBlackThreshold(roi, niblack, 255, cv::THRESH_BINARY_INV, 15, -0.2); }, "ours",
        "niBlackThreshold");
    qv::bench::compareInterleaved(
        "bitmap text image 800x600 vs Sauvola", reps, bitmap,
        [&] {
            cv::ximgproc::niBlackThreshold(roi, sauvola, 255, cv::THRESH_BINARY_INV, 15, 0.2,
                                           cv::ximgproc::BINARIZATION_SAUVOLA);
        },
        "ours", "Sauvola");
    qv::bench::compareInterleaved(
        "bitmap text image 800x600 vs Otsu", reps, bitmap,
        [&] { cv::threshold(roi, otsu, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU); }, "ours", "Otsu");
    const int f = para.expand;
    auto sampled = [&](const std::vector<uint8_t>& t) {
        return [&t, f, rowBytes](int x, int y) {
            const int X = x * f, Y = y * f;
            return (t[size_t(Y) * rowBytes + X / 8] & (0x80 >> (X % 8))) != 0;
        };
    };
    std::printf("  F-measure: grey entry %.4f  bitmap entry %.4f  Niblack %.4f  Sauvola %.4f  Otsu %.4f\n",
                fMeasure(p.ink, sampled(text)), fMeasure(p.ink, sampled(bitmapText)),
                fMeasure(p.ink, [&](int x, int y) { return niblack.at<uint8_t>(y, x) != 0; }),
                fMeasure(p.ink, [&](int x, int y) { return sauvola.at<uint8_t>(y, x) != 0; }),
                fMeasure(p.ink, [&](int x, int y) { return otsu.at<uint8_t>(y, x) != 0; }));

    // Niblack thresholds at every grid point of a 200 x 150 crop.
    const int cw = 200, ch = 150;
    std::vector<uint8_t> crop(size_t(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            crop[size_t(y) * cw + x] = roi.at<uint8_t>(y, x);
    const int sets[][2] = {{3, 7}, {3, 13}, {6, 13}, {8, 17}};
    for (const auto& s : sets) {
        NIBLACK_COEF c{};
        c.expand = s[0];
        c.window = s[1];
        c.k = -0.1;
        KEISU_Cal(&c);
        long long differ = 0, sink = 0;
        char name[64];
        std::snprintf(name, sizeof name, "Niblack f %d W %d, 30000 points", s[0], s[1]);
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x) {
                        unsigned t = 0;
                        NiblackCalALL(crop.data(), cw, ch, x, y, &t, c);
                        sink += t;
                    }
            },
            [&] {
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x)
                        sink += bruteForce(crop.data(), cw, ch, x, y, s[0], s[1], -0.1);
            },
            "weights", "enlarged window");
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                unsigned t = 0;
                NiblackCalALL(crop.data(), cw, ch, x, y, &t, c);
                differ += int(t) != bruteForce(crop.data(), cw, ch, x, y, s[0], s[1], -0.1);
            }
        std::printf("  differing thresholds: %lld (checksum %lld)\n", differ, sink % 1000);
    }
    return 0;
}
