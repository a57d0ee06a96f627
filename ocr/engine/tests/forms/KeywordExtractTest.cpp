// The keyword list run over a page's characters: lines per keyword, balancing, dates, the list
// file missing, and which label characters join the page's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KeywordPage.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

using formstest::code;
using formstest::KeywordPage;
using formstest::sjis;

namespace {

// Points the form data directory at a fresh temporary one for as long as the object lives. It must
// be created before the call that reads the list, and a test that never calls write() gets a
// directory without the file.
struct DataDir {
    std::string dir = qv::testing::makeTempDir("kwextract");
    DataDir() { setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1); }
    // Without this, later tests in the process would go on looking in this test's directory.
    ~DataDir() { unsetenv("GLYPHREAD_FORM_DATA_DIR"); }
    void write(const std::string& utf8) {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be read at once. Binary mode keeps the Shift JIS bytes and line ends as given.
        std::ofstream(dir + "/mitsumori_keyword.txt", std::ios::binary) << sjis(utf8);
    }
};

// Lines appended to a page's layout, and the page cell's line list, released at the end.
struct Written {
    VUMOOCR_LAYOUT_STRUCTURE* layout;
    ~Written() {
        for (uint32_t i = 0; i < layout->domainCount; ++i) {
            GR_FREE(layout->domains[i]->chars);
            GR_FREE(layout->domains[i]->rows);
            GR_FREE(layout->domains[i]);
        }
        for (uint32_t i = 0; i < layout->rowCount; ++i)
            GR_FREE(layout->rows[i]);
        GR_FREE(layout->domains);
        GR_FREE(layout->rows);
        // Only the array is freed: its entries are the same line records as in the layout's list,
        // which are already gone by now.
        GR_FREE(layout->root->domains);
    }
};

std::string textOf(const tagDomainColor* d) {
    std::string s;
    for (uint32_t i = 0; i < d->charCount; ++i) {
        const uint16_t c = d->chars[i]->code;
        // A zero code adds no byte, so a line holding nothing but zero codes still compares equal
        // to an empty text.
        if (c > 0xFF) s.push_back(char(c >> 8));
        if (c) s.push_back(char(c & 0xFF));
    }
    return s;
}

// Three keywords, each with a name that ends at the blank, its options, and then four counted
// lists: segmentation words, labels, cancel words and separators. "R4" limits the reach to the
// right, and the V in "1V" makes the third keyword's segmentation word a date pattern.
const char* const kList = "3\n"
                          "total 合計\nR4\nnum10\nper10\n0\n1\n合計\n0\n0\n"
                          "sub 小計\nR4\nnum10\n0\n1\n小計\n0\n0\n"
                          "issued 発行日\nR4\nnum11\n1V\n*年*月*日\n1\n発行日\n0\n0\n";

TEST(KeywordExtract, LinesOfEveryKeyword) {
    DataDir data;
    data.write(kList);
    KeywordPage page;
    page.row(page.line("合計", 100, 100));
    page.row(page.line("12,345", 300, 100));
    page.row(page.line("26年4月1日", 100, 400));
    // The array and its count are noted because the call must hand the layout back with the page's
    // own characters, not with a merged list.
    tagCharColor** const before = page.layout.chars;
    const uint32_t beforeCount = page.layout.charCount;
    Written written{&page.layout};
    ASSERT_EQ(DrivenExtractTextblock(&page.layout, nullptr, 400), 0);
    EXPECT_EQ(page.layout.chars, before);
    EXPECT_EQ(page.layout.charCount, beforeCount);
    // Two lines are due for each keyword, kind 8 for the item and kind 9 for the data, even when
    // nothing was found. 小計 is not on the page, so both its lines are empty. 発行日 is missing too,
    // but the date is found by its pattern alone, and there the data line comes before the item
    // line.
    const struct {
        int kind;
        std::string text;
    } want[] = {
        {8, "合計"},       {9, "12,345"}, // the pair
        {8, ""},           {9, ""},       // a keyword that found nothing
        {9, "26年4月1日"}, {8, ""},       // the date and its empty item line
    };
    // This has to stop the test on a mismatch, as the loop below indexes the lines without a
    // further check.
    ASSERT_EQ(page.layout.domainCount, std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(page.layout.domains[i]->kind, want[i].kind) << i;
        EXPECT_EQ(textOf(page.layout.domains[i]), sjis(want[i].text)) << i;
    }
    ASSERT_EQ(page.root.domainCount, std::size(want));
    // The page cell lists the same records as the layout, not copies, so they may be freed through
    // one of the two lists only.
    EXPECT_EQ(page.root.domains[5], page.layout.domains[5]);
}

