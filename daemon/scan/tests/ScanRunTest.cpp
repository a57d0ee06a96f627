// One scan from the request to the hand-off, against the USB scanner simulator, with scripted bus
// peers playing the image-processing server and the registration engine.

#include "ScanRunFixture.h"

#include "Alerts.h"
#include "DaemonBundle.h"
#include "ResidentUtils.h"
#include "WebServiceScanEnd.h"

#include "qv/appevents/AppEvents.h"
#include "qv/defaults/Defaults.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <cstring>

using namespace scanrun_test;
using qv::resident::bundleIdWebService;

namespace {

class ScanRunTest : public ScanRunFixture {};

} // namespace

TEST_F(ScanRunTest, ThreePagesFromTheRequestToTheRegistrationsEnd) {
    loadSheets(3);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(startFailures.empty());
    ASSERT_TRUE(errors.empty());
    EXPECT_EQ(run->propertyCount(), 39);

    // The work folder and its scan-settings file.
    const QString work = run->workingPath();
    EXPECT_TRUE(work.startsWith(QString::fromStdString(qv::paths::workDir()) + "/ScanProc"))
        << work.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(work.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QVariantMap settingsFile = readWithPlistutil(run->settingsFilePath());
    EXPECT_EQ(settingsFile.value("Device Type"), int(ctl.m_ucHardWareType));
    EXPECT_EQ(settingsFile.value("Save Folder"), saveFolder);
    EXPECT_EQ(settingsFile.value("Document Settings").toMap().value("Password"), "");

    // smsi, the three pages, smei, in that order: the last page asks the server for the pages in
    // hand (3), its report ends the scan normally (1).
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 5; }, 20000)) << serverMessages().size();
    EXPECT_EQ(serverMessages()[4].toMap().value("smok"), 3);
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 6; }, 20000)) << serverMessages().size();
    const QVariantList server = serverMessages();
    ASSERT_EQ(server.size(), 6);
    QStringList ids;
    for (const QVariant& m : server)
        ids << m.toMap().value("EventID").toString();
    EXPECT_EQ(ids, (QStringList{"smsi", "smap", "smap", "smap", "smei", "smei"}));
    const QVariantMap start = unarchive(server[0].toMap(), "smck", kScanStartArchiveType);
    EXPECT_EQ(start.value("SETTINGSPATH"), run->settingsFilePath());
    EXPECT_EQ(start.value("PROCESSID").toLongLong(), qint64(::getpid()));
    EXPECT_EQ(start.value("PASSWORDS").toMap().value("Document Settings"), "pdf-secret")
        << "the password travels over the bus only";
    for (int i = 1; i <= 3; ++i) {
        const QVariantMap page = unarchive(server[i].toMap(), "smpo", kScanPageArchiveType);
        EXPECT_EQ(page.value("FILEINDEX"), i);
        EXPECT_TRUE(QFileInfo(page.value("IMAGEPATHFACE").toString()).isFile());
        EXPECT_TRUE(QFileInfo(page.value("IMAGEPATHBACK").toString()).isFile());
        EXPECT_EQ(page.value("RESOLUTION"), 300);
    }
    EXPECT_EQ(server[5].toMap().value("smok"), 1) << "a normal end";
    EXPECT_EQ(run->scannedPaperCount(), 3u);

    // Crop results: the plists in sheet order; a path that is no crop plist is left out.
    QStringList crops;
    for (int sheet : {10, 2})
        crops << work + QStringLiteral("/CropInfo_%1.plist").arg(sheet);
    for (const QString& c : crops)
        qv::plist::writePlist(
            c,
            QVariantMap{
                {"Device Type", 0}, {"Scanned Index", 1}, {"Scanned Settings", "s"}, {"Crop Mode", 0}},
            qv::plist::Format::Xml);
    serverReports("spec", "smcp",
                  {{"ENDSTATUS", 0}, {"CROPINFO", QStringList{crops[0], crops[1], "/etc/passwd"}}},
                  "QVCropInfos");
    EXPECT_EQ(run->cropInfoPaths(), (QStringList{crops[1], crops[0]}));

    // The server's results go to the registration engine: one SCAN each, then the closing one.
    for (int i = 1; i <= 3; ++i)
        reportContent(i, i);
    serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 3}});
    ASSERT_TRUE(waitUntil([&] { return engine->records().size() >= 4; }, 10000));
    const QVariantList scans = engine->records();
    ASSERT_EQ(scans.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QVariantMap m = scans[i].toMap();
        EXPECT_EQ(m.value("ACTION"), "SCAN");
        EXPECT_EQ(m.value("ScanID"), ctl.getUuidForDBRegist());
        EXPECT_EQ(m.value("LastContent"), i == 3 ? 1 : 0);
    }
    EXPECT_TRUE(run->scanOrProcessing());

    // The scanner's button pressed while this scan only finishes is not lost: it goes to the scan
    // start once this one has finished (which, with no profile in this fixture, fails to start).
    ui.updateMonitorStatus();
    ASSERT_EQ(ui.m_MonitorStatus.load(), 12u);
    run->sendCommondToMonitor(scanCommandCode("Nsc1"), nullptr);
    EXPECT_TRUE(startFailures.empty()) << "nothing starts while the scan finishes";

    // The registration's end finishes the scan.
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    EXPECT_FALSE(run->scanOrProcessing());
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 0);
    ui.updateMonitorStatus();
    EXPECT_EQ(ui.m_MonitorStatus.load(), 0u);
    EXPECT_TRUE(waitUntil([&] { return !run->ocrProcess().isServerAlive(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return startFailures.size() == 1; }, 10000)) << "the kept press";
}

