// What the device layer asks the scan controller about the scan's settings, the set-up wizard, the
// folder feed and the image-transfer tuning. Device threads call these: each reads only atomics, the
// settings under the state lock, or the configuration store, which guards itself.

#include "QVScanController.h"

#include "ConfigKeys.h"
#include "Contracts.h"
#include "QVApplicationProfileController.h"
#include "QVUIController.h"

#include "QVLog/QVLog.h"
#include "qv/device/QVDevCtl.h"

#include <QDir>
#include <QStandardPaths>

namespace qv::resident {

std::atomic<int> g_iTPMode{0};
std::atomic<int> g_iDisableQCloud{0};

namespace {

using qv::config::fkey;
using qv::config::pkey;

// The value of an integer key, or nullopt when the key is not there.
std::optional<qint64> present(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toLongLong();
}

} // namespace

std::string QVScanController::folderFeedRoot() {
    if (!tpMode()) return {};
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) return {};
    return QDir(desktop).filePath(QStringLiteral("img")).toStdString();
}

int64_t QVScanController::profileButtonDefinition(int profile) {
    if (profile < 1 || profile > 4) return 0;
    std::lock_guard lock(m_stateMutex);
    return m_dictScanSettings.value(qv::config::getDocTypeKeyString(profile))
        .toMap()
        .value(fkey(qv::config::kPfButtonDefination))
        .toLongLong();
}

bool QVScanController::manualCombineSelected() {
    using namespace qv::config;
    int application = 0;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_dictScanSettings.value(pkey(kPcDestination)).toInt() != 0) return false;
        if (m_dictScanSettings.value(pkey(kPcPageSizeCode)).toInt() != 0) return false;
        application = m_dictScanSettings.value(pkey(kPcApplicationID)).toInt();
    }
    QVMonitorConfig* config = m_pUIController ? m_pUIController->monitorConfig() : nullptr;
    if (!config) return true;
    const QString bundle =
        config->extensionAppInfo(application).value(QLatin1String(extapp::kBundle)).toString();
    if (bundle.isEmpty()) return true;
    // The application's common scan settings.
    const QVariantMap scanning =
        config->extensionAppProfileData(bundle).value(QStringLiteral("Scanning")).toMap();
    if (const auto paper = present(scanning, QStringLiteral("PaperSize")); paper && *paper != 0) return false;
    if (const auto unite = present(scanning, QStringLiteral("AutoComposite")); unite && *unite == 0)
        return false;
    return true;
}

bool QVScanController::isWizardWifiSetting() {
    return m_pUIController && m_pUIController->m_bIsDeviceWifiSetting.load();
}

bool QVScanController::waitDeviceConnectWithUSB() {
    return m_pUIController && m_pUIController->m_bWaitDeviceConnectWithUSB.load();
}

bool QVScanController::wizardRunningAtStatus4() {
    return m_pUIController && m_pUIController->m_siWizardStatus.load() == 4;
}

bool QVScanController::anyDeviceScanning() {
    // The device object of the scan: the sheet-fed or the overhead scanner, whichever scans.
    device::QVDevCtl* device = activeDevice();
    return device && device->DeviceOpened() && device->Scanning();
}

void QVScanController::stepUpImageTransferWorkaround() {
    connection::ImageDataTuning tuning{m_iImageDataSizeFix.load(), m_iImageDataTransformFix.load()};
    connection::getQueltQvDeviceInfoPlist(true, &tuning);
    m_iImageDataSizeFix = tuning.sizeFix;
    m_iImageDataTransformFix = tuning.transformFix;
}

} // namespace qv::resident
