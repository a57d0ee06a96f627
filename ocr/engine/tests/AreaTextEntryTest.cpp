// The area text entries on rendered blocks with the full generated dictionary set: Japanese rows and
// columns in a training and a held-out font at 300 and 400 dpi, Latin rows as the loader's and an
// alphanumerics request read them, the result's structure, the cancelling callback, empty areas, one-line
// mode, underlines, the orientation shortcut of the Latin categories, two threads at once and a missing
// language module.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/Engine.h"
#include "api/RecogRegion.h"
#include "api/RegionPlugin.h"
#include "api/ThreadData.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"
#include "regions/graytext/GrayRecog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";
constexpr uint32_t kAllCategories = 0xFFFFF; // every category and kind

// A rendered block of `lines` Japanese lines, its 1-bit rows and the area holding its text.
struct Rendered {
    qv::pagegen::Page page;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image() {
        VUMOOCR_IMAGE im{};
        im.resolution = uint16_t(page.dpi);
        im.rowBytes = uint16_t(rowBytes);
        im.rows = uint16_t(page.height);
        im.bits = bits.data();
        im.area = {0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        // The block: the text's lines and a small margin, as page recognition hands its blocks over.
        if (!page.lines.empty()) {
            double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
            for (const auto& l : page.lines)
                for (const auto& c : l.corners)
                    x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]),
                    y2 = std::max(y2, c[1]);
            im.area = {uint16_t(std::max(0.0, x1 - 6)), uint16_t(std::max(0.0, y1 - 6)),
                       uint16_t(std::min<double>(page.width - 1, x2 + 6)),
                       uint16_t(std::min<double>(page.height - 1, y2 + 6))};
        }
        return im;
    }
};

Rendered render(bool vertical, const char* font, int dpi, int lines, int n, double pt = 10.5,
                qv::pagegen::Script script = qv::pagegen::Script::Cjk) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 827 / 100;
    layout.heightPx = dpi * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.vertical = layout.shapeVertical = vertical;
    layout.lineCount = lines;
    layout.seed = uint32_t(n + 1);
    layout.script = script;
    static const std::vector<std::string> fitting = [] {
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() <= 14) v.push_back(p);
        return v;
    }();
    for (size_t i = 0; i < size_t(lines) && !fitting.empty() && script == qv::pagegen::Script::Cjk; ++i)
        layout.givenLines.push_back(fitting[(size_t(n) * 20 + i) % fitting.size()]);
    Rendered r;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    if (!page) return r;
    r.page = std::move(*page);
    r.bits = r.page.bits(&r.rowBytes);
    return r;
}

VUMOOCR_PARAM paramOf(uint8_t mode, uint32_t category = kAllCategories) {
    VUMOOCR_PARAM p{};
    p.mode = mode;
    p.category = category;
    return p;
}

// The held result fetched as the engine's caller does.
struct Fetched {
    uint32_t rc = 0;
    VUMOOCR_RESULT_SIZE size{};
    std::vector<VUMOOCR_CHAR> chars;
    std::vector<VUMOOCR_RULEDLINE> lines;
};

Fetched recognise(VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    Fetched f;
    f.rc = vumo_ocr_text(&f.size, image, param);
    if (f.rc != 0) return f;
    f.chars.resize(f.size.charCount);
    f.lines.resize(f.size.lineCount);
    VUMOOCR_RESULT r{};
    r.chars = f.chars.data();
    r.charCount = f.size.charCount;
    r.lines = f.lines.data();
    r.lineCount = f.size.lineCount;
    f.rc = vumo_ocr_result(&r);
    f.chars.resize(r.charCount);
    f.lines.resize(r.lineCount);
    return f;
}

// The text of the records, line feeds as '\n', spaces and rejects left out.
std::u32string textOf(const std::vector<VUMOOCR_CHAR>& chars, blocktest::Cp932& cp932) {
    std::u32string s;
    for (const VUMOOCR_CHAR& c : chars) {
        const uint16_t code = c.cand[0].code;
        if (code == 10)
            s.push_back(U'\n');
        else if (code == 0xFFFE || code == 0xFFFD || code == 0xFFFF || code == 32 || code == 0x8140)
            continue;
        else if (char32_t u = cp932.unicode(code))
            s.push_back(u);
    }
    return s;
}

std::u32string truthOf(const qv::pagegen::Page& page) {
    std::u32string s;
    for (size_t i = 0; i < page.lines.size(); ++i) {
        if (i) s.push_back(U'\n');
        for (char32_t u : blocktest::decode(page.lines[i].text))
            if (u != U' ' && u != U'\u3000') s.push_back(u);
    }
    return s;
}

// The characters of each page line, each character given to the line its centre lies in, so that
// every line is judged on its own whatever order or extra lines the reading has; spaces, line feeds
// and rejects left out.
std::vector<std::u32string> readByLine(const Fetched& f, const qv::pagegen::Page& page,
                                       blocktest::Cp932& cp932) {
    std::vector<std::u32string> lines(page.lines.size());
    for (const VUMOOCR_CHAR& ch : f.chars) {
        const uint16_t code = ch.cand[0].code;
        if (code == VUMOOCR_CODE_LINE_END || code == 32 || code == 0x8140 || code >= 0xFFFD) continue;
        const double x = (ch.rect.left + ch.rect.right) / 2.0, y = (ch.rect.top + ch.rect.bottom) / 2.0;
        for (size_t i = 0; i < page.lines.size(); ++i) {
            const auto& c = page.lines[i].corners;
            if (x >= c[0][0] && x <= c[2][0] + 1 && y >= c[0][1] && y <= c[2][1] + 1) {
                lines[i].push_back(cp932.unicode(code));
                break;
            }
        }
    }
    return lines;
}

// Page line i without its spaces.
std::u32string truthLine(const qv::pagegen::Page& page, size_t i) {
    std::u32string s;
    for (char32_t u : blocktest::decode(page.lines[i].text))
        if (u != U' ' && u != U'\u3000') s.push_back(u);
    return s;
}

struct AreaText : ::testing::Test {
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
    blocktest::Cp932 cp932;
};

