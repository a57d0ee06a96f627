// One-character recognition: the engine's vumo_ocr_char (its default, filtered matching) against
// Tesseract 5 through its library in single-character page segmentation (jpn for rows, jpn_vert for
// columns), on the same character crops of rendered Japanese pages, in one run.
//
//   recogpeer_bench [--pages N] [--reps R] [--lines L] [--pt P] [--pad E] [--dictionary DIR] [--confusions]
//
// Pages: N pages (default 1) of each of four kinds: rows and columns, in Noto Sans CJK (one of the
// dictionary's training fonts) and in IPAex Mincho (the font the dictionary holds out), 300 dpi,
// L lines (default 8) at P points (default 10.5), columns with the font's vertical forms. Their text
// is the page generator's running Japanese text, kept to the characters the dictionary holds. The
// box of every character comes from the generator's own setting rule (FreeType advances in rows,
// HarfBuzz's vertical setting in columns); the union of a line's boxes must be the line's truth box.
//
// Work: each character's grey crop (its box with a white border of E ems, default a quarter, nothing
// of its neighbours) goes to both sides, each turning it into its own image inside the timed work: a
// 1-bit bitmap whose area is the whole crop for ours (the engine reads that area as the character's
// cell, so its answers depend on the border), a grey Pix at the page's resolution for Tesseract,
// turned a quarter counter-clockwise for jpn_vert (the turn Tesseract gives columns itself: its
// vertical data reads characters so turned; the rate without the turn is printed too). Each side
// gives one first answer. Character error rate = wrong or missing first answers / characters. Truth
// and both answers are compared through one reading key: the two widths of a character, small and
// large kana, the pairs of one shape the dictionary generator counts as right (katakana and the kanji
// or marks fonts draw alike, dashes and rules, letters whose cases differ in size only) and the
// vertical presentation forms of punctuation count as one character.
//
// Timing: one thread each side (OMP_THREAD_LIMIT=1 for Tesseract, set before the library loads: the
// program starts itself again). Repetitions interleave the two sides page by page, alternating which
// goes first; the per-character time of each page and repetition gives the median and its 10-90 %
// range. Tesseract's start-up (Init with its language data) and the engine's (vumo_ocr_init with the
// dictionary set) are measured apart, three times each. When the dictionary folder holds the MQDF
// eigenspace (mqdf.bin) the engine loads it after its start-up and refines its candidates with it,
// as it does by default; the program says whether it did.
//
// For reference only, not the same work: Tesseract reading whole line crops (single line with jpn,
// a vertical block with jpn_vert), its error rate by edit distance over the reading keys.
#include "CodePage.h"
#include "ReadingKey.h"
#include "Shaping.h"
#include "codes/CodeTables.h"
#include "glyphread/VumoOcr.h"
#include "qv/bench/Percentiles.h"
#include "qv/pagegen/PageGen.h"
#include "qv/quality/Score.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

using Stat = qv::bench::Percentiles;
Stat summary(std::vector<double> v) {
    return qv::bench::percentilesOf(std::move(v));
}

// Threads the process runs now.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

// ---- Codes and the reading key ----

std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            ++i;
            continue;
        }
        char32_t u = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n; ++k)
            u = (u << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(u);
        i += size_t(n);
    }
    return out;
}

void appendUtf8(std::string& s, char32_t u) {
    if (u < 0x80) {
        s += char(u);
    } else if (u < 0x800) {
        s += char(0xC0 | (u >> 6));
        s += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += char(0xE0 | (u >> 12));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    } else {
        s += char(0xF0 | (u >> 18));
        s += char(0x80 | ((u >> 12) & 0x3F));
        s += char(0x80 | ((u >> 6) & 0x3F));
        s += char(0x80 | (u & 0x3F));
    }
}

