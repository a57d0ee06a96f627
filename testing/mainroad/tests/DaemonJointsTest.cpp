// The scan daemon's joints with its neighbours, on the shipped program's code: the test build of the
// daemon with the scanner simulator's USB bus on the test's private bus and home. What the daemon
// learns of the connected scanner reaches its settings, an outside application's registration
// takes that scanner over, and a scanner that arrives while the authorisation window is open, while
// a scan runs on another, or after the computer slept during a scan, is not added.

#include "RoadPrograms.h"

#include "FakeNotificationServer.h"

#include "DaemonBundle.h"
#include "RawLineFirmwareFile.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/pagegen/BookSpread.h"
#include "qv/pagegen/PageGen.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeLogind.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace qv::mainroad;

namespace {

// The login manager's stand-in lives on a private system bus, which the programs inherit.
struct SystemBusEnvironment : ::testing::Environment {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBusEnvironment);

QString settingFile() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

// The device record of the simulated scanner in the daemon's setting file, empty when there is none.
QVariantMap scannerRecord() {
    for (const QVariant& d : readWithPlistutil(settingFile()).value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo").toString() == kSimulatedScannerSerial) return d.toMap();
    return {};
}

class DaemonJoints : public RoadPrograms {
protected:
    // The scanner's record as the set-up leaves it, without the name and firmware the daemon learns
    // once the scanner is connected.
    void seedScannerRecord() {
        prepareRoad({"QVH_SIMULATED_SCANNER_PAGES=" + path(qv::paths::cachesDir()),
                     "QVH_IMGMONITOR_PATH=" QV_BIN_DIR "/QvhImgMonitor"});
        // The set-up also listed the applications installed then (with a home application, whose folder
        // this test has not: the daemon keeps the list it finds).
        const QString home = path(qv::paths::cachesDir()) + "/joints-home.app";
        ASSERT_TRUE(QDir().mkpath(home));
        qv::config::ConfigEnvironment env = qv::config::ConfigEnvironment::system();
        env.extApps.homeApplicationFolder = [home] { return home; };
        qv::config::QVMonitorConfigController::setEnvironment(env);
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        ASSERT_NE(settings, nullptr);
        settings->checkAndAddDefaultDeviceProfiles(kSimulatedScannerHardwareType, kSimulatedScannerSerial);
        settings->refreshExtAppList();
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
        qv::config::QVMonitorConfigController::setEnvironment(std::nullopt);
        QVariantMap root = qv::plist::readPlist(settingFile()).toMap();
        QVariantList devices = root.value("Devices").toList();
        for (QVariant& d : devices) {
            QVariantMap record = d.toMap();
            record.remove("DeviceName");
            record.remove("FirmwareVersion");
            d = record;
        }
        root.insert("Devices", devices);
        ASSERT_TRUE(qv::plist::writePlist(settingFile(), root, qv::plist::Format::Xml));
    }

    void startDaemon() {
        daemon = std::make_unique<Program>(QV_SIMULATED_USB_DAEMON, environment);
        ASSERT_TRUE(daemon->started());
        if (!daemon->waitForLine(kUsbScannerConnected, kStartBoundMs))
            FAIL() << "the daemon did not connect the simulated scanner:\n" << daemon->output().constData();
    }

    // Waits until the scanner's stored record satisfies `done`.
    template <typename F> QVariantMap waitForRecord(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
        QVariantMap record = scannerRecord();
        while (!done(record) && std::chrono::steady_clock::now() < end && daemon->running()) {
            readOutputs(200);
            record = scannerRecord();
        }
        return record;
    }

    // An outside application in a bundle of its own, listed in the user's Extension folder.
    QString installApplication(const QString& bundleId) {
        const QString bundle = path(qv::paths::applicationSupportDir()) + "/Apps/Viewer.app";
        const QString executable = bundle + "/Contents/MacOS/Viewer";
        EXPECT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
        QFile::remove(executable);
        EXPECT_TRUE(QFile::copy(QStringLiteral(QVH_EXTAPP_SENDER_PATH), executable));
        EXPECT_TRUE(QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_TRUE(qv::plist::writePlist(bundle + "/Contents/Info.plist",
                                          QVariantMap{{"CFBundleIdentifier", bundleId}},
                                          qv::plist::Format::Xml));
        const QString extensions =
            path(qv::paths::applicationSupportDir()) + "/Quelt/Quvindra/Quvindra Manager/Extension";
        EXPECT_TRUE(QDir().mkpath(extensions));
        EXPECT_TRUE(qv::plist::writePlist(
            extensions + "/" + bundleId + ".qv.plist",
            QVariantMap{{"Info", QVariantMap{{"IFVersion", 1}, {"FileVersion", 1}}},
                        {"Launch", QVariantMap{{"AppPath", bundle}, {"Label", "Viewer"}}}},
            qv::plist::Format::Xml));
        return executable;
    }

    // The application's request (256 register, 512 release) and the daemon's answer, "RC <code>".
    std::string send(const QString& executable, int command) {
        const auto out = runTool(executable, {QString::number(daemon->pid()), QString::number(command)});
        return out ? out->trimmed().toStdString() : std::string("no answer");
    }
};

TEST_F(DaemonJoints, TheConnectedScannerNamesItsRecordAndCanBeTakenOverByAnApplication) {
    const QString viewer = installApplication("org.example.viewer");
    seedScannerRecord();
    if (HasFatalFailure()) return;
    startDaemon();
    if (HasFatalFailure()) return;

    // The model and the firmware come from the scanner the device layer opened.
    const QVariantMap record =
        waitForRecord([](const QVariantMap& r) { return !r.value("FirmwareVersion").toString().isEmpty(); });
    EXPECT_EQ(record.value("DeviceType").toInt(), kSimulatedScannerHardwareType);
    EXPECT_EQ(record.value("DeviceName").toString(), QString("Raven-") + kSimulatedScannerSerial)
        << daemon->output().constData();
    EXPECT_EQ(record.value("FirmwareVersion").toString(), "0H10");

    // With the scanner connected, the application's registration is taken and released again.
    EXPECT_EQ(send(viewer, 256), "RC 0") << daemon->output().constData();
    EXPECT_EQ(send(viewer, 256), "RC 3") << "registered already";
    EXPECT_EQ(send(viewer, 512), "RC 0");
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The daemon with a control of the simulated bus: the scanner unplugged and plugged again, a
// second scanner, a scan held in progress, the authorisation window's state.
class DaemonAdmission : public DaemonJoints {
protected:
    void SetUp() override {
        DaemonJoints::SetUp();
        ASSERT_TRUE(logind.isValid());
        ASSERT_TRUE(QDir().mkpath(path(qv::paths::cachesDir())));
        control = path(qv::paths::cachesDir()) + "/scanner-control";
        QFile::remove(control);
        ASSERT_EQ(::mkfifo(QFile::encodeName(control).constData(), 0600), 0);
        qputenv("QVH_SIMULATED_SCANNER_CONTROL", QFile::encodeName(control));
    }
    void TearDown() override {
        DaemonJoints::TearDown();
        qunsetenv("QVH_SIMULATED_SCANNER_CONTROL");
    }
    int count(const QString& pattern) {
        return int(QString::fromUtf8(daemon->output()).count(QRegularExpression(pattern)));
    }
    // Waits until the daemon's output holds `pattern` `n` times, within the bound (the start's, or
    // a scan's for the scan's work).
    bool waitForCount(const QString& pattern, int n, int boundMs = kStartBoundMs) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(boundMs));
        while (count(pattern) < n) {
            if (std::chrono::steady_clock::now() >= end || !daemon->running()) return false;
            daemon->readOutput(200);
        }
        return true;
    }
    // Waits until `done`, reading the daemon's output meanwhile.
    template <typename F> bool waitFor(F done) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end || !daemon->running()) return false;
            daemon->readOutput(100);
        }
        return true;
    }
    // One command to the simulated bus, once the daemon has run it.
    void command(const QString& line) {
        const int before = count("control ran " + QRegularExpression::escape(line) + "\\.");
        const int fd = ::open(QFile::encodeName(control).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const QByteArray bytes = line.toUtf8() + '\n';
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        ASSERT_TRUE(waitForCount("control ran " + QRegularExpression::escape(line) + "\\.", before + 1))
            << line.toStdString() << "\n"
            << daemon->output().constData();
    }
    // The scanner leaves and comes back.
    void replug() {
        command("unplug");
        command("plug");
    }

    // Runs xdotool on the test's display; its output, trimmed.
    QString tool(const QStringList& args) {
        const auto out = runTool("timeout", QStringList{"120", xdotool} + args, 150000);
        return out ? QString::fromLatin1(*out).trimmed() : QString();
    }
    // Scans one sheet with the overhead scanner whose profile leaves the cut to the user, up to the
    // crop-mode choice on the test's display; its window id.
    void scanToTheCropChoice() {
        if (!qv::testing::VirtualDisplay::shared().ok()) {
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
            return;
        }
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty()) {
            GTEST_SKIP() << "xdotool is not installed";
            return;
        }
        seedScannerRecord();
        if (HasFatalFailure()) return;
        {
            auto* settings = qv::config::QVMonitorConfigController::shareInstance();
            settings->checkAndAddDefaultDeviceProfiles(kSimulatedOverheadHardwareType,
                                                       kSimulatedOverheadSerial);
            ASSERT_EQ(settings->saveConfig(), 0);
            qv::config::QVMonitorConfigController::deallocInstance();
        }
        // The daemon's windows show on the test's display.
        environment.removeAll("QT_QPA_PLATFORM=offscreen");
        environment << "QT_QPA_PLATFORM=xcb"
                    << "DISPLAY=" + qEnvironmentVariable("DISPLAY");
        if (accessible) {
            startAccessibility();
            if (HasFatalFailure() || IsSkipped()) return;
        }
        // The engine makes the folder the scan is saved into.
        startEngine();
        if (HasFatalFailure()) return;
        startDaemon();
        if (HasFatalFailure()) return;
        command("unplug");
        command("plug-overhead");
        ASSERT_TRUE(waitForCount("simulated scanner \\(product id 0x128e\\) is opened", 1))
            << daemon->output().constData();
        // A press is read once the daemon shows the scanner connected, which it does not log.
        const QString starts = "the scanner button starts a scan";
        for (int press = 0; press < 30 && count(starts) == 0; ++press) {
            command("overhead-page");
            if (HasFatalFailure()) return;
            for (int look = 0; look < 10 && count(starts) == 0; ++look)
                daemon->readOutput(100);
        }
        ASSERT_EQ(count(starts), 1) << daemon->output().constData();
        ASSERT_TRUE(waitForCount("page 1 is handed to the image monitor", 1, kScanBoundMs))
            << daemon->output().constData();
        // The batch goes on until the user stops it with the scanner's stop button.
        ASSERT_TRUE(waitForCount("the continue-scan window opens", 1, kScanBoundMs))
            << daemon->output().constData();
        command("overhead-stop");
        ASSERT_TRUE(waitForCount("crop results of 1 sheets received", 1, kScanBoundMs))
            << daemon->output().constData();
        EXPECT_EQ(count("Image primitives are missing"), 0);

        cropWindow =
            tool({"search", "--sync", "--onlyvisible", "--name", "^Crop Pages$"}).split('\n').value(0);
        ASSERT_FALSE(cropWindow.isEmpty()) << "the crop-mode choice did not show\n"
                                           << daemon->output().constData();
    }

    // Presses the shown and enabled push button of the process `pid` whose accessible `by` ("--name" or
    // "--description") is `text`, once it is there; what the tool saw is in `lastPress`.
    bool press(pid_t pid, const char* by, const QString& text) {
        return waitFor([&] {
            ChildProcess p;
            if (!p.start("python3",
                         {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(pid),
                          QString::fromLatin1(by), text},
                         {std::nullopt, ChildProcess::Errors::Merged}))
                return false;
            const bool ended = p.waitForFinished(qv::testing::programBoundMs(60000));
            lastPress = QString::fromUtf8(p.takeOutput());
            if (ended && p.exitCode() == 0) return true;
            if (!ended) p.kill();
            daemon->readOutput(200);
            return false;
        });
    }

    // The image check's windows shown on the display.
    QStringList imageCheckWindows() {
        return tool({"search", "--onlyvisible", "--classname", "^QVImgConfirm$"})
            .split('\n', Qt::SkipEmptyParts);
    }
    // The image check's shown window other than `host` (a sheet of it), empty when there is none.
    QString otherImageCheckWindow(const QString& host) {
        for (const QString& w : imageCheckWindows())
            if (w != host) return w;
        return QString();
    }
    // Presses `keys` (apart by blanks) in `window` until `done`, again every five seconds: a window
    // just shown may not take keys yet.
    bool pressUntil(const QString& window, const QString& keys, const std::function<bool()>& done) {
        std::optional<std::chrono::steady_clock::time_point> pressed;
        return waitFor([&] {
            if (done()) return true;
            const auto now = std::chrono::steady_clock::now();
            if (!pressed || now - *pressed > std::chrono::seconds(5)) {
                tool({"windowfocus", "--sync", window});
                tool(QStringList{"key", "--window", window} + keys.split(' '));
                pressed = now;
            }
            return false;
        });
    }
    // Correct in the crop-mode choice (its Return key), up to the image check's window; that
    // window, empty (with the failure added) when it did not show.
    QString openTheImageCheck() {
        tool({"windowfocus", "--sync", cropWindow});
        tool({"key", "--window", cropWindow, "Return"});
        QStringList windows;
        if (!waitFor([&] { return !(windows = imageCheckWindows()).isEmpty(); })) {
            ADD_FAILURE() << "the image-check window did not show\n" << daemon->output().constData();
            return {};
        }
        const QString host = windows.front();
        // The first check a user opens shows its tip; its OK (the default) puts it away.
        if (!waitFor([&] { return imageCheckWindows().size() >= 2; }) ||
            !pressUntil(otherImageCheckWindow(host), "Return",
                        [&] { return imageCheckWindows().size() == 1; })) {
            ADD_FAILURE() << "the first-open tip did not show and go\n" << daemon->output().constData();
            return {};
        }
        return host;
    }
    // The command line of the process `pid`, the program first.
    static QStringList hostArguments(pid_t pid) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QByteArray& a : cmdline.readAll().split('\0'))
            if (!a.isEmpty()) out << QFile::decodeName(a);
        return out;
    }
    // The size of the picture on the first page of a PDF, as pdfimages lists it; invalid when there
    // is none.
    static QSize pdfImageSize(const QString& pdf) {
        const QStringList rows = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""))
                                     .split('\n', Qt::SkipEmptyParts);
        // Two heading lines, then "page num type width height ...".
        const QStringList row = rows.value(2).simplified().split(' ');
        if (row.size() < 5 || row.at(0) != "1") return {};
        return QSize(row.at(3).toInt(), row.at(4).toInt());
    }
    // The size of the first cut document of a crop-information file (a PDF).
    static QSize cropImageSize(const QString& plist) {
        const QVariantList cuts = readWithPlistutil(plist).value("Crop Image Info").toList();
        return cuts.isEmpty() ? QSize()
                              : pdfImageSize(cuts.front().toMap().value("Crop Image Path").toString());
    }

    QString xdotool, cropWindow, lastPress;
    bool accessible = false;
    qv::testing::FakeLogind logind;
    QString control;
    static constexpr char kWaits[] = "A scanner arrived while no device may be added";
    static constexpr char kOtherInBatch[] = "The device is different from the last device in scan status";
};

