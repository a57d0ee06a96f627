// Keyword-list extraction: keywords with blanks, the list file, and the XML answer file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KeywordPage.h"
#include "forms/extractword/ExtListET.h"
#include "qv/testing/TestEnv.h"

using formstest::KeywordPage;
using formstest::sjis;

namespace {

// The directory is made on the first call and then shared by the tests here, so their file names
// must differ.
const std::string& dir() {
    static const std::string d = qv::testing::makeTempDir("listet");
    return d;
}

TEST(KeywordListET, BlanksAreDroppedForTheSearchOnly) {
    KeywordPage page;
    page.row(page.line("合計", 100, 100));
    page.row(page.line("請求書", 100, 300));
    // One keyword has a half-width blank, one a full-width blank, and the third does not occur on
    // the page. The strings are kept in variables because the array below stores bare pointers
    // into them.
    const std::string half = sjis("合") + " " + sjis("計"), full = sjis("合　計"), absent = sjis("領収書");
    char* texts[] = {const_cast<char*>(half.c_str()), const_cast<char*>(full.c_str()),
                     const_cast<char*>(absent.c_str())};
    EXT_KEYWORD group{};
    ASSERT_EQ(callExtractWordET(&page.layout, 400, texts, 3, &group), 0);
    ASSERT_EQ(group.itemCount, 3);
    // The answer keeps the keyword as it was given, blank included, although the search matched
    // the text without it.
    EXPECT_EQ(std::string(group.items[0].keyword), half);
    EXPECT_EQ(std::string(group.items[1].keyword), full);
    EXPECT_EQ(group.items[0].extractCount, 1u);
    EXPECT_EQ(group.items[1].extractCount, 1u);
    EXPECT_EQ(group.items[2].extractCount, 0u);
    // A found extract points at the page's own characters, so the page must outlive the group.
    EXPECT_EQ(group.items[0].extracts[0].chars[1], page.chars[1]);
    ext_freeKeywordET(&group, 1);
    EXPECT_EQ(group.items, nullptr);

    // No keywords and a null list are a valid request: the call succeeds with an empty group,
    // which can be released like a filled one.
    EXT_KEYWORD none{};
    EXPECT_EQ(callExtractWordET(&page.layout, 400, nullptr, 0, &none), 0);
    EXPECT_EQ(none.itemCount, 0);
    ext_freeKeywordET(&none, 1);
}

TEST(KeywordListET, ListFile) {
    const std::string path = dir() + "/keywords.txt";
    // A keyword ends at the first blank, so "total" is dropped, and lines that are empty or hold
    // only blanks are passed over: four lines give two keywords.
    std::ofstream(path, std::ios::binary) << sjis("合計 total\n\n  \n請求書\n");
    char** texts = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ext_ReadKeywordListET(path.c_str(), &texts, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(texts[0]), sjis("合計"));
    EXPECT_EQ(std::string(texts[1]), sjis("請求書"));
    ext_freeKeywordListET(texts, count);
    // The lists from the first call are already released here; a missing file gives 0x10000.
    EXPECT_EQ(ext_ReadKeywordListET((dir() + "/absent.txt").c_str(), &texts, &count), 0x10000);
}

TEST(KeywordListET, AnswerFile) {
    EXT_EXTRACT_INFO item{}, data{};
    item.area = {10, 20, 110, 45};
    data.area = {120, 20, 300, 45};
    EXT_ITEM_DEF i{};
    i.extracts = &item;
    i.extractCount = 1;
    EXT_DATA_DEF d{};
    d.extracts = &data;
    d.extractCount = 1;
    // The group points at records on the stack, so it is never passed to ext_freeKeywordET.
    EXT_KEYWORD g{&i, 1, &d, 1, {}};
    const std::string path = dir() + "/answer.xml";
    ASSERT_EQ(ext_PtintKeyWordAreaET(&g, 1, path.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // The comparison covers the exact bytes. Items are written before data, and the two differ in
    // attr, 8 against 9.
    EXPECT_EQ(s.str(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                       "<answerfile xas-version=\"1\">\n"
                       "\t<area left=\"10\" top=\"20\" right=\"110\" bottom=\"45\" attr=\"8\" orient=\"2\" "
                       "chartype=\"65535\" foreColor=\"ffffff\" backColor=\"ffffff\" meta_node_id=\"0\" "
                       "meta_string_no=\"0\" meta_item_data_no=\"0\" char_size=\"0.000000\" />\n"
                       "\t<area left=\"120\" top=\"20\" right=\"300\" bottom=\"45\" attr=\"9\" orient=\"2\" "
                       "chartype=\"65535\" foreColor=\"ffffff\" backColor=\"ffffff\" meta_node_id=\"0\" "
                       "meta_string_no=\"0\" meta_item_data_no=\"0\" char_size=\"0.000000\" />\n"
                       "</answerfile>\n");
    // Well formed for a reader nobody here wrote.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    // The writer does not create directories: a path through a missing one fails with 0x10000.
    EXPECT_EQ(ext_PtintKeyWordAreaET(&g, 1, (dir() + "/missing/answer.xml").c_str()), 0x10000);
}

} // namespace
