#pragma once

// The set-up wizard's vocabulary: start and connection modes, scanner models, page states and the
// records of scanners and profiles that its pages, its bus client and its help opener share. Codes
// that arrive from outside (switches, bus replies, settings files) become cases only through
// fromRaw() / fromRawString(), which give no case for an unknown value; the caller skips it.

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/QVEnumBase.h"
#include "qv/profiles/Vocabulary.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace qv::wizard {

using qv::profiles::fromRaw;
using qv::profiles::fromRawString;
using qv::profiles::Languages;
using qv::profiles::QVEnumCase;
using qv::profiles::QVStringEnumCase;
using qv::profiles::rawString;
using qv::profiles::rawValue;
using qv::profiles::UserColor;

// ---- Start and hand-over

enum class StartMode { Wifi_Mode, Add_Mode, Account, DirectUSB_Mode, Plist_Mode, Setup_Mode };
enum class OldBundleStartMode { StartModeNormal, StartModeDirectUsb, StartModePlist, StartModePage2 };

enum class OldBundleLaunchedErrorCode : qint64 {
    LaunchedErrorCode_DoNothing = -2,
    LaunchedErrorCode_Back2DeviceSelectView = -1,
    LaunchedErrorCode_NoError2LetsUseView = 0,
    LaunchedErrorCode_SkipToEnd = 1,
    LaunchedErrorCode_Back2UsbConfirmView = 2,
    LaunchedErrorCode_firmUpdate = 3,
};
enum class QVStartupMode : qint64 { NormalMode = 0, FastMode = 1 };
enum class QVWifiToolWizardMode { QVWifiToolWizardMode_AP, QVWifiToolWizardMode_DR };
enum class QVWifiToolReturnMode : qint64 {
    QVReturnCode_success = 0,
    QVReturnCode_failed = 1,
    QVReturnCode_cancel = 2
};
enum class QVfirmUpdateSkip : qint64 {
    QVfirmUpdateSkip_unSkip = 0,
    QVfirmUpdateSkip_skip = 1,
    QVfirmUpdateSkip_neverFirmup = 2,
};

// ---- Scanners and connections

// The scanner model; the raw value is the suite's model number.
enum class DeviceType : qint64 {
    Device_None = 0,
    Device_FALCON = 17,
    Device_RAVEN = 16,
    Device_ROBIN = 32,
    Device_Heroni = 23,
    Device_Finch = 30,
    Device_Finchi = 31,
    Device_Osprey = 40,
    Device_CONDOR = 19,
    Device_KESTREL = 18,
    Device_PLOVER = 50,
    Device_HARRIER = 51,
    Device_MERLIN = 52,
};
enum class ConnectMode : qint64 { WifiConnectMode = 1, IpAddressConnectMode = 2, UsbConnectMode = 3 };
enum class QVConectionMode : qint64 { QVUSBMode = 0, QVWIFIMode = 1 };
enum class QuvindraConnectionMethod : qint64 {
    Method_Unknown = -1,
    Method_0 = 0,
    Method_1 = 1,
    Method_2 = 2
};
enum class QVIsAEDevice : qint64 { QVIsAEDevice_no = 0, QVIsAEDevice_yes = 1 };
enum class QVSearchType : qint64 { wifiType = 0, bluetoothType = 1 };
enum class QVLCDStatus : qint64 {
    QVNormal = 0,
    QVPanelSetting = 1,
    QVLAN_StartMode = 2,
    QVUse_USBConnect = 3,
    QVConnectMethod = 4,
};
enum class QVTouchPanelStatusMode : qint64 {
    NoChoose = 0,
    WiFiMarkNODisplayMode = 1,
    WiFiMarkDisplayMode = 2
};
enum class RssiSignal : qint64 {
    RssiSignal_Level1 = 0,
    RssiSignal_Level2 = 1,
    RssiSignal_Level3 = 2,
    RssiSignal_Level4 = 3
};
enum class WifiSecurityType : qint64 {
    WPA2_PSK_Personal = 0,
    WPA_PSK_Personal = 1,
    Open_System = 2,
    Shared_Key = 3,
    WPA2_Enterprise = 4,
    WPA_Enterprise = 5,
    _802_1X = 6,
};
// The _16 kinds are the hexadecimal key forms.
enum class WifiEncryptType : qint64 { None = 0, AES_TKIP = 1, AES_TKIP_16 = 2, WEP = 3, WEP_16 = 4 };

