#pragma once
// The action types of the "Folders" slice, numbered as the reducer routes them.

#include <QString>

#include <optional>

namespace qv::dazu {

enum class QVFolderActionType {
    loadInitState,
    loadChidren,
    create,
    remove,
    rename,
    move,
    copy,
    import,
    order,
    removeFromTrash,
    createUserFolder,
    createUserRootFolder,
    removeUserFolder,
    changeFolderIsExpanded,
    importUserData,
    exportUserData,
    register_,
    cancel,
    updateProShowStatus,
};

// The type string of a case.
QString toString(QVFolderActionType type);
// The case whose type string is exactly `type` (letter case and blanks count); none otherwise.
std::optional<QVFolderActionType> folderActionTypeFromString(const QString& type);

} // namespace qv::dazu
