/*
 * Opens and releases the scanners on USB, a primary and an overhead one, and hands the primary to
 * the cloud service and back. An arrival passes checks that may put it off or turn it away, gets a
 * fresh object in the slot of its class under g_Lock, and is opened after that lock is let go;
 * arrivalOpened then reports it to the host. A busy open is retried later, and m_slotGeneration
 * tells a waiting retry that its object is out of date. The location stored on opening is what a
 * removal is matched against.
 */
#include "UsbConnection.h"

#include "qv/device/QVDevCtlRavenWifi.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVDevCtlFalcon.h"
#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/device/QVDevCtlGrebe.h"
#include "qv/device/QVDevCtlHeron.h"
#include "qv/device/QVDevCtlPetrel.h"
#include "qv/device/QVDevCtlThrush.h"

#include <QFile>
#include <QString>

namespace qv::resident::connection {

DeviceLock g_Lock;

// The lock is a flag guarded by a mutex, not a held mutex, so another thread may release it. It is
// not recursive: a second lock() by the holder would wait for itself.
void DeviceLock::lock() {
    std::unique_lock guard(m_mutex);
    m_released.wait(guard, [this] { return !m_held; });
    m_held = true;
}

bool DeviceLock::try_lock() {
    std::lock_guard guard(m_mutex);
    if (m_held) return false;
    m_held = true;
    return true;
}

bool DeviceLock::try_lock_for(std::chrono::milliseconds wait) {
    std::unique_lock guard(m_mutex);
    if (!m_released.wait_for(guard, wait, [this] { return !m_held; })) return false;
    m_held = true;
    return true;
}

void DeviceLock::unlock() {
    {
        std::lock_guard guard(m_mutex);
        m_held = false;
    }
    // Notified after the mutex is let go, so the woken thread does not run straight into it;
    // waking one waiter is enough because only one can take the flag.
    m_released.notify_one();
}

namespace {

constexpr char kTracePullWifiInfo[] = "DeviceTracePullWifiInfo.plist";
constexpr char kAutoConnectScannerInfo[] = "AutoConnectInfo_ScannerInfo";
constexpr int kStatusScanning = 7;
constexpr int kStatusStoppedByError = 9;

// Driver errors taken to mean that the scanner has left; the callers end quietly on them instead
// of raising an error on the monitor.
bool lastErrorIsGone(uint32_t e) {
    return e == kUsbNoDevice || e == kUsbNotResponding;
}

} // namespace

// Tries again every 3 ms while the lock is busy and the device stays open; another answer goes
// back at once. With waitMs 0 there is still one try. With 10 and exact sleeps the tries fall at
// 0, 3, 6, 9 and 12 ms, and a busy answer to the last gives kConnLockBusy.
uint32_t lockDeviceWhileOpen(device::QVDevCtl* device, qv::Clock& clock, int waitMs) {
    // A network object has no USB driver: its lock is its own.
    auto* network = dynamic_cast<device::QVDevCtlRavenWifi*>(device);
    device::QVUSBDriver* driver = device && !network ? device->Driver() : nullptr;
    if (!driver && !network) return kConnGeneralFailure;
    const uint64_t deadline = clock.nowMillis() + uint64_t(waitMs);
    for (;;) {
        const uint32_t rc = network ? network->LockDevice() : driver->LockDevice();
        if (rc != kConnLockBusy) return rc;
        if (!device->DeviceOpened()) return kConnDeviceClosed;
        if (clock.nowMillis() >= deadline) return kConnLockBusy;
        clock.sleepMillis(3);
    }
}

// Chooses the lock's owner just as lockDeviceWhileOpen does, so the two pair up; a null device or
// one without a driver is ignored.
void unlockDevice(device::QVDevCtl* device) {
    if (auto* network = dynamic_cast<device::QVDevCtlRavenWifi*>(device))
        network->UnlockDevice();
    else if (device && device->Driver())
        device->Driver()->UnlockDevice();
}

QVUsbConnection::QVUsbConnection(ConnectionHost& host, device::QVScanHost* scanHost,
                                 device::QVUSBDriver* sheetFed, device::QVUSBDriver* overhead,
                                 qv::Clock* clock)
    : m_host(host), m_scanHost(scanHost), m_driver1(sheetFed), m_driver2(overhead),
      m_clock(clock ? clock : qv::Clock::shared().get()), m_factory(&QVUsbConnection::makeDevice) {}

// The working pointers aim into m_slots and are cleared before the objects go. Open devices are
// released first, and g_Lock is awaited here without a time limit.
QVUsbConnection::~QVUsbConnection() {
    std::lock_guard lock(g_Lock);
    m_active = m_primary = m_overhead = nullptr;
    for (auto& [cls, dev] : m_slots)
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    m_slots.clear();
}

void QVUsbConnection::setImagePrimitiveLibrary(void* library) {
    device::QVDevCtlGannet::g_pPrimitiveLibrary = library;
}

std::unique_ptr<device::QVDevCtl> QVUsbConnection::makeDevice(DeviceClass deviceClass,
                                                              device::QVScanHost* host, qv::Clock* clock) {
    switch (deviceClass) {
    case DeviceClass::Petrel:
        return std::make_unique<device::QVDevCtlPetrel>(host, clock);
    case DeviceClass::Thrush:
        return std::make_unique<device::QVDevCtlThrush>(host, clock);
    case DeviceClass::Grebe:
        return std::make_unique<device::QVDevCtlGrebe>(host, clock);
    case DeviceClass::Curlew:
        return std::make_unique<device::QVDevCtlCurlew>(host, clock);
    // The touch-panel models, told their product id.
    case DeviceClass::Falcon:
        return std::make_unique<device::QVDevCtlFalcon>(host, clock);
    // The raw-line family: its pages are made in software from the sensors' raw lines.
    case DeviceClass::Wren:
        return std::make_unique<device::QVDevCtlWren>(host, clock);
    case DeviceClass::Heron:
        return std::make_unique<device::QVDevCtlHeron>(host, clock);
    case DeviceClass::Heroni:
        return std::make_unique<device::QVDevCtlHeroni>(host, clock);
    // The mobile simplex scanners of the family, calibrated while they wait.
    case DeviceClass::Finch:
        return std::make_unique<device::QVDevCtlFinch>(host, clock);
    // The overhead scanner, on the second driver.
    case DeviceClass::Gannet:
        return std::make_unique<device::QVDevCtlGannet>(host, clock);
    default:
        return nullptr;
    }
}

bool QVUsbConnection::hasErrorLocation(uint32_t location) const {
    std::lock_guard lock(m_listMutex);
    return m_errorLocations.count(location) != 0;
}

void QVUsbConnection::addErrorLocation(uint32_t location) {
    std::lock_guard lock(m_listMutex);
    m_errorLocations.insert(location);
}

void QVUsbConnection::removeErrorLocation(uint32_t location) {
    std::lock_guard lock(m_listMutex);
    m_errorLocations.erase(location);
    if (m_errorLocations.empty()) m_sleepingAlert = false;
}

// While this set holds a location, arrivalOpened turns away whatever scanner has just opened, even
// one at another location.
bool QVUsbConnection::hasOtherUsedLocations() const {
    std::lock_guard lock(m_listMutex);
    return !m_otherUsedLocations.empty();
}

void QVUsbConnection::removeOtherUsedLocation(uint32_t location) {
    std::lock_guard lock(m_listMutex);
    m_otherUsedLocations.erase(location);
}

void QVUsbConnection::clearOtherUsedLocations() {
    std::lock_guard lock(m_listMutex);
    m_otherUsedLocations.clear();
}

bool QVUsbConnection::primaryOpen() const {
    return (m_primary && m_primary->DeviceOpened()) || m_host.wifiPrimaryOpen();
}

// An overhead scanner counts by itself; an open primary counts while neither a mobile device nor
// the cloud occupies it. With the primary open and the cloud occupying it, the result is false
// unless an overhead scanner is open.
void QVUsbConnection::recomputeConnected() {
    m_isDeviceConnected =
        (primaryOpen() && !m_host.isMobileOccupy() && !m_host.isDeviceQCloudOccupied()) || overheadOpen();
}

// A scanner handed to the cloud counts although it is closed here. An unknown product gives false,
// so that deviceArrived goes on to its own branch for it.
bool QVUsbConnection::checkIsMultiDevConnected(uint16_t productId) const {
    if (!modelOfProduct(productId)) return false;
    return primaryOpen() || m_cloudLocation.load() != 0 || overheadOpen();
}

int QVUsbConnection::checkIsTwoOrThreeDev() const {
    return primaryOpen() && overheadOpen() ? 2 : 1;
}

// Slot 1 is the overhead scanner, another number the primary. The object stays in m_slots and the
// pointer stays set, so callers may still read its type or clean up after the release.
void QVUsbConnection::releaseSlot(int slot) {
    device::QVDevCtl* dev = slot == 1 ? m_overhead : m_primary;
    if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    (slot == 1 ? m_location2 : m_location1) = 0;
    recomputeConnected();
}

uint32_t QVUsbConnection::deviceChange(bool arrived, device::QVUSBDriver* usb) {
    return arrived ? deviceArrived(usb) : deviceRemoved(usb);
}

// A result of kConnOk does not mean that the scanner is open: it is also the answer for an arrival
// put off for a replay, turned away as a second device, or waiting for an open retry.
uint32_t QVUsbConnection::deviceArrived(device::QVUSBDriver* usb) {
    if (!usb) return kConnGeneralFailure;
    if (!m_host.checkCanDeviceAdd()) {
        QVLOG_NOTICE("A scanner arrived while no device may be added: it waits.");
        setNeedDeviceChangeByManyScanner();
        return kConnOk;
    }
    const uint16_t productId = usb->ProductID();
    const int newType = getDeviceType(productId);
    // While a batch is starting, the scanner in use may come back if it is closed, has the same
    // type and the primary is not on the network; a different arrival waits.
    if (m_host.batchStarting() && m_active &&
        (m_active->DeviceOpened() || int(m_active->HardwareType()) != newType || m_host.primaryIsWifi())) {
        QVLOG_WARN(
            "The device is different from the last device in scan status,so device cann't be connected.");
        setNeedDeviceChangeByManyScanner();
        return kConnOk;
    }
    if (checkIsMultiDevConnected(productId)) {
        if (multiDevError() == 0 && m_host.primaryIsWifi()) m_host.deviceNotifyUSBdeviceAdd(productId);
        setMultiDevError(checkIsTwoOrThreeDev());
        return kConnOk;
    }
    m_devicePowerOff = false;
    m_deviceSleep = false;
    if (m_host.exitingWithError()) return kConnGeneralFailure;
    if (!m_currentUser && m_host.monitorStatus() != kStatusScanning) return kConnOk;

    // Keeps the network search from connecting a primary meanwhile; finalState starts it again if
    // none is open.
    m_host.stopAutoConnect();
    std::unique_lock lock(g_Lock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs))) {
        // The button or power handling did not let go: the arrival is replayed later.
        QVLOG_ERROR("The device lock stayed busy; the arrival of 0x%04x is deferred.", productId);
        setNeedDeviceChangeByManyScanner();
        return finalState(kConnGeneralFailure);
    }
    const auto row = modelOfProduct(productId);
    if (m_host.wifiPrimaryOpen() && !(row && isOverheadType(row->hardwareType)))
        m_host.disconnectWifi(m_host.autoConnectInfo().value(QLatin1String(kAutoConnectScannerInfo)).toMap());
    if (!row) {
        lock.unlock();
        QVLOG_WARN("Unknown USB product id 0x%04x.", productId);
        if (m_scanHost) m_scanHost->unknownProductArrived(productId);
        return finalState(kConnGeneralFailure);
    }
    // Asked again because another scanner may have opened while the lock was awaited. The lock is
    // let go first: failWithRelease takes it itself, and it is not recursive.
    if (checkIsMultiDevConnected(productId)) {
        lock.unlock();
        return failWithRelease(kConnAlreadyOpen, false, row->hardwareType);
    }
    const bool isOverhead = isOverheadType(row->hardwareType);
    std::unique_ptr<device::QVDevCtl>& slot = m_slots[row->deviceClass];
    if (slot) {
        device::QVDevCtl* old = slot.get();
        // The old object is about to be destroyed, so no working pointer may keep its address.
        if (m_active == old) m_active = nullptr;
        if (m_primary == old) m_primary = nullptr;
        if (m_overhead == old) m_overhead = nullptr;
        slot.reset();
    }
    std::unique_ptr<device::QVDevCtl> created =
        m_factory ? m_factory(row->deviceClass, m_scanHost, m_clock) : nullptr;
    if (!created) {
        lock.unlock();
        QVLOG_ERROR("%s is not available for product id 0x%04x.", deviceClassName(row->deviceClass),
                    productId);
        return finalState(kConnGeneralFailure);
    }
    slot = std::move(created);
    // Makes a retry still waiting for an earlier object give up.
    ++m_slotGeneration;
    device::QVDevCtl* dev = slot.get();
    if (row->setsProductId)
        if (auto* curlew = dynamic_cast<device::QVDevCtlCurlew*>(dev)) curlew->setProductID(productId);
    dev->SetHardwareType(row->hardwareType);
    const uint32_t init = dev->Initialize(usb);
    if (init != kConnOk) {
        lock.unlock();
        QVLOG_ERROR("Initialize failed: 0x%x.", init);
        return finalState(init);
    }
    (isOverhead ? m_overhead : m_primary) = dev;
    if (m_active != dev) {
        m_active = dev;
        m_hardwareType = row->hardwareType;
    }
    // The opening runs without g_Lock, and the paths after it, arrivalOpened and failWithRelease,
    // may take it again.
    lock.unlock();

    uint32_t rc = dev->CreateDevice();
    if (rc == kConnOk) return arrivalOpened(dev, usb, *row);
    const uint32_t lastUsb = dev->LastDriverError();
    switch (rc) {
    case kConnCreateFailedQuietly:
        // No driver error, or one that says the scanner left, ends without a message; other driver
        // errors go on to the failure report below.
        if (lastUsb == 0 || lastErrorIsGone(lastUsb)) return finalState(kConnOk);
        break;
    case kConnAlreadyOpen:
        return failWithRelease(rc, false, row->hardwareType);
    case kConnOpenFailed: {
        // There is no retry for a scanner that left or for kUsbNoResources. Otherwise the open is
        // tried again later, and the caller gets kConnOk before the outcome is known.
        if (lastUsb == kUsbNoResources || lastErrorIsGone(lastUsb)) return kConnOk;
        scheduleOpenRetry(dev, usb, *row, usb->LocationID(), 1);
        return kConnOk;
    }
    default:
        if (lastErrorIsGone(lastUsb)) return kConnOk;
        break;
    }
    addErrorLocation(usb->LocationID());
    m_host.setMonitorStatus(kStatusStoppedByError);
    // The monitor is told kConnDeviceTimeOut whatever rc was; rc itself goes to the caller.
    m_host.sendErrorCodeToMonitor(kConnDeviceTimeOut);
    return finalState(rc);
}

