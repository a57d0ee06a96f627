#pragma once
// Ready-made predicates over contents, folders and labels.

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"

#include <QDateTime>

#include <optional>

namespace qv::db {

struct QVDB_EXPORT ContentPredicates {
    static PredicatePtr byIsInTrash(bool inTrash);
    static PredicatePtr byDocType(DocType type);
    static PredicatePtr bySyncStatus(DataSyncStatus status);
    static PredicatePtr withLabels(const std::vector<ObjectPtr>& labels);
    static PredicatePtr underFolder(const ObjectPtr& folder);
    static PredicatePtr underDocCollection(const ObjectPtr& collection);
    static PredicatePtr withFolderID(const QString& folderId);
    // From (inclusive) to (exclusive) when both are given; an end alone is inclusive; none without
    // either date.
    static PredicatePtr byHistory(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to);
    // Contents whose folder's index path begins with the folder URL of the path.
    static PredicatePtr underFolderPath(const QString& folderPath, bool caseSensitive);
    // The content of a file path: its name and its folder, or its file-system number. None when the
    // path has no folder or no name.
    static PredicatePtr at(const QString& filePath, bool caseSensitive,
                           const std::optional<qint64>& fileSystemNumber = std::nullopt);
};

struct QVDB_EXPORT FolderPredicates {
    static PredicatePtr rootFolders();
    static PredicatePtr topLevelFolderItems();
    static PredicatePtr byIsInTrash(bool inTrash);
    static PredicatePtr byFolderType(FolderType type);
    // The folder of a directory path (taken as a folder URL), or of a file-system number.
    static PredicatePtr at(const QString& directoryPath, bool caseSensitive,
                           const std::optional<qint64>& fileSystemNumber = std::nullopt);
    // As at(), with a text already in index-path form.
    static PredicatePtr atAbsolute(const QString& indexPath, bool caseSensitive,
                                   const std::optional<qint64>& fileSystemNumber = std::nullopt);
    // The folder at the path and every folder below it.
    static PredicatePtr allSubFolders(const QString& directoryPath, bool caseSensitive);
    static PredicatePtr allSubFoldersAbsolute(const QString& url, bool caseSensitive);
};

struct QVDB_EXPORT LabelPredicates {
    static PredicatePtr byName(const QString& name);
};

} // namespace qv::db
