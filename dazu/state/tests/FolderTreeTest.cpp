// The folder slice's tree: action types, routing, tree building from records, the loading and
// simple verbs on a scripted scenario with the invariants checked after every step.
#include "FolderFixture.h"

#include "dazu/state/FileReducer.h"
#include "dazu/state/QVFolderTreeCopy.h"

#include "QVReduxKit/SharedStore.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace foldertest;

namespace {

using S = FolderStore::Spec;

// Ties each enum value to its text in both directions. A type inserted in the middle would shift
// every later value and fail from that position on.
TEST(FolderActionTypes, OneTableByPosition) {
    // The spelling "LoadChidren" is part of the text that has to match; the variant "LoadChildren"
    // is among the refused strings below.
    const QStringList expected = {"LoadInitState",
                                  "LoadChidren",
                                  "Create",
                                  "Remove",
                                  "Rename",
                                  "Move",
                                  "Copy",
                                  "Import",
                                  "Order",
                                  "RemoveFromTrash",
                                  "CreateUserFolder",
                                  "CreateUserRootFolder",
                                  "RemoveUserFolder",
                                  "ChangeFolderIsExpanded",
                                  "ImportUserData",
                                  "ExportUserData",
                                  "Register",
                                  "Cancel",
                                  "UpdateProShowStatus"};
    // Position 6, for instance, must give "##ActionType-Folder-Copy##", and that text must lead
    // back to value 6.
    for (int i = 0; i < expected.size(); ++i) {
        const QString text = "##ActionType-Folder-" + expected[i] + "##";
        EXPECT_EQ(toString(QVFolderActionType(i)), text);
        EXPECT_EQ(folderActionTypeFromString(text), QVFolderActionType(i));
    }
    // Matching is exact: another spelling, another case, a blank in front or behind and the empty
    // string all yield no type.
    for (const char* bad : {"##ActionType-Folder-LoadChildren##", "##actiontype-folder-loadchidren##",
                            " ##ActionType-Folder-Copy##", "##ActionType-Folder-Copy## ", ""})
        EXPECT_FALSE(folderActionTypeFromString(QString::fromLatin1(bad))) << bad;
}

// Covers which actions reach the slice and which leave it alone. Most checks compare a whole root
// or model, so a changed stamp would fail them as well.
TEST(FolderReducerRouting, RegistrationInitialStateAndRouting) {
    Tree tree;
    EXPECT_EQ(QVFolderReducer::reducer()->name(), "Folders");
    EXPECT_EQ(QVFolderReducer::reducer("Other")->name(), "Other");

    // The kit's init action: a fresh slice on an empty root, an existing one left alone.
    const auto init = qv::redux::makeAction<qv::redux::BaseAction>(qv::redux::ActionTypes::Init, QString());
    const auto fresh = QVFolderReducer::reducer()->reduce(StateDict(), *init);
    ASSERT_TRUE(fresh);
    const auto m = fresh->value("Folders").value<QVFoldersModel>();
    EXPECT_TRUE(m.isFullImport);
    EXPECT_FALSE(m.isShowProgress || m.isShowProgressForImExport || m.isImportFullDisk);
    EXPECT_TRUE(m.foldersModel.isEmpty() && m.progressInfo.isEmpty() && m.importResultFilePath.isEmpty());
    EXPECT_EQ(m.exportErrCode, 0);
    // The held value is a plain number and not a model, so the reducer has to go by the presence
    // of the key to leave it alone.
    StateDict held{{"Folders", 7}};
    EXPECT_EQ(QVFolderReducer::reducer()->reduce(held, *init), held);

    // The progress fields are set beforehand, so that an action which wrongly reset them would be
    // noticed.
    QVFoldersModel shown = tree.model();
    shown.isShowProgress = true;
    shown.progressInfo = {{"COMPLETE_COUNT", 1}};
    tree.setModel(shown);
    for (T t : {T::copy, T::import, T::cancel}) {
        const StateDict before = tree.root();
        // apply() has moved the clock by now, so equality with the old root also proves that no
        // new stamp was set.
        tree.apply(t, ActionStatus::Fulfilled, QVariantList{1});
        EXPECT_EQ(tree.root(), before) << toString(t).toStdString();
    }
    // The progress flag is cleared by the plain action and by any status; nothing else changes.
    for (const auto& action :
         {qv::redux::makeAction<qv::redux::BaseAction>(toString(T::updateProShowStatus), "Folders"),
          status(T::updateProShowStatus, ActionStatus::Pending, 3)}) {
        // Put back for each action, because the round before has cleared the flag.
        tree.setModel(shown);
        const auto after = tree.apply(action);
        // Everything but the flag is expected as it was, the stamp included, even though the clock
        // has advanced.
        QVFoldersModel expected = shown;
        expected.isShowProgress = false;
        EXPECT_EQ(after, expected);
    }

    // The scanned-data action reaches the scanned-data verb only without a reducer name.
    FolderStore store;
    // Gives the tree a loaded top-level folder, so the action meets a slice with content.
    store.add({S{"Top", {}, 1, false, false, true, 0}});
    tree.apply(T::loadInitState, ActionStatus::Fulfilled, store.records({"Top"}));
    const QVariantList scan{QVariantMap{{"Folder", QVariantMap{{"inserted", QVariantList()}}}}};
    // The payload is the same in each case; the reducer name is the only thing that varies.
    const auto scanned = [&](const QString& reducer) {
        return qv::redux::makeAction<qv::redux::BaseAction>(kUpdateScannedDataType, reducer, scan);
    };
    const StateDict before = tree.root();
    tree.apply(scanned("Folders"));
    EXPECT_EQ(tree.root(), before);
    // Even without a reducer name, a missing root stays missing and a root without the folder
    // slice comes back as it was; no slice is made on the way.
    EXPECT_EQ(QVFolderReducer::handleAction(std::nullopt, *scanned(QString())), std::nullopt);
    EXPECT_EQ(QVFolderReducer::handleAction(StateDict{{"Files", 1}}, *scanned(QString())),
              (StateDict{{"Files", 1}}));
}

// Hand-made records, for the shapes no store writes.
QVariantMap rec(const QString& name, const QString& id, QVariantMap extra = {}) {
    // These nine values make a complete record of a closed type 1 folder without parent or
    // children. The objectId and the folderId differ ("a" and "F-a"), so mixing them up would
    // show.
    QVariantMap r{{"name", name},          {"objectId", id},
                  {"folderId", "F-" + id}, {"folderType", 1},
                  {"isExpanded", false},   {"isInTrash", false},
                  {"isTopLevel", false},   {"indexPath", "file:///L/" + id + "/"},
                  {"sortIndex", 0}};
    // A valid extra value replaces or adds its key; an invalid one removes it, so {"name",
    // QVariant()} gives a record without a name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        if (it.value().isValid())
            r.insert(it.key(), it.value());
        else
            r.remove(it.key());
    return r;
}

// The blocks below share one set of tables, so folders registered by an earlier block are still
// known in a later one. New cases need ids of their own.
TEST(FolderTreeBuilding, EdgeCasesOfTheRecords) {
    Tree tree;
    // Takes the keys of both tables, which shows folders added or removed but not changes inside
    // an existing item.
    auto tables = [] { return std::make_pair(mgr().dicFolderMap.keys(), mgr().dicRelativeFolderMap.keys()); };
    // A missing or mistyped value of the nine builds nothing, valid children included.
    const QVariantList kids{rec("Kid", "k1")};
    // After the nine missing values come mistyped ones. They show that nothing is converted: the
    // text "3" is no sort index, 1 is no boolean and true is no folder type.
    const std::vector<std::pair<const char*, QVariant>> bad = {{"name", QVariant()},
                                                               {"isInTrash", QVariant()},
                                                               {"isTopLevel", QVariant()},
                                                               {"objectId", QVariant()},
                                                               {"folderId", QVariant()},
                                                               {"folderType", QVariant()},
                                                               {"isExpanded", QVariant()},
                                                               {"indexPath", QVariant()},
                                                               {"sortIndex", QVariant()},
                                                               {"sortIndex", QString("3")},
                                                               {"isExpanded", 1},
                                                               {"folderType", true},
                                                               {"name", 5},
                                                               {"isInTrash", QString("no")}};
    for (const auto& [k, v] : bad) {
        const auto before = tables();
        EXPECT_FALSE(QVFolderReducer::custructFolder(rec("A", "a", {{k, v}, {"subFolders", kids}}), true))
            << k;
        EXPECT_EQ(tables(), before) << k;
    }
    // In the trash: no node, its children registered.
    EXPECT_FALSE(
        QVFolderReducer::custructFolder(rec("T", "t", {{"isInTrash", true}, {"subFolders", kids}}), true));
    EXPECT_FALSE(mgr().dicFolderMap.contains("t"));
    EXPECT_TRUE(mgr().dicFolderMap.contains("k1"));
    EXPECT_TRUE(mgr().dicRelativeFolderMap.contains("k1"));

    // An alias: the six values of its original, its own id and name on the node.
    const QVariantMap original =
        rec("Orig", "o", {{"folderType", 2}, {"isExpanded", true}, {"sortIndex", 7}});
    // The record's own sort index 1 competes with the original's 7, and the item below ends up
    // with 7.
    const SidebarNode alias = QVFolderReducer::custructFolder(
        rec("Link", "alias1", {{"isTopLevel", true}, {"originalFolder", original}, {"sortIndex", 1}}), true);
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->value("objectId"), "o");
    EXPECT_EQ(alias->value("aliasObjectID"), "alias1");
    EXPECT_EQ(alias->value("aliasName"), "Link");
    // The table holds one info item per folder, filed under the original's id, and all its
    // appearances share it.
    const SidebarNode origItem = mgr().dicFolderMap.value("o");
    EXPECT_EQ(origItem->value("name"), "Link"); // a new item takes the record's name
    EXPECT_EQ(origItem->value("sortIndex").toLongLong(), 7);
    EXPECT_EQ(origItem->value("folderType").toLongLong(), 2);
    EXPECT_FALSE(alias->value("subFolders").isValid()); // type 2
    // Marks the item, so the second alias can show that a known folder keeps its name instead of
    // taking "Link2".
    origItem->setValue(QString("Kept"), "name");
    QVFolderReducer::custructFolder(
        rec("Link2", "alias2", {{"isTopLevel", true}, {"originalFolder", original}}), true);
    EXPECT_EQ(origItem->value("name"), "Kept");
    // Both aliases lead to folder "o", so it is listed twice, the second time with index 1.
    EXPECT_EQ(shown("o").size(), 2);
    EXPECT_EQ(shown("o")[1]->value("index").toLongLong(), 1);

