#pragma once

// The scan daemon's one configuration store: the user's common settings, every scan profile, the
// known scanners and the profile templates, kept in the home-setting property list that the daemon
// alone writes. Callers address values through the key tables of ConfigKeys.h.

#include "ConfigKeys.h"
#include "QVApplicationProfileController.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qv::config {

// Results of the store's operations.
enum ConfigResult : int {
    kConfigSuccess = 0,
    kConfigBadArgument = 1, // no value, no id or an index outside its key table
    kConfigReadFailure = 2,
    kConfigBadDevice = 3,      // a device record without a serial number
    kConfigDeviceNotFound = 4, // no device (or, for profile writes, no profile) has that id
    kConfigSaveFailure = 5,
    kConfigReserveFailure = 9,
    kConfigReleaseFailure = 10,
};

// findNextValidApplicationCommand when every custom command (100-199) is in use.
inline constexpr int kNoFreeApplicationCommand = 0;

// What the defaults take from the system and from neighbours of the store. Every member has a
// working default; tests replace them.
struct ConfigEnvironment {
    std::function<QString()> countryCode;       // the locale's two-letter country code
    std::function<QString()> firstLocalisation; // the daemon's first preferred localisation
    std::function<int()> systemLanguageId;      // the system's preferred language, as a language id
    std::function<int()> resourceLanguageId;    // the language of the daemon's own texts
    std::function<int(const QString&)> receiptLanguageForCountry; // 1000 when none
    std::function<bool(int)> isLanguagePackInstalled;
    std::function<int()> dateFormatRegionCode; // 1, 2 or anything else
    std::function<QString()> computerName;
    std::function<QDateTime()> now;
    // A bundle identifier's application path, or empty when it is not installed.
    std::function<QString(const QString&)> applicationPathForBundle;
    // The connected scanner (Part of the shell): its device type (0 when none), whether it is an
    // AE device, an AE device of the Tamarack family, its firmware version and its model name.
    std::function<int()> connectedDeviceType;
    std::function<bool()> isAEDevice;
    std::function<bool()> isAETamarackDevice;
    std::function<QString()> connectedFirmwareVersion;
    std::function<QString(int)> modelName;
    // Custom-install data: the maker and custom-install default-setting files (empty when none),
    // the profile-managed type and whether the cloud service may be offered in this region.
    std::function<QString()> makerDefaultSettingPath;
    std::function<QString()> customDefaultSettingPath;
    std::function<int()> profileManagedType;
    std::function<bool()> cloudAvailable;
    // The scanner selected in the home application (empty when none) and the signed-in cloud
    // account's id (empty when nobody is signed in).
    std::function<QString()> selectedDeviceSerial;
    std::function<QString()> cloudAccountId;
    // The signed-in account's information: "UserName", "UserColor", "AccountName".
    std::function<QVariantMap()> cloudAccountInfo;
    // The OCR handler: whether its language packages can be checked at all.
    std::function<bool()> languageCheckPackage;
    // The maker's application-settings folder of the custom-install data (empty when none).
    std::function<QString()> makerAppSettingsFolderPath;
    // Where the send-to application list finds applications.
    ExtAppEnvironment extApps;
    // Writes the home-setting file atomically (replaced in tests to make a write fail).
    std::function<bool(const QString& path, const QVariantMap& root)> writeSettingFile;
    static ConfigEnvironment system();
};

class QVMonitorConfigController {
public:
    // The one store, created (and opened) on the first call.
    static QVMonitorConfigController* shareInstance();
    // Closes and destroys the store; the next shareInstance makes a new one.
    static void deallocInstance();
    // The environment of stores made from now on (nullopt restores the system's).
    static void setEnvironment(std::optional<ConfigEnvironment> environment);

    QVMonitorConfigController(const QVMonitorConfigController&) = delete;
    QVMonitorConfigController& operator=(const QVMonitorConfigController&) = delete;
    ~QVMonitorConfigController();

