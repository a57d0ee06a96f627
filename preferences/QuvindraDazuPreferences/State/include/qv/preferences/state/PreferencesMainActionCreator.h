#pragma once

// The preferences slice's plain actions: each carries its value straight to the slice's reducer.

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/Device.h"

#include "QVReduxKit/Action.h"

namespace qv::preferences {

class PreferencesMainActionCreator {
public:
    // Any plain action of the slice with its payload.
    static qv::redux::ActionPtr plain(PreferencesMainActionTypes type, QVariant payload);
    static qv::redux::ActionPtr updateCommonSetting(const qv::profiles::QVComSetting& common);
    static qv::redux::ActionPtr updateDevicesAndActiveDevice(const qv::profiles::QVSelectDevice& selectDevice,
                                                             const QList<qv::profiles::QVDevice>& devices);
    static qv::redux::ActionPtr windowAction(const PreWndActionParam& request);
};

} // namespace qv::preferences
