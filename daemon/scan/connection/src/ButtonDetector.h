#pragma once

// The button thread: while no scan runs it reads the scan buttons of the connected scanners every
// 100 ms. A press reaches the scan controller's start requests through the device class. A scanner
// whose reads keep failing with a stalled pipe is given up after `usbErrorTimes` rounds in a row:
// it is reported removed and the monitor shows 0xD00400A0.

#include "ConnectionHost.h"
#include "UsbConnection.h"

#include <atomic>
#include <thread>

namespace qv::resident::connection {

class QVButtonDetector {
public:
    static constexpr int kPollIntervalMs = 100;
    static constexpr int kDefaultUsbErrorTimes = 20;

    QVButtonDetector(QVUsbConnection& connection, ConnectionHost& host, qv::Clock* clock = nullptr,
                     int usbErrorTimes = kDefaultUsbErrorTimes);
    ~QVButtonDetector();
    QVButtonDetector(const QVButtonDetector&) = delete;
    QVButtonDetector& operator=(const QVButtonDetector&) = delete;

    // Starts the thread: 0, or 0xD0010006 when it could not be started. In the no-device mode and
    // the performance start mode the thread leaves at once or does not pause before a read.
    uint32_t CreateButtonDetectorThread(bool noDeviceMode = false, bool performanceMode = false);
    // Clears the active flag and waits for the thread to leave.
    void stop();
    bool active() const { return m_active.load(); }
    // Rounds completed since the start (tests wait on it).
    uint64_t rounds() const { return m_rounds.load(); }

private:
    void run();
    // Polls one slot; false when the thread must leave (the active flag was cleared).
    bool pollSlot(int slot, bool* pressed);
    uint64_t pauseBeforeReadMs(const device::QVDevCtl& dev) const;

    QVUsbConnection& m_connection;
    ConnectionHost& m_host;
    qv::Clock* m_clock;
    const int m_usbErrorTimes;
    bool m_noDeviceMode = false;
    bool m_performanceMode = false;
    std::atomic<bool> m_active{false};
    std::atomic<uint64_t> m_rounds{0};
    int m_failures[2] = {0, 0};
    std::thread m_thread;
};

} // namespace qv::resident::connection
