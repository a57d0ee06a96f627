// The settings file over fixture files made in the test; every written file is read back with
// plistutil.
#include "sendto/qmsettings/NewQQMPlist.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The file as plistutil reads it, converted back to a dictionary.
QVariantMap readBack(const QString& path) {
    QProcess p;
    // The arguments go as a list without a shell, so a path with spaces needs no quoting. The
    // output "-" is standard output, and XML is asked for whatever format the file has.
    p.start("plistutil", {"-i", path, "-o", "-", "-f", "xml"});
    // The wait has to come before the exit code and output are read; it also returns false if the
    // program could not be started. EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return qv::plist::fromPlistData(p.readAllStandardOutput()).toMap();
}

void writeSettings(const QVariantMap& content) {
    // The preferences folder may not exist yet, and writing the file would not create it; mkpath
    // also succeeds when the folder is already there.
    QDir().mkpath(getPrefsPath());
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its next lines
    // still run.
    ASSERT_TRUE(qv::plist::writePlist(getQMSettingFileName(), content, qv::plist::Format::Binary));
}

QVariantMap entry(int type, const QVariant& key, int launchTimes = 0) {
    QVariantMap e{
        {"Application Type", type}, {"Show app", 1}, {"Favorite", 0}, {"Launch Times", launchTimes}};
    // The key is a QVariant because type 2 is identified by a command number and the other types
    // by a bundle string: entry(2, 104, 1) is command 104 with "Launch Times" 1.
    e.insert(type == 2 ? "Application Command" : "Application Bundle", key);
    return e;
}

class SettingsFile : public ::testing::Test {
protected:
    // Both steps are needed: the file outlives a test on disk, and the lists read from it outlive
    // the test in memory.
    void SetUp() override {
        QFile::remove(getQMSettingFileName());
        releaseAppData();
    }
};

TEST_F(SettingsFile, ImportModes) {
    struct Case {
        const char* name;
        bool file;
        QVariantMap content;
        // The import reports 0 when there was no file, 1 when the file has no usable "UI"
        // dictionary and 2 when it has one.
        int mode;
        // Sizes 20 and 80 fall back to 48, while 40 is kept.
        int iconSize;
        // Told by "Recommend Apps", a key that no row's content has, so finding it means the
        // import itself wrote the file.
        bool savedAtOnce;
    } cases[] = {
        {"no file", false, {}, 0, 48, true},
        {"no UI: the earlier layout", true, {{"Add Order", 0}, {"Groups", QVariantList{}}}, 1, 48, true},
        {"icon size 20", true, {{"UI", QVariantMap{{"Icon Size", 20}}}}, 2, 48, false},
        {"icon size 80", true, {{"UI", QVariantMap{{"Icon Size", 80}}}}, 2, 48, false},
        {"icon size 40", true, {{"UI", QVariantMap{{"Icon Size", 40}}}}, 2, 40, false},
        {"UI of the wrong type", true, {{"UI", QVariantList{1}}}, 1, 48, true},
    };
    for (const Case& c : cases) {
        // Called by hand because the framework runs it once per test, not per row; otherwise the
        // "no file" state and the empty lists would hold only for the first row.
        SetUp();
        if (c.file) writeSettings(c.content);
        // No row expects -1, so an import that left the mode untouched would be noticed.
        int mode = -1;
        EXPECT_EQ(importQMSetting(&mode), 0) << c.name;
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(getIconSize(), c.iconSize) << c.name;
        const QVariantMap saved = readBack(getQMSettingFileName());
        EXPECT_EQ(saved.contains("Recommend Apps"), c.savedAtOnce) << c.name;
        if (c.savedAtOnce) {
            // The defaults: view settings, the four flags, and every recommendation list holding
            // only the home application, as seen.
            EXPECT_EQ(saved.value("UI").toMap().value("Window Width").toInt(), 958) << c.name;
            // The earlier layout row starts with "Add Order" 0, so the 1 shows that the default
            // replaces the value in the file.
            EXPECT_EQ(saved.value("Add Order").toInt(), 1) << c.name;
            const QVariantList photo = saved.value("Recommend Apps").toMap().value("Photo").toList();
            ASSERT_EQ(photo.size(), 1) << c.name;
            EXPECT_EQ(photo.at(0).toMap().value("Application Bundle").toString(), "jp.co.quelt.QuvindraDazu");
            EXPECT_EQ(photo.at(0).toMap().value("Launch Times").toInt(), 3);
        }
    }
    // A null pointer for the mode has its own code, -2, apart from the -1 of an unreadable file
    // below.
    int* none = nullptr;
    EXPECT_EQ(importQMSetting(none), -2);
    // A truncated or non-plist file is refused and left as it is.
    QFile f(getQMSettingFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\"?><plist><dict><key>UI</key>");
    // Closing flushes the text to disk, so the import sees it, and lets the same object be opened
    // again for reading.
    f.close();
    int mode = -1;
    EXPECT_EQ(importQMSetting(&mode), -1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("<key>UI</key>"));
}

