// The data-sync, cloud-service and help sidebars against their fixed trees, offscreen: the tree
// each builds, the expansion and selection remembered across starts, the searches of the data-sync
// rows, the opens and closes as they are remembered, and the help entries' pages.
#include "SidebarTestSupport.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/sidebar/QVHInquirySidebarViewCtrl.h"
#include "dazu/sidebar/QVHSidebarViewCtl_DataSync.h"
#include "dazu/sidebar/QVHSidebarViewCtl_QVCloud.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractItemModelTester>
#include <QFrame>
#include <QItemSelectionModel>
#include <QPalette>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace sidebartest;

namespace {

using K = QVSidebarItemType;

qv::Defaults& defaults() {
    return *qv::Defaults::standard();
}

// Builds the stored form of an expansion list, one map for each kind in the given order:
// entries({17, 5}) gives a map holding 17, then a map holding 5.
QVariantList entries(const QList<int>& kinds) {
    QVariantList out;
    for (int k : kinds)
        out << QVariantMap{{"SelectedItemType", k}};
    return out;
}

// The reverse of entries(). An absent key and a value that is not a list both read as an empty
// list, so a test that must tell absent from empty has to ask the defaults directly.
QList<int> storedKinds(const char* key) {
    QList<int> out;
    for (const QVariant& v : defaults().value(QLatin1String(key)).toList())
        out << v.toMap().value("SelectedItemType").toInt();
    return out;
}

// Gives -1 for a null item and 0 for an item without a kind, so that "nothing selected" and "a row
// of no kind" stay apart in a failed comparison.
int kindOf(const SidebarNode& item) {
    return item ? int(itemKind(item).value_or(K(0))) : -1;
}

// Starts from the style's standard palette each time, so switching back to light leaves nothing of
// the dark colours behind.
void setDark(bool dark) {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    QApplication::setPalette(palette);
    // The observers hear of the change from the event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// The sidebar's own models pass the model tester for their whole life.
template <class Sidebar> void testModel(Sidebar& sidebar) {
    // The model is passed twice: first as the model to test, then as the tester's parent, which
    // deletes the tester together with the model. In fatal mode the first inconsistency aborts the
    // run.
    new QAbstractItemModelTester(sidebar.model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 sidebar.model());
}

// Services without a store and without a main window.
DataSyncSidebarServices offline() {
    DataSyncSidebarServices s;
    s.store = [] { return qv::redux::StorePtr<qv::redux::StateDict>(); };
    s.mainWindow = [] { return static_cast<QWidget*>(nullptr); };
    return s;
}

// A data-sync sidebar that records its searches instead of sending them.
class DataSync : public QVHSidebarViewCtl_DataSync {
public:
    explicit DataSync(std::function<bool()> condor = {})
        : QVHSidebarViewCtl_DataSync({marked, std::move(condor), {}}, offline()) {
        testModel(*this);
        resize(218, 400);
        show();
        sidebarView()->setAnimated(false);
    }
    // Notes the stored selected contents at the moment of the search as well as the query. This
    // shows whether they were emptied before the search went out, which a look at the defaults
    // afterwards could not tell.
    void dispatchSyncSearch(const QVariantMap& query) override {
        searches << query;
        contentsAtSearch << defaults().value(QLatin1String(SidebarDefaultsKey::SelectedContens));
    }
    // QList::value gives a null node for a row outside the tree, so a wrong row shows up as a
    // failed expectation and not as an access out of range.
    SidebarNode top(int row) const { return vm.sidebarTree.value(row); }
    SidebarNode typeChild(int at) const { return itemChildren(top(3)).value().value(at); }
    QList<QVariantMap> searches;
    QVariantList contentsAtSearch;
};

class FixedSidebars : public ::testing::Test {
protected:
    // The application has to exist before any widget is made. The keys of all three sidebars are
    // cleared because the defaults are shared between the tests.
    void SetUp() override {
        app();
        for (const char* k :
             {DataSyncSidebarKey::SelectedCloudSyncItemType, DataSyncSidebarKey::ExpandedCloudSyncViewItems,
              CloudSidebarKey::SelectedCloudItemType, CloudSidebarKey::ExpandedCloudViewItems,
              InquirySidebarKey::IsInquirySidebarExpanded, SidebarDefaultsKey::SelectedContens})
            defaults().remove(QLatin1String(k));
    }
    void TearDown() override { setDark(false); }
};

// ---- data sync ----

TEST_F(FixedSidebars, DataSyncBuildsItsFixedTreeAndFirstStartSelectsTheRootWithoutSearching) {
    for (const bool condor : {false, true}) {
        DataSync sidebar([condor] { return condor; });
        const SidebarNodeList& tree = sidebar.vm.sidebarTree;
        ASSERT_EQ(tree.size(), 4);
        EXPECT_EQ(itemString(tree[0], "name"), QStringLiteral(" "));
        // The name comes without the "T:" that the marked localizer puts before a key, so this
        // text is not looked up; the document types' row below does carry the mark.
        EXPECT_EQ(itemString(tree[1], "name"), QStringLiteral("Data Sync"));
        EXPECT_EQ(itemString(tree[2], "objectId"), QStringLiteral("Split1"));
        EXPECT_EQ(itemString(tree[3], "name"), QStringLiteral("T:IDS_QCloud_Sidebar_DocType"));
        QList<int> kinds;
        for (const auto& item : tree)
            kinds << kindOf(item);
        for (int i = 0; i < 4; ++i)
            kinds << kindOf(sidebar.typeChild(i));
        // The four top rows come first (32, 41, 33, 17), then the children of the last one (18,
        // 19, 22, 26). These numbers are what is stored in the defaults, so a changed number would
        // orphan the remembered selections.
        EXPECT_EQ(kinds, (QList<int>{32, 41, 33, 17, 18, 19, 22, 26}));
        for (const auto& item : tree)
            EXPECT_EQ(item->dictionary().size(), 7);
        // The receipts row reads and looks as receipts and invoices while such a scanner is added.
        const QModelIndex receipts = sidebar.rowIndexOf(sidebar.typeChild(2));
        ASSERT_TRUE(receipts.isValid());
        EXPECT_EQ(receipts.data().toString(),
                  condor ? "T:IDS_SidebarItem_Name_ReceiptInvoice" : "T:IDS_QCloud_Sidebar_Receipt");
        EXPECT_EQ(receipts.data(SidebarModel::IconNameRole).toString(),
                  condor ? "icn_tree_receiptinvoice" : "icn_tree_receipt");
        // First start: the group open, the root selected, nothing searched.
        EXPECT_TRUE(sidebar.sidebarView()->isExpanded(sidebar.rowIndexOf(tree[3])));
        EXPECT_EQ(sidebar.selectedItem(), tree[1]);
        EXPECT_TRUE(sidebar.searches.isEmpty());
        EXPECT_EQ(storedKinds(DataSyncSidebarKey::ExpandedCloudSyncViewItems), QList<int>{17});
        // The first pass has left kind 17 in the list. Without this removal the second pass would
        // find a stored list and would no longer be a first start.
        defaults().remove(QLatin1String(DataSyncSidebarKey::ExpandedCloudSyncViewItems));
    }
}

TEST_F(FixedSidebars, DataSyncRowsThatAreNotItemsCannotBeSelectedAndTakeTheirHeights) {
    DataSync sidebar;
    const SidebarNodeList& tree = sidebar.vm.sidebarTree;
    struct Row {
        int row;
        int height;
        bool selectable;
    };
    // The height and the selectable state are each asked of the controller and of the model's
    // index, since the view works from the index. The spacer (3) and the separator (10) refuse
    // selection, while the items are 22 high.
    for (const Row r : {Row{0, 3, false}, Row{1, 22, true}, Row{2, 10, false}, Row{3, 22, true}}) {
        EXPECT_EQ(sidebar.heightOfRowByItem(tree[r.row]), r.height) << r.row;
        EXPECT_EQ(FixedSidebarViewCtl::shouldSelectItem(tree[r.row]), r.selectable) << r.row;
        EXPECT_EQ(FixedSidebarViewCtl::rowCanBeSelected(tree[r.row]), r.selectable) << r.row;
        const QModelIndex index = sidebar.rowIndexOf(tree[r.row]);
        EXPECT_EQ(index.data(Qt::SizeHintRole).toSize().height(), r.height) << r.row;
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsSelectable), r.selectable) << r.row;
    }
    EXPECT_EQ(sidebar.heightOfRowByItem(nullptr), 22);
    // An index outside the children gives an item with an empty dictionary, not a null one, so
    // callers can read from it; having no kind, it cannot be selected.
    EXPECT_FALSE(FixedSidebarViewCtl::shouldSelectItem(sidebar.child(9, nullptr)));
    EXPECT_TRUE(sidebar.child(9, tree[3])->dictionary().isEmpty());
    EXPECT_EQ(sidebar.numberOfChildrenOfItem(tree[3]), 4);
    EXPECT_FALSE(sidebar.isItemExpandable(tree[1]));
    // The spacer shows nothing; the separator is drawn as the line.
    EXPECT_FALSE(sidebar.rowIndexOf(tree[0]).data(Qt::DecorationRole).isValid());
}

