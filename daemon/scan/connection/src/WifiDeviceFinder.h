#pragma once

// The scan controller's network device finder: searches for network scanners, keeps the list of
// those found, listens for the scanners' own announcements (can connect, profiles changed, new
// registered host) and lends itself to the connection objects the network device class talks
// through. The searches may be called from any thread.

#include "qv/device/QVWifiScannerLink.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>

class QvSvcPCWIFIDeviceFinder;

namespace qv::resident::connection {

class QVWifiDeviceFinder {
public:
    // Opens the finder's search socket; check isValid().
    QVWifiDeviceFinder();
    ~QVWifiDeviceFinder();
    QVWifiDeviceFinder(const QVWifiDeviceFinder&) = delete;
    QVWifiDeviceFinder& operator=(const QVWifiDeviceFinder&) = delete;

    bool isValid() const;
    // 0, or 0xF0000001 without an address (a null text), or the finder's code.
    uint32_t startSearchWifiScanner(int type, const QString& address, double interval, int count,
                                    bool clearList);
    QVariantList getSearchScanner();
    void cancelSearchWifiScanner();
    void deleteSearchWifiScanner();
    // Registers the announcements for `port` (they reach the network connection in use) and starts
    // listening: 0, or the finder's code when the port cannot be used.
    uint32_t setScannerCanConnectCallBackWithPort(uint16_t port);
    // The port the announcements are received on (0 while not listening).
    uint16_t listeningPort() const;
    // A connection object for one network device object.
    std::unique_ptr<device::QVWifiScannerLink> makeLink();

private:
    std::unique_ptr<QvSvcPCWIFIDeviceFinder> m_finder;
};

} // namespace qv::resident::connection