TEST_F(SettingsFile, ViewSettingsAndOneTimeKeys) {
    writeSettings({{"UI", QVariantMap{{"Favorite Mode", 1}, {"Selected Group", 4}}}});
    int mode = -1;
    ASSERT_EQ(importQMSetting(&mode), 0);
    EXPECT_TRUE(isFavoiteMode());
    EXPECT_EQ(getSelectedGroup(), 0); // only while "Favorite Mode" is 2
    setFavoriteMode(false);
    EXPECT_EQ(getFavoiteMode(), 0);
    // Selecting a group also switches the favourite mode to 2; without that, getSelectedGroup
    // would go on answering 0.
    setSelectedGroup(3);
    EXPECT_EQ(getFavoiteMode(), 2);
    EXPECT_EQ(getSelectedGroup(), 3);
    EXPECT_EQ(saveQMSettingFile(), 0);
    EXPECT_EQ(readBack(getQMSettingFileName()).value("UI").toMap().value("Favorite Mode").toInt(), 2);

    EXPECT_FALSE(isCustomizeClosed());
    // This setter writes the file itself, as the next line finds the key with no save in between.
    EXPECT_EQ(setCustomizeClosed(), 0);
    EXPECT_EQ(readBack(getQMSettingFileName()).value("UI").toMap().value("Customize Closed").toInt(), 1);
    // Asking uses the mark up: the first call answers true and removes the key from the file too,
    // so the second answers false. An extra call placed before this one would change the result.
    EXPECT_TRUE(isCustomizeClosed());
    EXPECT_FALSE(isCustomizeClosed());
    EXPECT_FALSE(readBack(getQMSettingFileName()).value("UI").toMap().contains("Customize Closed"));

    // The second argument chooses which identity is kept. When true, the type is 2, command 150 is
    // stored and the bundle is dropped; when false, as further down, the bundle is stored and the
    // command reads 0.
    EXPECT_EQ(setFocusApp(false, true, 150, "ignored"), 0);
    EXPECT_EQ(getFocusAppType(), 2);
    EXPECT_EQ(getFocusAppCommand(), 150);
    EXPECT_EQ(getFocusAppBundle(), QString());
    EXPECT_FALSE(isRecommendViewSelected());
    EXPECT_EQ(setFocusApp(true, false, 150, "org.example.Viewer"), 0);
    EXPECT_EQ(getFocusAppCommand(), 0);
    EXPECT_EQ(getFocusAppBundle(), "org.example.Viewer");
    // The setter applies the same fallback as the import: 20 becomes 48.
    setIconSize(20);
    EXPECT_EQ(readBack(getQMSettingFileName()).value("UI").toMap().value("Icon Size").toInt(), 48);

    // Without a view dictionary the getters answer their defaults and setters do nothing.
    releaseAppData();
    EXPECT_EQ(getWindowWidth(), 958);
    EXPECT_EQ(getWindowHeight(), 736);
    EXPECT_EQ(getToolbarWidth(), 188);
    EXPECT_TRUE(isShowBalloon());
    EXPECT_EQ(delFocusApp(true), -5);
}

