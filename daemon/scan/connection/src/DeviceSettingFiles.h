#pragma once

// The scan controller's own files: the device-setting plist with the image-transfer tuning values
// of the USB device classes (stepped down after failed image reads), the path of the firmware
// update's hand-off plist, and the scanner-information file an outside application asks for.

#include "qv/device/QVDevCtl.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv::resident::connection {

inline constexpr char kDeviceSettingFileName[] = "QueltQvDeviceSetting.plist";

// "…/Quelt/Quvindra/Quvindra Zove/Config" of the user's application-support folder.
QString deviceSettingFolder();
QString deviceSettingPlistPath();
// The firmware update's hand-off plist (its folder is not created); empty when the
// application-support folder is unknown.
QString getQueltQvFirmwareUpdatePlistPath();

// The tuning values in use.
struct ImageDataTuning {
    uint32_t sizeFix = 100;
    uint32_t transformFix = 0;
};

// Whether this host's USB transfers take the tuning values.
#if defined(__aarch64__)
inline constexpr bool kImageTuningApplies = true;
#else
inline constexpr bool kImageTuningApplies = false;
#endif

// Reads the device-setting plist, creating its folder and, when it is missing, the file with the
// default values. With `step` and a "RetryTimes" of at most 3 the values move one row down the step
// table (written atomically). `tuned` receives the values to use (bounded: a size outside 20-100
// gives 75, a transform above 150 gives 10). Answers the dictionary that was in the file, nullopt
// when it was created now or the folder cannot be used. On hosts whose USB stack needs no tuning
// (`tuningApplies` false) it answers nullopt once the folder exists, leaving `tuned` alone.
std::optional<QVariantMap> getQueltQvDeviceInfoPlist(bool step, ImageDataTuning* tuned,
                                                     bool tuningApplies = kImageTuningApplies);

// What the scanner-information file needs of the daemon.
struct ScannerInfoSource {
    // The scan value of type 4 (0: no scanner is registered).
    std::function<int()> registeredScanners;
    // Refreshes the monitor status and answers it (not 0 while a scan or processing runs).
    std::function<int()> monitorStatus;
    // The first device of the current device list; null when there is none.
    std::function<device::QVDevCtl*()> currentDevice;
    // Whether that device is connected over the network.
    std::function<bool()> overNetwork;
    // The model name and the icon path of a hardware type.
    std::function<QString(uint8_t hardwareType, const QString& serial)> modelName;
    std::function<QString(uint8_t hardwareType)> iconPath;
    // The home application's version (CFBundleShortVersionString); empty when it cannot be read.
    std::function<QString()> managerVersion;
    // Whether a device can scan in v-ozav mode.
    std::function<bool(const device::QVDevCtl*)> supportsEScan;
};

// The result bytes of the scanner-information request.
enum ScannerInfoResult : uint8_t {
    kScannerInfoWritten = 0,
    kScannerInfoBusy = 1,
    kScannerInfoBadPath = 5,
    kScannerInfoNoScanner = 6,
};

// The scanner dictionary of one device object.
QVariantMap dictionaryForExtAppScannerInfoPlist(device::QVDevCtl* device, const ScannerInfoSource& source);
// Writes the scanner-information file to `path`.
uint8_t saveScannerInfoToExtAppPlist(const QString& path, const ScannerInfoSource& source);

} // namespace qv::resident::connection
