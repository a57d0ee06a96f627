// The smart groups following scripted option slices: which changes they take, the rows they show,
// and the selection and expansion calls they make, with the item model under a tester.
#include "SmartGroupTestSupport.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDBManager/ContentQuery.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

using namespace qv::dazu;
using namespace sidebartest;
using qv::redux::StateDict;

namespace {

namespace Key = QVSidebarItemKey;

QVMetasModel metas(quint64 version, const QVariantList& info) {
    return QVMetasModel{info, false, version};
}

QVariantMap tag(const QString& code, const QString& name, const QVariant& count, const QVariant& inTrash) {
    QVariantMap m{{"code", code}, {"value", name}};
    if (count.isValid()) m.insert("referenceCount", count);
    if (inTrash.isValid()) m.insert("referenceCountInTrash", inTrash);
    return m;
}

QVariantMap counted(const QString& value, const QVariant& count) {
    QVariantMap m{{"value", value}};
    if (count.isValid()) m.insert("referenceCount", count);
    return m;
}

QVariantMap import(const QDateTime& when) {
    return {{"code", 0}, {"value", when}};
}

QDateTime reference(double seconds) {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addMSecs(qint64(seconds * 1000));
}

QVariantMap remembered(int kind, const QString& objectID) {
    return {{"SelectedItemType", kind}, {"SelectedItemName", QString()}, {"SelectedItemObjID", objectID}};
}

class SmartGroups : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        {
            std::lock_guard guard(mgr().lock);
            mgr().clearTables();
            mgr().thisPCFolder->removeValue("subFolders");
        }
        qv::Defaults::standard()->remove("SidebarSelectedItem");
        // A store of the test's own: it records what the sidebar dispatches.
        store = qv::redux::Store<StateDict>::createStore(qv::redux::DummyReducer().reducer(), StateDict());
        store->replaceDispatchFunction([this](const qv::redux::ActionPtr& a) {
            dispatched << a;
            return a;
        });
        auto s = store;
        sidebar = std::make_unique<SmartSidebar>(
            QVHSidebarViewCtl::Environment{marked, [this] { return condor; }, {}, [s] { return s; }});
        testing::internal::CaptureStdout(); // the refused reducers are reported
        sidebar->load();
        testing::internal::GetCapturedStdout();
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->slidebarView()->setAnimated(false);
        dispatched.clear();
    }
    void TearDown() override {
        tester.reset();
        sidebar.reset();
        qv::Defaults::standard()->remove("SidebarSelectedItem");
    }
    static QVFolderDataManager& mgr() { return QVFolderDataManager::shared(); }
    SidebarModel& model() { return *sidebar->model(); }

    // Applies one change of a slice through its refresh and lets the rebuild run.
    using Refresh = void (QVHSidebarViewCtl::*)(const std::optional<QVMetasModel>&,
                                                const std::optional<QVMetasModel>&);
    void change(Refresh refresh, const QVariantList& info) {
        const QVMetasModel next = metas(version + 1, info);
        (sidebar.get()->*refresh)(current, next);
        current = next;
        ++version;
        QCoreApplication::processEvents();
    }
    // The names and kinds of the rows below a top-level row.
    QStringList rows(int top) { return childNames(model(), model().index(top, 0)); }
    QList<int> kinds(int top) { return childKinds(model(), model().index(top, 0)); }
    // The one selected row (invalid without one).
    QModelIndex selected() {
        const QModelIndexList rows = sidebar->slidebarView()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first() : QModelIndex();
    }
    void select(const QModelIndex& index) {
        sidebar->slidebarView()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The one search dispatched since the last check: the sidebar's query of these import times.
    void expectOneImportSearch(const QStringList& times) {
        ASSERT_EQ(dispatched.size(), 1);
        const auto search = dispatched.takeFirst()->payload().value<QVHSearchDataModel>();
        ASSERT_TRUE(search.queryPredicate);
        EXPECT_EQ(search.whereType, searchWhereType::sidebar);
        // The search adds the list's sort and batch size to the sidebar's query.
        auto expected = qv::db::QVContentQueryPredicate::queryByImport(times);
        expected.sortInfos = search.queryPredicate->sortInfos;
        expected.batchSize = search.queryPredicate->batchSize;
        EXPECT_EQ(search.queryPredicate->asDictionary(), expected.asDictionary());
    }

    bool condor = false;
    qv::redux::StorePtr<StateDict> store;
    QList<qv::redux::ActionPtr> dispatched;
    std::unique_ptr<SmartSidebar> sidebar;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QVMetasModel current = metas(1, {});
    quint64 version = 1;
};

