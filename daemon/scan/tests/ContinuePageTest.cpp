// The continue page of the scan window: its texts and buttons by model as tables, and the page
// offscreen with its three ways on.

#include "QVContinueScanWndControllerBracken.h"

#include "Alerts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive the call. The
// static pointer makes later calls return the same object, as a process may have one application
// object at a time.
QApplication& app() {
    static int argc = 1;
    static char name[] = "continuepage";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

struct Host : ContinuePageHost {
    // Calls are logged in order as text, so a test can compare the whole sequence and notice an
    // extra call as well as a missing one.
    QStringList calls;
    int finishFlag = 0;
    int listType = 0;
    bool timer = false;
    // Connected by default, since a disconnected scanner turns a continue into the sleep error.
    bool connected = true;
    bool pendingError = false;
    bool wifi = false;
    int scanFinishFlag() const override { return finishFlag; }
    int deviceListType() const override { return listType; }
    QString modelName() const override { return "M-1"; }
    bool isTimerScan() const override { return timer; }
    bool wifiConnected() const override { return wifi; }
    bool activeDeviceConnected() const override { return connected; }
    bool checkAndOpenImageOrDBErrorWindow() override { return pendingError; }
    void setSheetIMGStatusWhenContinueScan() override { calls << "sheets=5"; }
    void openErrorWindowWhenSleepOrPowerOff() override { calls << "sleepError"; }
    void continueScan() override { calls << "continueScan"; }
    void cancelReadForRobinWifi() override { calls << "cancelRead"; }
    void sendEndInfoToMonitor(bool c) override { calls << QStringLiteral("sendEndInfo(%1)").arg(c); }
    // The bool is written as a number, so false with code 39 reads "doWithScanCancel(0,39)".
    void doWithScanCancel(bool d, int32_t code) override {
        calls << QStringLiteral("doWithScanCancel(%1,%2)").arg(d).arg(code);
    }
    void sentJobEndCommandForFinch() override { calls << "finchJobEnd"; }
    void windowTypeChanged(int t) override { calls << QStringLiteral("windowType=%1").arg(t); }
    void openHelpPage(const QString& page) override { calls << "help:" + page; }
    // Reports a remembered place of 40, 50, which the page is expected to take over when it opens.
    bool statusWindowPosition(int* x, int* y) const override {
        *x = 40;
        *y = 50;
        return true;
    }
};

} // namespace

