#pragma once

// Questions about the profile windows' common state. Each has a form over a state tree (the reducers
// ask about the state they reduce) and one over the profile store's current state. None throws; a
// missing or mistyped entry gives the neutral answer (nothing, "", -1 or 0).

#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include "QVReduxKit/Store.h"

#include <optional>
#include <utility>

namespace qv::profiles {

using StateTree = std::optional<qv::redux::StateDict>;

// A record kept in the slice: the record itself or its dictionary form.
std::optional<QVDevice> deviceFrom(const QVariant& value);
std::optional<QList<QVDevice>> devicesFrom(const QVariant& value);
std::optional<QList<QVProfile>> profilesFrom(const QVariant& value);
std::optional<QVComSetting> comSettingFrom(const QVariant& value);

class QVProfileCommon {
public:
    // The profile store's current state.
    static StateTree currentState();

    static std::optional<QVariantMap> getCommonState(const StateTree& state);
    static std::optional<QVComSetting> getCommonData(const StateTree& state);
    static QString getSelectDeviceID(const StateTree& state);
    static QString getDeviceFirmwareVersion(const StateTree& state);
    // -1 without scanners or without a selected one.
    static qint64 getDeviceType(const StateTree& state);
    // The scanner being switched on first, else the selected one; -1 / 0 / 0 without one.
    static qint64 getDeviceIsAE(const StateTree& state, const std::optional<QVDevice>& deviceOn = std::nullopt);
    static qint64 getSupportLongPage(const StateTree& state,
                                     const std::optional<QVDevice>& deviceOn = std::nullopt);
    static qint64 getNPSupportSearchPDF(const StateTree& state,
                                        const std::optional<QVDevice>& deviceOn = std::nullopt);
    static std::optional<WndActionParam> getCurrentWndState(const StateTree& state);
    // (current, previous) window of the window state; (none, none) without one.
    static std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID(const StateTree& state);

    static std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID() {
        return getCurrentWindowID(currentState());
    }
    static std::optional<QVariantMap> getCommonState() { return getCommonState(currentState()); }
};

} // namespace qv::profiles
