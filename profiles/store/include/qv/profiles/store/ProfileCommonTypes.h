#pragma once

// The vocabulary of the profile windows' store: the keys of the "ProfileCommon" slice and of the
// daemon's result dictionaries, the action types of the slice (one table), the window identifiers and
// actions, and the window-action record the windows dispatch and the slice keeps as its window state.

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/QVEnumBase.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::profiles {

// ---- keys ----
inline constexpr char kProfileCommonKey[] = "ProfileCommon";
inline constexpr char kProfileDummyKey[] = "ProfileDummy";
inline constexpr char COMMON_KEY_DEVICES[] = "Devices";
inline constexpr char COMMON_KEY_PROFILES[] = "Profiles";
inline constexpr char COMMON_KEY_TEMPLATES[] = "Templates";
inline constexpr char COMMON_KEY_SELECTDEVICE[] = "SelectDevice";
inline constexpr char COMMON_KEY_ICONLIST[] = "IconList";
inline constexpr char COMMON_KEY_COMMON[] = "Common";
inline constexpr char COMMON_KEY_EXTAPPSETTINGS[] = "ExtAppSettings";
inline constexpr char COMMON_KEY_RESERVEDAPP[] = "ReservedApp";
inline constexpr char COMMON_KEY_DEVICE_STATUS[] = "DeviceStatus";
inline constexpr char COMMON_KEY_WINDOW_STATUS[] = "WindowStatus";
inline constexpr char COMMON_KEY_SHOULDSHOWSCANMESSAGE[] = "ShouldShowScanMessage";
inline constexpr char COMMON_KEY_CHANGEDEVICESTATE[] = "ChangeDeviceState";
inline constexpr char COMMON_KEY_QCLOUDSYNCSTATE[] = "QCloudSyncState";
inline constexpr char COMMON_KEY_ERROR_CODE[] = "Error Code";
inline constexpr char COMMON_KEY_CONNECTTYPE[] = "ConnectType";
inline constexpr char COMMON_KEY_NETSTATUS[] = "NetStatus";
inline constexpr char COMMON_KEY_ACCOUNTSTATUS[] = "AccountStatus";
inline constexpr char COMMON_KEY_ACCOUNTSETTING[] = "AccountSetting";
inline constexpr char COMMON_KEY_PROXYSETTING[] = "ProxySetting";
inline constexpr char COMMON_KEY_QCLOUDSUPPORT[] = "QCloudSupport";
inline constexpr char TUTORIAL_CLOSE_ALL[] = "TutorialCloseAll";
inline constexpr char KeyErrorCloseWindow[] = "ErrorCloseWindow";

// ---- action types ----
// The strings of the common slice's actions, and of the preferences slice's that the entry controller
// and the store's gate look at. ProfileCommonActionTypes below is built over the same constants.
namespace ProfileActionType {
inline constexpr char Init[] = "##QVReduxKit-ProfileCommon-Init##";
inline constexpr char WndAction[] = "##QVReduxKit-ProfileCommon-WndAction##";
inline constexpr char SyncData[] = "##QVReduxKit-ProfileCommon-SyncData##";
inline constexpr char ApplyEdit[] = "##QVReduxKit-ProfileCommon-ApplyEdit##";
inline constexpr char SaveScanDevice[] = "##QVReduxKit-ProfileCommon-SaveScanDevice##";
inline constexpr char ChangeDevice[] = "##QVReduxKit-ProfileCommon-changeDevice##";
inline constexpr char DoScan[] = "##QVReduxKit-ProfileCommon-doScan##";
inline constexpr char DeviceStateChange[] = "##QVReduxKit-ProfileCommon-deviceStateChange##";
inline constexpr char DeviceOn[] = "##QVReduxKit-ProfileCommon-deviceOn##";
inline constexpr char DeleteProfile[] = "##QVReduxKit-ProfileCommon-deleteProfile##";
inline constexpr char CopyProfile[] = "##QVReduxKit-ProfileCommon-copyProfile##";
inline constexpr char SyncCommonSetting[] = "##QVReduxKit-ProfileCommon-syncCommonSetting##";
inline constexpr char ShowErrorMsg[] = "##QVReduxKit-ProfileCommon-showErrorMsg##";
inline constexpr char MergeCloudProfile[] = "##QVReduxKit-ProfileCommon-mergeCloudProfile##";
inline constexpr char UpdateCloudProfile[] = "##QVReduxKit-ProfileCommon-updateCloudProfile##";
inline constexpr char UpdateDefaultSP[] = "##QVReduxKit-ProfileCommon-updateDefaultSP##";
inline constexpr char SaveToQCloud[] = "##QVReduxKit-ProfileCommon-saveToQCloud##";
inline constexpr char ImportProfile[] = "##QVReduxKit-ProfileCommon-importProfile##";
inline constexpr char SyncForConvert[] = "##QVReduxKit-ProfileCommon-SyncForConvert##";
inline constexpr char CloudSyncState[] = "##QVReduxKit-ProfileCommon-cloudSyncState##";
inline constexpr char SyncForMerge[] = "##QVReduxKit-ProfileCommon-SyncForMerge##";
inline constexpr char SyncForDeleteWnd[] = "##QVReduxKit-ProfileCommon-syncForDeleteWnd##";
inline constexpr char SyncSDKData[] = "##QVReduxKit-ProfileCommon-SyncSDKData##";
inline constexpr char UpdateNewProfile[] = "##QVReduxKit-ProfileCommon-updateNewProfile##";
inline constexpr char PreferencesInit[] = "##QVReduxKit-Preferences-Init##";
inline constexpr char PreferencesUpdateCommonSetting[] = "##QVReduxKit-PreferencesWnd-updateCommonSetting##";
} // namespace ProfileActionType

enum class ProfileCommonActionTypes {
    initData,
    wndAction,
    syncData,
    applyEdit,
    saveScanDevice,
    changeDevice,
    doScan,
    deviceStateChange,
    deviceOn,
    deleteProfile,
    copyProfile,
    syncCommonSetting,
    showErrorMsg,
    mergeCloudProfile,
    updateCloudProfile,
    updateDefaultSP,
    saveToQCloud,
    importProfile,
    SyncForConvert,
    cloudSyncState,
    syncForMerge,
    syncForDeleteWnd,
    syncSDKData,
    updateNewProfile,
};
template <> struct QVStringEnumTraits<ProfileCommonActionTypes> {
    using T = ProfileCommonActionTypes;
    static constexpr QVStringEnumCase<T> cases[] = {
        {T::initData, ProfileActionType::Init},
        {T::wndAction, ProfileActionType::WndAction},
        {T::syncData, ProfileActionType::SyncData},
        {T::applyEdit, ProfileActionType::ApplyEdit},
        {T::saveScanDevice, ProfileActionType::SaveScanDevice},
        {T::changeDevice, ProfileActionType::ChangeDevice},
        {T::doScan, ProfileActionType::DoScan},
        {T::deviceStateChange, ProfileActionType::DeviceStateChange},
        {T::deviceOn, ProfileActionType::DeviceOn},
        {T::deleteProfile, ProfileActionType::DeleteProfile},
        {T::copyProfile, ProfileActionType::CopyProfile},
        {T::syncCommonSetting, ProfileActionType::SyncCommonSetting},
        {T::showErrorMsg, ProfileActionType::ShowErrorMsg},
        {T::mergeCloudProfile, ProfileActionType::MergeCloudProfile},
        {T::updateCloudProfile, ProfileActionType::UpdateCloudProfile},
        {T::updateDefaultSP, ProfileActionType::UpdateDefaultSP},
        {T::saveToQCloud, ProfileActionType::SaveToQCloud},
        {T::importProfile, ProfileActionType::ImportProfile},
        {T::SyncForConvert, ProfileActionType::SyncForConvert},
        {T::cloudSyncState, ProfileActionType::CloudSyncState},
        {T::syncForMerge, ProfileActionType::SyncForMerge},
        {T::syncForDeleteWnd, ProfileActionType::SyncForDeleteWnd},
        {T::syncSDKData, ProfileActionType::SyncSDKData},
        {T::updateNewProfile, ProfileActionType::UpdateNewProfile},
    };
};

// ---- windows ----
enum class QVProfileWndAction : qint64 { open = 0, close = 1, save = 2, none = 3 };
// The identifier / action of a raw number; none outside 0-13 / 0-3.
std::optional<QVProfileWndID> profileWndID(qint64 raw);
std::optional<QVProfileWndAction> profileWndAction(qint64 raw);
// The case name of a window identifier ("Scan", "AddProfile" ...); "" for a number of no window.
QString caseName(QVProfileWndID id);

// An error a window action carries: a manager error code, an error of the platform's POSIX domain
// (its code), or anything else.
struct WndActionError {
    enum class Kind { manager, platform, other };
    Kind kind = Kind::other;
    qint64 code = 0;
    friend bool operator==(const WndActionError&, const WndActionError&) = default;
};

// The window action a profile window dispatches; kept under "WindowStatus" of the common slice.
struct WndActionParam {
    QVProfileWndID openID = QVProfileWndID::none;
    QVProfileWndID closeID = QVProfileWndID::none;
    QVProfileWndID activeID = QVProfileWndID::none;
    QVProfileWndAction action = QVProfileWndAction::none;
    bool modal = false;
    QVariant param;
    std::optional<WndActionError> error;

    // Absent equals anything; two integers, two texts, two errors of one kind or two dictionaries are
    // compared by value; values of different or other kinds count as equal.
    static bool compareParam(const QVariant& a, const QVariant& b);
    static bool compareParam(const std::optional<WndActionError>& a, const std::optional<WndActionError>& b);
    // The window fields exactly, then the error and the parameter by compareParam.
    friend bool operator==(const WndActionParam& a, const WndActionParam& b);
};

// An action for the profile windows' store: its type, the reducer it names, whether it is a promise
// action, and its payload by name ("Devices", "SelectDevice", "Profiles", "WindowID", ...).
struct ProfileStoreAction {
    explicit ProfileStoreAction(QString actionType,
                                QString reducerKey = QString::fromLatin1(kProfileCommonKey))
        : type(std::move(actionType)), reducer(std::move(reducerKey)) {}
    QString type;
    QString reducer;
    bool promise = false;
    QVariantMap payload;
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::WndActionParam)
Q_DECLARE_METATYPE(qv::profiles::WndActionError)