    // A plain top-level record is its own alias; an expanded type-1 top level gets empty children.
    const SidebarNode top = QVFolderReducer::custructFolder(
        rec("Top", "top", {{"isTopLevel", true}, {"isExpanded", true}}), true);
    EXPECT_EQ(top->value("aliasObjectID"), "top");
    EXPECT_EQ(top->value("aliasName"), "Top");
    EXPECT_EQ(children(top), SidebarNodeList());
    // Differs from the case before in its type: expanded as well, but with type 2 the node gets no
    // child list at all.
    const SidebarNode top2 = QVFolderReducer::custructFolder(
        rec("Top2", "top2", {{"isTopLevel", true}, {"isExpanded", true}, {"folderType", 2}}), true);
    EXPECT_FALSE(top2->value("subFolders").isValid());

    // The parent rule of a refresh.
    QVFolderReducer::custructFolder(rec("P", "p", {{"parentFolder", "x"}}), true);
    QVFolderReducer::custructFolder(rec("P", "p"), false);
    EXPECT_EQ(mgr().dicFolderMap.value("p")->value("parentFolder"), "x");
    QVFolderReducer::custructFolder(rec("P", "p", {{"parentFolder", "y"}}), false);
    EXPECT_EQ(mgr().dicFolderMap.value("p")->value("parentFolder"), "y");
    QVFolderReducer::custructFolder(rec("E", "e"), true);
    EXPECT_EQ(mgr().dicFolderMap.value("e")->value("parentFolder"), "");
    QVFolderReducer::custructFolder(rec("E", "e", {{"parentFolder", "z"}}), false);
    EXPECT_EQ(mgr().dicFolderMap.value("e")->value("parentFolder"), "z");

