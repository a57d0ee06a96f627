#pragma once

// The collector's device class of the network scanners: it reserves the scanner the scan daemon
// last reached over Wi-Fi for this computer through the network telegram framework, guards it with
// the lock the daemon takes for network scanners and a device lock of its own, proves this
// computer's authentication code to scanners in authenticated mode, and reads each diagnostic kind
// into a file of the run's temporary folder. The answers are outside input: every count and length
// in them is checked against the buffer it is read into.

#include "qv/devicetrace/DeviceTrace.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>

class QvSvcPCWIFIDeviceFinder;
class QvSvcPCWIFIFrmwk;

namespace qv {
class Clock;
}

namespace qv::devicetrace {

// Codes of the network device classes.
inline constexpr uint32_t kWifiOldInterface = 0x30006;
inline constexpr uint32_t kWifiNoAddress = 0xD0000001;
inline constexpr uint32_t kWifiAlreadyOpen = 0xD0010002;
inline constexpr uint32_t kWifiNotOpen = 0xD0010003;
inline constexpr uint32_t kWifiWrongProduct = 0xD0040002;
inline constexpr uint32_t kWifiScannerLocked = 0xD00400A4;
inline constexpr uint32_t kWifiNoSemaphore = 0xE0020001;
inline constexpr uint32_t kWifiLockBusy = 0xE0020002;
inline constexpr uint32_t kWifiGeneral = 0xF0000001;
inline constexpr uint32_t kWifiSendFailed = 90;
inline constexpr uint32_t kWifiUnavailableDevice = 91;
inline constexpr uint32_t kWifiNoBuffer = 901;

// The product identification and revision of the scanner's standard inquiry page.
struct WifiHardwareInfo {
    char productName[17] = {};
    char revision[5] = {};
};

class QVDevCtlRavenWifi {
public:
    // The model types of the network scanners.
    enum Type : uint8_t { kRaven = 16, kFalcon = 17, kCondor = 19, kRobin = 32, kPlover = 50, kHarrier = 51 };
    // The type of a 16-character product identifier; 0 for one outside the table.
    static uint8_t typeOfProduct(const QString& productId);

    // `clock` paces the waits (the shared clock when null).
    explicit QVDevCtlRavenWifi(qv::Clock* clock = nullptr);
    virtual ~QVDevCtlRavenWifi();
    QVDevCtlRavenWifi(const QVDevCtlRavenWifi&) = delete;
    QVDevCtlRavenWifi& operator=(const QVDevCtlRavenWifi&) = delete;

    virtual uint32_t DoReleaseDevice() { return 0; }
    virtual uint32_t GetHardwareInfo(WifiHardwareInfo* info);
    virtual uint32_t DoCheckDeviceCondition();
    virtual uint32_t DoCreateDevice() { return 0; }
    virtual uint32_t GetDeviceID(DeviceInfo* info);

    void setDevCtlType(uint8_t type) { m_ucModelType = type; }
    uint8_t devCtlType() const { return m_ucModelType; }
    // The file prefix: the model name followed by "_".
    void setPrefixName(const QString& modelName);
    QString prefixName() const { return m_strPrefix; }
    // The model name every record file begins with (32 bytes, zero-filled).
    void setModelName(const QString& modelName);
    bool opened() const { return m_bOpened; }

    // Reserves and opens the scanner of the Wi-Fi dictionary: 0, or a code of the table above or of
    // the framework. On success the lock for network scanners stays taken until ReleaseDevice.
    uint32_t CreateDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive);
    uint32_t ReserveDevice(const QVariantMap& deviceInfo, const QString& password, double keepAlive,
                           uint32_t reserveMode);
    // Releases the scanner and gives both locks back; kWifiNotOpen (touching nothing) when not open.
    uint32_t ReleaseDevice(bool notify);
    uint32_t LockDevice();
    uint32_t UnlockDevice();
    // LockDevice again every 3 ms while it answers busy; the first other answer.
    uint32_t WaitLockDevice();
    bool LockWifiScanner();
    void UnlockWifiScanner();
    bool wifiScannerLocked() const { return m_iLockFileFd >= 0; }
    // The 64 bytes of this computer's authentication code.
    uint32_t DoCheckAuthInfo(uint8_t* authCode64);