TEST_F(SettingsFile, SaveDropsRecordsAndKeepsOthersKeys) {
    const QVariantMap lastConnect{{"Application Bundle", "org.example.Editor"},
                                  {"Application Command", 0},
                                  {"Application GroupIndex", 2}};
    writeSettings(
        {{"UI", QVariantMap{{"Icon Size", 40}}},
         {"LastConnect App Info", lastConnect},
         {"Daemon Own Key", 7},
         {"Groups", QVariantList{QVariantMap{{"Show group", true},
                                             {"Show all Apps", false},
                                             {"AppList", QVariantList{entry(1, "org.example.Editor")}}}}}});
    int mode = -1;
    ASSERT_EQ(importQMSetting(&mode), 0);
    ASSERT_EQ(g_arrGroupList.size(), 1);
    // The record held in memory is never written.
    QVariantMap group = g_arrGroupList.at(0).toMap();
    // Each value taken out of a QVariant is a copy, so the changed entry has to be put back into
    // its list, the list into the group and the group into the global.
    QVariantList apps = group.value("AppList").toList();
    QVariantMap first = apps.at(0).toMap();
    first.insert("APP_INFO", QVariantMap{{"in memory", 1}});
    apps[0] = first;
    group.insert("AppList", apps);
    g_arrGroupList[0] = group;
    g_arrFavoriteList = {first};
    // Another program writes the file meanwhile; its change survives the save.
    QVariantMap now = qv::plist::readPlist(getQMSettingFileName()).toMap();
    now.insert("Delete ScanFiles", 1);
    now.insert("Written Later", "yes");
    writeSettings(now);
    ASSERT_EQ(saveQMSettingFile(), 0);
    const QVariantMap saved = readBack(getQMSettingFileName());
    EXPECT_EQ(saved.value("LastConnect App Info").toMap(), lastConnect);
    EXPECT_EQ(saved.value("Daemon Own Key").toInt(), 7);
    EXPECT_EQ(saved.value("Written Later").toString(), "yes");
    const QVariantMap savedGroup = saved.value("Groups").toList().value(0).toMap();
    EXPECT_FALSE(savedGroup.value("Show all Apps").toBool());
    EXPECT_FALSE(savedGroup.value("AppList").toList().value(0).toMap().contains("APP_INFO"));
    // "FavoriteMode" at the top level is the list of favourites; "Favorite Mode" with a space,
    // inside "UI", is a number.
    EXPECT_FALSE(saved.value("FavoriteMode").toList().value(0).toMap().contains("APP_INFO"));
    EXPECT_EQ(saved.value("UI").toMap().value("Icon Size").toInt(), 40);
}