    // Numbers in names by value, whatever the order of the records.
    const SidebarNode parent = QVFolderReducer::custructFolder(
        rec("Box", "box",
            {{"subFolders",
              QVariantList{rec("Folder 10", "f10"), rec("folder 9", "f9"), rec("Folder 1", "f1")}}}),
        true);
    // Compared as plain text, "Folder 10" would come before "folder 9". The expected order takes
    // 1, 9 and 10 as numbers and ignores the case.
    EXPECT_EQ(childNames(parent), (QStringList{"Folder 1", "folder 9", "Folder 10"}));

    // A copy leaves out nodes of folders without appearances, with their subtrees.
    auto loose = std::make_shared<ThreadSafeNSMutableDictionary>(
        QVariantMap{{"objectId", "nowhere"}, {"isFolderItem", true}});
    const SidebarNodeList copy = QVFolderReducer::newCopySidebarItems({children(parent)->at(0), loose});
    ASSERT_EQ(copy.size(), 1);
    EXPECT_NE(copy[0], children(parent)->at(0));
    // The original of "f1" stands at 0 in its appearance list, so the copy is appended at 1:
    // copying registers the new nodes as well.
    EXPECT_EQ(copy[0]->value("index").toLongLong(), 1);
    EXPECT_EQ(shown("f1").size(), 2);
}

