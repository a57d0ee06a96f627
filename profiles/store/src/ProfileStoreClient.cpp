/*
 * Connects the profile windows to the shared redux store: it turns their requests into store
 * actions, installs the reducer that carries them out and reads single values back from the state.
 * The reducer's effects gather in a mutex-guarded list, and the store's notification moves them to
 * the main queue, so they run after the new state is published. Opening the windows takes its own
 * path, a promise action that calls the supplied open function, reports progress and settles
 * later, usually from a separate thread. The store must exist before a client is constructed,
 * because only the constructor subscribes for effects.
 */
#include "qv/profiles/store/ProfileStoreClient.h"

#include "qv/profiles/store/ProfileActionCreator.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

#include "qv/Clock.h"
#include "qv/plist/QtPlist.h"

#include <thread>

namespace qv::profiles {

using qv::redux::StateDict;

// The effects of the reductions not yet handed to the GUI thread.
struct ProfileStoreClient::Pending {
    // The reducer's callback fills the list while the notification queue empties it, so effects is
    // touched only under this mutex.
    std::mutex mutex;
    QList<ProfileEffect> effects;

    void add(QList<ProfileEffect> more) {
        std::lock_guard lock(mutex);
        effects << more;
    }
    // Runs on the store's notification queue, after the new state is published.
    void post() {
        // Swapping the list out keeps the lock short, and no effect runs while it is held. An
        // effect that dispatches again, and so leads back to add(), therefore cannot deadlock
        // here.
        QList<ProfileEffect> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(effects);
        }
        // Two add() calls before the first post() are both served by that post(), and the second
        // post() then finds nothing to do.
        if (taken.isEmpty()) return;
        // Handed to the GUI thread through the main queue, whose hand-over the thread checker sees.
        qv::mainQueueAsync([taken] {
            // The lambda owns a copy of the list, so the effects still run if Pending is destroyed
            // before the main queue reaches them.
            for (const ProfileEffect& effect : taken)
                if (effect.run) effect.run();
        });
    }
};

// A null environment is replaced by a default one, so the reducer built from env_ later has one to
// work with.
ProfileStoreClient::ProfileStoreClient(std::shared_ptr<ProfileReducerEnvironment> environment)
    : env_(environment ? std::move(environment) : std::make_shared<ProfileReducerEnvironment>()),
      pending_(std::make_shared<Pending>()) {
    if (const auto store = ProfileStore::shared()) {
        // The listener holds Pending weakly. The store may keep the listener longer than the
        // client lives, and a notification that comes too late then finds lock() empty and does
        // nothing.
        std::weak_ptr<Pending> weak = pending_;
        effectListener_ = store->subscribe(qv::redux::makeListener([weak](const QVariant&, const QVariant&) {
            if (auto pending = weak.lock()) pending->post();
        }));
    }
}

ProfileStoreClient::~ProfileStoreClient() {
    // effectListener_ is null if there was no store at construction.
    if (effectListener_) effectListener_->unsubscribe();
}

// Gives the reducer env_ and a callback that passes its effects on to Pending. This callback is
// weak too: once the client is gone, effects of further reductions are dropped instead of reaching
// a dead object.
void ProfileStoreClient::appendProfileCommonReducer() {
    const auto store = ProfileStore::shared();
    if (!store) return;
    std::weak_ptr<Pending> weak = pending_;
    const auto reducer = ProfileCommonReducer(env_).reducer([weak](QList<ProfileEffect> effects) {
        if (auto pending = weak.lock()) pending->add(std::move(effects));
    });
    ProfileStore::appendProfileReducers(store.get(), {reducer});
}

void ProfileStoreClient::removeAllProfileReducers() {
    if (const auto store = ProfileStore::shared()) ProfileStore::removeAllProfileReducers(store.get());
}

// Returns null when there is no store, so the caller has to test the result before unsubscribing
// through it.
qv::redux::UnsubscriberPtr ProfileStoreClient::subscribe(const qv::redux::ListenerPtr& listener) {
    const auto store = ProfileStore::shared();
    if (!store) return nullptr;
    return store->subscribe(listener);
}