TEST_F(DaemonAdmission, NoScannerIsAddedWhileTheAuthorisationWindowIsOpenABatchRunsOrOneWasLostInSleep) {
    copySamplePages({"sheet-001"});
    startProgramsWithSimulatedScanner();
    if (HasFatalFailure()) return;
    ASSERT_EQ(count(kUsbScannerConnected), 1);

    // The authorisation window is open: the scanner that comes back waits; once it has closed, the
    // scanner is added when it comes.
    command("auth-window 1");
    replug();
    ASSERT_TRUE(waitForCount(kWaits, 1)) << daemon->output().constData();
    EXPECT_EQ(count(kUsbScannerConnected), 1);
    command("auth-window 0");
    replug();
    ASSERT_TRUE(waitForCount(kUsbScannerConnected, 2)) << daemon->output().constData();

    // A scan stopped by a jam keeps the scanner's job open in its error window: a second scanner
    // arriving meanwhile is not connected.
    command("jam");
    pressButton();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(daemon->waitForLine("the error window shows message", kStartBoundMs))
        << daemon->output().constData();
    command("plug-second");
    ASSERT_TRUE(waitForCount(kOtherInBatch, 1)) << daemon->output().constData();

    // The computer sleeps while the error window keeps the job: the scanner is released, and while it
    // is lost by the sleep it is not added when it comes back; the wake brings it back.
    ASSERT_TRUE(waitFor([&] { return logind.activeInhibitors("delay") == 1; }))
        << "the daemon holds no delay";
    logind.prepareForSleep(true);
    // The daemon lets the sleep go on once it has released the scanner.
    ASSERT_TRUE(waitFor([&] { return logind.activeInhibitors("delay") == 0; }))
        << daemon->output().constData();
    replug();
    ASSERT_TRUE(waitForCount(kWaits, 2)) << daemon->output().constData();
    const int opened = count(kUsbScannerConnected);
    logind.prepareForSleep(false);
    ASSERT_TRUE(waitForCount(kUsbScannerConnected, opened + 1)) << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// An outside application's registration needs a connected scanner: with the scanner unplugged it is
// refused with code 6, and taken again once the scanner is back.
TEST_F(DaemonAdmission, AnApplicationIsRefusedWhileNoScannerIsConnected) {
    const QString viewer = installApplication("org.example.viewer");
    seedScannerRecord();
    if (HasFatalFailure()) return;
    startDaemon();
    if (HasFatalFailure()) return;
    command("unplug");
    if (HasFatalFailure()) return;
    // The daemon hears of the removal on its own time: a registration taken before then is released.
    std::string answer;
    ASSERT_TRUE(waitFor([&] {
        answer = send(viewer, 256);
        if (answer == "RC 0") send(viewer, 512);
        return answer == "RC 6";
    })) << answer
        << "\n"
        << daemon->output().constData();
    command("plug");
    ASSERT_TRUE(waitForCount(kUsbScannerConnected, 2)) << daemon->output().constData();
    EXPECT_EQ(send(viewer, 256), "RC 0") << daemon->output().constData();
    EXPECT_EQ(send(viewer, 512), "RC 0");
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

TEST_F(DaemonAdmission, AnOverheadScannerThatArrivesIsOpenedOnItsOwnDriver) {
    startProgramsWithSimulatedScanner();
    if (HasFatalFailure()) return;
    command("unplug");
    command("plug-overhead");
    ASSERT_TRUE(waitForCount("simulated scanner \\(product id 0x128e\\) is opened", 1))
        << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The overhead scanner, set up before, whose profile leaves the cut of its pages to the user: the
// scan of the sheet under its head waits for the countdown the daemon runs, the scanner's page
// pipeline works with the image primitives the daemon bound, the page goes to the image server, and
// once the user has finished the batch the server's crop report opens the crop-mode choice on the
// test's display.
TEST_F(DaemonAdmission, AnOverheadScanThatLeavesTheCutToTheUserOpensTheCropModeChoice) {
    scanToTheCropChoice();
    if (HasFatalFailure() || IsSkipped()) return;
    // The choice is the daemon's window (type 12) until the user makes it: a quit is refused meanwhile.
    EXPECT_FALSE(daemon->quit(5000));
    EXPECT_GE(count("quit refused: the daemon is busy \\(status 12\\)"), 1) << daemon->output().constData();
}

// Correct in the crop-mode choice (its Return key) starts the image-check host beside the daemon
// on the scan's crop information, and the daemon holds the scan until it closes.
TEST_F(DaemonAdmission, CorrectInTheCropModeChoiceOpensTheImageCheckWindow) {
    scanToTheCropChoice();
    if (HasFatalFailure() || IsSkipped()) return;
    tool({"windowfocus", "--sync", cropWindow});
    tool({"key", "--window", cropWindow, "Return"});
    QString host;
    ASSERT_TRUE(waitFor([&] {
        host = tool({"search", "--onlyvisible", "--classname", "^QVImgConfirm$"}).split('\n').value(0);
        return !host.isEmpty();
    })) << "the image-check window did not show\n"
        << daemon->output().constData();
    const std::vector<pid_t> children = childrenNamed(daemon->pid(), "QVImgConfirm");
    ASSERT_EQ(children.size(), 1u) << "the host is not the daemon's child";
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(children.front()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    // The crop information files, the check type of the cut documents, language, open mode, SSE2.
    ASSERT_GE(args.size(), 6);
    EXPECT_TRUE(args[1].endsWith(".plist")) << args[1].constData();
    EXPECT_EQ(args[2], "1");
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(args[1])));
    qv::testing::compareWithGoldenOnceSettled(
        [&] {
            daemon->readOutput(100);
            const auto png = runTool("import", {"-window", "root", "png:-"});
            return png ? QImage::fromData(*png, "PNG") : QImage();
        },
        QStringLiteral(QV_GOLDEN_DIR), "daemon-image-check", kStartBoundMs);
    // The daemon stays busy while the check is open.
    EXPECT_FALSE(daemon->quit(5000));
    EXPECT_GE(count("quit refused: the daemon is busy \\(status 12\\)"), 1) << daemon->output().constData();
}

// Finish in the crop-mode choice (the keyboard's way to the button: the choice, Help, Correct, Finish)
// hands the confirmed page to a new image server, which stores it: one content of one page.
TEST_F(DaemonAdmission, FinishInTheCropModeChoiceStoresTheConfirmedPage) {
    scanToTheCropChoice();
    if (HasFatalFailure() || IsSkipped()) return;
    const int before = contents();
    tool({"windowfocus", "--sync", cropWindow});
    tool({"key", "--window", cropWindow, "Tab", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    EXPECT_EQ(contents(), before + 1);
    const QString pdf = newestContentFile();
    ASSERT_FALSE(pdf.isEmpty()) << daemon->output().constData();
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("\\nPages:\\s+1\\n"))) << info.toStdString();
    EXPECT_EQ(count("it is not launched a second time"), 0) << daemon->output().constData();
    // The scan is over: the daemon quits when asked.
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// Closing the image check without its corrections (Escape, then Close, the question's default) goes
// back to the crop-mode choice with nothing stored (Finish there stores the page, as tested above).
TEST_F(DaemonAdmission, ClosingTheImageCheckReturnsToTheCropModeChoiceWithNothingStored) {
    scanToTheCropChoice();
    if (HasFatalFailure() || IsSkipped()) return;
    const int before = contents();
    const QString host = openTheImageCheck();
    if (host.isEmpty()) return;
    ASSERT_TRUE(pressUntil(host, "Escape", [&] { return imageCheckWindows().size() >= 2; }))
        << "the close question did not show\n"
        << daemon->output().constData();
    const QString question = otherImageCheckWindow(host);
    ASSERT_TRUE(pressUntil(question, "Return", [&] { return imageCheckWindows().size() < 2; }))
        << daemon->output().constData();
    ASSERT_TRUE(waitFor([&] { return childrenNamed(daemon->pid(), "QVImgConfirm").empty(); }))
        << "the image check did not end\n"
        << daemon->output().constData();
    QString again;
    ASSERT_TRUE(waitFor([&] {
        again = tool({"search", "--onlyvisible", "--name", "^Crop Pages$"}).split('\n').value(0);
        return !again.isEmpty();
    })) << "the crop-mode choice did not come back\n"
        << daemon->output().constData();
    EXPECT_EQ(contents(), before) << "nothing is stored while the user has not finished";
    // The choice is the daemon's window again: the scan waits for the user.
    EXPECT_FALSE(daemon->quit(5000));
}

// A correction in the image check reaches the stored document: the cut document is turned a quarter
// with the check's "Rotate the area right" button and the check's Save button ends it, both pressed as
// an assistive tool presses them (their accessible description and name, through the desktop's
// accessibility layer): the daemon hands the corrected page to the image server, which stores it
// turned.
TEST_F(DaemonAdmission, SaveInTheImageCheckStoresTheCorrectedPage) {
    accessible = true;
    scanToTheCropChoice();
    if (HasFatalFailure() || IsSkipped()) return;
    const int before = contents();
    if (openTheImageCheck().isEmpty()) return;
    const std::vector<pid_t> hosts = childrenNamed(daemon->pid(), "QVImgConfirm");
    ASSERT_EQ(hosts.size(), 1u);
    // The cut document as the scan left it.
    const QSize cut = cropImageSize(hostArguments(hosts.front()).value(1));
    ASSERT_TRUE(cut.isValid() && cut.width() != cut.height())
        << cut.width() << "x" << cut.height() << "\n"
        << runTool("plistutil", {"-i", hostArguments(hosts.front()).value(1), "-f", "xml", "-o", "-"})
               .value_or("")
               .constData();

    ASSERT_TRUE(press(hosts.front(), "--description", "Rotate the area right")) << lastPress.toStdString();
    ASSERT_TRUE(press(hosts.front(), "--name", "Save")) << lastPress.toStdString();
    ASSERT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    EXPECT_EQ(contents(), before + 1);
    EXPECT_TRUE(childrenNamed(daemon->pid(), "QVImgConfirm").empty()) << "the check did not end";
    const QString pdf = newestContentFile();
    ASSERT_FALSE(pdf.isEmpty()) << daemon->output().constData();
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("\\nPages:\\s+1\\n"))) << info.toStdString();
    // The page's picture is the turned document: its width and height are the uncorrected one's
    // height and width.
    const auto text = [](QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); };
    EXPECT_EQ(text(pdfImageSize(pdf)), text(cut.transposed()))
        << runTool("pdfimages", {"-list", pdf}).value_or("").constData();
    // The scan is over: the daemon quits when asked.
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// An opened book under the overhead scanner, scanned with a profile of book paper whose pages need no
// check: the bent spread the page generator made comes out flat, as two pages in book mode 1 (the
// left page first) and as one in book mode 0, each at the flat page's size of the generator's truth.
class DaemonBookScanning : public DaemonAdmission {
protected:
    // The size of each page of `pdf` in millimetres, as pdfinfo reads it.
    static std::vector<QSizeF> pageSizesMm(const QString& pdf) {
        const QString info = QString::fromUtf8(runTool("pdfinfo", {"-f", "1", "-l", "9", pdf}).value_or(""));
        std::vector<QSizeF> sizes;
        const QRegularExpression line("Page\\s+\\d+\\s+size:\\s+([\\d.]+)\\s+x\\s+([\\d.]+)\\s+pts");
        for (auto it = line.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            sizes.emplace_back(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
        }
        return sizes;
    }
    static int pdfImageCount(const QString& pdf) {
        const QString images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""));
        return int(images.count(QRegularExpression("\\n\\s+\\d+\\s+\\d+\\s+image\\s")));
    }

    // Generates the spread, scans it with the profile's book mode and contents correction, and gives
    // the stored PDF (empty after a failure).
    QString scanSpread(int bookMode, int contentsCorrection) {
        qv::pagegen::BookSpreadLayout layout;
        layout.dpi = 300;
        layout.sagMm = 10;
        std::string error;
        spread = qv::pagegen::renderBookSpread(layout, &error);
        EXPECT_TRUE(spread) << error;
        if (!spread) return {};
        EXPECT_TRUE(QDir().mkpath(path(qv::paths::cachesDir())));
        const QString stem = path(qv::paths::cachesDir()) + "/spread";
        EXPECT_TRUE(qv::pagegen::writeBookSpread(*spread, stem.toStdString(), &error)) << error;
        seedScannerRecord();
        if (HasFailure()) return {};
        {
            auto* settings = qv::config::QVMonitorConfigController::shareInstance();
            settings->checkAndAddDefaultDeviceProfiles(kSimulatedOverheadHardwareType,
                                                       kSimulatedOverheadSerial);
            const QString profile =
                settings->getProfileWithCurrentDeviceSerialNo(kSimulatedOverheadSerial)
                    .value(qv::config::getProfileCommonKeyString(qv::config::kPcProfileID))
                    .toString();
            EXPECT_FALSE(profile.isEmpty());
            using namespace qv::config;
            EXPECT_EQ(settings->setProfileCommonValue(2, kPcPaperType, profile), 0);
            EXPECT_EQ(settings->setProfileCommonValue(bookMode, kPcBookDivideType, profile), 0);
            EXPECT_EQ(settings->setProfileCommonValue(0, kPcPreCorrection, profile), 0);
            EXPECT_EQ(
                settings->setProfileCommonValue(contentsCorrection, kPcContentsCorrectionSetting, profile),
                0);
            EXPECT_EQ(settings->saveConfig(), 0);
            qv::config::QVMonitorConfigController::deallocInstance();
        }
        if (HasFailure()) return {};
        startEngine();
        if (HasFailure()) return {};
        startDaemon();
        if (HasFailure()) return {};
        const int before = contents();
        command("unplug");
        command("plug-overhead");
        EXPECT_TRUE(waitForCount("simulated scanner \\(product id 0x128e\\) is opened", 1))
            << daemon->output().constData();
        if (HasFailure()) return {};
        // A press is read once the daemon shows the scanner connected, which it does not log.
        const QString starts = "the scanner button starts a scan";
        for (int press = 0; press < 30 && count(starts) == 0; ++press) {
            command("overhead-page " + stem + ".jpg");
            if (HasFailure()) return {};
            for (int look = 0; look < 10 && count(starts) == 0; ++look)
                daemon->readOutput(100);
        }
        EXPECT_EQ(count(starts), 1) << daemon->output().constData();
        EXPECT_TRUE(waitForCount("page 1 is handed to the image monitor", 1, kScanBoundMs))
            << daemon->output().constData();
        if (HasFailure()) return {};
        // A book is scanned page after page, each turn of a page a new shot, until the user ends the
        // batch with the stop button.
        command("overhead-stop");
        EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
        EXPECT_EQ(contents(), before + 1);
        const QString pdf = newestContentFile();
        EXPECT_FALSE(pdf.isEmpty()) << daemon->output().constData();
        return pdf;
    }

    std::optional<qv::pagegen::BookSpread> spread;
};

