/*
 * Turns USB arrivals and removals into callback calls that hand the application one of two
 * drivers, sheet-fed or overhead. Initialize checks the drivers and starts the backend's watch;
 * onHotplug then passes arrivals to DeviceAdded and removals, once matched to a record, to
 * DeviceNotification. m_listMutex guards the record list, while the recursive m_handlerMutex keeps
 * the handlers from overlapping. Where both are held, m_handlerMutex is taken first. The callback
 * runs with m_handlerMutex held but m_listMutex free, so it may read the device list or call back
 * into the client on the same thread.
 */
#include "qv/device/QVIOServiceClient.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVScanHost.h"
#include "qv/usb/UsbErrors.h"

#include <algorithm>
#include <cstdio>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVUSBDriver/QVIOServiceClient";
}

QVProductFilter::QVProductFilter() {
    for (uint16_t pid : {794, 968, 969, 970, 971, 995, 4608, 4749, 4907, 5108, 5191, 5535, 5676, 5680, 5682})
        m_products[pid] = Slot::SheetFed;
    for (uint16_t pid : {967, 4750})
        m_products[pid] = Slot::Overhead;
}

// A product counts only under a line vendor: id 967 gives Overhead there and None under another
// vendor. DeviceAdded tells the two None cases apart by asking isLineVendor again.
QVProductFilter::Slot QVProductFilter::slotFor(uint16_t vendor, uint16_t product) const {
    if (!isLineVendor(vendor)) return Slot::None;
    auto it = m_products.find(product);
    return it == m_products.end() ? Slot::None : it->second;
}

QVIOServiceClient::QVIOServiceClient(usb::UsbBackend& backend, QVScanHost& host, QVUSBDriver* sheetFed,
                                     QVUSBDriver* overhead, Callback callback, QVProductFilter filter)
    : m_backend(backend), m_host(host), m_sheetFed(sheetFed), m_overhead(overhead),
      m_callback(std::move(callback)), m_filter(std::move(filter)) {
    // A missing callback is logged but does not stop construction, so every later use of
    // m_callback tests it first.
    if (!m_callback) QV_DEVLOG(kSrc, QV_ERR_BAD_ARGUMENT, "Parameter is null. (invalid parameter)");
}

QVIOServiceClient::~QVIOServiceClient() {
    // The watch's lambda holds a bare this pointer, so the watch is stopped before the list and
    // the other members go away.
    if (m_armed) m_backend.stopHotplug();
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_devices.clear();
}

// Each value but Overhead, None included, ends up at the sheet-fed driver, so callers must sort
// out None first. The result may be null, as the constructor takes the pointers unchecked.
QVUSBDriver* QVIOServiceClient::driverFor(QVProductFilter::Slot slot) const {
    return slot == QVProductFilter::Slot::Overhead ? m_overhead : m_sheetFed;
}

uint32_t QVIOServiceClient::Initialize() {
    // Both drivers need working locks before the watch starts, because an arrival may reach either
    // of them.
    for (QVUSBDriver* d : {m_sheetFed, m_overhead}) {
        if (!d || !d->DeviceSemValid() || !d->InterfaceSemValid()) {
            QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "Device is not locked");
            return QV_ERR_NO_LOCK;
        }
    }
    SetUSBNotification();
    for (QVUSBDriver* d : {m_sheetFed, m_overhead}) {
        const uint32_t e = d->LastError();
        if (e != 0 && e != usb::kUsbErrNoDevice && e != usb::kUsbErrNotResponding) {
            QV_DEVLOG(kSrc, m_nLastError, "Last errors are no device and responding");
            return m_nLastError;
        }
    }
    return QV_OK;
}

// A failed start is kept in m_nLastError rather than returned. With a manager installed nothing is
// started and m_armed is left alone.
void QVIOServiceClient::SetUSBNotification() {
    if (m_host.managerInstalled()) return;
    const uint32_t rc = m_backend.startHotplug(
        [this](const usb::UsbDeviceInfo& info, bool arrived) { onHotplug(info, arrived); });
    if (rc == usb::kUsbOk) {
        m_armed = true;
        return;
    }
    m_nLastError = rc;
    QV_DEVLOG(kSrc, rc, "Could not set up a notification");
    // Without a watch the scanners present now are still announced.
    DeviceAdded(0, m_backend.enumerate());
}

