/*
 * Holds the daemon's settings in memory as root values, common values, profiles, devices and
 * templates, and keeps them in step with one property list. openConfig sets defaults, reads the
 * file over them, runs the upgrade steps, refreshes the application lists, verifies and saves.
 * Getters hand out copies, and setters leave the file alone until a save. m_lockConfig guards this
 * state; nested calls take it again, so it must be recursive. Network-folder accounts stay in
 * memory and in the keyring, while the file holds them blank.
 */
#include "QVMonitorConfigController.h"

#include "DaemonBundle.h"
#include "QVCommonFunc.h"
#include "QVMainConfig.h"

#include "QVLog/QVLog.h"
#include "QVProfileChk/QVProfileChk.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace qv::config {

namespace {

constexpr char kCurrentVersion[] = "9";
constexpr char kSettingFileTail[] = ".QuvindraDazuSetting.plist";
constexpr char kBackupDateFormat[] = "yyyyMMddHHmmss";

// Guards g_instance and g_environment. It is not recursive, and shareInstance holds it through the
// whole of openConfig, so nothing that runs during opening, environment callbacks included, may
// call shareInstance.
std::mutex g_instanceMutex;
QVMonitorConfigController* g_instance = nullptr;
std::optional<ConfigEnvironment> g_environment;
// Atomic because languageId reads it without taking the configuration lock.
std::atomic<int> g_languageId{0};
// Callers of the main configuration open it for this device type; it has no effect.
constexpr int kMainConfigDeviceType = 16;
// The interface version of a send-to application whose settings file is not open.
constexpr int kCurrentExtAppInterface = 19;

// Drops entries that are not dictionaries, so the code that walks profiles and devices can call
// toMap on each. A value that is not a list gives an empty list, and a list of a map, a text and a
// map gives two maps.
QVariantList mapsOnly(const QVariant& value) {
    QVariantList out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& item : value.toList())
        if (item.typeId() == QMetaType::QVariantMap) out.append(item);
    return out;
}

// The folder is created first, since the settings may be saved before it exists. This is the
// default behind ConfigEnvironment::writeSettingFile, which a replaced environment can swap out.
bool defaultWriteSettingFile(const QString& path, const QVariantMap& root) {
    QString error;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    if (!qv::plist::writePlist(path, root, qv::plist::Format::Xml, &error)) {
        QVLOG_WARN("writing [%s] failed: %s", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

int languageIdOfLocale(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Japanese:
        return 1;
    case QLocale::Chinese:
        // Chinese is told apart by script and not by country: the traditional script gives 3,
        // everything else 2.
        return locale.script() == QLocale::TraditionalChineseScript ? 3 : 2;
    case QLocale::Korean:
        return 4;
    case QLocale::English:
        return 10;
    case QLocale::German:
        return 11;
    case QLocale::French:
        return 12;
    case QLocale::Italian:
        return 13;
    case QLocale::Spanish:
        return 14;
    case QLocale::Portuguese:
        return 15;
    case QLocale::Russian:
        return 16;
    case QLocale::Arabic:
        return 100;
    case QLocale::Dutch:
        return 302;
    case QLocale::Polish:
        return 308;
    default:
        return 0;
    }
}

} // namespace

int languageId() {
    return g_languageId.load();
}

// Keeps an absent or non-numeric value apart from a stored 0. Callers compare the result directly
// with a constant: an empty optional equals no number, so a profile without a destination is never
// taken for a network-folder one.
std::optional<qint64> storedInteger(const QVariant& value) {
    if (!qv::plist::variantIsNumber(value)) return std::nullopt;
    return qv::plist::variantAsInteger(value);
}

// Every callback set here has a working default, so the controller can run without a device or a
// cloud account. A replaced environment must supply at least now and writeSettingFile, which are
// called without a check for being empty.
ConfigEnvironment ConfigEnvironment::system() {
    ConfigEnvironment env;
    env.countryCode = [] { return QLocale::territoryToCode(QLocale::system().territory()); };
    env.firstLocalisation = [] { return QLocale::system().name(); };
    env.systemLanguageId = [] { return languageIdOfLocale(QLocale::system()); };
    env.resourceLanguageId = [] { return 10; };
    env.receiptLanguageForCountry = [](const QString&) { return 1000; };
    env.isLanguagePackInstalled = [](int) { return true; };
    env.dateFormatRegionCode = [] { return 0; };
    env.computerName = [] { return QSysInfo::machineHostName(); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.applicationPathForBundle = [](const QString&) { return QString(); };
    env.writeSettingFile = defaultWriteSettingFile;
    env.connectedDeviceType = [] { return 0; };
    env.isAEDevice = [] { return false; };
    env.isAETamarackDevice = [] { return false; };
    env.connectedFirmwareVersion = [] { return QString(); };
    env.modelName = [](int type) { return QStringLiteral("Scanner %1").arg(type); };
    env.makerDefaultSettingPath = [] { return QString(); };
    env.customDefaultSettingPath = [] { return QString(); };
    env.profileManagedType = [] { return 0; };
    env.cloudAvailable = [] { return false; };
    env.extApps = ExtAppEnvironment::system();
    env.selectedDeviceSerial = [] {
        // Opens its own copy of the daemon's domain on each call, so a selection saved since the
        // last call is seen. A domain that cannot be opened gives an empty serial.
        QVMainConfig config;
        if (config.openConfig(kMainConfigDeviceType) != 0) return QString();
        const QString serial = config.readObjectValueForKey(kMainSelectDevice).toString();
        config.closeConfig();
        return serial;
    };
    env.cloudAccountId = [] { return QString(); };
    env.cloudAccountInfo = [] { return QVariantMap(); };
    env.languageCheckPackage = [] { return true; };
    env.makerAppSettingsFolderPath = [] { return QString(); };
    return env;
}

// ---- lifetime ----

QVMonitorConfigController* QVMonitorConfigController::shareInstance() {
    // The lock is held over creation and opening, so two first callers cannot build two
    // controllers and neither sees one that is half open. After a failed opening the pointer is
    // reset, and the next call tries again.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new QVMonitorConfigController();
        if (g_instance->openConfig() != kConfigSuccess) {
            QVLOG_ERROR("Open config failure.");
            delete g_instance;
            g_instance = nullptr;
        }
    }
    return g_instance;
}

// Pointers handed out earlier by shareInstance dangle after this, so callers must have stopped
// using them. The next shareInstance builds a new controller and reads the file again.
void QVMonitorConfigController::deallocInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

// Takes effect at the next construction only, because the constructor copies the environment. A
// controller that already exists keeps its own until deallocInstance and a new shareInstance.
void QVMonitorConfigController::setEnvironment(std::optional<ConfigEnvironment> environment) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_environment = std::move(environment);
}

