// The real RKXUpdater in a visible run on a virtual display, against the update service's stand-in,
// worked from outside as an assistive tool does: what its windows show is read, and its buttons
// pressed, through the desktop's accessibility layer (testing/mainroad/tests/atspi_press.py).

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/Accessibility.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WaitUntil.h"
#include "qv/updateserver/PackageMaker.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

using qv::testing::programBoundMs;
using qv::testing::waitUntil;

namespace {

// Ends a program this test started, by its id.
void end(QProcess& process) {
    // Also called for processes that were never started, as after a skipped SetUp; they are in the
    // same state and need nothing.
    if (process.state() == QProcess::NotRunning) return;
    // A kill cannot be ignored by the program, and the wait after it makes sure the process is
    // gone before the caller removes what it uses.
    process.kill();
    process.waitForFinished(programBoundMs(30000));
}

// Fixture for the updater as a user sees it. The test process has no windows: it starts the
// accessibility bus, the server and the updater, and then reads and presses controls by running a
// Python tool for each look or press. Because each step crosses processes, results are waited for
// and not read once.
class Screen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // The accessibility layer runs over D-Bus, so a session bus has to be there before
        // anything of it is started.
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        static int argc = 1;
        static char name[] = "RKXUpdater_screen_tests";
        static char* argv[] = {name, nullptr};
        // No QApplication is needed here, since the windows belong to the updater's process.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        // Without a display or the accessibility tools the tests are skipped, not failed. TearDown
        // still runs after a skip, which is why it must cope with a server that was never made and
        // processes that never started.
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        launcher = qv::testing::accessibilityLauncher();
        if (launcher.isEmpty())
            GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is not installed";
        accessibilityBus.start(launcher, qv::testing::accessibilityLauncherArguments());
        // The bus must answer before the updater starts, because its windows are found through it
        // alone.
        ASSERT_TRUE(waitUntil(qv::testing::accessibilityBusUp, 30000))
            << "the accessibility bus did not start";

        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // Set in this process, from whose environment start() builds the updater's.
        qputenv("QV_SHARE_DIR", share.path().toUtf8());
        QDir().mkpath(share.filePath("Software"));
        QDir().mkpath(share.filePath("RKXUpdater"));
        QFile::copy(QStringLiteral(QV_UPDATER_STRINGS), share.filePath("RKXUpdater/Localizable_en.plist"));
        QFile::copy(QStringLiteral(QV_UPDATER_HELP_LINKS), share.filePath("RKXUpdater/RKXUpdater.plist"));
        // The desktop's opener of addresses, which records what it is asked to open.
        QDir().mkpath(dir.filePath("bin"));
        QFile opener(dir.filePath("bin/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script appends its first argument as one line to the file "opened". Appending keeps
        // the order of several calls, and opened() returns the lines.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + dir.filePath("opened").toUtf8() + "\"\n");
        // Closed before it is ever run: the text has to be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        opener.close();
        // Without the execute permission the search through PATH would pass over the script.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.3.10"},
                                                {"BuildVersion", "0512"},
                                                {"URL_WW", url("/AutoUpdate_Mac.xml")},
                                                {"URL_INFO_WW", url("/Information_Mac.xml")},
                                                {"URL_EXT_WW", url("/InstallExpansion_Mac.xml")},
                                                {"URL_INST", url("/install")}});
        // One installed program with a newer version on offer, and one notification not yet seen.
        write(share.filePath("Software/" + RKXManualBundleID(7) + ".plist"),
              {{"Version", "1.0.0"}, {"App", "tmp"}, {"Path", "/"}});
        server->setDocument("/AutoUpdate_Mac.xml",
                            "<quvIndra><update><item><id>" + RKXManualBundleID(7).toUtf8() +
                                "</id><title>T</title><appPath>/</appPath><version>1.1.0</version>"
                                "<link>l</link><description>d</description><gmt_pubDate>2024/01/01 "
                                "00:00:00</gmt_pubDate><gmt_delDate>2099/01/01 00:00:00</gmt_delDate>"
                                "<module size=\"1000\" installSize=\"2000\">m</module></item></update>"
                                "</quvIndra>");
        // The condition excludes the country "zz". The tests run as users in US and IT, so the
        // notification is meant for them.
        server->setDocument(
            "/Information_Mac.xml",
            "<quvIndra><information><item><itemId>2021.05.01.0001</itemId><priority>none</priority>"
            "<title>N</title><link>l</link><description>D</description>"
            "<gmt_pubDate>2021/05/01 00:00:00</gmt_pubDate><conditions><condition><local "
            "option=\"exclude\">zz</local></condition></conditions></item></information></quvIndra>");
        server->setDocument("/install",
                            "<quvIndra><return_info code=\"OK01-0002\">OK</return_info></quvIndra>");
        write(RKXUpdaterPaths::settingsFile(), {{"logLevel", 3}, {"checkNewSoft", 0}});
        // A history left by an earlier test would mark the notification as seen, and the window
        // the tests wait for would not come.
        QFile::remove(RKXUpdaterPaths::notificationHistoryFile());
    }
    void TearDown() override {
        // The updater goes first, while the bus and the server it talks to are still there.
        end(updater);
        end(accessibilityBus);
        if (server) server->stop();
        qunsetenv("QV_SHARE_DIR");
    }
    void write(const QString& path, const QVariantMap& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(path, content, qv::plist::Format::Xml));
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    // `language`: the user's, as the locale names it.
    void start(const QStringList& arguments, const QString& language = "en_US") {
        // The copy carries what SetUp or a test has put into the environment, so those variables
        // must be set before this call.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_UPDATE_EXTRA_CA", QString::fromStdString(server->authorityPath()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        // A user in a country: the notification's conditions name countries.
        env.insert("LC_ALL", language + ".UTF-8");
        env.insert("LANG", language + ".UTF-8");
        // The part before the underscore: "it_IT" gives "it".
        env.insert("LANGUAGE", language.section('_', 0, 0));
        // The test's folder comes first, so its xdg-open is found before the system's one and no
        // browser opens.
        env.insert("PATH", dir.filePath("bin") + ':' + env.value("PATH"));
        updater.setProcessEnvironment(env);
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start(QStringLiteral(QV_UPDATER_PROGRAM), arguments);
        ASSERT_TRUE(updater.waitForStarted(programBoundMs(30000))) << "RKXUpdater did not start";
    }
    // The names the updater's shown windows give controls of `role` ("label", "push button").
    QStringList shown(const QString& role) {
        QProcess tool;
        tool.start("python3",
                   {QV_ATSPI_PRESS, "--pid", QString::number(updater.processId()), "--role", role, "--list"});
        // The tool prints one name per line. It looks at the windows at this moment only, so a
        // caller that expects a control to appear repeats the call through waitUntil().
        tool.waitForFinished(programBoundMs(30000));
        return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    bool showsLabel(const QString& text) {
        return waitUntil([&] { return shown("label").contains(text); }, 30000);
    }
    // `action`: the control's action done in place of its press ("ShowMenu" opens a menu). What the
    // tool saw is kept when it pressed nothing.
    bool press(const QString& name, const QString& role = "push button", const QString& action = {}) {
        // The process id limits the search to this updater, so windows of other programs on the
        // display are not touched.
        QStringList args{QV_ATSPI_PRESS, "--pid", QString::number(updater.processId()), "--role", role,
                         "--name",       name};
        if (!action.isEmpty()) args << "--action" << action;
        QProcess tool;
        tool.start("python3", args);
        // Exit code 0 means that the control was found and pressed, which lets press() serve as
        // the condition of a waitUntil(): the wait ends with the first press that works, so the
        // control is not pressed again.
        const bool done = tool.waitForFinished(programBoundMs(30000)) && tool.exitCode() == 0;
        if (!done) lastToolError = QString::fromUtf8(tool.readAllStandardError());
        return done;
    }
    // Presses the control of `role` whose accessible description is `description`.
    bool pressDescribed(const QString& description, const QString& role, const QString& action) {
        // For controls that have to be told apart by their description, such as the choices on the
        // agreement pages.
        QProcess tool;
        tool.start("python3", {QV_ATSPI_PRESS, "--pid", QString::number(updater.processId()), "--role", role,
                               "--description", description, "--action", action});
        const bool done = tool.waitForFinished(programBoundMs(30000)) && tool.exitCode() == 0;
        if (!done) lastToolError = QString::fromUtf8(tool.readAllStandardError());
        return done;
    }
    // Presses a menu's item, the menu opened first (again, until its item can be pressed).
    bool choose(const QString& menu, const QString& item) {
        // The item is tried only if the menu's action worked. If the menu is not up yet, the
        // second press fails and the next try opens the menu again.
        return waitUntil([&] { return press(menu, "menu item", "ShowMenu") && press(item, "menu item"); },
                         30000);
    }

    QStringList opened() const {
        // The file first appears when the opener is called, so no file means that nothing was
        // opened.
        QFile f(dir.filePath("opened"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    // Members are destroyed in reverse order: the updater first, then the server, then the folders
    // both use. Keep processes and server declared after the folders they depend on.
    QString launcher, lastToolError;
    QProcess accessibilityBus;
    QTemporaryDir dir, share;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    QProcess updater;
};

TEST_F(Screen, AVisibleRunShowsCheckingThenNotificationsThenTheListAndRemembersWhatWasSeen) {
    // The update document comes slowly, so that the checking window stays up to be read.
    server->server().addFault("/AutoUpdate_Mac.xml", qv::cloudsim::Fault::slow(programBoundMs(10000)));
    // Lower-case "yes" is the visible run; the silent run in ProgramTest passes "YES", so the case
    // of the argument matters.
    start({"yes"});
    ASSERT_TRUE(showsLabel("Checking for updates...")) << "no checking window";
    // The bound has to cover the delay put on the update document above as well as the steps that
    // follow it.
    ASSERT_TRUE(waitUntil([&] { return shown("push button").contains("Update and Install"); }, 60000))
        << "no notification window; shown: " << shown("push button").join(", ").toStdString() << " / "
        << shown("label").join(", ").toStdString();
    EXPECT_FALSE(shown("label").contains("Checking for updates...")) << "the checking window stayed up";
    // The notification is on screen but not yet acknowledged, so it must not be recorded: a run
    // broken off here would have to show it again.
    EXPECT_FALSE(QFileInfo::exists(RKXUpdaterPaths::notificationHistoryFile()));
    ASSERT_TRUE(press("Update and Install"));
    EXPECT_TRUE(showsLabel("Selected:")) << "no update list after the notifications";
    // Read after the list has appeared, by which time the press has been handled. The entry has
    // the form that ProgramTest writes to make the same notification count as seen.
    const QVariantList history = qv::plist::readPlist(RKXUpdaterPaths::notificationHistoryFile()).toList();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toMap().value("itemId").toString(), "2021.05.01.0001");
}

// The Help menu opens the general topic of the user's language and the list's Help button the list's
// page, in the browser; the application menu's About shows the version with its build number.
TEST_F(Screen, HelpOpensThePagesOfTheUsersLanguageAndAboutShowsTheVersion) {
    // The expected addresses below have "al" as their language folder for this user.
    start({"yes"}, "it_IT");
    ASSERT_TRUE(waitUntil([&] { return shown("push button").contains("Update and Install"); }, 60000))
        << "no notification window";
    ASSERT_TRUE(press("Update and Install"));
    ASSERT_TRUE(showsLabel("Selected:")) << "no update list";
    ASSERT_TRUE(choose("Help", "Quvindra Online Update Help")) << lastToolError.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, 30000)) << "nothing was opened";
    EXPECT_EQ(opened(), QStringList{"https://support.quelt.example/quvindra/updater/al/index.html"});
    // The default role is "push button", so this finds the list's button and not the menu of the
    // same name, which has the role "menu item".
    ASSERT_TRUE(press("Help")) << lastToolError.toStdString();
    // The opener appends, so the second call is recognised by the count going from one to two.
    ASSERT_TRUE(waitUntil([&] { return opened().size() == 2; }, 30000)) << "the list's help was not opened";
    EXPECT_EQ(opened().value(1), "https://support.quelt.example/quvindra/updater/al/updatelist.html");
    ASSERT_TRUE(choose("Quvindra Online Update", "About Quvindra Online Update"))
        << lastToolError.toStdString();
    // Version and BuildVersion from the record in SetUp, joined by a dot: "2.3.10" and "0512".
    EXPECT_TRUE(showsLabel("2.3.10.0512")) << shown("label").join(", ").toStdString();
    // Closes the About window through its own button.
    EXPECT_TRUE(press("OK"));
}

