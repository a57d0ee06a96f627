#pragma once

// The hand-off to the user's mail program: the default handler of "mailto" addresses, copies of the
// files under their display names in a dated folder of the copy root, and the compose request (one
// "mailto:" address with an attach= entry per copy, started from the handler's desktop entry as an
// argument vector). Also the purge of copy folders older than two days.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qv::sendto::mail {

struct MailProgram {
    QString desktopId;
    QString name;
    QString executable;
};

// 0 with the program set; kNoSupportedTool (STMMailRules.h) when no mail program is set or its
// desktop entry cannot be started, with the key of the message that says which in `messageKey`.
uint32_t GetDefaultMailTools(MailProgram* program, QString* messageKey);

// The folder that holds the copies: ".Quvindra" in the home folder.
QString mailCopyRoot();
// The first 19 characters of the date's UTC description ("2024-05-01 09:00:00").
QString copyStamp(const QDateTime& now);
// Whether `name` is a copy folder this plug-in made (its stamp and a unique tail).
bool isCopyFolderName(const QString& name);

// Copies `sources` (a missing one is skipped) under the display name of the same index into a new
// folder "<stamp>.XXXXXX" of `copyRoot`; a name already taken goes into the numbered subfolders "1",
// "2", ... The copies made, in order; on failure `code` is kCopyRootNotWritable or kCopyFailed (the
// copies made so far are then removed). `folder` receives the dated folder.
QStringList getSourceFile(const QStringList& sources, const QStringList& displayNames,
                          const QString& copyRoot, const QDateTime& now, int32_t* code,
                          QString* folder = nullptr);

// Removes the copy folders of `copyRoot` dated before the day two days before `now` (only folders
// named as this plug-in names them; symbolic links are never followed).
void deleteTempFiles2DaysBefore(const QString& copyRoot, const QDateTime& now);

// "mailto:?attach=<path>&attach=<path>..." with every path percent-encoded.
QString mailtoUri(const QStringList& attachments);

// Starts the mail program with the compose request: 0, kNoFilesGiven, or kScriptFailed with `error`.
int32_t composeMail(const MailProgram& program, const QStringList& attachments, QString* error);

} // namespace qv::sendto::mail
