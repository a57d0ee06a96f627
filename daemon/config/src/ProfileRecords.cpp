// Profile records: owners, names, the profiles no scanner uses any more, save-folder moves and the
// scan profile a scan takes from a stored profile.

#include "QVMonitorConfigController.h"

#include "TextTruncation.h"

#include "QVLog/QVLog.h"

#include <QMutexLocker>
#include <QSet>

#include <atomic>

namespace qv::config {

namespace {

constexpr int kProfileSyncOn = 1;
constexpr int kQBOBridgeApplication = 402;
// The counter starts at 1, so the first duplicate of "Scan" becomes "Scan_(1)".
constexpr char kNameSuffixFormat[] = "_(%1)";
// Base for an empty name. If it is already taken, the suffix is added to it as usual, giving
// "(1)_(1)".
constexpr char kEmptyName[] = "(1)";
constexpr char kProfileRevision[] = "ProfileRevision";
constexpr char kDeviceSerialNo[] = "DeviceSerialNo";
// The scanning sections of a send-to application's profile data, one per document type.
constexpr const char* kScanningSections[] = {"Scanning", "ScanningCard", "ScanningReceipt", "ScanningPhoto"};
constexpr char kScanningSide[] = "ScanningSide";
constexpr char kScanType[] = "ScanType";
// The signed-in account's information.
constexpr char kAccountNameKey[] = "AccountName";
constexpr char kAccountUserNameKey[] = "UserName";
constexpr char kAccountColorKey[] = "UserColor";

// Set by getScanProfileWithProfile under the configuration lock but read by applicationTypeForScan
// without it, which is why it is atomic.
std::atomic<int> g_applicationType{0};

// Ending both paths in a slash makes a prefix test respect folder boundaries: "/scan/" is not a
// prefix of "/scans/a/", though "/scan" would be.
QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

// Reflects the latest getScanProfileWithProfile call that got past its profile ID check; 0 stands
// for no extension application type.
int applicationTypeForScan() {
    return g_applicationType.load();
}

// Lists each label once, in the order first met. The set answers the duplicate test and the list
// keeps the order.
QStringList QVMonitorConfigController::getAllLocalHostLabels() const {
    QStringList labels;
    QSet<QString> seen;
    for (const QVariant& p : getProfiles()) {
        const QVariantMap profile = p.toMap();
        if (!isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString())) continue;
        for (const QVariant& label : profile.value(pkey(kPcLabels)).toList())
            if (!seen.contains(label.toString())) {
                seen.insert(label.toString());
                labels << label.toString();
            }
    }
    return labels;
}

// Shared base of the per-device queries. It follows the device's own list, so results come in that
// order, and skips IDs without a stored profile. The predicate runs with the configuration lock
// held, so it should stay short and must not wait on a thread that needs this lock.
QVariantList
QVMonitorConfigController::deviceProfilesWhere(const QString& serial,
                                               const std::function<bool(const QVariantMap&)>& keep) const {
    QMutexLocker locker(&m_lockConfig);
    QVariantList out;
    for (const QString& id : getDeviceAllProfileID(serial)) {
        const QVariantMap profile = getProfileWithID(id);
        if (!profile.isEmpty() && keep(profile)) out.append(profile);
    }
    return out;
}

// Selects by getProfileType, accepting 0 to 2, whereas the name list further down compares the
// user ID. The two can therefore select different profiles.
QVariantList QVMonitorConfigController::getAllLocalHostProfilesWithSerialNumber(const QString& serial) const {
    return deviceProfilesWhere(serial, [this](const QVariantMap& profile) {
        const int type = getProfileType(profile);
        return type >= 0 && type <= 2;
    });
}

QVariantList
QVMonitorConfigController::getAllLocalHostNetworkFolderProfilesWithSerialNumber(const QString& serial) const {
    return deviceProfilesWhere(serial,
                               [this](const QVariantMap& profile) { return getProfileType(profile) == 1; });
}

// Returns the first match in the device's order, or an empty map. A profile with no stored
// application ID does not match, even when 0 is asked for.
QVariantMap QVMonitorConfigController::getLocalHostProfileWithSerialNumber(const QString& serial,
                                                                           int applicationId) const {
    const QVariantList found = deviceProfilesWhere(serial, [&](const QVariantMap& profile) {
        return isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString()) &&
               storedInteger(profile.value(pkey(kPcApplicationID))) == applicationId;
    });
    return found.isEmpty() ? QVariantMap() : found.first().toMap();
}

