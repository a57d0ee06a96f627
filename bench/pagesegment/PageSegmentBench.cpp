// doc_segment, doc_segment_tb (text-block flag clear) and the line-based doc_segment_org (orientation
// decided) per page against Tesseract's AnalyseLayout on the same binary pages: generated pages of
// one to three columns, Latin and Japanese, rows and vertical columns, 300 and 400 dpi. One thread,
// interleaved repetitions, medians. Besides the times it prints, per front end, the block recall at
// IoU 0.8 against the columns' truth and the recognitions each page asked for: the calls of the
// engine's one-character and area-text entries, counted by wrappers the linker puts in front of them
// (the peer's layout analysis recognises nothing).
//
// With GLYPHREAD_FULL_DIC naming the full dictionary set, doc_segment_tb also runs with the
// text-block flag set (time, block recall and recognitions).
//
//   [GLYPHREAD_FULL_DIC=<full set>] pagesegment_bench [repetitions]
#include "api/ThreadData.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/DocSegment.h"

#include "LinesTestUtil.h"
#include "qv/bench/BlockRecall.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/ColumnPage.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The engine's entries as the linker renames them (--wrap): every call the segmentation makes comes
// to the counting wrapper first.
extern "C" {
uint32_t __real_vumo_ocr_char(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                              VUMOOCR_PARAM param);
uint32_t __real_vumo_ocr_text(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
}

namespace {
long gCharCalls = 0, gTextCalls = 0;
} // namespace

extern "C" {
uint32_t __wrap_vumo_ocr_char(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                              VUMOOCR_PARAM param) {
    ++gCharCalls;
    return __real_vumo_ocr_char(rect, result, image, param);
}
uint32_t __wrap_vumo_ocr_text(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    ++gTextCalls;
    return __real_vumo_ocr_text(size, image, param);
}
}

using namespace qv::pagegen;

namespace {

using qv::bench::iou;
using qv::bench::Rect4;

int recalled(const ColumnPage& p, const std::vector<Rect4>& found) {
    int n = 0;
    for (const ColumnBlock& b : p.blocks)
        for (const Rect4& f : found)
            if (iou(b.box, f) >= 0.8) {
                ++n;
                break;
            }
    return n;
}

struct Input {
    std::string name;
    ColumnPage page;
    std::vector<LB> labels;
    VUMOOCR_IMAGE record{};
    Pix* pix = nullptr;
};

std::vector<Rect4> textRegions(const RyouikiList& list) {
    std::vector<Rect4> out;
    for (int i = 0; i < list.count; ++i)
        if (list.records[i].kind == RYOU_TEXT)
            out.push_back({list.records[i].xs, list.records[i].ys, list.records[i].xe, list.records[i].ye});
    return out;
}

void release(RyouikiList& list) {
    for (int i = 0; list.records && i < list.count; ++i)
        GR_FREE(list.records[i].children);
    GR_FREE(list.records);
    list = RyouikiList{nullptr, 0, 0};
}

enum class FrontEnd { Elements, TextBlocks, RecognisedTextBlocks, LineBased };

std::vector<Rect4> segment(const Input& in, FrontEnd which) {
    RyouikiList list{nullptr, 0, 0};
    uint16_t f = 0;
    const int w = in.page.page.rowBytes * 8, h = in.page.page.height;
    const auto n = uint16_t(in.labels.size());
    const uint8_t* bits = in.page.page.bits.data();
    const int16_t dpi = int16_t(in.page.dpi);
    int rc = 0;
    switch (which) {
    case FrontEnd::TextBlocks:
    case FrontEnd::RecognisedTextBlocks: {
        const int set = which == FrontEnd::RecognisedTextBlocks ? 1 : 0;
        rc = doc_segment_tb(bits, w, h, 2, &list, in.labels.data(), n, dpi, &f, in.record, 0, set, set,
                            nullptr, 0);
        break;
    }
    case FrontEnd::Elements:
        rc = doc_segment(bits, w, h, 2, &list, in.labels.data(), in.record, n, dpi, &f);
        break;
    case FrontEnd::LineBased:
        rc = doc_segment_org(bits, w, h, 2, &list, in.labels.data(), n, dpi, &f);
        break;
    }
    if (rc != 0)
        std::fprintf(stderr, "%s: status %d over %zu labels\n", in.name.c_str(), rc, in.labels.size());
    std::vector<Rect4> out = rc == 0 ? textRegions(list) : std::vector<Rect4>{};
    release(list);
    return out;
}

std::vector<Rect4> peer(tesseract::TessBaseAPI& api, const Input& in) {
    api.SetImage(in.pix);
    std::vector<Rect4> out;
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (!it) return out;
    do {
        int l = 0, t = 0, r = 0, b = 0;
        if (it->BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b)) out.push_back({l, t, r - 1, b - 1});
    } while (it->Next(tesseract::RIL_BLOCK));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    setMsgSeverity(L_SEVERITY_NONE);
    // The element counter of the segmentation lives in the thread record.
    AttachProcess();
    // With the full dictionary set the text-block flag is set as well: blocks grown from seeds that
    // recognition confirms as printed type.
    linestest::FullSet set;
    set.SetUp();
    const bool recognised = linestest::FullSet::ready;
    if (!recognised)
        std::printf("GLYPHREAD_FULL_DIC names no full dictionary set: doc_segment_tb with the text-block "
                    "flag set is left out\n");
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
    std::vector<Input> inputs;
    for (int i = 0; i < 12; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        const int kind = (i / 2) % 3;
        l.script = kind == 0 ? Script::Latin : Script::Cjk;
        l.vertical = kind == 2;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 1169 / 100;
        l.seed = uint32_t(i + 11);
        const int columns = 1 + i / 6 + (i % 6 == 5 ? 1 : 0);
        std::string error;
        auto p = renderColumns(l, columns, l.dpi / 3, &error);
        if (!p) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        Input in;
        in.name = std::to_string(l.dpi) + " dpi " + (kind == 0 ? "Latin" : "Japanese") +
                  (l.vertical ? " vertical" : "") + ", " + std::to_string(columns) + " columns";
        in.page = std::move(*p);
        LB* table = nullptr;
        uint16_t count = 0;
        int bandCount = 0;
        int* bands = nullptr;
        const BitCanvas& c = in.page.page;
        if (GetLabelData(&table, &count, c.bits.data(), c.rowBytes * 8, c.height, c.rowBytes, &bandCount,
                         &bands, nullptr) != 0)
            return 1;
        in.labels.assign(table, table + count);
        GR_FREE(table);
        GR_FREE(bands);
        in.record.resolution = uint16_t(in.page.dpi);
        in.record.rowBytes = uint16_t(c.rowBytes);
        in.record.rows = uint16_t(c.height);
        in.record.bits = const_cast<uint8_t*>(c.bits.data());
        in.record.area = {0, 0, uint16_t(c.rowBytes * 8 - 1), uint16_t(c.height - 1)};
        in.pix = pixCreate(c.width, c.height, 1);
        pixSetResolution(in.pix, in.page.dpi, in.page.dpi);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (c.black(x, y)) pixSetPixel(in.pix, x, y, 1);
        inputs.push_back(std::move(in));
    }
    int blocks = 0, ours = 0, oursTb = 0, oursOrg = 0, oursRec = 0, theirs = 0;
    // Recognitions of each front end over all pages (one call's worth a page).
    double recognitions[4] = {};
    // A front end's recognitions per call: every call of the timed runs is counted.
    auto timed = [&](const Input& in, const char* ours, const char* what, FrontEnd which,
                     std::vector<Rect4>& found, std::vector<Rect4>& theirsFound) {
        gCharCalls = gTextCalls = 0;
        long calls = 0;
        qv::bench::compareInterleaved((in.name + ", " + what).c_str(), reps,
                                      [&] {
                                          ++calls;
                                          found = segment(in, which);
                                      },
                                      [&] { theirsFound = peer(api, in); }, ours, "AnalyseLayout", 1);
        return calls ? double(gCharCalls + gTextCalls) / double(calls) : 0.0;
    };
    for (const Input& in : inputs) {
        std::vector<Rect4> a, b, c, r, t;
        double perPage[4] = {};
        perPage[0] = timed(in, "doc_segment", "doc_segment", FrontEnd::Elements, a, t);
        perPage[1] = timed(in, "doc_segment_tb", "doc_segment_tb", FrontEnd::TextBlocks, b, t);
        perPage[2] = timed(in, "doc_segment_org", "doc_segment_org", FrontEnd::LineBased, c, t);
        if (recognised) {
            perPage[3] = timed(in, "doc_segment_tb", "doc_segment_tb, text-block flag",
                               FrontEnd::RecognisedTextBlocks, r, t);
            oursRec += recalled(in.page, r);
        }
        for (int k = 0; k < 4; ++k)
            recognitions[k] += perPage[k];
        const int n = int(in.page.blocks.size());
        blocks += n;
        ours += recalled(in.page, a);
        oursTb += recalled(in.page, b);
        oursOrg += recalled(in.page, c);
        theirs += recalled(in.page, t);
        std::printf(
            "  blocks %d: recalled doc_segment %d, doc_segment_tb %d, doc_segment_org %d, "
            "AnalyseLayout %d; recognitions doc_segment %.0f, doc_segment_tb %.0f, doc_segment_org %.0f",
            n, recalled(in.page, a), recalled(in.page, b), recalled(in.page, c), recalled(in.page, t),
            perPage[0], perPage[1], perPage[2]);
        if (recognised)
            std::printf(", with the text-block flag %.0f (recalled %d)", perPage[3], recalled(in.page, r));
        std::printf(", AnalyseLayout 0\n");
    }
    std::printf("block recall at IoU 0.8 over %zu pages: doc_segment %d/%d, doc_segment_tb %d/%d, "
                "doc_segment_org %d/%d, AnalyseLayout %d/%d\n",
                inputs.size(), ours, blocks, oursTb, blocks, oursOrg, blocks, theirs, blocks);
    const double pages = double(inputs.size());
    std::printf("recognitions per page (one-character and area-text calls): doc_segment %.1f, doc_segment_tb "
                "%.1f, doc_segment_org %.1f, AnalyseLayout 0\n",
                recognitions[0] / pages, recognitions[1] / pages, recognitions[2] / pages);
    if (recognised)
        std::printf(
            "doc_segment_tb with the text-block flag: block recall at IoU 0.8 %d/%d, recognitions per "
            "page %.1f\n",
            oursRec, blocks, recognitions[3] / pages);
    set.TearDown();
    for (Input& in : inputs)
        pixDestroy(&in.pix);
    return 0;
}
