/*
 * Checks how external applications get their command ids, how a refresh builds the list from
 * folders on disk, and how one settings file is turned into launch and scanning values. The id
 * tests fill a controller by hand. The ExtAppRefresh tests build a folder tree under the data home
 * and pass its paths in through an ExtAppEnvironment, so that refresh() sees only what a test has
 * written. The last test uses the default environment and needs the built home application to be
 * present.
 */
#include "QVApplicationProfileController.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::config;

namespace {

// With the default of -1 the command key is left out altogether, so the entry reads as one that
// has no id yet.
QVariantMap app(const QString& bundle, int command = -1) {
    QVariantMap m{{"Application Bundle", bundle}};
    if (command >= 0) m.insert("Application Command", command);
    return m;
}

TEST(ExtAppList, CommandIds) {
    QVApplicationProfileController c;
    // An empty identifier gives 200, the same command the mail launcher has.
    EXPECT_EQ(c.getExtAppValidCommandByBundleID(QString()), 200);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID(QString(qv::kSuitePrefix) + ".QBOBridge"), 402);
    // A custom application found again keeps its id; a new one gets the first free id after the index.
    c.setExtAppListData({app("org.example.kept", 230)});
    // The index is the last id handed out: after 230 the search starts at 231, and after 206 at
    // 207, the lowest custom id. The entry holding 230 does not stand in the way of either.
    c.setExtAppIndex(230);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.kept"), 230);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.new"), 231);
    c.setExtAppIndex(206);
    EXPECT_EQ(c.getExtAppValidCommandByBundleID("org.example.new"), 207);

    // All of 207-299 taken: 207.
    QVariantList all;
    // Fills all 93 ids of the custom range, so a search from 250 finds nothing free up to 299 or
    // after starting over, and falls back to the first id of the range.
    for (int i = 207; i <= 299; ++i)
        all << app(QStringLiteral("org.example.a%1").arg(i), i);
    c.setExtAppListData(all);
    EXPECT_EQ(c.getNextExtAppCommand(250), 207);

    // A built-in id never lowers an index above 206.
    QVApplicationProfileController d;
    // Starts with a fresh controller, because the first one now has a full list.
    d.setExtAppIndex(250);
    const QString mailer = QString(qv::kMailLauncherBundleId);
    // The mail launcher has the fixed id 200. Taking that over as the index would make the next
    // custom application start from the bottom again; it gets 251 instead.
    d.addExtAppToExtAppList(app(mailer));
    EXPECT_EQ(d.extAppIndex(), 250);
    d.addExtAppToExtAppList(app("org.example.one"));
    EXPECT_EQ(d.extAppIndex(), 251);
    EXPECT_EQ(d.validExtAppCount(), 2);
    EXPECT_EQ(d.getExtAppWithApplicationID(200).value("Application Bundle"), mailer);
    // Adding the same bundle again replaces its entry.
    d.addExtAppToExtAppList(app("org.example.one"));
    // The entry keeps its id 251 when replaced, so profiles that refer to an application by its
    // command still find it.
    EXPECT_EQ(d.extAppListData().size(), 2);
    EXPECT_EQ(d.getExtAppWithBundleID("org.example.one").value("Application Command").toInt(), 251);
}

// Creates missing parent folders first, so callers can name deep bundle paths directly. The fatal
// check needs a function without a return value, and it ends only this helper, not the calling
// test.
void writePlist(const QString& path, const QVariantMap& dict) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
}