TEST_F(ScanRunTest, BadReportsAreIgnoredAndChangeNothing) {
    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    ctl.m_iContentSendCount = 7;
    const QString file = contentFile(1);
    struct Case {
        QVariantMap message;
        const char* what;
    } cases[] = {
        {{{"SRC_NAME", kImageServerRegisterName},
          {"EventClass", "smec"},
          {"EventID", "spsf"},
          {"spck", "junk"}},
         "not an archive"},
        {{{"SRC_NAME", kImageServerRegisterName},
          {"EventClass", "smec"},
          {"EventID", "spsf"},
          {"spck", qv::plist::archiveRecord(
                       "Other", {{"ENDSTATUS", 0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}})}},
         "an archive of another type"},
        {{{"SRC_NAME", kImageServerRegisterName},
          {"EventClass", "smec"},
          {"EventID", "spsf"},
          {"spck", qv::plist::archiveRecord("QVScanPapersInfo", {{"ENDSTATUS", "x"},
                                                                 {"PAGERESULTPATH", file},
                                                                 {"LASTPAGE", false},
                                                                 {"SENDCONTENTCOUNT", 1}})}},
         "a mistyped end status"},
        {{{"SRC_NAME", kImageServerRegisterName},
          {"EventClass", "smec"},
          {"EventID", "spsf"},
          {"spck", qv::plist::archiveRecord("QVScanPapersInfo", {{"ENDSTATUS", 0},
                                                                 {"PAGERESULTPATH", "/nonexistent"},
                                                                 {"LASTPAGE", false},
                                                                 {"SENDCONTENTCOUNT", 1}})}},
         "a missing result file"},
        {{{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DAZU"}},
         "the end from another program"},
        {{{"ACTION", "SCAN_REGISTER_FINISHED"},
          {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
          {"ScanID", "AN-EARLIER-SCAN-REGISTERED-AGAIN"}},
         "the end of another scan"},
    };
    for (const Case& c : cases) {
        ui.doWithReceiveXPCMessage(c.message);
        EXPECT_EQ(ctl.m_iContentSendCount, 7) << c.what;
        EXPECT_TRUE(run->scanOrProcessing()) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what;
    }
    QThread::msleep(100);
    xpc.flushSends();
    EXPECT_TRUE(engine->records().isEmpty());
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    EXPECT_FALSE(run->scanOrProcessing());
}

TEST_F(ScanRunTest, ChecksStopTheRunWithTheirCodes) {
    // Preferences open: nothing starts.
    ui.m_siSettingWindowStatus = 2;
    QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    EXPECT_TRUE(run->workingPath().isEmpty());
    EXPECT_FALSE(run->scanOrProcessing());
    ui.m_siSettingWindowStatus = 0;

    // A save folder that does not exist: error 22.
    profile = scanProfile(saveFolder + "/missing");
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    EXPECT_EQ(errors, std::vector<int>{kErrSaveFolder});
    EXPECT_FALSE(run->scanOrProcessing());
    ui.m_bErrorWindowOpen = false;

    // No profile: a start failure.
    run->sendCommondToMonitor(scanCommandCode("Nsc1"), nullptr);
    EXPECT_EQ(startFailures.size(), 1u);

    // A custom size out of range with multi-feed mode 0: window 100, every time.
    profile = scanProfile(saveFolder);
    profile.insert("Page Size Code", 99);
    profile.insert("Custom Pagesize", QVariantMap{{"Width", 20.0}, {"Height", 5.0}});
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    EXPECT_EQ(windows, std::vector<int>{kWndCustomSizeOutOfRange});
    EXPECT_TRUE(run->scanCanceled());
    run->finishScan(1, false, false);

    // An OCR language while no language package is installed: window 12294.
    profile = scanProfile(saveFolder);
    QVariantMap document = profile.value("Document Settings").toMap();
    document.insert("PaperLagOcr", 10);
    profile.insert("Document Settings", document);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    EXPECT_EQ(windows.back(), kWndBasePackage);
    run->finishScan(1, false, false);
}

// Only the OCR base package is installed: a scan that asks for a searchable PDF in another language
// reports the missing package, and going on from that report scans without text recognition.
class ScanRunWithoutALanguage : public ScanRunFixture {
    void adjustHooks(QVScanRun::Hooks& hooks) override {
        hooks.languageInstalled = [](int language) { return language < 0; };
    }
};

TEST_F(ScanRunWithoutALanguage, TheScanGoesOnWithoutTextOnceTheMissingPackageWasReported) {
    QVariantMap profile = scanProfile(saveFolder);
    QVariantMap document = profile.value("Document Settings").toMap();
    document.insert("PaperLagOcr", 10);
    document.insert("PDFSearchable", 1);
    profile.insert("Document Settings", document);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back(), kWndLanguagePackage);
    EXPECT_EQ(run->cropSettings().iIsDoSearchablePDF, 1) << "the profile asks for it";

    loadSheets(1);
    run->continueScan();
    EXPECT_EQ(run->cropSettings().iIsDoSearchablePDF, 0);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), kWndLanguagePackage), 1) << "reported once";
    run->finishScan(1, false, false);

    // The next scan asks again.
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), kWndLanguagePackage), 2);
    run->finishScan(1, false, false);
}