TEST_F(SettingsFile, LaunchMarksOnTheFile) {
    // Nothing is imported in this test, as the launch functions work on the file directly. The
    // entries start with marks 0, 1 and 2 so that the result can be told from a counter.
    writeSettings({{"UI", QVariantMap{}},
                   {"Groups", QVariantList{QVariantMap{
                                  {"AppList", QVariantList{entry(1, "org.example.Editor"), entry(2, 104, 1),
                                                           entry(1, "org.example.Editor")}}}}},
                   {"FavoriteMode", QVariantList{entry(1, "ORG.example.editor", 2)}},
                   {"Recommend Apps", QVariantMap{{"Document", QVariantList{entry(2, 104)}}}}});
    EXPECT_EQ(setExtAppLaunchedForNew(""), -50);
    EXPECT_EQ(setCustAppLaunchedForNew(-1), -50);
    EXPECT_EQ(setExtAppLaunchedForNew("org.example.Editor"), 0);
    EXPECT_EQ(setCustAppLaunchedForNew(104), 0);
    // A command found in no list is not an error.
    EXPECT_EQ(setCustAppLaunchedForNew(105), 0);
    const QVariantMap saved = readBack(getQMSettingFileName());
    const QVariantList apps = saved.value("Groups").toList().at(0).toMap().value("AppList").toList();
    // The mark is set to 3 and not counted up: here it goes from 0 to 3, in the next line from 1
    // to 3, and among the favourites from 2 to 3.
    EXPECT_EQ(apps.at(0).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(apps.at(1).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(apps.at(2).toMap().value("Launch Times").toInt(), 0); // only the first match
    // The favourite is spelled "ORG.example.editor", so bundles are matched without regard to
    // case.
    EXPECT_EQ(saved.value("FavoriteMode").toList().at(0).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(saved.value("Recommend Apps")
                  .toMap()
                  .value("Document")
                  .toList()
                  .at(0)
                  .toMap()
                  .value("Launch Times")
                  .toInt(),
              3);
    // A file without favourites is not rewritten; no file at all is -4.
    writeSettings({{"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{entry(2, 104)}}}}}});
    EXPECT_EQ(setCustAppLaunchedForNew(104), -8);
    EXPECT_EQ(readBack(getQMSettingFileName())
                  .value("Groups")
                  .toList()
                  .at(0)
                  .toMap()
                  .value("AppList")
                  .toList()
                  .at(0)
                  .toMap()
                  .value("Launch Times")
                  .toInt(),
              0);
    QFile::remove(getQMSettingFileName());
    EXPECT_EQ(setCustAppLaunchedForNew(104), -4);
}

TEST_F(SettingsFile, RecommendationsAndDragMerge) {
    g_SupportDocType = 0;
    // With document type 0 the call reports success but stores nothing, as the empty list below
    // shows.
    EXPECT_EQ(setRecommendApp(entry(1, "a")), 0);
    EXPECT_TRUE(getRecommendAppList(1).isEmpty());
    g_SupportDocType = 1;
    // Each new entry goes to the front, so adding them from d to a gives a, b, c, d.
    for (const char* id : {"d", "c", "b", "a"})
        setRecommendApp(entry(1, id));
    auto ids = [] {
        QStringList out;
        for (const QVariant& e : getRecommendAppList(1))
            out << e.toMap().value("Application Bundle").toString();
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{"a", "b", "c", "d"}));
    // "C" is taken as the same application as "c": the old entry goes, the new spelling moves to
    // the front and the size stays four.
    setRecommendApp(entry(1, "C"));
    EXPECT_EQ(ids(), (QStringList{"C", "a", "b", "d"}));
    // The list holds four at most, so a fifth entry at the front pushes out the last one, d.
    setRecommendApp(entry(1, "e"));
    EXPECT_EQ(ids(), (QStringList{"e", "C", "a", "b"}));
    // SetUp does not reset this global, so the test has to do it before other tests run.
    g_SupportDocType = -1;

    // A group of five of which two (x, y) are hidden; the shown ones are dragged into a new order.
    QVariantList full{entry(1, "p"), entry(1, "x"), entry(1, "q"), entry(1, "y"), entry(1, "r")};
    // "gone" is not in the full list and is dropped from the shown one, which ends with three
    // entries.
    QVariantList shown{entry(1, "r"), entry(1, "p"), entry(1, "gone"), entry(1, "q")};
    replaceMemoryAppListByShowAppList(full, shown);
    sortMemoryAppListByShowAppList(full, shown);
    QStringList order;
    for (const QVariant& e : full)
        order << e.toMap().value("Application Bundle").toString();
    // The hidden x and y keep positions 1 and 3; positions 0, 2 and 4, held by shown entries, are
    // refilled in the dragged order r, p, q.
    EXPECT_EQ(order, (QStringList{"r", "x", "p", "y", "q"}));
    EXPECT_EQ(shown.size(), 3);

    // The merged list is what a save writes.
    writeSettings({{"UI", QVariantMap{}}});
    int mode = -1;
    ASSERT_EQ(importQMSetting(&mode), 0);
    // Set after the import, which loads its lists from the file. "Groups" is saved from this list,
    // so it is the one that must hold the merged order.
    g_arrGroupListForOrignalValue = {QVariantMap{{"AppList", full}}};
    ASSERT_EQ(saveQMSettingFile(), 0);
    QStringList written;
    for (const QVariant& e :
         readBack(getQMSettingFileName()).value("Groups").toList().at(0).toMap().value("AppList").toList())
        written << e.toMap().value("Application Bundle").toString();
    EXPECT_EQ(written, order);
}

} // namespace
