// The cloud-storage clients' settings files, made in the test below the test's own home.
#include "sendto/cloudapps/QVCloudAppDetection.h"

#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::cloudapps;

namespace {

QString home() {
    return QDir::homePath();
}
QString support() {
    return QString::fromStdString(qv::paths::applicationSupportDir());
}

// The ASSERT macros return only from this helper: a failed open marks the test as failed, but the
// calling test runs on. The file is closed, and so written out, when f goes out of scope, before
// the caller asks for a detection.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The tables through the real sqlite3 program.
void makeDatabase(const QString& path, const QString& sql) {
    QDir().mkpath(QFileInfo(path).path());
    // Tests build a database several times at the same path. Without the removal, "create table"
    // would meet the earlier table and sqlite3 would answer an error.
    QFile::remove(path);
    QProcess p;
    // The arguments go as a list and not through a shell, so blanks and quotes in the path or the
    // statements need no escaping.
    p.start("sqlite3", {path, sql});
    // waitForFinished also answers false when the program could not be started, so a machine
    // without sqlite3 fails here.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

QString folder(const QString& relative) {
    const QString path = home() + u'/' + relative;
    QDir().mkpath(path);
    return path;
}

// One block of the binary value: a key byte, the length, then the body. Below 128 the length is
// one byte. Above, the low seven bits come first with the top bit set, then the rest: 133 gives
// 0x85 (0x80 | 5) and 0x01 (133 >> 7). Two bytes reach to 16383, enough for these tests.
QByteArray block(char key, const QByteArray& body) {
    QByteArray out(1, key);
    if (body.size() < 0x80) {
        out.append(char(body.size()));
    } else {
        out.append(char(0x80 | (body.size() & 0x7f))).append(char(body.size() >> 7));
    }
    return out + body;
}
// A section is a 0x0A block around up to three inner blocks. The identifier is wrapped twice in
// 0x0A, the sync folder has key 0x12 and the reserve folder 0x1A. An empty argument leaves its
// block out altogether, which the decoding cases use for a section with a reserve folder alone.
QByteArray section(const QByteArray& id, const QByteArray& sync, const QByteArray& reserve = {}) {
    QByteArray body;
    if (!id.isEmpty()) body += block(0x0A, block(0x0A, id));
    if (!sync.isEmpty()) body += block(0x12, sync);
    if (!reserve.isEmpty()) body += block(0x1A, reserve);
    return block(0x0A, body);
}

// Each test starts with an empty program registry and without client settings. The home folder
// itself is not cleared, so folders made by folder() stay for later tests, and tests therefore use
// folder names of their own. SetUp deletes whole trees, so these tests must run with a home of
// their own.
class CloudApps : public ::testing::Test {
protected:
    void SetUp() override {
        qv::launch::Registry::shared().clear();
        QDir(home() + "/.dropbox").removeRecursively();
        QDir(support()).removeRecursively();
        QDir(QString::fromStdString(qv::paths::configHome())).removeRecursively();
        QDir(home() + "/Library").removeRecursively();
    }
    // Registering the bundle identifier is what makes a client count as installed here; the
    // program behind it is a placeholder that does nothing.
    void install(const QString& bundleId) {
        qv::launch::Registry::shared().setProgram({bundleId, "/bin/true", {}, {}});
    }
};

TEST_F(CloudApps, UnknownClientsAndNotInstalled) {
    QVCloudAppDetection detection;
    // Identifiers in between and beyond the supported ones 1, 3 and 4: they must answer "not
    // installed" and no list, not an empty list.
    for (int id : {0, 2, 5}) {
        EXPECT_FALSE(detection.isCloudAppInstalled(id));
        EXPECT_FALSE(detection.arrSyncFolderPathsOfCloudApp(id).has_value());
    }
    // Starts as true, so that the check below proves the call has written to it.
    bool installed = true;
    EXPECT_FALSE(detection.arrSyncFolderPathsOfCloudApp(1, &installed).has_value());
    EXPECT_FALSE(installed);
    const QVariantList list = detection.arrSupportedCloudAppList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).toMap().value("CloudAppID").toInt(), 3);
    EXPECT_EQ(list.at(0).toMap().value("CloudAppName").toString(), "Dropbox");
}

