/*
 * Sets up the process-wide profile store and the gate that decides which window and start-up
 * actions go further. FilterScanInit compares each action with the ProfileStoreFlags and the
 * window state, then passes it to the next middleware, stops it, or holds it until a cloud switch
 * ends. The gate reaches the user interface through a FilterScanInitHost that setFilterHost can
 * replace at any time under a mutex. The first call to registry builds the registry with its
 * middlewares and installs the rules engine's state answers; the other ProfileStore calls go
 * through it.
 */
#include "qv/profiles/store/ProfileStore.h"

#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/Middlewares.h"
#include "qv/Clock.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/ProfileMethods.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace qv::profiles {

using qv::redux::Action;
using qv::redux::ActionPtr;
using qv::redux::DispatchFunction;
using qv::redux::Middleware;

// The gate sets and clears bProfileOpen but only reads bPreOpen, which makes it refuse to open
// profile windows.
std::atomic<bool> ProfileStoreFlags::bProfileOpen{false};
std::atomic<bool> ProfileStoreFlags::bPreOpen{false};
std::atomic<bool> ProfileStoreFlags::bProfileFromMenu{false};
std::atomic<bool> ProfileStoreFlags::bScanFromDazu{false};

// Each call makes a new object, so a caller that passes on the raw pointer must keep the shared
// pointer for as long as it is used.
std::shared_ptr<qv::Defaults> FilterScanInitHost::menuBarDefaults() const {
    return std::make_shared<qv::Defaults>(menuBarSuiteName());
}

std::shared_ptr<qv::Clock> FilterScanInitHost::clock() const {
    return qv::Clock::shared();
}

namespace {

// Accepts only real integer variants. A string "3" or a double 3.0 gives nullopt, although
// toLongLong would have converted it.
std::optional<qint64> integerOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

// Waits on the event loop for the menu-bar program to finish switching the cloud mode, then hands
// the Init action on.
void handOnAfterCloudSwitch(const std::shared_ptr<FilterScanInitHost>& host,
                            const std::shared_ptr<qv::Defaults>& menuBar, DispatchFunction next,
                            ActionPtr action) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The queued call moves the work to the application object's thread, whichever thread
    // dispatched the action. The wait object is created there and so belongs to a thread where its
    // events are delivered.
    QMetaObject::invokeMethod(
        app,
        [host, menuBar, next, action] {
            // The wait receives a raw pointer to the defaults. The slot below captures menuBar as
            // well, which keeps them alive for as long as the connection exists.
            auto* wait = new CloudStateWait(menuBar.get(), host->clock());
            QObject::connect(wait, &CloudStateWait::finished, wait,
                             [wait, menuBar, next, action](bool gaveUp) {
                                 // Giving up is only logged; the action is still handed on, so a
                                 // stuck switch does not block the start for good.
                                 if (gaveUp) QVLOG_ERROR("get Change Cloud state  error");
                                 // Qt does not support exceptions leaving a slot, and one escaping
                                 // here would also skip the deleteLater call.
                                 try {
                                     next(action);
                                 } catch (...) {
                                 }
                                 // The slot runs inside a signal of this same object, so deletion
                                 // has to wait until control returns to the event loop.
                                 wait->deleteLater();
                             });
            // Started only after the connection is made, so that a finish reported during start is
            // not missed.
            wait->start();
        },
        Qt::QueuedConnection);
}

} // namespace

