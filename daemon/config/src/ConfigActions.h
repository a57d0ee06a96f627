#pragma once

// The store side of the home application's settings requests: what the bus dispatch runs for a
// request and what it answers.

#include <QString>
#include <QVariantMap>

namespace qv::config {

class QVMonitorConfigController;

namespace action {
inline constexpr char kProfileOpen[] = "ACTION_PROFILE_OPEN";
inline constexpr char kEnvSettingOpen[] = "ACTION_ENVSETTING_OPEN";
inline constexpr char kEnvSettingSave[] = "ACTION_ENVSETTING_SAVE";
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

} // namespace qv::config
