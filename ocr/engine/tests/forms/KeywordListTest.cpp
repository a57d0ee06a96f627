// The keyword list file: options, words in Shift JIS, comment lines, failures and a mutated corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "qv/testing/TestEnv.h"

using formstest::code;
using formstest::sjis;

namespace {

// Writing the same name again replaces the file, which lets loops reuse one path. The stream
// closes within its statement, so the returned path is ready to read.
std::string writeFile(const std::string& name, const std::string& bytes) {
    static const std::string dir = qv::testing::makeTempDir("kwlist");
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Going through uint16_t gives values from 0 to 65535, so double-byte codes with the top bit set
// compare as positive numbers. A star in a segmentation word shows up as 0.
std::vector<int> codesOf(const KW_MATCH_INFO& w) {
    std::vector<int> out;
    for (int32_t p = 0; p < w.pos_no; ++p)
        out.push_back(uint16_t(w.pos[p].code));
    return out;
}

// Gives the codes a word should have once the reader has widened its half-width characters.
std::vector<int> fullCodes(const std::string& utf8) {
    std::vector<int> out;
    for (uint16_t c : qv::formgen::toShiftJis(utf8))
        out.push_back(HalfToFull(c));
    return out;
}

// Starts out zeroed, so the destructor can release the list after a failed or partial read, or
// after none. Read into each List once, as a second read would overwrite the pointers.
struct List {
    KW_KEYWORD_LIST l{};
    int32_t read(const std::string& path) {
        return ReadKeyWord(path.c_str(), &l.keywords, &l.count, &l.segments);
    }
    ~List() { FreeKeyWord(&l); }
};

// The first count is the number of keywords. For each, the options run until a line with the
// segmentation count, whose suffix V or w turns on dates or companies; the label, cancel and
// separator lists follow, each behind its own count. Where a count is due, lines that are not one
// are skipped, but where a word is due the next line is taken whatever it holds.
const char* const kSample = "# keyword list\n"
                            "2\n"
                            "amount 合計\n"
                            "U\n"
                            "D5\n"
                            "L0\n"
                            "num10\n"
                            "per01\n"
                            "zzz11\n"
                            "3V\n"
                            "*年\n"
                            "*月\n"
                            "# taken as a word\n"
                            "2\n"
                            "合計\n"
                            "ｺﾞｳｹｲ*\n"
                            "1\n"
                            "値引\n"
                            "1\n"
                            "： colon\n"
                            "issuer\n"
                            "R\n"
                            "U5\n"
                            "U0\n"
                            "numx1\n"
                            "1w\n"
                            "株式会社\n"
                            "# skipped before a count\n"
                            "請求書 skipped too\n"
                            "0\n"
                            "0\n"
                            "0\n";

TEST(KeywordList, OptionsWordsAndComments) {
    List list;
    ASSERT_EQ(list.read(writeFile("sample.txt", sjis(kSample))), 0);
    ASSERT_EQ(list.l.count, 2);
    const KW_KEYWORD& a = list.l.keywords[0];
    EXPECT_EQ(std::string(a.name), "amount");
    EXPECT_EQ(a.limit[KW_DIR_U], -1); // U alone: any distance
    EXPECT_EQ(a.limit[KW_DIR_D], 5);
    EXPECT_EQ(a.limit[KW_DIR_L], 0);
    EXPECT_EQ(a.limit[KW_DIR_R], 0);
    // The two digits set the two flags in turn: "num10" gives 1 and 0, "per01" gives 0 and 1.
    // Anything but a 1 leaves its flag off, as "numx1" shows further down.
    EXPECT_EQ(a.flags[KW_CLASS_NUM][0], 1);
    EXPECT_EQ(a.flags[KW_CLASS_NUM][1], 0);
    EXPECT_EQ(a.flags[KW_CLASS_PER][0], 0);
    EXPECT_EQ(a.flags[KW_CLASS_PER][1], 1);
    const KW_SEGMENT_TABLE& sa = list.l.segments[0];
    EXPECT_EQ(sa.date_switch, 1);
    EXPECT_EQ(sa.company_switch, 0);
    ASSERT_EQ(sa.word_count, 3);
    // Here the star is a wildcard and is stored as code 0, unlike in label words.
    EXPECT_EQ(codesOf(sa.words[0]), (std::vector<int>{0, code("年")}));
    EXPECT_EQ(codesOf(sa.words[1]), (std::vector<int>{0, code("月")}));
    // A comment where a word line is due is a word.
    EXPECT_EQ(codesOf(sa.words[2]), fullCodes("#"));
    ASSERT_EQ(a.label_count, 2);
    EXPECT_EQ(codesOf(a.label_words[0]), fullCodes("合計"));
    // Half-width characters become full width; outside segmentation words "*" is a character.
    EXPECT_EQ(codesOf(a.label_words[1]), fullCodes("ｺﾞｳｹｲ*"));
    EXPECT_EQ(codesOf(a.label_words[1]).back(), code("＊"));
    ASSERT_EQ(a.cancel_count, 1);
    EXPECT_EQ(codesOf(a.cancel_words[0]), fullCodes("値引"));
    ASSERT_EQ(a.between_count, 1);
    EXPECT_EQ(a.between[0], code("："));
    // The match fields start at zero; reading fills in only the word itself.
    EXPECT_EQ(a.label_words[0].cand_no, 0);
    EXPECT_EQ(a.label_words[0].label_total, 0);

    const KW_KEYWORD& b = list.l.keywords[1];
    EXPECT_EQ(std::string(b.name), "issuer");
    EXPECT_EQ(b.limit[KW_DIR_R], -1);
    EXPECT_EQ(b.limit[KW_DIR_U], 0); // a later U0 turns the direction off
    EXPECT_EQ(b.flags[KW_CLASS_NUM][0], 0);
    EXPECT_EQ(b.flags[KW_CLASS_NUM][1], 1);
    EXPECT_EQ(list.l.segments[1].company_switch, 1);
    ASSERT_EQ(list.l.segments[1].word_count, 1);
    EXPECT_EQ(codesOf(list.l.segments[1].words[0]), fullCodes("株式会社"));
    EXPECT_EQ(b.label_count, 0);
    EXPECT_EQ(b.cancel_count, 0);
    EXPECT_EQ(b.between_count, 0);
}

TEST(KeywordList, MalformedFiles) {
    // Each file is refused with 0x10000, whether the count is unusable or the text ends too early.
    // In "comments only" the blank before the 1 keeps that line from passing as a count. The huge
    // count must end in the same error and not in a failed allocation.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"zero", "# none\n0\n"},
        {"negative", "-3\n"},
        {"empty", ""},
        {"comments only", "# a\n 1\n"},
        {"no segmentation line", "1\nname\nU\n"},
        {"word lines missing", "1\nname\n2\nfirst\n"},
        {"count line missing", "1\nname\n0\n1\nword\n0\n"},
        {"second keyword missing", "2\nname\n0\n0\n0\n0\n"},
        {"count beyond the file", "1\nname\n2000000000\n"},
    };
    for (const auto& c : cases) {
        List list;
        EXPECT_EQ(list.read(writeFile("bad.txt", c.text)), 0x10000) << c.name;
    }
    List none;
    EXPECT_EQ(none.read("/nonexistent/mitsumori_keyword.txt"), 0x10000);
    // A file that cannot be opened leaves the count at 0, so the destructor has nothing to walk
    // through.
    EXPECT_EQ(none.l.count, 0);
}

TEST(KeywordList, MemoryExhaustionAtEveryStep) {
    const std::string path = writeFile("sample.txt", sjis(kSample));
    int failures = 0;
    // Every round reads with a new List, whose destructor must cope with whatever was built before
    // the failure. The loop ends once n exceeds the number of allocations.
    for (int64_t n = 1;; ++n) {
        List list;
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = list.read(path);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) break;
        EXPECT_TRUE(r == 0x10001 || r == 0x10000) << n << " " << r;
        ++failures;
    }
    // Guards against a hook that never fires, which would let the loop end at once without testing
    // anything.
    EXPECT_GT(failures, 10);
}

