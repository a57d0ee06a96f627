#pragma once

// What the pages and other windows read of the preferences slice. Each query reads one snapshot of
// the profile windows' store (or the tree given) and answers a fixed fallback when the store, the
// slice, the entry or a match is missing.

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/Device.h"

#include "QVReduxKit/Store.h"

#include <QList>
#include <QStringList>

namespace qv::preferences {

using StateSnapshot = std::optional<qv::redux::StateDict>;
// The profile windows' store's current state; none without a store.
StateSnapshot preferencesSnapshot();

QString getCommonUserName(const StateSnapshot& state = preferencesSnapshot());
qint64 getCommonColor(const StateSnapshot& state = preferencesSnapshot());
QString getCommonAccountName(const StateSnapshot& state = preferencesSnapshot());
qint64 getCommonAccountColor(const StateSnapshot& state = preferencesSnapshot());
QList<qv::profiles::QVTaxSettings> getCommonTaxs(const StateSnapshot& state = preferencesSnapshot());
QList<qv::profiles::QVDevice> getDevices(const StateSnapshot& state = preferencesSnapshot());
QStringList getUserIconList(const StateSnapshot& state = preferencesSnapshot());
QVariantMap getExtAppSettings(const StateSnapshot& state = preferencesSnapshot());
// The scanner chosen in the scanner list, and the type of the listed scanner of its serial number.
qv::profiles::QVSelectDevice getLastSelectDevice(const StateSnapshot& state = preferencesSnapshot());
qint64 getLastSelectDeviceType(const StateSnapshot& state = preferencesSnapshot());
// The first listed scanner of the detail record's serial number.
qv::profiles::QVDevice getSelectScanner(const StateSnapshot& state = preferencesSnapshot());
qint64 getSelectScannerType(const StateSnapshot& state = preferencesSnapshot());
qint64 getSelectScannerIsAE(const StateSnapshot& state = preferencesSnapshot());
QString getSelectScannerSerialNo(const StateSnapshot& state = preferencesSnapshot());

// The name a scanner is shown by: the models known by name alone keep it, the others add the
// serial number.
QString getScannerName(const qv::profiles::QVDevice& device);

// 1 the same folder, 2 the new folder inside the old one, 3 the old inside the new one, 0 neither.
// Paths are compared absolute and cleaned, links resolved where they exist.
qint64 getFolderRelationShip(const QString& oldPath, const QString& newPath);

// Whether a profile of the current user uses the value: "ApplicationID" (decided by the first
// profile of that application), "SaveFolder" (the folder or one inside it).
bool isExistInProfiles(const QVariant& keyValue, const QString& key,
                       const StateSnapshot& state = preferencesSnapshot());

// The scanner chosen in the daemon's menu (its "SelectDevice" preference); "" without one.
QString getMenuSelectDevice();
// Whether the data folder of the slice's settings exists and can be read and written.
bool checkRootFolderAccess(const StateSnapshot& state = preferencesSnapshot());
// Tells the scan daemon that the cloud account changed; a failed send is logged.
void sendToResidentForAccountChange();

// The settings under the slice's "Common"; none without a store, a slice or decodable settings.
std::optional<qv::profiles::QVComSetting> commonOf(const StateSnapshot& state = preferencesSnapshot());
// Puts the settings under the slice's "Common" through the store; nothing without a store.
void updateCommon(const qv::profiles::QVComSetting& common);

// What decides whether the preferences window may open now, as the application reports it.
struct OpenEnvConditions {
    bool anyWindowHasSheet = false;
    bool scanning = false;
    bool wizardRunning = false;
    bool isHomeApplication = true;
    struct MainWindow {
        bool enabled = true;
        bool contentWindowExists = false;
        bool contentWindowHasSheet = false;
    };
    std::optional<MainWindow> mainWindow; // none without the main window's controller
    bool applicationHasModalWindow = false;
    bool scanInvalid = false;
    // The profile windows in the Windows menu (1 scan, 2 preferences, 4 edit, 8 add; 2 when the scan
    // window has sheets); none without the profile side's controller.
    std::optional<qint64> profileOpenWindows;
};
// Whether the preferences window may open: no sheet, scan or wizard in the way, the main window
// free, and no profile window but the scan window open.
bool canOpenEnv(const OpenEnvConditions& conditions);

// 1 when the signed-in account differs from the one recorded at opening (which then becomes the
// recorded one), 0 otherwise or without an account or a recorded one.
qint64 checkAccountChange(std::optional<QString>& recordedAccountID,
                          const std::optional<QString>& cloudAccountID);

} // namespace qv::preferences
