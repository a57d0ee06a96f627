#pragma once

// The scanner-side setting commands of the scan controller: network, proxy and DNS, certificates,
// the cloud service's link, the panel options (quick mode, error display), the scanner's identity
// (name, LAN address, trigger port) and a few model facts (boot mode, area code, model colour, the
// Robin's BCP variant). Each command picks the device object that can carry it, takes its lock,
// makes one device call and answers the device's result.
//
// Device objects: the touch-panel class (Falcon) and the Raven-generation class (Curlew) over USB,
// and the network classes of the connected Wi-Fi scanner: the telegram class (Raven to Plover) and
// the REST family's (Harrier).

#include "AuthInfo.h"
#include "UsbConnection.h"
#include "WifiConnection.h"

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVDevCtlFalcon.h"
#include "qv/device/QVDevCtlRavenWifi.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qv::resident::connection {

inline constexpr uint32_t kSettingRefused = 0xF0000001u;

// The NTP records of the profile exchange (codes 13 and 4109).
struct tag_ntpserverinfo_gt {
    uint8_t bytes[204];
    uint32_t value() const;
    QString server() const; // the 200-character field, NUL-terminated
};
struct tag_ntpserverinfo_st {
    uint8_t bytes[224];
    void set(uint32_t value, const QString& server, const QString& extra);
};
inline constexpr uint32_t kNtpGetCode = 13, kNtpSetCode = 4109;

// The records the certificate set-up reads: the count and the file names of the listed
// certificates (USB: 3476 bytes, count at 20, entries of 344 bytes from 36; network: the same
// without the 16-byte head of the reply, 3126 bytes).
QStringList certificateNamesOfList(const uint8_t* record, size_t size, size_t countOffset, size_t firstEntry);

class QVSettingCommands {
public:
    // The no-device test mode's answer for a function (3 detail, 4 Wi-Fi mode, 5 quick mode).
    using TestModeCall = std::function<uint32_t(int function, const QVariantList& in, QVariantList* out)>;
    // Tells the configuration controller the scanner is not valid (notifyScanner: 0).
    using InvalidScannerNotice = std::function<void()>;

    QVSettingCommands(QVUsbConnection& usb, QVWifiConnection* wifi, qv::Clock* clock = nullptr);

    void setTestMode(std::function<bool()> active, TestModeCall call) {
        m_testModeActive = std::move(active);
        m_testMode = std::move(call);
    }
    void setInvalidScannerNotice(InvalidScannerNotice notice) { m_notifyInvalid = std::move(notice); }
    // This computer's connector record for an interface (the challenge responses need its local id).
    void setConnectorInfo(std::function<QVariantMap(int)> info) { m_connectorInfo = std::move(info); }
    // Whether the controller has a network device finder (the LAN address needs one).
    void setHasNetworkFinder(std::function<bool()> has) { m_hasFinder = std::move(has); }

    // --- scan-run state these commands read and write
    std::atomic<uint32_t> m_uiScannedPaperCount{0};
    std::atomic<bool> m_bNeedSendEndJob{false};
    std::atomic<bool> m_bDisableMFDetect{false};
    std::atomic<bool> m_bErrorContinueScan{false};
    std::atomic<bool> m_bForceConnectForTamarack{false};