// Both callbacks are optional and are called before the lock is taken. Without a selected scanner
// the list is empty.
QStringList QVMonitorConfigController::getAllCloudProfilesIDsWithSelectDevice() const {
    QString serial = m_env.selectedDeviceSerial ? m_env.selectedDeviceSerial() : QString();
    if (serial.isEmpty()) return {};
    const QString account = m_env.cloudAccountId ? m_env.cloudAccountId() : QString();
    QMutexLocker locker(&m_lockConfig);
    QStringList ids;
    for (const QString& id : getDeviceAllProfileID(serial))
        if (getProfileType(getProfileWithID(id), account) == 2) ids << id;
    return ids;
}

// Tells whether a request differs from what is stored. Common settings count as a change at once.
// Otherwise the cloud profiles the request lists for its scanner are compared with the stored
// ones, first by revision and then by number.
bool QVMonitorConfigController::cloudProfilesIsUpdated(const QVariantMap& request) const {
    if (request.contains(str(key::kCommon))) return true;
    const QString serial = request.value(str(kDeviceSerialNo)).toString();
    if (!request.contains(str(key::kProfiles)) || serial.isEmpty()) return false;
    // IDs the request assigns to its own scanner. Profiles sent along for other scanners are not
    // in this set and are ignored below.
    QSet<QString> listed;
    for (const QVariant& d : request.value(str(key::kDevices)).toList()) {
        const QVariantMap device = d.toMap();
        if (device.value(dkey(kDevDeviceSerialNo)).toString() != serial) continue;
        for (const QString& id : getAllProfilesIDByDeviceProfiles(device.value(dkey(kDevProfiles)).toList()))
            listed.insert(id);
    }
    // With no cloud profile stored there is nothing to compare, and the answer is no change.
    const QStringList stored = getAllCloudProfilesIDsWithSelectDevice();
    if (stored.isEmpty()) return false;
    const QString account = m_env.cloudAccountId ? m_env.cloudAccountId() : QString();
    auto revision = [](const QVariantMap& profile) {
        return profile.value(str(key::kQCloudCommon)).toMap().value(str(kProfileRevision));
    };
    qsizetype sent = 0;
    for (const QVariant& p : request.value(str(key::kProfiles)).toList()) {
        const QVariantMap profile = p.toMap();
        const QString id = profile.value(pkey(kPcProfileID)).toString();
        if (!listed.contains(id) || getProfileType(profile, account) != 2) continue;
        ++sent;
        const QVariantMap kept = getProfileWithID(id);
        // A profile that is not stored yet or has another revision settles the answer, so the
        // remaining ones need not be looked at.
        if (kept.isEmpty() || revision(kept) != revision(profile)) return true;
    }
    // Catches removals, which no revision reveals: with three profiles stored and two sent at
    // unchanged revisions, 2 != 3 reports a change.
    return sent != stored.size();
}

int QVMonitorConfigController::getAllLocalHostProfileCountWithSerialNumber(const QString& serial) const {
    return int(getAllLocalHostProfilesWithSerialNumber(serial).size());
}

// Narrower than the list it walks: of the types 0 to 2 found there, only type 0 counts as local
// here.
bool QVMonitorConfigController::isLocalProfilesExistInDeviceWithSerialNumber(const QString& serial) const {
    for (const QVariant& p : getAllLocalHostProfilesWithSerialNumber(serial))
        if (getProfileType(p.toMap()) == 0) return true;
    return false;
}

QStringList
QVMonitorConfigController::getAllLocalHostProfileNamesWithSerialNumber(const QString& serial) const {
    QStringList names;
    for (const QVariant& p : deviceProfilesWhere(serial, [this](const QVariantMap& profile) {
             return isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString());
         }))
        names << p.toMap().value(pkey(kPcSettingName)).toString();
    return names;
}

