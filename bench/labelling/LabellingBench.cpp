// newlb_xy2, lbefs_xy2, GetLabelData4 and the crowded-page labeller GetLabelData2 against
// cv::connectedComponentsWithStats on rendered pages at 200, 300 and 400 dpi; the photograph
// statistics GetSumPpSd (black pixels and runs) against cv::countNonZero plus a run count, and the
// half-size normalisation norm2 against cv::resize with INTER_AREA. One thread, interleaved
// repetitions, medians, ratio ours / peer.
//
//   labelling_bench [repetitions]
#include "binarize/BinLabel.h"
#include "glyphread/Memory.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"
#include "regions/ryouiki/Photographs.h"
#include "regions/ryouiki/TextAreas.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1. Black becomes 255
// because OpenCV labels the non-zero pixels and takes zero as background.
cv::Mat toMat(const uint8_t* bits, int w, int h, int rowBytes) {
    cv::Mat m(h, w, CV_8U);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<uint8_t>(y, x) = ((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
    return m;
}

// Black pixels, and black runs along the rows plus those down the columns, as the photograph
// statistics count them.
void cvPixelsAndRuns(const cv::Mat& m, uint32_t* black, uint32_t* runs) {
    *black = uint32_t(cv::countNonZero(m));
    // Each run is counted at its first pixel: a black pixel begins a row run when its left
    // neighbour is white or missing, and a column run when the one above is. A lone pixel counts
    // 2; a block 3 wide and 2 high counts 2 + 3 = 5.
    uint32_t n = 0;
    for (int y = 0; y < m.rows; ++y) {
        const uint8_t* row = m.ptr<uint8_t>(y);
        const uint8_t* above = y > 0 ? m.ptr<uint8_t>(y - 1) : nullptr;
        for (int x = 0; x < m.cols; ++x)
            n += (row[x] && (x == 0 || !row[x - 1])) + (row[x] && (!above || !above[x]));
    }
    *runs = n;
}

// A text page with a halftone photograph in its lower half: the crowded page the photograph
// labeller and statistics are made for.
void photoPage(int dpi, int reps) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    // 8 x 11 inches, so 200 dpi gives 1600 x 2200 pixels.
    layout.widthPx = dpi * 8;
    layout.heightPx = dpi * 11;
    layout.script = qv::pagegen::Script::Latin;
    std::string error;
    const auto text = qv::pagegen::render(layout, &error);
    if (!text) {
        std::fprintf(stderr, "page: %s\n", error.c_str());
        return;
    }
    // Filled in by bits(), so that call has to come before the canvas is made with the same row
    // length.
    int rowBytes = 0;
    std::vector<uint8_t> bits = text->bits(&rowBytes);
    qv::pagegen::BitCanvas page(text->width, text->height, rowBytes);
    page.bits = std::move(bits);
    // The photograph is 1.5 inches square, one inch from the left and bottom edges. At 300 dpi on
    // 3300 rows it covers columns 300 to 749 and rows 2550 to 2999, both ends included.
    const int side = dpi * 3 / 2;
    qv::pagegen::drawPhoto(page, dpi, page.height - side - dpi, dpi + side - 1, page.height - dpi - 1, 4,
                           uint32_t(dpi));
    // w is the page itself, while width counts all bits of a stored row, padding included.
    const int w = page.width, h = page.height, width = rowBytes * 8;
    const cv::Mat m = toMat(page.bits.data(), w, h, rowBytes);
    std::printf("%d dpi page with a %d x %d photograph\n", dpi, side, side);
    cv::Mat labels, stats, centroids;
    int status = 0, found = 0;
    qv::bench::compareInterleaved(
        "GetLabelData2 (crowded page)", reps,
        [&] {
            LB* table = nullptr;
            // Set again in every run, because the call returns its result in the same variable.
            uint16_t count = 65535;
            int bandCount = 0, *bands = nullptr;
            status = GetLabelData2(&table, &count, page.bits.data(), width, h, rowBytes, &bandCount, &bands,
                                   nullptr);
            // A failed call shows as 0 components, and the status is printed beside it; the two
            // arrays are freed only after success.
            found = status == 0 ? count : 0;
            if (status == 0) {
                GR_FREE(table);
                GR_FREE(bands);
            }
        },
        [&] { cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S); }, "ours",
        "cv stats 8");
    // OpenCV's count includes the background as label 0, hence the 1 taken off.
    std::printf("  components %d / %d (status %d)\n", found,
                cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S) - 1, status);
    uint32_t black = 0, runs = 0, cvBlack = 0, cvRuns = 0;
    qv::bench::compareInterleaved(
        "GetSumPpSd (page)", reps,
        [&] { GetSumPpSd(page.bits.data(), width, 0, 0, w - 1, h - 1, &black, &runs); },
        [&] { cvPixelsAndRuns(m, &cvBlack, &cvRuns); }, "ours", "countNonZero + runs");
    std::printf("  black %u / %u, runs %u / %u\n", black, cvBlack, runs, cvRuns);
    // An odd last column or row is dropped by the division. The target rows are packed in whole
    // bytes: 800 pixels take 100.
    const int hw = w / 2, hh = h / 2;
    std::vector<uint8_t> half(size_t((hw + 7) / 8) * hh);
    cv::Mat small;
    // The two sides do not give the same kind of output: norm2 writes one bit per pixel, the peer
    // 8-bit area means.
    qv::bench::compareInterleaved(
        "norm2 (half size, 1 bit)", reps,
        [&] { norm2(page.bits.data(), width, h, 1, half.data(), hw, 0.0f, hh, 1); },
        [&] { cv::resize(m, small, cv::Size(hw, hh), 0, 0, cv::INTER_AREA); }, "ours", "resize area");
}

} // namespace

