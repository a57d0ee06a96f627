// Keeping the sidebar's selection when rows go: the successor of a removed row, the pending target
// selected by its name and kind, and the remembered selection moved after the document types, the
// scan history and the import history were rebuilt.
#include "SidebarTestSupport.h"

#include "dazu/state/QVFolderDataManager.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::dazu;
using namespace sidebartest;

namespace {

namespace Key = QVSidebarItemKey;

// Builds a bare sidebar row. The object ID comes before the name here, while remembered() takes
// them the other way round, so swapped strings compile and then fail on comparison.
SidebarNode item(int kind, const QString& objectID, const QString& name = {}, SidebarNodeList children = {}) {
    auto node =
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{QLatin1String(Key::type), kind},
                                                                    {QLatin1String(Key::objectID), objectID},
                                                                    {QLatin1String(Key::name), name}});
    // A row without children gets no subItems key at all instead of an empty list; the "empty"
    // parent in the successor test is such a row.
    if (!children.isEmpty()) node->setValue(nodeListVariant(children), QLatin1String(Key::subItems));
    return node;
}

// Stands in for the last step of selecting: the override stores the requested selection instead of
// applying it, so the tests can check which map the repair code asked for and how often.
class SelectingSidebar : public RecordingSidebar {
public:
    // Unsubscribing here happens while selects and the override still exist; by the time a base
    // destructor ran, both would be gone.
    ~SelectingSidebar() override { unsubscribeFromStore(); }
    SelectingSidebar()
        : RecordingSidebar({marked, {}, {}, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }}) {}
    void _selectSidebarItem(const SidebarNodeList&, const QVariantMap& selected) override {
        selects << selected;
    }
    QList<QVariantMap> selects;
    // Gives null both when no target is pending and when the stored value is not a row, so tests
    // that must tell these apart look at _changeToSelectItemInfo itself.
    SidebarNode wanted() const {
        return asNode(_changeToSelectItemInfo.value("WantToSelectItem")).value_or(nullptr);
    }
};

// Member order matters: application is initialised before sidebar, so the QApplication exists when
// the sidebar is constructed. The constructor then loads the tree, with whatever load() prints
// captured and thrown away.
struct Selection {
    QApplication& application = app();
    SelectingSidebar sidebar;
    Selection() {
        testing::internal::CaptureStdout();
        sidebar.load();
        testing::internal::GetCapturedStdout();
    }
};

// The selection map in the form the sidebar hands over. Tests compare whole maps, so an additional
// key such as "index" must be inserted into the expected map as well.
QVariantMap remembered(int kind, const QString& name, const QString& objectID) {
    return {{"SelectedItemType", kind}, {"SelectedItemName", name}, {"SelectedItemObjID", objectID}};
}

TEST(SidebarSelection, SuccessorOfARemovedRow) {
    Selection s;
    const SidebarNode a = item(1, "a"), b = item(1, "b"), c = item(1, "c");
    const SidebarNode parent = item(1, "p", "Parent", {a, b, c});
    const SidebarNode only = item(1, "o");
    const SidebarNode single = item(1, "s", "Single", {only});
    const SidebarNode tag = item(30, "t1");
    // The tag has a sibling, t2, so expecting the group shows that tags do not follow the
    // neighbour rule used for the other rows.
    const SidebarNode tags = item(16, "", "Tags", {tag, item(30, "t2")});
    struct Case {
        SidebarNode removed, parent, expected;
        const char* what;
    };
    for (const Case& k :
         {Case{only, single, single, "only child: its parent"},
          Case{c, parent, b, "last of several: the one before"}, Case{a, parent, b, "first: the one after"},
          Case{b, parent, c, "middle: the one after"}, Case{tag, tags, tags, "a tag: the tags group"},
          Case{item(1, "x"), parent, parent, "not among them: the parent"}}) {
        // Without clearing, a case that stored nothing would still see the target left by the case
        // before it.
        s.sidebar._changeToSelectItemInfo.clear();
        // This just records the target; selecting it is the separate job of selectChangeItem().
        s.sidebar.changeSelectItem(k.removed, k.parent);
        EXPECT_EQ(s.sidebar.wanted(), k.expected) << k.what;
    }
    // A parent without children chooses nothing; a later choice replaces an earlier one.
    s.sidebar._changeToSelectItemInfo.clear();
    s.sidebar.changeSelectItem(a, item(1, "empty"));
    EXPECT_TRUE(s.sidebar._changeToSelectItemInfo.isEmpty());
    s.sidebar.changeSelectItem(a, parent);
    s.sidebar.changeSelectItem(c, parent);
    EXPECT_EQ(s.sidebar.wanted(), b);
}