TEST(ContinuePageLogic, TextsAndButtonsByModel) {
    // Rows that give fewer inputs leave the rest at the defaults of ContinuePageInputs. The three
    // rows for model 40 differ in the last two inputs alone, and that moves the text from the
    // timed scan to turning the page and then to the camera's own message.
    struct Case {
        const char* what;
        ContinuePageInputs in;
        const char* title;
        const char* message;
        int mode;
        FirstResponder first;
        bool allHidden, finishStopHidden, type7;
    } cases[] = {
        {"a mobile scanner",
         {30, 0, 0},
         "ContinueWndTitle",
         "ContinueMSGFinch",
         0,
         FirstResponder::Stop,
         false,
         false,
         false},
        {"half of a carrier sheet waits",
         {31, 0, 2},
         "ContinueWndTitleA3Finch",
         "ContinueMsgA3Finch",
         0,
         FirstResponder::Own,
         false,
         true,
         true},
        {"the overhead scanner's timed scan",
         {40, 0, 0, 1, 0},
         "TimerScanContinueWndTitle",
         "TimerScanContinueWndMsg",
         1,
         FirstResponder::Continue,
         false,
         false,
         false},
        {"a page to turn without the camera",
         {40, 0, 0, 1, 1, false},
         "TurnOverPageContinueWndTitle",
         "TurnOverPageContinueWndMsg",
         0,
         FirstResponder::Continue,
         false,
         false,
         false},
        {"the camera sees the page",
         {40, 0, 0, 1, 1, true},
         "ContinueWndTitle",
         "ContinueWndMSGGannet",
         0,
         FirstResponder::Continue,
         false,
         false,
         false},
        {"a panel model",
         {17, 0, 0},
         "ContinueWndTitle",
         "ContinueWndMSGWader",
         0,
         FirstResponder::Help,
         true,
         false,
         false},
        {"a desktop model",
         {16, 0, 0},
         "ContinueWndTitle",
         "ContinueWndMSGWader",
         0,
         FirstResponder::Continue,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        const ContinuePageLayout l = continuePageLayout(c.in);
        // The layout holds text keys and not the texts themselves. They are C strings, so they are
        // compared by content.
        EXPECT_STREQ(l.title, c.title) << c.what;
        EXPECT_STREQ(l.message, c.message) << c.what;
        EXPECT_EQ(l.mode, c.mode) << c.what;
        EXPECT_EQ(l.first, c.first) << c.what;
        EXPECT_EQ(l.continueFinishStopHidden, c.allHidden) << c.what;
        EXPECT_EQ(l.finishAndStopHidden, c.finishStopHidden) << c.what;
        EXPECT_EQ(l.windowType7, c.type7) << c.what;
    }
    // For model 40 the timed scan decides the key; 32 and 35 show the two other texts without it.
    EXPECT_STREQ(deviceChangeMessageKey(40, true), "TimerScanOnceAgain");
    EXPECT_STREQ(deviceChangeMessageKey(32, false), "ContinueMSGFinch");
    EXPECT_STREQ(deviceChangeMessageKey(35, false), "ContinueWndMSGWader");
    EXPECT_FALSE(continueButtonShown(30));
    EXPECT_FALSE(continueButtonShown(171));
    EXPECT_TRUE(continueButtonShown(40));
    EXPECT_STREQ(continueInfoTexts(171, 0).finishMessage, "FinishMSGFinch");
    // Null here means that the panel keeps the text from its reset, not that the part is hidden.
    // Hiding is told by finishHidden, as in the next line.
    EXPECT_EQ(continueInfoTexts(30, 0).finishMessage, nullptr) << "the mobile models keep the reset texts";
    EXPECT_TRUE(continueInfoTexts(17, 1).finishHidden);
    EXPECT_STREQ(continueInfoTexts(17, 1).quitMessage, "ContinueWndStopMSGFinch");
    // Of these three combinations, just true with 0 leads to the continue page's own help; a
    // change in either argument falls back to the scan window's.
    EXPECT_STREQ(continueHelpKey(true, 1), "ScanWindowURL");
    EXPECT_STREQ(continueHelpKey(false, 0), "ScanWindowURL");
    EXPECT_STREQ(continueHelpKey(true, 0), "ContinueScanURL");
    const QRect screen(0, 0, 1000, 800);
    // At 40, 50 a page of 300 by 200 ends at 340, 250 and fits, so the place is kept. At x = 900
    // it would end at 1200, beyond 1000, so it is centred: (1000 - 300) / 2 = 350 and (800 - 200)
    // / 2 = 300.
    EXPECT_EQ(continuePagePosition(40, 50, {300, 200}, screen), QPoint(40, 50));
    EXPECT_EQ(continuePagePosition(900, 50, {300, 200}, screen), QPoint(350, 300))
        << "off the screen: centred";
    EXPECT_EQ(continuePagePosition(-1, 50, {300, 200}, screen), QPoint(350, 300));
    // An empty screen rectangle gives nothing to check against, so even a place that was refused
    // above is kept.
    EXPECT_EQ(continuePagePosition(900, 50, {300, 200}, QRect()), QPoint(900, 50));
}

class ContinuePage : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets cannot be created before the application object exists.
        app();
        // Texts are the key with a full stop added, so a test can tell a looked-up text from a raw
        // key. The one exception carries a %1, to show the model name being filled in.
        QVMonitorWndController::setTextSource([](const QString& key) {
            return key == QLatin1String("ContinueWndMSGGannet") ? QStringLiteral("Turn the page on the %1.")
                                                                : key + QLatin1Char('.');
        });
        // Alerts are answered with 0 at once, so no dialog waits for a user.
        qv::resident::setAlertPresenter([](const qv::resident::AlertRequest&) { return 0; });
    }
    // The text source and the presenter are shared by the whole process, so they are taken out
    // again before other tests run.
    void TearDown() override {
        QVMonitorWndController::setTextSource(nullptr);
        qv::resident::setAlertPresenter(nullptr);
    }
    QString thumbnail() {
        QImage img(120, 160, QImage::Format_RGB32);
        img.fill(QColor(40, 90, 160));
        const QString path = dir.filePath("last.png");
        img.save(path);
        return path;
    }
    QTemporaryDir dir;
    Host host;
};

