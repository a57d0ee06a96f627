// Sync-client folders under the test's own home, with the clients' settings files made in the test.
#include "qv/profiles/main/QVCloudAppDetection.h"

#include "qv/launch/Launch.h"
#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"
#include "sendto/qmsettings/NewQQMPlist.h"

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
    // A profile and the quick menu ask the same detection: a client is installed when the launch
    // registry (or a desktop entry) knows it, and its folder comes from its own settings file.
    S& s = profileSyncClientSetting();
    QString out = "untouched";
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(0, true, &out), 0u);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, true, &out), qv::config::kSyncClientNotInstalled);

    qv::launch::Registry::shared().setProgram({"com.getdropbox.dropbox", "/bin/true", {}, {}});
    const QString root = QDir::home().filePath("Dropbox");
    QDir().mkpath(root);
    QDir().mkpath(QDir::home().filePath(".dropbox"));
    QFile hostDb(QDir::home().filePath(".dropbox/host.db"));
    ASSERT_TRUE(hostDb.open(QIODevice::WriteOnly));
    hostDb.write("0123abcd\n" + root.toUtf8().toBase64() + "\n");
    hostDb.close();
    // Without the create flag the missing scan folder is refused; with it, it is made.
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, false, &out), qv::config::kSyncFolderUnusable);
    EXPECT_FALSE(QFileInfo::exists(root + "/Quvindra"));
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, true, &out), 0u);
    EXPECT_EQ(out, root + "/Quvindra");
    EXPECT_TRUE(QFileInfo(out).isDir());
    EXPECT_EQ(getCloudAppPath(1), "/bin/true");

    // A root on a network mount is refused (6005 for the candidate), so there is no folder (6002).
    const std::string mounts = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "21 20 0:40 / " +
                               root.toStdString() + " rw - cifs //nas/share rw\n";
    const auto realMounts = qv::volumes::mountInfoReader();
    qv::volumes::mountInfoReader() = [mounts] { return mounts; };
    out = "untouched";
    EXPECT_EQ(s.checkSyncFolderWithCloudServiceKind(1, true, &out), qv::config::kSyncFolderUnusable);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(getCloudAppPath(1), QString());
    qv::volumes::mountInfoReader() = realMounts;
    qv::launch::Registry::shared().clear();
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
