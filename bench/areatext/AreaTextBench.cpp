// Area text per block: vumo_ocr_text reading a rendered block of Japanese text (its lines found,
// read, spaced and put in reading order by the engine) against Tesseract 5 reading the same block's
// image: jpn in uniform-block segmentation (psm 6) for rows, jpn_vert in vertical-block
// segmentation (psm 5) for columns.
//
//   GLYPHREAD_FULL_DIC=<full set> areatext_bench [repetitions]
//
// Blocks: 6 lines of 10.5 pt at 300 dpi, Noto Sans CJK and IPAex Mincho, three blocks per font and
// orientation. Timing: one thread each side (OMP_THREAD_LIMIT=1 for Tesseract, set before the library
// loads: the program starts itself again); start-up (the engine's initialisation, Tesseract's Init)
// is done before and not timed. Repetitions interleave the two sides, alternating which goes first;
// the median of each side's time over all blocks gives characters per second (the blocks' true
// characters over the time). CER by edit distance over the reading keys of the line tests, line
// breaks, spaces and rejects left out on both sides.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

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

struct Block {
    qv::pagegen::Page page;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
    VUMOOCR_AREA area{};
    std::u32string truth;
    Pix* pix = nullptr; // the area as grey pixels
};

std::u32string keysOf(const std::u32string& s) {
    std::u32string out;
    for (char32_t u : s)
        if (u > 0x20 && u != 0x3000) out += u;
    return out;
}

std::u32string ours(const Block& b, bool vertical, blocktest::Cp932& cp932) {
    VUMOOCR_IMAGE image{};
    image.resolution = uint16_t(b.page.dpi);
    image.rowBytes = uint16_t(b.rowBytes);
    image.rows = uint16_t(b.page.height);
    image.bits = const_cast<uint8_t*>(b.bits.data());
    image.area = b.area;
    VUMOOCR_PARAM param{};
    param.mode = vertical ? 1 : 0;
    param.category = 0xFFFFF;
    VUMOOCR_RESULT_SIZE size{};
    if (vumo_ocr_text(&size, image, param) != 0) return {};
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    std::vector<VUMOOCR_RULEDLINE> lines(size.lineCount);
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    r.charCount = size.charCount;
    r.lines = lines.data();
    r.lineCount = size.lineCount;
    if (vumo_ocr_result(&r) != 0) return {};
    std::u32string s;
    for (int i = 0; i < r.charCount; ++i) {
        const uint16_t code = chars[size_t(i)].cand[0].code;
        if (code < 0x21 || code == 0x8140 || code >= 0xFFFD) continue;
        if (char32_t u = cp932.unicode(code)) s.push_back(u);
    }
    return s;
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

Pix* areaImage(const Block& b) {
    const int w = b.area.right - b.area.left + 1, h = b.area.bottom - b.area.top + 1;
    Pix* pix = pixCreate(w, h, 8);
    pixSetResolution(pix, b.page.dpi, b.page.dpi);
    const int wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = b.area.left + x, py = b.area.top + y;
            const bool ink = b.bits[size_t(py) * size_t(b.rowBytes) + size_t(px / 8)] & (0x80 >> (px % 8));
            SET_DATA_BYTE(data + size_t(y) * size_t(wpl), x, ink ? 0 : 255);
        }
    return pix;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("areatext_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "areatext_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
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
        tesseract::PageSegMode mode;
    } kinds[] = {{false, "Japanese rows", "jpn", tesseract::PSM_SINGLE_BLOCK},
                 {true, "Japanese columns", "jpn_vert", tesseract::PSM_SINGLE_BLOCK_VERT_TEXT}};
    int seed = 0;
    for (const auto& k : kinds) {
        tesseract::TessBaseAPI api;
        if (api.Init(nullptr, k.language, tesseract::OEM_DEFAULT) != 0) {
            std::printf("%-17s Tesseract's %s data does not load: skipped\n", k.name, k.language);
            continue;
        }
        api.SetPageSegMode(k.mode);
        std::vector<Block> blocks;
        size_t characters = 0;
        for (const char* font : fonts)
            for (int n = 0; n < 3; ++n) {
                qv::pagegen::PageLayout layout;
                layout.dpi = 300;
                layout.widthPx = 300 * 827 / 100;
                layout.heightPx = 300 * 1169 / 100 / 2;
                layout.marginInch = 0.3;
                layout.fontPt = 10.5;
                layout.fontFile = font;
                layout.vertical = layout.shapeVertical = k.vertical;
                layout.lineCount = 6;
                layout.seed = uint32_t(++seed);
                layout.script = qv::pagegen::Script::Cjk;
                for (size_t i = 0; i < 6; ++i)
                    layout.givenLines.push_back(phrases[(size_t(seed) * 6 + i) % phrases.size()]);
                std::string error;
                auto page = qv::pagegen::render(layout, &error);
                if (!page) {
                    std::fprintf(stderr, "areatext_bench: %s\n", error.c_str());
                    return 1;
                }
                Block b;
                b.page = std::move(*page);
                b.bits = b.page.bits(&b.rowBytes);
                double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
                for (const auto& l : b.page.lines) {
                    for (const auto& c : l.corners)
                        x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]),
                        y2 = std::max(y2, c[1]);
                    b.truth += keysOf(blocktest::decode(l.text));
                }
                b.area = {uint16_t(std::max(0.0, x1 - 8)), uint16_t(std::max(0.0, y1 - 8)),
                          uint16_t(std::min<double>(b.page.width - 1, x2 + 8)),
                          uint16_t(std::min<double>(b.page.height - 1, y2 + 8))};
                b.pix = areaImage(b);
                characters += b.truth.size();
                blocks.push_back(std::move(b));
            }
        linestest::Tally ourTally, peerTally;
        for (const Block& b : blocks) {
            ourTally.add(b.truth, ours(b, k.vertical, cp932));
            peerTally.add(b.truth, tesseractText(api, b.pix));
        }
        std::vector<double> a, p;
        auto oursAll = [&] {
            for (const Block& b : blocks)
                ours(b, k.vertical, cp932);
        };
        auto peerAll = [&] {
            for (const Block& b : blocks)
                tesseractText(api, b.pix);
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
        const double ourRate = 1000.0 * double(characters) / qv::bench::medianOf(a);
        const double peerRate = 1000.0 * double(characters) / qv::bench::medianOf(p);
        std::printf("%-17s %zu blocks, %zu chars: vumo_ocr_text %8.1f chars/s CER %5.2f %%   Tesseract %s "
                    "%8.1f chars/s CER %5.2f %%   ours / Tesseract %.2f\n",
                    k.name, blocks.size(), characters, ourRate, ourTally.cer(), k.language, peerRate,
                    peerTally.cer(), ourRate / peerRate);
        for (Block& b : blocks)
            pixDestroy(&b.pix);
        api.End();
    }
    set.TearDown();
    return 0;
}
