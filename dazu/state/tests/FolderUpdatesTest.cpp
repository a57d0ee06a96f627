// The folder tree following the engine's reports: scanned data, registers, moves and removals,
// on folders of a generated document store, and a seeded random run under the invariant checker.
#include "FolderFixture.h"

#include "dazu/state/FileReducer.h"
#include "dazu/state/QVFolderTreeCopy.h"

#include "QVDBManager/FolderOperations.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <random>

using namespace foldertest;

namespace {

using S = FolderStore::Spec;
using FO = qv::db::FolderOperations;

// Home (Shared with Sub1, Mover with M1), Work, and a top-level alias Link of Shared: Shared is
// shown twice, both places loaded.
struct Places {
    FolderStore store;
    Tree tree;
    Places() {
        // Each parent stands ahead of its children in this list. Link is added by a second call,
        // once Shared, which its last field names, is in the store.
        store.add({S("Home", {}, 1, false, false, true, 0), S("Work", {}, 1, false, false, true, 1),
                   S("Shared", "Home", 1, false, false, false, 2), S("Mover", "Home"), S("Sub1", "Shared"),
                   S("M1", "Mover")});
        store.add({S("Link", {}, 1, false, false, true, 0, "Shared")});
        // The top level is reported first, with no children: Home, Work and the alias Link. The
        // loads then go from the top down, Home before Shared, so that Shared has its place under
        // Home as well as the one through Link when its children arrive, and one load fills both.
        // Work is never loaded; later tests rely on it as the folder whose children are unknown.
        step(T::loadInitState, ActionStatus::Fulfilled,
             store.records({"Home", "Work"}) << store.record("Link"));
        load("Home", {"Shared", "Mover"});
        load("Shared", {"Sub1"});
        load("Mover", {"M1"});
    }
    // Goes through check, so a test that uses step also tests the invariants after that action,
    // whatever else it expects.
    QVFoldersModel step(T type, ActionStatus st, const QVariant& payload = {}) {
        return check(tree.apply(type, st, payload));
    }
    // The payload is a list of saves, each a map from entity name to its "inserted", "updated" and
    // "deleted" records. An empty list is a valid report too.
    QVFoldersModel scan(const QVariantList& changes) {
        return check(tree.apply(
            qv::redux::makeAction<qv::redux::BaseAction>(kUpdateScannedDataType, QString(), changes)));
    }
    // Uses EXPECT rather than ASSERT because the function returns a value, and a fatal gtest
    // assertion needs a void function. A broken invariant is recorded and the test goes on with
    // the model.
    QVFoldersModel check(const QVFoldersModel& m) {
        EXPECT_EQ(invariants(m.foldersModel), "");
        return m;
    }
    // The payload is the parent's id followed by the records of its children, in the order the
    // caller names them.
    void load(const QString& parent, const QStringList& kids) {
        step(T::loadChidren, ActionStatus::Fulfilled, QVariantList{store.id(parent), store.records(kids)});
    }
    // Looks the nodes up again on each call, so a loop written after an action sees the places as
    // that action left them.
    SidebarNodeList sharedPlaces() { return shown(store.id("Shared")); }
    SidebarNode home() { return topNamed(tree.model(), "Home"); }
};

// A missing entity or kind gives an empty list, not an error, so a caller that compares the result
// should first check that it is not empty.
QVariantList recordsOf(const QVariantMap& save, const char* kind, const QString& entity = "Folder") {
    return save.value(entity).toMap().value(kind).toList();
}

TEST(FolderScannedData, NewAndMovedFoldersFollowTheScan) {
    Places p;
    // The empty report must leave the model fully equal. A report holding a save without folders
    // may renew the update date and the tree generation, so those two are copied over before
    // comparing and all the rest must match.
    QVFoldersModel before = p.tree.model();
    EXPECT_EQ(p.scan({}), before);
    QVFoldersModel m = p.scan({QVariantMap{{"Content", QVariantMap()}}});
    before.updateDate = m.updateDate;
    before.treeGeneration = m.treeGeneration;
    EXPECT_EQ(m, before);

    // A new folder under a folder shown twice: a node in each place, new, with empty children.
    m = p.scan({p.store.add({S("Scans 2", "Shared")})});
    // "Scans 2" was added last but is expected before "Sub1": a new node goes in by name, not at
    // the end.
    for (const SidebarNode& place : p.sharedPlaces())
        EXPECT_EQ(childNames(place), (QStringList{"Scans 2", "Sub1"}));
    const SidebarNodeList scans = shown(p.store.id("Scans 2"));
    ASSERT_EQ(scans.size(), 2);
    EXPECT_EQ(scans[0]->value("SidebarItemIsNew"), true);
    // Compares with an empty list, which a node without any list of children would not equal. The
    // new folder thus counts as loaded, and later additions below it can show.
    EXPECT_EQ(children(scans[1]), SidebarNodeList());

    // A folder and its subfolder, the subfolder listed first: the folder is attached first.
    QVariantMap save = p.store.add({S("Batch", "Shared"), S("Page", "Batch")});
    QVariantMap folder = save.value("Folder").toMap();
    QVariantList inserted = folder.value("inserted").toList();
    // A subfolder's path is its parent's path plus its own part, so the longer path is the deeper
    // folder. Sorting by falling length puts Page ahead of Batch.
    std::sort(inserted.begin(), inserted.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value("indexPath").toString().size() >
               b.toMap().value("indexPath").toString().size();
    });
    // Guards the setup: if Batch came first, the checks below would pass without trying the order
    // this case is about.
    ASSERT_EQ(inserted.first().toMap().value("name"), "Page");
    // The maps and lists are values, so sorting changed only a local copy. The list has to go back
    // into the folder map, and that map into the save, before the scan can see it.
    folder.insert("inserted", inserted);
    save.insert("Folder", folder);
    m = p.scan({save});
    for (const SidebarNode& place : p.sharedPlaces()) {
        ASSERT_TRUE(childNamed(place, "Batch"));
        EXPECT_EQ(childNames(childNamed(place, "Batch")), QStringList{"Page"});
    }

