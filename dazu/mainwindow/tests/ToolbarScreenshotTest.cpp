// Pictures of the main toolbar on a virtual X server with the program's English texts and the real
// token search: home in the light appearance, data sync in the dark one, the Arabic interface, and the
// cloud view's toolbar, compared with the goldens in tests/goldens within a tolerance. Skipped without
// Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/mainwindow/QVCToolbarContainerViewCtl.h"
#include "dazu/mainwindow/QVHToolbarContainerViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_toolbar_screenshot_tests");
}

// Runs the event loop for the full 300 ms, with no early end when nothing is pending, so that
// timers and delayed layouts get their turn. The short sleep keeps the loop from spinning.
void settle() {
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

class ToolbarScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes before app(), since the application needs the display to connect to.
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };
        auto* d = qv::Defaults::standard();
        // The values are fixed for each test, so that a picture does not depend on what an earlier
        // one stored.
        d->setValues({{"isQcloud", false},
                      {"isDataSync", false},
                      {"currentViewModeTag", 0},
                      {"dataSyncCurrentViewModeTag", 2},
                      {"currentIndexListModeTagKey", 3},
                      {"currentSortModeKey", 0},
                      {"SortKey", "scanInfo.createDate"},
                      {"ascendingTag", false},
                      {"collectBtnIsEnabled", true},
                      {"isDisplayFavoriteFiles", false},
                      {"refreshBtnIsEnabled", true},
                      {"isFirstStartUpSyncKey", true}});
        d->remove("SearchViewSizeControlBtnConstraint");
    }
    void TearDown() override {
        // Palette and layout direction hold for the whole application and would otherwise carry
        // over into the next test's picture.
        QApplication::setPalette(qv::testing::windowPalette(false));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void picture(QWidget& toolbar, const char* golden) {
        // The size is the same for each picture, since an image can only be compared with a golden
        // of equal size.
        toolbar.setGeometry(40, 40, 1040, 60);
        toolbar.show();
        settle();
        // The comparison is handed a function that grabs the toolbar, not a finished image, so the
        // toolbar has to stay alive until it returns.
        qv::testing::compareWithGoldenOnceSettled([&] { return toolbar.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), golden);
    }
};

} // namespace

TEST_F(ToolbarScreenshot, HomeLightDataSyncDarkAndArabic) {
    {
        QVHToolbarContainerViewCtl toolbar;
        picture(toolbar, "toolbar-home");
    }
    {
        // Palette and mode are set before the toolbar is made, so it starts out dark and in data
        // sync. Both are put back for the Arabic picture.
        QApplication::setPalette(qv::testing::windowPalette(true));
        qv::Defaults::standard()->setValue("isDataSync", true);
        QVHToolbarContainerViewCtl toolbar;
        picture(toolbar, "toolbar-datasync-dark");
        QApplication::setPalette(qv::testing::windowPalette(false));
        qv::Defaults::standard()->setValue("isDataSync", false);
    }
    {
        // The usual services with one answer replaced. The layout direction is set separately: the
        // service speaks to the toolbar, the direction mirrors Qt's own layouts. TearDown sets it
        // back.
        QVHToolbarContainerViewCtl::Services services = QVHToolbarContainerViewCtl::defaultServices();
        services.isArabic = [] { return true; };
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QVHToolbarContainerViewCtl toolbar(services);
        toolbar.noticeBadgeView(3);
        picture(toolbar, "toolbar-arabic");
    }
}

TEST_F(ToolbarScreenshot, CloudToolbar) {
    qv::Defaults::standard()->setValue("isQcloud", true);
    QVCToolbarContainerViewCtl toolbar;
    picture(toolbar, "toolbar-cloud");
    // TearDown leaves the defaults alone, so the mode is reset here.
    qv::Defaults::standard()->setValue("isQcloud", false);
}
