// The title extractor on generated pages: a title set larger above body text, with dates among the
// body lines, read back as OCR results whose characters carry candidate noise.
#include "ExtractTitle.h"

#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <codecvt>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <locale>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures how often the extractor puts the true title and the true date first on rendered pages.
// For each seed, generate() renders a title page and a body page, merges their pixels, and turns
// the known lines into OCR records with some characters misread. run() extracts from 50 such pages
// in one language and counts the hits, and the test holds these counts against minimum shares.
// Everything random comes from the seed, so a page can be reproduced, but an added or moved draw
// changes everything drawn after it.
std::wstring wide(const std::string& utf8) {
    std::wstring_convert<std::codecvt_utf8<wchar_t>> convert;
    return convert.from_bytes(utf8);
}

// Takes the smallest upright box around the corners, cuts it to whole pixels and then moves it
// down by dy.
_OcrRect boxOf(const qv::pagegen::LineTruth& t, int dy) {
    double l = 1e9, tp = 1e9, r = -1e9, b = -1e9;
    for (const auto& c : t.corners) {
        l = std::min(l, c[0]);
        r = std::max(r, c[0]);
        tp = std::min(tp, c[1]);
        b = std::max(b, c[1]);
    }
    return {static_cast<int32_t>(l), static_cast<int32_t>(tp) + dy, static_cast<int32_t>(r),
            static_cast<int32_t>(b) + dy};
}

// One generated page as the OCR result of a recognition: one block per line.
struct GeneratedPage {
    // This record points into the members below it, so a GeneratedPage must stay where it was
    // filled and not be copied.
    _OcrPageResults page{};
    _KELVAIMG image{};
    std::vector<uint8_t> bits;
    std::deque<std::wstring> texts;
    std::deque<std::vector<_OcrCharResults>> chars;
    std::vector<_OcrLineResults> lines;
    std::vector<_OcrBlockResults> blocks;
    int titleTop = 0;
    // -1 means that the page shows no date line; run() leaves such a page out of the date figures.
    int dateTop = -1;
    int dateYear = 0;
};

bool generate(GeneratedPage& g, bool japanese, uint32_t seed) {
    using namespace qv::pagegen;
    std::mt19937 rng(seed);
    PageLayout body;
    body.script = japanese ? Script::Cjk : Script::Latin;
    body.seed = seed;
    body.fontPt = 11;
    body.lineCount = 12;
    PageLayout head = body;
    head.fontPt = 22;
    head.lineCount = 1;
    const int year = 2000 + static_cast<int>(rng() % 25), month = 1 + static_cast<int>(rng() % 12),
              day = 1 + static_cast<int>(rng() % 28);
    char date[32];
    if (japanese)
        std::snprintf(date, sizeof(date), "%04d\xE5\xB9\xB4%d\xE6\x9C\x88%d\xE6\x97\xA5", year, month, day);
    else
        std::snprintf(date, sizeof(date), "%04d-%02d-%02d", year, month, day);
    head.givenLines = {japanese ? "御見積書 第" + std::to_string(seed) + "号"
                                : "Quarterly Report " + std::to_string(seed)};
    auto title = render(head);
    auto text = render(body);
    if (!title || !text || title->lines.empty() || text->lines.size() < 4) return false;
    // Every fourth seed gives a page without a date.
    const bool withDate = seed % 4 != 0;
    // The page: the title's rows, then the body moved below it; a date line among the body lines.
    const _OcrRect titleBox = boxOf(title->lines[0], 0);
    const int dy = titleBox.bottom + 40 - boxOf(text->lines[0], 0).top;
    int rowbytes = 0;
    // One rowbytes value serves both bitmaps, so the two renders must have the same width.
    const std::vector<uint8_t> titleBits = title->bits(&rowbytes), textBits = text->bits(&rowbytes);
    g.bits.assign(static_cast<size_t>(rowbytes) * static_cast<size_t>(text->height), 0);
    for (int y = 0; y < text->height; ++y) {
        const int from = y - dy;
        // Rows down to 10 pixels below the title come from the title page and the rest from the
        // body page, shifted by dy. Rows that would fall outside the source are skipped and stay
        // blank.
        const std::vector<uint8_t>& src = y <= titleBox.bottom + 10 ? titleBits : textBits;
        const int row = y <= titleBox.bottom + 10 ? y : from;
        if (row < 0 || row >= text->height) continue;
        std::memcpy(&g.bits[static_cast<size_t>(y) * rowbytes], &src[static_cast<size_t>(row) * rowbytes],
                    static_cast<size_t>(rowbytes));
    }
    g.image = _KELVAIMG{
        g.bits.data(), 1,         0, text->width, text->height,    rowbytes,        rowbytes * text->height,
        text->dpi,     text->dpi, 0, 0,           text->width - 1, text->height - 1};
    g.titleTop = titleBox.top;
    std::vector<std::pair<_OcrRect, std::wstring>> truth{{titleBox, wide(title->lines[0].text)}};
    // Index 0 is never drawn, so the date does not stand directly below the title.
    const size_t dateLine = 1 + rng() % (text->lines.size() - 1);
    for (size_t i = 0; i < text->lines.size(); ++i) {
        _OcrRect box = boxOf(text->lines[i], dy);
        // The shift can push the last lines off the page. If the date line is among them, dateTop
        // stays -1 and the page counts as one without a date.
        if (box.bottom >= text->height) break;
        std::wstring t = wide(text->lines[i].text);
        // Only the record is replaced. The pixels still show the original body text at this place.
        if (withDate && i == dateLine) {
            // The date line: a short line of its own at the body's height.
            t = (japanese ? L"発行日 " : L"Date ") + wide(date);
            // Each character is taken as half as wide as the line is high: 15 characters at a
            // height of 40 give 300 pixels.
            box.right = box.left + static_cast<int32_t>(t.size()) * (box.bottom - box.top) / 2;
            g.dateTop = box.top;
            g.dateYear = year;
        }
        truth.emplace_back(box, t);
    }
    // Candidate noise: for a share of characters the truth is at rank 2 to 4. An English date line is
    // read clean: its matcher reads the line's text, while the Japanese one reads the candidates.
    std::uniform_int_distribution<int> share(0, 99);
    for (const auto& [box, t] : truth) {
        const bool clean = !japanese && box.top == g.dateTop;
        std::vector<_OcrCharResults> cs;
        std::wstring read;
        for (size_t c = 0; c < t.size(); ++c) {
            _OcrCharResults ch{};
            // The line's width is shared out evenly; the maximum with 1 avoids a division by zero
            // for an empty text.
            const int width = (box.right - box.left) / std::max<int>(1, static_cast<int>(t.size()));
            ch.rect = {box.left + static_cast<int32_t>(c) * width, box.top,
                       box.left + static_cast<int32_t>(c + 1) * width, box.bottom};
            ch.confidence = 800;
            // About one character in ten is misread; spaces are left alone.
            const bool noisy = !clean && t[c] != L' ' && share(rng) < 10;
            const int rank = noisy ? 1 + static_cast<int>(rng() % 3) : 0;
            for (int k = 0; k < 4; ++k) {
                // For the letter A with rank 2 the candidates are B, C, A, E: the truth stands at
                // its rank, and the others are later letters that cannot equal it.
                ch.candidates[k] = k == rank ? t[c] : t[c] + 1 + k;
                ch.candidateScores[k] = static_cast<uint16_t>(150 + 300 * k); // best first
            }
            // The code is the first candidate, so the line's text carries the error while the
            // truth is still among the candidates.
            ch.code = ch.candidates[0];
            read.push_back(static_cast<wchar_t>(ch.code));
            cs.push_back(ch);
        }
        g.texts.push_back(read);
        g.chars.push_back(std::move(cs));
        _OcrLineResults line{};
        line.rect = box;
        line.text = g.texts.back().data();
        line.confidence = 80;
        line.charCount = static_cast<int32_t>(g.chars.back().size());
        line.arrayCharResults = g.chars.back().data();
        g.lines.push_back(line);
    }
    // The blocks are made once g.lines is complete, because each keeps the address of a line and a
    // growing vector would move them.
    for (_OcrLineResults& line : g.lines) {
        _OcrBlockResults b{};
        b.rect = line.rect;
        b.lineCount = 1;
        b.arrayLineResults = &line;
        g.blocks.push_back(b);
    }
    g.page.analyzeImage = &g.image;
    g.page.blockCount = static_cast<uint32_t>(g.blocks.size());
    g.page.arrayBlockResults = g.blocks.data();
    return true;
}

