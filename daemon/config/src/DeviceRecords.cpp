// Device records: a connecting scanner gets or refreshes its record with its first profiles; a
// removed scanner takes along what only it used.

#include "QVMonitorConfigController.h"

#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace qv::config {

namespace {

// Gate for checkAndAddDefaultDeviceProfiles through isDeviceType: a scanner whose type is not
// listed here gets no record at all.
constexpr int kAcceptedTypes[] = {16, 17, 18, 19, 23, 30, 31, 32, 40, 50, 51, 52};
// Types whose default device name carries the serial number as "model-serial"; the others get the
// bare model name.
constexpr int kSerialSuffixTypes[] = {16, 17, 19, 32, 50, 51};
// On removal, these types have their Wi-Fi entries cleared by serial number as well as by MAC
// address.
constexpr int kWifiSerialTypes[] = {17, 18, 19, 50, 51, 52};
constexpr int kHarrierType = 51;
constexpr int kMerlinType = 52;

// The array size is deduced, so a type can be added to a list above without keeping a count in
// step.
template <size_t N> bool among(const int (&list)[N], int v) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

constexpr char kScannerInfo[] = "AutoConnectInfo_ScannerInfo";
constexpr char kMacAddress[] = "MacAddress";
constexpr char kSerialNo[] = "SerialNo";

} // namespace

bool QVMonitorConfigController::isDeviceType(int deviceType) {
    return among(kAcceptedTypes, deviceType);
}

// Writes colour 1 only when no colour is stored, so calling it again does not overwrite a colour
// already chosen.
void QVMonitorConfigController::setValidateUserColor() {
    if (getCommonValueForKey(kComUserColor).isValid()) return;
    // A free colour proposed by the scanner itself needs the scanner-profile transfer; the first
    // colour serves meanwhile.
    setCommonValue(1, kComUserColor);
}

// Modes 2 and 3 count as single mode. A record without a stored mode compares unequal to both and
// gives false.
bool QVMonitorConfigController::isDeviceSingleModeWithSerialNo(const QString& serial) const {
    const auto mode = storedInteger(getDeviceValueForKey(kDevDeviceMode, serial));
    return mode == 2 || mode == 3;
}