    // Under a folder whose children are not loaded: no node. An updated folder that kept its
    // parent, and deleted folders, change nothing.
    m = p.scan({p.store.add({S("Unseen", "Work")})});
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(p.store.id("Unseen")));
    // The store now says "Zed", but the parent is the same, so the info item is expected to keep
    // "Sub1".
    const QVariantMap renamed =
        p.store.update("Sub1", [](qv::db::QVFolderMO& f) { f.setValue("name", QString("Zed")); });
    m = p.scan({renamed});
    EXPECT_EQ(mgr().dicFolderMap.value(p.store.id("Sub1"))->value("name"), "Sub1");
    // Built by hand, so the store still holds Mover and the move below can use it.
    const QVariantMap gone{{"Folder", QVariantMap{{"deleted", QVariantList{p.store.record("Mover")}}}}};
    m = p.scan({gone});
    EXPECT_TRUE(childNamed(p.home(), "Mover"));

    // A folder another program moved leaves its old place and shows in the new ones.
    save = p.store.edit([](qv::db::TransactionContext&, const FolderStore::Lookup& f) {
        FO::move(*f("Mover"), *f("Shared"));
    });
    m = p.scan({save});
    EXPECT_FALSE(childNamed(p.home(), "Mover"));
    // M1 was loaded under Mover before the move. It must come along into both new places without
    // another load.
    for (const SidebarNode& place : p.sharedPlaces())
        EXPECT_EQ(childNames(childNamed(place, "Mover")), QStringList{"M1"});
}

