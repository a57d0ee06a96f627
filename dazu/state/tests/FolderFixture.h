/*
 * Backs the folder tests with real records and a reducer under full control. FolderStore writes
 * folders to a database in a temporary directory and returns saves and single records as
 * dictionary forms; triple and status turn those into the payloads and actions that Tree feeds to
 * the reducer. Tree keeps the resulting root, but the node tables behind mgr() belong to the whole
 * process: building a Tree empties them, so it must come before any node is made, and a second
 * Tree would empty the tables of the first. The name lookups and the invariant check read the
 * model's nodes together with those tables.
 */
#pragma once
// Shared pieces of the folder slice's tests: folder records from a generated document store, the
// reducer driven step by step under a manual clock, and the checker of the tree's invariants.

#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "qv/Clock.h"
#include "qv/testing/TestEnv.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace foldertest {

using namespace qv::dazu;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using T = QVFolderActionType;

// Folders in a fresh document store; records are the store's dictionary forms.
class FolderStore {
public:
    struct Spec {
        // Only the name is required. S{"Inbox", {}, 1, true, false, true, 2} reads as a type 1
        // folder without a parent, expanded, not in the trash, at the top level, with sort index
        // 2.
        Spec(QString n, QString p = {}, qint64 t = 1, bool e = false, bool tr = false, bool tp = false,
             qint64 si = 0, QString a = {}, QString ip = {})
            : name(std::move(n)), parent(std::move(p)), type(t), expanded(e), trash(tr), top(tp),
              sortIndex(si), aliasOf(std::move(a)), path(std::move(ip)) {}
        QString name;
        QString parent; // name of the parent folder; empty at the top
        // Left unused for an alias, since add() writes folderType only to plain folders.
        qint64 type;    // folder type
        bool expanded, trash, top;
        qint64 sortIndex;
        QString aliasOf; // an alias of that folder (its own values then come from it)
        QString path;    // index path; empty: below the parent's, or under "/Library"
    };

    FolderStore() {
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("folders"));
        stack_ = qv::db::DataStackManager::setUp(dir + "/Managed/QuvindraDazu.sqlite");
    }

    // Creates the folders in one transaction; the save's dictionary form.
    QVariantMap add(const std::vector<Spec>& specs) {
        // Filled by the second callback, which gets the save's info. Both callbacks capture locals
        // by reference, so they have to be finished when performAndWait returns.
        QVariantMap form;
        stack_->performAndWait(
            [&](qv::db::TransactionContext& t) {
                // Folders of this call by name. Their ids reach ids_ only in the save callback, so
                // until then this map is the one way to find them.
                QHash<QString, std::shared_ptr<qv::db::QVFolderMO>> made;
                // Looks among this call's folders first and then among those of earlier calls. A
                // parent or an original must therefore stand before its user in the list or come
                // from an earlier add().
                auto lookup = [&](const QString& name) -> std::shared_ptr<qv::db::QVFolderMO> {
                    if (made.contains(name)) return made.value(name);
                    return t.fetchExistingObject<qv::db::QVFolderMO>(ids_.value(name));
                };
                for (const Spec& s : specs) {
                    std::shared_ptr<qv::db::QVFolderMO> f;
                    if (!s.aliasOf.isEmpty()) {
                        auto alias = t.create<qv::db::QVFolderAliasMO>();
                        alias->setObject("originalFolder", lookup(s.aliasOf));
                        f = alias;
                    } else {
                        f = t.create<qv::db::QVFolderMO>();
                        f->setValue("folderType", s.type);
                    }
                    QString path = s.path;
                    // "Tax" below "Archive" gets the file URL of /Library/Archive/Tax, because
                    // paths_ holds "/Library/Archive" for the parent.
                    if (path.isEmpty())
                        path = qv::db::fileURLForPath(
                            (s.parent.isEmpty() ? QStringLiteral("/Library") : paths_.value(s.parent)) + "/" +
                                s.name,
                            true);
                    QString plainPath = qv::db::pathForFileURL(path);
                    // Trailing slashes go, so that a child's path, built as parent + "/" + name,
                    // has a single slash at the joint.
                    while (plainPath.endsWith('/'))
                        plainPath.chop(1);
                    paths_.insert(s.name, plainPath);
                    f->setValue("name", s.name);
                    f->setValue("indexPath", path);
                    f->setValue("isExpanded", s.expanded);
                    f->setValue("isInTrash", s.trash);
                    f->setValue("isTopLevel", s.top);
                    f->setValue("sortIndex", s.sortIndex);
                    // The link is made from the parent's side, so the parent appears among the
                    // objects this transaction touches, along with the new folder.
                    if (!s.parent.isEmpty()) lookup(s.parent)->addObject("subFolders", f);
                    made.insert(s.name, f);
                }
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                // Ids are keyed by the name in each inserted object's form. If two folders share a
                // name, the one visited last keeps the entry, so names should be unique within a
                // store.
                for (const auto& [entity, objects] : info.inserted)
                    for (const auto& o : objects) {
                        const QVariantMap d = qv::db::DictionaryForm::asDictionaryForUI(*o);
                        ids_.insert(d.value("name").toString(), o->stringObjectID());
                    }
                form = qv::db::DictionaryForm::asDictionaryForUI(&info);
            });
        return form;
    }

    // Changes one folder; the save's dictionary form.
    QVariantMap update(const QString& name, const std::function<void(qv::db::QVFolderMO&)>& change) {
        // Stays an empty map if the save callback never runs.
        QVariantMap form;
        stack_->performAndWait(
            [&](qv::db::TransactionContext& t) {
                change(*t.fetchExistingObject<qv::db::QVFolderMO>(id(name)));
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                form = qv::db::DictionaryForm::asDictionaryForUI(&info);
            });
        return form;
    }

    // Any change through the folders by name; the save's dictionary form.
    using Lookup = std::function<std::shared_ptr<qv::db::QVFolderMO>(const QString& name)>;
    QVariantMap edit(const std::function<void(qv::db::TransactionContext&, const Lookup&)>& change) {
        QVariantMap form;
        stack_->performAndWait(
            [&](qv::db::TransactionContext& t) {
                // The lookup handed to the change refers to the running transaction, so it must
                // not be kept beyond the change.
                change(t, [&](const QString& name) {
                    return t.fetchExistingObject<qv::db::QVFolderMO>(id(name));
                });
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                form = qv::db::DictionaryForm::asDictionaryForUI(&info);
            });
        return form;
    }

    // The folder's record as the store holds it now.
    QVariantMap record(const QString& name) {
        // Read anew on each call: a record taken after an update shows the new values, while one
        // taken before keeps the old ones.
        return stack_->performAndWait([&](qv::db::TransactionContext& t) {
            return qv::db::DictionaryForm::asDictionaryForUI(
                *t.fetchExistingObject<qv::db::QVFolderMO>(id(name)));
        });
    }
    QVariantList records(const QStringList& names) {
        QVariantList out;
        for (const QString& n : names)
            out << record(n);
        return out;
    }
    // Empty for a name that no add() has recorded.
    QString id(const QString& name) const { return ids_.value(name); }