TEST(FolderTreeBuilding, NoCycleAndADepthCap) {
    Tree tree;
    // A record naming itself as parent, or listing an ancestor among its subfolders.
    EXPECT_FALSE(QVFolderReducer::custructFolder(rec("Self", "s", {{"parentFolder", "s"}}), true));
    const SidebarNode a = QVFolderReducer::custructFolder(
        rec("A", "a",
            {{"subFolders",
              QVariantList{
                  rec("B", "b", {{"parentFolder", "a"}, {"subFolders", QVariantList{rec("A", "a")}}})}}}),
        true);
    ASSERT_TRUE(a);
    EXPECT_EQ(childNames(a), QStringList{"B"});
    // The inner "A" is dropped because "A" is already above it, while "B" itself stays with
    // nothing below it.
    EXPECT_EQ(childNames(children(a)->at(0)), QStringList());
    // A folder created under its own descendant is refused.
    EXPECT_FALSE(QVFolderReducer::custructFolder(rec("A", "a", {{"parentFolder", "b"}}), true));

    // Records nested 10,000 deep are built down to the cap, without exhausting the stack.
    QThread* worker = QThread::create([] {
        QVariantMap deep = rec("L10000", "d10000");
        // Built from the innermost record outwards, so "L0" with id "d0" ends up outermost.
        for (int i = 9999; i >= 0; --i)
            deep = rec(QString("L%1").arg(i), QString("d%1").arg(i), {{"subFolders", QVariantList{deep}}});
        SidebarNode n = QVFolderReducer::custructFolder(deep, true);
        int depth = 0;
        // Follows the first child down and counts the nodes; each level has at most one.
        while (n) {
            ++depth;
            const auto c = children(n);
            n = c && !c->isEmpty() ? c->first() : nullptr;
        }
        // The outermost folder counts as depth 0, hence the extra one: with a cap of 3, the levels
        // 0 to 3 would make four nodes.
        EXPECT_EQ(depth, QVFolderReducer::kMaxFolderDepth + 1);
        // Copying has to cope with the deepest tree that building allows.
        EXPECT_EQ(QVFolderReducer::newCopySidebarItems(shown("d0")).size(), 1);
        // Cleared inside the worker, so that the deep chain of nodes is also released on the large
        // stack.
        mgr().clearTables();
    });
    // Has to be set before start(), since a running thread keeps the stack it was given.
    worker->setStackSize(512u * 1024 * 1024);
    worker->start();
    // The thread must have ended before it is deleted. Waiting also keeps the main thread off the
    // shared tables meanwhile.
    worker->wait();
    delete worker;
}

