// Word-definition files of both versions: groups, options, categories, codes, comment lines,
// bad versions, truncated files and a mutated corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/extractword/ExtDefFile.h"
#include "forms/keyword/KeyWord.h"
#include "qv/testing/TestEnv.h"

using formstest::code;
using formstest::sjis;

namespace {

// Each test writes a small definition text to a temporary file, lets ext_ReadExtractWord parse it,
// and compares the groups or the result code it hands back. Text typed as UTF-8 goes through sjis
// first, and expected strings and codes get the same conversion. The temporary directory is made
// on the first call and shared afterwards, so a repeated name overwrites the previous file.
// Whatever the reader returns goes to ext_FreeKeyWord with its count, after failures as well as
// successes.
std::string writeFile(const std::string& name, const std::string& bytes) {
    static const std::string dir = qv::testing::makeTempDir("deffile");
    const std::string path = dir + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed to the reader. Binary mode keeps the line ends exactly as
    // given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Owns one read result. The destructor frees it even when an ASSERT leaves the test early. Call
// read once per object, because a second call would overwrite g while the first groups are still
// held.
struct Groups {
    EXT_KEYWORD* g = nullptr;
    int32_t n = 0;
    int32_t read(const std::string& utf8) {
        return ext_ReadExtractWord(writeFile("def.txt", sjis(utf8)).c_str(), &g, &n);
    }
    ~Groups() { ext_FreeKeyWord(g, n); }
};

// Copies pointer and count into a vector so that EXPECT_EQ compares values; a count of 0 gives an
// empty vector.
std::vector<int> categoriesOf(const EXT_REGULAR_EXP& p) {
    return {p.categories, p.categories + p.categoryCount};
}
std::vector<int> codesOf(const EXT_REGULAR_EXP& p) {
    return {p.codes, p.codes + p.codeCount};
}

// Every list is preceded by its count: one group, its name, one item, one data pattern, two option
// lines, four category lines, no codes. Changing a list means changing the number above it.
const char* const kVersion1 = "# an estimate\n"
                              "1\n"
                              "estimate\n"
                              "1\n"
                              "合計\n"
                              "1\n"
                              "*\n"
                              "2\n"
                              "cel1\n"
                              "mrg50\n"
                              "4\n"
                              "num1\n"
                              "per1\n"
                              "min1\n"
                              "max10\n"
                              "0\n";

TEST(DefinitionFile, VersionOneExample) {
    Groups d;
    ASSERT_EQ(d.read(kVersion1), 0);
    ASSERT_EQ(d.n, 1);
    const EXT_KEYWORD& g = d.g[0];
    ASSERT_EQ(g.itemCount, 1);
    EXPECT_EQ(std::string(g.items[0].keyword), sjis("合計"));
    // No line of the file sets these two rates or the tate flag, so the values checked are the
    // reader's defaults.
    EXPECT_EQ(g.items[0].clique_rate, 1000);
    EXPECT_EQ(g.items[0].answer_rate, 500);
    EXPECT_EQ(g.items[0].tate_flag, 0);
    ASSERT_EQ(g.dataCount, 1);
    const EXT_DATA_DEF& data = g.datas[0];
    EXPECT_EQ(data.one_cell, 1);
    EXPECT_EQ(data.distance_margin, 50);
    EXPECT_EQ(data.company_ratio, 500);
    EXPECT_EQ(data.mode, 0);
    ASSERT_EQ(data.partCount, 1u);
    EXPECT_EQ(std::string(data.parts[0].pattern), "*");
    // num1 gives category 1 and per1 gives 3. The min1 and max10 lines count towards the section's
    // four lines but fill minimum and maximum instead of adding categories.
    EXPECT_EQ(categoriesOf(data.parts[0]), (std::vector<int>{1, 3}));
    EXPECT_EQ(data.parts[0].minimum, 1);
    EXPECT_EQ(data.parts[0].maximum, 10);
    EXPECT_EQ(data.parts[0].codeCount, 0);
}

// A version-1 group with the given option, category and code lines.
std::string group(const std::vector<std::string>& options, const std::vector<std::string>& categories,
                  const std::vector<std::string>& codes, const std::string& item = "合計") {
    // There is no version line, which makes this version 1. The counts come from the vector sizes:
    // options {"tate1", "mlt1"} become "2", "tate1", "mlt1" on separate lines.
    std::string s = "1\ng\n1\n" + item + "\n1\n*\n" + std::to_string(options.size()) + "\n";
    for (const auto& o : options)
        s += o + "\n";
    s += std::to_string(categories.size()) + "\n";
    for (const auto& c : categories)
        s += c + "\n";
    s += std::to_string(codes.size()) + "\n";
    for (const auto& c : codes)
        s += c + "\n";
    return s;
}

TEST(DefinitionFile, TokensCodesAndComments) {
    // A token is three letters with its value directly after them, so "tate1" leaves the flag at 0
    // while "tat1" sets it. A value of 0 adds no category, as all0 shows. Five code lines give
    // four codes: half-width kana with its sound mark folds into one full-width character, "a"
    // widens, "円 yen" yields its first character, and the empty line adds nothing.
    const struct {
        const char* name;
        std::string file;
        int tate, multi, minimum, maximum;
        std::vector<int> categories, codes;
        std::string item;
    } cases[] = {
        {"tat then e1 does nothing", group({"tate1", "mlt1"}, {}, {}), 0, 1, 1, -1, {}, {}, "合計"},
        {"tat1 switches it on", group({"tat1"}, {}, {}), 1, 0, 1, -1, {}, {}, "合計"},
        {"min 0 gives 1", group({}, {"min0", "max3", "kji1", "all0"}, {}), 0, 0, 1, 3, {7}, {}, "合計"},
        {"codes",
         group({}, {}, {"ｶﾞ", "*", "a", "円 yen", ""}),
         0,
         0,
         1,
         -1,
         {},
         {code("ガ"), 0x2A, code("ａ"), code("円")},
         "合計"},
        // Where a raw line is due a comment is the entry itself.
        {"a comment as an item", group({}, {}, {}, "#note"), 0, 0, 1, -1, {}, {}, "#note"},
        {"a blank item line", group({}, {}, {}, " "), 0, 0, 1, -1, {}, {}, ""},
    };
    for (const auto& c : cases) {
        Groups d;
        ASSERT_EQ(d.read("# comment before the count\n" + c.file), 0) << c.name;
        ASSERT_EQ(d.n, 1) << c.name;
        const EXT_KEYWORD& g = d.g[0];
        EXPECT_EQ(g.items[0].tate_flag, c.tate) << c.name;
        EXPECT_EQ(g.items[0].multi_flag, c.multi) << c.name;
        EXPECT_EQ(std::string(g.items[0].keyword), sjis(c.item)) << c.name;
        const EXT_REGULAR_EXP& p = g.datas[0].parts[0];
        EXPECT_EQ(p.minimum, c.minimum) << c.name;
        EXPECT_EQ(p.maximum, c.maximum) << c.name;
        EXPECT_EQ(categoriesOf(p), c.categories) << c.name;
        EXPECT_EQ(codesOf(p), c.codes) << c.name;
    }
}

TEST(DefinitionFile, VersionTwoHierarchicalAndShared) {
    Groups h;
    // In version 2 the options come before the data. "h2" announces two data definitions with
    // their own part lists: the first has two parts, "*" and "円", each with its categories and
    // codes, and the second has one part.
    ASSERT_EQ(h.read("V2\n1\ngroup\n1\n金額\n1\ncel1\nh2\n"
                     "2\n*\n1\nnum1\n0\n円\n1\nper1\n1\n円\n"
                     "1\n*\n1\nall1\n0\n"),
              0);
    ASSERT_EQ(h.n, 1);
    const EXT_KEYWORD& g = h.g[0];
    ASSERT_EQ(g.dataCount, 2);
    ASSERT_EQ(g.datas[0].partCount, 2u);
    ASSERT_EQ(g.datas[1].partCount, 1u);
    EXPECT_EQ(g.datas[0].one_cell, 1);
    // The single cel1 line applies to both definitions of the group.
    EXPECT_EQ(g.datas[1].one_cell, 1);
    EXPECT_EQ(categoriesOf(g.datas[0].parts[0]), (std::vector<int>{1}));
    EXPECT_EQ(std::string(g.datas[0].parts[1].pattern), sjis("円"));
    EXPECT_EQ(categoriesOf(g.datas[0].parts[1]), (std::vector<int>{3}));
    EXPECT_EQ(codesOf(g.datas[0].parts[1]), (std::vector<int>{code("円")}));
    EXPECT_EQ(categoriesOf(g.datas[1].parts[0]), (std::vector<int>{8}));

    Groups s;
    // A plain "2" instead of "h2" lists two patterns followed by one category section and one code
    // section, which both definitions receive.
    ASSERT_EQ(s.read("V2\n1\ngroup\n1\n日付\n0\n2\n*年\n*月\n2\nnum1\nmax2\n1\n年\n"), 0);
    const EXT_KEYWORD& sg = s.g[0];
    ASSERT_EQ(sg.dataCount, 2);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(categoriesOf(sg.datas[d].parts[0]), (std::vector<int>{1})) << d;
        EXPECT_EQ(sg.datas[d].parts[0].maximum, 2) << d;
        EXPECT_EQ(codesOf(sg.datas[d].parts[0]), (std::vector<int>{code("年")})) << d;
    }
    // The codes were read from one section, yet each definition must hold an array of its own.
    EXPECT_NE(sg.datas[0].parts[0].codes, sg.datas[1].parts[0].codes);
    EXPECT_EQ(std::string(sg.datas[1].parts[0].pattern), sjis("*月"));

    // No data definition: the two sections that follow are skipped.
    Groups none;
    ASSERT_EQ(none.read("V2\n2\na\n1\nx\n0\n0\n1\nnum1\n1\n円\nb\n1\ny\n0\nh0\n0\n0\n"), 0);
    ASSERT_EQ(none.n, 2);
    EXPECT_EQ(none.g[0].dataCount, 0);
    // Finding "y" shows the reader stayed in step. Had it left the category and code sections of
    // group "a" unread, it would have taken the "1" before num1 as the next group's name.
    EXPECT_EQ(std::string(none.g[1].items[0].keyword), "y");
}

TEST(DefinitionFile, Failures) {
    const struct {
        const char* name;
        std::string file;
        int count; // groups handed back
    } cases[] = {
        {"version 3", "V3\n1\ng\n0\n0\n0\n0\n0\n", 0},
        {"no group", "0\n", 0},
        {"ends in the codes", "1\ng\n1\n合計\n1\n*\n0\n0\n", 1},
        {"ends in the items", "2\ng\n3\na\n", 2},
        {"a count beyond the file", "1\ng\n2000000000\n", 1},
        {"a group count beyond the file", "2000000000\ng\n", 0},
    };
    for (const auto& c : cases) {
        Groups d;
        EXPECT_EQ(d.read(c.file), 0x10000) << c.name;
        // A truncated file can still hand back groups. "ends in the items" states two groups and
        // stops inside the first, yet the count is 2, so the destructor also has to cope with
        // partly filled groups.
        EXPECT_EQ(d.n, c.count) << c.name;
    }
    EXT_KEYWORD* g = nullptr;
    // Starting at -1 shows that a file that cannot be opened sets the count to 0 rather than
    // leaving it alone.
    int32_t n = -1;
    EXPECT_EQ(ext_ReadExtractWord("/nonexistent/def.txt", &g, &n), 0x10000);
    EXPECT_EQ(n, 0);
}

TEST(DefinitionFile, MutatedCorpusFailsCleanly) {
    const std::string seeds[] = {sjis(kVersion1), sjis("V2\n1\ngroup\n1\n金額\n1\ncel1\nh2\n"
                                                       "2\n*\n1\nnum1\n0\n円\n1\nper1\n1\n円\n"
                                                       "1\n*\n1\nall1\n0\n")};
    // The fixed seed makes the sequence repeatable, so the round number in a failure message
    // identifies the same bytes on the next run.
    std::mt19937 rng(153);
    // Digits, h, V, #, * and the line break are what the format itself is built from, so edits
    // tend to hit counts, version marks and line boundaries. The draws use sizeof minus 1 to leave
    // out the terminating zero.
    const char alphabet[] = "0123456789hV \n#*x";
    for (int round = 0; round < 600; ++round) {
        std::string file = seeds[round % 2];
        const int edits = 1 + int(rng() % 4);
        // Erasing can shorten the text, and the empty check keeps the modulo by file.size() from
        // dividing by zero.
        for (int e = 0; e < edits && !file.empty(); ++e) {
            const size_t at = rng() % file.size();
            switch (rng() % 3) {
            case 0:
                file[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 1:
                file.erase(at, 1);
                break;
            default:
                file.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                break;
            }
        }
        EXT_KEYWORD* g = nullptr;
        int32_t n = 0;
        // The seeds are already converted, so the bytes are written directly; Groups::read would
        // convert them a second time.
        const int32_t r = ext_ReadExtractWord(writeFile("mutated.txt", file).c_str(), &g, &n);
        EXPECT_TRUE(r == 0 || r == 0x10000) << round << ": " << r;
        ext_FreeKeyWord(g, n);
    }
}

} // namespace
