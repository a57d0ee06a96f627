// Lines of the platform layers: the bound writer gets them with their place; without one they go to
// the standard error in the logging library's form.
#include "qv/LogSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;

void collect(int level, const char* file, const char* function, int line, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    g_lines.push_back(std::to_string(level) + ' ' + file + ' ' + function + ' ' + std::to_string(line) + ' ' +
                      text);
}

TEST(LogSinkTest, BoundWriterThenStandardError) {
    qv::logsink::bind(collect);
    QV_PLATFORM_LOG_WARN("the %s is %d", "count", 3);
    qv::logsink::bind(nullptr);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_TRUE(g_lines[0].starts_with("2 ")) << g_lines[0];
    EXPECT_NE(g_lines[0].find("LogSinkTest.cpp TestBody "), std::string::npos) << g_lines[0];
    EXPECT_TRUE(g_lines[0].ends_with(" the count is 3")) << g_lines[0];

    ::testing::internal::CaptureStderr();
    qv::logsink::write(qv::logsink::kError, "/x/y/Notify.cpp", "post", 12, "not posted: %s", "too large");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ERROR] Notify.cpp[12] post: not posted: too large\n");
    EXPECT_EQ(g_lines.size(), 1u);
}

} // namespace