class DaemonBookScan : public DaemonBookScanning, public ::testing::WithParamInterface<int> {};

TEST_P(DaemonBookScan, ABookSpreadIsStoredAsItsFlatPages) {
    const int bookMode = GetParam();
    const QString pdf = scanSpread(bookMode, 0);
    if (HasFailure()) return;
    const std::vector<QSizeF> sizes = pageSizesMm(pdf);
    ASSERT_EQ(sizes.size(), bookMode == 1 ? 2u : 1u) << runTool("pdfinfo", {pdf}).value_or("").constData();
    const double pageWidth = spread->pagePx[0] * 25.4 / spread->dpi;
    const double pageHeight = spread->pagePx[1] * 25.4 / spread->dpi;
    for (const QSizeF& size : sizes) {
        EXPECT_NEAR(size.width(), bookMode == 1 ? pageWidth : 2 * pageWidth, bookMode == 1 ? 3.0 : 6.0);
        EXPECT_NEAR(size.height(), pageHeight, 3.0);
    }
    EXPECT_EQ(pdfImageCount(pdf), int(sizes.size()))
        << runTool("pdfimages", {"-list", pdf}).value_or("").constData();
    // Each stored page reads as the lines the generator set on it (the left page first).
    for (int page = 1; page <= int(sizes.size()); ++page) {
        const QString text = QString::fromUtf8(runTool("pdftotext", {"-f", QString::number(page), "-l",
                                                                     QString::number(page), pdf, "-"})
                                                   .value_or(""))
                                 .simplified();
        int lines = 0, found = 0;
        for (const auto& line : spread->lines) {
            if (bookMode == 1 && line.page != page - 1) continue;
            ++lines;
            if (text.contains(QString::fromStdString(line.text).simplified())) ++found;
        }
        EXPECT_GT(lines, 0);
        EXPECT_GE(2 * found, lines) << "page " << page << " holds " << found << " of its " << lines
                                    << " lines:\n"
                                    << text.toStdString();
    }
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

INSTANTIATE_TEST_SUITE_P(BookModes, DaemonBookScan, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("TwoPages") : std::string("OnePage");
                         });

