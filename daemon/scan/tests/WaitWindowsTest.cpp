// The progress status of a scan and its thumbnail rotation, the cloud recognition's text, and the
// hand-over windows.

#include "WaitWindows.h"

#include "DaemonControls.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {
// QApplication keeps references to argc and argv, so these are static and outlive the call. The
// application is made on first use and never deleted; a widget can be built only after it.
QApplication& app() {
    static int argc = 1;
    static char name[] = "waitwindows";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}
QString shown(const ScanWindowStatus& s) {
    return s.current && !s.current->imagePaths.isEmpty() ? s.current->imagePaths.first() : QString();
}
} // namespace

// A notice updates the counts and leaves a thumbnail waiting; changeThumbnail then puts it on show
// and reports through again whether another change is due. A sheet with two sides thus takes two
// calls, front then back, and a third call returns false.
TEST(ScanWindowStatus, NoticesAndTheThumbnailRotation) {
    ScanWindowStatus s;
    bool again = false;
    EXPECT_TRUE(s.applyNotice(2, 1, 1, "/f1", "/b1", false, false));
    EXPECT_EQ(s.processedPages, 2);
    ASSERT_TRUE(s.changeThumbnail(&again));
    EXPECT_EQ(shown(s), "/f1") << "the first sheet shows its front";
    EXPECT_TRUE(again);
    ASSERT_TRUE(s.changeThumbnail(&again));
    EXPECT_EQ(shown(s), "/b1") << "half a second later its back";
    EXPECT_FALSE(again);
    EXPECT_FALSE(s.changeThumbnail(&again));

    // An older notice changes neither the counts nor the thumbnail.
    EXPECT_FALSE(s.applyNotice(1, 1, 0, "/old", {}, false, false));
    EXPECT_EQ(s.processedPages, 2);
    EXPECT_FALSE(s.pending);

    // Two notices before the rotation runs: only the newest is shown, by its last path.
    EXPECT_FALSE(s.applyNotice(4, 2, 2, "/f2", "/b2", false, true));
    // applyNotice answers false here although a thumbnail is waiting, so its result must not be
    // read as "nothing to show".
    EXPECT_FALSE(s.applyNotice(6, 3, 3, "/f3", "/b3", false, true));
    EXPECT_EQ(s.processedPages, 6);
    // One call is enough: /f2, /b2 and /f3 are skipped and nothing further is due.
    ASSERT_TRUE(s.changeThumbnail(&again));
    EXPECT_EQ(shown(s), "/b3");
    EXPECT_FALSE(again);

    // The no-picture flag: counts applied, a thumbnail without paths keeps the wait animation.
    EXPECT_TRUE(s.applyNotice(7, 4, 4, "/f4", "/b4", true, false));
    EXPECT_EQ(s.processedSheets, 4);
    ASSERT_TRUE(s.changeThumbnail(&again));
    EXPECT_TRUE(shown(s).isEmpty());
    // A notice without paths and without the flag only counts.
    EXPECT_FALSE(s.applyNotice(8, 4, 5, {}, {}, false, false));
    EXPECT_EQ(s.processedPages, 8);
}

TEST(WaitWindows, RecognitionTextAndHandOverWindows) {
    app();
    // The text source is set for the class, not for one window; it is cleared at the end so that
    // later tests do not get these strings.
    QVMonitorWndController::setTextSource([](const QString& key) {
        if (key == QLatin1String("WaitWindowAIGuLuCount1")) return QStringLiteral("%1 of %2 pages");
        return key == QLatin1String("WaitWindowAIGuLuCount2") ? QStringLiteral("recognised") : QString();
    });
    EXPECT_EQ(aiProgressText(3, 10, false), "3 of 10 pages\nrecognised");
    EXPECT_TRUE(aiProgressText(0, 0, false).isEmpty());
    EXPECT_TRUE(aiProgressText(3, 10, true).startsWith(QLocale(QLocale::Arabic).toString(10)))
        << "the Arabic text takes the total first, in its own digits";
    QVMonitorWndController::setTextSource(nullptr);

    // Both windows report into this list, which is declared before them because their callbacks
    // hold a reference to it. Each reports its own number when opened and 0 when closed: 16, 0,
    // then 17, 0.
    QList<int> types;
    QVScanToDazuWndController indicator([&](int t) { types << t; });
    ASSERT_EQ(indicator.openWindow(), 0);
    EXPECT_TRUE(indicator.indicator()->animating());
    indicator.closeWindow();
    EXPECT_FALSE(indicator.indicator()->animating());
    QVScanToDazuRetryWndController retry([&](int t) { types << t; });
    int retries = 0, cancels = 0;
    retry.retryBlock = [&] { ++retries; };
    retry.cancelBlock = [&] { ++cancels; };
    ASSERT_EQ(retry.openWindow(), 0);
    // The buttons are found by object name, so a renamed button would give a null pointer here.
    // click() runs the blocks before it returns.
    retry.findChild<QPushButton*>("m_btnRetry")->click();
    retry.findChild<QPushButton*>("m_btnCancel")->click();
    EXPECT_TRUE(retry.isVisible()) << "neither button closes the question";
    retry.closeWindow();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(types, (QList<int>{16, 0, 17, 0}));
}