    // --- the commands; 0 or the device's code, kSettingRefused for a missing output or an
    // unsuitable device, kConnDeviceClosed when the device closed while the command waited.
    uint32_t DoSetupCertificatation(uint32_t kind, const QString& filePath, const QString& fileId,
                                    const QString& password);
    uint32_t DoGetScannerName(QString* name);
    uint32_t DoGetTriggerPort(uint32_t* port);
    uint32_t DoGetLanIpAddress(QString* address);
    uint32_t DoNotifyMultifeedSetting(bool disableDetection, bool imageSaved);
    uint32_t DoErrorDisplay(uint16_t code, uint32_t count);
    uint32_t DoGetDeviceDetailInfo(QVariantMap* detail);
    uint32_t DoGetWifiMode(int* mode);
    uint32_t DoSetNetWorkProxyAndDNS(const QVariantMap& settings);
    uint32_t DoGetQCloudStatus(int64_t kind, const QString& url);
    uint32_t DoSetQCloudInfo(const QVariantMap& credentials);
    uint32_t DoGetDeviceSupportsQCloudStatus(bool* supported);
    uint32_t DoSetDeviceClassicMode(int mode, const QString& profileId);
    uint32_t DoSetQuickMode(uint8_t mode);
    uint32_t DoGetQuickMode(uint8_t* mode);
    uint32_t DoGetIsBCPDevice(uint8_t* isBcp);
    // The last scan's paper mode of the connected scanner (1: the paper took the return path), read
    // without the device lock; kSettingRefused without `mode` or an open scanner.
    uint32_t DoGetLastScanSetPaperMode(int* mode);
    uint32_t DoGetDeviceModelColor(uint8_t* isColour);
    uint32_t DoGetReadTimeForPerformanceTesting(device::tag_recv_getreadtime_st* record);
    uint32_t DoSetNTPServerInfo(const tag_ntpserverinfo_st& record);
    uint32_t DoGetNTPServerInfo(tag_ntpserverinfo_gt* record);
    uint32_t DoSetNTPServerInfoInNetworkForTamarack(const QVariantMap& ntp);
    uint32_t DoGetNTPServerInfoInNetworkForTamarack(QVariantMap* ntp);
    uint32_t DoCheckQCloudServerStatusForTamarack(const QVariantMap& server);
    uint32_t DoCheckServerStatusForTamarack(const QVariantMap* description, const QString& target);
    uint32_t DoCheckAndAuthorizeNTPServerForTamarack(const QVariantMap& networkPath);
    uint32_t DoStopNetworkCommunicationForTamarack();
    // The scanner's profile save mode (1: privacy mode, profiles are not kept on the scanner).
    uint32_t DoSetProfileSaveModeForTamarack(int mode);
    // The profile exchange: a function code, the bytes to send and the reply. The touch-panel class
    // over USB, else the network scanner; the Harrier family answers its user-id, error-display and
    // invalid-user codes itself and carries the profile lists and the wizard state as JSON text.
    // `lockDevice` false: the caller holds the device lock (the button thread's polls).
    uint32_t DoProfileConfiguration(uint32_t code, const QByteArray& send, QByteArray* reply,
                                    bool lockDevice);
    // The panel's wizard mode and its snapshot (code 10).
    uint32_t DoGetWizardMode(int* mode, int* snapshot);
    // Switches the scanner's messenger profile on or off (code 4107 with the value).
    uint32_t DoSetWeChatProfile(int value);
    // Sets the panel's wizard mode (code 4106; a Harrier takes only 16, the end of its set-up, and
    // only over USB, where anything else answers 0 with nothing sent).
    uint32_t DoSetWizardMode(int mode);
    // The touch-panel scanner over USB: its single-mode and second mode flags are read anew from
    // its hardware status (0xF0000001 for any other connection).
    uint32_t DoUpdateProfileModeWithPublicParam();
    // Tells the scanner which user of this computer is connected (`valid`, code 4098) or that the
    // user is no longer valid (4100): 0; 1 without a user id or this computer's LAN address; 6 when
    // the notice cannot be built; 8 when the scanner refused it. A valid notice is kept for the
    // button thread, which repeats it every 10 seconds; an invalid one drops the kept copy.
    uint32_t notifyScannerWithUserIDValidate(bool valid, const QString& userId);
    QByteArray keptUserIdNotice() const;
    // The Harrier family's record of this computer's connector: `userExist` gets the reply's
    // "result_code" (0 when none), and a non-zero code merges its "connector_info" into `info`.
    uint32_t DoGetConnectorInfo(QVariantMap* info, uint32_t* userExist);
    void cancelReadForRobinWifi();

    // --- the setting sessions of the Wi-Fi setup tool and of the cloud link (start true, end false):
    // 0, the device's code, or kSettingRefused without a suitable device.
    uint32_t DoReserveOrReleaseByWifiTool(bool start);
    uint32_t DoReserveOrReleaseByQCloud(bool start);
    uint32_t DoReserveOrReleaseByQCloudForFALCON(bool reserve);
    // The daemon's own reservation (`lockDevice` false: the caller holds the device lock); a
    // network release drops the connection.
    uint32_t DoReserveOrReleaseForFALCON(bool reserve, bool lockDevice);
    // The home application's profile editor; a release in single mode ends with the daemon
    // reserving again.
    uint32_t DoReserveOrReleaseForProfile(bool reserve);
    // The Harrier family: a failed reserve is answered by one release and reserve; over the network
    // a release with `needReleaseDevice` also drops the connection.
    uint32_t DoReserveOrReleaseForTAMARACK(bool reserve, bool needReleaseDevice);
    // The Harrier family's profile transfer: one batch page for the profile editor, no retry.
    uint32_t DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry(bool reserve);
    // Connect to the Harrier family's scanner even while it is held.
    bool getForceConnectForTamarack() const { return m_bForceConnectForTamarack; }
    void setForceConnectForTamarack(bool force) { m_bForceConnectForTamarack = force; }
    // The connected scanner keeps itself for one computer (the Plover always).
    bool isDeviceSingleMode() const;

