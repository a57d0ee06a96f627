// A profile that sends its scans to the quick menu, through the real scan daemon in its no-device
// mode and the real engine: the button's scan is stored, the quick menu (a qvfakehelper stand-in of
// the launch registry, or the real one on a virtual X server) starts with the scan's two start files,
// and its close, or a choice in it, ends the scan.
#include "RoadPrograms.h"

#include "QVMonitorConfigController.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <functional>

#include <unistd.h>

namespace qv::mainroad {
namespace {

class RoadQuickMenu : public RoadPrograms {
protected:
    QString dir = QString::fromStdString(qv::testing::makeTempDir("roadqm"));
    QString record = dir + "/record.txt";
    QString go = dir + "/go";

    // The quick menu's stand-in, under a name of its own, in a launch registry of the test's.
    QString registry() {
        const QString exe = dir + "/RoadQuickMenu";
        if (::link(QV_FAKEHELPER_PATH, QFile::encodeName(exe).constData()) != 0)
            QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), exe);
        const QString script = dir + "/script.plist";
        qv::plist::writePlist(script,
                              QVariantList{QVariantMap{{"waitFor", go}}, QVariantMap{{"post", "QMClose"}},
                                           QVariantMap{{"exit", 0}}},
                              qv::plist::Format::Xml);
        const QJsonObject entries{
            {QString::fromLatin1(qv::kSuitePrefix) + ".ActionPicker",
             QJsonObject{{"executable", exe},
                         {"arguments", QJsonArray{"--record", record, "--notify-script", script}}}}};
        const QString file = dir + "/registry.json";
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(entries).toJson());
        return file;
    }
    // The user's profiles send their scans to the quick menu: the daemon starts again on them.
    void sendScansToTheQuickMenu() {
        ASSERT_TRUE(daemon->quit(15000));
        {
            auto* settings = qv::config::QVMonitorConfigController::shareInstance();
            QVariantList profiles = settings->getProfiles();
            ASSERT_FALSE(profiles.isEmpty()) << "the daemon stored no profile";
            for (QVariant& p : profiles) {
                QVariantMap m = p.toMap();
                m.insert("Application ID", 10000);
                p = m;
            }
            settings->setProfiles(profiles);
            ASSERT_EQ(settings->saveConfig(), 0);
            qv::config::QVMonitorConfigController::deallocInstance();
        }
        daemon = std::make_unique<Program>("QvhResident", environment);
        ASSERT_TRUE(daemon->started());
        ASSERT_TRUE(daemon->waitForLine("no-device mode's scanner .* is connected", kStartBoundMs))
            << daemon->output().constData();
    }
    // The arguments the stand-in was started with, once it is recorded.
    QStringList started() {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (std::chrono::steady_clock::now() < end && daemon->running()) {
            QFile f(record);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& l : f.readAll().split('\n'))
                    if (l.startsWith("RoadQuickMenu\t")) return QString::fromUtf8(l).split('\t').mid(1);
            readOutputs(100);
        }
        return {};
    }
};

TEST_F(RoadQuickMenu, TheButtonsScanReachesTheQuickMenuAndItsCloseEndsIt) {
    copySamplePages();
    startPrograms({}, {"QV_LAUNCH_REGISTRY=" + registry()});
    if (IsSkipped()) return;
    sendScansToTheQuickMenu();
    if (HasFatalFailure()) return;

    pressButton();
    const QStringList args = started();
    ASSERT_EQ(args.size(), 2) << daemon->output().constData() << engine->output().constData();
    EXPECT_TRUE(args[0].endsWith("/ScanInfoForQM.plist"));
    EXPECT_TRUE(args[1].endsWith("/ScanResultForQM.plist"));
    const QVariantMap info = readWithPlistutil(args[0]);
    EXPECT_EQ(info.value("ScanMode").toInt(), 5);
    EXPECT_EQ(info.value("LastContent").toInt(), 1);
    const QVariantMap summary = readWithPlistutil(args[1]);
    EXPECT_EQ(summary.value("DocType").toMap().value("DocumentCount").toInt(), 1);
    // Stored before the quick menu shows it.
    EXPECT_EQ(contents(), 1);

    // The close ends the scan: the engine removes the start files with it, and the daemon its work.
    QFile(go).open(QIODevice::WriteOnly);
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (std::chrono::steady_clock::now() < end && QFileInfo::exists(args[0]))
        readOutputs(100);
    EXPECT_FALSE(QFileInfo::exists(args[0])) << engine->output().constData();
    EXPECT_TRUE(engine->running());
    EXPECT_TRUE(daemon->running());
    EXPECT_EQ(contents(), 1);
}

