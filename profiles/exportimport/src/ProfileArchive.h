#pragma once

// The zip container of the profile export: a working folder packed entry by entry (minizip) into a
// temporary file beside the archive that then replaces it, and an archive from outside unpacked
// (libzip) only when every entry is a regular file or folder of the export's fixed tree, within the
// entry and size caps, with good CRCs.

#include <QString>

#include <cstdint>

namespace qv::profiles::exportimport {

struct ArchiveLimits {
    int64_t maxEntries = 10000;
    int64_t maxTotalBytes = int64_t(256) * 1024 * 1024;
};

// Packs everything below `folder` (folders as entries of their own, names relative to it, top-level
// names beginning with "." left out) into `archivePath`. False, and the archive path untouched, on
// any failure.
bool packFolder(const QString& folder, const QString& archivePath);

// Whether `name` is a name of the export's tree: its three folders, "Info", "Profiles",
// "ProfileExtraInfos/", a profile's folder there (32 hexadecimal digits) and a settings file in it
// ("<reverse-DNS bundle>.AppSettings.plist").
bool isExportTreeName(const QString& name);

// Unpacks `archivePath` into the existing folder `destination`; false when the archive cannot be
// opened or any entry breaks the rules above (what was written stays inside `destination`).
bool unpackArchive(const QString& archivePath, const QString& destination, const ArchiveLimits& limits = {});

} // namespace qv::profiles::exportimport
