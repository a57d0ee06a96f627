/*
 * Finds a supported scanner among the USB devices reported by a backend, opens it and carries bulk
 * transfers to and from it while holding a lock shared between processes. beginLoop takes the lock
 * and then starts the hotplug reports; an arrival may open the device and call the connected
 * callback, a removal closes it and calls the disconnected one, and endLoop undoes it all. The
 * mutex guards the link, the device data and the callbacks, and is released before a callback
 * runs, since callbacks may call back into the driver.
 */
#include "wifitool/QueltUSBDriver.h"

#include "wifitool/QueltLog.h"
#include "wifitool/QueltMainThread.h"

#include <qv/Clock.h>
#include <qv/Paths.h>
#include <qv/usb/LibusbBackend.h>
#include <qv/usb/UsbErrors.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qv::usb;

namespace {

const QString kTag = QStringLiteral("QueltUSBDriver");

// Runs `f` on the main thread: at once when this is the main thread (or there is no event loop),
// otherwise queued, waiting for it when `wait` is set.
void onMain(const std::function<void()>& f, bool wait) {
    QueltMainThread::run(f, wait);
}

// Ends the process through _exit, so no destructors or exit handlers run.
void signalHandler(int) {
    // Only async-signal-safe calls: the lock file's descriptor is closed, which releases the lock.
    static const char line[] = "Interrupted.\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(0);
}

bool isLineVendor(uint16_t vendor) {
    for (uint16_t v : QueltUSBDriver::kVendorIds)
        if (v == vendor) return true;
    return false;
}

} // namespace

// The object is created on first use and never deleted, so it stays usable while other static
// objects are being destroyed at exit.
QueltUSBDriver& QueltUSBDriver::sharedInstance() {
    static QueltUSBDriver* driver = new QueltUSBDriver();
    return *driver;
}

// Has to be called before beginLoop to take effect from the start, because initLoop creates a
// LibusbBackend when none is set.
void QueltUSBDriver::setBackend(std::shared_ptr<UsbBackend> backend) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_backend = std::move(backend);
}

QString QueltUSBDriver::theDeviceName() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceName;
}

void QueltUSBDriver::setTheDeviceName(const QString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = name;
}

// Both a null and an empty name from usbErrorName end up as the fallback text.
QString QueltUSBDriver::codeToString(uint32_t code) {
    if (code == kUsbOk) return QStringLiteral("kIOReturnSuccess");
    const char* name = usbErrorName(code);
    return name && *name ? QString::fromLatin1(name) : QStringLiteral("no error code");
}

// Stores the callbacks and limits first, because semGet already uses the busy callback and the
// retry values. On a lock failure it returns m_hasBegun unchanged, which is still true if the loop
// was already running.
bool QueltUSBDriver::beginLoop(Callback connected, Callback disconnected, const DeviceDic& dic,
                               Callback semCallback, uint32_t semInterval, int64_t semMax) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = std::move(connected);
        m_disconnected = std::move(disconnected);
        m_deviceDic = dic;
        m_semCallback = std::move(semCallback);
        m_semInterval = semInterval;
        m_semMax = semMax;
    }
    m_lastError = 0;
    m_lastWarning = 0;
    if (!semInit()) return m_hasBegun;
    if (!semGet()) {
        setError(kErrLockBusy);
        QueltLog::writeErrorLog(kTag, QStringLiteral("semGet"));
        return m_hasBegun;
    }
    m_hasBegun = initLoop();
    return m_hasBegun;
}

bool QueltUSBDriver::semInit() {
    int error = 0;
    if (m_lock.open(&error)) return true;
    setError(kErrLockCreate);
    QueltLog::writeErrorLog(kTag, QStringLiteral("sem_open(%1)").arg(error));
    return false;
}

// Tries up to m_semMax times and returns at once if the lock is already held. A failed try runs
// the busy callback on the main thread, waits for it and then sleeps. With a maximum of 3 and an
// interval of 500000, giving up takes about 1.5 seconds plus the callbacks.
bool QueltUSBDriver::semGet() {
    if (m_lock.held()) return true;
    if (!m_lock.isOpen() || m_semMax <= 0) return false;
    for (int64_t i = 0; i < m_semMax; ++i) {
        if (m_lock.tryTake()) return true;
        Callback busy;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            busy = m_semCallback;
        }
        if (busy) onMain([this, busy] { busy(*this); }, true);
        qv::Clock::shared()->sleepMicros(m_semInterval);
    }
    return false;
}

void QueltUSBDriver::semRelease() {
    int error = 0;
    if (!m_lock.release(&error)) {
        setWarning(kWarnLockRelease);
        QueltLog::writeWarningLog(kTag, QStringLiteral("sem_post(%1)").arg(error));
    }
}

