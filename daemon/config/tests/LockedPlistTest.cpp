// The scan-status file's writers under its lock: concurrent changes of different keys all land,
// a change that answers false writes nothing, and a whole-file write replaces the dictionary.
#include "QVCommonFunc.h"

#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace qv::config;

TEST(LockedPlist, ConcurrentWritersOfTheScanStatusLoseNoChange) {
    // Counting must start from zero, and a file left by an earlier run would add to both totals.
    // The first update therefore also runs without an existing file.
    QFile::remove(QVCommonFunc::scanStatusPlistPath());
    constexpr int kRounds = 40;
    auto writer = [](const char* key) {
        for (int i = 0; i < kRounds; ++i)
            ASSERT_EQ(QVCommonFunc::updateScanStatusPlist([key](QVariantMap& d) {
                          // Each round adds one to the value it has just read. If both threads
                          // could read the same dictionary, the later write would put back the
                          // other key's old number, and one total would end below 40.
                          d.insert(key, d.value(key).toInt() + 1);
                          return true;
                      }),
                      0u);
    };
    std::thread a(writer, "A"), b(writer, "B");
    // Both threads must have finished before the file is read, or the totals could still be
    // growing.
    a.join();
    b.join();
    const QVariantMap status = QVCommonFunc::readScanStatusPlist();
    EXPECT_EQ(status.value("A").toInt(), kRounds);
    EXPECT_EQ(status.value("B").toInt(), kRounds);
}

TEST(LockedPlist, UnchangedStatusIsNotRewrittenAndAWholeWriteReplacesIt) {
    ASSERT_EQ(QVCommonFunc::writeScanStatusPlist({{"ScanStatus", 1}}), 0u);
    const QString path = QVCommonFunc::scanStatusPlistPath();
    const QDateTime written = QFileInfo(path).lastModified();
    EXPECT_EQ(QVCommonFunc::updateScanStatusPlist([](QVariantMap&) { return false; }), 0u);
    // The unchanged time shows that answering false skips the write and still counts as success.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(QVCommonFunc::readScanStatusPlist(), (QVariantMap{{"ScanStatus", 1}}));
    ASSERT_EQ(QVCommonFunc::writeScanStatusPlist({{"AllLocalProfiles", QVariantList{}}}), 0u);
    EXPECT_FALSE(QVCommonFunc::readScanStatusPlist().contains("ScanStatus"));
}