TEST(SmartGroupTrigger, TakesOnlyANewVersionWithADifferentList) {
    const QVariantList one{QVariantMap{{"code", "a"}}};
    const QVariantList other{QVariantMap{{"code", "b"}}};
    struct Case {
        const char* what;
        std::optional<QVMetasModel> oldState, newState;
        bool accepted;
    };
    for (const Case& c : {Case{"same version, other list", metas(3, one), metas(3, other), false},
                          Case{"new version, equal list", metas(3, one), metas(4, one), false},
                          Case{"no old", std::nullopt, metas(4, other), false},
                          Case{"no new", metas(3, one), std::nullopt, false},
                          Case{"both empty", metas(3, {}), metas(4, {}), false},
                          Case{"new version, other list", metas(3, one), metas(4, other), true},
                          Case{"to empty", metas(3, one), metas(4, {}), true}})
        EXPECT_EQ(smartGroupChangeAccepted(c.oldState, c.newState), c.accepted) << c.what;
}

TEST_F(SmartGroups, AnAcceptedChangeFromAWorkerRebuildsOnceOnTheGuiThread) {
    const QVariantList tags{tag("L1", "One", 1, 0)};
    using R = Refresh;
    for (R refresh :
         {R(&QVHSidebarViewCtl::refreshTagSmartViewItem), R(&QVHSidebarViewCtl::refreshHistorySmartViewItem),
          R(&QVHSidebarViewCtl::refreshDocTypeSmartViewItem),
          R(&QVHSidebarViewCtl::refreshImHistorySmartViewItem)}) {
        sidebar->calls.clear();
        // Refused changes schedule nothing.
        (sidebar.get()->*refresh)(metas(2, {}), metas(2, tags));
        (sidebar.get()->*refresh)(metas(2, tags), metas(3, tags));
        (sidebar.get()->*refresh)(std::nullopt, metas(3, tags));
        std::thread worker([&] { (sidebar.get()->*refresh)(metas(3, {}), metas(4, tags)); });
        worker.join();
        ASSERT_TRUE(waitFor([&] { return !sidebar->calls.isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(sidebar->calls.count("expand:1"), 1);
    }
    EXPECT_TRUE(sidebar->onGuiThread);
}

TEST_F(SmartGroups, AMissingGroupLeavesTheTreeAsItIs) {
    // The tree holds no item where the tags, the scan history and the document types belong.
    const SidebarNodeList before = sidebar->vm.sidebarTree;
    for (int at : {4, 5, 7})
        sidebar->vm.sidebarTree[at] = nullptr;
    change(&QVHSidebarViewCtl::refreshTagSmartViewItem, {tag("L1", "One", 1, 0)});
    change(&QVHSidebarViewCtl::refreshHistorySmartViewItem, {counted("today", 1)});
    change(&QVHSidebarViewCtl::refreshDocTypeSmartViewItem, {counted("photo", 1)});
    EXPECT_TRUE(sidebar->calls.isEmpty());
    EXPECT_EQ(sidebar->vm.sidebarTree.size(), 8);
    for (int at : {4, 5, 7})
        EXPECT_FALSE(sidebar->vm.sidebarTree[at]);
    EXPECT_TRUE(childNames(model(), model().index(5, 0)).isEmpty());
    sidebar->vm.sidebarTree = before;
}

TEST_F(SmartGroups, TagsListOnlyThoseOutsideTheTrashInNaturalOrder) {
    change(&QVHSidebarViewCtl::refreshTagSmartViewItem,
           {tag("A", "Tag 10", 4, 0), tag("B", "all thrown", 3, 3), tag("C", "tag 2", 3, 2),
            tag("D", "Tag 1", 1, 0), tag("E", "no trash count", 3, {}), tag("F", "text count", "3", 0),
            tag("G", "bool count", true, false), tag("H", "unused", 0, 0), tag("I", "real count", 2.0, 0),
            QVariant(7)});
    EXPECT_EQ(rows(5), (QStringList{"Tag 1", "tag 2", "Tag 10"}));
    EXPECT_EQ(kinds(5), (QList<int>{30, 30, 30}));
    // Without a remembered selection the default row is selected.
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "default"}));
    EXPECT_FALSE(sidebar->isPreserveSelectionItem);
    EXPECT_EQ(sidebar->vm.sidebarTree.size(), 8);
}