// g_environment is read without a lock of its own because shareInstance already holds
// g_instanceMutex here. m_env has to be declared before m_appProfileCtl, since members are
// initialised in declaration order and the second reads the first. The callbacks set below capture
// this, so they must not be used after the controller is destroyed.
QVMonitorConfigController::QVMonitorConfigController()
    : m_env(g_environment ? *g_environment : ConfigEnvironment::system()),
      m_appProfileCtl(std::make_unique<QVApplicationProfileController>(m_env.extApps)) {
    isExtensionAppRegistered = [this](int command) { return !getExtAppWithCommandID(command).isEmpty(); };
    extAppProfileData = [this](int command) { return getExtAppProfileWithCommandID(command); };
    extAppType = [this](int command) {
        return int(storedInteger(getExtAppWithCommandID(command).value(str(extapp::kType))).value_or(0));
    };
    extAppLocation = [this](int command) {
        return getExtAppWithCommandID(command).value(str(extapp::kLocation)).toString();
    };
    extAppName = [this](int command) { return getExtAppName(command); };
    extAppInterfaceVersion = [this](int command) {
        // The lock covers both the lookup and the use of the pointer, which belongs to the
        // application controller and could be lost if the list were refreshed in between.
        QMutexLocker locker(&m_lockConfig);
        const QVApplicationProfile* profile = m_appProfileCtl->applicationProfile(
            getExtAppWithCommandID(command).value(str(extapp::kBundle)).toString());
        return profile ? int(profile->ifVersion()) : kCurrentExtAppInterface;
    };
    mergeAppProfileToProfileForResident = [this](const QVariantMap& profile, const QVariantMap& appData,
                                                 int deviceType, bool isAE) {
        qv::profilechk::ProfileChkContext context;
        // v-ozav is offered in Japan only.
        context.englishLanguageVersion = QLocale().territory() != QLocale::Japan;
        context.isLangPackageInstalled = [this](qint64 language, qint64 docType) {
            return isLangPackageInstalled(int(language), int(docType));
        };
        const int region = m_env.dateFormatRegionCode ? m_env.dateFormatRegionCode() : 0;
        // Only regions 1 and 2 are passed on; every other code, and a missing callback, becomes 0.
        context.dateFormatRegion = region == 1 || region == 2 ? region : 0;
        // An empty dictionary becomes an absent one, so the merge can tell that there is no
        // application data.
        const auto app = appData.isEmpty() ? std::optional<QVariantMap>() : std::optional(appData);
        return qv::profilechk::mergeAppProfileToProfileForResident(profile, app, deviceType, isAE ? 1 : 0,
                                                                   context);
    };
}

QVMonitorConfigController::~QVMonitorConfigController() {
    closeConfig();
}

// The path is null when there is no preferences folder. Reading and saving both test for that and
// fail, rather than use a path without a folder.
QString QVMonitorConfigController::getQVDazuSettingFilePath() {
    const std::string folder = qv::paths::preferencesDir();
    if (folder.empty()) return QString();
    return QString::fromStdString(folder) + QLatin1Char('/') + str(qv::kSuitePrefix) + str(kSettingFileTail);
}

// Defaults go in before the file is read, so the root values exist even when the file lacks them.
// The upgrade steps run only on a file that could be read; after a failure the state is set back
// to defaults and only the user name is aligned. The application lists are refreshed after the
// upgrades, and the result is saved at once, so that a changed or new configuration reaches the
// disk.
int QVMonitorConfigController::openConfig() {
    QMutexLocker locker(&m_lockConfig);
    const QString language = daemonString(QStringLiteral("AppLanguage"));
    // Without a stored language the earlier value of g_languageId stays; a text that is not a
    // number sets it to 0.
    if (!language.isEmpty()) g_languageId = language.toInt();

    m_root.clear();
    m_profiles.clear();
    m_devices.clear();
    m_common.clear();
    m_templates.clear();
    m_open = true;
    resetConfig();

    if (readConfig() != kConfigSuccess) {
        QVLOG_WARN("read config failure, will reset config.");
        resetConfig();
        alignUserNameWithHostInfo();
    } else {
        runUpgradeChain();
    }

    // Templates are merged key by key into m_templates. They are built on each opening and are not
    // among the parts that writeDazuSettingsToSettingFile saves.
    const QVariantMap templates = getDefaultTemplate();
    for (auto it = templates.begin(); it != templates.end(); ++it)
        m_templates.insert(it.key(), it.value());

    refreshExtAppList();
    refreshCloudServiceAppList();
    refreshPreDefineAppList();
    checkAndUpdateInfoAutoHosei();

    if (!verifyConfiguratoins()) {
        QVLOG_WARN("verifyQuvindraDazuConfigs failure, will reset config.");
        resetConfig();
    }
    // saveConfig must not be used here: when it fails it calls reopenConfig, which calls
    // openConfig again, and a folder that cannot be written would keep the two calling each other.
    saveConfigWithoutReopen();
    return kConfigSuccess;
}

