// The application lists of the common settings: predefined applications, cloud services, the
// user's custom applications and the send-to applications' own scanner profiles.

#include "QVMonitorConfigController.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace qv::config {

namespace {

// Stored as the template ID of the profiles that registerExtAppWithCommandID creates.
constexpr int kExtAppTemplate = 100;
constexpr int kExtAppNameLimit = 1000;
constexpr char kExtAppLabelKey[] = "Label";
// Result of registerExtAppWithCommandID when the device type is 0, the serial number is empty or
// no default profile exists for the type. kScannerFull is its result when the profile limit is
// reached.
constexpr int kNoScanner = 22;
constexpr int kScannerFull = 7;
// Together with the count this gives custom applications the commands 100 to 199.
constexpr int kFirstCustomCommand = 100;
constexpr int kCustomCommandCount = 100;

// One predefined application. The bundle IDs are tried from left to right, so the preferred one
// comes first; unused slots stay nullptr and are skipped.
struct PredefinedApp {
    int command;
    const char* ids[3];
    // A fixed name is used even if the application is not found on this machine.
    const char* name; // nullptr: the found application's own name
};
// In list order.
constexpr PredefinedApp kPredefinedApps[] = {
    {55, {"com.apple.Preview", nullptr, nullptr}, nullptr},
    {52, {"com.adobe.Acrobat.Pro", "com.adobe.Acrobat", nullptr}, "Acrobat(R)"},
    {53, {"com.adobe.Reader", "com.adobe.acrobat.reader", nullptr}, "Acrobat(R) Reader(R)"},
    {59, {"com.kofax.powerpdf.mac", "com.kofax.powerpdf", "com.nuance.powerpdf"}, "Power PDF"},
    {57, {"com.nuance.nuancepdfconverterformac", nullptr, nullptr}, "PDF Converter"},
};

// The bundle text is stored in the list as it stands and is not looked up here, which is why an
// entry without a reverse-domain ID also works.
struct CloudApp {
    int command;
    const char* bundle;
};
constexpr CloudApp kCloudApps[] = {{300, "com.getdropbox.dropbox"},
                                   {301, "com.evernote.Evernote"},
                                   {302, "com.google.GoogleDrive"},
                                   {303, "com.microsoft.OneDrive"},
                                   {306, "iCloud Drive"}};

// In the records built here, index 0 is the command, 1 the name and 2 the path.
QString appKey(int index) {
    return getAppKeyString(index);
}
// The pointer refers to the constant table, so it stays valid; a command that is not listed, such
// as 58, gives nullptr.
const PredefinedApp* predefined(int command) {
    for (const PredefinedApp& app : kPredefinedApps)
        if (app.command == command) return &app;
    return nullptr;
}

// The first match wins. An entry whose command cannot be read as an integer matches nothing, and
// an empty map means not found.
QVariantMap findIn(const QVariantList& list, int command) {
    for (const QVariant& e : list)
        if (storedInteger(e.toMap().value(appKey(0))) == command) return e.toMap();
    return {};
}

} // namespace

// Keeps the order of the table, which findPreDefineApp relies on when it searches. An unknown
// command gives an empty list.
QStringList QVMonitorConfigController::getPredefineAppBundleIds(int command) {
    QStringList ids;
    if (const PredefinedApp* app = predefined(command))
        for (const char* id : app->ids)
            if (id) ids << str(id);
    return ids;
}

QString QVMonitorConfigController::getPredefineAppBundleId(int command) {
    const QStringList ids = getPredefineAppBundleIds(command);
    return ids.isEmpty() ? QString() : ids.first();
}