// An arrival goes on as a list of one with refValue 1, which marks it as a live event. A removal
// must match both session id and location: if session 6 has replaced session 5 at the same
// location, a late removal notice for 5 finds no record and is dropped.
void QVIOServiceClient::onHotplug(const usb::UsbDeviceInfo& info, bool arrived) {
    if (arrived) {
        DeviceAdded(1, {info});
        return;
    }
    uint32_t serial = 0;
    {
        // This block ends before DeviceNotification is called, because that method locks
        // m_listMutex again and a std::mutex cannot be taken twice by one thread.
        std::lock_guard<std::mutex> lock(m_listMutex);
        for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it)
            if (it->notification == info.sessionId && it->locationId == info.locationId) {
                serial = it->serial;
                break;
            }
    }
    if (serial) DeviceNotification(serial);
}

// Takes m_listMutex itself, so the caller must not hold it.
void QVIOServiceClient::removeRecordsAt(uint32_t location) {
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const QV_REG_DEVICE& r) { return r.locationId == location; }),
                    m_devices.end());
}

// Records each known scanner and announces those that may be connected. With refValue 1 the host's
// error mark for the location is cleared first, so a replugged scanner gets a new chance; with 0,
// used for enumerated devices, a marked location stays unannounced.
void QVIOServiceClient::DeviceAdded(int refValue, const std::vector<usb::UsbDeviceInfo>& devices) {
    std::lock_guard<std::recursive_mutex> handler(m_handlerMutex);
    for (const auto& dev : devices) {
        const auto slot = m_filter.slotFor(dev.vendorId, dev.productId);
        if (slot == QVProductFilter::Slot::None) {
            // Taken for a known model, its settings and commands would be another scanner's.
            if (m_filter.isLineVendor(dev.vendorId)) {
                char message[96];
                std::snprintf(
                    message, sizeof message,
                    "A scanner with product id 0x%04x, which this version does not know, is not used.",
                    unsigned(dev.productId));
                QV_DEVLOG(kSrc, QV_ERR_NO_MATCHING_DEVICE, message);
                m_host.unknownProductArrived(dev.productId);
            }
            continue;
        }
        QVUSBDriver* driver = driverFor(slot);
        // A slot without a driver is skipped before any record is made, so its later removal finds
        // nothing to undo.
        if (!driver) continue;
        const int slotIndex = slot == QVProductFilter::Slot::Overhead ? 1 : 0;
        // All scanners of one slot share one driver. While it is closed, each further scanner in
        // the list overwrites the ids and location, so the callback must use the driver before the
        // loop moves on.
        if (!driver->IsValid()) {
            driver->SetIDs(dev.vendorId, dev.productId);
            driver->SetLocationID(dev.locationId);
        }
        const uint32_t loc = dev.locationId;
        if (refValue == 1) m_host.removeErrorLocation(loc);

        // A scanner that re-appeared without a removal notice: forget its old record.
        bool hadRecord = false;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            hadRecord = std::any_of(m_devices.begin(), m_devices.end(),
                                    [&](const QV_REG_DEVICE& r) { return r.locationId == loc; });
        }
        // The old record goes before the callback runs, so a callback that reads the list no
        // longer finds it. The removal is reported just when the location is the one connected in
        // this slot.
        if (hadRecord) {
            removeRecordsAt(loc);
            if (loc == m_host.connectingLocation(slotIndex) && m_callback) m_callback(false, driver);
        }

        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            QV_REG_DEVICE rec;
            // A fresh serial per record lets DeviceNotification tell a new record from an older
            // one at the same location.
            rec.serial = ++m_nextSerial;
            rec.notification = dev.sessionId;
            rec.locationId = loc;
            rec.productId = dev.productId;
            m_devices.push_back(rec);
        }
        // The scanner is recorded even when it is not announced here; otherwise its removal could
        // not be matched, and its error mark would outlast it.
        if (m_host.hasErrorLocation(loc)) continue;
        if (loc == m_host.connectingLocation(0) || loc == m_host.connectingLocation(1)) {
            QV_DEVLOG(kSrc, 0, "same device return error");
            continue;
        }
        if (m_callback) m_callback(true, driver);
    }
}

