// The test harness's child processes: output, status, environment and error channel, and a hand-over
// between threads after a child started (which ThreadSanitizer builds check).
#include "qv/testing/ChildProcess.h"

#include <QProcessEnvironment>

#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using qv::testing::ChildErrors;
using qv::testing::ChildProcess;

namespace {

struct Finished {
    int exitCode;
    QByteArray output;
};

// Runs one command to its end. The checks are EXPECT_*, because ASSERT_* returns void and cannot
// stand in a function with a result; after a failed check the code still goes on and returns what
// the child reports. The list must not be empty, as first() takes the program from it.
Finished run(const QStringList& command, const qv::testing::ChildOptions& options = {}) {
    ChildProcess child;
    EXPECT_TRUE(child.start(command.first(), command.mid(1), options));
    EXPECT_TRUE(child.waitForFinished(10000));
    return {child.exitCode(), child.takeOutput()};
}

TEST(ChildProcess, StatusOutputEnvironmentAndErrorChannel) {
    // The shell writes to both streams, so an output of "out\n" alone shows that the error text
    // was dropped.
    const Finished plain =
        run({"sh", "-c", "echo out; echo err >&2; exit 3"}, {std::nullopt, ChildErrors::Discarded});
    EXPECT_EQ(plain.exitCode, 3);
    EXPECT_EQ(plain.output, "out\n");
    const Finished merged = run({"sh", "-c", "echo err >&2"}, {std::nullopt, ChildErrors::Merged});
    EXPECT_EQ(merged.output, "err\n");
    const Finished env = run({"sh", "-c", "echo \"$QV_CHILD_TEST\""}, {QStringList{"QV_CHILD_TEST=x y"}});
    EXPECT_EQ(env.output, "x y\n");
    ChildProcess missing;
    EXPECT_FALSE(missing.start("/nonexistent/program", {}));
    EXPECT_EQ(missing.pid(), 0);
}

TEST(ChildProcess, AStoppedChildIsKilledAndReaped) {
    ChildProcess child;
    ASSERT_TRUE(child.start("sleep", {"30"}));
    const pid_t pid = child.pid();
    ASSERT_GT(pid, 0);
    // SIGKILL ends even a stopped process, while a signal such as SIGTERM would stay pending until
    // the process is continued.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    EXPECT_FALSE(child.waitForFinished(50));
    child.kill();
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exitCode(), -1); // killed, not exited
}

TEST(ChildProcess, ThreadsStartedAfterAChildHandOverUnderALock) {
    for (int round = 0; round < 5; ++round) {
        ChildProcess child;
        ASSERT_TRUE(child.start("true", {}));
        std::mutex mutex;
        int value = 0;
        // round + 1 is never 0, so a lost write cannot pass for the initial value. The join comes
        // before the second lock, so the write is over when value is read.
        std::thread writer([&] {
            std::lock_guard lock(mutex);
            value = round + 1;
        });
        writer.join();
        std::lock_guard lock(mutex);
        EXPECT_EQ(value, round + 1);
        EXPECT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitCode(), 0);
    }
}

} // namespace