// The book engine cannot straighten a page's contents yet: with contents correction on, the correction
// is refused (0x1F001003) and the spread is stored as it was scanned, one page, nothing lost.
TEST_F(DaemonBookScanning, WithContentsCorrectionTheSpreadIsStoredAsScanned) {
    const QString pdf = scanSpread(1, 1);
    if (HasFailure()) return;
    EXPECT_GE(count("0x1f001003  ContentModelCorrection not available"), 1) << daemon->output().constData();
    const std::vector<QSizeF> sizes = pageSizesMm(pdf);
    ASSERT_EQ(sizes.size(), 1u) << runTool("pdfinfo", {pdf}).value_or("").constData();
    // The whole shot: both pages and the mat around them.
    EXPECT_GT(sizes[0].width(), 2 * spread->pagePx[0] * 25.4 / spread->dpi + 20);
    EXPECT_GT(sizes[0].height(), spread->pagePx[1] * 25.4 / spread->dpi + 20);
    EXPECT_EQ(pdfImageCount(pdf), 1) << runTool("pdfimages", {"-list", pdf}).value_or("").constData();
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// A scanner of the line whose product id no model has is not taken for another model: the daemon
// logs it, tells the user, and keeps the scanner it has.
TEST_F(DaemonAdmission, AScannerOfAnUnknownModelIsRefusedAndTheUserIsTold) {
    qv::testing::FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.start());
    startProgramsWithSimulatedScanner();
    if (HasFatalFailure()) return;
    command("plug-unknown");
    const QString expected =
        "A scanner of a model this version does not know was connected. Update the software to use it.";
    const auto told = [&] {
        QCoreApplication::processEvents();
        for (const auto& shown : notifications.calls)
            if (shown.body == expected) return true;
        return false;
    };
    ASSERT_TRUE(waitFor(told)) << daemon->output().constData();
    EXPECT_EQ(count("product id 0x0f0f, which this version does not know, is not used"), 1)
        << daemon->output().constData();
    EXPECT_EQ(count("simulated scanner \\(product id 0x0f0f\\) is opened"), 0);
    EXPECT_EQ(count(kUsbScannerConnected), 1);
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The firmware check of a connected scanner, on the daemon with scanners of several models: the
// home application's update button is answered with the check's code, and a scanner below the
// firmware its model must reach is handed the firmware image installed with the suite. The maker's
// service cannot be reached here.
class DaemonFirmware : public DaemonAdmission {
protected:
    void SetUp() override {
        DaemonAdmission::SetUp();
        QFile::remove(handOff());
        QDir(path(qv::paths::suiteSupportDir()) + "/Notice").removeRecursively();
        QDir(imageFolder()).removeRecursively();
    }
    // The daemon with the scanner on USB, once it has been checked (`checked`) or has connected.
    void startWithModels(bool checked = true) {
        seedScannerRecord();
        if (HasFatalFailure()) return;
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        settings->checkAndAddDefaultDeviceProfiles(50, kSimulatedPloverSerial);
        settings->checkAndAddDefaultDeviceProfiles(51, kSimulatedHarrierSerial);
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
        startDaemon();
        if (HasFatalFailure()) return;
        if (checked)
            ASSERT_TRUE(waitForCount(kChecked, 1)) << daemon->output().constData();
        else
            ASSERT_TRUE(waitForCount(kUsbScannerConnected, 1)) << daemon->output().constData();
    }
    static QString handOff() {
        return path(qv::paths::applicationSupportDir()) +
               "/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvFirmwareUpdate.plist";
    }
    // The machine-wide folder of the firmware images installed with the suite.
    static QString imageFolder() {
        return QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/BundledFrim";
    }
    static void install(const QString& file) {
        ASSERT_TRUE(QDir().mkpath(imageFolder()));
        QFile f(imageFolder() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("firmware image");
    }
    // The home application's update button: the daemon's answer.
    QVariantMap pressUpdate() {
        return ask("QuvindraDazuMain", "QVXPC_PROCESS_DAZU",
                   {{"ACTION", "ACTION_DEVICE_FIRMUPDATE"}, {"DeviceSerialNo", "asked-for"}},
                   "ACTION_DEVICE_FIRMUPDATE_RE");
    }
    // The set-up wizard's first step with the scanner on USB: the daemon's answer.
    QVariantMap wizardConnect(int deviceType, bool skipFirmUpdate) {
        return ask("QVDazuWizard", "QVXPC_PROCESS_DAZU_WIZARD",
                   {{"ACTION", "ACTION_DEVICE_WIFI_CONNECT"},
                    {"ConnectionType", 3},
                    {"DeviceType", deviceType},
                    {"SyncProfile", 0},
                    {"IsSkipFirmUpdate", skipFirmUpdate}},
                   "ACTION_DEVICE_WIFI_CONNECT_RE");
    }
    // A program of the suite (`program`, registered as `name`) sends `message` to the daemon: its
    // answer `reply`.
    QVariantMap ask(const QString& program, const QString& name, QVariantMap message, const QString& reply) {
        const QString request = path(qv::paths::cachesDir()) + "/firmware-request.plist";
        message.insert("SESSIONID", QString("firm-%1").arg(++requests));
        message.insert("SRC_NAME", name);
        if (!qv::plist::writePlist(request, message, qv::plist::Format::Xml)) return {};
        // The daemon is the test build, one of the suite's programs from its own folder.
        qv::testing::ChildOptions options;
        options.environment = environment;
        qv::testing::BusPeer peer(program, {"--name", name, "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
                                  QString(), options);
        if (!peer.ready()) return {};
        const auto answered = [&] { return !peer.records(reply).isEmpty(); };
        if (!qv::testing::waitUntil(answered, qv::testing::programBoundMs(20000))) {
            peer.stop();
            ADD_FAILURE() << "no " << reply.toStdString() << ":\n" << peer.finish().constData();
            return {};
        }
        return peer.records(reply).at(0);
    }
    // The scanner leaves and one of `model` with `firmware` arrives; the daemon's check of it is over.
    void replaceWith(const QString& model, const QString& firmware) {
        const int checked = count(kChecked);
        command(currentIsFirst ? "unplug" : "unplug-model");
        currentIsFirst = false;
        command("plug-model " + model + " " + firmware);
        ASSERT_TRUE(waitForCount(kChecked, checked + 1)) << daemon->output().constData();
    }
    bool notified() {
        QCoreApplication::processEvents();
        for (const auto& shown : notifications.calls)
            if (shown.body.startsWith("New firmware is available for your scanner.")) return true;
        return false;
    }
    qv::testing::FakeNotificationServer notifications;
    int requests = 0;
    bool currentIsFirst = true;
    static constexpr char kChecked[] = "the firmware check after the connection answers";
};

TEST_F(DaemonFirmware, TheUpdateButtonIsAnsweredWithTheChecksCode) {
    startWithModels();
    if (HasFatalFailure()) return;
    // The Raven on USB is checked with the maker's service when it arrives and when the user asks.
    EXPECT_EQ(count(QString(kChecked) + " 196609\\."), 1) << daemon->output().constData();
    QVariantMap answer = pressUpdate();
    EXPECT_EQ(answer.value("ERROR_CODE", 1).toInt(), 0x30001) << daemon->output().constData();
    EXPECT_EQ(answer.value("DeviceSerialNo").toString(), "asked-for") << "the request comes back with it";
    // No scanner: once the daemon has seen it leave.
    command("unplug");
    ASSERT_TRUE(waitFor([&] { return pressUpdate().value("ERROR_CODE", 1).toInt() == -9998; }))
        << daemon->output().constData();
    EXPECT_FALSE(QFileInfo::exists(handOff()));
    EXPECT_FALSE(notified()) << "the button's check shows no notice";
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// An installation that keeps the suite from asking for firmware information (read when the daemon
// starts) checks no scanner that arrives; the user's button still gets its answer.
TEST_F(DaemonFirmware, AnInstallationWithoutFirmwareLookUpsChecksNoArrivingScanner) {
    const QString access =
        QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/Config";
    ASSERT_TRUE(QDir().mkpath(access));
    ASSERT_TRUE(qv::plist::writePlist(access + "/QVNetworkAccessSetting.plist", QVariantMap{{"FWUpdate", 0}},
                                      qv::plist::Format::Xml));
    startWithModels(false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0x30001);
    replug();
    ASSERT_TRUE(waitForCount(kUsbScannerConnected, 2)) << daemon->output().constData();
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0x30001);
    EXPECT_EQ(count(kChecked), 0) << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// A Plover below "0M00" is updated from the suite's image, with or without the service (which
// does not look at the image while it cannot be reached); a Harrier below "0V00" needs the image.
TEST_F(DaemonFirmware, AScannerBelowItsMinimumIsHandedTheSuitesImage) {
    ASSERT_TRUE(notifications.start());
    install("Plover_0M00_JP.bin");
    startWithModels();
    if (HasFatalFailure()) return;

    replaceWith("plover", "0L00");
    if (HasFatalFailure()) return;
    EXPECT_EQ(count(QString(kChecked) + " 0\\."), 1) << daemon->output().constData();
    QVariantMap file = readWithPlistutil(handOff());
    EXPECT_EQ(file.value("UpdateMode", -1).toInt(), 3) << daemon->output().constData();
    EXPECT_EQ(file.value("FirmVer").toString(), "0M00");
    EXPECT_FALSE(file.contains("FirmPath"));
    EXPECT_EQ(file.value("DeviceType").toInt(), 50);
    EXPECT_EQ(file.value("DeviceConnectType", -1).toInt(), 0);
    EXPECT_EQ(file.value("AUKLETDevice", -1).toInt(), 0);
    EXPECT_TRUE(
        file.value("WebPageURL").toString().endsWith("/global/scanners/quvindra/dl/firmware/plover.html"))
        << file.value("WebPageURL").toString().toStdString();
    EXPECT_FALSE(file.contains("CurrentFirmVer"));
    // The user is told, and the home application finds the notice.
    EXPECT_TRUE(waitFor([&] { return notified(); })) << daemon->output().constData();
    const QStringList notices = QDir(path(qv::paths::suiteSupportDir()) + "/Notice").entryList({"*.plist"});
    ASSERT_EQ(notices.size(), 1) << daemon->output().constData();
    EXPECT_EQ(readWithPlistutil(path(qv::paths::suiteSupportDir()) + "/Notice/" + notices.at(0))
                  .value("Firm_Update_ID")
                  .toString(),
              "DeviceType50");
    // The button's check answers the same and writes the file again.
    QFile::remove(handOff());
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0) << daemon->output().constData();
    EXPECT_EQ(readWithPlistutil(handOff()).value("UpdateMode", -1).toInt(), 3);

    // The same Plover, updated meanwhile, comes back: the record found for it today says it is
    // current, and the earlier file is gone.
    replaceWith("plover", "0M00");
    if (HasFatalFailure()) return;
    EXPECT_EQ(count(QString(kChecked) + " 66564\\."), 1) << daemon->output().constData();
    EXPECT_FALSE(QFileInfo::exists(handOff()));

    // A Harrier below its minimum without the image: the update cannot be decided.
    replaceWith("harrier", "0A10");
    if (HasFatalFailure()) return;
    EXPECT_EQ(count(QString(kChecked) + " 196609\\."), 2) << daemon->output().constData();
    EXPECT_GE(count("LocalFirm is not exist, .*/BundledFrim/Harrier_0V00\\.bin"), 1);
    EXPECT_FALSE(QFileInfo::exists(handOff()));
    // With the image.
    install("Harrier_0V00.bin");
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0) << daemon->output().constData();
    file = readWithPlistutil(handOff());
    EXPECT_EQ(file.value("UpdateMode", -1).toInt(), 3);
    EXPECT_EQ(file.value("FirmVer").toString(), "0V00");
    EXPECT_EQ(file.value("CurrentFirmVer").toString(), "0A10");
    EXPECT_EQ(file.value("DeviceType").toInt(), 51);
    EXPECT_TRUE(file.value("WebPageURL").toString().endsWith("/quvindra/harrier.html"));
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The set-up wizard's first step over USB checks the firmware as well: a Plover below "0F00" is
// answered 12 with the firmware updater's file prepared (from the suite's image, the service being
// out of reach), unless the wizard skips the update.
TEST_F(DaemonFirmware, TheWizardsFirstStepPreparesThePloversUpdate) {
    startWithModels();
    if (HasFatalFailure()) return;
    replaceWith("plover", "0E00");
    if (HasFatalFailure()) return;
    QFile::remove(handOff());
    QVariantMap answer = wizardConnect(50, false);
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 12) << daemon->output().constData();
    const QVariantMap file = readWithPlistutil(handOff());
    EXPECT_EQ(file.value("UpdateMode", -1).toInt(), 3) << daemon->output().constData();
    EXPECT_EQ(file.value("FirmVer").toString(), "0M00");
    EXPECT_EQ(file.value("DeviceType").toInt(), 50);
    EXPECT_FALSE(file.contains("NeedFirmUpdate")) << "only a RED scanner's file says how urgent";

    // The step let the scanner go; when it is back, a wizard that skips the update adds it as it is.
    command("unplug-model");
    command("plug-model plover 0E00");
    ASSERT_TRUE(waitFor([&] {
        answer = wizardConnect(50, true);
        return answer.value("ERROR_CODE", -1).toInt() != 1;
    })) << daemon->output().constData();
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 0) << daemon->output().constData();
    EXPECT_FALSE(QFileInfo::exists(handOff())) << "the step starts without the file";

    // A Harrier below "0V00" with the suite's image: its update is mandatory (the scanner over USB
    // reports no capability that would spare it), the panel shows it and the file is prepared: 6.
    install("Harrier_0V00.bin");
    replaceWith("harrier", "0A10");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] {
        answer = wizardConnect(51, false);
        return answer.value("ERROR_CODE", -1).toInt() != 1;
    })) << daemon->output().constData();
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 6) << daemon->output().constData();
    EXPECT_EQ(readWithPlistutil(handOff()).value("NeedFirmUpdate", -1).toInt(), 1)
        << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The firmware check through the maker's service, here its stand-in: the check of the arriving
