/*
 * Turns network notices into Wi-Fi actions of the host. start() subscribes to Qt's reachability
 * signal and reduces it to two states, and updateInterfaceWithReachability() records the state in
 * m_cutOff before it acts on the auto-connect and the Wi-Fi scanner. The flag is atomic, so
 * networkCutOff() can be read from another thread.
 */
#include "Reachability.h"

#include "ModelTable.h"
#include "WifiAutoConnect.h"

#include "QVLog/QVLog.h"

#include <QNetworkInformation>

namespace qv::resident::connection {

QVReachability::QVReachability(QVUsbConnection& connection, ConnectionHost& host)
    : m_connection(connection), m_host(host) {}

QVReachability::~QVReachability() {
    // The connected lambda holds `this`, and the signal's sender may outlive this object.
    QObject::disconnect(m_watch);
}

bool QVReachability::start() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return false;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return false;
    m_watch = QObject::connect(
        info, &QNetworkInformation::reachabilityChanged, info, [this](QNetworkInformation::Reachability r) {
            // Unknown says nothing either way, so the last state stands. Apart from Disconnected,
            // the remaining values count as reachable, local-only connectivity included.
            if (r == QNetworkInformation::Reachability::Unknown) return;
            updateInterfaceWithReachability(
                r == QNetworkInformation::Reachability::Disconnected ? kNotReachable : kReachableViaWiFi);
        });
    return true;
}

void QVReachability::updateInterfaceWithReachability(int status) {
    using namespace wifikey;
    if (status == kReachableViaWiFi) {
        m_cutOff = false;
        device::QVDevCtl* active = m_connection.active();
        if (!(active && active->DeviceOpened()) && !m_host.wifiPrimaryOpen())
            m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
        QVLOG_INFO("Network Status ReachableViaWiFi.");
        return;
    }
    // Other values, kReachableViaWWAN among them, change nothing, not even m_cutOff.
    if (status != kNotReachable) return;
    m_cutOff = true;
    m_host.stopAutoConnect();
    const QVariantMap scanner = m_host.autoConnectInfo().value(QLatin1String(kScannerInfo)).toMap();
    if (m_connection.primary() && m_connection.primary()->DeviceOpened()) {
        // A USB scanner does not need the network.
    } else if (m_host.wifiPrimaryOpen()) {
        m_host.disconnectWifi(scanner);
    } else if (m_host.isMobileOccupy() || m_host.singleOccupied()) {
        // No scanner is open, yet one is marked as occupied. The mark is cleared and a
        // not-connected notice goes out, built from the stored scanner information.
        m_host.clearWifiOccupancy();
        m_host.deviceChangeWifi(
            {{QLatin1String(kDeviceInfoHardwareType),
              hardwareTypeOfProductName(scanner.value(QLatin1String(kProductID)).toString())},
             {QLatin1String(kDeviceInfoDeviceConnect), false},
             {QLatin1String(kDeviceInfoStatus), 1},
             {QLatin1String(kDeviceInfoName), scanner.value(QLatin1String(kName))}});
    }
    QVLOG_INFO("Network Status NotReachable.");
}

} // namespace qv::resident::connection
