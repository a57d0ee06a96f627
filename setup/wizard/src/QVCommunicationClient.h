#pragma once

// The wizard's one link to the suite's other programs: it registers the wizard on the message bus,
// sends each request with a new session id under which it keeps the caller's answer closure, hands
// every answer to the closure of its session (as often as it comes) and the scan daemon's broadcast
// notices to the one broadcast handler. It keeps no other state: no retries, no time-outs.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/wizard/WizardTypes.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>

namespace qv::wizard {

// The wizard's states as the scan daemon is told them.
enum class WindowState : qint64 {
    State_Wizard_End = 0,
    State_Wizard_Start = 1,
    State_LetsUseWindow = 2,
    State_Robin_WifiConnect = 3,
    State_SettingTouchPanel = 4,
};

// Action names and payload keys of the wizard's messages.
namespace action {
inline constexpr char DEVICE_BRACKEN_SEARCH[] = "ACTION_DEVICE_BRACKEN_SEARCH";
inline constexpr char DEVICE_WIFI_CONNECT[] = "ACTION_DEVICE_WIFI_CONNECT";
inline constexpr char DEVICE_WIFI_CANCEL[] = "ACTION_DEVICE_WIFI_CANCEL";
inline constexpr char DEVICE_WIFI_INPUT[] = "ACTION_DEVICE_WIFI_INPUT";
inline constexpr char DEVICE_SELECT_STARTUP_MODE[] = "ACTION_DEVICE_SELECT_STARTUP_MODE";
inline constexpr char DEVICE_BRACKEN_SEARCH_RE[] = "ACTION_DEVICE_BRACKEN_SEARCH_RE";
inline constexpr char DEVICE_WIFI_CONNECT_RE[] = "ACTION_DEVICE_WIFI_CONNECT_RE";
inline constexpr char DEVICE_SYNC[] = "ACTION_DEVICE_SYNC";
inline constexpr char DEVICE_LETSUSE[] = "ACTION_DEVICE_LETSUSE";
inline constexpr char NOTIFICATION[] = "ACTION_NOTIFICATION";
inline constexpr char DAZU_WIZARD_STATE[] = "ACTION_DAZU_WIZARD_STATE";
inline constexpr char DEVICE_SCAN[] = "ACTION_DEVICE_SCAN";
inline constexpr char DEVICE_ON_USB_CONNECT_RE[] = "ACTION_DEVICE_ON_USB_CONNECT_RE";
inline constexpr char DEVICE_ON_USB_CABLE_REMOVE_RE[] = "ACTION_DEVICE_ON_USB_CABLE_REMOVE_RE";
inline constexpr char DEVICE_IS_USB_CABLE_REMOVE[] = "ACTION_DEVICE_IS_USB_CABLE_REMOVE";
inline constexpr char DEVICE_IS_CONNECT[] = "ACTION_DEVICE_IS_CONNECT";
inline constexpr char DEVICE_LCD_TYPE[] = "ACTION_DEVICE_LCD_TYPE";
inline constexpr char DEVICE_LCD_STATUS_CHANGE[] = "ACTION_DEVICE_LCD_STATUS_CHANGE";
inline constexpr char DEVICE_SCANNER_PROFILELIST[] = "ACTION_DEVICE_SCANNER_PROFILELIST";
inline constexpr char DEVICE_PROFILE_IMPORT[] = "ACTION_DEVICE_PROFILE_IMPORT";
inline constexpr char DAZU_OPEN_SCAN_WINDOW[] = "ACTION_DAZU_OPEN_SCAN_WINDOW";
inline constexpr char SCAN_WINDOW_SYNC_CLOUDPROFILE[] = "ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE";
inline constexpr char SCANER_SCAN_OR_CANCEL_CLICK[] = "ACTION_SCANER_SCAN_OR_CANCEL_CLICK";
inline constexpr char RED_WINDOW_CANCEL_CLICK[] = "ACTION_RED_WINDOW_CANCEL_CLICK";
inline constexpr char RED_SETVIEW_NEXT_CLICK[] = "ACTION_RED_SETVIEW_NEXT_CLICK";
inline constexpr char DEVICE_CERT_REGISTER[] = "ACTION_DEVICE_CERT_REGISTER";
inline constexpr char DEVICE_PING_NETWORK[] = "ACTION_DEVICE_PING_NETWORK";
inline constexpr char DEVICE_GET_SSID[] = "ACTION_DEVICE_GET_SSID";
inline constexpr char DEVICE_ENABLE_WECHAT_PROFILE[] = "ACTION_DEVICE_ENABLE_WECHAT_PROFILE";
inline constexpr char DEVICE_IS_NETWORK_AVAILABLE[] = "ACTION_DEVICE_IS_NETWORK_AVAILABLE";
} // namespace action

namespace info {
inline constexpr char ACTION[] = "ACTION";
inline constexpr char SESSIONID[] = "SESSIONID";
inline constexpr char CONNECTIONTYPE[] = "ConnectionType";
inline constexpr char DEVICESERIALNO[] = "DeviceSerialNo";
inline constexpr char MACADDRESS[] = "MacAddress";
inline constexpr char DEVICETYPE[] = "DeviceType";
inline constexpr char SETUPTYPE[] = "SetupType";
inline constexpr char WINDOWSTATE[] = "WindowState";
inline constexpr char IPADDRESS[] = "IP";
inline constexpr char HOMEACTION[] = "DazuAction";
inline constexpr char SYNCPROFILE[] = "SyncProfile";
inline constexpr char WIFITOOLMODE[] = "WifiToolMode";
inline constexpr char ISSKIPFIRMUPDATE[] = "IsSkipFirmUpdate";
inline constexpr char SELECTDEVICESERIALNO[] = "SelectDeviceSerialNo";
inline constexpr char CURRENTDEVICESERIALNO[] = "CurrentDeviceSerialNo";
inline constexpr char SEARCHTYPE[] = "SearchType";
inline constexpr char STARTUPMODE[] = "StartupMode";
inline constexpr char USERNAME[] = "Username";
inline constexpr char PASSWORD[] = "Password";
} // namespace info

// The broadcast actions of the scan daemon that reach the broadcast handler.
const QStringList& actionNamesFromDevice();

// One outcome for one request: the first of its answer, its send error and a time-out `ms` after
// start(). The function returned is true only for the first of them to call it; the time-out, when
// it comes first, runs `onTimeout` on `context`'s thread (nothing once `context` has gone).
std::function<bool()> startAnswerBound(QObject* context, int ms, std::function<void()> onTimeout);

class QVCommunicationClient {
public:
    using Handler = std::function<void(const QVariantMap& message)>;
    using ErrorHandler = std::function<void(const QVXPCError& error)>;