QStringList
QVMonitorConfigController::getAllCloudProfileNamesWithSerialNumber(const QString& serial,
                                                                   const QString& accountId) const {
    QStringList names;
    // Without this exit an empty account would match each profile that has no user ID.
    if (accountId.isEmpty()) return names;
    // The comparison ignores case because updateLocalHostProfilesUserNameAndUserColor stores the
    // account in upper case for some scanner types.
    for (const QVariant& p : deviceProfilesWhere(serial, [&](const QVariantMap& profile) {
             return profile.value(pkey(kPcUserID)).toString().compare(accountId, Qt::CaseInsensitive) == 0;
         }))
        names << p.toMap().value(pkey(kPcSettingName)).toString();
    return names;
}

QString QVMonitorConfigController::getProfileName(const QString& name, const QString& serial,
                                                  int limit) const {
    return getProfileName(name, getAllLocalHostProfileNamesWithSerialNumber(serial), limit);
}

QString QVMonitorConfigController::getCloudProfileName(const QString& name, const QString& serial, int limit,
                                                       const QString& accountId) const {
    return getProfileName(name, getAllCloudProfileNamesWithSerialNumber(serial, accountId), limit);
}

// Adds a counter until the name is free, then shortens the base, not the suffix, to fit the limit.
// With "Scan" and "Scan_(1)" taken the result is "Scan_(2)"; at a limit of 6 the four characters
// of "_(2)" leave two for the base, giving "Sc_(2)".
QString QVMonitorConfigController::getProfileName(const QString& name, const QStringList& names, int limit) {
    const QString base = name.isEmpty() ? QString::fromLatin1(kEmptyName) : name;
    if (names.isEmpty()) return base;
    QString suffix;
    QString candidate = base;
    for (int counter = 0;;) {
        // Always builds on the full base, so suffixes do not pile up as "_(1)_(2)".
        while (names.contains(candidate)) {
            ++counter;
            suffix = QString::fromLatin1(kNameSuffixFormat).arg(counter);
            candidate = base + suffix;
        }
        if (candidate.size() <= limit) return candidate;
        // The cut goes through a helper that keeps characters whole, since a plain cut could split
        // a surrogate pair. qMax keeps the length from going negative when the suffix alone is
        // longer than the limit.
        candidate =
            substringToIndexEnsureCharacterIntegrity(base, qMax<qsizetype>(0, limit - suffix.size())) +
            suffix;
        // Shortening can run into another existing name, so the result is checked once more before
        // it is returned.
        if (!names.contains(candidate)) return candidate;
        // Taken: the next counter, from the full base again.
        ++counter;
        suffix = QString::fromLatin1(kNameSuffixFormat).arg(counter);
        candidate = base + suffix;
    }
}

// Stores the profile once in m_profiles and adds an entry with its ID to each device that should
// offer it. Both happen under one lock, so a concurrent removeProfilesByProfilesID cannot find the
// profile before its device entries are complete.
void QVMonitorConfigController::addProfile(const QVariantMap& profile, const QString& serial) {
    const QString id = profile.value(pkey(kPcProfileID)).toString();
    if (profile.isEmpty() || serial.isEmpty() || id.isEmpty()) return;
    QVariantMap entry = createDefaultDeviceProfile();
    entry.insert(QString::fromLatin1(key::kDevProfileID), id);
    QMutexLocker locker(&m_lockConfig);
    const auto type = storedInteger(getDeviceValueForKey(kDevDeviceType, serial));
    // Sharing applies when the target scanner is of type 51 or 52 and the common setting is on;
    // other scanners get the profile for themselves alone.
    const bool sync =
        (type == 51 || type == 52) && storedInteger(getCommonValueForKey(kComProfileSync)) == kProfileSyncOn;
    const bool accounting = storedInteger(profile.value(pkey(kPcApplicationID))) == kQBOBridgeApplication;
    for (QVariant& d : m_devices) {
        QVariantMap device = d.toMap();
        const QString s = device.value(getDeviceKeyString(kDevDeviceSerialNo)).toString();
        const auto t = storedInteger(device.value(getDeviceKeyString(kDevDeviceType)));
        bool add = s == serial;
        // With sharing on, the type decides instead of the serial number: each type 51 or 52
        // record gets the entry. A profile for application 402 goes only to those whose
        // kDevAEDevice value is present and not 0.
        if (sync) {
            add = t == 51 || t == 52;
            if (accounting)
                add = add && storedInteger(device.value(getDeviceKeyString(kDevAEDevice))).value_or(0) != 0;
        }
        if (!add) continue;
        QVariantList list = device.value(getDeviceKeyString(kDevProfiles)).toList();
        list.append(entry);
        device.insert(getDeviceKeyString(kDevProfiles), list);
        // device is a copy of the map inside the variant, so the extended list is lost unless it
        // is assigned back.
        d = device;
    }
    m_profiles.append(profile);
}

