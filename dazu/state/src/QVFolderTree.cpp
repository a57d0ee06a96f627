// Building the sidebar's folder tree from folder records: info items, nodes, copies of subtrees,
// the two sibling orders, and the steps the verbs share.
#include "FolderTreeInternal.h"
#include "dazu/state/QVFolderReducer.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <vector>

namespace qv::dazu {

using namespace foldertree;
namespace Key = QVSidebarItemKey;

namespace foldertree {

const TreeKeys& treeKeys() {
    static const TreeKeys k;
    return k;
}

std::optional<QString> stringOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<bool> boolOf(const QVariant& v) {
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

const redux::StatusChangedAction* statusOf(const redux::Action& action) {
    return dynamic_cast<const redux::StatusChangedAction*>(&action);
}

std::optional<Triple> readTriple(const QVariant& v, bool needDeleted) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList t = v.toList();
    if (t.size() < 3) return std::nullopt;
    const auto ins = asStringMap(t[0]), del = asStringMap(t[1]), upd = asStringMap(t[2]);
    if (!ins || !upd || (needDeleted && !del)) return std::nullopt;
    const auto inserted = asListOfMaps(ins->value(key(ChangeKey::Inserted)));
    const auto updated = asListOfMaps(upd->value(key(ChangeKey::Updated)));
    std::optional<QVariantList> deleted;
    if (needDeleted) deleted = asListOfMaps(del->value(key(ChangeKey::Deleted)));
    if (!inserted || !updated || (needDeleted && !deleted)) return std::nullopt;
    return Triple{*inserted, deleted.value_or(QVariantList()), *updated};
}

std::optional<QVariantList> deletedRecords(const QVariant& payload) {
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() < 2) return std::nullopt;
    const auto deletedSet = asStringMap(payload.toList()[1]);
    if (!deletedSet) return std::nullopt;
    return asListOfMaps(deletedSet->value(key(ChangeKey::Deleted)));
}

bool wouldCycle(const QString& folderID, const QString& parentID) {
    QSet<QString> seen;
    QString current = parentID;
    while (!current.isEmpty() && !seen.contains(current)) {
        if (current == folderID) return true;
        const SidebarNode item = manager().dicFolderMap.value(current);
        if (!item) return false;
        seen.insert(current);
        current = stringAt(item, Key::parentObjID).value_or(QString());
    }
    return false;
}

void detachFromParent(const QString& id, const QString& parentID) {
    for (const SidebarNode& p : appearances(parentID)) {
        auto children = childrenOf(p);
        if (!children) continue;
        for (qsizetype i = 0; i < children->size(); ++i)
            if (stringAt(children->at(i), Key::objectID) == id) {
                children->removeAt(i);
                break;
            }
        setChildren(p, *children);
    }
}

void removeFromTopLevel(SidebarNodeList& topLevel, const QString& id) {
    topLevel.removeIf([&](const SidebarNode& n) { return stringAt(n, Key::objectID) == id; });
}

std::vector<QVariantMap> parentsFirst(const QVariantList& records) {
    std::vector<std::pair<qsizetype, QVariantMap>> keyed;
    keyed.reserve(records.size());
    for (const QVariant& r : records) {
        QVariantMap record = r.toMap();
        const auto path = stringAt(record, Key::fullPath);
        keyed.emplace_back(path ? path->size() : qsizetype(LLONG_MAX), std::move(record));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QVariantMap> out;
    out.reserve(keyed.size());
    for (auto& k : keyed)
        out.push_back(std::move(k.second));
    return out;
}

void insertChild(const SidebarNode& parent, const SidebarNode& child) {
    QVariant held = parent->takeValue(key(Key::subItems));
    SidebarNodeList children = asNodeList(held).value_or(SidebarNodeList());
    held.clear();
    QVFolderReducer::insertByName(children, child);
    setChildren(parent, children);
}

void attachOne(const QVariantMap& record) {
    const auto parent = stringAt(record, Key::parentObjID);
    if (!parent || !manager().dicRelativeFolderMap.contains(*parent)) return;
    for (const SidebarNode& p : appearances(*parent)) {
        if (!childrenOf(p)) continue;
        const SidebarNode node = QVFolderReducer::custructFolder(record, true);
        if (!node) continue;
        setChildren(node, {});
        node->setValue(true, key(FolderKey::isNew));
        insertChild(p, node);
    }
}

void attachInserted(const QVariantList& inserted) {
    for (const QVariantMap& record : parentsFirst(inserted))
        attachOne(record);
}

void relocate(const QVariantMap& record, const QString& id, const SidebarNode& item,
              const std::optional<QString>& newParent, bool copyChildren, SidebarNodeList& topLevel) {
    topLevel.removeIf([&](const SidebarNode& n) {
        const auto alias = stringAt(n, FolderKey::aliasObjectID);
        return stringAt(n, Key::objectID) == id && (!alias || *alias == id);
    });
    const auto oldParent = stringAt(item, Key::parentObjID);
    if (!oldParent) return;
    if (!oldParent->isEmpty()) detachFromParent(id, *oldParent);
    if (!newParent) return;
    const SidebarNodeList before = appearances(id);
    QVFolderReducer::custructFolder(record, false);
    if (!manager().dicRelativeFolderMap.contains(*newParent)) return;
    const SidebarNodeList targets = appearances(*newParent);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (boolAt(record, Key::isInTrash) == true) break;
        const SidebarNode& q = targets[i];
        if (!childrenOf(q)) continue;
        const SidebarNode node = QVFolderReducer::custructFolder(record, true);
        if (!node) continue;
        if (!before.isEmpty()) {
            const SidebarNode& source = before[i < before.size() ? i : 0];
            if (const auto sub = childrenOf(source))
                setChildren(node, copyChildren ? QVFolderReducer::newCopySidebarItems(*sub) : *sub);
        }
        insertChild(q, node);
    }
}

void reattachUpdated(const QVariantList& updated, SidebarNodeList& topLevel) {
    for (const QVariant& r : updated) {
        const QVariantMap record = r.toMap();
        const auto id = stringAt(record, Key::objectID);
        if (!id) continue;
        const auto parent = stringAt(record, Key::parentObjID);
        if (!parent) {
            QVFolderReducer::custructFolder(record, false);
            continue;
        }
        const SidebarNode item = manager().dicFolderMap.value(*id);
        if (!item) continue;
        const auto oldParent = stringAt(item, Key::parentObjID);
        if (!oldParent || *oldParent == *parent) continue;
        relocate(record, *id, item, parent, true, topLevel);
    }
}

bool movesBelowItself(const QVariantList& updated) {
    for (const QVariant& r : updated) {
        const QVariantMap record = r.toMap();
        const auto id = stringAt(record, Key::objectID);
        const auto parent = stringAt(record, Key::parentObjID);
        if (id && parent && wouldCycle(*id, *parent)) return true;
    }
    return false;
}

void detachDeleted(const QVariantList& deleted, SidebarNodeList& topLevel, bool keepRecords) {
    auto& mg = manager();
    if (keepRecords) mg.delItemsForUpdate.append(deleted);
    for (const QVariant& r : deleted) {
        const auto id = stringAt(r.toMap(), Key::objectID);
        if (!id) continue;
        removeFromTopLevel(topLevel, *id);
        const SidebarNode item = mg.dicFolderMap.value(*id);
        if (!item) continue;
        const auto parent = stringAt(item, Key::parentObjID);
        if (!parent) continue;
        detachFromParent(*id, *parent);
        mg.dicFolderMap.remove(*id);
        mg.dicRelativeFolderMap.remove(*id);
    }
}

} // namespace foldertree

