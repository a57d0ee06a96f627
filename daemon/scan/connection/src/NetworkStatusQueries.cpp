#include "NetworkStatusQueries.h"

#include "ModelTable.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

namespace {

constexpr int kWifiModeUnknown = 10;

bool networkCapable(uint8_t t) {
    return t == 16 || t == 17 || t == 19 || (t >= 32 && t <= 39) || t == 50 || t == 51 || t == 156 ||
           t == 172;
}
bool touchPanelCloud(uint8_t t) { // Falcon, Condor, Harrier
    return t == kHwFalcon || t == kHwCondor || t == kHwHarrier;
}
bool call(const std::function<bool()>& f) {
    return f && f();
}

} // namespace

QVNetworkStatus::QVNetworkStatus(QVSettingCommands& commands, NetworkStatusFacts facts, qv::Clock* clock)
    : m_commands(commands), m_facts(std::move(facts)), m_clock(clock ? clock : qv::Clock::shared().get()) {}

bool QVNetworkStatus::pollWifiMode(int* mode) {
    uint32_t rc = 0;
    for (int i = 0; i < kWifiModePolls; ++i) {
        if (i > 0) m_clock->sleepMillis(kWifiModePollMs);
        rc = m_commands.DoGetWifiMode(mode);
        if (rc == 0 && *mode != kWifiModeUnknown) break;
    }
    return rc == 0;
}

uint32_t QVNetworkStatus::reserveCloud(bool reserve) {
    const uint8_t t = m_commands.hardwareType();
    if (t == kHwFalcon || t == kHwCondor || t == kHwPlover || t == kHwHarrier)
        return m_commands.DoReserveOrReleaseByQCloudForFALCON(reserve);
    return m_commands.DoReserveOrReleaseByQCloud(reserve);
}

bool QVNetworkStatus::readDetails(QVariantMap* apInfo) {
    QVariantMap detail;
    if (m_commands.DoGetDeviceDetailInfo(&detail) != 0) return false;
    *apInfo = detail.value(device::falconkeys::WiFiAPInfo).toMap();
    return true;
}

int QVNetworkStatus::testQcloudNetworkStatus() {
    const uint8_t t = m_commands.hardwareType();
    if (!networkCapable(t)) return kNetStatusUnknown;
    if (!call(m_facts.deviceReady) || call(m_facts.singleOccupied)) return kNetStatusNotReady;
    const bool harrier = t == kHwHarrier;
    if (!harrier && !call(m_facts.wifiSwitchOn)) return kNetStatusWifiOff;
    if (!harrier && reserveCloud(true) != 0) return kNetStatusNotReserved;
    auto release = [&](int result) {
        if (!harrier) reserveCloud(false);
        return result;
    };
    if (touchPanelCloud(t) && call(m_facts.cloudProfileActive)) return release(kNetStatusReachable);

    if (m_commands.connectionKind() == 1 || t == kHwPlover) {
        int mode = -1;
        if (t == kHwPlover) {
            if (!pollWifiMode(&mode) || mode != 0) return release(kNetStatusUnknown);
        } else if (harrier) {
            const bool ok = pollWifiMode(&mode);
            if (mode == 3) return release(kNetStatusWifiOff);
            if (!ok) return release(kNetStatusUnknown);
        }
        // The Plover over the network goes straight on to the cloud status.
        if (m_commands.connectionKind() == 1) {
            QVariantMap ap;
            const QString ssid =
                readDetails(&ap) ? ap.value(device::falconkeys::WiFiSSID).toString() : QString();
            if (ssid.isEmpty()) {
                m_strSSID.clear();
                return release(kNetStatusUnknown);
            }
            m_strSSID = ssid;
        }
    }
    if (harrier && m_facts.harrierDeviceMode && m_facts.harrierDeviceMode() == 2)
        return release(kNetStatusHarrierMode2);
    QString url = m_facts.cloudUrl ? m_facts.cloudUrl() : QString();
    if (url.isEmpty()) url = m_defaultCloudUrl;
    const uint32_t rc = m_commands.DoGetQCloudStatus(1, url);
    return release(rc != 0 ? kNetStatusCloudFailed : kNetStatusReachable);
}

