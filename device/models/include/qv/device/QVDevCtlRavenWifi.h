#pragma once

// The device class of the scanners connected over Wi-Fi: the Raven generation's command vocabulary
// sent as telegrams through the network framework, the reservation for this computer with its
// keep-alive, the device lock and the lock that keeps other programs off network scanners, the
// hardware-status decoding, the error mapping and the button and status watch.

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVNetworkLoop.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVTouchPanelHost.h"
#include "qv/device/QVWifiScannerLink.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

namespace qv::device {

inline constexpr uint32_t QV_WIFI_AUTH_PENDING = 0x4003;
inline constexpr uint32_t QV_WIFI_OLD_INTERFACE = 0x30006;
inline constexpr uint32_t QV_WIFI_CHECK_CONDITION = 0x20002, QV_WIFI_ALREADY_OCCUPIED = 0x20006;
inline constexpr uint32_t QV_WIFI_SEND_RECEIVE = QV_NET_SOCKET_ERROR, QV_WIFI_CONNECTION = 0x10003,
                          QV_WIFI_PROCESSING = 0x30003;

namespace wifinotes {
inline constexpr char Disconnect[] = "FALCON wifi disconnect";
inline constexpr char OccupyForWifi[] = "Device Change Occupy For Wifi";
inline constexpr char DeviceInfo[] = "DeviceChange_DeviceInfo";
inline constexpr char RobinBatteryLow[] = "Robin Battery Low";
inline constexpr char RobinBatteryStatus[] = "robin_battery_status";
inline constexpr char RobinBatteryPower[] = "robin_battery_power";
} // namespace wifinotes

// What the scan controller and the profile choose for a scan beyond the base's properties.
struct QVWifiScanOptions {
    uint8_t feedModeSelector = 0; // the panel's feed mode of the host-id family (0, 1, 2)
    uint8_t paperPath = 0;        // the Plover's paper path (0, 1, other)
    uint8_t jobMode = 0;          // the job mode of the Falcon and Condor
    bool escan = false;           // the Plover's ESCAN flag
    bool cropScan = false;        // the Robin's crop-scan setting
    bool needCheckRPP = false;
    int commonValue17 = 0, commonValue49 = 0;             // the scan profile's common values
    int compressionOverride = -1, jpegQualityManual = -1; // the daemon's overrides (-1: none)
    QVariantMap appInfo; // the application's information dictionary (the JPEG keys)
    // The side selection of the network image read (0 both sides, 1 front only, 2 none); -1 takes
    // it from the scan side (property 1): front only for 1, both sides otherwise.
    int sideSelection = -1;
};

class QVDevCtlRavenWifi : public QVDevCtlCurlew, public QVNetworkModel {
public:
    // `link` is the framework's connection object; without one every telegram fails with 0xF0000001.
    QVDevCtlRavenWifi(QVScanHost* host, std::unique_ptr<QVWifiScannerLink> link, qv::Clock* clock = nullptr);
    ~QVDevCtlRavenWifi() override;