QStringList QVMonitorConfigController::getAllProfilesIDFromProfiles() const {
    QStringList ids;
    for (const QVariant& p : getProfiles())
        ids << p.toMap().value(pkey(kPcProfileID)).toString();
    return ids;
}

// Searches the profile lists of all device records; a single reference is enough to keep a
// profile.
bool QVMonitorConfigController::isProfileUsed(const QString& profileId) const {
    for (const QVariant& d : getAllDevices())
        if (getAllProfilesIDByDeviceProfiles(d.toMap().value(getDeviceKeyString(kDevProfiles)).toList())
                .contains(profileId))
            return true;
    return false;
}

// IDs still listed by a device are passed over, so a caller may hand in candidates without
// checking them first. The lock keeps the check and the removal together.
void QVMonitorConfigController::removeProfilesByProfilesID(const QStringList& ids) {
    QMutexLocker locker(&m_lockConfig);
    for (const QString& id : ids)
        if (!isProfileUsed(id)) removeProfileWithID(id);
}

// Offers every stored ID for removal, which leaves exactly the profiles some device still refers
// to. The IDs are collected into a separate list first, so removing profiles does not disturb the
// loop.
void QVMonitorConfigController::removeInvalidProfiles() {
    removeProfilesByProfilesID(getAllProfilesIDFromProfiles());
}

// Returns 3 for the same folder, 1 when b lies inside a, 2 when a lies inside b, and 0 when they
// are unrelated or one is empty. "/scan" and "/scan/" give 3; "/scan" and "/scans/a" give 0. The
// comparison is textual and case-sensitive.
int QVMonitorConfigController::getFolderRelationShip(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return 0;
    const QString x = withSlash(a), y = withSlash(b);
    if (x == y) return 3;
    if (y.startsWith(x)) return 1;
    if (x.startsWith(y)) return 2;
    return 0;
}

void QVMonitorConfigController::updateLocalHostSaveFolder(const QString& newRoot, const QString& oldRoot) {
    if (newRoot.isEmpty() || oldRoot.isEmpty()) {
        QVLOG_WARN("para error.");
        return;
    }
    // The callback returns true for a profile it has changed and false for one it left alone, such
    // as one owned by another host.
    forEachProfile([&](QVariantMap& profile) {
        if (!isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString())) return false;
        const QString folder = profile.value(pkey(kPcSaveFolder)).toString();
        // The old root is the first argument, so 1 means the save folder lies below it and 3 that
        // it is the root itself. With "/home/a" moving to "/data", "/home/a/x/y" loses its first 8
        // characters and becomes "/data/x/y". A folder above the old root gives 2 and is left
        // alone.
        const int relation = getFolderRelationShip(oldRoot, folder);
        if (relation != 1 && relation != 3) return false;
        // Only the leading root moves: a later repetition of its text is part of the sub-folder.
        const QString moved =
            relation == 3 ? newRoot : withSlash(newRoot) + folder.mid(withSlash(oldRoot).size());
        profile.insert(pkey(kPcSaveFolder), moved);
        return true;
    });
}

// Searches the templates of each template type and stops at the first with this ID. The result is
// empty if the language is unknown, the ID is not found or there is no name in that language.
QString QVMonitorConfigController::getTemplateName(int templateId) const {
    const QString language = getLocalLanguageForDefaultSetting();
    if (language.isEmpty()) return QString();
    for (const QVariant& type : getTemplates().value(QStringLiteral("TemplateTypes")).toList())
        for (const QVariant& t : type.toMap().value(QStringLiteral("Templates")).toList()) {
            const QVariantMap entry = t.toMap();
            if (storedInteger(entry.value(QStringLiteral("TemplateID"))) == templateId)
                return entry.value(QStringLiteral("TemplateName")).toMap().value(language).toString();
        }
    return QString();
}