TEST_F(ScanRunTest, OutsideApplicationScansAnswerWithTheirCodes) {
    EXPECT_EQ(run->doExtAppScan(768, QString()), 153);
    EXPECT_EQ(run->doExtAppScan(768, "org.example.other"), 4);
    EXPECT_EQ(run->doExtAppScan(768, "org.example.scanapp"), 6) << "no scanner on the interface";
    ui.m_isUIDeviceConnected = true;
    ui.m_bErrorWindowOpen = true;
    EXPECT_EQ(run->doExtAppScan(768, "org.example.scanapp"), 1) << "busy";
    ui.m_bErrorWindowOpen = false;
    EXPECT_EQ(run->doExtAppScan(768 | (uint64_t(2) << 32), "org.example.scanapp"), 5);
    EXPECT_EQ(run->doExtAppScan(768, "org.example.scanapp"), 0);
    EXPECT_EQ(startFailures.size(), 1u) << "the normal scan started and found no profile";
}

TEST_F(ScanRunTest, AServerThatQuitsEndsTheScanAsCancelled) {
    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    ASSERT_TRUE(run->scanOrProcessing());
    const pid_t server = run->ocrProcess().getMonitorID();
    ASSERT_GT(server, 0);
    const QString work = run->workingPath(), scanId = ctl.getUuidForDBRegist();
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !run->scanOrProcessing() && !ctl.finishCalls.empty(); }, 20000));
    EXPECT_EQ(errors, std::vector<int>{kErrImageServerQuit});
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 1) << "ended as cancelled";
    EXPECT_TRUE(engine->records().isEmpty()) << "nothing was handed over";
    // Its work folder is marked ended, and the engine told, which removes it.
    const QVariantMap mark = readWithPlistutil(work + "/ScanEnded.plist");
    EXPECT_EQ(mark.value("ScanID").toString(), scanId);
    EXPECT_EQ(mark.value("Outcome").toString(), "Done");
    EXPECT_EQ(endedScans, QStringList{scanId});
}

// The registration engine ends while it holds the scan's files: its watch ends the scan with the
// engine's error instead of waiting for an answer that cannot come.
TEST_F(ScanRunTest, AnEngineThatEndsWithTheFilesEndsTheScanWithItsError) {
    ASSERT_NO_FATAL_FAILURE(scanOneContentToTheEngine());
    EXPECT_TRUE(errors.empty()) << "a running engine is waited for";
    engine->stop();
    ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 20000));
    EXPECT_EQ(errors, std::vector<int>{kErrRegisterQuit});
    EXPECT_EQ(ctl.finishCalls.back().mode, 1) << "ended as cancelled";
    EXPECT_FALSE(run->scanOrProcessing());
}