// The host information wins when it has a name: that name replaces the common one in memory. When
// it has none, the common name is published there and marked with 0 as not modified, so both sides
// agree either way.
void QVMonitorConfigController::alignUserNameWithHostInfo() {
    const QString hostName = QVCommonFunc::readHostInfoForKey(kHostUserName).toString();
    const QString commonName = m_common.value(getCommonKeyString(kComUserName)).toString();
    if (hostName.isEmpty()) {
        QVCommonFunc::updateHostInfoForKey(kHostUserName, commonName);
        QVCommonFunc::updateHostInfoForKey(kHostHasModifiedUserName, 0);
    } else if (hostName != commonName) {
        m_common.insert(getCommonKeyString(kComUserName), hostName);
    }
}

// openConfig calls this after a successful read only, since the defaults from resetConfig already
// carry the current version. The steps work on the loaded profiles, devices and common values in
// memory, and the save at the end of openConfig writes their results.
void QVMonitorConfigController::runUpgradeChain() {
    chkAndMoveAppSettingsForUpgrade();
    chkUserNameForUpgrade();
    chkDeviceNameForUpgrade();
    chkAndAddPhotoSettingsForUpgrade();
    chkAndAddUseDigitsForUpgrade();
    chkAndUpdateDeviceAndProfileKeyForUpgrade();
    chkAndUpdateFileSplitKeyForUpgrade();
    chkAndUpdateProfileVersion();
    chkAndUpdateDragToXXXForUpgrade();
    chkAndUpdatePaperTiltCorrectionForUpgrade();
    chkAndUpdateOfficeSettingForUpgrade();
    chkAndUpdateTextOCRMethodForUpgrade();
    chkAndResetTaxSettingsForUpgrade();
    chkAndUpdateQBOCompanyInfoForUpgrade();
    chkAndUpdateQVVersion();
}

int QVMonitorConfigController::readConfig() {
    const QString path = getQVDazuSettingFilePath();
    if (path.isEmpty()) return kConfigReadFailure;
    QString error;
    // A missing file leaves value invalid, so it takes the same failure path as an unreadable one.
    // Only a file that exists is backed up, which has to happen before openConfig saves defaults
    // over it.
    const QVariant value = QFileInfo::exists(path) ? qv::plist::readPlist(path, &error) : QVariant();
    if (value.typeId() != QMetaType::QVariantMap) {
        if (QFileInfo::exists(path)) {
            QVLOG_ERROR("Failed to read config file [%s].", qPrintable(path));
            backupDazuSettingFile(path);
        } else {
            QVLOG_ERROR("File [%s] is not exist.", qPrintable(path));
        }
        return kConfigReadFailure;
    }
    const QVariantMap file = value.toMap();
    QMutexLocker locker(&m_lockConfig);
    // Both values may be stored as text or as an integer and are kept as text, so 9 becomes "9". A
    // missing or otherwise typed value leaves what resetConfig put there.
    for (const char* k : {key::kVersion, key::kModify}) {
        const QVariant v = file.value(str(k));
        if (v.typeId() == QMetaType::QString)
            m_root.insert(str(k), v);
        else if (qv::plist::variantIsInteger(v))
            m_root.insert(str(k), QString::number(v.toLongLong()));
    }
    // The common values are replaced as a whole and not merged with the defaults, so a key missing
    // from the file stays missing after the read.
    m_common.clear();
    const QVariant common = file.value(str(key::kCommon));
    if (common.typeId() == QMetaType::QVariantMap) m_common = common.toMap();
    // When openConfig calls this, resetConfig has already emptied m_profiles. The incoming list
    // then cannot be shorter than the held one, so setProfiles deletes no keyring accounts while
    // loading.
    setProfiles(mapsOnly(file.value(str(key::kProfiles))));
    setAllDevices(mapsOnly(file.value(str(key::kDevices))));
    // Must follow setProfiles, because it fills the accounts into the profiles held in m_profiles.
    restoreNetworkFolderCredentials();
    return kConfigSuccess;
}

// Leaves m_templates alone, so openConfig can still call it after the templates were merged. The
// root keeps any keys other than the three set here.
void QVMonitorConfigController::resetConfig() {
    QMutexLocker locker(&m_lockConfig);
    m_root.insert(str(key::kVersion), str(kCurrentVersion));
    m_root.insert(str(key::kModify), QStringLiteral("0"));
    m_root.insert(str(key::kProfileVersion), str(kCurrentVersion));
    resetCommon();
    m_profiles.clear();
    m_devices.clear();
}

void QVMonitorConfigController::resetCommon() {
    QMutexLocker locker(&m_lockConfig);
    m_common.clear();
    for (int i = 0; i < kCommonKeyCount; ++i) {
        const QVariant value = getCommonDefaultValue(i);
        // Keys without a default stay absent rather than hold an invalid value, so
        // getCommonValueForKey answers invalid for them.
        if (value.isValid()) m_common.insert(getCommonKeyString(i), value);
    }
}

