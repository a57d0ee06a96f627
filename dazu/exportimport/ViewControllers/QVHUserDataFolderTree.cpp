/*
 * Feeds a Qt tree view with folder records from shared state and loads each folder's children when
 * they are first asked for. Where children have not arrived, the model shows a placeholder row,
 * requests the load and queues a record in _reloadFolders. Each later refresh takes the new state,
 * rewrites the list under the first record of sidebarTree and reloads the queued records whose
 * children are now complete. The folder table and its lock are shared with the rest of the
 * program. The view class paints its own selection and hover rows, and free functions select the
 * home folder and force a redraw for Arabic.
 */
#include "dazu/exportimport/ViewControllers/QVHUserDataFolderTree.h"

#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace qv::dazu {

namespace {

// Callers read nullopt as "children not loaded yet" and an empty list as "loaded, with no
// children". Mixing the two up would either hide a folder's children or keep asking for them.
std::optional<SidebarNodeList> subFolders(const SidebarNode& record) {
    if (!record) return std::nullopt;
    return asNodeList(record->value(QLatin1String(QVSidebarItemKey::subItems)));
}

// The type test is strict, with no conversion: a numeric ID gives nullopt. An empty string does
// come back as a value, and refreshFolderItem depends on telling that apart from a missing one.
std::optional<QString> stringOf(const SidebarNode& record, const char* key) {
    if (!record) return std::nullopt;
    const QVariant v = record->value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace

// Returns a reference to one function object shared by all trees, so assigning to the result
// changes how every tree asks for children.
std::function<void(const QString&)>& QVHUserDataFolderTree::childLoadDispatch() {
    static std::function<void(const QString&)> dispatch = [](const QString& objectID) {
        auto store = redux::QVStore::shared();
        if (!store) return;
        try {
            // An exception from the store ends here as a log line, so a refused request does not
            // unwind through the model call that led to it.
            store->dispatch(QVFolderActionCreator::loadChidren(objectID, {}));
        } catch (...) {
            QVLOG_ERROR("the children of %s were not asked for (the store refused it)", qPrintable(objectID));
        }
    };
    return dispatch;
}

QVHUserDataFolderTree::QVHUserDataFolderTree(SelectedActionTag kind, QObject* parent)
    : QAbstractItemModel(parent), kind_(kind) {
    // refresh takes only folder states stamped later than this value, so states older than the
    // model are ignored. updateDate therefore has to be on the same clock as systemUptime.
    _lastUpdateDate = systemUptime();
}

QVHUserDataFolderTree::~QVHUserDataFolderTree() {
    if (updateToken_) NotificationCenter::defaultCenter().removeObserver(updateToken_);
}

// A second call does nothing while a token is held, so one notification is handled once per tree.
void QVHUserDataFolderTree::observeFolderUpdates() {
    if (updateToken_) return;
    QPointer<QVHUserDataFolderTree> self(this);
    updateToken_ = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ShouldUpdateFolderWithSelectedFolderNotification"), nullptr,
        [self](const Notification& n) {
            const QVariantMap info = n.userInfo;
            // The work runs later on the main queue, by which time the tree may be destroyed. The
            // QPointer is then null and the block does nothing; a raw this would dangle.
            qv::mainQueueAsync([self, info] {
                if (self) self->shouldUpdateFolderWithSelectedFolder(info);
            });
        });
}

// Only queues records; the rows change when the next accepted refresh reaches refreshFolderItem. A
// record of type 6 is queued itself, while for other types every node listed under its ID in
// dicRelativeFolderMap is queued, since one folder can have several nodes.
void QVHUserDataFolderTree::shouldUpdateFolderWithSelectedFolder(const QVariantMap& userInfo) {
    const auto found = asNode(userInfo.value(QStringLiteral("UpdateFolder")));
    if (!found || !*found) return;
    const SidebarNode& record = *found;
    if (asInteger(record->value(QLatin1String(QVSidebarItemKey::type))) == 6) {
        // The key is the record's address and the value is an owning pointer to the same record.
        // Holding it keeps the address from being reused by another record while it is queued.
        _reloadFolders.insert(record.get(), record);
        return;
    }
    const auto id = stringOf(record, QVSidebarItemKey::objectID);
    if (!id) return;
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    for (const SidebarNode& node : table.dicRelativeFolderMap.value(*id))
        if (node) _reloadFolders.insert(node.get(), node);
}

// Makes the placeholder on first use and returns the same node afterwards through dicFolderMap.
// Since one record can stand under many parents at once, a search by record may find several rows
// for it.
SidebarNode QVHUserDataFolderTree::loadingItem() {
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    const QString id = QLatin1String(kLoadingItemObjID);
    if (SidebarNode found = table.dicFolderMap.value(id)) return found;
    QVariantMap record{
        {QStringLiteral("name"), qv::strings::localizedString("IDS_SidebarItem_Name_Loading")},
        {QLatin1String(QVSidebarItemKey::objectID), id},
        {QLatin1String(QVSidebarItemKey::type), 31},
        {QStringLiteral("SidebarItemIsSelectable"), false},
        {QLatin1String(QVSidebarItemKey::isExpanded), false},
        {QStringLiteral("SidebarItemHasIcon"), false},
        {QStringLiteral("SidebarItemIsFetching"), false},
    };
    auto node = std::make_shared<ThreadSafeNSMutableDictionary>(record);
    // An empty list, not a missing one, marks the placeholder as loaded, so that
    // isAllSubItemsLoaded would not request children for it.
    node->setValue(nodeListVariant({}), QLatin1String(QVSidebarItemKey::subItems));
    table.dicFolderMap.insert(id, node);
    return node;
}

SidebarNode QVHUserDataFolderTree::infoRecord(const SidebarNode& item) {
    if (!item) return {};
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    return table._getSidebarInfoItem(item);
}

std::optional<qint64> QVHUserDataFolderTree::typeOf(const SidebarNode& item) {
    const SidebarNode info = infoRecord(item);
    if (!info) return std::nullopt;
    return asInteger(info->value(QLatin1String(QVSidebarItemKey::type)));
}

// The type comes from the info record but isTopLevel from the item itself. For example, type 3
// with isTopLevel true gives icn_Network, and the same type without the flag gives icn_folder.
QString QVHUserDataFolderTree::iconName(const SidebarNode& item) {
    const auto type = typeOf(item);
    if (!type) return {};
    const QVariant top = item->value(QStringLiteral("isTopLevel"));
    const bool isTop = top.typeId() == QMetaType::Bool && top.toBool();
    switch (*type) {
    case 1:
        return QStringLiteral("icn_folder");
    case 2:
        return isTop ? QStringLiteral("icn_user_folder") : QStringLiteral("icn_folder");
    case 3:
        return isTop ? QStringLiteral("icn_Network") : QStringLiteral("icn_folder");
    case 6:
        return QStringLiteral("icn_ThisPC");
    default:
        return {};
    }
}

// The ID stays in _loadingItems until a full reload clears the set, and callers check the set
// first, so a folder is not requested again on each pass.
void QVHUserDataFolderTree::requestChildLoad(const QString& objectID) {
    {
        // The block ends this guard before the dispatch. A caller such as refreshFolderItem may
        // still hold the same lock around the whole call.
        QVFolderDataManager& table = QVFolderDataManager::shared();
        std::lock_guard guard(table.lock);
        ++table.loadingFolderCount;
    }
    childLoadDispatch()(objectID);
    _loadingItems.insert(objectID);
}

// Goes on after the first unloaded entry so that one pass requests all that are missing. With A
// holding an empty list and B and C holding none, A counts as loaded, B and C are requested, and
// the result is false.
bool QVHUserDataFolderTree::isAllSubItemsLoaded(const SidebarNodeList& subItems) {
    bool all = true;
    for (const SidebarNode& sub : subItems) {
        if (subFolders(sub)) continue;
        all = false;
        const auto id = stringOf(sub, QVSidebarItemKey::objectID);
        if (id && !_loadingItems.contains(*id)) requestChildLoad(*id);
    }
    return all;
}

// Returns the real children, or the placeholder alone while something is still loading. It is not
// a plain getter: it may request loads and add to _reloadFolders. An unknown type gives an empty
// list, so the row cannot be expanded.
SidebarNodeList QVHUserDataFolderTree::childrenForItem(const SidebarNode& item,
                                                       const SidebarNode& parentInOutline) {
    if (!item) return sidebarTree;
    const SidebarNode placeholder = loadingItem();
    const SidebarNode info = infoRecord(item);
    if (!info) return {};
    const auto type = asInteger(info->value(QLatin1String(QVSidebarItemKey::type)));
    if (!type) return {};
    QVFolderDataManager& table = QVFolderDataManager::shared();
    if (*type == 6) {
        if (sidebarTree.isEmpty() || !sidebarTree.first()) return {};
        const SidebarNode thisPC = sidebarTree.first();
        // A level is shown only once each of its entries has its own child list, so the tree loads
        // one level ahead of what it displays.
        if (const auto list = subFolders(thisPC); list && isAllSubItemsLoaded(*list)) return *list;
        _reloadFolders.insert(thisPC.get(), thisPC);
        return {placeholder};
    }
    if (*type != 1 && *type != 2 && *type != 3) return {};
    const auto id = stringOf(info, QVSidebarItemKey::objectID);
    if (!id) return {};
    // Queues every node known for the record's ID, because the same folder may be shown through
    // different node objects. The fallback is queued when the table has no entry for that ID.
    auto queueNodesOf = [&](const SidebarNode& record, const SidebarNode& fallback) {
        std::lock_guard guard(table.lock);
        const auto recordID = stringOf(record, QVSidebarItemKey::objectID);
        if (recordID && table.dicRelativeFolderMap.contains(*recordID)) {
            for (const SidebarNode& node : table.dicRelativeFolderMap.value(*recordID))
                if (node) _reloadFolders.insert(node.get(), node);
        } else {
            _reloadFolders.insert(fallback.get(), fallback);
        }
    };
    if (const auto list = subFolders(item)) {
        if (isAllSubItemsLoaded(*list)) return *list;
        queueNodesOf(info, item);
        return {placeholder};
    }
    if (!parentInOutline) return {};
    // The parent is queued rather than the item, because refreshFolderItem tests the children of a
    // queued record. Once this item has its list, the parent can pass that test and be reloaded.
    queueNodesOf(infoRecord(parentInOutline), parentInOutline);
    // The info record already has children although this item does not, so another request is not
    // needed and the queued reload will replace the placeholder.
    if (info->value(QLatin1String(QVSidebarItemKey::subItems)).isValid()) return {placeholder};
    if (_loadingItems.contains(*id)) return {placeholder};
    requestChildLoad(*id);
    return {placeholder};
}

// Handles two kinds of state. While progress is shown it relays the numbers and leaves the tree
// alone; otherwise it rebuilds the top level and reloads queued folders.
void QVHUserDataFolderTree::refresh(const QVFoldersModel& oldValue, const QVFoldersModel& newValue) {
    QVFolderDataManager& table = QVFolderDataManager::shared();
    // Held for the whole refresh while refreshFolderItem, requestChildLoad and infoRecord take it
    // again on the same thread, so the lock has to be recursive.
    std::lock_guard guard(table.lock);
    if (newValue.isShowProgressForImExport) {
        const SelectedActionTag action = QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType;
        // Progress for the other kind of job is dropped, so an import tree does not relay export
        // counts.
        if (action != kind_ || newValue.progressInfo.isEmpty()) return;
        const QVariantMap& p = newValue.progressInfo;
        const QVariant session = p.value(QStringLiteral("SESSIONID"));
        const QVariant process = p.value(QStringLiteral("PROCESSSESSIONID"));
        const auto done = asInteger(p.value(QStringLiteral("COMPLETE_COUNT")));
        const auto total = asInteger(p.value(QStringLiteral("TOTAL_COUNT")));
        // These four values are required, and an import also needs a title and a result. REST_TIME
        // is optional and is left out of the relayed map when absent.
        if (session.typeId() != QMetaType::QString || process.typeId() != QMetaType::QString || !done ||
            !total)
            return;
        QVariantMap info{{QStringLiteral("COMPLETE_COUNT"), *done},
                         {QStringLiteral("TOTAL_COUNT"), *total},
                         {QStringLiteral("PROCESSSESSIONID"), process}};
        if (kind_ == SelectedActionTag::Import) {
            const QVariant title = p.value(QStringLiteral("CONTENT_TITLE"));
            const auto result = asInteger(p.value(QStringLiteral("CONTENT_RESULT")));
            if (title.typeId() != QMetaType::QString || !result) return;
            info.insert(QStringLiteral("CONTENT_TITLE"), title);
            info.insert(QStringLiteral("CONTENT_RESULT"), *result);
        }
        if (const auto rest = asInteger(p.value(QStringLiteral("REST_TIME"))))
            info.insert(QStringLiteral("REST_TIME"), *rest);
        if (relayProgress) relayProgress(info, session.toString());
        return;
    }
    // A state with the same date as the last one taken is skipped too, as is one with no folders,
    // so an empty state does not clear the tree.
    if (!(newValue.updateDate > _lastUpdateDate) || newValue.foldersModel.isEmpty()) return;
    // On the first state after progress, jobEnded may refuse the update by returning false. This
    // comes before _lastUpdateDate moves, so a refused state is not counted as shown.
    if (oldValue.isShowProgressForImExport && jobEnded && !jobEnded(newValue)) return;
    _lastUpdateDate = newValue.updateDate;
    SidebarNodeList tops;
    for (const SidebarNode& record : newValue.foldersModel) {
        const auto id = stringOf(record, QVSidebarItemKey::objectID);
        if (!id) continue;
        const SidebarNode known = table.dicFolderMap.value(*id);
        if (!known) continue;
        const QVariant trashed = known->value(QStringLiteral("isInTrash"));
        // A folder is listed only when the table's record holds a boolean false. A missing flag or
        // one of another type leaves it out, just as true does.
        if (trashed.typeId() != QMetaType::Bool || trashed.toBool()) continue;
        tops.append(record);
    }
    // Has to come before refreshFolderItem, which reads the top-level list written here. An empty
    // old model means a first fill and asks for a full reset.
    refreshThisAndNetWorkItem(tops, oldValue.foldersModel.isEmpty());
    refreshFolderItem();
    // The home folder is selected only when no load is counted, nothing is queued and the user has
    // no selection, so a late refresh does not move the user's choice. An unset hasSelection
    // counts as no selection.
    if (table.loadingFolderCount == 0 && _reloadFolders.isEmpty() && !(hasSelection && hasSelection()) &&
        selectAndExpandHome)
        selectAndExpandHome();
}

// The parameter hides the helper function subFolders in this body. Without isAllReload only the
// record changes, and the rows follow when that record is reloaded from the queue.
void QVHUserDataFolderTree::refreshThisAndNetWorkItem(const SidebarNodeList& subFolders, bool isAllReload) {
    if (sidebarTree.isEmpty() || !sidebarTree.first()) return;
    const SidebarNode thisPC = sidebarTree.first();
    thisPC->setValue(nodeListVariant(subFolders), QLatin1String(QVSidebarItemKey::subItems));
    if (isAllReload) {
        // Cleared before the reset so that the views, on asking for children again, can start
        // fresh requests.
        _loadingItems.clear();
        reloadData();
    }
}

// Reloads each queued record whose children all have child lists of their own and keeps the others
// for a later refresh. If A is loaded but one node of B is not, the parent of A and B stays
// queued.
void QVHUserDataFolderTree::refreshFolderItem() {
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    // A copy is walked because reloadItem can lead to childrenForItem, which inserts into
    // _reloadFolders, and finished records are removed from it inside the loop.
    const auto snapshot = _reloadFolders;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        const SidebarNode g = it.value();
        const auto id = stringOf(g, QVSidebarItemKey::objectID);
        if (!id) continue;
        SidebarNode subject = g;
        const bool isThisPC = id->isEmpty();
        if (isThisPC) {
            if (asInteger(g->value(QLatin1String(QVSidebarItemKey::type))) != 6 || sidebarTree.isEmpty() ||
                !sidebarTree.first())
                continue;
            subject = sidebarTree.first();
        }
        const auto children = subFolders(subject);
        if (!children) continue;
        bool passed = true;
        for (const SidebarNode& child : *children) {
            const auto childID = stringOf(child, QVSidebarItemKey::objectID);
            // A child with no entry in the relative map does not hold back the reload.
            if (!childID || !table.dicRelativeFolderMap.contains(*childID)) continue;
            for (const SidebarNode& node : table.dicRelativeFolderMap.value(*childID)) {
                if (subFolders(node)) continue;
                passed = false;
                // Only the This PC level requests missing lists here; for other folders the
                // request was made in childrenForItem and this loop just waits.
                if (isThisPC && !_loadingItems.contains(*childID)) requestChildLoad(*childID);
            }
        }
        if (!passed) continue;
        reloadItem(g, true);
        _reloadFolders.remove(it.key());
    }
}