TEST_F(CloudApps, DropboxHostFile) {
    install("com.getdropbox.dropbox");
    const QString root = folder("Dropbox (Team)");
    const QString hostDb = home() + "/.dropbox/host.db";
    // The folder stands on the second line of the host file, as Base64 of its UTF-8 path. White
    // space inside the text is passed over, but another foreign character such as the star spoils
    // the whole line.
    struct Case {
        const char* name;
        QByteArray content;
        bool folder;
    } cases[] = {
        {"one line", "6b3c0e7e1f\n", false},
        {"two lines", "6b3c0e7e1f\n" + root.toUtf8().toBase64() + "\n", true},
        {"line breaks inside the Base64", "x\n" + root.toUtf8().toBase64().insert(4, " ").insert(9, "\t"),
         true},
        {"a stray star", "x\n*" + root.toUtf8().toBase64(), false},
    };
    for (const Case& c : cases) {
        writeFile(hostDb, c.content);
        // A new detection for each case, so that no answer kept from the case before can hide a
        // difference.
        QVCloudAppDetection detection;
        const auto paths = detection.arrSyncFolderPathsOfCloudApp(1);
        // The client is installed and its file exists, so there is an answer in each case; a file
        // without a usable folder gives an empty list. Only a missing client or settings file
        // gives none.
        ASSERT_TRUE(paths.has_value()) << c.name;
        EXPECT_EQ(*paths, c.folder ? QStringList{root + "/Quvindra"} : QStringList()) << c.name;
    }
}

TEST_F(CloudApps, SyncFolderChecks) {
    install("com.getdropbox.dropbox");
    const QString hostDb = home() + "/.dropbox/host.db";
    // Writes the path as the client would store it and asks a new detection.
    auto answer = [&](const QString& path) {
        writeFile(hostDb, "x\n" + path.toUtf8().toBase64());
        return QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(1);
    };
    // A folder that is not there is looked at again after a second, then left out: an empty
    // answer, not none.
    EXPECT_EQ(answer(home() + "/NoSuch"), QStringList());
    // A link in the home that leads out of it is not a sync folder; one inside the home is.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside"));
    // The next check means something only when the link's target really lies outside the home.
    ASSERT_FALSE(outside.startsWith(home() + u'/'));
    QFile::link(outside, home() + "/LinkOut");
    EXPECT_EQ(answer(home() + "/LinkOut"), QStringList());
    const QString inside = folder("Real");
    QFile::link(inside, home() + "/LinkIn");
    // The answer keeps the name of the link and does not replace it by the folder behind it.
    EXPECT_EQ(answer(home() + "/LinkIn"), QStringList{home() + "/LinkIn/Quvindra"});
    // A folder that cannot be written to is left out.
    const QString locked = folder("Locked");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Root may write whatever the permission bits say, so the check holds only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(answer(locked), QStringList());
    }
}

