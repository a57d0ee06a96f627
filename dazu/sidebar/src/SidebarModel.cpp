/*
 * Keeps a tree of row nodes over shared sidebar elements and serves it to Qt views as an item
 * model. A folder's element holds its place in the tree, while the folder's own data sits in a
 * record that is looked up by object id. New data is compared with the rows by element identity: a
 * plan of the wanted children is made first, then applied as removals, insertions and moves, or as
 * one layout change when many nodes differ. In the other direction, opened rows ask the
 * environment for missing child lists, and an id stays marked as loading until its request is
 * reported ended. What rows cache (kind, flags, height, whether there is more to fetch) holds
 * until a change notice or a new fetch round. The entry points that change rows must run on the
 * GUI thread.
 */
#include "dazu/sidebar/SidebarModel.h"

#include "SidebarReads.h"

#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"

#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QUrl>

#include <algorithm>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;

// Bounds the recursion of makeNode, plan, syncRows and buildFolderLevel. At this depth a node gets
// no children, so a list that leads back to one of its own ancestors ends instead of recursing
// forever.
constexpr int kMaxDepth = 520;

using sidebarreads::key;

using sidebarreads::rowKeys;

// These kinds read their children from the element, which is one place in the tree, and not from
// the record, which is shared by the places of the folder.
bool isFolderKind(K kind) {
    return kind == K::folder || kind == K::userFolder || kind == K::networkFolder;
}

// The elements of a list without its null entries: the list itself, shared, when it has none (the
// usual case), so that a diff reads a node's children where they are kept instead of copying them.
SidebarNodeList withoutNulls(const SidebarNodeList& list) {
    if (!list.contains(nullptr)) return list;
    SidebarNodeList out;
    out.reserve(list.size());
    for (const SidebarNode& e : list)
        if (e) out.append(e);
    return out;
}

} // namespace

QIcon SidebarModel::drawnImage(const QString& name) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const uint h = qHash(name);
    p.setBrush(QColor::fromHsv(int(h % 360), 110, 200));
    p.setPen(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    return QIcon(pixmap);
}

SidebarModel::SidebarModel(Environment environment, QObject* parent)
    : QAbstractItemModel(parent), env_(std::move(environment)) {
    // A row told changed (by this model or by its owner) works its flags and height out again.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // An invalid or foreign index would make nodeOf answer with the hidden root, and
                // the wrong rows would lose their cached values.
                if (!from.isValid() || from.model() != this) return;
                const Node* parentNode = nodeOf(from.parent());
                // The bound on the child count guards against a notice whose last row lies past
                // the present rows.
                for (int r = from.row(); r <= to.row() && size_t(r) < parentNode->children.size(); ++r)
                    parentNode->children[size_t(r)]->forgetLooks();
            });
}

SidebarModel::~SidebarModel() = default;

// Without a localize function the key itself is the text, so a label is still shown.
QString SidebarModel::localized(const char* k) const {
    return env_.localize ? env_.localize(key(k)) : key(k);
}

// Resolves an element to the node that holds its data. An element that is not a folder item is its
// own record; a folder item is looked up in records_ by object id. The result is null when the id
// or the record is missing, so callers must allow for that.
SidebarNode SidebarModel::recordOf(const SidebarNode& element) const {
    if (!element) return nullptr;
    if (const auto kept = recordOf_.constFind(element.get()); kept != recordOf_.cend()) return kept->second;
    if (itemBool(element, rowKeys().isFolderItem) != true) return element;
    const auto id = itemString(element, rowKeys().objectID);
    if (!id) return nullptr;
    SidebarNode record = records_.value(*id);
    // Only a found record is kept, so a missing one is looked for again next time. The element is
    // stored beside its record because the key is just its address. applyFolderCopy clears these
    // entries when it replaces the records.
    if (record) recordOf_.insert(element.get(), {element, record});
    return record;
}

// True for an empty list as well, so a folder known to have no folders shows no rows instead of
// "Loading".
bool SidebarModel::isAllSubItemsLoaded(const SidebarNodeList& subItems) {
    return std::all_of(subItems.cbegin(), subItems.cend(),
                       [](const SidebarNode& c) { return hasItemChildren(c); });
}

// Hands out one shared "Loading" element, kept in the manager's map under its fixed id. Several
// waiting folders may show it at once, which is one reason nodesOf_ keeps a list of nodes per
// element.
SidebarNode SidebarModel::loadingItem() const {
    auto& manager = QVFolderDataManager::shared();
    // The lock covers both the lookup and the insert, so two callers cannot each create an
    // element.
    std::lock_guard guard(manager.lock);
    const QString id = key(SidebarItemID::loading);
    SidebarNode item = manager.dicFolderMap.value(id);
    if (item) return item;
    item = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
        {key(Key::name), localized("IDS_SidebarItem_Name_Loading")},
        {key(Key::objectID), id},
        {key(Key::type), qlonglong(K::loading)},
        {key(SidebarItemKey::isSelectable), false},
        {key(Key::isExpanded), false},
        {key(SidebarItemKey::hasIcon), false},
        {key(SidebarItemKey::isFetching), false},
        {key(Key::subItems), nodeListVariant({})},
    });
    manager.dicFolderMap.insert(id, item);
    return item;
}

SidebarNodeList SidebarModel::childrenForItem(const SidebarNode& element) const {
    // A null element stands for the hidden root, whose children are the sidebar's root items.
    if (!element) return root_;
    const SidebarNode record = recordOf(element);
    return childrenForItem(element, record, itemKind(record));
}

