#pragma once

// Notice files the home application reads and shows (Notice_0001.plist, ...) and the recognition
// error logs they point to (Notice_0001.ocrerr, ...). Each file's name is taken with O_EXCL, so
// writers on any thread or process never pick the same one, and its content arrives through a
// temporary file and a rename, so a reader never sees half a file.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::reg {

QString noticeFolder();
QString ocrErrorFolder();

// A dictionary as the next free "Notice_NNNN.plist" of an existing folder; absent when it cannot
// be written.
std::optional<QString> writeNumberedPlist(const QString& folder, const QVariantMap& info);
// The path written, or absent when the folder cannot be made or the write fails.
std::optional<QString> writeNoticeErrorPlist(const QVariantMap& noticeInfo);
// The path of the log; absent only when the folder cannot be made.
std::optional<QString> writeOcrErrorLog(const QByteArray& logData);

// A progress dictionary as the plist at `path`, arriving whole through a temporary file and a
// rename; false when it could not be written.
bool writeProgressPlist(const QString& path, const QVariantMap& progress);

// The quick menu's exchanges in the log: one line per key of the dictionary, secrets masked.
enum class QMLogTypeString { scanInfoSend, scanInfoReceived, infoForQMSend };
const char* rawValue(QMLogTypeString type);
void logForQM(const QVariantMap& info, QMLogTypeString logTypeString);

} // namespace qv::reg
