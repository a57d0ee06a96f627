#pragma once

// The vocabulary of the preferences window's slice of the profile windows' store: the slice's keys,
// the windows the preferences window manages and the window request kept in the slice, the action
// types of the slice (one table) and the in-process notifications its reducer posts.

#include "qv/profiles/Applications.h"
#include "qv/profiles/QVEnumBase.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv::preferences {

// ---- keys of the "PreferenceCommon" slice ----
inline constexpr char kPreferenceCommonKey[] = "PreferenceCommon";
inline constexpr char PREFERENCESINFO_KEY_COMMON[] = "Common";
inline constexpr char PREFERENCESINFO_KEY_DEVICES[] = "Devices";
inline constexpr char PREFERENCESINFO_KEY_DEVICEINFO[] = "DeviceDetail";
inline constexpr char PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT[] = "COMPLETE_COUNT";
inline constexpr char PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT[] = "TOTAL_COUNT";
inline constexpr char PREFERENCESINFO_KEY_SELECT_DEVICE[] = "Select Device";
inline constexpr char PREFERENCESINFO_KEY_ACTIVATE_DEVICE[] = "Activate Device";
inline constexpr char PREFERENCESINFO_KEY_ACCOUNT_STATE[] = "accountState";
inline constexpr char PREFERENCESINFO_KEY_LAST_SELECT_DEVICE[] = "SelectDevice";
inline constexpr char PREFERENCESINFO_KEY_PROFILES[] = "Profiles";
inline constexpr char PREFERENCESINFO_KEY_EXTAPPSETTINGS[] = "ExtAppSettings";
inline constexpr char PREFERENCESINFO_KEY_ICONLIST[] = "UserIconList";
inline constexpr char PREFERENCESINFO_KEY_PREFERENCES_STATUS[] = "PreferencesStatus";
inline constexpr char PREFERENCESINFO_KEY_FOLDERCHECK_ERRORCODE[] = "FOLDERCHECK_ERRORCODE";
inline constexpr char PREFERENCESINFO_KEY_APPLIST[] = "Application List";
inline constexpr char PREFERENCESINFO_KEY_APPLISTINDEX[] = "Custom App Index";
inline constexpr char PREFERENCESINFO_KEY_SELECT_CUSTOMAPP[] = "Select CustomApp";
inline constexpr char PREFERENCESINFO_KEY_ADDORREMOVEWINDOWMODE[] = "AddOrRemoveWindowMode";
inline constexpr char PREFERENCESINFO_KEY_DEL_PROFILESONSCANNER[] = "deleteProfileScannerErr";
inline constexpr char PREFERENCESINFO_KEY_OPENFROMMENU[] = "OpenFromMenu";
// Copied from the daemon's answer to a save, for the setup wizard.
inline constexpr char kUSBConnectDeviceKey[] = "USBConnectDevice";
inline constexpr char kLCDStatusKey[] = "LCDStatus";

// ---- notifications (no object) ----
inline constexpr char QVUserSettingChange[] = "QVUserSettingChange";
inline constexpr char QVSelectDeviceState[] = "QVSelectDeviceState";
inline constexpr char QVDeleteDevice[] = "QVDeleteDevice";
inline constexpr char QVDeviceFirmUpdate[] = "QVDeviceFirmUpdate";

// ---- windows ----
// One case per window the preferences window manages; `none` is no window at all.
enum class PreferenceState : qint64 {
    preferenceWindow = 0,
    customCurrencyWindow = 1,
    addOrRemoveAppWindow = 2,
    setAddOrRemoveAppWindow = 3,
    scannerDetailWindow = 4,
    autoPowerOffWindow = 5,
    consumeWindow = 6,
    folderChangingWindow = 7,
    certificateEntryWindow = 8,
    IPAddressWindow = 9,
    deviceSelectionWindow = 10,
    delRawDataWindow = 11,
    mfaWindow = 12,
    none = 13,
    networkTimeSetWindow = 14,
    dataSyncAccountLoginWindow = 15,
    scanCheckAgainWindow = 16,
};
enum class PreWndAction : qint64 { open = 0, close = 1, error = 2, none = 3 };
// The case of a raw number; none outside 0-16 / 0-3.
std::optional<PreferenceState> preferenceState(qint64 raw);
std::optional<PreWndAction> preWndAction(qint64 raw);

// A window request: which window, the one current again after it closes, what to do, and the
// request's argument and the result of the operation behind it (an integer code, a text, a
// `WndActionError`, or anything else).
struct PreWndActionParam {
    PreferenceState windowID = PreferenceState::none;
    PreferenceState beforeWindowID = PreferenceState::none;
    PreWndAction action = PreWndAction::none;
    bool modal = false;
    QVariant param;
    QVariant error;

    // Absent equals anything; integers, texts, errors of one kind and dictionaries compare by value;
    // other or mixed kinds count as equal (the profile windows' rule).
    static bool compareParam(const QVariant& a, const QVariant& b);
    // Window, action and modality exactly, then error and parameter by compareParam;
    // `beforeWindowID` takes no part.
    friend bool operator==(const PreWndActionParam& a, const PreWndActionParam& b);
};