void ensureApp() {
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so these have to
    // be static and not locals.
    static int argc = 1;
    static char name[] = "qvdazustate_folder_tests";
    static char* argv[] = {name, nullptr};
    // Made at most once and not deleted here, so that later tests in the process use the same
    // instance.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Empty when the model shows the nodes below `at` by name, in order, at every level.
std::string sameTree(const QAbstractItemModel& model, const QModelIndex& at, const SidebarNodeList& nodes) {
    // Unequal counts end the comparison of this level, as pairing rows with nodes would run past
    // the shorter side.
    if (model.rowCount(at) != nodes.size())
        return "rows " + std::to_string(model.rowCount(at)) + " for " + std::to_string(nodes.size()) + "\n";
    std::string errors;
    for (int i = 0; i < nodes.size(); ++i) {
        const QModelIndex row = model.index(i, 0, at);
        if (row.data().toString() != nameOf(nodes[i]))
            errors += row.data().toString().toStdString() + " for " + nameOf(nodes[i]).toStdString() + "\n";
        // A node without a child list is treated like one with an empty list: the model must show
        // no rows for either.
        errors += sameTree(model, row, children(nodes[i]).value_or(SidebarNodeList()));
    }
    return errors;
}

// The scenario's folders: three top-level folders, one in the trash, a top-level alias of a nested
// folder, and folders below them.
struct Scenario {
    // Members are built in this order and destroyed in reverse, so the tester, declared last, goes
    // before the model it watches.
    FolderStore store;
    Tree tree;
    // The views' side: a copy per step, applied to a model under the model tester.
    std::unique_ptr<QVFolderTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    Scenario() {
        // Comes first, so that the application object exists before the model and its tester are
        // made.
        ensureApp();
        model = std::make_unique<QVFolderTreeModel>();
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Parents stand before their children, as add() requires. The top-level sort indexes 0 to
        // 3 differ from name order, so sorting by the wrong one would show: "Projects" has 1 and
        // "Inbox" 2.
        store.add({S{"Archive", {}, 1, false, false, true, 0}, S{"Projects", {}, 2, true, false, true, 1},
                   S{"Inbox", {}, 1, true, false, true, 2}, S{"Old", {}, 1, false, true, true, 3},
                   S{"Folder 10", "Archive"}, S{"Folder 9", "Archive"}, S{"Tax", "Archive"},
                   S{"Tax 2026", "Tax", 1, false, false, false, 4}, S{"Tax 2025", "Tax"}, S{"Q1", "Tax 2026"},
                   S{"Q2", "Tax 2026"}, S{"Alpha", "Projects"}, S{"Beta", "Projects"},
                   S{"Gone", "Projects", 1, false, true}});
        // "Shortcut" points to "Tax 2026", which is nested two levels down, so that folder will
        // later be shown in two places. Sort index 9 puts it last.
        store.add({S{"Shortcut", {}, 1, false, false, true, 9, "Tax 2026"}});
    }
    // Every step passes through here: the reducer runs, the invariants are checked, and the copied
    // tree is compared with the nodes by name. The checks don't stop the test, so a fault in one
    // step can cause failures in later ones.
    QVFoldersModel step(T type, ActionStatus st, const QVariant& payload = {}) {
        const auto m = tree.apply(type, st, payload);
        EXPECT_EQ(invariants(m.foldersModel), "") << toString(type).toStdString();
        // The tester runs in fatal mode: an inconsistent model update aborts the process instead
        // of only failing the test.
        model->setCopy(copyFolderTree(m));
        EXPECT_EQ(sameTree(*model, QModelIndex(), m.foldersModel), "") << toString(type).toStdString();
        return m;
    }
    // The payload is the parent's id followed by the child records. These are read from the store
    // at this moment, so earlier renames are included.
    QVFoldersModel load(const QString& parent, const QStringList& kids) {
        return step(T::loadChidren, ActionStatus::Fulfilled,
                    QVariantList{store.id(parent), store.records(kids)});
    }
};

// One long story in which each part builds on the tree left by the one before; moving or removing
// a step changes what the later ones expect.
TEST(FolderTreeScenario, LoadsAndSimpleVerbsKeepTheTreeWhole) {
    Scenario sc;
    auto& store = sc.store;
    // Initializing empties both tables and keeps the stamp and the progress fields.
    mgr().dicFolderMap.insert("stale", std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap()));
    QVFoldersModel m = sc.tree.model();
    m.isShowProgress = true;
    m.progressInfo = {{"TOTAL_COUNT", 4}};
    sc.tree.setModel(m);
    QVFoldersModel next = sc.step(T::loadInitState, ActionStatus::Initializing);
    EXPECT_TRUE(mgr().dicFolderMap.isEmpty() && mgr().dicRelativeFolderMap.isEmpty());
    EXPECT_EQ(next.updateDate, m.updateDate);
    EXPECT_TRUE(next.isShowProgress);
    EXPECT_EQ(next.progressInfo, m.progressInfo);

    // The top level in sort-index order; the trashed folder is left out.
    m = sc.step(T::loadInitState, ActionStatus::Fulfilled,
                store.records({"Inbox", "Archive", "Projects", "Old"}) << store.record("Shortcut"));
    // The payload starts with "Inbox", but the sort indexes 0, 1, 2 and 9 decide the order.
    EXPECT_EQ(names(m.foldersModel), (QStringList{"Archive", "Projects", "Inbox", "Shortcut"}));
    EXPECT_GT(m.updateDate, next.updateDate);
    // "Inbox" and "Projects" are both expanded, but only the type 1 folder starts with an empty
    // child list; "Projects" has type 2 and stays without one.
    EXPECT_EQ(children(topNamed(m, "Inbox")), SidebarNodeList());
    EXPECT_FALSE(children(topNamed(m, "Projects")));
    // The node carries the id of "Tax 2026", so whatever is loaded for that folder also reaches
    // this place in the tree.
    const SidebarNode shortcut = topNamed(m, "Shortcut");
    EXPECT_EQ(shortcut->value("objectId"), store.id("Tax 2026"));
    EXPECT_EQ(shortcut->value("aliasObjectID"), store.id("Shortcut"));

    // Stands for one load under way; the fulfilled load below has to bring it back to 0.
    mgr().loadingFolderCount = 1;
    m = sc.load("Archive", {"Folder 10", "Folder 9", "Tax"});
    // This node stays in the tree to the end of the test, so the later checks read its current
    // children through the same pointer.
    const SidebarNode archive = topNamed(m, "Archive");
    EXPECT_EQ(childNames(archive), (QStringList{"Folder 9", "Folder 10", "Tax"}));
    EXPECT_EQ(mgr().loadingFolderCount, 0);
    m = sc.load("Tax", {"Tax 2026", "Tax 2025"});
    const SidebarNode tax = childNamed(archive, "Tax");
    EXPECT_EQ(childNames(tax), (QStringList{"Tax 2025", "Tax 2026"}));

    // A parent shown twice: each appearance its own children, numbered 0 and 1.
    m = sc.load("Tax 2026", {"Q1", "Q2"});
    // One appearance is the "Shortcut" node at the top level, the other the node below "Tax".
    const SidebarNodeList taxYear = shown(store.id("Tax 2026"));
    ASSERT_EQ(taxYear.size(), 2);
    EXPECT_EQ(childNames(taxYear[0]), (QStringList{"Q1", "Q2"}));
    EXPECT_EQ(childNames(taxYear[1]), (QStringList{"Q1", "Q2"}));
    // The children are alike but must be separate nodes, since a node may stand in one place only.
    EXPECT_NE(children(taxYear[0])->at(0), children(taxYear[1])->at(0));
    EXPECT_EQ(shown(store.id("Q1")).size(), 2);

    // A child in the trash is left out and gets no info item.
    m = sc.load("Projects", {"Alpha", "Beta", "Gone"});
    EXPECT_EQ(childNames(topNamed(m, "Projects")), (QStringList{"Alpha", "Beta"}));
    EXPECT_FALSE(mgr().dicFolderMap.contains(store.id("Gone")));

    // Create under a parent loaded in both places: a node under each, with empty children.
    QVariantMap save = store.add({S{"Folder 11", "Tax 2026"}});
    // The payload is the parent's id and the change list. "Folder 11" was stored last, but takes
    // its name place in front of "Q1".
    m = sc.step(T::create, ActionStatus::Fulfilled, QVariantList{store.id("Tax 2026"), triple(save)});
    for (const SidebarNode& p : shown(store.id("Tax 2026")))
        EXPECT_EQ(childNames(p), (QStringList{"Folder 11", "Q1", "Q2"}));
    const SidebarNodeList eleven = shown(store.id("Folder 11"));
    ASSERT_EQ(eleven.size(), 2);
    EXPECT_EQ(children(eleven[1]), SidebarNodeList());

    // Under a parent never loaded only the stamps change; a triple without an updated list
    // changes nothing.
    save = store.add({S{"Deep", "Alpha"}});
    QVFoldersModel before = m;
    m = sc.step(T::create, ActionStatus::Fulfilled, QVariantList{store.id("Alpha"), triple(save)});
    // The two stamps are taken over from the new model, so the comparison covers all the other
    // fields.
    before.updateDate = m.updateDate;
    before.treeGeneration = m.treeGeneration;
    EXPECT_EQ(m, before);
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(store.id("Deep")));
    // Position 2 of the change list holds the updated part; emptying it leaves a create without a
    // changed parent to work from.
    QVariantList noUpdated = triple(save);
    noUpdated[2] = QVariantMap();
    before = m;
    // Here even the stamp has to stay, unlike in the case before.
    EXPECT_EQ(sc.step(T::create, ActionStatus::Fulfilled, QVariantList{store.id("Archive"), noUpdated}),
              before);
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(store.id("Deep")));

    // Rename: the folder moves to its name place in every appearance.
    save = store.update("Folder 9", [](qv::db::QVFolderMO& f) { f.setValue("name", QString("Folder 99")); });
    // The payload is a list with the change list as its single element. The explicit QVariant
    // keeps that nesting, as plain braces around a list could be taken for a copy of it.
    m = sc.step(T::rename, ActionStatus::Fulfilled, QVariantList{QVariant(triple(save))});
    // While it was "Folder 9" the folder stood before "Folder 10"; as 99 it moves behind it.
    EXPECT_EQ(childNames(archive), (QStringList{"Folder 10", "Folder 99", "Tax"}));
    save = store.update("Q2", [](qv::db::QVFolderMO& f) { f.setValue("name", QString("A0")); });
    m = sc.step(T::rename, ActionStatus::Fulfilled, QVariantList{QVariant(triple(save))});
    for (const SidebarNode& p : shown(store.id("Tax 2026")))
        EXPECT_EQ(childNames(p), (QStringList{"A0", "Folder 11", "Q1"}));

    // Order: the named nodes in the list's order; ids naming no node keep it.
    m = sc.step(T::order, ActionStatus::Fulfilled,
                QStringList{store.id("Inbox"), store.id("Archive"), store.id("Projects")});
    EXPECT_EQ(names(m.foldersModel), (QStringList{"Inbox", "Archive", "Projects", "Shortcut"}));
    before = m;
    m = sc.step(T::order, ActionStatus::Fulfilled, QStringList{"nowhere"});
    EXPECT_EQ(names(m.foldersModel), names(before.foldersModel));
    // An order that moves nothing still counts as a change and gets a new stamp.
    EXPECT_GT(m.updateDate, before.updateDate);

    // Expansion: an unknown folder keeps the stamp, a known one is stored.
    auto unknown = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"objectId", "nowhere"}});
    before = m;
    EXPECT_EQ(
        sc.step(T::changeFolderIsExpanded, ActionStatus::Fulfilled, QVariantList{nodeVariant(unknown), true}),
        before);
    m = sc.step(T::changeFolderIsExpanded, ActionStatus::Fulfilled, QVariantList{nodeVariant(archive), true});
    // The state is kept on the folder's info item, not on the node, so it applies to every place
    // where the folder is shown.
    EXPECT_EQ(mgr().dicFolderMap.value(store.id("Archive"))->value("isExpanded"), true);
    EXPECT_GT(m.updateDate, before.updateDate);

    // Emptying the trash: its progress by status.
    m = sc.step(T::removeFromTrash, ActionStatus::Initializing);
    EXPECT_TRUE(m.isShowProgress);
    EXPECT_TRUE(m.progressInfo.isEmpty());
    const QVariantMap progress{{"COMPLETE_COUNT", 1}, {"TOTAL_COUNT", 3}};
    // A pending status replaces the progress only if its payload is a map; the list in the next
    // step leaves the earlier numbers in place.
    m = sc.step(T::removeFromTrash, ActionStatus::Pending, progress);
    EXPECT_EQ(m.progressInfo, progress);
    m = sc.step(T::removeFromTrash, ActionStatus::Pending, QVariantList{1});
    EXPECT_EQ(m.progressInfo, progress);
    before = m;
    // A rejection changes nothing, so the progress shown before it stays.
    EXPECT_EQ(sc.step(T::removeFromTrash, ActionStatus::Rejected, 5), before);
    m = sc.step(T::removeFromTrash, ActionStatus::Fulfilled, QVariantList());
    EXPECT_FALSE(m.isShowProgress);
    // Finishing clears the flag but leaves the last progress numbers in the model.
    EXPECT_EQ(m.progressInfo, progress);
    EXPECT_GT(m.updateDate, before.updateDate);

    // An empty child list empties the children (present) and lowers the count; a reload replaces
    // the children, and the replaced nodes leave the appearance lists.
    mgr().loadingFolderCount = 1;
    m = sc.load("Q1", {});
    for (const SidebarNode& q : shown(store.id("Q1")))
        EXPECT_EQ(children(q), SidebarNodeList());
    EXPECT_EQ(mgr().loadingFolderCount, 0);
    // The records are read again, so the folder asked for as "Folder 9" arrives with its stored
    // name "Folder 99".
    m = sc.load("Archive", {"Folder 10", "Folder 9", "Tax"});
    EXPECT_EQ(childNames(archive), (QStringList{"Folder 10", "Folder 99", "Tax"}));
    // The reloaded Tax keeps its loaded children as copies; the old nodes are gone.
    EXPECT_EQ(shown(store.id("Tax")).size(), 1);
    EXPECT_EQ(childNames(childNamed(archive, "Tax")), (QStringList{"Tax 2025", "Tax 2026"}));
    // Still two: the "Shortcut" node and the copy below the new "Tax". The node below the old
    // "Tax" must have left the list.
    EXPECT_EQ(shown(store.id("Tax 2026")).size(), 2);
}