// Releases the lock before closing it. Failures become warnings, and closing is tried even if the
// release failed.
void QueltUSBDriver::unlockDevice() {
    semRelease();
    int error = 0;
    if (!m_lock.close(&error)) {
        setWarning(kWarnLockRelease);
        QueltLog::writeWarningLog(kTag, QStringLiteral("sem_close(%1)").arg(error));
    }
}

// Resets the counters before the reports start, as deviceAdded counts from them.
bool QueltUSBDriver::initLoop() {
    m_hasFound = false;
    m_connNum = 0;
    m_targetNum = 0;
    struct sigaction sa {};
    sa.sa_handler = signalHandler;
    if (::sigaction(SIGINT, &sa, nullptr) != 0) {
        QueltLog::writeTraceLog(kTag, QStringLiteral("Could not establish new signal handler."));
        return false;
    }
    // The mutex is held just long enough to pick the backend. Keeping it during startHotplug would
    // block deviceAdded, which locks it too.
    std::shared_ptr<UsbBackend> backend;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_backend) m_backend = std::make_shared<LibusbBackend>();
        backend = m_backend;
    }
    // The backend reports the devices present first, as arrivals.
    const uint32_t rc = backend->startHotplug([this](const UsbDeviceInfo& info, bool arrived) {
        if (arrived)
            deviceAdded(info);
        else
            deviceRemoved(info);
    });
    if (rc != kUsbOk) {
        QueltLog::writeTraceLog(kTag, QStringLiteral("IOServiceMatching returned NULL."));
        return false;
    }
    return true;
}

// Counts a reported device, opens the first suitable one and sets warnings about the mix of
// connected devices.
void QueltUSBDriver::deviceAdded(const UsbDeviceInfo& info) {
    const QString name = QString::fromStdString(info.productName);
    DeviceDic dic;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dic = m_deviceDic;
    }
    if (info.productName.empty()) {
        // Devices of other makers commonly have no readable name; only note it.
        QueltLog::writeTraceLog(kTag, QStringLiteral("IORegistryEntryGetName(%1)").arg(0));
        return;
    }
    if (dic.empty()) return;
    bool matched = false;
    QString availability;
    // A name that merely begins with a key counts as matched, but availability needs the full
    // name. With the key "AB", a device "AB2" raises m_connNum and not m_targetNum.
    for (const auto& [key, value] : dic) {
        if (name.startsWith(key)) matched = true;
        if (name == key) availability = value;
    }
    if (!matched) return;
    ++m_connNum;
    QueltLog::writeTraceLog(kTag, QStringLiteral("deviceName=%1").arg(name));
    bool opened = false;
    if (availability == kAvailable) {
        ++m_targetNum;
        if (!isLineVendor(info.vendorId)) return; // another maker's device of the same name
        QueltLog::writeTraceLog(kTag,
                                QStringLiteral("Get device interface. deviceName=%1 venderID=%2 productID=%3 "
                                               "locationID=%4")
                                    .arg(name)
                                    .arg(info.vendorId)
                                    .arg(info.productId)
                                    .arg(info.locationId));
        std::shared_ptr<UsbBackend> backend;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            backend = m_backend;
        }
        // Once a device is open, later arrivals are counted but not opened.
        if (!m_hasFound && backend) {
            uint32_t error = kUsbOk;
            std::unique_ptr<UsbLink> link = backend->open(info, &error);
            if (!link) {
                setError(kErrOpen);
                QueltLog::writeErrorLog(kTag, QStringLiteral("USBInterfaceOpen(%1)").arg(error, 0, 16));
            } else {
                const std::vector<UsbEndpoint> eps = link->endpoints();
                // -1 marks a pipe not found yet. If there are several bulk endpoints in one
                // direction, the last one listed wins.
                int readPipe = -1, writePipe = -1;
                for (const UsbEndpoint& e : eps) {
                    if (e.type != TransferType::Bulk) continue;
                    if (e.direction == Direction::In)
                        readPipe = e.address;
                    else
                        writePipe = e.address;
                }
                if (eps.empty()) {
                    setError(kErrPipes);
                    QueltLog::writeErrorLog(kTag, QStringLiteral("GetNumEndpoints(%1)").arg(0));
                    link->close();
                } else if (readPipe < 0 || writePipe < 0) {
                    setError(kErrPipes);
                    QueltLog::writeErrorLog(
                        kTag, QStringLiteral("readPipeRef=%1 writePipeRef=%2").arg(readPipe).arg(writePipe));
                    link->close();
                } else {
                    // The link and its details change under one lock, so a transfer cannot see a
                    // new link with old pipe addresses.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_link = std::move(link);
                    m_device = info;
                    m_deviceName = name;
                    m_vendorId = info.vendorId;
                    m_productId = info.productId;
                    m_locationId = info.locationId;
                    m_readPipe = uint8_t(readPipe);
                    m_writePipe = uint8_t(writePipe);
                    m_hasFound = true;
                    opened = true;
                }
            }
        }
    }
    // m_connNum includes the targets, so a target count of 1 with a connection count of 2 means
    // one target beside another matching device.
    if (m_targetNum >= 2) {
        setWarning(kWarnMulti);
        QueltLog::writeErrorLog(kTag,
                                QStringLiteral("Quvindra Corvid Series is multi connected.[%1]").arg(name));
    } else if (m_targetNum == 1 && m_connNum >= 2) {
        setWarning(kWarnMulti);
        QueltLog::writeErrorLog(kTag, QStringLiteral("Quvindra is multi connected.[%1]").arg(name));
    }
    if (m_targetNum == 0 && m_connNum > 0) {
        setWarning(kWarnNoTarget);
        QueltLog::writeErrorLog(kTag, QStringLiteral("Current Quvindra is not target.[%1]").arg(name));
    }
    if (opened) {
        Callback connected;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            connected = m_connected;
        }
        // Queued without waiting, so the hotplug report is not held up by the callback.
        if (connected) onMain([this, connected] { connected(*this); }, false);
    }
}