// The engine's character codes and Unicode; the engine's vertical forms read as their ordinary codes.
class CodePage {
public:
    bool ok() const { return codes_.ok(); }
    // 0 when the code has no character.
    char32_t unicodeOf(uint16_t code) {
        for (const TcdRow& row : TcdTb)
            if (row.vertical == code) code = row.horizontal;
        return codes_.unicodeOf(code);
    }
    // 0 when the character has no code.
    uint16_t codeOf(char32_t u) { return codes_.codeOf(u); }

private:
    qv::recogdic::CodePage codes_;
};

using qv::recogdic::readingKey;

// ---- Pages and their character boxes ----

struct Kind {
    const char* name;
    bool vertical;
    const char* font; // empty: the page generator's default
};
const Kind kKinds[] = {
    {"rows, Noto Sans CJK", false, ""},
    {"columns, Noto Sans CJK", true, ""},
    {"rows, IPAex Mincho (held out)", false, "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"},
    {"columns, IPAex Mincho (held out)", true, "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"},
};
constexpr int kKindCount = int(std::size(kKinds));
constexpr int kDpi = 300;

struct Crop {
    char32_t truth = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> grey; // 0 ink, 255 paper
};

struct LineCrop {
    std::u32string truth;
    int width = 0, height = 0;
    std::vector<uint8_t> grey;
};

struct TruthPage {
    int kind = 0;
    std::vector<Crop> chars;
    std::vector<LineCrop> lines;
};

struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1; // inclusive
};

template <class T> T cutOut(const qv::pagegen::Page& page, const Box& b, int pad) {
    T c;
    c.width = b.x2 - b.x1 + 1 + 2 * pad;
    c.height = b.y2 - b.y1 + 1 + 2 * pad;
    c.grey.assign(size_t(c.width) * size_t(c.height), 255);
    for (int y = std::max(0, b.y1); y <= std::min(page.height - 1, b.y2); ++y)
        for (int x = std::max(0, b.x1); x <= std::min(page.width - 1, b.x2); ++x)
            c.grey[size_t(y - b.y1 + pad) * size_t(c.width) + size_t(x - b.x1 + pad)] =
                page.grey[size_t(y) * size_t(page.width) + size_t(x)];
    return c;
}

