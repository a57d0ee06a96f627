#pragma once
// Changes of a whole folder subtree inside a transaction: trash, put back, rename, move, delete.
// Each folder's index path (a directory's file URL text ending in "/") begins with its parent's,
// and what is trashed in one step shares one date so that it is restored together.

#include "QVDBManager/TransactionContext.h"

#include <QDateTime>

#include <optional>

namespace qv::db {

struct QVDB_EXPORT FolderOperations {
    static void moveToTrash(QVFolderMO& folder, const QDateTime& trashedDate);
    // Restores what was trashed together with the folder; with a new name the folder is renamed.
    static void putBack(QVFolderMO& folder, const std::optional<QString>& newName = std::nullopt);
    static void rename(QVFolderMO& folder, const QString& newName);
    // Moves the folder below the target at a position (the end without one); the subtree takes the
    // target's folder type and index path.
    static void move(QVFolderMO& folder, QVFolderMO& target,
                     const std::optional<qint64>& toIndex = std::nullopt);
    // Trashes the contents of the tree and deletes its folders and their aliases, deepest first.
    static void deleteFolder(QVFolderMO& folder, TransactionContext& t);

    // The index path a folder at `folderURL` gets with a new name (same parent, new last component).
    static std::optional<QString> renamedIndexPath(const QString& folderURL, const QString& newName);
    // Whether a name is one path component (not empty, no "/", no NUL, not "." or "..").
    static bool isValidName(const QString& name);
};

} // namespace qv::db
