#pragma once

// The programs of the main road on the test's private bus and home: the registration engine and the
// scan daemon in its no-device mode, fed with the sample sides; and the tools nobody here wrote that
// read what they leave (plistutil, sqlite3). Including it gives the test program its private bus.

#include "SimulatedScanner.h"

#include "QVMonitorConfigController.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Accessibility.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace qv::mainroad {

using qv::testing::ChildProcess;

inline constexpr int kStartBoundMs = 30000;
inline constexpr int kScanBoundMs = 180000;
// What the test build of the daemon logs once it has opened the simulated scanner's link.
inline constexpr char kUsbScannerConnected[] = "simulated scanner .* is opened";

inline QString path(const std::string& s) {
    return QString::fromStdString(s);
}

// A tool's standard output, or nullopt when it could not run, failed or did not end within the
// bound (`ms` times the checker's slowdown: the suite's own tools, the page generator among them,
// are checked programs in a sanitizer tree).
inline std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                         int ms = 60000) {
    ChildProcess p;
    if (!p.start(program, arguments, {std::nullopt, ChildProcess::Errors::Discarded})) return std::nullopt;
    if (!p.waitForFinished(qv::testing::programBoundMs(ms)) || p.exitCode() != 0) return std::nullopt;
    return p.takeOutput();
}

inline QVariantMap readWithPlistutil(const QString& file) {
    const auto xml = runTool("plistutil", {"-i", file, "-f", "xml", "-o", "-"});
    return xml ? qv::plist::fromPlistData(*xml).toMap() : QVariantMap();
}

inline QString sqlite(const QString& store, const QString& query) {
    const auto out = runTool("sqlite3", {"-readonly", store, query});
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

// The process ids of a program's children that run `name`.
inline std::vector<pid_t> childrenNamed(pid_t parent, const QString& name) {
    std::vector<pid_t> out;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (comm) state ppid ...": the name may hold blanks, so it is read up to the last ")".
        const QString text = QString::fromLocal8Bit(stat.readAll());
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QStringList rest = text.mid(close + 2).split(' ');
        if (rest.size() > 1 && pid_t(rest[1].toInt()) == parent &&
            text.mid(open + 1, close - open - 1) == name)
            out.push_back(pid);
    }
    return out;
}

// A program of the road, its standard error merged into what the test reads.
class Program {
public:
    // A program of the build's folder by its name, or another by its path.
    Program(const QString& name, const QStringList& environment, const QStringList& arguments = {})
        : name_(name) {
        started_ = child_.start(name.startsWith('/') ? name : QStringLiteral(QV_BIN_DIR "/") + name,
                                arguments, {environment, ChildProcess::Errors::Merged});
    }
    bool started() const { return started_; }
    pid_t pid() const { return child_.pid(); }
    bool running() { return child_.running(); }
    // Whether the program still runs, or how it ended, in words for a failure message.
    std::string state() { return child_.running() ? "still running" : child_.howItEnded(); }
    // Waits until the program's output holds `pattern`; false when it ends or the bound (times the
    // checker's slowdown) passes.
    bool waitForLine(const QString& pattern, int ms) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(qv::testing::programBoundMs(ms));
        const QRegularExpression re(pattern);
        while (!re.match(QString::fromUtf8(output())).hasMatch()) {
            if (std::chrono::steady_clock::now() >= end || !child_.running()) return false;
            child_.waitForOutput(200);
        }
        return true;
    }
    // Everything the program wrote so far, with what waits in the pipe: the pipe is read here too,
    // so that a program that writes much while a test waits for something else never blocks on it.
    const QByteArray& output() {
        while (child_.waitForOutput(0)) {
        }
        log_ += child_.takeOutput();
        return log_;
    }
    // Reads the program's output for up to `ms`.
    void readOutput(int ms) {
        child_.waitForOutput(ms);
        output();
    }
    // Asks the program to quit; true when it ended by itself with status 0 within the bound (times
    // the checker's slowdown).
    bool quit(int ms) {
        if (pid() <= 0) return true;
        ::kill(pid(), SIGTERM);
        const bool ended = child_.waitForFinished(qv::testing::programBoundMs(ms));
        output();
        if (!ended) child_.kill();
        return ended && child_.exitCode() == 0;
    }
    // Waits for the program to end by itself; false when it still runs after the bound (times the
    // checker's slowdown).
    bool waitForEnd(int ms) {
        const bool ended = child_.waitForFinished(qv::testing::programBoundMs(ms));
        output();
        return ended;
    }
    const QString& name() const { return name_; }

