/*
 * Opens one scanner over USB and moves bulk data to and from it. The ids and the location must be
 * set before OpenDevice, which lets DealWithDevice open the match at that location and pick its
 * two pipes. RawWriteData and RawReadData both end in Transfer, which holds the interface lock for
 * the whole transfer and works on its own reference to the link. CloseDevice can therefore run on
 * another thread: it clears bValid, cancels the transfer and then waits for that lock.
 */
#include "qv/device/QVUSBDriver.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVScanHost.h"
#include "qv/usb/UsbErrors.h"

#include <cstdio>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVUSBDriver/QVUSBDriver";
// Shared by all drivers of the process and raised twice per driver: the first gets devicelock0 and
// interfacelock1, the second devicelock2 and interfacelock3.
std::atomic<int> g_semaphoreCounter{0};
constexpr uint64_t kCloseLockLimitMs = 2000; // transfers are cancelled first, so this is ample
} // namespace

void QVUSBDriver::ResetSemaphoreCounterForTests() {
    g_semaphoreCounter = 0;
}

// Gives the product id a driver starts with until SetIDs replaces it. Types not listed, 0 among
// them, give 4608.
uint16_t QVUSBDriver::DefaultProductForType(uint8_t t) {
    switch (t) {
    case 14:
        return 4514;
    case 15:
        return 4748;
    case 16:
        return 4907;
    case 17:
        return 5535;
    case 18:
        return 5680;
    case 19:
        return 5682;
    case 22:
        return 4589;
    case 23:
        return 4749;
    case 31:
        return 5191;
    case 32:
        return 5108;
    case 40:
        return 4750;
    case 50:
        return 5676;
    case 51:
        return 794;
    case 52:
        return 995;
    default:
        return 4608;
    }
}

// A null clock means the system clock. A null host is allowed, so each use of m_host tests it.
QVUSBDriver::QVUSBDriver(usb::UsbBackend& backend, QVScanHost* host, qv::Clock* clock,
                         uint8_t defaultDeviceType)
    : m_backend(backend), m_host(host), m_clock(clock ? clock : &qv::SystemClock::instance()),
      m_usProductID(DefaultProductForType(defaultDeviceType)) {
    // The locks live in this process only; the names number the drivers in creation order and
    // appear in the logs (and, in no-device mode, in the serial number).
    char name[40];
    std::snprintf(name, sizeof name, "/qvusbd.devicelock%d", g_semaphoreCounter.fetch_add(1));
    m_szDeviceLockName = name;
    std::snprintf(name, sizeof name, "/qvusbd.interfacelock%d", g_semaphoreCounter.fetch_add(1));
    m_szInterfaceLockName = name;
}

QVUSBDriver::~QVUSBDriver() {
    // Does nothing when the device is not open, so an earlier explicit close does no harm.
    CloseDevice();
}

// Asked anew for each transfer, because the host's current hardware type can change while the
// driver exists.
uint32_t QVUSBDriver::TransferTimeoutMs() const {
    const uint8_t t = m_host ? m_host->currentHardwareType() : 0;
    return hardwareTypeHasLongTimeout(t) ? 120000 : 60000;
}

uint32_t QVUSBDriver::OpenDevice() {
    return OpenDevice(m_usVendorID, m_usProductID);
}

uint32_t QVUSBDriver::OpenDevice(int vendor, int product) {
    // An open driver reports success without comparing the ids, so changing scanner needs
    // CloseDevice first.
    if (bValid) return QV_OK;
    std::vector<usb::UsbDeviceInfo> matching;
    for (const auto& d : m_backend.enumerate())
        if (d.vendorId == vendor && d.productId == product) matching.push_back(d);
    if (matching.empty()) {
        m_nLastError = usb::kUsbErrNoDevice;
        QV_DEVLOG(kSrc, m_nLastError, "Could not get matching service");
        return QV_ERR_GENERAL;
    }
    // Scanners of one model share vendor and product id, so DealWithDevice tells them apart by
    // location. With two at 10 and 20 and m_nLocationID 20, the first is refused and the second
    // opened.
    for (const auto& d : matching) {
        if (DealWithDevice(d) == QV_OK) {
            // Set after DealWithDevice has stored m_link, so a transfer that sees bValid also
            // finds a link.
            bValid = true;
            return QV_OK;
        }
    }
    return QV_ERR_GENERAL;
}

