#pragma once

// The network's reachability as the scan controller follows it: when the network goes away the
// Wi-Fi auto-connect stops and a Wi-Fi scanner is let go; when it comes back the auto-connect starts
// again unless a scanner is open. The system's reachability reaches it through QNetworkInformation
// on the main thread.

#include "ConnectionHost.h"
#include "UsbConnection.h"

#include <QMetaObject>

#include <atomic>

namespace qv::resident::connection {

class QVReachability {
public:
    enum Status : int { kNotReachable = 0, kReachableViaWiFi = 1, kReachableViaWWAN = 2 };

    QVReachability(QVUsbConnection& connection, ConnectionHost& host);
    ~QVReachability();
    QVReachability(const QVReachability&) = delete;
    QVReachability& operator=(const QVReachability&) = delete;

    // Follows the system's reachability; false when no reachability backend is available.
    bool start();
    void updateInterfaceWithReachability(int status);
    // The network is not reachable (the Wi-Fi setting controller waits on it).
    bool networkCutOff() const { return m_cutOff.load(); }

private:
    QVUsbConnection& m_connection;
    ConnectionHost& m_host;
    std::atomic<bool> m_cutOff{false};
    QMetaObject::Connection m_watch;
};

} // namespace qv::resident::connection
