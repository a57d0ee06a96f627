#pragma once

// The request of a scan edit: after a scan went to one of the suite's send-to programs and that
// program ended, every scanned content whose files changed or went missing on disk gets one
// edit-from-preview action record, and its recognition is asked again (never for the scan-to-home
// program's scans, photos or contents without recognition). The reply is the content-change
// notice of the contents edited.

#include "TaskInfoFromDazu.h"

#include "OCRInfo.h"

#include <functional>

namespace qv::reg {

// Whether any of a content's files differs in size or date from what the store recorded, or some
// or all of them are gone: such a content's edit is taken over.
bool contentFilesChanged(const QString& objID);

// Whether a scan's outside program is the scan-to-home send-to program.
bool isScanToHomeProgram(const std::optional<QString>& appPath);

class TaskInfo_ACTION_FILE_EDIT_FROM_SCAN {
public:
    using OCRHandler = std::function<void(const std::vector<OCRInfoPtr>&)>;
    // `taskInfo` holds "FILEIDS" (content object id to its data-sync flag); `ocrHandler` gets each
    // recognition entry to redo, one at a time, before the constructor returns.
    TaskInfo_ACTION_FILE_EDIT_FROM_SCAN(const QVariantMap& taskInfo, const OCRHandler& ocrHandler);

    std::optional<QVariantMap> _recFileInfos;
    std::vector<ActionInfoPtr> _actionInfoList;
    QVariantList _retFiles;
    QVariantList _retErrorFiles;
    std::optional<QString> _retDSTFolderID;

    void add(const ActionInfoPtr& returnItem, ActionErr withErrorCode);
    QVariantMap convertToReturnDictionary() const;
};

} // namespace qv::reg