// ---- Results and page states

enum class InitResult : qint64 { UnInit = -1, InitSuccess = 0, InitFailed = 1 };
enum class ConnectFinishedStatus : qint64 {
    ConnectFinished_USB = 0,
    ConnectFinished_WIFI_AP = 1,
    ConnectFinished_WIFI_Direct = 2,
};
enum class UsbConnectFinishedStatus : qint64 {
    UsbFinishedStatus_NewFirm = 0,
    UsbFinishedStatus_WifiAccessPoint = 1,
    UsbFinishedStatus_WifiOff = 2,
    UsbFinishedStatus_WifiDirect = 3,
};
enum class QuvindraPingErrorCode : qint64 {
    QuvindraPingErrorCode_NoError = 0,
    QuvindraPingErrorCode_NetworkError = 1,
    QuvindraPingErrorCode_NotConnected = 2,
    QuvindraPingErrorCode_PanelSettingOpen = 3,
    QuvindraPingErrorCode_MutilDevices = 4,
    QuvindraPingErrorCode_DeviceOccupyed = 5,
};
// The result of registering a client certificate in the scanner.
enum class QVCertRegisterErrorCode : qint64 {
    Registered = 0,
    FileNotExist = -1,
    FileInvalid = -2,
    FileOversize = -3,
    ScannerNotFound = 20,
    ScannerNotFound2 = 21,
    WrongPassword = 32,
};
enum class BrackenConnectViewStatus : qint64 {
    BrackenDevicesSearching = 0,
    BrackenDevicesFound = 1,
    BrackenNotAutoMode = 2,
    PcWifiUnuseable = 3,
    PcWiredConnect = 4,
    PcWifiNotSupport = 5,
    DeviceBrackenNotFound = 6,
    WifiConnectError = 7,
    IpAddressSetError = 8,
    USBConnectFindNothingError = 9,
    USBConnectMultiError = 10,
    USBConnectDifferentError = 11,
    USBConnectOtherError = 12,
};
enum class QVBlueToothViewStatus : qint64 {
    Connect = 0,
    Verify = 1,
    Failed = 2,
    Lose = 3,
    Cancel = 4,
    Ssid = 5
};
enum class QVProfileImportViewStatus : qint64 { Process = 0, Import = 1 };
enum class QVREDViewStatus : qint64 {
    WifiSearch_HARRIER = 0,
    IPConnect_HARRIER = 1,
    AuthenError_WIFI = 2,
    AuthenError_IP = 3,
    ModeSetError = 4,
    WifiSearch_PLOVER = 5,
    IPConnect_PLOVER = 6,
};
enum class QVSetingViewMode : qint64 { NormalMode = 0, PrivacyMode = 1 };
enum class QVShowVideo : qint64 { GetCode = 0, NoDisPlayVideo = 1, DisPalyVideo = 2 };
enum class WattingMode { WattingMode_USB, WattingMode_Wifi, WattingMode_Ping, WattingMode_Ble };
enum class ScanMode { LocalMode, CloudMode };
// The identity provider of a social sign-in; the raw value is the provider's web domain, as the
// cloud sign-in service names it.
enum class QVSocialLoginType { Microsoft, Apple, Google };

// ---- User interface

enum class UIIdentifier : qint64 {
    btnRetry = 0,
    btnCertifier = 1,
    btnBack = 2,
    btnNext = 3,
    btnCancel = 4,
    txtHelpOnline = 5,
    btnFalcon = 6,
    btnRaven = 7,
    btnRobin = 8,
    btnHeroni = 9,
    btnFinchi = 10,
    btnOsprey = 11,
    btnRadioWifi = 12,
    btnRadioUSB = 13,
    tablelistBracken = 14,
    txtHelpBrackenNothing = 15,
    txtHelpScannerName = 16,
    txtHelpError = 17,
};
// Which help page the help button of a confirmation message opens.
enum class helpIconButtonTopic : qint64 { noErrorTopic = 0, open_lcd_window = 8, tb_connect_cannot = 9 };
enum class ButtonAlignment : qint64 { right = 0, left = 1 };
enum class QVGuruImageViewStyle : qint64 { custom = 0, forScanView = 1 };

