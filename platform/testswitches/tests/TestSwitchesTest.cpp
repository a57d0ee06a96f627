// A set switch is read with its value and said once in the log; an unset one is neither.
#include "qv/TestSwitches.h"
#include "qv/LogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> g_lines;
std::atomic<int> g_said{0};

void count(int, const char*, const char*, int, const char*, va_list) {
    ++g_said;
}

void collect(int level, const char*, const char*, int, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    g_lines.emplace_back(level, text);
}

TEST(TestSwitches, SetOnesAreSaidOnceUnsetOnesNot) {
    using namespace qv::testswitches;
    qv::logsink::bind(collect);
    ::unsetenv(kHoldSyncItem.name);
    ::setenv(kFsFault.name, "kill@3", 1);
    ::setenv(kAlertRecord.name, "", 1);

    EXPECT_EQ(testSwitch(kHoldSyncItem), std::nullopt);
    EXPECT_EQ(testSwitchOr(kHoldSyncItem, "none"), "none");
    EXPECT_EQ(testSwitch(kFsFault), "kill@3");
    EXPECT_EQ(testSwitchOr(kFsFault), "kill@3");
    EXPECT_EQ(testSwitch(kAlertRecord), "");
    EXPECT_EQ(testSwitchOr(kAlertRecord, "x"), "x");
    qv::logsink::bind(nullptr);

    const std::vector<std::pair<int, std::string>> expected{
        {qv::logsink::kWarn, "test switch QV_FS_FAULT=kill@3 is set"},
        {qv::logsink::kWarn, "test switch QV_ALERT_RECORD= is set"}};
    EXPECT_EQ(g_lines, expected);
    ::unsetenv(kFsFault.name);
    ::unsetenv(kAlertRecord.name);
}

// The library folder is the one a test gives, and none when it gives an empty one, so that the caller
// takes its own; the switch is said once, at its first read.
TEST(TestSwitches, TheLibraryFolderIsTheGivenOneOrNone) {
    using namespace qv::testswitches;
    g_lines.clear();
    qv::logsink::bind(collect);
    ::unsetenv(kLibraryDir.name);
    EXPECT_EQ(libraryDir(), std::nullopt);
    ::setenv(kLibraryDir.name, "/opt/suite test/lib", 1);
    EXPECT_EQ(libraryDir(), "/opt/suite test/lib");
    EXPECT_EQ(libraryDir(), "/opt/suite test/lib");
    ::setenv(kLibraryDir.name, "", 1);
    EXPECT_EQ(libraryDir(), std::nullopt);
    qv::logsink::bind(nullptr);

    const std::vector<std::pair<int, std::string>> expected{
        {qv::logsink::kWarn, "test switch QV_LIBRARY_DIR=/opt/suite test/lib is set"}};
    EXPECT_EQ(g_lines, expected);
    ::unsetenv(kLibraryDir.name);
}

// Threads of a program that read one switch at once: it is said once.
TEST(TestSwitches, SaidOnceWhateverTheThreads) {
    using namespace qv::testswitches;
    qv::logsink::bind(count);
    ::setenv(kHoldAfterContents.name, "2", 1);
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([] {
            for (int n = 0; n < 100; ++n)
                EXPECT_EQ(testSwitch(kHoldAfterContents), "2");
        });
    for (std::thread& t : readers)
        t.join();
    qv::logsink::bind(nullptr);
    EXPECT_EQ(g_said.load(), 1);
    ::unsetenv(kHoldAfterContents.name);
}

} // namespace
