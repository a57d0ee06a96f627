#pragma once

// The profile side's one client of the scan daemon (and, for the data folder, of the registration
// engine). Every request of the profile and preferences windows is one method: it keeps the caller's
// handlers under a fresh session id, sends one message (ACTION, SESSIONID and the request's payload)
// through the home application's bus client and returns at once.
//
// Every request ends in exactly one outcome:
// - the reply: the request's converter turns the daemon's answer into the caller's value and calls
//   the reply handler once;
// - a failed send: the error handler gets the bus's code (1, 7, 8);
// - silence: when no usable answer comes within requestTimeoutMs() (120 s unless set), the error
//   handler gets kCodeRequestTimeout. A reply that the converter cannot use (a device state
//   without "State", an IP connection without an integer "ERROR_CODE") calls nothing by itself.
// Requests whose reply nobody reads (the answers to the daemon's own questions, the cloud mode,
// the cancels) end with their send. Once a request has ended, neither its handlers nor the bus
// client's block for its session stay registered, so a second answer with the same SESSIONID, or an
// answer from a process the request did not go to, calls nothing.
//
// Threads: request methods may be called from any thread and never wait. Reply handlers run on the
// bus's receive queue, error handlers on its send queue or on the time-out thread; a caller that
// touches a window moves that work to the main thread itself.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/profiles/Applications.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/Template.h"
#include "qv/profiles/main/InformationKey.h"

#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