SidebarNodeList SidebarModel::childrenForItem(const SidebarNode& element, const SidebarNode& record,
                                              std::optional<QVSidebarItemType> kind) const {
    if (!kind) return {};
    // A list is shown only once each of its entries has a child list of its own. With folders A
    // and B listed and B's list still missing, the result is the single "Loading" row; when B gets
    // a list, even an empty one, A and B appear together.
    auto shownOrLoading = [this](const std::optional<SidebarNodeList>& list) -> SidebarNodeList {
        if (list && isAllSubItemsLoaded(*list)) return *list;
        return {loadingItem()};
    };
    if (isFolderKind(*kind)) {
        // Without an object id there is nothing to request, so the folder shows no rows rather
        // than a "Loading" that would not end.
        if (!itemString(record, rowKeys().objectID)) return {};
        return shownOrLoading(itemChildren(element));
    }
    // These three kinds take their rows from fixed places in root_: index 1 for thisPC, 5 for tags
    // and 7 for history. The order of the list given to setRootItems therefore matters, and a
    // shorter list gives no rows.
    switch (*kind) {
    case K::thisPC:
        if (root_.size() < 2 || !root_[1]) return {};
        return shownOrLoading(itemChildren(root_[1]));
    case K::history:
        if (root_.size() < 8) return {};
        return itemChildren(root_[7]).value_or(SidebarNodeList());
    case K::tags:
        if (root_.size() < 6) return {};
        return itemChildren(root_[5]).value_or(SidebarNodeList());
    default:
        return itemChildren(record).value_or(SidebarNodeList());
    }
}

QStringList SidebarModel::idsToFetch(const SidebarNode& element, bool firstOnly) const {
    return idsToFetch(element, itemKind(recordOf(element)), firstOnly);
}

// Works out which child lists are missing before the element can show its rows. For a listed
// folder with A loaded, B and C without lists, and C already in loadingItems_, the answer is just
// B.
QStringList SidebarModel::idsToFetch(const SidebarNode& element, std::optional<QVSidebarItemType> kind,
                                     bool firstOnly) const {
    if (!kind) return {};
    std::optional<SidebarNodeList> list;
    if (isFolderKind(*kind)) {
        list = itemChildren(element);
        // The folder's own list is unknown, so it must be asked for first; its children can be
        // asked for only after it arrives.
        if (!list) {
            const auto id = itemString(recordOf(element), rowKeys().objectID);
            if (!id || loadingItems_.contains(*id)) return {};
            return {*id};
        }
    } else if (*kind == K::thisPC && root_.size() >= 2) {
        list = itemChildren(root_[1]);
    }
    // Other kinds have no list here and so have nothing to fetch.
    if (!list) return {};
    QStringList ids;
    // One folder can stand in the list more than once, and its id must be requested a single time.
    QSet<QString> listed;
    for (const SidebarNode& c : std::as_const(*list)) {
        if (!c || hasItemChildren(c)) continue;
        const auto id = itemString(c, rowKeys().objectID);
        if (!id || loadingItems_.contains(*id) || listed.contains(*id)) continue;
        ids << *id;
        // One id is enough for canFetchMore, which only needs to know whether the result is empty.
        if (firstOnly) break;
        listed.insert(*id);
    }
    return ids;
}

// Must be called when a request accepted by loadChildren finishes, whether or not it brought a
// list; until then idsToFetch leaves the id out. The round advances only if the id was really
// waiting, since otherwise the cached canFetchMore answers still hold.
void SidebarModel::childrenRequestEnded(const QString& objectID) {
    QV_ASSERT_GUI_THREAD();
    if (loadingItems_.remove(objectID)) ++fetchRound_;
}

// ---- the node tree ----

std::optional<QVSidebarItemType> SidebarModel::kindOf(const Node* node) const {
    // Two markers are needed: kUnknownKind means not looked up yet, kNoKind means looked up and
    // found to have none. With one marker, a row without a kind would be looked up again on each
    // call.
    if (node->kind == kUnknownKind) {
        const auto kind = itemKind(recordOf(node->element));
        node->kind = kind ? int(*kind) : kNoKind;
    }
    if (node->kind == kNoKind) return std::nullopt;
    return QVSidebarItemType(node->kind);
}

// An invalid or foreign index gives the hidden root, which suits parent arguments. Callers that
// need a real row must check the index first.
SidebarModel::Node* SidebarModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return const_cast<Node*>(&root_node_);
    return static_cast<Node*>(index.internalPointer());
}

// Restores each child's stored row number from position `from` on. It has to run before the
// matching end signal, because views ask for indexes as soon as that signal arrives.
void SidebarModel::renumber(Node* node, size_t from) {
    for (size_t i = from; i < node->children.size(); ++i)
        node->children[i]->row = int(i);
}

// The hidden root maps to the invalid index, as Qt expects for the parent of top-level rows.
QModelIndex SidebarModel::indexOfNode(Node* node) const {
    if (!node || node == &root_node_) return {};
    return createIndex(rowOf(node), 0, node);
}

// Builds the node with its whole subtree and sends no signals, so it must be called inside an
// insert, a reset or a quiet sync. The node's own row number is left for the caller to set with
// renumber.
std::unique_ptr<SidebarModel::Node> SidebarModel::makeNode(const SidebarNode& element, Node* parent,
                                                           int depth) {
    auto node = std::make_unique<Node>();
    node->element = element;
    node->parent = parent;
    // Registered even at the depth limit, so that redraw and indexesOf still find the row.
    nodesOf_[element.get()].append(node.get());
    if (depth < kMaxDepth) {
        // The record's kind chooses the rows below, and is the row's kind as the views ask it next.
        const SidebarNode record = recordOf(element);
        const auto kind = itemKind(record);
        node->kind = kind ? int(*kind) : kNoKind;
        const SidebarNodeList children = childrenForItem(element, record, kind);
        for (const SidebarNode& c : children)
            if (c) node->children.push_back(makeNode(c, node.get(), depth + 1));
    }
    renumber(node.get(), 0);
    return node;
}

