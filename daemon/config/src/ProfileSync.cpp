// One shared profile list for the scanners of device types 51 and 52, or a list of their own each.

#include "QVMonitorConfigController.h"

#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

namespace qv::config {

namespace {

constexpr int kHarrier = 51;
constexpr int kMerlin = 52;
constexpr int kNameLimit = 32;
constexpr int kManagedOrder[] = {17, 19, 51, 18, 52, 16, 32, 30, 31, 23, 40, 50};
constexpr int kFalcon = 17;
constexpr int kCondor = 19;
constexpr int kMaxAppSettingsFolder = 99999;
constexpr char kAppSettingsFolderFormat[] = "%1";
// Custom page sizes the desktop scanners feed: millimetres, then inches.
constexpr double kMaxWidthMM = 216, kMaxHeightMM = 360, kMinSideMM = 50.8;
constexpr double kMaxWidthInch = 8.5, kMaxHeightInch = 14.17, kMinSideInch = 2.0;
constexpr int kCustomPageSizeCode = 99;
// The language pack a receipt language 1001-1016 needs.
constexpr int kReceiptPack[] = {10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};
constexpr char kActionPickerTail[] = ".ActionPicker";

QString idKey() {
    return QString::fromLatin1(key::kDevProfileID);
}

int typeOf(const QVariantMap& device) {
    return int(storedInteger(device.value(dkey(kDevDeviceType))).value_or(0));
}
bool isAE(const QVariantMap& device) {
    return storedInteger(device.value(dkey(kDevAEDevice))).value_or(0) == 1;
}
QString serialOf(const QVariantMap& device) {
    return device.value(dkey(kDevDeviceSerialNo)).toString();
}
QVariantList entriesOf(const QVariantMap& device) {
    return device.value(dkey(kDevProfiles)).toList();
}
QString entryId(const QVariant& entry) {
    return entry.toMap().value(idKey()).toString();
}
qint64 destinationOf(const QVariantMap& p) {
    return storedInteger(p.value(pkey(kPcDestination))).value_or(0);
}
bool aeApplication(const QVariantMap& p) {
    const auto a = storedInteger(p.value(pkey(kPcApplicationID)));
    return a == 401 || a == 402;
}

bool inRange(qint64 v, qint64 lo, qint64 hi) {
    return v >= lo && v <= hi;
}

} // namespace

QVariantList QVMonitorConfigController::getAllDeviceConfigsByDeviceType(int deviceType) const {
    QMutexLocker locker(&m_lockConfig);
    QVariantList out;
    for (const QVariant& d : m_devices)
        if (typeOf(d.toMap()) == deviceType) out.append(d);
    return out;
}

QVariant QVMonitorConfigController::getDeviceValueForKeyOfLastConnectDevice(int index, int deviceType) const {
    const QVariantList devices = getAllDeviceConfigsByDeviceType(deviceType);
    if (getDeviceKeyString(index).isNull() || devices.isEmpty()) return {};
    return devices.first().toMap().value(getDeviceKeyString(index));
}

QVariant QVMonitorConfigController::getDeviceValueForKeyOfLastConnectAEDevice(int index,
                                                                              int deviceType) const {
    const QVariantList devices = getAllDeviceConfigsByDeviceType(deviceType);
    if (getDeviceKeyString(index).isNull() || devices.isEmpty()) return {};
    for (const QVariant& d : devices)
        if (isAE(d.toMap())) return d.toMap().value(getDeviceKeyString(index));
    return devices.first().toMap().value(getDeviceKeyString(index));
}

QVariantList QVMonitorConfigController::getLocalProfilesOfLastConnectDevice(int deviceType,
                                                                            bool withNetworkFolder,
                                                                            bool aeDevice) const {
    QMutexLocker locker(&m_lockConfig);
    const QVariantList devices = getAllDeviceConfigsByDeviceType(deviceType);
    if (devices.isEmpty()) return {};
    QVariantMap record = devices.first().toMap();
    if (deviceType == kHarrier && aeDevice)
        for (const QVariant& d : devices)
            if (isAE(d.toMap())) {
                record = d.toMap();
                break;
            }
    QVariantList out;
    for (const QVariant& entry : entriesOf(record)) {
        const QVariantMap p = getProfileWithID(entryId(entry));
        if (p.isEmpty() || !isLocalHostWithUserID(p.value(pkey(kPcUserID)).toString())) continue;
        const qint64 destination = destinationOf(p);
        if (!(destination == kDestLocal || (withNetworkFolder && destination == kDestNetworkFolder)))
            continue;
        if (deviceType == kHarrier && !aeDevice && aeApplication(p)) continue;
        out.append(p);
    }
    return out;
}

QVariantMap QVMonitorConfigController::copyDeviceConfigByDeviceType(int deviceType,
                                                                    const QVariantList& profiles,
                                                                    const QString& serial) const {
    if (serial.isEmpty() || profiles.isEmpty()) return {};
    QVariantMap record = createDefaultDeviceWithDeviceType(deviceType);
    record.insert(dkey(kDevDeviceSerialNo), serial);
    const QVariantList entries = createAllDeviceProfiles(profiles);
    record.insert(dkey(kDevProfiles), entries);
    QString current = getDeviceValueForKeyOfLastConnectDevice(kDevCurrentProfileID, deviceType).toString();
    checkAndGetCurrentProfileID(current, profiles);
    record.insert(dkey(kDevCurrentProfileID), current);
    return record;
}

void QVMonitorConfigController::checkAndGetCurrentProfileID(QString& profileId,
                                                            const QVariantList& profiles) {
    if (profiles.isEmpty()) return;
    for (const QVariant& p : profiles)
        if (p.toMap().value(pkey(kPcProfileID)).toString() == profileId) return;
    profileId = profiles.first().toMap().value(pkey(kPcProfileID)).toString();
}

void QVMonitorConfigController::removeDeviceConfigWithDeviceType(int deviceType, bool removeLastConnected) {
    QMutexLocker locker(&m_lockConfig);
    QVariantList devices = getAllDeviceConfigsByDeviceType(deviceType);
    if (!removeLastConnected && !devices.isEmpty()) devices.removeFirst();
    for (const QVariant& d : devices)
        removeDeviceWithSerialNo(serialOf(d.toMap()));
}

void QVMonitorConfigController::changeProfileManagedByDeviceType() {
    {
        QMutexLocker locker(&m_lockConfig);
        for (int type : kManagedOrder)
            removeDeviceConfigWithDeviceType(type, false);
    }
    saveConfig();
}

int QVMonitorConfigController::getCloudServiceKind(int applicationId) {
    switch (applicationId) {
    case 300:
        return 1;
    case 302:
        return 3;
    case 303:
        return 4;
    default:
        return 0;
    }
}

QVariantList
QVMonitorConfigController::sortDeviceProfileListForSingleMode(const QVariantList& entries) const {
    QVariantList local, others;
    for (const QVariant& entry : entries) {
        const QVariantMap p = getProfileWithID(entryId(entry));
        if (p.isEmpty()) continue;
        const int type = getProfileType(p);
        (type >= 0 && type <= 2 ? local : others).append(entry);
    }
    return local + others;
}

void QVMonitorConfigController::updateProfilesByProfileSyncOff(const QString& sourceSerial) {
    QMutexLocker locker(&m_lockConfig);
    const QVariantList records =
        getAllDeviceConfigsByDeviceType(kHarrier) + getAllDeviceConfigsByDeviceType(kMerlin);
    if (records.size() < 2) return;
    QString source = sourceSerial.isEmpty() ? serialOf(records.first().toMap()) : sourceSerial;
    QSet<QString> claimed;
    for (const QString& id : getDeviceAllProfileID(source))
        claimed.insert(id);
    for (const QVariant& r : records) {
        QVariantMap record = r.toMap();
        if (serialOf(record) == source) continue;
        QVariantList entries = entriesOf(record);
        QString current = record.value(dkey(kDevCurrentProfileID)).toString();
        const QString oldCurrent = current;
        bool changed = false;
        for (QVariant& e : entries) {
            QVariantMap entry = e.toMap();
            const QString id = entry.value(idKey()).toString();
            const QVariantMap p = getProfileWithID(id);
            const qint64 destination = destinationOf(p);
            if (p.isEmpty() || !isLocalHostWithUserID(p.value(pkey(kPcUserID)).toString()) ||
                (destination != kDestLocal && destination != kDestNetworkFolder))
                continue;
            if (!claimed.contains(id)) {
                claimed.insert(id);
                continue;
            }
            QVariantMap copy = p;
            const QString newId = generateUUID();
            copy.insert(pkey(kPcProfileID), newId);
            if (destination == kDestNetworkFolder) {
                QString user, password, domain;
                if (QVCommonFunc::getNPAccountData(id, &user, &password, &domain) && !user.isEmpty())
                    QVCommonFunc::saveNPAccountData(newId, user, password, domain);
                QVariantMap info = copy.value(pkey(kPcSNetworkFolderInfo)).toMap();
                info.insert(QStringLiteral("IsRequestAuth"), 0);
                copy.insert(pkey(kPcSNetworkFolderInfo), info);
            }
            m_profiles.append(copy);
            entry.insert(idKey(), newId);
            e = entry;
            if (current == id) current = newId;
            changed = true;
        }
        if (!changed) continue;
        setDeviceValue(entries, kDevProfiles, serialOf(record));
        if (current != oldCurrent) setDeviceValue(current, kDevCurrentProfileID, serialOf(record));
    }
    removeInvalidProfiles();
}

void QVMonitorConfigController::updateProfilesByProfileSyncOn(const QString& sourceSerial,
                                                              bool profileAction) {
    QMutexLocker locker(&m_lockConfig);
    const QVariantList h = getAllDeviceConfigsByDeviceType(kHarrier);
    const QVariantList m = getAllDeviceConfigsByDeviceType(kMerlin);
    if (h.size() + m.size() < 2) return;
    QVariantList ae;
    QVariantMap firstNonAE;
    for (const QVariant& d : h) {
        if (isAE(d.toMap()))
            ae.append(d);
        else if (firstNonAE.isEmpty())
            firstNonAE = d.toMap();
    }
    QString source = sourceSerial;
    if (source.isEmpty()) source = serialOf((!ae.isEmpty() ? ae : !h.isEmpty() ? h : m).first().toMap());
    QVariantMap sourceRecord = getDeviceConfigWithSerialNo(source);
    if (profileAction && typeOf(sourceRecord) == kHarrier && !isAE(sourceRecord) && !ae.isEmpty()) {
        source = serialOf(ae.first().toMap());
        sourceRecord = ae.first().toMap();
    }
    const bool sourceIsHarrier = typeOf(sourceRecord) == kHarrier;
    QSet<QString> aeOnly, notForMerlin;
    QVariantList sourceEntries = entriesOf(sourceRecord);
    auto listed = [&](const QString& id) {
        for (const QVariant& e : std::as_const(sourceEntries))
            if (entryId(e) == id) return true;
        return false;
    };
    for (const QVariant& r : h + m) {
        const QVariantMap record = r.toMap();
        const bool onSource = serialOf(record) == source;
        for (const QVariant& e : entriesOf(record)) {
            const QString id = entryId(e);
            QVariantMap p = getProfileWithID(id);
            if (p.isEmpty()) continue;
            const bool local = isLocalHostWithUserID(p.value(pkey(kPcUserID)).toString());
            const bool plain = local && destinationOf(p) == kDestLocal;
            if (onSource) {
                if (!((!m.isEmpty() && sourceIsHarrier) || isAE(record))) continue;
                if (plain) {
                    if (!ae.isEmpty() && isAE(record) && aeApplication(p)) aeOnly.insert(id);
                } else {
                    notForMerlin.insert(id);
                }
                continue;
            }
            if (!m.isEmpty() && !plain) notForMerlin.insert(id);
            if (isAE(record) && plain && aeApplication(p)) aeOnly.insert(id);
            if (profileAction || listed(id)) continue;
            QVariantMap entry = createDefaultDeviceProfile();
            entry.insert(idKey(), id);
            sourceEntries.append(entry);
            const QString name = p.value(pkey(kPcSettingName)).toString();
            const QString unique = getProfileName(name, source, kNameLimit);
            if (unique != name) setProfileCommonValue(unique, kPcSettingName, id);
            setDeviceValue(sourceEntries, kDevProfiles, source);
        }
    }

    QVariantList aeList, harrierList, merlinList;
    if (profileAction && typeOf(sourceRecord) == kMerlin) {
        aeList = ae.isEmpty() ? QVariantList() : entriesOf(ae.first().toMap());
        harrierList = entriesOf(firstNonAE);
        merlinList = sourceEntries;
    } else {
        aeList = sourceEntries;
        for (const QVariant& e : std::as_const(sourceEntries)) {
            const QString id = entryId(e);
            if (aeOnly.contains(id)) continue;
            harrierList.append(e);
            if (!notForMerlin.contains(id)) merlinList.append(e);
        }
    }
    if (!h.isEmpty()) {
        aeList = sortDeviceProfileListForSingleMode(aeList);
        harrierList = sortDeviceProfileListForSingleMode(harrierList);
        for (const QVariant& d : h)
            setDeviceValue(isAE(d.toMap()) ? aeList : harrierList, kDevProfiles, serialOf(d.toMap()));
    }
    for (const QVariant& d : m)
        setDeviceValue(merlinList, kDevProfiles, serialOf(d.toMap()));
    removeInvalidProfiles();
}

QVariantList QVMonitorConfigController::getSortedProfile(const QVariantList& x, const QVariantList& oldA,
                                                         const QVariantList& newA) {
    if (x.isEmpty() || oldA.isEmpty() || newA.isEmpty() || newA.size() < oldA.size()) return {};
    QStringList unused;
    for (const QVariant& e : oldA)
        unused << entryId(e);
    QVariantList out;
    qsizetype next = 0;
    for (const QVariant& e : x) {
        const qsizetype at = unused.indexOf(entryId(e));
        if (at < 0) {
            out.append(e);
            continue;
        }
        unused.removeAt(at);
        if (next < newA.size()) out.append(newA.at(next++));
    }
    while (next < newA.size())
        out.append(newA.at(next++));
    return out;
}

QVariantList QVMonitorConfigController::sortProfileForProfileSyncOn(const QVariantList& oldDevices,
                                                                    const QVariantList& newDevices,
                                                                    const QString& serial) const {
    QVariantMap oldMerlin, newMerlin, nonAE, aeRecord;
    for (const QVariant& d : oldDevices) {
        const QVariantMap record = d.toMap();
        if (typeOf(record) == kMerlin && serialOf(record) == serial && oldMerlin.isEmpty())
            oldMerlin = record;
        if (typeOf(record) == kHarrier && isAE(record) && aeRecord.isEmpty()) aeRecord = record;
        if (typeOf(record) == kHarrier && !isAE(record) && nonAE.isEmpty()) nonAE = record;
    }
    for (const QVariant& d : newDevices)
        if (serialOf(d.toMap()) == serial && typeOf(d.toMap()) == kMerlin) newMerlin = d.toMap();
    if (oldMerlin.isEmpty() || newMerlin.isEmpty()) return newDevices;
    const QVariantList oldA = entriesOf(oldMerlin), newA = entriesOf(newMerlin);
    const QVariantList harrierList = getSortedProfile(entriesOf(nonAE), oldA, newA);
    const QVariantList aeList = getSortedProfile(entriesOf(aeRecord), oldA, newA);
    const bool anyHarrier = !nonAE.isEmpty() || !aeRecord.isEmpty();
    if (anyHarrier && harrierList.isEmpty() && aeList.isEmpty()) return newDevices;
    QVariantList out;
    for (const QVariant& d : newDevices) {
        QVariantMap record = d.toMap();
        if (typeOf(record) == kMerlin)
            record.insert(dkey(kDevProfiles), newA);
        else if (typeOf(record) == kHarrier && anyHarrier)
            record.insert(dkey(kDevProfiles), isAE(record) ? aeList : harrierList);
        out.append(record);
    }
    return out;
}

void QVMonitorConfigController::updateDeviceConfigForProfileSync(const QString& serial,
                                                                 const QVariantList& entries,
                                                                 bool updateSelected) {
    if (entries.isEmpty()) return;
    QMutexLocker locker(&m_lockConfig);
    const bool sync = storedInteger(getCommonValueForKey(kComProfileSync)) == 1;
    for (const QVariant& d : getAllDevices()) {
        const QVariantMap record = d.toMap();
        const QString s = serialOf(record);
        bool add;
        if (sync)
            add = (typeOf(record) == kHarrier || typeOf(record) == kMerlin) &&
                  (s != serial || updateSelected || serial.isEmpty());
        else
            add = s == serial && updateSelected;
        if (add) setDeviceValue(entriesOf(record) + entries, kDevProfiles, s);
    }
}

QVariantList QVMonitorConfigController::sortProfileForProfileSyncOnAETamarack(const QVariantList& oldDevices,
                                                                              const QVariantList& newDevices,
                                                                              const QString& serial) const {
    QVariantMap oldHarrier, newHarrier, aeRecord;
    for (const QVariant& d : oldDevices) {
        const QVariantMap record = d.toMap();
        if (typeOf(record) != kHarrier) continue;
        if (isAE(record) && aeRecord.isEmpty()) aeRecord = record;
        if (!isAE(record) && serialOf(record) == serial && oldHarrier.isEmpty()) oldHarrier = record;
    }
    for (const QVariant& d : newDevices)
        if (serialOf(d.toMap()) == serial && typeOf(d.toMap()) == kHarrier && !isAE(d.toMap()))
            newHarrier = d.toMap();
    if (oldHarrier.isEmpty() || newHarrier.isEmpty()) return newDevices;
    const QVariantList oldA = entriesOf(oldHarrier), newA = entriesOf(newHarrier);
    const QVariantList aeList = getSortedProfile(entriesOf(aeRecord), oldA, newA);
    if (aeList.isEmpty()) return newDevices;
    QVariantList out;
    for (const QVariant& d : newDevices) {
        QVariantMap record = d.toMap();
        if (typeOf(record) == kHarrier) record.insert(dkey(kDevProfiles), isAE(record) ? aeList : newA);
        out.append(record);
    }
    return out;
}

QString QVMonitorConfigController::getUnusedAppSettingsFolder(const QVariantList& profiles,
                                                              const QString& userId, bool create) {
    if (userId.isEmpty()) {
        QVLOG_WARN("UserID is nil.");
        return QString();
    }
    const QString prefix = getAppSettingsFolderPrefix();
    if (prefix.isEmpty()) {
        QVLOG_WARN("getAppSettingsFolder_Failed to get strUserFullPath.");
        return QString();
    }
    QSet<QString> used;
    for (const QVariant& p : profiles) {
        const QVariantMap profile = p.toMap();
        const QString folder = profile.value(pkey(kPcAppSettingsFolder)).toString();
        if (profile.value(pkey(kPcUserID)).toString() == userId && !folder.isEmpty()) used.insert(folder);
    }
    for (int i = 1; i <= kMaxAppSettingsFolder; ++i) {
        const QString name = QString::fromLatin1(kAppSettingsFolderFormat).arg(i, 5, 10, QLatin1Char('0'));
        const QString path = prefix + QLatin1Char('/') + name;
        if (used.contains(name)) continue;
        if (!create) {
            if (QFileInfo::exists(path)) continue;
            return path;
        }
        // The folder is reserved by creating it: mkdir fails for a name another caller took in the
        // meantime, so two callers never share one.
        if (QDir().mkpath(prefix) && QDir().mkdir(path)) return path;
        if (QFileInfo::exists(path)) continue;
        QVLOG_WARN("getAppSettingsFolder_Failed to create GenerateFolderAsPath.");
        return QString();
    }
    return QString();
}

bool QVMonitorConfigController::isSupportNPForTamarack(const QString& firmwareVersion) const {
    if (m_env.connectedDeviceType() != kHarrier) return false;
    if (firmwareVersion < QLatin1String("0G01")) return false;
    return !(firmwareVersion >= QLatin1String("0S00") && firmwareVersion < QLatin1String("0T00"));
}

QVariantMap QVMonitorConfigController::mergeProfileValueWithDeviceType(const QVariantMap& profile,
                                                                       int deviceType) const {
    QVariantMap out = profile;
    const int t = deviceType;

    // 1. A custom page size the device type cannot feed.
    const bool anySize = inRange(t, 40, 49) || inRange(t, 53, 149);
    const QString sizeKey = pkey(kPcCustomPagesize);
    if (!anySize && out.contains(sizeKey)) {
        const QVariantMap size = out.value(sizeKey).toMap();
        const double w = size.value(QStringLiteral("Width")).toDouble();
        const double h = size.value(QStringLiteral("Height")).toDouble();
        const bool mm = storedInteger(size.value(QStringLiteral("Unit"))).value_or(0) != 0;
        bool fits = mm ? w <= kMaxWidthMM && h <= kMaxHeightMM : w <= kMaxWidthInch && h <= kMaxHeightInch;
        const bool mobile = inRange(t, 30, 39) || t > 169;
        if (!mobile) {
            const double least = mm ? kMinSideMM : kMinSideInch;
            fits = fits && w >= least && h >= least;
        }
        if (!fits) {
            out.remove(sizeKey);
            if (storedInteger(out.value(pkey(kPcPageSizeCode))) == kCustomPageSizeCode)
                out.insert(pkey(kPcPageSizeCode), 0);
        }
    }

    // 2. The application must be on this computer.
    qint64 a = storedInteger(out.value(pkey(kPcApplicationID))).value_or(0);
    if (a == 9999) a = 10000;
    QString location;
    bool check = true;
    if (inRange(a, 100, 199))
        location = getCustomAppValueForKey(2, int(a)).toString();
    else if (inRange(a, 200, 299) || inRange(a, 400, 450))
        location = extAppLocation ? extAppLocation(int(a)) : QString();
    else if (a == 10000)
        location = m_env.applicationPathForBundle(str(qv::kSuitePrefix) + str(kActionPickerTail));
    else
        check = false;
    if (check && (location.isEmpty() || !QFileInfo::exists(location))) a = 0;
    if (out.contains(pkey(kPcApplicationID)) || a != 0) out.insert(pkey(kPcApplicationID), a);

    // 3. OCR languages whose packs are missing.
    const bool packagesUsable = m_env.languageCheckPackage();
    forEachConfig(out, [&](QVariantMap& config) {
        const qint64 d = storedInteger(config.value(fkey(kPfDocType))).value_or(0);
        const qint64 lang = storedInteger(config.value(fkey(kPfPaperLagOcr))).value_or(0);
        if (d == kDocPhoto || d < kDocDocument || d > kDocPhoto) return false;
        if ((d == kDocDocument || d == kDocCard) && (lang == 99 || lang == 9999)) return false;
        if (d == kDocReceipt && (lang == 1000 || lang == 9999)) return false;
        if (!packagesUsable) {
            if (d == kDocDocument) config.insert(fkey(kPfPDFLagOcr), 99);
            config.insert(fkey(kPfPaperLagOcr), d == kDocReceipt ? 1000 : 99);
            return true;
        }
        const qint64 tested =
            d == kDocReceipt && inRange(lang, 1001, 1016) ? kReceiptPack[lang - 1001] : lang;
        if (m_env.isLanguagePackInstalled(int(tested))) return false;
        const int fallback = getDefaultOCRLanguage(int(d));
        config.insert(fkey(kPfPDFLagOcr), fallback);
        config.insert(fkey(kPfPaperLagOcr), fallback);
        return true;
    });

    // 4. A save folder this computer cannot write to.
    if (destinationOf(out) != kDestNetworkFolder) {
        const QFileInfo folder(out.value(pkey(kPcSaveFolder)).toString());
        if (!folder.isDir() || !folder.isReadable() || !folder.isWritable()) {
            QString replacement;
            if ((a == 300 || a == 302 || a == 303 || a == 306) && syncFolderForApplication)
                replacement = syncFolderForApplication(int(a));
            if (replacement.isEmpty()) replacement = getFolderValueForKey(0).toString();
            if (replacement.isEmpty()) replacement = getFolderDefaultValue(0).toString();
            out.insert(pkey(kPcSaveFolder), replacement);
        }
    }
    return out;
}

void QVMonitorConfigController::importScannerProfileForTamarack(const QString& target, const QString& source,
                                                                bool* existCP) {
    if (existCP) *existCP = false;
    if (target.isEmpty() || source.isEmpty() || target == source) return;
    QMutexLocker locker(&m_lockConfig);
    const QVariantMap from = getDeviceConfigWithSerialNo(source);
    const QVariantMap to = getDeviceConfigWithSerialNo(target);
    if (from.isEmpty() || to.isEmpty()) return;
    const bool withFolders = isSupportNPForTamarack(m_env.connectedFirmwareVersion());
    const int targetType = typeOf(to);
    const bool pairSource = typeOf(from) == kHarrier || typeOf(from) == kMerlin;
    const bool aeGain = !isAE(from) && isAE(to);
    const bool lastAE = storedInteger(getLastConnectDeviceValueForKey(kDevAEDevice)).value_or(0) != 0;
    for (const QVariant& entry : entriesOf(from)) {
        QVariantMap copy = getProfileWithID(entryId(entry));
        if (copy.isEmpty() || !isLocalHostWithUserID(copy.value(pkey(kPcUserID)).toString())) continue;
        const qint64 destination = destinationOf(copy);
        if (!(destination == kDestLocal || (withFolders && destination == kDestNetworkFolder))) continue;

        const QString newId = generateUUID();
        copy.insert(pkey(kPcProfileID), newId);
        copy.insert(pkey(kPcSettingName),
                    getProfileName(copy.value(pkey(kPcSettingName)).toString(), target, kNameLimit));
        QVariantMap newEntry = entry.toMap();
        newEntry.insert(idKey(), newId);
        setDeviceValue(entriesOf(getDeviceConfigWithSerialNo(target)) + QVariantList{newEntry}, kDevProfiles,
                       target);

        if (destination != kDestNetworkFolder && mergeAppProfileToProfileForResident) {
            const int app = int(storedInteger(copy.value(pkey(kPcApplicationID))).value_or(0));
            const QVariantMap data = extAppProfileData ? extAppProfileData(app) : QVariantMap();
            const QVariantMap merged =
                mergeAppProfileToProfileForResident(copy, data, m_env.connectedDeviceType(), lastAE);
            if (!merged.isEmpty()) copy = merged;
        }
        copy = mergeProfileValueWithDeviceType(copy, targetType);
        if (destination == kDestLocal && !pairSource && aeGain &&
            storedInteger(copy.value(pkey(kPcDocType))) == kDocReceipt &&
            storedInteger(
                getProfileConfigFromProfileConfigs(mapsOf(copy), kDocReceipt).value(fkey(kPfResolutions))) !=
                4)
            copy.insert(pkey(kPcLongPageSizeScan), 1);
        m_profiles.append(copy);
    }
}

bool QVMonitorConfigController::createDefaultProfilesByProfileSyncWithDeviceType(int deviceType,
                                                                                 const QString& serial) {
    if (deviceType != kHarrier && deviceType != kMerlin) return false;
    QMutexLocker locker(&m_lockConfig);
    QVariantList defaults =
        getDefaultProfilesByAEForTamarack(getDefaultProfiles(deviceType, nullptr, true), serial);
    if (defaults.isEmpty()) {
        QVLOG_WARN("Failed create default profiles.");
        return false;
    }
    const QString me = getCommonValueForKey(kComUserID).toString();
    for (QVariant& p : defaults) {
        QVariantMap profile = p.toMap();
        const QString folder = getUnusedAppSettingsFolder(m_profiles, me, true);
        if (!folder.isEmpty()) profile.insert(pkey(kPcAppSettingsFolder), QFileInfo(folder).fileName());
        p = profile;
        m_profiles.append(profile);
    }
    const QVariantList entries = createAllDeviceProfiles(defaults);
    if (entries.isEmpty()) {
        QVLOG_WARN("Failed create device profiles.");
        return false;
    }
    updateDeviceConfigForProfileSync(serial, entries, true);
    if (markProfileOrderUpdated) markProfileOrderUpdated(serial);
    return true;
}

bool QVMonitorConfigController::chkAndCreateDefaultProfilesByProfileSyncWithSerialNumber(
    const QString& serial) {
    const int t = typeOf(getDeviceConfigWithSerialNo(serial));
    if ((t != kHarrier && t != kMerlin) || isLocalProfilesExistInDeviceWithSerialNumber(serial)) return false;
    if (!createDefaultProfilesByProfileSyncWithDeviceType(t, serial)) return false;
    saveConfig();
    return true;
}

} // namespace qv::config