// The boxes of a line's characters as the page generator sets them (one box a glyph with ink).
std::vector<Box> characterBoxes(FT_Face face, const qv::pagegen::PageLayout& layout, int line,
                                const std::string& text) {
    const double em = layout.fontPt * layout.dpi / 72.0, pitch = em * layout.lineSpacing;
    const int margin = static_cast<int>(layout.marginInch * layout.dpi);
    const int left = margin, right = layout.widthPx - margin, top = margin;
    std::vector<Box> boxes;
    auto add = [&](int gx, int gy, const FT_Bitmap& bm) {
        if (!bm.width || !bm.rows) return;
        boxes.push_back({gx, gy, gx + int(bm.width) - 1, gy + int(bm.rows) - 1});
    };
    if (layout.vertical) {
        const double penX = right - em - line * pitch;
        double y = top;
        for (const qv::pagegen::ShapedGlyph& sg : qv::pagegen::shapeVertically(face, text)) {
            if (FT_Load_Glyph(face, sg.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            add(static_cast<int>(std::lround(penX + em / 2 + sg.originX)) + g->bitmap_left,
                static_cast<int>(std::lround(y + sg.originY)) - g->bitmap_top, g->bitmap);
            y += sg.advance;
        }
    } else {
        double penX = left;
        const double penY = top + em + line * pitch;
        for (char32_t cp : decodeUtf8(text)) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            add(static_cast<int>(penX) + g->bitmap_left, static_cast<int>(penY) - g->bitmap_top, g->bitmap);
            penX += g->advance.x / 64.0;
        }
    }
    return boxes;
}

// Running Japanese text kept to the characters the engine's dictionary holds in both directions.
class TextStream {
public:
    TextStream(const std::set<uint16_t>& codes, CodePage& codePage) {
        for (const std::string& phrase : qv::pagegen::installedJapanesePhrases())
            for (char32_t u : decodeUtf8(phrase)) {
                const uint16_t code = codePage.codeOf(u);
                if (code > 0xFF && codes.count(code)) text_.push_back(u);
            }
    }
    bool empty() const { return text_.empty(); }
    std::string take(size_t at, size_t n) const {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            appendUtf8(s, text_[(at + i) % text_.size()]);
        return s;
    }
    size_t size() const { return text_.size(); }

private:
    std::u32string text_;
};

std::optional<TruthPage> makePage(int kind, int index, int lineCount, double pt, double padEm,
                                  const TextStream& stream, FT_Library ft, std::string* error) {
    qv::pagegen::PageLayout layout;
    layout.dpi = kDpi;
    layout.widthPx = kDpi * 827 / 100 / 2; // half an A4 sheet
    layout.heightPx = kDpi * 1169 / 100 / 2;
    layout.marginInch = 0.4;
    layout.script = qv::pagegen::Script::Cjk;
    layout.vertical = kKinds[kind].vertical;
    layout.shapeVertical = layout.vertical;
    layout.fontFile = kKinds[kind].font;
    layout.fontPt = pt;
    layout.lineCount = lineCount;
    const double em = pt * kDpi / 72.0;
    const int margin = static_cast<int>(layout.marginInch * kDpi);
    const int along = layout.vertical ? layout.heightPx - 2 * margin : layout.widthPx - 2 * margin;
    const size_t perLine = size_t(std::max(2.0, std::floor(along / (em * 1.05))));
    size_t at = (size_t(index) * kKindCount + size_t(kind)) * perLine * size_t(lineCount) % stream.size();
    for (int l = 0; l < lineCount; ++l, at += perLine)
        layout.givenLines.push_back(stream.take(at, perLine));
    const auto page = qv::pagegen::render(layout, error);
    if (!page) return std::nullopt;

    FT_Face face = nullptr;
    const std::string font =
        layout.fontFile.empty() ? qv::pagegen::defaultFont(layout.script) : layout.fontFile;
    if (FT_New_Face(ft, font.c_str(), 0, &face) != 0 ||
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pt * 64), kDpi, kDpi) != 0) {
        if (error) *error = "cannot load " + font;
        if (face) FT_Done_Face(face);
        return std::nullopt;
    }
    TruthPage out;
    out.kind = kind;
    const int pad = std::max(2, static_cast<int>(std::lround(em * padEm)));
    for (size_t l = 0; l < page->lines.size(); ++l) {
        const qv::pagegen::LineTruth& truth = page->lines[l];
        const std::vector<char32_t> text = decodeUtf8(truth.text);
        const std::vector<Box> boxes = characterBoxes(face, layout, int(l), truth.text);
        Box all;
        for (const Box& b : boxes)
            all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
                   std::max(all.y2, b.y2)};
        const bool same = std::fabs(all.x1 - truth.corners[0][0]) < 0.01 &&
                          std::fabs(all.y1 - truth.corners[0][1]) < 0.01 &&
                          std::fabs(all.x2 - truth.corners[2][0]) < 0.01 &&
                          std::fabs(all.y2 - truth.corners[2][1]) < 0.01;
        if (boxes.size() != text.size() || !same) {
            if (error) *error = "the character boxes of a line do not make its truth box: " + truth.text;
            FT_Done_Face(face);
            return std::nullopt;
        }
        LineCrop line = cutOut<LineCrop>(*page, all, pad);
        for (size_t k = 0; k < boxes.size(); ++k) {
            Crop c = cutOut<Crop>(*page, boxes[k], pad);
            c.truth = text[k];
            line.truth += text[k];
            out.chars.push_back(std::move(c));
        }
        out.lines.push_back(std::move(line));
    }
    FT_Done_Face(face);
    return out;
}

// ---- The two sides ----

struct Answer {
    char32_t first = 0; // 0: none
};