TEST_F(AreaText, ReadsRowsAndColumnsInReadingOrder) {
    struct Case {
        bool vertical;
        const char* font;
        const char* fontName;
        double goal;
    };
    const Case cases[] = {{false, kTrainingFont, "Noto Sans CJK", 2.0},
                          {false, kHeldOutFont, "IPAex Mincho", 5.0},
                          {true, kTrainingFont, "Noto Sans CJK", 2.0},
                          {true, kHeldOutFont, "IPAex Mincho", 5.0}};
    const std::tuple<int, int> blocks[] = {{300, 3}, {300, 12}, {400, 6}, {400, 20}};
    int n = 0;
    for (const Case& c : cases) {
        linestest::Tally tally;
        int lineCounts = 0, countRight = 0;
        for (const auto& [dpi, lineCount] : blocks) {
            Rendered r = render(c.vertical, c.font, dpi, lineCount, n++);
            ASSERT_FALSE(r.bits.empty());
            const Fetched f = recognise(r.image(), paramOf(c.vertical ? 1 : 0));
            ASSERT_EQ(f.rc, 0u) << c.fontName << " " << dpi << " dpi";
            ASSERT_GE(f.chars.size(), 2u);
            EXPECT_EQ(f.chars.back().cand[0].code, VUMOOCR_CODE_END);
            EXPECT_NE(f.chars[f.chars.size() - 2].cand[0].code, VUMOOCR_CODE_LINE_END)
                << "a line feed at the end";
            EXPECT_EQ(f.size.selector, c.vertical ? 1 : 0);
            EXPECT_EQ(get_line_orient_result(), c.vertical ? 1 : 0);
            // Characters carry their place on the page.
            for (const VUMOOCR_CHAR& ch : f.chars)
                if (ch.cand[0].code > 0x7F && ch.cand[0].code != 0x8140 && ch.cand[0].code < 0xFFFD) {
                    EXPECT_LT(ch.rect.right, r.page.width);
                    EXPECT_LE(ch.rect.left, ch.rect.right);
                }
            const std::u32string read = textOf(f.chars, cp932), truth = truthOf(r.page);
            // Lines in reading order: the line count and each line against its truth.
            size_t lines = 1;
            for (char32_t u : read)
                lines += u == U'\n' ? 1 : 0;
            EXPECT_EQ(lines, r.page.lines.size()) << c.fontName << " " << dpi << " dpi";
            tally.add(truth, read);
            // Each line's character count.
            const std::vector<std::u32string> byLine = readByLine(f, r.page, cp932);
            for (size_t i = 0; i < byLine.size(); ++i, ++lineCounts)
                countRight += byLine[i].size() == truthLine(r.page, i).size() ? 1 : 0;
        }
        std::printf("%-10s %-14s CER %5.2f %% (goal %.0f %%), %d lines, count right %5.1f %%\n",
                    c.vertical ? "columns" : "rows", c.fontName, tally.cer(), c.goal, lineCounts,
                    lineCounts ? 100.0 * countRight / lineCounts : 0.0);
        EXPECT_LE(tally.cer(), c.goal) << (c.vertical ? "columns " : "rows ") << c.fontName;
        EXPECT_GE(100.0 * countRight, 97.0 * lineCounts) << (c.vertical ? "columns " : "rows ") << c.fontName;
    }
}

// Proportional Latin rows in a training and the held-out font, read as the engine's callers ask: the
// loader's Japanese request (every category of its default set) and an alphanumerics request
// (Latin-word mode: kerned pairs are divided as well). Both leave bit 24 clear, so block recognition
// separates touching letters and digits under the poor characters of a line's first path and reads
// the line again; with bit 24 set the first path stands. Each line is judged by its character count,
// the whole by its CER, from 10.5 pt up.
TEST_F(AreaText, LatinRowsHaveTheirCharacterCount) {
    constexpr uint32_t kLoaderJapanese = 0x9FFFF, kAlphanumerics = 0x71380, kFirstPathOnly = 1u << 24;
    struct Request {
        const char* name;
        uint32_t category;
        const char* threshold; // DivTouchDistanceTh, empty for its default
    };
    // In IPAex Mincho the hook of f reaches over the next letter and the tail of r under y, and line
    // extraction joins such a pair into one rectangle that no step of the first path cuts. Read as
    // one character its distance lies near 1450, under the separation's threshold at the parameter's
    // default (1000, half as much again on the Shift-JIS code page) and above it at 400.
    const Request requests[] = {{"Japanese request", kLoaderJapanese, ""},
                                {"alphanumerics", kAlphanumerics, ""},
                                {"first path only", kLoaderJapanese | kFirstPathOnly, ""},
                                {"Japanese request, DivTouchDistanceTh 400", kLoaderJapanese, "400"},
                                {"alphanumerics, DivTouchDistanceTh 400", kAlphanumerics, "400"}};
    const std::tuple<double, int> sizes[] = {{10.5, 300}, {10.5, 400}, {14.0, 300}, {14.0, 400}};
    constexpr int kLines = 10;
    int n = 0;
    for (const auto& [font, fontName, held] : {std::tuple{kTrainingFont, "Noto Sans CJK", false},
                                               std::tuple{kHeldOutFont, "IPAex Mincho", true}}) {
        std::vector<Rendered> pages;
        for (const auto& [pt, dpi] : sizes) {
            pages.push_back(render(false, font, dpi, kLines, n++, pt, qv::pagegen::Script::Latin));
            ASSERT_FALSE(pages.back().bits.empty());
        }
        for (const Request& q : requests) {
            SCOPED_TRACE(std::string(fontName) + ", " + q.name);
            vumo_ocr_set_engine_param("DivTouchDistanceTh", q.threshold);
            struct Default {
                ~Default() { vumo_ocr_set_engine_param("DivTouchDistanceTh", ""); }
            } restore;
            linestest::Tally tally;
            int countRight = 0;
            for (Rendered& r : pages) {
                const Fetched f = recognise(r.image(), paramOf(0, q.category));
                ASSERT_EQ(f.rc, 0u);
                const std::vector<std::u32string> read = readByLine(f, r.page, cp932);
                for (size_t i = 0; i < read.size(); ++i) {
                    const std::u32string truth = truthLine(r.page, i);
                    tally.add(truth, read[i]);
                    countRight += read[i].size() == truth.size() ? 1 : 0;
                    if (std::getenv("AREA_TEXT_DUMP") && read[i] != truth)
                        std::printf("  truth %s\n  read  %s\n", linestest::utf8(truth).c_str(),
                                    linestest::utf8(read[i]).c_str());
                }
            }
            const double share = tally.lines ? 100.0 * countRight / tally.lines : 0;
            std::printf(
                "Latin rows %-13s from 10.5 pt, %-40s: %d lines, count right %5.1f %%, CER %5.2f %%\n",
                fontName, q.name, tally.lines, share, tally.cer());
            EXPECT_LE(tally.cer(), held ? 7.0 : 4.0);
            // The held-out font's joined pairs have the count only where the separation takes them.
            const bool separated = !(q.category & kFirstPathOnly) && *q.threshold;
            if (!held || separated) EXPECT_GE(share, 97.0);
        }
    }
}

