// The export archive: its tree as zip tools list it, its JSON files, the markers, the application
// records and the failures.

#include "ExportImportFixture.h"

#include <QFile>
#include <QJsonDocument>

namespace qv::profiles::exportimport::testing {

namespace {

// The trailing slash lets an entry name be appended as it is. It also makes the constant the
// folder's own entry name, which is how the expected listing below uses it.
const QString kPrefix = QStringLiteral("QuvindraDazuExportProfile/Mac/ProfileInfo/");

// The entry is read by the system's unzip, so the check does not lean on the project's own archive
// reader. The status is only an EXPECT because a function that returns a value cannot use ASSERT.
// Output that is not JSON gives an invalid variant, which a caller's toMap() or toList() turns
// into an empty container.
QVariant entryJSON(const QString& archive, const QString& name) {
    const ToolRun run =
        runTool(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), archive, kPrefix + name});
    EXPECT_EQ(run.status, 0);
    return QJsonDocument::fromJson(run.out).toVariant();
}

// Each test fills the fixture's `common` lists and profiles, exports through methods(), then
// inspects what lies on disk and in the log. The single-profile tests export to the same path
// again and again, so they also rely on an export replacing the archive that is already there.
class ExportTest : public ExportImportTest {
protected:
    QString archive() const { return home() + QStringLiteral("/out.qvmp"); }
    // Exports one profile with the AE flag at 0. The default device type 17 is the one most tests
    // here use; no test here passes another.
    UIError exportOne(const QVProfile& p, qint64 device = 17) {
        return methods().exportProfiles(device, 0, archive(), {p});
    }
};

