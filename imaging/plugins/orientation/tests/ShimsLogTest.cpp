#include "Shims.h"
#include "TestSupport.h"
#include "ZarnLog.h"

#include <qv/Paths.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string SettingsFile() {
    char config[256];
    // EXPECT is used because a function that returns a value cannot contain an ASSERT.
    EXPECT_TRUE(zarn::GetConfigPath(config));
    return std::string(config) + "/" + zarn::kIniFileName;
}

void WriteSettings(const qv::plist::Value& common) {
    const std::string path = SettingsFile();
    // The folder part is everything before the last slash; it is created first so that the write
    // does not depend on an earlier run.
    qv::paths::ensureDir(path.substr(0, path.rfind('/')));
    qv::plist::Value root;
    root.set("COMMON", common);
    ASSERT_TRUE(qv::plist::writeFile(path, root, qv::plist::Format::Xml));
}

// The default of 5 stands in only when the file, section or key is missing. A value that is
// present is converted instead: " 12ab" gives 12, 3.9 gives 3, and "abc" gives 0, not 5.
TEST(Shims, ProfileReadsTakeTheDefaultForWhatIsMissing) {
    qv::plist::Value common;
    common.set("Text", qv::plist::Value(std::string(" 12ab")));
    common.set("Number", qv::plist::Value(int64_t(-7)));
    common.set("Real", qv::plist::Value(3.9));
    common.set("Words", qv::plist::Value(std::string("abc")));
    WriteSettings(common);
    const std::string path = SettingsFile();
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Text", 5, path.c_str()), 12);
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Number", 5, path.c_str()), -7);
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Real", 5, path.c_str()), 3);
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Words", 5, path.c_str()), 0);
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Absent", 5, path.c_str()), 5);
    EXPECT_EQ(zarn::GetPrivateProfileInt("OTHER", "Text", 5, path.c_str()), 5);
    EXPECT_EQ(zarn::GetPrivateProfileInt("COMMON", "Text", 5, "/nonexistent/file.plist"), 5);

    // With a null default and no such key the buffer keeps its text, and the result is the length
    // of that text, 4.
    char buffer[8] = "kept";
    EXPECT_EQ(zarn::GetPrivateProfileString("COMMON", "Absent", nullptr, buffer, 8, path.c_str()), 4);
    EXPECT_STREQ(buffer, "kept");
    // Eight bytes hold seven characters and the terminator, so "default text" is cut to "default"
    // and 7 is returned.
    EXPECT_EQ(zarn::GetPrivateProfileString("COMMON", "Absent", "default text", buffer, 8, path.c_str()), 7);
    EXPECT_STREQ(buffer, "default");
    EXPECT_EQ(zarn::GetPrivateProfileString("COMMON", "Words", "x", buffer, 8, path.c_str()), 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST(Shims, PathAndTextHelpers) {
    char dir[64], name[64], ext[16];
    // Only the last dot splits the name, and the extension comes back without it. The drive part
    // is not wanted, so it is passed as null with size 0.
    ASSERT_EQ(zarn::_splitpath_s("/a/b/c.tar.gz", nullptr, 0, dir, 64, name, 64, ext, 16), 0);
    EXPECT_STREQ(dir, "/a/b/");
    EXPECT_STREQ(name, "c.tar");
    EXPECT_STREQ(ext, "gz");
    ASSERT_EQ(zarn::_splitpath_s("c.txt", nullptr, 0, dir, 64, name, 64, ext, 16), 0);
    // A bare file name has no folder, and the answer is then "/" rather than an empty string.
    EXPECT_STREQ(dir, "/");
    std::strcpy(name, "untouched");
    // "/long/folder/" does not fit in 5 bytes; the call fails and must leave the name buffer as it
    // was.
    EXPECT_EQ(zarn::_splitpath_s("/long/folder/x.y", nullptr, 0, dir, 5, name, 64, ext, 16), -1);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(zarn::_splitpath_s(nullptr, nullptr, 0, dir, 64, name, 64, ext, 16), -1);

    struct Quote {
        const char* in;
        int result;
        const char* out;
    };
    // Quotes go only when both ends carry the same mark and something lies between them; otherwise
    // the result is -1 and the text is unchanged.
    for (const Quote& q : {Quote{"''", -1, "''"}, Quote{"'a'", 0, "a"}, Quote{"'a\"", -1, "'a\""},
                           Quote{"\"two words\"", 0, "two words"}}) {
        char text[32];
        std::strcpy(text, q.in);
        EXPECT_EQ(zarn::strDelQuote(text), q.result) << q.in;
        EXPECT_STREQ(text, q.out);
    }
    char padded[] = "  key  ";
    zarn::strTrim(padded);
    EXPECT_STREQ(padded, "key");
    // Text made only of blanks is the edge case where trimming from both ends meets, and it must
    // end up empty.
    char blank[] = "   ";
    zarn::strTrim(blank);
    EXPECT_STREQ(blank, "");

    const std::string home = qv::paths::homeDir();
    // The result is 1 for a folder, 2 for a plain file and 0 for a path that does not exist.
    EXPECT_EQ(zarn::GetFileAttributes(home.c_str()), 1);
    EXPECT_EQ(zarn::GetFileAttributes((home + "/none").c_str()), 0);
    // Succeeds only while the home folder does not yet hold "one". The call makes a single level
    // and fails on an existing folder or a missing parent, whereas MakeSureDirectoryPathExists
    // creates the whole chain.
    EXPECT_TRUE(zarn::CreateDirectory((home + "/one").c_str(), nullptr));
    EXPECT_FALSE(zarn::CreateDirectory((home + "/one").c_str(), nullptr));
    EXPECT_FALSE(zarn::CreateDirectory((home + "/missing/two").c_str(), nullptr));
    EXPECT_TRUE(zarn::MakeSureDirectoryPathExists((home + "/missing/two").c_str()));
    std::ofstream(home + "/file") << "x";
    EXPECT_EQ(zarn::GetFileAttributes((home + "/file").c_str()), 2);
    FILE* file = nullptr;
    EXPECT_EQ(zarn::fopen_s(&file, (home + "/none").c_str(), "rb"), -1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(zarn::fopen_s(nullptr, (home + "/file").c_str(), "rb"), -1);

    char stamp[32];
    zarn::getLocaleTime(stamp);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{8} \d\d:\d\d:\d\d)"))) << stamp;
    char module[256];
    ASSERT_EQ(zarn::getModulePath(nullptr, module), 0);
    EXPECT_TRUE(fs::is_directory(module));
}

class Log : public testing::Test {
protected:
    // Clearing beforehand matters too, because the profile test leaves its settings file behind.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        std::error_code ec;
        fs::remove(SettingsFile(), ec);
        fs::remove_all(LogFolder(), ec);
        // Has to follow the removals: initialising with no settings file is what switches the log
        // off again.
        zarn::ZarnLogInit();
    }
    static std::string LogFolder() { return qv::paths::joinPath(qv::paths::logsDir(), "ZarnLog"); }
};

TEST_F(Log, OffUnlessTheSwitchIsOne) {
    zarn::ZarnLogInit(); // no settings file
    zarn::ZarnLog(zarn::kLogError, "nothing");
    EXPECT_FALSE(fs::exists(LogFolder()));
    qv::plist::Value common;
    common.set("Other", qv::plist::Value(int64_t(1)));
    WriteSettings(common);
    zarn::ZarnLogInit();
    EXPECT_FALSE(fs::exists(LogFolder()));
    // The switch is present but not 1: initialising now creates the folder, yet no line is written
    // to it.
    common.set(zarn::kIniKeyLogMode, qv::plist::Value(std::string("2")));
    WriteSettings(common);
    zarn::ZarnLogInit();
    zarn::ZarnLog(zarn::kLogError, "nothing");
    EXPECT_TRUE(fs::is_directory(LogFolder()));
    EXPECT_TRUE(fs::is_empty(LogFolder()));
}

TEST_F(Log, LinesCarryTimePidAndLevelAndLongMessagesAreCut) {
    qv::plist::Value common;
    common.set(zarn::kIniKeyLogMode, qv::plist::Value(int64_t(1)));
    WriteSettings(common);
    zarn::ZarnLogInit();
    const std::string path = zarn::ZarnLogFilePath();
    EXPECT_EQ(path, LogFolder() + "/ZarnDetectOrientation3.log");
    zarn::ZarnLog(zarn::kLogTrace, "%s start", "Unit::Step");
    zarn::ZarnLog(zarn::kLogError, "%s", std::string(20000, 'x').c_str());
    const std::string text = zarntest::ReadAll(path);
    char pid[16];
    // The process id is padded to at least four hex digits, so 4242 appears as 0x1092.
    std::snprintf(pid, sizeof pid, "0x%04X", unsigned(::getpid()));
    const std::regex first(std::string(R"(^\d{8} \d\d:\d\d:\d\d, )") + pid + ", 0x40, Unit::Step start\n");
    EXPECT_TRUE(std::regex_search(text, first)) << text.substr(0, 80);
    // The level text searched for is 8 characters long, so the message starts at second + 8. Of
    // the 20000 characters 10239 remain, followed by one line end.
    const auto second = text.find(", 0x01, ");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.size() - (second + 8), 10239u + 1u); // the message cut, then the line end
}

TEST_F(Log, AFullLogMovesAsideBeforeTheNextLine) {
    qv::plist::Value common;
    common.set(zarn::kIniKeyLogMode, qv::plist::Value(int64_t(1)));
    WriteSettings(common);
    zarn::ZarnLogInit();
    const std::string path = zarn::ZarnLogFilePath();
    {
        // The inner block closes the stream, so the whole file is on disk before the log looks at
        // its size.
        std::ofstream big(path);
        big << std::string(size_t(zarn::kLogCapBytes), 'o');
    }
    zarn::ZarnLog(zarn::kLogSummary, "fresh");
    // A file exactly at the cap is already full: it moves to the .1 name whole, and the new line
    // starts a fresh file.
    EXPECT_EQ(fs::file_size(path + ".1"), uint64_t(zarn::kLogCapBytes));
    EXPECT_LT(fs::file_size(path), 100u);
}

} // namespace
