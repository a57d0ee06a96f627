// Word extraction on rendered estimate-like pages: the light extraction entry (text blocks read,
// labels found, amounts paired by the data definitions) against Tesseract 5 jpn reading the whole
// page (automatic page segmentation) followed by a label and amount pairing of our own (the label
// followed by the first run of digits and commas on its line).
//
//   GLYPHREAD_FULL_DIC=<full set> wordextract_bench [repetitions]
//
// Pages: 300 dpi, 12 pt Noto Sans CJK, five label lines each with an amount, labels and amounts
// varying from page to page. Timing: one thread each side (OMP_THREAD_LIMIT=1 for Tesseract, set
// before the library loads: the program starts itself again); start-up is not timed; repetitions
// interleave the two sides. Reported: pages per second of each side and their ratio, and label and
// value F1 against the truth (a label counts when it is found on its truth line, a value when its
// digits and commas equal the truth).
#include "LinesTestUtil.h"

#include "forms/extractword/ExtDefFile.h"
#include "forms/extractword/ExtLight.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Dib.h"
#include "modules/LinkedModules.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/FormPage.h"
#include "qv/pagegen/PageGen.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kLabels = {"合計", "小計", "消費税", "送料", "値引額", "請求額", "手数料"};

struct Line {
    std::string label, amount; // amount: ASCII digits and commas
};

struct Page {
    qv::pagegen::Page page;
    std::vector<uint8_t> block; // 1-bit DIB, bottom-up
    VUMOOCR_BITMAP record{};
    std::vector<Line> truth;
    Pix* pix = nullptr;
};