void QVUsbConnection::scheduleOpenRetry(device::QVDevCtl* dev, device::QVUSBDriver* usb, ModelRow row,
                                        uint32_t location, int attempt) {
    m_openRetryPending = true;
    // The callback may run after this object is gone, so it asks the weak pointer before it
    // touches a member.
    std::weak_ptr<int> alive = m_alive;
    const uint64_t generation = m_slotGeneration;
    m_host.postToMainAfter(kOpenRetryIntervalMs, [this, alive, generation, dev, usb, row, location, attempt] {
        if (!alive.lock()) return;
        m_openRetryPending = false;
        // The scanner left, or another arrival replaced its object, while the retry waited.
        if (generation != m_slotGeneration || (m_primary != dev && m_overhead != dev) ||
            usb->LocationID() != location || dev->DeviceOpened())
            return;
        const uint32_t rc = dev->CreateDevice();
        if (rc == kConnOk) {
            arrivalOpened(dev, usb, row);
        } else if (lastErrorIsGone(dev->LastDriverError())) {
            finalState(kConnOk); // the scanner left meanwhile
        } else if (attempt < kOpenRetries) {
            // Attempts count from 1. If kOpenRetries were 3, the callback would open up to three
            // times after the first failed open, and the third failure would go to openStayedBusy.
            // A failure with another code than before is retried as well.
            scheduleOpenRetry(dev, usb, row, location, attempt + 1);
        } else {
            openStayedBusy(rc, location, row.hardwareType);
        }
    });
}