// The registration engine ends after it took the whole scan, before its answer: the run waits for a
// new engine and asks it which contents it stored; all of them is a stored scan, fewer the engine's
// error. No new engine within the bound is the error too. A new engine that has the contents in hand
// (their messages came to it again) is waited for: its answer ends the scan.
enum class EngineBack { AllStored, OneMissing, Never, InHand };

class EngineEndsBeforeItsAnswer : public ScanRunFixture, public ::testing::WithParamInterface<EngineBack> {};

TEST_P(EngineEndsBeforeItsAnswer, TheNewEngineIsAskedWhetherItStoredTheScan) {
    const EngineBack back = GetParam();
    ASSERT_NO_FATAL_FAILURE(scanOneContentToTheEngine());
    const QStringList sent{engine->records().at(0).toMap().value("ContentID").toString()};
    const QString work = run->workingPath(), scanId = ctl.getUuidForDBRegist();
    engine->stop();
    if (back != EngineBack::Never) {
        engine = std::make_unique<BusPeer>("QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE"},
                                           "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(engine->ready());
        ASSERT_TRUE(waitUntil([&] { return !storedQuestions.empty(); }, 10000));
        EXPECT_EQ(storedQuestions[0].first, ctl.getUuidForDBRegist());
        EXPECT_EQ(storedQuestions[0].second, sent);
        EXPECT_TRUE(errors.empty()) << "nothing is reported before the answer";
        ui.doWithReceiveXPCMessage(
            {{"ACTION", "SCAN_REGISTER_CHECK_RE"},
             {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
             {"ScanID", ctl.getUuidForDBRegist()},
             {"StoredContentIDs", back == EngineBack::AllStored ? sent : QStringList()},
             {"HeldContentIDs", back == EngineBack::InHand ? sent : QStringList()}});
    }
    if (back == EngineBack::InHand) {
        // The answer is taken at once: the new engine is watched as the first was.
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(ctl.finishCalls.empty());
        EXPECT_TRUE(run->scanOrProcessing());
        ui.doWithReceiveXPCMessage({{"ACTION", "SCAN_REGISTER_FINISHED"},
                                    {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
                                    {"ScanID", ctl.getUuidForDBRegist()},
                                    {"ERROR_CODE", 0}});
        ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 20000));
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(ctl.finishCalls.back().mode, 0) << "a stored scan";
        EXPECT_FALSE(QFile::exists(work + "/ScanEnded.plist")) << "the engine clears its folder itself";
        EXPECT_TRUE(endedScans.isEmpty());
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 20000));
    if (back == EngineBack::AllStored) {
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(ctl.finishCalls.back().mode, 0) << "a stored scan";
    } else {
        EXPECT_EQ(errors, std::vector<int>{kErrRegisterQuit});
        EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    }
    EXPECT_FALSE(run->scanOrProcessing());
    // The work folder is marked for the engine's next start: what it did not store is offered again;
    // a stored scan's folder only goes.
    const QVariantMap mark = readWithPlistutil(work + "/ScanEnded.plist");
    EXPECT_EQ(mark.value("ScanID").toString(), scanId);
    EXPECT_EQ(mark.value("Outcome").toString(), back == EngineBack::AllStored ? "Done" : "Failed");
    EXPECT_EQ(endedScans, QStringList{scanId}) << "a running engine clears the folder at once";
}

INSTANTIATE_TEST_SUITE_P(Answers, EngineEndsBeforeItsAnswer,
                         ::testing::Values(EngineBack::AllStored, EngineBack::OneMissing, EngineBack::Never,
                                           EngineBack::InHand));

// A scan whose messages wait for the engine (none runs) is done for the run once the last of it is
// kept: no error, and the daemon's status is idle again.
TEST_F(ScanRunTest, AScanKeptForTheEngineEndsTheRunWithoutAnError) {
    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    engine->stop();
    reportContent(1, 1);
    serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
    ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 20000));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 0);
    EXPECT_EQ(xpc.queuedScanMessages(), 2u);
    EXPECT_TRUE(xpc.isScanKept(ctl.getUuidForDBRegist()));
    ui.updateMonitorStatus();
    EXPECT_EQ(ui.m_MonitorStatus.load(), 0u);
}