// Finishes a removal for one record. A scanner in use is reported through the callback; for one
// that is not, the host's marks for its location are cleared instead.
void QVIOServiceClient::DeviceNotification(uint32_t serial) {
    std::lock_guard<std::recursive_mutex> handler(m_handlerMutex);
    uint32_t loc = 0;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it) {
            if (it->serial == serial) {
                loc = it->locationId;
                // A reverse iterator's base() points one element further on, so it is advanced
                // first. For the last of three records, std::next(it).base() is index 2, while
                // it.base() would be end().
                m_devices.erase(std::next(it).base());
                break;
            }
        }
    }
    // The serial can be gone by now: an arrival at the same location may have replaced the record
    // between the lookup in onHotplug and this point.
    if (loc == 0) return;
    const bool listEmpty = GetUSBDeviceArray().empty();
    for (int slotIndex = 0; slotIndex < 2; ++slotIndex) {
        if (loc != m_host.connectingLocation(slotIndex)) continue;
        QVUSBDriver* driver = slotIndex == 1 ? m_overhead : m_sheetFed;
        if (driver) {
            // The removed flag and the location hold for the length of the callback, so it can see
            // which scanner left. Afterwards the driver is reset and points at location 0.
            driver->SetRemoved(true);
            driver->SetLocationID(loc);
            if (m_callback) m_callback(false, driver);
            driver->SetRemoved(false);
            driver->SetLocationID(0);
        }
        // Read after the callback, so a value changed there is the one that counts.
        const int multi = m_host.multiDevError();
        if (multi == 1 || multi == 2) {
            m_host.setNeedDeviceChangeByManyScanner();
            if (m_host.checkCanDeviceAdd()) m_host.postAddDeviceByController();
        }
        return;
    }
    m_host.removeErrorLocation(loc);
    m_host.removeOtherUsedLocation(loc);
    // Done before multiDevError is read again below, so the last scanner's departure is taken into
    // account there.
    if (listEmpty) m_host.setMultiDevError(0);
    if (loc == m_host.cloudDeviceLocation()) {
        m_host.deviceChangeForCloud(false, m_host.currentHardwareType());
        const int multi = m_host.multiDevError();
        if (multi == 1 || multi == 2) {
            m_host.setNeedDeviceChangeByManyScanner();
            if (m_host.checkCanDeviceAdd()) m_host.postAddDeviceByController();
        }
    }
}

// Announces the scanners present now as if they were new. Their records are dropped first, since
// DeviceAdded would take a leftover record for a missed removal and report the connected scanner
// as gone.
void QVIOServiceClient::AddDeviceForController() {
    if (m_host.managerInstalled()) return;
    const auto devices = m_backend.enumerate();
    {
        std::lock_guard<std::recursive_mutex> handler(m_handlerMutex);
        for (const auto& dev : devices)
            if (m_filter.slotFor(dev.vendorId, dev.productId) != QVProductFilter::Slot::None)
                removeRecordsAt(dev.locationId);
    }
    DeviceAdded(0, devices);
}

// Returns a copy made under the lock, so callers can walk it while scanners come and go.
std::vector<QV_REG_DEVICE> QVIOServiceClient::GetUSBDeviceArray() const {
    std::lock_guard<std::mutex> lock(m_listMutex);
    return m_devices;
}

// Announces the one scanner at the record's location; the record's other fields are not compared.
// QV_OK means it was found and not refused, even when no callback is set.
uint32_t QVIOServiceClient::AddDeviceForDeviceList(const QV_REG_DEVICE& record) {
    if (m_host.managerInstalled()) return QV_ERR_NO_MATCHING_DEVICE;
    std::lock_guard<std::recursive_mutex> handler(m_handlerMutex);
    for (const auto& dev : m_backend.enumerate()) {
        const auto slot = m_filter.slotFor(dev.vendorId, dev.productId);
        if (slot == QVProductFilter::Slot::None) continue;
        QVUSBDriver* driver = driverFor(slot);
        if (!driver) continue;
        // An open driver keeps the ids of the scanner it talks to.
        if (!driver->IsValid()) {
            driver->SetIDs(dev.vendorId, dev.productId);
            driver->SetLocationID(dev.locationId);
        }
        if (dev.locationId != record.locationId) continue;
        if (m_host.hasErrorLocation(dev.locationId)) return QV_ERR_NO_MATCHING_DEVICE;
        if (dev.locationId == m_host.connectingLocation(0) ||
            dev.locationId == m_host.connectingLocation(1)) {
            QV_DEVLOG(kSrc, QV_ERR_NO_MATCHING_DEVICE, "same device return error");
            return QV_ERR_NO_MATCHING_DEVICE;
        }
        if (m_callback) m_callback(true, driver);
        return QV_OK;
    }
    return QV_ERR_NO_MATCHING_DEVICE;
}

} // namespace qv::device
