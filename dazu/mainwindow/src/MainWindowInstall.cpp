#include "dazu/mainwindow/MainWindowInstall.h"

#include "dazu/mainwindow/InquiryInstall.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"
#include "dazu/mainwindow/QVHNoticeActionCreator.h"
#include "dazu/mainwindow/QVHOpenPswPdfFileViewCtl.h"
#include "dazu/mainwindow/QVHToolbarContainerViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHPageEditors.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "AppDelegate.h"
#include "ApplicationMenu.h"
#include "MainMenu.h"
#include "qv/profiles/main/QVProfileMainController.h"

namespace qv::dazu {

void installPageEditorCover() {
    // Each page-editor run is a disable reason of its own.
    PageEditorContext editors = pageEditorContext();
    editors.setMainWindowEnabled = [](const QString& token, bool enable) {
        auto* ctl = qobject_cast<QVHMainWndCtl*>(commandContext().mainWindow());
        if (!ctl) return false;
        enable ? ctl->endDisable(token) : ctl->beginDisable(token);
        return true;
    };
    setPageEditorContext(std::move(editors));
}

void installMainWindow(app::AppDelegate& delegate) {
    installNoticeCreators();
    installInquiryWindow();
    installMainSlices();
    // The content commands, page editors and sheets find the main window by its controller.
    installContentMainWindowLookup();
    app::MainWindowHooks& hooks = app::mainWindowHooks();
    hooks.make = [&delegate]() -> QMainWindow* {
        QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
        services.localize = [](const QString& key) { return app::localizedString(key); };
        services.delegatePresent = [] { return true; };
        services.checkWindowSheetIsExist = [&delegate] { return delegate.checkWindowSheetIsExist(); };
        services.bringExtAppFront = [&delegate] { delegate.bringExtAppFront(); };
        services.showTutorial = [&delegate](QVHMainWndCtl*) { delegate.applicationMenu().showTutorial(); };
        auto* window = new QVHMainWndCtl(std::move(services));
        // The toolbar, with the token search in its search area.
        QVHToolbarContainerViewCtl::Services toolbar = QVHToolbarContainerViewCtl::defaultServices();
        toolbar.localize = [](const QString& key) { return app::localizedString(key); };
        toolbar.sheetOpen = [&delegate] { return delegate.checkWindowSheetIsExist(); };
        // The Scan button opens the scan window as the menu-bar program asks for it.
        toolbar.openScanWindow = [&delegate] {
            auto* profiles = delegate.mainProfileController();
            if (!profiles) return false;
            profiles->handlerNotification(
                {{QStringLiteral("ACTION"), QStringLiteral("ACTION_MENUBAR_OPENSCANWINDOW")}});
            return true;
        };
        placeToolbar(window, std::move(toolbar));
        return window;
    };
    // The delegate's own cover calls go through the window's one reason of setEnable.
    hooks.isEnabled = [](QMainWindow* window) {
        auto* ctl = qobject_cast<QVHMainWndCtl*>(window);
        return ctl ? ctl->enableFlag() : window->isEnabled();
    };
    installPageEditorCover();
    // The notice before a password-protected PDF is previewed carries the shared check-box view.
    commandContext().showPswPdfNotice = showPswPdfNoticeWithSharedView;
    hooks.setEnable = [](QMainWindow* window, bool on) {
        if (auto* ctl = qobject_cast<QVHMainWndCtl*>(window))
            ctl->setEnable(on);
        else
            window->setEnabled(on);
    };
}

} // namespace qv::dazu
