#pragma once

// The three names of a scanner model (its device-type code, its model name, the cloud service's
// scanner-type code) and which models the home application supports; the status files the set-up
// wizard and the firmware update tool leave for it; the firmware versions features start with.

#include <QString>

#include <utility>

namespace qv::preferences {

inline constexpr char PATH_QUVINDRA_DAZU_WIZARD[] = "/Quelt/Quvindra/Quvindra Zove/Wizard";
inline constexpr char PLIST_FILE_FIRMUPDATE[] = "/QueltQvFirmwareUpdate.plist";
inline constexpr char PLIST_FILE_CONNECTWIZARD[] = "/QueltQvConnectionWizard.plist";
inline constexpr char KEY_FIRMVER[] = "FirmVer";
inline constexpr char KEY_FIRMPATH[] = "FirmPath";
inline constexpr char KEY_SKIPWIZARD[] = "Skip_QVWizard";

inline constexpr char NEW_FIRM_CONDOR_QUVINDRAMAIL_VERSION[] = "0E00";
inline constexpr char NEW_FIRM_BRACKEN_QUVINDRAMAIL_VERSION[] = "0Z00";
inline constexpr char OLD_FIRM_CONDOR_ARABIC_VERSION[] = "0H00";
inline constexpr char NEW_FIRM_BRACKEN_SUPPORT_VERSION[] = "0V00";
inline constexpr char NEW_FIRM_WIFITOOL_SUPPORT_VERSION[] = "0U00";

// The cloud scanner type of a model name (exact letter case) or a device type; 0 for any other.
qint64 getQCScannerType(const QString& modelName);
qint64 getQCScannerType(qint64 deviceType);
// The device type of a cloud scanner type; 17 for any other value.
qint64 getDeviceType(qint64 scannerType);
// Whether the home application supports scanners of the device type.
bool isDazuSupportDevice(qint64 deviceType);

// Whether a downloaded firmware other than `firmVer` waits to be written, and then the firmware
// update tool's status file to hand it. A file that is missing or cannot be read answers false.
std::pair<bool, QString> readFirmUpStatusPlist(const QString& firmVer);
// Whether the set-up wizard is to go on after the Wi-Fi setup tool ("Skip_QVWizard" 0).
bool isLauchWizardApp();

} // namespace qv::preferences
