// Block recognition per line: rec_block2 reading each line of rendered pages as a block of one line
// against Tesseract 5 reading the same line's image in single-line segmentation (psm 7): jpn for
// Japanese rows, jpn_vert for Japanese columns (the image turned a quarter counter-clockwise, the
// turn Tesseract gives columns itself), eng for Latin rows, and chi_sim for Chinese rows, read with
// the GBK set by the engine initialised again for that code page.
//
//   GLYPHREAD_FULL_DIC=<full set> GLYPHREAD_GBK_DIC=<GBK set> blockpeer_bench [repetitions]
//
// Pages: 10.5 pt, 300 dpi, ten lines each, Noto Sans CJK and IPAex Mincho for Japanese, DejaVu Sans
// for Latin, AR PL UMing and WenQuanYi Micro Hei (held out of the GBK set) for Chinese. Timing: one thread
// each side (OMP_THREAD_LIMIT=1 for Tesseract, set before the library loads: the program starts itself
// again); start-up (the engine's initialisation, Tesseract's Init) is done before and not timed. Repetitions
// interleave the two sides, alternating which goes first; the median of each side's time over all lines gives
// milliseconds per line. CER by edit distance over the reading keys of the line tests (spaces left out on
// both sides).
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "block/Block.h"
#include "segment/SearchPath.h"

#include "qv/bench/Interleaved.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Kind { Rows, Columns, Latin, Chinese };

struct Line {
    TEXT_LINE line{};
    std::u32string truth;
    Pix* pix = nullptr;
};

// The line's box with a white border of 8 pixels as a grey Pix, turned for columns.
Pix* lineImage(const blocktest::BlockPage& page, const TEXT_LINE& l, bool turned) {
    const int x0 = std::max(0, l.left - 8), y0 = std::max(0, l.top - 8);
    const int x1 = std::min(page.page.width - 1, l.right + 8),
              y1 = std::min(page.page.height - 1, l.bottom + 8);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    Pix* pix = turned ? pixCreate(h, w, 8) : pixCreate(w, h, 8);
    pixSetResolution(pix, 300, 300);
    const int wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = x0 + x, py = y0 + y;
            const bool ink =
                page.bits[size_t(py) * size_t(page.rowBytes) + size_t(px / 8)] & (0x80 >> (px % 8));
            const uint8_t v = ink ? 0 : 255;
            if (turned)
                SET_DATA_BYTE(data + size_t(w - 1 - x) * size_t(wpl), y, v);
            else
                SET_DATA_BYTE(data + size_t(y) * size_t(wpl), x, v);
        }
    return pix;
}

std::u32string tesseractText(tesseract::TessBaseAPI& api, Pix* pix) {
    api.SetImage(pix);
    std::u32string out;
    if (char* text = api.GetUTF8Text()) {
        for (char32_t u : blocktest::decode(text))
            if (u > 0x20 && u != 0x3000) out += u;
        delete[] text;
    }
    api.Clear();
    return out;
}

std::u32string ours(const Line& l, const blocktest::BlockPage& page, GlobalData* work,
                    blocktest::Cp932& cp932, std::vector<uint16_t>& counters) {
    TEXT_LINE line = l.line;
    line.next = nullptr;
    line.cands = nullptr;
    line.rects =
        static_cast<RECT_NODE*>(GR_CALLOC(size_t(std::max<int16_t>(l.line.count, 1)), sizeof(RECT_NODE)));
    int c = 0;
    for (const RECT_NODE* r = l.line.rects; r && c < l.line.count; r = r->next)
        line.rects[c++] = *r;
    line.count = int16_t(c);
    sort_rects_kai(line.rects, line.direction == 2, line.count, nullptr);
    int32_t error = 0;
    rec_block2(&line, line.direction == 2 ? 2 : 1, page.bits.data(), page.imageWidth(), page.page.height, 10,
               counters.data(), &error, nullptr, 0, 0, 0, nullptr, nullptr, 0, work);
    std::u32string s;
    for (int i = 0; i < line.count && line.cands; ++i) {
        const uint16_t code = candCode(line.cands[size_t(i) * kLineCandidates]);
        if (code != 0xFFFD && code != 0xFFFF && code != 0x20 && code != 0x8140 && code != 0xA1A1)
            s.push_back(cp932.unicode(code));
    }
    Free_Line2_Element(&line);
    return s;
}