TEST_F(CloudApps, CloudSettingPlistRedirects) {
    install("com.getdropbox.dropbox");
    const QString root = folder("Box");
    // The client's own file names "Box" and the redirected one "Other", so each answer shows which
    // of the two files was read.
    writeFile(home() + "/.dropbox/host.db", "x\n" + root.toUtf8().toBase64());
    const QString redirected = home() + "/elsewhere/host.db";
    writeFile(redirected, "x\n" + folder("Other").toUtf8().toBase64());
    const QString plistPath =
        QString::fromStdString(qv::paths::suiteSupportDir()) + "/com.getdropbox.dropbox.plist";
    QDir().mkpath(QFileInfo(plistPath).path());
    // A lambda that returns a value cannot use ASSERT_TRUE, which returns nothing; hence
    // EXPECT_TRUE.
    auto withPlist = [&](const QVariantMap& plist) {
        EXPECT_TRUE(qv::plist::writePlist(plistPath, plist, qv::plist::Format::Xml));
        return QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(1);
    };
    auto setting = [](const QString& path) { return QVariantMap{{"PathOfCloudClientSetting", path}}; };
    // Only missing paths: no settings file at all, so none.
    EXPECT_EQ(
        withPlist({{"Version", "1"},
                   {"QVOCloudClientSettings", QVariantList{setting("~/missing.db"), setting("/nope")}}}),
        std::nullopt);
    // The first existing one, with "~" expanded; entries that are not dictionaries are skipped.
    EXPECT_EQ(withPlist({{"Version", "1"},
                         {"QVOCloudClientSettings",
                          QVariantList{42, setting("/nope"), setting("~/elsewhere/host.db")}}}),
              QStringList{home() + "/Other/Quvindra"});
    // An empty list, or no text "Version": the client's own file.
    EXPECT_EQ(withPlist({{"Version", "1"}, {"QVOCloudClientSettings", QVariantList{}}}),
              QStringList{root + "/Quvindra"});
    // Here "Version" is a number and not a text, so the list is passed over. Had it counted, its
    // only path, which does not exist, would have given none as in the first check.
    EXPECT_EQ(withPlist({{"Version", 1}, {"QVOCloudClientSettings", QVariantList{setting("/nope")}}}),
              QStringList{root + "/Quvindra"});
}

TEST_F(CloudApps, OneDriveIniFiles) {
    install("com.microsoft.OneDrive");
    const QString settings = support() + "/OneDrive/settings/Personal";
    const QString root = folder("OneDrive Personal");
    // "cidx" stands before "cid" on purpose: a search by the beginning of the line would find the
    // wrong value. The blanks around the key and the value must be dropped too.
    writeFile(settings + "/global.ini", "cidx = wrong\n   cid   =   ab12cd   \nlibrary = x\n");
    // The value of "cid" gives the name of this second file. The folder expected is the last
    // quoted text of the line, not the one quoted before it.
    writeFile(settings + "/ab12cd.ini",
              "library = 1 4 A1 16 \"OneDrive - Personal\" personal \"" + root.toUtf8() + "\"\n");
    QVCloudAppDetection detection;
    EXPECT_EQ(detection.arrSyncFolderPathsOfCloudApp(4), QStringList{root + "/Quvindra"});
    EXPECT_EQ(QVCCommonFunc::valueForKeyFromINIFile("cid", settings + "/global.ini"), QString("ab12cd"));
    EXPECT_EQ(QVCCommonFunc::valueForKeyFromINIFile("cidx", settings + "/global.ini"), QString("wrong"));
    EXPECT_EQ(QVCCommonFunc::valueForKeyFromINIFile("ci", settings + "/global.ini"), std::nullopt);
    // A cid that is a path is not followed.
    writeFile(settings + "/global.ini", "cid = ../../ab12cd\n");
    // The client is installed and its settings are there, so the refusal shows as an empty list
    // and not as none.
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(4), QStringList());
}

