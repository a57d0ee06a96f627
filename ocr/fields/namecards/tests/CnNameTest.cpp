// Chinese names through the shipped library, with small dictionaries and a small pinyin database
// written here.
#include "CnOper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds a small set of Chinese dictionaries under $HOME/share and checks the name functions
// against them. The fixture writes two UTF-16LE surname files and one SQLite pinyin table once,
// before the first test of the suite, and points QV_SHARE_DIR at the folder. The expected readings
// below therefore follow from these few rows, so changing a row means changing the tests that read
// it. The tests go from splitting a name, through splitting and composing readings, to cards whose
// UTF-16 areas are filled in place.
void utf16File(const std::string& path, const std::wstring& text) {
    std::ofstream out(path, std::ios::binary);
    out << "\xFF\xFE";
    for (wchar_t c : text)
        out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>((c >> 8) & 0xFF));
}

class CnName : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string share = std::string(std::getenv("HOME")) + "/share";
        setenv("QV_SHARE_DIR", share.c_str(), 1);
        std::filesystem::create_directories(share + "/NMlibCNOper");
        std::filesystem::create_directories(share + "/NMlibCNPinyin");
        utf16File(share + "/NMlibCNOper/CnSei.dic", L"欧阳\r\n司马\r\n");
        // Field 0 is the surname and the later fields are its readings. The row for 单 has only two
        // fields on purpose: it is the short line that the Readings test expects to be ignored.
        utf16File(share + "/NMlibCNOper/CnSeiKana.dic",
                  L"王,Wong,Wang,Wáng\r\n欧阳,Au,Ou,Yang,Yáng\r\n单,短\r\n");
        sqlite3* db = nullptr;
        sqlite3_open((share + "/NMlibCNPinyin/CNPinyinDB.db").c_str(), &db);
        // The id holds the character's code point in lower-case hex, and the caption holds three
        // spellings that the mode selects by position. For 小, mode 0 gives hsiao, mode 1 xiao and
        // mode 2 xiǎo.
        sqlite3_exec(db,
                     "CREATE TABLE T_CNPinyin (id TEXT, caption TEXT);"
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_738b', 'wang;wang;wáng');"  // 王
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_5c0f', 'hsiao;xiao;xiǎo');" // 小
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_660e', 'ming;ming;míng');"  // 明
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_6b27', 'ou;ou;ōu');"        // 欧
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_9633', 'yang;yang;yáng');"  // 阳
                     "INSERT INTO T_CNPinyin VALUES ('ID_CJK_5355', 'dan;shan;shàn');",  // 单
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

struct Split {
    std::wstring family, given;
};

// Uses EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
Split split(const wchar_t* full) {
    NMCN_NAME name{};
    std::wcsncpy(name.full, full, 1023);
    EXPECT_EQ(SpliteName_CN(&name), 1) << testing::PrintToString(std::wstring(full));
    return {name.family, name.given};
}

TEST_F(CnName, Splitting) {
    // Listed surnames take two characters and others take one. Blanks at the ends and between the
    // parts, including the ideographic space, belong to neither part. An empty name still counts
    // as split; only the null pointer below returns 0.
    struct Case {
        const wchar_t *full, *family, *given;
    } cases[] = {
        {L"王", L"王", L""},
        {L"王明", L"王", L"明"},
        {L"欧阳小明", L"欧阳", L"小明"},
        {L"王小明", L"王", L"小明"},
        {L"王\u3000小明", L"王", L"小明"},
        {L" 司马 懿 ", L"司马", L"懿"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        const Split s = split(c.full);
        EXPECT_EQ(s.family, c.family) << testing::PrintToString(std::wstring(c.full));
        EXPECT_EQ(s.given, c.given) << testing::PrintToString(std::wstring(c.full));
    }
    NMCN_NAME one{};
    std::wcscpy(one.full, L"王");
    SpliteName_CN(&one);
    // The composed string is owned by the caller and released with free.
    wchar_t* composed = ComposeNameString(&one);
    EXPECT_STREQ(composed, L"王 "); // an empty given name still follows a space
    std::free(composed);
    EXPECT_EQ(SpliteName_CN(nullptr), 0);
}

TEST_F(CnName, ReadingSplits) {
    // The count says how many leading words form the surname, and blanks inside that part are kept
    // as they stand. A count of 0 leaves the whole reading in the family part, and 3 splits like
    // 1. A two-letter reading gives two empty parts, yet the call still returns 1.
    struct Case {
        const wchar_t* reading;
        int family;
        const wchar_t *familyPart, *givenPart;
    } cases[] = {
        {L"wang xiao ming", 1, L"wang", L"xiao ming"},
        {L"ou yang xiao ming", 2, L"ou yang", L"xiao ming"},
        {L"ou  yang xiao", 2, L"ou  yang", L"xiao"},
        {L"ab", 1, L"", L""},
        {L"a", 1, L"a", L""},
        {L"wangxiao", 1, L"wangxiao", L""},
        {L"wang xiao", 0, L"wang xiao", L""},
        {L"wang xiao", 3, L"wang", L"xiao"},
    };
    for (const Case& c : cases) {
        NMCN_NAME name{};
        std::wcscpy(name.full, c.reading);
        EXPECT_EQ(SpliteNameKana_CN(&name, c.family), 1);
        EXPECT_STREQ(name.family, c.familyPart) << testing::PrintToString(std::wstring(c.reading));
        EXPECT_STREQ(name.given, c.givenPart) << testing::PrintToString(std::wstring(c.reading));
    }
}

std::wstring kana(const wchar_t* name, uint8_t refine, int mode, int expected = 1) {
    // The buffer starts with a visible character, so the empty-name case passes only if the call
    // really writes a terminator.
    wchar_t out[1024] = {L'#', 0};
    EXPECT_EQ(GetKanaCN(name, out, L" ", refine, mode), expected);
    return out;
}

TEST_F(CnName, Readings) {
    EXPECT_EQ(kana(L"王小明", 0, 1), L"wang xiao ming");
    // The surname reading of the dictionary: field 2 in mode 1, the other syllables kept.
    EXPECT_EQ(kana(L"王小明", 1, 1), L"Wang xiao ming");
    EXPECT_EQ(kana(L"王小明", 1, 0), L"Wong hsiao ming");
    // A two-character surname reads fields m + 1 and m + 2.
    EXPECT_EQ(kana(L"欧阳小明", 1, 1), L"Ou Yang xiao ming");
    // Mode 2 takes fields 3 and 4 of the 欧阳 row, Yang and Yáng, while the given name takes the
    // third spelling of its captions.
    EXPECT_EQ(kana(L"欧阳小明", 1, 2), L"Yang Yáng xiǎo míng");
    EXPECT_EQ(kana(L"王", 1, 1), L"Wang ");       // the surname is the whole name
    EXPECT_EQ(kana(L"单小", 1, 1), L"shan xiao"); // a line of fewer than 4 fields changes nothing
    EXPECT_EQ(kana(L"", 1, 1), L"");
    EXPECT_EQ(GetKanaCN(L"王", nullptr, L" ", 0, 1), 0);
    // 200 characters are read as their first 127.
    const std::wstring longName(200, L'明');
    const std::wstring reading = kana(longName.c_str(), 0, 1);
    size_t syllables = 0;
    // Stepping by 4, the length of "ming", starts the next search just behind the last match, so a
    // syllable is counted once.
    for (size_t at = 0; (at = reading.find(L"ming", at)) != std::wstring::npos; at += 4)
        ++syllables;
    EXPECT_EQ(syllables, 127u);
}

TEST_F(CnName, Cards) {
    // The zeroed card supplies the terminators, since the copies below move only the characters.
    NMCN_CARD card{};
    const std::u16string name = u"王小明", company = u"欧阳明";
    std::copy(name.begin(), name.end(), card.name);
    std::copy(company.begin(), company.end(), card.company);
    ASSERT_TRUE(ChineseSpliteName(&card, 9));
    EXPECT_EQ(std::u16string(card.name), u"王 小明");
    EXPECT_EQ(std::u16string(card.nameReading), u"Wang xiao ming");
    ChineseCompanyNameYomi(&card, 3);
    // The surname row gives fields 1 and 2 in mode 0, Au and Ou, and 明 takes its first spelling.
    EXPECT_EQ(std::u16string(card.companyReading), u"Au Ou ming"); // language 3 reads mode 0
    NMCN_CARD empty{};
    EXPECT_FALSE(ChineseSpliteName(&empty, 9));
    EXPECT_FALSE(ChineseSpliteName(nullptr, 9));
}

} // namespace