TEST_F(FixedSidebars, DataSyncRestoresTheStoredSelectionOnlyWhereItHasARow) {
    struct Case {
        QVariant stored;
        QVariant expanded;
        int selectedKind; // -1: nothing
    };
    // Two fallbacks are kept apart here. A stored integer without a visible row, such as 12 or 22
    // under a closed group, selects nothing, while a value that is not an integer, such as the
    // string "22", counts as no stored selection and gives the root, 41.
    const Case cases[] = {
        {22, entries({}), -1}, // the receipts row is under the closed group
        {22, QVariant(), 22},  // no list: the group opens
        {26, entries({17}), 26},   {17, entries({}), 17},
        {41, entries({17}), 41},   {12, entries({17}), -1}, // a kind of the main sidebar
        {"22", entries({17}), 41},                          // not an integer: the root
        {22, QVariant("x"), 22},                            // a list of another form: the group opens
    };
    for (const Case& c : cases) {
        // The stored values are read as the sidebar opens, so they are written before it is made.
        defaults().setValue(QLatin1String(DataSyncSidebarKey::SelectedCloudSyncItemType), c.stored);
        if (c.expanded.isValid())
            defaults().setValue(QLatin1String(DataSyncSidebarKey::ExpandedCloudSyncViewItems), c.expanded);
        else
            defaults().remove(QLatin1String(DataSyncSidebarKey::ExpandedCloudSyncViewItems));
        DataSync sidebar;
        EXPECT_EQ(kindOf(sidebar.selectedItem()), c.selectedKind) << c.stored.toString().toStdString();
        // Restoring a selection at start must not send a search; searches begin with a later
        // choice.
        EXPECT_TRUE(sidebar.searches.isEmpty());
    }
}