// Takes a node and its subtree out of the lookup tables. Call it while the nodes are still alive,
// before they leave their parent's list, since it reads their elements and children.
void SidebarModel::forget(Node* node) {
    auto found = nodesOf_.find(node->element.get());
    if (found != nodesOf_.end()) {
        found->removeOne(node);
        if (found->isEmpty()) nodesOf_.erase(found);
    }
    // Plans are keyed by address. A node made later may get the address of a freed one and would
    // otherwise pick up its old plan.
    planned_.remove(node);
    // In a quiet sync, this is how saved persistent indexes of removed rows are recognised
    // afterwards.
    if (quiet_) dead_.insert(node);
    for (const auto& c : node->children)
        forget(c.get());
}

// Compares by element identity and order, not by content; a change inside an element is reported
// through redraw instead.
bool SidebarModel::rowsShow(const Node* node, const SidebarNodeList& elements) {
    const auto& rows = node->children;
    if (size_t(elements.size()) != rows.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->element != elements[qsizetype(i)]) return false;
    return true;
}

// Counts the nodes whose list of children differs, stopping once `enough` is reached, and changes
// no rows. The wanted children are kept in planned_ so that syncRows need not work them out again.
// Nodes left unvisited by the early stop have no entry there, and syncRows computes theirs itself.
int SidebarModel::plan(Node* node, int depth, int enough) {
    SidebarNodeList fresh;
    if (depth < kMaxDepth) fresh = withoutNulls(childrenForItem(node->element));
    const auto& rows = node->children;
    const bool same = rowsShow(node, fresh);
    // A node counts once however many of its rows differ: ten new folders under one parent add 1,
    // not 10.
    int changed = same ? 0 : 1;
    if (!same) {
        // Rows that stay are diffed below; new ones are built whole.
        QSet<const ThreadSafeNSMutableDictionary*> wanted;
        for (const SidebarNode& e : std::as_const(fresh))
            wanted.insert(e.get());
        planned_.insert(node, std::move(fresh));
        for (const auto& r : rows)
            if (changed < enough && wanted.contains(r->element.get()))
                changed += plan(r.get(), depth + 1, enough - changed);
        return changed;
    }
    planned_.insert(node, std::move(fresh));
    for (const auto& r : rows)
        if (changed < enough) changed += plan(r.get(), depth + 1, enough - changed);
    return changed;
}

void SidebarModel::sync(Node* node, int depth) {
    sync(std::vector<std::pair<Node*, int>>{{node, depth}});
}

// Brings the rows under the given nodes in line with their elements. No given node may lie below
// another one: syncing the upper node may delete the lower, leaving its pointer dangling.
void SidebarModel::sync(const std::vector<std::pair<Node*, int>>& nodes) {
    ++fetchRound_;
    // Views lay the whole tree out again after each inserted or removed run and walk their kept
    // indexes for each: a burst of many rows goes as one layout change instead.
    constexpr int kRowsByRow = 16;
    planned_.clear();
    int changed = 0;
    // The budget goes one past the limit, which is enough to tell that it was passed. If the first
    // node reports 10 changes, the second may count up to 7; a total of 17 selects the layout
    // change, while 16 still goes row by row.
    for (const auto& [node, depth] : nodes)
        if (changed <= kRowsByRow) changed += plan(node, depth, kRowsByRow + 1 - changed);
    auto syncAll = [&] {
        for (const auto& [node, depth] : nodes)
            syncRows(node, depth);
    };
    if (changed <= kRowsByRow) {
        syncAll();
        planned_.clear();
        return;
    }
    emit layoutAboutToBeChanged();
    // Read after the signal, so that indexes which views save in response to it are in the list
    // too.
    const QModelIndexList before = persistentIndexList();
    // While quiet_ is set, syncRows sends no row signals, which must not be mixed into a layout
    // change. It also parks removed nodes in removed_ instead of freeing them.
    quiet_ = true;
    syncAll();
    quiet_ = false;
    planned_.clear();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        Node* n = static_cast<Node*>(i.internalPointer());
        // A removed row's index becomes invalid; the others keep their node and take its new row
        // number. Reading the pointers is sound because removed nodes are still held, so no new
        // node can have taken over one of their addresses.
        after << (dead_.contains(n) ? QModelIndex() : createIndex(n->row, i.column(), n));
    }
    changePersistentIndexList(before, after);
    // The parked nodes may go only now that no persistent index refers to them.
    removed_.clear();
    dead_.clear();
    emit layoutChanged();
}