// ---- Records

struct QVDevicePingInfo {
    QString Ssid;
    qint64 Rssi = 0;
    qint64 ConnectStatus = 0;
    friend bool operator==(const QVDevicePingInfo&, const QVDevicePingInfo&) = default;
};

struct QVDevice {
    QString DeviceSerialNo;
    qint64 ConnectType = 0;
    qint64 DeviceType = 0;
    QString DeviceName;
    QString MacAddress;
    QString IpAddress;
    QString FirmVersion;
    qint64 QuvindraConnectionMethod = 0;
    qint64 WifiDisableMode = 0;
    QVDevicePingInfo PingInfo;
    bool isAreaFHK = false;
    qint64 startupMode = 0;
    qint64 IsSkipFirmUpdate = 0;
    qint64 AEDevice = 0;
    qint64 SearchType = 0;
    qint64 ShowMessage = 0;
    qint64 IsSync = 0;
    qint64 TamarackCount = 0;
    qint64 IsShowModeView = 0;
    QString ModelColor;
    qint64 CreateDefaultProfile = 0;

    // Every field but the model counts: the same scanner seen under two model numbers is one.
    friend bool operator==(const QVDevice& a, const QVDevice& b);
};

struct QVProfile {
    QList<qint64> ProfileColor;
    QStringList ProfileName;
    QStringList ProfileIcon;
    friend bool operator==(const QVProfile&, const QVProfile&) = default;
};

struct QVScannerList {
    QList<QVProfile> Profile;
    qint64 DeviceType = 0;
    QString DeviceName;
    QString DeviceSerialNo;
    friend bool operator==(const QVScannerList&, const QVScannerList&) = default;
};

struct LastXPCConnectInfo {
    ConnectMode connectType = ConnectMode::UsbConnectMode;
    bool didConnect = false;
    qint64 errCode = 0;
    qint64 connectState = 0;
};

struct AutoConnectLastView {
    bool didAutoConnect = false;
    DeviceType lastDeviceType = DeviceType::Device_None;
    qint64 lastViewIndex = 0;
    qint64 currentPage = 0;
};

// ---- Display data

// The model's display name: "Auklet/Robin" where that name is sold, the Finch by the locale's
// region ("Finch" in "JP", "Finchi" elsewhere, "Finch" when the locale names no region).
QString getDeviceName(DeviceType type);
// The closed and opened pictures; the black variants ("_b") of two models where they are sold.
QString getDeviceIcon(DeviceType type);
QString getDeviceOpen(DeviceType type);
// The three-character code naming the model's tutorial video; empty for three models.
QString getVedioTutorialDeviceName(DeviceType type);

// Where the black variants of two models are sold (by the locale's country), and whether the Robin
// is sold under its second name too.
bool QVCIIsBlackKestrelRegion();
bool QVCIIsAukletSupportRegion();

// The picture of a signal level ("ico_signal-1" ... "ico_signal-4"); null when it is missing.
QString rssiIconName(RssiSignal level);
QImage rssiIconImage(RssiSignal level);

// The web-help language codes: the manual site's folder code and the troubleshooting pages' code.
using qv::profiles::languageCode;
using qv::profiles::languageCodeForTb;

// The text key a certificate registration result shows; nullopt for a code without a case, which
// shows the common error text with the number (certificateResultText).
std::optional<QString> certificateResultKey(qint64 code);
QString certificateResultText(qint64 code);

// A profile icon in the colour of `color`: see tintImage of the profile vocabulary (the wizard's icons
// are the profile windows' own).
std::optional<QImage> tintImage(UserColor color, const std::optional<QString>& name, bool isSelect,
                                qv::profiles::ProfileIconSuffix suffix);
std::optional<QImage> tintImageTamarack(UserColor color, const std::optional<QString>& name, bool isSelect,
                                        qv::profiles::ProfileIconSuffix suffix);

// Every picture name the display data above can give, in every region, and the picture buttons'.
QStringList wizardPictureNames();

