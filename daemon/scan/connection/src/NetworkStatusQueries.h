#pragma once

// The connected scanner's network questions of the home application, the menu-bar program and the
// setup wizard: can the scanner reach the cloud service, what is its Wi-Fi connection, and setting
// its proxy. Each answer talks to the scanner through the setting commands and releases every
// reservation it took before it answers.

#include "SettingCommands.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace qv::resident::connection {

// Results of testQcloudNetworkStatus.
enum NetworkStatus : int {
    kNetStatusUnknown = 0,
    kNetStatusHarrierMode2 = 1,
    kNetStatusReachable = 2,
    kNetStatusNotReady = 3,
    kNetStatusNotReserved = 4,
    kNetStatusCloudFailed = 5,
    kNetStatusWifiOff = 6,
};
// Results of doSetProxyInfo.
enum ProxyResult : int { kProxySet = 0, kProxyRefused = 1, kProxyNeedsUsb = 2 };

// What the queries need of the daemon besides the scanner.
struct NetworkStatusFacts {
    std::function<bool()> deviceReady;        // the device object is ready
    std::function<bool()> singleOccupied;     // another host holds the scanner
    std::function<bool()> wifiSwitchOn;       // the scanner's Wi-Fi is on
    std::function<bool()> cloudProfileActive; // a cloud profile of the signed-in account is active
    std::function<int()> harrierDeviceMode;   // the stored "DeviceMode" of the connected scanner
    std::function<QString()> cloudUrl;        // "CloudURL" of the cloud information file
};

class QVNetworkStatus {
public:
    static constexpr int kWifiModePolls = 20;
    static constexpr int kWifiModePollMs = 500;

    QVNetworkStatus(QVSettingCommands& commands, NetworkStatusFacts facts, qv::Clock* clock = nullptr);

    // The cloud service's address the scanner is asked about when the information file has none.
    void setDefaultCloudUrl(const QString& url) { m_defaultCloudUrl = url; }

    int testQcloudNetworkStatus();
    // "QuvindraConnectionMethod", "SSID", "ConnectStatus", "RSSI", "IP"; empty when it cannot be told.
    QVariantMap getCurrentDeviceWifiInfoForFALCON();
    // The request's "ProxyName", "ProxyPort", "ProxyAccount", "ProxyPassword".
    int doSetProxyInfo(const QVariantMap& request);
    // The scanner's proxy record of a request: enabled with the values present (and the SSID when
    // known), DNS left as it is (-1).
    static QVariantMap proxyRecord(const QVariantMap& request, const QString& ssid);
    // The SSID the scanner reported last.
    QString m_strSSID;

private:
    // Polls the Wi-Fi mode until it is known (not 10); false when the last poll failed.
    bool pollWifiMode(int* mode);
    uint32_t reserveCloud(bool reserve);
    // The scanner's SSID from its details; empty when they cannot be read or carry none.
    bool readDetails(QVariantMap* apInfo);

    QVSettingCommands& m_commands;
    NetworkStatusFacts m_facts;
    qv::Clock* m_clock;
    QString m_defaultCloudUrl;
};

} // namespace qv::resident::connection