// Walks the known keys and not the given dictionary: unknown keys in common are ignored, and known
// keys that it lacks or holds as invalid keep their present value.
void QVMonitorConfigController::mergeCommon(const QVariantMap& common) {
    QMutexLocker locker(&m_lockConfig);
    for (int i = 0; i < kCommonKeyCount; ++i) {
        const QString k = getCommonKeyString(i);
        const auto it = common.find(k);
        if (it != common.end() && it->isValid()) m_common.insert(k, *it);
    }
}

// Writes one consistent state, as the lock is held from the copies to the write. Without an open
// configuration it refuses, so a save after closeConfig cannot replace the file with empty lists.
bool QVMonitorConfigController::writeDazuSettingsToSettingFile() {
    const QString path = getQVDazuSettingFilePath();
    QMutexLocker locker(&m_lockConfig);
    if (!m_open || m_root.isEmpty() || path.isEmpty()) return false;
    // Accounts go to the keyring before the file is written, because the file receives them blank.
    storeNetworkFolderCredentials();
    QVariantMap root = m_root;
    // Only this copy is blanked. m_profiles keeps the real user, password and domain for as long
    // as the configuration is open.
    QVariantList profiles = m_profiles;
    for (QVariant& item : profiles) {
        QVariantMap profile = item.toMap();
        if (storedInteger(profile.value(pkey(kPcDestination))) != kDestNetworkFolder) continue;
        QVariantMap info = profile.value(pkey(kPcSNetworkFolderInfo)).toMap();
        for (const char* k : {key::kUser, key::kPassword, key::kDomain})
            info.insert(str(k), QString(""));
        profile.insert(pkey(kPcSNetworkFolderInfo), info);
        item = profile;
    }
    root.insert(str(key::kCommon), m_common);
    root.insert(str(key::kProfiles), profiles);
    root.insert(str(key::kDevices), m_devices);
    if (!m_env.writeSettingFile(path, root)) {
        QVLOG_WARN("save profile failure.");
        return false;
    }
    return true;
}

// A failed write leaves the state in memory as it is, so the caller can try again. The inner block
// gives up this method's hold on m_lockConfig before the scan-status file, which has a lock of its
// own, is updated.
int QVMonitorConfigController::saveConfigWithoutReopen() {
    {
        QMutexLocker locker(&m_lockConfig);
        if (getQVDazuSettingFilePath().isEmpty()) return kConfigSaveFailure;
        if (!writeDazuSettingsToSettingFile()) return kConfigSaveFailure;
    }
    checkAndSaveLocalSaveFolders();
    return kConfigSuccess;
}

int QVMonitorConfigController::saveConfig() {
    {
        QMutexLocker locker(&m_lockConfig);
        if (getQVDazuSettingFilePath().isEmpty()) return kConfigSaveFailure;
        if (!writeDazuSettingsToSettingFile()) {
            QVLOG_WARN("save profile failure.");
            // After a failed write the settings are read again from the file, so unsaved changes
            // in memory are given up, apart from the network-folder accounts that reopenConfig
            // carries over. openConfig saves through saveConfigWithoutReopen, so this does not
            // repeat itself.
            reopenConfig();
            return kConfigSaveFailure;
        }
    }
    checkAndSaveLocalSaveFolders();
    return kConfigSuccess;
}

void QVMonitorConfigController::closeConfig() {
    QMutexLocker locker(&m_lockConfig);
    m_devices.clear();
    m_profiles.clear();
    m_common.clear();
    m_templates.clear();
    m_root.clear();
    // From here on writeDazuSettingsToSettingFile refuses to save until openConfig sets the flag
    // again.
    m_open = false;
}

int QVMonitorConfigController::reopenConfig() {
    // Taken before closeConfig empties the list. The file has no accounts in it, so this copy is
    // the only source for one that had not reached the keyring.
    const QVariantList kept = getProfiles();
    // Held over closing and opening, so other threads that take the lock do not see the empty
    // state in between.
    QMutexLocker locker(&m_lockConfig);
    closeConfig();
    const int result = openConfig();
    mergeNetworkFolderInfoOfProfilesAfterReopenConfig(kept);
    return result;
}

// Matches profiles by ID and looks only at those that are network-folder profiles after the
// reopening. The kept account replaces whatever the keyring supplied, and a value missing from it
// becomes empty. Profiles without a kept counterpart are left as loaded.
void QVMonitorConfigController::mergeNetworkFolderInfoOfProfilesAfterReopenConfig(const QVariantList& kept) {
    QMutexLocker locker(&m_lockConfig);
    if (kept.isEmpty()) return;
    for (QVariant& item : m_profiles) {
        QVariantMap profile = item.toMap();
        if (storedInteger(profile.value(pkey(kPcDestination))) != kDestNetworkFolder) continue;
        const QString id = profile.value(pkey(kPcProfileID)).toString();
        for (const QVariant& k : kept) {
            const QVariantMap old = k.toMap();
            if (old.value(pkey(kPcProfileID)).toString() != id) continue;
            const QVariantMap from = old.value(pkey(kPcSNetworkFolderInfo)).toMap();
            QVariantMap info = profile.value(pkey(kPcSNetworkFolderInfo)).toMap();
            for (const char* c : {key::kUser, key::kPassword, key::kDomain})
                info.insert(str(c), from.value(str(c)).toString());
            profile.insert(pkey(kPcSNetworkFolderInfo), info);
            item = profile;
            break;
        }
    }
}

