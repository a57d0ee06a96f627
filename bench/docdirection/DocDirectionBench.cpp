// vumo_ocr_segment in mode 4 and in mode 2 (the line-based segmentation) per page against Tesseract 5's
// AnalyseLayout, and vumo_ocr_doc_direction against Tesseract's orientation detection (osd, page segmentation
// mode 0), on the same generated binary pages: Latin and Japanese, one and two columns, 300 and 400 dpi, each
// in four turns. One thread, interleaved repetitions, medians. Besides the times it prints the block recall
// at IoU 0.8 (segmentation) and the share of pages whose direction is right (direction) of both.
//
//   GLYPHREAD_FULL_DIC=<full set> docdirection_bench [repetitions]
#include "LinesTestUtil.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include "qv/bench/BlockRecall.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/ColumnPage.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>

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

// Turns the page clockwise by quarters x 90 degrees. The top left pixel goes to the top right for
// 1, to the bottom right for 2 and to the bottom left for 3.
BitCanvas turned(const BitCanvas& page, int quarters) {
    if (quarters == 0) return page;
    const bool swap = quarters % 2 == 1;
    const int w = swap ? page.height : page.width, h = swap ? page.width : page.height;
    // Rows are padded to whole 32-bit words: a width of 1800 gives 57 words, 228 bytes, room for
    // 1824 pixels.
    BitCanvas out(w, h, (w + 31) / 32 * 4);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.black(x, y)) continue;
            if (quarters == 1)
                out.set(page.height - 1 - y, x);
            else if (quarters == 2)
                out.set(page.width - 1 - x, page.height - 1 - y);
            else
                out.set(y, page.width - 1 - x);
        }
    return out;
}

// One page in one turn, in the forms both sides need: the bit canvas for ours and a Leptonica
// image for Tesseract. The Pix is a plain pointer without a destructor, so moving an Input is
// harmless and main frees it at the end.
struct Input {
    std::string name;
    BitCanvas page{0, 0};
    int dpi = 0, quarters = 0;
    std::vector<Rect4> blocks; // truth of the upright pages only
    Pix* pix = nullptr;
    // Made anew for each call because it points into page.bits and must not outlive this Input.
    // The dimensions are narrowed to 16 bits, so none may exceed 65535.
    VUMOOCR_IMAGE image() {
        VUMOOCR_IMAGE im{};
        im.resolution = uint16_t(dpi);
        im.rowBytes = uint16_t(page.rowBytes);
        im.rows = uint16_t(page.height);
        im.bits = page.bits.data();
        // The area is inclusive and spans whole rows with their padding: 228 bytes per row give a
        // right edge of 1823, even where the page is 1800 wide.
        im.area = VUMOOCR_AREA{0, 0, uint16_t(page.rowBytes * 8 - 1), uint16_t(page.height - 1)};
        return im;
    }
};

// Works in two calls: the first segments the page and reports how many domains there are, the
// second fills an array of that size. The second takes no image, so it has to follow directly. A
// failure in either gives an empty list, which counts as nothing found.
std::vector<Rect4> ours(Input& in, uint8_t mode = 4) {
    VUMOOCR_RESULT_SIZE size{};
    std::vector<Rect4> out;
    if (vumo_ocr_segment(mode, &size, in.image()) != 0) return out;
    std::vector<VUMOOCR_DOMAIN> d(size.domainCount);
    VUMOOCR_RESULT r{};
    r.domains = d.data();
    r.domainCount = size.domainCount;
    if (vumo_ocr_result(&r) != 0) return out;
    // Only domains of kind 0 are compared with the truth blocks.
    for (int i = 0; i < r.domainCount; ++i)
        if (d[size_t(i)].kind == 0)
            out.push_back({d[size_t(i)].rect.left, d[size_t(i)].rect.top, d[size_t(i)].rect.right,
                           d[size_t(i)].rect.bottom});
    return out;
}

std::vector<Rect4> peerLayout(tesseract::TessBaseAPI& api, const Input& in) {
    api.SetImage(in.pix);
    std::vector<Rect4> out;
    // The caller owns the iterator. It is null when no layout was found, and otherwise already
    // stands on the first block, hence the do-while.
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (!it) return out;
    do {
        int l = 0, t = 0, r = 0, b = 0;
        // Tesseract's right and bottom lie one past the box, while the other boxes here are
        // inclusive.
        if (it->BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b)) out.push_back({l, t, r - 1, b - 1});
    } while (it->Next(tesseract::RIL_BLOCK));
    return out;
}

// Tesseract's orientation in the same code as ours: the quarter turns the page was turned clockwise.
int peerDirection(tesseract::TessBaseAPI& api, const Input& in) {
    api.SetImage(in.pix);
    int degrees = 0;
    float confidence = 0;
    const char* name = nullptr;
    float scriptConfidence = 0;
    // The -1 equals none of the turns 0 to 3, so a failed detection counts as a wrong answer.
    if (!api.DetectOrientationScript(&degrees, &confidence, &name, &scriptConfidence)) return -1;
    // degrees: the page's own turn, clockwise (the turn that makes it upright is 360 - degrees).
    return (degrees / 90) % 4;
}

} // namespace