// Applies the wanted children to one node in three steps (remove, then insert or move, then go
// down into the children), so that kept rows retain their nodes and views retain selection and
// expansion.
void SidebarModel::syncRows(Node* node, int depth) {
    const auto found = planned_.constFind(node);
    const SidebarNodeList fresh = found != planned_.cend() ? *found
                                  : depth < kMaxDepth      ? withoutNulls(childrenForItem(node->element))
                                                           : SidebarNodeList();
    auto& rows = node->children;
    // Rows that already show the wanted elements in order (most rows of a change) need no diff.
    if (rowsShow(node, fresh)) {
        // Equal rows here say nothing about the levels below, so the walk goes on down.
        for (const auto& r : rows)
            syncRows(r.get(), depth + 1);
        return;
    }
    const QModelIndex at = indexOfNode(node);

    // Rows whose element is gone leave first, a run of neighbours at a time.
    QHash<const ThreadSafeNSMutableDictionary*, int> wanted;
    // Counts are used because an element may stand in a list more than once. With rows A, C, A, A
    // and wanted A, A, B, the first two A rows are kept, and C and the third A go.
    for (const SidebarNode& e : fresh)
        ++wanted[e.get()];
    {
        QHash<const ThreadSafeNSMutableDictionary*, int> kept;
        std::vector<bool> keep(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto* e = rows[i]->element.get();
            keep[i] = kept.value(e) < wanted.value(e);
            if (keep[i]) ++kept[e];
        }
        // Runs from the last row to the first, so that erasing a run leaves the positions in
        // `keep` valid for the rows before it.
        for (int end = int(rows.size()) - 1; end >= 0;) {
            if (keep[size_t(end)]) {
                --end;
                continue;
            }
            int begin = end;
            while (begin > 0 && !keep[size_t(begin - 1)])
                --begin;
            if (!quiet_) beginRemoveRows(at, begin, end);
            // Done before the erase, while the nodes are still there to be read.
            for (int r = begin; r <= end; ++r)
                forget(rows[size_t(r)].get());
            // Moved aside rather than destroyed, because the persistent indexes saved by sync
            // still point to these nodes.
            if (quiet_)
                removed_.insert(removed_.end(), std::make_move_iterator(rows.begin() + begin),
                                std::make_move_iterator(rows.begin() + end + 1));
            rows.erase(rows.begin() + begin, rows.begin() + end + 1);
            // The rows behind the gap need their new numbers before endRemoveRows lets views ask
            // for them.
            renumber(node, size_t(begin));
            if (!quiet_) endRemoveRows();
            end = begin - 1;
        }
    }

    // Then the wanted order: runs of new elements inserted, kept rows moved into place.
    QHash<const ThreadSafeNSMutableDictionary*, int> present;
    // Counted after the removals: a count of zero marks an element that needs a new row, any other
    // count one whose row may just have to move.
    for (const auto& r : rows)
        ++present[r->element.get()];
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (size_t(i) < rows.size() && rows[size_t(i)]->element == fresh[i]) continue;
        if (present.value(fresh[i].get()) == 0) {
            // Neighbouring new elements go in as one run, giving one signal. With rows A, D and
            // wanted A, B, C, D, the run starts at 1 and ends at 2; D then already stands at 3.
            qsizetype last = i;
            while (last + 1 < fresh.size() && present.value(fresh[last + 1].get()) == 0 &&
                   !(size_t(last + 1) < rows.size() && rows[size_t(last + 1)]->element == fresh[last + 1]))
                ++last;
            if (!quiet_) beginInsertRows(at, int(i), int(last));
            // The new nodes come with their subtrees, which views discover through the inserted
            // rows, so no further signals are needed for the levels below.
            std::vector<std::unique_ptr<Node>> made;
            for (qsizetype k = i; k <= last; ++k)
                made.push_back(makeNode(fresh[k], node, depth + 1));
            rows.insert(rows.begin() + i, std::make_move_iterator(made.begin()),
                        std::make_move_iterator(made.end()));
            renumber(node, size_t(i));
            if (!quiet_) endInsertRows();
            i = last;
            continue;
        }
        // Positions before i are already settled, so the row is searched for behind it. With rows
        // A, B, C and wanted C, A, B, C is found at 2 and moved to 0, after which A and B are in
        // place: one move instead of three changes.
        size_t j = size_t(i) + 1;
        while (j < rows.size() && rows[j]->element != fresh[i])
            ++j;
        if (j >= rows.size()) continue; // cannot happen: the element is present after i
        // The row moves upward (j is greater than i), so i is the destination in the numbering
        // before the move, as beginMoveRows requires.
        if (!quiet_) beginMoveRows(at, int(j), int(j), at, int(i));
        auto moved = std::move(rows[j]);
        rows.erase(rows.begin() + qsizetype(j));
        rows.insert(rows.begin() + i, std::move(moved));
        renumber(node, size_t(i));
        if (!quiet_) endMoveRows();
    }
    for (const auto& r : rows)
        syncRows(r.get(), depth + 1);
}

// Sends a change notice for each row that shows the element. The model's own handler for that
// signal then drops the cached flags and height. An element without rows gives an empty list and
// nothing is sent.
void SidebarModel::redraw(const SidebarNode& element) {
    if (!element) return;
    for (Node* n : std::as_const(nodesOf_)[element.get()]) {
        const QModelIndex i = indexOfNode(n);
        emit dataChanged(i, i);
    }
}

// Takes the new root items by a diff, so rows of elements that are in both lists keep their nodes
// and persistent indexes; reloadData makes them anew instead.
void SidebarModel::setRootItems(const SidebarNodeList& items) {
    QV_ASSERT_GUI_THREAD();
    root_ = items;
    sync(&root_node_, 0);
}

void SidebarModel::reloadItem(const SidebarNode& element, bool reloadChildren) {
    QV_ASSERT_GUI_THREAD();
    ++fetchRound_;
    // A null element means the root, which has no row to redraw.
    if (!element) {
        if (reloadChildren) sync(&root_node_, 0);
        return;
    }
    redraw(element);
    if (!reloadChildren) return;
    // Each node of the element, looked up again: a diff may drop a later one.
    const QList<Node*> nodes = nodesOf_.value(element.get());
    for (Node* n : nodes)
        if (nodesOf_.value(element.get()).contains(n)) sync(n, 1);
}

