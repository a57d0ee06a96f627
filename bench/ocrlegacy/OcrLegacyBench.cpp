// The older engine build's vector kernels against its plain kernels and against OpenCV on the same
// images: the Sobel magnitude (cv::Sobel with cv::magnitude), the run-based labelling
// (cv::connectedComponentsWithStats) and the mask AND (cv::bitwise_and). One thread, interleaved
// repetitions, medians, ratio ours / peer.
//
//   ocrlegacy_bench [repetitions]
#include "Kernels.h"
#include "RunLabel.h"

#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, so "abc" and "1" both end as 3 repetitions; with no
    // argument it is 9.
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    cv::setNumThreads(1);

    // A rendered A4 page at 300 dpi: its 1-bit rows and a grey form of them.
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    // A4 is 210 x 297 mm, and at 300 dpi 210 / 25.4 * 300 rounds to 2480 and 297 / 25.4 * 300 to
    // 3508. Change these together with the dpi.
    layout.widthPx = 2480;
    layout.heightPx = 3508;
    layout.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    layout.script = qv::pagegen::Script::Latin;
    layout.lineCount = 40;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    if (!page) {
        std::fprintf(stderr, "The page could not be rendered: %s\n", error.c_str());
        return 1;
    }
    int rowBytes = 0;
    std::vector<uint8_t> bits = page->bits(&rowBytes);
    const int w = page->width, h = page->height;
    cv::Mat binary(h, w, CV_8U), grey(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are packed with the leftmost in the highest bit: x = 10 reads byte 1 of the
            // row shifted right by 5. A set bit is ink.
            const bool black = (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            // OpenCV labels nonzero pixels, so ink has to be the nonzero value here.
            binary.at<uint8_t>(y, x) = black ? 255 : 0;
            grey.at<uint8_t>(y, x) = black ? 40 : 220;
        }
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    std::vector<uint8_t> edge(size_t(w) * h);
    std::printf("page %d x %d at 300 dpi, %d repetitions, one thread\n", w, h, reps);

    // The kernels get no row stride for the grey image, which works because a Mat created whole
    // has no gaps between its rows.
    auto plainSobel = [&] { sobelv_Euclid_Thread(grey.data, w, h, edge.data(), 0, 1); };
    auto vectorSobel = [&] { sobelv_Euclid_Thread_SSE2(grey.data, w, h, edge.data(), 0, 1); };
    auto cvSobel = [&] {
        cv::Mat gx, gy, m;
        cv::Sobel(grey, gx, CV_32F, 1, 0, 3);
        cv::Sobel(grey, gy, CV_32F, 0, 1, 3);
        cv::magnitude(gx, gy, m);
        // The conversion saturates: a straight 40 to 220 edge blurs to 40, 85, 175, 220, and the
        // gradient at 85 is 4 * (175 - 40) = 540, stored as 255.
        m.convertTo(m, CV_8U);
    };
    qv::bench::compareInterleaved("Sobel magnitude", reps, vectorSobel, plainSobel, "vector", "plain");
    // The vector kernel is measured again here, so each ratio rests on runs interleaved with its
    // own peer.
    qv::bench::compareInterleaved("Sobel magnitude", reps, vectorSobel, cvSobel, "vector",
                                  "cv::Sobel+magnitude");

    auto fast = [&] {
        LB32* t = nullptr;
        uint32_t n = 0;
        GetLabelData32_FAST(&t, &n, bits.data(), w, h, rowBytes, nullptr, nullptr, nullptr, 1, 0, 0, nullptr);
        // Each run starts from a null pointer and frees its label table, so repetitions don't pile
        // up memory.
        GR_FREE(t);
    };
    auto pixelBased = [&] {
        LB32* t = nullptr;
        uint32_t n = 0;
        GetLabelData32(&t, &n, bits.data(), w, h, rowBytes, nullptr, nullptr, nullptr, 1, 0, 0, nullptr);
        GR_FREE(t);
    };
    auto cvLabels = [&] {
        cv::Mat labels, stats, centroids;
        cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
    };
    qv::bench::compareInterleaved("32-bit labelling", reps, fast, pixelBased, "runs", "pixels");
    qv::bench::compareInterleaved("32-bit labelling", reps, fast, cvLabels, "runs",
                                  "cv::connectedComponents");

    // The mask is the page's bytes in reverse order, which gives an operand of equal length.
    std::vector<uint8_t> target(bits), source(bits.rbegin(), bits.rend());
    // Both Mats wrap the vectors' storage without copying, so neither vector may be resized while
    // they are in use.
    cv::Mat a(1, int(target.size()), CV_8U, target.data()), b(1, int(source.size()), CV_8U, source.data());
    auto plainAnd = [&] { memand(target.data(), source.data(), target.size()); };
    auto vectorAnd = [&] { memand_SSE2(target.data(), source.data(), target.size()); };
    // The result goes back into target. ANDing the same source again changes nothing, so later
    // repetitions see stable data.
    auto cvAnd = [&] { cv::bitwise_and(a, b, a); };
    qv::bench::compareInterleaved("mask AND", reps, vectorAnd, plainAnd, "vector", "plain", 3);
    qv::bench::compareInterleaved("mask AND", reps, vectorAnd, cvAnd, "vector", "cv::bitwise_and", 3);
    return 0;
}