TEST_F(FixedSidebars, DataSyncExpandingMovesTheGroupsEntryToTheEndOnce) {
    defaults().setValue(QLatin1String(DataSyncSidebarKey::ExpandedCloudSyncViewItems), entries({17, 5}));
    DataSync sidebar;
    // Opening the sidebar expands the remembered group, and that takes 17 out and appends it: {17,
    // 5} becomes {5, 17}. Kind 5 has no row in this sidebar, and its entry is kept.
    EXPECT_EQ(storedKinds(DataSyncSidebarKey::ExpandedCloudSyncViewItems), (QList<int>{5, 17}));
    const QModelIndex group = sidebar.rowIndexOf(sidebar.top(3));
    // Each round removes 17 on collapse, leaving {5}, and appends it on expand, giving {5, 17}.
    // The second round shows that the entry does not pile up.
    for (int i = 0; i < 2; ++i) {
        sidebar.sidebarView()->collapse(group);
        EXPECT_EQ(storedKinds(DataSyncSidebarKey::ExpandedCloudSyncViewItems), QList<int>{5});
        sidebar.sidebarView()->expand(group);
    }
    EXPECT_EQ(storedKinds(DataSyncSidebarKey::ExpandedCloudSyncViewItems), (QList<int>{5, 17}));
}

