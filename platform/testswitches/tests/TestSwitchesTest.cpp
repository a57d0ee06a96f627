// A set switch is read with its value and said once in the log; an unset one is neither.
#include "qv/TestSwitches.h"
#include "qv/LogSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> g_lines;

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

} // namespace
