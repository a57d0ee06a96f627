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
// Program (process) name of a bundle identifier (case-insensitive), or empty.
QString getAppNameByBundleID(const QString& bundleId);
// Register name on the bus of a bundle identifier, or empty.
QString registerNameOfBundleID(const QString& bundleId);
// The process id of a running program, or -1 as unsigned when none.
pid_t getLaunchAppProcessIDByBundleID(const QString& bundleId, const QString& programName);
bool isAppLaunchedByBundleID(const QString& bundleId);
// Running and registered on the bus (the program has finished launching).
bool isAppFinishedLaunchingByBundleID(const QString& bundleId);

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