    // --- readers: 0, kWifiSendFailed when a telegram fails, kWifiUnavailableDevice for a model
    // without the record, kWifiNoBuffer for a record too large to hold.
    uint32_t GetInquiry();
    uint32_t GetHWStatus();
    uint32_t GetFirmVersion();
    uint32_t GetEEPROM();
    uint32_t GetEEPROM_Ex();
    uint32_t GetEEPROM_Backup();
    uint32_t GetPRNU();
    uint32_t GetLifeTimeLog();
    uint32_t GetMemoryDump(const QString& modelName);
    uint32_t GetFlashInfo(const QString& modelName);
    // kind 1 SCF, 2 ACF; variant 0 or 1.
    uint32_t GetFlashDump(int kind, int variant);
    uint32_t GetFlashLog(int kind, int variant);
    // Has the scanner pack a log with `command` and fetches it from `scannerPath` into the file
    // prefix followed by `localName`. Always 0; failures are logged.
    uint32_t GetSupportData(const QString& command, const QString& scannerPath, const QString& localName);

    bool supportAcfBootDump() const { return m_bAcfBootDump; }
    bool supportScfReadingDump() const { return m_bScfReadingDump; }
    bool supportAcfBootLog() const { return m_bAcfBootLog; }
    bool supportScfBootLog() const { return m_bScfBootLog; }

    // Largest record a scanner may announce for one file.
    static constexpr uint32_t kMaxRecordBytes = 64u << 20;
    // The largest flash table read.
    static constexpr uint32_t kFlashInfoBytes = 17378;

protected:
    // The opened and framework checks of the control operations (logged under `operation`).
    uint32_t checkOpened(const char* operation) const;
    bool writeFile(const QString& name, const QByteArray& bytes, bool withHeader) const;
    void setSupportFlags(const uint8_t* vitalProductData144);
    uint32_t flashRecords(int kind, int variant, bool dump);
    qv::Clock& clock() const { return *m_clock; }

    std::unique_ptr<QvSvcPCWIFIDeviceFinder> m_pDeviceFinder;
    std::unique_ptr<QvSvcPCWIFIFrmwk> m_pPCWIFIFrmwk;
    std::shared_ptr<qv::Clock> m_clock;
    std::binary_semaphore m_deviceLock{1};
    bool m_bDeviceLockHeld = false;
    int m_iLockFileFd = -1;
    uint8_t m_ucModelType = kRaven;
    QString m_strPrefix = QStringLiteral("Quvindra Raven_");
    bool m_bOpened = false;
    uint8_t m_szModelName[32] = {};
    bool m_bAcfBootDump = false, m_bScfReadingDump = false, m_bAcfBootLog = false, m_bScfBootLog = false;
};

// The connection callback of the reservation: the collector has nothing to do with the events.
void QVWifiDeviceConnectCallback(const QVariantMap& deviceInfo, int32_t state);

// The host identifier of this process's reservations (computed once).
extern std::atomic<uint64_t> g_uiHostID;

// The third pass over the network: the scanner of the Wi-Fi dictionary read in its model's order.
// The first code the pass recorded, or a failed reservation's code; 0 when all went well.
int64_t GetScannerSupportDataByWifi(PassValues* pass, const QVariantMap& wifiInfo);
// The same for a scanner in authenticated mode (other than the Harrier).
int64_t GetRedRavenDevSupportDataByWifi(PassValues* pass, const QVariantMap& wifiInfo);
// The password a Raven or Robin is reserved with: its keyring password, else the last four
// characters of its name when that has at least five, else "".
QString wifiScannerPassword(const QVariantMap& wifiInfo);

} // namespace qv::devicetrace
