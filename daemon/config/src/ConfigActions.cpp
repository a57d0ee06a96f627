/*
 * Each handler here carries out one settings request on the store: it changes values in memory,
 * has the store save them and turns the outcome into the answer. Handlers that read a value and
 * then act on it hold the store's configLock across those steps, so the old and new values they
 * compare belong together. Order matters throughout: old values are read before they are
 * overwritten, profiles go in before the devices' lists, and tidying comes after both. The import
 * hands over to the save of all profiles, and both that save and the cloud one use the shared
 * helper for device entries.
 */
#include "ConfigActions.h"

#include "QVCommonFunc.h"
#include "QVMonitorConfigController.h"

#include <QMutexLocker>

namespace qv::config {

namespace {

// The device records' profile lists and current profiles from the sent device dictionaries, in
// order; false at the first entry without a serial number (the entries before it are stored).
bool storeDeviceProfileSelections(QVMonitorConfigController* store, const QVariant& devices) {
    // A request without the key yields an invalid QVariant and fails here too, while an empty list
    // passes and stores nothing.
    if (devices.typeId() != QMetaType::QVariantList) return false;
    for (const QVariant& entry : devices.toList()) {
        const QVariantMap device = entry.toMap();
        const QString serial = device.value(str(reply::kDeviceSerialNo)).toString();
        // An entry that is not a map turns into an empty map above, so it also ends the loop here.
        if (serial.isEmpty()) return false;
        store->setDeviceValue(device.value(dkey(kDevProfiles)), kDevProfiles, serial);
        store->setDeviceValue(device.value(str(reply::kCurrentProfileID)), kDevCurrentProfileID, serial);
    }
    return true;
}

} // namespace

// The lists are refreshed before the save so that the file and the answer both hold the fresh
// ones. A failed save changes only the code to 3; the whole configuration is still sent.
QVariantMap handleProfileOpen(QVMonitorConfigController* store) {
    store->refreshExtAppList();
    store->refreshPreDefineAppList();
    const int saved = store->saveConfig();
    return {{str(reply::kErrorCode), saved == kConfigSuccess ? 0 : kActionSaveFailed},
            {str(reply::kCommon), store->getCommonInfo()},
            {str(reply::kProfiles), store->getProfiles()},
            {str(reply::kDevices), store->getAllDevices()},
            {str(reply::kTemplates), store->getTemplates()},
            {str(reply::kExtAppSettings), store->getAllExtAppProfiles()}};
}

int handleEnvSettingSave(QVMonitorConfigController* store, const QVariantMap& request,
                         const QString& selectedSerial) {
    const QVariantMap common = request.value(str(reply::kCommon)).toMap();
    {
        QMutexLocker locker(&store->configLock());
        // These three must be read before setCommonInfo replaces them, since the steps below act
        // only on a difference between old and new.
        const QString oldRoot = store->getFolderValueForKey(0).toString();
        const QString oldName = store->getCommonValueForKey(kComUserName).toString();
        const auto oldSync = storedInteger(store->getCommonValueForKey(kComProfileSync));
        store->setCommonInfo(common);
        // Folders move only when the request asks for it and the root really differs, so sending
        // the same root again moves nothing.
        if (storedInteger(request.value(str(reply::kUpdateProfile))) == 1) {
            const QString newRoot = store->getFolderValueForKey(0).toString();
            if (newRoot != oldRoot) store->updateLocalHostSaveFolder(newRoot, oldRoot);
        }
        const QString newName = store->getCommonValueForKey(kComUserName).toString();
        if (newName != oldName) {
            QVCommonFunc::updateHostInfoForKey(kHostUserName, newName);
            QVCommonFunc::updateHostInfoForKey(kHostHasModifiedUserName, 1);
        }
        // The profiles of this computer carry the user's name and colour; after an account change
        // a single-mode scanner's list is tidied as well.
        const auto type = storedInteger(store->getDeviceValueForKey(kDevDeviceType, selectedSerial));
        if (storedInteger(request.value(str(reply::kAccountChange))) == 1 &&
            (store->isDeviceSingleModeWithSerialNo(selectedSerial) || type == 51))
            store->updateProfilesByDeviceMode(selectedSerial);
        else
            store->updateLocalHostProfilesUserNameAndUserColor(selectedSerial);
        const auto newSync = storedInteger(store->getCommonValueForKey(kComProfileSync));
        // Only a change of the sync value reworks the profiles. With type 51, a stored 0 and a
        // sent 1 take the "on" path; a stored 1 and any other new value take the "off" path.
        if ((type == 51 || type == 52) && newSync != oldSync) {
            if (newSync == 1)
                store->updateProfilesByProfileSyncOn(selectedSerial, false);
            else
                store->updateProfilesByProfileSyncOff(selectedSerial);
        }
    }
    return store->saveConfig() == kConfigSuccess ? 0 : kActionSaveFailed;
}

int handleProfileAppAdd(QVMonitorConfigController* store, const QVariantMap& request) {
    // The request says "CustomAppIndex" where the key table has "Custom App Index", so the value
    // is handed over by its index constant and not by the request's key.
    store->setCommonValue(request.value(QStringLiteral("Application List")), kComApplicationList);
    store->setCommonValue(request.value(QStringLiteral("CustomAppIndex")), kComCustomAppIndex);
    return store->saveConfig() == kConfigSuccess ? 0 : kActionSaveFailed;
}

int handleProfileSaveAll(QVMonitorConfigController* store, const QVariantMap& request,
                         const std::function<void(const QString& serial)>& markProfileOrderUpdated) {
    QMutexLocker locker(&store->configLock());
    const QString serial = request.value(str(reply::kDeviceSerialNo)).toString();
    store->setProfiles(request.value(str(reply::kProfiles)).toList());
    const auto type = storedInteger(store->getDeviceValueForKey(kDevDeviceType, serial));
    const bool sync = storedInteger(store->getCommonValueForKey(kComProfileSync)) == 1;
    const QVariant sent = request.value(str(reply::kDevices));
    QVariant devices = sent;
    // Anything but a list skips the sorting and is refused by storeDeviceProfileSelections below.
    if (sync && sent.typeId() == QMetaType::QVariantList) {
        // Type 51 with an AEDevice value of 1 keeps the order that was sent.
        if (type == 51 && storedInteger(store->getDeviceValueForKey(kDevAEDevice, serial)) != 1)
            devices =
                store->sortProfileForProfileSyncOnAETamarack(store->getAllDevices(), sent.toList(), serial);
        else if (type == 52)
            devices = store->sortProfileForProfileSyncOn(store->getAllDevices(), sent.toList(), serial);
    }
    if (!storeDeviceProfileSelections(store, devices)) {
        // The profiles taken over above must not reach the file with the next save.
        store->reopenConfig();
        return kActionSaveFailed;
    }
    store->updateProfilesByDeviceMode(serial);
    store->removeInvalidProfiles();
    // The mark is set before the save, so the saved state can include it; an empty callback is
    // skipped.
    if ((type == 51 || type == 52) && markProfileOrderUpdated) markProfileOrderUpdated(serial);
    if (store->saveConfig() != kConfigSuccess) return kActionSaveFailed;
    // This pass works on the profiles after the first save, so its changes need a second one. Type
    // 52 is done after one save.
    if (type == 51 && sync) {
        store->updateProfilesByProfileSyncOn(serial, true);
        if (store->saveConfig() != kConfigSuccess) return kActionSaveFailed;
    }
    return 0;
}

int handleDeviceProfileChange(QVMonitorConfigController* store, const QString& serial,
                              const QString& profileID) {
    {
        QMutexLocker locker(&store->configLock());
        // Reading the serial number back under itself shows whether the scanner has a record. The
        // empty case is refused first, because a missing value also converts to an empty string
        // and would compare equal.
        if (serial.isEmpty() || store->getDeviceValueForKey(kDevDeviceSerialNo, serial).toString() != serial)
            return kActionSaveFailed;
        if (store->setDeviceValue(profileID, kDevCurrentProfileID, serial) != kConfigSuccess)
            return kActionSaveFailed;
    }
    return store->saveConfig() == kConfigSuccess ? 0 : kActionSaveFailed;
}

// The return value tells only whether default profiles were made, and is taken before the list is
// adjusted to the device mode.
bool handleSelectDeviceProfiles(QVMonitorConfigController* store, const QString& serial) {
    QMutexLocker locker(&store->configLock());
    const bool created = store->chkAndCreateDefaultProfilesByProfileSyncWithSerialNumber(serial);
    store->updateProfilesByDeviceMode(serial);
    store->saveConfig();
    return created;
}

void handleProfileSaveAllForCloud(QVMonitorConfigController* store, const QVariantMap& request) {
    QMutexLocker locker(&store->configLock());
    const QString serial = request.value(str(reply::kDeviceSerialNo)).toString();
    store->mergeProfilesByID(request.value(str(reply::kProfiles)).toList());
    // A bad entry does not stop the work here: the entries stored before it stay and are saved
    // with the merged profiles.
    storeDeviceProfileSelections(store, request.value(str(reply::kDevices)));
    store->updateProfilesByDeviceMode(serial);
    store->removeInvalidProfiles();
    store->saveConfig();
}

int handleProfileImportSave(QVMonitorConfigController* store, const QVariantMap& request,
                            const std::function<void(const QString& serial)>& markProfileOrderUpdated) {
    {
        // The inner scope releases the lock before handleProfileSaveAll takes it again. Both
        // values are set first so that its save writes them, and its reopenConfig drops them along
        // with the profiles when the devices are refused.
        QMutexLocker locker(&store->configLock());
        store->setCommonValue(request.value(QStringLiteral("Application List")), kComApplicationList);
        store->setCommonValue(request.value(QStringLiteral("CustomAppIndex")), kComCustomAppIndex);
    }
    // The rest is the save of all profiles, which drops everything unsaved when it fails.
    return handleProfileSaveAll(store, request, markProfileOrderUpdated);
}

} // namespace qv::config