// Drops the nodes and builds them again from root_ under a model reset, which invalidates the
// views' indexes. It also completes an applyFolderCopy that was called with resetFollows.
void SidebarModel::reloadData() {
    QV_ASSERT_GUI_THREAD();
    ++fetchRound_;
    beginResetModel();
    root_node_.children.clear();
    nodesOf_.clear();
    for (const SidebarNode& c : root_)
        if (c) root_node_.children.push_back(makeNode(c, &root_node_, 1));
    renumber(&root_node_, 0);
    endResetModel();
}

void SidebarModel::reloadData(const SidebarNodeList& items) {
    QV_ASSERT_GUI_THREAD();
    root_ = items;
    reloadData();
}

// Builds the elements of one folder level and, through recursion, those below it. An old element
// with the same object id and alias id is used again, because sync matches rows by identity: a
// fresh element would cost the row its node and with it its expansion and selection. Elements that
// are new or whose entries differ are added to `changed`.
SidebarNodeList SidebarModel::buildFolderLevel(const std::vector<std::unique_ptr<FolderTreeItem>>& fresh,
                                               const SidebarNodeList& old, const SidebarNode& parent,
                                               QSet<const ThreadSafeNSMutableDictionary*>& changed,
                                               int depth) {
    // The alias id is part of the key, so a folder and an alias of it in the same level do not get
    // each other's element.
    auto poolKey = [](const QString& id, const QString& alias) { return std::pair(id, alias); };
    // A missing or non-text entry reads as an empty string, which matches the empty aliasObjectID
    // of a folder that is no alias.
    auto text = [](const QVariantMap& entries, const char* k) {
        const auto v = entries.constFind(key(k));
        return v != entries.cend() && v->typeId() == QMetaType::QString ? v->toString() : QString();
    };
    std::vector<std::pair<QString, QString>> oldKeys;
    oldKeys.reserve(size_t(old.size()));
    bool inPlace = size_t(old.size()) == fresh.size();
    for (qsizetype i = 0; i < old.size(); ++i) {
        const SidebarNode& o = old[i];
        if (!o) {
            oldKeys.emplace_back();
            inPlace = false;
            continue;
        }
        const QVariantMap entries = o->dictionary();
        oldKeys.push_back(poolKey(text(entries, Key::objectID), text(entries, FolderKey::aliasObjectID)));
        // inPlace is tested first, so fresh is not read past its end when the old level is longer.
        inPlace =
            inPlace && oldKeys.back() == poolKey(fresh[size_t(i)]->objectId, fresh[size_t(i)]->aliasObjectID);
    }
    // Folders that kept their places (most levels of a reload) take the element at their own
    // position, which is the one the pool would hand them.
    QHash<std::pair<QString, QString>, SidebarNodeList> pool;
    // Each key holds a list, handed out from the front, so equal keys keep their order. With old
    // A, B, C and fresh C, A, D, the pool supplies C and A, D is made new, and B is not taken
    // over.
    if (!inPlace)
        for (qsizetype i = 0; i < old.size(); ++i)
            if (old[i]) pool[oldKeys[size_t(i)]].append(old[i]);
    SidebarNodeList level;
    level.reserve(qsizetype(fresh.size()));
    for (size_t i = 0; i < fresh.size(); ++i) {
        const auto& item = fresh[i];
        SidebarNode e;
        if (inPlace) {
            e = old[qsizetype(i)];
        } else if (!pool.isEmpty()) {
            // With no elements to hand on (a first load), no folder is looked up.
            if (const auto found = pool.find(poolKey(item->objectId, item->aliasObjectID));
                found != pool.end() && !found->isEmpty())
                e = found->takeFirst();
        }
        if (e) {
            // The element's entries as they stand, read once: each is compared once, then set.
            const QVariantMap entries = e->dictionary();
            // Equal values are neither written nor marked, which keeps the later redraw to rows
            // that really differ.
            auto set = [&](const char* k, const QVariant& v) {
                if (entries.value(key(k)) == v) return;
                e->setValue(v, key(k));
                changed.insert(e.get());
            };
            set(FolderKey::index, qlonglong(item->index));
            set(FolderKey::isTopLevel, item->isTopLevel);
            if (item->aliasName)
                set(FolderKey::aliasName, *item->aliasName);
            else if (entries.contains(key(FolderKey::aliasName))) {
                // A leftover alias would still be displayed, since data prefers it to the record's
                // name.
                e->removeValue(key(FolderKey::aliasName));
                changed.insert(e.get());
            }
        } else {
            // A new element is made with its entries at once (a first load makes thousands).
            const auto aliasId =
                item->aliasObjectID.isEmpty() ? std::nullopt : std::optional(item->aliasObjectID);
            e = std::make_shared<ThreadSafeNSMutableDictionary>(
                folderPlaceEntries(item->objectId, qlonglong(item->index), item->isTopLevel, item->aliasName,
                                   aliasId)
                    .take());
            changed.insert(e.get());
        }
        // The place number is the count before the insert, and a parent is entered before its
        // children. For top folders A (with child B) and C, the numbers are A 0, B 1 and C 2, the
        // order from top to bottom.
        folderPlaces_.insert(e.get(), FolderPlace{int(folderPlaces_.size()), parent});
        if (item->isTopLevel) topLevelMarked_.append(e);
        // A loaded level is stored even when empty, whereas an unloaded one has its entry removed.
        // That difference is what tells "no folders" from "not known yet" when the rows are
        // chosen.
        if (item->childrenLoaded && depth < kMaxDepth)
            e->setValue(
                nodeListVariant(buildFolderLevel(item->children, itemChildren(e).value_or(SidebarNodeList()),
                                                 e, changed, depth + 1)),
                key(Key::subItems));
        else
            e->removeValue(key(Key::subItems));
        // Remembered so that applyEmptyChildLists can find these elements without walking the
        // tree.
        if (!item->childrenLoaded && depth < kMaxDepth) withoutChildList_[item->objectId].append(e);
        folderElements_[item->objectId].append(e);
        level.append(e);
    }
    return level;
}