// Finds the record in three steps, each tried only if the one before gave nothing: the scanner's
// own record, a copy built from local profiles already known, then fresh defaults. The result goes
// to the front of m_devices, so a reconnecting scanner also moves to the front.
void QVMonitorConfigController::checkAndAddDefaultDeviceProfiles(int t, const QString& serial) {
    if (serial.isEmpty() || !isDeviceType(t)) return;
    if (setShowDefaultProfileMessage) setShowDefaultProfileMessage(false);
    const QString firmware = m_env.connectedFirmwareVersion();
    // Held to the end of the method. checkCurrentProfileID and deviceProfilesWhere lock
    // m_lockConfig again while it is held here, so the mutex has to stay recursive.
    QMutexLocker locker(&m_lockConfig);
    const QVariantMap existing = getDeviceConfigWithSerialNo(serial);
    const bool managed = m_env.profileManagedType() == 1;
    const bool pair = t == kHarrierType || t == kMerlinType;
    const bool sync = storedInteger(getCommonValueForKey(kComProfileSync)) == 1;
    QVariantMap record;
    bool reorder = false;
    QVariantList newEntries;

    if (!existing.isEmpty()) {
        record = existing;
        // The old record is taken out here and put back, refreshed, by the prepend below; without
        // the removal the serial number would appear twice.
        removeDeviceConfigWithSerialNo(serial);
    } else if (managed || (pair && sync)) {
        // Take over the local profiles of the last scanner of this type (or of the pair's other
        // model when the profiles are shared).
        QVariantList profiles =
            getLocalProfilesOfLastConnectDevice(t, true, t == kHarrierType && m_env.isAETamarackDevice());
        // With shared profiles the second try goes to the other model: type 51 looks at 52, and 52
        // looks at 51. If that is empty too although a scanner of the pair is known, the defaults
        // are created with reorder set and the order is published at the end.
        if (pair && sync && profiles.isEmpty()) {
            profiles = getLocalProfilesOfLastConnectDevice(t == kHarrierType ? kMerlinType : kHarrierType,
                                                           false, false);
            if (profiles.isEmpty() && (!getAllDeviceConfigsByDeviceType(kHarrierType).isEmpty() ||
                                       !getAllDeviceConfigsByDeviceType(kMerlinType).isEmpty())) {
                if (setShowDefaultProfileMessage) setShowDefaultProfileMessage(true);
                reorder = true;
            }
        }
        // With no profiles found, the record stays empty and the defaults branch below takes over.
        if (!profiles.isEmpty()) record = copyDeviceConfigByDeviceType(t, profiles, serial);
    }

    if (record.isEmpty()) {
        record = createDefaultDeviceWithDeviceType(t);
        record.insert(dkey(kDevDeviceSerialNo), serial);
        // Remembered before the defaults are created, so that the check at the end of this branch
        // can tell whether a colour was added meanwhile and has to be sent out.
        const bool hadColour = getCommonValueForKey(kComUserColor).isValid();
        bool maker = false;
        QVariantList defaults = getDefaultProfiles(t, &maker, reorder);
        if (defaults.isEmpty()) QVLOG_ERROR("Failed create default profiles.");
        // A maker's own set is used as it is. Otherwise the region filter runs first and its
        // result is passed on to the AE filter.
        if (!maker) {
            defaults = getDefaultProfilesByRegion(defaults);
            defaults = t == kHarrierType ? getDefaultProfilesByAEForTamarack(defaults, serial)
                                         : getDefaultProfilesByAE(defaults);
        }
        const QString me = getCommonValueForKey(kComUserID).toString();
        const QString makerFolders = m_env.makerAppSettingsFolderPath();
        QString preferred;
        for (QVariant& p : defaults) {
            QVariantMap profile = p.toMap();
            const auto templateId = storedInteger(profile.value(pkey(kPcTemplateID)));
            // If several profiles carry one of these template numbers, the last one wins.
            if (templateId == 36 || templateId == 47)
                preferred = profile.value(pkey(kPcProfileID)).toString();
            // m_profiles grows at the end of each pass, so this search already sees the folders
            // given to the earlier defaults. Collecting the profiles and appending them after the
            // loop would hide those folders from it.
            const QString folder = getUnusedAppSettingsFolder(m_profiles, me, true);
            const QString makerFolder = profile.value(pkey(kPcAppSettingsFolder)).toString();
            if (maker && !makerFolder.isEmpty() && !makerFolders.isEmpty() && !folder.isEmpty())
                QVCommonFunc::copyFolder(makerFolders + QLatin1Char('/') + makerFolder, folder);
            // The profile stores just the folder's last path component, while the copy above needs
            // the full path.
            if (!folder.isEmpty()) profile.insert(pkey(kPcAppSettingsFolder), QFileInfo(folder).fileName());
            // Writes the change back into defaults, because createAllDeviceProfiles builds the
            // device entries from that list after the loop.
            p = profile;
            m_profiles.append(profile);
        }
        newEntries = createAllDeviceProfiles(defaults);
        if (!newEntries.isEmpty()) {
            // The first entry is the starting choice for the current profile. The preferred one
            // may replace it below: type 16 with a template 36 profile starts on that profile,
            // while type 51 stays on the first entry.
            record.insert(dkey(kDevCurrentProfileID),
                          newEntries.first().toMap().value(str(key::kDevProfileID)));
            record.insert(dkey(kDevProfiles), newEntries);
        }
        if (!maker && t != 17 && t != 19 && t != kHarrierType && !preferred.isEmpty())
            record.insert(dkey(kDevCurrentProfileID), preferred);
        if (!hadColour && getCommonValueForKey(kComUserColor).isValid() && sendProfileSync)
            sendProfileSync(getCommonInfo());
    }
    // A taken-over record starts from the defaults too: it needs its scanner's name.
    if (record.value(dkey(kDevDeviceName)).toString().isEmpty()) {
        const QString model = m_env.modelName(t);
        record.insert(dkey(kDevDeviceName),
                      among(kSerialSuffixTypes, t) ? QStringLiteral("%1-%2").arg(model, serial) : model);
    }

    // Set on each path, so a record that already existed also picks up the firmware version
    // reported at this connection.
    record.insert(dkey(kDevFirmwareVersion), firmware);
    const auto category = storedInteger(record.value(dkey(kDevFirmCategory)));
    // A missing category and -1 both mean undecided; another stored value is kept. Type 32 is
    // written back as -1, so the next connection enters this branch again.
    if (!category || *category == -1) {
        if (t == 32) {
            // Which variant a Robin is can only be asked of the scan session.
            QVLOG_WARN("Get device whether is BCP failed.");
            record.insert(dkey(kDevFirmCategory), -1);
        } else {
            record.insert(dkey(kDevFirmCategory), 0);
        }
    }
    // Has to come before the steps below, which look the device up by its serial number in the
    // stored configuration.
    m_devices.prepend(record);

    if (pair) {
        // Creates the defaults for a pair scanner whose list holds no profile of type 0. The
        // outcome replaces the message flag set earlier in this call.
        if (!isLocalProfilesExistInDeviceWithSerialNumber(serial)) {
            const bool created = createDefaultProfilesByProfileSyncWithDeviceType(t, serial);
            if (setShowDefaultProfileMessage) setShowDefaultProfileMessage(created);
        }
        if (reorder) {
            updateDeviceConfigForProfileSync(serial, newEntries, false);
            if (markProfileOrderUpdated) markProfileOrderUpdated(serial);
        }
    }
    // A record that was just created had its current profile chosen above, so this check is for
    // returning scanners.
    if (!existing.isEmpty()) checkCurrentProfileID(serial);
    if (managed) removeDeviceConfigWithDeviceType(t, false);
}

