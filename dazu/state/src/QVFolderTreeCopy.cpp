/*
 * Turns the live folder nodes of the store's slice into plain item trees and keeps a Qt item model
 * in step with them. QVFolderTreeFollower listens to the store, folds bursts of changes into one
 * job on the main queue, and hands the model a copy made under the folder data manager's lock. The
 * model merges that copy into its present rows instead of resetting, so surviving items keep their
 * addresses and the indexes pointing at them. Copying and merging belong to the GUI thread; the
 * follower's mutex guards the stamp and the posted flag.
 */
#include "dazu/state/QVFolderTreeCopy.h"
#include "FolderTreeInternal.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"

#include <QPointer>

#include <algorithm>

namespace qv::dazu {

namespace {

using foldertree::TreeKeys;
using foldertree::treeKeys;

QString text(const QVariantMap& m, const QString& key) {
    QString out;
    foldertree::readText(m, key, out);
    return out;
}
// A read that fails counts as false, whatever readFlag left in out.
bool flag(const QVariantMap& m, const QString& key) {
    bool out = false;
    return foldertree::readFlag(m, key, out) && out;
}

// Copies a node and its loaded descendants. A parent owns its children, and a child points back
// with a bare pointer, which stays good when the vectors grow because the items live on the heap.
std::unique_ptr<FolderTreeItem> copyNode(const SidebarNode& node, FolderTreeItem* parent, int depth,
                                         QHash<QString, QVariantMap>& records) {
    const TreeKeys& k = treeKeys();
    // The node's entries read at once: one lock, and no copy of a value that is not taken.
    const QVariantMap entries = node->dictionary();
    auto item = std::make_unique<FolderTreeItem>();
    item->parent = parent;
    item->objectId = text(entries, k.objectID);
    item->aliasObjectID = text(entries, k.aliasObjectID);
    item->isTopLevel = flag(entries, k.isTopLevel);
    item->isNew = flag(entries, k.isNew);
    const QVariant index = entries.value(k.index);
    // An index stored as any other type, even a numeric string, reads as 0.
    item->index =
        index.typeId() == QMetaType::LongLong || index.typeId() == QMetaType::Int ? index.toLongLong() : 0;
    const QVariant alias = entries.value(k.aliasName);
    if (alias.typeId() == QMetaType::QString) item->aliasName = alias.toString();
    const SidebarNode info = QVFolderDataManager::shared()._getSidebarInfoItem(node);
    QVariantMap record;
    if (info) {
        record = info->dictionary();
        item->isExpanded = flag(record, k.isExpanded);
        // The first record met for an id is kept, so a folder shown in several places has one
        // entry.
        if (!records.contains(item->objectId)) records.insert(item->objectId, record);
    }
    // An alias replaces the name at the top level alone: a folder "Docs" with alias "Work" shows
    // "Work" there and "Docs" deeper down.
    item->name = item->isTopLevel && alias.isValid() ? text(entries, k.aliasName)
                                                     : (info ? text(record, k.name) : QString());
    const auto children = asNodeList(entries.value(k.subItems));
    // Tells a folder whose children are unknown from one that has none, since the item's child
    // list is empty in both cases.
    item->childrenLoaded = children.has_value();
    // Top-level nodes have depth 0. The limit also ends the recursion if nodes ever form a cycle.
    if (children && depth < QVFolderReducer::kMaxFolderDepth) {
        item->children.reserve(size_t(children->size()));
        for (const SidebarNode& c : *children)
            if (c) item->children.push_back(copyNode(c, item.get(), depth + 1, records));
    }
    return item;
}

bool sameFolder(const FolderTreeItem& a, const FolderTreeItem& b) {
    return a.objectId == b.objectId && a.aliasObjectID == b.aliasObjectID;
}

} // namespace

std::unique_ptr<FolderTreeCopy> copyFolderTree(const QVFoldersModel& slice) {
    QV_ASSERT_GUI_THREAD();
    auto copy = std::make_unique<FolderTreeCopy>();
    copy->updateDate = slice.updateDate;
    copy->treeGeneration = slice.treeGeneration;
    std::lock_guard guard(QVFolderDataManager::shared().lock);
    for (const SidebarNode& n : slice.foldersModel)
        if (n) copy->topLevel.push_back(copyNode(n, nullptr, 0, copy->records));
    return copy;
}

// Gives the ids whose known places are all loaded and empty. No value means the question can't be
// settled for the whole list: a folder has children, or some of its places are not loaded.
std::optional<QSet<QString>> foldersNowEmpty(const QStringList& withoutChildList) {
    QV_ASSERT_GUI_THREAD();
    auto& manager = QVFolderDataManager::shared();
    std::lock_guard guard(manager.lock);
    QSet<QString> empty;
    for (const QString& id : withoutChildList) {
        int listed = 0;
        const SidebarNodeList places = manager.dicRelativeFolderMap.value(id);
        for (const SidebarNode& place : places) {
            const auto children = place ? asNodeList(place->value(treeKeys().subItems)) : std::nullopt;
            if (!children) continue;
            if (!children->isEmpty()) return std::nullopt;
            ++listed;
        }
        // With no loaded place the id is left out. With three places, two loaded and empty, listed
        // is 2 and the whole answer is given up.
        if (listed == 0) continue;
        if (listed < places.size()) return std::nullopt;
        empty.insert(id);
    }
    return empty;
}

QVFolderTreeModel::QVFolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
QVFolderTreeModel::~QVFolderTreeModel() = default;

std::vector<std::unique_ptr<FolderTreeItem>>& QVFolderTreeModel::childrenOf(FolderTreeItem* item) {
    return item ? item->children : topLevel_;
}

int QVFolderTreeModel::rowOf(const FolderTreeItem* item) const {
    const auto& siblings = item->parent ? item->parent->children : topLevel_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == item) return int(i);
    return -1;
}

