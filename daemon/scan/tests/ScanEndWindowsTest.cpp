// The end of a scan through its real windows, against the USB scanner simulator: a paper jam waits
// for the server's pages in hand, opens the error window, and the window's answer decides what
// the server and the registration engine are told.

#include "WidgetsEnvironment.h"

#include "ScanRunFixture.h"

#include "InternalEvents.h"
#include "QVErrorMessageWndController.h"
#include "QVFrontBackMergeWndController.h"
#include "ScanModels.h"
#include "ScanPreviewTile.h"
#include "ScanSettingsKeys.h"
#include "ScanWindows.h"
#include "WaitWindows.h"
#include "XpcVocabulary.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace scanrun_test;

namespace {

class ScanEndWindowsTest : public ScanRunFixture {
protected:
    ScanEndWindowsTest() : ScanRunFixture(true) {}

    // Sheets for the simulator; the one at `jamAt` (0-based) jams while its front is read.
    void loadSheetsJammingAt(int n, int jamAt) {
        for (int i = 0; i < n; ++i) {
            qv::scannersim::Sheet sheet = qv::scannersim::makeSheet(64 + 8 * i, 48, i + 1, true);
            if (i == jamAt) sheet.fault = qv::scannersim::SheetFault::Jam;
            sim->addSheet(sheet);
        }
    }
    // The end reasons the server was sent, in order.
    QList<int> endReasons() const {
        QList<int> reasons;
        for (const QVariant& m : serverMessages())
            if (m.toMap().value("EventID") == "smei") reasons << m.toMap().value("smok").toInt();
        return reasons;
    }
    // Starts the scan and brings it to its error window: the jam first makes the run ask the server
    // to finish the pages in hand (end reason 3), and its preview report opens the window.
    QVErrorMessageWndController* scanUntilTheErrorWindow(int pagesSaved) {
        const QVariantMap profile = scanProfile(saveFolder);
        run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
        if (!waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000)) {
            ADD_FAILURE() << "the server was not asked for the pages in hand: " << endReasons().size();
            return nullptr;
        }
        EXPECT_EQ(run->errorWindow(), nullptr) << "the window waits for the server";
        if (pagesSaved > 0) {
            // The server's progress shows in the progress window while the scan runs.
            serverReports("spsu", "smsu", {{"NOTICEID", 1}, {"PAGECOUNT", pagesSaved}, {"PAPERCOUNT", 1}},
                          "QVScanStatusInfo");
            EXPECT_TRUE(run->progressWindow() && run->progressWindow()->isVisible());
        }
        serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
        QVErrorMessageWndController* window = run->errorWindow();
        if (!window) return nullptr;
        EXPECT_EQ(run->progressWindow(), nullptr) << "the error window replaces the progress window";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->getErrorCode(), 1) << "a paper jam";
        EXPECT_EQ(window->headLine(), "A paper jam occurred.") << "the daemon's own text";
        ui.updateMonitorStatus();
        EXPECT_EQ(ui.m_MonitorStatus.load(), 9u);
        return window;
    }
    // A button on the scanner's panel, as the device layer reports it; the scanner counts as a
    // panel model from here on.
    void pressOnThePanel(const char (&code)[5], int expectedStatus) {
        ctl.m_ucHardWareType = kHwFalcon;
        const QVariantMap info{{"Device", 1}};
        ASSERT_EQ(SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode(code)), 2, &info), 0);
        ASSERT_TRUE(waitUntil([&] { return run->scannerStatus() == expectedStatus; }, 10000));
    }
    void answerStop(QVErrorMessageWndController* window, int sheetSlot) {
        window->buttonNamed("m_btnFinishOrQuit")->click();
        if (sheetSlot >= 0) {
            ASSERT_TRUE(window->sheet()->isWindowOpenning()) << "kept pages are confirmed";
            window->sheet()->button(sheetSlot)->click();
        }
        EXPECT_TRUE(waitUntil([&] { return run->errorWindow() == nullptr; }, 10000));
    }
};

} // namespace