// Document type 0 stands for all four types, and then each of them needs a configuration with the
// wanted file format. Otherwise only the profile's own type is checked. A missing configuration
// fails the check.
bool QVMonitorConfigController::checkProfile(const QVariantMap& profile, int fileFormat) {
    if (!profile.contains(QString::fromLatin1(key::kConfigs))) return false;
    const QVariantList configs = mapsOf(profile);
    const qint64 docType = storedInteger(profile.value(pkey(kPcDocType))).value_or(0);
    QList<int> types;
    if (docType == 0)
        types = {kDocDocument, kDocCard, kDocReceipt, kDocPhoto};
    else
        types = {int(docType)};
    for (int d : types) {
        const QVariantMap config = getProfileConfigFromProfileConfigs(configs, d);
        if (config.isEmpty() || storedInteger(config.value(fkey(kPfFileFormat))) != fileFormat) return false;
    }
    return true;
}

// How supportFormat is read: 0 accepts any non-empty profile, 1 and 2 are file formats checked by
// checkProfile, 3 to 5 require the card document type, and other values are refused.
bool QVMonitorConfigController::checkCustomAppProfile(const QVariantMap& profile, int supportFormat) const {
    if (profile.isEmpty()) return false;
    if (supportFormat == 0) return true;
    if (supportFormat == 1 || supportFormat == 2) return checkProfile(profile, supportFormat);
    if (supportFormat >= 3 && supportFormat <= 5)
        return storedInteger(profile.value(pkey(kPcDocType))) == kDocCard;
    return false;
}

// Replaces the list of configurations with one entry per document type, each under its own key.
// Types without a configuration get no key. The loop relies on the document type constants being
// consecutive from kDocDocument to kDocPhoto.
QVariantMap QVMonitorConfigController::adapterProfileToScanProfile(const QVariantMap& profile) {
    QVariantMap out = profile;
    const QVariantList configs = mapsOf(profile);
    out.remove(QString::fromLatin1(key::kConfigs));
    for (int d = kDocDocument; d <= kDocPhoto; ++d) {
        const QVariantMap config = getProfileConfigFromProfileConfigs(configs, d);
        if (!config.isEmpty()) out.insert(getDocTypeKeyString(d), config);
    }
    return out;
}

