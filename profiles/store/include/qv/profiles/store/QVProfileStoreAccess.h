#pragma once

// The profile windows' shared store as the entry controller uses it.

#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include "QVReduxKit/Listener.h"

#include <optional>
#include <utility>

namespace qv::profiles {

class QVProfileStoreAccess {
public:
    virtual ~QVProfileStoreAccess() = default;
    // Installs the reducer of the "ProfileCommon" slice.
    virtual void appendProfileCommonReducer() = 0;
    // Removes every reducer and puts the placeholder back.
    virtual void removeAllProfileReducers() = 0;
    // The listener hears (old, new) whole states, from the store's thread.
    virtual qv::redux::UnsubscriberPtr subscribe(const qv::redux::ListenerPtr& listener) = 0;
    // The error text when the dispatch failed.
    virtual std::optional<QString> dispatch(const ProfileStoreAction& action) = 0;
    // (current, previous) window of the common slice.
    virtual std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID() const = 0;
    // The common settings of the profile windows, and those of the preferences window.
    virtual std::optional<QVComSetting> getCommonData() const = 0;
    virtual std::optional<QVComSetting> preferenceCommonSetting() const = 0;
    virtual qint64 getDeviceType() const = 0;
    virtual qint64 getDeviceIsAE() const = 0;
    virtual QString getSelectDeviceID() const = 0;
    // The device record under "SelectDevice" of the common slice.
    virtual std::optional<QVDevice> selectedDevice() const = 0;
    // The scan profile the daemon is to save, taken from the current state.
    virtual std::optional<QVProfile> scanProfileToSave() const = 0;
};

} // namespace qv::profiles
