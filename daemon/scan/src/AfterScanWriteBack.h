#pragma once

// What the daemon keeps in the scan's profile once the files reached their target: the settings an
// extension application stored for itself and those changed in the after-scan action menu; and the
// launch records of the target applications for the menu's ordering.

#include <QString>
#include <QVariantMap>

namespace qv::resident {
class QVMonitorConfig;
}

namespace qv::resident::scan {

// Whether the profile's target (its "Application ID") is an application.
bool isAPPLaunched(int applicationId);

// Copies the "Quvindra Settings" an extension application left in its settings file (in the user's
// preferences folder) into the profile's "Extension App Settings" under the application's bundle
// identifier; true when the profile changed.
bool saveExtAppSettingToProfile(QVMonitorConfig& config, int applicationId, const QString& profileId);

// Stores the action menu's changes (the close information of the registration's end) in the
// profile they name.
void updateQMProfileSettings(QVMonitorConfig& config, const QVariantMap& closeInfo);

// The action menu's launch records.
class LaunchRecords {
public:
    virtual ~LaunchRecords() = default;
    virtual bool setCustAppLaunchedForNew(int) { return false; }
    virtual bool setExtAppLaunchedForNew(const QString&) { return false; }
};
// The records of the quick menu's settings file, through its settings library.
class QMSettingLaunchRecords : public LaunchRecords {
public:
    bool setCustAppLaunchedForNew(int command) override;
    bool setExtAppLaunchedForNew(const QString& bundleId) override;
};
void setAppLaunchedTime(QVMonitorConfig& config, int applicationId, LaunchRecords& records);

} // namespace qv::resident::scan