class Ours {
public:
    // The engine's default matching (coarse filter and pre-selection) or detail-only matching, all
    // categories.
    static constexpr uint32_t kFiltered = 0x0009FFFF, kDetailOnly = 0x3009FFFF;

    Answer read(const Crop& c, bool vertical, uint32_t category, CodePage& codePage) {
        const int rowBytes = (c.width + 31) / 32 * 4;
        bits_.assign(size_t(rowBytes) * size_t(c.height), 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (c.grey[size_t(y) * size_t(c.width) + size_t(x)] < 128)
                    bits_[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        VUMOOCR_IMAGE image{};
        image.resolution = kDpi;
        image.rowBytes = uint16_t(rowBytes);
        image.rows = uint16_t(c.height);
        image.bits = bits_.data();
        image.area = {0, 0, uint16_t(c.width - 1), uint16_t(c.height - 1)};
        VUMOOCR_CAND cands[10] = {};
        VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
        const VUMOOCR_PARAM param{uint8_t(vertical ? 1 : 0), category, 0, nullptr};
        Answer a;
        if (vumo_ocr_char(nullptr, &result, image, param) == 0 && result.count > 0 && cands[0].code != 0 &&
            cands[0].code < 0xFFFD)
            a.first = codePage.unicodeOf(cands[0].code);
        return a;
    }

private:
    std::vector<uint8_t> bits_;
};

// The grey image as a Pix at the page's resolution; `turned` gives it a quarter turn counter-clockwise
// (the top edge becomes the left one), the turn Tesseract gives a column before its recogniser reads
// it: its vertical data reads characters so turned.
Pix* pixOf(int width, int height, const std::vector<uint8_t>& grey, bool turned) {
    Pix* pix = turned ? pixCreate(height, width, 8) : pixCreate(width, height, 8);
    pixSetResolution(pix, kDpi, kDpi);
    const int wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t v = grey[size_t(y) * size_t(width) + size_t(x)];
            if (turned)
                SET_DATA_BYTE(data + size_t(width - 1 - x) * size_t(wpl), y, v);
            else
                SET_DATA_BYTE(data + size_t(y) * size_t(wpl), x, v);
        }
    return pix;
}

std::u32string tesseractText(tesseract::TessBaseAPI& api, int width, int height,
                             const std::vector<uint8_t>& grey, bool turned = false) {
    Pix* pix = pixOf(width, height, grey, turned);
    api.SetImage(pix);
    std::u32string out;
    if (char* text = api.GetUTF8Text()) {
        for (char32_t u : decodeUtf8(text))
            if (u > 0x20 && u != 0x3000) out += u;
        delete[] text;
    }
    api.Clear();
    pixDestroy(&pix);
    return out;
}

struct Tesseract {
    tesseract::TessBaseAPI rows, columns; // jpn, jpn_vert
};

bool initTesseract(tesseract::TessBaseAPI& api, const char* language, tesseract::PageSegMode mode) {
    if (api.Init(nullptr, language, tesseract::OEM_DEFAULT) != 0) return false;
    api.SetPageSegMode(mode);
    return true;
}

using qv::quality::editDistance;

std::u32string keys(const std::u32string& s) {
    std::u32string out;
    for (char32_t u : s)
        out += readingKey(u);
    return out;
}

std::string utf8(char32_t u) {
    std::string s;
    if (u) appendUtf8(s, u);
    return s.empty() ? "-" : s;
}

std::set<uint16_t> dictionaryCodes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::set<uint16_t> codes;
    std::vector<char> record(306);
    in.seekg(16);
    while (in.read(record.data(), std::streamsize(record.size())))
        codes.insert(
            uint16_t(static_cast<unsigned char>(record[0]) | static_cast<unsigned char>(record[1]) << 8));
    return codes;
}

