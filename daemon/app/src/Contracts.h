#pragma once

// What the daemon's shell needs of the configuration store, the scan windows and the coexistence
// checks, which are built elsewhere. The shell talks to these interfaces only; the in-memory forms
// below stand in until the real ones exist, and tests fill them.

#include "ConfigKeys.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qv::resident {

// Value keys of the configuration store, from its own key tables.
using qv::config::CommonKey;
using qv::config::DeviceKey;
using enum qv::config::CommonKey;
using enum qv::config::DeviceKey;

// The configuration store of the scan daemon (device records, common values, main configuration,
// host information, templates and application lists).
class QVMonitorConfig {
public:
    virtual ~QVMonitorConfig() = default;
    virtual bool hasDeviceRecord(const QString& serial) const = 0;
    virtual QVariant deviceValue(int key, const QString& serial) const = 0;
    virtual void setDeviceValue(const QVariant& value, int key, const QString& serial) = 0;
    virtual QVariant commonValue(int key) const = 0;
    virtual void setCommonValue(const QVariant& value, int key) = 0;
    virtual void removeCommonValue(int key) = 0;
    // A value of the first device record (the last connected scanner).
    virtual QVariant lastConnectDeviceValue(int key) const = 0;
    virtual QVariantList allDevices() const = 0;
    virtual QVariantList profiles() const = 0;
    // 0 on success.
    virtual int reserveOrReleaseScanner(bool reserve) = 0;
    virtual void saveConfig() = 0;
    // Discards what was not saved.
    virtual void reopenConfig() = 0;
    // The main configuration's object values (key 7 = selected scanner serial number); false when
    // the file cannot be opened.
    virtual bool readMainConfigValue(int key, QVariant* value) const = 0;
    virtual bool saveMainConfigValue(int key, const QVariant& value) = 0;
    // Host information (key 0 = host id text).
    virtual QVariant hostInfo(int key) const = 0;
    virtual void setHostInfo(int key, const QVariant& value) = 0;
    // The connection state number reported as "State".
    virtual int deviceConnectStatus(const QString& serial) const = 0;
    // The predefined application (51-99): "Application Name", "Application Location".
    virtual QVariantMap preDefineAppInfo(int applicationId) const = 0;
    // An extension application's record ("Application Location", "Application Type", ...), or empty.
    virtual QVariantMap extensionAppInfo(int applicationId) const = 0;
    // The localised name of a template, or empty.
    virtual QString templateName(int templateId) const = 0;
    // A profile-common value of a stored profile (ProfileCommonKey), invalid when there is none.
    virtual QVariant profileCommonValue(int key, const QString& profileId) const = 0;
    virtual void setProfileCommonValue(const QVariant& value, int key, const QString& profileId) = 0;
    // The launch section of an extension application's own profile ("AutoSelectProfile",
    // "DisableScanButton", ...), empty when it has none.
    virtual QVariantMap extensionAppProfile(int applicationId) const = 0;
    // A per-document-kind value of a stored profile (ProfileKey), and its setter; the whole entry of
    // an extension application's own profile (its "Application" holds the settings file's name).
    virtual QVariant profileConfigValue(int, int, const QString&) const { return {}; }
    virtual void setProfileConfigValue(const QVariant&, int, int, const QString&) {}
    virtual QVariantMap extensionAppProfileEntry(int) const { return {}; }
    // A cloud service application's entry ("Application Bundle"), empty when there is none.
    virtual QVariantMap cloudServiceAppInfo(int) const { return {}; }
    // The signed-in cloud account's id (empty when nobody is signed in).
    virtual QString accountId() const { return {}; }
    // The stored authentication code of a scanner, or empty.
    virtual QString deviceAuthCode(const QString& serial) const = 0;
    // The profiles listed for a scanner whose owner is another computer: their number, and whether
    // there is one.
    virtual int otherHostProfilesCount(const QString&) const { return 0; }
    virtual bool hasOtherHostProfiles(const QString& serial) const {
        return otherHostProfilesCount(serial) > 0;
    }
    // Called with true when the store made a scanner's default profiles and the user is to hear of
    // it, with false when that message is no longer due.
    virtual void setDefaultProfileMessageSink(std::function<void(bool)>) {}
    // Creates or refreshes the record of a connecting scanner with the model's default profiles.
    virtual void checkAndAddDefaultDeviceProfiles(int deviceType, const QString& serial) = 0;
    // A stored profile by id, or empty.
    virtual QVariantMap profileWithId(const QString& profileId) const = 0;
    // The model's default profiles.
    virtual QVariantList defaultProfiles(int deviceType) = 0;
    // `name`, made unique among the scanner's profile names, at most `limit` characters.
    virtual QString uniqueProfileName(const QString& name, const QString& serial, int limit) const = 0;
    // Stores a new profile and lists it under the scanner's "Profiles".
    virtual void addProfile(const QVariantMap& profile, const QString& serial) = 0;
    virtual void removeInvalidProfiles() = 0;
    // Whether the store keeps the scanner as a single-mode one (bound to one computer).
    virtual bool isDeviceSingleMode(const QString&) const { return false; }
    // Puts a single-mode scanner's own profiles first and drops other computers' plain ones.
    virtual void updateProfilesByDeviceMode(const QString&) {}
    // Makes the scanner's default profiles under profile sharing when they are due: whether it did.
    virtual bool createDefaultProfilesByProfileSync(const QString&) { return false; }
    // The home application's profile-open request: refreshes the application lists, saves and
    // returns "ERROR_CODE" and the whole configuration.
    virtual QVariantMap profileOpen() = 0;
    // The home application's settings save: takes "Common" of the request over and saves; 0 or 3.
    virtual int envSettingSave(const QVariantMap& request, const QString& selectedSerial) = 0;
    // The home application's custom applications: "Application List" and "CustomAppIndex" of the
    // request taken over and saved; 0 or 3.
    virtual int profileAppAdd(const QVariantMap& request) = 0;
    // The home application's save of all profiles: takes "Profiles" over, stores the profile lists
    // and current profiles of "Devices" and saves; `markProfileOrderUpdated` is called for the
    // Harrier and Merlin scanners. 0, or 3 with nothing unsaved left behind.
    virtual int profileSaveAll(const QVariantMap& request,
                               const std::function<void(const QString& serial)>& markProfileOrderUpdated) = 0;

