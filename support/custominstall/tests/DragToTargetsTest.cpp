// The drag-to targets: the user's settings first, then the installed application or the
// service's web address; over settings files made in the test's private home.
#include "QVCustomInstallChk/QVCustomInstallChk.h"

#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString executable(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n");
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

void writeDragSettings(const QVariantMap& settings) {
    QDir().mkpath(QFileInfo(dragSettingPath()).path());
    ASSERT_TRUE(qv::plist::writePlist(dragSettingPath(), settings, qv::plist::Format::Xml));
}

TEST(DragToTargets, SettingsThenInstalledApplicationsThenWebAddresses) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("dragto"));
    const QString teams = executable(root + "/bin", "teams");
    const QString inTrash =
        executable(QString::fromStdString(qv::paths::dataHome()) + "/Trash/files", "onenote");
    const QString own = executable(root + "/bin", "own-editor");
    const QString sharePointFile = QString::fromStdString(qv::paths::preferencesDir()) +
                                   "/jp.co.quelt.HandOffSharePointOnlineSetting.plist";
    struct Case {
        const char* name;
        QVariantMap settings; // the drag-to settings file; none when empty
        bool teamsInstalled, sharePointAddress;
        int identifier;
        bool exists;
        int kind;
        QString location; // the caller's value is "before"
        int customFlag;   // the caller's value is -1
    } cases[] = {
        {"Teams not installed", {}, false, false, kDragToTeams, false, kDragToApplication, "before", -1},
        {"Teams installed", {}, true, false, kDragToTeams, true, kDragToApplication, teams, -1},
        {"OneNote only in the trash",
         {},
         false,
         false,
         kDragToOneNote,
         false,
         kDragToApplication,
         "before",
         -1},
        {"Notion", {}, false, false, kDragToNotion, true, kDragToWeb, "https://www.notion.so/", -1},
        {"Slack leaves the location", {}, false, false, kDragToSlack, true, kDragToWeb, "before", -1},
        {"SharePoint's start page",
         {},
         false,
         false,
         kDragToSharePointOnline,
         true,
         kDragToWeb,
         "https://www.office.com/",
         -1},
        {"SharePoint's configured address",
         {},
         false,
         true,
         kDragToSharePointOnline,
         true,
         kDragToWeb,
         "https://intranet.example/sites/scans",
         -1},
        {"a chosen web address",
         {{"OneNote", QVariantMap{{"launchType", 1}, {"url", "https://notes.example/"}}}},
         false,
         false,
         kDragToOneNote,
         true,
         kDragToWeb,
         "https://notes.example/",
         1},
        {"a chosen application",
         {{"Teams", QVariantMap{{"launchType", 0}, {"appPath", own}}}},
         false,
         false,
         kDragToTeams,
         true,
         kDragToApplication,
         own,
         1},
        {"a chosen application that is gone",
         {{"Teams", QVariantMap{{"launchType", 0}, {"appPath", root + "/bin/gone"}}}},
         true,
         false,
         kDragToTeams,
         true,
         kDragToApplication,
         teams,
         -1},
        {"an empty address",
         {{"Notion", QVariantMap{{"launchType", 1}, {"url", ""}}}},
         false,
         false,
         kDragToNotion,
         true,
         kDragToWeb,
         "https://www.notion.so/",
         -1},
        {"a launch type of the wrong type",
         {{"Teams", QVariantMap{{"launchType", "0"}, {"appPath", own}}}},
         false,
         false,
         kDragToTeams,
         false,
         kDragToApplication,
         "before",
         -1},
    };
    for (const Case& c : cases) {
        QFile::remove(dragSettingPath());
        if (!c.settings.isEmpty()) writeDragSettings(c.settings);
        auto& registry = qv::launch::Registry::shared();
        registry.clear();
        registry.setProgram({"com.microsoft.onenote.mac", inTrash, {}, {}});
        if (c.teamsInstalled) registry.setProgram({"com.microsoft.teams2", teams, {}, {}});
        QFile::remove(sharePointFile);
        if (c.sharePointAddress) {
            QDir().mkpath(QFileInfo(sharePointFile).path());
            ASSERT_TRUE(qv::plist::writePlist(
                sharePointFile,
                QVariantMap{{"Quvindra Settings",
                             QVariantMap{{"launchURL", "https://intranet.example/sites/scans"}}}},
                qv::plist::Format::Xml));
        }
        int kind = -1, customFlag = -1;
        QString location = "before";
        EXPECT_EQ(isAppExist(c.identifier, &kind, &location, &customFlag), c.exists) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(location, c.location) << c.name;
        EXPECT_EQ(customFlag, c.customFlag) << c.name;
    }
    // A settings file that is no property list gives the fallbacks; no outputs are needed.
    QDir().mkpath(QFileInfo(dragSettingPath()).path());
    QFile broken(dragSettingPath());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<plist><dict><key>Teams</key>");
    broken.close();
    EXPECT_TRUE(getDragSetting().isEmpty());
    EXPECT_TRUE(isAppExist(kDragToNotion, nullptr, nullptr, nullptr));
    EXPECT_FALSE(isAppExist(kDragToOneNote, nullptr, nullptr, nullptr));
    EXPECT_EQ(getClientAppPath(kDragToOneNote), QString());
    EXPECT_EQ(getClientAppPath(kDragToNotion), QString());
    qv::launch::Registry::shared().clear();
}

} // namespace