// Raven asks "api/v5/firminfo" under the client's Basic authorisation and prepares the stand-in's
// newer version; when the service fails or cannot be reached the update button's check answers
// the failure's code and the daemon keeps the record it found.
class DaemonFirmwareFromCloud : public DaemonFirmware {
protected:
    void SetUp() override {
        DaemonFirmware::SetUp();
        ASSERT_TRUE(cloud.start());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cloudInfo()).path()));
        ASSERT_TRUE(qv::plist::writePlist(
            cloudInfo(),
            QVariantMap{{"CloudURL", QString::fromStdString(cloud.baseUrl())},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(cloud.authorityPem())}},
            qv::plist::Format::Xml));
    }
    void TearDown() override {
        QFile::remove(cloudInfo());
        DaemonFirmware::TearDown();
    }
    // The machine-wide cloud information, where every program of the suite looks.
    static QString cloudInfo() {
        return QString::fromStdString(qv::paths::dataDirs().front()) +
               "/Quelt/Quvindra/Zove/Config/CloudInfo.plist";
    }
    // The latest version of the record the daemon keeps for the Raven (read with plistutil).
    static QString cachedVersion() {
        const QString file =
            path(qv::paths::preferencesDir()) + "/" + qv::config::daemonBundleIdentifier() + ".plist";
        for (const QVariant& entry : readWithPlistutil(file).value("FirmInfoList").toList())
            if (entry.toMap().value("SerialNo").toString() == kSimulatedScannerSerial)
                return entry.toMap().value("FirmInfo").toMap().value("latest_version").toString();
        return {};
    }
    static constexpr char kClientId[] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    static constexpr char kClientSecret[] =
        "FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210";
    qv::cloudsim::CloudServer cloud{{qv::testing::makeTempDir("cloud"), kClientId, kClientSecret}};
};