    // ---- extension applications
    // Rebuilds the extension-application and predefined-application lists from what is installed.
    virtual void refreshAppLists() = 0;
    // The extension application's entry ("Application Bundle", "Application Command", ...) by
    // bundle identifier, or empty.
    virtual QVariantMap extensionAppInfoWithBundleId(const QString& bundleId) const = 0;
    // The application's own profile ("Info", "Launch", "Application", "Scanning" ...), or empty.
    virtual QVariantMap extensionAppProfileData(const QString& bundleId) const = 0;
    // Every extension application's profile by bundle identifier.
    virtual QVariantMap allExtAppProfiles() const = 0;
    // The user's common settings as one dictionary.
    virtual QVariantMap commonInfo() const = 0;
    // Every tag named by this host's profiles, each once.
    virtual QStringList allLocalHostLabels() const = 0;
    // Creates (or selects) the application's profile on the last connected scanner: 0, 7 when the
    // scanner has no room for another profile, other codes for other failures.
    virtual int registerExtAppWithCommandID(int command) = 0;
    // Whether a profile's "UserID" names this computer's user.
    virtual bool isLocalHostWithUserID(const QString& userId) const {
        return !userId.isEmpty() && userId == commonValue(kComUserID).toString();
    }
    // Copies the profiles of `source` onto `target` (a Harrier or Merlin), puts them in the target's
    // mode, drops invalid profiles and saves: the save's result (0 saved); `existCP` tells whether
    // the source held profiles of another computer that were not copied.
    virtual int importScannerProfiles(const QString&, const QString&, bool* existCP) {
        if (existCP) *existCP = false;
        return 0;
    }
    // Writes the daemon's profiles of the connected panel scanner to it (reserving it): 0, or the
    // profile writer's code (2, 9, 13, 14, others).
    virtual int syncProfilesToScanner(bool merge, bool notifyScanner, bool retry) = 0;
    // Tells the connected panel scanner its selected profile: 0, or 1, 5 or 6 when it is not told.
    virtual int selectProfileOnScanner(const QString&) { return 1; }

    // ---- the profile windows' scanner choice, cloud save and import (QVUIController_ProfileRows.cpp)
    // The scanner's current profile, saved: 0, or 3 without its record or when the save fails.
    virtual int deviceProfileChange(const QString&, const QString&) { return 3; }
    // Forgets a scanner with its Wi-Fi records and the profiles only it used: 0, or the store's code.
    virtual int removeDevice(const QString&) { return 3; }
    // The newly selected scanner's default profiles by profile sharing and its list by device
    // mode: true when default profiles were made.
    virtual bool selectDeviceProfiles(const QString&) { return false; }
    // The merged cloud profiles and the devices' lists, stored and saved.
    virtual void profileSaveAllForCloud(const QVariantMap&) {}
    // The imported profiles, devices and custom applications: 0, or 3 with nothing unsaved left.
    virtual int profileImportSave(const QVariantMap&, const std::function<void(const QString&)>&) {
        return 3;
    }
};

