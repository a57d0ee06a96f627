// Pictures of the status bar on a virtual X server: busy with a sheet count, finished, dark, and
// Arabic (right to left, the check icon 15 points from the right edge), compared with the goldens in
// tests/goldens within a tolerance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPalette>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Draws the status bar in four states and compares each picture with a stored golden. The fixture
// sets the font and the texts first; show() then sets locale, layout direction and palette before
// it builds a bar, feeds it one slice and one count, and hands it to the test, which grabs it.
// Those three settings belong to the whole process, so TearDown puts them back to English, left to
// right and light.
QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_screenshot_tests");
}

void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    QApplication::setPalette(palette);
}

// Runs the event loop until the condition holds, because what the bar queues on this thread runs
// only while events are processed. The condition is tested before the deadline, so one that
// already holds returns true at once; after 20 seconds the result is false.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

class BarScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before app(), since an application on an X display cannot start without one.
        // GTEST_SKIP returns from SetUp here, so the lines below do not run.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        routesLocalizer() = [](const QString& key) -> QString {
            if (key == QLatin1String("IDS_State_ScanInfosUpdate_Title"))
                return QStringLiteral("%d sheets scanned");
            if (key == QLatin1String("IDS_State_DrowOut_Complete_title"))
                return QStringLiteral("Scan complete");
            if (key == QLatin1String("IDS_MainWndBottom_ContentsSelectedCount"))
                return QStringLiteral("%@ items, %@ selected");
            // A key without a text here comes back as itself, so it would be readable in the
            // picture.
            return key;
        };
    }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // The bar 600 wide with 1,234 contents listed and 2 selected, after the given slice.
    std::unique_ptr<QVHMainWndBottomViewCtl> show(const QVariantMap& slice, bool arabic, bool dark) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setAppearance(dark);
        auto bar = std::make_unique<QVHMainWndBottomViewCtl>();
        bar->resize(600, QVHMainWndBottomViewCtl::kHeight);
        bar->show();
        // The bar applies a first change of its own. Waiting for it keeps it from being counted as
        // the one handleChange() causes below.
        EXPECT_TRUE(waitUntil([&] { return bar->appliedChanges() >= 1; }));
        const int before = bar->appliedChanges();
        bar->handleChange(QVariant(), slice);
        EXPECT_TRUE(waitUntil([&] { return bar->appliedChanges() > before; }));
        bar->updateContentSelState(QVariantMap{{"contentsCount", 1234}, {"selectCount", 2}});
        QApplication::processEvents();
        return bar;
    }
};

const QVariantMap kSheets{{"Scan", QVariantMap{{"scanningSheetsInfo", 12}}}};
const QVariantMap kFinished{{"Scan", QVariantMap{{"scanFinishInfo", QString()}}}};

} // namespace

TEST_F(BarScreenshot, BusyFinishedDarkAndArabic) {
    struct Case {
        QVariantMap slice;
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k :
         {Case{kSheets, false, false, "bar-busy"}, Case{kFinished, false, false, "bar-finished"},
          Case{kSheets, false, true, "bar-dark"}, Case{kFinished, true, false, "bar-arabic"}}) {
        auto bar = show(k.slice, k.arabic, k.dark);
        if (k.arabic) {
            // QRect::right() is left + width - 1, so 1 is added to get the outer edge: 585 of 600.
            EXPECT_EQ(bar->finishView()->geometry().right() + 1, 600 - 15);
            EXPECT_EQ(bar->quvIndraState->text(), QStringLiteral("Scan complete"));
            // Only the digits and the group separator follow the locale; the words come from the
            // English texts of SetUp.
            EXPECT_EQ(bar->contentSelState->text(),
                      QStringLiteral("\u0661\u066c\u0662\u0663\u0664 items, \u0662 selected"));
        }
        // Passed as a callable, so that the helper can grab the bar again until the picture has
        // settled.
        qv::testing::compareWithGoldenOnceSettled([&] { return bar->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), k.golden);
    }
}
