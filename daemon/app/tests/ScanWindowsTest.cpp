// The coordinator's scan message windows, its alerts and notices.

#include "Alerts.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "QuietSession.h"

#include <gtest/gtest.h>

using namespace qv::resident;

namespace {

// Runs a real UI controller and scan controller while the two presenters stand in for the screen.
// A window request goes into shown and gets answer back; an alert text goes into alerts and gets
// alertButton back. The presenters read these fields when they are called, so a test sets them
// before the call that opens the window.
class ScanWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.setScanController(&scan);
        // The first check reads wizardRuns at each call, so a test can flip it halfway; the second
        // check stays false in this fixture.
        ui.setProgramChecks([this] { return wizardRuns; }, [] { return false; });
        setScanWindowPresenter([this](const ScanWindowRequest& r) {
            shown.push_back(r);
            return answer;
        });
        setAlertPresenter([this](const AlertRequest& r) {
            alerts << r.text;
            return alertButton;
        });
    }
    void TearDown() override {
        // The presenters are set outside the fixture and hold its this pointer. Left in place,
        // they would be called after the fixture is gone.
        setScanWindowPresenter(nullptr);
        setAlertPresenter(nullptr);
    }
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    // Declared after config, scan and xpc on purpose: members are destroyed in reverse order, so
    // the controller goes before the objects it points to.
    QVUIController ui{&config, &xpc};
    std::vector<ScanWindowRequest> shown;
    ScanWindowAnswer answer;
    QStringList alerts;
    int alertButton = 0;
    bool wizardRuns = false;
};

} // namespace