TEST(SidebarSelection, PendingTargetIsSelectedByNameAndKind) {
    Selection s;
    auto& manager = QVFolderDataManager::shared();
    // A fixed group (no object id) by its own name and kind, with its "index".
    SidebarNode group = item(13, "", "History");
    // The "index" of the row has to reach the selection map, next to its kind, name and ID.
    group->setValue(2, "index");
    s.sidebar._changeToSelectItemInfo.insert("WantToSelectItem", QVariant::fromValue(group));
    s.sidebar.isPreserveSelectionItem = true;
    s.sidebar.selectChangeItem();
    ASSERT_EQ(s.sidebar.selects.size(), 1);
    QVariantMap expected = remembered(13, "History", "");
    expected.insert("index", 2);
    EXPECT_EQ(s.sidebar.selects.last(), expected);
    EXPECT_FALSE(s.sidebar.isPreserveSelectionItem);
    EXPECT_TRUE(s.sidebar._changeToSelectItemInfo.isEmpty());

    // A folder the folder table does not know yet stays chosen; once known, by the table's name.
    const SidebarNode folder = item(2, "f-17", "stale name");
    // The row's own name differs from the one put in the table below, so the final check reveals
    // which of the two was used.
    s.sidebar._changeToSelectItemInfo.insert("WantToSelectItem", QVariant::fromValue(folder));
    {
        // The braces release the lock before selectChangeItem() runs, leaving that call free to
        // take it.
        std::lock_guard guard(manager.lock);
        manager.dicFolderMap.remove("f-17");
    }
    s.sidebar.selectChangeItem();
    // The count stays at 1 because the unknown folder is not selected, and the target is kept so
    // that a later call can try again.
    EXPECT_EQ(s.sidebar.selects.size(), 1);
    EXPECT_EQ(s.sidebar.wanted(), folder);
    {
        std::lock_guard guard(manager.lock);
        manager.dicFolderMap.insert("f-17", item(2, "f-17", "Receipts 2026"));
    }
    s.sidebar.selectChangeItem();
    ASSERT_EQ(s.sidebar.selects.size(), 2);
    EXPECT_EQ(s.sidebar.selects.last(), remembered(2, "Receipts 2026", "f-17"));
    {
        // The manager is shared by the whole process, so the entry is taken out again to keep it
        // from reaching other tests.
        std::lock_guard guard(manager.lock);
        manager.dicFolderMap.remove("f-17");
    }
    // A target that is no item is dropped without a selection.
    s.sidebar._changeToSelectItemInfo.insert("WantToSelectItem", QStringLiteral("not an item"));
    s.sidebar.selectChangeItem();
    EXPECT_TRUE(s.sidebar._changeToSelectItemInfo.isEmpty());
    EXPECT_EQ(s.sidebar.selects.size(), 2);
}

TEST(SidebarSelection, DocumentTypeAndHistorySuccessors) {
    struct DocCase {
        int remembered;
        QList<int> present;
        int expected;
    };
    // A kind that is still present wins, as 23 does in {23, 24}. List order does not decide: 20
    // with {26, 21} gives 21. With no suitable candidate the result is 15, even for a list that is
    // not empty, as with 26 and {20}.
    for (const DocCase& k :
         {DocCase{23, {24, 18}, 24}, DocCase{23, {18}, 18}, DocCase{23, {}, 15}, DocCase{25, {18, 19}, 18},
          DocCase{19, {18}, 18}, DocCase{23, {23, 24}, 23}, DocCase{20, {26, 21}, 21}, DocCase{26, {20}, 15}})
        EXPECT_EQ(SelectionRepair::docTypeSuccessor(k.remembered, k.present), k.expected) << k.remembered;

    auto id = [](const char* n) { return QStringLiteral("SidebarItemID_") + QLatin1String(n); };
    struct HistoryCase {
        QString remembered;
        QStringList present;
        std::optional<QString> expected;
    };
    // Older periods come before newer ones: ThisYear goes to LongAgo although ThisMonth is
    // present. With just newer ones left, the nearest is taken, so ThisMonth goes to ThisWeek and
    // not Today. RecentlyScan is the last resort, and nullopt leaves the fallback to the caller.
    for (const HistoryCase& k :
         {HistoryCase{id("Today"), {id("LongAgo"), id("RecentlyScan")}, id("LongAgo")},
          HistoryCase{id("ThisMonth"), {id("Today"), id("ThisWeek")}, id("ThisWeek")},
          HistoryCase{id("ThisYear"), {id("ThisMonth"), id("LongAgo")}, id("LongAgo")},
          HistoryCase{id("LongAgo"), {id("Today"), id("ThisYear")}, id("ThisYear")},
          HistoryCase{id("Today"), {id("RecentlyScan")}, id("RecentlyScan")},
          HistoryCase{id("RecentlyScan"), {id("Today")}, std::nullopt},
          HistoryCase{"SidebarItemID_Tomorrow", {id("Today")}, std::nullopt},
          HistoryCase{id("Today"), {}, std::nullopt}, HistoryCase{id("Today"), {id("Today")}, id("Today")}})
        EXPECT_EQ(SelectionRepair::historySuccessor(k.remembered, k.present), k.expected)
            << k.remembered.toStdString();
}

