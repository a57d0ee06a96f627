// The folder tree's loading verbs and the verbs of the simple folder requests: create, rename,
// order, expansion and emptying the trash.
#include "FolderTreeInternal.h"
#include "FolderVerbs.h"
#include "dazu/state/QVFolderReducer.h"

#include <QHash>

#include <algorithm>

namespace qv::dazu::folderverbs {

using redux::ActionStatus;
using namespace foldertree;
namespace Key = QVSidebarItemKey;

// Only two statuses change anything here: Initializing empties the shared tables together with the
// tree, and Fulfilled rebuilds the root list from the payload. With another status, or with an
// invalid payload, the model comes back as it was and updateDate keeps its value.
QVFoldersModel initState(QVFoldersModel m, const Action& action) {
    const auto* status = statusOf(action);
    if (!status) return m;
    if (status->status() == ActionStatus::Initializing) {
        manager().clearTables();
        m.foldersModel.clear();
        return m;
    }
    if (status->status() != ActionStatus::Fulfilled || !action.payload().isValid()) return m;
    SidebarNodeList nodes;
    // A valid payload that is not a list of maps leaves nodes empty, so the tree is then replaced
    // by an empty one instead of being kept.
    if (const auto records = asListOfMaps(action.payload())) {
        // Grown once: a list regrown while the freed pieces of a large load lie about costs a sweep of
        // the allocator each time.
        nodes.reserve(records->size());
        for (const QVariant& r : *records)
            if (SidebarNode n = QVFolderReducer::custructFolder(r.toMap(), true)) nodes.append(n);
    }
    QVFolderReducer::sortBySortIndex(nodes);
    m.foldersModel = nodes;
    // Nodes of an earlier load that this one did not start from scratch leave the tables.
    QVFolderReducer::pruneAppearances(m.foldersModel);
    m.updateDate = systemUptime();
    return m;
}

// The payload is a pair: the parent's id and the records of its children. One folder can be shown
// at several places, so every appearance of the parent gets its own newly built child nodes.
// inPlace tells the caller whether the shape of the tree stayed the same; it is true on each early
// return, since nothing was replaced by then.
QVFoldersModel loadChildren(QVFoldersModel m, const Action& action, bool& inPlace) {
    inPlace = true;
    const auto* status = statusOf(action);
    if (!status) return m;
    const ActionStatus st = status->status();
    // Every end of a child load lowers the count, whatever it brought.
    if (st == ActionStatus::Fulfilled || st == ActionStatus::Rejected || st == ActionStatus::Canceled) {
        auto& count = manager().loadingFolderCount;
        // Clamped at zero, so an end that has no counted start cannot push the counter below it.
        count = std::max<qint64>(0, count - 1);
    }
    if (st != ActionStatus::Fulfilled) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList) return m;
    const QVariantList list = payload.toList();
    if (list.size() < 2) return m;
    const auto parentId = stringOf(list[0]);
    const auto records = asListOfMaps(list[1]);
    if (!parentId || !records) return m;

    bool replaced = false;
    for (const SidebarNode& p : appearances(*parentId)) {
        if (const auto old = childrenOf(p); old && !old->isEmpty()) replaced = true;
        SidebarNodeList children;
        for (const QVariant& r : *records) {
            const QVariantMap rec = r.toMap();
            // A record without a readable flag is skipped like one in the trash, because an empty
            // optional also differs from false.
            if (boolAt(rec, Key::isInTrash) != false) continue;
            const auto childId = stringAt(rec, Key::objectID);
            // A child that would close a loop with this parent is left out, so that walks down the
            // tree come to an end.
            if (childId && wouldCycle(*childId, *parentId)) continue;
            const SidebarNode node = QVFolderReducer::custructFolder(rec, true);
            if (!node) continue;
            const SidebarNodeList shown = childId ? appearances(*childId) : SidebarNodeList();
            // If the folder is already shown elsewhere, its first appearance may hold loaded
            // children. The new node gets copies of them, so the folder has the same content at
            // both places without two parents sharing node objects. The comparison keeps a node
            // from being copied onto itself.
            if (!shown.isEmpty() && shown.first() != node)
                if (const auto sub = childrenOf(shown.first()))
                    setChildren(node, QVFolderReducer::newCopySidebarItems(*sub));
            children.append(node);
        }
        QVFolderReducer::sortByName(children);
        setChildren(p, children);
    }
    // The children a reload replaced leave the appearance lists.
    if (replaced) QVFolderReducer::pruneAppearances(m.foldersModel);
    // An empty answer for a parent that had no children gives true. Three records, or an empty
    // answer that took away two old children, give false.
    inPlace = records->isEmpty() && !replaced;
    m.updateDate = systemUptime();
    return m;
}

