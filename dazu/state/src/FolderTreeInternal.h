#pragma once
// Shared pieces of the folder reducer's sources: typed reads of records and nodes, and the steps
// that several verbs take on the tree.

#include "dazu/state/Models.h"
#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVReduxKit/Action.h"

#include <optional>
#include <vector>

namespace qv::dazu::foldertree {

inline QVFolderDataManager& manager() {
    return QVFolderDataManager::shared();
}

inline QString key(const char* k) {
    return treeKey(k);
}

// The keys that passes over the whole tree read of every record and node, made once: a first load
// reads a dozen entries of each of its thousands of folders.
struct TreeKeys {
    QString name = QLatin1String(QVSidebarItemKey::name);
    QString objectID = QLatin1String(QVSidebarItemKey::objectID);
    QString folderID = QLatin1String(QVSidebarItemKey::folderID);
    QString type = QLatin1String(QVSidebarItemKey::type);
    QString isExpanded = QLatin1String(QVSidebarItemKey::isExpanded);
    QString isInTrash = QLatin1String(QVSidebarItemKey::isInTrash);
    QString fullPath = QLatin1String(QVSidebarItemKey::fullPath);
    QString sortIndex = QLatin1String(QVSidebarItemKey::sortIndex);
    QString parentObjID = QLatin1String(QVSidebarItemKey::parentObjID);
    QString subItems = QLatin1String(QVSidebarItemKey::subItems);
    QString isTopLevel = QLatin1String(FolderKey::isTopLevel);
    QString originalFolder = QLatin1String(FolderKey::originalFolder);
    QString aliasObjectID = QLatin1String(FolderKey::aliasObjectID);
    QString aliasName = QLatin1String(FolderKey::aliasName);
    QString isNew = QLatin1String(FolderKey::isNew);
    QString index = QLatin1String(FolderKey::index);
};
const TreeKeys& treeKeys();

// The entry of a record, read where it stands (null when absent).
inline const QVariant* entryOf(const QVariantMap& m, const QString& k) {
    const auto found = m.constFind(k);
    return found == m.cend() ? nullptr : &*found;
}
// A text or a flag entry into `out`; false, `out` untouched, when the entry is absent or of another
// kind.
inline bool readText(const QVariantMap& m, const QString& k, QString& out) {
    const QVariant* v = entryOf(m, k);
    if (!v || v->typeId() != QMetaType::QString) return false;
    out = v->toString();
    return true;
}
inline bool readFlag(const QVariantMap& m, const QString& k, bool& out) {
    const QVariant* v = entryOf(m, k);
    if (!v || v->typeId() != QMetaType::Bool) return false;
    out = v->toBool();
    return true;
}

std::optional<QString> stringOf(const QVariant& v);
std::optional<bool> boolOf(const QVariant& v);
inline std::optional<QString> stringAt(const QVariantMap& m, const char* k) {
    return stringOf(m.value(key(k)));
}
inline std::optional<QString> stringAt(const SidebarNode& n, const char* k) {
    return stringOf(n->value(key(k)));
}
inline std::optional<bool> boolAt(const QVariantMap& m, const char* k) {
    return boolOf(m.value(key(k)));
}
inline std::optional<SidebarNodeList> childrenOf(const SidebarNode& n) {
    return asNodeList(n->value(key(QVSidebarItemKey::subItems)));
}
inline void setChildren(const SidebarNode& n, const SidebarNodeList& children) {
    n->setValue(nodeListVariant(children), key(QVSidebarItemKey::subItems));
}
// Puts a child among a node's loaded children in name order; the list is taken out of the node
// while it changes, so that it is not copied (the manager lock keeps other writers away).
void insertChild(const SidebarNode& parent, const SidebarNode& child);

const redux::StatusChangedAction* statusOf(const redux::Action& action);
inline bool isFulfilled(const redux::Action& action) {
    const auto* s = statusOf(action);
    return s && s->status() == redux::ActionStatus::Fulfilled;
}

// A change triple's three lists, when each element is a dictionary holding a list of records
// under its key (the deleted list is only checked when `needDeleted`).
struct Triple {
    QVariantList inserted, deleted, updated;
};
std::optional<Triple> readTriple(const QVariant& v, bool needDeleted);

// The deleted folder records of a removal's reply: element 1 of a list of at least two, a
// dictionary holding a list of records under the deleted key.
std::optional<QVariantList> deletedRecords(const QVariant& payload);

// Whether `parentID` is `folderID` or lies below it, by the parents the info items record.
bool wouldCycle(const QString& folderID, const QString& parentID);

// The appearances of a folder (a copy of its list; empty when it has none). Given const, so that a
// loop over the answer reads the shared list instead of copying it.
inline const SidebarNodeList appearances(const QString& id) {
    return manager().dicRelativeFolderMap.value(id);
}

// Removes the first child whose object id is `id` from each loaded appearance of `parentID`.
void detachFromParent(const QString& id, const QString& parentID);
// Removes every node of the folder from the top level.
void removeFromTopLevel(SidebarNodeList& topLevel, const QString& id);

// Folder records in a stable order of index-path length, so that parents come before their
// descendants; records without a path come last.
std::vector<QVariantMap> parentsFirst(const QVariantList& records);
// Builds a new folder under every loaded appearance of its parent: flagged new, with an empty
// children list, in name order. Nothing for a record without a textual parent.
void attachOne(const QVariantMap& record);
// Attach inserted folders: attachOne for each record, parents first.
void attachInserted(const QVariantList& inserted);
// Puts a folder whose place changed in its new place: out of the top level (its own node there,
// not an alias's) and out of the children of its old parent's appearances, then, when the new
// parent is known, under each of its loaded appearances, the folder's loaded children copied
// (`copyChildren`) or shared. Nodes left out of the tree are dropped by pruneAppearances.
void relocate(const QVariantMap& record, const QString& id, const SidebarNode& item,
              const std::optional<QString>& newParent, bool copyChildren, SidebarNodeList& topLevel);
// Re-attach updated folders: a folder whose recorded parent differs from the record's is
// relocated; a record without a parent only refreshes the folder's info item.
void reattachUpdated(const QVariantList& updated, SidebarNodeList& topLevel);
// Whether one of the records puts a folder below itself (its parent being it or below it).
bool movesBelowItself(const QVariantList& updated);
// Detach deleted folders: their nodes leave the top level and their parents' children, their
// entries the tables; the records are appended to the deleted items when `keepRecords`.
void detachDeleted(const QVariantList& deleted, SidebarNodeList& topLevel, bool keepRecords);

} // namespace qv::dazu::foldertree
