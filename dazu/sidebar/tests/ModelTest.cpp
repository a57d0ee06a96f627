// The sidebar's item model over folders of a generated document store, driven through the folder
// slice's reducer step by step, with the model tester attached throughout: lazy loading behind the
// "Loading" row, a folder shown in two places, removals, tags and the import-history group, and
// the row answers (heights, selection, icons, tool tips) as tables.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/SidebarModel.h"

#include "QVDBManager/FolderOperations.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;
using K = QVSidebarItemType;

// Library (library root) with A and B, A with A1; Docs (a user folder) with D1; LinkA, a top-level
// alias of A: A is shown in two places.
struct World {
    FolderStore store;
    Tree tree;
    RecordingSidebar builders;
    QStringList requested;
    bool send = true;
    SidebarModel model{{marked,
                        {},
                        {},
                        [this](const QString& id) {
                            requested << id;
                            return send;
                        },
                        {}}};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    World() {
        store.add({S("Library", {}, 1, false, false, true, 0),
                   S("Docs", {}, 2, false, false, true, 1, {}, "file:///home/user/Docs/"), S("A", "Library"),
                   S("B", "Library"), S("A1", "A"), S("D1", "Docs")});
        store.add({S("LinkA", {}, 1, false, false, true, 2, "A")});
        builders.initSlidebarItems();
        model.setRootItems(builders.vm.sidebarTree);
    }
    void apply(T type, const QVariant& payload) {
        tree.apply(type, ActionStatus::Fulfilled, payload);
        model.applyFolderCopy(copyFolderTree(tree.model()));
    }
    void load(const QString& parent, const QStringList& kids) {
        apply(T::loadChidren, QVariantList{store.id(parent), store.records(kids)});
        model.childrenRequestEnded(store.id(parent));
    }
    QModelIndex row(int r) { return model.index(r, 0); }
    QModelIndex thisPC() { return row(1); }
    QStringList names(const QModelIndex& parent) {
        QStringList out;
        for (int r = 0; r < model.rowCount(parent); ++r)
            out << model.index(r, 0, parent).data().toString();
        return out;
    }
    QModelIndex child(const QModelIndex& parent, const QString& name) {
        for (int r = 0; r < model.rowCount(parent); ++r)
            if (model.index(r, 0, parent).data().toString() == name) return model.index(r, 0, parent);
        return {};
    }
};