// Works on a copy in three stages: check the values, decide whether the application can still be
// used, then merge in the application's data. An application that fails its check becomes 0 and
// the scan profile is still returned. IDs outside the ranges tested below, such as 300 to 307,
// pass unchanged.
QVariantMap QVMonitorConfigController::getScanProfileWithProfile(const QVariantMap& profile, int scanType) {
    const QString id = profile.value(pkey(kPcProfileID)).toString();
    if (id.isEmpty()) {
        QVLOG_ERROR("scan profile is not exist.");
        return {};
    }
    QVariantMap copy;
    QVariantMap appData;
    qint64 a = 0;
    {
        QMutexLocker locker(&m_lockConfig);
        copy = verifyProfileRange(profile, false);
        // An empty result from the range check falls back to the profile as it was given.
        if (copy.isEmpty()) copy = profile;
        // Reset for each scan; otherwise the type set by an earlier scan would still be reported
        // for a profile without an extension application.
        g_applicationType = 0;
        a = storedInteger(copy.value(pkey(kPcApplicationID))).value_or(0);
        // IDs 100 to 199 must appear in the stored application list, and the profile must suit the
        // format noted there. The first entry with the ID decides; an ID that is not listed is
        // treated like a refused one.
        if (a >= 100 && a <= 199) {
            bool accepted = false;
            for (const QVariant& app : getCommonValueForKey(kComApplicationList).toList()) {
                const QVariantMap entry = app.toMap();
                if (storedInteger(entry.value(getAppKeyString(0))) != a) continue;
                accepted = checkCustomAppProfile(
                    copy, int(storedInteger(entry.value(getAppKeyString(4))).value_or(0)));
                break;
            }
            if (!accepted) a = 0;
        } else if ((a >= 200 && a <= 299) || (a >= 400 && a <= 450)) {
            // An unset callback counts as not registered.
            const bool registered = isExtensionAppRegistered && isExtensionAppRegistered(int(a));
            if (registered) {
                appData = extAppProfileData ? extAppProfileData(int(a)) : QVariantMap();
                const int mode = startScanMode ? startScanMode() : 0;
                if (isScanForExtApp && isScanForExtApp() && mode != 0) {
                    const int t = m_deviceTypeForScan;
                    const bool mobile = t >= 30 && t <= 39;
                    // True for types 40 to 149 except 50 to 52, whatever the scan type, and for
                    // scan type 2 on types below 170 other than 30 to 39. So type 45 always
                    // qualifies, type 51 only with scan type 2, and type 32 not at all.
                    const bool oneSide = (t >= 40 && t <= 149 && !(t >= 50 && t <= 52)) ||
                                         (scanType == 2 && t < 170 && !mobile);
                    for (const char* name : kScanningSections) {
                        QVariantMap section = appData.value(str(name)).toMap();
                        if (oneSide) section.insert(str(kScanningSide), 1);
                        if (mode == 2) section.insert(str(kScanType), 1);
                        // Written back only if something was set; otherwise application data
                        // lacking a section would gain an empty one.
                        if (oneSide || mode == 2) appData.insert(str(name), section);
                    }
                }
                g_applicationType = extAppType ? extAppType(int(a)) : 0;
            } else if (!(a >= 203 && a <= 206)) {
                // Here the stored profile is changed and saved too, so later scans also start
                // without the application. The other ranges clear the ID just in the copy. IDs 203
                // to 206 are exempt and keep their value even when not registered.
                setProfileCommonValue(0, kPcApplicationID, id);
                saveConfig();
                a = 0;
            }
        } else if (a >= 51 && a <= 99) {
            // The callback decides if it is set; otherwise an ID counts as listed when
            // getPreDefineAppInfo has information on it.
            const bool listed = isPredefinedAppListed ? isPredefinedAppListed(int(a))
                                                      : !getPreDefineAppInfo(int(a)).isEmpty();
            if (!listed) a = 0;
        } else if (a >= 308 && a <= 399) {
            a = 0;
        }
    }
    // Puts the decided ID into the copy, including 0 where the profile had none, so the steps
    // below find the key present.
    copy.insert(pkey(kPcApplicationID), a);
    // The lock taken in this method has been released by now, so the merge callback does not run
    // under it. An empty merge result leaves the copy as it is.
    if (mergeAppProfileToProfileForResident) {
        const bool ae = storedInteger(getLastConnectDeviceValueForKey(kDevAEDevice)).value_or(0) != 0;
        const QVariantMap merged =
            mergeAppProfileToProfileForResident(copy, appData, m_deviceTypeForScan, ae);
        if (!merged.isEmpty()) copy = merged;
    }
    return adapterProfileToScanProfile(copy);
}