private:
    QString name_;
    ChildProcess child_;
    QByteArray log_;
    bool started_ = false;
};

class RoadPrograms : public ::testing::Test {
protected:
    // Each test starts with an empty library: the contents an earlier test of this program stored
    // would answer its searches too.
    void SetUp() override {
        for (const char* folder : {"/Managed", "/Assistant"})
            QDir(path(qv::paths::suiteSupportDir()) + folder).removeRecursively();
        QDir(markerAttributesFolder()).removeRecursively();
    }
    // Where the daemon's keyword step leaves the attribute list of each PDF it finished.
    static QString markerAttributesFolder() {
        return path(qv::paths::runtimeDir()) + "/TemporaryItems/MarkerOCRFiles";
    }

    // Copies the sample sides (of the named sheets, or all) into the test's page folder, so that the
    // feed never touches the build's own.
    void copySamplePages(const QStringList& sheets = {}) {
        pages = path(qv::paths::cachesDir()) + "/mainroad-pages";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        for (const QString& side : QDir(QV_SAMPLE_PAGES_DIR).entryList({"*.jpg", "*.json"}, QDir::Files))
            if (sheets.isEmpty() || sheets.contains(side.section('-', 0, 1))) {
                ASSERT_TRUE(QFile::copy(QString(QV_SAMPLE_PAGES_DIR) + "/" + side, pages + "/" + side));
            }
    }