TEST_F(SmartGroups, ADeletedSelectedTagHandsTheSelectionToTheTagsGroup) {
    change(&QVHSidebarViewCtl::refreshTagSmartViewItem, {tag("L1", "One", 1, 0), tag("L2", "Two", 1, 0)});
    sidebar->slidebarView()->expand(model().index(5, 0));
    const SidebarNode group = sidebar->vm.sidebarTree[5];

    // A deleted tag that was not selected: nothing is chosen, the remembered tag is selected again.
    select(model().index(1, 0, model().index(5, 0)));
    sidebar->preSelectedItem = remembered(30, "L2");
    sidebar->calls.clear();
    change(&QVHSidebarViewCtl::refreshTagSmartViewItem, {tag("L2", "Two", 1, 0)});
    EXPECT_EQ(rows(5), QStringList{"Two"});
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "select:30:L2"}));
    EXPECT_EQ(sidebar->preSelectedItem, remembered(30, "L2"));

    // The selected tag is deleted: its group is chosen and selected.
    select(model().index(0, 0, model().index(5, 0)));
    sidebar->calls.clear();
    change(&QVHSidebarViewCtl::refreshTagSmartViewItem, {tag("L2", "Two", 2, 2)});
    EXPECT_TRUE(rows(5).isEmpty());
    EXPECT_TRUE(sidebar->_changeToSelectItemInfo.isEmpty());
    const QVariantMap chosen{{"SelectedItemType", 16},
                             {"SelectedItemName", QStringLiteral("T:IDS_SidebarItem_Name_Tag")},
                             {"SelectedItemObjID", QString()}};
    EXPECT_EQ(sidebar->preSelectedItem, chosen);
    EXPECT_EQ(sidebar->calls, (QStringList{"select:16:", "expand:1", "select:16:"}));
    EXPECT_EQ(sidebar->vm.sidebarTree[5], group);
}

TEST_F(SmartGroups, ScanHistoryFollowsThePeriodCountsInListOrder) {
    auto periods = [](int today, int week, int longAgo) {
        return QVariantList{counted("today", today),  counted("thisWeek", week), counted("longAgo", longAgo),
                            counted("recentScan", 1), counted("thisYear", {}),   counted("thisMonth", "2")};
    };
    // No remembered selection: the default row first, then the history's own repair, which moves
    // the stored selection of a vanished period to the nearest older one.
    qv::Defaults::standard()->setValue("SidebarSelectedItem", remembered(27, "SidebarItemID_ThisWeek"));
    change(&QVHSidebarViewCtl::refreshHistorySmartViewItem, periods(1, 0, 4));
    EXPECT_EQ(rows(7), (QStringList{"T:IDS_SidebarItem_Name_Today", "T:IDS_SidebarItem_Name_LongAgo",
                                    "T:IDS_SidebarItem_Name_RecentlyScan"}));
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "default", "select:27:SidebarItemID_LongAgo"}));

    // A period rising from 0 is inserted where the list puts it; one falling to 0 leaves.
    sidebar->calls.clear();
    change(&QVHSidebarViewCtl::refreshHistorySmartViewItem, periods(0, 1, 4));
    EXPECT_EQ(rows(7), (QStringList{"T:IDS_SidebarItem_Name_ThisWeek", "T:IDS_SidebarItem_Name_LongAgo",
                                    "T:IDS_SidebarItem_Name_RecentlyScan"}));
    // Remembered: the history's repair runs before the remembered row is selected.
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "select:27:SidebarItemID_LongAgo",
                                           "select:27:SidebarItemID_LongAgo"}));
}