QVariantMap QVNetworkStatus::getCurrentDeviceWifiInfoForFALCON() {
    QVariantMap answer;
    const uint8_t t = m_commands.hardwareType();
    if (!call(m_facts.deviceReady)) return answer;
    if (!(t == kHwFalcon || t == kHwCondor || t == kHwPlover || t == kHwHarrier)) return answer;
    if (m_commands.DoReserveOrReleaseByWifiTool(true) != 0) return answer;
    if (m_commands.connectionKind() != 1) {
        m_commands.DoReserveOrReleaseByWifiTool(false);
        return answer;
    }
    int mode = -1;
    int method = -1;
    if (pollWifiMode(&mode)) {
        method = mode == 0 ? 0 : mode == 1 ? 1 : mode == 3 ? 2 : -1;
        answer.insert("QuvindraConnectionMethod", method);
    }
    const bool readsDetails = t == kHwPlover ? method == 0 : (method == 0 || method == 1);
    if (readsDetails) {
        QVariantMap ap;
        if (readDetails(&ap)) {
            answer.insert("SSID", ap.value(device::falconkeys::WiFiSSID).toString());
            answer.insert("ConnectStatus", ap.value(device::falconkeys::WiFiAPConnectStatus));
            answer.insert("RSSI", ap.value(device::falconkeys::WiFiSignalLevel));
            answer.insert("IP", ap.value(device::falconkeys::WiFiIPv4Info).toString());
        }
    } else {
        answer.insert("SSID", QString());
        answer.insert("ConnectStatus", 0);
        answer.insert("RSSI", 0);
        answer.insert("IP", QString());
    }
    m_commands.DoReserveOrReleaseByWifiTool(false);
    return answer;
}

QVariantMap QVNetworkStatus::proxyRecord(const QVariantMap& request, const QString& ssid) {
    using namespace device::falconkeys;
    QVariantMap record;
    const char* keys[][2] = {{"ProxyName", ProxyName},
                             {"ProxyPort", ProxyPort},
                             {"ProxyAccount", ProxyUserName},
                             {"ProxyPassword", ProxyPassword}};
    for (const auto& k : keys)
        if (request.contains(QLatin1String(k[0])))
            record.insert(QLatin1String(k[1]), request.value(QLatin1String(k[0])));
    if (!record.isEmpty()) {
        record.insert(ProxyEnabled, 1);
        if (!ssid.isEmpty()) record.insert(SSID, ssid);
    }
    record.insert(DNSEnabled, -1);
    return record;
}

int QVNetworkStatus::doSetProxyInfo(const QVariantMap& request) {
    const uint8_t t = m_commands.hardwareType();
    if (!networkCapable(t)) {
        QVLOG_ERROR("**** Connected scanner is not support for proxy configuration. ****");
        return kProxyRefused;
    }
    if (m_commands.connectionKind() != 1 && t != kHwPlover) {
        QVLOG_ERROR("**** For proxy configuration, connnect with scanner via USB. ****");
        return kProxyNeedsUsb;
    }
    if (request.isEmpty()) {
        QVLOG_ERROR("**** Proxy info is incorrect. ****");
        return kProxyRefused;
    }
    const QVariantMap record = proxyRecord(request, m_strSSID);
    if (reserveCloud(true) != 0) {
        QVLOG_ERROR("**** device reserver is failed. ****");
        return kProxyRefused;
    }
    const uint32_t rc = m_commands.DoSetNetWorkProxyAndDNS(record);
    reserveCloud(false);
    if (rc != 0) {
        // The password stays out of the log.
        QVLOG_ERROR("**** Proxy setting failed: SSID %s, proxy %s, port %s, account %s. ****",
                    qPrintable(m_strSSID), qPrintable(request.value("ProxyName").toString()),
                    qPrintable(request.value("ProxyPort").toString()),
                    qPrintable(request.value("ProxyAccount").toString()));
        return kProxyRefused;
    }
    return kProxySet;
}

} // namespace qv::resident::connection
