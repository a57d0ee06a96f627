// Pictures of the main window on a virtual X server, as the program makes it: the real sidebars and
// the content area over a small real library, which the real registration engine serves on the test
// program's private bus. The sidebar pane with its strip expanded (103) and collapsed (28), light and
// dark, compared with the goldens in tests/goldens. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names>
// writes the goldens.
#include "WindowTestSupport.h"
#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"
#include "dazu/mainwindow/VisibleTexts.h"

#include "AppDelegate.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;
using window_test::waitUntil;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_window_screenshot_tests");
}

class MainWindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        std::string busError;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        // The application's settings as it registers them, and its own texts, so that the pictures show what
        // a user reads.
        qv::dazu::app::AppDelegate::registerDefaults();
        routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };

        // The library in the suite's folder of the test's home, where the engine opens its store.
        QString error;
        auto library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        for (const auto& c : library->listed())
            titles_ << c.title;
        library.reset(); // the engine is the store's one writer
        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    void TearDown() override {
        engine_.reset();
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    QStringList titles_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
};

} // namespace

TEST_F(MainWindowScreenshot, StripExpandedAndCollapsedLightAndDarkOverTheLibrary) {
    ASSERT_FALSE(titles_.isEmpty());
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
        qv::Defaults::standard()->setValue("currentViewModeTag", 1); // the detail list
        QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
        services.sendMessageToWatcher = [](const QVariantMap&) {}; // no scan daemon runs here
        QVHMainWndCtl window(services);
        window.setGeometry(40, 40, 1040, 600);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.width() == 1040; }));
        auto* content = static_cast<QVHFolderListAndDataSplitViewCtl*>(window.mainContent());
        ASSERT_TRUE(waitUntil([&] { return content->folderListViewCtl()->width() == 218; }));
        // The library's contents reach the content area through the engine: its folder is selected,
        // the search has ended, the list shows every title and the bar counts them; and they still
        // do once the events of the moment are served.
        const QString count = QStringLiteral("%1 items, 0 selected").arg(titles_.size());
        auto shown = [&] {
            for (QWidget* progress : window.findChildren<QVHProgressViewCtl*>())
                if (progress->isVisible()) return false;
            QStringList texts;
            for (QLabel* label : window.findChildren<QLabel*>())
                if (label->isVisible()) texts << label->text();
            if (!texts.contains(count)) return false;
            texts = visibleTexts();
            if (!texts.contains(QStringLiteral("Fixture"))) return false;
            for (const QString& title : titles_)
                if (!texts.contains(title)) return false;
            return true;
        };
        ASSERT_TRUE(waitUntil([&] {
            if (!shown()) return false;
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            return shown();
        })) << visibleTexts().join(u'\n').toStdString();
        qv::testing::compareWithGolden(window.centralWidget()->grab().toImage(),
                                       QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}