TEST_F(ScanEndWindowsTest, StopKeepingThePagesLetsTheServerFinishAndHandsThemOver) {
    loadSheetsJammingAt(2, 1);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(2);
    ASSERT_TRUE(window);
    EXPECT_TRUE(engine->records().isEmpty());

    answerStop(window, 0); // "Yes": keep the pages
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 1}; }, 10000)) << endReasons().size();
    EXPECT_TRUE(run->scanOrProcessing()) << "the server's last report ends the scan";
    reportContent(1, 1);
    serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
    ASSERT_TRUE(waitUntil([&] { return engine->records("SCAN").size() == 2; }, 10000));
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 0);
    ui.updateMonitorStatus();
    EXPECT_EQ(ui.m_MonitorStatus.load(), 0u);
}

TEST_F(ScanEndWindowsTest, StopBeforeAnyPageWasSavedEndsTheScanHere) {
    loadSheetsJammingAt(1, 0);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    answerStop(window, -1); // nothing to confirm
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    EXPECT_FALSE(run->scanOrProcessing());
    QThread::msleep(100);
    xpc.flushSends();
    EXPECT_TRUE(engine->records().isEmpty()) << "nothing was handed over";
}

TEST_F(ScanEndWindowsTest, StopDeletingHandedOverPagesAsksTheEngineToCancel) {
    loadSheetsJammingAt(2, 1);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(2);
    ASSERT_TRUE(window);
    reportContent(1, 1);
    ASSERT_TRUE(waitUntil([&] { return engine->records("SCAN").size() == 1; }, 10000));

    answerStop(window, 2); // "No": delete the pages
    ASSERT_TRUE(waitUntil([&] { return !engine->records("CANCEL_SCAN").isEmpty(); }, 10000));
    const QVariantMap cancel = engine->records("CANCEL_SCAN").at(0);
    EXPECT_EQ(cancel.value("ScanID"), ctl.getUuidForDBRegist());
    EXPECT_EQ(cancel.value("NeedDelete").toBool(), true);
    EXPECT_EQ(cancel.value("WorkingPath"), run->workingPath());
    EXPECT_EQ(cancel.value("IsSaveFolderInvalid").toBool(), false);
    EXPECT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 2}; }, 10000));
    // The engine's answer ends the scan.
    ui.doWithReceiveXPCMessage({{"ACTION", "CANCEL_SCAN_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    EXPECT_FALSE(run->scanOrProcessing());
}

TEST_F(ScanEndWindowsTest, ContinueScansTheNextSheetsIntoTheSameRun) {
    loadSheetsJammingAt(1, 0);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->canContinueScan());
    EXPECT_EQ(ctl.checkCanContinueScan(), 3) << "the page loop and the device classes see it";
    const QString work = run->workingPath();
    loadSheets(2); // the jam is cleared and the sheets are put back
    window->buttonNamed("m_btnContinue")->click();
    EXPECT_TRUE(waitUntil([&] { return run->errorWindow() == nullptr; }, 10000));
    // The same run goes on: its work folder, its server, page numbers after the first pass's.
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 3}; }, 20000)) << endReasons().size();
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 3, 1}; }, 20000)) << endReasons().size();
    EXPECT_EQ(run->workingPath(), work);
    QList<int> indexes;
    for (const QVariant& m : serverMessages())
        if (m.toMap().value("EventID") == "smap")
            indexes << unarchive(m.toMap(), "smpo", kScanPageArchiveType).value("FILEINDEX").toInt();
    ASSERT_EQ(indexes.size(), 2) << "the jammed sheet delivered no page";
    EXPECT_EQ(indexes, (QList<int>{1, 2}));
    EXPECT_TRUE(ctl.finishCalls.empty());
    EXPECT_TRUE(run->scanOrProcessing()) << "the server's last report ends the scan";
}

