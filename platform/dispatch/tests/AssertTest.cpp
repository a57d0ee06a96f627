// The checks as debug and sanitizer builds have them, whatever this build's type.
#undef QV_ASSERTS_ENABLED
#define QV_ASSERTS_ENABLED 1
#include "QVDispatch/Assert.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

// In AssertOffTest.cpp, built with the checks compiled out: runs a failing check whose condition
// counts its evaluations and returns the count.
int failingAssertWithChecksOff();

namespace {

int evaluations = 0;
bool counted(bool value) {
    ++evaluations;
    return value;
}

TEST(AssertDeathTest, AFailedCheckAbortsNamingTheConditionAndWhere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int limit = 3;
    EXPECT_DEATH(QV_ASSERT(limit > 5), "AssertTest\\.cpp:[0-9]+: .*: assertion failed: limit > 5\n");
    EXPECT_DEATH(QV_ASSERT(limit == 0, "no pages left"), "assertion failed: limit == 0: no pages left");
    QV_ASSERT(counted(limit == 3));
    EXPECT_EQ(evaluations, 1);
}

TEST(AssertDeathTest, TheGuiThreadCheckPassesOnlyOnTheApplicationThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static int argc = 1;
    static char name[] = "qvtest";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QV_ASSERT_GUI_THREAD();
    EXPECT_DEATH(std::thread([] { QV_ASSERT_GUI_THREAD(); }).join(), "not on the GUI thread");
}

TEST(Assert, CompiledOutChecksDoNotEvaluateTheirCondition) {
    EXPECT_EQ(failingAssertWithChecksOff(), 0);
}

} // namespace