TEST_F(CloudApps, GoogleDriveNewClient) {
    install("com.google.drivefs");
    const QString db = support() + "/Google/DriveFS/root_preference_sqlite.db";
    const QString volume = folder("GoogleDrive-ann");
    const QString myDrive = folder("GoogleDrive-ann/My Drive");
    const QString other = folder("GoogleDrive-ann/Other computers");
    const QString prefs = QString::fromStdString(qv::paths::configHome()) + "/com.google.drivefs.plist";
    QDir().mkpath(QFileInfo(prefs).path());
    // Writes the preferences with the given encoded sections. The My Drive name is always there,
    // so the checks below differ only in the sections and in the database.
    auto prefsWith = [&](const QByteArray& targets) {
        ASSERT_TRUE(qv::plist::writePlist(
            prefs, QVariantMap{{"SyncTargets", targets}, {"com.google.drivefs.MyDriveName", "My Drive"}},
            qv::plist::Format::Binary));
    };
    const QString create = "create table roots(last_seen_absolute_path text, is_my_drive integer);";
    auto insert = [](const QString& path, int my) {
        return QString("insert into roots values('%1', %2);").arg(path).arg(my);
    };
    prefsWith(section("id1", volume.toUtf8(), "reserve"));

    // The My Drive row is put in second but expected first, so the order follows the flag and not
    // the order of the rows. The row with an empty path is left out.
    makeDatabase(db, create + insert(other, 0) + insert(myDrive, 1) + insert("", 0));
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(3),
              (QStringList{myDrive + "/Quvindra", other + "/Quvindra"}));
    // Without a My Drive row: the volume joined with the name in the preferences.
    makeDatabase(db, create + insert(other, 0));
    // The volume ".../GoogleDrive-ann" and the name "My Drive" join to the same path that the row
    // gave before, so the expected list does not change.
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(3),
              (QStringList{myDrive + "/Quvindra", other + "/Quvindra"}));
    // Two signed-in volumes, or none: no folder.
    prefsWith(section("id1", volume.toUtf8()) + section("id2", "/media/x"));
    // The database still holds the "Other computers" row, yet it is not answered without exactly
    // one volume.
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(3), QStringList());
    QFile::remove(prefs);
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(3), QStringList());
    // The database is only read.
    EXPECT_TRUE(QFileInfo(db).isFile());
    // SQLite keeps a file of this name beside a database during a write, so none may be left.
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
}

TEST_F(CloudApps, GoogleDriveOldClient) {
    install("com.google.GoogleDrive");
    install("com.google.drivefs"); // the older client's entry decides
    QVCGoogleDriveCloudApp app;
    EXPECT_FALSE(app.isNew());
    const QString root = folder("Google Drive");
    const QString db = support() + "/Google/Drive/user_default/sync_config.db";
    // The first row shows that the folder is looked up by its key and not simply taken from the
    // first row.
    makeDatabase(db, "create table data(entry_key text, data_value text);"
                     "insert into data values('other', '/tmp');"
                     "insert into data values('local_sync_root_path', '" +
                         root + "');");
    EXPECT_EQ(QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(3), QStringList{root + "/Quvindra"});
    // A database path naming a folder gives none; a statement on a database without the table
    // gives none as well.
    EXPECT_EQ(app.getSyncPathsFromOldFilePath(home()), std::nullopt);
    makeDatabase(db, "create table other(x);");
    EXPECT_EQ(app.getSyncPathsFromOldFilePath(db), std::nullopt);
}

// load() answers whether a complete section block was found, while Sections_ holds only sections
// from which something was read; the two can differ. The cut value starts 0x0A 0x0B, announcing 11
// bytes with three left, and does not load. The truncated block announces nine bytes with two
// left, but its section is complete: it loads and yields no section. Single bytes between sections
// are skipped.
TEST(SyncTargets, Decoding) {
    struct Case {
        const char* name;
        QByteArray value;
        bool loads;
        int sections;
    } cases[] = {
        {"empty", {}, false, 0},
        {"no section byte", "\x01\x02", false, 0},
        {"two sections and noise", "\x05" + section("a", "/one") + "\x07" + section("b", "/two"), true, 2},
        {"a length past the end", section("a", "/one").left(5), false, 0},
        {"a section with a truncated block", block(0x0A, "\x12\x09/x"), true, 0},
        {"an identifier block not starting with 0x0A", block(0x0A, block(0x0A, "\x0Bxy")), true, 0},
        {"only a reserve folder", section({}, {}, "/r"), true, 1},
        {"an empty section", block(0x0A, "\x01\x02"), true, 0},
    };
    for (const Case& c : cases) {
        QVCloudFileDecoder decoder;
        EXPECT_EQ(decoder.load(c.value), c.loads) << c.name;
        EXPECT_EQ(decoder.Sections_.size(), c.sections) << c.name;
    }
    QVCloudFileDecoder decoder;
    ASSERT_TRUE(decoder.load(section("id9", "/Volumes/G", "/res")));
    EXPECT_EQ(decoder.Sections_.at(0).ID_, "id9");
    EXPECT_EQ(decoder.Sections_.at(0).SyncFolder_, "/Volumes/G");
    EXPECT_EQ(decoder.Sections_.at(0).ReserveFolder_, "/res");
    // A two-byte length: 0x85 0x01 is 5 + 128.
    const unsigned char bytes[] = {0x85, 0x01};
    QVCloudFileData data(bytes, 2);
    quint32 length = 0;
    ASSERT_TRUE(data.getSize(&length));
    EXPECT_EQ(length, 133u);
    // Long enough for the two-byte length in the folder's block and, at 141 bytes of body, in the
    // section around it too.
    const QByteArray longFolder(133, 'f');
    // The same decoder is loaded again. The first section is now the new one, so a load replaces
    // what the last one left.
    ASSERT_TRUE(decoder.load(section("L", longFolder)));
    EXPECT_EQ(decoder.Sections_.at(0).SyncFolder_.size(), 133);
}

