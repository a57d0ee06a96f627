// Pictures of the progress sheet at 3 of 10 on a virtual X server, in English and Arabic, light and
// dark, compared with the goldens in tests/goldens within a tolerance. Skipped without Xvfb.
// QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazucommon_progress_screenshot_tests");
}

// Runs the event loop while it waits, because the sheet shows, ends and redraws through events of
// this thread. Gives up after 20 seconds and returns false, which the caller has to check.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// The palette belongs to the whole application, so TearDown sets the light one again.
void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    // The dark button colours are the system's control colours.
    palette.setColor(QPalette::Button, dark ? QColor(90, 92, 94) : QColor(236, 236, 236));
    palette.setColor(QPalette::Midlight, dark ? QColor(120, 122, 124) : QColor(202, 202, 202));
    QApplication::setPalette(palette);
}

class ProgressScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp before any window is made; mainWindow then stays null, which
        // TearDown checks.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        // The texts are the same for both languages, so the Arabic pictures differ only in digits
        // and direction.
        routesLocalizer() = [](const QString& key) {
            if (key == QLatin1String("IDS_ProgressWnd_HintInfo_MoveFolder"))
                return QStringLiteral("Moving folders...");
            if (key == QLatin1String("IDS_ProgressWnd_CancelBtn_Title")) return QStringLiteral("Cancel");
            return key;
        };
        mainWindow = std::make_unique<QWidget>();
        // The sheet finds its main window by this property.
        mainWindow->setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
        mainWindow->resize(700, 400);
        mainWindow->show();
    }
    void TearDown() override {
        if (!mainWindow) return;
        QVProgressWndCtl* c = QVProgressWndCtl::shareWndCtl();
        // The controller is shared between tests, so its sheet has to be gone before the window it
        // hangs on is destroyed.
        c->endProgressWindow();
        waitUntil([&] { return !c->isShowing(); });
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
        QApplication::setLayoutDirection(Qt::LeftToRight);
        mainWindow.reset();
    }
    // The sheet at 3 of 10 of a folder move.
    QImage shot(bool arabic, bool dark) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setAppearance(dark);
        QVProgressWndCtl* c = QVProgressWndCtl::shareWndCtl();
        // Ends the sheet of the picture before, so that the new run starts under the locale,
        // direction and palette just set.
        c->endProgressWindow();
        EXPECT_TRUE(waitUntil([&] { return !c->isShowing(); }));
        c->runProgressWindow(int(QVHProgressWndType::moveFolder), 10);
        EXPECT_TRUE(waitUntil([&] { return c->isShowing(); }));
        c->doThemeChange();
        c->setProgressInfo(2, {{"COMPLETE_COUNT", 3}, {"TOTAL_COUNT", 10}}, QStringLiteral("S-1"));
        // In Arabic the bar fills from the other side, and the indicator holds the rest: 10 - 3 =
        // 7.
        const double value = arabic ? 7 : 3;
        // The counts are shown some time after setProgressInfo returns; a picture taken at once
        // could still show 0 of 10.
        EXPECT_TRUE(waitUntil([&] { return c->progressIndicator->doubleValue() == value; }));
        QApplication::processEvents();
        return c->window()->grab().toImage();
    }
    std::unique_ptr<QWidget> mainWindow;
};

} // namespace

TEST_F(ProgressScreenshot, ThreeOfTenInEnglishAndArabicLightAndDark) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    // All four pictures go through the one shared controller, so they also show that nothing of
    // one appearance remains in the next.
    for (const Case& k :
         {Case{false, false, "progress-light"}, Case{false, true, "progress-dark"},
          Case{true, false, "progress-arabic-light"}, Case{true, true, "progress-arabic-dark"}})
        qv::testing::compareWithGolden(shot(k.arabic, k.dark), QStringLiteral(QV_GOLDEN_DIR), k.golden);
}