uint32_t QVUSBDriver::DealWithDevice(const usb::UsbDeviceInfo& device) {
    if (device.locationId != m_nLocationID) {
        m_nLastError = usb::kUsbErrNoDevice;
        QV_DEVLOG(kSrc, QV_ERR_LOCATION_MISMATCH, "Not Current device connecting");
        return QV_ERR_LOCATION_MISMATCH;
    }
    uint32_t err = 0;
    std::unique_ptr<usb::UsbLink> link = m_backend.open(device, &err);
    if (!link) {
        // A backend that fails without giving a reason counts as no device, so m_nLastError does
        // not stay 0 after a failed open.
        m_nLastError = err ? err : usb::kUsbErrNoDevice;
        QV_DEVLOG(kSrc, m_nLastError,
                  err == usb::kUsbErrBusy ? "Device is used by another program" : "Unable to open device");
        return QV_ERR_GENERAL;
    }
    m_usUSBType = link->highSpeed() ? 0x0200 : 0x0101;
    // The pipes are checked while the link is still local, so a scanner without usable pipes is
    // closed before a transfer can reach it.
    if (DealWithInterface(*link) != QV_OK) {
        link->close();
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "m_usbInterfaceRef is null");
        m_nLastError = QV_ERR_GENERAL;
        return QV_ERR_GENERAL;
    }
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        // Shared ownership lets a running transfer keep the link alive after CloseDevice has
        // dropped the member.
        m_link = std::shared_ptr<usb::UsbLink>(std::move(link));
    }
    m_nLastError = 0;
    return QV_OK;
}

uint32_t QVUSBDriver::DealWithInterface(usb::UsbLink& link) {
    const auto endpoints = link.endpoints();
    if (endpoints.size() < 2) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "number of endpoints is less than 2");
        return QV_ERR_GENERAL;
    }
    if (DealWithPipes(endpoints) != QV_OK) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "The DealWithPipes() function returns an error");
        return QV_ERR_GENERAL;
    }
    return QV_OK;
}

// Takes the first bulk pipe in each direction and passes over other types. Bulk 0x81, interrupt
// 0x83 and bulk 0x02 give 0x81 for reading and 0x02 for writing. Address 0 can mean "not found"
// because endpoint 0 is the control endpoint. Both fields are cleared first so that no address
// survives from an earlier open.
uint32_t QVUSBDriver::DealWithPipes(const std::vector<usb::UsbEndpoint>& endpoints) {
    m_inPipeRef = 0;
    m_outPipeRef = 0;
    for (const auto& e : endpoints) {
        if (e.type != usb::TransferType::Bulk) continue;
        if (e.direction == usb::Direction::In && m_inPipeRef == 0)
            m_inPipeRef = e.address;
        else if (e.direction == usb::Direction::Out && m_outPipeRef == 0)
            m_outPipeRef = e.address;
    }
    if (m_inPipeRef == 0 || m_outPipeRef == 0) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "m_inPipeRef or m_outPipeRef error");
        return QV_ERR_GENERAL;
    }
    return QV_OK;
}

void QVUSBDriver::CloseDevice() {
    // The exchange lets one of several callers do the closing; the others return at once. Clearing
    // bValid first also turns away a transfer that is still waiting for the interface lock.
    if (!bValid.exchange(false)) return;
    std::shared_ptr<usb::UsbLink> link;
    {
        // The mutex is held just for the copy, since Transfer needs it too and cancel() and
        // close() may take time.
        std::lock_guard<std::mutex> lock(m_linkMutex);
        link = m_link;
    }
    // Abort a transfer in progress so that it gives the interface lock back at once.
    if (link) link->cancel();
    const bool locked = AcquireInterface(kCloseLockLimitMs);
    if (!locked) QV_DEVLOG(kSrc, QV_ERR_LOCK_BUSY, "Interface lock not released by a cancelled transfer");
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        m_link.reset();
    }
    // A transfer still running holds its own reference; close() makes it fail and waits for it.
    if (link) link->close();
    // Given back only if it was taken here; otherwise this would free the lock under a transfer
    // that still holds it.
    if (locked) UnlockInterface();
}

// Makes one attempt and does not wait. The semaphore is 1 when free and 0 when taken, and it knows
// no owner, so a second call from the same thread also gets QV_ERR_LOCK_BUSY.
uint32_t QVUSBDriver::LockDevice() {
    if (!m_bDeviceSemValid) {
        QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "No semaphore could be used");
        return QV_ERR_NO_LOCK;
    }
    int expected = 1;
    return m_semDevice.compare_exchange_strong(expected, 0) ? QV_OK : QV_ERR_LOCK_BUSY;
}

