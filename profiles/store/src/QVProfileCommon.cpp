#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/store/ProfileStore.h"

namespace qv::profiles {

namespace {

template <class R> std::optional<R> recordFrom(const QVariant& value) {
    if (value.userType() == qMetaTypeId<R>()) return value.value<R>();
    if (value.typeId() == QMetaType::QVariantMap) return R().load(value.toMap());
    return std::nullopt;
}

template <class R> std::optional<QList<R>> recordsFrom(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QList<R>>()) return value.value<QList<R>>();
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<R> records;
    for (const QVariant& item : value.toList()) {
        const std::optional<R> record = recordFrom<R>(item);
        if (!record) return std::nullopt;
        records << *record;
    }
    return records;
}

// The selected scanner when the slice lists at least one scanner.
std::optional<QVDevice> selectedAmongDevices(const StateTree& state) {
    const auto slice = QVProfileCommon::getCommonState(state);
    if (!slice) return std::nullopt;
    const auto devices = devicesFrom(slice->value(QLatin1String(COMMON_KEY_DEVICES)));
    if (!devices || devices->isEmpty()) return std::nullopt;
    return deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
}

std::optional<QVDevice> selected(const StateTree& state) {
    const auto slice = QVProfileCommon::getCommonState(state);
    return slice ? deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

} // namespace

std::optional<QVDevice> deviceFrom(const QVariant& value) {
    return recordFrom<QVDevice>(value);
}
std::optional<QList<QVDevice>> devicesFrom(const QVariant& value) {
    return recordsFrom<QVDevice>(value);
}
std::optional<QList<QVProfile>> profilesFrom(const QVariant& value) {
    return recordsFrom<QVProfile>(value);
}
std::optional<QVComSetting> comSettingFrom(const QVariant& value) {
    return recordFrom<QVComSetting>(value);
}

std::optional<QVDevice> QVProfileCommon::selectedScanner(const StateTree& state) {
    return selectedAmongDevices(state);
}

StateTree QVProfileCommon::currentState() {
    const auto store = ProfileStore::shared();
    return store ? store->currentState() : std::nullopt;
}

std::optional<QVariantMap> QVProfileCommon::getCommonState(const StateTree& state) {
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QLatin1String(kProfileCommonKey));
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return slice.toMap();
}

std::optional<QVComSetting> QVProfileCommon::getCommonData(const StateTree& state) {
    const auto slice = getCommonState(state);
    return slice ? comSettingFrom(slice->value(QLatin1String(COMMON_KEY_COMMON))) : std::nullopt;
}

QString QVProfileCommon::getSelectDeviceID(const StateTree& state) {
    const auto device = selected(state);
    return device ? device->DeviceSerialNo : QString();
}

QString QVProfileCommon::getDeviceFirmwareVersion(const StateTree& state) {
    const auto device = selected(state);
    return device ? device->FirmwareVersion : QString();
}

qint64 QVProfileCommon::getDeviceType(const StateTree& state) {
    const auto device = selectedAmongDevices(state);
    return device ? device->DeviceType : -1;
}

qint64 QVProfileCommon::getDeviceIsAE(const StateTree& state, const std::optional<QVDevice>& deviceOn) {
    if (deviceOn) return deviceOn->AEDevice;
    const auto device = selectedAmongDevices(state);
    return device ? device->AEDevice : -1;
}

qint64 QVProfileCommon::getSupportLongPage(const StateTree& state, const std::optional<QVDevice>& deviceOn) {
    if (deviceOn) return deviceOn->SupportLongPage;
    const auto device = selectedAmongDevices(state);
    return device ? device->SupportLongPage : 0;
}

qint64 QVProfileCommon::getNPSupportSearchPDF(const StateTree& state,
                                              const std::optional<QVDevice>& deviceOn) {
    if (deviceOn) return deviceOn->NPSupportSearchPDF;
    const auto device = selectedAmongDevices(state);
    return device ? device->NPSupportSearchPDF : 0;
}

std::optional<WndActionParam> QVProfileCommon::getCurrentWndState(const StateTree& state) {
    const auto slice = getCommonState(state);
    if (!slice) return std::nullopt;
    const QVariant status = slice->value(QLatin1String(COMMON_KEY_WINDOW_STATUS));
    if (status.userType() != qMetaTypeId<WndActionParam>()) return std::nullopt;
    return status.value<WndActionParam>();
}

std::pair<QVProfileWndID, QVProfileWndID> QVProfileCommon::getCurrentWindowID(const StateTree& state) {
    const auto p = getCurrentWndState(state);
    if (!p) return {QVProfileWndID::none, QVProfileWndID::none};
    switch (p->action) {
    case QVProfileWndAction::close:
    case QVProfileWndAction::save:
        return {p->openID == QVProfileWndID::none ? p->activeID : p->openID, p->closeID};
    case QVProfileWndAction::open:
        return {p->openID, p->closeID == QVProfileWndID::none ? p->activeID : p->closeID};
    case QVProfileWndAction::none:
        break;
    }
    return {p->openID, p->closeID};
}

} // namespace qv::profiles
