// Sync-client folders under the test's own home, with the clients' programs faked on the PATH.
#include "qv/profiles/main/QVCloudAppDetection.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::profiles;
using S = qv::config::QVSyncClientSetting;

namespace {

class SyncClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPath = qgetenv("PATH");
        bin = QString::fromStdString(qv::testing::testRoot()) + "/sync-bin";
        QDir().mkpath(bin);
        qputenv("PATH", bin.toLocal8Bit());
        // A home of this test's own, below the test program's private folder.
        savedHome = qgetenv("HOME");
        static int n = 0;
        const QString home =
            QString::fromStdString(qv::testing::testRoot()) + QString("/sync-home-%1").arg(++n);
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        qputenv("HOME", savedHome);
    }
    void install(const QString& program) {
        QFile f(bin + u'/' + program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray savedPath, savedHome;
    QString bin;
};

TEST_F(SyncClientTest, SyncFolderCodes) {
    S& s = profileSyncClientSetting();
    QString out = "untouched";
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(0, true, &out), 0u);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, true, &out), qv::config::kSyncClientNotInstalled);

    install("dropbox");
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, false, &out), qv::config::kSyncFolderUnusable);
    EXPECT_FALSE(QFileInfo::exists(QDir::home().filePath("Dropbox")));
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, true, &out), 0u);
    EXPECT_EQ(out, QDir::home().filePath("Dropbox"));
    EXPECT_TRUE(QFileInfo(out).isDir());

    // The second candidate serves when the first cannot be made.
    install("google-drive");
    QFile blocker(QDir::home().filePath("Google Drive"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(3, true, &out), 0u);
    EXPECT_EQ(out, QDir::home().filePath("GoogleDrive"));
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(7, true, &out), qv::config::kSyncClientNotInstalled);
}

TEST_F(SyncClientTest, PathsBlanksAndApplications) {
    const QString home = QDir::homePath();
    QFile file(home + "/note.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(S::isPathExists(home, 0));
    EXPECT_TRUE(S::isPathExists(home, 2));
    EXPECT_FALSE(S::isPathExists(home, 1));
    EXPECT_TRUE(S::isPathExists(home + "/note.txt", 1));
    EXPECT_FALSE(S::isPathExists(home, 3));
    EXPECT_FALSE(S::isPathExists("", 0));
    EXPECT_FALSE(S::isPathExists(QString(" \t\u3000\n\r\u0085\u2028"), 0));
    EXPECT_TRUE(S::isBlank(QString()));
    EXPECT_FALSE(S::isBlank(QString(" a ")));
    EXPECT_TRUE(S::canTrashItemAtPath(home, 1));
    EXPECT_FALSE(S::canTrashItemAtPath("", 1));

    install("viewer");
    EXPECT_TRUE(profileSyncClientSetting().isCloudAppInstalled(0, bin + "/viewer", ""));
    EXPECT_FALSE(
        profileSyncClientSetting().isCloudAppInstalled(0, home + "/note.txt", "jp.co.quelt.Nothing"));
    EXPECT_FALSE(S::isInstalledByInstallationLocation("", ""));
}

} // namespace