// ---- the model ----

void QVHUserDataFolderTree::fill(Node* node, const SidebarNodeList& records) const {
    // Destroys the old child nodes. Model indexes carry raw node pointers, so a caller with rows
    // already shown must have announced their removal first.
    node->children.clear();
    int row = 0;
    for (const SidebarNode& r : records) {
        auto child = std::make_unique<Node>();
        child->record = r;
        child->parent = node;
        // Has to equal the position in children, because indexOf builds an index from it without
        // searching.
        child->row = row++;
        node->children.push_back(std::move(child));
    }
    // Set even for an empty list, so a folder without children is not looked up again on each
    // rowCount.
    node->known = true;
}

void QVHUserDataFolderTree::ensureChildren(Node* node) const {
    if (node->known) return;
    // Qt asks for rows through const methods, but finding them can queue reloads and start loads.
    // No insert signal is needed, since the rows are filled in before their count is first
    // reported.
    auto* self = const_cast<QVHUserDataFolderTree*>(this);
    const SidebarNode parentRecord = node->parent ? node->parent->record : SidebarNode();
    fill(node, node == &root_ ? sidebarTree : self->childrenForItem(node->record, parentRecord));
}

// The root is marked unknown between the two reset calls, so the next question from a view reads
// sidebarTree anew and builds fresh nodes.
void QVHUserDataFolderTree::reloadData() {
    beginResetModel();
    root_.children.clear();
    root_.known = false;
    endResetModel();
}