TEST(SidebarSelection, RememberedSelectionMovesAfterARebuild) {
    Selection s;
    SelectingSidebar& c = s.sidebar;
    // The fixed indexes 4 and 7 are used below, so size and kinds are asserted first; a changed
    // tree layout stops the test here instead of reading the wrong group.
    ASSERT_GE(c.vm.sidebarTree.size(), 8);
    ASSERT_EQ(itemKind(c.vm.sidebarTree[4]), QVSidebarItemType::docTypes);
    ASSERT_EQ(itemKind(c.vm.sidebarTree[7]), QVSidebarItemType::history);

    // Receipts proper gone, invoices left under the receipts row.
    c.vm.sidebarTree[4]->setValue(nodeListVariant({item(18, ""), item(22, "", "", {item(24, "")})}),
                                  QLatin1String(Key::subItems));
    // Kind 24 sits one level down, under 22, so reaching it from 23 requires the search to go into
    // nested rows as well as the direct children 18 and 22.
    c.preSelectedItem = remembered(23, "Receipts", "");
    c.isPreserveSelectionItem = true;
    c.docTypeChangePreSelectedItem();
    EXPECT_EQ(c.selects.last(), remembered(24, "", ""));
    EXPECT_FALSE(c.isPreserveSelectionItem);
    // A kind still present is kept (its name dropped) and keeps the preserved selection.
    c.isPreserveSelectionItem = true;
    // preSelectedItem is not set again: the previous call left it at kind 24, which is present, so
    // nothing moves and the flag survives.
    c.docTypeChangePreSelectedItem();
    EXPECT_EQ(c.selects.last(), remembered(24, "", ""));
    EXPECT_TRUE(c.isPreserveSelectionItem);

    // Today gone, LongAgo and the recent scans left; then the recent scans gone too.
    c.vm.sidebarTree[7]->setValue(
        nodeListVariant({item(27, "SidebarItemID_RecentlyScan"), item(27, "SidebarItemID_LongAgo")}),
        QLatin1String(Key::subItems));
    c.preSelectedItem = remembered(27, "", "SidebarItemID_Today");
    c.historyPreSelectedItem();
    // LongAgo is chosen although RecentlyScan comes first in the tree.
    EXPECT_EQ(c.selects.last(), remembered(27, "", "SidebarItemID_LongAgo"));
    c.preSelectedItem = remembered(27, "", "SidebarItemID_ThreeDays");
    c.vm.sidebarTree[7]->setValue(nodeListVariant({}), QLatin1String(Key::subItems));
    // With no rows left there is no successor, so the selection falls back to the group itself,
    // kind 13 with an empty object ID.
    c.historyPreSelectedItem();
    EXPECT_EQ(c.selects.last(), remembered(13, "", ""));

    // This tree has no import-history group: a remembered import goes to the scan history, by name.
    c.preSelectedItem = remembered(28, "2026-12-01", "ImHistoryID_2026-12-01");
    c.importHistoryChangePreSelectedItem();
    // Unlike the scan history fallback above, this path fills in the group's name.
    EXPECT_EQ(c.selects.last(), remembered(13, "T:IDS_SidebarItem_Name_History", ""));

    // Other kinds stay as they are; mistyped selections change nothing and select nothing.
    const int before = c.selects.size();
    // Kind 2 is not a document type, yet the call still passes the selection on unchanged; this is
    // the single addition counted at the end.
    c.preSelectedItem = remembered(2, "Docs", "f-1");
    c.docTypeChangePreSelectedItem();
    EXPECT_EQ(c.selects.last(), remembered(2, "Docs", "f-1"));
    // The kind is a string here, not an integer, and must not be converted to 23.
    c.preSelectedItem = QVariantMap{{"SelectedItemType", "23"}};
    c.docTypeChangePreSelectedItem();
    c.historyPreSelectedItem();
    c.preSelectedItem = QVariantMap();
    c.importHistoryChangePreSelectedItem();
    // The one new entry is the folder; the two calls with the string kind and the one with an
    // empty map add none.
    EXPECT_EQ(c.selects.size(), before + 1);
}

} // namespace