// An in-memory configuration store.
class InMemoryMonitorConfig : public QVMonitorConfig {
public:
    std::map<QString, std::map<int, QVariant>> devices; // serial -> key -> value, in serial order
    QString lastConnectedSerial;
    std::map<int, QVariant> common;
    std::map<int, QVariant> mainConfig;
    std::map<int, QVariant> host;
    QVariantList profileList;
    std::map<int, QVariantMap> preDefinedApps;
    std::map<int, QVariantMap> extensionApps;
    std::map<int, QString> templates;
    std::map<QString, std::map<int, QVariant>> profileCommon; // profile id -> key -> value
    std::map<int, QVariantMap> extensionAppProfiles;
    std::map<QString, std::map<std::pair<int, int>, QVariant>> profileConfig; // id -> (key, kind) -> value
    std::map<int, QVariantMap> extensionAppProfileEntries;
    std::map<int, QVariantMap> cloudServiceApps;
    QVariantMap cloudServiceAppInfo(int id) const override {
        const auto v = cloudServiceApps.find(id);
        return v == cloudServiceApps.end() ? QVariantMap() : v->second;
    }
    QVariant profileConfigValue(int key, int docType, const QString& id) const override {
        const auto p = profileConfig.find(id);
        if (p == profileConfig.end()) return {};
        const auto v = p->second.find({key, docType});
        return v == p->second.end() ? QVariant() : v->second;
    }
    void setProfileConfigValue(const QVariant& value, int key, int docType, const QString& id) override {
        profileConfig[id][{key, docType}] = value;
    }
    QVariantMap extensionAppProfileEntry(int id) const override {
        const auto v = extensionAppProfileEntries.find(id);
        return v == extensionAppProfileEntries.end() ? QVariantMap() : v->second;
    }
    std::map<QString, QString> authCodes;
    std::map<QString, int> connectStatus;
    int reserveResult = 0;
    int reserveCalls = 0;
    int releaseCalls = 0;
    int saves = 0;
    int reopens = 0;
    bool mainConfigOpens = true;
    std::vector<std::pair<int, QString>> defaultProfileChecks;
    std::vector<QVariantMap> envSettingSaves;
    int envSettingSaveResult = 0;

