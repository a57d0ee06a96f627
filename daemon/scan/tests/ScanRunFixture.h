/*
 * Builds a complete scan path before each test and takes it down afterwards. A simulated scanner
 * on a simulated bus feeds a driver and a device, which report to the scan controller; the run
 * ties that controller to the UI controller and the bus link. Commands from the run reach a
 * scripted server that records them in a file, while the server's answers are made up here and
 * handed straight to the UI controller. Finished contents go on to the engine peer, whose records
 * show what arrived. Hooks must be adjusted before the run is made, and a scan must end before its
 * device is released.
 */
#pragma once

// One scan run against the USB scanner simulator, with scripted bus peers playing the
// image-processing server and the registration engine: the fixture of the scan-run tests.

#include "PlistutilRead.h"
#include "QVScanController.h"
#include "QVScanRun.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/device/QVDevCtlPetrel.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <cstring>
#include <sys/stat.h>

using namespace qv::resident;
using namespace qv::resident::scan;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace scanrun_test {

// Only the save folder varies, so that a test can pass the temporary folder made in SetUp. The
// per-document values sit in a nested map, apart from those of the profile itself.
inline QVariantMap scanProfile(const QString& saveFolder) {
    return {{"ProfileID", "P-1"},
            {"DocType", 1},
            {"Page Size Code", 9},
            {"Paper Type", 0},
            {"Application ID", 304},
            {"Destination", 0},
            {"Save Folder", saveFolder},
            {"Document Settings", QVariantMap{{"Color Mode", 2},
                                              {"Resolutions", 3},
                                              {"QTbl", 3},
                                              {"File Format", 1},
                                              {"Muki Hosei", 1},
                                              {"Katamuki Hosei", 1},
                                              {"PaperLagOcr", 9999},
                                              {"SavePassword2", 1},
                                              {"Password2", "pdf-secret"}}}};
}

// A record that cannot be unarchived comes back as an empty map, so a test sees missing values and
// cannot tell this from a record that was empty.
inline QVariantMap unarchive(const QVariantMap& message, const char* key, const char* type) {
    return qv::plist::unarchiveRecord(message.value(key).toByteArray(), {type}).value_or(QVariantMap());
}

class ScanRunFixture : public ::testing::Test {
protected:
    // With real windows the run opens its own error windows; otherwise the hooks record them.
    explicit ScanRunFixture(bool realWindows = false) : realWindows(realWindows) {}
    void SetUp() override {
        // This process takes the device process's place on the bus, so the name is set before the
        // link connects and before the peers are told whom to talk to.
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
        // Each test's SCAN messages wait in a folder of its own.
        xpc.setKeptScanFolder(QString::fromStdString(qv::testing::makeTempDir("kept")));
        xpc.setRetryIntervalMs(50);
        xpc.connectXPCService();
        ASSERT_TRUE(waitUntil([&] { return xpc.isConnected(); }, 10000));
        engine = std::make_unique<BusPeer>("QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE"},
                                           "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(engine->ready());
        // The two controllers refer to each other, and both links are in place before the run is
        // built on them.
        ui.setScanController(&ctl);
        ctl.setUIController(&ui);

        QVScanRun::Hooks hooks;
        // The hook supplies no profile; a test passes its own along with the scan command.
        hooks.profileForScan = [] { return std::optional<QVariantMap>(); };
        hooks.converterRunning = [] { return false; };
        hooks.registeredExtApp = [] { return QStringLiteral("org.example.scanapp"); };
        hooks.serveAppEvents = false;
        hooks.homeRunning = [] { return false; };
        if (!realWindows) {
            hooks.onError = [this](int e, uint32_t) { errors.push_back(e); };
            hooks.onErrorWindow = [this](int w) { windows.push_back(w); };
        }
        hooks.onStartFailure = [this](uint32_t c) { startFailures.push_back(c); };
        hooks.revealFolder = [this](const QString& folder) { revealedFolders << folder; };
        hooks.serverQuitBound = std::chrono::milliseconds(0);
        hooks.languageInstalled = [](int) { return false; }; // no language package here
        hooks.webServicePid = [] { return ::getpid(); };     // this test plays the web service
        hooks.registerReturnBound = std::chrono::milliseconds(5000);
        hooks.askStored = [this](const QString& scanId, const QStringList& contentIds) {
            storedQuestions.emplace_back(scanId, contentIds);
        };
        hooks.scanEnded = [this](const QString& scanId) { endedScans << scanId; };
        // Comes after the defaults, so a test's changes win, and before the run is constructed
        // with these hooks.
        adjustHooks(hooks);
        run = std::make_unique<QVScanRun>(ctl, ui, &xpc, &config, hooks);
        serverRecord = QString::fromStdString(qv::testing::testRoot()) + "/server-record.plist";
        // The file name is the same for each test, so a record left by an earlier one would be
        // counted among this test's messages.
        QFile::remove(serverRecord);
        run->ocrProcess().setProgram(qv::testing::busPeerAs("QvhImgMonitor"),
                                     {"--name", kImageServerRegisterName, "--record", serverRecord, "--alias",
                                      "QVXPC_PROCESS_DEVICE=" + qv::testing::selfProcessName()});
        saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));

        // The scanner, driver and device share one manual clock, so all three see the same
        // simulated time.
        sim = std::make_shared<qv::scannersim::SimScanner>(qv::scannersim::SimConfig(), &clock);
        bus.plug(sim);
        driver = std::make_unique<qv::device::QVUSBDriver>(bus, &ctl, &clock);
        // The identifiers and the location come from the simulator's own settings, so the driver
        // looks for the very device that was plugged in. They are set before the device is
        // initialized with this driver.
        driver->SetIDs(sim->config().vendorId, sim->config().productId);
        driver->SetLocationID(sim->config().locationId);
        device = std::make_unique<qv::device::QVDevCtlPetrel>(&ctl, &clock);
        ASSERT_EQ(device->Initialize(driver.get()), 0u);
        ASSERT_EQ(device->CreateDevice(), 0u);
        // The type is read from the device only after CreateDevice has succeeded, and the
        // controller has it before the device becomes active.
        ctl.m_ucHardWareType = device->HardwareType();
        ctl.setActiveDevice(device.get());
    }
    void TearDown() override {
        // Waits up to ten seconds for a running scan, and then goes on whatever the result. The
        // controller lets go of the device before it is released.
        waitUntil([&] { return !device->Scanning(); }, 10000);
        ctl.setActiveDevice(nullptr);
        device->ReleaseDevice();
        // A test that leaves its scan unfinished leaves no scripted server behind.
        run->ocrProcess().terminateServer();
        // The run holds a pointer to the bus link, so it goes before the link is disconnected.
        run.reset();
        xpc.disConnectXPCService();
    }

    // A test's own hooks, before the run is made.
    virtual void adjustHooks(QVScanRun::Hooks& hooks) { (void)hooks; }
    // Reads the file anew on each call, since the server process adds to it while waitUntil polls.
    QVariantList serverMessages() const { return qv::plist::readPlist(serverRecord).toList(); }
    // Each sheet gets its own size and number, so that pages can be told apart: three sheets use
    // 64, 72 and 80, with numbers 1 to 3.
    void loadSheets(int n) {
        for (int i = 0; i < n; ++i)
            sim->addSheet(qv::scannersim::makeSheet(64 + 8 * i, 48, i + 1, true));
    }
    // Writes the file into the run's working folder and returns its path, so that the file already
    // exists when a report names it.
    QString contentFile(int index) {
        const QString path = run->workingPath() + QStringLiteral("/content%1.plist").arg(index);
        qv::plist::writePlist(path, QVariantMap{{"ContentType", 1}, {"ScanFormat", 1}, {"Title", "t"}},
                              qv::plist::Format::Xml);
        return path;
    }
    // The server's report of a finished content (not the last), the scan's count of contents so far.
    void reportContent(int index, int count) {
        serverReports("spsf", "spck",
                      {{"ENDSTATUS", 0.0},
                       {"PAGERESULTPATH", contentFile(index)},
                       {"LASTPAGE", false},
                       {"SENDCONTENTCOUNT", count}});
    }
    // A scan of one sheet whose content and closing message the engine has received.
    void scanOneContentToTheEngine() {
        loadSheets(1);
        const QVariantMap profile = scanProfile(saveFolder);
        run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
        // The scan runs on while the test waits; the answers below are held back until the server
        // has recorded at least three messages.
        ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
        reportContent(1, 1);
        // The closing report names no result file and only marks the end, with the count still at
        // 1. Together with the content before it, that makes the two engine records awaited next.
        serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
        ASSERT_TRUE(waitUntil([&] { return engine->records().size() >= 2; }, 10000));
    }
    // A report of the image-processing server as the bus link hands it to the dispatch.
    void serverReports(const QString& eventId, const char* key, const QVariantMap& archive,
                       const char* type = "QVScanPapersInfo") {
        // Calls the dispatch directly, without the bus, under the server's registered name. The
        // archived record goes under the key the caller chooses, because the key and record type
        // depend on the event.
        ui.doWithReceiveXPCMessage({{"SRC_NAME", kImageServerRegisterName},
                                    {"EventClass", "smec"},
                                    {"EventID", eventId},
                                    {key, qv::plist::archiveRecord(type, archive)}});
    }

    const bool realWindows;
    // Members are destroyed in reverse order, so the clock, declared early, outlives the scanner,
    // driver and device that point to it. For the same reason the device goes before its driver,
    // and the driver before the bus.
    qv::ManualClock clock;
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVScanController ctl{nullptr};
    QVUIController ui{&config, &xpc};
    std::unique_ptr<QVScanRun> run;
    std::unique_ptr<BusPeer> engine;
    // The run's questions to a new engine whether it stored the scan.
    std::vector<std::pair<QString, QStringList>> storedQuestions;
    QStringList endedScans; // the scans the engine was told have ended
    QString serverRecord;
    QString saveFolder;
    qv::scannersim::SimBus bus;
    std::shared_ptr<qv::scannersim::SimScanner> sim;
    std::unique_ptr<qv::device::QVUSBDriver> driver;
    std::unique_ptr<qv::device::QVDevCtlPetrel> device;
    // Filled only when the fixture runs without real windows; otherwise both lists stay empty.
    std::vector<int> errors, windows;
    std::vector<uint32_t> startFailures;
    QStringList revealedFolders;
};

} // namespace scanrun_test