// Reads the lines of ten-line pages in each font with rec_block2 and with Tesseract (language),
// and prints the figures of both; false when a page cannot be rendered.
bool compare(Kind kind, const char* name, const char* language, const std::vector<const char*>& fonts,
             int& pageNumber, const std::vector<std::string>& phrases, GlobalData* work,
             blocktest::Cp932& codes, int reps) {
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, language, tesseract::OEM_DEFAULT) != 0) {
        std::printf("%-17s Tesseract's %s data does not load: skipped\n", name, language);
        return true;
    }
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    std::vector<std::unique_ptr<blocktest::BlockPage>> pages;
    std::vector<std::pair<const blocktest::BlockPage*, Line>> lines;
    for (const char* font : fonts) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 300 * 827 / 100;
        layout.heightPx = 300 * 1169 / 100 / 2;
        layout.marginInch = 0.3;
        layout.fontPt = 10.5;
        layout.fontFile = font;
        layout.vertical = layout.shapeVertical = kind == Kind::Columns;
        layout.lineCount = 10;
        layout.seed = uint32_t(++pageNumber);
        if (kind == Kind::Latin) {
            layout.script = qv::pagegen::Script::Latin;
        } else {
            layout.script = qv::pagegen::Script::Cjk;
            if (kind == Kind::Chinese)
                layout.cjkText = qv::pagegen::CjkText::Chinese;
            else
                for (size_t i = 0; i < 10; ++i)
                    layout.givenLines.push_back(phrases[(size_t(pageNumber) * 10 + i) % phrases.size()]);
        }
        std::string error;
        auto page = blocktest::renderBlock(layout, codes, &error);
        if (!page) {
            std::fprintf(stderr, "blockpeer_bench: %s\n", error.c_str());
            return false;
        }
        for (const blocktest::TruthLine& t : page->lines) {
            Line l;
            l.line = t.line;
            l.truth = t.text;
            l.pix = lineImage(*page, t.line, kind == Kind::Columns);
            lines.push_back({page.get(), l});
        }
        pages.push_back(std::move(page));
    }
    std::vector<uint16_t> counters(6000, 0);
    linestest::Tally ourTally, peerTally;
    for (auto& [page, l] : lines) {
        ourTally.add(l.truth, ours(l, *page, work, codes, counters));
        peerTally.add(l.truth, tesseractText(api, l.pix));
    }
    std::vector<double> a, b;
    auto oursAll = [&] {
        for (auto& [page, l] : lines)
            ours(l, *page, work, codes, counters);
    };
    auto peerAll = [&] {
        for (auto& [page, l] : lines)
            tesseractText(api, l.pix);
    };
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            b.push_back(qv::bench::millisOf(peerAll));
            a.push_back(qv::bench::millisOf(oursAll));
        } else {
            a.push_back(qv::bench::millisOf(oursAll));
            b.push_back(qv::bench::millisOf(peerAll));
        }
    }
    const double n = double(std::max<size_t>(lines.size(), 1));
    const double ms = qv::bench::medianOf(a) / n, peerMs = qv::bench::medianOf(b) / n;
    std::printf("%-17s %3zu lines: rec_block2 %7.2f ms/line CER %5.2f %%   Tesseract %s psm 7 %7.2f ms/line "
                "CER %5.2f %%   lines/s ours / Tesseract %.2f\n",
                name, lines.size(), ms, ourTally.cer(), language, peerMs, peerTally.cer(), peerMs / ms);
    for (auto& [page, l] : lines)
        pixDestroy(&l.pix);
    api.End();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("blockpeer_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "blockpeer_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    GlobalData* work = InitGlobalData();
    const uint32_t allCategories = work->thread->categoryMask;
    blocktest::Cp932 cp932;
    std::vector<std::string> phrases;
    for (const std::string& p : blocktest::givenJapaneseLines(100000))
        if (blocktest::decode(p).size() <= 14) phrases.push_back(p);
    const struct {
        Kind kind;
        const char* name;
        const char* language;
        std::vector<const char*> fonts;
    } kinds[] = {{Kind::Rows,
                  "Japanese rows",
                  "jpn",
                  {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                   "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"}},
                 {Kind::Columns,
                  "Japanese columns",
                  "jpn_vert",
                  {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                   "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"}},
                 {Kind::Latin, "Latin rows", "eng", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}};
    int pageNumber = 0;
    for (const auto& k : kinds) {
        work->thread->categoryMask = k.kind == Kind::Latin ? 0x1380u : allCategories;
        if (!compare(k.kind, k.name, k.language, k.fonts, pageNumber, phrases, work, cp932, reps)) return 1;
    }
    work->thread->categoryMask = allCategories;
    EndGlobalData(work);
    set.TearDown();

    // Chinese rows: the engine for the GBK code page on the GBK set.
    linestest::GbkSet gbkSet;
    gbkSet.SetUp();
    if (!linestest::GbkSet::ready) {
        std::printf("Chinese rows: skipped (set GLYPHREAD_GBK_DIC to the GBK dictionary set)\n");
        return 0;
    }
    work = InitGlobalData();
    blocktest::Cp932 gbk("CP936");
    if (!compare(
            Kind::Chinese, "Chinese rows", "chi_sim",
            {"/usr/share/fonts/truetype/arphic/uming.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
            pageNumber, phrases, work, gbk, reps))
        return 1;
    EndGlobalData(work);
    gbkSet.TearDown();
    return 0;
}