int main(int argc, char** argv) {
    using namespace glyphread::tables;
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // newlb_xy2 and lbefs_xy2 share this buffer, so it has the larger of their two sizes.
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
        cv::Mat m = toMat(bits.data(), w, h, rowBytes);
        cv::Mat labels, stats, centroids;
        std::vector<int32_t> labelimg(size_t(w) * h);
        int32_t count = 0, err = 0;
        std::printf("%d dpi page, %d x %d\n", dpi, w, h);
        // The same peer run serves both whole-page cases; it always computes labels, boxes and
        // centroids.
        auto cvRun = [&] { cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S); };
        qv::bench::compareInterleaved(
            "newlb_xy2 (label image)", reps,
            [&] {
                // The corners are inclusive, hence w - 1 and h - 1.
                newlb_xy2(bits.data(), labelimg.data(), work.data(), width, 0, 0, w - 1, h - 1, &count,
                          table.data());
            },
            cvRun, "ours", "cv stats 8");
        qv::bench::compareInterleaved(
            "lbefs_xy2 (boxes)", reps,
            [&] {
                // The buffer still holds what newlb_xy2 or the previous repetition left in it, so
                // the table part is zeroed before every call. The clearing counts towards our
                // time.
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
                // A page of 2200 rows gives 17 full strips and a last one of 24 rows, which
                // std::min cuts to size. Each strip is labelled on its own, so a component
                // crossing a boundary counts in both strips, on either side of the comparison.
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
                // The sub-matrix is a view of m, so no pixels are copied within the timed part.
                for (int y0 = 0; y0 < h; y0 += 128)
                    cv::connectedComponentsWithStats(m(cv::Rect(0, y0, w, std::min(128, h - y0))), labels,
                                                     stats, centroids, 4, CV_32S);
            },
            "ours", "cv stats 4");
    }
    // A page that cannot be rendered here is reported and skipped, whereas in the loop above it
    // ends the program with status 1.
    for (int dpi : {200, 300, 400})
        photoPage(dpi, reps);
    return 0;
}