TEST(SidebarModel, ScriptedRunFollowsTheTreeByRows) {
    app();
    World w;
    QSignalSpy resets(&w.model, &QAbstractItemModel::modelReset);
    ASSERT_EQ(w.model.rowCount(), 8);
    // No folders yet: This PC shows the one "Loading" row, which cannot be selected.
    ASSERT_EQ(w.model.rowCount(w.thisPC()), 1);
    const QModelIndex loading = w.model.index(0, 0, w.thisPC());
    EXPECT_EQ(loading.data(SidebarModel::KindRole).toInt(), 31);
    EXPECT_EQ(loading.data(SidebarModel::ObjectIdRole).toString(), "LoadingItemObjID_0000000000000000");
    EXPECT_EQ(loading.data().toString(), "T:IDS_SidebarItem_Name_Loading");
    EXPECT_FALSE(loading.flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(w.model.canFetchMore(w.thisPC()));
    // The slice before its first load has no folders at all: still "Loading", not an empty This PC.
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    EXPECT_EQ(w.names(w.thisPC()), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    EXPECT_FALSE(QVFolderDataManager::shared().thisPCFolder->value("subFolders").isValid());

    // First load: the top-level folders have no lists of their own yet, so This PC still shows
    // "Loading"; fetching (the tester fetches too) asks for all three lists in one pass, and a
    // second pass before the replies asks for none.
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}) << w.store.record("LinkA"));
    EXPECT_EQ(w.names(w.thisPC()), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    w.model.fetchMore(w.thisPC());
    const QSet<QString> tops{w.store.id("Library"), w.store.id("Docs"), w.store.id("A")};
    EXPECT_EQ(QSet<QString>(w.requested.begin(), w.requested.end()), tops);
    EXPECT_EQ(w.requested.size(), 3);
    EXPECT_FALSE(w.model.canFetchMore(w.thisPC()));
    w.model.fetchMore(w.thisPC());
    EXPECT_EQ(w.requested.size(), 3);

    // The children arrive: This PC shows the folders once all three have their lists (the alias
    // sorts by its folder's index); Library waits for B's list.
    w.load("Library", {"A", "B"});
    w.load("Docs", {"D1"});
    EXPECT_EQ(w.names(w.thisPC()), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    w.load("A", {"A1"});
    EXPECT_EQ(w.names(w.thisPC()), (QStringList{"Library", "LinkA", "Docs"}));
    const QPersistentModelIndex library = w.child(w.thisPC(), "Library");
    EXPECT_EQ(w.names(library), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    w.model.fetchMore(library);
    EXPECT_EQ(w.requested.count(w.store.id("B")), 1);
    w.load("B", {});
    EXPECT_EQ(w.names(library), (QStringList{"A", "B"}));
    // B's list is empty: no expander.
    EXPECT_FALSE(w.model.hasChildren(w.child(library, "B")));
    // No folder was ever asked for twice while its request was pending.
    EXPECT_EQ(QSet<QString>(w.requested.begin(), w.requested.end()).size(), w.requested.size());

    // A under Library and the alias LinkA are two nodes on one record: a rename redraws both.
    const QPersistentModelIndex aUnder = w.child(library, "A");
    const QPersistentModelIndex link = w.child(w.thisPC(), "LinkA");
    const auto record = w.model.data(aUnder, SidebarModel::RecordRole).value<SidebarNode>();
    EXPECT_EQ(record, w.model.data(link, SidebarModel::RecordRole).value<SidebarNode>());
    EXPECT_NE(w.model.data(aUnder, SidebarModel::ElementRole).value<SidebarNode>(),
              w.model.data(link, SidebarModel::ElementRole).value<SidebarNode>());
    QSignalSpy changed(&w.model, &QAbstractItemModel::dataChanged);
    const QVariantMap renamed =
        w.store.update("A", [](qv::db::QVFolderMO& f) { f.setValue("name", QString("A renamed")); });
    w.apply(T::rename, QVariantList{QVariant(triple(renamed))});
    EXPECT_EQ(aUnder.data().toString(), "A renamed");
    EXPECT_EQ(link.data().toString(), "LinkA"); // the alias keeps its own name
    QSet<QPersistentModelIndex> redrawn;
    for (const auto& args : changed)
        redrawn.insert(args.at(0).value<QModelIndex>());
    EXPECT_TRUE(redrawn.contains(aUnder) && redrawn.contains(link));

    // A folder removed: its rows leave, the others stay where they were.
    const QPersistentModelIndex b = w.child(library, "B");
    const QVariantMap removed = w.store.edit([](qv::db::TransactionContext& t, const FolderStore::Lookup& f) {
        qv::db::FolderOperations::deleteFolder(*f("B"), t);
    });
    w.apply(T::remove, triple(removed));
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(w.names(library), QStringList{"A renamed"});
    EXPECT_TRUE(aUnder.isValid());

    // A tag added under Tags, then the import-history group appended and removed.
    const SidebarNode tags = w.builders.vm.sidebarTree[5];
    const SidebarNode tag = w.builders.custructLabel({{"value", "Travel"}, {"code", "L1"}});
    tags->setValue(nodeListVariant({tag}), QVSidebarItemKey::subItems);
    w.model.reloadItem(tags, true);
    ASSERT_EQ(w.model.rowCount(w.row(5)), 1);
    EXPECT_EQ(w.model.index(0, 0, w.row(5)).data().toString(), "Travel");
    const QPersistentModelIndex tagRow = w.model.index(0, 0, w.row(5));
    SidebarNodeList rows = w.builders.vm.sidebarTree;
    const SidebarNode imports =
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"name", "Imports"},
                                                                    {"objectId", ""},
                                                                    {"folderType", 14},
                                                                    {"SidebarItemIsSelectable", true},
                                                                    {"SidebarItemHasIcon", true},
                                                                    {"isExpanded", true},
                                                                    {"subFolders", nodeListVariant({})}});
    w.model.setRootItems(rows << imports);
    EXPECT_EQ(w.model.rowCount(), 9);
    EXPECT_EQ(w.row(8).data(SidebarModel::IconNameRole).toString(), "icn_history_import");
    rows.removeLast();
    w.model.setRootItems(rows);
    EXPECT_EQ(w.model.rowCount(), 8);
    EXPECT_TRUE(tagRow.isValid() && aUnder.isValid() && library.isValid());
    EXPECT_EQ(resets.count(), 0);
}