// Moves the current profile of a type 16, 32 or 50 scanner off destination 2 or kDestCloud. The
// first profile in the device's own order with destination 0 becomes current; if there is none,
// the selection stays as it was.
void QVMonitorConfigController::checkCurrentProfileID(const QString& serial) {
    QMutexLocker locker(&m_lockConfig);
    const QVariantMap device = getDeviceConfigWithSerialNo(serial);
    const auto type = storedInteger(device.value(dkey(kDevDeviceType)));
    if (type != 32 && type != 16 && type != 50) return;
    const auto destination =
        storedInteger(getProfileWithCurrentDeviceSerialNo(serial).value(pkey(kPcDestination)));
    if (destination != 2 && destination != kDestCloud) return;
    for (const QString& id : getDeviceAllProfileID(serial)) {
        const QVariantMap profile = getProfileWithID(id);
        if (profile.isEmpty()) continue;
        // A profile without a stored destination counts as destination 0 and can be chosen.
        if (storedInteger(profile.value(pkey(kPcDestination))).value_or(0) == 0) {
            setDeviceValue(id, kDevCurrentProfileID, serial);
            return;
        }
    }
}

// Removes the device record, then the profiles nothing else refers to, then the Wi-Fi entries. An
// empty serial and an unknown serial return different error codes, and neither changes anything.
int QVMonitorConfigController::removeDeviceWithSerialNo(const QString& serial) {
    if (serial.isEmpty()) return kConfigBadDevice;
    QMutexLocker locker(&m_lockConfig);
    const QVariantMap device = getDeviceConfigWithSerialNo(serial);
    if (device.isEmpty()) return kConfigDeviceNotFound;
    // The MAC address and type are read from the copy now, because the record is gone by the time
    // the Wi-Fi entries are cleared.
    const QString mac = device.value(dkey(kDevMacAddress)).toString();
    const int type = int(storedInteger(device.value(dkey(kDevDeviceType))).value_or(0));
    removeDeviceConfigWithSerialNo(serial);
    // Must follow the removal of the record: a profile counts as used while a device lists it, so
    // in the other order this scanner's own profiles would survive.
    removeInvalidProfiles();
    removeFromWifiConnectedScannerWithMacAddress(mac);
    removeFromWifiConnectedMacAddressWithMacAddress(mac);
    removeWifiInfoWithMacAddress(mac);
    if (among(kWifiSerialTypes, type)) {
        removeFromWifiConnectedScannerWithSerialNumber(serial);
        removeWifiInfoWithSerialNumber(serial);
    }
    // If the removed scanner was the current Wi-Fi scanner, its information has just been cleared.
    // The last entry of the connected list then takes its place; with an empty list the value
    // stays unset.
    const QVariantList connected = getCommonValueForKey(kComWifiConnectedScanner).toList();
    if (!getCommonValueForKey(kComWifiInfo).isValid() && !connected.isEmpty())
        setCommonValue(connected.last().toMap().value(str(kScannerInfo)), kComWifiInfo);
    return kConfigSuccess;
}