// The requests that leave no result.
uint32_t gCalls = 0;
uint32_t cancelAtOnce(void*, uint32_t) {
    ++gCalls;
    return 0;
}

TEST_F(AreaText, RequestsThatLeaveNoResult) {
    Rendered r = render(false, kTrainingFont, 300, 3, 7);
    ASSERT_FALSE(r.bits.empty());
    std::vector<uint8_t> white(r.bits.size(), 0);
    VUMOOCR_IMAGE blank = r.image();
    blank.bits = white.data();

    VUMOOCR_PARAM cancelling = paramOf(0);
    cancelling.callback = cancelAtOnce;
    VUMOOCR_PARAM oneLineDecide = paramOf(2, kAllCategories | 1u << 21);
    const struct {
        const char* what;
        VUMOOCR_IMAGE image;
        VUMOOCR_PARAM param;
        uint32_t rc;
    } cases[] = {{"all white", blank, paramOf(0), 0x30008},
                 {"all white, decide", blank, paramOf(2), 0x30008},
                 {"one line, decide", r.image(), oneLineDecide, VUMOOCR_ERR_MODE},
                 {"cancelled", r.image(), cancelling, 0}};
    for (const auto& c : cases) {
        // A result of an earlier request is held; every request frees it first.
        ASSERT_EQ(recognise(r.image(), paramOf(0)).rc, 0u);
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_text(&size, r.image(), paramOf(0)), 0u);
        gCalls = 0;
        EXPECT_EQ(vumo_ocr_text(&size, c.image, c.param), c.rc) << c.what;
        VUMOOCR_CHAR chars[4];
        VUMOOCR_RESULT out{};
        out.chars = chars;
        out.charCount = 4;
        EXPECT_EQ(vumo_ocr_result(&out), VUMOOCR_ERR_EMPTY) << c.what;
        EXPECT_EQ(out.charCount, 0) << c.what;
    }
    EXPECT_EQ(gCalls, 1u);
}

// An area of more lines than the line search holds (1,500 rows of two squares) is refused as having
// no usable lines, without a result; 1,400 are read.
TEST_F(AreaText, TooManyLinesAreRefused) {
    constexpr int kRowBytes = 8, kPitch = 30;
    for (const auto& [lines, rc] : {std::pair{1400, 0u}, std::pair{1500, 0x30008u}}) {
        std::vector<uint8_t> bits(size_t(kRowBytes) * kPitch * size_t(lines), 0);
        for (int line = 0; line < lines; ++line)
            for (int y = line * kPitch + 5; y < line * kPitch + 25; ++y)
                for (int x : {1, 3, 4}) // pixels 8-15 and 24-39: two squares eight pixels apart
                    bits[size_t(y) * kRowBytes + size_t(x)] = 0xFF;
        VUMOOCR_IMAGE image{};
        image.resolution = 300;
        image.rowBytes = kRowBytes;
        image.rows = uint16_t(kPitch * lines);
        image.bits = bits.data();
        image.area = {0, 0, kRowBytes * 8 - 1, uint16_t(kPitch * lines - 1)};
        VUMOOCR_RESULT_SIZE size{};
        EXPECT_EQ(vumo_ocr_text(&size, image, paramOf(0)), rc) << lines;
        std::vector<VUMOOCR_CHAR> chars(size.charCount);
        std::vector<VUMOOCR_RULEDLINE> ruled(size.lineCount);
        VUMOOCR_RESULT out{};
        out.chars = chars.data();
        out.charCount = size.charCount;
        out.lines = ruled.data();
        out.lineCount = size.lineCount;
        EXPECT_EQ(vumo_ocr_result(&out), rc == 0 ? 0u : VUMOOCR_ERR_EMPTY) << lines;
    }
}

TEST_F(AreaText, OneLineMode) {
    Rendered h = render(false, kTrainingFont, 300, 1, 3);
    Rendered v = render(true, kTrainingFont, 300, 1, 4);
    for (Rendered* r : {&h, &v}) {
        ASSERT_FALSE(r->bits.empty());
        const bool vertical = r == &v;
        const Fetched f = recognise(r->image(), paramOf(vertical ? 1 : 0, kAllCategories | 1u << 21));
        ASSERT_EQ(f.rc, 0u);
        EXPECT_EQ(f.size.selector, vertical ? 1 : 0);
        linestest::Tally t;
        t.add(truthOf(r->page), textOf(f.chars, cp932));
        EXPECT_LE(t.cer(), 5.0) << (vertical ? "vertical" : "horizontal");
    }
}

// Orientation 2 decides, except for a category mask of Latin-script groups only: such an area is
// read as rows at once, even when its text stands in columns.
TEST_F(AreaText, DecidedOrientation) {
    Rendered v = render(true, kTrainingFont, 300, 8, 11);
    ASSERT_FALSE(v.bits.empty());
    Fetched f = recognise(v.image(), paramOf(2));
    ASSERT_EQ(f.rc, 0u);
    EXPECT_EQ(get_line_orient_result(), 1);
    EXPECT_EQ(f.size.selector, 1);

    f = recognise(v.image(), paramOf(2, 0x71F80));
    EXPECT_EQ(get_line_orient_result(), 0);
    if (f.rc == 0) EXPECT_EQ(f.size.selector, 0);
}