    // Starts the engine (with the further environment) and the daemon in its no-device mode with the
    // pages of `pages` and the further test-mode settings.
    void startPrograms(const QVariantMap& testModeSettings = {}, const QStringList& engineEnvironment = {}) {
        prepareRoad();
        QVariantMap settings{{"NoDeviceMode", 1}, {"RawFolderPath", pages}, {"SerialNo", "NODEV000001"}};
        settings.insert(testModeSettings);
        ASSERT_TRUE(
            qv::plist::writePlist(testMode + "/QueltQvTestMode.plist", settings, qv::plist::Format::Xml));

        // The daemon's windows on the test's display (DISPLAY), where an assistive tool reads them.
        if (windowsOnDisplay) {
            environment.removeAll("QT_QPA_PLATFORM=offscreen");
            environment << "QT_QPA_PLATFORM=xcb"
                        << "DISPLAY=" + qEnvironmentVariable("DISPLAY");
            if (accessibilityBus && accessibilityBus->running())
                environment << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
            else
                startAccessibility();
            if (HasFatalFailure() || IsSkipped()) return;
        }
        startEngine(engineEnvironment);
        daemon = std::make_unique<Program>("QvhResident", environment);
        ASSERT_TRUE(daemon->started());
        if (!daemon->waitForLine("no-device mode's scanner .* is connected|needs the USB layer",
                                 kStartBoundMs))
            FAIL() << "the daemon did not connect its no-device scanner:\n" << daemon->output().constData();
        if (daemon->output().contains("needs the USB layer"))
            GTEST_SKIP() << "the USB layer is not available here; the no-device scanner needs its driver";
    }
    // Starts the engine and the test build of the daemon whose USB bus is the scanner simulator's,
    // with one scanner plugged in that feeds the sheets of `pages`. The scanner was set up before, as
    // the set-up wizard leaves it: the daemon's settings hold its device record and default profiles.
    void startProgramsWithSimulatedScanner() {
        // The test build lives apart from the programs it starts.
        prepareRoad(
            {"QVH_SIMULATED_SCANNER_PAGES=" + pages, "QVH_IMGMONITOR_PATH=" QV_BIN_DIR "/QvhImgMonitor"});
        {
            auto* settings = qv::config::QVMonitorConfigController::shareInstance();
            settings->checkAndAddDefaultDeviceProfiles(kSimulatedScannerHardwareType,
                                                       kSimulatedScannerSerial);
            ASSERT_EQ(settings->saveConfig(), 0);
            qv::config::QVMonitorConfigController::deallocInstance();
        }
        startEngine();
        daemon = std::make_unique<Program>(QV_SIMULATED_USB_DAEMON, environment);
        ASSERT_TRUE(daemon->started());
        if (!daemon->waitForLine(kUsbScannerConnected, kStartBoundMs))
            FAIL() << "the daemon did not connect the simulated scanner:\n" << daemon->output().constData();
    }
    void startEngine(const QStringList& extraEnvironment = {}) {
        engine = std::make_unique<Program>("QvhRegister", environment + extraEnvironment);
        ASSERT_TRUE(engine->started());
        // The engine makes the home folder right after it shows itself on the bus; a scan that starts
        // before then finds no folder to save into. A user starts the engine long before a scan.
        const QString home = QDir::homePath() + "/Documents/Quvindra Zove folder";
        for (int waited = 0; !QFileInfo(home).isDir() && waited < qv::testing::programBoundMs(kStartBoundMs);
             waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(QFileInfo(home).isDir()) << "the engine made no home folder:\n"
                                             << engine->output().constData();
        // The folder of an earlier engine is there at once: this one is waited for until it owns
        // its bus name, by when a terminate signal meets its handler.
        const QString name = QStringLiteral("string:jp.co.quelt.p%1").arg(engine->pid());
        auto onBus = [&] {
            const auto said =
                runTool("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name});
            return said && said->contains("boolean true");
        };
        for (int waited = 0; !onBus() && waited < qv::testing::programBoundMs(kStartBoundMs); waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(onBus()) << "the engine did not join the bus:\n" << engine->output().constData();
    }

    // The environment of the road's programs: the test's own without the switch that keeps the
    // daemon off USB, a test-mode folder of the test's own (its file written by a test that needs
    // one) and `extra`.
    void prepareRoad(const QStringList& extra = {}) {
        // A scan of an earlier test of this program that was ended by force may have left its work
        // folder; what a test checks is its own scan's.
        QDir(path(qv::paths::workDir())).removeRecursively();
        testMode = path(qv::paths::cachesDir()) + "/mainroad-testmode";
        QDir(testMode).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(testMode));
        environment.clear();
        for (char** e = environ; *e; ++e)
            if (!QByteArray(*e).startsWith("QVH_RESIDENT_USB=") &&
                !QByteArray(*e).startsWith("QV_PROGRAM_DIRS=") &&
                (programFoldersOfTests || !QByteArray(*e).startsWith("QVH_WEBSDK_PATH=")))
                environment << QString::fromLocal8Bit(*e);
        // The test build of the daemon is one of the suite's programs to the others, from its own folder.
        if (programFoldersOfTests)
            environment << "QV_PROGRAM_DIRS=" + qEnvironmentVariable("QV_PROGRAM_DIRS") + u':' +
                               QFileInfo(QStringLiteral(QV_SIMULATED_USB_DAEMON)).path();
        environment << "QVH_TEST_MODE_DIR=" + testMode << "QT_QPA_PLATFORM=offscreen" << extra;
        store = path(qv::paths::suiteSupportDir()) + "/Managed/QuvindraDazu.sqlite";
    }

    // A clean quit is checked by the tests themselves; a program that does not quit within the bound
    // is ended.
    void TearDown() override {
        for (Program* p : {daemon.get(), engine.get()})
            if (p && p->running()) p->quit(15000);
        if (accessibilityBus && accessibilityBus->running()) accessibilityBus->quit(15000);
    }

    // The desktop's accessibility layer on the test's private session bus, as a desktop session starts
    // it: the bus launcher, which starts the accessibility bus and its registry and tells the programs
    // to show their controls on it (the daemon's programs, the image check among them, start after it).
    void startAccessibility() {
        const QString launcher = qv::testing::accessibilityLauncher();
        if (launcher.isEmpty()) {
            GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is not installed";
            return;
        }
        accessibilityBus =
            std::make_unique<Program>(launcher, environment, qv::testing::accessibilityLauncherArguments());
        ASSERT_TRUE(accessibilityBus->started());
        ASSERT_TRUE(qv::testing::waitUntil(qv::testing::accessibilityBusUp,
                                           qv::testing::programBoundMs(kStartBoundMs)))
            << "the accessibility bus did not start:\n"
            << accessibilityBus->output().constData();
        // Qt's programs show their controls there once the bus says assistive tools are in use.
        environment << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
    }
    // The names of the shown and enabled controls of `role` of the process `pid`, as an assistive
    // tool reads them; none when the tool finds no accessible application of the process.
    std::optional<QStringList> accessibleNames(pid_t pid, const QString& role) {
        const auto out = runTool("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(pid),
                                             "--role", role, "--list"});
        if (!out) return std::nullopt;
        return QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts);
    }