// Cancel on the scanner's panel while the server still finishes the pages in hand: no window opens,
// and the server's report ends the scan dropping what was scanned.
TEST_F(ScanEndWindowsTest, ThePanelsCancelWithoutAWindowEndsTheScanAfterTheServer) {
    loadSheetsJammingAt(1, 0);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000));
    pressOnThePanel("bcsc", 3);
    EXPECT_EQ(endReasons(), QList<int>{3}) << "one request for the pages in hand stands";
    EXPECT_TRUE(ctl.finishCalls.empty());
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    EXPECT_EQ(run->errorWindow(), nullptr) << "the panel has decided";
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    EXPECT_EQ(ui.m_iLCDSaveImage, 0);
    QThread::msleep(100);
    xpc.flushSends();
    EXPECT_TRUE(engine->records().isEmpty()) << "nothing was handed over";
}

// Finish on the scanner's panel answers the open error window as its own Finish would: the pages
// are kept and the server finishes them.
TEST_F(ScanEndWindowsTest, ThePanelsFinishAnswersTheErrorWindowKeepingThePages) {
    loadSheetsJammingAt(2, 1);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(2);
    ASSERT_TRUE(window);
    pressOnThePanel("bfsc", 2);
    EXPECT_TRUE(waitUntil([&] { return run->errorWindow() == nullptr; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 1}; }, 10000)) << endReasons().size();
    EXPECT_EQ(ui.m_iLCDSaveImage, 0);
    QThread::msleep(100);
    xpc.flushSends();
    EXPECT_TRUE(engine->records("CANCEL_SCAN").isEmpty());
}

// Cancel on the scanner's panel with the error window open drops the pages handed over.
TEST_F(ScanEndWindowsTest, ThePanelsCancelAnswersTheErrorWindowDroppingThePages) {
    loadSheetsJammingAt(2, 1);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(2);
    ASSERT_TRUE(window);
    reportContent(1, 1);
    ASSERT_TRUE(waitUntil([&] { return engine->records("SCAN").size() == 1; }, 10000));
    pressOnThePanel("bcsc", 3);
    EXPECT_TRUE(waitUntil([&] { return run->errorWindow() == nullptr; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !engine->records("CANCEL_SCAN").isEmpty(); }, 10000));
    EXPECT_EQ(engine->records("CANCEL_SCAN").at(0).value("NeedDelete").toBool(), true);
}

// A profile that continues scanning: each finished pass opens the continue-scan window; Continue
// scans more sheets into the same run and Finish lets the server finish them all.
TEST_F(ScanEndWindowsTest, AContinuingProfileAsksForMoreSheetsAfterEachPass) {
    loadSheets(1);
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert("Continue Scan", 1);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000)) << endReasons().size();
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return run->continueScanWindow() != nullptr; }, 10000));
    QVErrorMessageWndController* window = run->continueScanWindow();
    EXPECT_EQ(window->getErrorCode(), kWndContinue);
    EXPECT_TRUE(window->isVisible());
    ui.updateMonitorStatus();
    EXPECT_EQ(ui.m_MonitorStatus.load(), 9u);
    EXPECT_EQ(ctl.checkCanContinueScan(), 2) << "the page loop and the device classes see it";
    const QString work = run->workingPath();

    loadSheets(1);
    window->buttonNamed("m_btnContinue")->click();
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 3}; }, 20000)) << endReasons().size();
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return run->continueScanWindow() != nullptr; }, 10000));
    run->continueScanWindow()->buttonNamed("m_btnFinishOrQuit")->click();
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 3, 1}; }, 10000)) << endReasons().size();
    EXPECT_EQ(run->workingPath(), work);
    EXPECT_EQ(run->continueScanWindow(), nullptr);
    EXPECT_EQ(ctl.checkCanContinueScan(), 0);
    EXPECT_TRUE(ctl.finishCalls.empty()) << "the server's last report ends the scan";
}

