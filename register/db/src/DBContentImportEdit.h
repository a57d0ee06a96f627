#pragma once

// The store side of a file dropped on a folder of the home window (a new document record) and of
// a content edited in the preview (its file facts refreshed, pages gone dropped, its text to be
// read again). Failures throw DBContentError.

#include "TaskInfoFromDazu.h"

#include "QVDBManager/TransactionContext.h"

#include <QStringList>

namespace qv::reg {

class DBContentImportEdit {
public:
    // A document record for "_inFile" in the folder "_inDSTFolderID", content id "_inContentID";
    // "_outIsNeedOCR" tells whether it waits for recognition. Inside the caller's transaction.
    static void importContent_Document(db::TransactionContext& t, ActionInfo& info);
    struct EditResult {
        bool isHasEdited = false;
        bool isFirstJPGEdited = true;
    };
    // Brings the content "_inFileID" in line with its files (`filePaths`, "" for a file gone), in
    // a store transaction of its own; "_outFile" and "_outDSTFolderID" receive the outcome.
    static EditResult editContent(ActionInfo& info, const QStringList& filePaths, bool isFromScanEdit);
    // The raw-data records of the content "_inFileID" (of its pages when it has pages).
    static void deleteContentRawData(db::TransactionContext& t, const ActionInfo& info);
};

} // namespace qv::reg
