#pragma once
// The export-result list the registration engine hands a send-to program for a scan, made from
// contents of a generated library: each content one document with its page file, in the layout the
// engine writes (FILES, DOCTYPE, FILEPAPERCOUNT, FILEPAGECOUNT, NOTREGISTERTOHOME, CONTENTS with
// ContentsData and ContentsCount, INFO with the profile). Registered scans also carry each
// document's ScanDate and a photo's PhotoDate, as for the folder launcher.

#include "qv/testing/LibraryFixture.h"

#include <QString>
#include <QVariantMap>

#include <vector>

namespace qv::testing {

QVariantMap exportResultOf(const std::vector<LibraryContent>& contents, const QString& profileId,
                           bool registered);
// Writes it as an XML property list; false when it cannot be written.
bool writeExportResult(const QString& path, const std::vector<LibraryContent>& contents,
                       const QString& profileId, bool registered);

} // namespace qv::testing