int main(int argc, char** argv) {
    // The OpenMP runtime reads its limit when the program is loaded, so setting it here would be
    // too late for this process. The program replaces itself with a new start of the same
    // executable; there the variable is already 1 and this block is skipped. execv returns only if
    // it failed.
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("docdirection_bench: cannot start again");
        return 1;
    }
    // At least 3 repetitions, 5 by default; an argument that is no number reads as 0 and becomes
    // 3.
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    setMsgSeverity(L_SEVERITY_NONE);
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "docdirection_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    tesseract::TessBaseAPI layout;
    // Layout analysis needs no language data, whereas orientation detection does, so there are two
    // separate Tesseract instances.
    layout.InitForAnalysePage();
    layout.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
    tesseract::TessBaseAPI osd;
    if (osd.Init(nullptr, "osd") != 0) {
        std::fprintf(stderr, "docdirection_bench: Tesseract's osd data is not there\n");
        return 1;
    }
    osd.SetPageSegMode(tesseract::PSM_OSD_ONLY);

    std::vector<Input> inputs;
    // The bits of i choose the page: the lowest the resolution, the next the script, the highest
    // the columns. i = 6 is 300 dpi, Japanese, two columns, and all eight combinations occur once.
    for (int i = 0; i < 8; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        // Rounded up to a multiple of 32 so that an upright row has no padding: 300 dpi gives
        // 2481, then 2496 pixels.
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 600 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 101);
        const int columns = 1 + i / 4;
        std::string error;
        auto p = renderColumns(l, columns, l.dpi / 3, &error);
        if (!p) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (int q = 0; q < 4; ++q) {
            Input in;
            in.name = std::to_string(l.dpi) + " dpi " + (l.script == Script::Cjk ? "Japanese" : "Latin") +
                      ", " + std::to_string(columns) + " col, " + std::to_string(q * 90) + "°";
            in.page = turned(p->page, q);
            in.dpi = l.dpi;
            in.quarters = q;
            // The truth boxes are not turned with the page, so block recall is measured on the
            // upright pages alone.
            if (q == 0)
                for (const ColumnBlock& b : p->blocks)
                    in.blocks.push_back(b.box);
            in.pix = pixCreate(in.page.width, in.page.height, 1);
            pixSetResolution(in.pix, l.dpi, l.dpi);
            // Copied pixel by pixel through both interfaces, so the two bit layouts need not
            // agree.
            for (int y = 0; y < in.page.height; ++y)
                for (int x = 0; x < in.page.width; ++x)
                    if (in.page.black(x, y)) pixSetPixel(in.pix, x, y, 1);
            inputs.push_back(std::move(in));
        }
    }
    int blocks = 0, oursFound = 0, peerFound = 0, pages = 0, oursRight = 0, peerRight = 0, lineFound = 0;
    for (Input& in : inputs) {
        if (in.quarters == 0) {
            // Each lambda overwrites its list, so after the comparison these hold the last
            // repetition's blocks and every page is counted once.
            std::vector<Rect4> a, b;
            qv::bench::compareInterleaved((in.name + ", segment").c_str(), reps, [&] { a = ours(in); },
                                          [&] { b = peerLayout(layout, in); }, "vumo_ocr_segment",
                                          "AnalyseLayout", 1);
            blocks += int(in.blocks.size());
            oursFound += recalled(in.blocks, a);
            peerFound += recalled(in.blocks, b);
            // The line-based segmentation (mode 2: the orientation detected) on the same page.
            std::vector<Rect4> c;
            qv::bench::compareInterleaved((in.name + ", line-based segment").c_str(), reps,
                                          [&] { c = ours(in, 2); }, [&] { b = peerLayout(layout, in); },
                                          "vumo_ocr_segment mode 2", "AnalyseLayout", 1);
            lineFound += recalled(in.blocks, c);
        }
        // Starts at an impossible turn, so a call that leaves it unset does not score on upright
        // pages.
        int32_t direction = -1;
        int theirs = -1;
        qv::bench::compareInterleaved((in.name + ", direction").c_str(), reps,
                                      [&] { vumo_ocr_doc_direction(&direction, in.image()); },
                                      [&] { theirs = peerDirection(osd, in); }, "doc_direction", "osd", 1);
        ++pages;
        oursRight += direction == in.quarters ? 1 : 0;
        peerRight += theirs == in.quarters ? 1 : 0;
    }
    // Each page is in the list in four turns, so a quarter of the 32 inputs, 8, were segmented,
    // while the direction counts cover all 32.
    std::printf("block recall at IoU 0.8 over %d pages: vumo_ocr_segment %d/%d, mode 2 (line-based) %d/%d, "
                "AnalyseLayout %d/%d\n",
                int(inputs.size() / 4), oursFound, blocks, lineFound, blocks, peerFound, blocks);
    std::printf("direction right over %d pages: vumo_ocr_doc_direction %d/%d, osd %d/%d\n", pages, oursRight,
                pages, peerRight, pages);
    for (Input& in : inputs)
        pixDestroy(&in.pix);
    return 0;
}