// The real quick menu in the stand-in's place, on a virtual X server: the engine starts it with the
// start files of the button's scan and its window shows.
class RealQuickMenu : public RoadQuickMenu {
protected:
    // Points of the home window on the test's screen: its Application menu and that menu's quick-menu
    // settings row.
    static constexpr QPoint kApplicationMenu{42, 10}, kQuickMenuSettingsItem{92, 83};
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        RoadQuickMenu::SetUp();
    }
    QString tool(const QStringList& args) {
        const auto out = runTool("timeout", QStringList{"120", xdotool} + args, 150000);
        return out ? QString::fromLatin1(*out).trimmed() : QString();
    }
    bool windowShown() { return !tool({"search", "--onlyvisible", "--name", "^Quick Menu$"}).isEmpty(); }
    // The screen as it is now, kept beside the test's files for a failure's message.
    std::string screen(const char* name) {
        const QString file = dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        runTool("import", {"-window", "root", file});
        return " (screen: " + file.toStdString() + ")";
    }
    // Scans with the button; the quick menu runs with `quickMenuEnvironment` on the test's display
    // (the road's other programs draw nowhere). Sets `window` and `startFiles`.
    void scanToTheQuickMenu(const QStringList& quickMenuEnvironment) {
        startForTheQuickMenu(quickMenuEnvironment);
        if (IsSkipped() || HasFatalFailure()) return;
        pressToTheQuickMenu();
    }
    // The road's programs started, with the user's profiles sending their scans to the real quick menu.
    void startForTheQuickMenu(const QStringList& quickMenuEnvironment) {
        QJsonArray arguments{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + qEnvironmentVariable("DISPLAY"),
                             "QV_ALERT_RECORD=" + alerts};
        for (const QString& e : quickMenuEnvironment)
            arguments << e;
        arguments << QStringLiteral(QV_ACTIONPICKER_PATH);
        const QJsonObject entries{{QString::fromLatin1(qv::kSuitePrefix) + ".ActionPicker",
                                   QJsonObject{{"executable", "/usr/bin/env"}, {"arguments", arguments}}}};
        const QString file = dir + "/registry-real.json";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(entries).toJson());
        }
        copySamplePages();
        startPrograms({}, {"QV_LAUNCH_REGISTRY=" + file});
        if (IsSkipped()) return;
        sendScansToTheQuickMenu();
    }
    // The button's scan, up to the quick menu's window.
    void pressToTheQuickMenu() {
        pressButton();
        // The scan and the quick menu's start take up to twice the scan's bound on a loaded machine
        // (many times longer in a checked tree), more than one search of the window waits.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(qv::testing::programBoundMs(2 * kScanBoundMs));
        while (window.isEmpty() && std::chrono::steady_clock::now() < deadline)
            window =
                tool({"search", "--sync", "--onlyvisible", "--name", "^Quick Menu$"}).split('\n').value(0);
        ASSERT_FALSE(window.isEmpty()) << "the quick menu's window did not show\n"
                                       << engine->output().constData() << daemon->output().constData();
        EXPECT_EQ(contents(), 1); // stored before the quick menu shows it
        // The start files the engine started it with, which the scan's end removes.
        for (const pid_t pid : childrenNamed(engine->pid(), "ActionPicker")) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly))
                for (const QByteArray& a : cmdline.readAll().split('\0'))
                    if (a.endsWith("ForQM.plist")) startFiles << QString::fromLocal8Bit(a);
        }
        ASSERT_EQ(startFiles.size(), 2) << "the quick menu was not started with two start files";
        tool({"windowactivate", "--sync", window});
    }
    // Reads the programs' output until `done` holds or the scan's bound passes.
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (std::chrono::steady_clock::now() < end && !done())
            readOutputs(200);
        return done();
    }
    bool quickMenuRunning() { return !childrenNamed(engine->pid(), "ActionPicker").empty(); }
    bool startFilesGone() {
        return std::none_of(startFiles.begin(), startFiles.end(),
                            [](const QString& f) { return QFileInfo::exists(f); });
    }

    QString xdotool, window, alerts = dir + "/alerts.txt";
    QStringList startFiles;
};

