#pragma once
// What the sidebar reads from and writes to drags and the clipboard: its own format for dragged
// rows (their object ids only), the content list's object ids and source folder, and file lists
// as local file URLs. Everything read here is outside input: bodies are size-capped binary
// property lists, object ids must have the store's form, and file lists are local files only.

#include "dazu/sidebar/SidebarItem.h"
#include "dazu/state/MainWindowServices.h"

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace qv::dazu {

namespace SidebarPboardType {
inline constexpr const char* kQVSidebarItemsPBoardType = qv::dazu::kQVSidebarItemsPBoardType;
inline constexpr const char* QVHObjectIdsPboardType = PboardType::QVHObjectIdsPboardType;
inline constexpr char QVHContentFolderPboardType[] = "quvIndraDazuContentFolderPBoardType";
// File lists travel as URL lists.
inline constexpr char NSFilenamesPboardType[] = "text/uri-list";
} // namespace SidebarPboardType

namespace SidebarPasteboard {

// The most object ids one drag or paste may carry; more are refused whole.
inline constexpr qsizetype kMaxObjectIds = 10000;
// The largest property-list body read.
inline constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

// Dragged sidebar rows: their object ids under the sidebar's format.
QMimeData* writeSidebarItems(const QStringList& objectIDs);
// The object ids of dragged sidebar rows; none when absent or malformed.
std::optional<QStringList> sidebarItemIds(const QMimeData* data);

// The format is on the data.
bool hasContentIds(const QMimeData* data);
// The content list's object ids: a list of store object ids, at most kMaxObjectIds; none when
// the body is not such a list.
std::optional<QStringList> contentIds(const QMimeData* data);
// The object id of the folder the dragged contents were shown in; none unless a text.
std::optional<QString> contentFolder(const QMimeData* data);
// Writes contents' object ids (and their folder when given) as the content list does.
void writeContentIds(QMimeData* data, const QStringList& objectIDs, const std::optional<QString>& folder);

// A file list is on the data.
bool hasFileList(const QMimeData* data);
enum class FileListError { none, notLocal, notUtf8 };
struct FileList {
    QStringList paths;
    FileListError error = FileListError::none;
};
// The paths of the listed files. A URL that is not a local file refuses the whole list, as does a
// name that is not valid UTF-8.
FileList fileList(const QMimeData* data);

// Whether files at the paths may be imported: directories, symbolic links, FIFOs, devices and
// sockets may not (any of them refuses the whole list). A path that does not exist passes, and
// its import reports it; an empty list passes.
bool isFilesAllowedToDazu(const QStringList& arrFilePaths);

} // namespace SidebarPasteboard

} // namespace qv::dazu