uint32_t QVUsbConnection::openStayedBusy(uint32_t code, uint32_t location, uint8_t hardwareType) {
    {
        std::lock_guard listLock(m_listMutex);
        m_otherUsedLocations.insert(location);
    }
    m_host.setMonitorStatus(kStatusStoppedByError);
    return failWithRelease(code, true, hardwareType);
}

uint32_t QVUsbConnection::arrivalOpened(device::QVDevCtl* dev, device::QVUSBDriver* usb,
                                        const ModelRow& row) {
    if (hasOtherUsedLocations()) {
        // Closed here first, so failWithRelease does not report the departure of a device the host
        // was never told about.
        if (dev->DeviceOpened()) dev->ReleaseDevice();
        return failWithRelease(kConnOpenFailed, true, row.hardwareType);
    }
    const bool isOverhead = isOverheadType(row.hardwareType);
    // The type was set before the device opened; rewriting it now would race the button thread,
    // which polls the open device.
    if (dev->HardwareType() != row.hardwareType) dev->SetHardwareType(row.hardwareType);
    (isOverhead ? m_location2 : m_location1) = usb->LocationID();
    recomputeConnected();
    // With the cloud link on, the scanner goes to deviceChangeForQCloud right after opening
    // instead of being reported as connected.
    if (isCloudCapableType(row.hardwareType) && m_host.isDeviceQCloudEnabled() && m_host.cloudMode() == 1)
        return deviceChangeForQCloud(false, row.hardwareType);

    const QString trace =
        QString::fromStdString(qv::paths::joinPath(qv::paths::suiteSupportDir(), kTracePullWifiInfo));
    if (QFile::exists(trace) && !QFile::remove(trace))
        QVLOG_WARN("delete file %s failed\n", qPrintable(trace));
    // Worked out before clearWifiOccupancy is called, so it reflects the occupancy at the time of
    // the arrival. The host hears of the scanner either way.
    bool connect = true;
    if (isWifiCapableProduct(row.productId) && (m_host.isMobileOccupy() || m_host.isDeviceQCloudOccupied()))
        connect = false;
    if (!isOverhead) m_host.clearWifiOccupancy();

    // m_primaryStatus is good for one report: it is passed on here and then goes back to 1.
    const int status = m_primary ? m_primaryStatus.load() : 1;
    const int result = m_host.deviceChange(row.hardwareType, connect, status);
    m_primaryStatus = 1;
    if (setsAutoSleepOnConnect(row.hardwareType)) m_host.setAutoSleepWhenDeviceConnect(row.hardwareType);
    return uint32_t(result);
}