private:
    std::unique_ptr<qv::db::DataStackManager> stack_;
    // Object ids under the names given at creation. A rename through update() leaves the key as it
    // was, so a folder renamed to "Folder 99" is still asked for as "Folder 9".
    QHash<QString, QString> ids_;
    QHash<QString, QString> paths_;
};

// The change list of a save's entity ("Folder" or "FolderAlias").
inline QVariantList triple(const QVariantMap& saveForm, const QString& entity = QStringLiteral("Folder")) {
    // An entity absent from the save is passed on as an empty map. Create and rename take the
    // result in their payloads.
    return QVFolderActionCreator::resultFoldersWantToChange(saveForm.value(entity).toMap());
}

inline qv::redux::ActionPtr status(T type, ActionStatus st, const QVariant& payload = {},
                                   const QString& reducer = QLatin1String(SliceKey::Folders)) {
    // The flag before the status is true for Rejected alone; a canceled action carries false.
    return qv::redux::makeAction<qv::redux::StatusChangedAction>(toString(type), reducer, payload, QVariant(),
                                                                 st == ActionStatus::Rejected, st);
}

inline QVFolderDataManager& mgr() {
    return QVFolderDataManager::shared();
}

// The reducer driven directly on a root that holds the slice; each step moves the clock by one
// second, so that a new stamp differs from the old one.
class Tree {
public:
    Tree() : clock_(std::make_shared<qv::ManualClock>()) {
        // Installed before the initial state is built, so that a stamp taken there already comes
        // from the manual clock.
        qv::Clock::setShared(clock_);
        // The manager outlives each test, so whatever an earlier one left in it is dropped here.
        mgr().clearTables();
        mgr().delItemsForUpdate.clear();
        mgr().loadingFolderCount = 0;
        root_ = *QVFolderReducer::initialState(StateDict(),
                                               *status(T::loadInitState, ActionStatus::Initializing));
    }
    // Takes the manual clock out of use again, so that it doesn't stay in force for tests without
    // a Tree.
    ~Tree() { qv::Clock::setShared(nullptr); }

    QVFoldersModel model() const {
        // The model is a copy, but its nodes are shared pointers: a node taken from an earlier
        // model shows what later steps change in it.
        return root_.value(QLatin1String(SliceKey::Folders)).value<QVFoldersModel>();
    }
    void setModel(const QVFoldersModel& m) {
        root_.insert(QLatin1String(SliceKey::Folders), QVariant::fromValue(m));
    }
    const StateDict& root() const { return root_; }