// Reshapes a window's request by its type. DeviceStateChange becomes a promise only if the request
// asks for one, UpdateNewProfile always does, and types not named here pass with their payload
// unchanged in a BaseAction.
qv::redux::ActionPtr ProfileStoreClient::toStoreAction(const ProfileStoreAction& action) {
    // Init is cut down to the bare window value when WindowID is present, so a map with WindowID 7
    // becomes just 7. Without that key the whole map is sent.
    QVariant payload = action.payload;
    if (action.type == QLatin1String(ProfileActionType::Init) &&
        action.payload.contains(QStringLiteral("WindowID")))
        payload = action.payload.value(QStringLiteral("WindowID"));
    if (action.promise && action.type == QLatin1String(ProfileActionType::DeviceStateChange)) {
        // The state change carries no work of its own: the reducer sees it pending, then fulfilled,
        // both with the record.
        return qv::redux::makeAction<qv::redux::PromiseAction>(
            action.type, action.reducer, QVariant(), QVariant(), false,
            [payload](const auto& progress, const auto& resolve, const auto&) {
                progress(payload);
                resolve(payload);
            });
    }
    if (action.type == QLatin1String(ProfileActionType::UpdateNewProfile)) {
        // New profile lists of the daemon: resolved once with (all profiles, selected scanner, scanners,
        // window); without profiles the store's own are kept.
        const auto devices = devicesFrom(action.payload.value(QLatin1String(COMMON_KEY_DEVICES)));
        // The selection is looked up by serial number in the new list, so the record passed on is
        // the fresh one. A serial that is not listed leaves selected empty, which stops the update
        // further down.
        const QString serial =
            QVSelectDevice::from(action.payload.value(QLatin1String(COMMON_KEY_SELECTDEVICE)).toMap())
                .DeviceSerialNo;
        std::optional<QVDevice> selected;
        for (const QVDevice& d : devices.value_or(QList<QVDevice>{}))
            if (d.DeviceSerialNo == serial) selected = d;
        const QVariant window = action.payload.value(QStringLiteral("WindowID"));
        const QVariant profilesValue = action.payload.value(QLatin1String(COMMON_KEY_PROFILES));
        return qv::redux::makeAction<qv::redux::PromiseAction>(
            action.type, action.reducer, QVariant(), QVariant(), false,
            [devices, selected, window, profilesValue](const auto&, const auto& resolve, const auto&) {
                // Only an absent profiles value falls back to the store; one that is present but
                // cannot be converted leaves profiles empty. The store is read when the action
                // runs, not when it is built, so the fallback sees the state of that moment.
                auto profiles = profilesValue.isValid() ? profilesFrom(profilesValue) : std::nullopt;
                if (!profilesValue.isValid())
                    if (const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState()))
                        profiles = profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES)));
                // Nothing is resolved unless all three parts are there, so the reducer gets no
                // partial update. The window is not checked and may be an invalid QVariant.
                if (!devices || !selected || !profiles) {
                    QVLOG_ERROR("the new profile lists are incomplete");
                    return;
                }
                resolve(QVariantList{QVariant::fromValue(*profiles), QVariant::fromValue(*selected),
                                     QVariant::fromValue(*devices), window});
            });
    }
    // Positions carry the meaning here. A missing key leaves an invalid QVariant in its place, so
    // the common settings stay at index 2 even without profiles.
    if (action.type == QLatin1String(ProfileActionType::SyncForConvert))
        payload = QVariantList{action.payload.value(QLatin1String(COMMON_KEY_DEVICES)),
                               action.payload.value(QLatin1String(COMMON_KEY_PROFILES)),
                               action.payload.value(QLatin1String(COMMON_KEY_COMMON))};
    return qv::redux::makeAction<qv::redux::BaseAction>(action.type, action.reducer, payload);
}

// An unset member leaves its key out of the map, whereas a list that is set but empty is inserted.
// Readers can thus tell "not given" from "given and empty".
QVariantMap ProfileStoreClient::profileOpenState(const ProfileOpenResult& r) {
    QVariantMap m;
    const auto put = [&m](const char* key, const auto& value) {
        if (value) m.insert(QString::fromLatin1(key), QVariant::fromValue(*value));
    };
    put(COMMON_KEY_PROFILES, r.Profiles);
    put(COMMON_KEY_TEMPLATES, r.Templates);
    put(COMMON_KEY_ICONLIST, r.IconList);
    put(COMMON_KEY_DEVICES, r.Devices);
    put(COMMON_KEY_SELECTDEVICE, r.SelectDevice);
    put(COMMON_KEY_DEVICE_STATUS, r.DeviceStatus);
    put(COMMON_KEY_COMMON, r.Common);
    put(COMMON_KEY_RESERVEDAPP, r.ReservedApp);
    put(COMMON_KEY_EXTAPPSETTINGS, r.ExtAppSettings);
    // startAction looks this key up by the same text. A code of 0 counts as success there, just
    // like a missing key.
    put("Error Code", r.ErrorCode);
    return m;
}

// dispatch() uses both functions for promised Init requests only. Until profileOpen is set, Init
// goes through toStoreAction like the other types.
void ProfileStoreClient::setProfileOpen(ProfileOpen profileOpen, std::function<void()> waitForDaemon) {
    profileOpen_ = std::move(profileOpen);
    waitForDaemon_ = std::move(waitForDaemon);
}

