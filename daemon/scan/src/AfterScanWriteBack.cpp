/*
 * Writes the outcome of a finished scan back to the configuration and the launch records. The
 * application number decides the path: its range tells whether the target is a custom, extension
 * or cloud application and where its bundle identifier is looked up. Both profile functions give
 * up before their first change when the profile or their input is missing, and save the
 * configuration once at the end. Launch records go through the LaunchRecords interface, and a
 * failure there is only logged.
 */
#include "AfterScanWriteBack.h"

#include "ConfigKeys.h"
#include "Contracts.h"
#include "QVApplicationProfileController.h"
#include "QVLog/QVLog.h"
#include "UserNotify.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "sendto/qmsettings/NewQQMPlist.h"

namespace qv::resident::scan {

namespace {

bool isExtensionApp(int id) {
    return (id >= 200 && id <= 299) || (id >= 400 && id <= 450);
}

// Per-kind keys of the profile (index 4 is the document kind itself).
constexpr int kProfileKindKeyCount = 38;
constexpr int kProfileKindDocType = 4;

} // namespace

// Both ends of the ranges count. Within 51 to 450 only 304, 305 and 307 are not applications;
// beyond it only 9999 and 10000 are.
bool isAPPLaunched(int id) {
    if (id >= 51 && id <= 299) return true;
    if (id >= 300 && id <= 450) return id != 304 && id != 305 && id != 307;
    return id == 9999 || id == 10000;
}

bool saveExtAppSettingToProfile(QVMonitorConfig& config, int id, const QString& profileId) {
    if (!isExtensionApp(id) || id == 411 || profileId.isEmpty()) return false;
    const QVariantMap app = config.extensionAppInfo(id);
    // A missing type reads as 0 and passes; only type 1 is left out.
    if (app.isEmpty() || app.value(QLatin1String(qv::config::extapp::kType)).toInt() == 1) return false;
    const QString bundle = app.value(QLatin1String(qv::config::extapp::kBundle)).toString();
    if (bundle.isEmpty()) return false;
    const QVariantMap entry = config.extensionAppProfileEntry(id);
    if (entry.isEmpty()) return false;
    QVApplication application;
    application.setData(entry.value(QStringLiteral("Application")).toMap());
    const QString settingFile = application.settingFileName();
    if (settingFile.isEmpty()) return false;
    const std::string prefs = qv::paths::preferencesDir();
    if (prefs.empty()) return false;
    const QVariant file = qv::plist::readPlist(QString::fromStdString(prefs) + u'/' + settingFile);
    const QVariant settings = file.toMap().value(QStringLiteral("Quvindra Settings"));
    // A missing file or key gives no map, so the function stops here and the settings already in
    // the profile stay.
    if (settings.typeId() != QMetaType::QVariantMap) return false;
    // The whole map is read, changed and stored again, so the entries of other applications
    // survive and only this bundle's entry is replaced.
    QVariantMap all = config.profileCommonValue(qv::config::kPcExtensionAppSettings, profileId).toMap();
    all.insert(bundle, settings);
    config.setProfileCommonValue(all, qv::config::kPcExtensionAppSettings, profileId);
    config.saveConfig();
    return true;
}

void updateQMProfileSettings(QVMonitorConfig& config, const QVariantMap& info) {
    if (info.isEmpty()) return;
    using namespace qv::config;
    const QString profileId = info.value(getProfileCommonKeyString(kPcProfileID)).toString();
    if (profileId.isEmpty()) return;
    const QString docTypeKey = getProfileCommonKeyString(kPcDocType);
    // Missing and 0 both mean that the document kind was not changed. The stored kind is then
    // used, because the per-kind values below are filed under it.
    int docType = info.value(docTypeKey).toInt();
    if (docType != 0)
        config.setProfileCommonValue(docType, kPcDocType, profileId);
    else
        docType = config.profileCommonValue(kPcDocType, profileId).toInt();
    const QString paperType = getProfileCommonKeyString(kPcPaperType);
    if (info.contains(paperType))
        config.setProfileCommonValue(info.value(paperType), kPcPaperType, profileId);
    for (int index = 0; index < kProfileKindKeyCount; ++index) {
        // The document kind was stored above as a common value.
        if (index == kProfileKindDocType) continue;
        const QString key = getProfileKeyString(index);
        if (!key.isEmpty() && info.contains(key))
            config.setProfileConfigValue(info.value(key), index, docType, profileId);
    }
    config.saveConfig();
}

bool QMSettingLaunchRecords::setCustAppLaunchedForNew(int command) {
    // The leading colons call the library function, which returns 0 on success; without them the
    // method would call itself.
    return ::setCustAppLaunchedForNew(command) == 0;
}

bool QMSettingLaunchRecords::setExtAppLaunchedForNew(const QString& bundleId) {
    return ::setExtAppLaunchedForNew(bundleId) == 0;
}

void setAppLaunchedTime(QVMonitorConfig& config, int id, LaunchRecords& records) {
    if (id >= 100 && id <= 199) {
        if (!records.setCustAppLaunchedForNew(id))
            QVLOG_WARN("Failed to setAppLaunchedTime. siApplicationID = %d", id);
    } else if (isExtensionApp(id)) {
        const QString bundle =
            config.extensionAppInfo(id).value(QLatin1String(qv::config::extapp::kBundle)).toString();
        // An empty bundle skips the record and is logged as a failure, whereas the cloud branch
        // below passes over it silently.
        if (bundle.isEmpty() || !records.setExtAppLaunchedForNew(bundle))
            QVLOG_WARN("Failed to setAppLaunchedTime. strAppBundleID = %s", qUtf8Printable(bundle));
    } else if (id >= 300 && id <= 399) {
        const QString bundle =
            config.cloudServiceAppInfo(id).value(QStringLiteral("Application Bundle")).toString();
        if (!bundle.isEmpty() && !records.setExtAppLaunchedForNew(bundle))
            QVLOG_WARN("Failed to setAppLaunchedTime. strAppBundleID = %s", qUtf8Printable(bundle));
    }
}

} // namespace qv::resident::scan
