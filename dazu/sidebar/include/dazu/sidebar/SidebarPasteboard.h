#pragma once
// What the sidebar reads from and writes to drags and the clipboard: its own format for dragged
// rows (their object ids only), the content list's object ids and source folder, and file lists
// as local file URLs. Everything read here is outside input: bodies are size-capped binary
// property lists, object ids must have the store's form, and file lists are local files only.

#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/sidebar/SidebarItem.h"
#include "dazu/state/MainWindowServices.h"

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace qv::dazu {

namespace SidebarPboardType {
inline constexpr const char* kQVSidebarItemsPBoardType = qv::dazu::kQVSidebarItemsPBoardType;
inline constexpr const char* QVHObjectIdsPboardType = ContentPboardType::QVHObjectIdsPboardType;
inline constexpr const char* QVHContentFolderPboardType = ContentPboardType::QVHContentFolderPboardType;
inline constexpr const char* NSFilenamesPboardType = ContentPboardType::NSFilenamesPboardType;
} // namespace SidebarPboardType

namespace SidebarPasteboard {

// Contents and files travel in the content lists' formats.
using ContentPasteboard::contentFolder;
using ContentPasteboard::contentIds;
using ContentPasteboard::FileList;
using ContentPasteboard::fileList;
using ContentPasteboard::FileListError;
using ContentPasteboard::hasContentIds;
using ContentPasteboard::hasFileList;
using ContentPasteboard::kMaxBodyBytes;
using ContentPasteboard::kMaxObjectIds;
using ContentPasteboard::writeContentIds;

// Dragged sidebar rows: their object ids under the sidebar's format.
QMimeData* writeSidebarItems(const QStringList& objectIDs);
// The object ids of dragged sidebar rows; none when absent or malformed.
std::optional<QStringList> sidebarItemIds(const QMimeData* data);

// Whether files at the paths may be imported (the content lists' check).
inline bool isFilesAllowedToDazu(const QStringList& arrFilePaths) {
    return QVHFileListCommonCtl::isFilesAllowedToDazu(arrFilePaths);
}

} // namespace SidebarPasteboard

} // namespace qv::dazu