TEST(FolderRegister, InsertionsBeforeDeletionsAndAllOrNothing) {
    Places p;
    QVFoldersModel before = p.tree.model();
    // None of these three may change anything, not even the update date, since the whole model is
    // compared. The last one is fulfilled but carries no triple.
    for (const auto& [st, payload] :
         std::vector<std::pair<ActionStatus, QVariant>>{{ActionStatus::Pending, QVariantMap()},
                                                        {ActionStatus::Rejected, 3},
                                                        {ActionStatus::Fulfilled, QVariantList()}})
        EXPECT_EQ(p.step(T::register_, st, payload), before);
    const QVariantList empty{QVariantMap{{"inserted", QVariantList()}},
                             QVariantMap{{"deleted", QVariantList()}},
                             QVariantMap{{"updated", QVariantList()}}};
    // The payload is a list of triples, and the explicit QVariant keeps this triple as one element
    // of it. The other actions differ: remove takes the bare triple, and move takes the
    // destination id followed by a triple.
    QVFoldersModel m = p.step(T::register_, ActionStatus::Fulfilled, QVariantList{QVariant(empty)});
    before.updateDate = m.updateDate;
    before.treeGeneration = m.treeGeneration;
    EXPECT_EQ(m, before);

    // A malformed triple after a good one: nothing of either.
    const QVariantMap save = p.store.add({S("Fresh", "Home")});
    // Taken again because the empty triple above was accepted and may have renewed the dates.
    before = p.tree.model();
    EXPECT_EQ(
        p.step(T::register_, ActionStatus::Fulfilled, QVariantList{QVariant(triple(save)), QVariantList{1}}),
        before);
    EXPECT_FALSE(childNamed(p.home(), "Fresh"));

    // A deleted subfolder leaves every place of its parent and the tables; its record is kept.
    const QString sub1 = p.store.id("Sub1");
    const QVariantMap removed = p.store.edit(
        [](qv::db::TransactionContext& t, const FolderStore::Lookup& f) { FO::deleteFolder(*f("Sub1"), t); });
    const QVariantList deletedRecords = recordsOf(removed, "deleted");
    // Without this, two empty lists would satisfy the comparison with delItemsForUpdate below.
    ASSERT_FALSE(deletedRecords.isEmpty());
    // Cleared so that the list afterwards holds just the records this action adds.
    mgr().delItemsForUpdate.clear();
    m = p.step(T::register_, ActionStatus::Fulfilled, QVariantList{QVariant(triple(removed))});
    for (const SidebarNode& place : p.sharedPlaces())
        EXPECT_EQ(childNames(place), QStringList());
    EXPECT_FALSE(mgr().dicFolderMap.contains(sub1));
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(sub1));
    EXPECT_EQ(mgr().delItemsForUpdate, deletedRecords);

    // Inserted and deleted in one triple: inserted first, then gone. A deleted top-level folder,
    // and one without an info item, leave the top level.
    QVariantList both = triple(p.store.add({S("Brief", "Home")}));
    // Replaces the deleted part of the store's triple and keeps its inserted part, so Brief is in
    // both. The ghost record has nothing but an id, and no entry in the tables to look up.
    both[1] = QVariantMap{{"deleted", QVariantList{p.store.record("Brief"), p.store.record("Work"),
                                                   QVariantMap{{"objectId", "ghost"}}}}};
    m = p.step(T::register_, ActionStatus::Fulfilled, QVariantList{QVariant(both)});
    EXPECT_FALSE(childNamed(p.home(), "Brief"));
    EXPECT_FALSE(mgr().dicFolderMap.contains(p.store.id("Brief")));
    EXPECT_FALSE(topNamed(m, "Work"));
    // Three more records than before: Brief, Work and ghost. A record is kept even when the tree
    // knew no such folder.
    EXPECT_EQ(mgr().delItemsForUpdate.size(), deletedRecords.size() + 3);

    // A parent listing the deleted folder twice loses only the first.
    SidebarNodeList doubled = *children(p.home());
    // Home has two children here and gets Mover a second time at the end, making three. After the
    // deletion two must remain with the appended Mover at position 1, whichever order the first
    // two had.
    const SidebarNode mover = childNamed(p.home(), "Mover");
    doubled << mover;
    p.home()->setValue(nodeListVariant(doubled), "subFolders");
    // Calls the tree directly instead of step, which would run the invariants on a list that was
    // doubled on purpose.
    p.tree.apply(T::register_, ActionStatus::Fulfilled,
                 QVariantList{QVariantList{QVariantMap{{"inserted", QVariantList()}},
                                           QVariantMap{{"deleted", QVariantList{p.store.record("Mover")}}},
                                           QVariantMap{{"updated", QVariantList()}}}});
    ASSERT_EQ(children(p.home())->size(), 2);
    EXPECT_EQ(children(p.home())->at(1), mover);
}