TEST_F(SmartGroups, ReceiptsAreSplitByTheirInvoiceCount) {
    condor = true;
    struct Case {
        QVariant invoices;
        int showType;
        QList<int> children;
    };
    sidebar->_iReceiptshowType = 0;
    for (const Case& c : {Case{0, 1, {23, 25}}, Case{2, 3, {23, 24, 25}}, Case{5, 2, {24, 25}},
                          Case{{}, 2, {24, 25}}, Case{"1", 2, {24, 25}}}) {
        QVariantMap receipt = counted("receipt", 5);
        if (c.invoices.isValid()) receipt.insert("invoicereferenceCount", c.invoices);
        change(&QVHSidebarViewCtl::refreshDocTypeSmartViewItem,
               {receipt, counted("document", qint64(version))});
        EXPECT_EQ(sidebar->_iReceiptshowType, c.showType) << c.invoices.toString().toStdString();
        const QModelIndex receipts = model().index(1, 0, model().index(4, 0));
        ASSERT_EQ(receipts.data(SidebarModel::KindRole).toInt(), 22);
        QList<int> children;
        for (int r = 0; r < model().rowCount(receipts); ++r)
            children << model().index(r, 0, receipts).data(SidebarModel::KindRole).toInt();
        EXPECT_EQ(children, c.children) << c.invoices.toString().toStdString();
    }
}

TEST_F(SmartGroups, DocumentTypesInSortOrderAndTheRepairBeforeTheSelection) {
    change(&QVHSidebarViewCtl::refreshDocTypeSmartViewItem,
           {counted("photo", 2), counted("document", 1), counted("bussiness card", 0), counted("receipt", 5),
            counted("unknown", "7")});
    EXPECT_EQ(kinds(4), (QList<int>{18, 22, 26}));
    // Without the model flag the receipt type is built like any other: store names below it.
    const QModelIndex receipts = model().index(1, 0, model().index(4, 0));
    EXPECT_EQ(receipts.data().toString(), "T:IDS_SidebarItem_Name_Receipt");
    ASSERT_EQ(model().rowCount(receipts), 1);
    EXPECT_EQ(model().index(0, 0, receipts).data(SidebarModel::KindRole).toInt(), 25);
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "default"}));

    // The selected photos go: the remembered selection moves to receipts before it is applied.
    sidebar->preSelectedItem = remembered(26, QString());
    sidebar->calls.clear();
    change(&QVHSidebarViewCtl::refreshDocTypeSmartViewItem,
           {counted("photo", 0), counted("document", 1), counted("receipt", 5)});
    EXPECT_EQ(kinds(4), (QList<int>{18, 22}));
    EXPECT_EQ(sidebar->calls, (QStringList{"expand:1", "select:22:", "select:22:"}));
    EXPECT_FALSE(sidebar->isPreserveSelectionItem);
}

