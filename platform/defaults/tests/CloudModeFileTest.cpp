#include "qv/defaults/CloudModeFile.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using qv::CloudModeFile;

namespace {

QString lockPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) + "/" + CloudModeFile::domainName() +
           ".plist.lock";
}

void removeFile() {
    QFile::remove(CloudModeFile().filePath());
}

QVariantMap onDisk() {
    return qv::plist::readPlist(CloudModeFile().filePath()).toMap();
}

} // namespace

TEST(CloudModeFile, IsTheDaemonsFileAndIsCreatedInLocalModeNotReady) {
    removeFile();
    CloudModeFile file;
    EXPECT_EQ(file.filePath(),
              QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.QuvindraCloudMode.plist");
    EXPECT_FALSE(file.mode());
    ASSERT_TRUE(file.setReady(true)) << file.lastError().toStdString();
    EXPECT_EQ(onDisk(), (QVariantMap{{"qCloudMode", 0}, {"qCloudReady", 1}}));
}

TEST(CloudModeFile, AWizardsFileGetsItsMissingReadyKeyAndKeepsItsMode) {
    removeFile();
    CloudModeFile file;
    ASSERT_TRUE(file.create(1, false));
    EXPECT_EQ(file.mode(), 1);
    EXPECT_FALSE(file.ready()); // the load's failure path: qCloudReady is written 0
    ASSERT_TRUE(file.create(0));
    EXPECT_EQ(onDisk(), (QVariantMap{{"qCloudMode", 1}, {"qCloudReady", 0}}));
}

TEST(CloudModeFile, OnlyModeOneIsResetToLocalAndOtherEntriesSurvive) {
    removeFile();
    qv::paths::ensureDir(qv::paths::preferencesDir());
    ASSERT_TRUE(qv::plist::writePlist(CloudModeFile().filePath(),
                                      QVariantMap{{"qCloudMode", 2}, {"qCloudReady", 1}, {"Other", "kept"}},
                                      qv::plist::Format::Xml));
    CloudModeFile file;
    ASSERT_TRUE(file.resetToLocalIfCloud(true));
    EXPECT_EQ(file.mode(), 2);
    ASSERT_TRUE(file.setMode(1));
    ASSERT_TRUE(file.resetToLocalIfCloud(true));
    EXPECT_EQ(onDisk(), (QVariantMap{{"qCloudMode", 0}, {"qCloudReady", 0}, {"Other", "kept"}}));
}

TEST(CloudModeFile, TwoProgramsWritingAThousandTimesEachLoseNoWrite) {
    removeFile();
    ASSERT_TRUE(CloudModeFile().create(0));
    constexpr int kWrites = 1000;
    const pid_t child = fork();
    if (child == 0) {
        CloudModeFile file;
        for (int i = 1; i <= kWrites; ++i)
            if (!file.setMode(i)) _exit(1);
        _exit(0);
    }
    // This program writes the other key as long as the child writes, and once more after it: a write
    // made from a stale read would take the child's last mode back.
    CloudModeFile file;
    int written = 0;
    bool ok = true;
    int status = 0;
    pid_t done = 0;
    while (ok && (done = waitpid(child, &status, WNOHANG)) == 0)
        ok = file.setReady(++written % 2 == 1);
    ok = ok && file.setReady(++written % 2 == 1);
    if (done == 0) waitpid(child, &status, 0);
    ASSERT_TRUE(ok) << file.lastError().toStdString();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's write failed";
    EXPECT_GE(written, 2);
    EXPECT_EQ(onDisk(), (QVariantMap{{"qCloudMode", kWrites}, {"qCloudReady", written % 2 == 1 ? 1 : 0}}));
}

TEST(CloudModeFile, AHeldLockFailsTheWriteAfterTwoSecondsAndADeadHolderBlocksNoOne) {
    removeFile();
    ASSERT_TRUE(CloudModeFile().create(0));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
        (void)!::write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    CloudModeFile file;
    EXPECT_FALSE(file.setMode(1));
    EXPECT_EQ(file.lastError().contains("timed out"), true) << file.lastError().toStdString();
    EXPECT_EQ(file.mode(), 0);

    ::kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(file.setMode(1)) << file.lastError().toStdString();
    EXPECT_EQ(file.mode(), 1);
    ::close(ready[0]);
    ::close(ready[1]);
}