    // --- the authentication information with the scanner: start its generation (`challenge`: the
    // REST family's challenge, kept by the caller), cancel it, read its result (`status`: the REST
    // family's; `key`: Base64 text) and prove a stored key (the telegram class). 0, auth::kStartRefused,
    // auth::kResultFailed, auth::kStillGenerating, kSettingRefused or the device's code.
    uint32_t DoGenerateAuthInfo(QString* challenge, bool lockDevice);
    uint32_t DoGenerateAuthInfoCancel(const QString& challenge);
    uint32_t DoGetGenerateAuthInfoResult(uint32_t* status, QString* key, const QString& challenge,
                                         bool lockDevice);
    uint32_t DoGenerateAuthInfoCheck(const QString& key, bool lockDevice);

    // --- the admission of this computer by a scanner on USB: fetches the scanner's key for
    // `serial` and keeps it. 0 when admitted, when the firmware predates the scheme or when a key is
    // stored already; kSettingRefused without a serial number; else the scanner's code.
    uint32_t requestAndGetAuthInfoByUSB(uint8_t hardwareType, const QString* serial, AuthKeyStore& keys);

    // --- without a device command
    void setErrorContinueScan();
    void resetErrorContinueScan();
    void NotifyInvalidScanner();
    // After a scan: the panel shows the end of the job with the sheet count.
    void displayErrorOnDevice();
    bool isBootMode();
    // The primary device's firmware version (device property 31); empty without one.
    QString firmwareVersion() const;
    bool isWifiDisable();
    uint8_t getDeviceAreaCode();

    // The primary device and its connection kind (1 USB, 2 network, 0 none).
    device::QVDevCtl* primary() const;
    int connectionKind() const;
    uint8_t hardwareType() const;

private:
    device::QVDevCtlFalcon* falconUsb() const;
    device::QVDevCtlCurlew* curlewUsb() const;
    device::QVDevCtlRavenWifi* ravenWifi() const;   // the telegram class, open over the network
    device::QVDevCtlTamarack* tamarackWifi() const; // the REST family's class, open over the network
    // Runs `command` on the open Harrier under its device lock; kSettingRefused without one.
    uint32_t underTamarack(const std::function<uint32_t(device::QVDevCtlTamarack*)>& command);
    // Order P: the object of the primary's connection kind (the network object only for
    // `networkTypes`, when given); null when none suits.
    device::QVDevCtl* primaryObject(std::initializer_list<uint8_t> networkTypes, bool* network) const;
    uint32_t lock(device::QVDevCtl* device);
    // The Harrier family's reservation with the holder named on its batch page.
    uint32_t tamarackForHolder(bool reserve, bool daemon, bool profile, bool cloudOrTool, bool needRelease);
    // Changes the operation mode to 1, runs `command`, changes it back to 0 (always), under the lock.
    uint32_t operationModeBracket(device::QVDevCtl* device, bool network, const char* failureText,
                                  const std::function<uint32_t()>& command);
    uint32_t changeOperationMode(device::QVDevCtl* device, bool network, uint32_t mode);
    bool testMode() const { return m_testModeActive && m_testModeActive() && m_testMode; }
    // The test mode's answer of a function; `take` gets its first output.
    uint32_t testModeCall(int function, const std::function<void(const QVariant&)>& take);
    // Order A: the touch-panel class over USB, else the network scanner; null when neither.
    device::QVDevCtl* orderA(device::QVDevCtlFalcon** falcon, device::QVDevCtlRavenWifi** wifi) const;
    // Runs `command` on the order-A object (one of the two is set) under the device lock;
    // kSettingRefused without one.
    uint32_t
    underOrderA(const std::function<uint32_t(device::QVDevCtlFalcon*, device::QVDevCtlRavenWifi*)>& command);

    QVUsbConnection& m_usb;
    QVWifiConnection* m_wifi;
    qv::Clock* m_clock;
    std::function<bool()> m_testModeActive;
    TestModeCall m_testMode;
    InvalidScannerNotice m_notifyInvalid;
    mutable std::mutex m_noticeMutex;
    QByteArray m_pProfileOperateModeUserID_sendData; // guarded by m_noticeMutex
    std::function<bool()> m_hasFinder;
    std::function<QVariantMap(int)> m_connectorInfo;
    // The request that carries the response to a REST family's challenge (empty without one).
    QVariantMap challengeRequest(const QString& challenge) const;
};

// The admission's device: the setting commands on the connected scanner.
class SettingsAuthDevice : public AuthDevice {
public:
    explicit SettingsAuthDevice(QVSettingCommands& commands) : m_commands(commands) {}
    uint32_t generate(QString* challenge) override;
    uint32_t result(uint32_t* state, QString* key, const QString& challenge) override;
    uint32_t cancel(const QString& challenge) override;

private:
    QVSettingCommands& m_commands;
};

} // namespace qv::resident::connection