TEST_F(FixedSidebars, DataSyncCollapsingOverTheSelectedReceiptSelectsAndSearchesTheGroup) {
    DataSync sidebar;
    // Uses up the first dispatch, which sets isItemSelChange without searching: the count after
    // the next selection is 1, not 2. Without this step the receipt's selection would be the one
    // that goes unsearched.
    sidebar.dispatchSidebarItemActionForSearch(sidebar.top(1));
    EXPECT_TRUE(sidebar.isItemSelChange);
    ASSERT_TRUE(sidebar.selectItem(sidebar.typeChild(2)));
    ASSERT_EQ(sidebar.searches.size(), 1);
    EXPECT_EQ(sidebar.searches.last().value("filter_source"), 3);
    // Collapsing hides the selected receipt, so the selection moves to the group. That counts as a
    // new choice: it sends a second search, this time without a source, and stores 17 as the
    // selected kind.
    sidebar.sidebarView()->collapse(sidebar.rowIndexOf(sidebar.top(3)));
    EXPECT_EQ(sidebar.selectedItem(), sidebar.top(3));
    EXPECT_EQ(sidebar.sidebarView()->currentSelectedItem, sidebar.top(3));
    ASSERT_EQ(sidebar.searches.size(), 2);
    EXPECT_FALSE(sidebar.searches.last().contains("filter_source"));
    EXPECT_EQ(defaults().value(QLatin1String(DataSyncSidebarKey::SelectedCloudSyncItemType)), 17);
    EXPECT_TRUE(storedKinds(DataSyncSidebarKey::ExpandedCloudSyncViewItems).isEmpty());
}

TEST_F(FixedSidebars, DataSyncSearchesEachKindWithItsSourceAndEmptiesTheSelectedContents) {
    DataSync sidebar;
    sidebar.dispatchSidebarItemActionForSearch(sidebar.top(1));
    EXPECT_EQ(defaults().value(QLatin1String(SidebarDefaultsKey::refreshBtnIsEnabled)), true);
    QList<int> closed;
    // The handler writes to the local list by reference, so it has to be removed before the list
    // goes out of scope. It is added after the first dispatch, so the list holds only the closes
    // of the five selections below.
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "closeSearchView", nullptr,
        [&](const qv::Notification& n) { closed << n.userInfo.value("folderType").toInt(); });
    struct Case {
        SidebarNode item;
        QVariant source; // invalid: none
    };
    // Neighbouring cases differ, and the first differs from the root selected at start, so each
    // one is a real change of selection. Kinds 19, 18 and 26 search with sources 2, 1 and 4; the
    // root 41 and the group 17 search without one.
    const Case cases[] = {{sidebar.typeChild(1), 2},
                          {sidebar.top(1), QVariant()},
                          {sidebar.typeChild(0), 1},
                          {sidebar.typeChild(3), 4},
                          {sidebar.top(3), QVariant()}};
    for (const Case& c : cases) {
        // Filled again before each selection; otherwise the list emptied by the previous case
        // would satisfy the check by itself.
        defaults().setValue(QLatin1String(SidebarDefaultsKey::SelectedContens), QVariantList{"o1"});
        ASSERT_TRUE(sidebar.selectItem(c.item));
        const QVariantMap query = sidebar.searches.last();
        // A missing key reads as an invalid QVariant, which equals the invalid source of the root
        // and the group, so one comparison covers both forms.
        EXPECT_EQ(query.value("filter_source"), c.source) << kindOf(c.item);
        EXPECT_TRUE(query.contains("sort_key") && query.contains("sort_order"));
        EXPECT_EQ(sidebar.contentsAtSearch.last(), QVariantList());
        EXPECT_EQ(defaults().value(QLatin1String(DataSyncSidebarKey::SelectedCloudSyncItemType)),
                  kindOf(c.item));
    }
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(closed, (QList<int>{19, 41, 18, 26, 17}));
    // An item of a kind without a search ends at the log: nothing searched or printed.
    testing::internal::CaptureStdout();
    // Kind 12 is an integer without a search here, and "x" is not an integer at all. Both must
    // leave the count at the five searches of the cases above.
    sidebar.changeSelectionItem(
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"folderType", 12}}));
    sidebar.changeSelectionItem(
        std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"folderType", "x"}}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sidebar.searches.size(), 5);
}

