#include "qv/preferences/window/QVPreferencesMainController.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

namespace qv::preferences {

namespace {

QVariant requestOf(const QVariant& tree) {
    return tree.toMap()
        .value(QLatin1String(kPreferenceCommonKey))
        .toMap()
        .value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
}

} // namespace

QVPreferencesMainController::QVPreferencesMainController(
    std::function<PreferencesWindowEnvironment()> environment, QObject* parent)
    : QVProfileBaseWindowController(parent), environment_(std::move(environment)) {
    loadSettings = [](SettingsDone done) {
        qv::profiles::QVTaskController::shared().XPCEnvsettingOpen(
            1, [done](const qv::profiles::EnvsettingOpenResult& r) { done(r.Common); },
            [done](const auto& e) {
                QVLOG_ERROR("the daemon's settings could not be read (%d)", e.code);
                done(std::nullopt);
            });
    };
    // The daemon learns that the preferences window has closed; its answer is not needed.
    onWindowClosed = [] {
        qv::profiles::QVTaskController::shared().XPCProfileWindowStatus(
            -3, 0, [](qint64) {},
            [](const auto& e) { QVLOG_ERROR("the preferences window state was not sent (%d)", e.code); });
    };
    windowDidLoad();
}

QVPreferencesMainController::~QVPreferencesMainController() {
    removeReduxListener();
}

QVPreferencesMainWindowController* QVPreferencesMainController::preferencesController() {
    if (!controller_)
        controller_ = std::make_unique<QVPreferencesMainWindowController>(
            environment_ ? environment_() : PreferencesWindowEnvironment{});
    return controller_.get();
}

QWidget* QVPreferencesMainController::openWindow() const {
    return controller_ && controller_->window() && controller_->window()->isVisible() ? controller_->window()
                                                                                      : nullptr;
}

std::pair<QVariant, QVariant> QVPreferencesMainController::pickState(const QVariant& oldState,
                                                                     const QVariant& newState) {
    return {requestOf(oldState), requestOf(newState)};
}

void QVPreferencesMainController::updateOnMain(const QVariant& /*oldValue*/, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<PreWndActionParam>()) return;
    const auto request = newValue.value<PreWndActionParam>();
    // The same request again (whatever window it returns to) is the one already handled.
    if (last_ && *last_ == request) return;
    last_ = request;
    handleRequest(request);
}

void QVPreferencesMainController::handleRequest(const PreWndActionParam& request) {
    if (request.action == PreWndAction::none || request.windowID == PreferenceState::none) {
        if (request.action != PreWndAction::none) QVLOG_ERROR("WindowCtroller init failed");
        return;
    }
    if (request.windowID != PreferenceState::preferenceWindow) {
        // The other windows belong to pages not built into this window yet.
        QVLOG_NOTICE("preferences window request for window %lld not handled",
                     static_cast<long long>(request.windowID));
        storeNone();
        return;
    }
    auto* controller = preferencesController();
    QMainWindow* window = controller->window();
    if (request.action == PreWndAction::open) {
        qv::profiles::ProfileStoreFlags::bPreOpen = true;
        bool ok = false;
        const int page = request.param.toInt(&ok);
        controller->showPrefrencesWindow(ok ? page : 0);
        // The pages show the daemon's settings once they have come.
        if (loadSettings)
            loadSettings([](std::optional<qv::profiles::QVComSetting> common) {
                const auto store = qv::profiles::ProfileStore::shared();
                if (common && store)
                    store->dispatch(PreferencesMainActionCreator::updateCommonSetting(*common));
            });
        window->show();
        window->raise();
        window->activateWindow();
    } else if (request.action == PreWndAction::close) {
        window->hide();
        qv::profiles::ProfileStoreFlags::bPreOpen = false;
        controller->isFromResident = false;
        if (onWindowClosed) onWindowClosed();
    }
    storeNone();
}

void QVPreferencesMainController::storeNone() {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    PreWndActionParam none;
    store->dispatch(PreferencesMainActionCreator::windowAction(none));
}

} // namespace qv::preferences
