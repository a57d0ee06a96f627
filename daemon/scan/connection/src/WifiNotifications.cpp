// What the network scanners announce on their own through the device finder (a scanner that can be
// connected, changed profiles, a new registered host) and the framework's own events, with the
// Wi-Fi mode read and the scanner icon shown free again. The announcements arrive on the finder's
// threads; what they change is done on the main thread.
#include "WifiConnection.h"

#include "ConnectorInfo.h"
#include "WifiAutoConnect.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

using namespace wifikey;

namespace {

constexpr uint8_t kHarrier = 51;
constexpr uint32_t kEventHostIdChange = 0x64636964; // "HostID Change"
constexpr uint32_t kEventProfileSync = 0x7066736E;  // "Profile Sync"
constexpr double kDirectedSearchInterval = 0.3;
constexpr int kDirectedSearchCount = 1;
constexpr int kDirectedSearchType = 1;
constexpr size_t kStatusProfileSwitch = 91, kStatusProfileMode = 92;
constexpr int kProfileModeOther = 4;

// Copies the text at once, since the notifications use it later in a job on the main thread. A
// null pointer becomes a null QString, which the later isEmpty checks treat as missing.
QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// A missing value converts to an empty text and would equal an empty address, so callers must rule
// out an empty `b` first.
bool sameMac(const QVariant& a, const QString& b) {
    return a.toString().compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The switch flag wins over the selector: (true, 0x18) gives 3, while (false, 0x18) gives 4. A
// selector of 0 means mode 2, not mode 0, which stands for the unlisted values.
int profileModeOf(bool switched, uint8_t selector) {
    if (switched) return 3;
    switch (selector) {
    case 0x18:
        return 4;
    case 0x10:
        return 1;
    case 0:
        return 2;
    default:
        return 0;
    }
}

// Byte 92 must exist, so the shortest accepted record has 93 bytes.
int profileModeOfStatus(const uint8_t* status, size_t length) {
    if (!status || length <= kStatusProfileMode) return 0;
    return profileModeOf(status[kStatusProfileSwitch] != 0, status[kStatusProfileMode]);
}

// An empty id on either side never counts as a match; otherwise two missing values would compare
// equal.
bool compareHostInfoWithProfileMode(int mode, const QString& hostInfo, const QVariantMap& connector) {
    if (hostInfo.isEmpty() || mode == 0) return false;
    const QVariant id =
        connector.value(mode == 2 || mode == 3 ? QStringLiteral("local_id") : QStringLiteral("account_id"));
    if (!id.isValid() || id.toString().isEmpty()) return false;
    return id.toString().compare(hostInfo, Qt::CaseInsensitive) == 0;
}

void QVWifiConnection::canConnectCallback(const char* address, const char* macAddress) {
    if (QVWifiConnection* c = current()) c->canConnectNotification(text(address), text(macAddress));
}
void QVWifiConnection::profileUpdateCallback(const char* address, const char* macAddress) {
    if (QVWifiConnection* c = current()) c->profileUpdateNotification(text(address), text(macAddress));
}
void QVWifiConnection::hostIdCallback(const char* address, const char* macAddress, const char* hostInfo,
                                      uint8_t profileStatus, uint64_t hostId) {
    if (QVWifiConnection* c = current())
        c->hostIdNotification(text(address), text(macAddress), text(hostInfo), profileStatus, hostId);
}
void QVWifiConnection::frameworkCallback(int32_t event) {
    if (QVWifiConnection* c = current()) c->frameworkEvent(event);
}

void QVWifiConnection::canConnectNotification(const QString& address, const QString& macAddress) {
    // The tool's scanner information takes precedence and the stored auto-connect information is
    // only the fallback. Either must hold both the scanner and password entries and have automatic
    // connection on, or the announcement is dropped.
    m_host.postToMain([this, address, macAddress] {
        QVariantMap info = m_host.wifiToolScannerInfo();
        const bool fromTool = !info.isEmpty();
        if (!fromTool) info = m_host.autoConnectInfo();
        if (info.isEmpty() || address.isEmpty() || macAddress.isEmpty()) return;
        if (!info.contains(kScannerInfo) || !info.contains(kScannerPSW)) return;
        if (info.value(kAutoConnect).toInt() == 0) return;
        if (fromTool) {
            // With tool information the job ends here whether or not the address matches, so the
            // enabled list is not searched.
            if (sameMac(info.value(kScannerInfo).toMap().value(kMacAddress), macAddress))
                m_host.sendBroadCast(info);
            return;
        }
        // The stored information only opened the gate above; the announcing scanner is matched
        // against every enabled entry in turn, and the first match ends the walk.
        for (const QVariant& entry : m_host.enabledScannerList()) {
            const QVariant scanner = entry.toMap().value(kScannerInfo);
            if (!scanner.isValid()) return;
            if (!sameMac(scanner.toMap().value(kMacAddress), macAddress)) continue;
            // One search aimed at the announced address is enough, as the scanner has just given
            // it. The last argument clears the earlier search list.
            m_host.startSearchWifiScanner(kDirectedSearchType, address, kDirectedSearchInterval,
                                          kDirectedSearchCount, true);
            return;
        }
    });
}

void QVWifiConnection::profileUpdateNotification(const QString& address, const QString& macAddress) {
    m_host.postToMain([this, address, macAddress] {
        // Exact comparisons: the scanner announces itself as it registered.
        if (!primaryOpen() || macAddress.isEmpty() || m_info.value(kMacAddress).toString() != macAddress)
            return;
        // The telegram class's scanner must also be at the announced address; the Harrier is
        // known by its MAC address alone.
        if (!tamarackDevice() && (address.isEmpty() || m_info.value(kIp).toString() != address)) return;
        m_host.sendNotificationToMonitor(kEventProfileSync, {});
    });
}

void QVWifiConnection::hostIdNotification(const QString& address, const QString& macAddress,
                                          const QString& hostInfo, uint8_t profileStatus, uint64_t hostId) {
    // The open state is tested inside the job, because a scanner may be opened or closed between
    // the announcement and its turn on the main thread.
    m_host.postToMain([this, address, macAddress, hostInfo, profileStatus, hostId] {
        if (primaryOpen() || m_usb.primaryOpen()) return;
        int mode = 0;
        if (!hostInfo.isEmpty()) {
            // Builds a record just long enough for the shared decoder. The switch byte stays 0, so
            // mode 3 cannot result: profileStatus 0x10 gives 1, 0 gives 2, and 0x18 gives 4, which
            // ends the job without an event or automatic connection. Without host information the
            // status is ignored and mode stays 0.
            uint8_t status[kStatusProfileMode + 1] = {0};
            status[kStatusProfileMode] = profileStatus;
            mode = profileModeOfStatus(status, sizeof status);
            if (mode == kProfileModeOther) return;
        }
        // The numeric id is tested before the host information. A match ends the job even when an
        // address is missing and nothing is sent, so automatic connection does not start for it.
        if (hostId == m_panelHostId) {
            if (!address.isEmpty() && !macAddress.isEmpty())
                m_host.sendNotificationToMonitor(kEventHostIdChange,
                                                 {{QStringLiteral("Ip"), address},
                                                  {QStringLiteral("MacAddress"), macAddress},
                                                  {QStringLiteral("HostID"), qulonglong(hostId)}});
            return;
        }
        // This event carries the host information as text under "HostID", whereas the one above
        // carries a number, so a receiver has to handle both forms.
        if (!hostInfo.isEmpty() &&
            compareHostInfoWithProfileMode(mode, hostInfo, connectorIdOf(m_host.connectorInfo(1)))) {
            m_host.sendNotificationToMonitor(kEventHostIdChange, {{QStringLiteral("HostID"), hostInfo}});
            return;
        }
        // Reached when neither id names this computer. Automatic connection is held back while a
        // device is being deleted.
        if (!m_host.deletingDevice()) m_host.startAutoConnect(m_host.autoConnectInfo(), false, 0);
    });
}

void QVWifiConnection::frameworkEvent(int32_t event) {
    if (event != 1) return;
    m_host.postToMain([this] {
        // Only the Harrier's connection reports through here.
        if (primaryOpen() && m_hardwareType == kHarrier) disconnect(m_info);
    });
}

// The mode comes from the "base_conf" settings for the REST family and from byte 5 of the signal
// record for the telegram class. Both accept only 0 to 3.
int QVWifiConnection::getWifiScannerWifiMode() {
    if (!primaryOpen()) return -1;
    if (device::QVDevCtlTamarack* t = tamarackDevice()) {
        if (!lockWhileOpen()) return int(device::QV_ERR_NOT_OPEN);
        QVariantMap config;
        const uint32_t rc =
            t->GetNetworkConfigInfo({{QStringLiteral("system"), QStringLiteral("base_conf")}}, &config, 0);
        // Released before the answer is examined, so no later return can leave the device locked.
        t->UnlockDevice();
        // toInt gives 0 for a missing or unreadable value, which would pass as a valid mode; `ok`
        // tells the two apart.
        bool ok = false;
        const int mode = config.value(QStringLiteral("wifi_mode_device")).toInt(&ok);
        return rc == 0 && ok && mode >= 0 && mode <= 3 ? mode : -1;
    }
    uint8_t record[11] = {0};
    if (m_device->GetWifiDevIntensity(record) != 0) return -1;
    return record[5] < 4 ? record[5] : -1;
}

// Works from the stored information alone, so no scanner has to be open. Both this object's
// occupancy flags and the host's are cleared before the icon changes, and the scanner is reported
// as not connected, with status 2 for the cloud form and 1 for the plain one.
void QVWifiConnection::mobileOccupyChangeIcon(bool cloud) {
    const QVariantMap info = m_host.autoConnectInfo();
    if (info.isEmpty()) return;
    if (!cloud && info.value(kAutoConnect).toInt() != 0) return;
    clearOccupancy();
    m_host.clearWifiOccupancy();
    const QVariantMap scanner = info.value(kScannerInfo).toMap();
    m_host.deviceChangeWifi(
        {{kDeviceInfoHardwareType, hardwareTypeOfProductName(scanner.value(kProductID).toString())},
         {kDeviceInfoDeviceConnect, false},
         {kDeviceInfoStatus, cloud ? 2 : 1},
         {kDeviceInfoName, scanner.value(kName)}});
}

} // namespace qv::resident::connection