// Builds the record of one predefined application. An existing path from the caller wins over the
// bundle lookup, but only for a known command. A record comes back even when nothing is found:
// command 52 without an installation gives the name "Acrobat(R)" and an empty path.
QVariantMap QVMonitorConfigController::findPreDefineApp(int command, const QString& path) const {
    const QStringList ids = getPredefineAppBundleIds(command);
    QString found;
    if (ids.isEmpty()) {
        QVLOG_WARN("strBundleID is nil");
    } else if (!path.isEmpty() && QFileInfo::exists(path)) {
        found = path;
    } else {
        // Stops at the first bundle ID that resolves to a path, so later IDs serve only as
        // fallbacks.
        for (const QString& id : ids) {
            found = m_env.applicationPathForBundle(id);
            if (!found.isEmpty()) break;
        }
    }
    const PredefinedApp* app = predefined(command);
    // Without a fixed name the file name is used with its last suffix removed: Preview.app gives
    // "Preview". If there is no path either, the name is empty.
    const QString name = app && app->name
                             ? str(app->name)
                             : (found.isEmpty() ? QString("") : QFileInfo(found).completeBaseName());
    return {{appKey(0), command}, {appKey(1), name}, {appKey(2), found.isEmpty() ? QString("") : found}};
}

// The applications are looked up before the lock is taken, so the configuration is held only while
// the finished list is stored. Applications that were not found stay in the list with an empty
// path.
void QVMonitorConfigController::refreshPreDefineAppList() {
    QVariantList list;
    for (const PredefinedApp& app : kPredefinedApps)
        list << findPreDefineApp(app.command, QString());
    QMutexLocker locker(&m_lockConfig);
    setCommonValue(list, kComPredefineAppList);
}

// Path and plist location are left empty, and the record has no name entry.
QVariantMap QVMonitorConfigController::createCloudServiceApp(int command, const QString& bundle) {
    return {{QStringLiteral("Application Bundle"), bundle},
            {appKey(0), command},
            {appKey(2), QString("")},
            {QStringLiteral("Application Plist Location"), QString("")}};
}

void QVMonitorConfigController::refreshCloudServiceAppList() {
    QVariantList list;
    for (const CloudApp& app : kCloudApps)
        list << createCloudServiceApp(app.command, str(app.bundle));
    setCommonValue(list, kComCloudServiceAppList);
}

// Passes the stored list and index to m_appProfileCtl, lets it refresh them and writes both back.
// The order matters: refreshing before loading would work on the previous state, and saving before
// refreshing would store the old values. The lock covers the whole round trip. A missing index
// counts as 0.
void QVMonitorConfigController::refreshExtAppList() {
    QMutexLocker locker(&m_lockConfig);
    m_appProfileCtl->setExtAppListData(getCommonValueForKey(kComExtensionAppList).toList());
    m_appProfileCtl->setExtAppIndex(int(storedInteger(getCommonValueForKey(kComExternAppIndex)).value_or(0)));
    m_appProfileCtl->refresh();
    setCommonValue(m_appProfileCtl->extAppListData(), kComExtensionAppList);
    setCommonValue(m_appProfileCtl->extAppIndex(), kComExternAppIndex);
}

QVariantMap QVMonitorConfigController::getExtAppWithBundleID(const QString& bundleId) const {
    QMutexLocker locker(&m_lockConfig);
    return m_appProfileCtl->getExtAppWithBundleID(bundleId);
}

QVariantMap QVMonitorConfigController::getExtAppWithCommandID(int command) const {
    QMutexLocker locker(&m_lockConfig);
    return m_appProfileCtl->getExtAppWithApplicationID(command);
}

// The profile pointer is used only under the lock; callers receive a map, empty if there is no
// profile.
QVariantMap QVMonitorConfigController::getExtAppProfileWithBundleID(const QString& bundleId) const {
    QMutexLocker locker(&m_lockConfig);
    const QVApplicationProfile* profile = m_appProfileCtl->applicationProfile(bundleId);
    return profile ? profile->getData() : QVariantMap();
}

