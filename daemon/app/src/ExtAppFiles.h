#pragma once

// The two files through which the daemon hands settings and results to an extension application
// (its settings file in the user's preferences and the scan result file), the per-profile
// application-settings folders, and which resolution codes and applications support v-ozav mode.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace qv::resident {

// Keys of an extension application's own profile, as its file stores them.
namespace extapp_profile {
inline constexpr char kLaunch[] = "Launch";
inline constexpr char kApplication[] = "Application";
inline constexpr char kAutoSelectProfile[] = "AutoSelectProfile";
inline constexpr char kDisableScanButton[] = "DisableScanButton";
inline constexpr char kDisableSettingButton[] = "DisableSettingButton";
inline constexpr char kDisableChangeScreenMode[] = "DisableChangeScreenMode";
inline constexpr char kResultFileType[] = "ResultFileType";
inline constexpr char kWithoutLaunch[] = "WithoutLaunch";
} // namespace extapp_profile

inline constexpr int kExtAppFileFailure = 4097;
inline constexpr uint32_t kExtAppPathUnavailable = 0xC0000001u;

// What the scan result file says about the scan that just finished.
struct ScanResultInput {
    QString appSettingPath; // "AppSetting"; empty = not written
    QString scannerName;    // empty = unknown
    int hardwareType = 0;
    int totalPaperCount = 0;
    // Brings the page count up to date and gives it; asked for once, after the paper count.
    std::function<int()> totalPageCount;
    int aeDevice = 0;
    int connectMode = 0; // 0 none, 1 USB, 2 Wi-Fi
    QVariantMap profile; // the scan's settings; a missing value reads as 0
    int bookPreCorrection = 0;
    int multiPreCorrection = 0;
};

// The result file's sections.
QVariantMap scanResultDictionary(const ScanResultInput& input);
// Writes the result file to `*path`, or, when its folder does not exist, to a new file in the
// extension temporary folder, whose path replaces `*path`: 0, or kExtAppFileFailure.
int createScanResultFile(QString* path, const ScanResultInput& input);

// A file name without folders: not empty, no "/", not "." or "..".
bool isBareFileName(const QString& name);

// "<application support>/Quelt/Quvindra/Quvindra Zove/AppSettings".
QString appSettingsRoot();
// Takes the first free five-digit folder ("00001" to "99999") below the root, created; empty when
// none can be made.
QString takeUnusedAppSettingsFolder();
// The application settings file of a bundle identifier in a profile's settings folder, or empty.
QString appSettingFilePath(const QString& appSettingsFolder, const QString& bundleId);

// Writes the application's settings file "<preferences>/<settingFile>": the keys there stay,
// "Quvindra Settings" and "LaunchMode" = 4 are set. 0, kExtAppFileFailure, or kExtAppPathUnavailable
// (also for a setting-file name that is not a bare file name).
int writeExtAppSettingFile(const QString& settingFile, const QVariantMap& quvindraSettings);
// Whether the extension application gets a settings file at all: type 1 or a named settings
// file, and a bundle identifier that is none of the suite's drag-to programs.
bool extAppTakesSettings(const QVariantMap& extAppProfile, const QVariantMap& extAppInfo);

// The interface version the suite offers extension applications: the home application's
// "SupportIFVersion", 10 when it names none.
int supportedInterfaceVersion();
// Whether an application's profile needs a newer suite: its "Info" section's "IFVersion" above the
// supported version; without a profile or a version, whether the suite offers none at all.
bool isNeedUpdateProgram(const QVariantMap* appProfile, int supportedVersion);

// ---- v-ozav mode and resolution codes (1 to 5; mask bit 0 = code 5, bits 1-4 = codes 1-4)
QVariantList getResolutionCodeArrayByRemoveScanMode(int mask);
QVariantList getResolutionCodeArrayByRemoveScanModeForEScan(int mask);
int getUseResolutionCodeByConfig(int mask, int wanted);
int getUseResolutionCodeByConfigForEScan(int mask, int wanted);
bool isResolutionCodeSupportEScan(int code);
bool isAppSupportEScanForPreApp(int applicationId);
// `extAppOf(id)` gives the extension application's bundle identifier and its profile's v-ozav
// mode, for ids 200 to 299.
bool checkAppWhetherSupportEScan(int applicationId,
                                 const std::function<std::pair<QString, int>(int)>& extAppOf);

} // namespace qv::resident