// Answers that only give folders an empty child list are applied where the branch stands, in each
// place the folder is shown, and leave the rows a new copy would show; an answer with folders, or
// any other change, waits for a new copy.
TEST(SidebarModel, EmptyChildListsApplyWhereTheyStandAndAnyOtherChangeNeedsACopy) {
    app();
    World w;
    std::function<QStringList(const QModelIndex&, const QString&)> rows = [&](const QModelIndex& parent,
                                                                              const QString& indent) {
        QStringList out;
        for (int r = 0; r < w.model.rowCount(parent); ++r) {
            const QModelIndex i = w.model.index(r, 0, parent);
            out << indent + i.data().toString();
            out << rows(i, indent + "  ");
        }
        return out;
    };
    auto answer = [&](const QString& parent, const QStringList& kids) {
        w.tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                     QVariantList{w.store.id(parent), w.store.records(kids)});
        w.model.childrenRequestEnded(w.store.id(parent));
    };
    // Before any copy there is nothing to apply in place.
    EXPECT_FALSE(w.model.applyEmptyChildLists(w.tree.model()));
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}) << w.store.record("LinkA"));
    w.load("Library", {"A", "B"});
    w.load("Docs", {"D1"});
    ASSERT_EQ(w.names(w.thisPC()), QStringList{"T:IDS_SidebarItem_Name_Loading"});

    // A, under Library and as LinkA, gets its list in both places: This PC shows its folders.
    answer("A", {});
    const quint64 generation = w.model.folderGeneration();
    ASSERT_TRUE(w.model.applyEmptyChildLists(w.tree.model()));
    EXPECT_GT(w.model.folderGeneration(), generation);
    EXPECT_EQ(w.model.folderUpdateDate(), w.tree.model().updateDate);
    EXPECT_EQ(w.names(w.thisPC()), (QStringList{"Library", "LinkA", "Docs"}));
    const QPersistentModelIndex library = w.child(w.thisPC(), "Library");
    EXPECT_FALSE(w.model.hasChildren(w.child(w.thisPC(), "LinkA")));
    EXPECT_EQ(w.names(library), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    answer("D1", {});
    answer("B", {});
    ASSERT_TRUE(w.model.applyEmptyChildLists(w.tree.model()));
    const QStringList inPlace = rows(w.thisPC(), "");
    EXPECT_EQ(inPlace, (QStringList{"Library", "  A", "  B", "LinkA", "Docs", "  D1"}));
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    EXPECT_EQ(rows(w.thisPC(), ""), inPlace);
    EXPECT_TRUE(library.isValid());

    // A folder that now holds folders: the rows stay until the copy, which shows them.
    w.store.add({S("D2", "D1")});
    answer("D1", {"D2"});
    EXPECT_FALSE(w.model.applyEmptyChildLists(w.tree.model()));
    EXPECT_EQ(rows(w.thisPC(), ""), inPlace);
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    const QPersistentModelIndex d1 = w.child(w.child(w.thisPC(), "Docs"), "D1");
    EXPECT_EQ(w.names(d1), QStringList{"T:IDS_SidebarItem_Name_Loading"});

    // A rename deep in the branch is not an in-place change either.
    answer("D2", {});
    ASSERT_TRUE(w.model.applyEmptyChildLists(w.tree.model()));
    EXPECT_EQ(w.names(d1), QStringList{"D2"});
    const QVariantMap renamed =
        w.store.update("D2", [](qv::db::QVFolderMO& f) { f.setValue("name", QString("D2 renamed")); });
    w.tree.apply(T::rename, ActionStatus::Fulfilled, QVariantList{QVariant(triple(renamed))});
    EXPECT_FALSE(w.model.applyEmptyChildLists(w.tree.model()));
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    EXPECT_EQ(w.names(d1), QStringList{"D2 renamed"});
}

