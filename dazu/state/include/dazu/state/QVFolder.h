#pragma once
// The "Folders" slice of the main-window store: its record, the keys of the folder tree's
// dictionaries and of the folder records the registration engine sends, and the slice's clock.

#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include "QVDBManager/ItemKeys.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace qv::dazu {

namespace SliceKey {
inline constexpr char Folders[] = "Folders";
} // namespace SliceKey

// Keys of the sidebar's dictionaries: the store's attribute keys of the same meaning.
namespace QVSidebarItemKey {
namespace T = db::ItemKey::Text;
inline constexpr const char* name = T::nameKey;
inline constexpr const char* type = T::folderTypeKey;
inline constexpr const char* objectID = T::objectIdKey;
inline constexpr const char* importDate = T::importDateKey;
inline constexpr const char* isExpanded = T::isExpandedKey;
inline constexpr const char* subItems = T::subFoldersKey;
inline constexpr const char* folderID = T::folderIdKey;
inline constexpr const char* isInTrash = T::isFolderInTrashKey;
inline constexpr const char* fullPath = T::indexPathKey;
inline constexpr const char* sortIndex = T::sortIndexKey;
inline constexpr const char* parentObjID = T::parentFolderKey;
} // namespace QVSidebarItemKey

// Further keys of folder records, sidebar nodes and folder info items.
namespace FolderKey {
inline constexpr const char* isTopLevel = db::ItemKey::Text::isTopLevelKey;
inline constexpr char originalFolder[] = "originalFolder";
inline constexpr char index[] = "index";
inline constexpr char isFolderItem[] = "isFolderItem";
inline constexpr char aliasObjectID[] = "aliasObjectID";
inline constexpr char aliasName[] = "aliasName";
inline constexpr char isNew[] = "SidebarItemIsNew";
inline constexpr char isSelectable[] = "SidebarItemIsSelectable";
inline constexpr char hasIcon[] = "SidebarItemHasIcon";
inline constexpr char isFetching[] = "SidebarItemIsFetching";
// Change sets as the registration engine reports them: {"Folder": {...}, "FolderAlias": {...}}.
inline constexpr char folderChanges[] = "Folder";
inline constexpr char folderAliasChanges[] = "FolderAlias";
} // namespace FolderKey

// The text of one of the key constants above, made once per constant and thread: tree passes and
// the sidebar's rows read a dozen keys of every node. Kept by the constant's address with the
// characters it was made from (a text at an address that held another is made again, the bytes
// compared as they stand, without a conversion); handed out as a shared copy, no allocation.
inline QString treeKey(const char* k) {
    struct Made {
        std::string from;
        QString text;
    };
    thread_local std::unordered_map<const void*, Made> texts;
    Made& made = texts[k];
    if (made.text.isNull() || std::strcmp(made.from.c_str(), k) != 0) {
        made.from = k;
        made.text = QLatin1String(k);
    }
    return made.text;
}

// A dictionary made entry by entry, each key given once. Entries added in key order go in
// without a search, each value moved in where it lands; any other order makes the same
// dictionary, only more slowly.
class EntriesInKeyOrder {
public:
    EntriesInKeyOrder& add(const char* k, QVariant value) {
        made_.emplace_hint(made_.end(), treeKey(k), std::move(value));
        return *this;
    }
    QVariantMap take() { return QVariantMap(std::move(made_)); }

private:
    std::map<QString, QVariant> made_;
};

// The entries of a folder's place in the tree, in key order: an alias's name and id when the place
// has them, the place's index among its siblings, the folder-item mark, whether the place is at the
// top level, and the folder's id. What a caller adds next (a node's sub-folders) follows in order.
inline EntriesInKeyOrder folderPlaceEntries(const QString& objectId, qlonglong index, bool topLevel,
                                            const std::optional<QString>& aliasName,
                                            const std::optional<QString>& aliasObjectId) {
    EntriesInKeyOrder entries;
    if (aliasName) entries.add(FolderKey::aliasName, *aliasName);
    if (aliasObjectId) entries.add(FolderKey::aliasObjectID, *aliasObjectId);
    entries.add(FolderKey::index, index)
        .add(FolderKey::isFolderItem, true)
        .add(FolderKey::isTopLevel, topLevel)
        .add(QVSidebarItemKey::objectID, objectId);
    return entries;
}

// The slice's record. The nodes of `foldersModel` are shared objects that the verbs change in place;
// a new `updateDate` says that the tree changed (views then read a copy, QVFolderTreeCopy.h).
// `treeGeneration` moves on with every reduction but those that only give folders without a child
// list an empty one or report an open state as it stood: a view that copied the tree at the same
// generation may apply those where it stands instead of copying the tree again.
struct QVFoldersModel {
    SidebarNodeList foldersModel;
    double updateDate = 0;
    quint64 treeGeneration = 0;
    bool isShowProgress = false;
    bool isShowProgressForImExport = false;
    QVariantMap progressInfo;
    qint64 exportErrCode = 0;
    bool isFullImport = true;
    QString importResultFilePath;
    bool isImportFullDisk = false;
    bool operator==(const QVFoldersModel&) const = default;
};

// The slice's stamp: seconds of the monotonic clock since boot (the process's injectable clock).
double systemUptime();

} // namespace qv::dazu

Q_DECLARE_METATYPE(qv::dazu::QVFoldersModel)