TEST(FolderMove, AFolderLeavesItsPlacesAndShowsUnderEachPlaceOfItsDestination) {
    Places p;
    QVFoldersModel m = p.step(T::move, ActionStatus::Initializing);
    // Kept to show that a progress report changes the progress fields without renewing the update
    // date.
    const double stamp = m.updateDate;
    const QVariantMap progress{{"COMPLETE_COUNT", 1}};
    m = p.step(T::move, ActionStatus::Pending, progress);
    EXPECT_TRUE(m.isShowProgress);
    EXPECT_EQ(m.progressInfo, progress);
    EXPECT_EQ(m.updateDate, stamp);
    QVFoldersModel before = m;
    // A fulfilled move whose payload is not a list is ignored altogether, so the progress display
    // also stays on.
    EXPECT_EQ(p.step(T::move, ActionStatus::Fulfilled, 4), before);

    // Mover (children loaded) into Shared (two loaded places): it leaves Home, shows in both places
    // in name order, and its list holds exactly the two new nodes; M1, listed too, gets nodes of
    // its own under them.
    const QVariantMap save = p.store.edit([](qv::db::TransactionContext&, const FolderStore::Lookup& f) {
        FO::move(*f("Mover"), *f("Shared"));
    });
    // The destination's id comes first, then the triple of the save. This well-formed report is
    // what ends the progress display.
    m = p.step(T::move, ActionStatus::Fulfilled, QVariantList{p.store.id("Shared"), triple(save)});
    EXPECT_FALSE(m.isShowProgress);
    EXPECT_EQ(childNames(p.home()), QStringList{"Shared"});
    for (const SidebarNode& place : p.sharedPlaces())
        EXPECT_EQ(childNames(place), (QStringList{"Mover", "Sub1"}));
    const SidebarNodeList movers = shown(p.store.id("Mover"));
    ASSERT_EQ(movers.size(), 2);
    // The two nodes carry their positions, 0 and 1, in the list of places. Had the old node under
    // Home stayed in that list, there would be three.
    EXPECT_EQ(movers[0]->value("index").toLongLong(), 0);
    EXPECT_EQ(movers[1]->value("index").toLongLong(), 1);
    EXPECT_EQ(childNames(movers[0]), QStringList{"M1"});
    EXPECT_EQ(shown(p.store.id("M1")).size(), 2);

    // Into a folder whose children are not loaded: it leaves its places and gets no node.
    const QVariantMap toWork = p.store.edit(
        [](qv::db::TransactionContext&, const FolderStore::Lookup& f) { FO::move(*f("Mover"), *f("Work")); });
    m = p.step(T::move, ActionStatus::Fulfilled, QVariantList{p.store.id("Work"), triple(toWork)});
    for (const SidebarNode& place : p.sharedPlaces())
        EXPECT_EQ(childNames(place), QStringList{"Sub1"});
    // Work has no loaded children, so Mover ends with no place at all and its entry must go, not
    // stay behind as an empty list. M1 loses its entry with it.
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(p.store.id("Mover")));
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(p.store.id("M1")));

    // An unchanged index path only refreshes; a record in the trash gets no node; deleted records
    // leave their parents' children but stay at the top level and in the info items.
    QVariantMap sub1 = p.store.record("Sub1");
    sub1.insert("name", "Sub one");
    QVariantMap trashed = p.store.record("Home");
    trashed.insert("indexPath", "file:///Elsewhere/Home/");
    trashed.insert("parentFolder", p.store.id("Work"));
    trashed.insert("isInTrash", true);
    const QVariantList t{
        QVariantMap{{"inserted", QVariantList()}},
        QVariantMap{{"deleted", QVariantList{p.store.record("Work"), p.store.record("Shared")}}},
        QVariantMap{{"updated", QVariantList{sub1}}}};
    // Register drops a deleted folder from the top level and the info items; move does not. Work
    // therefore stays, while Shared, by now Home's only child, leaves Home empty and keeps its
    // info item.
    m = p.step(T::move, ActionStatus::Fulfilled, QVariantList{p.store.id("Work"), t});
    EXPECT_EQ(mgr().dicFolderMap.value(p.store.id("Sub1"))->value("name"), "Sub one");
    EXPECT_TRUE(topNamed(m, "Work"));
    EXPECT_EQ(childNames(p.home()), QStringList());
    EXPECT_TRUE(mgr().dicFolderMap.contains(p.store.id("Shared")));
}