// The server's answer on the halves of a carrier sheet reaches the continue-scan window: a merge it
// could not do shows the force-merge notice with its help link, a pass that adds no page keeps it,
// a pass that adds one drops it, and each closed window resets the server's answer.
TEST_F(ScanEndWindowsTest, TheServersMergeAnswerShowsTheForceMergeNotice) {
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert("Continue Scan", 1);
    const int scannerType = ctl.m_ucHardWareType;
    struct Pass {
        const char* name;
        int autoMerge; // the server's answer for the pass's last page (none: 0)
        int pagesSaved;
        bool noticeShown;
        int stateAfter;
    };
    const Pass passes[] = {
        {"the server's merge is pending", -99, 1, true, 2},
        {"a pass without a page keeps the notice", 0, 1, true, 2},
        {"a pass with a page drops it", 0, 2, false, 0},
    };
    QList<int> reasons;
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        loadSheets(1);
        if (reasons.isEmpty())
            run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
        else
            run->continueScanWindow()->buttonNamed("m_btnContinue")->click();
        EXPECT_EQ(ui.m_iDoA3AutoMerge, 0) << "no answer yet, or reset by the closed window";
        reasons << 3;
        ASSERT_TRUE(waitUntil([&] { return endReasons() == reasons; }, 20000)) << endReasons().size();
        serverReports("spsu", "smsu",
                      {{"NOTICEID", p.pagesSaved}, {"PAGECOUNT", p.pagesSaved}, {"PAPERCOUNT", 1}},
                      "QVScanStatusInfo");
        if (p.autoMerge != 0)
            serverReports("sppe", "smpe", {{"FILEINDEX", 1}, {"A3AUTOMERGERESULT", p.autoMerge}},
                          "QVPageProcEndInfo");
        EXPECT_EQ(ui.m_iDoA3AutoMerge, p.autoMerge);
        // A model that unites the halves at a fixed position, as the window opens.
        ctl.m_ucHardWareType = kHwPlover;
        serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
        ASSERT_TRUE(waitUntil([&] { return run->continueScanWindow() != nullptr; }, 10000));
        ctl.m_ucHardWareType = uint8_t(scannerType);
        QVErrorMessageWndController* window = run->continueScanWindow();
        auto* notice = window->findChild<QLabel*>(QStringLiteral("m_txtForceMergeContent"));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->isVisible(), p.noticeShown);
        EXPECT_EQ(window->troubleLinkVisible(), p.noticeShown);
        if (p.noticeShown) {
            EXPECT_EQ(notice->text(), "The two halves of the carrier sheet were merged into one page.");
        }
        EXPECT_EQ(window->forceMergeState(), p.stateAfter);
        EXPECT_FALSE(window->buttonNamed("m_btnFrontBackMerge")->isVisible())
            << "this model merges by itself";
    }
    run->continueScanWindow()->buttonNamed("m_btnFinishOrQuit")->click();
    reasons << 1;
    ASSERT_TRUE(waitUntil([&] { return endReasons() == reasons; }, 10000)) << endReasons().size();
    EXPECT_EQ(ui.m_iDoA3AutoMerge, 0);
}

// A mobile model asks for more through the continue-scan window: for the other half of an A3
// carrier sheet (whose Finish stops the scan, the half having no page of its own), and for the back
// side of a card the server's preview file shows turned over (which a continuing profile lets the
// user skip).
struct MobileCase {
    const char* name;
    int a3Half;          // the scan controller's A3 pairing state
    int forceDoubleFace; // the preview file's FORCEDOUBLEFACE (-1: no file)
    int continueScan;
    const char* head;
    bool skipShown;
};
void PrintTo(const MobileCase& c, std::ostream* os) {
    *os << c.name;
}
class MobileContinueTest : public ScanEndWindowsTest, public ::testing::WithParamInterface<MobileCase> {};

