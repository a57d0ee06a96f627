// The table sub-module against plain OpenCV, one thread on both sides, interleaved repetitions,
// medians:
//  - block labelling (lbefs_xy) against cv::connectedComponentsWithStats (8-connected) on the same
//    rectangles of generated table pages; OpenCV gets the page already unpacked to one byte a pixel;
//  - the cell-line stage (EkGetCellLine, from candidate labels) against a morphology line finder
//    (binarise, open with a long line element, connected components) per table image, with the rule
//    recall of both against the drawn rules.
//
//   tablelines_bench [repetitions]
#include "TableImageGen.h"
#include "tables/label/Lbefs.h"
#include "tables/pipeline/CellLine.h"

#include "qv/bench/Interleaved.h"
#include "qv/bench/MorphologyLines.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using glyphread::testgen::TableImage;
using glyphread::testgen::TrueLine;

struct Found {
    int direction, a0, a1;
    double centre;
};

// Rules (not borders) covered for 90 % of their length by lines whose centre is within a pixel.
int rulesFound(const TableImage& im, const std::vector<Found>& found, int* rules) {
    int hits = 0;
    for (const TrueLine& t : im.truth) {
        if (t.kind == 4) continue;
        ++*rules;
        std::vector<char> covered(size_t(t.a1 - t.a0 + 1), 0);
        for (const Found& f : found) {
            if (f.direction != t.direction || std::fabs(f.centre - t.centre()) > 1) continue;
            for (int a = std::max(f.a0, t.a0); a <= std::min(f.a1, t.a1); ++a)
                covered[size_t(a - t.a0)] = 1;
        }
        long n = 0;
        for (char c : covered)
            n += c;
        hits += n >= 0.9 * double(covered.size());
    }
    return hits;
}

std::vector<Found> cellLines(const TableImage& im, EK_CAND_PARAM param) {
    // The candidate sets are the image's own; the lists are filled per call.
    auto& sets = const_cast<TableImage&>(im).sets;
    EK_CELL_LINE_INFO h{&sets[0].info, 0, nullptr, 0}, v{&sets[1].info, 0, nullptr, 0};
    std::vector<Found> out;
    if (EkGetCellLine(&im.info, &h, &v, nullptr, &param) == 0) {
        for (int i = 0; i < h.count; ++i)
            out.push_back({1, h.lines[i].startX, h.lines[i].endX, double(h.lines[i].startY)});
        for (int i = 0; i < v.count; ++i)
            out.push_back({2, v.lines[i].startY, v.lines[i].endY, double(v.lines[i].startX)});
    }
    EkFreeCellLine(&h);
    EkFreeCellLine(&v);
    return out;
}

std::vector<Found> morphologyLines(const TableImage& im, int length) {
    std::vector<Found> out;
    for (const qv::bench::MorphLine& m : qv::bench::morphologyLines(im.grey.data(), im.width, im.height,
                                                                    size_t(im.info.grayLineBytes), length))
        out.push_back({m.direction, m.a0, m.a1, m.centre});
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    cv::setNumThreads(1);
    std::vector<std::unique_ptr<TableImage>> images;
    for (int dpi : {200, 300})
        for (uint32_t seed = 1; seed <= 10; ++seed)
            images.push_back(glyphread::testgen::makeTable(seed, dpi));

    // Block labelling of each page's 1-bit image (width cut to whole bytes, first row blank).
    struct Rect {
        std::vector<uint8_t> bits;
        cv::Mat bytes;
        int width, height;
    };
    std::vector<Rect> rects;
    for (const auto& im : images) {
        Rect r;
        r.width = im->width / 8 * 8;
        r.height = im->height;
        r.bits.assign(size_t(r.width / 8) * r.height, 0);
        r.bytes = cv::Mat(r.height, r.width, CV_8U, cv::Scalar(0));
        for (int y = 1; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if ((im->mono[size_t(y) * im->info.binLineBytes + x / 8] >> (7 - x % 8)) & 1) {
                    r.bits[size_t(y) * (r.width / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
                    r.bytes.at<uint8_t>(y, x) = 255;
                }
        rects.push_back(std::move(r));
    }
    // And one A4 page at 300 dpi of text-like strokes, where most rows hold ink.
    {
        Rect r;
        r.width = 2480;
        r.height = 3508;
        r.bytes = cv::Mat(r.height, r.width, CV_8U, cv::Scalar(0));
        cv::RNG rng(126);
        for (int line = 0; line < 120; ++line)
            for (int word = 0; word < 60; ++word) {
                const cv::Point p(60 + word * 39 + rng.uniform(0, 6), 100 + line * 28);
                cv::line(r.bytes, p, p + cv::Point(rng.uniform(-8, 8), 18), 255, 2);
                cv::circle(r.bytes, p + cv::Point(14, 9), rng.uniform(3, 8), 255, 1);
            }
        r.bytes.row(0).setTo(0);
        r.bits.assign(size_t(r.width / 8) * r.height, 0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (r.bytes.at<uint8_t>(y, x))
                    r.bits[size_t(y) * (r.width / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
        rects.push_back(std::move(r));
    }
    std::vector<uint8_t> table(kLbefsTableBytes);
    std::vector<LB32> records(kLbefsMaxRecords);
    std::vector<int32_t> rows;
    long oursCount = 0, peerCount = 0;
    qv::bench::compareInterleaved(
        "labelling, 20 table pages + 1 text page", reps,
        [&] {
            oursCount = 0;
            for (const Rect& r : rects) {
                rows.assign(size_t(2) * r.width, 0);
                int32_t count = 0, error = 0;
                oursCount += lbefs_xy(r.bits.data(), rows.data(), table.data(), r.width, 0, 0, r.width - 1,
                                      r.height - 1, &count, records.data(), &error);
            }
        },
        [&] {
            peerCount = 0;
            cv::Mat labels, stats, centroids;
            for (const Rect& r : rects)
                peerCount +=
                    cv::connectedComponentsWithStats(r.bytes, labels, stats, centroids, 8, CV_32S) - 1;
        },
        "lbefs_xy", "connectedComponents");
    std::printf("  components: lbefs_xy %ld, connectedComponents %ld\n", oursCount, peerCount);

    int oursHits = 0, peerHits = 0, oursRules = 0, peerRules = 0;
    for (const auto& im : images) {
        const EK_CAND_PARAM param = glyphread::testgen::candParams(im->dpi);
        oursHits += rulesFound(*im, cellLines(*im, param), &oursRules);
        peerHits += rulesFound(*im, morphologyLines(*im, param.cellParam1), &peerRules);
    }
    qv::bench::compareInterleaved(
        "cell lines, 20 table images", reps,
        [&] {
            for (const auto& im : images)
                cellLines(*im, glyphread::testgen::candParams(im->dpi));
        },
        [&] {
            for (const auto& im : images)
                morphologyLines(*im, glyphread::testgen::candParams(im->dpi).cellParam1);
        },
        "EkGetCellLine", "morphology open + CC");
    std::printf("  rule recall: EkGetCellLine %d/%d (%.1f %%), morphology %d/%d (%.1f %%)\n", oursHits,
                oursRules, 100.0 * oursHits / oursRules, peerHits, peerRules, 100.0 * peerHits / peerRules);
    return 0;
}
