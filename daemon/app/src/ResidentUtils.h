#pragma once

// The daemon's small shared functions: companion programs, the log folder and log file, folders,
// host identifiers, the text scramble, language identifiers and a few unit helpers.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qv::resident {

// ---- companion programs
// Bundle identifiers of the suite's programs.
QString bundleIdHome();       // the home application
QString bundleIdRegister();   // the registration engine
QString bundleIdWizard();     // the set-up wizard
QString bundleIdWifiTool();   // the Wi-Fi tool
QString bundleIdManager();    // the older manager product
QString bundleIdConverter();  // the data converter
QString bundleIdFirmUpdate(); // the firmware updater
QString bundleIdResident();   // this daemon (also its settings domain)
QString bundleIdWebService(); // the local web service for scanning from a web page
// Hardware types that a model has; a scanner reporting another is not used.
bool isKnownHardwareType(int hardwareType);
// The cloud service is switched off on this machine: "DisableQCloud" 1 in the suite's machine-wide
// configuration "Quelt/Quvindra/Zove/Config/Zove.plist" (the first data folder that holds it).
bool IsQCloudDisabledInPlist();
// Program (process) name of a bundle identifier (case-insensitive), or empty.
QString getAppNameByBundleID(const QString& bundleId);
// Register name on the bus of a bundle identifier, or empty.
QString registerNameOfBundleID(const QString& bundleId);
// The process id of a running program, or -1 as unsigned when none.
pid_t getLaunchAppProcessIDByBundleID(const QString& bundleId, const QString& programName);
bool isAppLaunchedByBundleID(const QString& bundleId);
// Running and registered on the bus (the program has finished launching).
bool isAppFinishedLaunchingByBundleID(const QString& bundleId);
// The identifier of the application bundle at a path (its "Contents/Info.plist"), or empty.
QString bundleIdentifierAtPath(const QString& bundlePath);
// The bundle identifier of a running process: the application bundle its executable lies in, else
// the suite program it runs; empty when neither names it.
QString bundleIdentifierOfPid(pid_t pid);

// ---- files and folders
// Removes the file when it exists (up to 50 tries, 20 ms apart); always -43, as callers expect.
int DeleteFile(const QString& path);
// Copies the file (replacing the destination); 1 when copied, 0 otherwise.
int CopyFile(const QString& source, const QString& destination);
// Bit set: 1 readable, 2 writable; 0 for an empty path.
int CheckFolderAccessProperty(const QString& path);

// ---- network and locale
// The first IPv4 address of the named interface, or of the first non-loopback interface when no
// name is given; empty when there is none.
QString getHostAddress(const QString& interfaceName = QString());
// The first IPv4 address of an interface that is up and not the loopback, else "127.0.0.1".
QString getLocalHostAddress();
// The decimal (true) or grouping separator of the locale (the current one when empty).
QString CopyCurrentLocaleNumberSeparator(bool decimal, const QString& localeId);
// The value with exactly that many fraction digits and no grouping, in the locale.
QString CreateStringWithDouble(int fractionDigits, double value, const QString& localeId);

// ---- log folder and files
inline constexpr size_t kLogPathBufferSize = 1024;
// Fills the zeroed buffer with the daemon's log folder followed directly by `name` (callers pass
// names that begin with "/"); creates the folder (0700). On failure the name is left off.
void GetQuvindraLogPath(const char* name, char* buffer);
// Appends the text, in Mac OS Roman, to "Log.txt" in the log folder; a text without a Roman form is
// skipped.
void WriteLogToFile(const char* text);
// Creates every missing folder along the path: 0, or 4097 on any failure.
int GenerateFolderAsPath(const QString& path);

// Leaves the mark of an ended scan in its work folder (a folder below `base`, the work folders'
// root), for the registration engine's next start: `failed` for a scan whose contents an engine took
// and did not store, else a stored or cancelled one whose folder only goes. False when the folder
// is not there (the engine removed it) or the mark cannot be written (logged).
bool markScanEnded(const QString& workFolder, const QString& base, const QString& scanId, bool failed);

