/*
 * Answers the profile windows' questions about the home application by asking whatever AppDelegate
 * currently holds. The main, preferences and profile controllers are fetched again at each call
 * and not cached, so a call made before one exists or after it is gone gets a null, empty, false
 * or -1 answer. The remaining answers come from the inquiry hooks, the user defaults, the
 * preferences queries and the stored home settings.
 */
#include "ProfileHost.h"

#include "AppDelegate.h"
#include "InquiryHooks.h"
#include "MainController.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "qv/defaults/Defaults.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/profiles/store/ProfileStore.h"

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
        // raise() only changes the stacking order; activateWindow() is what asks for the keyboard
        // focus.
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

// False means there is no profile store or no preferences controller to open. An exception from
// the dispatch is logged and the answer is still true.
bool HomeProfileHost::openPreferences(qint64 page, bool fromMenu) {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store || !app_.preController()) return false;
    try {
        store->dispatch(qv::preferences::PreferencesMainActionCreator::initAction(page, fromMenu));
    } catch (const std::exception& e) {
        QVLOG_ERROR("the preferences window's opening was not dispatched: %s", e.what());
    }
    return true;
}

std::optional<qv::profiles::QVDevice> HomeProfileApplication::preferencesSelectedScanner() const {
    // An empty serial number means nothing is selected, which is told apart from a device here.
    if (!app_.preController() || qv::preferences::getSelectScannerSerialNo().isEmpty()) return std::nullopt;
    return qv::preferences::getSelectScanner();
}

qint64 HomeProfileApplication::preferencesDeviceType() const {
    // -1 stands for no preferences controller.
    return app_.preController() ? qv::preferences::getSelectScannerType() : -1;
}

bool HomeProfileApplication::hasMainProfileController() const {
    return app_.mainProfileController() != nullptr;
}

std::optional<QVariantMap> HomeProfileApplication::homeSettings() const {
    return getPreferencesForQuvindraDazuSetting();
}

} // namespace qv::dazu::app
