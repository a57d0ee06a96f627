// Pictures of the main window on a virtual X server: the sidebar pane with its strip expanded (103)
// and collapsed (28), light and dark, over the status bar, compared with the goldens in tests/goldens
// within a tolerance. The sidebars are the stand-ins. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names>
// writes the goldens.
#include "WindowTestSupport.h"
#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;
using window_test::standIns;
using window_test::waitUntil;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_window_screenshot_tests");
}

} // namespace

TEST(MainWindowScreenshot, StripExpandedAndCollapsedLightAndDark) {
    if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
    app();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The application's own texts, so that the pictures show what a user reads.
    routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };
    struct Case {
        bool expanded, dark;
        const char* golden;
    };
    for (const Case& c :
         {Case{true, false, "window-strip-103"}, Case{false, false, "window-strip-28"},
          Case{true, true, "window-strip-103-dark"}, Case{false, true, "window-strip-28-dark"}}) {
        SCOPED_TRACE(c.golden);
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        qv::Defaults::standard()->setValue("IsInquirySidebarExpanded", c.expanded);
        qv::Defaults::standard()->setValue("sidebarViewWidth", 218);
        QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
        services.sendMessageToWatcher = [](const QVariantMap&) {};
        services.makeContent = [](QVHMainWndCtl*) {
            return new QVHFolderListAndDataSplitViewCtl(standIns());
        };
        QVHMainWndCtl window(services);
        window.setGeometry(40, 40, 760, 520);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.width() == 760; }));
        auto* content = static_cast<QVHFolderListAndDataSplitViewCtl*>(window.mainContent());
        ASSERT_TRUE(waitUntil([&] { return content->folderListViewCtl()->width() == 218; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        qv::testing::compareWithGolden(window.centralWidget()->grab().toImage(),
                                       QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
    QApplication::setPalette(qv::testing::windowPalette(false));
}
