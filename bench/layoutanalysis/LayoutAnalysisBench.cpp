// vumo_ocr_layout_analysis per page against Tesseract 5's AnalyseLayout on the same generated
// one-bit pages (Latin, one to three columns, 200 to 400 dpi), and Make100DPIImage against
// cv::resize with INTER_AREA on a 600 dpi page. One thread, interleaved repetitions, medians; the
// block recall at IoU 0.8 of both analyses is printed at the end.
//
//   layoutanalysis_bench [repetitions]
#include "api/ThreadData.h"
#include "api/layout/LayoutAnalysis.h"
#include "layout/LayoutTestUtil.h"
#include "modules/LinkedModules.h"

#include "qv/bench/BlockRecall.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/ColumnPage.h"

#include <allheaders.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qv::pagegen;

namespace {

using qv::bench::iou;
using qv::bench::recalled;
using qv::bench::Rect4;

// pix is a plain pointer that the struct does not release. main moves each Input into the vector
// and destroys the images at the end, so a copy would share the image with its source.
struct Input {
    std::string name;
    ColumnPage page;
    int dpi = 0;
    layout_test::Dib dib;
    Pix* pix = nullptr;
};

std::vector<Rect4> ours(Input& in) {
    VUMOOCR_BITMAP b = layout_test::bitmapOf(in.dib, in.dpi);
    VUMOOCR_PAGE page{&b, nullptr, 0};
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.mode = 4;
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    std::vector<Rect4> out;
    // A failed analysis returns no boxes, so it counts as zero recall for the page and does not
    // stop the run.
    if (vumo_ocr_layout_analysis(&page, param, &layout) != 0) return out;
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        const tagDomainColor& d = *layout->domains[i];
        // Only domains of kind 0 are compared with the generated text blocks. The coordinates are
        // copied out, since the layout is freed before returning.
        if (d.kind == 0) out.push_back({d.area.left, d.area.top, d.area.right, d.area.bottom});
    }
    ocr_free_document_structure(layout, nullptr);
    return out;
}

std::vector<Rect4> peer(tesseract::TessBaseAPI& api, const Input& in) {
    api.SetImage(in.pix);
    std::vector<Rect4> out;
    // The caller owns the iterator, and it is null when there is no layout to walk.
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (!it) return out;
    // The iterator already stands on the first block, so the box is read before the first Next.
    do {
        int l = 0, t = 0, r = 0, b = 0;
        // Tesseract's right and bottom lie one past the block, the other boxes include their last
        // pixel: a block over columns 100 to 199 is reported with 200 and stored with 199.
        if (it->BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b)) out.push_back({l, t, r - 1, b - 1});
    } while (it->Next(tesseract::RIL_BLOCK));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The OpenMP runtime reads this variable when it starts, which can be before main, so setting
    // it here would come too late. The program therefore replaces itself with a new start that
    // inherits the value; that one finds "1" and goes on. execv returns only on failure.
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("layoutanalysis_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    setMsgSeverity(L_SEVERITY_NONE);
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);

    std::vector<Input> inputs;
    for (int i = 0; i < 6; ++i) {
        PageLayout l;
        // Resolution and columns both follow i % 3: 200 dpi has one column, 300 two, 400 three.
        // The two pages of each kind differ in their seed.
        l.dpi = i % 3 == 0 ? 200 : i % 3 == 1 ? 300 : 400;
        // Rounded up to a multiple of 32 pixels: 200 dpi gives 1654, which becomes 1664.
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 600 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 1);
        const int columns = 1 + i % 3;
        std::string error;
        auto p = renderColumns(l, columns, l.dpi / 3, &error);
        if (!p) {
            std::fprintf(stderr, "layoutanalysis_bench: %s\n", error.c_str());
            return 1;
        }
        Input in;
        in.name = std::to_string(l.dpi) + " dpi, " + std::to_string(columns) + " col";
        in.page = std::move(*p);
        in.dpi = l.dpi;
        // Built from in.page, because p has been moved from by now.
        in.dib = layout_test::oneBit(in.page.page);
        in.pix = pixCreate(in.page.page.width, in.page.page.height, 1);
        // A new Pix is all zero, which is white at one bit, so only black pixels are set.
        for (int y = 0; y < in.page.page.height; ++y)
            for (int x = 0; x < in.page.page.width; ++x)
                if (in.page.page.black(x, y)) pixSetPixel(in.pix, x, y, 1);
        pixSetResolution(in.pix, l.dpi, l.dpi);
        inputs.push_back(std::move(in));
    }
    int truth = 0, oursFound = 0, peerFound = 0;
    for (Input& in : inputs) {
        std::vector<Rect4> a, b;
        // a and b keep the boxes of the last repetition, and the recall below is taken from them.
        qv::bench::compareInterleaved((in.name + ", layout").c_str(), reps, [&] { a = ours(in); },
                                      [&] { b = peer(api, in); }, "layout_analysis", "AnalyseLayout", 1);
        std::vector<Rect4> t;
        for (const ColumnBlock& c : in.page.blocks)
            t.push_back(c.box);
        truth += int(t.size());
        oursFound += recalled(t, a);
        peerFound += recalled(t, b);
    }
    std::printf(
        "block recall at IoU 0.8 over %zu pages: vumo_ocr_layout_analysis %d/%d, AnalyseLayout %d/%d\n",
        inputs.size(), oursFound, truth, peerFound, truth);

    // A 600 dpi page to about 100 dpi: any black pixel of an 8 x 8 block against the area mean.
    const BitCanvas& big = inputs.back().page.page;
    // The page is the last one made, rendered at 400 dpi but declared as 600, so that the
    // reduction is by 8: 3328 x 2400 pixels become 416 x 300.
    VUMOOCR_IMAGE im{};
    im.resolution = 600;
    im.rowBytes = uint16_t(big.rowBytes);
    im.rows = uint16_t(big.height);
    im.bits = const_cast<uint8_t*>(big.bits.data());
    // Inclusive corners over the full stored row, rowBytes * 8 pixels wide.
    im.area = VUMOOCR_AREA{0, 0, uint16_t(big.rowBytes * 8 - 1), uint16_t(big.height - 1)};
    cv::Mat grey(big.height, big.width, CV_8UC1);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            grey.at<uint8_t>(y, x) = big.black(x, y) ? 0 : 255;
    cv::Mat small;
    // Four times the repetitions of the layout cases, as a single reduction is short.
    qv::bench::compareInterleaved(
        "Make100DPIImage, page stated 600 dpi", reps * 4,
        [&] {
            int w = 0, h = 0, r = 0, f = 0;
            uint8_t* out = nullptr;
            Make100DPIImage(&im, &w, &h, &out, &r, &f);
            GR_FREE(out);
        },
        [&] { cv::resize(grey, small, cv::Size(), 1.0 / 8, 1.0 / 8, cv::INTER_AREA); }, "Make100DPIImage",
        "cv::resize INTER_AREA", 2);
    for (Input& in : inputs)
        pixDestroy(&in.pix);
    return 0;
}