// Mutated list files: each gives a list or an error, never a crash or a stray read (the sanitiser
// build checks the latter), and what was read is always releasable.
TEST(KeywordList, MutatedCorpus) {
    const std::string seed = sjis(kSample);
    // The fixed seed makes every run produce the same 400 files, so a failure can be repeated by
    // its index.
    std::mt19937 rng(146);
    for (int i = 0; i < 400; ++i) {
        std::string bytes = seed;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = char(rng());
                break;
            case 1:
                bytes.erase(at, 1 + rng() % 8);
                break;
            case 2:
                // Inserts up to 300 copies of one character that matters to the format, such as a
                // digit, a star, a line end or the first byte of a double-byte character. Long
                // runs put pressure on line and word lengths.
                bytes.insert(at, std::string(1 + rng() % 300, char("0U*\n\x81 9"[rng() % 7])));
                break;
            default:
                bytes.resize(at);
                break;
            }
            // Erasing or cutting at position 0 can empty the text, and the next edit would then
            // take a remainder by zero.
            if (bytes.empty()) bytes = "1";
        }
        List list;
        const int32_t r = list.read(writeFile("mutated.txt", bytes));
        // Running out of memory is no accepted outcome here: a mutated count must be refused
        // before it leads to a huge allocation.
        EXPECT_TRUE(r == 0 || r == 0x10000) << i << " " << r;
    }
}

TEST(KeywordList, BuiltInDateWords) {
    KW_MATCH_INFO* words = nullptr;
    int32_t count = 0;
    ASSERT_EQ(SetDateTbl(&words, &count), 0);
    ASSERT_EQ(count, 2);
    // The first word is tied to the era name 平成 and the second takes any year. Each 0 stands for a
    // number, which gives eight and six positions.
    EXPECT_EQ(codesOf(words[0]),
              (std::vector<int>{code("平"), code("成"), 0, code("年"), 0, code("月"), 0, code("日")}));
    EXPECT_EQ(codesOf(words[1]), (std::vector<int>{0, code("年"), 0, code("月"), 0, code("日")}));
    // The contents of each word go first, then the array that holds the words.
    for (int i = 0; i < count; ++i)
        kw_FreeMatchInfo(&words[i]);
    GR_FREE(words);
    // Whichever of the first three allocations fails, both outputs must be reset. The pointer
    // still holds the address freed above, so the null check proves that the function cleared it.
    for (int64_t n = 1; n <= 3; ++n) {
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(SetDateTbl(&words, &count), 0x10001);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(words, nullptr);
    }
}

} // namespace
