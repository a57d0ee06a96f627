// Screenshots of the home application's windows on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance. Skipped when Xvfb is not installed. QV_UPDATE_GOLDENS=<names> writes the
// goldens instead.
#include "MainController.h"
#include "MainMenu.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace qv::dazu::app;

namespace {

using qv::testing::VirtualDisplay;

// Created on the first call and not at load time, because the virtual display has to be up before
// it. argc and argv are static since QApplication keeps referring to them.
QApplication* app() {
    static QApplication* a = [] {
        static int argc = 1;
        static char name[] = "QuvindraDazuMain_screenshot_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives to the end of the program
    }();
    return a;
}

void compareWithGolden(const QImage& shot, const char* name) {
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), name);
}

// Each test gets a new controller with its windows shown. A skip in SetUp() also skips the test
// body, so the tests may take a display and a window for granted.
class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // A fixed style and font make the pictures independent of the machine's desktop settings.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        // The domain is chosen before the controller exists, so anything it reads from the
        // defaults while being built comes from there.
        qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.QuvindraDazu"));
        controller_ = std::make_unique<MainController>(LaunchOptions{});
        controller_->showWindows();
        window_ = controller_->mainWC();
        ASSERT_NE(window_, nullptr);
        // The goldens depend on the window's size, so it is fixed instead of left to the layout or
        // to a stored size.
        window_->resize(640, 400);
        QApplication::processEvents();
    }
    std::unique_ptr<MainController> controller_;
    // Obtained from controller_ and fetched anew for each test, after showWindows().
    QMainWindow* window_ = nullptr;
};

} // namespace

TEST_F(Screenshot, EmptyMainWindow) {
    qv::testing::compareWithGoldenOnceSettled([&] { return window_->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "main-window");
}

TEST_F(Screenshot, FileMenu) {
    QMenu* file = menuItem(window_->menuBar(), QStringLiteral("2"))->menu();
    ASSERT_NE(file, nullptr);
    // popup() returns at once, whereas exec() would block in the menu's own event loop and the
    // picture could never be taken.
    file->popup(window_->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    qv::testing::compareWithGoldenOnceSettled([&] { return file->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "file-menu");
    file->hide();
}

TEST_F(Screenshot, HelpAlert) {
    qv::appkit::StandardAlertPresenter presenter;
    const qv::appkit::Alert alert{QStringLiteral("IDS_Error_Invalid_Enviroment"),
                                  localizedString(QStringLiteral("IDS_Default_Window_Name")),
                                  localizedString(QStringLiteral("IDS_Error_Invalid_Enviroment")),
                                  {localizedString(QStringLiteral("IDS_Title_Button_OK"))},
                                  0,
                                  QStringLiteral("help")};
    presenter.showSheet(window_, alert, nullptr);
    // The presenter returns no dialog, so the sheet is looked up by its window; exactly one makes
    // front() the alert just shown.
    const QList<QDialog*> sheets = qv::appkit::SheetRegistry::shared().sheets(window_);
    ASSERT_EQ(sheets.size(), 1);
    QApplication::processEvents();
    qv::testing::compareWithGoldenOnceSettled([&] { return sheets.front()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "help-alert");
    // Ends the sheet while its window and the local presenter still exist.
    qv::appkit::SheetRegistry::shared().endSheets(window_);
}