TEST_F(DaemonFirmwareFromCloud, TheCheckAsksTheServiceAndPreparesItsNewerVersion) {
    ASSERT_TRUE(notifications.start());
    cloud.setReply("GET", "/api/v5/firminfo", 200,
                   R"({"latest_version":"0J20","download_url":"https://127.0.0.1/raven.bin",)"
                   R"("summary_url":"https://127.0.0.1/raven.html","release_date":"2026-12-01"})");
    startWithModels();
    if (HasFatalFailure()) return;
    EXPECT_EQ(count(QString(kChecked) + " 0\\."), 1) << daemon->output().constData();
    const auto asked = cloud.requests("/api/v5/firminfo");
    ASSERT_EQ(asked.size(), 1u) << daemon->output().constData();
    const QUrlQuery query(QString::fromStdString(asked[0].query));
    EXPECT_EQ(query.queryItemValue("scanner_type"), "Raven");
    EXPECT_EQ(query.queryItemValue("current_version"), "0H10");
    EXPECT_EQ(query.queryItemValue("language"), "1033");
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].header("authorization"),
              "Basic " + QByteArray(QByteArray(kClientId) + ":" + kClientSecret).toBase64().toStdString());
    QVariantMap file = readWithPlistutil(handOff());
    EXPECT_EQ(file.value("FirmVer").toString(), "0J20") << daemon->output().constData();
    EXPECT_EQ(file.value("FirmPath").toString(), "https://127.0.0.1/raven.bin");
    EXPECT_EQ(file.value("DeviceType").toInt(), kSimulatedScannerHardwareType);
    // The home application is told through the update notice.
    const QStringList notices = QDir(path(qv::paths::suiteSupportDir()) + "/Notice").entryList({"*.plist"});
    ASSERT_EQ(notices.size(), 1) << daemon->output().constData();
    EXPECT_EQ(readWithPlistutil(path(qv::paths::suiteSupportDir()) + "/Notice/" + notices.at(0))
                  .value("Firm_Update_ID")
                  .toString(),
              "DeviceType16");
    // Neither the client's secret nor its authorisation reaches the daemon's log.
    EXPECT_FALSE(daemon->output().contains(kClientSecret));
    EXPECT_FALSE(daemon->output().contains(QByteArray::fromStdString(asked[0].header("authorization"))));
    const QString cached = cachedVersion();
    EXPECT_EQ(cached, "0J20") << "the record found is kept for the scanner";

    // The service fails (0x10500) or cannot be reached (0x30001): the button's check answers its
    // code, and the record found before stays for the scanner's next arrival.
    cloud.addFault("/api/v5/firminfo", qv::cloudsim::Fault::answer(500));
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0x10500) << daemon->output().constData();
    EXPECT_EQ(cloud.requests("/api/v5/firminfo").size(), 2u);
    EXPECT_EQ(cachedVersion(), "0J20");
    cloud.stop();
    EXPECT_EQ(pressUpdate().value("ERROR_CODE", 1).toInt(), 0x30001) << daemon->output().constData();
    EXPECT_EQ(cachedVersion(), "0J20");
    // The scanner comes back: its check takes the record kept and prepares the update again.
    QFile::remove(handOff());
    const int checked = count(kChecked);
    replug();
    ASSERT_TRUE(waitForCount(kChecked, checked + 1)) << daemon->output().constData();
    EXPECT_EQ(count(QString(kChecked) + " 0\\."), 2) << daemon->output().constData();
    EXPECT_EQ(readWithPlistutil(handOff()).value("FirmVer").toString(), "0J20");
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// A Falcon on USB and the profile windows: the profiles saved in the edit window go onto the
// scanner's panel in the window's order, with the profile the window selected; a panel that refuses
// the list keeps the one it had, and the user is told in words.
class DaemonPanel : public DaemonFirmware {
protected:
    void startWithFalcon() {
        seedScannerRecord();
        if (HasFatalFailure()) return;
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        settings->checkAndAddDefaultDeviceProfiles(17, kSimulatedFalconSerial);
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
        startDaemon();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForCount(kChecked, 1)) << daemon->output().constData();
        replaceWith("falcon", "0H10");
    }
    // The home application's profile windows send `messages` in order; the answer `reply`.
    QVariantMap fromProfileWindow(QVariantList messages, const QString& reply) {
        for (QVariant& m : messages) {
            QVariantMap message = m.toMap();
            message.insert("SESSIONID", QString("panel-%1").arg(++requests));
            message.insert("SRC_NAME", "QVXPC_PROCESS_DAZU");
            m = message;
        }
        const QString file = path(qv::paths::cachesDir()) + "/panel-request.plist";
        if (!qv::plist::writePlist(file, messages, qv::plist::Format::Xml)) return {};
        qv::testing::ChildOptions options;
        options.environment = environment;
        qv::testing::BusPeer peer(
            "QuvindraDazuMain",
            {"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + file}, QString(),
            options);
        if (!peer.ready()) return {};
        if (!qv::testing::waitUntil([&] { return !peer.records(reply).isEmpty(); },
                                    qv::testing::programBoundMs(20000))) {
            peer.stop();
            ADD_FAILURE() << "no " << reply.toStdString() << ":\n" << peer.finish().constData();
            return {};
        }
        return peer.records(reply).at(0);
    }
    // What the panel holds: its profile ids in order, and the selected one.
    std::pair<QStringList, QString> panel() {
        const int before = count(kPanelHolds);
        command("panel-profiles");
        if (!waitForCount(kPanelHolds, before + 1)) return {};
        const QString out = QString::fromUtf8(daemon->output());
        const QRegularExpression line("The simulated panel holds the profiles (.*) with (.*) selected\\.");
        QRegularExpressionMatch last;
        for (auto it = line.globalMatch(out); it.hasNext();)
            last = it.next();
        QStringList ids;
        for (const QString& id : last.captured(1).split(", "))
            if (id.startsWith('"')) ids << id.mid(1, id.size() - 2);
        const QString selected = last.captured(2);
        return {ids, selected.startsWith('"') ? selected.mid(1, selected.size() - 2) : QString()};
    }
    // The edit window saves `profiles` with the Falcon's in `order` and `current` selected: the
    // answer's code.
    int save(const QVariantMap& opened, const QVariantList& profiles, const QStringList& order,
             const QString& current) {
        QVariantList devices = opened.value("Devices").toList();
        for (QVariant& d : devices) {
            QVariantMap device = d.toMap();
            if (device.value("DeviceSerialNo").toString() != kSimulatedFalconSerial) continue;
            QVariantList entries;
            for (const QString& id : order)
                entries << QVariantMap{{"ID", id}};
            device.insert("Profiles", entries);
            device.insert("Current Profile ID", current);
            d = device;
        }
        const QVariantMap answer = fromProfileWindow({QVariantMap{{"ACTION", "ACTION_PROFILE_SAVE_ALL"},
                                                                  {"DeviceSerialNo", kSimulatedFalconSerial},
                                                                  {"Profiles", profiles},
                                                                  {"Devices", devices}}},
                                                     "ACTION_PROFILE_SAVE_ALL_RE");
        return answer.value("ERROR_CODE", -1).toInt();
    }
    static constexpr char kPanelHolds[] = "The simulated panel holds the profiles";
};

