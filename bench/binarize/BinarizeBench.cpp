// The binarisation entries the engine uses (Niblack_DeltaG_NoizeRemove_fast with window 7, NDG_SPNibFast
// with the weight-plane values) against cv::ximgproc::niBlackThreshold (Niblack and Sauvola) and
// Leptonica's pixSauvolaBinarize on the same rendered pages at 300 and 400 dpi, clean and degraded
// (blur, 3 % noise, shaded background). One thread, interleaved repetitions, medians; each line
// gives Mpixel/s of both sides and their ratio, then the ink F1 of every method against the clean
// render (the sub-pixel image is sampled at the source pixels).
//
//   binarize_bench [repetitions]
#include "binarize/NoiseRemove.h"
#include "binarize/TwoStage.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"

#include <leptonica/allheaders.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Releases the images that the two binarisation entries allocate. The first run of each passes a
// null pointer, so this has to accept null.
extern "C" void FreeBinImg(uint8_t* image);

namespace {

// The two matrices can differ in width: grey includes the row padding, while ink has the true page
// width, from which main takes its dimensions.
struct Sample {
    std::string name;
    cv::Mat grey; // rows padded to 4 bytes
    cv::Mat ink;  // 255 where the clean render has ink
};

std::vector<Sample> samples() {
    std::vector<Sample> out;
    for (int dpi : {300, 400}) {
        qv::pagegen::PageLayout layout;
        layout.dpi = dpi;
        layout.widthPx = dpi * 5;
        layout.heightPx = dpi * 4;
        layout.marginInch = 0.4;
        layout.script = qv::pagegen::Script::Cjk;
        layout.fontPt = 10;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        if (!page) {
            std::fprintf(stderr, "page: %s\n", error.c_str());
            std::exit(1);
        }
        // Rounds the row up to a multiple of 4 bytes: 1501 becomes 1504, 1500 stays. The entries
        // under test receive only the header and the data pointer, no stride.
        const int w = page->width, h = page->height, stride = (w + 3) & ~3;
        cv::Mat clean(h, stride, CV_8U, cv::Scalar(255));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                clean.at<uint8_t>(y, x) = page->grey[size_t(y) * w + x];
        // The truth covers the real columns only and is taken before any degrading; both samples
        // of a resolution share it.
        cv::Mat ink = clean(cv::Rect(0, 0, w, h)) < 128;
        out.push_back({std::to_string(dpi) + " dpi clean", clean, ink});
        cv::Mat degraded;
        cv::GaussianBlur(clean, degraded, cv::Size(5, 5), 1.2);
        // Seeded by the resolution, so each run gets the same noise.
        std::mt19937 rng{uint32_t(dpi)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = degraded.at<uint8_t>(y, x);
                // Brightness is scaled by 170/255 at the left edge, rising to nearly full at the
                // right, and up to 40 is added towards the top. White becomes 170 + 40 = 210 in
                // the top left corner; in the top right the sum passes 255 and is clamped below.
                v = v * (170 + 85 * x / w) / 255 + 40 * (h - y) / h; // shaded from one corner
                if (rng() % 100 < 3) v = int(rng() % 256);
                degraded.at<uint8_t>(y, x) = uint8_t(std::clamp(v, 0, 255));
            }
        out.push_back({std::to_string(dpi) + " dpi degraded", degraded, ink});
    }
    return out;
}

// Takes the result as a predicate, so packed bits, bytes and Leptonica images are scored by the
// same loop. With 90 hits, 10 false and 30 missed pixels it gives 180 / 220 = 0.82; without a hit
// it returns 0, which also avoids 0 / 0.
double f1(const cv::Mat& ink, const std::function<bool(int, int)>& black) {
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

bool bitAt(const uint8_t* image, int stride, int x, int y) {
    // The leftmost pixel is the high bit: x = 10 is read from byte 1 with a shift of 5.
    return (image[size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    for (const Sample& s : samples()) {
        const int w = s.ink.cols, h = s.ink.rows;
        const double mpix = double(w) * h / 1e6;
        BITMAPINFOHEADER header{};
        header.biWidth = w;
        header.biHeight = h;
        header.biBitCount = 8;
        // A compact copy without the padding, so the peers process exactly the page's pixels.
        cv::Mat view = s.grey(cv::Rect(0, 0, w, h)).clone();
        cv::Mat niblack, sauvola;
        // Each pointer owns the output of its latest run. The next run frees it first, and the
        // last one is kept for the F1 scores.
        uint8_t* fast = nullptr;
        uint8_t* sub = nullptr;
        int32_t fastStride = 0, subW = 0, subH = 0, subStride = 0;
        auto runFast = [&] {
            FreeBinImg(fast);
            Niblack_DeltaG_NoizeRemove_fast(&header, s.grey.data, 7, 6, &fast, &fastStride, -0.1f, 8, 8, 0, 0,
                                            w - 1, h - 1);
        };
        auto runSub = [&] {
            FreeBinImg(sub);
            NDG_SPNibFast(&header, s.grey.data, 15, 13, 3, &sub, -0.1f, 8, 0, -0.3f, 10, 0, &subW, &subH,
                          &subStride, 0, 0, w - 1, h - 1);
        };
        auto runNiblack = [&] {
            // The inverted threshold marks ink as 255, which is why the scoring below tests for
            // non-zero.
            cv::ximgproc::niBlackThreshold(view, niblack, 255, cv::THRESH_BINARY_INV, 15, -0.2,
                                           cv::ximgproc::BINARIZATION_NIBLACK);
        };
        auto runSauvola = [&] {
            cv::ximgproc::niBlackThreshold(view, sauvola, 255, cv::THRESH_BINARY_INV, 15, 0.2,
                                           cv::ximgproc::BINARIZATION_SAUVOLA);
        };
        // Filled once outside the timed calls, so converting the page is not charged to Leptonica.
        PIX* pix = pixCreate(w, h, 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixSetPixel(pix, x, y, view.at<uint8_t>(y, x));
        PIX* lept = nullptr;
        auto runLept = [&] {
            if (lept) pixDestroy(&lept);
            // Leptonica takes the half-width, so 7 means a window of 2 * 7 + 1 = 15, the same as
            // the OpenCV calls use.
            pixSauvolaBinarize(pix, 7, 0.34f, 1, nullptr, nullptr, nullptr, &lept);
        };
        std::printf("%s, %d x %d (%.2f Mpixel)\n", s.name.c_str(), w, h, mpix);
        // Times one pair, swapping the order on odd repetitions. The ratio is peer time over ours,
        // so above 1 our side is faster. 1.8 Mpixel in 6 ms prints as 300 Mpixel/s.
        auto line = [&](const char* name, const std::function<void()>& ours,
                        const std::function<void()>& peer, const char* peerName) {
            std::vector<double> a, b;
            for (int r = 0; r < reps; ++r) {
                if (r % 2) {
                    b.push_back(qv::bench::millisOf(peer));
                    a.push_back(qv::bench::millisOf(ours));
                } else {
                    a.push_back(qv::bench::millisOf(ours));
                    b.push_back(qv::bench::millisOf(peer));
                }
            }
            const double ma = qv::bench::medianOf(a), mb = qv::bench::medianOf(b);
            std::printf("  %-34s ours %8.2f Mpixel/s   %-18s %8.2f Mpixel/s   ratio %.2f\n", name,
                        mpix / ma * 1e3, peerName, mpix / mb * 1e3, mb / ma);
        };
        line("NoizeRemove_fast vs Niblack", runFast, runNiblack, "cv Niblack");
        line("NoizeRemove_fast vs Sauvola", runFast, runSauvola, "cv Sauvola");
        line("NoizeRemove_fast vs lept Sauvola", runFast, runLept, "lept Sauvola");
        line("NDG_SPNibFast vs Niblack", runSub, runNiblack, "cv Niblack");
        line("NDG_SPNibFast vs lept Sauvola", runSub, runLept, "lept Sauvola");
        // Scores what the last timed runs left behind, so it must follow the lines above; reps is
        // at least 1, so every output has been made. The output of NDG_SPNibFast is read at three
        // times the page coordinates, giving one sample per source pixel.
        std::printf("  ink F1: NoizeRemove_fast %.4f  NDG_SPNibFast %.4f  cv Niblack %.4f  cv Sauvola %.4f  "
                    "lept Sauvola %.4f\n",
                    f1(s.ink, [&](int x, int y) { return bitAt(fast, fastStride, x, y); }),
                    f1(s.ink, [&](int x, int y) { return bitAt(sub, subStride, 3 * x, 3 * y); }),
                    f1(s.ink, [&](int x, int y) { return niblack.at<uint8_t>(y, x) != 0; }),
                    f1(s.ink, [&](int x, int y) { return sauvola.at<uint8_t>(y, x) != 0; }),
                    f1(s.ink, [&](int x, int y) {
                        l_uint32 v = 0;
                        pixGetPixel(lept, x, y, &v);
                        return v != 0;
                    }));
        FreeBinImg(fast);
        FreeBinImg(sub);
        pixDestroy(&lept);
        pixDestroy(&pix);
    }
    return 0;
}
