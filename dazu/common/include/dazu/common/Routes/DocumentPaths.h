#pragma once

// Where a content's files are on disk: the home folder and its trash, whether a file is there and
// readable or only out of reach because its volume is cut off, bookmark resolution, the reveal in the
// file manager, and the texts that describe a file (kind, display name, size).
//
// Content ids become path components: an id other than letters, digits, "-" and "_" is refused before
// any path is built. The checks write nothing to the disk.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::dazu {

// The home folder when the settings name none (the home directory's Documents folder).
inline constexpr char kDefaultRootFolder[] = "~/Documents/Quvindra Zove folder";
// The sidebar's folder type of the trash.
inline constexpr int kFolderTypeTrash = 12;

// "Common" / "Folder" / "RootFolder" of the home settings ("~" expanded), or the default, expanded.
QString getRootFolder();
// "RootFolderType": 0 or 1; -1 for any other value or none.
int getRootFolderType();
// The type of a sidebar folder mapped for the search: 1 → getRootFolderType(), 2 → 0, 3 → 1, any
// other (or no folder) → -1.
int adjustFolderType(const QString& folderObjectId);

// Letters, digits, "-" and "_", not empty.
bool isValidContentId(const QString& contentId);
// The file's place in the trash while the trash is selected: <root>/.Trash/<id[0..2]>/<id>/<name>;
// otherwise (or for an empty path, a refused id) the path unchanged.
QString getTrushfilePath(const QString& filePath, const QString& contentId);
// The same for a bare file name; none where the path form answers unchanged, and for a name that is
// not one path component.
std::optional<QString> getTrushfilePathForfilename(const QString& fileName, const QString& contentId);

// The file can be read (logs "<path> has no read access!" when not).
bool isPathExists(const QString& filePath);
// Something exists at the path and answers.
bool isFolderPathExists(const QString& filePath);
// The file is unreadable because the user or network volume it lies on is not mounted.
bool isFilePathVolumeCut(const QString& path);
// The file of a content to delete is gone (false while its volume is cut off: it cannot be told).
bool isFilePathNotExistForContentDel(const QString& path);

// The file's type identifier ("com.adobe.pdf", "public.jpeg", ...); none for an empty or absent path.
std::optional<QString> getUniformTypeId(const QString& filePath);
// The target of a bookmark file; none when it does not resolve.
std::optional<QString> getFileFromBookmark(const QString& bookmarkFilePath);
// The localised kind of a file ("PDF document"); empty for an empty path.
QString localizedTypeDescriptionOf(const QString& path);
QString getAppDisplayName(const QString& path);
// "999 bytes", "1.54 KB", "1,000 KB", "2.5 MB", "3 GB" (decimal units) in the formatter's locale.
QString formatedFileSize(qint64 isize, const std::optional<QLocale>& formatter = std::nullopt);

// Packs the file or folder at the path into "<path>.zip" (the item as its top-level entry), checks the
// archive's entries against their CRCs, and only then removes the item. False, with the item left in
// place and no archive, when anything fails or the archive's name is taken.
bool createAttachArchiveFile(const std::optional<QString>& path);

// Shows a content's files ("fullPath": a list of paths; "contentId") in the file manager; a file that
// is gone or unreadable shows the help alert naming it instead.
void revealFileInFinderAction(const QVariantMap& contentInfo);
// Asks the file manager to show the files (file URLs); org.freedesktop.FileManager1 by default.
std::function<void(const QStringList& uris)>& fileViewerActivator();

} // namespace qv::dazu