TEST_F(ContinuePage, TheOverheadScannerNamesItsModelAndContinues) {
    QVContinueScanWndControllerBracken page(&host);
    page.setHardwareType(40);
    // The 6 and the 3 come back below as the page and sheet counts, and the path supplies the
    // picture, so the no-image mark must stay off.
    page.setErrorWindowMembers(0, 6, 3, 0, thumbnail());
    ASSERT_EQ(page.openContinueScanWindow(), 0);
    EXPECT_EQ(page.title(), "ContinueWndTitle.");
    EXPECT_EQ(page.message(), "Turn the page on the M-1.");
    EXPECT_EQ(page.pageCountText(), "6");
    EXPECT_EQ(page.sheetCountText(), "3");
    EXPECT_FALSE(page.noImageShown());
    EXPECT_EQ(page.firstResponder(), page.continueButton());
    EXPECT_EQ(page.pos(), QPoint(40, 50)) << "the scan windows' remembered place";
    page.helpAction();
    EXPECT_TRUE(host.calls.contains("help:ContinueScanURL."));
    page.continueButton()->click();
    // The help call is entry 0 and is skipped. The rest must match exactly, so opening the page
    // logged nothing and the sheets are marked before the scan goes on.
    EXPECT_EQ(host.calls.mid(1), (QStringList{"sheets=5", "continueScan"}));
    EXPECT_TRUE(page.closedByPage());
}

TEST_F(ContinuePage, AnAsleepScannerOrAPendingErrorStopsTheContinue) {
    host.connected = false;
    QVContinueScanWndControllerBracken page(&host);
    page.setHardwareType(16);
    ASSERT_EQ(page.openContinueScanWindow(), 0);
    // No picture path was set for this page, so it shows its no-image mark.
    EXPECT_TRUE(page.noImageShown());
    page.resumeAction();
    EXPECT_TRUE(host.calls.contains("sleepError"));
    host.connected = true;
    host.pendingError = true;
    // Clears the sleep error from the log, so the exact comparison below covers the Finish click
    // alone.
    host.calls.clear();
    page.finishButton()->click(); // Finish: the pending error's window instead of the end
    EXPECT_FALSE(page.isWindowOpenning());
    // The list has no sendEndInfo: with an error pending the page closes and marks the sheets, but
    // does not report the end of the scan.
    EXPECT_EQ(host.calls, (QStringList{"windowType=0", "sheets=5"}));
}

TEST_F(ContinuePage, APanelModelOnlyOffersHelpAndEscapeDoesNothing) {
    QVContinueScanWndControllerBracken page(&host);
    page.setHardwareType(17);
    ASSERT_EQ(page.openContinueScanWindow(), 0);
    EXPECT_TRUE(page.continueButton()->isHidden());
    EXPECT_TRUE(page.finishButton()->isHidden());
    EXPECT_TRUE(page.stopButton()->isHidden());
    EXPECT_EQ(page.firstResponder(), page.helpButton());
    EXPECT_FALSE(page.escapeEnabled());
    // With Escape disabled the cancel must not bring up the question that the mobile model in the
    // next test asks.
    page.cancelAction();
    EXPECT_FALSE(page.sheet()->isWindowOpenning());
}