// The follower copies the tree of the shared store's slice on each new stamp.
TEST(FolderTreeCopy, FollowsTheSharedStore) {
    ensureApp();
    mgr().clearTables(); // on the system clock, whose stamps differ
    FolderStore store;
    // "B" is listed first but has sort index 1, so "A" with 0 must become the first row.
    store.add({S("B", {}, 1, false, false, true, 1), S("A", {}, 1, false, false, true, 0), S("A1", "A")});
    auto shared = qv::redux::QVStore::shared();
    // The shared store belongs to the whole process; the reducers put in here are removed again at
    // the end of the test.
    shared->replaceReducers({QVFolderReducer::reducer()});
    QVFolderTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Declared after the model it fills, so it is destroyed first.
    QVFolderTreeFollower follower(shared, &model);
    // The copies arrive through the event loop, so events are processed until the condition holds
    // or 20 seconds have passed. The condition is tested once more at the end, so success at the
    // last moment still counts.
    auto waitFor = [&](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    shared->dispatch(status(T::loadInitState, ActionStatus::Fulfilled, store.records({"B", "A"})));
    ASSERT_TRUE(waitFor([&] { return model.rowCount() == 2; }));
    EXPECT_EQ(model.index(0, 0).data().toString(), "A");
    shared->dispatch(
        status(T::loadChidren, ActionStatus::Fulfilled, QVariantList{store.id("A"), store.records({"A1"})}));
    ASSERT_TRUE(waitFor([&] { return model.rowCount(model.index(0, 0)) == 1; }));
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(), "A1");
    shared->dispatch(status(T::order, ActionStatus::Fulfilled, QStringList{store.id("B"), store.id("A")}));
    ASSERT_TRUE(waitFor([&] { return model.index(0, 0).data().toString() == "B"; }));
    // "A" has moved to row 1 and must have kept its loaded child there.
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
    shared->removeAllReducers();
}

