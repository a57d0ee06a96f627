// The light library carries the flat family on its own.
#include "QVLog/QVLog.h"
#include "qv/LogSink.h"
#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Plain vector without a lock: the tests in this program log from the test's own thread.
std::vector<std::pair<int, std::string>> g_lines;

void capture(int level, const char* text) {
    g_lines.emplace_back(level, text);
}

class LogLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", qv::testing::makeTempDir("data").c_str(), 1);
        // The level is kept after its first read, so without this reset a test would run at the
        // level an earlier one loaded.
        qv::log::resetLogLevelCache();
        qv::log::setLogSink(capture, false);
        g_lines.clear();
    }
    void TearDown() override { qv::log::setLogSink(nullptr, false); }
};

TEST_F(LogLiteTest, DefaultLevelFromTheTemplate) {
    // Of the seven levels tried, 1, 2 and 3 pass: 0 and 6 are no line levels, and 4 and 5 lie
    // above the template's level 3. g_lines[2] is therefore the level 3 line.
    for (int level = 0; level <= 6; ++level)
        printLog(level, "/x/Bridge.cpp", "send", 7, "level %d", level);
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[0], (std::pair<int, std::string>{1, "[ERROR] Bridge.cpp[7] send: level 1"}));
    EXPECT_EQ(g_lines[2], (std::pair<int, std::string>{3, "[NOTICE] Bridge.cpp[7] send: level 3"}));
    // The template was copied here by the first use above, not by SetUp.
    EXPECT_TRUE(std::filesystem::is_regular_file(qv::paths::suiteSupportDir() + "/QVLog.plist"));
    EXPECT_EQ(getLogLevel(), 3);
}

TEST_F(LogLiteTest, SettingsLevelFive) {
    qv::paths::ensureDir(qv::paths::suiteSupportDir());
    ASSERT_TRUE(qv::plist::writeFile(qv::paths::suiteSupportDir() + "/QVLog.plist",
                                     qv::plist::Value(qv::plist::Dict{{"LogLevel", qv::plist::Value(5)}}),
                                     qv::plist::Format::Binary));
    // The percent sign arrives as an argument, so it must come out unchanged. Only the end is
    // compared because the prefix holds this file's line number.
    QVLOG_DEBUG("%s", "100%");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_TRUE(g_lines[0].second.ends_with("] TestBody: 100%")) << g_lines[0].second;
}

// The platform layers' lines take this library's levels and destinations once it is loaded.
TEST_F(LogLiteTest, PlatformLinesComeThroughTheFlatFamily) {
    qv::logsink::write(qv::logsink::kError, "/x/AppEvents.cpp", "send", 9, "event %s not sent", "qvec/qvek");
    // Debug is 5 and the template's level is 3, so just the error line above reaches the sink.
    qv::logsink::write(qv::logsink::kDebug, "/x/AppEvents.cpp", "send", 10, "below the level in force");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0],
              (std::pair<int, std::string>{1, "[ERROR] AppEvents.cpp[9] send: event qvec/qvek not sent"}));
}

} // namespace