// With the bigram model loaded the decision reads areas it cannot judge from their layout in both
// orientations and keeps the likelier reading.
TEST_F(AreaText, DecidedOrientationWithTheBigramModel) {
    ASSERT_EQ(vumo_ocr_init_bigram(GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr), 0u);
    for (bool vertical : {false, true}) {
        Rendered r = render(vertical, kTrainingFont, 300, 6, vertical ? 61 : 62);
        ASSERT_FALSE(r.bits.empty());
        const Fetched f = recognise(r.image(), paramOf(2));
        EXPECT_EQ(f.rc, 0u) << vertical;
        EXPECT_EQ(f.size.selector, vertical ? 1 : 0) << vertical;
        EXPECT_EQ(get_line_orient_result(), vertical ? 1 : 0) << vertical;
        linestest::Tally t;
        t.add(truthOf(r.page), textOf(f.chars, cp932));
        EXPECT_LE(t.cer(), 5.0) << vertical;
    }
    EXPECT_EQ(vumo_ocr_end_bigram(), 0u);
}

// Rules under the text: each becomes a ruled-line record (at most 100), then the two list markers.
TEST_F(AreaText, UnderlinesBecomeRuledLines) {
    Rendered r = render(false, kTrainingFont, 300, 3, 5);
    ASSERT_FALSE(r.bits.empty());
    Fetched plain = recognise(r.image(), paramOf(0));
    ASSERT_EQ(plain.rc, 0u);
    EXPECT_EQ(plain.size.lineCount, 0);

    // 150 rules of 200 x 2 pixels in three columns below the text.
    const int top = r.page.height / 2 + 20;
    ASSERT_LT(top + 50 * 8, r.page.height);
    for (int k = 0; k < 150; ++k) {
        const int x0 = 100 + (k % 3) * 260, y = top + (k / 3) * 8;
        for (int row = y; row < y + 2; ++row)
            for (int x = x0; x < x0 + 200; ++x)
                r.bits[size_t(row) * size_t(r.rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    VUMOOCR_IMAGE whole = r.image();
    whole.area = {0, 0, uint16_t(r.page.width - 1), uint16_t(r.page.height - 1)};
    const Fetched f = recognise(whole, paramOf(0));
    ASSERT_EQ(f.rc, 0u);
    ASSERT_EQ(f.size.lineCount, 102);
    ASSERT_EQ(f.lines.size(), 102u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(f.lines[size_t(i)].kind, 2);
        EXPECT_EQ(f.lines[size_t(i)].x2 - f.lines[size_t(i)].x1 + 1, 200);
        EXPECT_GE(f.lines[size_t(i)].y1, top);
    }
    EXPECT_EQ(f.lines[100].kind, VUMOOCR_LINE_TABLE_END);
    EXPECT_EQ(f.lines[101].kind, VUMOOCR_LINE_LIST_END);
}

// The words of a region record take the characters inside them; a word spanning two lines keeps
// only those of the first.
TEST_F(AreaText, RegionWordsTakeTheirCharacters) {
    Rendered r = render(false, kTrainingFont, 300, 2, 51);
    ASSERT_FALSE(r.bits.empty());
    VUMOOCR_IMAGE image = r.image();
    const VUMOOCR_AREA& a = image.area;
    VUMOOCR_RECOG_REGION region{};
    region.words = static_cast<VUMOOCR_RECOG_WORD*>(GR_CALLOC(2, sizeof(VUMOOCR_RECOG_WORD)));
    region.wordCount = 2;
    // The whole area, in coordinates of the area's byte-aligned origin; and a word outside it.
    const uint16_t x0 = a.left & ~7;
    region.words[0] = {0, 0, uint16_t(a.right - x0), uint16_t(a.bottom - a.top), 0, 0, 0};
    region.words[1] = {uint16_t(a.right - x0 + 50), 0, uint16_t(a.right - x0 + 60), 10, 0, 0, 0};
    VUMOOCR_RESULT_SIZE size{};
    ASSERT_EQ(vumo_ocr_text3_rgn(&size, &region, nullptr, 0, image, paramOf(0)), 0u);
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    VUMOOCR_RESULT out{};
    out.chars = chars.data();
    out.charCount = size.charCount;
    ASSERT_EQ(vumo_ocr_result(&out), 0u);
    size_t first = 0;
    while (first < chars.size() && (chars[first].cand[0].code == 32 || chars[first].cand[0].code == 0x8140))
        ++first;
    size_t feed = first;
    while (feed < chars.size() && chars[feed].cand[0].code != 10)
        ++feed;
    ASSERT_LT(feed, chars.size());
    EXPECT_EQ(region.words[0].firstChar, int32_t(first));
    EXPECT_EQ(region.words[0].charCount, int16_t(feed - first));
    EXPECT_EQ(region.words[1].charCount, 0);
    GR_FREE(region.words);
}

// Results are the calling thread's own: two threads read different blocks at once.
TEST_F(AreaText, TwoThreadsKeepTheirOwnResults) {
    Rendered a = render(false, kTrainingFont, 300, 3, 21);
    Rendered b = render(true, kTrainingFont, 300, 4, 22);
    ASSERT_FALSE(a.bits.empty());
    ASSERT_FALSE(b.bits.empty());
    const Fetched aloneA = recognise(a.image(), paramOf(0));
    const Fetched aloneB = recognise(b.image(), paramOf(1));
    ASSERT_EQ(aloneA.rc, 0u);
    ASSERT_EQ(aloneB.rc, 0u);
    Fetched fa, fb;
    uint8_t oa = 9, ob = 9;
    std::thread ta([&] {
        for (int i = 0; i < 3; ++i)
            fa = recognise(a.image(), paramOf(0)), oa = get_line_orient_result();
    });
    std::thread tb([&] {
        for (int i = 0; i < 3; ++i)
            fb = recognise(b.image(), paramOf(1)), ob = get_line_orient_result();
    });
    ta.join();
    tb.join();
    ASSERT_EQ(fa.rc, 0u);
    ASSERT_EQ(fb.rc, 0u);
    EXPECT_EQ(oa, 0);
    EXPECT_EQ(ob, 1);
    EXPECT_EQ(textOf(fa.chars, cp932), textOf(aloneA.chars, cp932));
    EXPECT_EQ(textOf(fb.chars, cp932), textOf(aloneB.chars, cp932));
}

// Every allocation of a request failing in turn: the request answers the memory code and holds no
// result (the sanitizer build checks that nothing leaks).
TEST_F(AreaText, EachAllocationFailingInTurnGivesTheMemoryCode) {
    Rendered r = render(false, kTrainingFont, 300, 2, 41);
    ASSERT_FALSE(r.bits.empty());
    VUMOOCR_IMAGE image = r.image();
    VUMOOCR_RESULT_SIZE size{};
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(vumo_ocr_text(&size, image, paramOf(0)), 0u);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    ASSERT_GT(total, 10);
    VUMOOCR_RESULT none{};
    vumo_ocr_result(&none); // the counting request's result goes
    // Every allocation up to 400, then a sample across the rest.
    const int64_t stride = std::max<int64_t>(1, (total - 400) / 400);
    std::map<uint32_t, int> codes;
    for (int64_t n = 1; n <= total; n += n < 400 ? 1 : stride) {
        glyphread::memctl::failNthAllocation(n);
        const uint32_t rc = vumo_ocr_text(&size, image, paramOf(0));
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            VUMOOCR_RESULT out{};
            vumo_ocr_result(&out);
            break; // the request made fewer allocations this time
        }
        ++codes[rc];
        EXPECT_EQ(rc, VUMOOCR_ERR_NOMEMORY) << "allocation " << n << " of " << total;
        VUMOOCR_RESULT out{};
        EXPECT_EQ(vumo_ocr_result(&out), VUMOOCR_ERR_EMPTY) << "allocation " << n;
    }
    for (const auto& [rc, count] : codes)
        std::printf("allocation failures answered 0x%X: %d\n", rc, count);
}

// The full set's files for a start of the engine of the test's own.
struct FullSetFiles {
    std::string dir = linestest::fullSet(), p[8], lang = QV_MORPH_DICTIONARY;
    FullSetFiles() {
        const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
        for (int i = 0; i < 8; ++i)
            p[i] = dir + "/" + names[i];
    }
    VUMOOCR_DICINFO info(bool withLanguage) const {
        return {p[0].c_str(), p[1].c_str(), p[2].c_str(),
                p[3].c_str(), p[4].c_str(), p[5].c_str(),
                p[6].c_str(), p[7].c_str(), withLanguage ? lang.c_str() : nullptr,
                nullptr};
    }
    // The environment's engine again.
    void restore() const {
        ASSERT_EQ(vumo_ocr_init(0, info(false)), 0u);
        ASSERT_EQ(vumo_ocr_init_mqdf((dir + "/mqdf.bin").c_str()), 0u);
    }
};

// With the ASCII code page a request for columns or a decision is read as rows, and the language
// path asked for by the post-processing byte is not taken.
TEST_F(AreaText, TheAsciiCodePageReadsRows) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2481;
    layout.heightPx = 600;
    layout.marginInch = 0.3;
    layout.fontPt = 12;
    layout.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    layout.script = qv::pagegen::Script::Latin;
    layout.lineCount = 2;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(page) << error;
    Rendered r;
    r.page = std::move(*page);
    r.bits = r.page.bits(&r.rowBytes);

    const FullSetFiles files;
    ASSERT_EQ(vumo_ocr_end(), 0u);
    const uint32_t started = vumo_ocr_init_globalization("ASCII", nullptr, files.info(false));
    if (started == 0) {
        for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
            VUMOOCR_PARAM param = paramOf(mode);
            param.postProcess = 0x81;
            const Fetched f = recognise(r.image(), param);
            EXPECT_EQ(f.rc, 0u) << int(mode);
            EXPECT_EQ(f.size.selector, 0) << int(mode);
            EXPECT_EQ(get_line_orient_result(), 0) << int(mode);
            EXPECT_GT(f.chars.size(), 10u) << int(mode);
        }
        EXPECT_EQ(vumo_ocr_end(), 0u);
    }
    files.restore();
    ASSERT_EQ(started, 0u);
}

