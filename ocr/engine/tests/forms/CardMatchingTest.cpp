// The card database: entries and keyword lines, match points, ranking, and a page matched end to
// end on its recognised characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KeywordPage.h"
#include "forms/meishi/Meishi.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

using formstest::KeywordPage;
using formstest::sjis;

namespace {

// The folder is made once and the same file is rewritten on each call, so a database must be read
// before the next one is written. The temporary stream closes at the end of its statement, so the
// bytes are on disk when the path is returned. Binary mode keeps line ends and Shift-JIS bytes as
// given.
std::string writeDb(const std::string& bytes) {
    static const std::string dir = qv::testing::makeTempDir("meishi");
    const std::string path = dir + "/meishi_db.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Holds what mis_ReadMeishiDB hands out and frees it on leaving the scope. One count serves both
// arrays, as there is a score record for each entry. After a failed read the destructor gets
// whatever the call left in the members.
struct Db {
    EXT_KEYWORD* groups = nullptr;
    int32_t count = 0;
    MIS_SCORE* scores = nullptr;
    int32_t read(const std::string& bytes) {
        return mis_ReadMeishiDB(writeDb(bytes).c_str(), &groups, &count, &scores);
    }
    ~Db() {
        mis_FreeScores(scores, count);
        ext_FreeKeyWord(groups, count);
    }
};

// An entry is a line with its id, then lines of a weight and a word, ended by an empty line or the
// end of the file.
TEST(CardDatabase, EntriesAndKeywordLines) {
    const std::string longWord(300, 'w');
    const struct {
        const char* name;
        std::string file;
        std::vector<int> ids;
        std::vector<int> keywordCounts;
    } cases[] = {
        {"no trailing empty line", "7\n3 yamada\n\n\n9\n1 tokyo", {7, 9}, {1, 1}},
        {"an entry without keywords", "1\n\n2\n5 osaka\n", {1, 2}, {0, 1}},
        {"empty lines first", "\n\n4\n1 a\n1 b\n", {4}, {2}},
        // A line longer than the buffer is read in pieces; the word stays within its line.
        {"a long keyword line", "5\n1 " + longWord + "\n", {5}, {2}},
    };
    for (const auto& c : cases) {
        Db db;
        ASSERT_EQ(db.read(c.file), 0) << c.name;
        ASSERT_EQ(db.count, int32_t(c.ids.size())) << c.name;
        for (size_t e = 0; e < c.ids.size(); ++e) {
            EXPECT_EQ(db.scores[e].id, c.ids[e]) << c.name;
            EXPECT_EQ(db.groups[e].itemCount, c.keywordCounts[e]) << c.name;
        }
    }
    Db blank;
    // The word ends at the next blank, so the second name on the line is not part of the keyword.
    EXPECT_EQ(blank.read("3\n2 " + sjis("山田") + " " + sjis("太郎") + "\n"), 0);
    EXPECT_EQ(std::string(blank.groups[0].items[0].keyword), sjis("山田"));
    EXPECT_EQ(blank.scores[0].weights[0], 2);
    Db empty;
    // A file without entries gives the same code as one that can't be opened.
    EXPECT_EQ(empty.read("\n\n"), 0x10000);
    EXT_KEYWORD* g = nullptr;
    int32_t n = 0;
    MIS_SCORE* s = nullptr;
    EXPECT_EQ(mis_ReadMeishiDB("/nonexistent/meishi_db.txt", &g, &n, &s), 0x10000);
}

TEST(CardDatabase, PointsAndRanking) {
    Db db;
    ASSERT_EQ(db.read("10\n3 a\n1 b\n\n20\n1 c\n\n30\n2 d\n\n40\n"), 0);
    // Stands in for a search hit: a keyword counts as found when it has an extract, and the
    // extract's rate scales its weight.
    EXT_EXTRACT_INFO found{};
    found.rate = 1.0f;
    db.groups[0].items[0].extracts = &found;
    db.groups[0].items[0].extractCount = 1;
    EXT_EXTRACT_INFO half{};
    half.rate = 0.75f;
    db.groups[2].items[0].extracts = &half;
    db.groups[2].items[0].extractCount = 1;
    ASSERT_EQ(mis_SetMatchPoint(db.groups, db.count, db.scores), 0);
    EXPECT_EQ(db.scores[0].point, 750u); // (3 x 1000 x 1.0 + 1 x 0) / 4
    EXPECT_EQ(db.scores[1].point, 0u);
    // 2 x 1000 x 0.75 / 2 is 750, a tie with the first entry.
    EXPECT_EQ(db.scores[2].point, 750u);
    // The weights add up to zero, so the points must be 0 rather than the outcome of a division.
    EXPECT_EQ(db.scores[3].point, 0u); // no weights
    const struct {
        int requested;
        std::vector<int> ids;
    } cases[] = {{2, {10, 30}}, {9, {10, 30, 20, 40}}, {3, {10, 30, 20}}};
    // The count goes in as the number wanted and comes out as the number delivered: 9 becomes 4.
    // Equal points keep file order, so 10 comes before 30 and 20 before 40.
    for (const auto& c : cases) {
        MIS_MATCH_RESULT* match = nullptr;
        int32_t count = c.requested;
        ASSERT_EQ(mis_SetMatchResult(db.groups, db.count, db.scores, &match, &count), 0);
        ASSERT_EQ(count, int32_t(c.ids.size()));
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(match[i].id, c.ids[size_t(i)]) << c.requested << " " << i;
        vumo_ocr_free_match_result(match);
    }
    // The extracts live on this test's stack, so they are detached before Db's destructor passes
    // the groups to ext_FreeKeyWord.
    db.groups[0].items[0].extracts = nullptr;
    db.groups[0].items[0].extractCount = 0;
    db.groups[2].items[0].extracts = nullptr;
    db.groups[2].items[0].extractCount = 0;
    // An address that is compared but not dereferenced. It shows that asking for no matches leaves
    // the output pointer alone.
    MIS_MATCH_RESULT* untouched = reinterpret_cast<MIS_MATCH_RESULT*>(0x1);
    int32_t none = 0;
    ASSERT_EQ(mis_SetMatchResult(db.groups, db.count, db.scores, &untouched, &none), 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(untouched, reinterpret_cast<MIS_MATCH_RESULT*>(0x1));
}

TEST(CardDatabase, RecognisedPageMatched) {
    const std::string dir = qv::testing::makeTempDir("meishipage");
    std::ofstream(dir + "/meishi_db.txt", std::ios::binary)
        << sjis("101\n3 山田\n1 大阪\n\n102\n1 東京\n1 山田\n\n103\n1 名古屋\n");
    // The database is looked up as meishi_db.txt in the folder this variable names.
    setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
    KeywordPage page;
    page.row(page.line("山田太郎", 100, 100));
    page.row(page.line("東京都", 100, 300));
    MIS_MATCH_RESULT* match = nullptr;
    int32_t count = 2;
    ASSERT_EQ(mis_MatchRecognisedDocument(400, VUMOOCR_AREA{0, 0, 4000, 4000}, nullptr, 0, &page.layout,
                                          page.layout.charCount, &match, &count),
              0);
    unsetenv("GLYPHREAD_FORM_DATA_DIR");
    ASSERT_EQ(count, 2);
    // Entry 102 has both its words on the page, so (1 + 1) x 1000 / 2 gives 1000. Entry 101 finds
    // the word of weight 3 but not the one of weight 1, so 3000 / 4 gives 750. The words are found
    // inside longer runs of text.
    EXPECT_EQ(match[0].id, 102);
    EXPECT_EQ(match[0].point, 1000u);
    EXPECT_EQ(match[1].id, 101);
    EXPECT_EQ(match[1].point, 750u);
    vumo_ocr_free_match_result(match);

    unsetenv("GLYPHREAD_FORM_DATA_DIR");
    const std::string emptyDir = qv::testing::makeTempDir("meishinone");
    setenv("GLYPHREAD_FORM_DATA_DIR", emptyDir.c_str(), 1);
    // Set again because the earlier call wrote its own count into it.
    count = 2;
    EXPECT_EQ(mis_MatchRecognisedDocument(400, VUMOOCR_AREA{0, 0, 4000, 4000}, nullptr, 0, &page.layout,
                                          page.layout.charCount, &match, &count),
              0x10000);
    unsetenv("GLYPHREAD_FORM_DATA_DIR");
}

} // namespace

namespace {

TEST(CardDatabase, DocumentMatchingEntry) {
    const std::string dir = qv::testing::makeTempDir("meishientry");
    std::ofstream(dir + "/meishi_db.txt", std::ios::binary)
        << sjis("11\n1 山田\n\n12\n2 東京\n\n13\n1 大阪\n");
    const std::string emptyDir = qv::testing::makeTempDir("meishientrynone");
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.size = 48;
    param.dictionaryType = 0x10001;
    // A record without a picture recognises nothing and is no failure: every entry scores 0 and
    // the ranking keeps file order.
    VUMOOCR_BITMAP bitmap{};
    bitmap.size = 48;
    bitmap.resolution = 400;
    bitmap.area = {0, 0, 999, 999};
    VUMOOCR_BITMAP* handle = &bitmap;
    const struct {
        const char* name;
        const std::string* dir;
        int32_t wanted;
        // Number of matches asked for; 9 is more than the three entries and comes back as 3.
        int32_t result;
        std::vector<int32_t> ids;
    } cases[] = {
        {"two of three", &dir, 2, 0, {11, 12}},
        {"more than there are", &dir, 9, 0, {11, 12, 13}},
        {"none wanted", &dir, 0, 0, {}},
        {"no database", &emptyDir, 2, 0x10000, {}},
    };
    for (const auto& c : cases) {
        setenv("GLYPHREAD_FORM_DATA_DIR", c.dir->c_str(), 1);
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        MIS_MATCH_RESULT* match = nullptr;
        int32_t count = c.wanted;
        EXPECT_EQ(vumo_ocr_document_matching(&handle, &param, &result, &match, &count), c.result) << c.name;
        unsetenv("GLYPHREAD_FORM_DATA_DIR");
        // The layout result is there even when the database is missing, so the caller has to free
        // it whatever code was returned.
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_NE(result->root, nullptr) << c.name;
        // After a failure neither the count nor the match list is examined.
        if (c.result == 0) {
            ASSERT_EQ(count, int32_t(c.ids.size())) << c.name;
            for (size_t i = 0; i < c.ids.size(); ++i) {
                EXPECT_EQ(match[i].id, c.ids[i]) << c.name;
                EXPECT_EQ(match[i].point, 0u) << c.name;
            }
        }
        vumo_ocr_free_match_result(match);
        ext_FreeResult(result);
    }
    // Without a page record recognition fails, and the result is still made usable.
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    MIS_MATCH_RESULT* match = nullptr;
    int32_t count = 2;
    VUMOOCR_BITMAP* none = nullptr;
    EXPECT_EQ(vumo_ocr_document_matching(&none, &param, &result, &match, &count), 0x20002);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->root, nullptr);
    // Recognition failed before any matching, so there is no match list, while the layout still
    // has to be freed.
    EXPECT_EQ(match, nullptr);
    ext_FreeResult(result);
}

} // namespace
