// Company readings through the shipped library, with a small piece database written here.
#include "JpCom.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string folder() {
    const std::string share = std::string(std::getenv("HOME")) + "/share";
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    std::filesystem::create_directories(share + "/NMlibJpCom");
    return share + "/NMlibJpCom";
}

struct Result {
    int rc;
    std::u16string reading;
};

Result read(const char16_t* name) {
    char16_t* out = nullptr;
    Result r{cname_search_cname2cyomi(name, &out), {}};
    if (out != nullptr) r.reading = out;
    std::free(out);
    return r;
}

TEST(JpCom, MissingDatabase) {
    std::filesystem::remove(folder() + "/yomi_sys.dic");
    testing::internal::CaptureStderr();
    EXPECT_EQ(initLibrary(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("dic file not exist."), std::string::npos);
    EXPECT_EQ(read(u"株式会社").rc, -1);
    freeLibrary();
}

TEST(JpCom, Readings) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder() + "/yomi_sys.dic").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE comNames (moji TEXT, yomi TEXT);"
                           "INSERT INTO comNames VALUES ('株式会社', 'ｶﾌﾞｼｷｶﾞｲｼｬ');"
                           "INSERT INTO comNames VALUES ('株', 'カブ');"
                           "INSERT INTO comNames VALUES ('山', 'ヤマ');"
                           "INSERT INTO comNames VALUES ('山田', 'ヤマダ');"
                           "INSERT INTO comNames VALUES ('日', 'ニチ');"
                           "INSERT INTO comNames VALUES ('日本橋', 'ニホンバシ');"
                           "INSERT INTO comNames VALUES ('電', 'デン');"
                           "INSERT INTO comNames VALUES ('電機', 'デンキ');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(initLibrary(), 0);
    struct Case {
        const char16_t* name;
        int rc;
        const char16_t* reading;
    } cases[] = {
        {u"株式会社山田", 0, u"カブシキガイシャヤマダ"}, // two pieces, half width widened
        {u"日本橋電機", 0, u"ニホンバシデンキ"},         // a listed three over an unlisted two
        {u"ABC電機", 0, u"ABCデンキ"},                   // leading Latin letters one per segment
        {u"山田A", 0, u"ヤマダA"},                       // a letter after a piece joins its reading
        {u"＊山田電機＊", 0, u"ヤマダデンキ"},           // asterisks at the ends are not read
        {u" 山田\u3000電機 ", 0, u"ヤマダ デンキ"},
        {u"中村電機", -2, u""}, // unknown first character
        {u"電機中村", -2, u""}, // a later segment's first character too
        {u"", -50, u""},
    };
    for (const Case& c : cases) {
        const Result r = read(c.name);
        EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(std::u16string(c.name));
        EXPECT_EQ(r.reading, c.reading) << testing::PrintToString(std::u16string(c.name));
    }
    EXPECT_EQ(cname_search_cname2cyomi(nullptr, nullptr), -50);
    freeLibrary();
}

} // namespace