TEST_P(MobileContinueTest, TheContinueWindowAsksForWhatTheSheetStillNeeds) {
    const MobileCase& c = GetParam();
    loadSheets(1);
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert("Continue Scan", c.continueScan);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000)) << endReasons().size();
    if (c.forceDoubleFace >= 0) {
        ASSERT_TRUE(
            qv::plist::writePlist(run->workingPath() + "/PreviewFile.plist",
                                  QVariantMap{{"FORCEDOUBLEFACE", c.forceDoubleFace}, {"TOTALPAGECNT", 1}},
                                  qv::plist::Format::Xml));
    }
    const int scannerType = ctl.m_ucHardWareType;
    ctl.m_ucHardWareType = 30; // the mobile scanner, as the window opens
    ctl.setA3ScanFinishFlag(uint8_t(c.a3Half));
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return run->continueScanWindow() != nullptr; }, 10000));
    QVErrorMessageWndController* window = run->continueScanWindow();
    EXPECT_EQ(window->headLine(), c.head);
    EXPECT_EQ(window->buttonNamed("m_btnSkipScanBackFace")->isVisible(), c.skipShown);
    if (c.a3Half == 0) {
        EXPECT_FALSE(window->buttonNamed("m_btnContinue")->isVisible())
            << "a mobile model continues on the scanner";
    }
    window->buttonNamed("m_btnFinishOrQuit")->click();
    if (c.a3Half != 0) {
        EXPECT_TRUE(waitUntil([&] { return run->errorWindow() != nullptr; }, 10000));
        if (run->errorWindow()) {
            EXPECT_EQ(run->errorWindow()->getErrorCode(), kErrUserCancel) << "the held half stops the scan";
        }
    } else {
        EXPECT_TRUE(waitUntil(
            [&] {
                return endReasons() == QList<int>{3, 1};
            },
            10000))
            << endReasons().size();
    }
    ctl.setA3ScanFinishFlag(0);
    ctl.m_ucHardWareType = uint8_t(scannerType);
}

INSTANTIATE_TEST_SUITE_P(Sheets, MobileContinueTest,
                         ::testing::Values(MobileCase{"a3half", 1, -1, 0, "Scan the other half", false},
                                           MobileCase{"cardfront", 0, 1, 0,
                                                      "Turn the sheets over to scan their backs", false},
                                           MobileCase{"cardfrontcontinuing", 0, 1, 1,
                                                      "Turn the sheets over to scan their backs", true}),
                         [](const ::testing::TestParamInfo<MobileCase>& info) { return info.param.name; });

// The server ends while the error window waits for the user: that window goes, and the server's
// own error ends the scan.
TEST_F(ScanEndWindowsTest, AServerThatEndsReplacesTheOpenWindowByItsError) {
    loadSheetsJammingAt(1, 0);
    QPointer<QVErrorMessageWndController> window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    const pid_t server = run->ocrProcess().getMonitorID();
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 20000));
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    ASSERT_NE(run->errorWindow(), nullptr);
    EXPECT_NE(run->errorWindow(), window.data());
    EXPECT_EQ(run->errorWindow()->getErrorCode(), kErrImageServerQuit);
}

// The multi-feed window's keep box starts from the coordinator's answer and hands each change back
// to it, which the device layer reads when it starts the next sheet.
TEST_F(ScanEndWindowsTest, TheMultiFeedKeepBoxIsTheCoordinatorsAnswer) {
    loadSheetsJammingAt(1, 0);
    ASSERT_TRUE(scanUntilTheErrorWindow(0));
    ui.setNeedSaveMultiFeed(true);
    // The scanner's multi-feed report while the scan stands.
    run->doWithError(42, 0);
    ASSERT_TRUE(
        waitUntil([&] { return run->errorWindow() && run->errorWindow()->getErrorCode() == 42; }, 10000));
    QVErrorMessageWndController* window = run->errorWindow();
    auto* keep = window->findChild<QCheckBox*>(QStringLiteral("m_btnMultiFeedSave"));
    ASSERT_TRUE(keep);
    EXPECT_TRUE(keep->isVisible());
    EXPECT_TRUE(keep->isChecked()) << "the coordinator keeps multi-fed pages";
    keep->click();
    EXPECT_FALSE(ui.isNeedSaveMultiFeed());
    keep->click();
    EXPECT_TRUE(ui.isNeedSaveMultiFeed());
}

