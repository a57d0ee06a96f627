#pragma once

// The store side of the trash: a content going into it, coming back out of it and leaving it for
// good, and the deletion of a content outright. Each runs inside the caller's transaction (the
// file journal's), so the records and the files commit together; "_outFile" of the record gets
// the saved changes. Failures throw DBContentError.

#include "TaskInfoFromDazu.h"

#include "QVDBManager/TransactionContext.h"

#include <QStringList>

namespace qv::reg {

class DBTrashHandle {
public:
    // The content of "_inFileID" (with its pages) goes into the trash now.
    static void removeContentToTrash(db::TransactionContext& t, ActionInfo& info);
    // The content of "_inFileID" comes back with the file names the files bear now, into its
    // folder, or into the home folder when that is gone.
    static void returnFromTrash(db::TransactionContext& t, ActionInfo& info, const QStringList& fileNames);
    // The content of "_inFileID", which must be in the trash, leaves the store with its pages, raw
    // data and extracted records; its scan information and its labels when nothing else uses them.
    static void deleteFromTrash(db::TransactionContext& t, ActionInfo& info);
    // The same for a content wherever it is.
    static void deleteContent(db::TransactionContext& t, ActionInfo& info);
};

} // namespace qv::reg