namespace qv::profiles {

// ---- records the requests carry ----

// A scanner's details as the preferences window shows them.
struct QVDeviceInfo : BaseStruct<QVDeviceInfo> {
    QString Vendor;
    QString DeviceSerialNo;
    qint64 ConnectType = 0, Power = 0, BatteryLeft = 0, UpdateFirm = 0, ScanCount = 0, RollerSetCount = 0,
           RollerSet = 0, PadAssyCount = 0, PadSet = 0, DeviceState = 0;
    QString FirmwareVersion;
    qint64 WifiDisableMode = 0;
    static const FieldTable& fields();
    static QVDeviceInfo from(const QVariantMap& dict) { return QVDeviceInfo().load(dict); }
    // Every field but the Wi-Fi disable mode.
    friend bool operator==(const QVDeviceInfo& a, const QVDeviceInfo& b) {
        const auto tie = [](const QVDeviceInfo& d) {
            return std::tie(d.Vendor, d.DeviceSerialNo, d.ConnectType, d.Power, d.BatteryLeft, d.UpdateFirm,
                            d.ScanCount, d.RollerSetCount, d.RollerSet, d.PadAssyCount, d.PadSet,
                            d.DeviceState, d.FirmwareVersion);
        };
        return tie(a) == tie(b);
    }
};

// A certificate to register in a scanner; its password travels to the daemon and nowhere else.
struct QVCertificate : BaseStruct<QVCertificate> {
    qint64 type = 0;
    QString Path;
    QString Password;
    static const FieldTable& fields();
};

// The extension applications without the four document-conversion entries that the installed
// conversion suite makes redundant: when exactly four entries are the outside suite's converters,
// the suite's own four helpers go; otherwise the outside suite's entries go.
QList<QVExtApplication> getExtAppLists(const QList<QVExtApplication>& extAppList);

// ---- what the converters hand to the callers ----

struct ProfileOpenResult {
    std::optional<QList<QVProfile>> Profiles;
    std::optional<QList<QVTemplateType>> Templates;
    std::optional<QVariantList> IconList;
    std::optional<QList<QVDevice>> Devices;
    std::optional<QVDevice> SelectDevice;
    std::optional<qint64> DeviceStatus;
    std::optional<qint64> ErrorCode; // "Error Code"
    std::optional<QVComSetting> Common;
    std::optional<QString> ReservedApp;
    std::optional<qint64> ConnectType;
    std::optional<QVariantMap> ExtAppSettings;
};

struct ProfileDeviceChangeResult {
    qint64 errorCode = 0;
    QString serialNo;
    QList<QVProfile> profiles;
    QList<QVDevice> devices;
    qint64 createDefaultProfile = 0;
};

struct EnvsettingOpenResult {
    std::optional<QList<QVDevice>> Devices;
    std::optional<QVSelectDevice> SelectDevice;
    std::optional<QVComSetting> Common;
    std::optional<QList<QVProfile>> Profiles;
    std::optional<QVariantMap> ExtAppSettings;
    std::optional<QStringList> UserIconList;
    std::optional<qint64> ERROR_CODE;
};

struct EnvsettingSaveProfiles {
    QList<QVProfile> Profiles;
    std::optional<qint64> ERROR_CODE;
};
struct EnvsettingSaveUSB {
    QVariantList USBConnectDevice;
    std::optional<qint64> ERROR_CODE;
    std::optional<QVariant> LCDStatus;
};
// No value, the bare error code, the profiles shape or the USB shape.
using EnvsettingSaveResult = std::variant<std::monostate, qint64, EnvsettingSaveProfiles, EnvsettingSaveUSB>;

struct DeviceDetailResult {
    std::optional<QVDeviceInfo> DeviceDetail;
    std::optional<qint64> ERROR_CODE;
};
struct DeviceDeleteResult {
    std::optional<QList<QVProfile>> Profiles;
    std::optional<QList<QVDevice>> Devices;
    std::optional<QVSelectDevice> SelectDevice;
    std::optional<qint64> ERROR_CODE;
};
struct DeviceChangeResult {
    std::optional<QList<QVDevice>> Devices;
    std::optional<QVSelectDevice> SelectDevice;
};
struct DeviceConnectResult {
    std::optional<qint64> ERROR_CODE;
    std::optional<QString> PC_NAME;
    std::optional<QVariantMap> SelectDevice; // as the daemon sent it
    std::optional<qint64> ProfilesCountOver;
};
struct DeviceStateForZQResult {
    std::optional<qint64> State;
    std::optional<qint64> ConnectType;
    qint64 WifiMode = 0;
};
struct NTPInfoResult {
    std::optional<qint64> ServerType;
    std::optional<QString> ServerName;
};
struct WizardDeviceConnectResult {
    std::optional<QVariantList> USBConnectDevice;
    std::optional<QVariant> LCDStatus;
    std::optional<qint64> ERROR_CODE;
};
struct ErrorCodeResult {
    std::optional<qint64> ERROR_CODE;
};
// The IP connection: the daemon's code, or with code 3 the name of the computer that holds the
// scanner ("" when the daemon sent none).
using IPAddressDesignResult = std::variant<qint64, QString>;

// The reply's "Status" under the converter's own name (NetStatus, ProxySetting, AccountStatus,
// AccountSetting, QCloudSupport).
struct StatusResult {
    std::optional<qint64> status;
    std::optional<qint64> DeviceStatus; // the network status only
    std::optional<qint64> ERROR_CODE;
};

// ---- the controller ----

class QVTaskController {
public:
    using ErrorHandler = std::function<void(const QVXPCError& error)>;
    template <class T> using Handler = std::function<void(const T& result)>;
    using MessageHandler = qv::dazu::QVCommunicationClient::MessageHandler;
    // The selected scanner of the profile windows' common state, when it holds a device record.
    using SelectedDeviceSource = std::function<std::optional<QVDevice>()>;

    static constexpr int kDefaultRequestTimeoutMs = 120 * 1000;
    static constexpr char kErrorDomain[] = "jp.co.quelt.QuvindraDazu.ProfileTask";
    static constexpr int kCodeRequestTimeout = 9;

    // The one instance, over the home application's bus client.
    static QVTaskController& shared();
    explicit QVTaskController(qv::dazu::QVCommunicationClient& client);
    ~QVTaskController();
    QVTaskController(const QVTaskController&) = delete;
    QVTaskController& operator=(const QVTaskController&) = delete;