// Returning the action without calling next is how the gate stops it; the dispatcher sees no
// error. A null host is replaced by the default one.
Middleware<StateDict> FilterScanInit::middleware(std::shared_ptr<FilterScanInitHost> hostIn) {
    std::shared_ptr<FilterScanInitHost> host =
        hostIn ? std::move(hostIn) : std::make_shared<FilterScanInitHost>();
    return Middleware<StateDict>{
        QStringLiteral("FilterScanInit"),
        [host](const DispatchFunction&, const Middleware<StateDict>::GetState& getState) {
            return [host, getState](const DispatchFunction& next) -> DispatchFunction {
                return [host, getState, next](const ActionPtr& action) -> ActionPtr {
                    if (!action) return action;
                    const QString type = action->type();
                    // Despite its plural name this refers to bProfileOpen alone; the assignments
                    // below change that one flag.
                    auto& flags = ProfileStoreFlags::bProfileOpen;
                    if (type == QLatin1String(ProfileActionType::PreferencesInit)) {
                        if (flags) {
                            QVLOG_ERROR("############### Profile view is Opened");
                            return action;
                        }
                    } else if (type == QLatin1String(ProfileActionType::WndAction)) {
                        const QVariant payload = action->payload();
                        // A payload of another type skips the window checks and the action simply
                        // passes on.
                        if (payload.userType() == qMetaTypeId<WndActionParam>()) {
                            const auto p = payload.value<WndActionParam>();
                            if ((p.openID == QVProfileWndID::AddProfile ||
                                 p.openID == QVProfileWndID::EditProfile) &&
                                p.action == QVProfileWndAction::open) {
                                // Tested before the flag is set, so a refused window does not
                                // leave the profile view marked as open.
                                if (ProfileStoreFlags::bPreOpen) {
                                    QVLOG_ERROR("############### (local) Preferences view Opened");
                                    return action;
                                }
                                flags = true;
                            }
                            // Only closing the edit window in favour of the scan window clears the
                            // flag here. The tutorial's close-all text below clears it whatever
                            // the window IDs are.
                            if (p.openID == QVProfileWndID::Scan &&
                                p.closeID == QVProfileWndID::EditProfile &&
                                p.action == QVProfileWndAction::close)
                                flags = false;
                            if (p.param.typeId() == QMetaType::QString &&
                                p.param.toString() == QLatin1String(TUTORIAL_CLOSE_ALL))
                                flags = false;
                        }
                    } else if (type == QLatin1String(ProfileActionType::UpdateCloudProfile)) {
                        if (ProfileStoreFlags::bPreOpen) {
                            host->closeWaitingWindowForPre();
                            QVLOG_ERROR("############### (cloud) Preferences view Opened");
                            return action;
                        }
                        flags = true;
                    } else if (type == QLatin1String(ProfileActionType::Init)) {
                        const auto n = integerOf(action->payload());
                        // Init always rewrites the flag: 3, 4 and 5 set it, while another number
                        // or a payload that is not an integer clears it. This happens before the
                        // checks below, so the flag changes even if the action is then stopped.
                        flags = n && *n >= 3 && *n <= 5;
                        if (host->isScanInvalid()) return action;
                        const std::optional<StateDict> state = getState ? getState() : std::nullopt;
                        // If the scan window is already the current one, it is brought forward
                        // instead of being initialised again.
                        if (QVProfileCommon::getCurrentWindowID(state).first == QVProfileWndID::Scan) {
                            host->raiseScanWindow();
                            return action;
                        }
                        const std::shared_ptr<qv::Defaults> menuBar = host->menuBarDefaults();
                        // A nonzero value means the menu-bar program is still switching the cloud
                        // mode. The action is returned at once, and next receives it later from
                        // the event loop.
                        if (menuBar && menuBar->integerValue(QLatin1String(STATE_KEY_QCLOUDCHANGE), 0) != 0) {
                            handOnAfterCloudSwitch(host, menuBar, next, action);
                            return action;
                        }
                    }
                    // Exceptions from later middlewares or reducers end here, and the caller gets
                    // the original action back as if it had been handled.
                    try {
                        return next(action);
                    } catch (...) {
                        return action;
                    }
                };
            };
        }};
}

// Hands back the state it was given for every action, so the registry has a valid reducer before
// any real ones are appended.
ReducerPtr<StateDict> ProfileDummyReducer::reducer() const {
    auto same = [](const std::optional<StateDict>& state, const Action&) { return state; };
    return qv::redux::Reducer<StateDict>::make(QString::fromLatin1(kProfileDummyKey), same, {}, same);
}

namespace {

std::mutex& hostMutex() {
    static std::mutex m;
    return m;
}
// Returns a reference to the shared slot, so callers must hold hostMutex while they use it. The
// pointer is deliberately never freed, which keeps the host usable during process exit.
std::shared_ptr<FilterScanInitHost>& filterHost() {
    static auto* const made = new std::shared_ptr<FilterScanInitHost>(std::make_shared<FilterScanInitHost>());
    return *made;
}

// The gate's host as set at the time of each action.
class CurrentFilterHost : public FilterScanInitHost {
public:
    // The middleware captures its host once, when the registry is built. Looking up the current
    // host on each call lets a later setFilterHost still take effect.
    bool isScanInvalid() const override { return current()->isScanInvalid(); }
    void raiseScanWindow() override { current()->raiseScanWindow(); }
    void closeWaitingWindowForPre() override { current()->closeWaitingWindowForPre(); }
    std::shared_ptr<qv::Defaults> menuBarDefaults() const override { return current()->menuBarDefaults(); }
    std::shared_ptr<qv::Clock> clock() const override { return current()->clock(); }

private:
    // Copies the shared pointer under the lock and releases the lock on return. The host method
    // then runs unlocked, and the host stays alive even if it is replaced meanwhile.
    static std::shared_ptr<FilterScanInitHost> current() {
        std::lock_guard lock(hostMutex());
        return filterHost();
    }
};

} // namespace

