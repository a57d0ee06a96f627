#pragma once

// Questions the earlier-library viewer asks about names, paths and its launcher, and the small
// string and file helpers its windows and data side share.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::archivebrowser {

// Who started the viewer.
enum class LauncherKind : uint8_t { Other = 0, Organizer = 1, Manager = 2, HomeApplication = 3 };

namespace OVChecker {

// True for an empty string or one made only of tab, space, ideographic space, line feed, carriage
// return, next line and line separator.
bool isBlank(const QString& text);
// 0 anything, 1 file, 2 folder; false for an empty path or another kind.
bool isPathExists(const QString& path, int pathKind);
// Only the organizer and the home application may start the viewer.
bool isPermitLauncher(LauncherKind kind);
// True when the name's decomposed form has fewer than 256 characters.
bool isValidFileNameLengthFor(const QString& name);
// The file exists, is readable and is not locked against writing.
bool checkFilePermission(const QString& path);

} // namespace OVChecker

struct JpegResolution {
    int32_t horizontal = 0;
    int32_t vertical = 0;
};

namespace OVUtility {

// 1 PDF, 2 JPEG, 0 anything else (a folder, a PNG, an unreadable or missing file).
int fileType(const QString& path);
// A path of a fresh identifier with `extension` in `folder` that does not exist yet; empty when the
// folder is empty or every candidate exists.
QString uniqueTempFilePathWithFileExtension(const QString& folder, const QString& extension);
// True when nothing is at the path afterwards.
bool removeFile(const QString& path);
// Dots per inch a JPEG file's header gives (its JFIF density, else 72 × 72); absent when the file is
// not a JPEG.
std::optional<JpegResolution> jpegResolution(const QString& path);

} // namespace OVUtility

} // namespace qv::archivebrowser
