#pragma once

// The notice before the preview opens a password-protected PDF: shown for an encrypted PDF of
// version 1.7 among the selected contents, never in the trash, and no more once the user ticked
// "do not show again" ("NotShowMsgForPswPdfOpen"). QVHFileListCommonCtl::
// isShowMsgForPreviewOpenPswPdf (declared in dazu/state/MainWindowServices.h) shows it through the
// CommandContext. The files are probed only for selections of up to kMaxProbedPdfs PDFs, and each
// answer is kept per file (inode, modification time and size); a file that does not open counts as
// not encrypted. Main thread only.

#include "dazu/contentlist/QVHSelectionChecks.h"

namespace qv::dazu {

inline constexpr char kNotShowMsgForPswPdfOpenKey[] = "NotShowMsgForPswPdfOpen";
inline constexpr char kPswPdfForPreviewMessage[] = "IDS_Err_PSWPDFForPreview";
inline constexpr int kMaxProbedPdfs = 20;

// The file is an encrypted PDF of version 1.7 (kept per file as above).
bool isEncryptedPdf17(const QString& path);

} // namespace qv::dazu
