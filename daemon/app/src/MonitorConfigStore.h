/*
 * Declares the configuration store that stands behind the QVMonitorConfig interface and works
 * through a QVMonitorConfigController. Values are addressed by integer key; device values also
 * need a serial number, profile values a profile id, and profile configuration values a document
 * type as well. Reading and writing work once the object is constructed, but profile writes to a
 * scanner also need setScannerProfileAccess() to have been called. The daemon's main controller
 * uses the interface for the reception port, the host id, device records and the release of a
 * reserved scanner.
 */
#pragma once

// The daemon's configuration contract served by the real configuration store.

#include "Contracts.h"

#include "QVScannerProfileController.h"

#include <memory>

namespace qv::config {
// A forward declaration is enough because the class below holds just a pointer to this type.
class QVMonitorConfigController;
}

namespace qv::resident {

// Every override must keep the exact signature and constness of QVMonitorConfig, or the compiler
// rejects it. The class is not copyable, since it holds a unique_ptr.
class MonitorConfigStore : public QVMonitorConfig {
public:
    QString accountId() const override;
    MonitorConfigStore();
    QStringList allLocalHostLabels() const override;

    bool hasDeviceRecord(const QString& serial) const override;
    QVariant deviceValue(int key, const QString& serial) const override;
    // The value comes before the key here and in the common and profile setters, while setHostInfo
    // and saveMainConfigValue take the key first. An int converts silently to QVariant, so two
    // swapped int arguments still compile.
    void setDeviceValue(const QVariant& value, int key, const QString& serial) override;
    // An invalid QVariant means nothing is stored: the main controller then falls back to its
    // default reception port.
    QVariant commonValue(int key) const override;
    void setCommonValue(const QVariant& value, int key) override;
    void removeCommonValue(int key) override;
    QVariant lastConnectDeviceValue(int key) const override;
    QVariantList allDevices() const override;
    QVariantList profiles() const override;
    // One call serves both directions. The main controller passes false to give a reserved scanner
    // back before the daemon quits.
    int reserveOrReleaseScanner(bool reserve) override;
    void saveConfig() override;
    void reopenConfig() override;
    bool readMainConfigValue(int key, QVariant* value) const override;
    bool saveMainConfigValue(int key, const QVariant& value) override;
    // Key 0 holds the host id as hexadecimal text; the main controller creates and stores one when
    // the text is missing or parses to 0.
    QVariant hostInfo(int key) const override;
    void setHostInfo(int key, const QVariant& value) override;
    int deviceConnectStatus(const QString& serial) const override;
    QVariantMap preDefineAppInfo(int applicationId) const override;
    QVariantMap extensionAppInfo(int applicationId) const override;
    QString templateName(int templateId) const override;
    QVariant profileCommonValue(int key, const QString& profileId) const override;
    void setProfileCommonValue(const QVariant& value, int key, const QString& profileId) override;
    QVariantMap extensionAppProfile(int applicationId) const override;
    QVariant profileConfigValue(int key, int docType, const QString& profileId) const override;
    void setProfileConfigValue(const QVariant& value, int key, int docType,
                               const QString& profileId) override;
    QVariantMap extensionAppProfileEntry(int applicationId) const override;
    QVariantMap cloudServiceAppInfo(int applicationId) const override;
    QString deviceAuthCode(const QString& serial) const override;
    int otherHostProfilesCount(const QString& serial) const override;
    bool hasOtherHostProfiles(const QString& serial) const override;
    void setDefaultProfileMessageSink(std::function<void(bool)> sink) override;
    void checkAndAddDefaultDeviceProfiles(int deviceType, const QString& serial) override;
    QVariantMap profileWithId(const QString& profileId) const override;
    // Not const, unlike profiles(), so it cannot be called through a const reference to the store.
    QVariantList defaultProfiles(int deviceType) override;
    QString uniqueProfileName(const QString& name, const QString& serial, int limit) const override;
    void addProfile(const QVariantMap& profile, const QString& serial) override;
    void removeInvalidProfiles() override;
    bool isDeviceSingleMode(const QString& serial) const override;
    void updateProfilesByDeviceMode(const QString& serial) override;
    bool createDefaultProfilesByProfileSync(const QString& serial) override;
    QVariantMap profileOpen() override;
    int envSettingSave(const QVariantMap& request, const QString& selectedSerial) override;
    int removeDevice(const QString& serial) override;
    int profileAppAdd(const QVariantMap& request) override;
    int profileSaveAll(const QVariantMap& request,
                       const std::function<void(const QString& serial)>& markProfileOrderUpdated) override;
    void refreshAppLists() override;
    QVariantMap extensionAppInfoWithBundleId(const QString& bundleId) const override;
    QVariantMap extensionAppProfileData(const QString& bundleId) const override;
    QVariantMap allExtAppProfiles() const override;
    QVariantMap commonInfo() const override;
    int registerExtAppWithCommandID(int command) override;
    bool isLocalHostWithUserID(const QString& userId) const override;
    int importScannerProfiles(const QString& target, const QString& source, bool* existCP) override;
    int syncProfilesToScanner(bool merge, bool notifyScanner, bool retry) override;
    int selectProfileOnScanner(const QString& profileId) override;
    // How the profile writes reach the connected scanner: its profile exchange and its serial
    // number (empty when none is connected). Unset, the writes answer 1.
    void setScannerProfileAccess(qv::config::QVScannerProfileController::Exchange exchange,
                                 std::function<QString()> connectedSerial);
    int deviceProfileChange(const QString& serial, const QString& profileID) override;
    bool selectDeviceProfiles(const QString& serial) override;
    void profileSaveAllForCloud(const QVariantMap& request) override;
    int profileImportSave(const QVariantMap& request,
                          const std::function<void(const QString& serial)>& markProfileOrderUpdated) override;

private:
    // A plain pointer: the implicit destructor does not delete the controller.
    qv::config::QVMonitorConfigController* m_store;
    // Owned here. The implicit destructor deletes it and so needs the complete type, which is why
    // its header is included rather than forward declared.
    std::unique_ptr<qv::config::QVScannerProfileController> m_scannerProfiles;
    // Asks for the serial at the time of use instead of keeping a copy that could go stale. An
    // empty std::function throws when called, so test it first.
    std::function<QString()> m_connectedSerial;
};

} // namespace qv::resident
