/*
 * Decides what the scan window should tell the user or do next, from scanner types, connection
 * states, cloud status bits and server replies. Each function returns a small result value and
 * leaves showing it, and any change of the stored status, to its caller. In the chains of tests
 * the first match wins, so their order is the priority among messages when several conditions hold
 * at once.
 */
#include "qv/profiles/scanwindow/CloudCheckRules.h"

#include "qv/plist/QtPlist.h"

namespace qv::profiles::scanwindow {

namespace {

using C = QVCloudCommunicationErrorCode;
enum : qint64 { kRaven = 16, kRobin = 32, kPlover = 50, kHarrier = 51 };
constexpr qint64 kEmptyDeviceList = 66564;

CloudMessage cloud(C code) {
    return {false, qint64(code)};
}

} // namespace

bool networkFolderFirmwareTooOld(const QString& v) {
    // Versions compare as text, character by character: "0F99" is too old, "0G01" is not, "0S50"
    // falls in the second range and is too old again, and "0T00" is past it. An empty version
    // sorts before "0G01" and so counts as too old.
    return v < QLatin1String("0G01") || (v >= QLatin1String("0S00") && v < QLatin1String("0T00"));
}

SettingMessage settingMessageFor(const SettingMessageInput& in) {
    using K = SettingMessage::Kind;
    if (in.isLocalProfile) return {K::notConnected};
    if (in.cannotUseAI) return {K::cannotUseAI};
    if (in.tamarackButton && in.profileKind == 4 && networkFolderFirmwareTooOld(in.firmwareVersion))
        return {K::npFirmware};
    const qint64 t = in.deviceType;
    // These three types leave before any status bit is read; their bits are judged by
    // checkCloudAvailability().
    if (t == kRaven || t == kRobin || t == kPlover) return {K::cloudCheck};
    const qint64 bits = in.cloudStatus;
    const bool bracken = t == 17 || t == 19 || t == kHarrier;
    if (bits & Agreement) return {K::agreement, QCCheckState::agree};
    if (bits & ProfileSetting) return {K::profileSetting, QCCheckState::profile};
    // For other device types the Synchronized bit is passed over and the later bits still get
    // their turn.
    if ((bits & Synchronized) && bracken) return {K::unsynchronized, QCCheckState::synchro};
    // With both bits set the state is wifi, so the proxy is reported only once the WiFi bit is
    // gone.
    if (bits & (WiFiSetting | ProxySetting))
        return {bracken ? K::recheck : K::clickScan,
                (bits & WiFiSetting) ? QCCheckState::wifi : QCCheckState::proxy};
    if (bits & AccountSetting) return {K::recheck, QCCheckState::account};
    return {K::clickScan};
}

CloudCheckResult checkCloudAvailability(const CloudCheckInput& in) {
    const auto alert = [](CloudCheckResult::Kind kind, const char* key) {
        CloudCheckResult r;
        r.kind = kind;
        r.alertKey = QString::fromLatin1(key);
        return r;
    };
    const QVCloudSettingStatus& s = in.status;
    // The failure flags come before the status bits: a failed query gives one alert, whatever
    // currentStatus holds.
    if (s.isNetworkError) return alert(CloudCheckResult::errorAlert, "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
    if (s.isStatusError) return alert(CloudCheckResult::errorAlert, "IDS_MSG_SCANNER_DISCONNECTION");
    if (s.isOtherError) return alert(CloudCheckResult::errorAlert, "IDS_MSG_INNER");
    const qint64 bits = s.currentStatus;
    const auto message = [](QCCheckState state, CloudMessage m) {
        return CloudCheckResult{CloudCheckResult::explain, {}, state, m};
    };
    if (bits & Agreement) return message(QCCheckState::agree, cloud(C::notAgreementOfTerms));
    // kPlover goes by connectionState alone. kRaven and kRobin also count as disconnected with
    // lastConnectMode 1 and shownState 1 or 2, even if connectionState is not 4, but not while
    // isQCloudReady is set. Other types do not count as disconnected here.
    const bool disconnected =
        in.deviceType == kPlover ? (in.connectionState == 4 || in.connectionState == 6)
        : (in.deviceType == kRaven || in.deviceType == kRobin)
            ? !in.isQCloudReady && (in.connectionState == 4 ||
                                    (in.lastConnectMode == 1 && (in.shownState == 1 || in.shownState == 2)))
            : false;
    if (disconnected) return message(QCCheckState::connect, cloud(C::disconnect));
    if (s.isReservedScanner) return alert(CloudCheckResult::reservedAlert, "IDS_MSG_RESERVED_SCANNER");
    if (bits & FirmUpdate) return message(QCCheckState::firmUpdate, cloud(C::requireFirmUpdate));
    if (bits & WiFiSetting) return message(QCCheckState::wifi, cloud(C::unsetWiFi));
    if (bits & ProxySetting) return message(QCCheckState::proxy, cloud(C::unsetProxy));
    if (bits & ProfileSetting)
        return message(QCCheckState::profile, CloudMessage{true, qint64(QVUIErrorCode::notProfileSetting)});
    if (bits & NoProfile) return message(QCCheckState::noProfile, cloud(C::cloudProfileNotExist));
    if (bits & AccountSetting)
        return message(QCCheckState::account, cloud(in.socialLogin ? C::socialSignIn : C::unsetAccountInfo));
    if (bits & ScannerEntry)
        return message(QCCheckState::ok, cloud(in.socialLogin ? C::socialSignIn : C::noDeviceEntry));
    // Reached when none of the tests above applied; a bit that is not tested here, such as
    // Synchronized, does not alter the result.
    return {};
}

NetStatusStep netStatusStep(qint64 netStatus) {
    switch (netStatus) {
    case 0:
    case 6:
        return {WiFiSetting, 0, false, false};
    case 2:
        return {0, WiFiSetting | ProxySetting, false, true};
    case 4:
        return {0, 0, true, false};
    case 5:
        return {ProxySetting, WiFiSetting, false, false};
    default:
        return {};
    }
}

// The steps for 0, 6, 5 and 2 repeat the values of netStatusStep(), so a change to one table has
// to be made in the other too. Statuses 3 and 4 set just the kind and leave the step empty.
RecheckStep recheckStep(qint64 netStatus) {
    RecheckStep r{RecheckStep::none, {}};
    switch (netStatus) {
    case 0:
    case 6:
        r = {RecheckStep::wifiMessage, {WiFiSetting, 0, false, false}};
        break;
    case 5:
        r = {RecheckStep::proxyMessage, {ProxySetting, WiFiSetting, false, false}};
        break;
    case 2:
        r = {RecheckStep::account, {0, WiFiSetting | ProxySetting, false, true}};
        break;
    case 3:
        r.kind = RecheckStep::notConnected;
        break;
    case 4:
        r.kind = RecheckStep::reserved;
        break;
    default:
        break;
    }
    return r;
}

qint64 applyAccountStatus(qint64 currentStatus, qint64 accountStatus) {
    // Only the account bit changes: WiFiSetting | AccountSetting with an account status of 0
    // becomes WiFiSetting, and any other account status sets the bit again.
    return accountStatus != 0 ? currentStatus | AccountSetting : currentStatus & ~qint64(AccountSetting);
}

RegistrationStep registrationStep(bool success, const QVariantMap& reply, const QString& serialNo,
                                  qint64 deviceType, qint64 firmCategory) {
    QVariantList devices;
    if (success) {
        const QVariant list = reply.value(QStringLiteral("devices"));
        if (list.typeId() != QMetaType::QVariantList) return {RegistrationStep::otherError};
        devices = list.toList();
    } else {
        const QVariant code = reply.value(QStringLiteral("cloud_error_code"));
        if (!qv::plist::variantIsInteger(code)) return {RegistrationStep::otherError};
        // This one error code stands for an account without devices, so it goes on with an empty
        // list and ends in registerNow; other codes are reported as a network error.
        if (code.toLongLong() != kEmptyDeviceList) return {RegistrationStep::networkError};
    }
    for (const QVariant& d : devices)
        if (d.toMap().value(QStringLiteral("serial_no")).toString() == serialNo)
            return {RegistrationStep::registered};
    const qint64 code = deviceType == kRaven ? 2 : deviceType == kRobin ? 1 : deviceType == kPlover ? 10 : 0;
    return {RegistrationStep::registerNow, code, firmCategory == 1 ? 1 : 0};
}

AlertButton alertButtonFor(qint64 profileKind, bool createdByUser, qint64 cloudStatus, qint64 deviceState,
                           qint64 deviceType, const QString& firmwareVersion) {
    // Kinds 0, 2 and 3 give the default result unless the current user made the profile. Kinds 2
    // and 3 then look at the cloud status and kind 0 at the device state, while kind 4 depends on
    // the firmware and applies to kHarrier alone.
    if (profileKind == 2 || profileKind == 3) {
        if (!createdByUser) return {};
        return {cloudStatus != 0, false};
    }
    if (profileKind == 0) {
        if (!createdByUser) return {};
        return {deviceState == 4 || deviceState == 6, true};
    }
    if (profileKind == 4 && deviceType == kHarrier)
        return {networkFolderFirmwareTooOld(firmwareVersion), false};
    return {};
}

} // namespace qv::profiles::scanwindow
