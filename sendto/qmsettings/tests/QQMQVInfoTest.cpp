// Entry records from info plists made in the test, and the save-folder step's limits.
#include "sendto/qmsettings/QQMQVInfo.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A send-to application's folder with its info plist; the entry that points at it.
QVariantMap extEntry(const QVariantMap& plist, const QString& name = "Viewer") {
    // Every call gets a temporary folder of its own, so two entries with the same name do not
    // share an info plist. The plist location in the entry is relative to the application folder.
    const QString app = QString::fromStdString(qv::testing::makeTempDir("app")) + u'/' + name + ".app";
    QDir().mkpath(app);
    EXPECT_TRUE(qv::plist::writePlist(app + "/send.plist", plist, qv::plist::Format::Xml));
    return {{"Application Type", 1},
            {"Application Bundle", "org.example." + name},
            {"Application Location", app},
            {"Application Plist Location", "send.plist"}};
}

TEST(EntryRecord, InfoPlistVersionsAndFormats) {
    // Shared by the version 9 and version 12 cases, so only the version decides whether
    // DisableScanButton counts: offered is 1 for version 9 and 0 for version 12.
    const QVariantMap launch{{"ActionPickerClassic", 1}, {"DisableScanButton", 1}, {"Label", "Viewer"}};
    // The three formats are the ones expected for documents, cards and photos; offered is the
    // expected ActionPickerClassic. With version 9 the Format of "Scanning" (2) goes to all three
    // kinds and the card section's 1 is ignored. With version 15 each kind reads its own section,
    // and the photo Format 7 ends as 0. SupportFileFormat 2 is also taken for all three, while 5
    // gives 0.
    struct Case {
        const char* name;
        QVariantMap plist;
        int document, card, photo;
        int offered;
    } cases[] = {
        {"SupportFileFormat 5",
         {{"Launch", QVariantMap{{"SupportFileFormat", 5}, {"ActionPickerClassic", 1}}}},
         0,
         0,
         0,
         1},
        {"SupportFileFormat 2", {{"Launch", QVariantMap{{"SupportFileFormat", 2}}}}, 2, 2, 2, 0},
        {"IFVersion 9: version 1, no DisableScanButton",
         {{"Info", QVariantMap{{"IFVersion", 9}}},
          {"Launch", launch},
          {"Scanning", QVariantMap{{"Format", 2}}},
          {"ScanningCard", QVariantMap{{"Format", 1}}}},
         2,
         2,
         2,
         1},
        {"IFVersion 12 reads DisableScanButton",
         {{"Info", QVariantMap{{"IFVersion", 12}}},
          {"Launch", launch},
          {"Scanning", QVariantMap{{"Format", 1}}}},
         1,
         1,
         1,
         0},
        {"IFVersion 15: formats per kind",
         {{"Info", QVariantMap{{"IFVersion", 15}}},
          {"Launch", QVariantMap{{"ActionPickerClassic", 1}}},
          {"Scanning", QVariantMap{{"Format", 2}}},
          {"ScanningCard", QVariantMap{{"Format", 1}}},
          {"ScanningPhoto", QVariantMap{{"Format", 7}}}},
         2,
         1,
         0,
         1},
        {"wrong types read as defaults",
         {{"Info", "x"}, {"Launch", QVariantMap{{"ActionPickerClassic", "1"}}}, {"Scanning", QVariantList{}}},
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that 0 was written by the call, also for the plist whose values all
        // have the wrong type.
        int error = -1;
        const auto info = QQMQVInfo::initWithExtApp(extEntry(c.plist), &error);
        EXPECT_EQ(error, 0) << c.name;
        EXPECT_EQ(info->FileFormat, c.document) << c.name;
        EXPECT_EQ(info->FileFormatForCard, c.card) << c.name;
        EXPECT_EQ(info->FileFormatForPhoto, c.photo) << c.name;
        EXPECT_EQ(info->ActionPickerClassic, c.offered) << c.name;
    }
}

// The print launcher's shipped info plist asks for PDF files through its earlier scanning settings.
TEST(EntryRecord, ThePrintLauncherScansToPdf) {
    const QVariantMap plist = qv::plist::readPlist(QStringLiteral(QV_PRINT_INFO_PLIST)).toMap();
    // A plist that could not be read would arrive as an empty map and be tested as a set of
    // defaults, so the test stops here instead.
    ASSERT_FALSE(plist.isEmpty());
    int error = -1;
    const auto info = QQMQVInfo::initWithExtApp(extEntry(plist, "PrintSendLauncher"), &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(info->FileFormat, 1);
    EXPECT_EQ(info->FileFormatForPhoto, 1);
}

TEST(EntryRecord, LabelsBundlesAndRefusals) {
    int error = -1;
    // A label of blanks counts as no label, so the application's name stands in for it and for the
    // description. Bundle ends up empty although the plist names one; its BundleSetting is empty
    // and the folder made here holds no such bundle.
    auto info = QQMQVInfo::initWithExtApp(
        extEntry(
            {{"Launch", QVariantMap{{"Label", "   "}, {"Bundle", "Settings.bundle"}, {"BundleSetting", ""}}}},
            "Scan Tidy"),
        &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(info->Label, "Scan Tidy");
    EXPECT_EQ(info->Description, "Scan Tidy");
    EXPECT_TRUE(info->Bundle.isEmpty());
    EXPECT_TRUE(info->BundleSetting.isEmpty());
    // An info plist that cannot be read, or one whose launch application is missing.
    QVariantMap broken = extEntry({});
    // extEntry has written a valid plist at this path; it is truncated and refilled with XML whose
    // tags are not closed, which gives -7.
    QFile f(broken.value("Application Location").toString() + "/send.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<plist><dict>");
    f.close();
    QQMQVInfo::initWithExtApp(broken, &error);
    EXPECT_EQ(error, -7);
    QQMQVInfo::initWithExtApp(extEntry({{"LaunchBundle", 1}, {"LaunchBundleID", "org.example.Absent"}}),
                              &error);
    // The plist itself is readable here, so a launch application that is not found has a code of
    // its own, -9 and not -7.
    EXPECT_EQ(error, -9);
    // The home application accepts Office documents, so it is never covered.
    auto home = QQMQVInfo::initWithExtApp({{"Application Bundle", "jp.co.quelt.QuvindraDazu"}}, &error);
    EXPECT_EQ(error, 0);
    // A fixed target is named by the string table, never by its key.
    EXPECT_EQ(home->Label, "Quvindra Zove");
    auto folder = QQMQVInfo::initWithExtApp({{"Application Bundle", "jp.co.quelt.QM.Save2Document"}}, &error);
    EXPECT_EQ(folder->Label, "Documents Folder");
    // The setter may refuse: the flag stays false on the home application, while the same call on
    // the ordinary record below takes effect.
    home->setbCover(true);
    EXPECT_FALSE(home->bCover);
    EXPECT_EQ(home->IconFile, "save_QVH_mac");
    EXPECT_EQ(home->RegisterToDazu, 1);
    info->setbCover(true);
    EXPECT_TRUE(info->bCover);
    // Custom applications: format 3 or 5 means business cards.
    auto custom = QQMQVInfo::initWithCustApp(
        {{"Application Name", "Cards"}, {"Support Format", 5}, {"Application Command", 101}});
    // 5 is the entry's own format number and is translated, not copied: the record says 2. The
    // command number 101 is taken over as it stands.
    EXPECT_EQ(custom->SupportDocType, 2);
    EXPECT_EQ(custom->CommandID, 101);
    EXPECT_TRUE(custom->isSupportQM());
}

TEST(EntryRecord, AnEarlierManagersApplicationKeepsItsSettingsInTheManagersFolder) {
    // Installed below the earlier manager's support folder, with settings of its own.
    const QString app = getSupportFolder(1) + "/Applications/Old.app";
    // The application has to lie below the manager's support folder, which is why extEntry with
    // its temporary folder is not used here.
    QDir().mkpath(app);
    ASSERT_TRUE(qv::plist::writePlist(app + "/send.plist",
                                      QVariantMap{{"Launch", QVariantMap{{"Label", "Old"}}},
                                                  {"Application", QVariantMap{{"UseAppSetting", 1}}}},
                                      qv::plist::Format::Xml));
    const QVariantMap entry{{"Application Type", 1},
                            {"Application Bundle", "org.example.Old"},
                            {"Application Location", app},
                            {"Application Plist Location", "send.plist"}};
    const QString home = getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist";
    QDir().mkpath(getPrefsPath());
    // An invalid folder value means that the key is left out of the settings file. An empty
    // settingFile means that the record must name no settings file.
    struct Case {
        const char* name;
        QVariant folder;
        QString settingFile;
    } cases[] = {
        {"the manager's folder", "Settings1",
         getSupportFolder(1) + "/AppSettings/Settings1/org.example.Old.AppSettings.plist"},
        {"a name leading out", "../../elsewhere", QString()},
        {"no folder name", QVariant(), QString()},
    };
    // The expected path is built from the support folder, "AppSettings", the folder name and the
    // bundle id with ".AppSettings.plist". A name that leaves the folder through ".." is dropped,
    // yet the record still loads with error 0.
    for (const Case& c : cases) {
        QVariantMap quickMenu;
        if (c.folder.isValid()) quickMenu.insert("AppSettingsFolder", c.folder);
        ASSERT_TRUE(qv::plist::writePlist(home, QVariantMap{{"Zereverer Settings", quickMenu}},
                                          qv::plist::Format::Xml));
        int error = -1;
        const auto info = QQMQVInfo::initWithExtApp(entry, &error);
        ASSERT_EQ(error, 0) << c.name;
        // Holds in all three cases, so the mark does not depend on a usable folder name.
        EXPECT_TRUE(info->b3rdParty) << c.name;
        EXPECT_EQ(info->SettingFile, c.settingFile) << c.name;
    }
    // The home settings are shared through the preferences folder, so the file is removed before
    // another test can read this one's quick-menu group.
    QFile::remove(home);
}

// checkSaveFolder answers with a code: 0 when the files are in place, -15 or -14 when they lie
// elsewhere, by size, and other codes for input it cannot use. moveToSaveFolder then does the
// move.
TEST(EntryRecord, SaveFolderLimit) {
    const QString scans = QString::fromStdString(qv::testing::makeTempDir("scans"));
    const QString save = QString::fromStdString(qv::testing::makeTempDir("save"));
    QQMQVInfo info;
    // The record is filled by hand; the check needs the mode and the folder, not an info plist.
    info.SaveFolderMode = 1;
    info.SaveFolder = save;
    const QString result = scans + "/result.plist";
    // Gives the scan file the wanted size with resize, without writing that much data, lists it in
    // the result plist and returns the answer of the check.
    auto withSize = [&](qint64 size) {
        QFile f(scans + "/scan.pdf");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(f.resize(size));
        f.close();
        EXPECT_EQ(overwritePlist(result, {{"FILES", QStringList{scans + "/scan.pdf"}}}), 0);
        return info.checkSaveFolder(result);
    };
    // The limit is 10 * 1024 * 1024 = 10485760 bytes and belongs to the smaller side: exactly that
    // size gives -15, one byte more gives -14.
    EXPECT_EQ(withSize(10485760), -15);
    EXPECT_EQ(withSize(10485761), -14);
    EXPECT_EQ(info.checkSaveFolder(QString()), -2);
    EXPECT_EQ(overwritePlist(result, {{"FILES", QStringList{}}}), 0);
    // A result without files is treated as unusable (-7), unlike an empty path, which is a bad
    // argument (-2).
    EXPECT_EQ(info.checkSaveFolder(result), -7);
    // Already in the save folder: nothing to do.
    EXPECT_EQ(overwritePlist(result, {{"FILES", QStringList{save + "/a.pdf"}}}), 0);
    // a.pdf is never created, so the 0 comes from the listed path alone and not from looking at
    // the file.
    EXPECT_EQ(info.checkSaveFolder(result), 0);
    info.SaveFolder = save + "/a:b";
    // A colon in the folder name is refused with a code of its own.
    EXPECT_EQ(info.checkSaveFolder(result), -19);
    // Moving rewrites the result's file list.
    info.SaveFolder = save;
    // Called for its side effects: the result plist last named a.pdf in the save folder, so the
    // scan file and the list must be set up again before the move. The returned code is not
    // needed.
    withSize(10);
    ASSERT_EQ(info.moveToSaveFolder(result), 0);
    QVariantMap back;
    ASSERT_EQ(loadPlist(result, &back), 0);
    // Later readers of the result find the files through this list, so after the move it has to
    // name the new path instead of the one in the scans folder.
    EXPECT_EQ(back.value("FILES").toStringList(), QStringList{save + "/scan.pdf"});
    EXPECT_TRUE(QFile::exists(save + "/scan.pdf"));
}

// "Show all Apps" holds a text, not a bool, so the default true is used, while the real false of
// "Show group" is kept. The count takes in empty entries as well.
TEST(EntryRecord, GroupRecord) {
    const QQMGroupInfo g =
        QQMGroupInfo::initWithGroupInfo({{"groupIndex", 3},
                                         {"groupName", "Office"},
                                         {"Show group", false},
                                         {"Show all Apps", "no"},
                                         {"AppList", QVariantList{QVariantMap{}, QVariantMap{}}}});
    EXPECT_EQ(g.GroupIndex, 3);
    EXPECT_EQ(g.GroupName, "Office");
    EXPECT_FALSE(g.Expand);
    EXPECT_TRUE(g.ShowAllTools);
    EXPECT_EQ(g.ToolsCount, 2);
}

} // namespace
