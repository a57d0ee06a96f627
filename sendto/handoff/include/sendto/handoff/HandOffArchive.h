#pragma once

// The attachment archive of the hand-off window: one zip file of the files handed off, each stored
// under its own file name, without folders and without a password.

#include <QString>
#include <QStringList>

namespace qv::sendto::handoff {

// An entry name an archive may hold: one path component, not "." or "..", no "/" or "\".
bool isSafeEntryName(const QString& name);

// Writes the archive at `zipPath` from `files` (each under its last path component). The archive is
// written under a hidden name beside it and moved into place only when every file was added and the
// archive closed without error; false otherwise, and nothing is left at `zipPath`. Two files of the
// same name, or a name that is not a single component, fail the archive.
bool createZip(const QString& zipPath, const QStringList& files);

} // namespace qv::sendto::handoff