void QVHUserDataFolderTree::collect(Node* node, const ThreadSafeNSMutableDictionary* record,
                                    std::vector<Node*>& out) const {
    if (node != &root_ && node->record.get() == record) out.push_back(node);
    // Stops at nodes not yet filled, so a search does not trigger loading.
    if (!node->known) return;
    for (const auto& child : node->children)
        collect(child.get(), record, out);
}

// Replaces the rows under every node that shows this record. Going from three children to five
// announces the removal of rows 0 to 2 and then the insertion of rows 0 to 4. A node not yet
// filled gets only dataChanged, as its children will be fetched when asked for.
void QVHUserDataFolderTree::reloadItem(const SidebarNode& record, bool reloadChildren) {
    if (!record) return;
    std::vector<Node*> nodes;
    collect(&root_, record.get(), nodes);
    // This PC is the root list's first record, which the outline holds itself.
    for (Node* node : nodes) {
        const QModelIndex at = indexOf(node);
        if (reloadChildren && node->known) {
            if (!node->children.empty()) {
                beginRemoveRows(at, 0, int(node->children.size()) - 1);
                node->children.clear();
                endRemoveRows();
            }
            // Known and empty while the rows go in, so that the views count from none.
            const SidebarNodeList fresh =
                childrenForItem(node->record, node->parent ? node->parent->record : SidebarNode());
            if (!fresh.isEmpty()) {
                beginInsertRows(at, 0, int(fresh.size()) - 1);
                fill(node, fresh);
                endInsertRows();
            }
        }
        emit dataChanged(at, at);
    }
}