TEST(KeywordExtract, WithoutTheListFile) {
    // The directory exists but stays empty, so the list file cannot be opened. The call reports
    // 0x10000, adds no line and leaves the page's two characters in place.
    DataDir data;
    KeywordPage page;
    page.row(page.line("合計", 100, 100));
    tagCharColor** const before = page.layout.chars;
    Written written{&page.layout};
    EXPECT_EQ(DrivenExtractTextblock(&page.layout, nullptr, 400), 0x10000);
    EXPECT_EQ(page.layout.domainCount, 0u);
    EXPECT_EQ(page.layout.chars, before);
    EXPECT_EQ(page.layout.charCount, 2u);
}

TEST(KeywordExtract, LabelCharactersThatJoinThePage) {
    // The page holds 合 at 100 to 140 and 計 at 150 to 190, and each case offers one more character.
    // For a yen sign the longer side decides: 20 by 10 px joins, while 19 by 19 px does not. A
    // character of a label word or a comma joins below that size too.
    const struct {
        const char* name;
        std::string text;
        VUMOOCR_AREA at;
        bool joins;
    } cases[] = {
        {"a character of a label word", "計", {600, 100, 610, 110}, true},
        {"the same rectangle as a page character", "Ｘ", {100, 100, 140, 140}, false},
        {"overlapping with the same code", "合", {110, 110, 150, 150}, false},
        {"overlapping with another code", "金", {110, 110, 150, 150}, false},
        // 400 / 20 = 20 px: a small yen sign is not admitted by the yen class alone.
        {"a small yen sign", "円", {600, 100, 619, 119}, false},
        {"a yen sign of 20 px", "円", {600, 100, 620, 110}, true},
        {"a comma of any size", "，", {600, 100, 603, 103}, true},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        page.line("合計", 100, 100);
        KeywordPage labels;
        labels.add(c.text, c.at.left, c.at.top, c.at.right, c.at.bottom);
        KW_KEYWORD kw{};
        // The yen and per classes are switched on, so that the yen sign and the comma have a class
        // to enter by; neither occurs in the label word.
        kw.flags[KW_CLASS_YEN][0] = kw.flags[KW_CLASS_PER][0] = 1;
        formstest::Word word("合計");
        // The keyword only borrows the word, which has to outlive the call below.
        kw.label_words = &word.w;
        kw.label_count = 1;
        KW_KEYWORD_LIST list{};
        list.keywords = &kw;
        list.count = 1;
        tagCharColor** merged = nullptr;
        uint32_t count = 0;
        ASSERT_EQ(AddOcrCharacter(400, &page.layout, &labels.layout, &list, &merged, &count), 0) << c.name;
        // "金" overlaps "合" but differs in code: it is no duplicate, yet no keyword admits it.
        ASSERT_EQ(count, c.joins ? 3u : 2u) << c.name;
        // The page's characters come first and the newcomer follows at index 2 as the label page's
        // own pointer. Both pages must therefore outlive the merged array, and freeing that array
        // frees no character.
        if (c.joins) EXPECT_EQ(merged[2], labels.chars[0]) << c.name;
        GR_FREE(merged);
    }
}

} // namespace

namespace {

TEST(KeywordExtract, PageReduction) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1001;
    // A negative height marks a bitmap stored from the top row down; the reduction must work with
    // its size, 700.
    info.bmiHeader.biHeight = -700;
    VUMOOCR_AREA exclusions[] = {{100, 100, 201, 301}};
    // The factor is the resolution divided by 200, rounded up: 200 gives 1, 201 and 400 give 2,
    // 401 gives 3. Left edges of exclusions round down and right and bottom edges round up, so an
    // exclusion never loses ground: 201 / 2 becomes 101, and 301 / 3 becomes 101.
    const struct {
        int dpi, factor, resolution;
        VUMOOCR_AREA area, exclusion;
    } cases[] = {
        // Right and bottom on the image edge are kept inside the image.
        {200, 1, 200, {0, 0, 1000, 699}, {100, 100, 201, 301}},
        {201, 2, 100, {0, 0, 500, 349}, {50, 50, 101, 151}},
        {400, 2, 200, {0, 0, 500, 349}, {50, 50, 101, 151}},
        // 3 x (401 / 3) = 399 is passed on.
        {401, 3, 133, {0, 0, 333, 233}, {33, 33, 67, 101}},
    };
    for (const auto& c : cases) {
        VUMOOCR_BITMAP page{};
        page.size = sizeof(VUMOOCR_BITMAP);
        page.bitmapInfo = &info;
        page.resolution = c.dpi;
        // Right and bottom equal the image's width and height, one past the last pixel. Unreduced
        // they are pulled back to 1000 and 699, and halved the bottom goes from 350 to 349.
        page.area = {0, 0, 1001, 700};
        page.areas = exclusions;
        page.areaCount = 1;
        // The second call must give the same result as the first. Had the first reduced the page's
        // exclusions in place, 201 would have become 101 and then 51.
        for (int call = 0; call < 2; ++call) {
            VUMOOCR_BITMAP reduced{};
            int32_t n = 0;
            ASSERT_EQ(kw_ReduceKeywordPage(&page, &reduced, &n), 0);
            EXPECT_EQ(n, c.factor) << c.dpi;
            EXPECT_EQ(reduced.resolution, c.resolution) << c.dpi;
            if (c.dpi == 401) EXPECT_EQ(n * reduced.resolution, 399);
            EXPECT_EQ(reduced.area.right, c.area.right) << c.dpi;
            EXPECT_EQ(reduced.area.bottom, c.area.bottom) << c.dpi;
            ASSERT_EQ(reduced.areaCount, 1);
            EXPECT_EQ(reduced.areas[0].left, c.exclusion.left) << c.dpi << " call " << call;
            EXPECT_EQ(reduced.areas[0].right, c.exclusion.right) << c.dpi << " call " << call;
            EXPECT_EQ(reduced.areas[0].bottom, c.exclusion.bottom) << c.dpi << " call " << call;
            // The reduced page carries its own exclusion array, which the caller has to free.
            GR_FREE(reduced.areas);
            EXPECT_EQ(exclusions[0].right, 201);
            EXPECT_EQ(page.areas, exclusions);
        }
    }
}

} // namespace