TEST(SidebarModel, RequestsOnlyCountWhenSentAndEndFreesTheId) {
    app();
    World w;
    w.send = false;
    w.apply(T::loadInitState, w.store.records({"Library"}));
    w.model.fetchMore(w.thisPC());
    EXPECT_GE(w.requested.size(), 1);
    EXPECT_TRUE(w.model.loadingItems().isEmpty());
    EXPECT_TRUE(w.model.canFetchMore(w.thisPC())); // nothing was sent: it may be asked again
    w.send = true;
    w.model.fetchMore(w.thisPC());
    EXPECT_EQ(w.model.loadingItems(), QSet<QString>{w.store.id("Library")});
    EXPECT_FALSE(w.model.canFetchMore(w.thisPC()));
    w.model.childrenRequestEnded(w.store.id("Library"));
    EXPECT_TRUE(w.model.canFetchMore(w.thisPC()));
}

TEST(SidebarModel, RowAnswersByKind) {
    app();
    World w;
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}) << w.store.record("LinkA"));
    w.load("Library", {"A", "B"});
    w.load("Docs", {"D1"});
    w.load("A", {"A1"});
    w.load("B", {});
    struct Row {
        int row;
        int height;
        bool selectable;
        const char* icon;
        const char* tip;
    };
    for (const Row& r :
         {Row{0, 3, false, "", ""}, Row{1, 22, true, "icn_ThisPC", "T:IDS_Sidebar_Mac_Tooltip"},
          Row{2, 22, true, "trash", "T:IDS_Sidebar_Trash_Tooltip"}, Row{3, 10, false, "", ""},
          Row{4, 22, true, "icn_documenttype", "T:IDS_Sidebar_FileType_Tooltip"},
          Row{5, 22, true, "icn_label", "T:IDS_Sidebar_Tag_Tooltip"},
          Row{6, 22, true, "icn_recently", "T:IDS_Sidebar_RecentOpen_Tooltip"},
          Row{7, 22, true, "icn_history", "T:IDS_Sidebar_History_Tooltip"}}) {
        const QModelIndex i = w.row(r.row);
        SCOPED_TRACE(r.row);
        EXPECT_EQ(i.data(Qt::SizeHintRole).toSize().height(), r.height);
        EXPECT_EQ(bool(i.flags() & Qt::ItemIsSelectable), r.selectable);
        EXPECT_EQ(i.data(SidebarModel::IconNameRole).toString(), r.icon);
        EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), r.tip);
        EXPECT_EQ(i.data(Qt::DecorationRole).isValid(), qstrlen(r.icon) > 0);
    }
    const QModelIndex recent = w.model.index(0, 0, w.row(7));
    EXPECT_EQ(recent.data(Qt::ToolTipRole).toString(), "T:IDS_Sidebar_RecentScan_Tooltip");
    EXPECT_FALSE(recent.data(Qt::DecorationRole).isValid());
    const QModelIndex library = w.child(w.thisPC(), "Library");
    const QModelIndex docs = w.child(w.thisPC(), "Docs");
    EXPECT_EQ(library.data(SidebarModel::IconNameRole).toString(), "dazu");
    EXPECT_EQ(library.data(Qt::ToolTipRole).toString(), "T:IDS_Sidebar_Dazu_Tooltip");
    EXPECT_EQ(docs.data(SidebarModel::IconNameRole).toString(), "icn_user_folder");
    EXPECT_EQ(docs.data(Qt::ToolTipRole).toString(), "/home/user/Docs/");
    const QModelIndex a = w.child(library, "A");
    EXPECT_EQ(a.data(SidebarModel::IconNameRole).toString(), "icn_folder");
    EXPECT_FALSE(a.data(Qt::ToolTipRole).isValid());
    EXPECT_TRUE(a.flags() & Qt::ItemIsSelectable);

    // A kind that is no kind, a mistyped kind and a folder node whose folder is unknown: neutral.
    for (const QVariant& kind : {QVariant(0), QVariant(42), QVariant(-1), QVariant("12")}) {
        const SidebarNode odd = std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{"folderType", kind}, {"name", "odd"}, {"SidebarItemIsSelectable", true}});
        EXPECT_FALSE(w.model.iconForSidebarItem(odd));
        EXPECT_FALSE(w.model.toopTipForSidebarItem(odd));
        EXPECT_EQ(w.model.heightOfRowByItem(odd), 22);
        EXPECT_TRUE(w.model.childrenForItem(odd).isEmpty());
    }
    const SidebarNode unknown = std::make_shared<ThreadSafeNSMutableDictionary>(
        QVariantMap{{"isFolderItem", true}, {"objectId", "x-qvstore://none/Folder/p999"}});
    EXPECT_FALSE(w.model.recordOf(unknown));
    EXPECT_TRUE(w.model.childrenForItem(unknown).isEmpty());
    EXPECT_EQ(w.model.heightOfRowByItem(unknown), 22);
    // A group row.
    const SidebarNode group = std::make_shared<ThreadSafeNSMutableDictionary>(
        QVariantMap{{"folderType", 4}, {"name", "Group"}, {"SidebarItemHasIcon", false}});
    EXPECT_EQ(w.model.heightOfRowByItem(group), 24);
}