// The file holds the network-folder account blank; the keyring holds it.
void QVMonitorConfigController::restoreNetworkFolderCredentials() {
    // Takes no lock itself; readConfig calls it with m_lockConfig held. A profile whose account
    // cannot be found, or is incomplete in the keyring, keeps the values from the file.
    for (QVariant& item : m_profiles) {
        QVariantMap profile = item.toMap();
        if (storedInteger(profile.value(pkey(kPcDestination))) != kDestNetworkFolder) continue;
        QString user, password, domain;
        if (!QVCommonFunc::getNPAccountData(profile.value(pkey(kPcProfileID)).toString(), &user, &password,
                                            &domain))
            continue;
        QVariantMap info = profile.value(pkey(kPcSNetworkFolderInfo)).toMap();
        info.insert(str(key::kUser), user);
        info.insert(str(key::kPassword), password);
        info.insert(str(key::kDomain), domain);
        profile.insert(pkey(kPcSNetworkFolderInfo), info);
        item = profile;
    }
}

// Also relies on its caller for the lock. It works from the profiles in memory, where the account
// is in clear, and must therefore run on m_profiles and not on the blanked copy.
void QVMonitorConfigController::storeNetworkFolderCredentials() const {
    for (const QVariant& item : m_profiles) {
        const QVariantMap profile = item.toMap();
        if (storedInteger(profile.value(pkey(kPcDestination))) != kDestNetworkFolder) continue;
        const QString id = profile.value(pkey(kPcProfileID)).toString();
        const QVariantMap info = profile.value(pkey(kPcSNetworkFolderInfo)).toMap();
        const QString user = info.value(str(key::kUser)).toString();
        const QString password = info.value(str(key::kPassword)).toString();
        const QString domain = info.value(str(key::kDomain)).toString();
        // An account with all three values empty is not saved, so a profile whose credentials
        // could not be restored does not overwrite the stored ones with blanks.
        if (id.isEmpty() || (user.isEmpty() && password.isEmpty() && domain.isEmpty())) continue;
        QString u, p, d;
        // Saves run often and accounts seldom change, so an identical one is left alone and the
        // keyring is not written each time.
        if (QVCommonFunc::getNPAccountData(id, &u, &p, &d) && u == user && p == password && d == domain)
            continue;
        if (!QVCommonFunc::saveNPAccountData(id, user, password, domain))
            QVLOG_WARN("keeping the network-folder account of a profile failed.");
    }
}

void QVMonitorConfigController::backupDazuSettingFile(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    const QString stamp = m_env.now().toString(str(kBackupDateFormat));
    // completeBaseName cuts only the last suffix, so a name ending in .QuvindraDazuSetting.plist
    // gets its time stamp directly before .plist and stays next to the original.
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Two backups in one second keep both: the second gets a number.
    QString target = base + suffix;
    // exists follows links and says false for one whose target is gone, hence the separate link
    // test. The numbering gives _2, _3 and so on until a name is free.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('_') + QString::number(n) + suffix;
    if (!QFile::copy(path, target)) QVLOG_WARN("backing up [%s] failed.", qPrintable(path));
}

// ---- root values ----

QString QVMonitorConfigController::rootValue(const char* k) const {
    QMutexLocker locker(&m_lockConfig);
    return m_root.value(str(k)).toString();
}

void QVMonitorConfigController::setRootValue(const char* k, const QString& value) {
    QMutexLocker locker(&m_lockConfig);
    m_root.insert(str(k), value);
}

int QVMonitorConfigController::getProfileVersion() const {
    return versionNumber();
}

// The version is kept as text in the root; a missing or non-numeric one reads as 0.
int QVMonitorConfigController::versionNumber() const {
    return rootValue(key::kVersion).toInt();
}

void QVMonitorConfigController::stampVersion(int version) {
    setRootValue(key::kVersion, QString::number(version));
}

// ---- common ----

QVariantMap QVMonitorConfigController::getCommonInfo() const {
    QMutexLocker locker(&m_lockConfig);
    return m_common;
}

QVariant QVMonitorConfigController::getCommonValueForKey(int index) const {
    const QString k = getCommonKeyString(index);
    if (k.isNull()) return {};
    QMutexLocker locker(&m_lockConfig);
    return m_common.value(k);
}

// Replaces or adds the value in memory; a save is needed to keep it. An invalid value is refused
// rather than taken as a removal, for which there is removeCommonValueForKey.
int QVMonitorConfigController::setCommonValue(const QVariant& value, int index) {
    if (!value.isValid()) {
        QVLOG_WARN("the value should not be nil.");
        return kConfigBadArgument;
    }
    const QString k = getCommonKeyString(index);
    if (k.isNull()) {
        QVLOG_WARN("no such key for common info.");
        return kConfigBadArgument;
    }
    QMutexLocker locker(&m_lockConfig);
    m_common.insert(k, value);
    return kConfigSuccess;
}

int QVMonitorConfigController::removeCommonValueForKey(int index) {
    const QString k = getCommonKeyString(index);
    if (k.isNull()) {
        QVLOG_WARN("no such key for common info.");
        return kConfigBadArgument;
    }
    QMutexLocker locker(&m_lockConfig);
    m_common.remove(k);
    return kConfigSuccess;
}

// Folder values sit one level deeper, in a dictionary stored under the kComFolder key of the
// common values. If that is missing, toMap gives an empty map and the result is invalid.
QVariant QVMonitorConfigController::getFolderValueForKey(int index) const {
    const QString k = getFolderKeyString(index);
    if (k.isNull()) return {};
    return getCommonValueForKey(kComFolder).toMap().value(k);
}