// An error of the registration engine ends the scan with the daemon's code of it.
TEST_F(ScanRunTest, RegistrationErrorsEndTheScanWithTheDaemonsCodes) {
    const std::pair<int, int> table[] = {{2, 806},     {6, 12307},   {47, 12314}, {300, 16389},
                                         {304, 16393}, {305, 16394}, {1, 114},    {10, 114}};
    for (const auto& [engine, daemon] : table)
        EXPECT_EQ(registerErrorCode(engine), daemon) << engine;

    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_ERROR"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}, {"ERROR_CODE", 2}});
    // The server has nothing in hand: the error is shown at once and the scan waits for the answer.
    EXPECT_EQ(errors, std::vector<int>{806});
    EXPECT_TRUE(ctl.finishCalls.empty());
    run->doWithScanCancel(false, 806);
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_ERROR_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
}

// A save-folder error of the engine while the server still works: the end with reason 3 goes out
// at once, the error only after the server's preview report; keeping the files sends the folder
// decision with the temporary result folder.
TEST_F(ScanRunTest, AnEngineErrorWaitsForTheServerThenItsAnswerGoesToTheEngine) {
    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    reportContent(1, 1);
    serverReports("spsu", "smsu", {{"NOTICEID", 1}, {"PAGECOUNT", 2}, {"PAPERCOUNT", 1}}, "QVScanStatusInfo");
    ASSERT_TRUE(waitUntil([&] { return engine->records("SCAN").size() == 1; }, 10000));
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_ERROR"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}, {"ERROR_CODE", 47}});
    // The question for the pages goes to the server process over the bus, on its own way beside the
    // messages to the engine: it is read once the server has recorded it.
    const auto lastAsks = [&] {
        const QVariantList messages = serverMessages();
        return messages.isEmpty() ? QVariant() : messages.last().toMap().value("smok");
    };
    ASSERT_TRUE(waitUntil([&] { return lastAsks().isValid() && lastAsks().toInt() == 3; }, 10000))
        << "the server is only asked for its pages; its last message asks for "
        << lastAsks().toString().toStdString();
    EXPECT_TRUE(errors.empty()) << "shown after the server's report";
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    EXPECT_EQ(errors, std::vector<int>{12314});

    run->doWithScanCancel(false, 12314);
    ASSERT_TRUE(waitUntil([&] { return !engine->records("SCAN_REGISTER_ERROR_RE").isEmpty(); }, 10000));
    const QVariantMap answer = engine->records("SCAN_REGISTER_ERROR_RE").at(0);
    EXPECT_EQ(answer.value("ScanID"), ctl.getUuidForDBRegist());
    EXPECT_EQ(answer.value("NeedDelete").toBool(), false);
    EXPECT_EQ(answer.value("IsSaveFolderInvalid").toBool(), true);
    EXPECT_EQ(answer.value("SaveFolderChangedPath"), run->workingPath() + "/ResultFiles");
    EXPECT_EQ(revealedFolders, QStringList{run->workingPath() + "/ResultFiles"})
        << "the user is shown where the files wait";
}

