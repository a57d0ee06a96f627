/*
 * Polls the scan buttons of two device slots from one thread. Each round sleeps, takes the global
 * lock for a limited time, and then polls the primary slot and, if nothing was pressed there, the
 * overhead one. A poll passes the checks on device, window and scan state, takes the device lock,
 * reads the buttons and counts stalled transfers per slot. When a slot reaches the limit, its
 * removal is posted to the main thread. Clearing the active flag ends the loop, and stop() then
 * joins the thread.
 */
#include "ButtonDetector.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

namespace {

constexpr uint32_t kSendCommandFailed = 0xD0020001u;
constexpr uint32_t kReadStatusFailed = 0xD0020002u;
constexpr uint32_t kReadDataFailed = 0xD0020004u;
constexpr int kErrorWindowLimitingReads = 8;

bool isTransferFailure(uint32_t rc) {
    return rc == kSendCommandFailed || rc == kReadStatusFailed || rc == kReadDataFailed;
}

bool readsWithErrorWindow(uint8_t t) {
    return t == kHwFalcon || t == kHwKestrel || t == kHwCondor || t == kHwHarrier || t == kHwMerlin;
}

} // namespace

QVButtonDetector::QVButtonDetector(QVUsbConnection& connection, ConnectionHost& host, qv::Clock* clock,
                                   int usbErrorTimes)
    : m_connection(connection), m_host(host), m_clock(clock ? clock : qv::Clock::shared().get()),
      m_usbErrorTimes(usbErrorTimes > 0 ? usbErrorTimes : kDefaultUsbErrorTimes) {}

QVButtonDetector::~QVButtonDetector() {
    stop();
}

uint32_t QVButtonDetector::CreateButtonDetectorThread(bool noDeviceMode, bool performanceMode) {
    // A thread that has left by itself is still joinable, so new modes take effect only after
    // stop(). The modes and the active flag are set before the thread is made because run() reads
    // them at once.
    if (m_thread.joinable()) return kConnOk;
    m_noDeviceMode = noDeviceMode;
    m_performanceMode = performanceMode;
    m_active = true;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        QVLOG_ERROR("Create thread");
        m_active = false;
        return kConnThreadFailure;
    }
    return kConnOk;
}

void QVButtonDetector::stop() {
    m_active = false;
    m_clock->wakeAll();
    if (m_thread.joinable()) m_thread.join();
}

uint64_t QVButtonDetector::pauseBeforeReadMs(const device::QVDevCtl& dev) const {
    if (m_performanceMode) return 0;
    switch (dev.HardwareType()) {
    case kHwFalcon:
    case kHwKestrel:
    case kHwCondor:
    case kHwPlover:
    case kHwHarrier:
    case kHwMerlin:
        return kPollIntervalMs;
    default:
        return 0;
    }
}

void QVButtonDetector::run() {
    if (m_noDeviceMode) {
        m_active = false;
        return;
    }
    while (m_active) {
        m_clock->sleepMillis(kPollIntervalMs);
        bool pressed = false;
        std::unique_lock lock(g_Lock, std::defer_lock);
        // The lock is held by an arrival or the power handling for a bounded time: try again next round.
        if (!lock.try_lock_for(std::chrono::milliseconds(kPollIntervalMs))) continue;
        if (!pollSlot(0, &pressed)) break;
        if (!pressed && !pollSlot(1, &pressed)) break;
        lock.unlock();
        // Rounds that missed the lock are not counted.
        ++m_rounds;
    }
}

bool QVButtonDetector::pollSlot(int slot, bool* pressed) {
    device::QVDevCtl* dev = slot == 0 ? m_connection.primary() : m_connection.overhead();
    device::QVDevCtl* other = slot == 0 ? m_connection.overhead() : m_connection.primary();
    QVUsbConnection::SlotFlags& flags = m_connection.flags(slot);
    if (!dev || flags.asleep || !dev->DeviceOpened() || dev->Scanning()) return true;
    // A scan on either scanner silences the polling of both.
    if (other && other->Scanning()) return true;
    if (!m_host.isDeviceConnectedOnUI()) return true;
    if (slot == 0 && m_host.isWizardWifiSetting()) return true;
    device::QVUSBDriver* driver = dev->Driver();
    if (!driver) return true;

    // Raised before the pause and the wait for the device lock; every way out from here has to
    // clear it.
    flags.polling = true;
    if (slot == 0) {
        // For the listed types this adds 100 ms to the round's own 100 ms, so slot 0 is read about
        // every 200 ms. g_Lock stays held meanwhile.
        if (const uint64_t pause = pauseBeforeReadMs(*dev)) m_clock->sleepMillis(pause);
    }
    // A busy lock is retried until it is free or the thread is stopped. Any other error skips the
    // slot for this round only.
    for (;;) {
        const uint32_t rc = driver->LockDevice();
        if (rc == kConnOk) break;
        if (rc != kConnLockBusy) {
            flags.polling = false;
            return true;
        }
        if (!m_active) {
            flags.polling = false;
            return false;
        }
        m_clock->sleepMillis(kPollIntervalMs);
    }
    flags.woke = false;

    uint32_t rc = kConnOk;
    bool read = false;
    const int window = m_host.openErrorWindowType();
    // With window type 8 only slot 0 is read, and only for the five listed types. A skipped read
    // leaves the failure count as it was.
    if (window != kErrorWindowLimitingReads || (slot == 0 && readsWithErrorWindow(dev->HardwareType()))) {
        rc = dev->DoButtonDectect(pressed);
        read = true;
    }

    if (read && m_host.checkManagerStatusCanExecUSBError()) {
        // Only stalls in a row count: with a limit of 20, nineteen stalls and one other result
        // start again from 0.
        if (isTransferFailure(rc) && driver->LastError() == kUsbPipeStalled) {
            if (++m_failures[slot] >= m_usbErrorTimes) {
                m_failures[slot] = 0;
                driver->UnlockDevice();
                flags.polling = false;
                m_connection.addErrorLocation(m_connection.connectingLocation(slot));
                QVLOG_ERROR("The scanner stopped answering its button reads; it is given up.");
                // The removal releases the device object, so it runs on the main thread like a
                // real removal, once this round has given the device lock back.
                QVUsbConnection* connection = &m_connection;
                ConnectionHost* host = &m_host;
                // Captures the two pointers instead of `this`, so the work does not need the
                // detector when it runs; the connection and the host must still exist then.
                m_host.postToMain([connection, host, driver] {
                    connection->deviceChange(false, driver);
                    host->sendErrorCodeToMonitor(kConnDeviceTimeOut);
                });
                return true;
            }
        } else {
            m_failures[slot] = 0;
        }
    }
    driver->UnlockDevice();
    flags.polling = false;
    return true;
}

} // namespace qv::resident::connection
