#include "qv/preferences/state/PreferencesMainActionCreator.h"

namespace qv::preferences {

qv::redux::ActionPtr PreferencesMainActionCreator::plain(PreferencesMainActionTypes type, QVariant payload) {
    return qv::redux::makeAction<qv::redux::BaseAction>(
        qv::profiles::rawString(type), QString::fromLatin1(kPreferenceCommonKey), std::move(payload));
}

qv::redux::ActionPtr
PreferencesMainActionCreator::updateCommonSetting(const qv::profiles::QVComSetting& common) {
    return plain(PreferencesMainActionTypes::updateCommonSetting, QVariant::fromValue(common));
}

qv::redux::ActionPtr
PreferencesMainActionCreator::updateDevicesAndActiveDevice(const qv::profiles::QVSelectDevice& selectDevice,
                                                           const QList<qv::profiles::QVDevice>& devices) {
    return plain(PreferencesMainActionTypes::updateDevicesAndActiveDevice,
                 QVariantList{QVariant::fromValue(selectDevice), QVariant::fromValue(devices)});
}

qv::redux::ActionPtr PreferencesMainActionCreator::windowAction(const PreWndActionParam& request) {
    return plain(PreferencesMainActionTypes::windowAction, QVariant::fromValue(request));
}

} // namespace qv::preferences