qv::redux::ActionPtr ProfileStoreClient::initAction(qint64 openRequest, ProfileOpen profileOpen,
                                                    std::function<void()> waitForDaemon,
                                                    std::shared_ptr<qv::Clock> clock, StartHooks hooks) {
    return startAction(false, openRequest, std::move(profileOpen), std::move(waitForDaemon), std::move(clock),
                       std::move(hooks));
}

qv::redux::ActionPtr ProfileStoreClient::initActionForMenu(qint64 openRequest, ProfileOpen profileOpen,
                                                           std::function<void()> waitForDaemon,
                                                           std::shared_ptr<qv::Clock> clock,
                                                           StartHooks hooks) {
    return startAction(true, openRequest, std::move(profileOpen), std::move(waitForDaemon), std::move(clock),
                       std::move(hooks));
}

// Builds the start-up promise; its work begins only when the store runs the action. On success,
// progress gets the reply at once and resolve gets openRequest 500000 microseconds (half a second)
// later. The menu variant then posts a notification, the other may start a merge.
qv::redux::ActionPtr ProfileStoreClient::startAction(bool fromMenu, qint64 openRequest,
                                                     ProfileOpen profileOpen,
                                                     std::function<void()> waitForDaemon,
                                                     std::shared_ptr<qv::Clock> clock, StartHooks hooks) {
    if (!clock) clock = qv::Clock::shared();
    using Callback = qv::redux::PromiseAction::Callback;
    // The two variants do not hold each other back.
    std::atomic<bool>& underWay =
        fromMenu ? ProfileStoreFlags::bProfileFromMenu : ProfileStoreFlags::bScanFromDazu;
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(ProfileActionType::Init), QString::fromLatin1(kProfileCommonKey), QVariant(),
        QVariant(), false,
        [=, &underWay](const Callback& progress, const Callback& resolve, const Callback& fail) {
            // Read before the wait and the request, so later decisions rest on what was open when
            // the request began and not on a window the reply itself opens.
            const QVProfileWndID current =
                QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first;
            // Waiting comes before the flag is taken, so a request still waiting does not hold
            // back another. The exchange then tests and sets in one step: of two simultaneous
            // calls one goes on, the other returns without calling any callback.
            if (waitForDaemon) waitForDaemon();
            // One request at a time.
            if (underWay.exchange(true)) return;
            const auto report = [](const Callback& callback, const QVariant& value) {
                // Some reports come from detached threads, where an escaping exception would end
                // the process through std::terminate.
                try {
                    callback(value);
                } catch (...) {
                    QVLOG_ERROR("the profile windows' start-up result was not dispatched");
                }
            };
            // The windows that wait hear of the end first; the pause runs off the caller's thread.
            const auto failAfterPause = [=, &underWay](const QVariant& error) {
                // The flag is released before any callback, so a window that reacts to the failure
                // can ask again at once. With no window current, fail follows directly on this
                // thread.
                underWay = false;
                if (current == QVProfileWndID::none) {
                    report(fail, error);
                    return;
                }
                report(progress, true);
                // The thread may outlast this call, so it holds its own copies of the clock, the
                // callback and the error.
                std::thread([=] {
                    clock->sleepMicros(500000);
                    report(fail, error);
                }).detach();
            };
            profileOpen(
                [=, &underWay](const QVariantMap& reply) {
                    const QVariant code = reply.value(QStringLiteral("Error Code"));
                    // Only a non-empty reply with a non-zero integer code is a failure. An empty
                    // reply goes on as a success, and shouldMergeAtStart later refuses to merge
                    // it.
                    if (!reply.isEmpty() && qv::plist::variantIsInteger(code) && code.toLongLong() != 0) {
                        failAfterPause(code.toLongLong());
                        return;
                    }
                    report(progress, reply);
                    // Answered: the request is no longer under way. A window this answer opened may
                    // be closed and asked for again during the pause below, and that request must go.
                    underWay = false;
                    std::thread([=] {
                        clock->sleepMicros(500000);
                        // resolve carries the request number only, as progress has already
                        // delivered the reply.
                        report(resolve, openRequest);
                        if (fromMenu) {
                            // Another tenth of a second lets the resolved state settle first, so
                            // the notification goes out at least 0.6 seconds after the reply.
                            clock->sleepMicros(100000);
                            if (hooks.postNotification)
                                hooks.postNotification(QStringLiteral("EidtOrAddFromMenuLaunchNotification"),
                                                       QVariantMap{{QStringLiteral("openID"), openRequest}});
                        } else if (current == QVProfileWndID::none && hooks.startMerge &&
                                   shouldMergeAtStart(reply, hooks)) {
                            hooks.startMerge(reply, openRequest);
                        }
                    }).detach();
                },
                failAfterPause);
        });
}