// ---- temporary files
// The daemon's temporary folder (per user, 0700) with "TemporaryItems" and the optional subfolder,
// created; 0, or the error of GenerateFolderAsPath, or -4960 when no base folder is known.
int GetTempFolder(QString* path, const QString& subfolder = QString());
// Removes the temporary subfolder with its contents: 0, or the error of GetTempFolder.
int DeleteTempFolder(const QString& subfolder);
// Writes one page file into <folder>/ScanFiles as <base name><yyyyMMddHHmmss><000>.pdf or .jpg (kind
// 1 = PDF), taking the first free counter; the file is created exclusively. 0 and its path, -50 for
// missing arguments, 38 for a full disk, 152 for refused access, else the errno-based code.
int WriteScanTempFile(const QByteArray& data, QString* outPath, const QString& folder,
                      const QString& baseName, int kind);
// 0 when the file exists, -43 when it or its folder does not, -50 for an empty path.
int CheckFileExistence(const QString& path);
// Free bytes of the file system holding the path; 0 (logged) on failure.
qint64 GetFreeDiskSize(const QString& path);
// Kind of file system: 3 WebDAV, 2 SMB, 1 AFP, 0 local, -1 for an empty path or a failed lookup.
int CheckPathType(const QString& path);
// True when the text parses as "yyyyMMddHH" in local time.
bool isDateOfStringCorrect(const QString& text);

// Rectangle record: top, left, bottom, right.
struct QVRect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
};
void DoSetRect(QVRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The content rectangle trimmed, centred, to the frame's aspect ratio; all zeros when either is
// empty; non-zero for a missing rectangle.
int ScaleRect(QVRect* out, const QVRect* frame, const QVRect* content);

// ---- host identifiers
// FNV-1 64-bit of the bytes (each sign-extended), starting from the offset basis.
uint64_t fnv1Hash64(const QByteArray& bytes);
// FNV-1 of a new random UUID text.
uint64_t getHostIdForBracken();

// ---- text scramble
// Three decimal digits per character of the text: code + key character + offset. False when the
// key is shorter than the text or an argument is missing.
bool Encription(const char* text, char* out, size_t outSize, const char* key, int offset);
// The inverse for the same key and offset; stops at the end or at an incomplete triple.
bool Decryption(const char* code, char* out, size_t outSize, const char* key, int offset);

// The Wi-Fi password scramble shared with the set-up programs: the settings of the daemon's domain
// that hold its key and offset, and their defaults.
inline constexpr char kWifiPasswordKeySetting[] = "WifiPasswordKey";
inline constexpr char kWifiPasswordOffsetSetting[] = "WifiPasswordOffset";
inline constexpr char kDefaultWifiPasswordKey[] =
    "Lw3MTHGuIkRN4lnxEkDFJMhu8GlY1yroD0Vt95xLhoFoXV4EgSb21aB8KSgm9zCuJfDfrNHu4KP1";
inline constexpr int kDefaultWifiPasswordOffset = 7;

// ---- language identifiers
int getCurrentOSLanguageID(const QStringList& preferredLanguages, bool englishEdition, int resourceIndex,
                           bool languagePackInstalled);
int getOSLanguageIDByLanguageCode(const QStringList& preferredLanguages);
int getResourceLanguageID(unsigned index);
int getReceiptLanguageIDByCountryCode(const QString& countryCode, const QStringList& preferredLanguages);
int convertReceiptLang(int receiptLanguage);
int convertoNPPDFLag(unsigned index);

// ---- small helpers
// Millimetres to inches, truncated to two decimals.
double GetInch(double millimetres);
// The PDF creator tag of a hardware type; " (W)" where marked when connected over Wi-Fi.
QString GetCommentWithHardWareType(uint8_t hardwareType, bool wifiConnected);
// Appends the text unless the string already holds it.
void AppendComment(QString* string, const QString& text);

} // namespace qv::resident