// The payload is the parent's id followed by a change triple. Updated records only refresh what is
// known about existing folders, so the result of that call is dropped; inserted records become new
// nodes under every appearance of the parent.
QVFoldersModel create(QVFoldersModel m, const Action& action) {
    if (!isFulfilled(action)) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList) return m;
    const QVariantList a = payload.toList();
    if (a.size() < 2) return m;
    const auto parentId = stringOf(a[0]);
    if (!parentId || a[1].typeId() != QMetaType::QVariantList || a[1].toList().isEmpty()) return m;
    const auto triple = readTriple(a[1], false);
    if (!triple) return m;

    for (const QVariant& r : triple->updated)
        QVFolderReducer::custructFolder(r.toMap(), false);
    for (const QVariant& r : triple->inserted) {
        const QVariantMap rec = r.toMap();
        const auto id = stringAt(rec, Key::objectID);
        if (id && wouldCycle(*id, *parentId)) continue;
        for (const SidebarNode& p : appearances(*parentId)) {
            // An appearance that holds no child list yet is passed over: inserting here would give
            // it a list with just the new folder, which would look like a complete one.
            if (!childrenOf(p)) continue;
            const SidebarNode node = QVFolderReducer::custructFolder(rec, true);
            if (!node) continue;
            setChildren(node, {});
            insertChild(p, node);
        }
    }
    m.updateDate = systemUptime();
    return m;
}

// The payload's first element is a triple whose third entry maps change kinds to records. Each
// updated record is applied first and its siblings are sorted afterwards, since the sort has to
// see the new name.
QVFoldersModel rename(QVFoldersModel m, const Action& action) {
    if (!isFulfilled(action)) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().isEmpty()) return m;
    const QVariant t = payload.toList().first();
    if (t.typeId() != QMetaType::QVariantList) return m;
    const QVariantList triple = t.toList();
    if (triple.size() < 3) return m;
    const auto updatedSet = asStringMap(triple[2]);
    if (!updatedSet) return m;
    const auto updated = asListOfMaps(updatedSet->value(key(ChangeKey::Updated)));
    if (!updated) return m;
    for (const QVariant& r : *updated) {
        const QVariantMap rec = r.toMap();
        QVFolderReducer::custructFolder(rec, false);
        const auto parent = stringAt(rec, Key::parentObjID);
        // A record that names no parent is still updated, but no list is sorted for it; the root
        // list is not kept by name.
        if (!parent) continue;
        for (const SidebarNode& p : appearances(*parent)) {
            auto children = childrenOf(p);
            if (!children) continue;
            QVFolderReducer::sortByName(*children);
            setChildren(p, *children);
        }
    }
    m.updateDate = systemUptime();
    return m;
}

QVFoldersModel order(QVFoldersModel m, const Action& action) {
    if (!isFulfilled(action)) return m;
    const auto ids = asStringList(action.payload());
    if (!ids) return m;
    QHash<QString, qsizetype> position;
    // Walking backwards lets the first mention of a repeated id win, because insert overwrites:
    // for A, B, A the position of A ends as 0.
    for (qsizetype i = ids->size() - 1; i >= 0; --i)
        position.insert(ids->at(i), i);
    // The nodes the list names take the places the named nodes held, in the list's order; the
    // others stay where they are.
    std::vector<qsizetype> places;
    std::vector<std::pair<qsizetype, SidebarNode>> named;
    for (qsizetype i = 0; i < m.foldersModel.size(); ++i) {
        const auto id = stringAt(m.foldersModel[i], Key::objectID);
        if (!id || !position.contains(*id)) continue;
        places.push_back(i);
        named.emplace_back(position.value(*id), m.foldersModel[i]);
    }
    // With roots A, X, B, C and the list C, A, B, the places are 0, 2, 3 and the sorted nodes C,
    // A, B, which gives C, X, A, B. The sort is stable so that two root nodes with one id keep
    // their relative order.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SidebarNodeList nodes = m.foldersModel;
    for (size_t k = 0; k < places.size(); ++k)
        nodes[places[k]] = named[k].second;
    m.foldersModel = nodes;
    m.updateDate = systemUptime();
    return m;
}

// The node in the payload serves only to supply an id; the flag is written to the node registered
// under that id in dicFolderMap. An id that is not registered changes nothing.
QVFoldersModel changeFolderIsExpand(QVFoldersModel m, const Action& action, bool& inPlace) {
    inPlace = true;
    if (!isFulfilled(action)) return m;
    const QVariant payload = action.payload();
    if (payload.typeId() != QMetaType::QVariantList) return m;
    const QVariantList a = payload.toList();
    if (a.size() < 2) return m;
    const auto node = asNode(a[0]);
    const auto expanded = boolOf(a[1]);
    if (!node || !expanded) return m;
    const auto id = stringAt(*node, Key::objectID);
    if (!id) return m;
    const SidebarNode item = manager().dicFolderMap.value(*id);
    if (!item) return m;
    // Must be read before the write below, or it would compare the new value with itself. A node
    // with no stored flag counts as changed.
    inPlace = boolOf(item->value(key(Key::isExpanded))) == *expanded;
    item->setValue(*expanded, key(Key::isExpanded));
    manager().dicFolderMap.insert(*id, item);
    m.updateDate = systemUptime();
    return m;
}

// progressStep sees the action first and, when it takes it, ends the handling. Otherwise only a
// fulfilled action hides the progress display; the folder nodes are not touched here.
QVFoldersModel removeFromTrash(QVFoldersModel m, const Action& action) {
    if (progressStep(action, m.isShowProgress, m.progressInfo)) return m;
    if (!isFulfilled(action)) return m;
    m.isShowProgress = false;
    m.updateDate = systemUptime();
    return m;
}

} // namespace qv::dazu::folderverbs