std::string amountOf(std::mt19937& rng) {
    std::string digits = std::to_string(100 + rng() % 900000);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool render(int n, Page& p) {
    std::mt19937 rng(uint32_t(n) * 7919u + 1u);
    std::vector<std::string> labels = kLabels;
    std::shuffle(labels.begin(), labels.end(), rng);
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 300 * 6;
    layout.heightPx = 300 * 4;
    layout.marginInch = 0.4;
    layout.fontPt = 12;
    layout.lineSpacing = 2.0;
    layout.fontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    layout.script = qv::pagegen::Script::Cjk;
    for (int i = 0; i < 5; ++i) {
        Line l{labels[size_t(i)], amountOf(rng)};
        layout.givenLines.push_back(l.label + " " + l.amount + "円");
        p.truth.push_back(l);
    }
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    if (!page) {
        std::fprintf(stderr, "wordextract_bench: %s\n", error.c_str());
        return false;
    }
    p.page = std::move(*page);
    int rowBytes = 0;
    const std::vector<uint8_t> bits = p.page.bits(&rowBytes);
    p.block.assign(48 + size_t(rowBytes) * size_t(p.page.height), 0);
    auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(p.block.data());
    h.biSize = 40;
    h.biWidth = p.page.width;
    h.biHeight = p.page.height;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    auto* palette = reinterpret_cast<RGBQUAD*>(p.block.data() + 40);
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
    for (int y = 0; y < p.page.height; ++y)
        std::copy(bits.begin() + ptrdiff_t(y) * rowBytes, bits.begin() + ptrdiff_t(y + 1) * rowBytes,
                  p.block.begin() + 48 + ptrdiff_t(p.page.height - 1 - y) * rowBytes);
    p.record.size = 48;
    p.record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(p.block.data());
    p.record.resolution = 300;
    p.record.area = {0, 0, uint16_t(p.page.width - 2), uint16_t(p.page.height - 2)};
    p.pix = pixCreate(p.page.width, p.page.height, 8);
    pixSetResolution(p.pix, 300, 300);
    l_uint32* data = pixGetData(p.pix);
    const int wpl = pixGetWpl(p.pix);
    for (int y = 0; y < p.page.height; ++y)
        for (int x = 0; x < p.page.width; ++x)
            SET_DATA_BYTE(data + size_t(y) * size_t(wpl), x,
                          p.page.grey[size_t(y) * size_t(p.page.width) + size_t(x)]);
    return true;
}

// One group per label, each with an amount of 1 to 12 digits and commas.
std::string definitions() {
    std::string text = std::to_string(kLabels.size()) + "\n";
    for (const std::string& l : kLabels)
        text += "g\n1\n" + l + "\n1\n*\n0\n4\nnum1\nper1\nmin1\nmax12\n0\n";
    std::string sjis;
    for (uint16_t c : qv::pagegen::cp932Codes(text)) {
        if (c > 0xFF) sjis.push_back(char(c >> 8));
        sjis.push_back(char(c & 0xFF));
    }
    return sjis;
}

std::string asciiOf(uint16_t c) {
    if (c >= 0x824F && c <= 0x8258) return std::string(1, char('0' + c - 0x824F));
    if (c == 0x8143) return ",";
    if (c < 0x80) return std::string(1, char(c));
    return "";
}

struct Tally {
    int truth = 0, labelsFound = 0, labelsRight = 0, valuesFound = 0, valuesRight = 0;
    static double f1(int found, int right, int truth) {
        const double p = found ? double(right) / found : 0, r = truth ? double(right) / truth : 0;
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
};

// Ours: the found label occurrences, and per label the amount nearest right of it on its line.
void oursOn(Page& p, const std::string& defPath, Tally* tally) {
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    if (ext_ReadExtractWord(defPath.c_str(), &groups, &count) != 0) {
        std::fprintf(stderr, "wordextract_bench: the definitions do not read\n");
        std::exit(1);
    }
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.size = 48;
    param.dictionaryType = 0xFFFFF;
    param.flag = 1;
    param.flags = 0xF;
    VUMOOCR_BITMAP* handle = &p.record;
    const int32_t e = vumo_ocr_extract_word_light(&handle, &param, groups, count);
    if (e) std::fprintf(stderr, "wordextract_bench: extraction failed with %#x\n", unsigned(e));
    if (tally && e == 0) {
        tally->truth += int(p.truth.size());
        for (int32_t g = 0; g < count; ++g) {
            const std::string& label = kLabels[size_t(g)];
            const auto it =
                std::find_if(p.truth.begin(), p.truth.end(), [&](const Line& l) { return l.label == label; });
            const int line = it == p.truth.end() ? -1 : int(it - p.truth.begin());
            for (uint32_t o = 0; o < groups[g].items[0].extractCount; ++o) {
                ++tally->labelsFound;
                const VUMOOCR_AREA& a = groups[g].items[0].extracts[o].area;
                if (line >= 0) {
                    const auto& c = p.page.lines[size_t(line)].corners;
                    const int cy = (a.top + a.bottom) / 2;
                    if (cy >= c[0][1] && cy <= c[2][1]) ++tally->labelsRight;
                }
            }
            // The value paired with each found label: the group's amount nearest right of it on its line.
            for (uint32_t o = 0; groups[g].dataCount > 0 && o < groups[g].items[0].extractCount; ++o) {
                const VUMOOCR_AREA& a = groups[g].items[0].extracts[o].area;
                const EXT_EXTRACT_INFO* best = nullptr;
                for (uint32_t v = 0; v < groups[g].datas[0].extractCount; ++v) {
                    const EXT_EXTRACT_INFO& x = groups[g].datas[0].extracts[v];
                    const int cy = (x.area.top + x.area.bottom) / 2;
                    if (cy < a.top || cy > a.bottom || x.area.left < a.right) continue;
                    if (!best || x.area.left < best->area.left) best = &x;
                }
                if (!best) continue;
                ++tally->valuesFound;
                std::string text;
                for (uint32_t k = 0; k < best->num; ++k)
                    if (best->chars[k]) text += asciiOf(best->chars[k]->code);
                if (line >= 0 && text == it->amount) ++tally->valuesRight;
            }
        }
    }
    ext_free_char_info(groups, count);
    ext_FreeKeyWord(groups, count);
}

// The peer: the page's text, and per label the first digits and commas after it on its line.
void peerOn(tesseract::TessBaseAPI& api, const Page& p, Tally* tally) {
    api.SetImage(p.pix);
    char* text = api.GetUTF8Text();
    std::string all = text ? text : "";
    delete[] text;
    api.Clear();
    if (!tally) return;
    tally->truth += int(p.truth.size());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i)
        if (i == all.size() || all[i] == '\n') {
            std::string l;
            for (size_t k = start; k < i; ++k)
                if (all[k] != ' ') l += all[k];
            if (!l.empty()) lines.push_back(l);
            start = i + 1;
        }
    for (const std::string& label : kLabels) {
        const auto it =
            std::find_if(p.truth.begin(), p.truth.end(), [&](const Line& l) { return l.label == label; });
        for (const std::string& l : lines) {
            const size_t at = l.find(label);
            if (at == std::string::npos) continue;
            ++tally->labelsFound;
            if (it != p.truth.end()) ++tally->labelsRight;
            size_t k = at + label.size();
            while (k < l.size() && !(l[k] >= '0' && l[k] <= '9'))
                ++k;
            std::string value;
            while (k < l.size() && ((l[k] >= '0' && l[k] <= '9') || l[k] == ','))
                value += l[k++];
            if (value.empty()) continue;
            ++tally->valuesFound;
            if (it != p.truth.end() && value == it->amount) ++tally->valuesRight;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("OMP_THREAD_LIMIT"); !limit || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("wordextract_bench: cannot start again");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "wordextract_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    glyphread::modules::bindLinkedModules();
    char dir[] = "/tmp/wordextract_bench.XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string defPath = std::string(dir) + "/definitions.txt";
    if (FILE* f = std::fopen(defPath.c_str(), "wb")) {
        const std::string d = definitions();
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
    }
    std::vector<Page> pages(6);
    for (size_t i = 0; i < pages.size(); ++i)
        if (!render(int(i), pages[i])) return 1;
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "jpn", tesseract::OEM_DEFAULT) != 0) {
        std::fprintf(stderr, "wordextract_bench: Tesseract's jpn data does not load\n");
        return 1;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    Tally ours, peer;
    for (Page& p : pages) {
        oursOn(p, defPath, &ours);
        peerOn(api, p, &peer);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%zu pages at 300 dpi", pages.size());
    qv::bench::compareInterleaved(
        name, reps,
        [&] {
            for (Page& p : pages)
                oursOn(p, defPath, nullptr);
        },
        [&] {
            for (const Page& p : pages)
                peerOn(api, p, nullptr);
        },
        "extract_word_light", "Tesseract jpn + pairing");
    std::printf("label F1: ours %.3f  Tesseract %.3f    value F1: ours %.3f  Tesseract %.3f    (%d labels)\n",
                Tally::f1(ours.labelsFound, ours.labelsRight, ours.truth),
                Tally::f1(peer.labelsFound, peer.labelsRight, peer.truth),
                Tally::f1(ours.valuesFound, ours.valuesRight, ours.truth),
                Tally::f1(peer.valuesFound, peer.valuesRight, peer.truth), ours.truth);
    std::printf("pages/s are the page count over the median times above (ratio ours / Tesseract of times)\n");
    for (Page& p : pages)
        pixDestroy(&p.pix);
    api.End();
    std::remove(defPath.c_str());
    rmdir(dir);
    return 0;
}