// Builds ten profiles that between them use a custom, an extension and a predefined application
// and no application at all, then checks the whole archive: names, Info, each profile and the
// absence of planted secrets.
TEST_F(ExportTest, TenProfilesThreeApplicationsTwoSettingsFiles) {
    QVCustomApplication custom;
    custom.ApplicationName = QStringLiteral("Viewer");
    custom.ApplicationLocation = QStringLiteral("/opt/viewer/bin/viewer");
    // The application commands 101, 205 and 3 set here are the IDs the profiles refer to below; a
    // changed number would make the lookup miss and the list counts fail.
    custom.ApplicationCommand = 101;
    common.ApplicationList = {custom};
    QVExtApplication ext;
    ext.ApplicationType = 1;
    ext.ApplicationBundle = QStringLiteral("org.example.sorter");
    ext.ApplicationCommand = 205;
    ext.ApplicationLocation = QStringLiteral("/opt/sorter");
    common.ExtensionAppList = {ext};
    QVPredefineApplication mail;
    mail.ApplicationName = QStringLiteral("Mail");
    mail.ApplicationCommand = 3;
    common.PredefineAppList = {mail};

    QList<QVProfile> profiles;
    for (int i = 0; i < 10; ++i) {
        QVProfile p = profileNamed(QStringLiteral("P%1").arg(i));
        // The cycle gives profiles 0, 4 and 8 the custom application, 1, 5 and 9 the extension, 2
        // and 6 the predefined one, and 3 and 7 none. The settings files below depend on 1, 5 and
        // 9 being the extension profiles.
        p.ApplicationID = QList<qint64>{101, 205, 3, 0}.at(i % 4);
        p.HostName = QStringLiteral("host");
        p.Labels = {QStringLiteral("secret label")};
        // The planted values are unusual strings, so that finding one in the archive at the end
        // can only mean it was carried over from a profile.
        p.SNetworkFolderInfo.User = QStringLiteral("netuser-planted");
        p.SNetworkFolderInfo.Password = QStringLiteral("netpass-planted");
        p.SNetworkFolderInfo.IsRequestAuth = 1;
        p.Configs[0].Password2 = QStringLiteral("pdfpass-planted");
        profiles.append(p);
    }
    // Two of the extension profiles bring a settings file; a third names a folder without one.
    for (int i : {1, 5, 9})
        profiles[i].AppSettingsFolder = QStringLiteral("0000%1").arg(i);
    // Profiles 1 and 5 get the folders 00001 and 00005 on disk; 00009 is never made. The file name
    // is the extension's bundle plus ".AppSettings.plist", so it has to agree with
    // ApplicationBundle above.
    for (int i : {1, 5}) {
        const QString folder = settingsRoot() + QStringLiteral("/0000%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/org.example.sorter.AppSettings.plist"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist/>");
    }
    // An older archive at the path: none of its entries survive.
    {
        QFile old(archive());
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/old/stale")));
        // Opening the temporary for writing creates the empty file, and its destructor closes it
        // before zip runs.
        QFile(home() + QStringLiteral("/old/stale/file")).open(QIODevice::WriteOnly);
        ASSERT_EQ(runTool(QStringLiteral("/usr/bin/zip"),
                          {QStringLiteral("-r"), QStringLiteral("-q"), archive(), QStringLiteral(".")},
                          home() + QStringLiteral("/old"))
                      .status,
                  0);
    }

    ASSERT_EQ(methods().exportProfiles(17, 0, archive(), profiles), UIError());
    // The -t switch makes unzip extract every entry in memory and compare its CRC, so a status of
    // 0 covers the data as well as the directory.
    EXPECT_EQ(
        runTool(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-t"), QStringLiteral("-q"), archive()})
            .status,
        0);
    // With -1 zipinfo prints bare names, one to a line. The last newline would leave an empty
    // string at the end of the split, hence SkipEmptyParts.
    const QStringList listed =
        QString::fromUtf8(runTool(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), archive()}).out)
            .split(u'\n', Qt::SkipEmptyParts);
    // Folders have entries of their own, each ending in a slash. ProfileExtraInfos/ is expected
    // whether or not a profile brings a file.
    QStringList expected{QStringLiteral("QuvindraDazuExportProfile/"),
                         QStringLiteral("QuvindraDazuExportProfile/Mac/"),
                         kPrefix,
                         kPrefix + QStringLiteral("Info"),
                         kPrefix + QStringLiteral("ProfileExtraInfos/"),
                         kPrefix + QStringLiteral("Profiles")};
    // Only profiles 1 and 5 have a folder under ProfileExtraInfos, named by ProfileID and not by
    // the settings folder number. Profile 9 has no file to bring, so no empty folder may appear
    // for it.
    for (int i : {1, 5}) {
        expected << kPrefix + QStringLiteral("ProfileExtraInfos/%1/").arg(profiles[i].ProfileID)
                 << kPrefix + QStringLiteral("ProfileExtraInfos/%1/org.example.sorter.AppSettings.plist")
                                  .arg(profiles[i].ProfileID);
    }
    // Both lists are sorted because the order of the entries is not part of what is checked here;
    // a missing, extra or doubled name still fails.
    QStringList sortedListed = listed;
    sortedListed.sort();
    expected.sort();
    EXPECT_EQ(sortedListed, expected);

    const QVariantMap info = entryJSON(archive(), QStringLiteral("Info")).toMap();
    EXPECT_EQ(info.value("ExportFileVersion").toLongLong(), 10);
    // No profile here uses AI settings, so the version is the built-in 7 and not one from the
    // preferences.
    EXPECT_EQ(info.value("ProfileVersion").toLongLong(), 7);
    EXPECT_EQ(info.value("ExportTime").toString(), QStringLiteral("20260304050607"));
    EXPECT_EQ(info.value("DazuVersion").toString(), QStringLiteral("5.2.0"));
    EXPECT_EQ(info.value("DeviceType").toLongLong(), 17);
    const QVariantMap commonInfo = info.value("Common").toMap();
    // QVariantMap returns its keys sorted, so the literal list must be in that order. The
    // comparison also shows that a list without a record, here the cloud services, leaves no key
    // behind.
    EXPECT_EQ(commonInfo.keys(),
              (QStringList{"Application List", "Extension App List", "Predefine App List"}));
    // Three profiles use application 101, yet one record is expected: the lists hold applications,
    // not uses of them.
    EXPECT_EQ(commonInfo.value("Application List").toList().size(), 1);
    EXPECT_EQ(commonInfo.value("Extension App List").toList().size(), 1);

    const QVariantList written = entryJSON(archive(), QStringLiteral("Profiles")).toList();
    // Fatal, because the loop below indexes both lists by the same number and relies on the order
    // being kept.
    ASSERT_EQ(written.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const QVariantMap p = written[i].toMap();
        EXPECT_EQ(p.value("ProfileID").toString(), profiles[i].ProfileID);
        // HostName and Labels were given values above, so for them the check shows a removal and
        // not just a default that was never written.
        for (const char* key : {"AutoName", "HostName", "SharedFolder", "Labels", "Continue Scan For Finch",
                                "Mixed Paper Size Scan", "QCloudCommon", "QCloudConfig", "Synchronized"})
            EXPECT_FALSE(p.contains(QLatin1String(key))) << key;
        EXPECT_EQ(p.value("Save Folder").toString(), QStringLiteral("~/Documents"));
        // The flag was 1 in each profile. It has to fall to 0 with the credentials, or the
        // exported profile would ask for a login it no longer holds.
        EXPECT_EQ(p.value("SNetworkFolderInfo").toMap().value("IsRequestAuth").toLongLong(), 0);
        // Profile 9 keeps its folder value although no file was found for it. The profiles without
        // a folder give an empty string.
        EXPECT_EQ(p.value("AppSettingsFolder").toString(),
                  i == 1 || i == 5 || i == 9 ? profiles[i].AppSettingsFolder : QString());
        for (const QVariant& c : p.value("Configs").toList())
            EXPECT_FALSE(c.toMap().contains("QCloudConfig"));
    }
    // No secret leaves, in the archive's bytes or in any entry's text.
    QFile bytes(archive());
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // A compressed entry would hide its text from a search of the raw bytes, so the unpacked text
    // of all entries is searched too. The raw bytes cover what lies outside the entries' data,
    // such as names and headers.
    const QByteArray all =
        bytes.readAll() + runTool(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), archive()}).out;
    for (const char* secret : {"netuser-planted", "netpass-planted", "pdfpass-planted", "secret label"})
        EXPECT_FALSE(all.contains(secret)) << secret;
    // A successful export has to clear its working folder as well, not only a failed one.
    EXPECT_TRUE(workEntries().isEmpty());
}

