#include "ConfigActions.h"

#include "QVCommonFunc.h"
#include "QVMonitorConfigController.h"

#include <QMutexLocker>

namespace qv::config {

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
        const QString oldRoot = store->getFolderValueForKey(0).toString();
        const QString oldName = store->getCommonValueForKey(kComUserName).toString();
        const auto oldSync = storedInteger(store->getCommonValueForKey(kComProfileSync));
        store->setCommonInfo(common);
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
        if ((type == 51 || type == 52) && newSync != oldSync) {
            if (newSync == 1)
                store->updateProfilesByProfileSyncOn(selectedSerial, false);
            else
                store->updateProfilesByProfileSyncOff(selectedSerial);
        }
    }
    return store->saveConfig() == kConfigSuccess ? 0 : kActionSaveFailed;
}

} // namespace qv::config