// An invalid index stands for the hidden root, and indexOf turns the root back into an invalid
// index, so the two are inverses.
QVHUserDataFolderTree::Node* QVHUserDataFolderTree::nodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return &root_;
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex QVHUserDataFolderTree::indexOf(const Node* node) const {
    if (!node || node == &root_) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

SidebarNode QVHUserDataFolderTree::record(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return nodeOf(index)->record;
}

// Looks only through rows already filled and takes the first match, so a folder that is not loaded
// yet gives an invalid index.
QModelIndex QVHUserDataFolderTree::indexOfRecord(const SidebarNode& record) const {
    std::vector<Node*> nodes;
    collect(&root_, record.get(), nodes);
    return nodes.empty() ? QModelIndex() : indexOf(nodes.front());
}

QModelIndex QVHUserDataFolderTree::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    Node* node = nodeOf(parent);
    ensureChildren(node);
    if (row >= int(node->children.size())) return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex QVHUserDataFolderTree::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return indexOf(nodeOf(child)->parent);
}

int QVHUserDataFolderTree::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    Node* node = nodeOf(parent);
    ensureChildren(node);
    return int(node->children.size());
}

// Drawing the expand arrow calls this, which fills the node through rowCount. A folder that is
// merely visible therefore starts loading, and its placeholder row gives it an arrow meanwhile.
bool QVHUserDataFolderTree::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant QVHUserDataFolderTree::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const SidebarNode item = nodeOf(index)->record;
    const SidebarNode info = infoRecord(item);
    if (!info) return {};
    const auto type = asInteger(info->value(QLatin1String(QVSidebarItemKey::type)));
    switch (role) {
    case Qt::DisplayRole: {
        if (type == 31) return qv::strings::localizedString("IDS_SidebarItem_Name_Loading");
        // The alias is read from the item itself and wins over the name from the info record, so
        // one folder can carry different labels at different places.
        if (const auto alias = stringOf(item, "aliasName")) return *alias;
        return stringOf(info, QVSidebarItemKey::name).value_or(QString());
    }
    case Qt::DecorationRole: {
        const QString icon = iconName(item);
        if (icon.isEmpty()) return {};
        QStyle* style = QApplication::style();
        if (icon == QLatin1String("icn_ThisPC")) return style->standardIcon(QStyle::SP_ComputerIcon);
        if (icon == QLatin1String("icn_Network")) return style->standardIcon(QStyle::SP_DriveNetIcon);
        return style->standardIcon(QStyle::SP_DirIcon);
    }
    case Qt::ToolTipRole:
        return type == 31 ? QVariant() : data(index, Qt::DisplayRole);
    case RecordRole:
        return nodeVariant(item);
    case TypeRole:
        return type ? QVariant(*type) : QVariant();
    case IconNameRole:
        return iconName(item);
    default:
        return {};
    }
}