// Takes over a copy of the folder tree: updates the records, rebuilds the levels, then syncs and
// redraws the rows. With resetFollows the rows are left as they are, and the caller must call
// reloadData next. A null copy changes nothing.
void SidebarModel::applyFolderCopy(std::unique_ptr<FolderTreeCopy> copy, bool resetFollows) {
    QV_ASSERT_GUI_THREAD();
    if (!copy) return;
    folderUpdateDate_ = copy->updateDate;
    ++folderGeneration_;
    ++fetchRound_;
    // A reset makes every row again; otherwise the rows whose record or element changes, comes or
    // goes are told changed below, which makes them work their flags and height out again.
    if (resetFollows)
        for (const QList<Node*>& nodes : std::as_const(nodesOf_))
            for (const Node* n : nodes)
                n->forgetLooks();
    QSet<const ThreadSafeNSMutableDictionary*> changed;
    QSet<QString> changedRecords;
    QHash<QString, SidebarNode> records;
    records.reserve(copy->records.size());
    for (auto it = copy->records.cbegin(); it != copy->records.cend(); ++it) {
        // Surviving records are taken out of records_ and updated in place, so whoever holds one
        // sees the new values. What is left in records_ after the loop is what is gone from the
        // tree.
        SidebarNode record = records_.take(it.key());
        if (!record) {
            record = std::make_shared<ThreadSafeNSMutableDictionary>(it.value());
            changedRecords.insert(it.key());
        } else if (record->dictionary() != it.value()) {
            // An unchanged record shares its entries with the copy's: the compare ends at once.
            for (auto v = it.value().cbegin(); v != it.value().cend(); ++v)
                if (record->value(v.key()) != v.value()) {
                    record->setValue(v.value(), v.key());
                    changedRecords.insert(it.key());
                }
        }
        records.insert(it.key(), record);
    }
    // Records no longer in the tree.
    for (auto it = records_.cbegin(); it != records_.cend(); ++it)
        changedRecords.insert(it.key());
    records_ = records;
    // The cached pairs may name records that have just been dropped, so this must be cleared
    // before recordOf is asked again.
    recordOf_.clear();
    // buildFolderLevel fills these tables afresh, so they must be empty before it runs; the place
    // numbers also start from their size.
    folderElements_.clear();
    folderPlaces_.clear();
    topLevelMarked_.clear();
    withoutChildList_.clear();
    folderTreeGeneration_ = copy->treeGeneration;
    folderTop_ = buildFolderLevel(copy->topLevel, folderTop_, nullptr, changed, 0);
    // A library always has its root folder: an empty top level is the slice before its first load,
    // for which This PC keeps showing "Loading".
    folderTopLoaded_ = !folderTop_.isEmpty();
    const SidebarNode thisPC = QVFolderDataManager::shared().thisPCFolder;
    if (folderTopLoaded_)
        thisPC->setValue(nodeListVariant(folderTop_), key(Key::subItems));
    else
        thisPC->removeValue(key(Key::subItems));
    if (resetFollows) return;
    // Rows are brought in line first, so that the notices below go to rows that exist.
    sync(&root_node_, 0);
    for (const QString& id : changedRecords)
        for (const SidebarNode& e : std::as_const(folderElements_)[id])
            redraw(e);
    // Elements whose record changed were already redrawn by the loop above and are skipped here.
    for (auto it = folderElements_.cbegin(); it != folderElements_.cend(); ++it)
        for (const SidebarNode& e : it.value())
            if (changed.contains(e.get()) && !changedRecords.contains(it.key())) redraw(e);
}

// A short way for when folders turn out to be empty and the tree is otherwise the same: their
// elements get empty lists without a new copy. It returns false, with nothing changed, if the tree
// generation differs or foldersNowEmpty gives no result.
bool SidebarModel::applyEmptyChildLists(const QVFoldersModel& slice) {
    QV_ASSERT_GUI_THREAD();
    if (folderTreeGeneration_ != slice.treeGeneration) return false;
    const auto empty = foldersNowEmpty(withoutChildList_.keys());
    if (!empty) return false;
    folderUpdateDate_ = slice.updateDate;
    ++folderGeneration_;
    ++fetchRound_;
    // Only the rows of the folders above them may change: a folder shows its folders once each
    // has a list. A folder at the top level has This PC above it, whose rows are diffed whole.
    QSet<Node*> above;
    bool whole = false;
    // take removes the folder from the waiting table as it gets its list, and hands over each of
    // its places in the tree.
    for (const QString& id : *empty)
        for (const SidebarNode& e : withoutChildList_.take(id)) {
            e->setValue(nodeListVariant({}), key(Key::subItems));
            const FolderPlace* place = folderPlaceOf(e);
            if (!place || !place->parent)
                whole = true;
            else
                for (Node* n : std::as_const(nodesOf_)[place->parent.get()])
                    above.insert(n);
        }
    if (whole) {
        sync(&root_node_, 0);
        return true;
    }
    std::vector<std::pair<Node*, int>> outermost;
    for (Node* n : std::as_const(above)) {
        int depth = 0;
        bool below = false;
        // Walks up to the hidden root, counting the depth as reloadData does: a top-level row gets
        // 1. A node with another affected node above it is left out, since syncing the upper one
        // covers it and might delete it.
        for (Node* up = n->parent; up; up = up->parent, ++depth)
            below = below || above.contains(up);
        if (!below) outermost.emplace_back(n, depth);
    }
    sync(outermost);
    return true;
}

