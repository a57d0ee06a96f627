#include "ProfileHost.h"

#include "AppDelegate.h"
#include "InquiryHooks.h"
#include "MainController.h"

#include "qv/defaults/Defaults.h"
#include "qv/preferences/window/QVPreferencesMainController.h"

#include <QMainWindow>

namespace qv::dazu::app {

bool HomeProfileHost::isScanInvalid() const {
    return inquiryWindowHooks().isScanInvalid;
}

void HomeProfileHost::showMainWindow() {
    if (MainController* main = app_.mainController()) main->showMainWindow();
}

QWidget* HomeProfileHost::homeMainWindow() const {
    MainController* main = app_.mainController();
    return main ? main->mainWC() : nullptr;
}

void HomeProfileHost::activateIgnoringOtherApps() {
    if (QWidget* window = homeMainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void HomeProfileHost::windowWillRunModally(QWidget* window) {
    app_.giveProfileMenu(window);
}

bool HomeProfileHost::useQcloud() const {
    return qv::Defaults::standard()->boolValue(QStringLiteral("isQcloud"));
}

QWidget* HomeProfileHost::preferencesWindow() const {
    auto* pre = app_.preController();
    return pre ? pre->openWindow() : nullptr;
}

void HomeProfileHost::setPreferencesFromResident(bool fromResident) {
    if (auto* pre = app_.preController()) pre->preferencesController()->isFromResident = fromResident;
}

} // namespace qv::dazu::app