Qt::ItemFlags QVHUserDataFolderTree::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const auto type = typeOf(nodeOf(index)->record);
    // These rows stay enabled so that they draw normally and can be expanded, but they cannot be
    // selected. A record whose type is unknown is treated alike.
    if (!type || *type == 6 || *type == 31) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<QString> QVHUserDataFolderTree::urlPathOf(const SidebarNode& record) {
    if (!record) return std::nullopt;
    const QVariant v = record->value(QLatin1String(QVSidebarItemKey::fullPath));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QUrl url(v.toString());
    if (!url.isValid() || url.path().isEmpty()) return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    // The size test keeps a bare root path as "/" instead of reducing it to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::optional<QVFoldersModel> QVHUserDataFolderTree::foldersOf(const QVariant& state) {
    if (state.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant folders = state.toMap().value(QStringLiteral("Folders"));
    if (folders.metaType() != QMetaType::fromType<QVFoldersModel>()) return std::nullopt;
    return folders.value<QVFoldersModel>();
}

// The view must already show this tree, because the tree's indexes are passed straight to it and
// to its selection model.
void selectAndExpandDazuFolder(QVHUserDataFolderTree& tree, QTreeView& view) {
    const SidebarNode thisPC = QVFolderDataManager::shared().thisPCFolder;
    const auto tops =
        thisPC ? asNodeList(thisPC->value(QLatin1String(QVSidebarItemKey::subItems))) : std::nullopt;
    if (!tops || tops->isEmpty()) return;
    const QModelIndex root = tree.index(0, 0);
    view.expand(root);
    QModelIndex home;
    // Compares record pointers, not names. While the level still shows the placeholder nothing
    // matches, and the function returns with the root expanded and the selection unchanged.
    for (int row = 0; row < tree.rowCount(root) && !home.isValid(); ++row)
        if (tree.record(tree.index(row, 0, root)) == tops->first()) home = tree.index(row, 0, root);
    if (!home.isValid()) return;
    view.selectionModel()->select(home, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the keyboard position without touching the selection made just above.
    view.selectionModel()->setCurrentIndex(home, QItemSelectionModel::NoUpdate);
    view.expand(home);
}

// Growing the view by one pixel and shrinking it back makes Qt lay it out again. The language is
// checked at each expand or collapse, so a later switch takes effect without reinstalling.
void installArabicRedrawNudge(QTreeView& view, int delayMs) {
    QPointer<QTreeView> target(&view);
    auto nudge = [target, delayMs] {
        if (!isArabic()) return;
        // The view is the timer's context object, so a view destroyed during the delay cancels the
        // call.
        QTimer::singleShot(delayMs, target, [target] {
            if (!target) return;
            const QSize size = target->size();
            target->resize(size + QSize(1, 1));
            target->resize(size);
        });
    };
    QObject::connect(&view, &QTreeView::expanded, &view, nudge);
    QObject::connect(&view, &QTreeView::collapsed, &view, nudge);
}

QVHUserDataOutlineView::QVHUserDataOutlineView(QWidget* parent) : QTreeView(parent) {
    setMouseTracking(true);
    applyHighlight();
}

void QVHUserDataOutlineView::applyHighlight() {
    // The rows draw their own selection; the toolkit's highlight stays invisible and the selected
    // text keeps the text colour of the appearance.
    const QColor text = QApplication::palette(this).color(QPalette::Text);
    QPalette p = palette();
    // setPalette raises a PaletteChange, which leads back here through changeEvent. Returning when
    // the colours are already right ends that loop.
    if (p.color(QPalette::Highlight) == QColor(Qt::transparent) && p.color(QPalette::HighlightedText) == text)
        return;
    p.setColor(QPalette::Highlight, Qt::transparent);
    p.setColor(QPalette::HighlightedText, text);
    setPalette(p);
}

void QVHUserDataOutlineView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyHighlight();
}

QColor QVHUserDataOutlineView::hoverColor(bool dark) {
    // One third per channel is the grey 85, 85, 85 on the 0 to 255 scale.
    return dark ? QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3) : QColor(226, 239, 248);
}