TEST(SidebarModel, MalformedEntriesLeaveTheModelUnchanged) {
    app();
    World w;
    w.apply(T::loadInitState, w.store.records({"Library"}));
    w.load("Library", {"A", "B"});
    const int before = w.model.rowCount(w.thisPC());
    // A mistyped tags list and an unknown kind among the top-level rows change nothing shown.
    w.builders.vm.sidebarTree[5]->setValue("not a list", QVSidebarItemKey::subItems);
    w.model.reloadItem(w.builders.vm.sidebarTree[5], true);
    EXPECT_EQ(w.model.rowCount(w.row(5)), 0);
    w.apply(T::loadChidren, QVariantList{"x-qvstore://bad", "not records"});
    w.apply(T::loadChidren, QVariantList{7});
    EXPECT_EQ(w.model.rowCount(w.thisPC()), before);
    w.model.reloadItem(nullptr, true);
    EXPECT_EQ(w.model.rowCount(), 8);
}

TEST(SidebarModel, UnderATreeView) {
    app();
    World w;
    QTreeView view;
    view.setModel(&w.model);
    view.resize(218, 400);
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}));
    // The view asks for children as it lays out its rows, which a view never shown does only once
    // something has made it lay them out.
    view.doItemsLayout();
    view.expand(w.thisPC());
    EXPECT_EQ(w.requested, (QStringList{w.store.id("Library"), w.store.id("Docs")}));
    w.load("Library", {"A", "B"});
    w.load("Docs", {"D1"});
    EXPECT_TRUE(view.isExpanded(w.thisPC()));
    EXPECT_EQ(w.model.rowCount(w.thisPC()), 2);
    view.setCurrentIndex(w.child(w.thisPC(), "Docs"));
    w.load("Library", {"A"});
    EXPECT_EQ(view.currentIndex().data().toString(), "Docs");
}