// Closes an open USB primary and an open overhead scanner, not just the one that failed. The
// monitor gets an error code from here if another user holds the scanner; otherwise its status
// alone changes.
uint32_t QVUsbConnection::failWithRelease(uint32_t code, bool heldByOther, uint8_t hardwareType) {
    if (code == kConnAlreadyOpen && multiDevError() == 0) setMultiDevError(checkIsTwoOrThreeDev());
    {
        std::unique_lock lock(g_Lock, std::defer_lock);
        const bool locked = lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs));
        if (!locked) QVLOG_ERROR("The device lock stayed busy; the devices are released without it.");
        if (m_primary && m_primary->DeviceOpened()) {
            const uint8_t type = m_primary->HardwareType();
            releaseSlot(0);
            m_host.deviceChange(type, false, m_primaryStatus);
        }
        if (overheadOpen()) releaseSlot(1);
    }
    if (m_cloudLocation.load() != 0) deviceChangeForQCloud(false, m_primary ? m_primary->HardwareType() : 0);
    m_devicePowerOff = true;
    m_host.setMonitorStatus(kStatusStoppedByError);
    if (heldByOther) {
        m_otherUsedErrOccur = true;
        m_host.sendErrorCodeToMonitor(inUseErrorCode(hardwareType));
    }
    return finalState(code);
}

