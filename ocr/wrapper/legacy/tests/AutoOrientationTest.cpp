// The older build's text entry with the line direction decided by the engine, on lines the page
// generator renders at 300 dpi and read with the full generated dictionary set.
#include "AutoOrientation.h"
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/ThreadData.h"
#include "glyphread/VumoOcr.h"
#include "glyphreadlegacy/GlyphreadLegacy.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Registration happens while static objects are built, before the tests start, and GoogleTest
// takes ownership of the environment, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kAllCategories = 0xFFFFF;
// 0x71380 is 0x70000 plus 0x1380; the latter sets bits 7, 8, 9 and 12, which all lie inside
// 0x1F80.
constexpr uint32_t kAlphanumericOnly = 0x71380; // every kind, categories within 0x1F80 only

// Owns the bitmap that image() points into, so a Rendered must outlive each image taken from it.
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
        // The box starts inverted, so the first corner met replaces all four values and later ones
        // only widen it.
        double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
        for (const auto& l : page.lines)
            for (const auto& c : l.corners)
                x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]),
                y2 = std::max(y2, c[1]);
        // Six pixels of margin are added and clamped to the page: x1 = 4 gives max(0, -2) = 0. The
        // right and bottom edges are inclusive, hence width - 1 and height - 1.
        im.area = {uint16_t(std::max(0.0, x1 - 6)), uint16_t(std::max(0.0, y1 - 6)),
                   uint16_t(std::min<double>(page.width - 1, x2 + 6)),
                   uint16_t(std::min<double>(page.height - 1, y2 + 6))};
        return im;
    }
};

// A failed rendering is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The result then has empty bits, which callers test before reading on.
Rendered render(bool vertical, bool latin, int seed) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    // In whole numbers 300 * 827 / 100 is 2481 pixels, and the height below is 3507 / 2 = 1753,
    // half a page.
    layout.widthPx = 300 * 827 / 100;
    layout.heightPx = 300 * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = latin ? 12 : 10.5;
    layout.fontFile = latin ? kLatinFont : kJapaneseFont;
    layout.vertical = layout.shapeVertical = vertical;
    layout.lineCount = 4;
    layout.seed = uint32_t(seed);
    layout.script = latin ? qv::pagegen::Script::Latin : qv::pagegen::Script::Cjk;
    if (!latin) {
        // Filtered once, on the first Japanese page, and shared by later calls. The limit of 14
        // counts decoded characters, not UTF-8 bytes.
        static const std::vector<std::string> fitting = [] {
            std::vector<std::string> v;
            for (const std::string& p : blocktest::givenJapaneseLines(100000))
                if (blocktest::decode(p).size() <= 14) v.push_back(p);
            return v;
        }();
        // The seed selects a window of four texts: seed 1 starts at entry 20, seed 2 at entry 40.
        // The modulo wraps round a short list, and the empty test keeps it from dividing by zero.
        for (size_t i = 0; i < 4 && !fitting.empty(); ++i)
            layout.givenLines.push_back(fitting[(size_t(seed) * 20 + i) % fitting.size()]);
    }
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

// When the entry itself fails, rc holds its code and chars stays empty; otherwise rc is that of
// the fetch.
struct Fetched {
    uint32_t rc = 0;
    std::vector<VUMOOCR_CHAR> chars;
};

// The entry and the characters fetched after it, as the orientation detector does.
Fetched recognise(VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    Fetched f;
    VUMOOCR_RESULT_SIZE size{};
    f.rc = vumo_ocr_text3_auto_orientation(&size, nullptr, 0, image, param);
    if (f.rc != 0) return f;
    // The engine fills buffers the caller owns, so both are sized from the counts the entry
    // reported. The ruled lines are only received here and dropped on return.
    std::vector<VUMOOCR_RULEDLINE> lines(size.lineCount);
    f.chars.resize(size.charCount);
    VUMOOCR_RESULT r{};
    r.chars = f.chars.data();
    r.charCount = size.charCount;
    r.lines = lines.data();
    r.lineCount = size.lineCount;
    f.rc = vumo_ocr_result(&r);
    // The fetch can change charCount, so the vector is cut to the count found in r after the call.
    f.chars.resize(r.charCount);
    return f;
}

// Takes the first candidate of each character and converts it from CP932. Line breaks are kept,
// while three marker codes, both kinds of space and codes without a Unicode value are dropped.
// truthOf drops the same two spaces, so spacing never counts as an error.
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
        // The break goes between lines only: four lines give three breaks, with none at the end.
        if (i) s.push_back(U'\n');
        for (char32_t u : blocktest::decode(page.lines[i].text))
            if (u != U' ' && u != U'\u3000') s.push_back(u);
    }
    return s;
}

struct AutoOrientation : ::testing::Test {
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
    // The hook, the flag and the bigram model belong to the process, not to the fixture. They are
    // reset here because GoogleTest calls TearDown even after a failed assertion, and the next
    // test relies on starting without them.
    void TearDown() override {
        glyphreadlegacy::setVerticalCountHookForTests(nullptr);
        M7CUFOOT_FLAG = 0;
        vumo_ocr_end_bigram();
    }
    blocktest::Cp932 cp932;
};

} // namespace