// Twenty open folders whose lists all come in one copy: the rows follow at once, and the outline
// keeps its open rows and its selection through them; the "Loading" rows that go take their
// spinners with them. A later single change follows row by row again.
TEST(SidebarModel, ManyRowsChangedByOneCopyKeepTheOutlinesOpenRowsAndSelection) {
    app();
    World w;
    QStringList folders, inner;
    std::vector<S> specs;
    for (int i = 0; i < 20; ++i) {
        folders << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        inner << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
        specs.push_back(S(folders.last(), "Docs"));
        specs.push_back(S(inner.last(), folders.last()));
    }
    w.store.add(specs);
    QVHFolderListOutlineView view;
    view.setAnimated(false);
    view.setModel(&w.model);
    view.resize(218, 1200);
    view.show();
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}));
    w.load("Library", {"A", "B"});
    w.load("Docs", QStringList{"D1"} + folders);
    w.load("D1", {});
    for (int i = 0; i < folders.size(); ++i)
        w.load(folders[i], {inner[i]});
    view.expand(w.thisPC());
    const QPersistentModelIndex docs = w.child(w.thisPC(), "Docs");
    view.expand(docs);
    for (const QString& f : folders)
        view.expand(w.child(docs, f));
    view.setCurrentIndex(w.child(docs, "F05"));
    QCoreApplication::processEvents();
    const QPersistentModelIndex loading = w.model.index(0, 0, w.child(docs, "F00"));
    ASSERT_EQ(loading.data(SidebarModel::KindRole).toInt(), int(K::loading));
    ASSERT_TRUE(view.loadingSpinner(loading));

    QSignalSpy layouts(&w.model, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&w.model, &QAbstractItemModel::rowsRemoved);
    for (const QString& g : inner)
        w.tree.apply(T::loadChidren, ActionStatus::Fulfilled, QVariantList{w.store.id(g), QVariantList()});
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    EXPECT_EQ(layouts.size(), 1);
    EXPECT_TRUE(removed.isEmpty());
    for (int i = 0; i < folders.size(); ++i) {
        const QModelIndex f = w.child(docs, folders[i]);
        EXPECT_EQ(w.names(f), QStringList{inner[i]}) << folders[i].toStdString();
        EXPECT_TRUE(view.isExpanded(f)) << folders[i].toStdString();
    }
    EXPECT_TRUE(view.isExpanded(docs));
    EXPECT_EQ(view.currentIndex().data().toString(), "F05");
    EXPECT_EQ(view.selectionModel()->selectedRows().value(0).data().toString(), "F05");
    EXPECT_FALSE(loading.isValid());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.viewport()->findChildren<QVGuruImageView*>().isEmpty());
    // The rows the view lays out are the model's (a stale row would be drawn or hit here).
    EXPECT_EQ(view.indexAt(view.visualRect(w.child(docs, "F19")).center()).data().toString(), "F19");

    w.load("F00", {});
    EXPECT_EQ(layouts.size(), 1);
    EXPECT_FALSE(removed.isEmpty());
}

} // namespace

TEST(SidebarModel, ThisPCOpenedBeforeTheFirstLoadShowsTheFoldersWhenTheyCome) {
    app();
    World w;
    QTreeView view;
    view.setModel(&w.model);
    view.resize(218, 400);
    view.doItemsLayout();
    // The slice's first state (no folders) reaches the model, the user opens This PC on "Loading".
    w.model.applyFolderCopy(copyFolderTree(w.tree.model()));
    view.expand(w.thisPC());
    ASSERT_EQ(w.names(w.thisPC()), QStringList{"T:IDS_SidebarItem_Name_Loading"});
    w.apply(T::loadInitState, w.store.records({"Library", "Docs"}));
    w.model.fetchOpenedRows([&](const QModelIndex& i) { return view.isExpanded(i); });
    EXPECT_EQ(w.requested, (QStringList{w.store.id("Library"), w.store.id("Docs")}));
    w.load("Library", {"A", "B"});
    w.load("Docs", {"D1"});
    EXPECT_EQ(w.names(w.thisPC()), (QStringList{"Library", "Docs"}));
    // A folder already asked for is not asked for again.
    w.model.fetchOpenedRows([&](const QModelIndex& i) { return view.isExpanded(i); });
    EXPECT_EQ(w.requested.count(w.store.id("Library")), 1);
    EXPECT_EQ(w.requested.count(w.store.id("Docs")), 1);
}
