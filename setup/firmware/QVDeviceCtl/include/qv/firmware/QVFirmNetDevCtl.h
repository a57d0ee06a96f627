#pragma once

// The firmware tool's network device control: the device layer's Wi-Fi class with the tool's
// opening (the version decision and the RED authentication), its release, the reservation for the
// update, the hardware information and condition check, the scanner-side download and the update
// command of the telegram family, and, for the Harrier, the REST session with its keep-alive
// thread, the firmware upload in chunks and the update command.

#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/firmware/QVDevCtlRaven.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QVNetworkComFrwk;
class QvSvcPCWIFIDeviceFinder;
struct _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo;

namespace qv::firmware {

// One network upload's record: at most one 2-MiB chunk, with the file's total size, what was sent
// before this chunk and the chunk's length, in bytes.
struct tag_eMMCWifi_Transfer_st {
    static constexpr size_t kDataSize = 2097152;
    uint8_t data[kDataSize];
    uint32_t total;
    uint32_t position;
    uint32_t length;
};

// Result codes of the network device control beyond the device layer's.
inline constexpr uint32_t kNetErrKeepAliveThread = 0xD0010006;
inline constexpr uint32_t kNetFirmNewer = 0xF0000002;    // the scanner's firmware is newer than the file's
inline constexpr uint32_t kNetFirmSame = 0xF0000003;     // the scanner has the file's firmware
inline constexpr uint32_t kNetOldInterface = 0x00030006; // too old an interface for network updates

// The server-update flag of the hardware information (the scanner can fetch its firmware itself).
inline uint8_t& serverUpdateFlag(SRaven_HARDWARE_INFO& info) {
    return info.more[6];
}

class QVFirmNetDevCtl : public qv::device::QVDevCtlRavenWifi {
public:
    // `finder`: the controller's network scanner finder, to which the telegram framework is bound
    // (without one every telegram fails); `rest`: the REST framework (one is made when none is given).
    explicit QVFirmNetDevCtl(QvSvcPCWIFIDeviceFinder* finder = nullptr,
                             std::unique_ptr<QVNetworkComFrwk> rest = nullptr, qv::Clock* clock = nullptr);
    ~QVFirmNetDevCtl() override;
    QVFirmNetDevCtl(const QVFirmNetDevCtl&) = delete;
    QVFirmNetDevCtl& operator=(const QVFirmNetDevCtl&) = delete;

    // What the opening compares and reads: the start file ("FirmVer", "CurrentFirmVer", "FirmPath"),
    // the tool configuration's "UpdateMode" and the host id of this computer.
    void setStartFile(const QVariantMap& start) { m_start = start; }
    void setToolUpdateMode(int mode) { m_toolUpdateMode = mode; }
    void setHostID(uint64_t id) { m_u64HostID = id; }

    // Opens the scanner for this run: 0 open and in need of the update, kNetFirmSame or kNetFirmNewer
    // (closed again), or the failure's code.
    uint32_t CreateDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive,
                          qv::device::QVWifiScannerLink::CallBack callback);
    // Gives the reservation back (`notify` passed on) and closes the connection.
    uint32_t ReleaseDevice(bool notify);
    // Gives the update reservation back.
    uint32_t ReleaseScanner(bool notify);
    // Reserves the opened scanner for the firmware update.
    uint32_t CreateDeviceForFirmUp();
    // The network form takes no device lock: both answer 0 at once.
    uint32_t LockDevice() { return 0; }
    uint32_t UnlockDevice() { return 0; }

    uint32_t GetHardwareInfo(SRaven_HARDWARE_INFO* info);
    // The hardware status over the network, in the USB form's record, with the panel-setting flag.
    uint32_t GetHardwareStatus(RavenHardwareStatus* status);
    // The Wi-Fi status record's signal level and current Wi-Fi mode.
    uint32_t GetWifiStatus(int8_t* signal, uint8_t* mode);
    uint32_t DoCheckDeviceCondition() override;
    // -1 the check failed, 1 the scanner has the start file's "FirmVer", 0 another version.
    int CheckDeviceCondition();
    const char* firmwareRevision() const { return m_props.firmware; }
    int hardwareVariant() const { return m_hardwareVariant; }

    // --- the telegram family: the scanner fetches the firmware itself, then updates
    uint32_t getDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* status);
    uint32_t downloadFirmData();
    uint32_t doFirmUpdate();
    bool dataHandedOver() const { return m_dataHandedOver; }

    // --- the REST family (the Harrier)
    // Opens the REST session with the scanner `deviceInfo` describes ("Ip", "DeviceREDMode",
    // "SerialNo"; "password" the marker "1" prepares the device without a session). 0 or the
    // framework's code; the marker's 0xCC000008 counts as success.
    virtual uint32_t createSession(const QVariantMap& deviceInfo);
    virtual uint32_t deleteSession();
    uint32_t startKeepAliveThreadForTamarackWifi();
    static void keepAliveForTamarackWifi(QVFirmNetDevCtl* device);
    bool restKeepAliveRunning() const { return m_restKeepAlive; }
    uint32_t SendFirmForTamarack(const tag_eMMCWifi_Transfer_st& record, int target);
    uint32_t doFirmUpdateForTamarack();

    // The scanner takes its firmware to eMMC with a sign file.
    std::atomic<bool> m_bEmmcUpdate{false};
    bool reservedForUpdate() const { return m_reserved; }
    bool deviceOpen() const { return m_bDeviceOpened.load(); }
    const QVariantMap& deviceInfo() const { return m_dictDeviceInfo; }

private:
    // The REST framework, one call at a time: the keep-alive thread's requests and the update's may
    // not overlap a session being replaced or deleted.
    struct LockedRest {
        std::unique_lock<std::mutex> lock;
        QVNetworkComFrwk* framework;
        QVNetworkComFrwk* operator->() const { return framework; }
    };
    LockedRest rest() { return {std::unique_lock<std::mutex>(m_restMutex), m_framework.get()}; }
    void closeForRun();
    uint32_t judged(uint32_t code);
    QVariantMap occupier() const;
    void stopRestKeepAlive();
    uint32_t checkRedAuthentication();
    QString startText(const char* key) const;

    std::unique_ptr<QVNetworkComFrwk> m_framework;
    std::mutex m_restMutex;
    QVariantMap m_start;
    int m_toolUpdateMode = 0;
    int m_hardwareVariant = -1;
    std::atomic<bool> m_reserved{false};
    std::atomic<bool> m_dataHandedOver{false};
    std::atomic<bool> m_restKeepAlive{false};
    std::thread m_restKeepAliveThread;
};

} // namespace qv::firmware
