#pragma once

// The profile store as the entry controller reaches it: the common slice's reducer, the dispatch of
// the controller's actions, the queries over the current state, and the effects of each reduction run
// on the GUI thread after the new state is published.

#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileStoreAccess.h"

#include <QVariantMap>

#include <functional>
#include <mutex>

namespace qv {
class Clock;
}

namespace qv::profiles {

class ProfileStoreClient : public QVProfileStoreAccess {
public:
    explicit ProfileStoreClient(std::shared_ptr<ProfileReducerEnvironment> environment = nullptr);
    ~ProfileStoreClient() override;

    void appendProfileCommonReducer() override;
    void removeAllProfileReducers() override;
    qv::redux::UnsubscriberPtr subscribe(const qv::redux::ListenerPtr& listener) override;
    std::optional<QString> dispatch(const ProfileStoreAction& action) override;
    std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID() const override;
    std::optional<QVComSetting> getCommonData() const override;
    std::optional<QVComSetting> preferenceCommonSetting() const override;
    qint64 getDeviceType() const override;
    qint64 getDeviceIsAE() const override;
    QString getSelectDeviceID() const override;
    std::optional<QVDevice> selectedDevice() const override;
    std::optional<QVProfile> scanProfileToSave() const override;

    // The store action of the controller's action: Init carries its window number, the others their
    // payload dictionary.
    static qv::redux::ActionPtr toStoreAction(const ProfileStoreAction& action);

    // Asks the scan daemon for the windows' state: the reply as the common slice's entries (with
    // "Error Code"), or the error's code when the request cannot be sent.
    using ProfileOpen = std::function<void(std::function<void(const QVariantMap& reply)> handler,
                                           std::function<void(const QVariant& error)> errorHandler)>;
    // The windows' start-up action: it waits for the daemon (`waitForDaemon`, bounded by its owner),
    // asks it once at a time, and reports the reply pending, then, half a second later on `clock`,
    // fulfilled with the open request; a reply with an error code and a failed request reject.
    // What the start-up does after a good reply: the menu variant posts its notification, the home
    // variant starts the cloud merge of a cloud-capable scanner when no window is current, the cloud
    // is in use and the tutorial does not run.
    struct StartHooks {
        std::function<void(const QString& name, const QVariantMap& info)> postNotification;
        std::function<bool()> useQcloud;
        std::function<bool()> tutorialRunning;
        std::function<void(const QVariantMap& reply, qint64 openRequest)> startMerge;
    };
    static qv::redux::ActionPtr initAction(qint64 openRequest, ProfileOpen profileOpen,
                                           std::function<void()> waitForDaemon,
                                           std::shared_ptr<qv::Clock> clock, StartHooks hooks = {});
    // The same from the menu: its own one-at-a-time flag, no merge, and 100 ms after the reply
    // "EidtOrAddFromMenuLaunchNotification" with {"openID": the open request}.
    static qv::redux::ActionPtr initActionForMenu(qint64 openRequest, ProfileOpen profileOpen,
                                                  std::function<void()> waitForDaemon,
                                                  std::shared_ptr<qv::Clock> clock, StartHooks hooks = {});
    static bool shouldMergeAtStart(const QVariantMap& reply, const StartHooks& hooks);
    // The merge the start-up starts: pending with the reply, then half a second later fulfilled with
    // the open request, which the reducer takes as the scan window's opening merge.
    static qv::redux::ActionPtr mergeAtStartAction(const QVariantMap& reply, qint64 openRequest,
                                                   std::shared_ptr<qv::Clock> clock);
    // The reply of the daemon's profile open as entries of the common slice (with "Error Code").
    static QVariantMap profileOpenState(const ProfileOpenResult& reply);
    // With a daemon request set, the controller's start-up actions ask the daemon.
    void setProfileOpen(ProfileOpen profileOpen, std::function<void()> waitForDaemon);
    void setStartHooks(StartHooks hooks) { startHooks_ = std::move(hooks); }
    // Whether the cloud is in use, for the profile actions' follow-ups (none: it is not).
    static void setUseQcloud(std::function<bool()> useQcloud);

private:
    static qv::redux::ActionPtr startAction(bool fromMenu, qint64 openRequest, ProfileOpen profileOpen,
                                            std::function<void()> waitForDaemon,
                                            std::shared_ptr<qv::Clock> clock, StartHooks hooks);
    struct Pending;
    StartHooks startHooks_;
    std::shared_ptr<ProfileReducerEnvironment> env_;
    std::shared_ptr<Pending> pending_;
    ProfileOpen profileOpen_;
    std::function<void()> waitForDaemon_;
    qv::redux::UnsubscriberPtr effectListener_;
};

} // namespace qv::profiles