// The two hooks have opposite defaults: without tutorialRunning no tutorial is assumed, without
// useQcloud the answer is no. The reply must also hold a readable selected scanner.
bool ProfileStoreClient::shouldMergeAtStart(const QVariantMap& reply, const StartHooks& hooks) {
    if (hooks.tutorialRunning && hooks.tutorialRunning()) return false;
    const auto device = deviceFrom(reply.value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    if (reply.isEmpty() || !device) return false;
    // The type has to match exactly: 51 passes, 52 does not.
    static constexpr qint64 kCloudCapable[] = {16, 17, 19, 32, 50, 51};
    if (std::find(std::begin(kCloudCapable), std::end(kCloudCapable), device->DeviceType) ==
        std::end(kCloudCapable))
        return false;
    return hooks.useQcloud && hooks.useQcloud();
}

// Delivers the reply through progress at once and openRequest through resolve half a second later.
// The try blocks are separate so that a throwing progress does not prevent the resolve.
qv::redux::ActionPtr ProfileStoreClient::mergeAtStartAction(const QVariantMap& reply, qint64 openRequest,
                                                            std::shared_ptr<qv::Clock> clock) {
    if (!clock) clock = qv::Clock::shared();
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(ProfileActionType::MergeCloudProfile), QString::fromLatin1(kProfileCommonKey),
        QVariant(), QVariant(), false, [=](const auto& progress, const auto& resolve, const auto&) {
            try {
                progress(reply);
            } catch (...) {
            }
            std::thread([=] {
                clock->sleepMicros(500000);
                try {
                    resolve(openRequest);
                } catch (...) {
                }
            }).detach();
        });
}

// Stored in the shared context, so it holds beyond this client. shouldMergeAtStart does not read
// it but asks the hook passed to it.
void ProfileStoreClient::setUseQcloud(std::function<bool()> useQcloud) {
    ProfileActionContext::shared().useQcloud = std::move(useQcloud);
}

// Returns nothing once the action is handed over, otherwise an error text; exceptions do not leave
// it. What happens later on the start-up threads is not part of the result.
std::optional<QString> ProfileStoreClient::dispatch(const ProfileStoreAction& action) {
    const auto store = ProfileStore::shared();
    if (!store) return QStringLiteral("the profile store does not exist");
    try {
        if (profileOpen_ && action.promise && action.type == QLatin1String(ProfileActionType::Init)) {
            // WindowID wins over WindowNumber: with 7 and 3 the request is 7. With neither key the
            // QVariant is invalid and toLongLong() gives 0.
            const QVariant request = action.payload.contains(QStringLiteral("WindowID"))
                                         ? action.payload.value(QStringLiteral("WindowID"))
                                         : action.payload.value(QStringLiteral("WindowNumber"));
            store->dispatch(
                initAction(request.toLongLong(), profileOpen_, waitForDaemon_, nullptr, startHooks_));
            return std::nullopt;
        }
        store->dispatch(toStoreAction(action));
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("a middleware of the profile store failed");
    }
    return std::nullopt;
}

// This getter and those below read currentState() anew on each call, so two calls in a row can
// straddle a dispatch and disagree.
std::pair<QVProfileWndID, QVProfileWndID> ProfileStoreClient::getCurrentWindowID() const {
    return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState());
}

std::optional<QVComSetting> ProfileStoreClient::getCommonData() const {
    return QVProfileCommon::getCommonData(QVProfileCommon::currentState());
}

std::optional<QVComSetting> ProfileStoreClient::preferenceCommonSetting() const {
    const auto state = QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QStringLiteral("PreferenceCommon"));
    // A slice that is missing or of another type counts as "no settings", the same as having no
    // state.
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return comSettingFrom(slice.toMap().value(QLatin1String(COMMON_KEY_COMMON)));
}

qint64 ProfileStoreClient::getDeviceType() const {
    return QVProfileCommon::getDeviceType(QVProfileCommon::currentState());
}

qint64 ProfileStoreClient::getDeviceIsAE() const {
    return QVProfileCommon::getDeviceIsAE(QVProfileCommon::currentState());
}

QString ProfileStoreClient::getSelectDeviceID() const {
    return QVProfileCommon::getSelectDeviceID(QVProfileCommon::currentState());
}

std::optional<QVDevice> ProfileStoreClient::selectedDevice() const {
    const auto slice = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    return slice ? deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

std::optional<QVProfile> ProfileStoreClient::scanProfileToSave() const {
    const auto state = QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    // Only the profile half of the pair is used. Nothing is dispatched, so asking for the profile
    // does not publish a new state.
    return ProfileCommonActionCreator::updateCommonStateForSaveScanProfile(*state).second;
}

} // namespace qv::profiles