TEST_F(SmartGroups, ImportsComeAndGoAndANewOneIsShown) {
    QSignalSpy resets(sidebar->model(), &QAbstractItemModel::modelReset);
    const QDateTime first = reference(700000000.25);
    const QDateTime second = reference(700000000.75); // within the same second

    // The first import ever: the group is appended, the outline reset once, the entry shown.
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {import(first)});
    ASSERT_EQ(sidebar->vm.sidebarTree.size(), 9);
    const SidebarNode group = sidebar->vm.sidebarTree[8];
    EXPECT_EQ(itemKind(group), QVSidebarItemType::importHistory);
    EXPECT_EQ(itemString(group, Key::name), "T:IDS_SidebarItem_Name_ImportHistory");
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(sidebar->isInitFolders);
    EXPECT_TRUE(sidebar->slidebarView()->isExpanded(model().index(8, 0)));
    EXPECT_EQ(selected(), model().index(0, 0, model().index(8, 0)));
    EXPECT_EQ(selected().data(SidebarModel::ObjectIdRole).toString(), "ImHistoryID_700000000.25");

    // A second import listed first: the group in place, redrawn by a diff, its first entry shown.
    sidebar->isInitFolders = false;
    sidebar->slidebarView()->collapse(model().index(8, 0));
    select(model().index(2, 0));
    dispatched.clear(); // the clicked row's own search
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {import(second), import(first)});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_FALSE(sidebar->isInitFolders);
    EXPECT_EQ(sidebar->vm.sidebarTree[8], group);
    EXPECT_TRUE(sidebar->slidebarView()->isExpanded(model().index(8, 0)));
    EXPECT_EQ(rows(8)[0], rows(8)[1]); // one shown second, two entries
    EXPECT_EQ(selected().data(SidebarModel::ObjectIdRole).toString(), "ImHistoryID_700000000.75");
    // Shown like a click: remembered, and its own contents searched.
    EXPECT_EQ(sidebar->preSelectedItem.value_or(QVariantMap()).value("SelectedItemObjID"),
              "ImHistoryID_700000000.75");
    expectOneImportSearch({"700000000.75"});

    // The newest import is removed: its successor was listed before, nothing is selected.
    select(model().index(2, 0));
    dispatched.clear();
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {import(first)});
    EXPECT_EQ(model().rowCount(model().index(8, 0)), 1);
    EXPECT_EQ(selected(), model().index(2, 0));

    // The last import goes: the group leaves the tree with one more reset; the next comes back.
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {});
    EXPECT_EQ(sidebar->vm.sidebarTree.size(), 8);
    EXPECT_EQ(model().rowCount(), 8);
    EXPECT_EQ(resets.size(), 2);
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {import(first)});
    EXPECT_EQ(model().rowCount(), 9);
    EXPECT_EQ(resets.size(), 3);
    EXPECT_TRUE(dispatched.isEmpty());
}

TEST_F(SmartGroups, AFirstListSelectsNothingAndABadNewestEntryNeither) {
    // Version 1 is the first load: the imports are listed, nothing is selected.
    const QVMetasModel loaded = metas(1, {import(reference(30))});
    sidebar->refreshImHistorySmartViewItem(metas(0, {}), loaded);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rowCount(model().index(8, 0)), 1);
    EXPECT_FALSE(selected().isValid());
    // A newest entry that is not a date is left out and selects nothing.
    sidebar->refreshImHistorySmartViewItem(
        loaded, metas(2, {QVariantMap{{"value", "today"}}, import(reference(30))}));
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rowCount(model().index(8, 0)), 1);
    EXPECT_FALSE(selected().isValid());
}

TEST_F(SmartGroups, TheSelectedGroupFollowsItsListUntilANewImportIsShown) {
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem, {import(reference(30))});
    sidebar->isInitFolders = false;
    const QModelIndex group = model().index(8, 0);
    select(group);
    ASSERT_EQ(sidebar->preSelectedItem.value_or(QVariantMap()).value("SelectedItemType"), 14);
    dispatched.clear(); // the click's own search

    // An arriving import is shown: the selection, and with it the search, moves to its entry.
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem,
           {import(reference(86400.5)), import(reference(30))});
    EXPECT_EQ(selected().data(SidebarModel::ObjectIdRole).toString(), "ImHistoryID_86400.5");
    expectOneImportSearch({"86400.5"});

    // While the group stays selected, a changed list searches all the times it lists, once.
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem,
           {import(reference(172800)), import(reference(86400.5)), import(reference(30))});
    select(group);
    dispatched.clear();
    change(&QVHSidebarViewCtl::refreshImHistorySmartViewItem,
           {import(reference(172800)), import(reference(30))});
    EXPECT_EQ(selected(), group);
    expectOneImportSearch({"172800", "30"});
    EXPECT_EQ(importTimeText(reference(30)), "30");
}

} // namespace