TEST(FolderMove, AMoveBelowItselfIsRefused) {
    Places p;
    // Only the record is altered, not the store. It puts Home under Sub1, which itself lies below
    // Home, so following it would close a loop in the tree.
    QVariantMap home = p.store.record("Home");
    home.insert("parentFolder", p.store.id("Sub1"));
    home.insert("indexPath", "file:///Library/Home/Shared/Sub1/Home/");
    const QVFoldersModel before = p.tree.model();
    // A copy of the map as it was. The model comparison alone would not show that a refused move
    // had already altered the table.
    const auto tables = mgr().dicRelativeFolderMap;
    const QVariantList t{QVariantMap{{"inserted", QVariantList()}}, QVariantMap{{"deleted", QVariantList()}},
                         QVariantMap{{"updated", QVariantList{home}}}};
    EXPECT_EQ(p.step(T::move, ActionStatus::Fulfilled, QVariantList{p.store.id("Sub1"), t}), before);
    EXPECT_EQ(mgr().dicRelativeFolderMap, tables);
    // Register must refuse the same record, which it meets as an updated folder.
    EXPECT_EQ(p.step(T::register_, ActionStatus::Fulfilled, QVariantList{QVariant(t)}), before);
}

TEST(FolderRemove, DeletedFoldersLeaveTheTreeAndTheTables) {
    Places p;
    QVFoldersModel m = p.step(T::remove, ActionStatus::Initializing);
    EXPECT_TRUE(m.isShowProgress);
    // The triple here has no "updated" part, and remove still accepts it and ends the progress
    // display.
    m = p.step(
        T::remove, ActionStatus::Fulfilled,
        QVariantList{QVariantMap{{"inserted", QVariantList()}}, QVariantMap{{"deleted", QVariantList()}}});
    EXPECT_FALSE(m.isShowProgress);
    mgr().delItemsForUpdate.clear();
    const QVariantMap removed = p.store.edit(
        [](qv::db::TransactionContext& t, const FolderStore::Lookup& f) { FO::deleteFolder(*f("Work"), t); });
    m = p.step(T::remove, ActionStatus::Fulfilled, triple(removed));
    EXPECT_FALSE(topNamed(m, "Work"));
    EXPECT_FALSE(mgr().dicFolderMap.contains(p.store.id("Work")));
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(p.store.id("Work")));
    // Unlike register, remove does not keep the deleted records for a later update.
    EXPECT_TRUE(mgr().delItemsForUpdate.isEmpty());
    const QVFoldersModel before = m;
    EXPECT_EQ(p.step(T::remove, ActionStatus::Rejected, 7), before);
}

