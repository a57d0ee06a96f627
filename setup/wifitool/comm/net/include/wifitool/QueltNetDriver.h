#pragma once

// The tool's one contact with the scanner network telegram framework: scanner discovery, the
// reservation of one found scanner with its keep-alive and its release, one Wi-Fi tool command
// exchange with its own answer time-out, and the reserved scanner's inquiry. A command while no
// reservation is alive is refused (90) without being sent.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QvSvcPCWIFIDeviceFinder;
class QvSvcPCWIFIFrmwk;

// The inquiry's answer record; the driver writes the product identification and revision.
struct SRAVEN_hardWare_info {
    char field1[9];
    char productId[17];
    char revision[5];
    uint32_t value;
    uint8_t byte;
    bool flag;
};

class QueltNetDriver {
public:
    static constexpr uint32_t kNoFramework = 99;
    static constexpr uint32_t kNotReserved = 90;
    static constexpr uint32_t kLinkLost = 0x10002;
    static constexpr uint32_t kConnectFailed = 0x10003;
    static constexpr uint32_t kDefaultAnswerTimeout = 30;

    static QueltNetDriver& sharedInstance();

    uint32_t startSearchWifiScanner(int32_t mode, const QString& ip, double interval, int32_t count,
                                    bool clear);
    uint32_t getSearchScanner(QVariantList* out);
    uint32_t deleteSearchScanner();
    uint32_t cancelSearchScanner();
    uint32_t createDevice(const QVariantMap& device, const QString& password, const QString& hostId);
    uint32_t createDeviceNoReserve(const QVariantMap& device, const QString& password, const QString& hostId);
    // Without a found scanner (null) the framework refuses the reservation with its argument code.
    uint32_t createDevice(const QVariantMap* device, const QString& password, const QString& hostId);
    uint32_t createDeviceNoReserve(const QVariantMap* device, const QString& password, const QString& hostId);
    uint32_t releaseDevice(int8_t flag);
    uint32_t execWifiToolCmd(double timeout, uint8_t* cmdData, uint32_t cmdDataSize);
    void setWifiLogInfo(const QString& path, uint8_t level, uint32_t maxKB);
    void setKeepAlive(bool on);
    void setConnectProductId(const QString& productId);
    void setDeviceTLSInfo(bool on);
    uint32_t getHardwareInfo(SRAVEN_hardWare_info* info);

    QString theDeviceName() const;
    void setTheDeviceName(const QString& name);
    bool theKeepAlive() const { return m_keepAlive.load(); }
    // The answer time-out last handed to the framework, in whole seconds.
    uint32_t lastAnswerTimeout() const { return m_lastTimeout.load(); }

    // "1A2B" -> 0x1A2B; null or no leading hexadecimal digit -> 0.
    static uint64_t hostIdNumber(const QString& hostId);
    // The framework's notification of the reserved scanner.
    static void QVWifiDeviceConnectCallback(const QVariantMap& device, int32_t status);

    // Replaces the framework objects (tests make a fresh pair for each case).
    void resetFramework();

private:
    QueltNetDriver();
    uint32_t reserve(const QVariantMap* device, const QString& password, const QString& hostId,
                     bool noReserve);

    mutable std::mutex m_mutex;
    QString m_deviceName = QStringLiteral("");
    std::atomic<bool> m_keepAlive{false};
    std::atomic<uint32_t> m_lastTimeout{kDefaultAnswerTimeout};
    std::unique_ptr<QvSvcPCWIFIDeviceFinder> m_finder;
    std::unique_ptr<QvSvcPCWIFIFrmwk> m_frmwk;
};
