#pragma once

// The computer's sleep and wake. A thread of its own listens to the login manager on the system bus:
// a delay inhibitor is held while the daemon is awake, so that before the computer sleeps the
// scanners' jobs are ended and the devices released (or, when a window keeps them, only their jobs
// ended) and only then the sleep is let go on; after the wake the devices left open are checked and
// their batches started again, and those released come back as arrivals. While a scan runs a block
// inhibitor keeps the computer from sleeping at all.
//
// The handling holds the device lock only while it works on the devices, never while it waits for
// the main thread.

#include "ConnectionHost.h"
#include "UsbConnection.h"
#include "WifiConnection.h"

#include <QString>

#include <atomic>
#include <memory>

namespace qv::resident::connection {

class QVPowerHandler {
public:
    QVPowerHandler(QVUsbConnection& connection, ConnectionHost& host, qv::Clock* clock = nullptr);
    ~QVPowerHandler();
    QVPowerHandler(const QVPowerHandler&) = delete;
    QVPowerHandler& operator=(const QVPowerHandler&) = delete;

    // Starts the power thread and registers with the login manager; false (and nothing happens
    // later) when there is no system bus or no login manager.
    bool CreateSystemPowerThread();
    void stop();
    bool registered() const { return m_registered.load(); }

    // The network scanner's connection: a Harrier connected over the network ends its job before
    // sleep through it.
    void setWifiConnection(QVWifiConnection* wifi) { m_wifi = wifi; }

    // A scan starts or ends: sleep is refused while it runs.
    void setScanRunning(bool running);

    // The two messages, as the power thread handles them (public for the daemon's own use).
    void systemWillSleep();
    void systemHasPoweredOn();
    // The user's session became active (true) or another user's took over (false). Main thread:
    // the login manager's change is posted there.
    void switchHandler(bool sessionActive);
    bool followsSession() const { return m_followsSession.load(); }

    bool deviceNotConnectBySleep() const { return m_lostBySleep.load(); }
    uint64_t sleepsHandled() const { return m_sleeps.load(); }
    uint64_t wakesHandled() const { return m_wakes.load(); }

    // How long the handling waits for the main thread and for a device's lock.
    static constexpr int kMainThreadWaitMs = 10000;
    static constexpr int kDeviceWaitMs = 10000;

private:
    struct Thread;
    bool takeDelayInhibitor();
    void releaseDelayInhibitor();
    // Ends the open devices' jobs without releasing them; each lock is tried once.
    void endJobsForSleep();
    // The wake check of one slot: false when the device failed it and was reported removed.
    void checkAfterWake(int slot);

    QVUsbConnection& m_connection;
    ConnectionHost& m_host;
    QVWifiConnection* m_wifi = nullptr;
    qv::Clock* m_clock;
    std::unique_ptr<Thread> m_thread;
    QString m_sessionPath;
    std::atomic<bool> m_registered{false};
    std::atomic<bool> m_followsSession{false};
    std::atomic<bool> m_lostBySleep{false};
    std::atomic<uint64_t> m_sleeps{0};
    std::atomic<uint64_t> m_wakes{0};
};

} // namespace qv::resident::connection
