#pragma once

// The converter receiver's one place for the store: folder look-ups and the folder records it
// inserts for created, linked and aliased folders. Calls without a transaction run their own and
// skip the store when none is open, giving their starting value.

#include "TaskInfoFromDazu.h"

#include "QVDBManager/ItemKeys.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qv::db {
class ManagedObject;
class QVFolderMO;
class TransactionContext;
} // namespace qv::db

namespace qv::reg {

class QVHCDBController {
public:
    // A folder as the look-ups give it.
    struct DBFolder {
        std::optional<QString> objectid;
        std::optional<QString> folderid;
        std::optional<QString> name;
        std::optional<QString> indexpath; // the folder's location: its path
        DBFolder() = default;
        explicit DBFolder(const db::QVFolderMO* folder);
        // The dictionary form of one folder record (its "indexPath" a file URL).
        explicit DBFolder(const QVariantMap& dict);
    };

    // The home folder; a record with no field when the store has none, none without a store.
    static std::optional<DBFolder> getQVDazuFolder();
    // The folder with the id, trash included. Throws QVHCError (ActErr_InfoError) without an id.
    static std::optional<DBFolder> findFolder(const std::optional<QString>& folderId);
    // The folder outside the trash at the path, letter case aside. Throws QVHCError
    // (ActErr_InfoError) without a path.
    static std::optional<DBFolder> findFolderAt(const std::optional<QString>& path);
    // The first folder outside the trash named exactly `name`, of the type when one is given.
    static std::optional<DBFolder> findFolderNamed(const QString& name, bool isTopLevel,
                                                   std::optional<db::FolderType> folderType);
    // Whether the folder at the path (outside the trash) is reached through an alias.
    static bool isAllocationFolder(const QString& path);
    // The top-level aliases outside the trash; -1 without a store.
    static int64_t countAllocationFolder();

    // The record of the folder "_inFolderName" that exists on disk below "_inDSTFolderID" (an
    // object id); "_outFolder" receives the saved changes.
    static void addFolder(ActionInfo& info, bool isExpanded);
    // The directory at `folderPath` registered below the folder with the id; the new record.
    static std::optional<DBFolder> linkFolder(const QString& folderPath, const QString& parentId);
    // The directory at `folderPath` registered as a root reached from the top level through an
    // alias named `aliasName`; the folder's record (not the alias's).
    static std::optional<DBFolder> linkAliasFolder(const QString& folderPath, const QString& aliasName);
    static std::shared_ptr<db::QVFolderMO> addLinkFolder(db::TransactionContext& t, const QString& parentId,
                                                         const QString& folderPath);
    // The region option of the name, found or made, shown and just modified; none (the failure
    // logged) when it cannot be had.
    static std::shared_ptr<db::ManagedObject> addRegionMO(const std::optional<QString>& value,
                                                          db::TransactionContext& t);
    // The category option of the value below the category `under` (found or made first; none: a
    // top-level category), shown and just modified; none (the failure logged) when it cannot be
    // had. Only the returned category changes.
    static std::shared_ptr<db::ManagedObject> addCategoryMO(const std::optional<QString>& value,
                                                            const std::optional<QString>& under,
                                                            db::TransactionContext& t);
    // The store's tax type and tax category of the receipt product's numbers, shown again when
    // hidden; none when the store has none.
    static std::shared_ptr<db::ManagedObject> findTaxType(db::TransactionContext& t,
                                                          std::optional<int32_t> qvrTaxType);
    static std::shared_ptr<db::ManagedObject> findTaxCatetory(db::TransactionContext& t,
                                                              std::optional<int32_t> qvrTaxCategory);
    // The one folder outside the trash with the id; none for none or several.
    static std::shared_ptr<db::QVFolderMO> findFolderMO(const std::optional<QString>& folderId,
                                                        db::TransactionContext& t);
};

} // namespace qv::reg