void ProfileStore::setFilterHost(std::shared_ptr<FilterScanInitHost> host) {
    std::lock_guard lock(hostMutex());
    // Passing null restores the default host, so the slot is never empty and the forwarding calls
    // need no null check.
    filterHost() = host ? std::move(host) : std::make_shared<FilterScanInitHost>();
}

// Made once, never destroyed: the profile store lives until the process ends.
qv::redux::ReducerRegistry& ProfileStore::registry() {
    static auto* const made = new qv::redux::ReducerRegistry(
        QString::fromLatin1(kShortPrefix) + QStringLiteral(".QuvindraDazuProfile.Redux.SerialQueue"),
        [] { return ProfileDummyReducer().reducer(); },
        {FilterScanInit::middleware(std::make_shared<CurrentFilterHost>()),
         qv::redux::Thunk::middleware<StateDict>(), qv::redux::Promise().middleware<StateDict>()});
    // A static initialiser runs once even if several threads call registry at the same time, so
    // the answers are installed a single time.
    static const bool answering = [] {
        // The rules engine reads the windows' state through these.
        auto answers = std::make_shared<rules::StateAnswers>();
        // The answers look up the current state when asked and do not capture it here, so they
        // follow later changes.
        answers->commonData = [] { return QVProfileCommon::getCommonData(QVProfileCommon::currentState()); };
        answers->templateGroups = [] {
            // Without a common state the answer is nullopt, whereas the settings answer below
            // falls back to an empty map.
            const auto slice = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
            return slice ? templateGroupsFrom(slice->value(QLatin1String(COMMON_KEY_TEMPLATES)))
                         : std::nullopt;
        };
        answers->extAppSettings = [] {
            return QVProfileCommon::getExtAppSettings(QVProfileCommon::currentState())
                .value_or(QVariantMap{});
        };
        answers->selectedDevice = [] {
            return QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
        };
        answers->isShowAIControl = [] { return QVProfileCommon::isShowAIControl(); };
        rules::setStateAnswers(std::move(answers));
        return true;
    }();
    (void)answering;
    return *made;
}

StorePtr<StateDict> ProfileStore::shared() {
    return registry().instance();
}

// Puts the callback behind the work already waiting on the store's queue. With no store or no
// queue it runs immediately on the calling thread, so callers must cope with either thread.
void ProfileStore::afterQueuedReductions(std::function<void()> then) {
    const auto store = shared();
    if (!store || !store->dispatchQueue()) {
        then();
        return;
    }
    store->dispatchQueue()->async(std::move(then));
}

// True means only that dispatch did not throw. An action stopped by the gate also gives true, and
// so does a failure the gate caught further down. A missing store gives false without a log entry.
bool ProfileStore::dispatchLogged(const qv::redux::ActionPtr& action, const QString& operation) {
    const auto store = shared();
    if (!store) return false;
    try {
        store->dispatch(action);
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("%1: %2").arg(operation, QString::fromUtf8(e.what())));
    } catch (...) {
        QV_LOG_ERROR(QStringLiteral("%1 failed").arg(operation));
    }
    return false;
}

bool ProfileStore::appendProfileReducers(const qv::redux::Store<StateDict>* store,
                                         const std::vector<ReducerPtr<StateDict>>& reducers) {
    return registry().appendReducers(store, reducers);
}

bool ProfileStore::removeProfileReducers(const qv::redux::Store<StateDict>* store, const QStringList& keys) {
    return registry().removeReducers(store, keys);
}

bool ProfileStore::removeAllProfileReducers(const qv::redux::Store<StateDict>* store) {
    return registry().removeAllReducers(store);
}

} // namespace qv::profiles