    // The wizard's one client (qvCommunicateClient), over the bus's shared service.
    static QVCommunicationClient& shared();
    // A client over `service` (none: requests keep their closures and send nothing).
    explicit QVCommunicationClient(QVXPCService* service);

    // Registers as "QVXPC_PROCESS_DAZU_WIZARD"; `error` gets every outcome, 0 included.
    void connectXPC(ErrorHandler error);
    // The one broadcast handler; a later one replaces it for broadcasts.
    void registerNotifacation(Handler registerHandler);
    // The receiving routine: the session's closure first, then the broadcast handler.
    void receive(const std::optional<QVariantMap>& message);
    // Stops receiving (the register name stays).
    void invalidate();

    void XPCWizardWindowState(WindowState windowState, DeviceType deviceType, qint64 setupType,
                              Handler handler, ErrorHandler communicateError);
    void XPCDeviceBrackenSearch(DeviceType deviceType, Handler handler, ErrorHandler communicateError);
    void XPCDeviceBrackenConnect(const std::optional<QVDevice>& device, const QString& ipAddress,
                                 ConnectMode connectMode, qint64 syncProfile, bool wifiToolMode,
                                 Handler handler, ErrorHandler communicateError);
    void XPCDeviceBrackenCancel(ConnectMode connectMode, Handler handler, ErrorHandler communicateError);
    // The Wi-Fi network's user name (sent also when empty) and password (only when not empty) for the
    // scanner of `device`.
    void XPCDeviceBrackenInput(const std::optional<QVDevice>& device, const std::optional<QString>& username,
                               const std::optional<QString>& password, Handler handler,
                               ErrorHandler communicateError);
    // The scanner's startup mode (0 normal, 1 fast) for the scanner of that model and serial number.
    void XPCDeviceSelectStartupMode(qint64 startupMode, qint64 deviceType, const QString& deviceSerialNo,
                                    Handler handler, ErrorHandler communicateError);
    void XPCDeviceIsUsbCableRemove(Handler handler, ErrorHandler communicateError);
    // The scanner's network questions: the ping (no "IP" when `ipAddress` is none), its Wi-Fi
    // status, the messenger profile and whether it is on an access point.
    void XPCDevicePingNetworkAndGetWeChat(const std::optional<QString>& ipAddress, bool isDeviceSetupSkip,
                                          bool isNeedPing, Handler handler, ErrorHandler communicateError);
    void XPCDeviceGetSsidAndWifiSignal(Handler handler, ErrorHandler communicateError);
    void XPCDeviceEnableWeChatProfile(Handler handler, ErrorHandler communicateError);
    void XPCDeviceIsNetworkAvailable(Handler handler, ErrorHandler communicateError);
    // Whether the scan daemon has a scanner on USB ("BConnect" 0 and its "DeviceType").
    void XPCGetIsConnect(Handler handler, ErrorHandler communicateError);
    // The panel status ("LCDStatus") of a touch-panel model.
    void XPCDeviceLCDStatus(DeviceType deviceType, Handler handler, ErrorHandler communicateError);
    void XPCGetProfileList(const QString& currentDeviceSerialNo, Handler handler,
                           ErrorHandler communicateError);
    void XPCProfileImport(const QString& selectDeviceSerialNo, const QString& currentDeviceSerialNo,
                          Handler handler, ErrorHandler communicateError);
    void XPCDazuOpenScanWindow(Handler handler, ErrorHandler communicateError);
    void XPCScanWindowSyncProfile(Handler handler, ErrorHandler communicateError);
    void XPCREDNoteCancelClick(Handler handler, ErrorHandler communicateError);
    // A certificate for the scanner of that serial number: "type", "Path" and "Password".
    void XPCDeviceCertRegister(const QString& deviceSerialNo, const QVariantMap& certificate, Handler handler,
                               ErrorHandler communicateError);
    // The privacy mode chosen for the scanner of that serial number.
    void XPCRedModeSetClick(bool isPrivacyMode, DeviceType deviceType, const QString& serialNumber,
                            Handler handler, ErrorHandler communicateError);

    // The connect request's keys after ACTION and SESSIONID, in the order they are added.
    static QVariantMap connectPayload(const std::optional<QVDevice>& device, const QString& ipAddress,
                                      ConnectMode connectMode, qint64 syncProfile, bool wifiToolMode);

    // The session id the last request was stored under (for tests of the answer routing).
    QString lastSessionID() const;
    // The last request's message and destination (for tests of what the window sends).
    QVariantMap lastRequest() const;
    QString lastDestination() const;

private:
    QString saveCommunBlockRetSessionID(Handler handler);
    void request(const char* destination, const char* actionName, const QVariantMap& payload, Handler handler,
                 ErrorHandler communicateError);

    QVXPCService* xpcService_;
    mutable std::mutex mutex_;
    QHash<QString, Handler> dicHandler_;
    QString notificationSession_;
    QString lastSession_;
    QVariantMap lastRequest_;
    QString lastDestination_;
};

} // namespace qv::wizard
