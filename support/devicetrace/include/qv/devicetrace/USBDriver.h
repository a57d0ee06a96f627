#pragma once

// The collector's one path to a scanner on USB. It takes the device lock that the suite's USB
// diagnostic tools share, finds the wanted scanner among the devices of the bus by its registry
// name, opens its first interface, finds its bulk pipes and moves raw blocks over them. It knows
// nothing of the scanner's commands. Every call returns success or a value; the reason of a failure
// stays in theLastError() and theLastWarning(). Used from the main thread only.

#include "qv/usb/DeviceLock.h"
#include "qv/usb/UsbBackend.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qv::devicetrace {

class USBDriver {
public:
    // Last error codes.
    enum Error : int32_t {
        kErrName = 1,         // the registry name of a device cannot be read
        kErrNotification = 2, // the scanner cannot be watched
        kErrInterface = 3,    // the interface cannot be reached
        kErrOpen = 4,         // the interface cannot be opened
        kErrPipes = 5,        // no bulk-in or no bulk-out pipe
        kErrWrite = 6,        // a bulk write failed
        kErrRead = 7,         // a bulk read failed
    };
    // Last warning codes.
    enum Warning : int32_t {
        kWarnMulti = 1,        // a second wanted scanner is connected
        kWarnNotAvailable = 2, // the name is wanted but not "Available"
        kWarnVendor = 3,
        kWarnProduct = 4,
        kWarnLocation = 5,
        kWarnAddress = 6,
        kWarnPipe = 7,        // a pipe's properties cannot be read
        kWarnLockRelease = 8, // the shared lock cannot be given back
    };
    static constexpr uint32_t kTransferTimeoutMs = 60000;
    static inline const QString kAvailable = QStringLiteral("Available");

    using Callback = std::function<void(USBDriver&)>;
    // Registry names of the wanted scanners and their availability.
    using DeviceDic = std::map<QString, QString>;

    static USBDriver& sharedInstance();
    // The bus to look at: the machine's unless a test build hands in another. Set before beginLoop.
    void setBackend(std::shared_ptr<usb::UsbBackend> backend);

    // Takes the shared lock (semMax attempts semInterval µs apart, semCallback after each failed
    // one) and opens the first wanted scanner of the bus. True when the lock was taken and the bus
    // examined; isValid() says whether a scanner was opened.
    bool beginLoop(Callback connected, Callback disconnected, const DeviceDic& deviceDic,
                   Callback semCallback, uint32_t semIntervalMicros, int64_t semMax);
    // Treats the found scanner as removed and stops.
    void endLoop();
    // Releases the scanner and gives the shared lock back; resets the found scanner's values.
    void clear();
    bool writeData(const uint8_t* data, uint32_t size);
    // *sizeRef: in the capacity, out the bytes received.
    bool readData(uint8_t* buffer, uint32_t* sizeRef);

    void semInit(Callback semCallback, uint32_t intervalMicros, int64_t count);
    bool semGet();
    void semRelease();
    bool holdsLock() const { return m_lock.held(); }

    QString theDeviceName() const { return m_deviceName; }
    uint64_t theVenderID() const { return m_vendorId; }
    uint64_t theProductID() const { return m_productId; }
    uint64_t theLocationID() const { return m_locationId; }
    uint16_t theDeviceAddress() const { return m_deviceAddress; }
    int32_t theLastError() const { return m_lastError; }
    int32_t theLastWarning() const { return m_lastWarning; }
    bool IsValid() const { return m_isValid; }
    uint64_t theDeviceFindNumber() const { return m_findNumber; }
    bool theHasBegun() const { return m_hasBegun; }

private:
    USBDriver() = default;
    bool initLoop();
    bool deviceAvailability(const QString& name, bool alreadyFound);
    void deviceAdded(const std::vector<usb::UsbDeviceInfo>& devices);
    void deviceRemoved();
    void resetProperty();

    std::shared_ptr<usb::UsbBackend> m_backend;
    std::unique_ptr<usb::UsbLink> m_link;
    usb::DeviceLock m_lock;
    QString m_deviceName;
    uint64_t m_vendorId = 0, m_productId = 0, m_locationId = 0;
    uint16_t m_deviceAddress = 0;
    int32_t m_lastError = 0, m_lastWarning = 0;
    uint8_t m_numPipes = 0, m_readPipe = 0, m_writePipe = 0;
    bool m_hasBegun = false, m_hasFound = false, m_isValid = false;
    Callback m_semCallback, m_connected, m_disconnected;
    uint32_t m_semInterval = 0;
    int64_t m_semMax = 0;
    DeviceDic m_deviceDic;
    uint64_t m_findNumber = 0;
};

} // namespace qv::devicetrace