// The wizard's own named pictures, from its resource folder; null when missing.
// The base names of the pictures of the touch-panel steps, in the order of the window controller's
// picture list; each is followed by "_" and a picture language.
const QStringList& panelPictureBases();
QImage wizardImage(const QString& name);
QString wizardImageFolder();
// Tests point the pictures at a folder of their own; empty restores the install's.
void setWizardImageFolder(const QString& folder);

} // namespace qv::wizard

// ---- Case tables

namespace qv::profiles {

#define QV_WIZARD_CASES(E, ...)                                                                              \
    template <> struct QVEnumTraits<qv::wizard::E> {                                                         \
        using enum qv::wizard::E;                                                                            \
        static constexpr QVEnumCase<qv::wizard::E> cases[] = {__VA_ARGS__};                                  \
    };

QV_WIZARD_CASES(OldBundleLaunchedErrorCode, {LaunchedErrorCode_DoNothing},
                {LaunchedErrorCode_Back2DeviceSelectView}, {LaunchedErrorCode_NoError2LetsUseView},
                {LaunchedErrorCode_SkipToEnd}, {LaunchedErrorCode_Back2UsbConfirmView},
                {LaunchedErrorCode_firmUpdate})
QV_WIZARD_CASES(QVStartupMode, {NormalMode}, {FastMode})
QV_WIZARD_CASES(QVWifiToolReturnMode, {QVReturnCode_success}, {QVReturnCode_failed}, {QVReturnCode_cancel})
QV_WIZARD_CASES(QVfirmUpdateSkip, {QVfirmUpdateSkip_unSkip}, {QVfirmUpdateSkip_skip},
                {QVfirmUpdateSkip_neverFirmup})
QV_WIZARD_CASES(DeviceType, {Device_None}, {Device_FALCON}, {Device_RAVEN}, {Device_ROBIN}, {Device_Heroni},
                {Device_Finch}, {Device_Finchi}, {Device_Osprey}, {Device_CONDOR}, {Device_KESTREL},
                {Device_PLOVER}, {Device_HARRIER}, {Device_MERLIN})
QV_WIZARD_CASES(ConnectMode, {WifiConnectMode}, {IpAddressConnectMode}, {UsbConnectMode})
QV_WIZARD_CASES(QVConectionMode, {QVUSBMode}, {QVWIFIMode})
QV_WIZARD_CASES(QuvindraConnectionMethod, {Method_Unknown}, {Method_0}, {Method_1}, {Method_2})
QV_WIZARD_CASES(QVIsAEDevice, {QVIsAEDevice_no}, {QVIsAEDevice_yes})
QV_WIZARD_CASES(QVSearchType, {wifiType}, {bluetoothType})
QV_WIZARD_CASES(QVLCDStatus, {QVNormal}, {QVPanelSetting}, {QVLAN_StartMode}, {QVUse_USBConnect},
                {QVConnectMethod})
QV_WIZARD_CASES(QVTouchPanelStatusMode, {NoChoose}, {WiFiMarkNODisplayMode}, {WiFiMarkDisplayMode})
QV_WIZARD_CASES(RssiSignal, {RssiSignal_Level1}, {RssiSignal_Level2}, {RssiSignal_Level3},
                {RssiSignal_Level4})
QV_WIZARD_CASES(WifiSecurityType, {WPA2_PSK_Personal}, {WPA_PSK_Personal}, {Open_System}, {Shared_Key},
                {WPA2_Enterprise}, {WPA_Enterprise}, {_802_1X})
QV_WIZARD_CASES(WifiEncryptType, {None}, {AES_TKIP}, {AES_TKIP_16}, {WEP}, {WEP_16})
QV_WIZARD_CASES(InitResult, {UnInit}, {InitSuccess}, {InitFailed})
QV_WIZARD_CASES(ConnectFinishedStatus, {ConnectFinished_USB}, {ConnectFinished_WIFI_AP},
                {ConnectFinished_WIFI_Direct})
QV_WIZARD_CASES(UsbConnectFinishedStatus, {UsbFinishedStatus_NewFirm}, {UsbFinishedStatus_WifiAccessPoint},
                {UsbFinishedStatus_WifiOff}, {UsbFinishedStatus_WifiDirect})
QV_WIZARD_CASES(QuvindraPingErrorCode, {QuvindraPingErrorCode_NoError}, {QuvindraPingErrorCode_NetworkError},
                {QuvindraPingErrorCode_NotConnected}, {QuvindraPingErrorCode_PanelSettingOpen},
                {QuvindraPingErrorCode_MutilDevices}, {QuvindraPingErrorCode_DeviceOccupyed})
QV_WIZARD_CASES(QVCertRegisterErrorCode, {Registered, "IDS_MSG_CERTIFICATE_SUCCESS"},
                {FileNotExist, "IDS_MSG_CERTIFICATE_FILE_NOT_EXIST"},
                {FileInvalid, "IDS_MSG_CERTIFICATE_FILE"},
                {FileOversize, "IDS_MSG_CERTIFICATE_FILE_OVERSIZE"},
                {ScannerNotFound, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"},
                {ScannerNotFound2, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND"},
                {WrongPassword, "IDS_MSG_CERTIFICATE_PASSWORD"})
QV_WIZARD_CASES(BrackenConnectViewStatus, {BrackenDevicesSearching}, {BrackenDevicesFound},
                {BrackenNotAutoMode}, {PcWifiUnuseable}, {PcWiredConnect}, {PcWifiNotSupport},
                {DeviceBrackenNotFound}, {WifiConnectError}, {IpAddressSetError},
                {USBConnectFindNothingError}, {USBConnectMultiError}, {USBConnectDifferentError},
                {USBConnectOtherError})
QV_WIZARD_CASES(QVBlueToothViewStatus, {Connect}, {Verify}, {Failed}, {Lose}, {Cancel}, {Ssid})
QV_WIZARD_CASES(QVProfileImportViewStatus, {Process}, {Import})
QV_WIZARD_CASES(QVREDViewStatus, {WifiSearch_HARRIER}, {IPConnect_HARRIER}, {AuthenError_WIFI},
                {AuthenError_IP}, {ModeSetError}, {WifiSearch_PLOVER}, {IPConnect_PLOVER})
QV_WIZARD_CASES(QVSetingViewMode, {NormalMode}, {PrivacyMode})
QV_WIZARD_CASES(QVShowVideo, {GetCode}, {NoDisPlayVideo}, {DisPalyVideo})
QV_WIZARD_CASES(UIIdentifier, {btnRetry}, {btnCertifier}, {btnBack}, {btnNext}, {btnCancel}, {txtHelpOnline},
                {btnFalcon}, {btnRaven}, {btnRobin}, {btnHeroni}, {btnFinchi}, {btnOsprey}, {btnRadioWifi},
                {btnRadioUSB}, {tablelistBracken}, {txtHelpBrackenNothing}, {txtHelpScannerName},
                {txtHelpError})
QV_WIZARD_CASES(helpIconButtonTopic, {noErrorTopic}, {open_lcd_window}, {tb_connect_cannot})
QV_WIZARD_CASES(ButtonAlignment, {right}, {left})
QV_WIZARD_CASES(QVGuruImageViewStyle, {custom}, {forScanView})
#undef QV_WIZARD_CASES

template <> struct QVStringEnumTraits<qv::wizard::StartMode> {
    using enum qv::wizard::StartMode;
    static constexpr QVStringEnumCase<qv::wizard::StartMode> cases[] = {
        {Wifi_Mode, "-wifi"},   {Add_Mode, "-add"},
        {Account, "-account"},  {DirectUSB_Mode, "-DeviceType"},
        {Plist_Mode, "-plist"}, {Setup_Mode, "-setup"},
    };
};
template <> struct QVStringEnumTraits<qv::wizard::OldBundleStartMode> {
    using enum qv::wizard::OldBundleStartMode;
    static constexpr QVStringEnumCase<qv::wizard::OldBundleStartMode> cases[] = {
        {StartModeNormal, ""},
        {StartModeDirectUsb, "-direct"},
        {StartModePlist, "-plist"},
        {StartModePage2, "-page2"},
    };
};
template <> struct QVStringEnumTraits<qv::wizard::QVSocialLoginType> {
    using enum qv::wizard::QVSocialLoginType;
    static constexpr QVStringEnumCase<qv::wizard::QVSocialLoginType> cases[] = {
        {Microsoft, "microsoft.com"},
        {Apple, "apple.com"},
        {Google, "google.com"},
    };
};

} // namespace qv::profiles