    bool hasDeviceRecord(const QString& serial) const override { return devices.count(serial) > 0; }
    QVariant deviceValue(int key, const QString& serial) const override {
        const auto d = devices.find(serial);
        if (d == devices.end()) return {};
        const auto v = d->second.find(key);
        return v == d->second.end() ? QVariant() : v->second;
    }
    void setDeviceValue(const QVariant& value, int key, const QString& serial) override {
        devices[serial][key] = value;
    }
    QVariant commonValue(int key) const override {
        const auto v = common.find(key);
        return v == common.end() ? QVariant() : v->second;
    }
    void setCommonValue(const QVariant& value, int key) override { common[key] = value; }
    void removeCommonValue(int key) override { common.erase(key); }
    QVariant lastConnectDeviceValue(int key) const override {
        if (key == kDevDeviceSerialNo)
            return lastConnectedSerial.isEmpty() ? QVariant() : QVariant(lastConnectedSerial);
        return deviceValue(key, lastConnectedSerial);
    }
    QVariantList allDevices() const override {
        QVariantList list;
        for (const auto& [serial, values] : devices) {
            QVariantMap record{{QStringLiteral("DeviceSerialNo"), serial}};
            if (const auto t = values.find(kDevDeviceType); t != values.end())
                record.insert(QStringLiteral("DeviceType"), t->second);
            list << record;
        }
        return list;
    }
    QVariantList profiles() const override { return profileList; }
    int reserveOrReleaseScanner(bool reserve) override {
        ++(reserve ? reserveCalls : releaseCalls);
        return reserveResult;
    }
    void saveConfig() override { ++saves; }
    void reopenConfig() override { ++reopens; }
    bool readMainConfigValue(int key, QVariant* value) const override {
        if (!mainConfigOpens) return false;
        const auto v = mainConfig.find(key);
        *value = v == mainConfig.end() ? QVariant() : v->second;
        return true;
    }
    bool saveMainConfigValue(int key, const QVariant& value) override {
        if (!mainConfigOpens) return false;
        mainConfig[key] = value;
        return true;
    }
    QVariant hostInfo(int key) const override {
        const auto v = host.find(key);
        return v == host.end() ? QVariant() : v->second;
    }
    void setHostInfo(int key, const QVariant& value) override { host[key] = value; }
    int deviceConnectStatus(const QString& serial) const override {
        const auto v = connectStatus.find(serial);
        return v == connectStatus.end() ? 0 : v->second;
    }
    QVariantMap preDefineAppInfo(int id) const override {
        const auto v = preDefinedApps.find(id);
        return v == preDefinedApps.end() ? QVariantMap() : v->second;
    }
    QVariantMap extensionAppInfo(int id) const override {
        const auto v = extensionApps.find(id);
        return v == extensionApps.end() ? QVariantMap() : v->second;
    }
    QString deviceAuthCode(const QString& serial) const override {
        const auto v = authCodes.find(serial);
        return v == authCodes.end() ? QString() : v->second;
    }
    // A profile is another computer's when its "UserID" is set and is not common value "UserID".
    int otherHostProfilesCount(const QString& serial) const override {
        const QString own = commonValue(kComUserID).toString();
        int count = 0;
        for (const QVariant& id : deviceValue(kDevProfiles, serial).toList()) {
            const QString owner = profileWithId(id.toString()).value(QStringLiteral("UserID")).toString();
            count += !owner.isEmpty() && owner != own ? 1 : 0;
        }
        return count;
    }
    QString templateName(int id) const override {
        const auto v = templates.find(id);
        return v == templates.end() ? QString() : v->second;
    }
    QVariant profileCommonValue(int key, const QString& profileId) const override {
        const auto p = profileCommon.find(profileId);
        if (p == profileCommon.end()) return {};
        const auto v = p->second.find(key);
        return v == p->second.end() ? QVariant() : v->second;
    }
    void setProfileCommonValue(const QVariant& value, int key, const QString& profileId) override {
        profileCommon[profileId][key] = value;
    }
    QVariantMap extensionAppProfile(int id) const override {
        const auto v = extensionAppProfiles.find(id);
        return v == extensionAppProfiles.end() ? QVariantMap() : v->second;
    }
    void checkAndAddDefaultDeviceProfiles(int deviceType, const QString& serial) override {
        defaultProfileChecks.emplace_back(deviceType, serial);
        if (!serial.isEmpty()) devices[serial];
    }
    std::map<int, QVariantList> defaultProfileLists;
    QVariantMap profileWithId(const QString& id) const override {
        for (const QVariant& p : profileList)
            if (p.toMap().value(QStringLiteral("ProfileID")).toString() == id) return p.toMap();
        return {};
    }
    QVariantList defaultProfiles(int deviceType) override {
        const auto v = defaultProfileLists.find(deviceType);
        return v == defaultProfileLists.end() ? QVariantList() : v->second;
    }
    QString uniqueProfileName(const QString& name, const QString&, int limit) const override {
        QStringList names;
        for (const QVariant& p : profileList)
            names << p.toMap().value(QStringLiteral("Setting Name")).toString();
        QString candidate = name.left(limit);
        for (int n = 2; names.contains(candidate); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            candidate = name.left(limit - int(suffix.size())) + suffix;
        }
        return candidate;
    }
    void addProfile(const QVariantMap& profile, const QString& serial) override {
        profileList << profile;
        QVariantList ids = devices[serial][kDevProfiles].toList();
        ids << profile.value(QStringLiteral("ProfileID"));
        devices[serial][kDevProfiles] = ids;
    }
    void removeInvalidProfiles() override {}
    // The templates' dictionary the open answers carry.
    QVariantMap templateInfo;
    QVariantMap profileOpen() override {
        QVariantMap commonMap;
        for (const auto& [key, value] : common)
            commonMap.insert(QString::number(key), value);
        return {{QStringLiteral("ERROR_CODE"), 0},
                {QStringLiteral("Common"), commonMap},
                {QStringLiteral("Profiles"), profileList},
                {QStringLiteral("Devices"), allDevices()},
                {QStringLiteral("Templates"), templateInfo}};
    }
    int envSettingSave(const QVariantMap& request, const QString&) override {
        envSettingSaves.push_back(request);
        return envSettingSaveResult;
    }
    int profileAppAdd(const QVariantMap& request) override {
        envSettingSaves.push_back(request);
        return envSettingSaveResult;
    }
    // Requests of profileSaveAll; with result 0 the profiles and each device's current profile are
    // taken over and a Harrier's or Merlin's order is marked.
    std::vector<QVariantMap> profileSaveAlls;
    int profileSaveAllResult = 0;
    int profileSaveAll(const QVariantMap& request,
                       const std::function<void(const QString&)>& markProfileOrderUpdated) override {
        profileSaveAlls.push_back(request);
        if (profileSaveAllResult != 0) return profileSaveAllResult;
        profileList = request.value(QStringLiteral("Profiles")).toList();
        for (const QVariant& d : request.value(QStringLiteral("Devices")).toList()) {
            const QVariantMap device = d.toMap();
            devices[device.value(QStringLiteral("DeviceSerialNo")).toString()][kDevCurrentProfileID] =
                device.value(QStringLiteral("Current Profile ID"));
        }
        const QString serial = request.value(QStringLiteral("DeviceSerialNo")).toString();
        const int type = deviceValue(kDevDeviceType, serial).toInt();
        if ((type == 51 || type == 52) && markProfileOrderUpdated) markProfileOrderUpdated(serial);
        return 0;
    }