// Runs last: the engine is started again asking for the language module, whose file is withheld.
// The start reports the missing module and the engine reads text without it.
TEST_F(AreaText, TextReadsWithoutTheLanguageModule) {
    Rendered r = render(false, kTrainingFont, 300, 4, 31);
    ASSERT_FALSE(r.bits.empty());
    VUMOOCR_PARAM withLanguage = paramOf(0);
    withLanguage.postProcess = 1;
    const Fetched before = recognise(r.image(), withLanguage);
    ASSERT_EQ(before.rc, 0u);

    const FullSetFiles files;
    const std::string& dir = files.dir;
    const VUMOOCR_DICINFO d = files.info(true);
    ASSERT_EQ(vumo_ocr_end(), 0u);
    glyphread::compat::withholdModule(glyphread::compat::Module::Language, true);
    EXPECT_EQ(vumo_ocr_init(1, d), VUMOOCR_ERR_LANGMODULE);
    glyphread::compat::withholdModule(glyphread::compat::Module::Language, false);
    EXPECT_EQ(vumo_ocr_init_mqdf((dir + "/mqdf.bin").c_str()), 0u);
    EXPECT_EQ(glyphread::gPsd.languageModule, 0);

    const Fetched without = recognise(r.image(), withLanguage);
    EXPECT_EQ(without.rc, 0u);
    EXPECT_EQ(textOf(without.chars, cp932), textOf(before.chars, cp932));
    ASSERT_EQ(vumo_ocr_end(), 0u);
    files.restore();
}