// Both the session and the location must match the open device. Removing another device still
// resets the counters and the last error and warning, but leaves the link open.
void QueltUSBDriver::deviceRemoved(const UsbDeviceInfo& info) {
    if (!m_hasBegun) return;
    bool same = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        same = m_link && m_device.sessionId == info.sessionId && m_device.locationId == info.locationId;
    }
    removeOpen(same);
}

// Takes the link out under the mutex, then closes it and notifies after unlocking. The name is
// copied first because the log line needs it after the member is cleared.
void QueltUSBDriver::removeOpen(bool sameAsOpen) {
    m_lastError = 0;
    m_lastWarning = 0;
    m_connNum = 0;
    m_targetNum = 0;
    if (!sameAsOpen) return;
    Callback disconnected;
    std::unique_ptr<UsbLink> link;
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        name = m_deviceName;
        m_hasFound = false;
        m_deviceName.clear();
        link = std::move(m_link);
        m_device = UsbDeviceInfo();
        disconnected = m_disconnected;
    }
    QueltLog::writeTraceLog(kTag, QStringLiteral("Device removed.[%1]").arg(name));
    if (link) link->close();
    if (disconnected) onMain([this, disconnected] { disconnected(*this); }, false);
}

// Reports are stopped before the link is closed, so that a late arrival does not open a device
// again. The lock is given up last, once this process no longer uses the scanner.
void QueltUSBDriver::endLoop() {
    if (!m_hasBegun) return;
    std::shared_ptr<UsbBackend> backend;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        backend = m_backend;
    }
    if (backend) backend->stopHotplug();
    // As for the removal of the open scanner, also when none is open.
    removeOpen(true);
    unlockDevice();
    m_hasBegun = false;
}

// The mutex is held for the whole transfer, which keeps removeOpen from taking the link away
// meanwhile and lets one transfer run at a time. setError is called with it held and so must not
// lock it. Without an open link the result is false and no error code is set.
bool QueltUSBDriver::writeData(const uint8_t* buffer, uint32_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasBegun || !m_link) return false;
    uint32_t sent = 0;
    const uint32_t rc = m_link->bulkWrite(m_writePipe, buffer, size, kTransferTimeoutMs, &sent);
    if (rc == kUsbOk) return true;
    setError(rc == kUsbErrTimeout ? kErrTimeout : kErrWrite);
    QueltLog::writeErrorLog(kTag,
                            QStringLiteral("WritePipeTO(%1):%2").arg(int32_t(rc)).arg(codeToString(rc)));
    return false;
}

// On entry *sizeRef is the room in the buffer, on success the number of bytes received; after a
// failure it is unchanged.
bool QueltUSBDriver::readData(uint8_t* buffer, uint32_t* sizeRef) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasBegun || !m_link || !sizeRef) return false;
    uint32_t received = 0;
    const uint32_t rc = m_link->bulkRead(m_readPipe, buffer, *sizeRef, kTransferTimeoutMs, &received);
    if (rc == kUsbOk) {
        *sizeRef = received;
        return true;
    }
    setError(rc == kUsbErrTimeout ? kErrTimeout : kErrRead);
    QueltLog::writeErrorLog(kTag, QStringLiteral("ReadPipeTO(%1):%2").arg(int32_t(rc)).arg(codeToString(rc)));
    return false;
}
