#pragma once
// The sidebar's folder tables: one folder info item per folder, the list of a folder's nodes (one
// per place the tree shows it), the records of deleted folders for the sidebar's update, and the
// count of child loads under way. The tables and the count are read and written only under
// `lock`; the folder reducer holds it for each whole call. A node's own lock is always taken after
// the manager's, and never held across a call that takes the manager's.

#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QVariantList>

#include <functional>

#include <mutex>
#include <optional>

namespace qv::dazu {

class QVFolderDataManager {
public:
    static QVFolderDataManager& shared();
    QVFolderDataManager();

    // The name key of the This PC item, and the localiser of the names the manager makes (the key
    // itself until the application installs its table).
    static constexpr char kThisPCNameKey[] = "IDS_SidebarItem_Name_ThisPC";
    static std::function<QString(const QString&)>& localizer();

    std::recursive_mutex lock;
    // Object id → folder info item.
    QHash<QString, SidebarNode> dicFolderMap;
    // Object id → the folder's nodes, in appearance order; a node's "index" is its position here.
    QHash<QString, SidebarNodeList> dicRelativeFolderMap;
    // Records of deleted folders, appended to by the folder reducer.
    QVariantList delItemsForUpdate;
    // Child loads under way: raised by the sidebar when it asks, lowered when the load ends.
    qint64 loadingFolderCount = 0;
    // The This PC item (kind 6), the root of the folder branch: made with the manager, without
    // children until they are loaded; its name is the localised text of its key.
    SidebarNode thisPCFolder;

    // The folder info item of a folder node (none when it has none); any other dictionary itself.
    SidebarNode _getSidebarInfoItem(const SidebarNode& with);

    // The collation key of a folder's name (the file-name order: numbers by value, case ignored),
    // computed once per folder and name (under `lock`).
    QCollatorSortKey nameSortKey(const QString& objectID, const QString& name);
    // The cached key of a folder (under `lock`). Folder names change only through the folder
    // reducer's tree building, which forgets the key of a folder whose name it changes.
    std::optional<QCollatorSortKey> cachedNameSortKey(const QString& objectID);
    // Forgets a folder's key: its name changed (under `lock`).
    void forgetNameSortKey(const QString& objectID);
    // Empties both tables and the key cache.
    void clearTables();

private:
    struct NameKey {
        QString name;
        std::optional<QCollatorSortKey> key;
    };
    QHash<QString, NameKey> nameKeys_;
};

} // namespace qv::dazu
