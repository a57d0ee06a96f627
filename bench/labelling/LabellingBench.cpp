// newlb_xy2, lbefs_xy2 and GetLabelData4 against cv::connectedComponentsWithStats on rendered pages
// at 200, 300 and 400 dpi. One thread, interleaved repetitions, medians, ratio ours / peer.
//
//   labelling_bench [repetitions]
#include "binarize/BinLabel.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace glyphread::tables;
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<uint8_t> work(std::max<size_t>(kLbWorkBytes, kLbefsTableBytes));
    std::vector<LB32> table(kLbTableRecords);
    for (int dpi : {200, 300, 400}) {
        qv::pagegen::PageLayout layout;
        layout.dpi = dpi;
        layout.widthPx = dpi * 8;
        layout.heightPx = dpi * 11;
        layout.script = qv::pagegen::Script::Cjk;
        std::string error;
        const auto page = qv::pagegen::render(layout, &error);
        if (!page) {
            std::fprintf(stderr, "page: %s\n", error.c_str());
            return 1;
        }
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page->bits(&rowBytes); // rows of whole 32-bit words
        const int w = page->width, h = page->height, width = rowBytes * 8;
        cv::Mat m(h, w, CV_8U);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m.at<uint8_t>(y, x) = ((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
        cv::Mat labels, stats, centroids;
        std::vector<int32_t> labelimg(size_t(w) * h);
        int32_t count = 0, err = 0;
        std::printf("%d dpi page, %d x %d\n", dpi, w, h);
        auto cvRun = [&] { cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S); };
        qv::bench::compareInterleaved(
            "newlb_xy2 (label image)", reps,
            [&] {
                newlb_xy2(bits.data(), labelimg.data(), work.data(), width, 0, 0, w - 1, h - 1, &count,
                          table.data());
            },
            cvRun, "ours", "cv stats 8");
        qv::bench::compareInterleaved(
            "lbefs_xy2 (boxes)", reps,
            [&] {
                std::fill(work.begin(), work.begin() + kLbefsTableBytes, 0);
                lbefs_xy2(bits.data(), nullptr, work.data(), width, 0, 0, w - 1, h - 1, &count, table.data(),
                          &err);
            },
            cvRun, "ours", "cv stats 8");
        // The noise filters label 128-row strips, 4-connected.
        cv::Mat strip = m(cv::Rect(0, 0, w, std::min(h, 128)));
        qv::bench::compareInterleaved(
            "GetLabelData4 (128-row strips)", reps,
            [&] {
                for (int y0 = 0; y0 < h; y0 += 128) {
                    CLABEL_REC* l = nullptr;
                    uint16_t n = 0;
                    int32_t bc = 0, *bands = nullptr;
                    if (GetLabelData4(&l, &n, bits.data() + size_t(y0) * rowBytes, uint16_t(w),
                                      std::min(128, h - y0), uint16_t(rowBytes), &bc, &bands, nullptr) == 0)
                        glyphread::binarize::freeLabelData(l, n, bands);
                }
            },
            [&] {
                for (int y0 = 0; y0 < h; y0 += 128)
                    cv::connectedComponentsWithStats(m(cv::Rect(0, y0, w, std::min(128, h - y0))), labels,
                                                     stats, centroids, 4, CV_32S);
            },
            "ours", "cv stats 4");
    }
    return 0;
}