// Visits the open rows from the root with a stack of its own and fetches what each still lacks.
// Plain indexes are held across fetchMore, so loadChildren and queueReload must not change rows
// while the walk runs.
void SidebarModel::fetchOpenedRows(const std::function<bool(const QModelIndex&)>& isOpen) {
    QV_ASSERT_GUI_THREAD();
    if (!isOpen) return;
    std::vector<QModelIndex> open{QModelIndex()};
    while (!open.empty()) {
        const QModelIndex parent = open.back();
        open.pop_back();
        for (int r = 0; r < rowCount(parent); ++r) {
            const QModelIndex i = index(r, 0, parent);
            // A row with no rows below it shows nothing to ask for (a folder waiting for its
            // folders shows "Loading").
            if (rowCount(i) == 0 || !isOpen(i)) continue;
            if (canFetchMore(i)) fetchMore(i);
            open.push_back(i);
        }
    }
}

// Checked here because nodeOf would turn an invalid index into the hidden root.
SidebarNode SidebarModel::elementAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    return nodeOf(index)->element;
}

QModelIndexList SidebarModel::indexesOf(const SidebarNode& element) const {
    QModelIndexList out;
    if (!element) return out;
    const auto found = nodesOf_.constFind(element.get());
    if (found == nodesOf_.cend()) return out;
    out.reserve(found->size());
    for (Node* n : *found)
        out << indexOfNode(n);
    return out;
}

