#pragma once

// The scan controller's USB connection: on a scanner's arrival it picks the model's device class by
// product id, replaces the object in that class's slot, opens the scanner (retrying while another
// program holds it) and makes it the active device; on removal it releases the device and falls back
// to the Wi-Fi auto-connect. It also keeps the arrival bookkeeping the USB notification client asks
// for: the connecting locations, the locations that failed and the multi-device error.
//
// Arrival and removal run on the main thread. The device objects are replaced only under the device
// lock (`g_Lock`), which the button and power threads hold while they use them.

#include "ConnectionHost.h"
#include "ModelTable.h"

#include "qv/Clock.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVUSBDriver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace qv::resident::connection {

// A lock whose waits can give up (a timed lockable built on a condition variable).
class DeviceLock {
public:
    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
};

// Orders the replacement and release of device objects against the button and power handling.
// Every wait for it is bounded (kDeviceLockWaitMs).
extern DeviceLock g_Lock;
inline constexpr int kDeviceLockWaitMs = 10000;

// Takes a device object's lock: while it is busy the caller sleeps 3 ms and tries again, giving up
// with 0xD0010003 once the device has closed, and with the busy code after `waitMs`.
inline constexpr uint32_t kConnDeviceClosed = 0xD0010003u;
inline constexpr uint32_t kConnLockBusy = 0xE0020002u;
uint32_t lockDeviceWhileOpen(device::QVDevCtl* device, qv::Clock& clock, int waitMs = kDeviceLockWaitMs);
void unlockDevice(device::QVDevCtl* device);

class QVUsbConnection {
public:
    using DeviceFactory =
        std::function<std::unique_ptr<device::QVDevCtl>(DeviceClass, device::QVScanHost*, qv::Clock*)>;
    // Busy opens are retried this often, this far apart, from a timer on the main thread: the
    // arrival answers at once and the outcome follows from the last retry.
    static constexpr int kOpenRetries = 5;
    static constexpr int kOpenRetryIntervalMs = 500;

    // `scanHost` is handed to the device objects; `sheetFed` and `overhead` are the two USB drivers.
    QVUsbConnection(ConnectionHost& host, device::QVScanHost* scanHost, device::QVUSBDriver* sheetFed,
                    device::QVUSBDriver* overhead, qv::Clock* clock = nullptr);
    ~QVUsbConnection();
    QVUsbConnection(const QVUsbConnection&) = delete;
    QVUsbConnection& operator=(const QVUsbConnection&) = delete;

    // The classes built so far; tests put fakes in.
    void setDeviceFactory(DeviceFactory factory) { m_factory = std::move(factory); }
    // The image primitive library the overhead scanner's page pipeline binds (null: none).
    static void setImagePrimitiveLibrary(void* library);
    static std::unique_ptr<device::QVDevCtl> makeDevice(DeviceClass deviceClass, device::QVScanHost* host,
                                                        qv::Clock* clock);

    // Arrival (true) or removal (false) of the scanner `usb` talks to. Main thread.
    uint32_t deviceChange(bool arrived, device::QVUSBDriver* usb);
    // A removal handled after its notice: the driver's location may have been reset since, so the
    // notice's location is given.
    uint32_t deviceRemovedAt(device::QVUSBDriver* usb, uint32_t location);

    // --- arrival bookkeeping (any thread)
    uint32_t connectingLocation(int slot) const {
        return slot == 1 ? m_location2.load() : m_location1.load();
    }
    bool hasErrorLocation(uint32_t location) const;
    void addErrorLocation(uint32_t location);
    void removeErrorLocation(uint32_t location);
    bool hasOtherUsedLocations() const;
    void removeOtherUsedLocation(uint32_t location);
    void clearOtherUsedLocations();
    int multiDevError() const { return m_multiDevError.load(); }
    void setMultiDevError(int value) { m_multiDevError = value; }
    void setNeedDeviceChangeByManyScanner() { m_needDeviceChangeByManyScanner = true; }
    bool needDeviceChangeByManyScanner() const { return m_needDeviceChangeByManyScanner.load(); }
    void clearNeedDeviceChangeByManyScanner() { m_needDeviceChangeByManyScanner = false; }
    uint32_t cloudDeviceLocation() const { return m_cloudLocation.load(); }
    void setCloudDeviceLocation(uint32_t location) { m_cloudLocation = location; }

    // --- devices (read under g_Lock from other threads)
    device::QVDevCtl* primary() const { return m_primary; }
    device::QVDevCtl* overhead() const { return m_overhead; }
    device::QVDevCtl* active() const { return m_active; }
    uint8_t hardwareType() const { return m_hardwareType.load(); }
    bool primaryOpen() const;
    // The object in a device class's slot, open or not; null when the class has none.
    device::QVDevCtl* slotDevice(DeviceClass deviceClass) const {
        const auto it = m_slots.find(deviceClass);
        return it == m_slots.end() ? nullptr : it->second.get();
    }
    bool overheadOpen() const { return m_overhead && m_overhead->DeviceOpened(); }
    bool isDeviceConnected() const { return m_isDeviceConnected.load(); }
    // A watch that sees the scanner held for this computer again marks it connected before the
    // next recomputation.
    void setDeviceConnected(bool connected) { m_isDeviceConnected = connected; }
    // Whether a busy open is waiting for its next retry.
    bool openRetryPending() const { return m_openRetryPending; }
    void recomputeConnected();
    // The primary device's status value passed to the user interface (1 by default).
    int primaryStatus() const { return m_primaryStatus; }