    // The profile windows' rows: the requests each received and the answers given.
    std::vector<std::pair<QString, QString>> deviceProfileChanges;
    int deviceProfileChangeResult = 0;
    int deviceProfileChange(const QString& serial, const QString& profileID) override {
        deviceProfileChanges.emplace_back(serial, profileID);
        if (deviceProfileChangeResult != 0 || !hasDeviceRecord(serial)) return 3;
        devices[serial][kDevCurrentProfileID] = profileID;
        return 0;
    }
    std::vector<QString> selectedDeviceProfiles;
    bool createsDefaultProfiles = false;
    bool selectDeviceProfiles(const QString& serial) override {
        selectedDeviceProfiles.push_back(serial);
        return createsDefaultProfiles;
    }
    std::vector<QVariantMap> profileSaveAllsForCloud;
    void profileSaveAllForCloud(const QVariantMap& request) override {
        profileSaveAllsForCloud.push_back(request);
    }
    std::vector<QVariantMap> profileImportSaves;
    int profileImportSave(const QVariantMap& request,
                          const std::function<void(const QString&)>& markProfileOrderUpdated) override {
        profileImportSaves.push_back(request);
        return profileSaveAll(request, markProfileOrderUpdated);
    }

    std::map<QString, QVariantMap> extAppsByBundle;        // bundle id -> entry
    std::map<QString, QVariantMap> extAppProfilesByBundle; // bundle id -> the application's profile
    int appListRefreshes = 0;
    // The answer of registerExtAppWithCommandID; 0 adds a profile "ext-<command>" and selects it.
    int registerExtAppResult = 0;
    std::vector<int> registeredCommands;
    int syncProfilesResult = 0;
    int syncProfilesCalls = 0;
    void refreshAppLists() override { ++appListRefreshes; }
    QVariantMap extensionAppInfoWithBundleId(const QString& bundleId) const override {
        const auto v = extAppsByBundle.find(bundleId);
        return v == extAppsByBundle.end() ? QVariantMap() : v->second;
    }
    QVariantMap extensionAppProfileData(const QString& bundleId) const override {
        const auto v = extAppProfilesByBundle.find(bundleId);
        return v == extAppProfilesByBundle.end() ? QVariantMap() : v->second;
    }
    QVariantMap allExtAppProfiles() const override {
        QVariantMap out;
        for (const auto& [bundle, profile] : extAppProfilesByBundle)
            out.insert(bundle, profile);
        return out;
    }
    QStringList allLocalHostLabels() const override { return localHostLabels; }
    QStringList localHostLabels;
    QVariantMap commonInfo() const override {
        QVariantMap out;
        for (const auto& [key, value] : common)
            out.insert(QString::number(key), value);
        return out;
    }
    int registerExtAppWithCommandID(int command) override {
        registeredCommands.push_back(command);
        if (registerExtAppResult != 0) return registerExtAppResult;
        const QString id = QStringLiteral("ext-%1").arg(command);
        if (profileWithId(id).isEmpty())
            addProfile({{QStringLiteral("ProfileID"), id}, {QStringLiteral("Application ID"), command}},
                       lastConnectedSerial);
        devices[lastConnectedSerial][kDevCurrentProfileID] = id;
        return 0;
    }
    int importScannerProfiles(const QString& target, const QString& source, bool* existCP) override {
        imports.push_back({target, source});
        if (existCP) *existCP = importExistCP;
        return importSaveResult;
    }
    std::vector<std::pair<QString, QString>> imports;
    bool importExistCP = false;
    int importSaveResult = 0;
    int syncProfilesToScanner(bool, bool, bool) override {
        ++syncProfilesCalls;
        return syncProfilesResult;
    }
    int selectProfileOnScanner(const QString& profileId) override {
        selectedOnScanner << profileId;
        return 0;
    }
    QStringList selectedOnScanner;
};

} // namespace qv::resident