    QVFoldersModel apply(const qv::redux::ActionPtr& action) {
        clock_->advance(1);
        // A reducer result without a value becomes an empty root, from which model() then reads a
        // default model.
        root_ = QVFolderReducer::handleAction(root_, *action).value_or(StateDict());
        return model();
    }
    QVFoldersModel apply(T type, ActionStatus st, const QVariant& payload = {}) {
        return apply(status(type, st, payload));
    }

private:
    std::shared_ptr<qv::ManualClock> clock_;
    StateDict root_;
};

inline QString nameOf(const SidebarNode& n) {
    const SidebarNode item = mgr()._getSidebarInfoItem(n);
    // The alias name goes first: the node of "Shortcut" answers with that name although its info
    // item belongs to "Tax 2026". Without an alias name or an item the result is "?".
    if (n->value("aliasName").typeId() == QMetaType::QString) return n->value("aliasName").toString();
    return item ? item->value("name").toString() : QStringLiteral("?");
}
inline QStringList names(const SidebarNodeList& nodes) {
    QStringList out;
    for (const auto& n : nodes)
        out << nameOf(n);
    return out;
}
// No value means that the node has no child list; an empty list means that it has one without
// entries. The tests tell these two apart, while childNames() gives an empty list for both.
inline std::optional<SidebarNodeList> children(const SidebarNode& n) {
    return asNodeList(n->value("subFolders"));
}
inline QStringList childNames(const SidebarNode& n) {
    return names(children(n).value_or(SidebarNodeList()));
}
inline SidebarNodeList shown(const QString& id) {
    // The folder's appearances, one node for each place in the tree where it is shown; empty for
    // an unknown id.
    return mgr().dicRelativeFolderMap.value(id);
}
inline SidebarNode topNamed(const QVFoldersModel& m, const QString& name) {
    for (const auto& n : m.foldersModel)
        if (nameOf(n) == name) return n;
    return nullptr;
}
inline SidebarNode childNamed(const SidebarNode& parent, const QString& name) {
    for (const auto& n : children(parent).value_or(SidebarNodeList()))
        if (nameOf(n) == name) return n;
    return nullptr;
}

// Empty when the tree holds: each node's "index" is its position in its appearance list, every
// listed node is reachable from the top level and every reachable node is listed, and no folder
// lies below itself.
inline std::string invariants(const SidebarNodeList& top) {
    // Held to the end, so that the walk and the closing pass over the table are under one lock.
    std::lock_guard guard(mgr().lock);
    std::string errors;
    // Kept by node address, not by folder id, because one folder may rightly have several nodes.
    QSet<const ThreadSafeNSMutableDictionary*> reachable;
    struct Step {
        SidebarNode node;
        // Folder ids from the top down to the parent. Each step has its own copy, so sibling
        // branches don't mix.
        QStringList ancestors;
    };
    std::vector<Step> stack;
    for (const auto& n : top)
        stack.push_back({n, {}});
    while (!stack.empty()) {
        Step s = stack.back();
        stack.pop_back();
        const QString id = s.node->value("objectId").toString();
        // A node met again is reported and not descended into, which also ends the walk if nodes
        // form a ring.
        if (reachable.contains(s.node.get())) {
            errors += "node shown twice: " + id.toStdString() + "\n";
            continue;
        }
        reachable.insert(s.node.get());
        // Compared by id, since a folder can lie below itself through a different node.
        if (s.ancestors.contains(id)) errors += "folder below itself: " + id.toStdString() + "\n";
        const SidebarNodeList list = mgr().dicRelativeFolderMap.value(id);
        // Finds the very same node, as shared pointers compare by address; an equal copy in the
        // list wouldn't count.
        const qsizetype pos = list.indexOf(s.node);
        if (pos < 0)
            errors += "shown node not listed: " + id.toStdString() + "\n";
        else if (s.node->value("index").toLongLong() != pos)
            errors += "index " + std::to_string(s.node->value("index").toLongLong()) + " at position " +
                      std::to_string(pos) + ": " + id.toStdString() + "\n";
        QStringList below = s.ancestors;
        below << id;
        for (const auto& c : children(s.node).value_or(SidebarNodeList()))
            stack.push_back({c, below});
    }
    // The opposite direction: a node that was replaced in the tree but left in its appearance list
    // shows up here.
    for (auto it = mgr().dicRelativeFolderMap.cbegin(); it != mgr().dicRelativeFolderMap.cend(); ++it)
        for (const auto& n : it.value())
            if (!reachable.contains(n.get()))
                errors += "listed node not in the tree: " + it.key().toStdString() + "\n";
    return errors;
}

} // namespace foldertest