// An in-memory folder world that writes records as the store's dictionary form does.
class World {
public:
    // The first eight folders are top-level. A later folder i takes its parent from f0 to f(i-1),
    // for example f0 to f7 for f8, so the parent exists already and no loop can arise.
    explicit World(int folders, unsigned seed) : rng_(seed) {
        for (int i = 0; i < folders; ++i) {
            const QString parent = i < 8 ? QString() : QString("f%1").arg(rng_() % i);
            add(QString("f%1").arg(i), parent);
        }
    }
    QVariantMap record(const QString& id) const {
        const Folder& f = folders_.value(id);
        QVariantMap r{{"name", f.name},
                      {"objectId", id},
                      {"folderId", "F" + id},
                      {"folderType", 1},
                      {"isExpanded", false},
                      {"isInTrash", false},
                      {"isTopLevel", f.parent.isEmpty()},
                      {"indexPath", path(id)},
                      {"sortIndex", f.sortIndex}};
        // A top-level folder has no "parentFolder" key at all, rather than an empty one.
        if (!f.parent.isEmpty()) r.insert("parentFolder", f.parent);
        return r;
    }
    QString path(const QString& id) const {
        const Folder& f = folders_.value(id);
        return (f.parent.isEmpty() ? QString("file:///L/") : path(f.parent)) + id + "/";
    }
    QStringList ids() const { return folders_.keys(); }
    QStringList top() const {
        QStringList out;
        for (auto it = folders_.cbegin(); it != folders_.cend(); ++it)
            if (it->parent.isEmpty()) out << it.key();
        return out;
    }
    QStringList childrenOf(const QString& id) const {
        QStringList out;
        for (auto it = folders_.cbegin(); it != folders_.cend(); ++it)
            if (it->parent == id) out << it.key();
        return out;
    }
    // The folder comes first and each parent precedes its children. The records built from this
    // list keep that order.
    QStringList subtree(const QString& id) const {
        QStringList out{id};
        for (const QString& c : childrenOf(id))
            out << subtree(c);
        return out;
    }
    // Needs at least one folder, or the remainder would divide by zero. The run keeps to this: it
    // removes at most 3 folders, and only while there are more than 150.
    QString pick() { return ids()[int(rng_() % ids().size())]; }
    unsigned roll(unsigned n) { return rng_() % n; }
    // An id already present would be overwritten, so callers number new folders upwards. The
    // parent is not checked; an empty one means top level.
    QString add(const QString& id, const QString& parent) {
        folders_.insert(id, {QString("Folder %1").arg(roll(1000)), parent, qint64(roll(50))});
        return id;
    }
    // Moves a folder below another that is not in its subtree; the records whose path changed.
    std::optional<QVariantList> move(const QString& id, const QString& to) {
        // The subtree includes the folder itself, so moving it onto itself is refused along with
        // moving it below a descendant or to its present parent. The empty optional tells the
        // caller that there is nothing to report.
        if (subtree(id).contains(to) || folders_.value(id).parent == to) return std::nullopt;
        // Set before the records are written, so they carry the new paths. The whole subtree is
        // reported because each path below the folder contains the folder's own.
        folders_[id].parent = to;
        QVariantList out;
        for (const QString& s : subtree(id))
            out << record(s);
        return out;
    }
    // The records are collected before anything is erased, since record and path read the folders
    // and their parents. The second loop walks a list made before its first removal, so erasing
    // does not disturb it.
    QVariantList remove(const QString& id) {
        QVariantList out;
        for (const QString& s : subtree(id))
            out << record(s);
        for (const QString& s : subtree(id))
            folders_.remove(s);
        return out;
    }

private:
    struct Folder {
        // The parent link is the only structure stored; children are found by searching all
        // folders for it.
        QString name, parent;
        qint64 sortIndex = 0;
    };
    // Sorted by id as text, so f10 comes before f2. The fixed order makes a given random number
    // pick the same folder again.
    QMap<QString, Folder> folders_;
    std::mt19937 rng_;
};

// The three parts are told apart by position as well as by key, so their order matters.
QVariantList triple3(const QVariantList& inserted, const QVariantList& deleted, const QVariantList& updated) {
    return {QVariantMap{{"inserted", inserted}}, QVariantMap{{"deleted", deleted}},
            QVariantMap{{"updated", updated}}};
}

