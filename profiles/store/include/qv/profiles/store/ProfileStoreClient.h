#pragma once

// The profile store as the entry controller reaches it: the common slice's reducer, the dispatch of
// the controller's actions, the queries over the current state, and the effects of each reduction run
// on the GUI thread after the new state is published.

#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileStoreAccess.h"

#include <mutex>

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

private:
    struct Pending;
    std::shared_ptr<ProfileReducerEnvironment> env_;
    std::shared_ptr<Pending> pending_;
    qv::redux::UnsubscriberPtr effectListener_;
};

} // namespace qv::profiles