TEST_F(FixedSidebars, DataSyncRecoloursOnlyTheRootsImage) {
    DataSync sidebar;
    const QModelIndex root = sidebar.rowIndexOf(sidebar.top(1));
    EXPECT_EQ(root.data(SidebarModel::IconNameRole).toString(), "btn_toolbar_cloudSync");
    // The same index is read again after the change, so the new image name has to come from the
    // model's data without the row being rebuilt.
    setDark(true);
    EXPECT_EQ(root.data(SidebarModel::IconNameRole).toString(), "btn_toolbar_cloudSync_d");
    EXPECT_EQ(sidebar.rowIndexOf(sidebar.top(3)).data(SidebarModel::IconNameRole).toString(),
              "icn_documenttype");
}

// ---- the cloud service ----

class Cloud : public QVHSidebarViewCtl_QVCloud {
public:
    // The tester is attached before the widget is shown, so changes to the model made while
    // showing are checked too.
    Cloud() : QVHSidebarViewCtl_QVCloud({marked, {}, {}}) {
        testModel(*this);
        resize(218, 400);
        show();
        sidebarView()->setAnimated(false);
    }
    SidebarNode top(int row) const { return vm.sidebarTree.value(row); }
    SidebarNode childOf(int row, int at) const { return itemChildren(top(row)).value().value(at); }
};

TEST_F(FixedSidebars, CloudFirstStartOpensBothGroupsAndSelectsTheCloudRowWithoutWritingIt) {
    Cloud sidebar;
    QList<int> kinds;
    for (const auto& item : sidebar.vm.sidebarTree)
        kinds << kindOf(item);
    for (int i = 0; i < 3; ++i)
        kinds << kindOf(sidebar.childOf(1, i));
    for (int i = 0; i < 4; ++i)
        kinds << kindOf(sidebar.childOf(3, i));
    // Top rows first (32, 7, 33, 17), then the three children of 7 (34, 35, 36) and the four of 17
    // (18, 19, 22, 26).
    EXPECT_EQ(kinds, (QList<int>{32, 7, 33, 17, 34, 35, 36, 18, 19, 22, 26}));
    EXPECT_EQ(storedKinds(CloudSidebarKey::ExpandedCloudViewItems), (QList<int>{7, 17}));
    EXPECT_EQ(sidebar.selectedItem(), sidebar.top(1));
    // Tested with contains, because reading an absent key as a number would give 0 and hide the
    // difference between "not written" and "written as 0".
    EXPECT_FALSE(defaults().contains(QLatin1String(CloudSidebarKey::SelectedCloudItemType)));
    EXPECT_FALSE(sidebar.isFirstOpen);
    EXPECT_EQ(sidebar.rowIndexOf(sidebar.childOf(1, 2)).data(SidebarModel::IconNameRole).toString(),
              "icn_cloud_stop");
}

TEST_F(FixedSidebars, CloudRemembersTheSelectedKindAcrossARestart) {
    {
        // The inner scope destroys this sidebar before the next one is made, as a restart would,
        // so only the stored defaults carry the selection over.
        Cloud sidebar;
        ASSERT_TRUE(sidebar.selectItem(sidebar.childOf(1, 2)));
        EXPECT_EQ(defaults().value(QLatin1String(CloudSidebarKey::SelectedCloudItemType)), 36);
    }
    Cloud again;
    EXPECT_EQ(again.selectedItem(), again.childOf(1, 2));
    // A kind of the main sidebar selects nothing.
    defaults().setValue(QLatin1String(CloudSidebarKey::SelectedCloudItemType), 12);
    // 12 has no row in this tree, so nothing is selected; the sidebar does not fall back to the
    // cloud row as it does when no value is stored.
    Cloud other;
    EXPECT_EQ(other.selectedItem(), nullptr);
    // Nothing selected at start: the user's first choice is not written either.
    ASSERT_TRUE(other.selectItem(other.childOf(3, 0)));
    EXPECT_EQ(defaults().value(QLatin1String(CloudSidebarKey::SelectedCloudItemType)), 12);
    // From the second choice on, the kind is written: this row's 19 replaces the 12 that the first
    // choice left in place.
    ASSERT_TRUE(other.selectItem(other.childOf(3, 1)));
    EXPECT_EQ(defaults().value(QLatin1String(CloudSidebarKey::SelectedCloudItemType)), 19);
}