    void setDevCtlType(uint16_t type) { m_ucHardWareType = uint8_t(type); }
    uint32_t CreateDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive,
                          QVWifiScannerLink::CallBack callback, uint64_t hostId);
    uint32_t ReleaseDevice(bool notify);
    // The scanner left the network: nothing more is sent to it beyond the release, and the device
    // lock and the program lock are given back (waiting for a scan in progress to let go).
    virtual uint32_t HandleDisconnect();
    // The scan controller's network cut-off: a release then ends no job.
    void SetNetworkCutOff(bool cutOff) { m_bNetworkCutOff = cutOff; }
    uint32_t ReserveDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive,
                           uint32_t reserveMode);
    // The Plover's re-reservation with the given host id; an already-occupied answer in reserve
    // mode 0 stops the keep-alive.
    uint32_t ReserveDevice_Plover(const QVariantMap& deviceInfo, const QString& password, uint8_t keepAlive,
                                  uint64_t hostId, uint32_t reserveMode);
    uint32_t ReleaseScanner(bool notify);
    uint32_t DoStopKeepAlive();
    void CloseConnection();

    uint32_t DoCreateDevice() override;
    // The Robin's threads end here.
    uint32_t DoReleaseDevice() override;
    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoCheckScanReady() override { return QV_OK; }
    uint32_t DoCheckReturnError(uint32_t code) override;
    uint32_t RequestSense(QVPetrel_SENSE* sense) override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t DoEndJobAndReleaseAfterScan() override;
    uint32_t DoErrorDisplay(uint16_t code, uint32_t count, bool showCount);
    uint32_t ErrorDisplay(uint16_t code, uint32_t count, bool withCount) override {
        return DoErrorDisplay(code, count, withCount);
    }
    // The reaction to a button event the scanner reports through the connection callback.
    uint32_t CheckButtonClick();
    // The Plover's long-page request as the connection callback sets it from the event code.
    void SetPloverLongPageRequest(bool on) { m_bPloverLongPage = on; }
    uint32_t CancelReadImageData() override;

    // --- identity and settings
    uint32_t GetDeviceID() override;
    uint32_t GetFirmVersion(uint8_t* block80);
    uint32_t GetHardwareInfo(QVPetrel_HARDWARE_INFO* info);
    uint32_t GetVitalHardwareInfo();
    using QVDevCtlCurlew::GetDeviceInfomation;
    // The 70-byte device-information record.
    uint32_t GetDeviceInfomation(uint8_t* record70);
    uint32_t DoGetEEPROMMInfo(uint8_t* buffer, uint8_t memoryType);
    uint32_t DoSetDevicePowerOffTime(uint8_t value, uint8_t second) override;
    uint32_t DoGetDevicePowerOffTime(uint8_t* value, uint8_t* second) override;
    uint32_t DoSetBatterySaveTime(uint8_t value, uint8_t second) override;
    uint32_t DoGetBatterySaveTime(uint8_t* value, uint8_t* second) override;
    uint32_t DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) override;
    uint32_t DoClearCount(uint8_t which) override;
    // The profile-information exchange; the reply's payload (capped to the reply buffer) is copied out.
    uint32_t DoSetupProfileInfo(uint32_t code, const uint8_t* data, uint32_t size, QByteArray* reply);
    // The same, tried up to ten times while the scanner answers 8 (200 ms apart).
    uint32_t ProfileConfiguration(uint32_t code, const uint8_t* data, uint32_t size, QByteArray* reply);
    // The host id and user name registered in a scanner not reserved yet ("HostID", "UserName").
    uint32_t DoGetHostIDInfo(QVariantMap* result, const QVariantMap& deviceInfo, const QString& password,
                             double keepAlive, QVWifiScannerLink::CallBack callback);
    // Settings passed to the scanner as they are.
    uint32_t DoSetDisplayPaperDustInfo(bool show);
    uint32_t DoGetDisplayPaperDustInfo(bool* show);
    uint32_t DoClearDustCleaningCounter();
    uint32_t SetQuickMode(uint8_t mode);
    uint32_t GetQuickMode(uint8_t* mode);
    uint32_t DoSetDeviceClassicMode(uint32_t mode, const QString& profileId);
    uint32_t DoHostIDOperation(uint8_t operation, const uint8_t* outData, uint8_t** inData);
    uint32_t DoGetReadTime(uint8_t* record48);
    uint32_t DoGetWlanMode(int32_t* mode);
    uint32_t SetWiFiNetwork(const QVariantMap& settings);
    uint32_t ConcurrentModeEnd();
    uint32_t getConcurrentWifiInfo();
    uint32_t getTriggerPort(uint32_t* port);
    // The Plover's details go through DoSetNetworkDetails_Plover: here it answers 35 and sends nothing.
    uint32_t DoSetNetworkDetails(const QVariantMap& details);
    uint32_t DoSetNetworkDetails_Plover(const QVariantMap& details);
    uint32_t DoChangeOperationMode(uint32_t mode);
    uint32_t DoGetQVCloudStatus(int64_t kind, const QString& url);
    uint32_t DoSetQVCloudInfo(const QVariantMap& info);
    // 802.1X device information, the authentication information the scanner generates and checks,
    // and its certificates (kinds as the scanner numbers them).
    uint32_t DoGetDeviceInfo(uint8_t* info560);
    uint32_t DoGenerateAuthInfo();
    uint32_t DoGenerateAuthInfoCancel();
    uint32_t DoGenerateAuthInfoResult(uint8_t* result64);
    // The 64 bytes of authentication data in; the scanner's 4-byte answer back in their place.
    uint32_t DoCheckAuthInfo(uint8_t* authData64);
    uint32_t GetCertificateList(uint16_t kind, uint8_t* list3126);
    uint32_t DeleteCertificateFile(uint16_t kind, const QString& fileName);
    uint32_t UploadCertificateFile(const QString& path, const QString& fileId);
    uint32_t RegisterCertificateFile(uint16_t kind, const QString& fileId, const QString& password);

    // --- the Robin's battery and continue-scan threads
    // The 11-byte Wi-Fi status record (signal level at byte 4, battery at bytes 7, 8 and 10), read
    // under the device lock this takes itself; while the battery thread is stopped the wait for the
    // lock gives up with 0xD0010003.
    uint32_t GetWifiDevIntensity(uint8_t* record11);
    // The battery state (1 no battery, 3 or 4 charging) and level; the caller holds the device lock.
    // Other models answer 0 and leave the outputs.
    uint32_t GetBatteryInfo(uint32_t* state, uint32_t* level);
    uint32_t CreateGetBatteryInfoThread();
    uint32_t CreateContinueScanThread();
    void DestroyGetBatteryInfoThread();
    void DestroyContinueScanThread();
    static void ThreadGetBatteryInfo(QVDevCtlRavenWifi* device);
    static void ThreadContinueScan(QVDevCtlRavenWifi* device);
    bool BatteryThreadActive() const { return m_bGetBatteryInfoThreadActive; }
    bool ContinueScanThreadActive() const { return m_bContinueScanThreadActive; }
    uint8_t VitalCapabilities() const { return m_ucVitalCapabilities; }
    uint8_t DeviceInfoCapability() const { return m_ucDeviceInfoCapability; }
    // Bits 7, 6, 5 and 0 of byte 130 of the vital hardware information (RED mode, the two firmware
    // capability bits and searchable PDF in the scanner).
    uint8_t VitalProductCapabilities() const { return m_ucVPD130; }
    bool PloverEEPROMFlag() const { return m_bPloverEEPROMFlag; }

    // --- scan cycle
    QVWifiScanOptions& ScanOptions() { return m_scan; }
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetPreReadMode() override;
    uint32_t SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO* back) override;
    void MakeWindowDescriptor(const QVPetrel_WINDOW_INFO* window, uint8_t* descriptor48) const;
    uint32_t DoBatch(bool start) override;
    uint32_t DoScannerControl(uint8_t code);
    uint32_t DoStartScan() override;
    // Front and back are new allocations of the caller's (std::free).
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontSize, uint8_t** back,
                            uint32_t* backSize) override;
    void ReleaseImageData(uint8_t** data);
    uint32_t GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) override;
    uint32_t GetPaperLength(uint8_t side, uint16_t* length) override;
    uint32_t DoLoadPaperEx(bool* first, bool* end, const uint8_t* front, uint32_t frontLength,
                           QV_SCAN_PARAMS* params) override;
    uint32_t NeedLoadPaper(bool* needLoad, bool* button) override;
    uint32_t DoADFCheck() override;
    uint32_t DoClearDeviceDataBuf(bool cancel) override;
    uint32_t DoSendLUTTable() override { return QV_OK; }
    uint32_t DoTryLampOn() override { return QV_OK; }
    uint32_t SendLUT() { return QV_OK; }
    bool isMultiScan() const override { return m_ucHardWareType == 32 && m_props.paperSize == 0x8001; }
    // The page loop of a batch, on its own thread.
    uint32_t CreateMainScanThread() override;
    // The hardware status in the layout the Robin loops' wait reads.
    uint32_t GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* status) override;
    // --- what the network page loops ask of the class
    void LockNetworkDevice() override { LockDeviceForCall(); }
    void ReleaseNetworkDevice() override;
    uint32_t ReadJamStatus(int32_t* batteryLevel, int32_t* edgeField) override;
    bool ReadPending() const { return m_bReadPending; }
    uint8_t SideSelection() const;

    // The device lock: a try-wait, 0xE0020002 while someone else holds it.
    uint32_t LockDevice();
    uint32_t UnlockDevice();
    bool LockDeviceForCall() override;
    void UnlockDeviceForCall() override { UnlockDevice(); }
    bool OnWifi() const override { return true; }
    // The lock that marks this computer's daemon as holding a network scanner (shared with the
    // scanner-log reader), in the per-user runtime folder.
    bool LockWifiScanner();
    void UnlockWifiScanner();
    static std::string WifiLockFilePath();

    // The raw hardware-status reply (48 or 32 bytes) and the host-id form's choice.
    uint32_t GetRawHardwareStatus(uint8_t* reply48);
    bool HostIdStatusForm() const;
    uint8_t SetAndConvertScannerStatus(int status);

    bool Created() const { return m_bDeviceOpened.load(); }
    bool AuthenticationPending() const { return m_bAuthPending; }
    bool REDAuthentication() const { return m_bREDAuth; }
    // The scanner is in single (one-computer) mode, as its last status said.
    bool SingleMode() const { return m_bSingleMode; }
    // The holders the watch last read (the caller holds the device lock: the watch writes them).
    QVOccupancyFlags Holders() const override {
        QVOccupancyFlags o;
        o.hold = m_bOccupied, o.networkHold = m_bOverWifi;
        o.tool = m_uiToolWord & 1, o.firmwareTool = (m_uiToolWord >> 8) & 1;
        o.cloudHold = m_bCloudOccupied, o.cloudTool = (m_uiToolWord >> 24) & 1;
        o.profile = m_bByProfile, o.panel = m_bPanelInUse, o.wifiSwitch = true;
        o.cloudEnabled = m_bCloudEnabled, o.singleMode = m_bSingleMode;
        return o;
    }
    int FailureCount() const { return m_nFailureCount; }
    bool ReservedOnly() const { return m_bReservedOnly; }