// Each device type has a set of keys that the export overwrites with -1. The table names the sets
// by group: type 17 takes groups 5 to 8, so "Continue Scan For ReturnPath", "AutoScan", "RPP",
// "Paper Tilt Correction" and "LongPageSizeScan" become -1.
TEST_F(ExportTest, MarkersByDeviceType) {
    const QList<QStringList> groups{
        {"Document Unite"},
        {"CS Process Mode", "CS Page Size Code", "CS Sepa Page Size Code"},
        {"Mixed Paper Size Scan With Multifeed"},
        {"ReduceStraightLine"},
        {"Continue Scan For ReturnPath", "AutoScan"},
        {"RPP"},
        {"Paper Tilt Correction"},
        {"LongPageSizeScan"},
        {"Fixed Position Unite", "Document Unite Position"},
    };
    // Type 19 stands twice because there the AE flag matters: with ae at 1 group 8,
    // "LongPageSizeScan", is left out. Type 99 expects the same groups as type 30.
    const struct {
        qint64 type, ae;
        QList<int> groups;
    } cases[] = {
        {16, 0, {1, 4, 5, 6, 7, 8, 9}},
        {17, 0, {5, 6, 7, 8}},
        {18, 0, {1, 5, 6, 7, 8, 9}},
        {19, 0, {5, 6, 7, 8}},
        {19, 1, {5, 6, 7}},
        {23, 0, {1, 2, 4, 5, 6, 7, 8, 9}},
        {30, 0, {1, 3, 4, 5, 6, 7, 8, 9}},
        {31, 0, {3, 4, 5, 6, 7, 8, 9}},
        {32, 0, {3, 4, 5, 6, 7, 8}},
        {40, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {50, 0, {7, 8}},
        {51, 0, {5}},
        {52, 0, {1, 5, 9}},
        {99, 0, {1, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        // RPP is present with a real value to show that a marker replaces what is there, while the
        // other keys start out missing and must be inserted. "Other" belongs to no group and has
        // to survive.
        QVariantMap dict{{QStringLiteral("RPP"), qint64(1)}, {QStringLiteral("Other"), qint64(4)}};
        ProfileExportImport::resetValueForExportProfile(c.type, dict, c.ae);
        QStringList expected{QStringLiteral("Other")};
        // The groups are counted from 1 in the table, so the index is one less.
        for (int g : c.groups)
            expected += groups[g - 1];
        // RPP was in the map from the start, so it stays even where group 6 is not applied. Type
        // 50 with groups 7 and 8 thus ends with Other, RPP, "Paper Tilt Correction" and
        // "LongPageSizeScan".
        if (!c.groups.contains(6)) expected << QStringLiteral("RPP");
        expected.sort();
        QStringList keys = dict.keys();
        keys.sort();
        EXPECT_EQ(keys, expected) << "device type " << c.type << " AE " << c.ae;
        for (int g : c.groups)
            for (const QString& key : groups[g - 1])
                EXPECT_EQ(dict.value(key).toLongLong(), -1) << c.type << " " << qPrintable(key);
    }
}

// Exports one profile per application ID and checks two results: which list of Info receives the
// record, and which ID the profile carries in the archive.
TEST_F(ExportTest, ApplicationResolution) {
    QVCustomApplication custom;
    custom.ApplicationCommand = 150;
    custom.ApplicationLocation = QStringLiteral("/opt/custom");
    QVExtApplication ext;
    ext.ApplicationCommand = 150; // the custom application wins
    ext.ApplicationBundle = QStringLiteral("org.example.twin");
    QVExtApplication ext2 = ext;
    ext2.ApplicationCommand = 210;
    ext2.ApplicationBundle = QStringLiteral("org.example.ext");
    QVExtApplication cloud;
    cloud.ApplicationCommand = 300;
    cloud.ApplicationBundle = QStringLiteral("org.example.cloud");
    QVPredefineApplication pre;
    pre.ApplicationName = QStringLiteral("Pre");
    pre.ApplicationCommand = 4;
    common.ApplicationList = {custom};
    common.ExtensionAppList = {ext, ext2};
    common.CloudServiceAppList = {cloud};
    common.PredefineAppList = {pre};
    // ID 10000 is in none of the lists set above and still gives a predefined record. 304, 305 and
    // 307 keep their ID without any record. 888 matches nothing, so the profile is written with
    // application 0.
    const struct {
        qint64 app;
        const char* list; // the one list written, or none
        qint64 writtenID;
    } cases[] = {
        {0, nullptr, 0},
        {150, "Application List", 150},
        {210, "Extension App List", 210},
        {300, "CloudService App List", 300},
        {4, "Predefine App List", 4},
        {10000, "Predefine App List", 10000},
        {304, nullptr, 304},
        {305, nullptr, 305},
        {307, nullptr, 307},
        {888, nullptr, 0},
    };
    for (const auto& c : cases) {
        QVProfile p = profileNamed(QStringLiteral("A"));
        p.ApplicationID = c.app;
        ASSERT_EQ(exportOne(p), UIError()) << c.app;
        const QVariantMap info = entryJSON(archive(), QStringLiteral("Info")).toMap();
        const QVariantMap lists = info.value("Common").toMap();
        // Comparing all keys shows that only one list was written. For 150, which stands in both
        // the custom and the extension list, it proves that the extension record was left out.
        EXPECT_EQ(lists.keys(), c.list ? QStringList{QLatin1String(c.list)} : QStringList()) << c.app;
        if (c.app == 10000) {
            EXPECT_EQ(lists.value("Predefine App List")
                          .toList()
                          .value(0)
                          .toMap()
                          .value("Application Name")
                          .toString(),
                      QStringLiteral("ActionPickerClassic"));
        }
        EXPECT_EQ(entryJSON(archive(), QStringLiteral("Profiles"))
                      .toList()
                      .value(0)
                      .toMap()
                      .value("Application ID")
                      .toLongLong(),
                  c.writtenID)
            << c.app;
    }
    // Two profiles of one application give one record.
    QVProfile a = profileNamed(QStringLiteral("A")), b = profileNamed(QStringLiteral("B"));
    a.ApplicationID = b.ApplicationID = 210;
    ASSERT_EQ(methods().exportProfiles(17, 0, archive(), {a, b}), UIError());
    EXPECT_EQ(entryJSON(archive(), QStringLiteral("Info"))
                  .toMap()
                  .value("Common")
                  .toMap()
                  .value("Extension App List")
                  .toList()
                  .size(),
              1);
}

// Runs three failures in turn: the container, the working folder and a settings file. The last two
// share code 25, so only the log text tells them apart, which is why it is checked each time.
TEST_F(ExportTest, FailuresReturnTheirCodesAndLeaveNoWorkingFolder) {
    const QVProfile p = profileNamed(QStringLiteral("A"));
    // The archive must be absent at the start, since later checks take its absence as proof that a
    // failed export wrote nothing.
    QFile::remove(archive());
    // The archive's folder does not exist: the container cannot be written.
    EXPECT_EQ(methods().exportProfiles(17, 0, home() + QStringLiteral("/missing/out.qvmp"), {p}).errCode, 26);
    EXPECT_TRUE(
        errorLines()
            .filter(QStringLiteral("faild to zipFile!") + home() + QStringLiteral("/missing/out.qvmp"))
            .size() == 1);
    EXPECT_TRUE(workEntries().isEmpty());
    // The export must not create the missing folder to help itself.
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/missing")));

    // The work folder cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir(workBase()).removeRecursively());
    // With a plain file at the path of the work folder, making a directory there fails whatever
    // the permissions, even when the tests run as root.
    QFile blocker(workBase());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Lines from the failure before would otherwise count towards the exact number expected below.
    clearLogLines();
    EXPECT_EQ(methods().exportProfiles(17, 0, archive(), {p}).errCode, 25);
    EXPECT_EQ(errorLines().filter(QStringLiteral("failed to create export folder!")).size(), 1);
    EXPECT_FALSE(QFile::exists(archive()));
    // The path has to be free again; otherwise the next case would stop at the work folder with
    // the same code 25 and never reach the copy.
    ASSERT_TRUE(QFile::remove(workBase()));

    // A settings file cannot be copied: two profiles of one id bring the same file.
    QVExtApplication ext;
    ext.ApplicationType = 1;
    ext.ApplicationBundle = QStringLiteral("org.example.twice");
    ext.ApplicationCommand = 206;
    common.ExtensionAppList = {ext};
    // The settings go to a folder named by ProfileID. Passing this profile twice therefore sends
    // two copies to one target, and the second finds the name taken.
    QVProfile twice = profileNamed(QStringLiteral("Twice"));
    twice.ApplicationID = 206;
    twice.AppSettingsFolder = QStringLiteral("00042");
    const QString source = settingsRoot() + QStringLiteral("/00042/org.example.twice.AppSettings.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(source).absolutePath()));
    // An empty file is enough, because the export only has to find and copy it.
    QFile(source).open(QIODevice::WriteOnly);
    clearLogLines();
    EXPECT_EQ(methods().exportProfiles(17, 0, archive(), {twice, twice}).errCode, 25);
    EXPECT_EQ(errorLines().filter(QStringLiteral("failed to copy appSettings File!") + source).size(), 1);
    EXPECT_TRUE(workEntries().isEmpty());
    EXPECT_FALSE(QFile::exists(archive()));
}

// The setting counts only when it is text that is an integer from end to end, with an optional
// sign. A trailing space, a fraction, a letter, an empty text, no value, or a number that is not
// stored as text all give 7.
TEST_F(ExportTest, ProfileVersionFromThePreferences) {
    const struct {
        QVariant setting;
        qint64 version;
    } cases[] = {
        {QStringLiteral("12"), 12}, {QStringLiteral("+12"), 12},
        {QStringLiteral("-3"), -3}, {QStringLiteral(""), 7},
        {QStringLiteral("12 "), 7}, {QStringLiteral("1.5"), 7},
        {QStringLiteral("8a"), 7},  {QVariant(), 7},
        {QVariant(qint64(9)), 7},
    };
    for (const auto& c : cases) {
        profileVersion = c.setting;
        EXPECT_EQ(methods().getProfileVersion(), c.version) << qPrintable(c.setting.toString());
    }
    // Only an AI profile writes the configured version.
    profileVersion = QStringLiteral("8");
    // The preference says 8, yet the first export writes 7 because UseAISettings is not set; the
    // same profile with the flag writes 8.
    QVProfile p = profileNamed(QStringLiteral("A"));
    ASSERT_EQ(exportOne(p), UIError());
    EXPECT_EQ(entryJSON(archive(), QStringLiteral("Info")).toMap().value("ProfileVersion").toLongLong(), 7);
    p.UseAISettings = 1;
    ASSERT_EQ(exportOne(p), UIError());
    EXPECT_EQ(entryJSON(archive(), QStringLiteral("Info")).toMap().value("ProfileVersion").toLongLong(), 8);
}

// The home folder becomes "~" only when it is a whole leading part of the path. A folder named
// like home with an "x" appended shares the characters but is a sibling, so it stays as it is.
// Destination 4 keeps the full path even below home.
TEST_F(ExportTest, SaveFolderAbbreviationComparesWholeComponents) {
    QVProfile p = profileNamed(QStringLiteral("A"));
    const struct {
        QString folder;
        qint64 destination;
        QString written;
    } cases[] = {
        {home() + QStringLiteral("/Documents"), 0, QStringLiteral("~/Documents")},
        {home() + QStringLiteral("/Documents"), 4, home() + QStringLiteral("/Documents")},
        {home() + QStringLiteral("x/Documents"), 0, home() + QStringLiteral("x/Documents")},
        {QStringLiteral("/srv/scans"), 1, QStringLiteral("/srv/scans")},
    };
    for (const auto& c : cases) {
        // The one profile is reused, so both fields must be set in each round or the values of the
        // case before would leak in.
        p.SaveFolder = c.folder;
        p.Destination = c.destination;
        ASSERT_EQ(exportOne(p), UIError());
        EXPECT_EQ(entryJSON(archive(), QStringLiteral("Profiles"))
                      .toList()
                      .value(0)
                      .toMap()
                      .value("Save Folder")
                      .toString(),
                  c.written);
    }
}

} // namespace

} // namespace qv::profiles::exportimport::testing