    // Lifetime.
    int openConfig();
    int readConfig();
    void resetConfig();
    void resetCommon();
    void mergeCommon(const QVariantMap& common);
    int saveConfig();
    int saveConfigWithoutReopen();
    bool writeDazuSettingsToSettingFile();
    void closeConfig();
    int reopenConfig();
    void backupDazuSettingFile(const QString& path);
    static QString getQVDazuSettingFilePath();
    QRecursiveMutex& configLock() { return m_lockConfig; }
    QRecursiveMutex& syncLock() { return m_lockSync; }

    // Root values.
    QString rootValue(const char* key) const;
    void setRootValue(const char* key, const QString& value);
    int getProfileVersion() const;

    // Common settings.
    QVariantMap getCommonInfo() const;
    void setCommonInfo(const QVariantMap& common) { mergeCommon(common); }
    QVariant getCommonValueForKey(int index) const;
    int setCommonValue(const QVariant& value, int index);
    int removeCommonValueForKey(int index);
    QVariant getFolderValueForKey(int index) const;

    // Profiles (every profile handed out is a copy).
    QVariantList getProfiles() const;
    void setProfiles(const QVariantList& profiles);
    void mergeProfilesByID(const QVariantList& profiles);
    QVariantMap getProfileWithID(const QString& profileId) const;
    // 1 for no profile or no id, 4 when no stored profile has the id (nothing is added), else 0.
    int setProfile(const QVariantMap& profile);
    void removeProfileWithID(const QString& profileId);
    QVariant getProfileCommonValueForKey(int index, const QString& profileId) const;
    QVariant getProfileConfigValueForKey(int index, int docType, const QString& profileId) const;
    int setProfileCommonValue(const QVariant& value, int index, const QString& profileId);
    int setProfileConfigValue(const QVariant& value, int index, int docType, const QString& profileId);
    QVariantMap getProfileWithCurrentDeviceSerialNo(const QString& serial) const;
    QVariant getProfileCommonValueForKeyWithCurrentDeviceSerialNo(int index, const QString& serial) const;
    int setProfileCommonValueWithCurrentDeviceSerialNo(const QVariant& value, int index,
                                                       const QString& serial);
    static QString generateUUID();

    // Devices.
    QVariantList getAllDevices() const;
    void setAllDevices(const QVariantList& devices);
    QVariantMap getDeviceConfigWithSerialNo(const QString& serial) const;
    QVariantMap getDeviceConfigWithMacAddress(const QString& mac) const;
    void removeDeviceConfigWithSerialNo(const QString& serial);
    // 1 for no device, 3 for one without a serial number, 4 when no stored device has it, else 0.
    int setDeviceConfig(const QVariantMap& device);
    QVariant getDeviceValueForKey(int index, const QString& serial) const;
    QVariant getDeviceValueForKeyWithMacAddress(int index, const QString& mac) const;
    QVariant getLastConnectDeviceValueForKey(int index) const;
    int setDeviceValue(const QVariant& value, int index, const QString& serial);

    // Templates.
    QVariantMap getTemplates() const;

    int deviceTypeForScan() const { return m_deviceTypeForScan; }
    void setDeviceTypeForScan(int type) { m_deviceTypeForScan = type; }
    bool saveProfileAllForCloud() const { return m_saveProfileAllForCloud; }
    void setSaveProfileAllForCloud(bool on) { m_saveProfileAllForCloud = on; }
    QVariantList savingProfilesForQCloudArray() const;
    void setSavingProfilesForQCloudArray(const QVariantList& profiles);