// ---- profiles ----

QVariantList QVMonitorConfigController::getProfiles() const {
    QMutexLocker locker(&m_lockConfig);
    return m_profiles;
}

// Replaces the whole list, without entries that are not dictionaries. With 51 as the type of the
// first device, a list shorter than the held one also deletes the keyring accounts of
// network-folder profiles whose IDs are gone: going from five profiles to four removes the account
// of the one left out. The comparison needs the old list, so m_profiles is assigned last.
void QVMonitorConfigController::setProfiles(const QVariantList& profiles) {
    QMutexLocker locker(&m_lockConfig);
    const QVariantList incoming = mapsOnly(profiles);
    if (storedInteger(getLastConnectDeviceValueForKey(kDevDeviceType)) == 51 &&
        incoming.size() < m_profiles.size()) {
        QStringList kept;
        for (const QVariant& p : incoming)
            kept << p.toMap().value(pkey(kPcProfileID)).toString();
        for (const QVariant& p : std::as_const(m_profiles)) {
            const QVariantMap old = p.toMap();
            const QString id = old.value(pkey(kPcProfileID)).toString();
            if (!kept.contains(id) && storedInteger(old.value(pkey(kPcDestination))) == kDestNetworkFolder)
                QVCommonFunc::delNPAccountData(id);
        }
    }
    m_profiles = incoming;
}

// Takes no lock, and the index holds only until the list changes, so callers keep m_lockConfig
// from the lookup to the use. With duplicate IDs the first one is found.
int QVMonitorConfigController::indexOfProfile(const QString& profileId) const {
    for (qsizetype i = 0; i < m_profiles.size(); ++i)
        if (m_profiles.at(i).toMap().value(pkey(kPcProfileID)).toString() == profileId) return int(i);
    return -1;
}

// Known IDs are replaced in place and keep their position, new ones go to the end, and held
// profiles that are not in the list stay. Each lookup sees earlier additions, so when an ID comes
// twice the later profile replaces the earlier one.
void QVMonitorConfigController::mergeProfilesByID(const QVariantList& profiles) {
    QMutexLocker locker(&m_lockConfig);
    for (const QVariant& p : mapsOnly(profiles)) {
        const int at = indexOfProfile(p.toMap().value(pkey(kPcProfileID)).toString());
        if (at >= 0)
            m_profiles[at] = p;
        else
            m_profiles.append(p);
    }
}

QVariantMap QVMonitorConfigController::getProfileWithID(const QString& profileId) const {
    if (profileId.isEmpty()) {
        QVLOG_WARN("params are illegal.");
        return {};
    }
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfProfile(profileId);
    return at < 0 ? QVariantMap() : m_profiles.at(at).toMap();
}

// Replaces a profile that is already held and never adds one: an unknown ID returns
// kConfigDeviceNotFound. To add a profile, use mergeProfilesByID or setProfiles.
int QVMonitorConfigController::setProfile(const QVariantMap& profile) {
    const QString id = profile.value(pkey(kPcProfileID)).toString();
    if (profile.isEmpty() || id.isEmpty()) return kConfigBadArgument;
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfProfile(id);
    if (at < 0) return kConfigDeviceNotFound;
    m_profiles[at] = profile;
    return kConfigSuccess;
}

void QVMonitorConfigController::removeProfileWithID(const QString& profileId) {
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfProfile(profileId);
    if (at < 0) return;
    // The keyring account goes with the profile, and the destination has to be read before
    // removeAt drops the record.
    if (storedInteger(m_profiles.at(at).toMap().value(pkey(kPcDestination))) == kDestNetworkFolder)
        QVCommonFunc::delNPAccountData(profileId);
    m_profiles.removeAt(at);
}

QVariant QVMonitorConfigController::getProfileCommonValueForKey(int index, const QString& profileId) const {
    const QString k = pkey(index);
    if (k.isNull()) return {};
    return getProfileWithID(profileId).value(k);
}

// Settings that depend on the document type are in the list under kConfigs, one dictionary for
// each type. The entry for docType is picked first and the key is looked up in it.
QVariant QVMonitorConfigController::getProfileConfigValueForKey(int index, int docType,
                                                                const QString& profileId) const {
    const QString k = getProfileKeyString(index);
    if (k.isNull()) return {};
    const QVariantMap config = getProfileConfigFromProfileConfigs(
        getProfileWithID(profileId).value(str(key::kConfigs)).toList(), docType);
    return config.value(k);
}

int QVMonitorConfigController::setProfileCommonValue(const QVariant& value, int index,
                                                     const QString& profileId) {
    const QString k = pkey(index);
    if (!value.isValid() || profileId.isEmpty() || k.isNull()) return kConfigBadArgument;
    // Held from the read to the write back, so a change another thread makes to the same profile
    // is not lost between them. getProfileWithID and setProfile take the same lock again.
    QMutexLocker locker(&m_lockConfig);
    QVariantMap profile = getProfileWithID(profileId);
    if (profile.isEmpty()) return kConfigBadArgument;
    profile.insert(k, value);
    return setProfile(profile);
}

