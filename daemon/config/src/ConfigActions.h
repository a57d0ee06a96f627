#pragma once

// The store side of the home application's settings requests: what the bus dispatch runs for a
// request and what it answers.

#include <QString>
#include <QVariantMap>

#include <functional>

namespace qv::config {

class QVMonitorConfigController;

namespace action {
inline constexpr char kProfileOpen[] = "ACTION_PROFILE_OPEN";
inline constexpr char kEnvSettingOpen[] = "ACTION_ENVSETTING_OPEN";
inline constexpr char kEnvSettingSave[] = "ACTION_ENVSETTING_SAVE";
inline constexpr char kProfileSaveAll[] = "ACTION_PROFILE_SAVE_ALL";
inline constexpr char kWizardDeviceConnect[] = "ACTION_DAZU_WIZARD_DEVICE_CONNECT";
} // namespace action

namespace reply {
inline constexpr char kErrorCode[] = "ERROR_CODE";
inline constexpr char kCommon[] = "Common";
inline constexpr char kProfiles[] = "Profiles";
inline constexpr char kDevices[] = "Devices";
inline constexpr char kTemplates[] = "Templates";
inline constexpr char kExtAppSettings[] = "ExtAppSettings";
inline constexpr char kUpdateProfile[] = "UpdateProfile";
inline constexpr char kAccountChange[] = "AccountChange";
inline constexpr char kDeviceSerialNo[] = "DeviceSerialNo";
inline constexpr char kCurrentProfileID[] = "Current Profile ID";
} // namespace reply

// "ERROR_CODE" of a request whose save failed.
inline constexpr int kActionSaveFailed = 3;

// ACTION_PROFILE_OPEN and ACTION_ENVSETTING_OPEN: refreshes the application lists, saves and
// answers with the whole configuration.
QVariantMap handleProfileOpen(QVMonitorConfigController* store);
// ACTION_ENVSETTING_SAVE: takes the sent common settings over (moving this computer's save folders
// when asked, telling the host information of a new user name, switching profile sync for the
// Harrier and Merlin scanners) and saves. The "ERROR_CODE" of the answer: 0 or 3.
int handleEnvSettingSave(QVMonitorConfigController* store, const QVariantMap& request,
                         const QString& selectedSerial);

// ACTION_PROFILE_APPADD: takes the sent custom applications ("Application List") and their index
// ("CustomAppIndex") over and saves. The "ERROR_CODE" of the answer: 0 or 3.
int handleProfileAppAdd(QVMonitorConfigController* store, const QVariantMap& request);

// ACTION_PROFILE_SAVE_ALL, the store's part: takes the sent profiles over, stores each sent device's
// profile list and current profile (reordered first for the profile-synchronised Harrier and Merlin
// scanners), tidies the profiles and saves. `markProfileOrderUpdated` is the shell's mark of a
// changed profile order, called for the Harrier and Merlin scanners. The "ERROR_CODE" of the
// answer: 0, or 3 when the devices cannot be stored or the save fails; nothing unsaved stays behind
// a failure.
int handleProfileSaveAll(QVMonitorConfigController* store, const QVariantMap& request,
                         const std::function<void(const QString& serial)>& markProfileOrderUpdated);

// ACTION_DEVICE_PROFILECHANGE, the store's part: the scanner's current profile, saved. 0, or 3 when
// the scanner has no record or the save fails.
int handleDeviceProfileChange(QVMonitorConfigController* store, const QString& serial,
                              const QString& profileID);
// ACTION_PROFILE_DEVCHANGE, the store's part for the newly selected scanner: its default profiles
// when profile sharing calls for them (true when some were made), and its list by device mode.
bool handleSelectDeviceProfiles(QVMonitorConfigController* store, const QString& serial);
// ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD, the store's part: the merged profiles joined to the stored
// ones by id, each sent device's profile list and current profile, tidied and saved. The results
// are not reported: the cloud merge has nothing to go back to.
void handleProfileSaveAllForCloud(QVMonitorConfigController* store, const QVariantMap& request);
// ACTION_PROFILE_IMPORT_SAVE, the store's part: the custom applications ("Application List",
// "CustomAppIndex"), the profiles and the devices' lists taken over, then as the save of all
// profiles. 0, or 3 with nothing unsaved left behind.
int handleProfileImportSave(QVMonitorConfigController* store, const QVariantMap& request,
                            const std::function<void(const QString& serial)>& markProfileOrderUpdated);

} // namespace qv::config
