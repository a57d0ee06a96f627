#pragma once

// Whether the engine may use the files of selected contents before a command hands them on: the
// places that need the user's consent (the Documents, Desktop and Downloads folders, network
// volumes, USB drives) are asked about once per call, each through the engine; the first refusal
// names the content's folder kind and stops the command. Also the missing-file and folder-access
// errors through the Error slice, the usable-file probe and Reveal. Static operations of
// QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h), main thread only.
//
// A question the engine does not answer (no reply within the bound, another wait in progress, a
// bus error) fails closed: the command does not run and the notice kCheckNotMadeMessage says why.

#include "dazu/contentlist/QVHSelectionChecks.h"

namespace qv::dazu {

namespace FolderAccessText {
inline constexpr char kNetFolder[] = "IDS_Error_TskErr_AccessError_NetFolder";
inline constexpr char kLocalFileNotExist[] = "IDS_Error_LocalFileNotExist";
inline constexpr char kOK[] = "IDS_Title_Button_OK";
inline constexpr char kScanEditFailed[] = "IDS_Scan_Edit_Failed";
inline constexpr char kAlertOK[] = "IDS_Title_Alert_Button_OK";
} // namespace FolderAccessText

// `path` is `folder` or lies below it, compared by whole path components.
bool isPathAtOrBelow(const QString& path, const QString& folder);

} // namespace qv::dazu