// The cloud recognition's errors ask the user; the answer goes to the engine as its decision.
TEST_F(ScanRunTest, CloudRecognitionErrorsSendTheUsersDecision) {
    struct Case {
        int engineCode;
        bool toHome;
        int buttons; // the question's buttons
        int chosen;
        int decision;
    } cases[] = {
        {302, false, 2, 1, 1}, // network error: Retry
        {302, false, 2, 0, 2}, // ... save without recognition
        {303, true, 2, 1, 3},  // page limit, files for the home application: confirm later
        {303, false, 1, 0, 2}, {305, false, 1, 0, 2}, // another target: only OK
    };
    int buttons = 0, chosen = 0;
    setAlertPresenter([&](const AlertRequest& r) {
        buttons = int(r.buttons.size());
        return chosen;
    });
    int answers = 0;
    for (const Case& c : cases) {
        QFile::remove(serverRecord); // each scan has a server of its own
        loadSheets(1);
        const QVariantMap profile = scanProfile(saveFolder);
        run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
        ASSERT_TRUE(
            waitUntil([&] { return run->scanOrProcessing() && serverMessages().size() >= 3; }, 60000));
        serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
        chosen = c.chosen;
        ui.doWithReceiveXPCMessage({{"ACTION", "SCAN_REGISTER_ERROR"},
                                    {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
                                    {"ERROR_CODE", c.engineCode},
                                    {"IsRegisterToDazu", c.toHome}});
        EXPECT_EQ(buttons, c.buttons) << c.engineCode;
        EXPECT_EQ(ctl.m_displayErrorOnDeviceRequests, answers + 1) << "the scanner's panel shows it too";
        ++answers;
        ASSERT_TRUE(
            waitUntil([&] { return engine->records("SCAN_REGISTER_ERROR_RE").size() == answers; }, 60000))
            << c.engineCode << ": " << engine->records("SCAN_REGISTER_ERROR_RE").size() << " answers, "
            << engine->records().size() << " messages";
        EXPECT_EQ(engine->records("SCAN_REGISTER_ERROR_RE").last().value("AIOCRErrorDeal"), c.decision)
            << c.engineCode;
        ui.doWithReceiveXPCMessage(
            {{"ACTION", "SCAN_REGISTER_ERROR_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
        ASSERT_FALSE(run->scanOrProcessing());
        ui.m_bErrorWindowOpen = false;
    }
    setAlertPresenter(nullptr);
}

TEST(ScanRunTables, DocumentUnitePositionsForTheServer) {
    const std::pair<int, int> table[] = {{0, -1}, {1, 2}, {2, 3}, {3, 0}, {4, 1}, {5, -1}};
    for (const auto& [profile, server] : table)
        EXPECT_EQ(getDocUnitePositionValueForImageProcess(profile), server) << profile;
}

TEST_F(ScanRunTest, EveryEntryReachesTheScan) {
    // The panel: a scan with the profile the scanner sends.
    loadSheets(1);
    QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scdc"), &profile);
    EXPECT_TRUE(ctl.m_bIsScanFromDevice);
    ASSERT_TRUE(run->scanOrProcessing());
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
    run->finishScan(1, false, false);
    ui.m_bErrorWindowOpen = false;

    // An outside application's Apple event: the run answers with the code of the scan it started.
    auto bytes = [](int32_t command, int32_t argument) {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &command, 4);
        std::memcpy(b.data() + 4, &argument, 4);
        return b;
    };
    ui.m_isUIDeviceConnected = true;
    EXPECT_EQ(run->onExtAppEvent(bytes(768, 0), "org.example.scanapp").value("rcpk"), 0);
    EXPECT_EQ(startFailures.size(), 1u) << "reached the run: no profile for a normal scan";
    EXPECT_EQ(run->onExtAppEvent(bytes(512, 0), "org.example.scanapp").value("rcpk"), 4)
        << "a release reaches the coordinator, which holds no registration";
    EXPECT_EQ(run->onExtAppEvent(bytes(1024, 0), "org.example.scanapp").value("rcpk"), 5);
    EXPECT_EQ(run->onExtAppEvent("short", "org.example.scanapp").value("rcpk"), 153);
    EXPECT_EQ(run->onExtAppEvent(bytes(768, 0), QString()).value("rcpk"), 153) << "an unknown sender";
}

TEST(ScanRunTables, JobStartResults) {
    struct Case {
        uint32_t result;
        int error;
    } cases[] = {{0, 0},           {0x20006, 12306}, {0xD00400A9, 12306}, {0xD00400CC, 12306},
                 {0xD00400A5, 35}, {0xD0040006, 2},  {0xD00400F2, 12315}, {0x1234, 35}};
    for (const Case& c : cases)
        EXPECT_EQ(jobStartError(c.result), c.error) << std::hex << c.result;
}

TEST(ScanRunTables, SaveFolderProbeSkipsATakenName) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("probe"));
    QFile taken(folder + "/CheckFolderValid0000000000");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(checkSaveFolder(folder), 0u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"CheckFolderValid0000000000"});
    EXPECT_EQ(checkSaveFolder(folder + "/none"), kRunFailure);
    EXPECT_EQ(checkSaveFolder(QString()), kRunFailure);
}

