#pragma once

// Watches the USB bus for the scanners of the line: on arrival it gives the right driver the
// scanner's ids and location, records the scanner in the device list and calls the connect
// callback; on removal it calls the callback again with the connected flag false.

#include "qv/device/QVUSBDriver.h"
#include "qv/usb/UsbBackend.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace qv::device {

class QVScanHost;

// One registered scanner.
struct QV_REG_DEVICE {
    uint32_t serial = 0;       // given at registration
    uint64_t notification = 0; // the backend's identity of the attachment, for the removal notice
    uint32_t locationId = 0;
    uint16_t productId = 0;
    uint16_t reserved = 0;
};

// Which products belong to the line and which driver serves them. Tests extend the table with the
// simulator's products.
class QVProductFilter {
public:
    enum class Slot { None, SheetFed, Overhead };
    // The line's two USB vendor ids (settings of the daemon).
    static constexpr uint16_t kVendorId1 = 0x2F1A;
    static constexpr uint16_t kVendorId2 = 0x2F1B;

    QVProductFilter(); // the line's default table
    void add(uint16_t productId, Slot slot) { m_products[productId] = slot; }
    void remove(uint16_t productId) { m_products.erase(productId); }
    void setVendors(uint16_t a, uint16_t b) {
        m_vendor1 = a;
        m_vendor2 = b;
    }
    bool isLineVendor(uint16_t vendor) const { return vendor == m_vendor1 || vendor == m_vendor2; }
    Slot slotFor(uint16_t vendor, uint16_t product) const;

private:
    std::map<uint16_t, Slot> m_products;
    uint16_t m_vendor1 = kVendorId1;
    uint16_t m_vendor2 = kVendorId2;
};

class QVIOServiceClient {
public:
    using Callback = std::function<void(bool connected, QVUSBDriver* driver)>;

    // `sheetFed` and `overhead` are the scan controller's two drivers. Handlers run on the backend's
    // notification thread; the callback is called from there, never with the device list locked.
    QVIOServiceClient(usb::UsbBackend& backend, QVScanHost& host, QVUSBDriver* sheetFed,
                      QVUSBDriver* overhead, Callback callback, QVProductFilter filter = QVProductFilter());
    ~QVIOServiceClient();
    QVIOServiceClient(const QVIOServiceClient&) = delete;
    QVIOServiceClient& operator=(const QVIOServiceClient&) = delete;

    uint32_t Initialize();
    void SetUSBNotification();
    // The arrival handler: refValue 1 for real notifications, 0 for the client's own passes.
    void DeviceAdded(int refValue, const std::vector<usb::UsbDeviceInfo>& devices);
    // The removal handler, given the serial of the removed scanner's record.
    void DeviceNotification(uint32_t serial);
    void AddDeviceForController();
    // A copy of the device list (records stay owned by the client).
    std::vector<QV_REG_DEVICE> GetUSBDeviceArray() const;
    uint32_t AddDeviceForDeviceList(const QV_REG_DEVICE& record);

    uint32_t LastError() const { return m_nLastError; }
    QVProductFilter& filter() { return m_filter; }

private:
    QVUSBDriver* driverFor(QVProductFilter::Slot slot) const;
    void onHotplug(const usb::UsbDeviceInfo& info, bool arrived);
    void removeRecordsAt(uint32_t location);

    usb::UsbBackend& m_backend;
    QVScanHost& m_host;
    QVUSBDriver* m_sheetFed;
    QVUSBDriver* m_overhead;
    Callback m_callback;
    QVProductFilter m_filter;
    std::atomic<uint32_t> m_nLastError{0};
    bool m_armed = false;

    // Handlers run one at a time (recursive: the callback may call back into the client).
    std::recursive_mutex m_handlerMutex;
    mutable std::mutex m_listMutex;
    std::vector<QV_REG_DEVICE> m_devices;
    uint32_t m_nextSerial = 0;
};

} // namespace qv::device