TEST(CommonFunc, PathListsAndNormalisation) {
    // The order of the paths does not matter, only which paths there are.
    EXPECT_TRUE(QVCCommonFunc::isFilePaths({"/a", "/b"}, {"/b", "/a"}));
    EXPECT_FALSE(QVCCommonFunc::isFilePaths({"/a"}, {"/a", "/b"}));
    // The padding may be missing: "QQ" reads as "QQ==". A single character holds six bits, less
    // than one byte, and gives none.
    EXPECT_EQ(QVCCommonFunc::stringWithBase64EncodedString("QQ"), QString("A"));
    EXPECT_EQ(QVCCommonFunc::stringWithBase64EncodedString("Q"), std::nullopt);
    EXPECT_EQ(QVCCommonFunc::stringWithBase64EncodedString("=="), std::nullopt);
    EXPECT_EQ(QVCCommonFunc::stringWithBase64EncodedString(QString::fromUtf16(u"\u00e9QQ")), std::nullopt);
    // A composed folder name is renamed to its decomposed form on disk.
    const QString composed = QDir::homePath() + QString::fromUtf16(u"/Caf\u00e9");
    QDir().mkpath(composed);
    const QString decomposed = QVCCommonFunc::normalizePathForSyncFolderPath(composed);
    EXPECT_EQ(decomposed, composed.normalized(QString::NormalizationForm_D));
    EXPECT_TRUE(QFileInfo(decomposed).isDir());
    // No entry with a "~" after the old name may remain from the renaming.
    EXPECT_FALSE(QFileInfo::exists(composed + u'~'));
}

TEST_F(CloudApps, WatchAnnouncesChanges) {
    static int argc = 1;
    static char name[] = "watch";
    static char* argv[] = {name, nullptr};
    // The watch and the spy need an application object for their events. QCoreApplication keeps
    // references to argc and argv, so these are static, and the object is not deleted. One that
    // already exists is used as it is.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    install("com.getdropbox.dropbox");
    const QString root = folder("Watched");
    const QString hostDb = home() + "/.dropbox/host.db";
    writeFile(hostDb, "x\n");
    QVCloudAppDetection detection;
    // The spy is connected before the watch starts, so that no announcement can be missed.
    QSignalSpy spy(detection.cloudApp(1), &QVCCloudApp::syncPathsDidChange);
    ASSERT_TRUE(detection.startWatchOfSyncPathsOfCloudApp(1));
    writeFile(hostDb, "x\n" + root.toUtf8().toBase64());
    // Returns as soon as the signal arrives; the 30 seconds are only the limit for a slow machine.
    ASSERT_TRUE(spy.wait(30000));
    const QVariantMap info = spy.takeFirst().at(0).toMap();
    EXPECT_EQ(info.value("CloudAppID").toInt(), 1);
    EXPECT_EQ(info.value("CurrentSyncPaths").toStringList(), QStringList{root + "/Quvindra"});
    detection.stopWatchOfSyncPathsOfCloudApp(1);
}

} // namespace
