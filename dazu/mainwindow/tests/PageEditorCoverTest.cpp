// The page editors' cover of the real main window: one disable reason per editor run.
#include "dazu/contentlist/QVHPageEditors.h"
#include "dazu/mainwindow/MainWindowInstall.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace qv::dazu {
namespace {

// Checks that a window cover kept by named reasons stays up until the last editor run withdraws
// its own. The test installs the cover over a real window controller with plain content, switches
// it through the page editor context, then destroys the window to see the call return false. Both
// contexts are process-wide, so they are reset at the end.
QApplication* app() {
    static QApplication* a = [] {
        // QApplication keeps referring to argc and argv after construction, so they must outlive
        // this call.
        static int argc = 1;
        static char name[] = "qvdazumainwindow_editorcover_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

TEST(PageEditorCover, EachEditorRunKeepsTheWindowCoveredUntilItEnds) {
    app();
    QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
    services.makeContent = [](QVHMainWndCtl*) { return new QWidget; };
    auto window = std::make_unique<QVHMainWndCtl>(services);
    window->show();
    CommandContext context;
    // Looks the window up at each call, so it gives null once window.reset() has run.
    context.mainWindow = [&]() -> QObject* { return window.get(); };
    setCommandContext(context);
    installPageEditorCover();
    const auto& setEnabled = pageEditorContext().setMainWindowEnabled;

    EXPECT_TRUE(setEnabled("run 1", false));
    EXPECT_TRUE(setEnabled("run 2", false));
    EXPECT_TRUE(window->isCovering());
    EXPECT_TRUE(setEnabled("run 1", true));
    EXPECT_TRUE(window->isCovering()) << "the other editor still runs";
    // The window's own enable does not end an editor's reason.
    window->setEnable(true);
    EXPECT_TRUE(window->isCovering());
    EXPECT_TRUE(setEnabled("run 2", true));
    EXPECT_FALSE(window->isCovering());
    EXPECT_TRUE(window->disableReasons().isEmpty());

    window.reset();
    EXPECT_FALSE(setEnabled("run 3", false)) << "no main window controller";
    setCommandContext({});
    setPageEditorContext({});
}

} // namespace
} // namespace qv::dazu