TEST_F(FixedSidebars, CloudCollapseSelectsTheGroupAndExpandMovesTheKindToTheEnd) {
    Cloud sidebar;
    ASSERT_TRUE(sidebar.selectItem(sidebar.childOf(3, 2)));
    // The selected row is a child of this group, so closing it hands the selection to the group
    // and stores 17. The expansion list drops from {7, 17} to {7}.
    sidebar.sidebarView()->collapse(sidebar.rowIndexOf(sidebar.top(3)));
    EXPECT_EQ(sidebar.selectedItem(), sidebar.top(3));
    EXPECT_EQ(defaults().value(QLatin1String(CloudSidebarKey::SelectedCloudItemType)), 17);
    EXPECT_EQ(storedKinds(CloudSidebarKey::ExpandedCloudViewItems), QList<int>{7});
    // Followed through, the list goes from {7} to {7, 17} here, to {17} as the cloud group closes,
    // and to {17, 7} as it opens again: the group opened last stands last.
    sidebar.sidebarView()->expand(sidebar.rowIndexOf(sidebar.top(3)));
    sidebar.sidebarView()->collapse(sidebar.rowIndexOf(sidebar.top(1)));
    sidebar.sidebarView()->expand(sidebar.rowIndexOf(sidebar.top(1)));
    EXPECT_EQ(storedKinds(CloudSidebarKey::ExpandedCloudViewItems), (QList<int>{17, 7}));
    // The select request takes the cloud row.
    qv::NotificationCenter::defaultCenter().post("ShouldSelectQCloudNotification");
    EXPECT_EQ(sidebar.selectedItem(), sidebar.top(1));
}

// ---- the help entries ----

class Inquiry : public QVHInquirySidebarViewCtrl {
public:
    // The scroll view gets its size explicitly so that the rows have real rectangles to click on:
    // four rows of 22 take 88 of its 101.
    Inquiry() : QVHInquirySidebarViewCtrl({marked, {}, {}}) {
        testModel(*this);
        resize(218, 103);
        scrollSidebarView()->resize(218, 101);
        show();
        sidebarView()->setAnimated(false);
    }
    SidebarNode group() const { return vm.sidebarTree.value(0); }
};

TEST_F(FixedSidebars, InquiryOpensUnlessLeftClosed) {
    struct Case {
        QVariant stored; // invalid: absent
        bool expanded;
    };
    // Only a stored boolean false keeps the group closed. The string "no" and the integer 0 are
    // not booleans and leave it open, as does an absent value.
    for (const Case& c :
         {Case{QVariant(), true}, Case{false, false}, Case{true, true}, Case{"no", true}, Case{0, true}}) {
        if (c.stored.isValid())
            defaults().setValue(QLatin1String(InquirySidebarKey::IsInquirySidebarExpanded), c.stored);
        else
            defaults().remove(QLatin1String(InquirySidebarKey::IsInquirySidebarExpanded));
        Inquiry sidebar;
        EXPECT_EQ(sidebar.sidebarView()->isExpanded(sidebar.rowIndexOf(sidebar.group())), c.expanded)
            << c.stored.toString().toStdString();
    }
}

