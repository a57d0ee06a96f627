/*
 * Reads the common slice of the store's state and answers questions about the selected scanner,
 * the shared settings and the open windows. getCommonState() takes the slice out, and the record
 * readers turn its values into typed records, whether they are held as such or as maps. Missing or
 * mistyped data becomes nullopt, an empty string, -1 or 0, depending on the getter. The getFirst
 * methods also ask an application delegate, kept in one process-wide pointer behind a mutex: its
 * preferences come first, then the state, then the home settings.
 */
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/store/ProfileStore.h"

#include "qv/plist/QtPlist.h"

#include <mutex>

namespace qv::profiles {

namespace {

// Accepts a value in two shapes: the record type itself, or a map that load() reads into a fresh
// record. Anything else, including the invalid QVariant of an absent key, gives nullopt.
template <class R> std::optional<R> recordFrom(const QVariant& value) {
    if (value.userType() == qMetaTypeId<R>()) return value.value<R>();
    if (value.typeId() == QMetaType::QVariantMap) return R().load(value.toMap());
    return std::nullopt;
}

// All or nothing: one element that recordFrom() cannot read makes the whole list nullopt, so a map
// followed by the number 5 yields no records at all. An empty list is still a list and comes back
// empty, not as nullopt.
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
    // An empty list counts like a missing one, so a selection still held in the slice is not
    // reported once no scanner is listed.
    if (!devices || devices->isEmpty()) return std::nullopt;
    return deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
}

// Takes the selection without looking at the scanner list. With an empty list, getSelectDeviceID()
// can therefore still return a serial number while getDeviceType() returns -1.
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

// Without a store the result is nullopt, which the getters treat like a state with no common
// slice.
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

// A scanner passed in deviceOn answers alone and the state is not read. Without one, -1 tells "no
// scanner" apart from an AEDevice of 0.
qint64 QVProfileCommon::getDeviceIsAE(const StateTree& state, const std::optional<QVDevice>& deviceOn) {
    if (deviceOn) return deviceOn->AEDevice;
    const auto device = selectedAmongDevices(state);
    return device ? device->AEDevice : -1;
}

// The fallback here is 0, not -1, so a missing scanner reads the same as one whose SupportLongPage
// is 0. getNPSupportSearchPDF() does the same.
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
    // The window status must be held as a WndActionParam; a map is not converted here, unlike the
    // records above.
    if (status.userType() != qMetaTypeId<WndActionParam>()) return std::nullopt;
    return status.value<WndActionParam>();
}

namespace {

std::mutex& delegateMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const ProfileApplicationDelegate>& installedDelegate() {
    // Allocated once and never deleted, so static destruction at exit does not take the pointer
    // away from code that still asks for the delegate.
    static auto* const made = new std::shared_ptr<const ProfileApplicationDelegate>();
    return *made;
}

// The first scanner of the home settings' "Devices", when it is a dictionary.
std::optional<QVariantMap> firstHomeScanner(const ProfileApplicationDelegate& delegate) {
    const auto settings = delegate.homeSettings();
    if (!settings) return std::nullopt;
    const QVariant devices = settings->value(QStringLiteral("Devices"));
    if (devices.typeId() != QMetaType::QVariantList || devices.toList().isEmpty()) return std::nullopt;
    const QVariant first = devices.toList().first();
    if (first.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return first.toMap();
}

} // namespace

// Hands out a copy of the shared pointer, so the caller's delegate stays alive even if setShared()
// replaces it meanwhile.
std::shared_ptr<const ProfileApplicationDelegate> ProfileApplicationDelegate::shared() {
    std::lock_guard lock(delegateMutex());
    return installedDelegate();
}

void ProfileApplicationDelegate::setShared(std::shared_ptr<const ProfileApplicationDelegate> delegate) {
    std::lock_guard lock(delegateMutex());
    installedDelegate() = std::move(delegate);
}

QString QVProfileCommon::getFirstDeviceSerialNo(const StateTree& state,
                                                const ProfileApplicationDelegate* delegate) {
    if (!delegate) return {};
    // A scanner from the preferences settles the answer even if its serial number is empty; the
    // later sources are tried only when there is no such scanner.
    if (const auto scanner = delegate->preferencesSelectedScanner()) return scanner->DeviceSerialNo;
    // The state counts only while the main profile controller exists, and an empty serial number
    // there falls through to the home settings.
    if (delegate->hasMainProfileController())
        if (const QString serial = getSelectDeviceID(state); !serial.isEmpty()) return serial;
    const auto first = firstHomeScanner(*delegate);
    if (!first) return {};
    const QVariant serial = first->value(QStringLiteral("DeviceSerialNo"));
    return serial.typeId() == QMetaType::QString ? serial.toString() : QString();
}

// Uses -1 as "no answer" at every stage. If the preferences give -1 and the state holds type 4,
// the result is 4 with a main profile controller; without one the state is skipped and the first
// home scanner decides.
qint64 QVProfileCommon::getFirstDeviceType(const StateTree& state,
                                           const ProfileApplicationDelegate* delegate) {
    if (!delegate) return -1;
    if (const qint64 type = delegate->preferencesDeviceType(); type != -1) return type;
    if (delegate->hasMainProfileController())
        if (const qint64 type = getDeviceType(state); type != -1) return type;
    const auto first = firstHomeScanner(*delegate);
    if (!first) return -1;
    const QVariant type = first->value(QStringLiteral("DeviceType"));
    // The type check comes before the conversion because toLongLong() would also accept a numeric
    // string.
    return qv::plist::variantIsInteger(type) ? type.toLongLong() : -1;
}

QString QVProfileCommon::getFirstDeviceSerialNo() {
    // The local shared pointer keeps the delegate alive for the length of the call, which only
    // gets a raw pointer.
    const auto delegate = ProfileApplicationDelegate::shared();
    return getFirstDeviceSerialNo(currentState(), delegate.get());
}

qint64 QVProfileCommon::getFirstDeviceType() {
    const auto delegate = ProfileApplicationDelegate::shared();
    return getFirstDeviceType(currentState(), delegate.get());
}

bool QVProfileCommon::isShowAIControl(const ProfileApplicationDelegate* delegate) {
    // A null delegate is replaced by a plain base object, so the base class's own answers decide
    // and the tests below need no null check.
    const ProfileApplicationDelegate none;
    const ProfileApplicationDelegate& d = delegate ? *delegate : none;
    if (d.managerInstalled()) return false;
    return d.cloudCountryCode() == QLatin1String("JP");
}

bool QVProfileCommon::isShowAIControl() {
    const auto delegate = ProfileApplicationDelegate::shared();
    return isShowAIControl(delegate.get());
}

// The first ID is the window that is open after the action, the second the one that is left. The
// active window fills whichever of them the action did not name: close with openID none, activeID
// A and closeID B gives {A, B}, while open with openID C, activeID A and closeID none gives {C,
// A}. Without a window status both are none.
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
