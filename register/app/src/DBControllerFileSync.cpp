// The facade's side of bringing folders changed outside the suite back in line: what the store
// holds below a root (read on the read-only connection, so the disk checks that follow hold no
// writer), and the deletion of a folder or a content whose files have gone.

#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "DBController.h"

#include "DBCancelController.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/FolderOperations.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDir>

namespace qv::reg {

using namespace qv::db;

namespace {

QString pathOfFolder(const QVFolderMO& f) {
    // The store keeps the index path as a file URL. Cleaning the path lets entries be compared as
    // plain text, and the loop stops at one character so that the root "/" does not become an
    // empty string.
    QString p = QDir::cleanPath(pathForFileURL(f.indexPath().toString()));
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

// nullopt means the store could not be read, while a default SyncRecords means it was read and
// holds no matching folder at rootPath. Callers must keep the two apart, because the second is a
// real answer and the first says nothing about the records.
std::optional<DBController::SyncRecords> DBController::getSyncRecordsUnder(const QString& rootPath) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) -> std::optional<SyncRecords> {
            const auto found =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                    {Predicate::equal(QStringLiteral("indexPath"), DBContextMethod::folderURLOf(rootPath)),
                     Predicate::notEqual(QStringLiteral("isInTrash"), true),
                     Predicate::notEqual(QStringLiteral("folderType"), 4)})));
            SyncRecords out;
            if (found.empty()) return out;
            const auto& root = found.front();
            out.rootType = root->folderType();
            // The root is entered in folderPaths here but gets no entry of its own in out.folders,
            // which is filled from the enumerated folders below.
            out.folderPaths << pathOfFolder(*root);
            const auto [contents, folders] = DBContextMethod::enumerateFolderMO(*root);
            for (const auto& f : folders) {
                if (!f || f->isInTrash()) continue;
                out.folderPaths << pathOfFolder(*f);
                out.folders.emplace_back(f->stringValue(QStringLiteral("folderId")), pathOfFolder(*f));
            }
            for (const auto& content : contents) {
                if (!content || content->isInTrash()) continue;
                QStringList files;
                const auto pages = content->documents();
                // A content with documents is represented by the files of its pages, and its own
                // path is read just when it has no documents at all. A collection with pages a.png
                // and b.png adds two entries to filePaths and one entry to contents that holds
                // both.
                if (!pages.empty()) {
                    for (const auto& p : pages)
                        if (p)
                            if (const auto full = ContentProperties::fullPath(*p)) files << *full;
                } else if (const auto full = ContentProperties::fullPath(*content)) {
                    files << *full;
                }
                out.filePaths << files;
                // The content is recorded even when no path could be resolved, so its file list
                // may be empty.
                out.contents.emplace_back(content->stringValue(QStringLiteral("contentId")), files);
            }
            return out;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("getSyncRecordsUnder catch exception. %s", e.what());
        return std::nullopt;
    }
}

// Deletes the folder record inside one transaction and returns the ids involved together with the
// dictionary built from the save. A missing store or a failed transaction is reported by
// exception, so a returned value means that the transaction went through.
DBController::DeletedFolder DBController::deleteFolder(const QString& folderID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    DeletedFolder out;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // The list lives outside the block, so it is emptied first. Were the block run
                // again, ids from the earlier run would otherwise remain in it.
                out.deletedIDs.clear();
                const auto found = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                    Predicate::equal(QStringLiteral("folderId"), folderID)));
                if (found.empty()) throw DBFacadeError(QStringLiteral("DB folder no found"), 13);
                const auto folder = found.front();
                // The ids are collected before the deletion, while the folder and the tree below
                // it can still be read. The requested folder comes first.
                out.deletedIDs << folderID;
                for (const auto& f : DBContextMethod::enumerateFolderMO(*folder).second)
                    if (f) out.deletedIDs << f->stringValue(QStringLiteral("folderId"));
                // The aliases are removed while the folder record still exists, since its object
                // id is needed to find them.
                DBContextMethod::deleteAliasInFolder(t, folder->stringObjectID());
                FolderOperations::deleteFolder(*folder, t);
            },
            [&](TransactionContext&, const SaveInfo& saved) {
                // This callback receives the save information, so outValue describes what was
                // saved and not what was merely requested.
                out.outValue = DictionaryForm::asDictionaryForUI(&saved);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("deleteFolder catch exception. %s", e.what());
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    return out;
}

// Works like deleteFolder, for one content: look up by id, delete in the transaction, then build
// the result from the save information. Should several records share the id, the first one fetched
// is deleted.
QVariantMap DBController::deleteContentByContentID(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    QVariantMap out;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                    Predicate::equal(QStringLiteral("contentId"), contentID)));
                if (found.empty()) throw DBFacadeError(QStringLiteral("DB file no found"), 13);
                DBContentCopyMove::deleteContent(t, found.front(), true);
            },
            [&](TransactionContext&, const SaveInfo& saved) {
                out = DictionaryForm::asDictionaryForUI(&saved);
            });
    } catch (const std::exception& e) {
        // The log keeps the text of the original failure, because the exception thrown next
        // carries just the general message and code 27.
        QVLOG_ERROR("deleteContentByContentID catch exception. %s", e.what());
        throw DBFacadeError(QStringLiteral("DB CoreData Error"), 27);
    }
    return out;
}

} // namespace qv::reg