int QVMonitorConfigController::setProfileConfigValue(const QVariant& value, int index, int docType,
                                                     const QString& profileId) {
    const QString k = getProfileKeyString(index);
    if (!value.isValid() || profileId.isEmpty() || k.isNull()) return kConfigBadArgument;
    QMutexLocker locker(&m_lockConfig);
    QVariantMap profile = getProfileWithID(profileId);
    if (profile.isEmpty()) return kConfigBadArgument;
    const QVariantList configs = profile.value(str(key::kConfigs)).toList();
    if (configs.isEmpty()) return kConfigBadArgument;
    const QString docKey = getProfileKeyString(kPfDocType);
    QVariantList rebuilt;
    // The list is rebuilt, not changed in place. Every entry of the wanted document type gets the
    // value, the others pass unchanged, and entries without a document type are left out. When no
    // entry matches, nothing is set but the result is still that of setProfile.
    for (const QVariant& c : configs) {
        QVariantMap config = c.toMap();
        if (!config.contains(docKey)) continue;
        if (storedInteger(config.value(docKey)) == docType) config.insert(k, value);
        rebuilt.append(config);
    }
    profile.insert(str(key::kConfigs), rebuilt);
    return setProfile(profile);
}

// Goes from the serial number to the device record, takes the current profile ID from there and
// looks up that profile. An unknown device or an empty ID ends in an empty map.
QVariantMap QVMonitorConfigController::getProfileWithCurrentDeviceSerialNo(const QString& serial) const {
    const QString id = getDeviceValueForKey(kDevCurrentProfileID, serial).toString();
    if (id.isEmpty()) return {};
    return getProfileWithID(id);
}

QVariant
QVMonitorConfigController::getProfileCommonValueForKeyWithCurrentDeviceSerialNo(int index,
                                                                                const QString& serial) const {
    const QString k = pkey(index);
    if (k.isNull()) return {};
    return getProfileWithCurrentDeviceSerialNo(serial).value(k);
}

// An unknown serial gives an empty profile ID, which setProfileCommonValue refuses with
// kConfigBadArgument.
int QVMonitorConfigController::setProfileCommonValueWithCurrentDeviceSerialNo(const QVariant& value,
                                                                              int index,
                                                                              const QString& serial) {
    return setProfileCommonValue(value, index, getDeviceValueForKey(kDevCurrentProfileID, serial).toString());
}

QString QVMonitorConfigController::generateUUID() {
    // Id128 leaves out braces and hyphens, so the result is 32 upper-case hexadecimal digits.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// ---- devices ----

QVariantList QVMonitorConfigController::getAllDevices() const {
    QMutexLocker locker(&m_lockConfig);
    return m_devices;
}

void QVMonitorConfigController::setAllDevices(const QVariantList& devices) {
    QMutexLocker locker(&m_lockConfig);
    m_devices = mapsOnly(devices);
}

// Like indexOfProfile, it needs the caller to hold m_lockConfig while the index is in use, and it
// compares serial numbers exactly.
int QVMonitorConfigController::indexOfDevice(const QString& serial) const {
    const QString k = getDeviceKeyString(kDevDeviceSerialNo);
    for (qsizetype i = 0; i < m_devices.size(); ++i)
        if (m_devices.at(i).toMap().value(k).toString() == serial) return int(i);
    return -1;
}

QVariantMap QVMonitorConfigController::getDeviceConfigWithSerialNo(const QString& serial) const {
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfDevice(serial);
    return at < 0 ? QVariantMap() : m_devices.at(at).toMap();
}

// The address has to match the stored text exactly, letter case and separators included; the first
// match is returned.
QVariantMap QVMonitorConfigController::getDeviceConfigWithMacAddress(const QString& mac) const {
    QMutexLocker locker(&m_lockConfig);
    const QString k = getDeviceKeyString(kDevMacAddress);
    for (const QVariant& d : m_devices)
        if (d.toMap().value(k).toString() == mac) return d.toMap();
    return {};
}

void QVMonitorConfigController::removeDeviceConfigWithSerialNo(const QString& serial) {
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfDevice(serial);
    if (at >= 0) m_devices.removeAt(at);
}

// Replaces the record with the same serial number and never adds a device. An unknown serial
// returns kConfigDeviceNotFound, a record without one kConfigBadDevice.
int QVMonitorConfigController::setDeviceConfig(const QVariantMap& device) {
    if (device.isEmpty()) {
        QVLOG_WARN("params error.");
        return kConfigBadArgument;
    }
    const QString serial = device.value(getDeviceKeyString(kDevDeviceSerialNo)).toString();
    if (serial.isEmpty()) {
        QVLOG_WARN("this device config is incorrect.");
        return kConfigBadDevice;
    }
    QMutexLocker locker(&m_lockConfig);
    const int at = indexOfDevice(serial);
    if (at < 0) return kConfigDeviceNotFound;
    m_devices[at] = device;
    return kConfigSuccess;
}

QVariant QVMonitorConfigController::getDeviceValueForKey(int index, const QString& serial) const {
    const QString k = getDeviceKeyString(index);
    if (k.isNull()) return {};
    return getDeviceConfigWithSerialNo(serial).value(k);
}

QVariant QVMonitorConfigController::getDeviceValueForKeyWithMacAddress(int index, const QString& mac) const {
    const QString k = getDeviceKeyString(index);
    if (k.isNull()) return {};
    return getDeviceConfigWithMacAddress(mac).value(k);
}

// The first entry of m_devices is taken as the device connected last, so the order of that list
// matters to callers such as setProfiles.
QVariant QVMonitorConfigController::getLastConnectDeviceValueForKey(int index) const {
    const QString k = getDeviceKeyString(index);
    QMutexLocker locker(&m_lockConfig);
    if (k.isNull() || m_devices.isEmpty()) return {};
    return m_devices.first().toMap().value(k);
}

// Reads the whole record, changes one key and puts it back under one hold of the lock. An unknown
// serial is reported and no device is created.
int QVMonitorConfigController::setDeviceValue(const QVariant& value, int index, const QString& serial) {
    const QString k = getDeviceKeyString(index);
    if (!value.isValid() || serial.isEmpty() || k.isNull()) return kConfigBadArgument;
    QMutexLocker locker(&m_lockConfig);
    QVariantMap device = getDeviceConfigWithSerialNo(serial);
    if (device.isEmpty()) return kConfigDeviceNotFound;
    device.insert(k, value);
    return setDeviceConfig(device);
}

// ---- templates and cloud saving ----

QVariantMap QVMonitorConfigController::getTemplates() const {
    QMutexLocker locker(&m_lockConfig);
    return m_templates;
}

QVariantList QVMonitorConfigController::savingProfilesForQCloudArray() const {
    QMutexLocker locker(&m_lockConfig);
    return m_savingProfilesForQCloud;
}

// This list is kept in memory only: writeDazuSettingsToSettingFile does not save it, and
// closeConfig does not clear it.
void QVMonitorConfigController::setSavingProfilesForQCloudArray(const QVariantList& profiles) {
    QMutexLocker locker(&m_lockConfig);
    m_savingProfilesForQCloud = profiles;
}

// ---- owners and save folders ----

bool QVMonitorConfigController::isLocalHostWithUserID(const QString& userId) const {
    return !userId.isEmpty() && userId == getCommonValueForKey(kComUserID).toString();
}

// Sorts a profile by destination and owner. Cloud destinations give 2 when the owner is the local
// user or the given account, else 5; network folders give 1 or 4, and all others 0 or 3. A
// network-folder profile of another user is therefore 4. Account IDs are compared without regard
// to case, local user IDs exactly. An empty profile gives -1.
int QVMonitorConfigController::getProfileType(const QVariantMap& profile, const QString& accountId) const {
    if (profile.isEmpty()) return -1;
    const QString userId = profile.value(pkey(kPcUserID)).toString();
    const bool local = isLocalHostWithUserID(userId);
    const std::optional<qint64> destination = storedInteger(profile.value(pkey(kPcDestination)));
    if (destination == 2 || destination == kDestCloud) {
        if (local || (!accountId.isEmpty() && userId.compare(accountId, Qt::CaseInsensitive) == 0)) return 2;
        return 5;
    }
    if (destination == kDestNetworkFolder) return local ? 1 : 4;
    return local ? 0 : 3;
}

// Lists only profiles owned by the local user, each cut down to its ID, name and save folder. The
// list is built from a copy of the profiles, so the lock is not held during the loop.
QVariantList QVMonitorConfigController::getAllLocalHostSaveFolder() const {
    QVariantList out;
    for (const QVariant& p : getProfiles()) {
        const QVariantMap profile = p.toMap();
        if (!isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString())) continue;
        out.append(QVariantMap{{pkey(kPcProfileID), profile.value(pkey(kPcProfileID))},
                               {str(key::kProfileName), profile.value(pkey(kPcSettingName))},
                               {str(key::kSaveFolderOut), profile.value(pkey(kPcSaveFolder))}});
    }
    return out;
}