TEST_F(FixedSidebars, InquiryRowsAre22HighAndAChildOutsideIsAnEmptyRecord) {
    Inquiry sidebar;
    QList<int> kinds{kindOf(sidebar.group())};
    for (int i = 0; i < 3; ++i)
        kinds << kindOf(sidebar.child(i, sidebar.group()));
    EXPECT_EQ(kinds, (QList<int>{37, 38, 39, 40}));
    EXPECT_EQ(itemString(sidebar.child(1, sidebar.group()), "name"),
              QStringLiteral("T:IDS_MainMenu_Help_NormalQuestions"));
    // The group has three entries, so 3 is the first index past the end. That and a negative index
    // without a parent both give an empty record, not null.
    EXPECT_TRUE(sidebar.child(3, sidebar.group())->dictionary().isEmpty());
    EXPECT_TRUE(sidebar.child(-1, nullptr)->dictionary().isEmpty());
    // The adapter counts the rows that are shown, so 4 means the group and its three entries: the
    // group has to be open at this point.
    const qv::appkit::OutlineAdapter outline(sidebar.sidebarView());
    ASSERT_EQ(outline.numberOfRows(), 4);
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = outline.itemAtRow(row);
        EXPECT_EQ(sidebar.heightOfRowByItem(sidebar.model()->elementAt(index)), 22);
        EXPECT_EQ(index.data(Qt::SizeHintRole).toSize().height(), 22);
        EXPECT_FALSE(index.data(Qt::DecorationRole).isValid());
    }
}

TEST_F(FixedSidebars, InquiryAppearanceChangesOnlyTheSeparator) {
    Inquiry sidebar;
    // Reads the shown rows afresh on each call, so the comparison after the switch sees what the
    // model gives then, not texts kept from before.
    auto texts = [&] {
        QStringList out;
        const qv::appkit::OutlineAdapter outline(sidebar.sidebarView());
        for (int row = 0; row < outline.numberOfRows(); ++row)
            out << outline.itemAtRow(row).data().toString();
        return out;
    };
    const QStringList before = texts();
    EXPECT_EQ(sidebar.textLine()->palette().color(QPalette::Window), QColor(212, 212, 212));
    setDark(true);
    EXPECT_EQ(sidebar.textLine()->palette().color(QPalette::Window), QColor(102, 102, 102));
    EXPECT_EQ(texts(), before);
    setDark(false);
    EXPECT_EQ(sidebar.textLine()->palette().color(QPalette::Window), QColor(212, 212, 212));
}

TEST_F(FixedSidebars, InquiryEntriesOpenTheirPagesThroughTheSharedLinks) {
    QStringList opened;
    // The help environment is shared by the whole process. It is reset first to start from a known
    // state and then pinned to one device type, region and language, so that the addresses are the
    // same on both ways of opening them.
    resetHelpEnvironment();
    helpEnvironment().preferencesDeviceType = [] { return 40; };
    helpEnvironment().region = [] { return QStringLiteral("US"); };
    helpEnvironment().language = [] { return QStringLiteral("en"); };
    helpEnvironment().firstPreferredLanguage = [] { return std::optional<QString>(QStringLiteral("en")); };
    // Records the address in place of a browser and reports success. It holds a reference to the
    // local list, which is why the environment is reset again before the test ends.
    helpEnvironment().openUrl = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    // The expected addresses come from calling the three shared functions directly, so the test
    // holds when a link changes and fails only if an entry opens a different page. Their order
    // must match that of rows 1 to 3.
    openURLInBrowserByManualHelp();
    openURLInBrowserByViewNormalQuestions();
    openURLInBrowserByAskForUseMethod();
    const QStringList expected = opened;
    opened.clear();
    ASSERT_FALSE(expected.isEmpty());

    Inquiry sidebar;
    const qv::appkit::OutlineAdapter outline(sidebar.sidebarView());
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the view itself.
    QTest::mouseClick(sidebar.sidebarView()->viewport(), Qt::LeftButton, {},
                      sidebar.sidebarView()->visualRect(outline.itemAtRow(0)).center());
    EXPECT_TRUE(opened.isEmpty()); // the group opens nothing
    for (int row = 1; row <= 3; ++row)
        QTest::mouseClick(sidebar.sidebarView()->viewport(), Qt::LeftButton, {},
                          sidebar.sidebarView()->visualRect(outline.itemAtRow(row)).center());
    EXPECT_EQ(opened, expected);
    resetHelpEnvironment();
}

} // namespace