struct Figures {
    int pages = 0, titles = 0, datePages = 0, dates = 0, years = 0;
};

Figures run(bool japanese) {
    const int language = japanese ? 8 : 1;
    g_wLangID = language;
    g_iniTitleMinSizeShortSide = 117;
    g_iniTitleMinSizeLongSide = 172;
    g_iniTitleScoreThresshold = 0; // every scored line is a candidate; the order is what is measured
    CExtractTitle x;
    // The folder need not exist. Without a settings file the extractor works with its default
    // weights.
    EXPECT_TRUE(x.setModuleDirectory("/nonexistent/"));
    EXPECT_EQ(x.setLanguage(language, language), 0);
    Figures f;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        GeneratedPage g;
        // A page that could not be rendered is skipped here, and the test's demand for 50 pages
        // then fails.
        if (!generate(g, japanese, seed)) continue;
        KELVATITLERES r;
        std::memset(&r, 0, sizeof(r));
        // A failed check must not leave the loop, so that FreeTitleResult below still runs for
        // this page.
        EXPECT_EQ(x.extractTitle(&g.page, nullptr, &r, nullptr, nullptr), 0);
        ++f.pages;
        // The title is recognised by its top edge and not by its text, which may contain misread
        // characters.
        if (r.titleCandidates[0] != nullptr && r.titleCandidates[0]->line.rect.top == g.titleTop) ++f.titles;
        if (g.dateTop >= 0) {
            ++f.datePages;
            // The Japanese year is read from the recognised codes, so a noised digit changes it; the date
            // line is found through the candidates all the same.
            if (r.dateCandidates[0] != nullptr && r.dateCandidates[0]->line.rect.top == g.dateTop) {
                ++f.dates;
                if (r.dateCandidates[0]->year == g.dateYear) ++f.years;
            }
        }
        FreeTitleResult(&r);
    }
    std::printf("%s: pages %d, title first %d, pages with a date %d, date first %d, year right %d\n",
                japanese ? "Japanese" : "English", f.pages, f.titles, f.datePages, f.dates, f.years);
    return f;
}

TEST(GeneratedPages, TitleAndDateFirst) {
    for (bool japanese : {false, true}) {
        const Figures f = run(japanese);
        ASSERT_EQ(f.pages, 50);
        // Multiplying by 100 avoids division: of 50 pages at least 45 English and 43 Japanese
        // titles must come first.
        EXPECT_GE(f.titles * 100, f.pages * (japanese ? 85 : 90)) << japanese;
        EXPECT_GE(f.dates * 100, f.datePages * 95) << japanese;
        // Years are measured against the dates found. With one digit in ten misread, all four
        // digits of a Japanese year are right in about 0.9^4 = 66% of cases, hence the lower limit
        // of 50.
        EXPECT_GE(f.years * 100, f.dates * (japanese ? 50 : 95)) << japanese;
    }
}

} // namespace
