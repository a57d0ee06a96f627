// The scan windows offscreen, read through their state.

#include "ScanWindows.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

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
    in.code = 32;
    in.secondary = 0x1234;
    in.hardwareType = 1;
    w.onOpen(in);
    EXPECT_EQ(w.headLine(), "TIMEOUTHEAD0x00001234TIMEOUTTAIL");
    EXPECT_EQ(w.message(), "00000120");
    EXPECT_EQ(w.helpLinkKey(), "00000120_ErrorHelpURL");
    EXPECT_FALSE(w.troubleLinkVisible());
    in = ErrorKeyInputs{};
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
    std::vector<std::pair<StopAction, int>> stops;
    QVScanWndControllerBracken timed(true, [&](StopAction a, int flag) { stops.emplace_back(a, flag); });
    timed.show();
    EXPECT_TRUE(timed.pauseButton()->isVisible());
    timed.pauseButton()->click();
    timed.cancelButton()->click();
    timed.close();
    EXPECT_TRUE(timed.isVisible()) << "the close box stops the scan; the session closes the window";
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].second, 1);
    EXPECT_EQ(stops[1].second, 2);
    EXPECT_EQ(stops[2].second, 3);
    QVScanWndControllerBracken plain(false, [&](StopAction a, int flag) { stops.emplace_back(a, flag); });
    plain.show();
    EXPECT_FALSE(plain.pauseButton()->isVisible());
    plain.cancelButton()->click();
    EXPECT_EQ(stops.back().second, 0);
    plain.setPageCount(3);
    EXPECT_TRUE(plain.pageText().contains('3'));
}

TEST(ScanWindows, ProgressWindowCountdownAndTheLastSheet) {
    app();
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
    w.showSeconds(0);
    EXPECT_FALSE(w.secondsShown());
    EXPECT_TRUE(w.scanningTextShown());

    w.updateStatus(QStringLiteral("StatusScanning"), {});
    EXPECT_TRUE(w.cancelButton()->isEnabled()) << "only the last sheet's notice counts";
    PaperOverInputs mobile{30, 1, true, false};
    w.updateStatus(QStringLiteral("ScanPaperOver"), mobile);
    EXPECT_TRUE(w.cancelButton()->isEnabled()) << "a mobile scan that goes on keeps Cancel";
    w.updateStatus(QStringLiteral("ScanPaperOver"), PaperOverInputs{17, 0, true, false});
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    EXPECT_FALSE(w.pauseButton()->isEnabled());
    w.closeWindow();
    QVMonitorWndController::setTextSource(nullptr);
}