// Both methods called here take m_lockConfig again, so it must remain a recursive mutex. Holding
// it outside them keeps the command lookup and the profile lookup on the same list.
QVariantMap QVMonitorConfigController::getExtAppProfileWithCommandID(int command) const {
    QMutexLocker locker(&m_lockConfig);
    return getExtAppProfileWithBundleID(
        getExtAppWithCommandID(command).value(str(extapp::kBundle)).toString());
}

// Tries the label in the local language, then the launch label, then the file name of the stored
// location without its suffix. Only if all three are empty does the caller get a null string.
QString QVMonitorConfigController::getExtAppName(int command) const {
    QMutexLocker locker(&m_lockConfig);
    const QVariantMap record = getExtAppWithCommandID(command);
    const QVApplicationProfile* profile =
        m_appProfileCtl->applicationProfile(record.value(str(extapp::kBundle)).toString());
    if (profile) {
        const QString label = profile->languages()
                                  .value(getLocalLanguageForDefaultSetting())
                                  .toMap()
                                  .value(str(kExtAppLabelKey))
                                  .toString();
        if (!label.isEmpty()) return label;
        const QString launch = profile->launch().value(str(kExtAppLabelKey)).toString();
        if (!launch.isEmpty()) return launch;
    }
    const QString location = record.value(str(extapp::kLocation)).toString();
    return location.isEmpty() ? QString() : QFileInfo(location).completeBaseName();
}

QVariantMap QVMonitorConfigController::getPreDefineAppInfo(int command) const {
    return findIn(getCommonValueForKey(kComPredefineAppList).toList(), command);
}

QVariantMap QVMonitorConfigController::getCloudServiceAppInfo(int command) const {
    return findIn(getCommonValueForKey(kComCloudServiceAppList).toList(), command);
}

QVariantMap QVMonitorConfigController::getCustomAppWithCommandID(int command) const {
    return findIn(getCommonValueForKey(kComApplicationList).toList(), command);
}

// An index without a key yields an invalid value instead of a lookup with a null key.
QVariant QVMonitorConfigController::getCustomAppValueForKey(int index, int command) const {
    if (appKey(index).isNull()) return {};
    return getCustomAppWithCommandID(command).value(appKey(index));
}

// A record that was found holds at least its command, so an empty map can only mean that the
// command is free.
bool QVMonitorConfigController::isApplicationCommandUsed(int command) const {
    return !getCustomAppWithCommandID(command).isEmpty();
}

// Searches in a ring, starting after the stored index. Nothing is reserved or saved here, so a
// second call gives the same command until the caller stores the application or the index.
int QVMonitorConfigController::findNextValidApplicationCommand() const {
    QMutexLocker locker(&m_lockConfig);
    // Values 99 to 198 step up by one; anything else restarts at 100. So 150 gives 151, while 199
    // and a missing index, read as 0, both give 100.
    auto next = [](qint64 previous) {
        return previous >= kFirstCustomCommand - 1 &&
                       previous <= kFirstCustomCommand + kCustomCommandCount - 2
                   ? int(previous + 1)
                   : kFirstCustomCommand;
    };
    int candidate = next(storedInteger(getCommonValueForKey(kComCustomAppIndex)).value_or(0));
    // The loop moves on at most 99 times, which brings it to the last of the 100 commands without
    // testing that one; the check below does so.
    for (int tried = 1; tried < kCustomCommandCount && isApplicationCommandUsed(candidate); ++tried)
        candidate = next(candidate);
    if (isApplicationCommandUsed(candidate)) {
        // Every custom command is taken: handing out one in use would make two applications one.
        QVLOG_WARN("every custom application command is in use.");
        return kNoFreeApplicationCommand;
    }
    return candidate;
}

