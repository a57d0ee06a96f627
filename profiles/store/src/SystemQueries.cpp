// The profile windows' questions to the system: the Wi-Fi network this computer is joined to, asked
// of NetworkManager through the Wi-Fi layer, and the start of the Wi-Fi set-up and firmware update tools.

#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/wlan/Wlan.h"

#include <QFileInfo>

#include <mutex>

namespace qv::profiles {

namespace {

// The joined network's name, asked of NetworkManager.
class NetworkManagerWifi : public WifiNetworkProvider {
public:
    QString currentSsid() const override { return qv::wlan::wifiState().ssid; }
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
