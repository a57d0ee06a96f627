// Adding the profiles of an archive (steps A to F) or of another scanner to the selected scanner.

#include "ExportImportFixture.h"

#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QJsonDocument>

namespace qv::profiles::exportimport::testing {

namespace {

// A byte array here, since the raw archive writer takes entry names as bytes.
const QByteArray kPrefix = "QuvindraDazuExportProfile/Mac/ProfileInfo/";

// Returns the first match as a dictionary, or an empty map without a failure, so that a test can
// ask whether a name exists at all.
QVariantMap byName(const QList<QVProfile>& profiles, const QString& name) {
    for (const QVProfile& p : profiles)
        if (p.SettingName == name) return p.toDict();
    return {};
}
// Unlike byName, a missing name is a test failure here. The default profile returned after it lets
// the remaining checks run.
QVProfile profileByName(const QList<QVProfile>& profiles, const QString& name) {
    for (const QVProfile& p : profiles)
        if (p.SettingName == name) return p;
    ADD_FAILURE() << "no profile " << qPrintable(name);
    return {};
}
// Flattens each notice to "name:type", with "=value" when it has a NewValue, for instance "Lost
// folder:1". Sorting makes the comparison independent of the order in which the import reports.
QStringList noticeTexts(const QList<QVariantMap>& notices) {
    QStringList out;
    for (const QVariantMap& n : notices)
        out << QStringLiteral("%1:%2%3").arg(
            n.value("SettingName").toString(), n.value("ModifyType").toString(),
            n.contains("NewValue") ? u'=' + n.value("NewValue").toString() : QString());
    out.sort();
    return out;
}

// ASSERT needs a void function and leaves only this helper, not the calling test. A caller that
// cannot go on without the file has to check for itself.
void touch(const QString& path, const QByteArray& data = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The tests write an archive by hand, read it with a ProfileArchiveReader and let that same reader
// import it. The fixture's members (`common`, `knownPrograms`, `actionPicker`, `syncFolder`,
// `merge`) stand for the state of the receiving computer and are set before the import.
class ImportTest : public ExportImportTest {
protected:
    // The base has to run first, as the paths below lie under its home(). The program files and
    // ~/Documents are created for real because the import decides by whether a path exists. The
    // sorter is listed locally under command 205.
    void SetUp() override {
        ExportImportTest::SetUp();
        sorter = home() + QStringLiteral("/apps/sorter");
        viewer = home() + QStringLiteral("/apps/viewer");
        touch(sorter);
        touch(viewer);
        QDir().mkpath(home() + QStringLiteral("/Documents"));
        QDir().mkpath(home() + QStringLiteral("/Root"));
        QVExtApplication local;
        local.ApplicationType = 1;
        local.ApplicationBundle = QStringLiteral("org.example.sorter");
        local.ApplicationCommand = 205;
        local.ApplicationLocation = sorter;
        common.ExtensionAppList = {local};
    }
    QString path() const { return home() + QStringLiteral("/in.qvmp"); }

    // An archive of `profiles` with the source's application lists and one settings file for `withFile`.
    void writeArchive(const QList<QVProfile>& profiles, const QString& withFile = {}) {
        // The archive calls the sorter 210 where this computer calls it 205, so a profile is only
        // right after the import if its ID was translated.
        QVExtApplication ext;
        ext.ApplicationType = 1;
        ext.ApplicationBundle = QStringLiteral("org.example.sorter");
        ext.ApplicationCommand = 210;
        ext.ApplicationLocation = sorter;
        // Same bundle as the sorter, but at a location that does not exist; a profile with 211
        // must lose its application.
        QVExtApplication gone = ext;
        gone.ApplicationCommand = 211;
        gone.ApplicationLocation = QStringLiteral("/nowhere/app");
        // Both custom applications point to files that exist. What separates them is whether the
        // test puts the path in knownPrograms.
        QVCustomApplication known, unknown;
        known.ApplicationCommand = 150;
        known.ApplicationLocation = viewer;
        unknown.ApplicationCommand = 151;
        unknown.ApplicationLocation = home() + QStringLiteral("/apps/sorter"); // exists, but no known program
        QVExtApplication cloud;
        cloud.ApplicationCommand = 300;
        QVPredefineApplication picker;
        picker.ApplicationCommand = 9999;
        // The dictionaries are written directly, without the export's cleaning. Credentials and
        // save folders therefore reach the import as given, which the tests of those steps need.
        QVariantList profileDicts;
        for (const QVProfile& p : profiles)
            profileDicts.append(p.toDict());
        const QVariantMap info{
            {"ExportFileVersion", 10},
            {"DazuVersion", "5.0.0"},
            {"ProfileVersion", 7},
            {"ExportTime", "20260101000000"},
            {"DeviceType", 17},
            {"AEDevice", 0},
            {"Common", QVariantMap{{"Extension App List", QVariantList{ext.toDict(), gone.toDict()}},
                                   {"Application List", QVariantList{known.toDict(), unknown.toDict()}},
                                   {"CloudService App List", QVariantList{cloud.toDict()}},
                                   {"Predefine App List", QVariantList{picker.toDict()}}}}};
        QList<RawEntry> entries{{"QuvindraDazuExportProfile/", {}},
                                {"QuvindraDazuExportProfile/Mac/", {}},
                                {kPrefix, {}},
                                {kPrefix + "Info", QJsonDocument::fromVariant(info).toJson()},
                                {kPrefix + "Profiles", QJsonDocument::fromVariant(profileDicts).toJson()},
                                {kPrefix + "ProfileExtraInfos/", {}}};
        // `withFile` is the ID of a profile, since the archive keeps settings by profile and not
        // by the source's folder number.
        if (!withFile.isEmpty())
            entries.append({kPrefix + "ProfileExtraInfos/" + withFile.toLatin1() +
                                "/org.example.sorter.AppSettings.plist",
                            "<plist>settings</plist>"});
        writeRawArchive(path(), entries);
    }

    QString sorter, viewer;
};

// One archive holds a profile for each branch of the import, named after what should happen to it.
// After a single import the results are looked up by those names.
TEST_F(ImportTest, FromAnArchiveStepsAToF) {
    auto named = [](const char* name, qint64 app) {
        QVProfile p = profileNamed(QLatin1String(name));
        p.ApplicationID = app;
        p.SaveFolder = QStringLiteral("~/Documents");
        return p;
    };
    QVProfile np = named("Network", 0);
    // Destination 4 is the network folder case; the four values below must all be gone after the
    // import.
    np.Destination = 4;
    np.SNetworkFolderInfo.User = QStringLiteral("u");
    np.SNetworkFolderInfo.Password = QStringLiteral("p");
    np.SNetworkFolderInfo.Domain = QStringLiteral("d");
    np.SNetworkFolderInfo.IsRequestAuth = 1;
    QVProfile lost = named("Lost folder", 0);
    lost.SaveFolder = QStringLiteral("/nowhere/scans");
    // The save folder does not exist, but a sync folder is known for this cloud application. The
    // profile is expected to be moved there, with a notice that carries the new path.
    QVProfile synced = named("Synced", 300);
    synced.SaveFolder = QStringLiteral("/nowhere/cloud");
    syncFolder = home() + QStringLiteral("/Sync");
    QVProfile withSettings = named("Sorted", 210);
    withSettings.AppSettingsFolder = QStringLiteral("00003");
    ASSERT_TRUE(QDir().mkpath(settingsRoot() + QStringLiteral("/00003"))); // taken: a free one is reserved
    const QList<QVProfile> given{np,
                                 lost,
                                 synced,
                                 withSettings,
                                 named("Gone app", 211),
                                 named("Known program", 150),
                                 named("Unknown program", 151),
                                 named("Picker", 9999),
                                 named("Kept 304", 304),
                                 named("Unknown id", 777),
                                 named("Twin", 0),
                                 named("Twin", 0)};
    writeArchive(given, withSettings.ProfileID);
    // Only the viewer is known, so application 151, which points to the sorter's file, is refused
    // although that file exists.
    knownPrograms = {viewer};
    actionPicker = true;

    // A profile of another user that is already on the scanner. It must stay and must end up
    // behind the imported ones.
    QVProfile existingOther = profileNamed(QStringLiteral("Theirs"));
    existingOther.UserID = QStringLiteral("other");
    QVDevice target;
    target.DeviceType = 51;
    target.Profiles = {QVProfileSimple{{}, existingOther.ProfileID, 1}};
    QList<QVProfile> all{existingOther};
    // The import adds applications to the setting it is given, so it gets a copy and the fixture's
    // `common` stays as it was.
    QVComSetting local = common;

    ProfileArchiveReader reader(methods());
    QList<QVProfile> read;
    qint64 device = 0, ae = 0;
    QString version;
    // The read has to come first: it unpacks the archive to a working folder that the reader
    // keeps, and it fills device, version and ae, which the import takes as input.
    ASSERT_EQ(reader.getProfilesFromBackUpFile(51, path(), read, device, version, ae), UIError());
    ASSERT_EQ(read.size(), given.size());
    // Noted before the import, which deletes the folder.
    const QString work = reader.importInfo().value("FolderPath").toString();
    const QList<QVariantMap> notices =
        reader.importProfilesFromFile(target, device, ae, local, all, read, version);

    EXPECT_FALSE(QFileInfo::exists(work));
    // Twelve imported profiles and the one of the other user make 13. The count is fatal because
    // the checks below look profiles up in this list.
    ASSERT_EQ(all.size(), given.size() + 1);
    // A. Credentials cleared.
    const QVProfile npOut = profileByName(all, "Network");
    EXPECT_TRUE(npOut.SNetworkFolderInfo.User.isEmpty() && npOut.SNetworkFolderInfo.Password.isEmpty() &&
                npOut.SNetworkFolderInfo.Domain.isEmpty());
    EXPECT_EQ(npOut.SNetworkFolderInfo.IsRequestAuth, 0);
    // B. The merge ran for the target.
    EXPECT_EQ(profileByName(all, "Lost folder").Explanation, QStringLiteral("merged for 51"));
    // The fixture's merge leaves its text in Explanation, so the empty text shows that the network
    // folder profile was passed over.
    EXPECT_EQ(npOut.Explanation, QString());
    // E. Applications.
    const QVProfile sorted = profileByName(all, "Sorted");
    EXPECT_EQ(sorted.ApplicationID, 205);
    // Any free five-digit folder will do, so the test checks the form and that the occupied 00003
    // was not taken, rather than one fixed number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{5}$")).match(sorted.AppSettingsFolder).hasMatch());
    EXPECT_NE(sorted.AppSettingsFolder, QStringLiteral("00003"));
    QFile copied(settingsRoot() + u'/' + sorted.AppSettingsFolder +
                 QStringLiteral("/org.example.sorter.AppSettings.plist"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("<plist>settings</plist>"));
    EXPECT_EQ(profileByName(all, "Gone app").ApplicationID, 0);
    EXPECT_TRUE(profileByName(all, "Gone app").AppSettingsFolder.isEmpty());
    const qint64 added = profileByName(all, "Known program").ApplicationID;
    // An application new to this computer gets a command from the custom range, which starts at
    // 100. The archive's own 150 is not relied on.
    EXPECT_GE(added, 100);
    // Only the viewer may have been added; the unknown program leaves no record behind.
    ASSERT_EQ(local.ApplicationList.size(), 1);
    EXPECT_EQ(local.ApplicationList[0].ApplicationCommand, added);
    EXPECT_EQ(profileByName(all, "Unknown program").ApplicationID, 0);
    // The archive's 9999 becomes 10000 because actionPicker is true; the next test but one shows
    // the other outcome.
    EXPECT_EQ(profileByName(all, "Picker").ApplicationID, 10000);
    EXPECT_EQ(profileByName(all, "Synced").ApplicationID, 300);
    EXPECT_EQ(profileByName(all, "Kept 304").ApplicationID, 304);
    EXPECT_EQ(profileByName(all, "Unknown id").ApplicationID, 0);
    // D. Notices.
    const QString root = home() + QStringLiteral("/Root");
    // Type 1 reports a save folder and type 2 a lost application. Translated applications, the
    // picker and the cleared credentials raise no notice, so five entries are the whole list.
    EXPECT_EQ(noticeTexts(notices),
              (QStringList{"Gone app:2", "Lost folder:1", "Synced:1=" + home() + "/Sync", "Unknown id:2",
                           "Unknown program:2"}));
    // F. The second twin was renamed; the target lists the user's profiles first.
    EXPECT_FALSE(byName(all, "Twin_(1)").isEmpty());
    ASSERT_EQ(target.Profiles.size(), given.size() + 1);
    EXPECT_EQ(target.Profiles.last().ID, existingOther.ProfileID);
    // Holds for the imported entries and for the one that was there before.
    for (const QVProfileSimple& s : target.Profiles)
        EXPECT_EQ(s.LCDDisplay, 1);
}

// The shipped merge of the profile library, with the application profile of the suite's mail
// send-to application given the colour scans it dictates.
TEST_F(ImportTest, FromAnArchiveWithTheProfileLibrarysMerge) {
    // Replaces the fixture's simple merge, so this test checks how the import feeds the library's
    // merge and uses its result.
    merge = rules::defaultEnvironment().mergeAppProfile;
    QVariantMap mail =
        qv::plist::readPlist(QStringLiteral(QV_SOURCE_DIR "/sendto/mail/resources/QuvindraInfo.plist"))
            .toMap();
    // An unreadable file would give an empty map and a test that proves little, hence the fatal
    // check for a key the file has to contain.
    ASSERT_TRUE(mail.contains("Launch"));
    mail.insert("Scanning", QVariantMap{{"ColorMode", 2}, {"Format", 1}});
    // Keyed by the bundle that application 210 has in the archive, so the settings reach the
    // profile "Mailed" and not "Plain".
    extSettings = {{QStringLiteral("org.example.sorter"), mail}};
    QVProfile mailed = profileNamed(QStringLiteral("Mailed"));
    mailed.ApplicationID = 210;
    QVProfile plain = profileNamed(QStringLiteral("Plain"));
    // The two values are changed in dictionary form and loaded back. The tilt correction starts at
    // 0, so the 1 found at the end must come from the import for type 51.
    QVariantMap tilted = plain.toDict();
    tilted.insert("Page Size Code", 0);
    tilted.insert("Paper Tilt Correction", 0);
    plain = QVProfile().load(tilted);
    writeArchive({mailed, plain});

    QVDevice target;
    target.DeviceType = 51;
    QList<QVProfile> all;
    QVComSetting local = common;
    ProfileArchiveReader reader(methods());
    QList<QVProfile> read;
    qint64 device = 0, ae = 0;
    QString version;
    ASSERT_EQ(reader.getProfilesFromBackUpFile(51, path(), read, device, version, ae), UIError());
    reader.importProfilesFromFile(target, device, ae, local, all, read, version);
    ASSERT_EQ(all.size(), 2);
    const QVariantMap mailedOut = byName(all, "Mailed");
    // The ID is translated from 210 to 205 in this run as well, whichever merge is in use.
    EXPECT_EQ(mailedOut.value("Application ID").toLongLong(), 205);
    // "Scanning" holds the document settings; the other types keep theirs.
    for (const QVariant& c : mailedOut.value("Configs").toList())
        EXPECT_EQ(c.toMap().value("Color Mode").toLongLong(), c.toMap().value("DocType").toInt() == 1 ? 2 : 1)
            << c.toMap().value("DocType").toInt();
    // A profile of no application still gets the target's corrections.
    EXPECT_EQ(byName(all, "Plain").value("Paper Tilt Correction").toLongLong(), 1);
}

// Covers the picker that is not installed, and the life of the working folder: an import without a
// read, an import after a read, and a read with no import.
TEST_F(ImportTest, ActionPickerMissingAndNoContext) {
    QVProfile picker = profileNamed(QStringLiteral("Picker"));
    picker.ApplicationID = 9999;
    writeArchive({picker});
    actionPicker = false;
    QVDevice target;
    target.DeviceType = 17;
    QList<QVProfile> all;
    QVComSetting local = common;
    {
        // Without a read nothing is imported.
        ProfileArchiveReader unread(methods());
        // The profile is handed over directly, yet without the context of a read the call adds
        // nothing and reports nothing.
        EXPECT_TRUE(unread.importProfilesFromFile(target, 17, 0, local, all, {picker}, QString()).isEmpty());
        EXPECT_TRUE(all.isEmpty());
    }
    ProfileArchiveReader reader(methods());
    QList<QVProfile> read;
    qint64 device = 0, ae = 0;
    QString version;
    ASSERT_EQ(reader.getProfilesFromBackUpFile(17, path(), read, device, version, ae), UIError());
    const auto notices = reader.importProfilesFromFile(target, device, ae, local, all, read, version);
    // Where the picker exists 9999 turns into 10000; here it falls to 0 and is reported like any
    // other lost application.
    EXPECT_EQ(noticeTexts(notices), QStringList{"Picker:2"});
    EXPECT_EQ(all.value(0).ApplicationID, 0);
    // A reader that is dropped after a read leaves no working folder.
    {
        // The inner scope ends the reader's life, and its destructor has to remove the folder that
        // no import has consumed.
        ProfileArchiveReader dropped(methods());
        ASSERT_EQ(dropped.getProfilesFromBackUpFile(17, path(), read, device, version, ae), UIError());
    }
    // The outer `reader` is still alive here, so its folder was removed by the import itself and
    // not by a destructor.
    EXPECT_TRUE(workEntries().isEmpty());
}

// Import from another scanner of the same computer: no archive and no reader. The source is type
// 19 and the target type 17, and the result comes back as three lists in one map.
TEST_F(ImportTest, FromAnotherScanner) {
    QVProfile ae = profileNamed(QStringLiteral("AE app"));
    // Application 401 does not carry over from this source to this target, so the profile ends
    // with 0 and one notice.
    ae.ApplicationID = 401;
    QVProfile cloud = profileNamed(QStringLiteral("Cloud"));
    cloud.Destination = 2;
    cloud.SaveFolder = QStringLiteral("/nowhere");
    QVProfile np = profileNamed(QStringLiteral("Net"));
    np.Destination = 4;
    np.SNetworkFolderInfo.Password = QStringLiteral("secret");
    // Passed twice below under a name the target already uses, which forces two renames.
    QVProfile twin = profileNamed(QStringLiteral("Same"));
    twin.UserID = QStringLiteral("me");
    QVProfile sorterProfile = profileNamed(QStringLiteral("Sorter"));
    // Both scanners share the computer's application list, so 205 stays valid and needs no
    // translation.
    sorterProfile.ApplicationID = 205;
    QVProfile existing = profileNamed(QStringLiteral("Same"));
    existing.UserID = QStringLiteral("me");
    // The profiles already present come from the application's state; the target itself only lists
    // their IDs.
    stateProfiles = {existing};
    QVDevice target;
    target.DeviceType = 17;
    target.AEDevice = 0;
    target.Profiles = {QVProfileSimple{{}, existing.ProfileID, 1}};

    const QVariantMap result =
        methods().importProfilesFromDevice(19, 0, target, {ae, cloud, np, twin, twin, sorterProfile});
    EXPECT_EQ(result.keys(), (QStringList{"addedProfiles", "modifiedProfiles", "profiles"}));
    QList<QVProfile> added;
    for (const QVariant& v : result.value("addedProfiles").toList())
        added.append(v.value<QVProfile>());
    ASSERT_EQ(added.size(), 6);
    // The six added and the one that existed before; "addedProfiles" holds the six alone.
    EXPECT_EQ(result.value("profiles").toList().size(), 7);
    EXPECT_EQ(profileByName(added, "AE app").ApplicationID, 0);
    EXPECT_TRUE(profileByName(added, "Net").SNetworkFolderInfo.Password.isEmpty());
    EXPECT_EQ(profileByName(added, "Sorter").ApplicationID, 205);
    // The twins: both renamed past the scanner's own profile and each other.
    EXPECT_FALSE(byName(added, "Same_(1)").isEmpty());
    EXPECT_FALSE(byName(added, "Same_(2)").isEmpty());
    QList<QVariantMap> notices;
    for (const QVariant& v : result.value("modifiedProfiles").toList())
        notices.append(v.toMap());
    EXPECT_EQ(noticeTexts(notices), QStringList{"AE app:2"}); // no folder notice for the cloud profile
    // The target is changed in place, from one entry to seven.
    EXPECT_EQ(target.Profiles.size(), 7);

    haveState = false;
    // A copy taken before the call, to show that without a state the result is empty and the
    // target is left exactly as it was.
    QVDevice untouched = target;
    EXPECT_TRUE(methods().importProfilesFromDevice(19, 0, untouched, {ae}).isEmpty());
    EXPECT_EQ(untouched, target);
}

} // namespace

} // namespace qv::profiles::exportimport::testing