namespace {

struct Read {
    QString name, objectId, folderId, path, parent;
    qint64 type = 0, sortIndex = 0;
    bool inTrash = false, topLevel = false, expanded = false;
};

bool readInteger(const QVariantMap& m, const QString& k, qint64& out) {
    const QVariant* v = entryOf(m, k);
    const auto n = v ? asInteger(*v) : std::nullopt;
    if (!n) return false;
    out = *n;
    return true;
}

std::optional<Read> readRecord(const QVariantMap& rec) {
    const TreeKeys& k = treeKeys();
    Read r;
    std::optional<QVariantMap> original;
    if (const QVariant* o = entryOf(rec, k.originalFolder)) original = asStringMap(*o);
    const QVariantMap& src = original ? *original : rec;
    if (!readText(rec, k.name, r.name) || !readFlag(rec, k.isInTrash, r.inTrash) ||
        !readFlag(rec, k.isTopLevel, r.topLevel) || !readText(src, k.objectID, r.objectId) ||
        !readText(src, k.folderID, r.folderId) || !readInteger(src, k.type, r.type) ||
        !readFlag(src, k.isExpanded, r.expanded) || !readText(src, k.fullPath, r.path) ||
        !readInteger(src, k.sortIndex, r.sortIndex))
        return std::nullopt;
    readText(rec, k.parentObjID, r.parent);
    return r;
}

SidebarNode build(const QVariantMap& rec, bool add, int depth, QStringList& chain) {
    if (depth > QVFolderReducer::kMaxFolderDepth) return nullptr;
    const auto read = readRecord(rec);
    if (!read) return nullptr;
    const Read& r = *read;
    // A record below itself, or one naming itself or a folder below it as its parent.
    if (chain.contains(r.objectId)) return nullptr;
    if (!r.parent.isEmpty() && wouldCycle(r.objectId, r.parent)) return nullptr;
    auto& mg = manager();

    SidebarNodeList children;
    const QVariant* subEntry = entryOf(rec, treeKeys().subItems);
    const auto subRecords = subEntry ? asListOfMaps(*subEntry) : std::nullopt;
    if (subRecords) {
        chain.append(r.objectId);
        for (const QVariant& ch : *subRecords)
            if (SidebarNode n = build(ch.toMap(), add, depth + 1, chain))
                QVFolderReducer::insertByName(children, n);
        chain.removeLast();
    }

    SidebarNode item = mg.dicFolderMap.value(r.objectId);
    bool fresh = false;
    if (item) {
        item->setValue(r.objectId, key(Key::objectID));
        item->setValue(r.folderId, key(Key::folderID));
        item->setValue(r.type, key(Key::type));
        item->setValue(r.expanded, key(Key::isExpanded));
        item->setValue(r.inTrash, key(Key::isInTrash));
        item->setValue(r.path, key(Key::fullPath));
        item->setValue(r.sortIndex, key(Key::sortIndex));
        const QString current = stringAt(item, Key::parentObjID).value_or(QString());
        if (current.isEmpty() || (!r.parent.isEmpty() && r.parent != current))
            item->setValue(r.parent, key(Key::parentObjID));
        item->setValue(true, key(FolderKey::isSelectable));
        item->setValue(true, key(FolderKey::hasIcon));
        item->setValue(false, key(FolderKey::isFetching));
        item->setValue(false, key(FolderKey::isNew));
    } else {
        mg.forgetNameSortKey(r.objectId);
        item = std::make_shared<ThreadSafeNSMutableDictionary>(EntriesInKeyOrder()
                                                                   .add(FolderKey::hasIcon, true)
                                                                   .add(FolderKey::isFetching, false)
                                                                   .add(FolderKey::isNew, false)
                                                                   .add(FolderKey::isSelectable, true)
                                                                   .add(Key::folderID, r.folderId)
                                                                   .add(Key::type, r.type)
                                                                   .add(Key::fullPath, r.path)
                                                                   .add(Key::isExpanded, r.expanded)
                                                                   .add(Key::isInTrash, r.inTrash)
                                                                   .add(Key::name, r.name)
                                                                   .add(Key::objectID, r.objectId)
                                                                   .add(Key::parentObjID, r.parent)
                                                                   .add(Key::sortIndex, r.sortIndex)
                                                                   .take());
        fresh = true;
    }
    std::optional<QString> aliasId;
    if (!r.topLevel) {
        // A folder made just now holds its name already.
        if (!fresh) {
            if (stringAt(item, Key::name) != r.name) mg.forgetNameSortKey(r.objectId);
            item->setValue(r.name, key(Key::name));
        }
    } else {
        QString id;
        if (readText(rec, treeKeys().objectID, id)) aliasId = id;
    }
    if (r.inTrash) return nullptr;
    mg.dicFolderMap.insert(r.objectId, item);

    const bool withChildren = subRecords || (r.topLevel && r.type == 1 && r.expanded);
    auto makeNode = [&](qsizetype index) {
        EntriesInKeyOrder entries =
            folderPlaceEntries(r.objectId, qlonglong(index), r.topLevel,
                               aliasId ? std::optional(r.name) : std::nullopt, aliasId);
        if (withChildren) entries.add(Key::subItems, nodeListVariant(children));
        return std::make_shared<ThreadSafeNSMutableDictionary>(entries.take());
    };
    auto found = mg.dicRelativeFolderMap.find(r.objectId);
    if (found == mg.dicRelativeFolderMap.end()) {
        // A refresh never makes a node: one made here would be reachable from nowhere.
        if (!add) return nullptr;
        SidebarNode n = makeNode(0);
        mg.dicRelativeFolderMap.insert(r.objectId, {n});
        return n;
    }
    if (!add) {
        if (r.topLevel)
            for (const SidebarNode& m : *found)
                if (boolOf(m->value(key(FolderKey::isTopLevel))) == true)
                    m->setValue(r.name, key(FolderKey::aliasName));
        return nullptr;
    }
    SidebarNode n = makeNode(found->size());
    found->append(n);
    return n;
}

SidebarNodeList copyNodes(const SidebarNodeList& by, int depth) {
    SidebarNodeList result;
    auto& rel = manager().dicRelativeFolderMap;
    for (const SidebarNode& s : by) {
        if (!s) continue;
        auto k = std::make_shared<ThreadSafeNSMutableDictionary>(s->dictionary());
        const auto id = stringAt(k, Key::objectID);
        if (!id || !rel.contains(*id)) continue;
        if (const auto sub = childrenOf(s)) {
            if (depth < QVFolderReducer::kMaxFolderDepth)
                setChildren(k, copyNodes(*sub, depth + 1));
            else
                k->removeValue(key(Key::subItems));
        }
        SidebarNodeList& list = rel[*id];
        k->setValue(qlonglong(list.size()), key(FolderKey::index));
        list.append(k);
        result.append(k);
    }
    return result;
}

// The name key of a node; none without an info item or a textual name. A folder's key is kept
// until its name changes.
std::optional<QCollatorSortKey> nameKey(const SidebarNode& node) {
    auto& mg = manager();
    if (boolOf(node->value(key(FolderKey::isFolderItem))) == true)
        if (const auto id = stringAt(node, Key::objectID))
            if (auto cached = mg.cachedNameSortKey(*id)) return cached;
    const SidebarNode item = mg._getSidebarInfoItem(node);
    if (!item) return std::nullopt;
    const auto name = stringAt(item, Key::name);
    if (!name) return std::nullopt;
    return mg.nameSortKey(stringAt(node, Key::objectID).value_or(QString()), *name);
}

// Keyed nodes in key order, the others after them.
bool keyBefore(const std::optional<QCollatorSortKey>& a, const std::optional<QCollatorSortKey>& b) {
    if (!a) return false;
    if (!b) return true;
    return a->compare(*b) < 0;
}

} // namespace