QModelIndex QVFolderTreeModel::indexOf(FolderTreeItem* item) const {
    return item ? createIndex(rowOf(item), 0, item) : QModelIndex();
}

// Makes the rows under parent equal to fresh, working left to right so that rows before i are
// final. Rows A B C against C A D: C moves to 0, A already fits, D is inserted at 2, and the
// leftover B is removed at the end.
void QVFolderTreeModel::merge(FolderTreeItem* parent, std::vector<std::unique_ptr<FolderTreeItem>>& fresh) {
    auto& rows = childrenOf(parent);
    const QModelIndex at = indexOf(parent);
    for (size_t i = 0; i < fresh.size(); ++i) {
        size_t j = i;
        while (j < rows.size() && !sameFolder(*rows[j], *fresh[i]))
            ++j;
        if (j == rows.size()) {
            beginInsertRows(at, int(i), int(i));
            // A fresh child still points at the copy's parent, which dies with the copy, so it is
            // tied to the surviving one.
            fresh[i]->parent = parent;
            rows.insert(rows.begin() + qsizetype(i), std::move(fresh[i]));
            endInsertRows();
            continue;
        }
        if (j != i) {
            // The row moves upwards (i < j), so Qt's destination and the insert position after the
            // erase are both i.
            beginMoveRows(at, int(j), int(j), at, int(i));
            auto moved = std::move(rows[j]);
            rows.erase(rows.begin() + qsizetype(j));
            rows.insert(rows.begin() + qsizetype(i), std::move(moved));
            endMoveRows();
        }
        FolderTreeItem* item = rows[i].get();
        const FolderTreeItem& next = *fresh[i];
        if (item->name != next.name || item->isNew != next.isNew || item->isTopLevel != next.isTopLevel ||
            item->isExpanded != next.isExpanded) {
            item->name = next.name;
            item->isNew = next.isNew;
            item->isTopLevel = next.isTopLevel;
            item->isExpanded = next.isExpanded;
            const QModelIndex changed = createIndex(int(i), 0, item);
            emit dataChanged(changed, changed);
        }
        item->childrenLoaded = next.childrenLoaded;
        merge(item, fresh[i]->children);
    }
    if (rows.size() > fresh.size()) {
        beginRemoveRows(at, int(fresh.size()), int(rows.size()) - 1);
        rows.erase(rows.begin() + qsizetype(fresh.size()), rows.end());
        endRemoveRows();
    }
}

