#pragma once

// The store side of the home application's content copy and move, and of their undo when the user
// cancels. Each runs inside the caller's transaction (the file journal's), so the files and the
// records commit together. Failures throw DBContentError.

#include "TaskInfoFromDazu.h"

#include "QVDBManager/TransactionContext.h"

#include <QStringList>

namespace qv::db {
class QVContentMO;
}

namespace qv::reg {

class DBContentCopyMove {
public:
    // The content record of an object id text; throws DBContentError (12) when there is none.
    static std::shared_ptr<db::QVContentMO> contentOf(db::TransactionContext& t, const QVariant& objID);
    // A new content "_inContentID" of the source's kind in the destination folder: the source's
    // attributes and labels, its raw data and extracted dates and titles duplicated, its scan
    // information cloned; one page record per page of the source. `filePaths` follows the
    // source's pages (one entry for a content without pages). "_outFile" receives the saved changes.
    static void copyContent(db::TransactionContext& t, ActionInfo& info, const QStringList& filePaths);
    // The content re-parented to the destination with the names of `filePaths`; the folder and
    // paths it had go into "_outOriginalFolderID" and "_outOriginalFilePath".
    static void moveContent(db::TransactionContext& t, ActionInfo& info, const QStringList& filePaths);
    // The content of the object id takes the title and, in store order, the file names.
    static void renameContent(db::TransactionContext& t, const QString& objID, const QString& title,
                              const QStringList& newFileNames);
    // Deletes a content record with its pages, raw data and extracted records; its scan
    // information when no other content uses it; labels that no content uses any more when
    // `isDelTag`.
    static void deleteContent(db::TransactionContext& t, const std::shared_ptr<db::QVContentMO>& content,
                              bool isDelTag);
};

class DBCancelController {
public:
    // The moved content (the move record) gets its old names and folder back.
    static void cancelMoveFile(db::TransactionContext& t, const ActionInfo& move);
    // The copy (the copy record's "_inContentID") leaves the store.
    static void cancelCopyFile(db::TransactionContext& t, const ActionInfo& copy);
    // Takes back what a user folder's registration made: the folders it created (by folder id),
    // the root folders it hung below them (by object id) become roots again, the contents it
    // created (by content id) go, the bookmarked contents it moved in (by object id) leave their
    // folder. Ids no longer in the store are passed over; only a store failure discards the undo
    // (logged, never thrown).
    static void cancelAddFolder(const QStringList& addFolderContentIDs, const QStringList& modifyFolderIDs,
                                const QStringList& addFilecontentIDs, const QStringList& modifyFileIDs);
};

} // namespace qv::reg
