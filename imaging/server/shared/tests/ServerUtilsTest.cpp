// Helpers of the server and the worker.

#include "qvh/ServerUtils.h"
#include "qvh/ImageHelpers.h"
#include "qvh/StateWake.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace qvh;

TEST(ServerUtils, ReceiptLanguageTable) {
    const std::pair<int, int> cases[] = {{1000, 0}, {1001, 1}, {1004, 10}, {1010, 11}, {1016, 6}, {1017, 0}};
    for (const auto& [id, lang] : cases) {
        int32_t out = -1;
        langForReceipt(id, &out);
        EXPECT_EQ(out, lang) << id;
    }
}

TEST(ServerUtils, WorkingFolderIsMadeAnewAndTempSubfoldersNest) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    const QString settings = dir + "/QvhImgScanSettings.plist";
    QDir().mkpath(dir + "/RedoImgProcess/old");
    QFile(dir + "/RedoImgProcess/old/x.jpg").open(QIODevice::WriteOnly);
    const QString work = GetWorkingFolder(settings);
    EXPECT_EQ(work, dir + "/RedoImgProcess");
    EXPECT_TRUE(QDir(work).isEmpty());

    QString temp;
    ASSERT_EQ(GetTempFolder(&temp, "a/b"), 0);
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(temp.endsWith("/a/b"));
}

TEST(ServerUtils, ProcessHandleSeesItsChildEndAndReapsIt) {
    bool exists = false;
    EXPECT_EQ(CheckAppIsExist(::getpid(), &exists), 0);
    EXPECT_TRUE(exists);
    EXPECT_EQ(CheckAppIsExist(::getpid(), nullptr), 1);

    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ProcessHandle handle(child, true);
    ASSERT_TRUE(handle.valid());
    EXPECT_TRUE(handle.isRunning());
    ::kill(child, SIGKILL);
    // The pidfd turns readable when the child has ended: bounded wait, no sleep.
    for (int i = 0; i < 10000 && handle.isRunning(); ++i)
        ::usleep(1000);
    EXPECT_FALSE(handle.isRunning());
    EXPECT_FALSE(handle.isRunning());
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1); // reaped by the handle
}

// A child that asks for a parent-death signal, as every worker does, outlives the job thread that
// started it: the thread ends once the child has asked, and the child is still there to read the byte
// written after that.
TEST(ServerUtils, SpawnedChildOutlivesTheThreadThatAskedForIt) {
    int input[2], ready[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const std::string script = "echo >/dev/fd/" + std::to_string(ready[1]) + "; exec head -c 1 /dev/fd/" +
                               std::to_string(input[0]) + " >/dev/null";
    const char* argv[] = {"/usr/bin/setpriv", "--pdeathsig", "KILL",         "--",
                          "/bin/sh",          "-c",          script.c_str(), nullptr};
    pid_t child = 0;
    int rc = -1;
    std::thread([&] {
        rc = SpawnFromLastingThread(&child, argv[0], const_cast<char* const*>(argv), environ);
        char c;
        if (rc == 0) (void)::read(ready[0], &c, 1);
    }).join();
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(::write(input[1], "\n", 1), 1);
    for (int fd : {input[0], input[1], ready[0], ready[1]})
        ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "exit status");
}

// The watch threads end their rounds' waits at the change they wait for: one made before the wait
// begins is seen without a sleep, one announced during the sleep ends it; only a change that never
// comes waits for the bound (an hour here, so that a missed change fails the test by its time limit).
TEST(StateWake, PredicateWaitEndsAtTheChangeItWaitsFor) {
    StateWake wake;
    std::atomic<bool> done{true};
    EXPECT_TRUE(wake.waitUntil(std::chrono::hours(1), [&] { return done.load(); }));
    done = false;
    std::thread changer([&] {
        done = true;
        wake.announce();
    });
    EXPECT_TRUE(wake.waitUntil(std::chrono::hours(1), [&] { return done.load(); }));
    changer.join();
    done = false;
    EXPECT_FALSE(wake.waitUntil(std::chrono::milliseconds(1), [&] { return done.load(); }));
}

TEST(ImageHelpers, FreeNamesCountUpAndNewFilesAre0600) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir());
    const QString first = getFileName(dir, ".pdf", NameStyle::Server);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(writeNewFile(first, "one"));
    const QString second = getFileName(dir, ".pdf", NameStyle::Server);
    ASSERT_NE(first, second);
    ASSERT_TRUE(writeNewFile(second, "two"));
    EXPECT_FALSE(writeNewFile(first, "again")); // never replaces
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "one");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(second).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir + "/ResultFiles").entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_TRUE(getFileName(dir + "/" + QString(300, 'x'), ".jpg", NameStyle::Worker).isEmpty());
    EXPECT_TRUE(getFileName(QString(), ".jpg", NameStyle::Worker).isEmpty());
    EXPECT_TRUE(getFileName(dir, ".jpg", NameStyle::Worker)
                    .section('/', -1)
                    .startsWith(QString::number(::getpid()) + "_"));
}
