// What the daemon keeps in the profile after the registration's end, against an in-memory store
// and a settings file in the private preferences folder.

#include "AfterScanWriteBack.h"

#include "ConfigKeys.h"
#include "Contracts.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::resident;
using namespace qv::resident::scan;

namespace {

const QString kProfile = QStringLiteral("P-1");
const QString kBundle = QStringLiteral("org.example.filer");

// An extension application 201 with its settings file, and the file's contents.
void addExtApp(InMemoryMonitorConfig& config, int id, int type, const QVariantMap& file) {
    // The application record and the profile entry share the id, and the entry names its settings
    // file without a folder. The file written below must carry that same name in the preferences
    // folder.
    config.extensionApps[id] = {{"Application Bundle", kBundle}, {"Application Type", type}};
    config.extensionAppProfileEntries[id] = {{"Application", QVariantMap{{"SettingFile", "filer.plist"}}}};
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    // An ASSERT in a helper returns from the helper alone: a failed write marks the test as
    // failed, but the calling test still runs on.
    ASSERT_TRUE(QDir().mkpath(prefs));
    ASSERT_TRUE(qv::plist::writePlist(prefs + "/filer.plist", file, qv::plist::Format::Xml));
}

QVariantMap storedExtSettings(const InMemoryMonitorConfig& config) {
    return config.profileCommonValue(qv::config::kPcExtensionAppSettings, kProfile).toMap();
}

} // namespace

TEST(AfterScanWriteBack, ExtensionApplicationSettingsGoBackIntoTheProfile) {
    // The settings proper sit one level down, beside a LaunchMode that is not among them. The
    // inner map is expected directly under the bundle, so Mode is looked up there as 2 without the
    // wrapping key.
    const QVariantMap own{{"Quvindra Settings", QVariantMap{{"Mode", 2}}}, {"LaunchMode", 4}};
    InMemoryMonitorConfig config;
    // Another application's entry is stored beforehand, so a write-back that replaced the whole
    // map instead of adding to it would fail.
    config.setProfileCommonValue(QVariantMap{{"other.app", QVariantMap{{"X", 1}}}},
                                 qv::config::kPcExtensionAppSettings, kProfile);
    addExtApp(config, 201, 0, own);
    EXPECT_TRUE(saveExtAppSettingToProfile(config, 201, kProfile));
    const QVariantMap stored = storedExtSettings(config);
    EXPECT_EQ(stored.value(kBundle).toMap().value("Mode").toInt(), 2);
    EXPECT_TRUE(stored.contains("other.app")) << "other applications' settings stay";
    EXPECT_EQ(config.saves, 1);

    // Compared with the successful call above (201, type 0, own), a row changes one thing: the id,
    // the type or the file. A refusal therefore points to that condition.
    struct Case {
        int id, type;
        QVariantMap file;
        const char* why;
    } untouched[] = {
        {411, 0, own, "411 never copies settings back"},
        {201, 1, own, "an application of type 1 keeps no settings file"},
        {201, 0, {{"LaunchMode", 4}}, "a file without its settings"},
        {150, 0, own, "not an extension application"},
    };
    for (const Case& c : untouched) {
        InMemoryMonitorConfig fresh;
        addExtApp(fresh, c.id, c.type, c.file);
        EXPECT_FALSE(saveExtAppSettingToProfile(fresh, c.id, kProfile)) << c.why;
        EXPECT_TRUE(storedExtSettings(fresh).isEmpty()) << c.why;
    }
}

