#pragma once

// The tool's one path to a scanner on USB. It takes the device lock that the suite's USB programs
// share (a flock on one file in the per-user runtime folder, so a killed holder releases it),
// watches the bus for scanners of the line, opens the one target scanner's first interface, finds
// its bulk pipes and moves raw byte blocks over them with fixed time-outs. It knows nothing of
// command blocks. The connected and disconnected callbacks reach the main thread without waiting;
// the lock-busy callback is waited for.

#include <qv/usb/DeviceLock.h>
#include <qv/usb/UsbBackend.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QueltUSBDriver {
public:
    // Last error codes.
    enum Error : int32_t {
        kErrName = 1,
        kErrNotification = 2,
        kErrInterface = 3,
        kErrOpen = 4,
        kErrPipes = 5,
        kErrWrite = 6,
        kErrRead = 7,
        kErrLockCreate = 8,
        kErrLockBusy = 9,
        kErrTimeout = 10,
    };
    // Last warning codes.
    enum Warning : int32_t {
        kWarnMulti = 1,
        kWarnNoTarget = 2,
        kWarnVendor = 3,
        kWarnProduct = 4,
        kWarnLocation = 5,
        kWarnPipe = 6,
        kWarnLockRelease = 7,
    };
    static constexpr uint32_t kTransferTimeoutMs = 20000;
    // The line's two USB vendor identifiers.
    static constexpr uint16_t kVendorIds[2] = {0x2F1A, 0x2F1B};
    static inline const QString kAvailable = QStringLiteral("Available");
    static inline const QString kUnavailable = QStringLiteral("Unavailable");
    // The device lock's file in the per-user runtime folder.
    static constexpr const char* kLockName = qv::usb::DeviceLock::kFileName;

    using Callback = std::function<void(QueltUSBDriver&)>;
    // Device names and their availability, in the dictionary's own order.
    using DeviceDic = std::vector<std::pair<QString, QString>>;

    static QueltUSBDriver& sharedInstance();
    // The USB layer to watch: libusb unless a test hands in the simulator's bus. Set before beginLoop.
    void setBackend(std::shared_ptr<qv::usb::UsbBackend> backend);

    bool beginLoop(Callback connected, Callback disconnected, const DeviceDic& deviceDic,
                   Callback semCallback, uint32_t semIntervalMicros, int64_t semMax);
    void endLoop();
    bool writeData(const uint8_t* buffer, uint32_t size);
    // *sizeRef: in the capacity, out the bytes received.
    bool readData(uint8_t* buffer, uint32_t* sizeRef);
    void unlockDevice();
    static QString codeToString(uint32_t code);

    bool theHasFound() const { return m_hasFound.load(); }
    bool theHasBegun() const { return m_hasBegun.load(); }
    QString theDeviceName() const;
    void setTheDeviceName(const QString& name);
    uint64_t theVenderID() const { return m_vendorId; }
    uint64_t theProductID() const { return m_productId; }
    uint64_t theLocationID() const { return m_locationId; }
    int32_t theLastError() const { return m_lastError.load(); }
    int32_t theLastWarning() const { return m_lastWarning.load(); }
    uint64_t theConnNum() const { return m_connNum.load(); }
    uint64_t theTargetNum() const { return m_targetNum.load(); }

private:
    QueltUSBDriver() = default;
    bool semInit();
    bool semGet();
    void semRelease();
    bool initLoop();
    void deviceAdded(const qv::usb::UsbDeviceInfo& info);
    void deviceRemoved(const qv::usb::UsbDeviceInfo& info);
    void removeOpen(bool sameAsOpen);
    void setError(int32_t e) { m_lastError = e; }
    void setWarning(int32_t w) { m_lastWarning = w; }

    std::shared_ptr<qv::usb::UsbBackend> m_backend;
    mutable std::mutex m_mutex; // the open link, the name and the callbacks
    std::unique_ptr<qv::usb::UsbLink> m_link;
    qv::usb::UsbDeviceInfo m_device;
    QString m_deviceName;
    uint64_t m_vendorId = 0, m_productId = 0, m_locationId = 0;
    uint8_t m_readPipe = 0, m_writePipe = 0;
    std::atomic<int32_t> m_lastError{0}, m_lastWarning{0};
    std::atomic<bool> m_hasBegun{false}, m_hasFound{false};
    std::atomic<uint64_t> m_connNum{0}, m_targetNum{0};
    DeviceDic m_deviceDic;
    Callback m_connected, m_disconnected, m_semCallback;
    uint32_t m_semInterval = 0;
    int64_t m_semMax = 0;
    qv::usb::DeviceLock m_lock;
};