    // Defaults.
    QVariant getCommonDefaultValue(int index) const;
    QVariant getProfileCommonDefaultValue(int index, int deviceType, bool eScan) const;
    QVariant getProfileDefaultValue(int index, int docType, bool eScan) const;
    QVariant getDeviceDefaultValue(int index, int deviceType) const;
    static QVariant getDeviceProfileDefaultValue(int index);
    QVariant getWordSettingDefaultValue(int index) const;
    QVariant getExcelSettingDefaultValue(int index) const;
    QVariant getPowerPointSettingDefaultValue(int index) const;
    static QVariant getTypFNUseItemDefaultValue(int index);
    static QVariant getTypFNUseItemBusinessCardDefaultValue(int index);
    static QVariant getTypFNUseItemReceiptDefaultValue(int index);
    QVariant getOCRLangDefaultValue(int index) const;
    QVariant getReceiptSettingDefaultValue(int index) const;
    static QVariant getFolderDefaultValue(int index);
    QVariant getTaxSettingsDefaultValue(int key, int row, bool isCA, bool isFrench) const;
    QVariantMap createDefaultReceiptSetting() const;
    static QVariantMap createDefaultFolder();
    QVariantMap createDefaultOCRLang() const;
    QVariantList createDefaultTaxSettings() const;
    QVariantMap createDefaultWordSettings() const;
    QVariantMap createDefaultExcelSettings() const;
    QVariantMap createDefaultPowerPointSettings() const;
    static QVariantMap createDefaultTypFNUseItem();
    static QVariantMap createDefaultTypFNUseItemBusinessCard();
    static QVariantMap createDefaultTypFNUseItemReceipt();
    static QVariantMap createDefaultDeviceProfile();
    QVariantMap createDefaultDeviceWithDeviceType(int deviceType) const;
    static QVariantList createAllDeviceProfiles(const QVariantList& profiles);
    int getDefaultOCRLanguage(int kind) const;
    QString getDefaultCurrency() const;
    bool isUSRegion() const;
    bool isLangPackageInstalled(int languageId, int kind) const;
    static QString convertComputerName(const QString& name, int digit);
    static QVariantMap getDefaultTemplate();
    static QString getLocalLanguageForDefaultSetting();

    // Verification: every value present and out of range takes its default.
    bool verifyConfiguratoins();
    bool verifyCommon();
    bool verifyProfiles();
    QVariantMap verifyProfileRange(const QVariantMap& profile, bool needEScan) const;
    // With typeOnly, only values that are not numbers (texts where a text belongs) are replaced:
    // the check that cloud profiles get.
    QVariantMap verifyProfileCommon(const QVariantMap& profile, int deviceType, bool eScan,
                                    bool typeOnly = false) const;
    QVariantList verifyProfileConfigsRange(const QVariantList& configs, bool needEScan) const;
    QVariantMap verifyProfileConfigRange(const QVariantMap& config, int docType, bool eScan,
                                         bool typeOnly = false) const;
    QVariantMap verifyWordSettingsRange(const QVariantMap& settings, bool typeOnly = false) const;
    QVariantMap verifyExcelSettingsRange(const QVariantMap& settings, bool typeOnly = false) const;
    QVariantMap verifyPowerPointSettingsRange(const QVariantMap& settings, bool typeOnly = false) const;
    bool verifyDevices();
    QVariantMap verifyDevice(const QVariantMap& device, int deviceType) const;
    static bool isProfileCommonEScan(const QVariantMap& profile);
    static QVariantMap getProfileConfigFromProfileConfigs(const QVariantList& configs, int docType);
    static bool isResolutionBeExcellent(const QVariantMap& profile);
    // The dictionaries of a profile's "Configs" (nothing else it may hold).
    static QVariantList mapsOf(const QVariantMap& profile);
    // The device type of the device whose profile list holds the id; 0 when none.
    int getDeviceTypeByProfileID(const QString& profileId) const;

