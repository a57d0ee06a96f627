// One shared profile list for the scanners of device types 51 and 52, or a list of their own each.

#include "QVMonitorConfigController.h"

#include "QVCommonFunc.h"

#include <QMutexLocker>
#include <QSet>

namespace qv::config {

namespace {

constexpr int kHarrier = 51;
constexpr int kMerlin = 52;
constexpr int kNameLimit = 32;
constexpr int kManagedOrder[] = {17, 19, 51, 18, 52, 16, 32, 30, 31, 23, 40, 50};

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

} // namespace qv::config
