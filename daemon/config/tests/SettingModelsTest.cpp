#include "QVOthers.h"
#include "QVSyncClientSetting.h"

#include "qv/Paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::config;

namespace {

TEST(Others, LaunchBundlesAreReadUpToTheirCount) {
    const QVariantMap file{{"LaunchBundle", 3},           {"LaunchBundleID", "a.one"},
                           {"LaunchBundleID2", "a.two"},  {"LaunchBundleID3", "a.three"},
                           {"LaunchBundleID4", "a.four"}, {"OCRValidity", 5},
                           {"NeedManagerPlist", 1}};
    QVOthers others;
    others.setData(file);
    others.verifyValid();
    EXPECT_EQ(others.launchBundleID().keys(),
              (QStringList{"LaunchBundleID", "LaunchBundleID2", "LaunchBundleID3"}));
    EXPECT_EQ(others.ocrValidity(), 0);
    EXPECT_EQ(others.needManagerPlist(), 1);
    QVariantMap back;
    others.getData(back);
    EXPECT_EQ(back.value("LaunchBundleID3"), "a.three");
    EXPECT_FALSE(back.contains("LaunchBundleID4"));

    // A count of 0 still reads the first key; a negative count becomes 0; absent values stay absent.
    others.setData({{"LaunchBundle", 0}, {"LaunchBundleID", "a.one"}, {"LaunchBundleID2", "a.two"}});
    EXPECT_EQ(others.launchBundleID().keys(), QStringList{"LaunchBundleID"});
    others.setData({{"LaunchBundle", -2}});
    others.verifyValid();
    EXPECT_EQ(others.launchBundle(), 0);
    EXPECT_FALSE(others.ocrValidity().has_value());
    others.setData({{"LaunchBundleID", "a.one"}});
    EXPECT_TRUE(others.launchBundleID().isEmpty());
    EXPECT_EQ(QVOthers::getLaunchBundleKey(0), "LaunchBundleID");
    EXPECT_EQ(QVOthers::getLaunchBundleKey(12), "LaunchBundleID12");
}

TEST(SyncClient, BlankTextsAndPathKinds) {
    EXPECT_TRUE(QVSyncClientSetting::isBlank(QString()));
    EXPECT_TRUE(QVSyncClientSetting::isBlank(QString::fromUtf16(u"\u3000\u2028\u3000\t\u0085")));
    EXPECT_FALSE(QVSyncClientSetting::isBlank(QString::fromUtf16(u"\u3000x")));

    const QString root = QString::fromStdString(qv::paths::dataHome()) + "/kinds";
    QDir().mkpath(root);
    QFile file(root + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString path;
        int kind;
        bool exists;
    } cases[] = {{root, 0, true},
                 {root, 1, false},
                 {root, 2, true},
                 {root + "/file", 1, true},
                 {root + "/file", 2, false},
                 {root, 3, false},
                 {root + "/gone", 0, false},
                 {" \u3000", 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(QVSyncClientSetting::isPathExists(c.path, c.kind), c.exists)
            << c.path.toStdString() << " " << c.kind;
    EXPECT_TRUE(QVSyncClientSetting::canTrashItemAtPath(root, 1));
    EXPECT_FALSE(QVSyncClientSetting::canTrashItemAtPath(QString(), 1));
}

TEST(SyncClient, TheFirstUsableCandidateIsTheSyncFolder) {
    const QString root = QString::fromStdString(qv::paths::dataHome()) + "/clients";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/Dropbox-home");
    QStringList candidates;
    QVSyncClientSetting setting;
    setting.setDetection({[](int kind) { return kind == 1; }, [&](int) { return candidates; }});

    QString folder = "untouched";
    EXPECT_EQ(setting.checkSyncFolderWithCloudServiceKind(kCloudKindNone, true, &folder), kSyncFolderFound);
    EXPECT_EQ(folder, "untouched");
    EXPECT_EQ(setting.checkSyncFolderWithCloudServiceKind(4, true, &folder), kSyncClientNotInstalled);
    EXPECT_EQ(setting.checkSyncFolderWithCloudServiceKind(1, true, &folder), kSyncFolderUnusable);

    // A candidate whose parent is missing is passed over; the next one is made when asked.
    candidates = {root + "/missing/Dropbox", root + "/Dropbox-home/Dropbox"};
    EXPECT_EQ(setting.checkSyncFolderWithCloudServiceKind(1, false, &folder), kSyncFolderUnusable);
    EXPECT_EQ(setting.checkSyncFolderWithCloudServiceKind(1, true, &folder), kSyncFolderFound);
    EXPECT_EQ(folder, root + "/Dropbox-home/Dropbox");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

} // namespace
