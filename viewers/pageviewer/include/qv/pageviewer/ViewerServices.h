#pragma once

// The page viewer's small common services: its log line, the numbered error texts and button codes
// of its message boxes, its two folder preferences, the system-version test, free space and the
// test whether a listed file changed on disk, and its help pages.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace qv::pageviewer {

// A text with its %@, %d, %ld and %1 placeholders filled from the arguments, in order.
QString fillArguments(const QString& text, const QVariantList& arguments);

// Whether a dictionary value is a number (any integer, floating-point or boolean kind).
bool isNumberValue(const QVariant& value);

// Log levels and the threshold: a line is written when its level is 1 to 3 and at least the
// threshold. The threshold starts at 4 (nothing logged); the program lowers it at launch from
// its "QVViewer Log Level" setting.
enum QVPMLogLevel : uint64_t { kLogInfo = 1, kLogWarning = 2, kLogError = 3, kLogNothing = 4 };
uint64_t logLevel();
void setLogLevel(uint64_t level);

// Writes "[INF] message" (WRN, ERR) to the system log when the level passes the threshold.
void qvpmLog(uint64_t level, const QString& message);
// Where the lines go instead of the system log (an empty function restores it).
void setLogSink(std::function<void(const QString& line)> sink);

// Button codes of the message boxes.
enum QVPMButton : int { kButtonOK = 0, kButtonCancel = 1, kButtonYes = 2, kButtonNo = 3, kButtonReplace = 4 };
// The title of a button code; an empty string above 4 (no button).
QString localizedStringByButtonCode(int code);
// The default and alternate buttons of an information box: codes 1 to 4 name their button, every
// other default code gives OK; alternate codes 0 to 4 name theirs, others give Cancel.
int infoDefaultButton(int code);
int infoAlternateButton(int code);

// The text of error n: the text of "IDS_MSG_ERR_%04d" for 1 to 120, "No Resource" when the table
// has none, and "Undefined Err:%4d" for any other number or an empty text. `arguments` fill the
// text's %@ and %d placeholders in order.
QString errorMessageText(int errorId, const QVariantList& arguments = {});

// Folder preferences of the viewer's own domain.
inline constexpr const char* kFolderPathKey = "Folder's path";
inline constexpr const char* kDefaultPathKey = "DefaultPath";
bool savePlistWithValue(const QVariant& value, const QString& key);
// The stored non-empty string; for "Folder's path" (any case) an empty value falls back to the stored
// "DefaultPath"; otherwise the home folder's Pictures folder, which is then stored as "DefaultPath".
QString copyConfigForKey(const QString& key);

// The system version packed in hexadecimal digits (0x1070 for 10.7.0). The viewer's rules were
// written against those numbers; this system answers a fixed version above all of them.
inline constexpr uint32_t kSystemVersion = 0x10F0;
bool isMacOSXVersionAbove(uint32_t packed);
// Whether the system version with its last hexadecimal digit cleared is `packed` (0x1030, 0x1060).
bool isSpecialSystemVersion(uint32_t packed);

// Whether the file system holding `path` has at least `bytes` free (and any at all).
bool checkDiskSize(const QString& path, uint64_t bytes);
// The free bytes of the file system holding a path; replaceable for the boundary checks.
using VolumeQuery = std::function<bool(const QString& path, uint64_t* freeBytes)>;
void setVolumeQuery(VolumeQuery query);
bool freeBytesOfVolume(const QString& path, uint64_t* freeBytes);

// Whether a listed file changed: -1001 for a missing argument, 2 when nothing (or a folder) is at
// the path, -2006 when its attributes cannot be read, 1 when its modification time or file number
// differs, 0 otherwise.
int getFileChangedStatus(const QString& path, const QDateTime& modified, const QVariant& fileNumber);
// The file number (inode) and modification time of a file; false when they cannot be read.
bool fileIdentity(const QString& path, uint64_t* fileNumber, QDateTime* modified);

// Help. The viewer's help is a book of pages shipped with the suite, one folder a language:
// <share>/QuvindraViewer/Resources/<language>.lproj/QueltQvMonHelp/<page>.
// The book's folder of the preferred language ("…/Resources/ja"; the caller appends ".lproj/"): the
// interface language when the book has it, else English. 0; -43 when the book is missing, -50 when
// it has no language folder (`out` is then empty).
int GetPreferLocalResourcePath(QString* out);
// Opens the page (a file name, localised by the caller) at the anchor in the default browser; a
// failed open is tried once more without the anchor. 0 when opened; -50 without a page name, -43
// when the book or the page is missing, -1 when the browser could not be started.
int LocateHelpPage(const QString& page, const QString& anchor = QString());
// What opens a help page's address (the desktop's default handler unless replaced; tests).
using HelpOpener = std::function<bool(const QUrl& address)>;
void setHelpOpener(HelpOpener opener);

} // namespace qv::pageviewer