TEST(ScanRunTables, OnlyTheWebServicesOwnScansAreToldToIt) {
    const QString web = bundleIdWebService();
    struct Case {
        int app;
        QString bundle;
        bool told;
    } cases[] = {{250, web, true},        {200, web.toLower(), true},
                 {299, web, true},        {250, "org.example.other", false},
                 {250, QString(), false}, {199, web, false},
                 {300, web, false},       {51, web, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isNeedSendEventToWebSDK(c.app, c.bundle), c.told) << c.app << " " << c.bundle.toStdString();
}

TEST_F(ScanRunTest, TheEndOfAWebServiceScanIsToldToTheService) {
    std::atomic<int> received{0};
    std::atomic<pid_t> sender{0};
    ASSERT_TRUE(qv::appevents::installHandler(
        qv::appevents::fourCharCode("wsec"), qv::appevents::fourCharCode("wsid"),
        [&](const qv::appevents::Event& e) {
            sender = e.senderPid;
            if (e.parameters.isEmpty()) ++received;
            return QVariantMap();
        },
        qv::appevents::Delivery::ReceiverThread));
    config.extensionApps[250] = {{"Application Bundle", bundleIdWebService()}};
    config.extensionApps[251] = {{"Application Bundle", "org.example.other"}};

    ctl.m_dictScanSettings = {{"Application ID", 251}};
    run->checkAndsendScanningEndEventToWebSDK();
    ctl.m_dictScanSettings = {{"Application ID", 250}};
    EXPECT_TRUE(run->isNeedSendEventToWebSDK());
    // The end of the session tells the service once.
    run->finishScan(1, false, false);
    ASSERT_TRUE(waitUntil([&] { return received.load() >= 1; }, 10000));
    EXPECT_EQ(sender.load(), ::getpid());
    ctl.m_dictScanSettings = {{"Application ID", 250}};
    run->checkAndsendScanningEndEventToWebSDK();
    ASSERT_TRUE(waitUntil([&] { return received.load() >= 2; }, 10000));
    QThreadPool::globalInstance()->waitForDone(10000);
    EXPECT_EQ(received.load(), 2) << "another application's scan sends nothing";
    qv::appevents::removeHandler(qv::appevents::fourCharCode("wsec"), qv::appevents::fourCharCode("wsid"));
}

namespace {
// A mobile scanner's device object that is open and counts its job ends.
class MobileDevice : public qv::device::QVDevCtl {
public:
    using QVDevCtl::QVDevCtl;
    void open() { m_bDeviceOpened = true; }
    // The lock of a device without its transport: held around the call.
    bool LockDeviceForCall() override {
        locked = !busy;
        return locked;
    }
    void UnlockDeviceForCall() override { locked = false; }
    uint32_t JobEnd() override {
        jobEnds += locked ? 1 : 100;
        return 0;
    }
    bool busy = false, locked = false;
    int jobEnds = 0;
};
} // namespace

TEST_F(ScanRunTest, OnlyAnOpenMobileScannerHasItsJobEnded) {
    MobileDevice mobile(&ctl, &clock);
    mobile.SetHardwareType(30);
    ctl.setActiveDevice(&mobile);
    run->sentJobEndCommandForFinch();
    EXPECT_EQ(mobile.jobEnds, 0) << "not open";
    mobile.open();
    run->sentJobEndCommandForFinch();
    EXPECT_EQ(mobile.jobEnds, 1) << "under the device's lock";
    EXPECT_FALSE(mobile.locked);
    mobile.busy = true;
    run->sentJobEndCommandForFinch();
    EXPECT_EQ(mobile.jobEnds, 1) << "a scanner that stays busy is left alone";
    mobile.busy = false;
    mobile.SetHardwareType(17);
    run->sentJobEndCommandForFinch();
    EXPECT_EQ(mobile.jobEnds, 1) << "a desktop model has no such job";
    ctl.setActiveDevice(device.get());
}

// The profile's carrier-sheet settings are kept in the unite configuration before each scan, and
// what it keeps reaches the server's settings file and the page loop's A3 page-size property; a
// value it does not know falls back to its default.
namespace {
struct CarrierCase {
    const char* name;
    QVariantMap common;
    int processMode, composit, crop; // the settings file
    int outputImageSize;             // the page loop's property
};
class CarrierSheetSettings : public ScanRunFixture, public ::testing::WithParamInterface<CarrierCase> {};
} // namespace

TEST_P(CarrierSheetSettings, ReachTheSettingsFileAndThePageLoop) {
    const CarrierCase& c = GetParam();
    ctl.setA3PageSizeProperty({});
    loadSheets(1);
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert(c.common);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(startFailures.empty());
    ASSERT_TRUE(errors.empty());
    const QVariantMap file = readWithPlistutil(run->settingsFilePath());
    EXPECT_EQ(file.value("A3 Process Mode"), c.processMode);
    EXPECT_EQ(file.value("A3 Page Size Composit"), c.composit);
    EXPECT_EQ(file.value("A3 Page Size Crop"), c.crop);
    const qv::device::QV_A3_PAGE_SIZE_PROPERTY a3 = ctl.a3PageSizeProperty();
    EXPECT_EQ(a3.procType, c.processMode);
    EXPECT_EQ(a3.outputImageSize, c.outputImageSize);
    const QString domain = qv::config::daemonInfoValue("CFBundleUniteID").toString();
    ASSERT_FALSE(domain.isEmpty());
    EXPECT_EQ(qv::Defaults(domain).value("Process Mode").toInt(), c.processMode);
    ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000)) << serverMessages().size();
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, CarrierSheetSettings,
    ::testing::Values(
        CarrierCase{"none", {}, 1, 99, 99, 99},
        CarrierCase{"unite",
                    {{"CS Process Mode", 1}, {"CS Page Size Code", 19}, {"CS Sepa Page Size Code", 2}},
                    1,
                    6,
                    100,
                    6},
        CarrierCase{"apart",
                    {{"CS Process Mode", 2}, {"CS Page Size Code", 20}, {"CS Sepa Page Size Code", 2}},
                    2,
                    8,
                    100,
                    100},
        CarrierCase{"unknown",
                    {{"CS Process Mode", 7}, {"CS Page Size Code", 5}, {"CS Sepa Page Size Code", 9}},
                    1,
                    99,
                    99,
                    99}),
    [](const ::testing::TestParamInfo<CarrierCase>& info) { return std::string(info.param.name); });