// Both detectors find the direction: the structural one without a bigram model, the bigram-scored
// one with it; the text reads to its truth.
TEST_F(AutoOrientation, FindsTheDirectionAndReadsTheText) {
    struct Case {
        const char* name;
        bool vertical, latin;
        uint8_t orientation;
    };
    const Case cases[] = {
        {"Japanese across", false, false, 0}, {"Japanese down", true, false, 1}, {"Latin", false, true, 0}};
    // The plain pass has to come first: once loaded, the model stays until TearDown.
    for (bool bigram : {false, true}) {
        if (bigram) {
            ASSERT_EQ(vumo_ocr_init_bigram(GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr), 0u);
        }
        // Restarting at 1 gives both passes the same three pages, so a difference between them
        // comes from the detector and not from the text.
        int seed = 1;
        for (const Case& c : cases) {
            Rendered r = render(c.vertical, c.latin, seed++);
            ASSERT_FALSE(r.bits.empty());
            const Fetched f = recognise(r.image(), paramOf(2));
            ASSERT_EQ(f.rc, 0u) << c.name;
            EXPECT_EQ(get_line_orient_result(), c.orientation)
                << c.name << (bigram ? " with" : " without") << " the bigram model";
            // A fresh tally for each page applies the 5 % limit to it alone, so a good page cannot
            // make up for a bad one.
            linestest::Tally tally;
            tally.add(truthOf(r.page), textOf(f.chars, cp932));
            std::printf("%-16s %-7s CER %5.2f %%\n", c.name, bigram ? "bigram" : "plain", tally.cer());
            EXPECT_LE(tally.cer(), 5.0) << c.name << (bigram ? " with" : " without")
                                        << " the bigram model: " << linestest::utf8(textOf(f.chars, cp932));
        }
    }
}

// Alphanumeric categories only: a request to decide is read across, whatever the lines are.
TEST_F(AutoOrientation, AnAlphanumericMaskReadsAcross) {
    // The lines run down on purpose. With the full mask such a page is expected to give 1, so the
    // 0 below shows the mask deciding.
    Rendered r = render(true, false, 7);
    ASSERT_FALSE(r.bits.empty());
    const Fetched f = recognise(r.image(), paramOf(2, kAlphanumericOnly));
    ASSERT_EQ(f.rc, 0u);
    EXPECT_EQ(get_line_orient_result(), 0);
}

// A negative count from the reading of vertical lines ends the call with -100; everything it held is
// released (the sanitizer build's leak check holds it) and no result is left.
TEST_F(AutoOrientation, ANegativeVerticalCountGivesMinusHundred) {
    Rendered r = render(true, false, 3);
    ASSERT_FALSE(r.bits.empty());
    // Only direction 2 has its count replaced; other directions get their own count back, which
    // the row check at the end depends on.
    glyphreadlegacy::setVerticalCountHookForTests(
        [](int32_t count, int direction) { return direction == 2 ? int32_t(-1) : count; });
    VUMOOCR_RESULT_SIZE size{};
    // The return value is unsigned, so -100 appears as 2^32 - 100, which is 0xFFFFFF9C.
    EXPECT_EQ(vumo_ocr_text3_auto_orientation(&size, nullptr, 0, r.image(), paramOf(1)), 0xFFFFFF9Cu);
    EXPECT_EQ(size.charCount, 0);
    // Rows are not affected by the vertical rule.
    Rendered across = render(false, false, 4);
    // The hook is still installed during this read.
    EXPECT_EQ(recognise(across.image(), paramOf(0)).rc, 0u);
}

// The sub-engine record is made only with M7CUFOOT_FLAG set, and only for requests it serves.
TEST_F(AutoOrientation, TheFlagAloneMakesASubEngineRecord) {
    Rendered r = render(false, false, 5);
    ASSERT_FALSE(r.bits.empty());
    // The counter runs on for the whole process, so the test compares against this starting value
    // and not against zero.
    const int64_t before = glyphreadlegacy::subEngineRecordsBuilt();
    EXPECT_EQ(recognise(r.image(), paramOf(2)).rc, 0u);
    EXPECT_EQ(glyphreadlegacy::subEngineRecordsBuilt(), before);
    M7CUFOOT_FLAG = 1;
    // With the flag now set, mode 1 and the extra category bit still give a successful read
    // without a record.
    EXPECT_EQ(recognise(r.image(), paramOf(1, kAllCategories | 0x04000000u)).rc, 0u);
    EXPECT_EQ(glyphreadlegacy::subEngineRecordsBuilt(), before);
    const Fetched f = recognise(r.image(), paramOf(0));
    EXPECT_EQ(f.rc, 0u);
    EXPECT_EQ(glyphreadlegacy::subEngineRecordsBuilt(), before + 1);
    EXPECT_FALSE(f.chars.empty());
}

// Two threads read at once; each gets the reading it gets alone.
TEST_F(AutoOrientation, TwoThreadsReadAsOne) {
    Rendered pages[2] = {render(false, false, 11), render(true, false, 12)};
    std::u32string alone[2], together[2];
    // The readings to compare with are taken one after the other, before a thread exists.
    for (int i = 0; i < 2; ++i)
        alone[i] = textOf(recognise(pages[i].image(), paramOf(2)).chars, cp932);
    std::thread workers[2];
    // The index is captured by value because the loop variable changes while the threads run. Each
    // thread uses only its own elements of pages and together, so these arrays need no lock.
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&, i] {
            blocktest::Cp932 codes; // a converter of the thread's own
            for (int round = 0; round < 2; ++round)
                together[i] = textOf(recognise(pages[i].image(), paramOf(2)).chars, codes);
        });
    // Joining must come before the comparison, which reads what the threads wrote; destroying a
    // thread that is still joinable would also end the program.
    for (auto& w : workers)
        w.join();
    for (int i = 0; i < 2; ++i) {
        // Two empty readings would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(alone[i].empty()) << i;
        EXPECT_EQ(together[i], alone[i]) << i;
    }
}
