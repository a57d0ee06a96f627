// The profile windows' questions to the system: the Wi-Fi network this computer is joined to, asked
// of NetworkManager, and the start of the Wi-Fi set-up and firmware update tools.

#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"

#include <QFileInfo>

#include <mutex>

#undef signals
#include <NetworkManager.h>

namespace qv::profiles {

namespace {

// The Wi-Fi device's active access point's network name, from NetworkManager on the system bus.
class NetworkManagerWifi : public WifiNetworkProvider {
public:
    QString currentSsid() const override {
        GError* error = nullptr;
        NMClient* client = nm_client_new(nullptr, &error);
        if (!client) {
            QVLOG_WARN("NetworkManager cannot be asked for the Wi-Fi network: %s",
                       error ? error->message : "no client");
            if (error) g_error_free(error);
            return {};
        }
        QString name;
        const GPtrArray* devices = nm_client_get_devices(client);
        for (guint i = 0; devices && i < devices->len && name.isEmpty(); ++i) {
            NMDevice* device = NM_DEVICE(g_ptr_array_index(devices, i));
            if (!NM_IS_DEVICE_WIFI(device)) continue;
            NMAccessPoint* ap = nm_device_wifi_get_active_access_point(NM_DEVICE_WIFI(device));
            GBytes* ssid = ap ? nm_access_point_get_ssid(ap) : nullptr;
            if (!ssid) continue;
            gsize size = 0;
            const auto* data = static_cast<const guint8*>(g_bytes_get_data(ssid, &size));
            if (char* text = nm_utils_ssid_to_utf8(data, size)) {
                name = QString::fromUtf8(text);
                g_free(text);
            }
        }
        g_object_unref(client);
        return name;
    }
};

std::mutex providerMutex;
std::shared_ptr<WifiNetworkProvider> provider;

std::mutex launchMutex;
std::optional<pid_t> launchedPid;

} // namespace

std::shared_ptr<WifiNetworkProvider> WifiNetworkProvider::shared() {
    std::lock_guard lock(providerMutex);
    if (!provider) provider = std::make_shared<NetworkManagerWifi>();
    return provider;
}

void WifiNetworkProvider::setShared(std::shared_ptr<WifiNetworkProvider> p) {
    std::lock_guard lock(providerMutex);
    provider = std::move(p);
}

QString QVProfileCommon::getOS15SSIDByCommand() {
    // Spaces and tabs around the name are not part of it; line breaks never are.
    return WifiNetworkProvider::shared()->currentSsid().trimmed();
}

QString QVProfileCommon::helperBundleIdForNP(qint64 appType) {
    switch (appType) {
    case 1:
        return QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".QueltQvWifiTool");
    case 2:
        return QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".QueltQvFirmwareUpdate");
    default:
        return {};
    }
}

bool QVProfileCommon::launchAppForNP(qint64 appType, const QStringList& mode) {
    const QString bundleId = helperBundleIdForNP(appType);
    const auto program = bundleId.isEmpty() ? std::nullopt : qv::launch::Registry::shared().program(bundleId);
    if (!program || !QFileInfo(program->executable).isExecutable()) {
        QVLOG_ERROR("The program cannot be started because it is not installed.");
        return false;
    }
    QString error;
    const pid_t pid = qv::launch::launch(*program, mode, &error);
    if (pid <= 0) {
        QVLOG_ERROR("%s", qUtf8Printable(error));
        return false;
    }
    std::lock_guard lock(launchMutex);
    launchedPid = pid;
    return true;
}

std::optional<pid_t> QVProfileCommon::appProcessIdentifierForNP() {
    std::lock_guard lock(launchMutex);
    return launchedPid;
}

} // namespace qv::profiles
