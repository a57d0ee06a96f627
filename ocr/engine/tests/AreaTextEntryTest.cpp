// The area text entries on rendered blocks with the full generated dictionary set: Japanese rows and
// columns in a training and a held-out font at 300 and 400 dpi, the result's structure, the
// cancelling callback, empty areas, one-line mode, underlines, the orientation shortcut of the Latin
// categories, two threads at once and a missing language module.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/Engine.h"
#include "api/RecogRegion.h"
#include "api/ThreadData.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

Rendered render(bool vertical, const char* font, int dpi, int lines, int n, double pt = 10.5) {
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
    layout.script = qv::pagegen::Script::Cjk;
    static const std::vector<std::string> fitting = [] {
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() <= 14) v.push_back(p);
        return v;
    }();
    for (size_t i = 0; i < size_t(lines) && !fitting.empty(); ++i)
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
        }
        std::printf("%-10s %-14s CER %5.2f %% (goal %.0f %%)\n", c.vertical ? "columns" : "rows", c.fontName,
                    tally.cer(), c.goal);
        EXPECT_LE(tally.cer(), c.goal) << (c.vertical ? "columns " : "rows ") << c.fontName;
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
    std::string dir = linestest::fullSet(), p[8], lang = dir + "/lang.dic";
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

} // namespace