// A home application with some of the suite's send-to programs, the older manager's two Extension
// folders and the applications that registered there.
class ExtAppRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        root = QString::fromStdString(qv::paths::dataHome()) + "/extapps";
        // Files left by an earlier run would otherwise be picked up by refresh() and change the
        // list.
        QDir(root).removeRecursively();
        home = root + "/Home.app";
        computer = root + "/computer/Extension";
        user = root + "/user/Extension";
        // Only the two Extension folders are created here. The home application's folder appears
        // when a test writes something into it.
        QDir().mkpath(computer);
        QDir().mkpath(user);
        // The paths are read from the fields at each call, so clearing home in the middle of a
        // test takes the home application away for the next refresh.
        env.homeApplicationFolder = [this] { return home; };
        env.outsideOcrToolsFolder = [] { return QString(); };
        env.computerExtensionFolder = [this] { return computer; };
        env.userExtensionFolder = [this] { return user; };
        // Looking up an application by its identifier finds nothing, which keeps programs
        // installed on the test machine out of the results.
        env.applicationPathForBundle = [](const QString&) { return QString(); };
        // Identifiers are read by the real function, which is why application() has to write a
        // genuine Info.plist into each bundle.
        env.bundleIdentifierAtPath = ExtAppEnvironment::system().bundleIdentifierAtPath;
    }
    // An application folder that says which bundle it is.
    QString application(const QString& bundle) {
        const QString path = root + "/apps/" + bundle + ".app";
        writePlist(path + "/Contents/Info.plist", {{"CFBundleIdentifier", bundle}});
        return path;
    }
    // Writes both the registration and the application it points to; a registration without an
    // existing application would be discarded. FileVersion decides between two files for the same
    // bundle.
    void registered(const QString& folder, const QString& fileName, const QString& bundle,
                    int fileVersion = 1) {
        writePlist(folder + "/" + fileName,
                   {{"Info", QVariantMap{{"IFVersion", 12}, {"FileVersion", fileVersion}}},
                    {"Launch", QVariantMap{{"AppPath", application(bundle)}, {"Label", bundle}}}});
    }
    // Keeps the order of the list, since the tests also check who comes first.
    QStringList bundles(const QVApplicationProfileController& c) {
        QStringList out;
        for (const QVariant& e : c.extAppListData())
            out << e.toMap().value("Application Bundle").toString();
        return out;
    }

    QString root, home, computer, user;
    ExtAppEnvironment env;
};

TEST_F(ExtAppRefresh, BuiltInsAndRegisteredApplicationsJoinTheList) {
    const QString bridge = QString(qv::kSuitePrefix) + ".QBOBridge";
    // The bridge brings its settings inside its own bundle, under the home application's helpers,
    // and needs no file in an Extension folder.
    writePlist(home + "/Contents/Helpers/QBOBridge.app/Contents/Resources/QuvindraInfo.plist",
               {{"Info", QVariantMap{{"IFVersion", 5}}}, {"Launch", QVariantMap{{"Label", "Accounting"}}}});
    // These two identifiers differ only in case and count as one application. The user's
    // registration wins over the computer's, so the list shows the spelling from the user's
    // folder.
    registered(computer, "org.example.Shared.qv.plist", "org.example.Shared");
    registered(user, "ORG.example.shared.qv.plist", "ORG.example.shared");
    // Two files name the same bundle, and the one with the higher FileVersion, 5, is used.
    registered(computer, "org.example.Versions.a.plist", "org.example.Versions", 3);
    registered(computer, "org.example.Versions.b.plist", "org.example.Versions", 5);
    // A user's registration whose application is gone is removed.
    writePlist(user + "/org.example.Gone.qv.plist",
               {{"Launch", QVariantMap{{"AppPath", root + "/nothing.app"}}}});

    QVApplicationProfileController c(env);
    // The earlier list shows what a refresh keeps: the application still registered retains its id
    // 240, and the one without a registration is dropped.
    c.setExtAppListData(
        {QVariantMap{{"Application Bundle", "org.example.Versions"}, {"Application Command", 240}},
         QVariantMap{{"Application Bundle", "org.example.Stale"}, {"Application Command", 241}}});
    // With 241 as the last id handed out, the newly found shared application gets 242. The number
    // of the dropped entry is not used again.
    c.setExtAppIndex(241);
    c.refresh();
    // The built-in helper comes first, followed by the computer's registrations and then the
    // user's.
    EXPECT_EQ(bundles(c), (QStringList{bridge, "org.example.Versions", "ORG.example.shared"}));
    EXPECT_EQ(c.getExtAppWithBundleID(bridge).value("Application Command").toInt(), 402);
    EXPECT_EQ(c.getExtAppWithBundleID("org.example.Versions").value("Application Command").toInt(), 240);
    EXPECT_EQ(c.getExtAppWithBundleID("ORG.example.shared").value("Application Command").toInt(), 242);
    // The stored location tells which of the competing files was used.
    EXPECT_EQ(c.getExtAppWithBundleID("org.example.Versions").value("Application Plist Install Location"),
              computer + "/org.example.Versions.b.plist");
    EXPECT_EQ(c.getExtAppWithBundleID("ORG.example.shared").value("Application Plist Install Location"),
              user + "/ORG.example.shared.qv.plist");
    EXPECT_FALSE(QFileInfo::exists(user + "/org.example.Gone.qv.plist"));
    const QVApplicationProfile* profile = c.applicationProfile(bridge);
    // A fatal check, because the pointer is followed in the next lines.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->ifVersion(), 1); // an interface version of 9 or less reads as 1
    EXPECT_EQ(profile->launch().value("Label"), "Accounting");
    ASSERT_NE(c.applicationProfile("org.example.Versions"), nullptr);
    EXPECT_EQ(c.applicationProfile("org.example.Versions")->info().value("FileVersion").toInt(), 5);

    // Without the home application the list stays as it is.
    home.clear();
    c.setExtAppListData({QVariantMap{{"Application Bundle", "org.example.Stale"}}});
    c.refresh();
    EXPECT_EQ(bundles(c), QStringList{"org.example.Stale"});
}