    // --- state flags
    bool devicePowerOff() const { return m_devicePowerOff.load(); }
    void setDevicePowerOff(bool v) { m_devicePowerOff = v; }
    bool deviceSleep() const { return m_deviceSleep.load(); }
    void setDeviceSleep(bool v) { m_deviceSleep = v; }
    bool currentUser() const { return m_currentUser.load(); }
    void setCurrentUser(bool v) { m_currentUser = v; }
    bool otherUsedErrOccur() const { return m_otherUsedErrOccur.load(); }
    bool sleepingAlertPending() const { return m_sleepingAlert.load(); }
    void setSleepingAlertPending(bool v) { m_sleepingAlert = v; }

    // Whether a scanner of the table would make a second connected scanner; false for other ids.
    bool checkIsMultiDevConnected(uint16_t productId) const;
    // 2 when both the primary and the overhead device are open, else 1.
    int checkIsTwoOrThreeDev() const;

    // Flags of a slot (0 primary, 1 overhead) that the button and power threads share.
    struct SlotFlags {
        std::atomic<bool> asleep{false};  // released or held for the computer's sleep
        std::atomic<bool> polling{false}; // the button thread or the power handling works on it
        std::atomic<bool> woke{false};    // the computer woke since the last button read
    };
    SlotFlags& flags(int slot) { return m_flags[slot == 1 ? 1 : 0]; }

    // The cloud hand-over: a cloud-capable USB scanner is released while the cloud mode is on and
    // remembered by its location, and reported free again when it comes back. `block` true
    // refuses. 0, 0xF0000001, or the user interface's answer.
    uint32_t deviceChangeForQCloud(bool block, uint8_t hardwareType);
    // The cloud mode changed: on hands a Wi-Fi scanner over; off replays the arrival of a USB
    // scanner that was handed over, when devices may be added.
    void qCloudModeDidChanged(bool on);

    // Releases the device of a slot (0 primary, 1 overhead) when it is open, clears its location and
    // recomputes the connected flag; the caller holds g_Lock and reports the change.
    void releaseSlot(int slot);

private:
    uint32_t deviceArrived(device::QVUSBDriver* usb);
    uint32_t deviceRemoved(device::QVUSBDriver* usb) {
        return deviceRemovedAt(usb, usb ? usb->LocationID() : 0);
    }
    // The scanner opened: record it and report it to the user interface.
    uint32_t arrivalOpened(device::QVDevCtl* dev, device::QVUSBDriver* usb, const ModelRow& row);
    // A failure that releases what is open and may report the scanner as held by another program.
    uint32_t failWithRelease(uint32_t code, bool heldByOther, uint8_t hardwareType);
    // The state after every arrival that did not report: the auto-connect runs without a primary.
    uint32_t finalState(uint32_t code);
    void cleanUpA3Half(device::QVDevCtl* dev);
    // The next retry of a busy open (`attempt` of kOpenRetries) of `dev`, still the slot's object
    // for the scanner at `location` when it runs.
    void scheduleOpenRetry(device::QVDevCtl* dev, device::QVUSBDriver* usb, ModelRow row, uint32_t location,
                           int attempt);
    // The scanner stayed held by another program.
    uint32_t openStayedBusy(uint32_t code, uint32_t location, uint8_t hardwareType);

    ConnectionHost& m_host;
    device::QVScanHost* m_scanHost;
    device::QVUSBDriver* m_driver1;
    device::QVUSBDriver* m_driver2;
    qv::Clock* m_clock;
    DeviceFactory m_factory;

    // Class slots own the device objects; the pointers below point into them.
    std::map<DeviceClass, std::unique_ptr<device::QVDevCtl>> m_slots;
    device::QVDevCtl* m_primary = nullptr;
    device::QVDevCtl* m_overhead = nullptr;
    device::QVDevCtl* m_active = nullptr;
    std::atomic<uint8_t> m_hardwareType{0};
    std::atomic<int> m_primaryStatus{1};

    std::atomic<uint32_t> m_location1{0};
    std::atomic<uint32_t> m_location2{0};
    std::atomic<uint32_t> m_cloudLocation{0};
    mutable std::mutex m_listMutex;
    std::set<uint32_t> m_errorLocations;
    std::set<uint32_t> m_otherUsedLocations;
    std::atomic<int> m_multiDevError{0};
    std::atomic<bool> m_needDeviceChangeByManyScanner{false};
    std::atomic<bool> m_isDeviceConnected{false};
    std::atomic<bool> m_devicePowerOff{false};
    std::atomic<bool> m_deviceSleep{false};
    std::atomic<bool> m_currentUser{true};
    std::atomic<bool> m_otherUsedErrOccur{false};
    std::atomic<bool> m_sleepingAlert{false};
    SlotFlags m_flags[2];
    bool m_openRetryPending = false;
    uint64_t m_slotGeneration = 0; // changes when a slot's object is replaced or a scanner leaves
    // Retries queued for later hold a weak reference and skip a connection destroyed since.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace qv::resident::connection