TEST_F(DaemonPanel, TheEditWindowsSaveGoesOntoThePanelAndARefusedListLeavesItsOwn) {
    startWithFalcon();
    if (HasFatalFailure()) return;
    // The edit window opens for the Falcon (which holds the scanner for it) and reads the profiles.
    const QVariantMap opened = fromProfileWindow({QVariantMap{{"ACTION", "ACTION_PROFILE_WINDOW_STATE"},
                                                              {"WindowState", 5},
                                                              {"DeviceSerialNo", kSimulatedFalconSerial}},
                                                  QVariantMap{{"ACTION", "ACTION_PROFILE_OPEN"}}},
                                                 "ACTION_PROFILE_OPEN_RE");
    QStringList ids;
    for (const QVariant& d : opened.value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo").toString() == kSimulatedFalconSerial)
            for (const QVariant& entry : d.toMap().value("Profiles").toList())
                ids << entry.toMap().value("ID").toString();
    ASSERT_EQ(ids.size(), 1) << "the Falcon has its default profile\n" << daemon->output().constData();
    QVariantMap copy;
    for (const QVariant& p : opened.value("Profiles").toList())
        if (p.toMap().value("ProfileID").toString() == ids.first()) copy = p.toMap();
    ASSERT_FALSE(copy.isEmpty()) << daemon->output().constData();

    // A copy of it added in front and selected: the panel shows the window's list and choice.
    copy.insert("ProfileID", "5D1E0C3A-PANEL-COPY");
    copy.insert("Setting Name", "Receipts");
    const QVariantList profiles = opened.value("Profiles").toList() << copy;
    const QStringList added{"5D1E0C3A-PANEL-COPY", ids.first()};
    EXPECT_EQ(save(opened, profiles, added, added.first()), 0) << daemon->output().constData();
    auto [held, selected] = panel();
    EXPECT_EQ(held, added) << daemon->output().constData();
    EXPECT_EQ(selected, added.first());

    // The panel refuses the next list: it keeps what it had, the window hears of the failed write
    // (the store keeps the save) and the user is told why.
    command("panel-refuse 259");
    const QStringList moved{ids.first(), "5D1E0C3A-PANEL-COPY"};
    EXPECT_EQ(save(opened, profiles, moved, moved.first()), 19) << daemon->output().constData();
    std::tie(held, selected) = panel();
    EXPECT_EQ(held, added) << daemon->output().constData();
    EXPECT_EQ(selected, added.first()) << "the refused list selects nothing";
    EXPECT_EQ(count("The scanner refused the profiles \\(its error 259\\) and keeps the profiles it had\\."),
              1)
        << daemon->output().constData();

    // Taken again, the same save goes through.
    command("panel-refuse 0");
    EXPECT_EQ(save(opened, profiles, moved, moved.first()), 0) << daemon->output().constData();
    std::tie(held, selected) = panel();
    EXPECT_EQ(held, moved);
    EXPECT_EQ(selected, moved.first());
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

} // namespace

// The set-up wizard's questions after a USB set-up, answered by the test build for the Falcon on its
// bus: the panel's state, whether the cable is out, whether the scanner has Wi-Fi settings, and the
// privacy mode of a scanner that is not the one connected.
TEST_F(DaemonPanel, TheWizardsCablePanelAndNetworkQuestionsAreAnswered) {
    startWithFalcon();
    if (HasFatalFailure()) return;
    const auto fromWizard = [&](const QVariantMap& message, const QString& reply) {
        return ask("QVDazuWizard", "QVXPC_PROCESS_DAZU_WIZARD", message, reply);
    };
    // Wizard mode 1 is the panel's set-up state 2.
    command("panel-state 1");
    // The network information makes the daemon's Wi-Fi setting controller, which reads the panel.
    fromWizard({{"ACTION", "ACTION_DEVICE_GET_SSID"}}, "ACTION_DEVICE_GET_SSID_RE");
    EXPECT_EQ(
        fromWizard({{"ACTION", "ACTION_DEVICE_LCD_TYPE"}, {"DeviceType", 17}}, "ACTION_DEVICE_LCD_TYPE_RE")
            .value("LCDStatus", -1)
            .toInt(),
        2)
        << daemon->output().constData();
    EXPECT_EQ(fromWizard({{"ACTION", "ACTION_DEVICE_IS_NETWORK_AVAILABLE"}},
                         "ACTION_DEVICE_IS_NETWORK_AVAILABLE_RE")
                  .value("ERROR_CODE", -1)
                  .toInt(),
              1)
        << "the panel has no network";
    EXPECT_EQ(fromWizard({{"ACTION", "ACTION_RED_SETVIEW_NEXT_CLICK"},
                          {"DeviceSerialNo", "SIMR009999"},
                          {"IsPrivacyMode", true}},
                         "ACTION_RED_SETVIEW_NEXT_CLICK_RE")
                  .value("ERROR_CODE", -1)
                  .toInt(),
              2);
    const auto cableOut = [&] {
        return fromWizard({{"ACTION", "ACTION_DEVICE_IS_USB_CABLE_REMOVE"}},
                          "ACTION_DEVICE_IS_USB_CABLE_REMOVE_RE")
            .value("IsRemove", -1)
            .toInt();
    };
    EXPECT_EQ(cableOut(), 0);
    command("unplug-model");
    EXPECT_EQ(cableOut(), 1);
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The scanners that send raw sensor lines, through the real daemon: the scanner's button starts the
// batch, the daemon makes each side a JPEG page in software, and the image server and the
// registration engine store the sheets as one PDF of A4 pages that read as their truth.
class DaemonRawLineScan : public DaemonAdmission {
protected:
    // The daemon's resources: the build's, with the firmware file of the scanner's model beside
    // them, as an installation holds it.
    void shareWithFirmware(const QString& file) {
        const QString build = path(qv::paths::shareDir());
        const QString share = path(qv::paths::cachesDir()) + "/rawline-share";
        QDir(share).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(share + "/QvhResident/Firmware"));
        for (const QFileInfo& entry : QDir(build).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.fileName() != "QvhResident") {
                ASSERT_TRUE(QFile::link(entry.filePath(), share + "/" + entry.fileName()));
            }
        }
        for (const QFileInfo& entry :
             QDir(build + "/QvhResident").entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::link(entry.filePath(), share + "/QvhResident/" + entry.fileName()));
        const std::vector<uint8_t> bytes = qv::device::devtest::firmwareFile("0100");
        QFile f(share + "/QvhResident/Firmware/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
                  qint64(bytes.size()));
        environment << "QV_SHARE_DIR=" + share;
    }

    // Sheets of generated English pages, the sheets themselves as a scanner with a light paper
    // path sees them: A4 at 300 dpi, each with its truth.
    void generateSheets(int count) {
        pages = path(qv::paths::cachesDir()) + "/mainroad-pages";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        for (int i = 1; i <= count; ++i) {
            qv::pagegen::PageLayout layout;
            layout.dpi = 300;
            layout.widthPx = 2480;
            layout.heightPx = 3508;
            layout.seed = uint32_t(i);
            std::string error;
            const auto sheet = qv::pagegen::render(layout, &error);
            ASSERT_TRUE(sheet) << error;
            const QString stem = QStringLiteral("%1/sheet-%2").arg(pages).arg(i, 3, 10, QChar('0'));
            ASSERT_TRUE(qv::pagegen::writeJpeg(*sheet, (stem + "-1.jpg").toStdString(), 90, &error)) << error;
            QFile truth(stem + "-1.json");
            ASSERT_TRUE(truth.open(QIODevice::WriteOnly));
            truth.write(QByteArray::fromStdString(sheet->truthJson()));
        }
    }

    // The two halves of an A3 page in a carrier sheet, scanned one after the other on a simplex
    // scanner: the carrier's front (its mark line at the left) holding the left half, then the carrier
    // turned over (the line at the right) holding the right half. Each is a sheet of its own.
    void generateCarrierHalves() {
        pages = path(qv::paths::cachesDir()) + "/mainroad-pages";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        for (int half = 1; half <= 2; ++half) {
            qv::pagegen::PageLayout layout;
            layout.dpi = 300;
            layout.widthPx = 2480;
            layout.heightPx = 3508;
            layout.seed = uint32_t(40 + half);
            std::string error;
            const auto content = qv::pagegen::render(layout, &error);
            ASSERT_TRUE(content) << error;
            const qv::pagegen::Page side = qv::pagegen::carrierSide(*content, half == 2);
            const QString stem = QStringLiteral("%1/sheet-%2").arg(pages).arg(half, 3, 10, QChar('0'));
            ASSERT_TRUE(qv::pagegen::writeJpeg(side, (stem + "-1.jpg").toStdString(), 90, &error)) << error;
            QFile truth(stem + "-1.json");
            ASSERT_TRUE(truth.open(QIODevice::WriteOnly));
            truth.write(QByteArray::fromStdString(content->truthJson()));
        }
    }

    // Scans the sheets of `pages` on the raw-line scanner `model` and gives the stored PDF (empty
    // after a failure). `presses` is the number of button presses the scan takes: one, and one more
    // for each continue-scan window the scan opens.
    QString scanSheets(const QString& model, int hardwareType, const char* serial, const QString& firmware,
                       int presses = 1) {
        seedScannerRecord();
        if (HasFailure()) return {};
        {
            auto* settings = qv::config::QVMonitorConfigController::shareInstance();
            settings->checkAndAddDefaultDeviceProfiles(hardwareType, serial);
            // The batch ends with its sheets (a mobile scanner's profile keeps it open for more,
            // asked for in a window, otherwise).
            const QString profile =
                settings->getProfileWithCurrentDeviceSerialNo(serial)
                    .value(qv::config::getProfileCommonKeyString(qv::config::kPcProfileID))
                    .toString();
            EXPECT_FALSE(profile.isEmpty());
            EXPECT_EQ(settings->setProfileCommonValue(0, qv::config::kPcContinueScan, profile), 0);
            EXPECT_EQ(settings->saveConfig(), 0);
            qv::config::QVMonitorConfigController::deallocInstance();
        }
        shareWithFirmware(firmware);
        if (HasFailure()) return {};
        startEngine();
        if (HasFailure()) return {};
        startDaemon();
        if (HasFailure()) return {};
        const int before = contents();
        command("unplug");
        command("plug-model " + model + " 0100");
        if (HasFailure()) return {};
        const auto product = model == "finch" ? kSimulatedFinchProduct : kSimulatedHeroniProduct;
        EXPECT_TRUE(waitForCount(
            QString("simulated scanner \\(product id 0x%1\\) is opened").arg(product, 4, 16, QChar('0')), 1))
            << daemon->output().constData();
        if (HasFailure()) return {};
        for (const QString& front : QDir(pages).entryList({"*-1.jpg"}, QDir::Files, QDir::Name)) {
            command("raw-page " + pages + "/" + front);
            if (HasFailure()) return {};
        }
        // A press is read once the daemon shows the scanner connected, which it does not log.
        const QString starts = "the scanner button starts a scan";
        for (int press = 0; press < 30 && count(starts) == 0; ++press) {
            command("raw-button");
            if (HasFailure()) return {};
            for (int look = 0; look < 10 && count(starts) == 0; ++look)
                daemon->readOutput(100);
        }
        EXPECT_EQ(count(starts), 1) << daemon->output().constData();
        // Each further press answers a continue-scan window, as the user goes on with the next sheet.
        for (int window = 1; window < presses; ++window) {
            const QString opens = "the continue-scan window opens";
            if (!waitForCount(opens, window, kScanBoundMs)) {
                ADD_FAILURE() << "no continue-scan window " << window << "\n" << daemon->output().constData();
                return {};
            }
            command("raw-button");
            if (HasFailure()) return {};
        }
        EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
        EXPECT_EQ(contents(), before + 1);
        const QString pdf = newestContentFile();
        EXPECT_FALSE(pdf.isEmpty()) << daemon->output().constData();
        return pdf;
    }

    // The sample sides a scan stores (a blank back is left out), in order, with their truths.
    std::vector<QJsonObject> storedSides(bool duplex) {
        std::vector<QJsonObject> sides;
        for (const QString& json :
             QDir(pages).entryList({duplex ? "*.json" : "*-1.json"}, QDir::Files, QDir::Name)) {
            QFile f(pages + "/" + json);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << json.toStdString();
            const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
            if (!truth.value("lines").toArray().isEmpty()) sides.push_back(truth);
        }
        return sides;
    }

    // The stored PDF holds the sides as A4 pages, one picture each, and each page reads as its side
    // (its recognised text within 2 % of the truth's characters).
    void checkStored(const QString& pdf, bool duplex) {
        EXPECT_TRUE(runTool("qpdf", {"--check", pdf})) << pdf.toStdString();
        const std::vector<QJsonObject> sides = storedSides(duplex);
        const QString info = QString::fromUtf8(runTool("pdfinfo", {"-f", "1", "-l", "20", pdf}).value_or(""));
        std::vector<QSizeF> sizes;
        const QRegularExpression line("Page\\s+\\d+\\s+size:\\s+([\\d.]+)\\s+x\\s+([\\d.]+)\\s+pts");
        for (auto it = line.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            sizes.emplace_back(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
        }
        ASSERT_EQ(sizes.size(), sides.size()) << info.toStdString() << daemon->output().constData();
        for (const QSizeF& size : sizes) {
            EXPECT_NEAR(size.width(), 210.0, 1.0) << info.toStdString();
            EXPECT_NEAR(size.height(), 297.0, 1.0) << info.toStdString();
        }
        const QString images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""));
        EXPECT_EQ(images.count(QRegularExpression("\\n\\s+\\d+\\s+\\d+\\s+image\\s")), int(sides.size()))
            << images.toStdString();
        for (int page = 1; page <= int(sides.size()); ++page) {
            const QString text = QString::fromUtf8(runTool("pdftotext", {"-f", QString::number(page), "-l",
                                                                         QString::number(page), pdf, "-"})
                                                       .value_or(""))
                                     .simplified();
            const QJsonObject& side = sides[size_t(page - 1)];
            QStringList lines;
            for (const QJsonValue& l : side.value("lines").toArray())
                lines << l.toObject().value("text").toString();
            const bool cjk = side.value("script").toString() == "cjk";
            const double cer = characterErrorRate(lines.join(u' '), text, cjk);
            EXPECT_LT(cer, 0.02) << "page " << page << " reads:\n" << text.toStdString();
        }
    }

    // The edit distance from the truth to the text read, over the truth's length, each with its
    // blanks simplified (removed in CJK text, whose reading sets none).
    static double characterErrorRate(QString truth, QString read, bool cjk) {
        truth = truth.simplified(), read = read.simplified();
        if (cjk) truth.remove(u' '), read.remove(u' ');
        const QList<uint> a = truth.toUcs4(), b = read.toUcs4();
        std::vector<int> row(size_t(b.size()) + 1);
        for (size_t j = 0; j < row.size(); ++j)
            row[j] = int(j);
        for (qsizetype i = 1; i <= a.size(); ++i) {
            int diagonal = row[0];
            row[0] = int(i);
            for (qsizetype j = 1; j <= b.size(); ++j) {
                const int up = row[size_t(j)];
                row[size_t(j)] =
                    std::min({up + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] != b[j - 1])});
                diagonal = up;
            }
        }
        return a.isEmpty() ? 1.0 : double(row.back()) / double(a.size());
    }
};