uint32_t QVUSBDriver::UnlockDevice() {
    if (!m_bDeviceSemValid) {
        QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "No semaphore could be used");
        return QV_ERR_NO_LOCK;
    }
    // Stores 1 whoever calls, so only the holder may unlock. Extra calls do not add up: the value
    // stays 1.
    m_semDevice.store(1);
    return QV_OK;
}

uint32_t QVUSBDriver::LockInterface() {
    if (!m_bInterfaceSemValid) {
        QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "No semaphore could be used");
        return QV_ERR_NO_LOCK;
    }
    int expected = 1;
    return m_semInterface.compare_exchange_strong(expected, 0) ? QV_OK : QV_ERR_LOCK_BUSY;
}

uint32_t QVUSBDriver::UnlockInterface() {
    if (!m_bInterfaceSemValid) {
        QV_DEVLOG(kSrc, QV_ERR_NO_LOCK, "No semaphore could be used");
        return QV_ERR_NO_LOCK;
    }
    m_semInterface.store(1);
    return QV_OK;
}

// Polls every 3 ms until the lock is free or the limit has passed. The lock is tried before the
// time is checked, so a limit of 0 still makes one attempt. An invalid semaphore ends the wait at
// once, as waiting cannot mend it.
bool QVUSBDriver::AcquireInterface(uint64_t limitMs) {
    const uint64_t start = m_clock->nowMillis();
    for (;;) {
        const uint32_t rc = LockInterface();
        if (rc == QV_OK) return true;
        if (rc != QV_ERR_LOCK_BUSY || m_clock->nowMillis() - start >= limitMs) return false;
        m_clock->sleepMillis(3);
    }
}

// Runs one bulk transfer in either direction. On failure the caller gets a general code and *count
// stays as it was; for a failed transfer the USB code is in m_nLastError.
uint32_t QVUSBDriver::Transfer(bool in, void* data, uint32_t length, uint32_t* count) {
    const uint32_t timeout = TransferTimeoutMs();
    // A transfer never runs without the interface lock; a holder gives it back within its own
    // time-out, so waiting longer than one transfer means something is wrong.
    if (!AcquireInterface(uint64_t(timeout) + 1000)) {
        m_nLastError = usb::kUsbErrBusy;
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "Interface lock could not be taken");
        return QV_ERR_GENERAL;
    }
    std::shared_ptr<usb::UsbLink> link;
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        link = m_link;
    }
    // Tested after the lock is held, because CloseDevice may have run during the wait.
    if (!bValid || !link) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_VALID, "bValid is null");
        UnlockInterface();
        return QV_ERR_NOT_VALID;
    }
    uint32_t n = 0;
    const uint8_t pipe = in ? m_inPipeRef : m_outPipeRef;
    uint32_t rc = in ? link->bulkRead(pipe, data, length, timeout, &n)
                     : link->bulkWrite(pipe, data, length, timeout, &n);
    // A write of 1024 bytes that moves 512 becomes an I/O error here. A short read is a success,
    // and the caller learns its length from count.
    if (rc == usb::kUsbOk && !in && n != length) rc = usb::kUsbErrIo; // a short write is a failed write
    if (rc != usb::kUsbOk) {
        QV_DEVLOG(kSrc, rc,
                  in ? "The ReadPipeTO() function returns an error"
                     : "The WritePipeTO() function returns an error");
        // Done before the interface lock is given back, so that no other transfer can start on the
        // halted pipe.
        if (rc == usb::kUsbErrStall) link->clearHalt(pipe); // the next command starts on a clean pipe
        if (in && rc == usb::kUsbErrOverrun && m_host && m_host->anyDeviceScanning())
            m_host->stepUpImageTransferWorkaround();
        UnlockInterface();
        m_nLastError = rc;
        return QV_ERR_GENERAL;
    }
    if (count) *count = n;
    UnlockInterface();
    return QV_OK;
}

uint32_t QVUSBDriver::RawWriteData(const void* data, uint32_t length) {
    // Reports success without touching the link, so this works with no scanner open.
    if (m_host && m_host->noDeviceMode()) return QV_OK;
    return Transfer(false, const_cast<void*>(data), length, nullptr);
}

uint32_t QVUSBDriver::RawReadData(void* data, uint32_t capacity, uint32_t* lengthRead) {
    // The buffer and *lengthRead are left untouched in this mode, so the caller must give them
    // sensible values beforehand.
    if (m_host && m_host->noDeviceMode()) return QV_OK;
    return Transfer(true, data, capacity, lengthRead);
}

} // namespace qv::device
