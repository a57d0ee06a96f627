#pragma once

// The scan daemon's connection to one USB scanner: finds it by vendor and product id at the USB
// location where it was last seen, opens its first interface with the first bulk-in and bulk-out
// pipes and moves raw blocks through them with time-outs. It carries two locks: the device lock,
// which a device object holds around a whole exchange of commands, and the interface lock, which
// serialises single transfers against closing.

#include "qv/Clock.h"
#include "qv/usb/UsbBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qv::device {

class QVScanHost;

class QVUSBDriver {
public:
    // `defaultDeviceType` is the daemon's default hardware type that picks the product id until the
    // device list sets the ids.
    QVUSBDriver(usb::UsbBackend& backend, QVScanHost* host = nullptr, qv::Clock* clock = nullptr,
                uint8_t defaultDeviceType = 51);
    ~QVUSBDriver();
    QVUSBDriver(const QVUSBDriver&) = delete;
    QVUSBDriver& operator=(const QVUSBDriver&) = delete;

    uint32_t OpenDevice();
    uint32_t OpenDevice(int vendor, int product);
    void CloseDevice();

    uint32_t LockDevice();
    uint32_t UnlockDevice();
    uint32_t LockInterface();
    uint32_t UnlockInterface();

    uint32_t RawWriteData(const void* data, uint32_t length);
    uint32_t RawReadData(void* data, uint32_t capacity, uint32_t* lengthRead);

    bool IsValid() const { return bValid.load(); }
    uint32_t LastError() const { return m_nLastError.load(); }
    void SetLastError(uint32_t e) { m_nLastError = e; }

    uint16_t ProductID() const { return m_usProductID; }
    uint16_t VendorID() const { return m_usVendorID; }
    uint32_t LocationID() const { return m_nLocationID; }
    void SetIDs(uint16_t vendor, uint16_t product) {
        m_usVendorID = vendor;
        m_usProductID = product;
    }
    void SetLocationID(uint32_t loc) { m_nLocationID = loc; }
    uint16_t USBType() const { return m_usUSBType; }
    // The transport kind a network class sets for the scan controller (0x1000 over the network).
    void SetUSBType(uint16_t type) { m_usUSBType = type; }
    bool Removed() const { return m_bRemoved.load(); }
    void SetRemoved(bool r) { m_bRemoved = r; }
    bool DeviceSemValid() const { return m_bDeviceSemValid; }
    bool InterfaceSemValid() const { return m_bInterfaceSemValid; }
    const std::string& DeviceLockName() const { return m_szDeviceLockName; }
    const std::string& InterfaceLockName() const { return m_szInterfaceLockName; }
    uint8_t InPipe() const { return m_inPipeRef; }
    uint8_t OutPipe() const { return m_outPipeRef; }
    qv::Clock& clock() { return *m_clock; }
    QVScanHost* host() const { return m_host; }
    // The transfer time-out that applies to the host's current hardware type.
    uint32_t TransferTimeoutMs() const;

    // The product id that the daemon's default device type stands for.
    static uint16_t DefaultProductForType(uint8_t deviceType);
    // Resets the process-wide semaphore counter (tests only).
    static void ResetSemaphoreCounterForTests();

private:
    uint32_t DealWithDevice(const usb::UsbDeviceInfo& device);
    uint32_t DealWithInterface(usb::UsbLink& link);
    uint32_t DealWithPipes(const std::vector<usb::UsbEndpoint>& endpoints);
    // Takes the interface lock, retrying every 3 ms up to `limitMs`; false when it stayed busy.
    bool AcquireInterface(uint64_t limitMs);
    uint32_t Transfer(bool in, void* data, uint32_t length, uint32_t* count);

    usb::UsbBackend& m_backend;
    QVScanHost* m_host;
    qv::Clock* m_clock;

    std::atomic<uint32_t> m_nLastError{0};
    std::atomic<bool> bValid{false};
    uint8_t m_inPipeRef = 0;
    uint8_t m_outPipeRef = 0;
    std::shared_ptr<usb::UsbLink> m_link; // guarded by m_linkMutex
    mutable std::mutex m_linkMutex;
    std::atomic<int> m_semDevice{1};    // 1 = free
    std::atomic<int> m_semInterface{1}; // 1 = free
    uint32_t m_nLocationID = 0;
    std::atomic<bool> m_bRemoved{false};
    bool m_bDeviceSemValid = true;
    bool m_bInterfaceSemValid = true;
    std::string m_szDeviceLockName;
    std::string m_szInterfaceLockName;
    uint16_t m_usUSBType = 0;
    uint16_t m_usProductID;
    uint16_t m_usVendorID = 0;
};

} // namespace qv::device