// The windows show the pages the server's preview file names: the continue-scan window the last
// page and its merge the split images (the front falling back to the page when its split image is
// empty), the multi-feed stop the multi-fed sheet; the server's counts and the overhead scanner's
// page lists are kept beside them.
TEST_F(ScanEndWindowsTest, TheWindowsShowThePagesThePreviewFileNames) {
    auto picture = [&](const char* name) {
        const QString path = saveFolder + "/" + name + ".png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString last = picture("last"), lastBack = picture("lastback"), split = picture("splitback"),
                  fed = picture("fed"), fedBack = picture("fedback");
    auto writePreview = [&] {
        ASSERT_TRUE(qv::plist::writePlist(
            run->workingPath() + "/PreviewFile.plist",
            QVariantMap{{"PAGELASTFRONT", QVariantMap{{"PAGEPATH", last}, {"PAGEROTATEDDIR", 1}}},
                        {"PAGELASTFBACK", QVariantMap{{"PAGEPATH", lastBack}, {"PAGEROTATEDDIR", 2}}},
                        {"PAGEMULTIFEEDFRONT", QVariantMap{{"PAGEPATH", fed}}},
                        {"PAGEMULTIFEEDBACK", QVariantMap{{"PAGEPATH", fedBack}}},
                        {"PAGESPLITIMAGEFACE", ""},
                        {"PAGESPLITIMAGEBACK", split},
                        {"PAGEFOROSPREY", QVariantMap{{"PAGEBOOK", QVariantList{"b1", "b2"}}}},
                        {"TOTALPAGECNT", 3},
                        {"TOTALPAGECNTBOOK", 2}},
            qv::plist::Format::Xml));
    };
    QVariantMap profile = scanProfile(saveFolder);
    profile.insert("Continue Scan", 1);
    loadSheets(1);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000)) << endReasons().size();
    writePreview();
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return run->continueScanWindow() != nullptr; }, 10000));
    QVErrorMessageWndController* window = run->continueScanWindow();
    EXPECT_EQ(window->thumbnail(false), last);
    EXPECT_EQ(window->thumbnail(true), lastBack);
    const QVScanController::PreviewResults& preview = ctl.previewResults();
    EXPECT_EQ(preview.pageCount, 3u);
    EXPECT_EQ(preview.pageCountForBook, 2u);
    EXPECT_EQ(preview.pageBook, (QVariantList{"b1", "b2"}));
    EXPECT_TRUE(preview.pageMultiCrop.isEmpty());
    window->frontBackMergeAction();
    ASSERT_TRUE(waitUntil([&] { return run->frontBackMergeWindow() != nullptr; }, 10000));
    EXPECT_EQ(run->frontBackMergeWindow()->sideUrl(0), last) << "an empty split image: the page itself";
    EXPECT_EQ(run->frontBackMergeWindow()->sideUrl(1), split);
    run->frontBackMergeWindow()->cancelAction();

    // The scanner's multi-feed report while the scan stands.
    run->doWithError(42, 0);
    ASSERT_TRUE(
        waitUntil([&] { return run->errorWindow() && run->errorWindow()->getErrorCode() == 42; }, 10000));
    EXPECT_EQ(run->errorWindow()->thumbnail(false), fed);
    EXPECT_EQ(run->errorWindow()->thumbnail(true), fedBack);
    EXPECT_TRUE(ctl.previewResults().mergeFront.isEmpty()) << "only the continue-scan window offers a merge";
}

// The panel models' button watch asks the scan controller whether the scan stands stopped and
// whether the merge window holds it: both follow the run's windows.
TEST_F(ScanEndWindowsTest, ThePanelsButtonWatchSeesTheStoppedScanAndTheMergeHold) {
    loadSheetsJammingAt(1, 0);
    EXPECT_FALSE(ctl.scanCanceled());
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    EXPECT_TRUE(ctl.scanCanceled()) << "the jam stopped the scan";
    EXPECT_FALSE(ctl.stopScanForForceMerge());
    window->frontBackMergeAction();
    ASSERT_TRUE(waitUntil([&] { return run->frontBackMergeWindow() != nullptr; }, 10000));
    EXPECT_TRUE(ctl.stopScanForForceMerge()) << "no sheet is started while the halves are merged";
    run->frontBackMergeWindow()->cancelAction();
    EXPECT_TRUE(waitUntil([&] { return !ctl.stopScanForForceMerge(); }, 10000));
}

