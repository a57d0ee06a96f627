#pragma once

// The earlier receipt product's shared plain functions that its database code calls: the paths of
// the current database folder, file checks, the string table, text and value conversions, the
// language of the user, version comparison and free space.

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <optional>

namespace qv::convert::receipt {

// The current database folder (empty: none); set by the migration controller.
QString currentDBFolder();
void setCurrentDBFolder(const QString& folder);
// <folder>/qvrdat/ and <folder>/qvrimg/body/ of the current database folder; nothing without one.
std::optional<QString> getSqliteFolderPath();
std::optional<QString> getImageFolderpath();

// The text of the key in the product's string table; the key itself without an entry.
QString QVRgetLocalString(const QString& key);

bool isEmptyString(const QString& text);
// Every "'" doubled, then spaces and tabs trimmed at both ends.
QString convertString2DBString(const QString& text);
// Spaces and tabs trimmed at both ends (not line breaks).
QString trimBlanks(const QString& text);
int Str2Int(const QString& text, int defaultValue);

// The stored date text "yyyy-MM-dd HH:mm:ss" of a local date and time.
QString convertDate2String(const QDateTime& date);
// The OCR area text "page/x/y/x+w/y+h", each truncated toward zero.
QString convertPageAndRect2String(int page, const QRectF& rect);
// Parses an OCR area text: 0, -2 (no text) or -30; the outputs are written only on success.
int convertString2PageAndRect(const QString& text, QRectF* rect, int* page);

// Dotted versions compared number by number over the parts both have: 1, -1 or 0.
int compareVersion(const QString& a, const QString& b);

// The product language (0 English ... 9 Korean) of the first preferred language given, or of the
// user's interface languages.
int getLanguageType(const QString& localization = {});

bool isFileExist(const QString& path);
// 0 when a folder exists at the path or is made; -27 when it cannot be; -2 for no path.
int createFolder(const QString& path);
// Removes the item when it exists and is a folder exactly when `isFolder`.
void deleteFile(const QString& path, bool isFolder);
// Moves `from` to `to`, never over an existing item; up to `attempts` tries, `waitMs` apart.
bool renameFile(const QString& from, const QString& to, int attempts = 10, int waitMs = 1000);
// Whether the file's size times the factor plus the extra bytes fits in the free space of the
// volume holding `volumePath`.
bool isDiskHaveFreeSize(const QString& file, const QString& volumePath, double extraBytes, float factor);

// True (short of space) unless the path exists and its volume has free bytes, at least `bytes`.
bool QVRcheckDiskSize(const QString& path, qint64 bytes);

// The free bytes of the volume holding the path; a test may put a smaller figure in its place.
std::optional<qint64> freeBytesOfVolume(const QString& path);
void setFreeBytesOverrideForTests(std::optional<qint64> bytes);

} // namespace qv::convert::receipt
