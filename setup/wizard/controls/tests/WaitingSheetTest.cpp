// The waiting sheet in process, offscreen: shown once on a window with its turn every 0.05 s, closed
// with the turn stopped and its step kept, nothing without a window, and the bars' grey levels.

#include "qv/wizard/controls/QVWaitingController.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizardcontrols_waiting_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

} // namespace

TEST(WaitingSheet, TurnsWhileShownAndKeepsItsStep) {
    app();
    QWidget window;
    window.show();
    QVWaitingController* sheet = QVWaitingController::shared();
    EXPECT_EQ(QVWaitingController::shared(), sheet) << "one instance";
    sheet->showSheet(nullptr);
    EXPECT_FALSE(sheet->m_bSheetShowing) << "no window, no sheet";

    sheet->showSheet(&window);
    ASSERT_TRUE(sheet->m_bSheetShowing);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(&window).contains(sheet));
    ASSERT_NE(sheet->imgViewGuru->timmer, nullptr);
    EXPECT_EQ(sheet->imgViewGuru->timmer->interval(), 50);
    const QPointer<QTimer> first = sheet->imgViewGuru->timmer;
    sheet->showSheet(&window);
    EXPECT_EQ(sheet->imgViewGuru->timmer, first) << "shown twice is shown once";
    ASSERT_TRUE(qv::testing::waitUntil([&] { return sheet->imgViewGuru->rotateIndex >= 2; })) << "the turn";
    // Escape does not end the wait; the window ending its sheets does.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->m_bSheetShowing);
    sheet->closeWaitingSheet();
    EXPECT_FALSE(sheet->m_bSheetShowing);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->imgViewGuru->timmer, nullptr);
    const int step = sheet->imgViewGuru->rotateIndex;
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->imgViewGuru->rotateIndex, step) << "stopped";
    sheet->closeWaitingSheet();
    sheet->showSheet(&window);
    EXPECT_EQ(sheet->imgViewGuru->rotateIndex, step) << "the next showing goes on from there";
    qv::appkit::SheetRegistry::shared().endSheets(&window);
    EXPECT_FALSE(sheet->m_bSheetShowing);
    // Twelve steps make a full turn.
    for (int i = 0; i < 12; ++i)
        sheet->imgViewGuru->repeatRotateWaitImage();
    EXPECT_EQ(sheet->imgViewGuru->rotateIndex, step);
}

TEST(WaitingSheet, ThreeNeighbouringBarsShareEachOfFourLevels) {
    app();
    const qreal expected[12] = {0.2, 0.2, 0.2, 0.4, 0.4, 0.4, 0.6, 0.6, 0.6, 0.8, 0.8, 0.8};
    for (int bar = 0; bar < 12; ++bar)
        EXPECT_NEAR(QVGuruImageView::barLevel(0, bar), expected[bar], 1e-9) << bar;
    EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(1, 11), 0.2) << "the pattern wraps round";
    // Drawn: the bar straight above the centre is darkest at step 0, the one below at 0.6.
    QVGuruImageView view;
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image);
    const QColor top = image.pixelColor(20, 20 - 11);
    const QColor bottom = image.pixelColor(20, 20 + 11);
    EXPECT_EQ(top.alpha(), 255);
    EXPECT_NEAR(top.red(), 51, 2);
    EXPECT_NEAR(bottom.red(), 153, 2);
}