TEST_F(DaemonRawLineScan, TheHeroniStoresBothSidesOfItsSheets) {
    copySamplePages();
    if (HasFatalFailure()) return;
    const QString pdf =
        scanSheets("heroni", kSimulatedHeroniHardwareType, kSimulatedHeroniSerial, "Heroni_0100.nal");
    if (HasFailure()) return;
    checkStored(pdf, true);
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The Finch finds the top of the sheet against its light paper path and reads its front; with the
// continuous-scan setting off a press scans one sheet.
TEST_F(DaemonRawLineScan, TheFinchStoresTheFrontOfItsSheet) {
    generateSheets(1);
    if (HasFatalFailure()) return;
    const QString pdf =
        scanSheets("finch", kSimulatedFinchHardwareType, kSimulatedFinchSerial, "Finch_0100.nal");
    if (HasFailure()) return;
    checkStored(pdf, false);
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// An A3 page in a carrier sheet on the Finch: the first half is scanned, the continue-scan window
// asks for the second one, the scanner's button goes on with it, and the two halves are stored as one
// page of A3 across that holds the text of both.
TEST_F(DaemonRawLineScan, TheFinchStoresTheHalvesOfACarrierSheetAsOneA3Page) {
    generateCarrierHalves();
    if (HasFatalFailure()) return;
    const QString pdf =
        scanSheets("finch", kSimulatedFinchHardwareType, kSimulatedFinchSerial, "Finch_0100.nal", 2);
    if (HasFailure()) return;
    EXPECT_TRUE(runTool("qpdf", {"--check", pdf})) << pdf.toStdString();
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).value_or(""));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 420.0, 3.0)
        << daemon->output().constData() << info.toStdString();
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 297.0, 3.0) << info.toStdString();
    const QStringList images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).value_or(""))
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 1) << images.join('\n').toStdString();
    // The halves stand side by side, so the reading order mixes their lines: each half's longer lines
    // are found on the page.
    const QString text = QString::fromUtf8(runTool("pdftotext", {pdf, "-"}).value_or("")).simplified();
    for (const QJsonObject& half : storedSides(false)) {
        int found = 0, lines = 0;
        for (const QJsonValue& l : half.value("lines").toArray()) {
            const QStringList words = l.toObject().value("text").toString().split(' ', Qt::SkipEmptyParts);
            if (words.size() < 6) continue;
            ++lines;
            found += text.contains(words.mid(1, 4).join(' '));
        }
        EXPECT_GT(lines, 0);
        EXPECT_GE(found * 10, lines * 8) << found << " of " << lines << " lines found in:\n"
                                         << text.toStdString();
    }
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}