// Takes the copy's new nodes into the model; what merge leaves behind is freed on return. A null
// copy changes nothing.
void QVFolderTreeModel::setCopy(std::unique_ptr<FolderTreeCopy> copy) {
    QV_ASSERT_GUI_THREAD();
    if (!copy) return;
    updateDate_ = copy->updateDate;
    merge(nullptr, copy->topLevel);
}

QModelIndex QVFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // An invalid parent has a null internal pointer, which stands for the root.
    auto* p = static_cast<FolderTreeItem*>(parent.internalPointer());
    const auto& rows = p ? p->children : topLevel_;
    if (size_t(row) >= rows.size()) return {};
    return createIndex(row, 0, rows[size_t(row)].get());
}

QModelIndex QVFolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    auto* item = static_cast<FolderTreeItem*>(child.internalPointer());
    return indexOf(item->parent);
}

int QVFolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    auto* p = static_cast<FolderTreeItem*>(parent.internalPointer());
    return int(p ? p->children.size() : topLevel_.size());
}

int QVFolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool QVFolderTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant QVFolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto* item = static_cast<const FolderTreeItem*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return item->name;
    case ObjectIdRole:
        return item->objectId;
    case AliasObjectIdRole:
        return item->aliasObjectID;
    case IsNewRole:
        return item->isNew;
    case IsTopLevelRole:
        return item->isTopLevel;
    default:
        return {};
    }
}

// Held strongly by the follower and weakly by the listener and the queued job, so neither keeps it
// alive after the follower is gone.
struct QVFolderTreeFollower::Shared {
    std::mutex mutex;
    QPointer<QVFolderTreeModel> model;
    std::weak_ptr<redux::Store<redux::StateDict>> store;
    double lastStamp = -1;
    bool posted = false;
};

namespace {
std::optional<QVFoldersModel> folderSlice(const QVariant& root) {
    const QVariant slice = root.toMap().value(QLatin1String(SliceKey::Folders));
    if (slice.metaType() != QMetaType::fromType<QVFoldersModel>()) return std::nullopt;
    return slice.value<QVFoldersModel>();
}
} // namespace

QVFolderTreeFollower::QVFolderTreeFollower(redux::StorePtr<redux::StateDict> store, QVFolderTreeModel* model)
    : shared_(std::make_shared<Shared>()) {
    QV_ASSERT_GUI_THREAD();
    shared_->model = model;
    shared_->store = store;
    if (!store) return;
    std::weak_ptr<Shared> weak = shared_;
    unsubscriber_ = store->subscribe(redux::makeListener([weak](const QVariant&, const QVariant& root) {
        auto shared = weak.lock();
        const auto slice = folderSlice(root);
        if (!shared || !slice) return;
        {
            std::lock_guard lock(shared->mutex);
            // A job already waiting will read the newest state itself, so ten quick changes need
            // one job.
            if (slice->updateDate == shared->lastStamp || shared->posted) return;
            shared->posted = true;
        }
        mainQueueAsync([weak] {
            auto s = weak.lock();
            if (!s) return;
            auto store = s->store.lock();
            {
                std::lock_guard lock(s->mutex);
                // Cleared before the state is read: a change arriving after that read can then
                // post another job instead of being lost.
                s->posted = false;
            }
            if (!s->model || !store) return;
            const auto slice = folderSlice(redux::stateToVariant(store->currentState()));
            if (!slice) return;
            {
                std::lock_guard lock(s->mutex);
                s->lastStamp = slice->updateDate;
            }
            s->model->setCopy(copyFolderTree(*slice));
        });
    }));
}

QVFolderTreeFollower::~QVFolderTreeFollower() {
    if (unsubscriber_) unsubscriber_->unsubscribe();
    // A job that already holds the shared block finds no model and stops.
    shared_->model = nullptr;
}

} // namespace qv::dazu