// The result is keyed by bundle ID. Entries without a bundle ID or without a profile are left out,
// and a repeated ID keeps a single entry.
QVariantMap QVMonitorConfigController::getAllExtAppProfiles() const {
    QMutexLocker locker(&m_lockConfig);
    QVariantMap out;
    for (const QVariant& e : m_appProfileCtl->extAppListData()) {
        const QString bundle = e.toMap().value(str(extapp::kBundle)).toString();
        if (const QVApplicationProfile* profile = m_appProfileCtl->applicationProfile(bundle);
            profile && !bundle.isEmpty())
            out.insert(bundle, profile->getData());
    }
    return out;
}

// Interface versions up to 18 get date format 0 in the profile's configs; from 19 on the profile
// is returned unchanged.
QVariantMap QVMonitorConfigController::setDefaultSettingByIFVersion(int interfaceVersion,
                                                                    const QVariantMap& profile) {
    QVariantMap out = profile;
    if (interfaceVersion > 18) return out;
    forEachConfig(out, [](QVariantMap& config) {
        config.insert(getProfileKeyString(kPfTypFNDateFormat), 0);
        return true;
    });
    return out;
}

// Makes the application's profile the current one on the connected scanner and creates it first if
// necessary. The checks that can fail come before the first write, so an error code means that no
// profile was added.
int QVMonitorConfigController::registerExtAppWithCommandID(int command) {
    const int t = m_env.connectedDeviceType();
    QMutexLocker locker(&m_lockConfig);
    const QString serial = getLastConnectDeviceValueForKey(kDevDeviceSerialNo).toString();
    if (t == 0 || serial.isEmpty()) return kNoScanner;

    // A type 0 profile that already carries this command is selected again, so registering twice
    // adds no duplicate. This comes before the limit check, so it also succeeds on a full scanner.
    for (const QVariant& p : getAllLocalHostProfilesWithSerialNumber(serial)) {
        const QVariantMap profile = p.toMap();
        if (getProfileType(profile) == 0 && storedInteger(profile.value(pkey(kPcApplicationID))) == command) {
            setDeviceValue(profile.value(pkey(kPcProfileID)), kDevCurrentProfileID, serial);
            return kConfigSuccess;
        }
    }
    const qsizetype count = getDeviceAllProfileID(serial).size();
    const qint64 others = storedInteger(getDeviceValueForKey(kDevOtherProfilesCount, serial)).value_or(0);
    // Counts the profiles before the new one is added, so the limits are 100 for types 51 and 52
    // and 30 for the rest. Type 51 also counts the other profiles: 60 plus 40 makes 100 and leaves
    // no room.
    const bool room = t == 52 ? count <= 99 : t == 51 ? count + others <= 99 : count <= 29;
    if (!room) return kScannerFull;

    const QVariantList base = getDefaultProfilesForExtApp(t);
    if (base.isEmpty()) return kNoScanner;
    // Without the callback, version 19 is assumed, which leaves the default profile's date format
    // alone.
    const int version = extAppInterfaceVersion ? extAppInterfaceVersion(command) : 19;
    QVariantMap profile = setDefaultSettingByIFVersion(version, base.first().toMap());
    const QString name = extAppName ? extAppName(command) : QString();
    profile.insert(pkey(kPcSettingName), getProfileName(name, serial, kExtAppNameLimit));
    profile.insert(pkey(kPcApplicationID), command);
    profile.insert(pkey(kPcTemplateID), kExtAppTemplate);
    const QString folder =
        getUnusedAppSettingsFolder(m_profiles, getCommonValueForKey(kComUserID).toString(), true);
    // Only the last path component is stored. If no folder was obtained, the entry keeps what the
    // default profile had.
    if (!folder.isEmpty()) profile.insert(pkey(kPcAppSettingsFolder), QFileInfo(folder).fileName());
    // The profile is added before its ID becomes the current one, so that the device does not
    // point to a profile that is not there yet.
    addProfile(profile, serial);
    setDeviceValue(profile.value(pkey(kPcProfileID)), kDevCurrentProfileID, serial);
    return kConfigSuccess;
}

} // namespace qv::config