TEST(AfterScanWriteBack, ActionMenuChangesUseTheStoredDocumentKindWhenNoneIsGiven) {
    using namespace qv::config;
    InMemoryMonitorConfig config;
    config.setProfileCommonValue(3, kPcDocType, kProfile);
    const QString kindKey = getProfileKeyString(0);
    // Kind 0 counts as none given. The stored kind 3 supplies the address, so 7 lands at index 0
    // of kind 3, and the 0 must not overwrite the stored 3.
    updateQMProfileSettings(config, {{getProfileCommonKeyString(kPcProfileID), kProfile},
                                     {getProfileCommonKeyString(kPcDocType), 0},
                                     {getProfileCommonKeyString(kPcPaperType), 2},
                                     {kindKey, 7}});
    EXPECT_EQ(config.profileConfigValue(0, 3, kProfile).toInt(), 7);
    EXPECT_FALSE(config.profileConfigValue(4, 3, kProfile).isValid())
        << "the kind itself is not a per-kind value";
    EXPECT_EQ(config.profileCommonValue(kPcPaperType, kProfile).toInt(), 2);
    EXPECT_EQ(config.profileCommonValue(kPcDocType, kProfile).toInt(), 3);
    // Kind 2 is both stored and used as the address, so 5 lands at index 0 of kind 2.
    updateQMProfileSettings(config, {{getProfileCommonKeyString(kPcProfileID), kProfile},
                                     {getProfileCommonKeyString(kPcDocType), 2},
                                     {kindKey, 5}});
    EXPECT_EQ(config.profileCommonValue(kPcDocType, kProfile).toInt(), 2);
    EXPECT_EQ(config.profileConfigValue(0, 2, kProfile).toInt(), 5);
    EXPECT_EQ(config.saves, 2);
    // An empty change names no profile and must not cause a save.
    updateQMProfileSettings(config, {});
    EXPECT_EQ(config.saves, 2);
}

TEST(AfterScanWriteBack, TargetsAndTheirLaunchRecords) {
    // The ids sit on both sides of points where the answer changes: 50 and 51, 305 to 307, 450 and
    // 451.
    const std::pair<int, bool> targets[] = {{50, false},  {51, true},   {299, true},   {304, false},
                                            {305, false}, {306, true},  {307, false},  {450, true},
                                            {451, false}, {9999, true}, {10000, true}, {0, false}};
    for (auto [id, app] : targets)
        EXPECT_EQ(isAPPLaunched(id), app) << id;

    struct Records : LaunchRecords {
        QStringList calls;
        bool setCustAppLaunchedForNew(int n) override {
            calls << QString::number(n);
            return true;
        }
        bool setExtAppLaunchedForNew(const QString& b) override {
            calls << b;
            return true;
        }
    } records;
    InMemoryMonitorConfig config;
    config.extensionApps[201] = {{"Application Bundle", kBundle}};
    config.cloudServiceApps[301] = {{"Application Bundle", "org.example.cloud"}};
    // 120 is marked by its number, 201 and 301 by the bundle in their records. 202 and 302 have no
    // record, and 9999 gets no mark although isAPPLaunched accepts it, so six ids give three
    // calls.
    for (int id : {120, 201, 202, 301, 302, 9999})
        setAppLaunchedTime(config, id, records);
    EXPECT_EQ(records.calls, (QStringList{"120", kBundle, "org.example.cloud"}));
}

// The daemon's launch marks reach the quick menu's settings file.
TEST(AfterScanWriteBack, LaunchMarksReachTheSettingsFile) {
    QDir().mkpath(getPrefsPath());
    // The two entries start from different counts, 0 and 1, and both must read 3 after one mark.
    // That tells a value being set from a step being added.
    const QVariantMap customEntry{{"Application Type", 2}, {"Application Command", 120}, {"Launch Times", 0}};
    const QVariantMap extEntry{{"Application Type", 1}, {"Application Bundle", kBundle}, {"Launch Times", 1}};
    ASSERT_TRUE(qv::plist::writePlist(
        getQMSettingFileName(),
        QVariantMap{{"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{customEntry, extEntry}}}}},
                    {"FavoriteMode", QVariantList{}},
                    {"LastConnect App Info", QVariantMap{{"Application Command", 120}}}},
        qv::plist::Format::Xml));
    InMemoryMonitorConfig config;
    config.extensionApps[201] = {{"Application Bundle", kBundle}};
    QMSettingLaunchRecords records;
    setAppLaunchedTime(config, 120, records);
    setAppLaunchedTime(config, 201, records);
    // The saved file is read back through plistutil, which must be on the path: if it cannot
    // start, waitForFinished returns false and the test stops here.
    QProcess p;
    p.start("plistutil", {"-i", getQMSettingFileName(), "-o", "-", "-f", "xml"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QVariantMap saved = qv::plist::fromPlistData(p.readAllStandardOutput()).toMap();
    const QVariantList apps = saved.value("Groups").toList().value(0).toMap().value("AppList").toList();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(apps.at(1).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(saved.value("LastConnect App Info").toMap().value("Application Command").toInt(), 120);
}