// The rows run on one controller, so each row sets every scan field its result depends on. The
// last part of the test relies on what the loop leaves behind.
TEST_F(ScanWindowsTest, ErrorWindowKindsModesAndTheSecondContinueState) {
    struct Case {
        const char* name;
        int type;
        bool forcedDuplex, continue2, caution;
        int message;
        ScanWindowKind kind;
        uint8_t mode;
        int shownMessage;
    };
    // Message 2 in the second continue state becomes message 39 in a continue window with mode 3,
    // but the caution flag wins over that: the same input with caution keeps message 2 and mode 1.
    // In the other rows the mode follows the model: type 40 gives 0, types 16, 32 and 52 give 1.
    const Case cases[] = {
        {"plain model", 16, false, false, false, 7, ScanWindowKind::Error, 1, 7},
        {"caution", 52, true, false, true, 7, ScanWindowKind::Caution, 1, 7},
        {"forced-duplex model", 32, true, false, false, 7, ScanWindowKind::Error, 1, 7},
        {"simplex model", 40, false, false, false, 7, ScanWindowKind::Error, 0, 7},
        {"message 2 in the second continue state", 16, false, true, false, 2, ScanWindowKind::ContinueScan, 3,
         39},
        {"the same as a caution", 16, false, true, true, 2, ScanWindowKind::Caution, 1, 2},
        {"continue window of a forced-duplex model", 32, true, true, false, 2, ScanWindowKind::ContinueScan,
         3, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        scan.m_ucHardWareType = uint8_t(c.type);
        scan.m_enumForceDoubleFace = c.forcedDuplex ? 1 : 0;
        scan.m_bContinueScan2 = c.continue2;
        // Any non-zero value would do; it lets the last check of the row see that opening the
        // window clears the pending error.
        scan.m_pendingDeviceError = 5;
        EXPECT_EQ(ui.openErrorWindow(c.message, 0xD0010005, c.caution), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, c.kind);
        EXPECT_EQ(shown[0].mode, c.mode);
        EXPECT_EQ(shown[0].message, c.shownMessage);
        EXPECT_EQ(scan.m_pendingDeviceError, 0);
    }
    // This looks at the window of the last row, which is a continue window. A row of another kind
    // added at the end could change the result.
    EXPECT_TRUE(ui.isContinueScanWindowOpenning());
    ui.closeContinueScanWindow();
    EXPECT_FALSE(ui.isContinueScanWindowOpenning());

    // An image-processing error is shown on the scanner as well; a window that cannot be made is 9.
    answer.imageError = true;
    // The last row left this state on; it is cleared so that the next windows open as plain error
    // windows.
    scan.m_bContinueScan2 = false;
    EXPECT_EQ(ui.openErrorWindow(20, 0, false), 0);
    // The counter has run since the start of the test, so a total of 1 also shows that none of the
    // seven rows asked for a display on the scanner.
    EXPECT_EQ(scan.m_displayErrorOnDeviceRequests, 1);
    EXPECT_TRUE(ui.m_bErrorWindowOpen);
    // The factory is asked by window name and refuses just the error window.
    ui.setWindowFactory([](const char* name) { return std::string(name) != "error window"; });
    EXPECT_EQ(ui.openErrorWindow(20, 0, false), 9);
    // The call before the last one had left the flag set, so the failed opening must also take it
    // back.
    EXPECT_FALSE(ui.isErrorWindowOpenning());
}

// The forced merge is set on a window that is already open and must reach the request of the next
// one. Whether it does depends on what the window before answered about white pages.
TEST_F(ScanWindowsTest, ANewContinueWindowKeepsTheForcedMergeOnlyAfterAllWhitePages) {
    scan.m_ucHardWareType = 40;
    answer.allWhitePages = false;
    ui.openContinueScanWindow(39, 0);
    ui.continueScanWindow()->setForceMerge(true);
    ui.openContinueScanWindow(39, 0);
    EXPECT_FALSE(shown.back().forceMerge);
    // Type 40 opens its continue window with mode 2, where types 16 and 32 got mode 3 in the test
    // above.
    EXPECT_EQ(shown.back().mode, 2);

    // The answer must change before the first of the two openings: the second request takes both
    // the white-page state and the merge choice from the window before it.
    answer.allWhitePages = true;
    ui.openContinueScanWindow(39, 0);
    ui.continueScanWindow()->setForceMerge(true);
    ui.openContinueScanWindow(39, 0);
    EXPECT_TRUE(shown.back().forceMerge);
    EXPECT_TRUE(shown.back().allWhitePages);
}

// Each round opens the window, plants a save error and closes the window again; the session then
// holds what the close reported.
TEST_F(ScanWindowsTest, ClosingTheMultiFeedWindowReportsTheImageSaveError) {
    struct Session : qv::resident::testing::QuietSession {
        std::vector<uint32_t> errors;
        void occurScanError(uint32_t code) override { errors.push_back(code); }
    } session;
    scan.setScanSession(&session);
    struct Case {
        int saveError;
        std::optional<uint32_t> reported;
    };
    // Error 12 is translated to 0xD0040028, 36 and 48 are passed on as they are, and 0 means no
    // error, so nothing is reported.
    for (const Case& c : {Case{12, 0xD0040028u}, Case{36, 36u}, Case{48, 48u}, Case{0, std::nullopt}}) {
        SCOPED_TRACE(c.saveError);
        // Two entries go in and opening the window must leave one, so the list is filled anew in
        // each round.
        scan.m_arrSheetImages = {QVariant(), QVariant("front.jpg")};
        ui.openMutiFeedWindow();
        EXPECT_TRUE(scan.m_bIMFRErrorOccurred);
        EXPECT_EQ(scan.m_arrSheetImages.size(), 1);
        ASSERT_NE(ui.multiFeedWindow(), nullptr);
        EXPECT_TRUE(ui.multiFeedWindow()->isWindowOpen());
        // A planted value: the 0 expected after the close shows that closing works the monitor
        // status out again.
        ui.m_MonitorStatus = 9;
        scan.m_nIMFRSaveImageError = c.saveError;
        session.errors.clear();
        ui.closeMultiFeedWindow();
        // Calling back() on an empty vector is undefined, so emptiness is tested first. Together
        // with the size check below, this means exactly one report or none.
        EXPECT_EQ(session.errors.empty() ? std::nullopt : std::optional(session.errors.back()), c.reported);
        EXPECT_LE(session.errors.size(), 1u);
        EXPECT_EQ(ui.m_MonitorStatus.load(), 0u);
        EXPECT_EQ(ui.multiFeedWindow(), nullptr);
    }
    // The session is a local object and the controller outlives it, so the pointer is taken back
    // before the test returns.
    scan.setScanSession(nullptr);
}

TEST_F(ScanWindowsTest, AlertsAndNotices) {
    // The firmware message stays silent while the set-up wizard runs.
    wizardRuns = true;
    ui.showFirmUpdateMessage();
    EXPECT_TRUE(alerts.isEmpty());
    wizardRuns = false;
    ui.showFirmUpdateMessage();
    EXPECT_EQ(alerts.size(), 1);

    // The online update: Cancel does nothing; OK launches, or says why it could not.
    struct Case {
        bool ok;
        int launch;
        QStringList alerts;
    };
    // Looked up the same way as the controller's text, so the test does not depend on the wording
    // or the language.
    const QString question = localizedString("DazuVersionLow");
    // A launch result of 0 adds no alert; 1 and 2 each add a second one. With OK and result 1, for
    // example, the list is the question followed by the not-found text.
    const Case cases[] = {
        {false, 0, {question}},
        {true, 0, {question}},
        {true, 1, {question, localizedString("OnlineUpdateAppNotFound")}},
        {true, 2, {question, localizedString("OnlineUpdateAppOpenFailed")}},
    };
    for (const Case& c : cases) {
        alerts.clear();
        alertButton = c.ok ? 0 : 1; // the index of the button chosen
        int launches = 0;
        // Counts the call, then returns the row's result. It refers to variables of this loop
        // pass, so each pass installs its own.
        ui.setOnlineUpdaterLaunch([&] { return ++launches, c.launch; });
        ui.showOnlineUpdateMessage();
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(launches, c.ok ? 1 : 0);
    }

    alerts.clear();
    // Status 9 and window type 10 imitate an open notice; both must be 0 again once the alert has
    // been answered.
    ui.m_MonitorStatus = 9;
    ui.setWindowTypeWhenWindowOpen(10);
    // After the alert the scan run goes on.
    struct ContinuedSession : qv::resident::testing::QuietSession {
        int continued = 0;
        void continueScan() override { ++continued; }
    } continued;
    scan.setScanSession(&continued);
    EXPECT_EQ(ui.openCheckGlossyPaperAlert(), 0);
    scan.setScanSession(nullptr);
    EXPECT_EQ(alerts, QStringList{localizedString("CheckGlossyPaperWarningDetail")});
    // The request is counted in the scan controller and also handed to the session, so both
    // counters must read 1.
    EXPECT_EQ(scan.m_continueScanRequests, 1);
    EXPECT_EQ(continued.continued, 1);
    EXPECT_EQ(ui.m_MonitorStatus.load(), 0u);
    EXPECT_EQ(ui.m_iWindowType, 0);

    EXPECT_EQ(ui.setProcessToFrontForTask(nullptr), kCoordinatorFailure);

    // The setting alone is not enough: the window is needed when the scan controller is in this
    // mode as well.
    config.common[kComShowEscanMsg] = 1;
    EXPECT_FALSE(ui.isNeedOpenEScanMessageWindow());
    scan.m_bIsEscanMode = true;
    EXPECT_TRUE(ui.isNeedOpenEScanMessageWindow());
    int done = 0;
    EXPECT_EQ(ui.openEScanMessageWindow([&] { ++done; }), 0u);
    // No events are processed in between, so the callback has already run when the opening call
    // returns.
    EXPECT_EQ(done, 1);
    // With every window refused, the two openings below fail with different codes, and the
    // callback must not run: done stays at 1.
    ui.setWindowFactory([](const char*) { return false; });
    EXPECT_EQ(ui.openEScanMessageWindow([&] { ++done; }), kCoordinatorFailure);
    EXPECT_EQ(ui.openFrontBackMergeWindow(), 9);
    EXPECT_EQ(done, 1);
}

// The switch is written to the settings when it is off. The second half repeats the close with the
// switch on and expects no write.
TEST_F(ScanWindowsTest, CropMessageClosingEndsTheScanAndKeepsTheCropReportSwitch) {
    scan.m_bCropReport = false;
    ui.m_bCropMessageWindowOpen = true;
    ui.cropMsgWindowCloseCallBack();
    EXPECT_EQ(config.common[kComCropReport].toInt(), 0);
    EXPECT_EQ(config.saves, 1);
    EXPECT_EQ(scan.m_cropResetRequests, 1);
    EXPECT_FALSE(ui.m_bCropMessageWindowOpen);
    scan.m_bCropReport = true;
    // The key has to go first, because the first half wrote it. count() then shows whether the
    // second close wrote it again; reading through operator[] would create the entry itself.
    config.common.erase(kComCropReport);
    ui.cropMsgWindowCloseCallBack();
    EXPECT_FALSE(config.common.count(kComCropReport));
}

// The scan controller answers these questions by passing them to its current session, and has an
// answer of its own when there is none.
TEST_F(ScanWindowsTest, TheNetworkPageLoopsFindTheirSessionInTheScanController) {
    struct Session : qv::resident::testing::QuietSession {
        bool continuing = false;
        QStringList lines;
        bool continuesEarlierScan() override { return continuing; }
        void writePerformanceLog(const QString& text) override { lines << text; }
    } session;
    // The loops look the session up from their scan host.
    qv::device::QVScanHost* host = &scan;
    // A cast sideways between two base classes: it succeeds because the object behind the host
    // pointer also derives from QVNetworkSession, and gives null otherwise.
    auto* network = dynamic_cast<qv::device::QVNetworkSession*>(host);
    ASSERT_NE(network, nullptr);

    // Without a scan run: a fresh batch, and the line goes nowhere.
    EXPECT_FALSE(network->continuesOpenScannerJob());
    network->writePerformanceLog("scan start");
    EXPECT_FALSE(network->errorContinueScan());

    scan.setScanSession(&session);
    // The answer now comes from the session, so it follows the session's flag, first false and
    // then true.
    EXPECT_FALSE(network->continuesOpenScannerJob());
    session.continuing = true;
    EXPECT_TRUE(network->continuesOpenScannerJob());
    network->writePerformanceLog("scan start");
    EXPECT_EQ(session.lines, QStringList{QStringLiteral("scan start")});

    // The mode is a global shared by the whole test program, so the old value is kept and put back
    // at the end.
    const int mode = g_PermanceStartupMode.load();
    g_PermanceStartupMode = 4;
    EXPECT_EQ(network->performanceStartupMode(), 4);
    g_PermanceStartupMode = mode;
    scan.setScanSession(nullptr);
}