protected:
    QVWifiScannerLink* Link(const char* operation);
    // One telegram: the created and framework checks, then `send` (link, status out); a failure
    // keeps the mapped scanner status.
    template <typename F> uint32_t Telegram(const char* operation, F&& send) {
        QVWifiScannerLink* link = Link(operation);
        if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
        int status = 0;
        const uint32_t rc = send(*link, &status);
        if (rc != QV_OK) SetAndConvertScannerStatus(status);
        return rc;
    }
    bool IsHostIdFamily() const {
        return m_ucHardWareType == 17 || m_ucHardWareType == 19 || m_ucHardWareType == 50;
    }
    void StoreSnapshot(const struct PanelStatus& s);
    // One call of the facade: the created and framework checks, then `call` (facade, status out);
    // a failure keeps the mapped scanner status.
    template <typename F> uint32_t Facade(const char* operation, F&& call) {
        QVWifiScannerLink* link = Link(operation);
        if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
        QvSvcPCWIFIFrmwk* f = link->facade();
        if (!f) return QV_ERR_GENERAL;
        uint32_t status = 0;
        const uint32_t rc = call(*f, &status);
        if (rc != QV_OK) SetAndConvertScannerStatus(int32_t(status));
        return rc;
    }
    bool CombinedTransfer() const;
    uint32_t PreReadArea(uint32_t* width, uint32_t* length) const;
    uint8_t JpegQualityFor(uint16_t xRes) const;
    // The two bytes of the power-off or battery-save record.
    uint32_t GetTwoByteSetting(const char* operation, uint32_t (QVWifiScannerLink::*get)(uint8_t*, int*),
                               uint8_t* value, uint8_t* second);

    std::unique_ptr<QVWifiScannerLink> m_pPCWIFIFrmwk;
    QVariantMap m_dictDeviceInfo;
    QString m_strPassword;
    double m_dKeepAliveInterval = 0;
    uint64_t m_u64HostID = 0;
    std::binary_semaphore m_sem{1};
    // Who holds the device lock (written by its holder only).
    std::atomic<bool> m_bLocked{false};
    std::atomic<std::thread::id> m_lockOwner{};
    int m_iLockFileFd = -1;
    bool m_bReservedOnly = false;
    std::atomic<bool> m_bNormalTimeout{true};
    bool m_bAuthPending = false;
    bool m_bREDAuth = false;
    int m_nFailureCount = 0;
    bool m_bPloverLongPage = false;
    // Snapshot of the watch.
    bool m_bOccupied = false, m_bOverWifi = false, m_bByProfile = false, m_bPanelInUse = false,
         m_bCloudEnabled = false, m_bCloudOccupied = false, m_bSingleMode = false, m_bModeBit = false,
         m_bModeChangePending = false;
    uint32_t m_uiToolWord = 0;
    QVWifiScanOptions m_scan;
    std::atomic<bool> m_bReadPending{false};
    std::atomic<bool> m_bNetworkCutOff{false};
    // Capability bits of the vital hardware information.
    bool m_bCompressionVariantBit = false, m_bLongPaperBit = false;
    uint8_t m_ucVitalCapabilities = 0, m_ucDeviceInfoCapability = 0, m_ucVPD130 = 0;
    bool m_bPloverEEPROMFlag = false;
    // The Robin's two threads and their run flags.
    std::atomic<bool> m_bGetBatteryInfoThreadActive{false}, m_bContinueScanThreadActive{false};
    std::thread m_hBatteryThread, m_hContinueScanThread;
};

} // namespace qv::device