// A whole run: the list's Update, the home application's update notice, its web agreement, the text
// agreement of a manual, the privacy policy, the download and the installation into the test's own prefix,
// after which the home application's programs (the new version's) start one second apart.
TEST_F(Screen, UpdateRunsThroughTheAgreementsAndThePrivacyPolicyAndInstallsTheNewVersions) {
    QTemporaryDir work;
    const QString prefix = work.filePath("prefix");
    QDir().mkpath(prefix + "/QuvindraDazuMain/bin");
    QDir().mkpath(work.filePath("keys"));
    // Makes the packages with their checksums and signatures, which go into the update document
    // below. Its configuration folder reaches the updater through XDG_CONFIG_DIRS.
    qv::updatesim::PackageMaker maker(work.filePath("keys"));
    ASSERT_TRUE(maker.ok());
    // The destructor clears the variables however the test ends, also when a failed ASSERT returns
    // early; otherwise the next test's updater would inherit them. The object must therefore exist
    // before the first qputenv().
    struct Env {
        ~Env() {
            for (const char* name :
                 {"XDG_CONFIG_DIRS", "QV_UPDATE_PREFIX", "QV_ALERT_RECORD", "QV_DOWNLOADCOUNT_SECOND_MS"})
                qunsetenv(name);
        }
    } env;
    qputenv("XDG_CONFIG_DIRS", maker.configDir().toUtf8());
    qputenv("QV_UPDATE_PREFIX", prefix.toUtf8());
    qputenv("QV_ALERT_RECORD", work.filePath("alerts").toUtf8());
    write(RKXUpdaterPaths::settingsFile(), {{"logLevel", 3}, {"checkNewSoft", 0}});
    QFile::copy(QStringLiteral(QV_UPDATER_PRIVACY), share.filePath("RKXUpdater/PrivacyPolicyURL.xml"));
    // Replaces the record from SetUp as a whole, so its keys are repeated here; new are the
    // addresses of the country information and the count service.
    write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.3.10"},
                                            {"BuildVersion", "0512"},
                                            {"URL_WW", url("/AutoUpdate_Mac.xml")},
                                            {"URL_INFO_WW", url("/Information_Mac.xml")},
                                            {"URL_EXT_WW", url("/InstallExpansion_Mac.xml")},
                                            {"URL_INST", url("/install")},
                                            {"URL_COUNTRYINFO", url("/country/CountryInfo.xml")},
                                            {"URL_STARTUP", url("/count")}});
    // The count service takes every record.
    server->setDocument(
        "/count", "<?xml version=\"1.0\"?><quvIndra><return_info code=\"0\">OK</return_info></quvIndra>");
    qputenv("QV_DOWNLOADCOUNT_SECOND_MS", "10");
    const QString home = RKXHomeBundleID(), manual = RKXManualBundleID(7);
    // Used only to ask for the paths of the version records, so that they are written where the
    // controller looks for them.
    const RKXMainController paths;
    // Both records are older than their packages: the home application goes from 2.0.0 to 2.1.0,
    // the manual from 1.0.0 to 1.1.0.
    write(paths.versionRecordPath(home), {{"Version", "2.0.0"}, {"App", "tmp"}, {"Path", "/"}});
    write(paths.versionRecordPath(manual), {{"Version", "1.0.0"}, {"App", "tmp"}, {"Path", "/"}});

    // The new home application: its programs note when they start.
    const QByteArray starts = work.filePath("starts").toUtf8();
    // Each program is a shell script that appends its name and the time in nanoseconds to one
    // common file, from which the order and the gaps are read at the end. The mode makes it a
    // regular file that can be executed.
    auto program = [&](const char* name) {
        return qv::updatesim::PackageEntry{
            QByteArray("payload/bin/") + name,
            "#!/bin/sh\necho " + QByteArray(name) + " $(date +%s%N) >> '" + starts + "'\n", S_IFREG | 0755};
    };
    // The text file is what the test compares after the installation, and it names the version, so
    // content from the wrong package would be noticed. The manifest's last value is the folder
    // below the prefix.
    const auto homePackage = maker.make(
        "Home.zip",
        {{"manifest.plist", qv::updatesim::PackageMaker::manifest(home, "2.1.0", "QuvindraDazuMain")},
         program("QvhRegister"),
         program("QvhResident"),
         program("QuvindraDazuMain"),
         {"payload/share/version.txt", "home 2.1.0"}});
    const auto manualPackage = maker.make(
        "Manual.zip", {{"manifest.plist", qv::updatesim::PackageMaker::manifest(manual, "1.1.0", "Manual07")},
                       {"payload/share/version.txt", "manual 1.1.0"}});
    // The update document is put together from the finished packages, since sizes, checksums and
    // signatures are known only once they exist.
    std::string document = "<quvIndra><update>";
    // The two items differ in their agreement: the home application names a key, from which a web
    // page's address is worked out, and a privacy address; the manual gives the address of a plain
    // text.
    for (const auto& [id, version, package, license, path] :
         {std::tuple{home, "2.1.0", homePackage,
                     QString("<license apiResultKey=\"qvh\"/><privacyUrl>") + url("/privacy") +
                         "</privacyUrl>",
                     "/pkg/Home.zip"},
          std::tuple{manual, "1.1.0", manualPackage, "<license>" + url("/eula/Manual07.txt") + "</license>",
                     "/pkg/Manual.zip"}}) {
        // The file is served byte for byte as it was made, so it fits the size, sha256 and
        // signature written into its item.
        QFile f(package.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server->setPackage(path, f.readAll());
        // The title is the part of the id after its last dot; for an id "a.product" it would be
        // "product".
        document += "<item><id>" + id.toStdString() + "</id><title>" + id.section('.', -1).toStdString() +
                    "</title><appPath>/</appPath><version>" + version +
                    "</version><link>l</link><description>d</description><gmt_pubDate>2024/01/01 00:00:00"
                    "</gmt_pubDate><gmt_delDate>2099/01/01 00:00:00</gmt_delDate>" +
                    license.toStdString() + "<module size=\"" + std::to_string(package.size) +
                    "\" installSize=\"" + std::to_string(package.size) + "\" sha256=\"" +
                    package.sha256.toStdString() + "\" signature=\"" + package.signature.toStdString() +
                    "\">" + server->url(path) + "</module></item>";
    }
    // The notice of the version the home application goes to.
    document += "<notification id=\"" + home.toStdString() +
                "\"><information version=\"2.1.0\"><content>Read before 2.1.0</content></information>"
                "</notification></update></quvIndra>";
    server->setDocument("/AutoUpdate_Mac.xml", QByteArray::fromStdString(document));
    // Gives the base address for the agreement pages and the entry for US, the country of the
    // default language en_US.
    server->setDocument(
        "/country/CountryInfo.xml",
        "<countryInfo><eulaUrl>" + url("/eula/").toUtf8() +
            "</eulaUrl><country><code>US</code><qzavarUruv>0</qzavarUruv></country></countryInfo>");
    // The address comes from the function the updater's sources provide, and the page is served
    // just there. The request counted below then shows that the running updater arrived at the
    // same address.
    const QString webPage = RKXCommon::getEulaUrlPath(url("/eula/"), home, true, "2.1.0", false, "en");
    // The server files its content by path, without scheme, host and port.
    const std::string webPath = QUrl(webPage).path().toStdString();
    server->setFile(webPath, "<html><body><p>Agreement of the home application</p></body></html>",
                    "text/html");
    server->setFile("/eula/Manual07.txt", "Agreement of the manual.", "text/plain");

    // Only now: the documents are in place and the environment is complete, and the updater takes
    // its copy of the environment when it starts.
    start({"yes"});
    ASSERT_TRUE(waitUntil([&] { return shown("push button").contains("Update and Install"); }, 60000))
        << "no notification window";
    ASSERT_TRUE(press("Update and Install"));
    ASSERT_TRUE(showsLabel("Selected:")) << "no update list";
    // The list's label can be there before its button can be pressed, so the press is repeated
    // until it works.
    ASSERT_TRUE(waitUntil([&] { return press("Update"); }, 30000)) << lastToolError.toStdString();
    // The update notice comes first: nothing of the agreements has been fetched while it shows.
    ASSERT_TRUE(waitUntil([&] { return shown("push button").contains("Next"); }, 30000)) << "no notice";
    // No wait belongs here: the notice window is still open, and its Next is what lets the
    // agreements be fetched.
    EXPECT_TRUE(server->server().requests("/country/CountryInfo.xml").empty());
    EXPECT_TRUE(server->server().requests("/eula/Manual07.txt").empty());
    ASSERT_TRUE(press("Next")) << lastToolError.toStdString();
    // Two agreement pages, each accepted; the web page's address came from the country information.
    // Each page's choice is found by the package it names, so that a page just left is never pressed.
    QStringList pending{"Zove", "Manual07"};
    // Goes on until both agreements are accepted, and takes them in whichever order the pages
    // come.
    while (!pending.isEmpty()) {
        QString accepted;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Tries each agreement still open; the page on screen carries one of them, and the
                // others are not found. The comma expression notes which one it was and ends the
                // wait.
                for (const QString& title : pending)
                    if (pressDescribed("Accept the licence agreement of " + title, "radio button", "Toggle"))
                        return accepted = title, true;
                return false;
            },
            60000))
            << "no agreement page of " << pending.join(" or ").toStdString() << ": "
            << lastToolError.toStdString();
        // Taken out before Next is pressed, so the following round can match only the other page.
        pending.removeAll(accepted);
        // Repeated, as the button may not take a press until the choice above has been handled.
        ASSERT_TRUE(waitUntil([&] { return press("Next"); }, 30000))
            << accepted.toStdString() << ": " << lastToolError.toStdString();
    }
    // Exactly one fetch of each: the agreements were loaded once, and the country information was
    // not asked for again for the second package.
    EXPECT_EQ(server->server().requests("/country/CountryInfo.xml").size(), 1u);
    EXPECT_EQ(server->server().requests(webPath).size(), 1u);
    EXPECT_EQ(server->server().requests("/eula/Manual07.txt").size(), 1u);
    EXPECT_TRUE(server->server().requests("/pkg/Home.zip").empty()) << "a download before the privacy policy";
    // The privacy policy of the user's country, opened in the browser and acknowledged.
    ASSERT_TRUE(waitUntil([&] { return press("Show Privacy Policy"); }, 30000))
        << lastToolError.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !opened().isEmpty(); }, 30000)) << "the policy was not opened";
    // The document gives the base address "/privacy"; what follows it, "/privacy/en/index.html",
    // was added by the updater for this user.
    EXPECT_EQ(opened(), QStringList{url("/privacy/privacy/en/index.html")});
    // The policy has been opened by now, and its box is ticked before the last Next, after which
    // the downloads may begin.
    ASSERT_TRUE(waitUntil(
        [&] { return press("I have read and accept the privacy policy", "check box", "Toggle"); }, 30000))
        << lastToolError.toStdString();
    ASSERT_TRUE(waitUntil([&] { return press("Next"); }, 30000)) << lastToolError.toStdString();

    // Download, installation and the end of the program fall into this one wait, hence the longer
    // bound.
    ASSERT_TRUE(updater.waitForFinished(programBoundMs(120000))) << "the run did not end";
    QFile alerts(work.filePath("alerts"));
    ASSERT_TRUE(alerts.open(QIODevice::ReadOnly));
    // One alert per line, starting with its key and a tab. The last one has to be the completion
    // message, so an error reported after it would be seen.
    const QStringList lines = QString::fromUtf8(alerts.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("MSG_INSTALLCOMPLETE\t")) << lines.join(" | ").toStdString();
    // The packed "payload/" becomes the manifest's folder below the prefix:
    // "payload/share/version.txt" of the manual is installed as "/Manual07/share/version.txt".
    for (const auto& [file, expected] : {std::pair{"/QuvindraDazuMain/share/version.txt", "home 2.1.0"},
                                         {"/Manual07/share/version.txt", "manual 1.1.0"}}) {
        QFile reference(work.filePath("reference"));
        ASSERT_TRUE(reference.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reference.write(expected);
        // Closed so that the text is on disk before the other process reads it.
        reference.close();
        // cmp compares byte by byte and returns 0 only for equal files; an installed file that is
        // missing gives another code and fails too.
        EXPECT_EQ(QProcess::execute("cmp", {prefix + file, reference.fileName()}), 0) << file;
    }
    // The home application's download left a count record (a manual is not counted); the reporter,
    // where it is built beside the updater, sent it.
    QStringList records;
    const QString reporter =
        QFileInfo(QStringLiteral(QV_UPDATER_PROGRAM)).absolutePath() + "/RKXDownloadCount";
    // With a reporter the record is looked for among the server's requests, without one in the
    // record file itself, so the test holds for either build.
    if (QFileInfo::exists(reporter)) {
        ASSERT_TRUE(waitUntil([&] { return !server->server().requests("/count").empty(); }, 60000))
            << "the reporter sent no record";
        for (const auto& request : server->server().requests("/count"))
            records << QString::fromUtf8(request.body);
    } else {
        for (const QVariant& record : qv::plist::readPlist(RKXMainController::downloadCountRecordFile())
                                          .toMap()
                                          .value("Info")
                                          .toList())
            records << record.toString();
    }
    // Two packages were installed but one record is expected, that of the home application.
    ASSERT_EQ(records.size(), 1) << records.join(" | ").toStdString();
    EXPECT_TRUE(records[0].contains("SOFT=Zove&")) << records[0].toStdString();
    EXPECT_TRUE(records[0].endsWith("&URL=" + url("/pkg/Home.zip"))) << records[0].toStdString();
    // The engine, the daemon and the home application of the new version, one second apart.
    QStringList started;
    // The updater has already ended, but its last program starts about two seconds after the
    // first, so the file is read again until it has three lines.
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile f(QString::fromUtf8(starts));
            started = f.open(QIODevice::ReadOnly)
                          ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                          : QStringList();
            return started.size() == 3;
        },
        30000))
        << "started: " << started.join(", ").toStdString();
    QStringList names;
    std::vector<qint64> times;
    // A line is "name time", such as "QvhRegister 1700000000000000000", cut at the blank.
    for (const QString& line : started) {
        names << line.section(' ', 0, 0);
        times.push_back(line.section(' ', 1, 1).toLongLong());
    }
    EXPECT_EQ(names, (QStringList{"QvhRegister", "QvhResident", "QuvindraDazuMain"}));
    // In nanoseconds: 0.9 s, a tenth less than the intended second, since the time each script
    // takes to reach its date command varies.
    EXPECT_GE(times[1] - times[0], 900'000'000);
    EXPECT_GE(times[2] - times[1], 900'000'000);
}

} // namespace
