// The sidebar's top-level rows and the builders of its smart items, as tables.
#include "SidebarTestSupport.h"

#include "dazu/state/QVFolderDataManager.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace sidebartest;

namespace {

using K = QVSidebarItemType;

QString text(const SidebarNode& n, const char* key) {
    return n ? n->value(QLatin1String(key)).toString() : QStringLiteral("<none>");
}
// The value -100 for a missing node lies outside the expected kinds. It differs from -1, which an
// unknown document type gets, and from 0, which toInt gives for an absent or non-numeric entry.
int kind(const SidebarNode& n) {
    return n ? n->value(QVSidebarItemKey::type).toInt() : -100;
}
// An absent child list and an empty one both come back as an empty list. A test that must tell
// them apart looks at the subItems entry itself.
SidebarNodeList children(const SidebarNode& n) {
    return itemChildren(n).value_or(SidebarNodeList());
}
// Null comes back both when the builder gave no result and when its Item entry holds no node.
// text() and kind() then report their missing-node values.
SidebarNode docItem(const std::optional<QVariantMap>& result) {
    return result ? asNode(result->value(DocTypeInfoKey::Item)).value_or(nullptr) : nullptr;
}

// Each test gets a sidebar with freshly built rows and reaches them by their index in
// vm.sidebarTree. The members are initialized in order, so the application object exists before
// the sidebar is constructed.
class SidebarTree : public ::testing::Test {
protected:
    void SetUp() override { sidebar.initSlidebarItems(); }
    QApplication& application = app();
    // The sidebar's lambda reads this at each call, so a test can change it after the sidebar has
    // been built.
    bool condor = false;
    RecordingSidebar sidebar{{marked, [this] { return condor; }, {}, {}}};
};

TEST_F(SidebarTree, EightRowsInTheirOrder) {
    const SidebarNodeList& rows = sidebar.vm.sidebarTree;
    // This has to be an ASSERT: the loop below indexes eight rows and would run past the end of a
    // shorter list.
    ASSERT_EQ(rows.size(), 8);
    struct Row {
        const char* name;
        const char* objectID;
        K kind;
        bool selectable, expanded, hasIcon;
    };
    const Row expected[] = {{" ", "", K::topSpacer, false, false, false},
                            {"T:IDS_SidebarItem_Name_ThisPC", "", K::thisPC, true, true, true},
                            {"T:IDS_SidebarItem_Name_Trash", "", K::trash, true, true, true},
                            {"", "Split1", K::separator, false, false, false},
                            {"T:IDS_SidebarItem_Name_DocType", "", K::docTypes, true, true, true},
                            {"T:IDS_SidebarItem_Name_Tag", "", K::tags, true, true, true},
                            {"T:IDS_SidebarItem_Name_RecentlyWatch", "", K::recentlyViewed, true, true, true},
                            {"T:IDS_SidebarItem_Name_History", "", K::history, true, true, true}};
    for (int i = 0; i < 8; ++i) {
        // Adds the row's index to every failure message of this pass, as the expectations don't
        // name the row.
        SCOPED_TRACE(i);
        EXPECT_EQ(text(rows[i], QVSidebarItemKey::name), expected[i].name);
        EXPECT_EQ(text(rows[i], QVSidebarItemKey::objectID), expected[i].objectID);
        EXPECT_EQ(itemKind(rows[i]), expected[i].kind);
        EXPECT_EQ(itemBool(rows[i], SidebarItemKey::isSelectable), expected[i].selectable);
        EXPECT_EQ(itemBool(rows[i], QVSidebarItemKey::isExpanded), expected[i].expanded);
        EXPECT_EQ(itemBool(rows[i], SidebarItemKey::hasIcon), expected[i].hasIcon);
    }
    // Row 1 is the folder table's own This PC item, without children until they are loaded.
    EXPECT_EQ(rows[1], QVFolderDataManager::shared().thisPCFolder);
    // isValid() shows that the entry is absent; children() would give an empty list for an empty
    // entry too. The entry count then catches a key that is added to the item unnoticed.
    EXPECT_FALSE(rows[1]->value(QVSidebarItemKey::subItems).isValid());
    EXPECT_EQ(rows[1]->dictionary().size(), 6);
    const SidebarNodeList history = children(rows[7]);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(text(history[0], QVSidebarItemKey::objectID), "SidebarItemID_RecentlyScan");
    EXPECT_EQ(kind(history[0]), 27);
    EXPECT_EQ(itemBool(history[0], SidebarItemKey::hasIcon), false);
    for (int i : {0, 2, 3, 4, 5, 6})
        EXPECT_TRUE(children(rows[i]).isEmpty());
}

TEST_F(SidebarTree, HistoryPeriods) {
    const SidebarNode recent = children(sidebar.vm.sidebarTree[7]).first();
    // Nodes compare by pointer, so this asks for the very child that the history row already
    // holds, not for an equal copy.
    EXPECT_EQ(sidebar.custructHistory({{"value", "recentScan"}}), recent);
    struct Case {
        const char* value;
        const char* id;
        const char* name;
    };
    for (const Case& c :
         {Case{"today", "SidebarItemID_Today", "T:IDS_SidebarItem_Name_Today"},
          Case{"threeDays", "SidebarItemID_ThreeDays", "T:IDS_SidebarItem_Name_ThreeDays"},
          Case{"thisWeek", "SidebarItemID_ThisWeek", "T:IDS_SidebarItem_Name_ThisWeek"},
          Case{"thisMonth", "SidebarItemID_ThisMonth", "T:IDS_SidebarItem_Name_ThisMonth"},
          Case{"threeMonthAgo", "SidebarItemID_ThreeMonthAgo", "T:IDS_SidebarItem_Name_ThreeMonthAgo"},
          Case{"thisYear", "SidebarItemID_ThisYear", "T:IDS_SidebarItem_Name_ThisYear"},
          Case{"longAgo", "SidebarItemID_LongAgo", "T:IDS_SidebarItem_Name_LongAgo"},
          Case{"someday", "", ""}}) {
        // An unknown text such as "someday" still gives a node of kind 27, with an empty
        // identifier and name.
        const SidebarNode item = sidebar.custructHistory({{"value", c.value}});
        ASSERT_TRUE(item) << c.value;
        EXPECT_EQ(text(item, QVSidebarItemKey::objectID), c.id);
        EXPECT_EQ(text(item, QVSidebarItemKey::name), c.name);
        EXPECT_EQ(kind(item), 27);
        EXPECT_EQ(itemBool(item, SidebarItemKey::hasIcon), false);
    }
    // Unlike an unknown text, a number or a missing value gives no node at all.
    EXPECT_FALSE(sidebar.custructHistory({{"value", 3}}));
    EXPECT_FALSE(sidebar.custructHistory({}));
    // Once the recent-scans child is gone, a new item is built.
    sidebar.vm.sidebarTree[7]->setValue(nodeListVariant({}), QVSidebarItemKey::subItems);
    // The local `recent` keeps the old node alive, so the new one cannot land at the same address
    // and the pointer comparison is reliable.
    const SidebarNode fresh = sidebar.custructHistory({{"value", "recentScan"}});
    EXPECT_NE(fresh, recent);
    EXPECT_EQ(text(fresh, QVSidebarItemKey::objectID), "SidebarItemID_RecentlyScan");
}

TEST_F(SidebarTree, ImportsAndTags) {
    // The time is fixed in UTC, so the expected identifiers don't depend on the time zone of the
    // machine. They count seconds from the start of 2001 in UTC: 9256 days of 86400 seconds plus
    // 25689 seconds for 07:08:09 make 799744089.
    const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    const SidebarNode one = sidebar.custructImHistory({{"value", when}});
    const SidebarNode same = sidebar.custructImHistory({{"value", when.addMSecs(400)}});
    ASSERT_TRUE(one && same);
    // Identified by the searched time text, not by the shown time: two imports within one second
    // share a name but not an identifier.
    EXPECT_EQ(text(one, QVSidebarItemKey::objectID), "ImHistoryID_799744089");
    // The 400 ms added above appear as ".4", a fraction without trailing zeros; the whole second
    // has no fraction part.
    EXPECT_EQ(text(same, QVSidebarItemKey::objectID), "ImHistoryID_799744089.4");
    EXPECT_EQ(text(one, QVSidebarItemKey::name), text(same, QVSidebarItemKey::name));
    EXPECT_EQ(kind(one), 28);
    EXPECT_EQ(one->value("reserveText0").toDateTime(), when);
    // The value must be a date-time; a text that reads as a date is not converted.
    EXPECT_FALSE(sidebar.custructImHistory({{"value", "2026-05-06"}}));

    const SidebarNode tag = sidebar.custructLabel({{"value", "Travel"}, {"code", "L7"}});
    ASSERT_TRUE(tag);
    EXPECT_EQ(text(tag, QVSidebarItemKey::name), "Travel");
    EXPECT_EQ(text(tag, QVSidebarItemKey::objectID), "L7");
    EXPECT_EQ(kind(tag), 30);
    EXPECT_EQ(tag->value("SidebarItemLabelColor").value<QColor>(), SidebarColor::blueLabelColor());
    EXPECT_EQ(tag->value("SidebarItemLabelBorderColor").value<QColor>(), SidebarColor::blueBorderColor());
    // A label needs a text as its code: without a code, or with a number for it, no item is built.
    EXPECT_FALSE(sidebar.custructLabel({{"value", "No code"}}));
    EXPECT_FALSE(sidebar.custructLabel({{"value", "Number"}, {"code", 7}}));
}

TEST_F(SidebarTree, DocumentTypes) {
    struct Case {
        const char* value;
        int kind;
        qlonglong sort;
        QList<int> children;
    };
    // The values are matched exactly as spelled: "bussiness card" gives kind 19 with two children,
    // while "business card" is unknown and gives an item of kind -1 with sort index 0. The flag is
    // still false here, so the receipt group holds only kind 25.
    for (const Case& c :
         {Case{"document", 18, 0, {}}, Case{"bussiness card", 19, 1, {20, 21}}, Case{"receipt", 22, 2, {25}},
          Case{"photo", 26, 3, {}}, Case{"business card", -1, 0, {}}}) {
        const auto result = sidebar.custructDocType({{"value", c.value}});
        ASSERT_TRUE(result) << c.value;
        EXPECT_EQ(result->value(DocTypeInfoKey::SortIndex).toLongLong(), c.sort) << c.value;
        const SidebarNode item = docItem(result);
        EXPECT_EQ(kind(item), c.kind) << c.value;
        QList<int> kinds;
        for (const SidebarNode& ch : children(item))
            kinds << kind(ch);
        EXPECT_EQ(kinds, c.children) << c.value;
    }
    EXPECT_EQ(text(docItem(sidebar.custructDocType({{"value", "business card"}})), QVSidebarItemKey::name),
              "");
    // A value that is not a text gives no result, whereas an unknown text gives a result with a
    // blank item.
    EXPECT_FALSE(sidebar.custructDocType({{"value", 1}}));

    // The receipt group: by the model flag and the way receipts are shown.
    struct Receipt {
        bool flag;
        int showType;
        QList<int> children;
        const char* name;
    };
    // Kind 25 is in every row. With the flag set, show type 1 adds 23, 2 adds 24, and 3 or 0 adds
    // both; with the flag clear, show type 3 adds neither and the group has its other name.
    for (const Receipt& r : {Receipt{false, 3, {25}, "T:IDS_SidebarItem_Name_Receipt"},
                             Receipt{true, 1, {23, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
                             Receipt{true, 3, {23, 24, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
                             Receipt{true, 2, {24, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
                             // Before the counts are known every kind is shown.
                             Receipt{true, 0, {23, 24, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"}}) {
        condor = r.flag;
        sidebar._iReceiptshowType = r.showType;
        const QVariantMap result = sidebar.custructDocTypeForReceipt({});
        EXPECT_EQ(result.value(DocTypeInfoKey::SortIndex).toLongLong(), 2);
        const SidebarNode item = docItem(result);
        QList<int> kinds;
        for (const SidebarNode& ch : children(item))
            kinds << kind(ch);
        EXPECT_EQ(kinds, r.children) << r.flag << r.showType;
        EXPECT_EQ(text(item, QVSidebarItemKey::name), r.name);
    }
    // The document-type builder does not look at the way receipts are shown.
    condor = true;
    // Show type 1 would leave out kind 24 in custructDocTypeForReceipt, so finding all three kinds
    // here proves that the value is not consulted.
    sidebar._iReceiptshowType = 1;
    QList<int> kinds;
    for (const SidebarNode& ch : children(docItem(sidebar.custructDocType({{"value", "receipt"}}))))
        kinds << kind(ch);
    EXPECT_EQ(kinds, (QList<int>{23, 24, 25}));
}

} // namespace