// Book paper on the overhead scanner makes a book-mode run: the server is told of book pages, and the
// scanner scans shot after shot until the user ends the batch, whatever the profile's continuous scan.
TEST_F(ScanRunTest, BookPaperOnTheOverheadScannerIsABookModeRun) {
    ctl.m_ucHardWareType = 40;
    loadSheets(1);
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert({{"Paper Type", 2},
                    {"Book Divide Type", 1},
                    {"Continue Scan", 0},
                    {"Osprey ContinueScan Setting", 0},
                    {"Osprey ContinueScan Mode", 0}});
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(startFailures.empty());
    const QVariantMap file = readWithPlistutil(run->settingsFilePath());
    EXPECT_EQ(file.value("Paper Type"), 2);
    EXPECT_EQ(file.value("Book Mode"), 1);
    const PropertyList& props = run->propertyList();
    EXPECT_EQ(findProperty(props, 4)->value.get<uint16_t>(), kPageOverheadAuto) << "page size";
    EXPECT_EQ(findProperty(props, 49)->value.get<uint8_t>(), 1) << "continue setting";
    EXPECT_EQ(findProperty(props, 50)->value.get<uint8_t>(), 1) << "continue mode";
    EXPECT_EQ(run->cropSettings().iContinueScan, 1);
}

// What the page loop and the panel models ask of the scan controller is the run's: the profile's
// id, the daemon's common settings, a dropped sheet is counted, the count and the last result are the run's,
// and the panel's request to go on without multi-feed detection lasts until a fresh scan clears it.
TEST_F(ScanRunTest, ThePageLoopsReportsReachTheRun) {
    loadSheets(2);
    const QVariantMap profile = scanProfile(saveFolder);
    ctl.setDisableMFDetect();
    EXPECT_TRUE(ctl.disableMFDetect());
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(startFailures.empty());
    EXPECT_FALSE(ctl.disableMFDetect()) << "a fresh scan detects multi-feeds again";
    ASSERT_TRUE(waitUntil([&] { return run->scannedPaperCount() == 2; }, 20000)) << run->scannedPaperCount();
    qv::device::QVScanHost& host = ctl;
    EXPECT_EQ(host.profileCommonKeyText(24), std::optional<std::string>("P-1")) << "the profile's ProfileID";
    EXPECT_EQ(host.profileCommonKeyText(1), std::nullopt);
    config.setCommonValue(1, 21);
    EXPECT_EQ(host.readCommonIntValue(21), 1) << "the daemon's common setting";
    EXPECT_EQ(host.readCommonIntValue(22), -1);
    host.setA3ScanFinishFlag(2);
    EXPECT_EQ(host.a3ScanFinishFlag(), 2) << "a mobile model's first carrier half is remembered";
    host.incrementScannedPaperCount();
    EXPECT_EQ(run->scannedPaperCount(), 3u);
    qv::device::QVTouchPanelHost& panel = ctl;
    EXPECT_EQ(panel.scannedPaperCount(), 3u);
    EXPECT_EQ(panel.lastQVReturn(), uint32_t(run->lastResult()));
}