// Escape asks whether to keep the files (answered Keep), and the quick menu's cancel and close end
// the scan.
TEST_F(RealQuickMenu, TheScanShowsAndKeepingItsFilesEndsIt) {
    scanToTheQuickMenu({"QV_ALERT_ANSWER=1"});
    if (IsSkipped() || HasFatalFailure()) return;
    // Its first second over, Escape with the list focused asks about the files.
    ASSERT_TRUE(waitFor([&] {
        tool({"key", "--window", window, "Escape"});
        return QFileInfo::exists(alerts);
    })) << engine->output().constData();
    QFile answered(alerts);
    ASSERT_TRUE(answered.open(QIODevice::ReadOnly));
    EXPECT_TRUE(answered.readAll().startsWith("QM_DELETE_FILE\t"));
    // Kept: the quick menu leaves, and the engine took the cancel and the close and ended the scan.
    EXPECT_TRUE(waitFor([&] { return !windowShown(); }));
    EXPECT_TRUE(waitFor([&] { return startFilesGone(); })) << engine->output().constData();
    EXPECT_TRUE(engine->running());
    EXPECT_TRUE(daemon->running());
    EXPECT_EQ(contents(), 1); // kept
}

// A click on the user's application hands the scan over to the real engine, whose answer closes the
// quick menu; its settings file shows the launch.
TEST_F(RealQuickMenu, AClickOnAnApplicationHandsTheScanOver) {
    // The user's applications: one group with one viewer.
    ASSERT_TRUE(QDir().mkpath(dir + "/share/ActionPicker"));
    ASSERT_TRUE(qv::plist::writePlist(
        dir + "/share/ActionPicker/NewQMGroupSetting.plist",
        QVariantMap{{"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{}}, {"Label", "Viewers"}}}}},
        qv::plist::Format::Xml));
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    const QString qmSettings = prefs + u'/' + qv::kSuitePrefix + ".NewQMSetting.plist";
    QFile::remove(qmSettings);
    ASSERT_TRUE(QDir().mkpath(prefs));
    ASSERT_TRUE(qv::plist::writePlist(
        prefs + u'/' + qv::kSuitePrefix + ".QuvindraDazuSetting.plist",
        QVariantMap{
            {"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                   {"CloudService App List", QVariantList{}},
                                   {"Application List",
                                    QVariantList{QVariantMap{{"Application Command", 100},
                                                             {"Application Name", "Viewer"},
                                                             {"Application Description", "Opens scans"},
                                                             {"Application Location", "/bin/true"},
                                                             {"Support Format", 0}}}}}}},
        qv::plist::Format::Xml));
    scanToTheQuickMenu({"QV_SHARE_DIR=" + dir + "/share"});
    if (IsSkipped() || HasFatalFailure()) return;
    // The first entry's cell: right of the 188-point toolbar, below the group's 30-point header;
    // clicks count once the window's first second is over.
    ASSERT_TRUE(waitFor([&] {
        tool({"mousemove", "--window", window, "283", "105", "click", "1"});
        return !quickMenuRunning();
    })) << "the quick menu did not end\n"
        << engine->output().constData();
    EXPECT_FALSE(QFileInfo::exists(alerts)) << "the quick menu showed a message";
    const QVariantMap stored = readWithPlistutil(qmSettings);
    EXPECT_TRUE(QString::fromUtf8(QJsonDocument::fromVariant(stored).toJson()).contains("Launch Times"));
    EXPECT_TRUE(engine->running());
    EXPECT_TRUE(daemon->running());
    EXPECT_EQ(contents(), 1);
}

// Before any scan, the home window's Application menu opens the quick menu's customisation; the
// application the user takes off the list there is not offered by the quick menu of the next scan.
TEST_F(RealQuickMenu, TheHomeWindowsCustomisationIsInTheNextScansQuickMenu) {
#ifndef QV_HOME_APPLICATION_BUILT
    GTEST_SKIP() << "the home application is not part of this build";
#endif
    // The user's applications: one group with two programs.
    ASSERT_TRUE(QDir().mkpath(dir + "/share/ActionPicker"));
    ASSERT_TRUE(qv::plist::writePlist(
        dir + "/share/ActionPicker/NewQMGroupSetting.plist",
        QVariantMap{{"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{}}, {"Label", "Viewers"}}}}},
        qv::plist::Format::Xml));
    QVariantList applications;
    for (const QString& name : {QStringLiteral("Viewer"), QStringLiteral("Editor")})
        applications << QVariantMap{{"Application Command", 100 + int(applications.size())},
                                    {"Application Name", name},
                                    {"Application Description", "Opens scans"},
                                    {"Application Location", "/bin/true"},
                                    {"Support Format", 0}};
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QFile::remove(prefs + u'/' + qv::kSuitePrefix + ".NewQMSetting.plist");
    ASSERT_TRUE(QDir().mkpath(prefs));
    ASSERT_TRUE(
        qv::plist::writePlist(prefs + u'/' + qv::kSuitePrefix + ".QuvindraDazuSetting.plist",
                              QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                                                 {"CloudService App List", QVariantList{}},
                                                                 {"Application List", applications}}}},
                              qv::plist::Format::Xml));
    // The newcomer's tour was seen and the set-up wizard has run: the home window opens alone.
    {
        qv::Defaults tutorial(QString::fromLatin1(qv::kSuitePrefix) + ".QuvindraTutorial.plist");
        tutorial.setValue("tutorialVersion", 1);
        tutorial.setValue("tutorialShown", true);
        tutorial.setValue("tutorialSwitch", false);
        const QString notices = QString::fromStdString(qv::paths::suiteSupportDir()) + "/ResidentNotices";
        ASSERT_TRUE(QDir().mkpath(notices));
        ASSERT_TRUE(qv::plist::writePlist(notices + "/WizardStatus.plist", QVariantMap{{"WizardLaunched", 1}},
                                          qv::plist::Format::Xml));
    }
    // The quick menu shows its controls to assistive tools, through which the test reads them.
    const QStringList shared{"QV_SHARE_DIR=" + dir + "/share", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
    startForTheQuickMenu(shared);
    if (IsSkipped() || HasFatalFailure()) return;
    startAccessibility();
    if (IsSkipped() || HasFatalFailure()) return;

    // The home window on the test's display, before any scan.
    QStringList homeEnvironment = environment;
    homeEnvironment.removeAll("QT_QPA_PLATFORM=offscreen");
    homeEnvironment << "QT_QPA_PLATFORM=xcb"
                    << "DISPLAY=" + qEnvironmentVariable("DISPLAY") << "QV_ALERT_RECORD=" + alerts << shared;
    auto home = std::make_unique<Program>("QuvindraDazuMain", homeEnvironment);
    ASSERT_TRUE(home->started());
    QString homeWindow;
    ASSERT_TRUE(waitFor([&] {
        homeWindow =
            tool({"search", "--onlyvisible", "--pid", QString::number(home->pid())}).section('\n', -1);
        return !homeWindow.isEmpty();
    })) << home->output().constData();
    // Application ▸ Quick Menu Settings…: the menu bar's first menu, its third row.
    QString customise;
    ASSERT_TRUE(waitFor([&] {
        tool({"windowactivate", "--sync", homeWindow});
        tool({"mousemove", "--window", homeWindow, QString::number(kApplicationMenu.x()),
              QString::number(kApplicationMenu.y()), "click", "1"});
        tool({"mousemove", "--window", homeWindow, QString::number(kQuickMenuSettingsItem.x()),
              QString::number(kQuickMenuSettingsItem.y()), "click", "1"});
        customise =
            tool({"search", "--onlyvisible", "--name", "^Customize the Quick Menu$"}).section('\n', -1);
        if (customise.isEmpty()) tool({"key", "--window", homeWindow, "Escape"});
        return !customise.isEmpty();
    })) << "the customisation window did not show\n"
        << home->output().constData() << screen("menu");

    // The window has the keyboard, its outline the focus on the first application, the Viewer:
    // Space takes it off the list, Escape closes the window, which keeps the change.
    ASSERT_TRUE(waitFor([&] {
        tool({"windowfocus", "--sync", customise});
        return tool({"getwindowfocus"}) == customise;
    })) << screen("unfocused");
    tool({"key", "space"});
    tool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] {
        return tool({"search", "--onlyvisible", "--name", "^Customize the Quick Menu$"}).isEmpty();
    })) << home->output().constData()
        << screen("customise");

    // The next scan's quick menu offers the Editor and no longer the Viewer.
    pressToTheQuickMenu();
    if (HasFatalFailure()) return;
    const std::vector<pid_t> quickMenu = childrenNamed(engine->pid(), "ActionPicker");
    ASSERT_EQ(quickMenu.size(), 1u);
    std::optional<QStringList> offered;
    ASSERT_TRUE(waitFor([&] {
        offered = accessibleNames(quickMenu.front(), "push button");
        return offered && offered->contains("Editor");
    })) << "the quick menu does not offer the Editor: "
        << offered.value_or(QStringList{"(no accessible application)"}).join(", ").toStdString()
        << screen("quickmenu");
    EXPECT_FALSE(offered->contains("Viewer")) << offered->join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(alerts)) << "a program showed a message";
}

} // namespace
} // namespace qv::mainroad