TEST_F(ExtAppRefresh, AtMostFiftyJoinInOneRefresh) {
    for (int i = 0; i < 60; ++i) {
        // The number is padded to two digits, giving app00 to app59, so the identifiers all have
        // the same length.
        const QString bundle = QStringLiteral("org.example.app%1").arg(i, 2, 10, QLatin1Char('0'));
        registered(computer, bundle + ".qv.plist", bundle);
    }
    QVApplicationProfileController c(env);
    c.refresh();
    // Sixty valid registrations are offered and ten are left out; each of the fifty listed counts
    // as valid.
    EXPECT_EQ(c.extAppListData().size(), 50);
    EXPECT_EQ(c.validExtAppCount(), 50);
}

TEST_F(ExtAppRefresh, ABackupReplacesItsSettingsFile) {
    const QString file = user + "/org.example.Kept.qv.plist";
    // Both files exist with different labels, so the label read at the end shows which content
    // survived. The backup takes the place of the settings file and is then gone.
    writePlist(file, {{"Launch", QVariantMap{{"Label", "old"}}}});
    writePlist(file + ".bak", {{"Launch", QVariantMap{{"Label", "restored"}}}});
    QVApplicationProfileController c(env);
    c.arrangeUserPlists();
    EXPECT_FALSE(QFileInfo::exists(file + ".bak"));
    EXPECT_EQ(qv::plist::readPlist(file).toMap().value("Launch").toMap().value("Label"), "restored");
}

