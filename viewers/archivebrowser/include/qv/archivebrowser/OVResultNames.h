#pragma once

// Names of the pages a save writes into the results folder's "resultFile" folder.

#include <QString>
#include <QStringList>

namespace qv::archivebrowser {

// The destination file names of a JPEG document's pages, from their stored result files: the first
// page keeps its stored name; every later page takes "<base>_<n>.jpg" with a counter shared by the
// whole save, raised until the name is free in the stored page's own folder.
QStringList jpegResultFileNames(const QStringList& storedResultFiles, const QString& resultName = QString());

// A result file name the user typed, checked before it is used: a "/" or ":" or a leading "." is an
// invalid character, an empty full name or a blank name is not correct, a full name of 256 or more
// decomposed characters is too long.
enum class ResultNameProblem { None, InvalidCharacter, NotCorrect, TooLong };
ResultNameProblem checkResultFileName(const QString& name, const QString& fullName);

// The name field's limits: the longest name (without extension) that leaves room for ".<extension>"
// within 255 characters, and the swap of ":" and "/" between what the field shows and the file
// system's name.
int maxResultNameLength(const QString& fileName);
QString swapColonAndSlash(const QString& text);

} // namespace qv::archivebrowser