uint32_t QVUsbConnection::finalState(uint32_t code) {
    if (!primaryOpen()) m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
    recomputeConnected();
    return code;
}

// One of three things happens: an open network primary is left to the host, an open USB primary is
// closed and handed over, or a hand-over that already took place is ended. The early exits answer
// kConnOk with nothing changed.
uint32_t QVUsbConnection::deviceChangeForQCloud(bool block, uint8_t hardwareType) {
    const bool handedOver = m_cloudLocation.load() != 0;
    if (!m_primary && !m_host.wifiPrimaryOpen() && !handedOver) return kConnOk;
    if (!isCloudCapableType(hardwareType)) return kConnOk;
    // A hand-over already made passes this check even with the cloud link disabled, so that it can
    // still be ended.
    if (!m_host.isDeviceQCloudEnabled() && !handedOver) return kConnOk;
    if (m_host.cloudMode() == 0 || m_host.isMobileOccupy() || block) return kConnOk;

    if (m_host.wifiPrimaryOpen()) {
        // The network side releases its own device and reports it.
        m_host.clearWifiOccupancy();
        return m_host.deviceChangeForQCloud(false, hardwareType);
    }
    if (m_primary && m_primary->DeviceOpened()) {
        {
            std::unique_lock lock(g_Lock, std::defer_lock);
            if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs)))
                QVLOG_ERROR("The device lock stayed busy; the scanner is handed over without it.");
            m_primary->ReleaseDevice();
            // The location moves over: with 5 in m_location1, that becomes 0 and m_cloudLocation
            // becomes 5. The closed scanner is thus still counted by checkIsMultiDevConnected.
            m_cloudLocation = m_location1.exchange(0);
        }
        m_isDeviceConnected = overheadOpen();
        m_host.clearWifiOccupancy();
        return uint32_t(m_host.deviceChange(hardwareType, false, 2));
    }
    if (handedOver) {
        m_cloudLocation = 0;
        m_host.deviceChange(hardwareType, false, m_primaryStatus);
        m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
    }
    return kConnOk;
}

