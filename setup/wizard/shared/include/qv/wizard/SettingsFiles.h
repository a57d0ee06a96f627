#pragma once

// The set-up wizard's settings files: its status file (launched, signed in), the hand-over files of
// the Wi-Fi setup tool and the firmware update tool, the suite's cloud-mode file and the machine-wide
// device token file. The files are outside input: every read is typed and gives the empty result for
// what is missing or of another type; every write changes its keys only, under the file's lock, and
// renames a complete file into place. Nothing here shows an error: failures are logged and answered
// with the empty or failure result, and the caller decides.

#include "qv/wizard/WizardTypes.h"

#include <QString>

#include <tuple>
#include <utility>

namespace qv::wizard {

// The files' paths (empty when the platform names no application-support folder).
QString wizardStatusPlistPath();
QString wifiToolPlistPath();
QString firmUpdatePlistPath();

// "WizardLaunched" is the integer 1 (the wizard once brought a scanner to the connected state).
bool readWizardLaunchedStatusPlist();
bool writeWizardLaunchedStatusPlist();
// "LoginStatus" (1 once the page flow went on to the cloud sign-in); 0 when absent.
qint64 readWizardLaunchedStatusPlistForSocial();
bool writeWizardLaunchedStatusPlistForSocial();

// Whether the firmware-update hand-over file describes a pending update, and then its path.
std::pair<bool, QString> readFirmUpStatusPlist();
// Whether the Wi-Fi setup tool's values count ("WiFiTool" 1), with its device type and wizard mode.
std::tuple<bool, qint64, qint64> readWifiToolKeyFromPlist();
struct WifiToolReturn {
    qint64 wifiTool_returnCode = 1;
    QString WifiTool_SerialNumber;
};
// The return code, and the serial number for code 0 (empty unless it is a scanner's serial number).
WifiToolReturn readWifiToolReturnCodeFromPlist();
// A scanner's serial number: 1 to 32 ASCII letters, digits and hyphens, a letter or digit first.
bool isScannerSerialNumber(const QString& text);

// The cloud-mode file's path, its mode and whether it could be read (created in local mode when
// missing).
std::tuple<QString, ScanMode, bool> loadScanModeFromPlist();
// `path` must be the cloud-mode file's own path (loadScanModeFromPlist's first element).
bool createCloudModePlist(const QString& path, ScanMode mode);
bool updateCloudModePlist(const QString& path, ScanMode mode);

// Adds or replaces the scanner's token in the machine-wide device token file, keeping the others.
bool writeDeviceAuthCodePlist(const QString& serialNumber, const QString& authCode);

// True when the folder exists or every missing folder of the path could be made.
bool generateFolderFromPath(const QString& path);

} // namespace qv::wizard