// Two sides of a sheet read at once with the language module on: each thread reads what it reads
// alone. Every entry point holds the engine's lock for its whole run, so the two requests take turns;
// the language lock inside them is a second guard of the module's process-wide records, and the
// module's own work buffers are the thread's.
TEST_F(AreaText, TwoThreadsShareTheLanguageModuleUnderItsLock) {
    Rendered a = render(false, kTrainingFont, 300, 3, 61);
    Rendered b = render(false, kTrainingFont, 300, 4, 62);
    ASSERT_FALSE(a.bits.empty());
    ASSERT_FALSE(b.bits.empty());
    const FullSetFiles files;
    ASSERT_EQ(vumo_ocr_end(), 0u);
    ASSERT_EQ(vumo_ocr_init(1, files.info(true)), 0u);
    ASSERT_EQ(vumo_ocr_init_mqdf((files.dir + "/mqdf.bin").c_str()), 0u);
    ASSERT_EQ(glyphread::gPsd.languageModule, 1);
    VUMOOCR_PARAM withLanguage = paramOf(0);
    withLanguage.postProcess = 1;
    const Fetched aloneA = recognise(a.image(), withLanguage);
    const Fetched aloneB = recognise(b.image(), withLanguage);
    ASSERT_EQ(aloneA.rc, 0u);
    ASSERT_EQ(aloneB.rc, 0u);
    Fetched fa, fb;
    std::thread ta([&] {
        for (int i = 0; i < 3; ++i)
            fa = recognise(a.image(), withLanguage);
    });
    std::thread tb([&] {
        for (int i = 0; i < 3; ++i)
            fb = recognise(b.image(), withLanguage);
    });
    ta.join();
    tb.join();
    ASSERT_EQ(vumo_ocr_end(), 0u);
    files.restore();
    ASSERT_EQ(fa.rc, 0u);
    ASSERT_EQ(fb.rc, 0u);
    EXPECT_EQ(textOf(fa.chars, cp932), textOf(aloneA.chars, cp932));
    EXPECT_EQ(textOf(fb.chars, cp932), textOf(aloneB.chars, cp932));
}

// ---- bitmap input, line entries and the extended reading --------------------------------------

// Character error rate of a reading against the page's truth, in per cent.
double cerOf(const std::u32string& read, const qv::pagegen::Page& page) {
    linestest::Tally t;
    t.add(truthOf(page), read);
    return t.cer();
}

// The rendered page as a two-colour bitmap in one block: top-down with white first, or bottom-up
// with black first (the rows inverted).
std::vector<uint8_t> dibOf(const Rendered& r, bool bottomUpBlackFirst) {
    const int rows = r.page.height;
    std::vector<uint8_t> block(40 + 8 + size_t(r.rowBytes) * rows, 0);
    auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h.biSize = 40;
    h.biWidth = r.page.width;
    h.biHeight = bottomUpBlackFirst ? rows : -rows;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    auto* palette = reinterpret_cast<RGBQUAD*>(block.data() + 40);
    const RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
    palette[0] = bottomUpBlackFirst ? black : white;
    palette[1] = bottomUpBlackFirst ? white : black;
    uint8_t* bits = block.data() + 48;
    for (int y = 0; y < rows; ++y)
        for (int i = 0; i < r.rowBytes; ++i) {
            const uint8_t v = r.bits[size_t(y) * r.rowBytes + i];
            bits[size_t(bottomUpBlackFirst ? rows - 1 - y : y) * r.rowBytes + i] =
                bottomUpBlackFirst ? uint8_t(~v) : v;
        }
    return block;
}

std::vector<uint16_t> codesOf(const std::vector<VUMOOCR_CHAR>& chars) {
    std::vector<uint16_t> v;
    for (const VUMOOCR_CHAR& c : chars)
        v.push_back(c.cand[0].code);
    return v;
}

Fetched fetchHeld(uint32_t rc, const VUMOOCR_RESULT_SIZE& size) {
    Fetched f;
    f.rc = rc;
    f.size = size;
    if (rc != 0) return f;
    f.chars.resize(size.charCount);
    f.lines.resize(size.lineCount);
    VUMOOCR_RESULT r{};
    r.chars = f.chars.data();
    r.charCount = size.charCount;
    r.lines = f.lines.data();
    r.lineCount = size.lineCount;
    f.rc = vumo_ocr_result(&r);
    f.chars.resize(r.charCount);
    return f;
}

Fetched recogniseBitmap(std::vector<uint8_t>& block, const VUMOOCR_AREA& area, int32_t heightHint = 0) {
    VUMOOCR_BITMAP b{};
    b.size = sizeof b;
    b.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
    b.resolution = 300;
    b.area = area;
    VUMOOCR_TEXT_OPTIONS o{};
    o.size = sizeof o;
    o.mode = 0;
    o.category = kAllCategories;
    o.heightHint = heightHint;
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_text2(&b, &o, &size);
    return fetchHeld(rc, size);
}

TEST_F(AreaText, ABitmapReadsAlikeInEitherRowAndPaletteOrder) {
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        Rendered r = render(false, kTrainingFont, 300, 3, n);
        ASSERT_FALSE(r.bits.empty());
        const VUMOOCR_IMAGE image = r.image();
        std::vector<uint8_t> topDown = dibOf(r, false), bottomUp = dibOf(r, true);
        const Fetched a = recogniseBitmap(topDown, image.area), b = recogniseBitmap(bottomUp, image.area);
        ASSERT_EQ(a.rc, 0u);
        ASSERT_EQ(b.rc, 0u);
        ASSERT_GT(a.chars.size(), 10u);
        EXPECT_EQ(codesOf(a.chars), codesOf(b.chars));
        // The same as the image record of the same rows.
        const Fetched plain = recognise(image, paramOf(0));
        EXPECT_EQ(codesOf(a.chars), codesOf(plain.chars));
        EXPECT_LE(cerOf(textOf(a.chars, cp932), r.page), 5.0);
    }
}