namespace {

// Drops the first list entry whose nested scanner information has the given value in the given
// field, then stores the shortened list. An empty value is refused because an entry lacking the
// field also reads as an empty string and would match.
void removeFirstConnected(QVMonitorConfigController* store, const char* field, const QString& value) {
    const QVariant raw = store->getCommonValueForKey(kComWifiConnectedScanner);
    if (!raw.isValid() || value.isEmpty()) return;
    QVariantList list = raw.toList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toMap().value(str(kScannerInfo)).toMap().value(str(field)).toString() != value)
            continue;
        list.removeAt(i);
        store->setCommonValue(list, kComWifiConnectedScanner);
        return;
    }
}

// Clears the current Wi-Fi information only if it belongs to the given scanner. The guard against
// an empty value matters here too, since absent information also compares as an empty string.
void removeWifiInfo(QVMonitorConfigController* store, const char* field, const QString& value) {
    if (value.isEmpty()) return;
    if (store->getCommonValueForKey(kComWifiInfo).toMap().value(str(field)).toString() == value)
        store->removeCommonValueForKey(kComWifiInfo);
}

} // namespace

void QVMonitorConfigController::removeFromWifiConnectedScannerWithMacAddress(const QString& mac) {
    removeFirstConnected(this, kMacAddress, mac);
}

void QVMonitorConfigController::removeFromWifiConnectedScannerWithSerialNumber(const QString& serial) {
    removeFirstConnected(this, kSerialNo, serial);
}

// Unlike the connected scanner list, this one holds plain address strings. One occurrence is
// removed, and the stored value is not rewritten when the address is absent.
void QVMonitorConfigController::removeFromWifiConnectedMacAddressWithMacAddress(const QString& mac) {
    const QVariant raw = getCommonValueForKey(kComWifiConnectedMacAddress);
    if (!raw.isValid() || mac.isEmpty()) return;
    QVariantList list = raw.toList();
    const qsizetype at = list.indexOf(QVariant(mac));
    if (at < 0) return;
    list.removeAt(at);
    setCommonValue(list, kComWifiConnectedMacAddress);
}

void QVMonitorConfigController::removeWifiInfoWithMacAddress(const QString& mac) {
    removeWifiInfo(this, kMacAddress, mac);
}

void QVMonitorConfigController::removeWifiInfoWithSerialNumber(const QString& serial) {
    removeWifiInfo(this, kSerialNo, serial);
}

// Keeps the order of the device's list and any duplicates; entries without a profile ID are
// skipped.
QStringList QVMonitorConfigController::getAllProfilesIDByDeviceProfiles(const QVariantList& deviceProfiles) {
    QStringList ids;
    for (const QVariant& entry : deviceProfiles) {
        const QVariant id = entry.toMap().value(str(key::kDevProfileID));
        if (id.isValid()) ids << id.toString();
    }
    return ids;
}

QStringList QVMonitorConfigController::getDeviceAllProfileID(const QString& serial) const {
    return getAllProfilesIDByDeviceProfiles(getDeviceValueForKey(kDevProfiles, serial).toList());
}

// IDs that no longer resolve to a stored profile are not counted. A profile counts when its user
// ID is not that of the local host.
int QVMonitorConfigController::getOtherHostProfilesCount(const QString& serial) const {
    int count = 0;
    for (const QString& id : getDeviceAllProfileID(serial)) {
        const QVariantMap profile = getProfileWithID(id);
        if (!profile.isEmpty() && !isLocalHostWithUserID(profile.value(pkey(kPcUserID)).toString())) ++count;
    }
    return count;
}

bool QVMonitorConfigController::hasOtherHostProfiles(const QString& serial) const {
    return getOtherHostProfilesCount(serial) > 0;
}

} // namespace qv::config