QColor QVHUserDataOutlineView::selectionColor(bool dark) {
    return dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
}

// Reads the global cursor position instead of an event, so it also works after scrolling, when no
// mouse event arrives. Rows of type 6 get no hover.
void QVHUserDataOutlineView::updateMouseOver() {
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    QModelIndex next;
    if (viewport()->rect().contains(p)) {
        const QModelIndex at = indexAt(p);
        const QVariant type = at.data(QVHUserDataFolderTree::TypeRole);
        if (at.isValid() && !(type.isValid() && type.toLongLong() == 6)) next = at.siblingAtColumn(0);
    }
    // Repaints only when the row under the cursor changes. hovered_ is a persistent index, so it
    // follows its row through inserts and becomes invalid when the row is removed.
    if (next == QModelIndex(hovered_)) return;
    hovered_ = next;
    viewport()->update();
}

void QVHUserDataOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const bool dark = appkit::isDarkModeOC();
    // Starts at 0 and spans the viewport, so the band also covers the indentation and does not
    // depend on the column width.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    if (selectionModel() && selectionModel()->isSelected(index))
        painter->fillRect(row, selectionColor(dark));
    else if (index.isValid() && index.siblingAtColumn(0) == QModelIndex(hovered_))
        painter->fillRect(row, hoverColor(dark));
    QStyleOptionViewItem plain = option;
    // With these flags cleared the base class does not paint its own selection, hover or focus
    // over the band. The fill has to come before the base call, or it would cover the text.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    QTreeView::drawRow(painter, plain, index);
}

void QVHUserDataOutlineView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    updateMouseOver();
}

void QVHUserDataOutlineView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    if (!hovered_.isValid()) return;
    hovered_ = QPersistentModelIndex();
    viewport()->update();
}

void QVHUserDataOutlineView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    // Comes after the base call, because indexAt must see the new scroll position to find the row
    // now under a still cursor.
    updateMouseOver();
}

} // namespace qv::dazu