SidebarNode QVFolderReducer::custructFolder(const QVariantMap& dicFolder, bool isNewAdd) {
    std::lock_guard guard(manager().lock);
    QStringList chain;
    return build(dicFolder, isNewAdd, 0, chain);
}

SidebarNodeList QVFolderReducer::newCopySidebarItems(const SidebarNodeList& by) {
    std::lock_guard guard(manager().lock);
    return copyNodes(by, 0);
}

void QVFolderReducer::sortByName(SidebarNodeList& nodes) {
    std::lock_guard guard(manager().lock);
    std::vector<std::pair<std::optional<QCollatorSortKey>, SidebarNode>> keyed;
    keyed.reserve(nodes.size());
    for (const SidebarNode& n : nodes)
        keyed.emplace_back(nameKey(n), n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return keyBefore(a.first, b.first); });
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i] = keyed[size_t(i)].second;
}

void QVFolderReducer::insertByName(SidebarNodeList& nodes, const SidebarNode& node) {
    std::lock_guard guard(manager().lock);
    // A first child has no sibling to be ordered against: its name key is made when one comes.
    if (nodes.isEmpty()) {
        nodes.append(node);
        return;
    }
    const auto k = nameKey(node);
    const auto at =
        std::upper_bound(nodes.begin(), nodes.end(), k, [](const auto& value, const SidebarNode& n) {
            return keyBefore(value, nameKey(n));
        });
    nodes.insert(at, node);
}