TEST_F(AreaText, AHeightHintMakesASmallMarkNoise) {
    Rendered r = render(false, kTrainingFont, 300, 2, 5);
    ASSERT_FALSE(r.bits.empty());
    // A mark of 7 x 7 pixels below the text, inside the area.
    VUMOOCR_AREA area = r.image().area;
    const int markLeft = area.left + 24, markTop = area.bottom + 24;
    area.bottom = uint16_t(markTop + 30);
    for (int y = markTop; y < markTop + 7; ++y)
        for (int x = markLeft; x < markLeft + 7; ++x)
            r.bits[size_t(y) * r.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    std::vector<uint8_t> block = dibOf(r, false);
    auto marks = [&](const Fetched& f) {
        int n = 0;
        for (const VUMOOCR_CHAR& c : f.chars)
            n += c.rect.right != 0 && c.rect.top >= markTop - 4 ? 1 : 0;
        return n;
    };
    // Estimated, the size is that of the text and the mark is read; a hint of twice the text's
    // size (10.5 pt at 300 dpi: about 44 pixels) leaves it below a tenth of the size, as noise.
    const Fetched estimated = recogniseBitmap(block, area), hinted = recogniseBitmap(block, area, 88);
    ASSERT_EQ(estimated.rc, 0u);
    ASSERT_EQ(hinted.rc, 0u);
    EXPECT_EQ(marks(estimated), 1);
    EXPECT_EQ(marks(hinted), 0);
    EXPECT_GT(hinted.chars.size(), 10u);
}

TEST_F(AreaText, TheLineEntryGivesTwoLinesAsOneSequenceAlongTheLine) {
    struct Case {
        bool vertical;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.vertical ? "columns" : "rows");
        Rendered r = render(c.vertical, kTrainingFont, 300, 2, 6);
        ASSERT_FALSE(r.bits.empty());
        const VUMOOCR_IMAGE image = r.image();
        const Fetched text = recognise(image, paramOf(c.vertical ? 1 : 0));
        ASSERT_EQ(text.rc, 0u);
        VUMOOCR_RESULT_SIZE size{};
        const uint32_t rc = vumo_ocr_line3(&size, nullptr, 0, image, paramOf(c.vertical ? 1 : 0));
        const Fetched line = fetchHeld(rc, size);
        ASSERT_EQ(line.rc, 0u);
        // The size record counts exactly what is returned; the end record closes it.
        EXPECT_EQ(size.charCount, line.chars.size());
        ASSERT_FALSE(line.chars.empty());
        EXPECT_EQ(line.chars.back().cand[0].code, 0xFFFE);
        std::multiset<uint16_t> expected, got;
        for (const VUMOOCR_CHAR& ch : text.chars)
            if (ch.rect.right != 0 && ch.cand[0].code != 0xFFFE) expected.insert(ch.cand[0].code);
        for (size_t i = 0; i + 1 < line.chars.size(); ++i) {
            const VUMOOCR_CHAR& ch = line.chars[i];
            EXPECT_NE(ch.cand[0].code, 10);
            got.insert(ch.cand[0].code);
            if (i > 0) {
                const VUMOOCR_CHAR& before = line.chars[i - 1];
                EXPECT_LE(c.vertical ? before.rect.top : before.rect.left,
                          c.vertical ? ch.rect.top : ch.rect.left);
            }
        }
        EXPECT_EQ(got, expected);
    }
}

VUMOOCR_PARAM_EX exParamOf(uint8_t mode, GRAY_PARAM* grey = nullptr) {
    VUMOOCR_PARAM_EX p{};
    p.param = paramOf(mode);
    p.grey = grey;
    p.factor = 1;
    return p;
}

Fetched recogniseEx(VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param) {
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_text_ex(&size, image, param);
    return fetchHeld(rc, size);
}

TEST_F(AreaText, TheExtendedReadingWithoutAGreyImage) {
    // The plain reading without the steps the extended one leaves out.
    vumo_ocr_set_engine_param("IsDivideTouchLine", "false");
    for (bool vertical : {false, true}) {
        for (int n : {7, 8}) {
            SCOPED_TRACE(std::string(vertical ? "columns " : "rows ") + std::to_string(n));
            Rendered r = render(vertical, kTrainingFont, 300, 4, n);
            ASSERT_FALSE(r.bits.empty());
            const VUMOOCR_IMAGE image = r.image();
            const Fetched plain = recognise(image, paramOf(vertical ? 1 : 0));
            const Fetched ex = recogniseEx(image, exParamOf(vertical ? 1 : 0));
            ASSERT_EQ(plain.rc, 0u);
            ASSERT_EQ(ex.rc, 0u);
            EXPECT_EQ(codesOf(ex.chars), codesOf(plain.chars));
            EXPECT_LE(cerOf(textOf(ex.chars, cp932), r.page), 5.0);
        }
    }
    vumo_ocr_set_engine_param("IsDivideTouchLine", "");
}

// A scripted grey classifier that answers one code.
int gGreyCalls = 0;
int greyInitScript(int, int, int, int) {
    return 1;
}
void greyReleaseScript() {}
int greyRecogScript(const uint8_t*, int, int, int32_t* codes, int32_t* scores, int) {
    ++gGreyCalls;
    codes[0] = 0x9341; // a kanji every category set allows
    scores[0] = 1;
    return 0;
}
int greyGrayBinScript(const uint8_t* g, int w, int h, const uint8_t*, int, int, const VUMOOCR_AREA*,
                      const VUMOOCR_AREA*, int32_t* codes, int32_t* scores, int range) {
    return greyRecogScript(g, w, h, codes, scores, range);
}
void greyRangeScript(int, int, int, int, int, int, const void*) {}
int greyImageScript() {
    return 0;
}

TEST_F(AreaText, DoubtfulKanjiAreReadAgainFromTheGreyImage) {
    // Small type in the held-out font, which leaves some kanji doubtful.
    Rendered r = render(false, kHeldOutFont, 300, 4, 11, 7.0);
    ASSERT_FALSE(r.bits.empty());
    const VUMOOCR_IMAGE image = r.image();
    GRAY_PARAM grey{};
    grey.grey = r.page.grey.data();
    grey.width = r.page.width;
    grey.height = r.page.height;
    const Fetched before = recogniseEx(image, exParamOf(0));
    ASSERT_EQ(before.rc, 0u);
    // With nothing bound the grey recogniser's own codes come back and the reading is the binary one.
    EXPECT_EQ(vumo_ocr_init_ex(0, "", 0), GRAY_ERR_OFF);
    EXPECT_EQ(vumo_ocr_end_ex(), 0u);
    EXPECT_EQ(codesOf(recogniseEx(image, exParamOf(0, &grey)).chars), codesOf(before.chars));

    using glyphread::compat::bindModuleFunction;
    using glyphread::compat::Module;
    using glyphread::compat::toFarProc;
    bindModuleFunction(Module::GreyClassifier, "init_MQDF", toFarProc(greyInitScript));
    bindModuleFunction(Module::GreyClassifier, "release", toFarProc(greyReleaseScript));
    bindModuleFunction(Module::GreyClassifier, "recogonechar", toFarProc(greyRecogScript));
    bindModuleFunction(Module::GreyClassifier, "recogonechar_graybin1", toFarProc(greyGrayBinScript));
    bindModuleFunction(Module::GreyClassifier, "set_range_JP", toFarProc(greyRangeScript));
    for (const char* name : {"Zoom", "EdgeImageExtraction_rate", "StrokeGeneration"})
        bindModuleFunction(Module::GreyImage, name, toFarProc(greyImageScript));
    ASSERT_EQ(vumo_ocr_init_ex(0, "", 0), 0u);
    ocr_gray_text_set_tables(static_cast<float*>(GR_CALLOC(4, sizeof(float))),
                             static_cast<int32_t*>(GR_CALLOC(4, sizeof(int32_t))));

    gGreyCalls = 0;
    const Fetched after = recogniseEx(image, exParamOf(0, &grey));
    ASSERT_EQ(before.rc, 0u);
    ASSERT_EQ(after.rc, 0u);
    ASSERT_EQ(after.chars.size(), before.chars.size());
    int doubtful = 0;
    for (size_t i = 0; i < before.chars.size(); ++i) {
        const VUMOOCR_CHAR& b = before.chars[i];
        const bool reread = b.certainty <= 799 && b.cand[0].code >= 0x889F && b.cand[0].code <= 0xEAA1;
        doubtful += reread ? 1 : 0;
        EXPECT_EQ(after.chars[i].cand[0].code, reread ? 0x9341 : b.cand[0].code) << "character " << i;
    }
    EXPECT_EQ(gGreyCalls, doubtful);
    EXPECT_GE(doubtful, 1);
    std::printf("kanji read again from the grey image: %d of %zu records\n", doubtful, before.chars.size());
    vumo_ocr_end_ex();
    glyphread::compat::clearModuleBindings();
}