// ---- the item model ----

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
    // The sign is tested before the cast to size_t below, which would turn a negative row into a
    // huge one.
    if (column != 0 || row < 0) return {};
    if (parent.isValid() && parent.model() != this) return {};
    Node* p = nodeOf(parent);
    if (size_t(row) >= p->children.size()) return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.model() != this) return {};
    return indexOfNode(nodeOf(child)->parent);
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return int(nodeOf(parent)->children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const {
    return 1;
}

// A waiting folder counts its "Loading" row, so it can be opened; one with an empty list cannot.
bool SidebarModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

bool SidebarModel::canFetchMore(const QModelIndex& parent) const {
    // The root is not fetched on demand: its rows are set through setRootItems or reloadData.
    if (!parent.isValid() || parent.model() != this) return false;
    // Views ask this of every open row at each layout: the first id answers it, kept for the round.
    const Node* node = nodeOf(parent);
    // The answer holds for one round, so code that alters child lists, kinds or loadingItems_ must
    // advance fetchRound_, or views go on getting the old answer.
    if (node->fetchRound != fetchRound_) {
        node->fetchable = !idsToFetch(node->element, kindOf(node), true).isEmpty();
        node->fetchRound = fetchRound_;
    }
    return node->fetchable;
}

// Requests the child lists the row still lacks. An id counts as loading only if loadChildren
// accepts it, so a refused one can be asked for again later.
void SidebarModel::fetchMore(const QModelIndex& parent) {
    QV_ASSERT_GUI_THREAD();
    if (!parent.isValid() || parent.model() != this) return;
    const SidebarNode element = nodeOf(parent)->element;
    bool asked = false;
    for (const QString& id : idsToFetch(element))
        if (env_.loadChildren && env_.loadChildren(id)) {
            loadingItems_.insert(id);
            ++fetchRound_;
            asked = true;
        }
    // One reload covers the whole batch: with three ids asked and two accepted, queueReload is
    // called once.
    if (asked && env_.queueReload) env_.queueReload(element);
}

namespace {

int heightOfKind(std::optional<QVSidebarItemType> kind) {
    // A row without a kind is given the height of a folder, 22, so that it can still be laid out.
    switch (kind.value_or(K::folder)) {
    case K::groupHeader:
        return 24;
    case K::topSpacer:
        return 3;
    case K::separator:
        return 10;
    default:
        return 22;
    }
}

} // namespace

int SidebarModel::heightOfRowByItem(const SidebarNode& element) const {
    return heightOfKind(itemKind(recordOf(element)));
}

std::optional<QString> SidebarModel::iconForSidebarItem(const SidebarNode& element) const {
    const SidebarNode record = recordOf(element);
    const auto kind = itemKind(record);
    if (!kind) return std::nullopt;
    // Whether it is top-level belongs to the place and is read from the element, while the kind
    // comes from the record.
    const bool top = itemBool(element, FolderKey::isTopLevel) == true;
    auto name = [](const char* n) { return std::optional<QString>(QLatin1String(n)); };
    switch (*kind) {
    case K::folder:
        return name(top ? "dazu" : "icn_folder");
    case K::userFolder:
        return name(top ? "icn_user_folder" : "icn_folder");
    case K::networkFolder:
        return name(top ? "icn_Network" : "icn_folder");
    case K::thisPC:
        return name("icn_ThisPC");
    case K::allContents:
        return name("icn_allcontents");
    case K::recentlyViewed:
        return name("icn_recently");
    case K::trash:
        return name("trash");
    case K::history:
        return name("icn_history");
    case K::importHistory:
        return name("icn_history_import");
    case K::docTypes:
        return name("icn_documenttype");
    case K::tags:
        return name("icn_label");
    case K::documents:
        return name("icn_tree_document");
    case K::nameCards:
        return name("icn_tree_bisinesscard");
    case K::companyNames:
        return name("icn_classification_company_dg");
    case K::personNames:
        return name("icn_classification_name_dg");
    case K::receipts:
        return name(env_.isCondorEZRAdd && env_.isCondorEZRAdd() ? "icn_tree_receiptinvoice"
                                                                 : "icn_tree_receipt");
    case K::receiptsOnly:
        return name("icn_tree_receipt");
    case K::invoices:
        return name("icn_tree_invoice");
    case K::storeNames:
        return name("icn_classification_shop_dg");
    case K::photos:
        return name("icn_tree_photo");
    default:
        return std::nullopt;
    }
}

// A kind with a fixed text is answered at once. Otherwise a top-level row may get a text or its
// path, and the recentlyScan id takes precedence over that.
std::optional<QString> SidebarModel::toopTipForSidebarItem(const SidebarNode& element) const {
    const SidebarNode record = recordOf(element);
    const auto kind = itemKind(record);
    if (!kind) return std::nullopt;
    switch (*kind) {
    case K::thisPC:
        return localized("IDS_Sidebar_Mac_Tooltip");
    case K::recentlyViewed:
        return localized("IDS_Sidebar_RecentOpen_Tooltip");
    case K::trash:
        return localized("IDS_Sidebar_Trash_Tooltip");
    case K::history:
        return localized("IDS_Sidebar_History_Tooltip");
    case K::importHistory:
        return localized("IDS_Sidebar_ImportHistory_Tooltip");
    case K::docTypes:
        return localized("IDS_Sidebar_FileType_Tooltip");
    case K::tags:
        return localized("IDS_Sidebar_Tag_Tooltip");
    default:
        break;
    }
    std::optional<QString> candidate;
    if (itemBool(element, FolderKey::isTopLevel) == true) {
        if (*kind == K::folder) {
            candidate = localized("IDS_Sidebar_Dazu_Tooltip");
        } else if (const auto path = itemString(record, Key::fullPath)) {
            const QUrl url(*path);
            if (url.isValid() && !url.path().isEmpty()) candidate = url.path();
        }
    }
    if (itemString(record, Key::objectID) == QLatin1String(SidebarItemID::recentlyScan))
        return localized("IDS_Sidebar_RecentScan_Tooltip");
    return candidate;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this) return {};
    const Node* node = nodeOf(index);
    const SidebarNode& element = node->element;
    if (role == ElementRole) return nodeVariant(element);
    // The view asks every row's height at each layout: it is kept with the row.
    if (role == Qt::SizeHintRole && node->height >= 0) return QSize(0, node->height);
    const auto kind = kindOf(node);
    // Answered before the check for a kind, so that a row without one still has a height. The
    // width of 0 leaves the width to the view.
    if (role == Qt::SizeHintRole) {
        if (node->height < 0) node->height = heightOfKind(kind);
        return QSize(0, node->height);
    }
    if (!kind) return {};
    if (role == KindRole) return int(*kind);
    const SidebarNode record = recordOf(element);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (*kind == K::loading) return localized("IDS_SidebarItem_Name_Loading");
        // The alias belongs to this place in the tree and goes before the record's name, so one
        // folder can be shown under different names in different places.
        if (const auto alias = itemString(element, FolderKey::aliasName)) return *alias;
        if (const auto name = itemString(record, Key::name)) return *name;
        return {};
    }
    case Qt::ToolTipRole:
        if (const auto tip = toopTipForSidebarItem(element)) return *tip;
        return {};
    case Qt::DecorationRole: {
        if (itemBool(record, SidebarItemKey::hasIcon) != true) return {};
        const auto name = iconForSidebarItem(element);
        if (!name) return {};
        // Icons are cached by name, so rows with the same icon share it and the environment's
        // image function is asked once per name.
        auto found = icons_.find(*name);
        if (found == icons_.end())
            found = icons_.insert(*name, env_.image ? env_.image(*name) : drawnImage(*name));
        return *found;
    }
    case KindRole:
        return int(*kind);
    case ObjectIdRole:
        if (const auto id = itemString(record, Key::objectID)) return *id;
        return {};
    case IsGroupRole:
        return *kind == K::groupHeader;
    case IconNameRole:
        if (const auto name = iconForSidebarItem(element)) return *name;
        return {};
    case RecordRole:
        return nodeVariant(record);
    case HasIconRole:
        if (const auto has = itemBool(record, SidebarItemKey::hasIcon)) return *has;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return Qt::NoItemFlags;
    // The view asks for every row at each layout: the flags are kept with the row.
    const Node* node = nodeOf(index);
    // Kept until a change notice for the row drops it, so a change to what flagsOf reads must be
    // followed by redraw or a reset.
    if (!node->flags) node->flags = flagsOf(node);
    return *node->flags;
}

Qt::ItemFlags SidebarModel::flagsOf(const Node* node) const {
    const SidebarNode& element = node->element;
    const SidebarNode record = recordOf(element);
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (itemBool(record, rowKeys().isSelectable) == true) f |= Qt::ItemIsSelectable;
    // Names that can be renamed in place (the controller starts the edit).
    const auto kind = kindOf(node);
    const bool top = itemBool(element, rowKeys().isTopLevel) == true;
    // A top-level row of kind folder cannot be renamed, while top-level user and network folders
    // can.
    if (kind == K::userFolder || kind == K::networkFolder || kind == K::tag || (kind == K::folder && !top))
        f |= Qt::ItemIsEditable;
    if (isDraggableKind(kind, top)) f |= Qt::ItemIsDragEnabled;
    // This PC takes drops like the folder kinds do, though it cannot be renamed.
    if (kind == K::folder || kind == K::userFolder || kind == K::networkFolder || kind == K::thisPC)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

} // namespace qv::dazu