    // Upgrade of older files, in the order the open runs them.
    void chkAndMoveAppSettingsForUpgrade();
    void chkUserNameForUpgrade();
    void chkDeviceNameForUpgrade();
    void chkAndAddPhotoSettingsForUpgrade();
    void chkAndAddUseDigitsForUpgrade();
    void chkAndUpdateDeviceAndProfileKeyForUpgrade();
    void chkAndUpdateFileSplitKeyForUpgrade();
    void chkAndUpdateProfileVersion();
    void chkAndUpdateDragToXXXForUpgrade();
    void chkAndUpdatePaperTiltCorrectionForUpgrade();
    void chkAndUpdateOfficeSettingForUpgrade();
    void chkAndUpdateTextOCRMethodForUpgrade();
    void chkAndResetTaxSettingsForUpgrade();
    void chkAndUpdateQBOCompanyInfoForUpgrade();
    void chkAndUpdateQVVersion();
    void checkAndUpdateInfoAutoHosei();
    static QString getDragToXXXPlistPath(const QString& fileName);
    static QString getManagerAppSettingsFolderPrefix();
    static QString getAppSettingsFolderPrefix();
    static void updateNewQMSettingPlistWithQBOCompanyInfo(const QVariant& companyId);
    // Whether a user id is this computer's (the common "UserID").
    bool isLocalHostWithUserID(const QString& userId) const;
    // 0 this computer's, 1 its network-folder profile, 2 a cloud profile of this computer or the
    // signed-in account, 3 another computer's, 4 its network-folder profile, 5 another account's
    // cloud profile; -1 for no profile.
    int getProfileType(const QVariantMap& profile, const QString& accountId = QString()) const;
    // Gives the profiles of this computer and of the signed-in account the user's (or the
    // account's) name, colour and id, for the scanner with the serial.
    void updateLocalHostProfilesUserNameAndUserColor(const QString& serial);
    // Puts a single-mode scanner's (or a Harrier's) own profiles first and drops other computers'
    // plain profiles from its list; 1 for no serial, else 0.
    int updateProfilesByDeviceMode(const QString& serial);
    // Reserves (true) or releases the connected scanner for a profile transfer: 0, or 9 when it
    // cannot be reserved and 10 when it cannot be released.
    int reserveOrReleaseScanner(bool reserve);
    // The scanner-profile controller's reservation of the connected scanner (true on success).
    std::function<bool(bool reserve)> scannerReservation;
    // Regenerates a device name from its type and serial (hook of the shell).
    std::function<QString(int, const QString&)> createDeviceName;

    // Default profiles.
    QVariantList getDefaultProfilesFromFile(int deviceType, bool* byProfileMaker, bool onlyBundle) const;
    QVariantList getDefaultProfiles(int deviceType, bool* byProfileMaker = nullptr, bool onlyBundle = false);
    QVariantMap fillDefaultProfile(const QVariantMap& profile, int deviceType, bool byProfileMaker);
    static void setKeyValueByLocalLanguage(QVariantMap& profile, const QString& key);
    QVariantList getDefaultProfilesByRegion(const QVariantList& profiles) const;
    QVariantList getDefaultProfilesByAE(const QVariantList& profiles) const;
    QVariantList getDefaultProfilesByAEForTamarack(const QVariantList& profiles, const QString& serial) const;
    QVariantList getDefaultProfilesForExtApp(int deviceType);
    static QVariantMap getDefaultProfileForSP(const QVariantList& profiles);

    // Device records.
    void checkAndAddDefaultDeviceProfiles(int deviceType, const QString& serial);
    void checkCurrentProfileID(const QString& serial);
    void setValidateUserColor();
    static bool isDeviceType(int deviceType);
    bool isDeviceSingleModeWithSerialNo(const QString& serial) const;
    int removeDeviceWithSerialNo(const QString& serial);
    void removeFromWifiConnectedScannerWithMacAddress(const QString& mac);
    void removeFromWifiConnectedScannerWithSerialNumber(const QString& serial);
    void removeFromWifiConnectedMacAddressWithMacAddress(const QString& mac);
    void removeWifiInfoWithMacAddress(const QString& mac);
    void removeWifiInfoWithSerialNumber(const QString& serial);
    QStringList getDeviceAllProfileID(const QString& serial) const;
    static QStringList getAllProfilesIDByDeviceProfiles(const QVariantList& deviceProfiles);
    // The scanner's stored profiles that belong to other computers.
    int getOtherHostProfilesCount(const QString& serial) const;
    bool hasOtherHostProfiles(const QString& serial) const;
    // Called with the common settings when a new scanner gave the user a colour (the home
    // application is told through the bus).
    std::function<void(const QVariantMap& common)> sendProfileSync;