int run(int pageCount, int reps, int lineCount, double pt, double padEm, const std::string& dir,
        bool confusions) {
    CodePage codePage;
    if (!codePage.ok()) {
        std::fprintf(stderr, "recogpeer_bench: no CP932 converter\n");
        return 1;
    }
    static const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                   "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
    std::string paths[8];
    for (int i = 0; i < 8; ++i)
        paths[i] = dir + "/" + names[i];
    const std::set<uint16_t> codes = dictionaryCodes(paths[2]);
    if (codes.empty()) {
        std::fprintf(stderr, "recogpeer_bench: no dictionary entries in %s\n", paths[2].c_str());
        return 1;
    }
    const VUMOOCR_DICINFO dictionaries{paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                                       paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                                       nullptr,          nullptr};

    // Start-up of both sides, three times each; the last initialisation stays for the work.
    std::vector<double> oursInit, jpnInit, vertInit;
    Tesseract peer;
    for (int i = 0; i < 3; ++i) {
        if (i) vumo_ocr_end();
        auto t0 = Clock::now();
        if (uint32_t rc = vumo_ocr_init(0, dictionaries); rc != 0) {
            std::fprintf(stderr, "recogpeer_bench: the engine does not initialise with %s (0x%x)\n",
                         dir.c_str(), rc);
            return 1;
        }
        oursInit.push_back(secondsSince(t0));
        if (i) peer.rows.End(), peer.columns.End();
        t0 = Clock::now();
        if (!initTesseract(peer.rows, "jpn", tesseract::PSM_SINGLE_CHAR)) {
            std::fprintf(stderr, "recogpeer_bench: Tesseract's jpn data does not load\n");
            return 1;
        }
        jpnInit.push_back(secondsSince(t0));
        t0 = Clock::now();
        if (!initTesseract(peer.columns, "jpn_vert", tesseract::PSM_SINGLE_CHAR)) {
            std::fprintf(stderr, "recogpeer_bench: Tesseract's jpn_vert data does not load\n");
            return 1;
        }
        vertInit.push_back(secondsSince(t0));
    }
    // The set's MQDF eigenspace, when it has one: the engine then refines its candidates with it by
    // default (loaded after the timed start-ups, timed apart).
    const std::string mqdfPath = dir + "/mqdf.bin";
    double mqdfLoad = -1;
    if (FILE* f = std::fopen(mqdfPath.c_str(), "rb")) {
        std::fclose(f);
        const auto t0 = Clock::now();
        if (uint32_t rc = vumo_ocr_init_mqdf(mqdfPath.c_str()); rc != 0) {
            std::fprintf(stderr, "recogpeer_bench: the engine refuses %s (0x%x)\n", mqdfPath.c_str(), rc);
            return 1;
        }
        mqdfLoad = secondsSince(t0);
    }

    const TextStream stream(codes, codePage);
    if (stream.empty()) {
        std::fprintf(stderr, "recogpeer_bench: no Japanese text of the dictionary's characters\n");
        return 1;
    }
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) return 1;
    std::vector<TruthPage> pages;
    for (int n = 0; n < pageCount; ++n)
        for (int k = 0; k < kKindCount; ++k) {
            std::string error;
            auto page = makePage(k, n, lineCount, pt, padEm, stream, ft, &error);
            if (!page) {
                std::fprintf(stderr, "recogpeer_bench: %s\n", error.c_str());
                FT_Done_FreeType(ft);
                return 1;
            }
            pages.push_back(std::move(*page));
        }
    FT_Done_FreeType(ft);
    size_t total = 0;
    for (const TruthPage& p : pages)
        total += p.chars.size();

    Ours ours;
    auto oursPage = [&](const TruthPage& p, std::vector<Answer>* answers) {
        const bool vertical = kKinds[p.kind].vertical;
        for (size_t i = 0; i < p.chars.size(); ++i) {
            const Answer a = ours.read(p.chars[i], vertical, Ours::kFiltered, codePage);
            if (answers) (*answers)[i] = a;
        }
    };
    auto theirsPage = [&](const TruthPage& p, std::vector<Answer>* answers) {
        const bool vertical = kKinds[p.kind].vertical;
        tesseract::TessBaseAPI& api = vertical ? peer.columns : peer.rows;
        for (size_t i = 0; i < p.chars.size(); ++i) {
            const Crop& c = p.chars[i];
            const std::u32string text = tesseractText(api, c.width, c.height, c.grey, vertical);
            if (answers) (*answers)[i].first = text.empty() ? 0 : text[0];
        }
    };

    std::vector<std::vector<Answer>> oursAnswers(pages.size()), theirAnswers(pages.size()),
        detailAnswers(pages.size());
    std::vector<double> oursTimes, theirTimes; // per character, one a page and repetition
    for (int r = 0; r < reps; ++r)
        for (size_t i = 0; i < pages.size(); ++i) {
            const TruthPage& p = pages[i];
            const double n = double(std::max<size_t>(1, p.chars.size()));
            oursAnswers[i].resize(p.chars.size());
            theirAnswers[i].resize(p.chars.size());
            auto timeOurs = [&] {
                const auto t0 = Clock::now();
                oursPage(p, r == 0 ? &oursAnswers[i] : nullptr);
                oursTimes.push_back(secondsSince(t0) / n);
            };
            auto timeTheirs = [&] {
                const auto t0 = Clock::now();
                theirsPage(p, r == 0 ? &theirAnswers[i] : nullptr);
                theirTimes.push_back(secondsSince(t0) / n);
            };
            if ((r + int(i)) % 2) {
                timeTheirs();
                timeOurs();
            } else {
                timeOurs();
                timeTheirs();
            }
        }
    const int threads = threadCount();
    // The engine's detail-only matching, for its error rate (its speed is the matcher benchmark's).
    for (size_t i = 0; i < pages.size(); ++i) {
        detailAnswers[i].resize(pages[i].chars.size());
        for (size_t k = 0; k < pages[i].chars.size(); ++k)
            detailAnswers[i][k] =
                ours.read(pages[i].chars[k], kKinds[pages[i].kind].vertical, Ours::kDetailOnly, codePage);
    }
    // Tesseract on the columns' crops as they stand, with either data (untimed): what the quarter turn
    // changes.
    size_t columnChars = 0, uprightVertWrong = 0, uprightJpnWrong = 0;
    for (const TruthPage& p : pages) {
        if (!kKinds[p.kind].vertical) continue;
        for (const Crop& c : p.chars) {
            const char32_t truth = readingKey(c.truth);
            const std::u32string v = tesseractText(peer.columns, c.width, c.height, c.grey);
            const std::u32string j = tesseractText(peer.rows, c.width, c.height, c.grey);
            ++columnChars;
            uprightVertWrong += v.empty() || readingKey(v[0]) != truth;
            uprightJpnWrong += j.empty() || readingKey(j[0]) != truth;
        }
    }

    std::printf(
        "recogpeer_bench: %zu pages (%d of each of %d kinds, %d dpi, %.1f pt, %d lines), %zu characters "
        "cropped with %.2f em of white, dictionary of %zu codes\n",
        pages.size(), pageCount, kKindCount, kDpi, pt, lineCount, total, padEm, codes.size());
    if (mqdfLoad >= 0)
        std::printf("ours with the MQDF refinement (eigenspace %s loaded in %.1f ms)\n", mqdfPath.c_str(),
                    1000 * mqdfLoad);
    else
        std::printf("ours without the MQDF refinement (no mqdf.bin in %s)\n", dir.c_str());
    std::printf("character error rate (wrong or missing first answers / characters; widths, kana sizes and "
                "pairs of one shape count as one character on both sides):\n");
    std::printf("  %-34s %6s %18s %18s %18s\n", "kind", "chars", "ours (filtered)", "ours (detail-only)",
                "tesseract (psm 10)");
    std::vector<size_t> perKind(kKindCount), oursWrong(kKindCount), detailWrong(kKindCount),
        theirWrong(kKindCount);
    for (size_t i = 0; i < pages.size(); ++i) {
        const TruthPage& p = pages[i];
        for (size_t k = 0; k < p.chars.size(); ++k) {
            const char32_t truth = readingKey(p.chars[k].truth);
            const bool a = oursAnswers[i][k].first && readingKey(oursAnswers[i][k].first) == truth;
            const bool d = detailAnswers[i][k].first && readingKey(detailAnswers[i][k].first) == truth;
            const bool b = theirAnswers[i][k].first && readingKey(theirAnswers[i][k].first) == truth;
            ++perKind[size_t(p.kind)];
            oursWrong[size_t(p.kind)] += !a;
            detailWrong[size_t(p.kind)] += !d;
            theirWrong[size_t(p.kind)] += !b;
            if (confusions && (!a || !b))
                std::printf("  confusion (%s): truth %s, ours %s, tesseract %s\n", kKinds[p.kind].name,
                            utf8(p.chars[k].truth).c_str(), utf8(oursAnswers[i][k].first).c_str(),
                            utf8(theirAnswers[i][k].first).c_str());
        }
    }
    auto rate = [](size_t wrong, size_t n) { return n ? 100.0 * double(wrong) / double(n) : 0.0; };
    size_t all[4] = {};
    for (int k = 0; k < kKindCount; ++k) {
        std::printf("  %-34s %6zu %16.2f %% %16.2f %% %16.2f %%\n", kKinds[k].name, perKind[size_t(k)],
                    rate(oursWrong[size_t(k)], perKind[size_t(k)]),
                    rate(detailWrong[size_t(k)], perKind[size_t(k)]),
                    rate(theirWrong[size_t(k)], perKind[size_t(k)]));
        all[0] += perKind[size_t(k)];
        all[1] += oursWrong[size_t(k)];
        all[2] += detailWrong[size_t(k)];
        all[3] += theirWrong[size_t(k)];
    }
    std::printf("  %-34s %6zu %16.2f %% %16.2f %% %16.2f %%\n", "all", all[0], rate(all[1], all[0]),
                rate(all[2], all[0]), rate(all[3], all[0]));
    std::printf(
        "  tesseract's column crops go to jpn_vert with a quarter turn counter-clockwise (its own turn of "
        "columns); not turned, its error rate on the %zu column characters is %.2f %% with jpn_vert and "
        "%.2f %% with jpn\n",
        columnChars, rate(uprightVertWrong, columnChars), rate(uprightJpnWrong, columnChars));

    const Stat a = summary(oursTimes), b = summary(theirTimes);
    std::printf(
        "time per character (one thread each side, the process ran %d; %d repetitions interleaved page by "
        "page; median of the pages' per-character times, 10-90 %%):\n",
        threads, reps);
    std::printf("  %-40s %9.4f ms (%.4f .. %.4f)   %8.0f characters per second\n",
                "ours (vumo_ocr_char, filtered)", 1000 * a.median, 1000 * a.low, 1000 * a.high,
                1.0 / std::max(1e-12, a.median));
    std::printf("  %-40s %9.4f ms (%.4f .. %.4f)   %8.0f characters per second\n",
                "tesseract (psm 10, jpn / jpn_vert turned)", 1000 * b.median, 1000 * b.low, 1000 * b.high,
                1.0 / std::max(1e-12, b.median));
    std::printf("  ratio of characters per second, ours / tesseract: %.1f\n",
                b.median / std::max(1e-12, a.median));
    const Stat oi = summary(oursInit), ji = summary(jpnInit), vi = summary(vertInit);
    std::printf(
        "start-up, once a process (median of 3): ours vumo_ocr_init %.1f ms; tesseract Init jpn %.1f ms, "
        "jpn_vert %.1f ms\n",
        1000 * oi.median, 1000 * ji.median, 1000 * vi.median);

    // Tesseract's own line reading, for reference.
    peer.rows.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    peer.columns.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK_VERT_TEXT);
    std::vector<size_t> lineChars(kKindCount), lineErrors(kKindCount);
    std::vector<std::vector<double>> lineTimes(kKindCount);
    for (int r = 0; r < reps; ++r)
        for (const TruthPage& p : pages) {
            tesseract::TessBaseAPI& api = kKinds[p.kind].vertical ? peer.columns : peer.rows;
            size_t chars = 0;
            const auto t0 = Clock::now();
            std::vector<std::u32string> read;
            for (const LineCrop& l : p.lines) {
                read.push_back(tesseractText(api, l.width, l.height, l.grey));
                chars += l.truth.size();
            }
            lineTimes[size_t(p.kind)].push_back(secondsSince(t0) / double(std::max<size_t>(1, chars)));
            if (r != 0) continue;
            for (size_t l = 0; l < p.lines.size(); ++l) {
                lineChars[size_t(p.kind)] += p.lines[l].truth.size();
                lineErrors[size_t(p.kind)] += editDistance(keys(p.lines[l].truth), keys(read[l]));
            }
        }
    std::printf(
        "for reference, not the same work: tesseract reading whole line crops (psm 7 rows with jpn, psm 5 "
        "columns with jpn_vert), error rate by edit distance:\n");
    std::printf("  %-34s %6s %10s %12s %14s\n", "kind", "chars", "CER", "ms per char", "chars per s");
    std::vector<double> allLineTimes;
    size_t lineAll = 0, lineErrAll = 0;
    for (int k = 0; k < kKindCount; ++k) {
        const Stat s = summary(lineTimes[size_t(k)]);
        std::printf("  %-34s %6zu %8.2f %% %12.4f %14.0f\n", kKinds[k].name, lineChars[size_t(k)],
                    rate(lineErrors[size_t(k)], lineChars[size_t(k)]), 1000 * s.median,
                    1.0 / std::max(1e-12, s.median));
        allLineTimes.insert(allLineTimes.end(), lineTimes[size_t(k)].begin(), lineTimes[size_t(k)].end());
        lineAll += lineChars[size_t(k)];
        lineErrAll += lineErrors[size_t(k)];
    }
    const Stat s = summary(allLineTimes);
    std::printf("  %-34s %6zu %8.2f %% %12.4f %14.0f\n", "all", lineAll, rate(lineErrAll, lineAll),
                1000 * s.median, 1.0 / std::max(1e-12, s.median));

    peer.rows.End();
    peer.columns.End();
    vumo_ocr_end();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Tesseract reads its thread limit when the library loads: set it, then start again.
    if (!std::getenv("OMP_THREAD_LIMIT") || std::strcmp(std::getenv("OMP_THREAD_LIMIT"), "1") != 0) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            ::execv(self, argv);
        }
        std::perror("recogpeer_bench: cannot start again");
        return 1;
    }
    int pages = 1, reps = 5, lines = 8;
    double pt = 10.5, pad = 0.25;
    bool confusions = false;
    std::string dir = GLYPHREAD_DIC_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--pages" && value)
            pages = std::max(1, std::atoi(argv[++i]));
        else if (a == "--reps" && value)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--lines" && value)
            lines = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pt" && value)
            pt = std::clamp(std::atof(argv[++i]), 6.0, 40.0);
        else if (a == "--pad" && value)
            pad = std::clamp(std::atof(argv[++i]), 0.0, 2.0);
        else if (a == "--dictionary" && value)
            dir = argv[++i];
        else if (a == "--confusions")
            confusions = true;
        else {
            std::fprintf(stderr, "usage: recogpeer_bench [--pages N] [--reps R] [--lines L] [--pt P] "
                                 "[--pad E] [--dictionary DIR] [--confusions]\n");
            return 2;
        }
    }
    return run(pages, reps, lines, pt, pad, dir, confusions);
}
