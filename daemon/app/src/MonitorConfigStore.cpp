#include "MonitorConfigStore.h"

#include "ConfigActions.h"
#include "QVCommonFunc.h"
#include "QVMainConfig.h"
#include "QVMonitorConfigController.h"

#include "QVLog/QVLog.h"

namespace qv::resident {

using qv::config::QVMainConfig;
using qv::config::QVMonitorConfigController;
using qv::config::QVCommonFunc::getDeviceAuthCodeBySerialNo;
using qv::config::QVCommonFunc::readHostInfoForKey;
using qv::config::QVCommonFunc::updateHostInfoForKey;

MonitorConfigStore::MonitorConfigStore()
    : m_store(QVMonitorConfigController::shareInstance()),
      m_scannerProfiles(std::make_unique<qv::config::QVScannerProfileController>(*m_store)) {}

void MonitorConfigStore::setScannerProfileAccess(qv::config::QVScannerProfileController::Exchange exchange,
                                                 std::function<QString()> connectedSerial) {
    m_scannerProfiles->exchange = std::move(exchange);
    m_connectedSerial = std::move(connectedSerial);
}

QString MonitorConfigStore::accountId() const {
    const auto& account = m_store->environment().cloudAccountId;
    return account ? account() : QString();
}

bool MonitorConfigStore::hasDeviceRecord(const QString& serial) const {
    return !serial.isEmpty() && !m_store->getDeviceConfigWithSerialNo(serial).isEmpty();
}

QVariant MonitorConfigStore::deviceValue(int key, const QString& serial) const {
    return m_store->getDeviceValueForKey(key, serial);
}

void MonitorConfigStore::setDeviceValue(const QVariant& value, int key, const QString& serial) {
    if (const int rc = m_store->setDeviceValue(value, key, serial); rc != qv::config::kConfigSuccess)
        QVLOG_WARN("storing device value %d failed (%d).", key, rc);
}

QVariant MonitorConfigStore::commonValue(int key) const {
    return m_store->getCommonValueForKey(key);
}

void MonitorConfigStore::setCommonValue(const QVariant& value, int key) {
    m_store->setCommonValue(value, key);
}

void MonitorConfigStore::removeCommonValue(int key) {
    m_store->removeCommonValueForKey(key);
}

QVariant MonitorConfigStore::lastConnectDeviceValue(int key) const {
    return m_store->getLastConnectDeviceValueForKey(key);
}

QVariantList MonitorConfigStore::allDevices() const {
    return m_store->getAllDevices();
}

QVariantList MonitorConfigStore::profiles() const {
    return m_store->getProfiles();
}

int MonitorConfigStore::reserveOrReleaseScanner(bool) {
    // The profile writes go through the scan controller's exchange, which locks the device for each
    // of them; the scanner's own reservation for the profile windows is not asked of it here.
    return 0;
}

void MonitorConfigStore::saveConfig() {
    m_store->saveConfig();
}

void MonitorConfigStore::reopenConfig() {
    m_store->reopenConfig();
}

bool MonitorConfigStore::readMainConfigValue(int key, QVariant* value) const {
    QVMainConfig config;
    if (config.openConfig(16) != 0) return false;
    *value = config.readObjectValueForKey(key);
    config.closeConfig();
    return true;
}

bool MonitorConfigStore::saveMainConfigValue(int key, const QVariant& value) {
    QVMainConfig config;
    if (config.openConfig(16) != 0) return false;
    config.saveObjectConfigValue(value, key);
    const bool stored = config.readObjectValueForKey(key) == value;
    config.closeConfig();
    return stored;
}

QVariant MonitorConfigStore::hostInfo(int key) const {
    return readHostInfoForKey(key);
}

void MonitorConfigStore::setHostInfo(int key, const QVariant& value) {
    updateHostInfoForKey(key, value);
}

int MonitorConfigStore::deviceConnectStatus(const QString&) const {
    return 0;
}

QVariantMap MonitorConfigStore::preDefineAppInfo(int applicationId) const {
    return m_store->getPreDefineAppInfo(applicationId);
}

QVariantMap MonitorConfigStore::extensionAppInfo(int applicationId) const {
    QVariantMap entry = m_store->getExtAppWithCommandID(applicationId);
    if (!entry.isEmpty())
        entry.insert(QStringLiteral("Application Name"), m_store->getExtAppName(applicationId));
    return entry;
}

QVariant MonitorConfigStore::profileCommonValue(int key, const QString& profileId) const {
    return m_store->getProfileCommonValueForKey(key, profileId);
}

void MonitorConfigStore::setProfileCommonValue(const QVariant& value, int key, const QString& profileId) {
    if (const int rc = m_store->setProfileCommonValue(value, key, profileId);
        rc != qv::config::kConfigSuccess)
        QVLOG_WARN("storing profile value %d failed (%d).", key, rc);
}

QVariantMap MonitorConfigStore::extensionAppProfile(int applicationId) const {
    return m_store->getExtAppProfileWithCommandID(applicationId).value(QStringLiteral("Launch")).toMap();
}

QVariant MonitorConfigStore::profileConfigValue(int key, int docType, const QString& profileId) const {
    return m_store->getProfileConfigValueForKey(key, docType, profileId);
}

void MonitorConfigStore::setProfileConfigValue(const QVariant& value, int key, int docType,
                                               const QString& profileId) {
    if (const int rc = m_store->setProfileConfigValue(value, key, docType, profileId);
        rc != qv::config::kConfigSuccess)
        QVLOG_WARN("storing profile value %d of kind %d failed (%d).", key, docType, rc);
}

QVariantMap MonitorConfigStore::extensionAppProfileEntry(int applicationId) const {
    return m_store->getExtAppProfileWithCommandID(applicationId);
}

QVariantMap MonitorConfigStore::cloudServiceAppInfo(int applicationId) const {
    return m_store->getCloudServiceAppInfo(applicationId);
}

QVariantMap MonitorConfigStore::profileWithId(const QString& profileId) const {
    return m_store->getProfileWithID(profileId);
}

QVariantList MonitorConfigStore::defaultProfiles(int deviceType) {
    return m_store->getDefaultProfiles(deviceType);
}

QString MonitorConfigStore::uniqueProfileName(const QString& name, const QString& serial, int limit) const {
    return m_store->getProfileName(name, serial, limit);
}

void MonitorConfigStore::addProfile(const QVariantMap& profile, const QString& serial) {
    m_store->addProfile(profile, serial);
}

void MonitorConfigStore::removeInvalidProfiles() {
    m_store->removeInvalidProfiles();
}

bool MonitorConfigStore::isDeviceSingleMode(const QString& serial) const {
    return m_store->isDeviceSingleModeWithSerialNo(serial);
}

void MonitorConfigStore::updateProfilesByDeviceMode(const QString& serial) {
    m_store->updateProfilesByDeviceMode(serial);
}

bool MonitorConfigStore::createDefaultProfilesByProfileSync(const QString& serial) {
    return m_store->chkAndCreateDefaultProfilesByProfileSyncWithSerialNumber(serial);
}

QString MonitorConfigStore::templateName(int templateId) const {
    return m_store->getTemplateName(templateId);
}

QString MonitorConfigStore::deviceAuthCode(const QString& serial) const {
    return getDeviceAuthCodeBySerialNo(serial);
}

int MonitorConfigStore::otherHostProfilesCount(const QString& serial) const {
    return m_store->getOtherHostProfilesCount(serial);
}

bool MonitorConfigStore::hasOtherHostProfiles(const QString& serial) const {
    return m_store->hasOtherHostProfiles(serial);
}

void MonitorConfigStore::setDefaultProfileMessageSink(std::function<void(bool)> sink) {
    m_store->setShowDefaultProfileMessage = std::move(sink);
}

void MonitorConfigStore::checkAndAddDefaultDeviceProfiles(int deviceType, const QString& serial) {
    m_store->checkAndAddDefaultDeviceProfiles(deviceType, serial);
}

QVariantMap MonitorConfigStore::profileOpen() {
    return qv::config::handleProfileOpen(m_store);
}

int MonitorConfigStore::envSettingSave(const QVariantMap& request, const QString& selectedSerial) {
    return qv::config::handleEnvSettingSave(m_store, request, selectedSerial);
}

int MonitorConfigStore::profileAppAdd(const QVariantMap& request) {
    return qv::config::handleProfileAppAdd(m_store, request);
}

int MonitorConfigStore::profileSaveAll(const QVariantMap& request,
                                       const std::function<void(const QString&)>& markProfileOrderUpdated) {
    return qv::config::handleProfileSaveAll(m_store, request, markProfileOrderUpdated);
}

void MonitorConfigStore::refreshAppLists() {
    m_store->refreshExtAppList();
    m_store->refreshPreDefineAppList();
}

QVariantMap MonitorConfigStore::extensionAppInfoWithBundleId(const QString& bundleId) const {
    return m_store->getExtAppWithBundleID(bundleId);
}

QVariantMap MonitorConfigStore::extensionAppProfileData(const QString& bundleId) const {
    return m_store->getExtAppProfileWithBundleID(bundleId);
}

QVariantMap MonitorConfigStore::allExtAppProfiles() const {
    return m_store->getAllExtAppProfiles();
}

QStringList MonitorConfigStore::allLocalHostLabels() const {
    return m_store->getAllLocalHostLabels();
}

QVariantMap MonitorConfigStore::commonInfo() const {
    return m_store->getCommonInfo();
}

int MonitorConfigStore::registerExtAppWithCommandID(int command) {
    return m_store->registerExtAppWithCommandID(command);
}

bool MonitorConfigStore::isLocalHostWithUserID(const QString& userId) const {
    return m_store->isLocalHostWithUserID(userId);
}

int MonitorConfigStore::importScannerProfiles(const QString& target, const QString& source, bool* existCP) {
    bool other = false;
    m_store->importScannerProfileForTamarack(target, source, &other);
    if (existCP) *existCP = other;
    m_store->updateProfilesByDeviceMode(target);
    m_store->removeInvalidProfiles();
    return m_store->saveConfig();
}

int MonitorConfigStore::syncProfilesToScanner(bool, bool, bool) {
    using qv::config::QVScannerProfileController;
    const QString serial = m_connectedSerial ? m_connectedSerial() : QString();
    if (serial.isEmpty()) {
        QVLOG_WARN("failed to get current device's serial number.");
        return qv::config::kScannerProfileNoSerial;
    }
    // The Harrier family keeps its profiles in a record layout of its own, which is not written here.
    if (const int type = m_store->getDeviceValueForKey(qv::config::kDevDeviceType, serial).toInt();
        type == 51 || type == 52) {
        QVLOG_WARN("writing the profiles to a scanner of type %d is not available.", type);
        return qv::config::kScannerProfileNoData;
    }
    // The stored profiles of the scanner in its order; the scanner is held by the caller.
    QVariantList profiles;
    for (const QString& id : m_store->getDeviceAllProfileID(serial))
        if (const QVariantMap p = m_store->getProfileWithID(id); !p.isEmpty()) profiles << p;
    const int r = m_scannerProfiles->saveScannerProfilesWithoutDoReserve(profiles);
    if (r != 0)
        QVLOG_WARN("sync to Scanner failed. %s",
                   qUtf8Printable(QVScannerProfileController::resultDescription(r)));
    else
        QVLOG_NOTICE("%d profiles of %s are on the scanner's panel.", int(profiles.size()),
                     qUtf8Printable(serial));
    return r;
}

int MonitorConfigStore::selectProfileOnScanner(const QString& profileId) {
    // The Harrier family takes its selection in its own record layout, which is not written here.
    const QString serial = m_connectedSerial ? m_connectedSerial() : QString();
    if (const int type = m_store->getDeviceValueForKey(qv::config::kDevDeviceType, serial).toInt();
        type == 51 || type == 52)
        return qv::config::kScannerProfileNoData;
    return m_scannerProfiles->notifyScannerWithSelectProfile(profileId);
}

int MonitorConfigStore::removeDevice(const QString& serial) {
    return m_store->removeDeviceWithSerialNo(serial);
}

int MonitorConfigStore::deviceProfileChange(const QString& serial, const QString& profileID) {
    return qv::config::handleDeviceProfileChange(m_store, serial, profileID);
}

bool MonitorConfigStore::selectDeviceProfiles(const QString& serial) {
    return qv::config::handleSelectDeviceProfiles(m_store, serial);
}

void MonitorConfigStore::profileSaveAllForCloud(const QVariantMap& request) {
    qv::config::handleProfileSaveAllForCloud(m_store, request);
}

int MonitorConfigStore::profileImportSave(
    const QVariantMap& request, const std::function<void(const QString&)>& markProfileOrderUpdated) {
    return qv::config::handleProfileImportSave(m_store, request, markProfileOrderUpdated);
}

} // namespace qv::resident