void QVUsbConnection::qCloudModeDidChanged(bool on) {
    if (on) {
        if (m_host.wifiPrimaryOpen() && m_host.isDeviceQCloudEnabled())
            deviceChangeForQCloud(false, m_hardwareType);
        return; // an open USB scanner stays until its next arrival
    }
    if (m_cloudLocation.load() != 0 && m_host.checkCanDeviceAdd()) {
        setNeedDeviceChangeByManyScanner();
        // The scanner is still attached: its arrival is replayed, and it opens as any other.
        m_cloudLocation = 0;
        // The location has to be 0 by now, or checkIsMultiDevConnected would count the handed-over
        // scanner and deviceArrived would turn it away as a second device.
        m_host.replayUsbArrivals();
    }
}

// Expects a non-null device and is called after releaseSlot, which closes the device but leaves
// the object in its slot.
void QVUsbConnection::cleanUpA3Half(device::QVDevCtl* dev) {
    const uint8_t t = dev->HardwareType();
    if (t < 30 || t > 32) return;
    // The Finch class, which keeps its own half-sheet, is not among the classes served yet.
    if (t == kHwRobin) dev->DeleteLastScannedA3SheetImageForRobinWhenStopScan();
}

uint32_t QVUsbConnection::deviceRemovedAt(device::QVUSBDriver* usb, uint32_t location) {
    ++m_slotGeneration; // a busy open waiting for its retry is not retried any more
    if (!usb) return kConnGeneralFailure;
    m_sleepingAlert = false;
    std::unique_lock lock(g_Lock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(kDeviceLockWaitMs)))
        QVLOG_ERROR("The device lock stayed busy; the removed scanner is released without it.");

    // Without a user and outside a scan, the removal is reported under the slot's own type and the
    // network search is not restarted. A location that matches no slot ends here without a report.
    if (!m_currentUser && m_host.monitorStatus() != kStatusScanning) {
        if (!(isDeviceConnected() || m_host.isMobileOccupy() || m_host.isDeviceQCloudOccupied()))
            return kConnOk;
        uint8_t type = 0;
        if (m_primary && location == m_location1.load()) {
            type = m_primary->HardwareType();
            releaseSlot(0);
            cleanUpA3Half(m_primary);
        } else if (m_overhead && location == m_location2.load()) {
            type = m_overhead->HardwareType();
            releaseSlot(1);
        } else {
            return kConnOk;
        }
        lock.unlock();
        m_host.deviceChange(type, false, m_primaryStatus);
        m_devicePowerOff = true;
        return kConnOk;
    }

    if (m_primary && location == m_location1.load()) {
        releaseSlot(0);
        cleanUpA3Half(m_primary);
    } else if (m_overhead && location == m_location2.load()) {
        releaseSlot(1);
    }
    lock.unlock();
    recomputeConnected();
    m_devicePowerOff = true;
    // The type comes from the product id, so the host is told even if the location matched neither
    // slot.
    m_host.deviceChange(getDeviceType(usb->ProductID()), false, m_primary ? m_primaryStatus.load() : 1);
    m_primaryStatus = 1;
    // Taking away the overhead scanner does not start the search while a primary is open, on USB
    // or over the network.
    if (!primaryOpen()) m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
    return kConnOk;
}

} // namespace qv::resident::connection