// ---- action types ----
// The type strings of the slice's 33 actions, in their declaration order.
enum class PreferencesMainActionTypes {
    initData,
    saveData,
    changeCommonData,
    changeExtensionAppSettingsforDazu,
    changeCustomCurrency,
    showAddOrChangeCustomAppWindow,
    addOrChangeCustomApp,
    showSetAddOrChangeCustomAppWindow,
    windowAction,
    getDeviceDetailInfo,
    deviceAdd,
    deviceDelete,
    showAutoPowerOffWindow,
    changeAutoSleepWaitTime,
    deviceExpendReset,
    rootChangeCheck,
    rootChange,
    cancelRootChange,
    rawDataDel,
    cancelRawDataDel,
    deviceCertRegister,
    IPAddressDesign,
    updateSelectDevice,
    changeDeviceIp,
    updateActivateDevice,
    updateAccountState,
    firmUpdate,
    changeCommon,
    changeOpenFromMenu,
    updateDevicesAndActiveDevice,
    updateCommonSetting,
    updateAccountStateForHere,
    setNTPInfo,
};

} // namespace qv::preferences

template <> struct qv::profiles::QVStringEnumTraits<qv::preferences::PreferencesMainActionTypes> {
    using T = qv::preferences::PreferencesMainActionTypes;
    static constexpr QVStringEnumCase<T> cases[] = {
        {T::initData, qv::profiles::ProfileActionType::PreferencesInit},
        {T::saveData, "##QVReduxKit-Preferences-Save##"},
        {T::changeCommonData, "##QVReduxKit-Preferences-Change##"},
        {T::changeExtensionAppSettingsforDazu,
         "##QVReduxKit-Preferences-changeExtensionAppSettingsforDazu##"},
        {T::changeCustomCurrency, "##QVReduxKit-Preferences-changeCustomCurrency##"},
        {T::showAddOrChangeCustomAppWindow, "##QVReduxKit-PreferencesWnd-showAddOrChangeCustomAppWindow##"},
        {T::addOrChangeCustomApp, "##QVReduxKit-PreferencesWnd-addOrChangeCustomApp##"},
        {T::showSetAddOrChangeCustomAppWindow,
         "##QVReduxKit-PreferencesWnd-showSetAddOrChangeCustomAppWindow##"},
        {T::windowAction, "##QVReduxKit-PreferencesWnd-windowAction##"},
        {T::getDeviceDetailInfo, "##QVReduxKit-PreferencesWnd-GetDeviceDetailInfo##"},
        {T::deviceAdd, "##QVReduxKit-PreferencesWnd-deviceAdd##"},
        {T::deviceDelete, "##QVReduxKit-PreferencesWnd-DeviceDelete##"},
        {T::showAutoPowerOffWindow, "##QVReduxKit-PreferencesWnd-showAutoPowerOffWindow##"},
        {T::changeAutoSleepWaitTime, "##QVReduxKit-PreferencesWnd-ChangeAutoSleepWaitTime##"},
        {T::deviceExpendReset, "##QVReduxKit-PreferencesWnd-deviceExpendReset##"},
        {T::rootChangeCheck, "##QVReduxKit-PreferencesWnd-rootChangeCheck##"},
        {T::rootChange, "##QVReduxKit-PreferencesWnd-RootChange##"},
        {T::cancelRootChange, "##QVReduxKit-PreferencesWnd-CancelRootChange##"},
        {T::rawDataDel, "##QVReduxKit-PreferencesWnd-rawDataDel##"},
        {T::cancelRawDataDel, "##QVReduxKit-PreferencesWnd-cancelRawDataDel##"},
        {T::deviceCertRegister, "##QVReduxKit-PreferencesWnd-deviceCertRegister##"},
        {T::IPAddressDesign, "##QVReduxKit-PreferencesWnd-IPAddressDesign##"},
        {T::updateSelectDevice, "##QVReduxKit-PreferencesWnd-updateSelectDevice##"},
        {T::changeDeviceIp, "##QVReduxKit-PreferencesWnd-changeDeviceIp##"},
        {T::updateActivateDevice, "##QVReduxKit-PreferencesWnd-updateActivateDevice##"},
        {T::updateAccountState, "##QVReduxKit-PreferencesWnd-updateAccountState##"},
        {T::firmUpdate, "##QVReduxKit-PreferencesWnd-firmUpdate##"},
        {T::changeCommon, "##QVReduxKit-PreferencesWnd-changeCommon##"},
        {T::changeOpenFromMenu, "##QVReduxKit-PreferencesWnd-changeOpenFromMenu##"},
        {T::updateDevicesAndActiveDevice, "##QVReduxKit-PreferencesWnd-updateDevicesAndActiveDevice##"},
        {T::updateCommonSetting, qv::profiles::ProfileActionType::PreferencesUpdateCommonSetting},
        {T::updateAccountStateForHere, "##QVReduxKit-PreferencesWnd-updateAccountStateForHere##"},
        {T::setNTPInfo, "##QVReduxKit-PreferencesWnd-setNTPInfo##"},
    };
};

Q_DECLARE_METATYPE(qv::preferences::PreWndActionParam)
// The application the custom application windows pass to each other through the slice.
Q_DECLARE_METATYPE(qv::profiles::QVDisplayAppObject)