TEST(ApplicationProfile, OlderFormatsAreReadAsTheManagerWroteThem) {
    const QString dir = QString::fromStdString(qv::paths::dataHome()) + "/appprofile";
    QDir(dir).removeRecursively();
    // The oldest format: no "Launch"; the first "Scanning Settings" gives the document settings.
    writePlist(dir + "/oldest.plist", {{"Label", "Old tool"},
                                       {"Scanning Settings", QVariantList{QVariantMap{{"File Format", 2},
                                                                                      {"Skip Blank Page", 1},
                                                                                      {"Katamuki Hosei", 1},
                                                                                      {"Muki Hosei", 3},
                                                                                      {"QTbl", 4},
                                                                                      {"Searchable PDF", 1}},
                                                                          QVariantMap{{"File Format", 1}}}},
                                       {"Scanning", QVariantMap{{"eScanMode", 2}}},
                                       {"LaunchBundle", 3},
                                       {"LaunchBundleID", "a"},
                                       {"LaunchBundleID2", "b"},
                                       {"LaunchBundleID3", "c"}});
    QVApplicationProfile p;
    // The result 0 means success. The last argument is 1 here for a file from an Extension folder
    // and 0 for the newer file further down.
    ASSERT_EQ(p.openConfig(dir + "/oldest.plist", "org.example.Old", 1), 0u);
    const QVariantMap scanning = p.scanning().value("Scanning").toMap();
    EXPECT_EQ(p.launch().value("Label"), "Old tool");
    // The second "Scanning Settings" entry has format 1, so reading 2 shows that only the first
    // entry counts. The checks that follow pair each old key with its newer name, for example
    // "QTbl" with "Compression".
    EXPECT_EQ(scanning.value("Format").toInt(), 2);
    EXPECT_EQ(scanning.value("BlankPageSkip").toInt(), 1);
    EXPECT_EQ(scanning.value("Deskew").toInt(), 1);
    EXPECT_EQ(scanning.value("Rotation").toInt(), 3);
    EXPECT_EQ(scanning.value("Compression").toInt(), 4);
    EXPECT_EQ(scanning.value("Searchable").toInt(), 1);
    // The file says 2, which is read as 1; the table below goes through the other values.
    EXPECT_EQ(scanning.value("eScanMode").toInt(), 1);
    EXPECT_EQ(scanning.value("DocTypeDetection").toInt(), 1);
    EXPECT_EQ(scanning.value("NotRegisterToDazu").toInt(), 1); // an Extension-folder file
    // The file has no "Info" at all, and a missing version counts as 1.
    EXPECT_EQ(p.ifVersion(), 1);
    // Values without a place in the newer layout can still be read from the raw data.
    EXPECT_EQ(p.getData().value("LaunchBundleID3"), "c");

    // Modes 1 and 2 both become 1, and 0 stays 0. An unknown value such as 7 is dropped, so its
    // result is the same invalid value as for a file without the key.
    struct Case {
        QVariant eScanMode;
        QVariant expected;
    } modes[] = {{1, 1}, {2, 1}, {0, 0}, {7, QVariant()}, {QVariant(), QVariant()}};
    for (const Case& c : modes) {
        QVariantMap scan;
        // An invalid mode stands for a missing key, so nothing is inserted.
        if (c.eScanMode.isValid()) scan.insert("eScanMode", c.eScanMode);
        // The same object is used for each case, so setData() must replace everything left from
        // the case before.
        p.setData({{"Info", QVariantMap{{"IFVersion", 1}}}, {"Launch", QVariantMap{}}, {"Scanning", scan}},
                  "org.example.Old");
        EXPECT_EQ(p.scanning().value("Scanning").toMap().value("eScanMode"), c.expected)
            << c.eScanMode.toInt();
    }

    // A newer format keeps its version; the suite's office tools always take one file format.
    writePlist(dir + "/new.plist", {{"Info", QVariantMap{{"IFVersion", 10}}}, {"Launch", QVariantMap{}}});
    ASSERT_EQ(p.openConfig(dir + "/new.plist", QString(qv::kSuitePrefix) + ".WordBridge", 0), 0u);
    // Version 10 is the lowest that is kept; up to 9 it would read as 1.
    EXPECT_EQ(p.ifVersion(), 10);
    EXPECT_FALSE(p.isManagerVersion());
    // The file's "Launch" is empty, so this value comes from the identifier of the tool.
    EXPECT_EQ(p.launch().value("SupportFileFormat").toInt(), 1);
    // The default for document type detection that the oldest format received is not added to a
    // file of this version.
    EXPECT_FALSE(p.scanning().value("Scanning").toMap().contains("DocTypeDetection"));
    // A file that does not exist gives a result other than 0.
    EXPECT_NE(p.openConfig(dir + "/missing.plist", "x", 0), 0u);
}

} // namespace

// The installed home application's helpers: the folder, mail and print launchers are listed with the
// fixed commands of their identifiers, each at its bundle folder.
TEST(ExtAppListInstalled, TheSendToLaunchersOfTheBuildAreListed) {
    // Built without an environment argument, so the refresh looks at the real home application and
    // not at a prepared folder.
    QVApplicationProfileController c;
    c.refresh();
    const struct {
        const char* bundle;
        int command;
        const char* folder;
    } launchers[] = {{qv::kMailLauncherBundleId, 200, "MailSendLauncher.app"},
                     {qv::kPrintLauncherBundleId, 201, "PrintSendLauncher.app"},
                     {qv::kFolderLauncherBundleId, 202, "DirSaveLauncher.app"}};
    for (const auto& l : launchers) {
        const QVariantMap entry = c.getExtAppWithBundleID(QString::fromLatin1(l.bundle));
        EXPECT_EQ(entry.value("Application Command").toInt(), l.command) << l.bundle;
        const QString location = entry.value("Application Location").toString();
        EXPECT_TRUE(location.endsWith(QLatin1String(l.folder))) << location.toStdString();
        // Reads the identifier back from the listed folder, which shows that the location leads to
        // the right bundle and does not merely end in the right name.
        EXPECT_EQ(ExtAppEnvironment::system().bundleIdentifierAtPath(location),
                  QString::fromLatin1(l.bundle));
        EXPECT_NE(c.applicationProfile(QString::fromLatin1(l.bundle)), nullptr) << l.bundle;
    }
}