    // Profile records.
    QStringList getAllLocalHostLabels() const;
    QStringList getAllLocalHostProfileNamesWithSerialNumber(const QString& serial) const;
    QStringList getAllCloudProfileNamesWithSerialNumber(const QString& serial,
                                                        const QString& accountId) const;
    QVariantList getAllLocalHostProfilesWithSerialNumber(const QString& serial) const;
    QVariantList getAllLocalHostNetworkFolderProfilesWithSerialNumber(const QString& serial) const;
    // The device's first profile of this computer sending to the application; empty when none.
    QVariantMap getLocalHostProfileWithSerialNumber(const QString& serial, int applicationId) const;
    // Ids of the selected scanner's cloud profiles of this computer or the signed-in account.
    QStringList getAllCloudProfilesIDsWithSelectDevice() const;
    // Whether a save-all request for the cloud service changes anything.
    bool cloudProfilesIsUpdated(const QVariantMap& request) const;
    int getAllLocalHostProfileCountWithSerialNumber(const QString& serial) const;
    bool isLocalProfilesExistInDeviceWithSerialNumber(const QString& serial) const;
    QString getProfileName(const QString& name, const QString& serial, int limit) const;
    static QString getProfileName(const QString& name, const QStringList& names, int limit);
    QString getCloudProfileName(const QString& name, const QString& serial, int limit,
                                const QString& accountId) const;
    void addProfile(const QVariantMap& profile, const QString& serial);
    QStringList getAllProfilesIDFromProfiles() const;
    bool isProfileUsed(const QString& profileId) const;
    void removeProfilesByProfilesID(const QStringList& ids);
    void removeInvalidProfiles();
    void updateLocalHostSaveFolder(const QString& newRoot, const QString& oldRoot);
    static int getFolderRelationShip(const QString& a, const QString& b);
    QString getTemplateName(int templateId) const;
    QVariantMap getScanProfileWithProfile(const QVariantMap& profile, int scanType);
    bool checkCustomAppProfile(const QVariantMap& profile, int supportFormat) const;
    static bool checkProfile(const QVariantMap& profile, int fileFormat);
    static QVariantMap adapterProfileToScanProfile(const QVariantMap& profile);
    // Whether a send-to (extension) application with the command is registered; whether a
    // predefined one is listed (by default: in the stored predefined list).
    std::function<bool(int)> isExtensionAppRegistered;
    std::function<bool(int)> isPredefinedAppListed;
    // A registered send-to application's profile data and application type.
    std::function<QVariantMap(int)> extAppProfileData;
    std::function<int(int)> extAppType;
    // The scan session: whether the running scan was started for a send-to application, and its
    // start-scan mode (0 none).
    std::function<bool()> isScanForExtApp;
    std::function<int()> startScanMode;
    // Folds a send-to application's scan settings into a profile for a scan (profile, application
    // data, device type, AE flag); by default the profile library's merge for the scan daemon.
    std::function<QVariantMap(const QVariantMap&, const QVariantMap&, int, bool)>
        mergeAppProfileToProfileForResident;