// Continue with the scanner gone replaces the window by the error of how it went: a plain
// disconnection, a Wi-Fi disconnection (told once), and one whose battery ran out.
struct GoneCase {
    const char* name;
    bool wifiDisconnect, batteryOut;
    int32_t code;
};
void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}
class ScannerGoneTest : public ScanEndWindowsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(ScannerGoneTest, ContinueOpensTheErrorOfHowTheScannerWent) {
    const GoneCase& c = GetParam();
    loadSheetsJammingAt(1, 0);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    ui.setDeviceWifiDisconnect(c.wifiDisconnect);
    ui.setBatteryLostDisconnect(c.batteryOut);
    ctl.setActiveDevice(nullptr);
    QPointer<QVErrorMessageWndController> first(window);
    window->buttonNamed("m_btnContinue")->click();
    ASSERT_TRUE(waitUntil([&] { return run->errorWindow() && run->errorWindow() != first.data(); }, 10000));
    EXPECT_EQ(run->errorWindow()->getErrorCode(), c.code);
    EXPECT_FALSE(ui.getDeviceWifiDisconnect()) << "the Wi-Fi disconnection is told once";
    ctl.setActiveDevice(device.get());
}

INSTANTIATE_TEST_SUITE_P(Ways, ScannerGoneTest,
                         ::testing::Values(GoneCase{"unplugged", false, false, 54},
                                           GoneCase{"wifi", true, false, 35},
                                           GoneCase{"battery", true, true, 12291}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return info.param.name; });

// Skipping the back face asks the server for just that; the scan is not ended by it.
TEST_F(ScanEndWindowsTest, SkippingTheBackFaceAsksTheServerToSkipIt) {
    loadSheetsJammingAt(1, 0);
    QVErrorMessageWndController* window = scanUntilTheErrorWindow(0);
    ASSERT_TRUE(window);
    window->skipScanBackFace();
    ASSERT_TRUE(waitUntil([&] { return serverMessages().last().toMap().value("EventID") == "smbs"; }, 10000));
    EXPECT_EQ(endReasons(), QList<int>{3});
    EXPECT_EQ(run->errorWindow(), nullptr);
    EXPECT_TRUE(ctl.finishCalls.empty());
}

