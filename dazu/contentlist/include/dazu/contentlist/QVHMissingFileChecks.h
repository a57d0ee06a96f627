#pragma once

// Missing files of selected contents: the folder kind of a content whose file is gone, the notice
// that names it (local or network folder), the not-found pages and the contents whose files are all
// there, the files to open or reveal, and the selection predicates the menus read. Operations of
// QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h); they read files and folder
// kinds through the CommandContext of QVHSelectionChecks.h. Main thread only.

#include "dazu/contentlist/QVHSelectionChecks.h"

namespace qv::dazu {

// Which kinds of folder hold contents whose files are missing.
struct FileNotExistType {
    bool bLocalFolder = false;   // a local folder (kind 0)
    bool bNetworkFolder = false; // a network folder (kind 1)
    bool bOtherFolder = false;   // an unknown folder
    // The one flag of a folder kind.
    static FileNotExistType ofFolderKind(int kind);
    bool operator==(const FileNotExistType&) const = default;
};

namespace MissingFileText {
inline constexpr char kLocalFileNotExist[] = "IDS_Error_LocalFileNotExist";
inline constexpr char kNetFolderNotExist[] = "IDS_Error_TskErr_AccessError_NetFolder";
} // namespace MissingFileText

// The notice's text: the network text only when nothing but network folders lost files.
QString fileNotExistMessageKey(const FileNotExistType& type);

} // namespace qv::dazu