// Every allocation of an extended reading and of a bitmap reading failing in turn (sampled).
TEST_F(AreaText, ExtendedAndBitmapReadingsAnswerTheMemoryCode) {
    Rendered r = render(false, kTrainingFont, 300, 2, 42);
    ASSERT_FALSE(r.bits.empty());
    const VUMOOCR_IMAGE image = r.image();
    std::vector<uint8_t> block = dibOf(r, true);
    struct Entry {
        const char* what;
        std::function<uint32_t()> call;
    };
    VUMOOCR_RESULT_SIZE size{};
    const Entry entries[] = {
        {"extended", [&] { return vumo_ocr_text_ex(&size, image, exParamOf(0)); }},
        {"bitmap", [&] { return recogniseBitmap(block, image.area).rc; }},
        {"line", [&] { return vumo_ocr_line3(&size, nullptr, 0, image, paramOf(0)); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        glyphread::memctl::failNthAllocation(1 << 30);
        ASSERT_EQ(e.call(), 0u);
        const int64_t total = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        VUMOOCR_RESULT none{};
        vumo_ocr_result(&none);
        const int64_t stride = std::max<int64_t>(1, total / 150);
        for (int64_t n = 1; n <= total; n += n < 60 ? 1 : stride) {
            glyphread::memctl::failNthAllocation(n);
            const uint32_t rc = e.call();
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
            glyphread::memctl::failNthAllocation(0);
            VUMOOCR_RESULT out{};
            const uint32_t held = vumo_ocr_result(&out);
            if (!failed) break;
            EXPECT_EQ(rc, VUMOOCR_ERR_NOMEMORY) << "allocation " << n << " of " << total;
            EXPECT_EQ(held, VUMOOCR_ERR_EMPTY) << "allocation " << n;
        }
    }
}

// Japanese lines with Latin words, whose words the engine records for the region plug-in.
Rendered renderMixed() {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2481;
    layout.heightPx = 700;
    layout.marginInch = 0.3;
    layout.fontPt = 10.5;
    layout.fontFile = kTrainingFont;
    layout.script = qv::pagegen::Script::Cjk;
    layout.lineCount = 2;
    layout.givenLines = {"会議はSTAR HALLで開きます", "参加者はBLUE GATEに集合"};
    Rendered r;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    if (!page) return r;
    r.page = std::move(*page);
    r.bits = r.page.bits(&r.rowBytes);
    return r;
}

// With "RegionRecogByExtOcr" on, the words found go to the region plug-in, whose characters are kept;
// with no plug-in bound the engine's reading stands.
TEST_F(AreaText, TheRegionPluginReadsTheWordsFound) {
    Rendered r = renderMixed();
    ASSERT_FALSE(r.bits.empty());
    const VUMOOCR_IMAGE image = r.image();
    // The words the engine finds, in the coordinates of its working image.
    VUMOOCR_RECOG_REGION region{};
    VUMOOCR_RESULT_SIZE size{};
    ASSERT_EQ(vumo_ocr_text3_rgn(&size, &region, nullptr, 0, image, paramOf(0)), 0u);
    const Fetched plain = fetchHeld(0, size);
    ASSERT_EQ(region.wordCount, 2);
    std::vector<VUMOOCR_RECOG_WORD> words(region.words, region.words + region.wordCount);
    freeRecogRegion(&region);

    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "true");
    const Fetched unbound = fetchHeld(vumo_ocr_text3(&size, nullptr, 0, image, paramOf(0)), size);
    ASSERT_EQ(unbound.rc, 0u);
    EXPECT_EQ(codesOf(unbound.chars), codesOf(plain.chars));

    int32_t pluginParam = 0;
    VUMOOCR_REGION_RECOG_INIT init{"libRegionPlugin_complete.so", &pluginParam};
    ASSERT_EQ(vumo_ocr_region_recog_init(&init), 0u);
    const Fetched read = fetchHeld(vumo_ocr_text3(&size, nullptr, 0, image, paramOf(0)), size);
    vumo_ocr_region_recog_end();
    vumo_ocr_set_engine_param("RegionRecogByExtOcr", "");
    ASSERT_EQ(read.rc, 0u);
    // One character a word, in the plug-in's order, boxed by the word on the page.
    EXPECT_EQ(size.charCount, 2);
    ASSERT_EQ(codesOf(read.chars), (std::vector<uint16_t>{0x8250, 0x8251}));
    const int x0 = image.area.left & ~7, y0 = image.area.top;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.chars[i].rect.left, words[i].left + x0);
        EXPECT_EQ(read.chars[i].rect.top, words[i].top + y0);
        EXPECT_EQ(read.chars[i].rect.right, words[i].right + x0);
        EXPECT_EQ(read.chars[i].rect.bottom, words[i].bottom + y0);
    }
}

} // namespace