    // Application lists.
    void refreshExtAppList();
    void refreshCloudServiceAppList();
    void refreshPreDefineAppList();
    QVariantMap findPreDefineApp(int command, const QString& path) const;
    static QString getPredefineAppBundleId(int command);
    static QStringList getPredefineAppBundleIds(int command);
    static QVariantMap createCloudServiceApp(int command, const QString& bundle);
    QVariantMap getPreDefineAppInfo(int command) const;
    QVariantMap getCloudServiceAppInfo(int command) const;
    QVariantMap getCustomAppWithCommandID(int command) const;
    QVariant getCustomAppValueForKey(int index, int command) const;
    bool isApplicationCommandUsed(int command) const;
    // The next free custom-application command, or kNoFreeApplicationCommand when all are taken.
    int findNextValidApplicationCommand() const;
    QVariantMap getAllExtAppProfiles() const;
    QVariantMap getExtAppWithBundleID(const QString& bundleId) const;
    QVariantMap getExtAppWithCommandID(int command) const;
    QVariantMap getExtAppProfileWithBundleID(const QString& bundleId) const;
    QVariantMap getExtAppProfileWithCommandID(int command) const;
    // The name the user sees: the label in the user's language, the launch label, or the
    // application's file name.
    QString getExtAppName(int command) const;
    QVApplicationProfileController& appProfileCtl() { return *m_appProfileCtl; }
    // 0, 7 when the scanner has no room for another profile, 22 without a scanner or base profile.
    int registerExtAppWithCommandID(int command);
    static QVariantMap setDefaultSettingByIFVersion(int interfaceVersion, const QVariantMap& profile);
    // The registered send-to application's name and interface version (the application-profile
    // controller's knowledge).
    std::function<QString(int)> extAppName;
    std::function<int(int)> extAppInterfaceVersion;

    // The cloud service's image-processing settings of a profile, and back.
    QVariantMap createCloudImgSettings(const QVariantMap& profile) const;
    // The same for a program without the daemon's store: the connected scanner's device type (0 when
    // none) and the cloud services it knows ({"name", "external_service_type", "authorized"} each).
    static QVariantMap createCloudImgSettings(const QVariantMap& profile, int connectedDeviceType,
                                              const QVariantList& services);
    QVariantMap convertImageProcessingSettingResponse(const QVariantMap& settings,
                                                      const QVariantMap& profile) const;
    static int correctDifference(int conversion, qint64 value, bool toCloud);
    static QStringList sortBusinessCardAndReceipt(const QVariantMap& items);
    static QString getCPProfileIcon(const QString& service);
    static QString getLPProfileIcon(int command);
    // The cloud services the shell knows: {"name", "external_service_type", "authorized"} each.
    std::function<QVariantList()> cloudServices;

