#pragma once

// The device class of the scanners connected over Wi-Fi: the Raven generation's command vocabulary
// sent as telegrams through the network framework, the reservation for this computer with its
// keep-alive, the device lock and the lock that keeps other programs off network scanners, the
// hardware-status decoding, the error mapping and the button and status watch.

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVTouchPanelHost.h"
#include "qv/device/QVWifiScannerLink.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <semaphore>
#include <string>

namespace qv::device {

inline constexpr uint32_t QV_WIFI_AUTH_PENDING = 0x4003;
inline constexpr uint32_t QV_WIFI_OLD_INTERFACE = 0x30006;
inline constexpr uint32_t QV_WIFI_CHECK_CONDITION = 0x20002, QV_WIFI_ALREADY_OCCUPIED = 0x20006;
inline constexpr uint32_t QV_WIFI_SEND_RECEIVE = 0x10002, QV_WIFI_CONNECTION = 0x10003,
                          QV_WIFI_PROCESSING = 0x30003;

namespace wifinotes {
inline constexpr char Disconnect[] = "FALCON wifi disconnect";
inline constexpr char OccupyForWifi[] = "Device Change Occupy For Wifi";
inline constexpr char DeviceInfo[] = "DeviceChange_DeviceInfo";
} // namespace wifinotes

class QVDevCtlRavenWifi : public QVDevCtlCurlew {
public:
    // `link` is the framework's connection object; without one every telegram fails with 0xF0000001.
    QVDevCtlRavenWifi(QVScanHost* host, std::unique_ptr<QVWifiScannerLink> link, qv::Clock* clock = nullptr);
    ~QVDevCtlRavenWifi() override;

    void setDevCtlType(uint16_t type) { m_ucHardWareType = uint8_t(type); }
    uint32_t CreateDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive,
                          QVWifiScannerLink::CallBack callback, uint64_t hostId);
    uint32_t ReleaseDevice(bool notify);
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
    uint32_t DoReleaseDevice() override { return QV_OK; }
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
    uint32_t CancelReadImageData();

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

    std::unique_ptr<QVWifiScannerLink> m_pPCWIFIFrmwk;
    QVariantMap m_dictDeviceInfo;
    QString m_strPassword;
    double m_dKeepAliveInterval = 0;
    uint64_t m_u64HostID = 0;
    std::binary_semaphore m_sem{1};
    int m_iLockFileFd = -1;
    bool m_bReservedOnly = false;
    bool m_bNormalTimeout = true;
    bool m_bAuthPending = false;
    bool m_bREDAuth = false;
    int m_nFailureCount = 0;
    bool m_bPloverLongPage = false;
    // Snapshot of the watch.
    bool m_bOccupied = false, m_bOverWifi = false, m_bByProfile = false, m_bPanelInUse = false,
         m_bCloudEnabled = false, m_bCloudOccupied = false, m_bSingleMode = false, m_bModeBit = false,
         m_bModeChangePending = false;
    uint32_t m_uiToolWord = 0;
};

} // namespace qv::device