// The tree generation stays for a child load that only gives a folder without a list an empty
// one and for an open state reported as it stood; every other change of the tree moves it.
TEST(FolderTreeGeneration, OnlyEmptyFirstListsAndUnchangedOpenStatesKeepIt) {
    Tree tree;
    FolderStore store;
    store.add({S("Shut", {}, 1, false, false, true, 0), S("Kid", "Shut")});
    tree.apply(T::loadInitState, ActionStatus::Fulfilled, store.records({"Shut"}));
    const SidebarNode shut = tree.model().foldersModel.value(0);
    ASSERT_TRUE(shut);
    // Precondition of the table below: closed and of type 1, the folder starts without a child
    // list, so the first empty load really adds one.
    ASSERT_FALSE(children(shut));
    const QVariantList noFolders{store.id("Shut"), QVariantList()};
    struct Step {
        const char* what;
        T type;
        ActionStatus status;
        QVariant payload;
        bool keeps;
    };
    // The rows run in order on one tree, each from the state its predecessor left. "folders
    // replaced by none", for instance, finds folders only because the row before has loaded "Kid".
    const Step steps[] = {
        {"a child load under way", T::loadChidren, ActionStatus::Pending, QVariantMap(), true},
        {"a first, empty list", T::loadChidren, ActionStatus::Fulfilled, noFolders, true},
        {"the same empty list again", T::loadChidren, ActionStatus::Fulfilled, noFolders, true},
        {"the open state as it stood", T::changeFolderIsExpanded, ActionStatus::Fulfilled,
         QVariantList{nodeVariant(shut), false}, true},
        {"a new open state", T::changeFolderIsExpanded, ActionStatus::Fulfilled,
         QVariantList{nodeVariant(shut), true}, false},
        {"a list with folders", T::loadChidren, ActionStatus::Fulfilled,
         QVariantList{store.id("Shut"), store.records({"Kid"})}, false},
        {"folders replaced by none", T::loadChidren, ActionStatus::Fulfilled, noFolders, false},
        {"another verb", T::order, ActionStatus::Fulfilled, QStringList{store.id("Shut")}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QVFoldersModel before = tree.model();
        const QVFoldersModel after = tree.apply(step.type, step.status, step.payload);
        // Checks both ways: a generation that moves where it should stay fails, and so does one
        // that stays where it should move.
        EXPECT_EQ(after.treeGeneration == before.treeGeneration, step.keeps);
    }
    // The list emptied by the last child load is still there, and the order step after it hasn't
    // removed it.
    EXPECT_EQ(children(shut), SidebarNodeList());
}

TEST(FolderTreeMendedFaults, EveryEndOfAChildLoadLowersTheCount) {
    Tree tree;
    // Three loads but four endings: the count goes 3, 2, 1, 0 and then stays at 0, so it can't
    // become negative.
    mgr().loadingFolderCount = 3;
    for (const auto& [st, payload] :
         std::vector<std::pair<ActionStatus, QVariant>>{{ActionStatus::Rejected, -1},
                                                        {ActionStatus::Fulfilled, QVariantList{"only one"}},
                                                        {ActionStatus::Canceled, QVariant()},
                                                        {ActionStatus::Rejected, 61}}) {
        const QVFoldersModel before = tree.model();
        // None of these endings touches the model: with the clock a second further on, the stamp
        // is still the old one. Only the manager's count moves.
        EXPECT_EQ(tree.apply(T::loadChidren, st, payload), before);
    }
    EXPECT_EQ(mgr().loadingFolderCount, 0);
    // The pending status doesn't raise the count, so raising it isn't the reducer's part in a
    // load.
    tree.apply(T::loadChidren, ActionStatus::Pending, QVariantMap());
    EXPECT_EQ(mgr().loadingFolderCount, 0);
}

} // namespace