TEST(FolderUpdatesRandomRun, TheTreeStaysWholeThroughMovesRegistersAndRemovals) {
    // QCoreApplication keeps using argc and argv for as long as it lives, hence the static
    // storage. One is created only if none exists, because a process may have just one.
    static int argc = 1;
    static char name[] = "qvdazustate_folder_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    Tree tree;
    World world(200, 20261219);
    // Declared before the tester that watches it, so it outlives the tester. In Fatal mode an
    // inconsistency in the model aborts the program instead of failing one check.
    QVFolderTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The top level with top-level aliases of nested folders.
    QVariantList top;
    for (const QString& id : world.top())
        top << world.record(id);
    // The aliases point at f20, f50, f80, f110, f140 and f170. All are past the first eight, so
    // they are nested folders that can also show in a place of their own.
    for (int i = 0; i < 6; ++i)
        top << QVariantMap{{"name", QString("Alias %1").arg(i)},
                           {"objectId", QString("alias%1").arg(i)},
                           {"isTopLevel", true},
                           {"isInTrash", false},
                           {"originalFolder", world.record(QString("f%1").arg(20 + 30 * i))}};
    tree.apply(T::loadInitState, ActionStatus::Fulfilled, top);
    ASSERT_EQ(tree.model().foldersModel.size(), world.top().size() + 6);
    // Ids up to f199 are taken, so new folders start at f200. The run stops after three broken
    // steps, as one fault tends to repeat in the steps that follow.
    int next = 200, failures = 0;
    for (int step = 0; step < 2000 && failures < 3; ++step) {
        const QString id = world.pick();
        switch (world.roll(6)) {
        case 0:
        // Two of the six rolls open a folder. Without loaded children, moves and additions would
        // mostly find no place to show a node.
        case 5: { // the user opens a folder the tree shows
            const QStringList shownIds = mgr().dicRelativeFolderMap.keys();
            const QString open =
                shownIds.isEmpty() ? id : shownIds[int(world.roll(unsigned(shownIds.size())))];
            // The tree's table may hold an id that the world does not have; there are no children
            // to report for it.
            if (!world.ids().contains(open)) break;
            QVariantList kids;
            // Lists the children as the world has them now. The folder may have been opened
            // before, so this also tests loading over existing nodes.
            for (const QString& c : world.childrenOf(open))
                kids << world.record(c);
            tree.apply(T::loadChidren, ActionStatus::Fulfilled, QVariantList{open, kids});
            break;
        }
        case 1: { // a folder moves
            const QString to = world.pick();
            // A refused move sends no action, but the checks after the switch still run.
            if (const auto updated = world.move(id, to))
                tree.apply(T::move, ActionStatus::Fulfilled, QVariantList{to, triple3({}, {}, *updated)});
            break;
        }
        case 2: { // a scan or another program adds a folder, or moves one
            const QString added = world.add(QString("f%1").arg(next++), id);
            QVariantList updated;
            // Picked after the addition, so the folder that moves may be the new one or one above
            // it. The inserted record is written after the move and so has the final path, and the
            // same folder can then be in both the inserted and the updated part.
            const QString other = world.pick(), to = world.pick();
            if (const auto moved = world.move(other, to)) updated = *moved;
            tree.apply(T::register_, ActionStatus::Fulfilled,
                       QVariantList{QVariant(triple3({world.record(added)}, {}, updated))});
            break;
        }
        case 3: // the removal of a small subtree
            // Small subtrees only, and only while more than 150 folders remain, so the world never
            // falls below 148.
            if (world.subtree(id).size() <= 3 && world.ids().size() > 150)
                tree.apply(T::remove, ActionStatus::Fulfilled, triple3({}, world.remove(id), {}));
            break;
        default: { // the scanned-data report of a new folder
            const QString added = world.add(QString("f%1").arg(next++), id);
            // The same shape as a scan's payload: a list with one save, which has only inserted
            // folders.
            tree.apply(qv::redux::makeAction<qv::redux::BaseAction>(
                kUpdateScannedDataType, QString(),
                QVariantList{
                    QVariantMap{{"Folder", QVariantMap{{"inserted", QVariantList{world.record(added)}}}}}}));
        }
        }
        // Checked after every step, including those that sent nothing. The failure is not fatal,
        // so the step number is reported and the run continues.
        const std::string broken = invariants(tree.model().foldersModel);
        if (!broken.empty()) {
            ++failures;
            ADD_FAILURE() << "step " << step << ": " << broken;
        }
        // Each step hands the item model a fresh copy of the tree, and the tester follows how the
        // model announces the change from the previous copy.
        model.setCopy(copyFolderTree(tree.model()));
    }
}

} // namespace
