/*
 * Wraps the framework's device finder, which this object owns for its whole life. Searches and the
 * result list pass straight through to it, while the scanners' announcements go to static
 * callbacks of the network connection class. The same finder also backs the link objects made here
 * for device objects.
 */
#include "WifiDeviceFinder.h"

#include "WifiConnection.h"

#include "QvSvcPCWIFI/DeviceFinder.h"
#include "qv/device/QVPCWIFIFrmwkLink.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

QVWifiDeviceFinder::QVWifiDeviceFinder() : m_finder(std::make_unique<QvSvcPCWIFIDeviceFinder>()) {
    if (!m_finder->isValid()) QVLOG_ERROR("The network device finder could not open its socket.");
}

// Defined here because destroying the unique_ptr needs the finder's complete type, which the
// header only forward-declares.
QVWifiDeviceFinder::~QVWifiDeviceFinder() = default;

bool QVWifiDeviceFinder::isValid() const {
    return m_finder->isValid();
}

uint32_t QVWifiDeviceFinder::startSearchWifiScanner(int type, const QString& address, double interval,
                                                    int count, bool clearList) {
    // Only a null text is refused; an empty but non-null address still reaches the finder.
    if (address.isNull()) return kWifiRefused;
    return m_finder->searchScanner(type, address, interval, count, clearList);
}

QVariantList QVWifiDeviceFinder::getSearchScanner() {
    QVariantList list;
    m_finder->getSearchScanner(&list);
    return list;
}

void QVWifiDeviceFinder::cancelSearchWifiScanner() {
    m_finder->cancelSearchScanner();
}

void QVWifiDeviceFinder::deleteSearchWifiScanner() {
    m_finder->deleteSearchScanner();
}

uint32_t QVWifiDeviceFinder::setScannerCanConnectCallBackWithPort(uint16_t port) {
    const uint32_t rc = m_finder->setScannerPowerOnNotificationWithPort(
        port, &QVWifiConnection::canConnectCallback, &QVWifiConnection::profileUpdateCallback,
        &QVWifiConnection::hostIdCallback);
    if (rc != 0) {
        QVLOG_ERROR("The scanners' announcements cannot be received on port %u (0x%X).", unsigned(port), rc);
        return rc;
    }
    // Listening starts only after the callbacks are registered, so a refused port returns before
    // this.
    m_finder->startScannerPowerOnNotification();
    return 0;
}

uint16_t QVWifiDeviceFinder::listeningPort() const {
    return m_finder->triggerBoundPort();
}

std::unique_ptr<device::QVWifiScannerLink> QVWifiDeviceFinder::makeLink() {
    return device::QVPCWIFIFrmwkLink::Create(m_finder.get());
}

} // namespace qv::resident::connection