TEST_F(ContinuePage, ClosingAsksAndTheAnswersCancelTheScan) {
    host.listType = 31; // a mobile scanner: its job ends with the page
    QVContinueScanWndControllerBracken page(&host);
    page.setHardwareType(31);
    ASSERT_EQ(page.openContinueScanWindow(), 0);
    EXPECT_TRUE(page.continueButton()->isHidden()) << "the mobile models go on with their own button";
    EXPECT_EQ(page.firstResponder(), page.stopButton());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key event is sent straight to the page, so the test does not depend on which window has
    // the keyboard focus.
    QApplication::sendEvent(&page, &escape);
    ASSERT_TRUE(page.sheet()->isWindowOpenning());
    page.sheet()->button(1)->click(); // Cancel
    EXPECT_TRUE(page.isWindowOpenning());
    // Closing the window asks the same question as Escape and does not close the page by itself.
    page.close();
    ASSERT_TRUE(page.sheet()->isWindowOpenning());
    page.sheet()->button(2)->click(); // No: cancelled, the pages kept
    EXPECT_FALSE(page.isWindowOpenning());
    // The exact list also proves that the earlier Cancel left no trace. The job end goes out
    // first, then the window type is reset, and the scan is cancelled last.
    EXPECT_EQ(host.calls, (QStringList{"finchJobEnd", "windowType=0", "doWithScanCancel(0,39)"}));
}

TEST_F(ContinuePage, HalfOfACarrierSheetWaits) {
    // The flag from the host is enough to switch a mobile model to the carrier-sheet texts; the
    // same model with 0 gets its ordinary title.
    host.finishFlag = 1;
    host.timer = false;
    QVContinueScanWndControllerBracken page(&host);
    page.setHardwareType(30);
    ASSERT_EQ(page.openContinueScanWindow(), 0);
    EXPECT_EQ(page.title(), "ContinueWndTitleA3Finch.");
    EXPECT_TRUE(page.finishButton()->isHidden());
    // Stop stays on the page but disabled, while Finish is hidden altogether.
    EXPECT_FALSE(page.stopButton()->isEnabled());
    EXPECT_TRUE(host.calls.contains("windowType=7"));
}

TEST_F(ContinuePage, TheInformationPanelTellsWhatFinishAndStopDo) {
    struct Case {
        int hardwareType, finishFlag;
        // An empty string is a different case from null: the finish part is visible and its
        // message is blank, as for the mobile model 31.
        const char* finishMessage; // null: the finish part is hidden
        const char* quitTitle;
        const char* quitMessage;
    } cases[] = {
        {20, 0, "FinishMSGFinch.", "ContinueWndStopTitleFinch.", "CancelScanMsg."},
        {20, 1, nullptr, "ContinueWndStopTitleFinch.", "ContinueWndStopMSGFinch."},
        {31, 0, "", "ContinueWndStopTitleFinch.", "CancelScanMsg."},
        {171, 2, "FinishMSGFinch.", "ContinueWndStopTitleFinch.", "CancelScanMsg."},
    };
    QVContinueScanWndControllerBracken page(&host);
    for (const Case& c : cases) {
        // One page opened again and again: each opening starts from the panel's defaults.
        host.finishFlag = c.finishFlag;
        // The order of the rows matters. The second one hides the finish part and the third needs
        // it visible again, which fails if an opening keeps the state of the one before.
        page.setHardwareType(c.hardwareType);
        ASSERT_EQ(page.openContinueScanWindow(), 0);
        QVContinueScanInfoView* info = page.infoView();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->parentWidget()->objectName(), "m_viewContinueScanInfoBaseView");
        EXPECT_EQ(info->m_txtFinishTitle->isHidden(), c.finishMessage == nullptr) << c.hardwareType;
        EXPECT_EQ(info->m_txtFinishMsg->isHidden(), c.finishMessage == nullptr) << c.hardwareType;
        if (c.finishMessage) {
            EXPECT_EQ(info->m_txtFinishTitle->text(), "ErrBtnFinish.");
            EXPECT_EQ(info->m_txtFinishMsg->text(), QString::fromLatin1(c.finishMessage)) << c.hardwareType;
        }
        EXPECT_EQ(info->m_txtQuitTitle->text(), QString::fromLatin1(c.quitTitle)) << c.hardwareType;
        EXPECT_EQ(info->m_txtQuitMsg->text(), QString::fromLatin1(c.quitMessage)) << c.hardwareType;
        page.closeWindow();
    }
}
