// The scan windows offscreen, read through their state.

#include "ScanWindows.h"
#include "ScanPreviewTile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Makes the application on the first call and returns the same one afterwards. QApplication keeps
// references to argc and argv, so both are static too. Each test calls this first, since a widget
// cannot exist without it.
QApplication& app() {
    static int argc = 1;
    static char name[] = "scanwindows";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

} // namespace

TEST(ScanWindows, ErrorWindowShowsTheSelectedKeys) {
    app();
    // An empty string table: each key shows itself.
    QVMonitorWndController::setTextSource([](const QString&) { return QString(); });
    QVErrorMessageWndController w;
    ErrorKeyInputs in;
    // 32 is 0x20, and the message key is that plus 0x100 in eight hex digits: \"00000120\". The
    // help link's key is built on the message key.
    in.code = 32;
    // Printed as 0x and eight hex digits between the head and tail texts, hence 0x00001234.
    in.secondary = 0x1234;
    in.hardwareType = 1;
    w.onOpen(in);
    EXPECT_EQ(w.headLine(), "TIMEOUTHEAD0x00001234TIMEOUTTAIL");
    EXPECT_EQ(w.message(), "00000120");
    EXPECT_EQ(w.helpLinkKey(), "00000120_ErrorHelpURL");
    EXPECT_FALSE(w.troubleLinkVisible());
    in = ErrorKeyInputs{};
    // 12314 is 0x301a; adding 0x100 gives 0x311a, so the key is \"0000311a\" with lower-case
    // digits.
    in.code = 12314;
    in.hardwareType = 17;
    w.onOpen(in);
    EXPECT_EQ(w.message(), "0000311a");
    EXPECT_TRUE(w.troubleLinkVisible());
    EXPECT_EQ(w.windowTitle(), "ErrTxtWndTitle");
    QVMonitorWndController::setTextSource(nullptr);
}

TEST(ScanWindows, ProgressWindowLeavesTheStopFlags) {
    app();
    // Filled by both windows below, so the plain window's stop is read from the back.
    std::vector<std::pair<StopAction, int>> stops;
    QVScanWndControllerBracken timed(true, [&](StopAction a, int flag) { stops.emplace_back(a, flag); });
    timed.show();
    EXPECT_TRUE(timed.pauseButton()->isVisible());
    // This click also disables the buttons, and click() on a disabled button does nothing. The
    // status therefore has to be reset before Cancel is clicked.
    timed.pauseButton()->click();
    EXPECT_FALSE(timed.cancelButton()->isEnabled()) << "a stop disables the stop buttons";
    EXPECT_FALSE(timed.escapeButton()->isEnabled());
    timed.setScanWindowScanCancelStatus(false);
    timed.cancelButton()->click();
    // No reset is needed before this: the close box reports its stop although Cancel has just
    // disabled the buttons.
    timed.close();
    EXPECT_TRUE(timed.isVisible()) << "the close box stops the scan; the session closes the window";
    // Asserted, because the lines below index into the list.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].second, 1);
    EXPECT_EQ(stops[1].second, 2);
    EXPECT_EQ(stops[2].second, 3);
    QVScanWndControllerBracken plain(false, [&](StopAction a, int flag) { stops.emplace_back(a, flag); });
    plain.show();
    EXPECT_FALSE(plain.pauseButton()->isVisible());
    // QDialog calls this on Escape and would normally hide the dialog.
    plain.reject(); // Escape
    EXPECT_TRUE(plain.isVisible()) << "Escape stops nothing";
    plain.cancelButton()->click();
    // An untimed scan leaves 0 for Cancel, where the timed one left 2.
    EXPECT_EQ(stops.back().second, 0);
    plain.setPageCount(3);
    EXPECT_TRUE(plain.pageText().contains('3'));
}

TEST(ScanWindows, ProgressWindowCountdownAndTheLastSheet) {
    app();
    // The added dot proves that a text went through the source; a raw key would come without it.
    QVMonitorWndController::setTextSource([](const QString& key) { return key + QLatin1Char('.'); });
    QVScanWndControllerBracken w(true, [](StopAction, int) {});
    w.layoutForScan(40);
    w.openWindow();
    EXPECT_EQ(w.cancelButton()->text(), "ContinueScanBtn.");
    EXPECT_EQ(w.pauseButton()->text(), "PauseScanBtn.");
    EXPECT_TRUE(w.pauseButton()->isEnabled());
    EXPECT_TRUE(w.scanningTextShown());
    w.drawCountdownAnimation(0.2);
    EXPECT_TRUE(w.secondsShown());
    EXPECT_EQ(w.secondsText(), "BeforeNextScan. 1 Seconds.");
    // Zero hides the seconds and brings the scanning text back; 0.2 above still counted as a full
    // second.
    w.showSeconds(0);
    EXPECT_FALSE(w.secondsShown());
    EXPECT_TRUE(w.scanningTextShown());

    w.updateStatus(QStringLiteral("StatusScanning"), {});
    EXPECT_TRUE(w.cancelButton()->isEnabled()) << "only the last sheet's notice counts";
    // Type 30 with the continue setting at 1, the case that paperOverDisablesStop leaves enabled.
    PaperOverInputs mobile{30, 1, true, false};
    w.updateStatus(QStringLiteral("ScanPaperOver"), mobile);
    EXPECT_TRUE(w.cancelButton()->isEnabled()) << "a mobile scan that goes on keeps Cancel";
    // The same notice with type 17 disables Cancel and Pause together.
    w.updateStatus(QStringLiteral("ScanPaperOver"), PaperOverInputs{17, 0, true, false});
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    EXPECT_FALSE(w.pauseButton()->isEnabled());
    w.closeWindow();
    QVMonitorWndController::setTextSource(nullptr);
}

