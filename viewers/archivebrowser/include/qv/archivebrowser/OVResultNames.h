#pragma once

// Names of the pages a save writes into the results folder's "resultFile" folder.

#include <QString>
#include <QStringList>

namespace qv::archivebrowser {

// The destination file names of a JPEG document's pages, from their stored result files: the first
// page keeps its stored name; every later page takes "<base>_<n>.jpg" with a counter shared by the
// whole save, raised until the name is free in the stored page's own folder.
QStringList jpegResultFileNames(const QStringList& storedResultFiles, const QString& resultName = QString());

} // namespace qv::archivebrowser
