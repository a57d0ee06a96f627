// Layout-structure recognition per page: ocr_recognize_layout_structure finding the ruled lines,
// cells, text domains and colours of a generated colour page and reading its text, against
// Tesseract 5 reading the same page whole with its jpn data in automatic page segmentation (psm 3).
//
//   GLYPHREAD_FULL_DIC=<full set> layoutstructure_bench [repetitions]
//
// Pages: the 40 colour pages of the layout-structure page test (six Japanese lines at 150, 200, 300
// and 400 dpi in several inks on white and tinted grounds, a colour table on every other page, a red
// stamp ring on every fifth), handed to the engine as a bottom-up 24-bit DIB with tables, text and
// colours asked for, and to Tesseract as the same page in grey. Timing: one thread each side
// (OMP_THREAD_LIMIT=1 for Tesseract, set before the library loads: the program starts itself again);
// start-up is done before and not timed. Repetitions interleave the two sides, alternating which
// goes first; the median of each side's time over all pages gives pages per minute. CER by edit
// distance over the reading keys of the line tests: the engine's rows top to bottom, Tesseract's
// text as it comes, line breaks, spaces and rejects left out on both sides.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"
#include "page/ColourLayoutPages.h"

#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/LayoutStructure.h"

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
    layoutpages::ColourLayoutPage page;
    std::u32string truth;
    Pix* pix = nullptr;
};

std::u32string keysOf(const std::u32string& s) {
    std::u32string out;
    for (char32_t u : s)
        if (u > 0x20 && u != 0x3000) out += u;
    return out;
}

void rowsOf(const tagCellColor* cell, std::vector<const tagRowColor*>& rows) {
    for (uint32_t k = 0; cell && k < cell->domainCount; ++k) {
        const tagDomainColor* d = cell->domains[k];
        if (!d) continue;
        if (d->kind == 0 || d->kind == 6)
            for (uint32_t r = 0; r < d->rowCount; ++r)
                if (d->rows[r]) rows.push_back(d->rows[r]);
        for (uint32_t c = 0; d->kind == 1 && c < d->cellCount; ++c)
            if (d->cells[c] && d->cells[c]->kind >= 0) rowsOf(d->cells[c], rows);
    }
}

std::u32string ours(Sheet& s, blocktest::Cp932& cp932) {
    VUMOOCR_BITMAP bm{};
    bm.size = sizeof bm;
    bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(s.page.dib.data());
    bm.resolution = s.page.dpi;
    bm.area = {0, 0, uint16_t(s.page.width - 1), uint16_t(s.page.height - 1)};
    VUMOOCR_LAYOUT_INPUT input{&bm, nullptr, 0};
    COLOUR_LAYOUT_PARAM param = layoutpages::layoutParam();
    VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
    if (ocr_recognize_layout_structure(&input, &param, nullptr, nullptr, &l) != 0 || !l) return {};
    std::vector<const tagRowColor*> rows;
    rowsOf(l->root, rows);
    std::sort(rows.begin(), rows.end(), [](const tagRowColor* a, const tagRowColor* b) {
        return a->area.top + a->area.bottom < b->area.top + b->area.bottom;
    });
    std::u32string out;
    for (const tagRowColor* row : rows)
        for (uint32_t c = 0; c < row->charCount; ++c) {
            const uint16_t code = row->chars[c] ? row->chars[c]->code : 0;
            if (code < 0x21 || code == 0x8140 || code >= 0xFFFD) continue;
            if (char32_t u = cp932.unicode(code)) out.push_back(u);
        }
    ocr_free_document_structure(l, nullptr);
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

Pix* pageImage(const layoutpages::ColourLayoutPage& p) {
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
        std::perror("layoutstructure_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "layoutstructure_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    blocktest::Cp932 cp932;
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "jpn", tesseract::OEM_DEFAULT) != 0) {
        std::fprintf(stderr, "layoutstructure_bench: Tesseract's jpn data does not load\n");
        return 1;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetVariable("debug_file", "/dev/null"); // its per-page notes would bury the figures
    std::vector<Sheet> sheets;
    for (uint32_t n = 0; n < 40; ++n) {
        Sheet s;
        s.page = layoutpages::render(n);
        if (s.page.dib.empty()) {
            std::fprintf(stderr, "layoutstructure_bench: page %u cannot be rendered\n", n);
            return 1;
        }
        for (const auto& line : s.page.lines)
            s.truth += line.text;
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
    const double ourPpm = n / (qv::bench::medianOf(a) / 60000.0),
                 peerPpm = n / (qv::bench::medianOf(p) / 60000.0);
    std::printf("%zu colour pages: layout-structure recognition %7.1f pages/min CER %5.2f %%   Tesseract jpn "
                "(psm 3) %7.1f pages/min CER %5.2f %%\n",
                sheets.size(), ourPpm, ourTally.cer(), peerPpm, peerTally.cer());
    for (Sheet& s : sheets)
        pixDestroy(&s.pix);
    api.End();
    set.TearDown();
    return 0;
}