    // Profile synchronisation across the scanners of device types 51 and 52.
    QVariantList getAllDeviceConfigsByDeviceType(int deviceType) const;
    QVariant getDeviceValueForKeyOfLastConnectDevice(int index, int deviceType) const;
    QVariantList getLocalProfilesOfLastConnectDevice(int deviceType, bool withNetworkFolder,
                                                     bool aeDevice) const;
    QVariantMap copyDeviceConfigByDeviceType(int deviceType, const QVariantList& profiles,
                                             const QString& serial) const;
    static void checkAndGetCurrentProfileID(QString& profileId, const QVariantList& profiles);
    void changeProfileManagedByDeviceType();
    void removeDeviceConfigWithDeviceType(int deviceType, bool removeLastConnected);
    void updateProfilesByProfileSyncOff(const QString& sourceSerial);
    void updateProfilesByProfileSyncOn(const QString& sourceSerial, bool profileAction);
    QVariantList sortProfileForProfileSyncOn(const QVariantList& oldDevices, const QVariantList& newDevices,
                                             const QString& serial) const;
    static QVariantList getSortedProfile(const QVariantList& x, const QVariantList& oldA,
                                         const QVariantList& newA);
    void updateDeviceConfigForProfileSync(const QString& serial, const QVariantList& entries,
                                          bool updateSelected);
    QVariant getDeviceValueForKeyOfLastConnectAEDevice(int index, int deviceType) const;
    QVariantList sortProfileForProfileSyncOnAETamarack(const QVariantList& oldDevices,
                                                       const QVariantList& newDevices,
                                                       const QString& serial) const;
    // Copies the source scanner's local profiles to the target scanner, adapted to its type.
    // *existCP tells whether cloud profiles were copied as well.
    void importScannerProfileForTamarack(const QString& target, const QString& source, bool* existCP);
    // A copy of the profile fitted to this computer and the device type: page size, application,
    // OCR languages and save folder.
    QVariantMap mergeProfileValueWithDeviceType(const QVariantMap& profile, int deviceType) const;
    bool chkAndCreateDefaultProfilesByProfileSyncWithSerialNumber(const QString& serial);
    bool createDefaultProfilesByProfileSyncWithDeviceType(int deviceType, const QString& serial);
    // A new per-user application-settings folder with an unused five-digit name (created when
    // asked); empty without a user id or when every name is taken.
    static QString getUnusedAppSettingsFolder(const QVariantList& profiles, const QString& userId,
                                              bool create);
    // Whether the connected scanner is a Harrier whose firmware keeps network-folder profiles.
    bool isSupportNPForTamarack(const QString& firmwareVersion) const;
    // The shell's flags: the default-profile message is to be shown; a scanner's profile order
    // was updated.
    std::function<void(bool)> setShowDefaultProfileMessage;
    std::function<void(const QString&)> markProfileOrderUpdated;
    // A send-to application's location on disk, and the cloud-storage synchronisation folder of a
    // cloud-service application (created when missing); empty when there is none.
    std::function<QString(int)> extAppLocation;
    std::function<QString(int)> syncFolderForApplication;
    static int getCloudServiceKind(int applicationId);
    // Entries of this computer's profiles first, each group in its order.
    QVariantList sortDeviceProfileListForSingleMode(const QVariantList& entries) const;

    // Save folders of this computer's profiles, published after each successful save.
    QVariantList getAllLocalHostSaveFolder() const;
    void checkAndSaveLocalSaveFolders();

    const ConfigEnvironment& environment() const { return m_env; }

private:
    QVMonitorConfigController();
    void runUpgradeChain();
    void alignUserNameWithHostInfo();
    void mergeNetworkFolderInfoOfProfilesAfterReopenConfig(const QVariantList& kept);
    void restoreNetworkFolderCredentials();
    void storeNetworkFolderCredentials() const;
    int versionNumber() const;
    void stampVersion(int version);
    // Applies fn to each profile (or each of its configurations) and stores what it changes.
    void forEachProfile(const std::function<bool(QVariantMap&)>& fn);
    static bool forEachConfig(QVariantMap& profile, const std::function<bool(QVariantMap&)>& fn);
    int indexOfProfile(const QString& profileId) const;
    // The stored profiles a device lists, in its order, that `keep` accepts.
    QVariantList deviceProfilesWhere(const QString& serial,
                                     const std::function<bool(const QVariantMap&)>& keep) const;
    int indexOfDevice(const QString& serial) const;

    QVariantMap m_root; // "Version", "Modify", "ProfileVersion"; the lists live apart
    QVariantList m_devices;
    QVariantList m_profiles;
    QVariantMap m_common;
    QVariantMap m_templates;
    bool m_open = false;
    int m_deviceTypeForScan = 17;
    mutable QRecursiveMutex m_lockConfig;
    QRecursiveMutex m_lockSync;
    bool m_saveProfileAllForCloud = false;
    QVariantList m_savingProfilesForQCloud;
    ConfigEnvironment m_env;
    std::unique_ptr<QVApplicationProfileController> m_appProfileCtl;
};

// The process-wide language id of the daemon's texts, set by every open.
int languageId();
// The application type of the send-to application the current scan sends to (0 none), set by
// every scan-profile derivation.
int applicationTypeForScan();

// An integer read of a stored value: a number, or a string that is one; nullopt for anything else.
std::optional<qint64> storedInteger(const QVariant& value);

} // namespace qv::config
