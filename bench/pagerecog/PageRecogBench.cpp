// Page recognition per page: vumo_ocr_segment_color_recognition reading a rendered Japanese page
// (its layout found, every block read, the blocks put in reading order) against Tesseract 5 reading
// the same page whole: jpn for rows and jpn_vert for columns, both in automatic page segmentation
// (psm 3).
//
//   GLYPHREAD_FULL_DIC=<full set> pagerecog_bench [repetitions]
//
// Pages: half an A4 sheet at 300 dpi, 10.5 pt, Noto Sans CJK and IPAex Mincho, three pages per font
// and orientation, handed to the engine as a bottom-up 1-bit DIB and to Tesseract as grey pixels.
// Timing: one thread each side (OMP_THREAD_LIMIT=1 for Tesseract, set before the library loads: the
// program starts itself again); start-up is done before and not timed. Repetitions interleave the
// two sides, alternating which goes first; the median of each side's time over all pages gives
// seconds per page. CER by edit distance over the reading keys of the line tests, the page's text in
// reading order, line breaks, spaces and rejects left out on both sides.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/page/PageRecognition.h"
#include "glyphread/VumoOcr.h"

#include "qv/bench/Interleaved.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Sheet {
    qv::pagegen::Page page;
    std::vector<uint8_t> dib;
    std::u32string truth;
    Pix* pix = nullptr;
};

std::u32string keysOf(const std::u32string& s) {
    std::u32string out;
    for (char32_t u : s)
        if (u > 0x20 && u != 0x3000) out += u;
    return out;
}

std::vector<uint8_t> oneBitDib(const qv::pagegen::Page& p) {
    const int w = p.width, h = p.height;
    const size_t row = size_t((w + 31) / 32) * 4;
    std::vector<uint8_t> b(40 + 8 + row * size_t(h), 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = 1;
    hd.biClrUsed = 2;
    hd.biXPelsPerMeter = hd.biYPelsPerMeter = int32_t(p.dpi * 3937 / 100);
    std::memcpy(b.data(), &hd, sizeof hd);
    uint8_t* pal = b.data() + 40;
    pal[0] = pal[1] = pal[2] = 255;
    uint8_t* px = pal + 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p.grey[size_t(y) * size_t(w) + size_t(x)] < 128)
                px[size_t(h - 1 - y) * row + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return b;
}

std::u32string ours(Sheet& s, blocktest::Cp932& cp932) {
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(s.dib.data());
    bm.resolution = s.page.dpi;
    VUMOOCR_PAGE page{&bm, nullptr, 0};
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = sizeof p;
    p.dictionaryType = 0xFFFFF;
    p.flag = 1;
    p.mode = 4;
    p.flags = 15;
    VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
    if (vumo_ocr_segment_color_recognition(&page, p, &l) != 0 || !l) return {};
    std::u32string out;
    for (uint32_t k = 0; k < l->charCount; ++k) {
        const uint16_t code = l->chars[k]->code;
        if (code < 0x21 || code == 0x8140 || code >= 0xFFFD) continue;
        if (char32_t u = cp932.unicode(code)) out.push_back(u);
    }
    vumo_ocr_free_document_structure(l, nullptr);
    return out;
}

std::u32string tesseractText(tesseract::TessBaseAPI& api, Pix* pix) {
    api.SetImage(pix);
    std::u32string out;
    if (char* text = api.GetUTF8Text()) {
        out = keysOf(blocktest::decode(text));
        delete[] text;
    }
    api.Clear();
    return out;
}

Pix* pageImage(const qv::pagegen::Page& p) {
    Pix* pix = pixCreate(p.width, p.height, 8);
    pixSetResolution(pix, p.dpi, p.dpi);
    const int wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            SET_DATA_BYTE(data + size_t(y) * size_t(wpl), x, p.grey[size_t(y) * size_t(p.width) + size_t(x)]);
    return pix;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("pagerecog_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "pagerecog_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    blocktest::Cp932 cp932;
    std::vector<std::string> phrases;
    for (const std::string& p : blocktest::givenJapaneseLines(100000))
        if (blocktest::decode(p).size() <= 14) phrases.push_back(p);
    const char* fonts[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                           "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"};
    const struct {
        bool vertical;
        const char* name;
        const char* language;
    } kinds[] = {{false, "Japanese rows", "jpn"}, {true, "Japanese columns", "jpn_vert"}};
    int seed = 0;
    for (const auto& k : kinds) {
        tesseract::TessBaseAPI api;
        if (api.Init(nullptr, k.language, tesseract::OEM_DEFAULT) != 0) {
            std::printf("%-17s Tesseract's %s data does not load: skipped\n", k.name, k.language);
            continue;
        }
        api.SetPageSegMode(tesseract::PSM_AUTO);
        std::vector<Sheet> sheets;
        for (const char* font : fonts)
            for (int n = 0; n < 3; ++n) {
                qv::pagegen::PageLayout layout;
                layout.dpi = 300;
                layout.widthPx = (300 * 827 / 100 + 31) / 32 * 32;
                layout.heightPx = 300 * 1169 / 100 / 2;
                layout.marginInch = 0.6;
                layout.fontPt = 10.5;
                layout.fontFile = font;
                layout.vertical = layout.shapeVertical = k.vertical;
                layout.lineCount = k.vertical ? 12 : 8;
                layout.seed = uint32_t(++seed);
                layout.script = qv::pagegen::Script::Cjk;
                std::string error;
                auto page = qv::pagegen::render(layout, &error);
                if (!page) {
                    std::fprintf(stderr, "pagerecog_bench: %s\n", error.c_str());
                    return 1;
                }
                Sheet s;
                s.page = std::move(*page);
                s.dib = oneBitDib(s.page);
                for (const auto& l : s.page.lines)
                    s.truth += keysOf(blocktest::decode(l.text));
                s.pix = pageImage(s.page);
                sheets.push_back(std::move(s));
            }
        linestest::Tally ourTally, peerTally;
        for (Sheet& s : sheets) {
            ourTally.add(s.truth, ours(s, cp932));
            peerTally.add(s.truth, tesseractText(api, s.pix));
        }
        std::vector<double> a, p;
        auto oursAll = [&] {
            for (Sheet& s : sheets)
                ours(s, cp932);
        };
        auto peerAll = [&] {
            for (Sheet& s : sheets)
                tesseractText(api, s.pix);
        };
        for (int r = 0; r < reps; ++r) {
            if (r % 2) {
                p.push_back(qv::bench::millisOf(peerAll));
                a.push_back(qv::bench::millisOf(oursAll));
            } else {
                a.push_back(qv::bench::millisOf(oursAll));
                p.push_back(qv::bench::millisOf(peerAll));
            }
        }
        const double n = double(sheets.size());
        const double ourSec = qv::bench::medianOf(a) / 1000.0 / n,
                     peerSec = qv::bench::medianOf(p) / 1000.0 / n;
        std::printf(
            "%-17s %zu pages: page recognition %6.2f s/page CER %5.2f %%   Tesseract %s (psm 3) %6.2f "
            "s/page CER %5.2f %%\n",
            k.name, sheets.size(), ourSec, ourTally.cer(), k.language, peerSec, peerTally.cer());
        for (Sheet& s : sheets)
            pixDestroy(&s.pix);
        api.End();
    }
    set.TearDown();
    return 0;
}