TEST(ScanWindows, TheScanWindowPassesArrowsToItsGridAndSwallowsNumericPadKeys) {
    app();
    QVScanWindow window;
    // The window is the parent and deletes the grid, so the test must not.
    auto* grid = new QVScanWindowScrollerViewGannet({}, &window);
    grid->resize(400, 200);
    // The window passes its arrow keys to whatever this points to.
    window.m_viewScrollView = grid;
    QImage page(100, 140, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int i = 0; i < 3; ++i)
        grid->setPreviewImageForCropSelectWnd(page);
    // Selected pages count from 1: from here two steps to the right reach 3, the last of the
    // three.
    grid->drawPageFrameWithSelectIndex(1);
    window.show();
    // Sends the event straight to the window and returns once it is handled, so the result can be
    // read at once and does not depend on keyboard focus.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&window, &event);
    };
    press(Qt::Key_Right, Qt::NoModifier, {});
    EXPECT_EQ(grid->currentSelectedPage(), 2);
    // The text is empty, but the arrow's character is made from the key code. That gives exactly
    // one character, so the key is not swallowed.
    press(Qt::Key_Right, Qt::KeypadModifier, {});
    EXPECT_EQ(grid->currentSelectedPage(), 3) << "an arrow of the numeric pad is still one character";
    press(Qt::Key_Left, Qt::NoModifier, {});
    EXPECT_EQ(grid->currentSelectedPage(), 2);
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(grid->currentSelectedPage(), 2) << "other keys leave the grid alone";
    // Escape of the numeric pad without a character is swallowed; the plain one closes the window.
    press(Qt::Key_Escape, Qt::KeypadModifier, {});
    EXPECT_TRUE(window.isVisible());
    // With its one character the key goes on to the window, which closes on Escape.
    press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(window.isVisible());
}

TEST(ScanWindows, ProgressWindowCountsDownInItsTileAndItsSecondsText) {
    app();
    QVMonitorWndController::setTextSource([](const QString& key) { return key + QLatin1Char('.'); });
    int stops = 0;
    QVScanWndControllerBracken w(true, [&](StopAction, int) { ++stops; });
    w.layoutForScan(40);
    w.openWindow();
    QVScanWindowScrollerViewGannet* grid = w.previewGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(w.m_viewScrollView, grid) << "the arrows go to the preview";
    EXPECT_TRUE(w.escapeButton()->isEnabled());

    // The tile starts in the countdown state, and the seconds take the place of the scanning text.
    w.createAndSetNewScanPreviewForCountdown(5);
    ASSERT_EQ(grid->subviewsCount(), 1);
    EXPECT_EQ(grid->viewStateOfIndexView(0), kTileCountdown);
    EXPECT_EQ(w.secondsText(), "BeforeNextScan. 5 Seconds.");
    EXPECT_FALSE(w.scanningTextShown());
    w.drawCountdownAnimation(2.7);
    EXPECT_EQ(w.secondsText(), "BeforeNextScan. 3 Seconds.");
    // The tile runs one second ahead of the time passed in, 2.7 + 1 = 3.7, while the text rounds
    // 2.7 up to 3.
    EXPECT_DOUBLE_EQ(grid->tile(0)->countdownTime(), 3.7);
    w.drawCountdownAnimation(0.05);
    EXPECT_EQ(w.secondsText(), "BeforeNextScan. 1 Seconds.");
    EXPECT_EQ(grid->viewStateOfIndexView(0), kTileScanning) << "the last second starts the scanning frames";

    // Each new tile replaces the last one.
    w.createAndSetNewScanPreviewForCountdown(0);
    ASSERT_EQ(grid->subviewsCount(), 1);
    EXPECT_EQ(grid->viewStateOfIndexView(0), kTileScanning);
    EXPECT_TRUE(w.scanningTextShown());
    w.createAndSetNewScanPreviewForClass1();
    ASSERT_EQ(grid->subviewsCount(), 1);
    EXPECT_EQ(grid->viewStateOfIndexView(0), kTileClass1Wait);

    // Cancel takes the wait tile away; a second cancel finds the strip empty.
    w.cancelButton()->click();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(grid->subviewsCount(), 0);
    EXPECT_TRUE(w.scanningTextShown());
    EXPECT_FALSE(w.escapeButton()->isEnabled());
    // Enables the button again; without this the second click would do nothing and stops would
    // remain 1.
    w.setScanWindowScanCancelStatus(false);
    w.cancelButton()->click();
    EXPECT_EQ(stops, 2);
    // A scanning tile stays: the scan it shows goes on to its end.
    w.createAndSetNewScanPreviewForCountdown(0);
    w.setScanWindowScanCancelStatus(false);
    w.cancelButton()->click();
    EXPECT_EQ(grid->subviewsCount(), 1);
    // Laid out for the next scan: the old tile goes.
    w.layoutForScan(40);
    EXPECT_EQ(grid->subviewsCount(), 0);
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    w.closeWindow();
    QVMonitorWndController::setTextSource(nullptr);
}