    // The scanner's button: the no-device scanner's, or the simulated USB scanner's, whose press the
    // daemon's button watch reads from the scanner. A press the daemon does not take is logged with
    // the reason; should one still be lost, the press is repeated, at most three times, once the
    // daemon has not logged it within a generous bound.
    void pressButton() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_EQ(::kill(daemon->pid(), SIGUSR1), 0);
            if (daemon->waitForLine("scanner button is pressed|scanner button starts a scan", kStartBoundMs))
                return;
        }
        FAIL() << "the daemon took none of three button presses:\n" << daemon->output().constData();
    }

    // The scan-settings file of the daemon's first work folder, once written.
    QString waitForScanSettings() {
        const QString file = path(qv::paths::workDir()) + "/ScanProc000/QvhImgScanSettings.plist";
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (!QFile::exists(file) && std::chrono::steady_clock::now() < end && daemon->running())
            readOutputs(100);
        return QFile::exists(file) ? file : QString();
    }

    // Reads what the programs wrote, waiting up to `ms` for the daemon: a pipe nobody reads would
    // stop a program that writes into it once it is full.
    void readOutputs(int ms) {
        if (engine) engine->output();
        daemon->readOutput(ms);
    }

    int contents() { return sqlite(store, "SELECT count(*) FROM Content;").toInt(); }
    // The file of the newest content in the store: in the store's folder or in the profile's save
    // folder in the home folder. Empty when it is not found.
    QString newestContentFile() {
        const QString file = sqlite(store, "SELECT fileName FROM Content ORDER BY Z_PK DESC LIMIT 1;");
        if (file.isEmpty()) return {};
        for (const QString& root : {QFileInfo(store).path(), QDir::homePath()}) {
            QDirIterator it(root, {file}, QDir::Files, QDirIterator::Subdirectories);
            if (it.hasNext()) return it.next();
        }
        return {};
    }
    // The image server's process id once it has started a worker on the scan's pages; 0 when the
    // daemon ends, the store holds more than `before` contents or the bound passes first.
    pid_t imageServerAtWork(int before) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (std::chrono::steady_clock::now() < end && daemon->running() && contents() == before) {
            const std::vector<pid_t> server = childrenNamed(daemon->pid(), "QvhImgMonitor");
            if (!server.empty() && !childrenNamed(server.front(), "QvhImgProc").empty())
                return server.front();
            readOutputs(20);
        }
        return 0;
    }
    // Waits until the store holds more than `before` contents; false when the daemon ends or the
    // bound passes first.
    bool waitForContentAfter(int before) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (contents() == before && std::chrono::steady_clock::now() < end && daemon->running())
            readOutputs(200);
        return contents() > before;
    }
    // Waits until the engine has ended the recognition of the content `id`, with its recognised text
    // stored or not; false when the engine ends or the bound passes first. (In mainroad_tests.)
    bool waitForRecognition(const QString& id);

    QString pages, testMode, store;
    // Whether the road's programs also trust the folders of the test's own programs and of the test
    // build of the daemon (QV_PROGRAM_DIRS), and keep the test main's switch that starts no web
    // service; the shipped programs need neither.
    bool programFoldersOfTests = true;
    // Whether startPrograms shows the daemon's windows on the test's display (the test sees that it
    // has one), on the accessibility bus.
    bool windowsOnDisplay = false;
    QStringList environment;
    std::unique_ptr<Program> engine, daemon;
    std::unique_ptr<Program> accessibilityBus;
};

} // namespace qv::mainroad
