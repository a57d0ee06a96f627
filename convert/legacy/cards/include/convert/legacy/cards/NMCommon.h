#pragma once

// The earlier card product's plain functions that its store code calls: text lookup, the system and
// product versions and the program's card settings, the store folder checks, free space, sizes and
// free file names, and the conversion of half-width Japanese text.

#include "convert/engine/QVRLog.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::convert::cards {

// ---- Text lookup ----
// The text of the key in the card code's string table; nothing when no table has it.
std::optional<QString> NMgetLocalString(const QString& key);

// ---- Versions and settings ----
// The program's card settings ("NM CFBundleShortVersionString", "NM Database Version", "Database
// Name", "NMDiskSize"), read from NomiroInfo.plist among the converter's resources. A test may put
// its own in their place (nothing: the resource again).
QVariantMap bundleSettings();
void setBundleSettingsForTests(std::optional<QVariantMap> settings);

// A version in one integer: major/10 in bits 12-15, major%10 in bits 8-11, minor in bits 4-7 and
// patch in bits 0-3 (10.6.0 is 4192).
int encodeSystemVersion(int major, int minor, int patch);
// The running system's version so encoded; 4176 (10.5.0) when it cannot be told.
int NMgetSystemVersion();
// "V5", "V53" or "V53L10" from the product version setting; nothing when it is missing or not a text.
std::optional<QString> getProductVersion();
// "5.0" or "5.3" from the same setting; empty when missing.
QString getCurrentNMVersion();
// "NM Database Version" when it is a number, else 1.
int getDatabaseVersion();
// "Database Name" when it is a text, else "cxdb".
QString getDatabaseSuffix();
// The space reserve in bytes: "NMDiskSize" KiB when a number of at least 0, else 524288.
qint64 g_lDiskSize();

// ---- Store folder checks ----
// Whether the folder's extension is "cxdb" in any case.
bool isCxdbFolder(const QString& folder);
// The SQLite file of a store folder: "Nomiro1.sqldb" of a "cxdb" folder when that file exists,
// else "Nomiro.sqldb".
QString storeSqliteFileName(const QString& folder);
// 0 usable; 1 the folder or its SQLite file is missing; 2 the folder or Images is immutable; 3 the
// folder, the SQLite file or Images is not writable; -50 no folder or unreadable attributes.
int NMcheckDBAttributes(const QString& folder);
// Whether the lock file exists and another holder has it (it cannot be opened read-write or locked
// without waiting). A test lock taken here is released at once.
bool NMCheckDBFileLocked(const QString& lockFile);
// Removes an existing folder; whether it went.
bool cleanFolder(const QString& path);
// Whether the item may be written (the process runs as root in CI: tests put their own check here).
bool isWritableItem(const QString& path);
void setWritableCheckForTests(std::function<bool(const QString&)> check);

// ---- Disk, sizes and paths ----
// True (short of space) for no or a missing path, or when its volume has fewer free bytes or none.
bool NMcheckDiskSize(const QString& path, qint64 bytes);
// The space the item takes on disk, in bytes, by a walk that follows no link; *error 0, or -1 (and
// 0 bytes) when the path does not exist.
qint64 getSizeWithPath(const QString& path, int* error);
// The path when nothing is there; else the first free "<path without extension>_001.<extension>",
// _002, ...; nothing for no path.
std::optional<QString> GetFileSavablePath(const QString& path);
// A safe file name: a leading "." becomes "_", every ":" and "/" becomes "_"; with isPath only the
// last component is treated.
QString checkFileName(const QString& name, bool isPath);
// A new UUID text, upper-case hexadecimal with hyphens.
QString NMgetUUID();
std::optional<QString> generateUID();

// ---- Text utilities ----
// TAB, SPACE, U+3000, LF, CR, U+0085, U+2028.
const QSet<QChar>& blankAndNewLineCharacters();
// The empty text for nothing; else the text without leading and trailing spaces and tabs.
QString NMStrNullToEmpty(const std::optional<QString>& value);

// ---- Half-width Japanese ----
// Printable ASCII and half-width katakana and punctuation to their full-width forms: 0 converted,
// 1 not.
int JapUnicode_DBC2SBC(char16_t ch, char16_t* out);
// A half-width kana with the voiced (1) or semi-voiced (2) mark to the marked full-width kana: 0
// converted, 1 not.
int ConvertJapChar2SBC(char16_t ch, int mark, char16_t* out);
// Up to 256 units of a zero-terminated text, half-width kana (with their marks) to full width;
// ASCII stays.
void convertDBC2SBC(const char16_t* source, char16_t* target, int targetUnits);
// The converted text in *out: 0, or -50 for a missing argument.
int convertHalfToFull(const std::optional<QString>& text, QString* out);
QString formatValue(const std::optional<QString>& text);

} // namespace qv::convert::cards