// Brings the owner's name and colour in the profiles up to date, for the local host's own profiles
// and those of the signed-in account. Profiles of other users are left alone.
void QVMonitorConfigController::updateLocalHostProfilesUserNameAndUserColor(const QString& serial) {
    const QString account = m_env.cloudAccountId ? m_env.cloudAccountId() : QString();
    QVariantMap info;
    if (!account.isEmpty()) {
        info = m_env.cloudAccountInfo ? m_env.cloudAccountInfo() : QVariantMap();
        // Each value is stored only if the account information contains it, so incomplete
        // information does not wipe what is already there.
        if (info.contains(str(kAccountNameKey)))
            setCommonValue(info.value(str(kAccountNameKey)), kComAccountName);
        if (info.contains(str(kAccountColorKey)))
            setCommonValue(info.value(str(kAccountColorKey)), kComAccountColor);
    }
    QMutexLocker locker(&m_lockConfig);
    const int selectedType = int(storedInteger(getDeviceValueForKey(kDevDeviceType, serial)).value_or(0));
    // In single mode, scanners of types 17, 19 and 51 keep the local name and colour on the
    // account's profiles; this is used in the last branch below.
    const bool keepOwnName = (selectedType == 17 || selectedType == 19 || selectedType == 51) &&
                             isDeviceSingleModeWithSerialNo(serial);
    const QVariant name = getCommonValueForKey(kComUserName);
    const QVariant color = getCommonValueForKey(kComUserColor);
    forEachProfile([&](QVariantMap& profile) {
        const QString user = profile.value(pkey(kPcUserID)).toString();
        const bool ofAccount = !account.isEmpty() && user.compare(account, Qt::CaseInsensitive) == 0;
        if (!isLocalHostWithUserID(user) && !ofAccount) return false;
        // A cloud profile is judged by the type of the scanner passed in, any other by the type
        // found through its own ID.
        const int t = storedInteger(profile.value(pkey(kPcDestination))) == kDestCloud
                          ? selectedType
                          : getDeviceTypeByProfileID(profile.value(pkey(kPcProfileID)).toString());
        // The local values go in first and the account branches below overwrite them. When
        // keepOwnName skips that overwrite, these are the values that remain.
        if (name.isValid()) profile.insert(pkey(kPcUserName), name);
        if (color.isValid()) profile.insert(pkey(kPcUserColor), color);
        // Types 51 and 52 take the account name and an upper-case user ID; the other types take
        // the account's user name and the ID as given. Lookups by account ignore case, so both
        // forms are found again.
        if (ofAccount && (t == 51 || t == 52)) {
            profile.insert(pkey(kPcUserName), info.value(str(kAccountNameKey)));
            profile.insert(pkey(kPcUserColor), info.value(str(kAccountColorKey)));
            profile.insert(pkey(kPcUserID), account.toUpper());
        } else if (ofAccount) {
            if (!keepOwnName) {
                profile.insert(pkey(kPcUserName), info.value(str(kAccountUserNameKey)));
                profile.insert(pkey(kPcUserColor), info.value(str(kAccountColorKey)));
            }
            profile.insert(pkey(kPcUserID), account);
        }
        return true;
    });
}

// Puts the scanner's profiles of types 0 to 2 first and those of types 4 and 5 after them. Entries
// of other types drop out of the device's list, but their profiles are not deleted here.
int QVMonitorConfigController::updateProfilesByDeviceMode(const QString& serial) {
    if (serial.isEmpty()) return kConfigBadArgument;
    QMutexLocker locker(&m_lockConfig);
    // Done before the mode check, so names and colours are refreshed even for a scanner whose list
    // is left alone. It takes the same lock again.
    updateLocalHostProfilesUserNameAndUserColor(serial);
    const auto type = storedInteger(getDeviceValueForKey(kDevDeviceType, serial));
    // Type 51 has its list rebuilt in each mode, the other types only in single mode.
    if (!isDeviceSingleModeWithSerialNo(serial) && type != 51) return kConfigSuccess;
    const QString account = m_env.cloudAccountId ? m_env.cloudAccountId() : QString();
    QVariantList local, others, localProfiles, otherProfiles;
    for (const QVariant& e : getDeviceValueForKey(kDevProfiles, serial).toList()) {
        const QVariantMap profile = getProfileWithID(e.toMap().value(str(key::kDevProfileID)).toString());
        const int t = getProfileType(profile, account);
        if (t >= 0 && t <= 2) {
            local << e;
            localProfiles << profile;
        } else if (t == 4 || t == 5) {
            others << e;
            otherProfiles << profile;
        }
    }
    // Order within each group is kept: entries of types 4, 0, 3, 1 become 0, 1, 4.
    setDeviceValue(local + others, kDevProfiles, serial);
    const QVariantList kept = localProfiles + otherProfiles;
    QString current = getDeviceValueForKey(kDevCurrentProfileID, serial).toString();
    checkAndGetCurrentProfileID(current, kept);
    // With no profile left, the stored current ID is not touched.
    if (!kept.isEmpty()) setDeviceValue(current, kDevCurrentProfileID, serial);
    return kConfigSuccess;
}

// An unset callback counts as a failure, and the error code tells whether reserving or releasing
// failed.
int QVMonitorConfigController::reserveOrReleaseScanner(bool reserve) {
    if (scannerReservation && scannerReservation(reserve)) return kConfigSuccess;
    return reserve ? kConfigReserveFailure : kConfigReleaseFailure;
}

} // namespace qv::config