void QVFolderReducer::sortBySortIndex(SidebarNodeList& nodes) {
    std::lock_guard guard(manager().lock);
    auto indexOf = [](const SidebarNode& n) -> std::optional<qint64> {
        const SidebarNode item = manager()._getSidebarInfoItem(n);
        return item ? asInteger(item->value(key(Key::sortIndex))) : std::nullopt;
    };
    std::vector<std::pair<std::optional<qint64>, SidebarNode>> keyed;
    for (const SidebarNode& n : nodes)
        keyed.emplace_back(indexOf(n), n);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (!a.first) return false;
        if (!b.first) return true;
        return *a.first < *b.first;
    });
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i] = keyed[size_t(i)].second;
}

void QVFolderReducer::pruneAppearances(const SidebarNodeList& topLevel) {
    auto& mg = manager();
    std::lock_guard guard(mg.lock);
    QSet<const ThreadSafeNSMutableDictionary*> reachable;
    std::vector<SidebarNode> stack(topLevel.begin(), topLevel.end());
    while (!stack.empty()) {
        const SidebarNode n = stack.back();
        stack.pop_back();
        if (!n || reachable.contains(n.get())) continue;
        reachable.insert(n.get());
        if (const auto children = childrenOf(n))
            for (const SidebarNode& c : *children)
                stack.push_back(c);
    }
    for (auto it = mg.dicRelativeFolderMap.begin(); it != mg.dicRelativeFolderMap.end();) {
        SidebarNodeList& list = it.value();
        list.removeIf([&](const SidebarNode& n) { return !n || !reachable.contains(n.get()); });
        if (list.isEmpty()) {
            it = mg.dicRelativeFolderMap.erase(it);
            continue;
        }
        for (qsizetype i = 0; i < list.size(); ++i)
            if (asInteger(list[i]->value(key(FolderKey::index))) != i)
                list[i]->setValue(qlonglong(i), key(FolderKey::index));
        ++it;
    }
}

} // namespace qv::dazu
