// Readings of Chinese text from a small database written here. The shared database access lives as
// long as the library, so the missing database comes first.
#include "Pinyin.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The library's resource folder below the test's home.
std::string folder() {
    const std::string share = std::string(std::getenv("HOME")) + "/share";
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    std::filesystem::create_directories(share + "/NMlibCNPinyin");
    return share + "/NMlibCNPinyin";
}

void writeDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql = "CREATE TABLE T_CNPinyin (id TEXT, caption TEXT);"
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_738b', 'wang;wang;wáng');"  // 王
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_5c0f', 'hsiao;xiao;xiǎo');" // 小
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_660e', 'ming;ming;míng');"  // 明
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_4e00', 'yi');"              // 一
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_4e01', '?');"               // 丁
                      "INSERT INTO T_CNPinyin VALUES ('ID_CJK_4e02', 'a;b');";            // 丂
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::wstring reading(const wchar_t* name, const wchar_t* separator, int mode, int expected = 1) {
    wchar_t out[1024] = {L'#', 0};
    EXPECT_EQ(GetCNPinYin(name, out, separator, mode), expected) << mode;
    return out;
}

TEST(Pinyin, MissingDatabaseGivesZeroAndIsLogged) {
    std::filesystem::remove(folder() + "/CNPinyinDB.db");
    testing::internal::CaptureStderr();
    EXPECT_EQ(reading(L"王", L" ", 0, 0), L"#");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Database file does not exist.[" + folder() + "/CNPinyinDB.db]"), std::string::npos)
        << log;
}

TEST(Pinyin, Readings) {
    writeDatabase(folder() + "/CNPinyinDB.db");
    EXPECT_EQ(reading(L"王小明", L" ", 1), L"wang xiao ming");
    EXPECT_EQ(reading(L"王小明", L" ", 0), L"wang hsiao ming");
    EXPECT_EQ(reading(L"王小明", L"", 2), L"wángxiǎomíng");
    // A caption without ";" serves every mode; "?" stays; a missing row adds nothing.
    for (int mode : {0, 1, 2})
        EXPECT_EQ(reading(L"一", L" ", mode), L"yi");
    EXPECT_EQ(reading(L"丁王", L" ", 1), L"? wang");
    EXPECT_EQ(reading(L"丂", L" ", 1), L"b");
    EXPECT_EQ(reading(L"丂", L" ", 2), L"b"); // no second ";": after the first
    EXPECT_EQ(reading(L"王乂明", L"-", 1), L"wang-ming");
    // A Latin run is one piece with its spaces tidied.
    EXPECT_EQ(reading(L"  Tom   Lee 王", L" ", 1), L"Tom Lee wang");
    EXPECT_EQ(reading(L"王 Tom  小", L" ", 1), L"wang Tom xiao");
    EXPECT_EQ(reading(L"王小", L" ", 3, 0), L"#");
    EXPECT_EQ(GetCNPinYin(nullptr, nullptr, L" ", 0), 0);

    wchar_t caption[3];
    EXPECT_EQ(LoadString(0, 0x738B, caption, 3), 0);
    EXPECT_STREQ(caption, L"wa");
    EXPECT_EQ(LoadString(0, 0x9999, caption, 3), -2);
    EXPECT_EQ(LoadString(0, 0x738B, nullptr, 3), -1);
    EXPECT_EQ(searchFromStringTable(3, 0x738B), nullptr);
}

TEST(Pinyin, SpaceTidying) {
    struct Case {
        const wchar_t *in, *separator, *out;
    } cases[] = {
        {L" \u3000a  \u3000b ", L" ", L"a b"}, {L"a \u3000b", L"\u3000", L"a b"}, {L"   ", L" ", L""},
        {L" a  b ", L"-", L" a  b "},          {L" a  b ", L"  ", L" a  b "},
    };
    for (const Case& c : cases) {
        std::wstring text = c.in;
        DeleteRepeatSpaceChar(text, c.separator);
        EXPECT_EQ(text, c.out) << testing::PrintToString(std::wstring(c.in));
    }
}

} // namespace