void QVMonitorConfigController::checkAndSaveLocalSaveFolders() {
    // Both lists are sorted by profile ID before they are compared, so a mere change of order does
    // not cause a write. The sort is stable, which keeps entries with equal IDs in their given
    // order.
    auto sortById = [](QVariantList list) {
        std::stable_sort(list.begin(), list.end(), [](const QVariant& a, const QVariant& b) {
            return a.toMap()
                       .value(QStringLiteral("ProfileID"))
                       .toString()
                       .compare(b.toMap().value(QStringLiteral("ProfileID")).toString(),
                                Qt::CaseInsensitive) < 0;
        });
        return list;
    };
    const QVariantList current = sortById(getAllLocalHostSaveFolder());
    // Under the file's lock: the daemon's scan status written meanwhile by another writer is kept.
    QVCommonFunc::updateScanStatusPlist([&](QVariantMap& status) {
        // Returning false leaves the file unwritten. The test for the key matters when there are
        // no local profiles: a missing key also reads as an empty list and would compare equal, so
        // without the test the empty list would never be recorded.
        if (sortById(status.value(str(key::kAllLocalProfiles)).toList()) == current &&
            status.contains(str(key::kAllLocalProfiles)))
            return false;
        status.insert(str(key::kAllLocalProfiles), current);
        return true;
    });
}

// ---- helpers for the passes over every record ----

void QVMonitorConfigController::forEachProfile(const std::function<bool(QVariantMap&)>& fn) {
    QMutexLocker locker(&m_lockConfig);
    for (QVariant& item : m_profiles) {
        QVariantMap profile = item.toMap();
        if (fn(profile)) item = profile;
    }
}

// Works on the profile passed in and takes no lock. Entries that are not dictionaries are skipped
// but stay in the list. The result is true when at least one entry changed, so a forEachProfile
// callback can return it directly to have the profile stored.
bool QVMonitorConfigController::forEachConfig(QVariantMap& profile,
                                              const std::function<bool(QVariantMap&)>& fn) {
    const QVariant raw = profile.value(str(key::kConfigs));
    if (raw.typeId() != QMetaType::QVariantList) return false;
    QVariantList configs = raw.toList();
    bool changed = false;
    for (QVariant& c : configs) {
        if (c.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap config = c.toMap();
        if (fn(config)) {
            c = config;
            changed = true;
        }
    }
    if (changed) profile.insert(str(key::kConfigs), configs);
    return changed;
}

} // namespace qv::config