// The progress window opens once the scanner has its settings, counts the sheets, marks the scan's
// end, and at the registration's end shows the finished work before it closes and the scan ends.
TEST_F(ScanEndWindowsTest, TheProgressWindowFollowsTheScanToItsEnd) {
    loadSheets(2);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return run->progressWindow() != nullptr; }, 20000));
    EXPECT_TRUE(run->progressWindow()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000));
    EXPECT_TRUE(waitUntil([&] { return scanWindowStatus().scannedSheets == 2; }, 10000));
    EXPECT_TRUE(scanWindowStatus().imageStart);
    EXPECT_FALSE(scanWindowStatus().scanComplete);
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3, 1}; }, 10000)) << endReasons().size();
    EXPECT_TRUE(waitUntil([&] { return scanWindowStatus().scanComplete; }, 10000));
    reportContent(1, 1);
    serverReports("spsf", "spck", {{"ENDSTATUS", 0.0}, {"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}});
    ASSERT_TRUE(waitUntil([&] { return engine->records("SCAN").size() == 2; }, 10000));
    ASSERT_NE(run->progressWindow(), nullptr);
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    EXPECT_TRUE(scanWindowStatus().imageComplete);
    EXPECT_TRUE(ctl.finishCalls.empty()) << "the window shows the finished work first";
    ASSERT_TRUE(waitUntil([&] { return !ctl.finishCalls.empty(); }, 10000));
    EXPECT_EQ(ctl.finishCalls.back().mode, 0);
    EXPECT_EQ(run->progressWindow(), nullptr);
}

// With the progress window switched off in the settings it never opens.
TEST_F(ScanEndWindowsTest, TheProgressWindowStaysClosedWhenTheSettingsSaySo) {
    config.setCommonValue(0, kComShowProgressWindow);
    loadSheets(1);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_TRUE(waitUntil([&] { return endReasons() == QList<int>{3}; }, 20000));
    serverReports("spsu", "smsu", {{"NOTICEID", 1}, {"PAGECOUNT", 1}, {"PAPERCOUNT", 1}}, "QVScanStatusInfo");
    EXPECT_EQ(run->progressWindow(), nullptr);
    EXPECT_EQ(scanWindowStatus().processedPages, 1) << "the counts are kept all the same";
}

// Cancel in the scan window stops the scanner; once its page loop has ended the error window asks
// what becomes of the scan.
TEST_F(ScanEndWindowsTest, CancelInTheScanWindowStopsTheScannerAndAsksAboutThePages) {
    loadSheets(3);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    QVScanWndControllerBracken* scanWindow = run->scanWindow();
    ASSERT_NE(scanWindow, nullptr) << "open while the scanner feeds";
    EXPECT_FALSE(scanWindow->isVisible()) << "a sheet-fed scanner's progress shows in the progress window";
    scanWindow->cancelButton()->click();
    EXPECT_FALSE(scanWindow->cancelButton()->isEnabled()) << "one stop at a time";
    ASSERT_TRUE(waitUntil([&] { return run->errorWindow() != nullptr; }, 20000));
    QVErrorMessageWndController* window = run->errorWindow();
    EXPECT_EQ(window->getErrorCode(), kErrUserCancel);
    EXPECT_EQ(run->scanWindow(), nullptr);
    EXPECT_TRUE(run->scanCanceled());
    ui.updateMonitorStatus();
    EXPECT_EQ(ui.m_MonitorStatus.load(), 9u);
    EXPECT_FALSE(endReasons().contains(3)) << "the pages in hand are not finished before the question";
    answerStop(window, -1);
    ASSERT_FALSE(ctl.finishCalls.empty());
    EXPECT_EQ(ctl.finishCalls.back().mode, 1);
    EXPECT_FALSE(run->scanOrProcessing());
}

// The coordinator's countdown of a timed scan shows in the scan window: its tile and its seconds.
TEST_F(ScanEndWindowsTest, TheCountdownReachesTheScanWindow) {
    loadSheets(3);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    QVScanWndControllerBracken* scanWindow = run->scanWindow();
    ASSERT_NE(scanWindow, nullptr);
    run->timerScanCountdownStarted(4);
    ASSERT_EQ(scanWindow->previewGrid()->subviewsCount(), 1);
    EXPECT_EQ(scanWindow->previewGrid()->viewStateOfIndexView(0), kTileCountdown);
    EXPECT_TRUE(scanWindow->secondsShown());
    EXPECT_TRUE(scanWindow->secondsText().contains(QLatin1String(" 4 ")));
    run->timerScanCountdownTick(1.2);
    EXPECT_TRUE(scanWindow->secondsText().contains(QLatin1String(" 2 ")));
    scanWindow->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return run->errorWindow() != nullptr; }, 20000));
    answerStop(run->errorWindow(), -1);
    EXPECT_FALSE(run->scanOrProcessing());
}

// An engine error while the scanner feeds stops the scanner and closes the scan window without the
// cancel's question: the engine's own error is what the user sees.
TEST_F(ScanEndWindowsTest, AnEngineErrorWhileFeedingStopsTheScannerWithoutTheCancelQuestion) {
    loadSheets(3);
    const QVariantMap profile = scanProfile(saveFolder);
    run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
    ASSERT_NE(run->scanWindow(), nullptr);
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_ERROR"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}, {"ERROR_CODE", 47}});
    EXPECT_EQ(run->scanWindow(), nullptr);
    EXPECT_TRUE(run->scanCanceled()) << "the scanner was told to stop";
    ASSERT_TRUE(waitUntil([&] { return !device->Scanning() && endReasons().contains(3); }, 20000));
    serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
    ASSERT_TRUE(waitUntil([&] { return run->errorWindow() != nullptr; }, 10000));
    QCoreApplication::processEvents(); // the page loop's end, queued before it stopped, is handled
    ASSERT_NE(run->errorWindow(), nullptr);
    EXPECT_EQ(run->errorWindow()->getErrorCode(), 12314);
}