TEST(WaitWindows, ProgressWindowShowsTheStatusAndKeepsItsPlace) {
    app();
    QVMonitorWndController::setTextSource([](const QString& key) {
        if (key == QLatin1String("WaitWindowSheetCount")) return QStringLiteral("%1 sheets");
        return key == QLatin1String("WaitWindowImageCount") ? QStringLiteral("%1 pages, %2 sheets")
                                                            : QString();
    });
    QVWaitForMacOCRWndController never;
    EXPECT_EQ(never.closeWindow(false), kWaitWindowNeverLoaded);

    // The status is shared state that outlives a window, so the test starts from a fresh one.
    scanWindowStatus() = ScanWindowStatus{};
    int closed = 0;
    QVWaitForMacOCRWndController w;
    ASSERT_EQ(w.openWindow([&] { ++closed; }), 0);
    EXPECT_TRUE(w.scanCountText().isEmpty()) << "no sheet count known yet";
    EXPECT_TRUE(w.imageCountText().isEmpty());
    // The scanned sheets are read from the shared status, while the processed pages and sheets
    // come as arguments; after setImagePageCount both texts are up to date.
    scanWindowStatus().scannedSheets = 3;
    w.setImagePageCount(4, 2, 1, "/no/such/front.png", {}, false);
    EXPECT_EQ(w.scanCountText(), "3 sheets");
    EXPECT_EQ(w.imageCountText(), "4 pages, 2 sheets");
    EXPECT_FALSE(w.thumbnailShown()) << "an unreadable page keeps the wait animation";
    w.move(40, 50);
    ASSERT_EQ(w.closeWindow(true), 0);
    QVWaitForMacOCRWndController again;
    ASSERT_EQ(again.openWindow({}), 0);
    EXPECT_EQ(again.pos(), QPoint(40, 50)) << "the stored place";
    again.close(); // the user closes it
    EXPECT_FALSE(scanWindowStatus().needShow);
    // w was closed by closeWindow(), which does not run the callback given to openWindow().
    EXPECT_EQ(closed, 0);

    // Placed in the screen's corner, the window widens (as a long count widens it) and stays on the
    // screen.
    QVWaitForMacOCRWndController corner;
    ASSERT_EQ(corner.openWindow({}), 0);
    const QRect area = corner.screen()->availableGeometry();
    QCoreApplication::processEvents();
    // QRect::right() is the last column inside the area, hence the + 1. In an area 1920 pixels
    // wide from 0, right() is 1919 and a frame of 300 goes to x 1620, just touching the edge; the
    // 80 pixels added next would reach past it unless the window moves back.
    corner.move(area.right() + 1 - corner.frameGeometry().width(),
                area.bottom() + 1 - corner.frameGeometry().height());
    corner.resize(corner.width() + 80, corner.height());
    // Pending resize and move events are handled here, so the frame is measured only after the
    // window has had its chance to correct its place.
    QCoreApplication::processEvents();
    const QRect frame = corner.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "+" << frame.width() << " in " << area.width();
    ASSERT_EQ(corner.closeWindow(false), 0);

    aiOCRWindowStatus() = AIOCRWindowStatus{};
    QVWaitForAIOCRWndController ai;
    ASSERT_EQ(ai.openWindow(), 0);
    EXPECT_TRUE(ai.pageText().isEmpty()) << "no pages yet";
    QVMonitorWndController::setTextSource(nullptr);
}