    qv::dazu::QVCommunicationClient& qvXPCClient() const;
    void setSelectedDeviceSource(SelectedDeviceSource source);
    // The selected scanner's serial number; empty without a selected device record.
    QString selectedDeviceSerialNo() const;

    void setRequestTimeoutMs(int ms);
    int requestTimeoutMs() const;
    // Requests that have not ended yet (tests and diagnostics).
    int pendingCount() const;

    // ---- profiles ----
    void XPCProfileOpen(Handler<ProfileOpenResult> handler, ErrorHandler errorHandler);
    void XPCProfileDeviceChange(const QString& deviceID, Handler<ProfileDeviceChangeResult> handler,
                                ErrorHandler errorHandler);
    void XPCProfileSaveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                           const std::optional<QString>& profileID, std::optional<qint64> IsForZQUse,
                           std::optional<qint64> IsCheckProfileCount, Handler<qint64> handler,
                           ErrorHandler errorHandler);
    void XPCProfileAppAdd(const QList<QVCustomApplication>& appList, qint64 index, Handler<qint64> handler,
                          ErrorHandler errorHandler);
    void XPCDeviceSaveDevice(const QVDevice& device, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCDeviceCertRegister(const QString& deviceSerialNo, const QVCertificate& certificate,
                               Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCProfileWindowStatus(qint64 state, qint64 reLaunchFlag, Handler<qint64> handler,
                                ErrorHandler errorHandler);
    void XPCProfileScan(const QVProfile& profile, qint64 needSync, Handler<qint64> handler,
                        ErrorHandler errorHandler);
    // The answer to the daemon's request to save the scan profile; no reply is read.
    void XPCDeviceScan(const std::optional<QVProfile>& profile, Handler<QVariant> handler,
                       ErrorHandler errorHandler);

    // ---- environment settings ----
    void XPCEnvsettingOpen(qint64 isOpenEnv, Handler<EnvsettingOpenResult> handler,
                           ErrorHandler errorHandler);
    void XPCEnvsettingSave(const QVComSetting& common, std::optional<qint64> UpdateProfile,
                           std::optional<qint64> needDevice, std::optional<qint64> AccountChange,
                           const std::optional<QString>& DeviceSerialNo,
                           Handler<EnvsettingSaveResult> handler, ErrorHandler errorHandler);

    // ---- devices ----
    void XPCDeviceDetail(const QString& deviceSerialNo, Handler<DeviceDetailResult> handler,
                         ErrorHandler errorHandler);
    void XPCDeviceDelete(const QString& deviceSerialNo, Handler<DeviceDeleteResult> handler,
                         ErrorHandler errorHandler);
    void XPCIPAddressDesign(const QString& IP, const QString& deviceSerialNo, qint64 forceConnect,
                            Handler<IPAddressDesignResult> handler, ErrorHandler errorHandler);
    void XPCFirmUpdate(const QString& deviceSerialNo, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCFirmUpdateForZQ(const QString& deviceSerialNo, Handler<ErrorCodeResult> handler,
                            ErrorHandler errorHandler);
    void XPCDeviceExpendReset(const QString& deviceSerialNo, const QVariant& resetType,
                              Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCDeviceState(const QString& deviceSerialNo, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCGetDeviceStateForZQ(const QString& deviceSerialNo, std::optional<qint64> IsRetry, qint64 IsNTPOK,
                                Handler<DeviceStateForZQResult> handler, ErrorHandler errorHandler);
    void XPCDeviceChange(Handler<DeviceChangeResult> handler, ErrorHandler errorHandler);
    void XPCDeviceProfileChange(const QString& deviceID, const QString& profileID,
                                const std::optional<QVProfile>& profileInfo, Handler<qint64> handler,
                                ErrorHandler errorHandler);
    void XPCActionDeviceConnect(std::optional<qint64> ForceConnect, Handler<DeviceConnectResult> handler,
                                ErrorHandler errorHandler);
    void XPCUserNameCheck(const QString& UserName, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCGetNTPInfo(const QString& deviceSerialNo, Handler<NTPInfoResult> handler,
                       ErrorHandler errorHandler);
    void XPCSetNTPInfo(const QString& deviceSerialNo, qint64 serverType, const QString& serverName,
                       bool IsFromAddEdit, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCDeviceAdmitCancel(Handler<qint64> handler, ErrorHandler errorHandler);
    void getDazuWizardDeviceConnect(Handler<WizardDeviceConnectResult> handler, ErrorHandler errorHandler);
    void XPCProfileAndAppSave(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                              const QList<QVCustomApplication>& appList, qint64 cusIndex,
                              Handler<qint64> handler, ErrorHandler errorHandler);
    // The daemon's question answered with its own message (its SESSIONID kept); nothing registered.
    void XPCGetEditingDeviceInfoRE(const QVariantMap& sendInfo, ErrorHandler errorHandler);

    // ---- network, cloud account and data folder ----
    void XPCGetScannerNetStatus(const QString& serialNo, Handler<StatusResult> handler,
                                ErrorHandler errorHandler);
    void XPCSetProxySetting(const QVariantMap& proxyInfo, Handler<StatusResult> handler,
                            ErrorHandler errorHandler);
    void XPCGetAccountInfo(Handler<StatusResult> handler, ErrorHandler errorHandler);
    void XPCSetAccountInfo(const QVariantMap& accountInfo, Handler<StatusResult> handler,
                           ErrorHandler errorHandler);
    void XPCGetScannerSupportQCloud(Handler<StatusResult> handler, ErrorHandler errorHandler);
    void XPCSetQCloudMode(qint64 mode, ErrorHandler errorHandler);
    void XPCScanCloudSync(qint64 state, Handler<qint64> handler, ErrorHandler errorHandler);
    void XPCQCloudProfileSaveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                                 const std::optional<QVDevice>& selectDevice,
                                 const std::optional<QVComSetting>& commonSetting, Handler<qint64> handler,
                                 ErrorHandler errorHandler);
    void XPCRootChangeCheck(const QString& path, Handler<qint64> handler, ErrorHandler errorHandler);
    // The long operations of the registration engine: every answer under the returned session id
    // reaches `handler`, every progress message `progress`; cancel with the returned id.
    QString XPCRootChange(const QString& path, const QVariant& moveData, bool oldHomeAccess, bool delSyncData,
                          MessageHandler handler, MessageHandler progress, ErrorHandler communicateError);
    QString XPCRawDataDel(MessageHandler handler, MessageHandler progress, ErrorHandler communicateError);
    void XPCRootChangeCancel(const QString& session, ErrorHandler communicateError);
    void XPCRawDataDelCancel(const QString& session, ErrorHandler communicateError);

    // ---- reply converters, called by the bus client for the replies ----
    // The reply's integer ERROR_CODE; 0 when it is absent or not an integer.
    static qint64 handerOnlyErrorCode(const QVariantMap& reply);
    static ProfileOpenResult profileOpenResult(const QVariantMap& reply);
    static ProfileDeviceChangeResult profileDeviceChangeResult(const QVariantMap& reply);
    static EnvsettingOpenResult envsettingOpenResult(const QVariantMap& reply);
    static EnvsettingSaveResult envsettingSaveResult(const QVariantMap& reply);
    static DeviceDetailResult deviceDetailResult(const QVariantMap& reply);
    static DeviceDeleteResult deviceDeleteResult(const QVariantMap& reply);
    static DeviceChangeResult deviceChangeResult(const QVariantMap& reply);
    static DeviceConnectResult actionDeviceConnectResult(const QVariantMap& reply);
    static DeviceStateForZQResult deviceStateForZQResult(const QVariantMap& reply);
    static NTPInfoResult ntpInfoResult(const QVariantMap& reply);
    static WizardDeviceConnectResult wizardDeviceConnectResult(const QVariantMap& reply);
    static StatusResult statusResult(const QVariantMap& reply);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace qv::profiles