namespace {

TEST(KeywordExtract, PageChecks) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 800;
    info.bmiHeader.biHeight = 600;
    info.bmiHeader.biBitCount = 24;
    VUMOOCR_AREA inside{10, 10, 20, 20}, outside{10, 10, 700, 20};
    // Each case changes one aspect of a valid page and names the result word expected, 0 for
    // acceptance. The lambdas capture nothing, so they fit the plain function pointer.
    struct Case {
        const char* name;
        int32_t word;
        void (*change)(VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&);
    };
    const Case cases[] = {
        {"a valid page", 0, [](VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) {}},
        {"record size 49", 0x2000e,
         [](VUMOOCR_BITMAP& b, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) { b.size = 49; }},
        {"no resolution", 0x20008,
         [](VUMOOCR_BITMAP& b, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) { b.resolution = 0; }},
        {"right on the width", 0,
         [](VUMOOCR_BITMAP& b, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) {
             // The right edge may equal the width of 800 as long as the area is narrower than the
             // image: here it spans 799.
             b.area = {1, 0, 800, 599};
         }},
        {"area as wide as the image", 0x20009,
         [](VUMOOCR_BITMAP& b, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) {
             // The same right edge with left at 0 spans the full 800 and is refused.
             b.area = {0, 0, 800, 599};
         }},
        {"an exclusion outside the area", 0x20009,
         [](VUMOOCR_BITMAP& b, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO&) {
             b.area = {0, 0, 500, 500};
             // Raising the count brings the second exclusion into view. Its right edge of 700 lies
             // beyond the area's 500.
             b.areaCount = 2;
         }},
        {"no dictionary kind", 0x2000b,
         [](VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM& p, BITMAPINFO&) { p.dictionaryType = 0x1; }},
        {"no character class", 0x2000c,
         [](VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM& p, BITMAPINFO&) { p.dictionaryType = 0x70000; }},
        {"mode 3", 0x2000a, [](VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM& p, BITMAPINFO&) { p.mode = 3; }},
        {"8 bits per pixel", 0x20008,
         [](VUMOOCR_BITMAP&, VUMOOCR_RECOGNIZE_PARAM&, BITMAPINFO& i) { i.bmiHeader.biBitCount = 8; }},
    };
    for (const Case& c : cases) {
        // Bitmap header, exclusions, page and parameters are built anew for each case, so no
        // change leaks into the next.
        BITMAPINFO dib = info;
        VUMOOCR_AREA exclusions[] = {inside, outside};
        VUMOOCR_BITMAP b{};
        b.size = 48;
        b.bitmapInfo = &dib;
        b.resolution = 400;
        b.area = {0, 0, 799, 599};
        b.areas = exclusions;
        b.areaCount = 1;
        VUMOOCR_RECOGNIZE_PARAM p{};
        p.size = 48;
        // Both halves are needed: 0x1 alone is refused for want of a dictionary kind, and 0x70000
        // alone for want of a character class.
        p.dictionaryType = 0x10001;
        p.mode = 2;
        c.change(b, p, dib);
        // The check takes the address of a page pointer, and a null address has its own result,
        // 0x20002.
        const VUMOOCR_BITMAP* ref = &b;
        EXPECT_EQ(kw_CheckKeywordPage(&ref, &p), c.word) << c.name;
    }
    EXPECT_EQ(kw_CheckKeywordPage(nullptr, nullptr), 0x20002);
}

} // namespace
