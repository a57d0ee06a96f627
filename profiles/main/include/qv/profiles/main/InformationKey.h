#pragma once

// The message keys of the profile side's bus messages: what the task controller, the entry
// controller and the preferences state read and write. The raw value is the key's own name except
// where the table gives another text ("State" for DeviceState, "PC_NAME" for PcName ...). The
// save-all request's network-folder flag travels as "IsForNPUse", the name the scan daemon reads.
//
//   qv::dazu::rawValue(InformationKey::DeviceState)           -> "State"
//   qv::dazu::fromRawValue<InformationKey>("DeviceState")     -> nothing

#include "dazu/ActionVocabulary.h"

#define QV_INFORMATION_KEY_CASES(X)                                                                          \
    X(ACTION, "ACTION")                                                                                      \
    X(SESSIONID, "SESSIONID")                                                                                \
    X(INFO, "INFO")                                                                                          \
    X(ERROR_CODE, "ERROR_CODE")                                                                              \
    X(Common, "Common")                                                                                      \
    X(Profile, "Profile")                                                                                    \
    X(Profiles, "Profiles")                                                                                  \
    X(Device, "Device")                                                                                      \
    X(Devices, "Devices")                                                                                    \
    X(Templates, "Templates")                                                                                \
    X(TemplateTypes, "TemplateTypes")                                                                        \
    X(IconList, "IconList")                                                                                  \
    X(ProfileID, "ProfileID")                                                                                \
    X(CSCustom, "CSCustom")                                                                                  \
    X(ShowScanWindow, "ShowScanWindow")                                                                      \
    X(WifiScanners, "WifiScanners")                                                                          \
    X(WifiDev, "WifiDev")                                                                                    \
    X(ButtonAction, "ButtonAction")                                                                          \
    X(ScanError, "ScanError")                                                                                \
    X(ReservedApp, "ReservedApp")                                                                            \
    X(SelectDevice, "SelectDevice")                                                                          \
    X(DeviceSerialNo, "DeviceSerialNo")                                                                      \
    X(DeviceState, "State")                                                                                  \
    X(ApplicationList, "Application List")                                                                   \
    X(CustomAppIndex, "CustomAppIndex")                                                                      \
    X(ConnectionType, "ConnectionType")                                                                      \
    X(WindowState, "WindowState")                                                                            \
    X(ReLaunchFlag, "ReLaunchFlag")                                                                          \
    X(ScanningInfo, "ScanningInfo")                                                                          \
    X(Sheets, "Sheets")                                                                                      \
    X(ScanButtonAction, "ScanButtonAction")                                                                  \
    X(DeviceConnectType, "DeviceConnectType")                                                                \
    X(Certificate, "Certificate")                                                                            \
    X(NeedSync, "NeedSync")                                                                                  \
    X(IP, "IP")                                                                                              \
    X(ShowMainWindow, "ShowMainWindow")                                                                      \
    X(UpdateProfile, "UpdateProfile")                                                                        \
    X(ConnectState, "ConnectState")                                                                          \
    X(DeviceType, "DeviceType")                                                                              \
    X(Status, "Status")                                                                                      \
    X(ProxyInfo, "ProxyInfo")                                                                                \
    X(ProxyType, "type")                                                                                     \
    X(URL, "url")                                                                                            \
    X(Account, "account")                                                                                    \
    X(Password, "password")                                                                                  \
    X(Port, "port")                                                                                          \
    X(ProxyName, "ProxyName")                                                                                \
    X(ProxyAccount, "ProxyAccount")                                                                          \
    X(ProxyPassword, "ProxyPassword")                                                                        \
    X(ProxyPort, "ProxyPort")                                                                                \
    X(AccountInfo, "AccountInfo")                                                                            \
    X(RegionURL, "region url")                                                                               \
    X(AuthURL, "auth url")                                                                                   \
    X(ExtAppSettings, "ExtAppSettings")                                                                      \
    X(SyncType, "SyncType")                                                                                  \
    X(AutoStart, "AutoStart")                                                                                \
    X(ResetType, "ResetType")                                                                                \
    X(WndID, "WndID")                                                                                        \
    X(ISOPENENV, "isOpenEnv")                                                                                \
    X(IsNeedDevice, "isNeedDevice")                                                                          \
    X(USBConnectDevice, "USBConnectDevice")                                                                  \
    X(CurrentProfileID, "Current Profile ID")                                                                \
    X(ForceConnect, "ForceConnect")                                                                          \
    X(PcName, "PC_NAME")                                                                                     \
    X(UserName, "UserName")                                                                                  \
    X(ConnectType, "ConnectType")                                                                            \
    X(AccountChange, "AccountChange")                                                                        \
    X(ShowDuplicateUserNameMsg, "ShowDuplicateUserNameMsg")                                                  \
    X(LCDStatus, "LCDStatus")                                                                                \
    X(IsForZQUse, "IsForNPUse")                                                                              \
    X(ServerType, "ServerType")                                                                              \
    X(ServerName, "ServerName")                                                                              \
    X(IsRetry, "IsRetry")                                                                                    \
    X(IsFromAddEdit, "IsFromAddEdit")                                                                        \
    X(IsNTPOK, "IsNTPOK")                                                                                    \
    X(WifiMode, "WifiMode")                                                                                  \
    X(CurrentHoldState, "CurrentHoldState")                                                                  \
    X(ProfilesCountOver, "ProfilesCountOver")                                                                \
    X(DeviceAdmit, "DeviceAdmit")                                                                            \
    X(IsCheckProfileCount, "IsCheckProfileCount")                                                            \
    X(CreateDefaultProfile, "CreateDefaultProfile")                                                          \
    X(IsShowAITutorial, "IsShowAITutorial")

namespace qv::profiles {

#define QV_INFORMATION_KEY_CASE(name, text) name,
enum class InformationKey { QV_INFORMATION_KEY_CASES(QV_INFORMATION_KEY_CASE) };
#undef QV_INFORMATION_KEY_CASE

} // namespace qv::profiles

// The shared vocabulary machinery gives InformationKey its raw values and its exact lookup.
namespace qv::dazu::detail {
#define QV_INFORMATION_KEY_TEXT(name, text) text,
template <> struct VocabularyTable<qv::profiles::InformationKey> {
    static constexpr const char* texts[] = {QV_INFORMATION_KEY_CASES(QV_INFORMATION_KEY_TEXT)};
};
#undef QV_INFORMATION_KEY_TEXT
} // namespace qv::dazu::detail

namespace qv::profiles {

// The key's text, for building and reading messages.
inline QString infoKey(InformationKey key) {
    return qv::dazu::rawValue(key);
}

} // namespace qv::profiles
