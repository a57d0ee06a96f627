// The sidebar's selection and expansion against a real tree: the search of each kind of row as
// one table, the selection change (remembered, titled, the content selection kept or forgotten),
// the remembered expansion and selection applied to a fresh tree, and the opens and closes as they
// are remembered.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/state/FileReducer.h"

#include "QVReduxKit/SharedStore.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QItemSelectionModel>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// googletest finds PrintTo by the namespace of the argument's type, so these overloads must sit in
// Qt's namespace, which the macros open when Qt was built with one. Without them a failed
// comparison would not print the values as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Going through QDebug prints the type along with the value, so a failure shows the difference
// between the number 1 and the text "1".
inline void PrintTo(const QVariant& v, std::ostream* os) {
    QString text;
    // The temporary QDebug ends with this statement and writes out its buffer, so the text is
    // complete on the next line.
    QDebug(&text) << v;
    *os << text.toStdString();
}
QT_END_NAMESPACE

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;
using Query = qv::db::QVContentQueryPredicate;
using qv::db::DateSearchKind;
using K = QVSidebarItemType;

// The standard defaults are one object shared by the whole process, which is why the tests clear
// their keys before they start.
qv::Defaults& defaults() {
    return *qv::Defaults::standard();
}

// Only these keys are cleared between tests. A test that stores something under another key has to
// remove it itself, or it stays for the tests that follow.
const QStringList kSidebarKeys{"SidebarSelectedItem",    "mainWindowTitleKey",  "SelectedContens",
                               "ExpandedSmartViewItems", "CollapseFolderItems", "currentIndexListModeTagKey",
                               "currentSortModeKey",     "collectBtnIsEnabled", "refreshBtnIsEnabled",
                               "openFileHistorys"};

// Called when a Library is built, but not by its open(), so the remembered state survives a
// restart within a test.
void forgetDefaults() {
    for (const QString& k : kSidebarKeys)
        defaults().remove(k);
}

// A sidebar without a store that records what it would dispatch.
class SearchingSidebar : public RecordingSidebar {
public:
    // Unsubscribes here rather than leaving it to the base class: once this destructor has
    // finished, the recording lists are gone and virtual calls no longer reach the overrides
    // below.
    ~SearchingSidebar() override { unsubscribeFromStore(); }
    // The store function returns a null pointer. The optional function goes into the environment's
    // second place and is given only by the receipts test.
    explicit SearchingSidebar(std::function<bool()> isCondorEZRAdd = {})
        : RecordingSidebar({marked, std::move(isCondorEZRAdd), {}, [] {
                                return qv::redux::StorePtr<qv::redux::StateDict>();
                            }}) {
        // With animation off, a test can look at the expansion right after opening or closing a
        // row.
        animatesExpansion = false;
    }
    // Counts the call and does not pass it on, so no real refresh takes place.
    void updateReceiptFolder() override { ++receiptRefreshes; }
    int receiptRefreshes = 0;
    struct Search {
        QVariantMap query;
        searchWhereType origin;
    };
    // Nothing is passed to the base class. The query is kept as a dictionary, which can be
    // compared with that of an expected query.
    bool dispatchSearch(const Query& q, searchWhereType origin) override {
        searches.push_back({q.asDictionary(), origin});
        // Read at the moment of the search, so a test can prove that the selection had already
        // been saved when the search left.
        selectedAtDispatch = qv::Defaults::standard()->value("SidebarSelectedItem");
        return true;
    }
    void dispatchEmptyFiles() override { ++empties; }
    // Unlike the dispatch overrides, this one records and then really writes, because the tests
    // read the result back from the defaults. Each element of the list is one write.
    void writeDefaults(const QVariantMap& batch) override {
        batches << batch;
        QVHSidebarViewCtl::writeDefaults(batch);
    }
    // The thread is noted before the notification is handled, and the handling itself then goes on
    // as usual.
    void handleObservation(SidebarObservation which, const qv::Notification& n) override {
        onGuiThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        RecordingSidebar::handleObservation(which, n);
    }
    QList<QVariantMap> batches;
    QList<bool> onGuiThread;
    // Only recorded, so the folder library never hears of the change. A record without an object
    // id is noted with an empty string.
    void dispatchExpandedState(const SidebarNode& record, bool expanded) override {
        expandedStates << qMakePair(itemString(record, QVSidebarItemKey::objectID).value_or(QString()),
                                    expanded);
    }
    std::vector<Search> searches;
    int empties = 0;
    QVariant selectedAtDispatch;
    QList<QPair<QString, bool>> expandedStates;
};

// The entries in `more` are inserted last and replace those above, so a test can rename an item or
// give its kind a wrong type. Without them, item(12, "") is named "N12".
SidebarNode item(int kind, const QString& objectID, const QVariantMap& more = {}) {
    QVariantMap entries{{QVSidebarItemKey::type, kind},
                        {QVSidebarItemKey::objectID, objectID},
                        {QVSidebarItemKey::name, QStringLiteral("N%1").arg(kind)}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        entries.insert(it.key(), it.value());
    return std::make_shared<ThreadSafeNSMutableDictionary>(entries);
}

// Library (open) holding A (open, holding A1) and B; Docs, a user folder, holding D1; LinkA, a
// top-level alias of A.
struct Library {
    // Declared first because members are built in this order: the application has to exist before
    // any widget. The sidebar comes after the store and the tree, and is therefore destroyed
    // before them.
    QApplication& application = app();
    FolderStore store;
    Tree tree;
    std::unique_ptr<SearchingSidebar> sidebar;
    QList<QVariantMap> closes;
    qv::ObserverToken token = 0;

    // The defaults are cleared before the first open(), so the first sidebar starts without
    // remembered state.
    Library() {
        forgetDefaults();
        store.add({S("Library", {}, 1, true, false, true, 0), S("Docs", {}, 2, false, false, true, 1),
                   S("A", "Library", 1, true), S("B", "Library"), S("A1", "A"), S("D1", "Docs")});
        // Added in a second call, after A, the folder that this alias names.
        store.add({S("LinkA", {}, 1, false, false, true, 2, "A")});
        // Collects the notices that searches send, with their user info. The lambda holds `this`,
        // so the token is kept and the observer removed in the destructor; otherwise a later
        // notice would reach a destroyed object.
        token = qv::NotificationCenter::defaultCenter().addObserver(
            "closeSearchView", nullptr, [this](const qv::Notification& n) { closes << n.userInfo; });
        open();
    }
    ~Library() { qv::NotificationCenter::defaultCenter().removeObserver(token); }

    // A new sidebar on the same library and defaults (a restart).
    void open() {
        // Reset first, because the assignment below builds the new sidebar before it lets go of
        // the old one, and the two would exist side by side.
        sidebar.reset();
        sidebar = std::make_unique<SearchingSidebar>();
        testing::internal::CaptureStdout();
        sidebar->load();
        testing::internal::GetCapturedStdout();
        // Only the tree starts again. The store stays, so every folder keeps its object id and the
        // ids remembered in the defaults still match.
        tree = Tree();
        // Parents come before children: A is in the tree only once Library's children have been
        // applied, so its own children follow after that.
        apply(T::loadInitState, store.records({"Library", "Docs", "LinkA"}));
        apply(T::loadChidren, QVariantList{store.id("Library"), store.records({"A", "B"})});
        apply(T::loadChidren, QVariantList{store.id("Docs"), store.records({"D1"})});
        apply(T::loadChidren, QVariantList{store.id("A"), store.records({"A1"})});
        // An empty list marks these folders as loaded and without folders of their own.
        for (const char* leaf : {"B", "A1", "D1"})
            apply(T::loadChidren, QVariantList{store.id(leaf), QVariantList()});
    }
    // After every action the sidebar gets a fresh copy of the tree, so model and tree agree when
    // this returns.
    void apply(T type, const QVariant& payload) {
        tree.apply(type, ActionStatus::Fulfilled, payload);
        sidebar->model()->applyFolderCopy(copyFolderTree(tree.model()));
    }
    QVHFolderListOutlineView& view() { return *sidebar->slidebarView(); }
    SidebarModel& model() { return *sidebar->model(); }
    // The first index whose shown name is `name` (also below closed rows).
    QModelIndex named(const QString& name, const QModelIndex& parent = {}) {
        // A row's whole subtree is searched before its next sibling. Library stands before LinkA,
        // so named("A1") finds the A1 under Library, and the one under the alias has to be reached
        // through LinkA's index. When nothing matches, the index is invalid.
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex i = model().index(r, 0, parent);
            if (i.data().toString() == name) return i;
            if (const QModelIndex below = named(name, i); below.isValid()) return below;
        }
        return {};
    }
    // The element belongs to one row and carries what differs between rows, such as the index. The
    // record is what recordOf() finds behind it, and this is what the view's currentSelectedItem
    // is compared with.
    SidebarNode element(const QString& name) { return model().elementAt(named(name)); }
    SidebarNode record(const QString& name) { return model().recordOf(element(name)); }
    // Goes through the selection model with the current index and the whole row, and replaces the
    // former selection, so the sidebar's own handling of a selection change runs.
    void select(const QString& name) {
        view().selectionModel()->setCurrentIndex(named(name), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    }
    // An empty string means that no row is selected.
    QString selectedName() {
        const QModelIndexList rows = view().selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    // The first selection after the sidebar opened is not taken as the user's.
    void passFirstOpen() {
        // Both flags have to go: a selection made while either is set is not treated in full as a
        // choice of the user.
        sidebar->isFirstOpen = false;
        sidebar->isPreserveSelectionItem = false;
    }
};

// The three entries common to all remembered rows. A folder's row also has an "index", which the
// tests add where they need it.
QVariantMap remembered(int kind, const QString& name, const QString& objectID) {
    return {{"SelectedItemType", kind}, {"SelectedItemName", name}, {"SelectedItemObjID", objectID}};
}

// One sidebar goes through the whole table. The items are passed straight to the search, without
// selecting a row, so an item need not be part of the tree.
TEST(SidebarSearch, EachKindSearchesItsContents) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    // Import dates are expected as seconds since the start of 2001 in UTC. This one is a day
    // later, so "86400". The next is 9193 days later, 794275200 seconds, plus 18367.5 for
    // 05:06:07.500, which gives "794293567.5".
    const QDateTime d1 = QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);
    const QDateTime d2 = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 500), Qt::UTC);
    const SidebarNode import1 = item(28, "ImHistoryID_1", {{QVSidebarItemKey::importDate, d1}});
    const SidebarNode import2 = item(28, "ImHistoryID_2", {{QVSidebarItemKey::importDate, d2}});
    // Only the second entry has a text as its contentID. The empty entry and the one with a number
    // are expected to be passed over, so the search asks for C7 alone.
    const QVariantList opened{QVariantMap(), QVariantMap{{"contentID", "C7"}}, QVariantMap{{"contentID", 3}}};
    struct Case {
        const char* what;
        SidebarNode selected;
        std::optional<Query> query; // none: no search
        bool empties = false;
        // The four defaults after the click: index mode, sort mode, collect, refresh.
        int mode = 3, sort = 0;
        bool collect = true, refresh = false;
        // Invalid unless a case sets it; the two recently viewed cases use it, once with a list
        // and once with a plain text.
        QVariant openFileHistorys = QVariant();
    };
    // A case that stops after its query expects index mode 3, sort mode 0, collect on and refresh
    // off. The folder kinds 1, 2 and 3 expect refresh on, even where a network folder has no path
    // and is not searched. Companies, people and stores do not search either, but switch the index
    // mode to 0, 1 and 2, with sort mode 3. In the import history the entry "x" has no date and
    // adds nothing to the query.
    const Case cases[] = {
        {"folder", item(1, "F1", {{QVSidebarItemKey::fullPath, "/L/A"}}),
         Query::queryByFolderID("F1", "/L/A"), false, 3, 0, true, true},
        {"user folder", item(2, "F2", {{QVSidebarItemKey::fullPath, "/U"}}),
         Query::queryByFolderID("F2", "/U"), false, 3, 0, true, true},
        {"network folder without a path", item(3, "F3"), std::nullopt, false, 3, 0, true, true},
        {"This PC", item(6, ""), Query::queryAllContents(false)},
        {"document types", item(15, ""), Query::queryAllContents(false)},
        {"recently viewed", item(11, ""), Query::queryByContentIDs({"C7"}), false, 3, 2, false, false,
         opened},
        {"recently viewed, not a list", item(11, ""), std::nullopt, true, 3, 2, false, false, QString("C7")},
        {"trash", item(12, ""), Query::queryAllContents(true)},
        {"scan history", item(13, ""), Query::queryAllScan(), false, 3, 1, false},
        {"import history",
         item(14, "", {{QVSidebarItemKey::subItems, nodeListVariant({import1, item(28, "x"), import2})}}),
         Query::queryByImport({"86400", "794293567.5"})},
        {"import history without dates",
         item(14, "", {{QVSidebarItemKey::subItems, nodeListVariant({item(28, "x")})}}), std::nullopt},
        {"tags", item(16, ""), Query::queryAllTagged()},
        {"documents", item(18, ""), Query::queryByDocType(qv::db::DocType::document)},
        {"name cards", item(19, ""), Query::queryByDocType(qv::db::DocType::bussinessCard)},
        {"companies", item(20, ""), std::nullopt, false, 0, 3, false},
        {"people", item(21, ""), std::nullopt, false, 1, 3, false},
        {"receipts", item(22, ""), Query::queryByDocType(qv::db::DocType::receipt)},
        {"receipts proper", item(23, ""), Query::queryByDocTypeStatus(qv::db::DocTypeStatus::normal)},
        {"invoices", item(24, ""), Query::queryByDocTypeStatus(qv::db::DocTypeStatus::invoice)},
        {"stores", item(25, ""), std::nullopt, false, 2, 3, false},
        {"photos", item(26, ""), Query::queryByDocType(qv::db::DocType::photo)},
        {"today", item(27, "SidebarItemID_Today"),
         Query::queryByHistory(DateSearchKind(DateSearchKind::today)), false, 3, 1, false},
        {"recent scans", item(27, "SidebarItemID_RecentlyScan"),
         Query::queryByHistory(DateSearchKind(DateSearchKind::recentScan)), false, 3, 1, false},
        {"unknown period", item(27, "SidebarItemID_Tomorrow"), std::nullopt, false, 3, 1, false},
        {"import entry", import2, Query::queryByImport({"794293567.5"})},
        {"import entry without a date", item(28, "ImHistoryID_3"), std::nullopt},
        {"tag", item(30, "L1", {{QVSidebarItemKey::name, "Travel"}}),
         Query::queryByLabelIDs({{"L1", "Travel"}})},
        {"group header", item(4, ""), std::nullopt, true},
        {"loading row", item(31, "LoadingItemObjID_0000000000000000"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        // What an earlier click left: the people list, another sort, the collect button off.
        defaults().setValues({{"currentIndexListModeTagKey", 1},
                              {"currentSortModeKey", 2},
                              {"collectBtnIsEnabled", false},
                              {"openFileHistorys", c.openFileHistorys}});
        // The recordings are emptied for each case, because the same sidebar is used throughout
        // and the counts below are per click.
        s.searches.clear();
        s.empties = 0;
        l.closes.clear();
        s.dispatchSidebarItemActionForSearch(c.selected);
        // Asserted, not just expected, since the lines below read the first search. A failure here
        // ends the test, and the case's description tells which row it was.
        ASSERT_EQ(s.searches.size(), c.query ? 1u : 0u) << c.what;
        if (c.query) {
            EXPECT_EQ(s.searches[0].query, c.query->asDictionary()) << c.what;
            EXPECT_EQ(s.searches[0].origin, searchWhereType::sidebar) << c.what;
        }
        EXPECT_EQ(s.empties, c.empties ? 1 : 0) << c.what;
        // The defaults are checked whether or not a search was sent: a click on a kind without a
        // search still has to replace what the earlier click left.
        EXPECT_EQ(defaults().value("currentIndexListModeTagKey"), QVariant(c.mode)) << c.what;
        EXPECT_EQ(defaults().integerValue("currentSortModeKey"), c.sort) << c.what;
        EXPECT_EQ(defaults().value("collectBtnIsEnabled"), QVariant(c.collect)) << c.what;
        EXPECT_EQ(defaults().value("refreshBtnIsEnabled"), QVariant(c.refresh)) << c.what;
        // Every click closes the search view exactly once and names the kind of the clicked item,
        // again also when no search follows.
        ASSERT_EQ(l.closes.size(), 1) << c.what;
        EXPECT_EQ(l.closes[0],
                  (QVariantMap{{"folderType", itemInteger(c.selected, QVSidebarItemKey::type).value()}}));
    }

    // A notice makes the next search of This PC, the document types or a period come from it, once;
    // an unknown period also uses the notice up.
    for (const SidebarNode& noticed : {item(6, ""), item(15, ""), item(27, "SidebarItemID_Today")}) {
        // Three searches per round: the trash leaves the notice in place, the first click on the
        // noticed kind uses it up, and the second is an ordinary search. The flag is therefore set
        // anew in each round.
        s.searches.clear();
        s.searchFilesFromNotice = true;
        s.dispatchSidebarItemActionForSearch(item(12, ""));
        EXPECT_TRUE(s.searchFilesFromNotice) << "another kind leaves the notice";
        s.dispatchSidebarItemActionForSearch(noticed);
        s.dispatchSidebarItemActionForSearch(noticed);
        ASSERT_EQ(s.searches.size(), 3u);
        EXPECT_EQ(s.searches[1].origin, searchWhereType::toolbarnotice);
        EXPECT_EQ(s.searches[2].origin, searchWhereType::sidebar);
    }
    s.searchFilesFromNotice = true;
    s.dispatchSidebarItemActionForSearch(item(27, "SidebarItemID_Tomorrow"));
    EXPECT_FALSE(s.searchFilesFromNotice);

    // An item without a kind or an object id changes nothing.
    defaults().remove("refreshBtnIsEnabled");
    // The refresh key was just removed, so its mere presence afterwards would show that something
    // had been written.
    l.closes.clear();
    s.searches.clear();
    // Both items do have the entry, but in the wrong type: the kind as the text "1", the object id
    // as the number 5. Neither is converted.
    for (const SidebarNode& bad :
         {item(1, "x", {{QVSidebarItemKey::type, "1"}}), item(6, "", {{QVSidebarItemKey::objectID, 5}})})
        s.dispatchSidebarItemActionForSearch(bad);
    EXPECT_FALSE(defaults().contains("refreshBtnIsEnabled"));
    EXPECT_TRUE(l.closes.isEmpty());
    EXPECT_TRUE(s.searches.empty());
}

// One sidebar is taken through a series of selections, and each step builds on what the one before
// left, so the search count runs on: 1 after Library, 2 after LinkA, still 2 after B, 3 after D1.
TEST(SidebarSelectionChange, RemembersTitlesAndSearches) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    l.view().expandAll();

    // The first change after the sidebar opened is the sidebar's own.
    s.isPreserveSelectionItem = true;
    // This selection uses up both flags and leaves no trace: nothing is saved and nothing is
    // searched. The next one counts as the user's.
    l.select("B");
    EXPECT_FALSE(s.isFirstOpen);
    EXPECT_FALSE(s.isPreserveSelectionItem);
    EXPECT_FALSE(defaults().contains("SidebarSelectedItem"));
    EXPECT_TRUE(s.searches.empty());

    // A top-level folder with an alias is remembered and titled by it; the first saved selection
    // leaves the content selection alone.
    defaults().setValue("SelectedContens", QVariantList{"c1"});
    // Index and record are fetched before the alias is set, because named() goes by the shown
    // text.
    const QModelIndex library = l.named("Library");
    const SidebarNode libraryRecord = l.record("Library");
    l.element("Library")->setValue("My Library", "aliasName");
    l.view().selectionModel()->setCurrentIndex(library, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    // The alias takes the place of the folder's name, while the object id stays the folder's own.
    // The index 0 is the first appearance of the folder.
    QVariantMap expected = remembered(1, "My Library", l.store.id("Library"));
    expected.insert("index", 0);
    EXPECT_EQ(defaults().value("SidebarSelectedItem").toMap(), expected);
    EXPECT_EQ(defaults().value("mainWindowTitleKey"), QVariant("My Library"));
    EXPECT_EQ(s.preSelectedItem, expected);
    EXPECT_EQ(l.view().currentSelectedItem, libraryRecord);
    ASSERT_EQ(s.searches.size(), 1u);
    EXPECT_EQ(s.searches[0].query,
              Query::queryByFolderID(l.store.id("Library"),
                                     itemString(libraryRecord, QVSidebarItemKey::fullPath).value())
                  .asDictionary());
    EXPECT_EQ(defaults().value("SelectedContens").toList(), QVariantList{"c1"});
    // The click's defaults went in one write, before its search left.
    ASSERT_EQ(s.batches.size(), 1);
    // A map gives its keys in sorted order, capitals before small letters, so this list has to be
    // written in that order too.
    EXPECT_EQ(s.batches[0].keys(),
              (QStringList{"SidebarSelectedItem", "mainWindowTitleKey", "refreshBtnIsEnabled"}));
    EXPECT_EQ(s.selectedAtDispatch.toMap(), expected);

    // Another row shows the same folder: the content selection stays; another folder forgets it,
    // except during a preserved re-selection, which does not search either.
    l.view().currentSelectedItem = l.record("A");
    l.select("LinkA");
    EXPECT_EQ(defaults().value("SelectedContens").toList(), QVariantList{"c1"});
    s.isPreserveSelectionItem = true;
    l.select("B");
    EXPECT_EQ(defaults().value("SelectedContens").toList(), QVariantList{"c1"});
    // The preserved selection of B added no search, yet the window title below did change to B:
    // preserving holds back the search and the forgetting, not the title.
    EXPECT_EQ(s.searches.size(), 2u);
    EXPECT_EQ(defaults().value("mainWindowTitleKey"), QVariant("B"));
    // Cleared by hand, so that D1 is handled as an ordinary selection again.
    s.isPreserveSelectionItem = false;
    l.select("D1");
    EXPECT_EQ(defaults().value("SelectedContens").toList(), QVariantList());
    EXPECT_EQ(s.searches.size(), 3u);

    // Deselecting everything writes nothing.
    forgetDefaults();
    // The keys were cleared just before, so anything written by the deselection would show up.
    l.view().selectionModel()->clearSelection();
    EXPECT_FALSE(defaults().contains("SidebarSelectedItem"));
    EXPECT_EQ(s.searches.size(), 3u);
}

// The selected row is the trash in every case. What decides about the search is the saved row:
// with the trash saved there is none, with This PC or nothing saved there is one.
TEST(SidebarSelectionChange, AfterAFullReloadASavedRowOtherThanThisPCDoesNotSearch) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    l.passFirstOpen();
    struct Case {
        QVariant saved;
        bool searches;
    };
    for (const Case& c : {Case{remembered(12, "Trash", ""), false}, Case{remembered(6, "This PC", ""), true},
                          Case{QVariant(), true}}) {
        defaults().setValue("SidebarSelectedItem", c.saved);
        s.searches.clear();
        // Without this the trash would still be selected from the round before, and selecting it
        // again would be no change.
        l.view().selectionModel()->clearSelection();
        // The selection uses this flag up, as the check below shows, so each round sets it again.
        s.isInitFolders = true;
        l.select("T:IDS_SidebarItem_Name_Trash");
        EXPECT_FALSE(s.isInitFolders);
        EXPECT_EQ(s.searches.size(), c.searches ? 1u : 0u);
        EXPECT_EQ(defaults().value("SidebarSelectedItem"), c.saved) << "nothing saved";
        EXPECT_FALSE(defaults().contains("mainWindowTitleKey"));
    }
}

// Each case stores two lists, applies them to a fresh sidebar and notes which rows are open
// afterwards.
TEST(SidebarRememberedState, ExpansionFromTheStoredDefaults) {
    Library l;
    const QString a = l.store.id("A");
    struct Case {
        const char* what;
        QVariant smart, collapses;
        QStringList open;
    };
    // The stored name "PC" is not the name that the row shows; the kind 6 is enough to find it.
    const QVariantList thisPCClosed{
        QVariantMap{{"SelectedItemType", 6}, {"SelectedItemName", "PC"}, {"IsItemExpanded", false}}};
    const QVariantList thisPCOpen{
        QVariantMap{{"SelectedItemType", 6}, {"SelectedItemName", "PC"}, {"IsItemExpanded", true}}};
    // The appearance of A under Library and that of its alias.
    const qint64 here = itemInteger(l.element("A"), "index").value();
    // A folder shown in two places has one object id but a different index for each row, and the
    // cases below rely on that difference.
    const qint64 there = itemInteger(l.element("LinkA"), "index").value();
    ASSERT_NE(here, there);
    // A remembered close is found by the object id together with the index, so it speaks of one
    // appearance of A and not of the other.
    auto collapse = [&](qint64 index) {
        return QVariantList{QVariantMap{
            {"CollapseFolderObjectID", a}, {"CollapseFolderIndex", index}, {"CollapseFolderType", 1}}};
    };
    // Library and A are open in the folder data; Docs and B are not, and so appear in no expected
    // list. An absent or mistyped list opens This PC, but an empty list leaves it closed, and then
    // no folder below it opens. With This PC open, a close stored for A's place under Library
    // leaves LinkA open, and one stored for the alias leaves A open.
    const Case cases[] = {
        {"nothing stored", {}, {}, {"T:IDS_SidebarItem_Name_ThisPC", "Library", "A", "LinkA"}},
        {"not a list",
         QString("x"),
         QVariantList{"x"},
         {"T:IDS_SidebarItem_Name_ThisPC", "Library", "A", "LinkA"}},
        {"This PC remembered closed", thisPCClosed, {}, {}},
        {"an empty list", QVariantList(), {}, {}},
        {"This PC open, A closed here",
         thisPCOpen,
         collapse(here),
         {"T:IDS_SidebarItem_Name_ThisPC", "Library", "LinkA"}},
        {"A closed at its other place",
         thisPCOpen,
         collapse(there),
         {"T:IDS_SidebarItem_Name_ThisPC", "Library", "A"}},
    };
    for (const Case& c : cases) {
        // A new sidebar for every case, since rows opened by the case before would otherwise still
        // be open.
        l.open();
        defaults().setValues({{"ExpandedSmartViewItems", c.smart}, {"CollapseFolderItems", c.collapses}});
        l.sidebar->expandSidebarItems(l.sidebar->vm.sidebarTree);
        QStringList open;
        // named() also reaches rows below a closed parent, so a folder can be asked about even
        // while This PC is closed.
        for (const char* name : {"T:IDS_SidebarItem_Name_ThisPC", "Library", "A", "B", "Docs", "LinkA"})
            if (l.view().isExpanded(l.named(name))) open << name;
        EXPECT_EQ(open, c.open) << c.what;
    }
    // A folder to select opens This PC whatever is remembered.
    defaults().setValue("ExpandedSmartViewItems", thisPCClosed);
    l.open();
    // No folder here has this id. That a folder is wanted at all is enough to open This PC against
    // the stored close.
    l.sidebar->wantToBeSelectedFolderID = QString("F");
    l.sidebar->expandSidebarItems(l.sidebar->vm.sidebarTree);
    EXPECT_TRUE(l.view().isExpanded(l.named("T:IDS_SidebarItem_Name_ThisPC")));
}

TEST(SidebarRememberedState, SelectionFromTheStoredDefaults) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    l.view().expandAll();
    l.passFirstOpen();
    // Selection and preSelectedItem are emptied first, so the name returned and the item checked
    // afterwards can only come from this restore.
    auto restore = [&](const QVariant& stored) {
        l.view().selectionModel()->clearSelection();
        s.preSelectedItem.reset();
        defaults().setValue("SidebarSelectedItem", stored);
        s.selectDefaultSidebarItem();
        return l.selectedName();
    };
    // A remembered row may consist of a folder id alone; it is then found by that, without kind,
    // name or object id.
    const QString a1FolderID = itemString(l.record("A1"), QVSidebarItemKey::folderID).value();
    const QString thisPCFolderID = QStringLiteral("PC-folder");
    // The folder data manager is shared and outlives this test, so the id given to This PC here is
    // removed again below. Remembered by its folder id, This PC is expected to leave nothing
    // selected.
    QVFolderDataManager::shared().thisPCFolder->setValue(thisPCFolderID, QVSidebarItemKey::folderID);
    EXPECT_EQ(restore(QVariantMap{{"SelectedItemFolderID", a1FolderID}}), "A1");
    EXPECT_EQ(s.preSelectedItem, (QVariantMap{{"SelectedItemFolderID", a1FolderID}}));
    EXPECT_EQ(restore(QVariantMap{{"SelectedItemFolderID", thisPCFolderID}}), "");
    QVFolderDataManager::shared().thisPCFolder->removeValue(QVSidebarItemKey::folderID);

    // A scan-history period by its object id; the history group holds only the recent scans.
    EXPECT_EQ(restore(remembered(27, "", "SidebarItemID_RecentlyScan")),
              "T:IDS_SidebarItem_Name_RecentlyScan");
    // A folder's appearance by its index: a folder remembered at index 1 is its alias.
    QVariantMap atAlias = remembered(1, "A", l.store.id("A"));
    // The object id alone would fit both A and LinkA; the index settles which of the two rows is
    // meant.
    atAlias.insert("index", int(itemInteger(l.element("LinkA"), "index").value()));
    EXPECT_EQ(restore(atAlias), "LinkA");
    // A top-level folder whose id is gone is found by its name, with the three entries.
    EXPECT_EQ(restore(remembered(1, "Library", "gone")), "Library");
    // The stale id "gone" is replaced by the one the folder has now, so the next restore can go by
    // the id.
    EXPECT_EQ(s.preSelectedItem, remembered(1, "Library", l.store.id("Library")));
    // Nothing that matches, or a remembered row of the wrong form, keeps the selection.
    l.select("B");
    // Called directly and not through restore, which would clear the selection that has to
    // survive. The second attempt has the right object id, but its kind is the text "1", and that
    // is enough to turn it down.
    s.selectSidebarItem(s.vm.sidebarTree, remembered(1, "Nowhere", "gone-too"));
    s.selectSidebarItem(s.vm.sidebarTree,
                        QVariantMap{{"SelectedItemType", "1"}, {"SelectedItemObjID", l.store.id("A")}});
    EXPECT_EQ(l.selectedName(), "B");
    // Nothing remembered: the first folder of This PC.
    EXPECT_EQ(restore(QString("not a dictionary")), "Library");
}

// Saves through the user's own actions, restarts, restores, and then compares both the rows and
// the stored values.
TEST(SidebarRememberedState, ARestartRestoresTheThreeKeysExactly) {
    Library l;
    l.view().expandAll();
    // From here on, selections are saved as the user's; while the flag for the first opening was
    // set, the pick below would not be.
    l.passFirstOpen();
    // The user closes A and Docs, opens the tags and picks A1 under the alias.
    l.view().collapse(l.named("A"));
    l.view().expand(l.named("T:IDS_SidebarItem_Name_Tag"));
    l.view().collapse(l.named("Docs"));
    // A1 is picked by position below LinkA, because named("A1") would give the one under Library,
    // whose parent has just been closed.
    const QModelIndex linkA = l.named("LinkA");
    l.view().expand(linkA);
    l.view().selectionModel()->setCurrentIndex(
        l.model().index(0, 0, linkA), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QVariantMap before{{"SidebarSelectedItem", defaults().value("SidebarSelectedItem")},
                             {"ExpandedSmartViewItems", defaults().value("ExpandedSmartViewItems")},
                             {"CollapseFolderItems", defaults().value("CollapseFolderItems")}};
    // Checks that there is something to restore. With empty values before the restart, the
    // comparison at the end would prove nothing.
    ASSERT_EQ(before.value("SidebarSelectedItem").toMap().value("SelectedItemObjID"), l.store.id("A1"));
    ASSERT_FALSE(before.value("CollapseFolderItems").toList().isEmpty());

    // After the restart the same rows are open and the same row selected, and the keys are as
    // they were.
    l.open();
    // Taken anew after open(), which destroyed the former sidebar.
    SearchingSidebar& s = *l.sidebar;
    // Folders first, then the smart rows, and the selection last: the row to select lies inside
    // LinkA, which the first step opens.
    s.expandSidebarItems(s.vm.sidebarTree);
    s.expandSmartViewItems(s.vm.sidebarTree);
    s.selectDefaultSidebarItem();
    EXPECT_FALSE(l.view().isExpanded(l.named("A")));
    EXPECT_TRUE(l.view().isExpanded(l.named("T:IDS_SidebarItem_Name_Tag")));
    EXPECT_TRUE(l.view().isExpanded(l.named("LinkA")));
    EXPECT_EQ(s.preSelectedItem, before.value("SidebarSelectedItem").toMap());
    // Restoring opens, closes and selects rows, all of which could write to the defaults. The
    // lists must neither grow nor lose an entry, and the selection must keep its index.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(defaults().value(it.key()), it.value()) << qPrintable(it.key());
}

// Follows the two remembered lists through opens and closes: smart rows keep one entry each with
// their latest state, while folders have an entry only as long as they are closed.
TEST(SidebarExpansion, OpensAndClosesAreRemembered) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    l.passFirstOpen();
    const QModelIndex tags = l.named("T:IDS_SidebarItem_Name_Tag");
    l.view().expand(tags);
    l.view().collapse(tags);
    l.view().expand(tags);
    l.view().collapse(tags);
    // Two opens and two closes leave a single entry, since each change replaces the one stored for
    // the same row.
    EXPECT_EQ(defaults().value("ExpandedSmartViewItems").toList(),
              (QVariantList{QVariantMap{{"SelectedItemType", 16},
                                        {"SelectedItemName", "T:IDS_SidebarItem_Name_Tag"},
                                        {"IsItemExpanded", false}}}));

    // A shown twice: closed under Library while open as LinkA, the close is remembered once, and
    // the library's flag is left alone until no row shows it open.
    l.view().expandAll();
    // Opening all rows reported states of its own, which are dropped here.
    s.expandedStates.clear();
    const QString a = l.store.id("A");
    const QModelIndex underLibrary = l.named("A");
    // The first close adds an entry, the open takes it away and the second close adds it again,
    // which leaves one.
    l.view().collapse(underLibrary);
    l.view().expand(underLibrary);
    l.view().collapse(underLibrary);
    const QVariantList once{QVariantMap{{"CollapseFolderObjectID", a},
                                        {"CollapseFolderIndex", itemInteger(l.element("A"), "index").value()},
                                        {"CollapseFolderType", qlonglong(1)}}};
    EXPECT_EQ(defaults().value("CollapseFolderItems").toList(), once);
    // Neither close was reported, because LinkA still showed A open; only the open in between was.
    // The false follows when LinkA is closed too.
    EXPECT_EQ(s.expandedStates, (QList<QPair<QString, bool>>{{a, true}}));
    l.view().collapse(l.named("LinkA"));
    EXPECT_EQ(s.expandedStates.last(), qMakePair(a, false));
    // Two entries with the same object id, one for each place.
    EXPECT_EQ(defaults().value("CollapseFolderItems").toList().size(), 2);
    // One open removes the remembered close of that place.
    l.view().expand(underLibrary);
    EXPECT_EQ(defaults().value("CollapseFolderItems").toList().size(), 1);

    // Closing the folder of the selected row selects the folder.
    l.view().expandAll();
    l.select("A1");
    // The A1 selected here is the one under Library, and it disappears with this close, so the
    // selection moves up to A.
    l.view().collapse(l.named("A"));
    EXPECT_EQ(l.selectedName(), "A");

    // Mistyped stored lists are replaced, a close of an element that is no item changes nothing.
    defaults().setValue("ExpandedSmartViewItems", QVariantList{1, 2});
    l.view().collapse(tags);
    // The two numbers are no entries and are dropped, so only the one for the tags is left.
    EXPECT_EQ(defaults().value("ExpandedSmartViewItems").toList().size(), 1);
    // The notification is made by hand, with the number 5 where the closed element should be, a
    // thing the view cannot be made to send by closing a row.
    s.shouldCollapseItem(
        qv::Notification{"NSOutlineViewItemDidCollapseNotification", nullptr, {{"NSObject", 5}}});
    EXPECT_EQ(defaults().value("ExpandedSmartViewItems").toList().size(), 1);
}

TEST(SidebarExpansion, AFolderRememberedOpenIsOpenedOnceItHoldsFolders) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    l.passFirstOpen();
    // E, remembered open, is known to hold no folders: there is nothing to open and nothing to tell.
    l.store.add({S("E", "Library", 1, true)});
    // Library's children are applied again as a full list, with the new folder E beside A and B.
    l.apply(T::loadChidren, QVariantList{l.store.id("Library"), l.store.records({"A", "B", "E"})});
    l.apply(T::loadChidren, QVariantList{l.store.id("E"), QVariantList()});
    const QString e = l.store.id("E");
    // Makes sure of the starting point: E's child list is empty.
    ASSERT_EQ(itemChildren(l.element("E")), SidebarNodeList());
    // Whatever was reported while the tree was set up is dropped, so the checks below see only
    // this pass.
    s.expandedStates.clear();
    s.expandFolderItems({l.element("E")});
    EXPECT_FALSE(l.view().isExpanded(l.named("E")));
    EXPECT_TRUE(s.expandedStates.isEmpty());

    // Its first folder: the same pass opens it, as the user's open would.
    l.store.add({S("E1", "E")});
    l.apply(T::loadChidren, QVariantList{e, l.store.records({"E1"})});
    // The element is looked up again, since apply() has given the model a new copy of the tree.
    // The open is now also reported, exactly once.
    s.expandFolderItems({l.element("E")});
    EXPECT_TRUE(l.view().isExpanded(l.named("E")));
    EXPECT_EQ(s.expandedStates, (QList<QPair<QString, bool>>{{e, true}}));
}

TEST(SidebarExpansion, SmartRowsAreMatchedByKindAcrossLanguages) {
    Library l;
    defaults().setValue("ExpandedSmartViewItems",
                        QVariantList{QVariantMap{{"SelectedItemType", 16},
                                                 {"SelectedItemName", "Etiquetas"},
                                                 {"IsItemExpanded", true}},
                                     QVariantMap{{"SelectedItemType", 13}, {"IsItemExpanded", "yes"}}});
    // The tags open although their stored name is in another language, because kind 16 matches.
    // The history stays closed: "yes" is a text and not a true or false, and a plain conversion by
    // QVariant would have counted it as true.
    l.sidebar->expandSmartViewItems(l.sidebar->vm.sidebarTree);
    EXPECT_TRUE(l.view().isExpanded(l.named("T:IDS_SidebarItem_Name_Tag")));
    EXPECT_FALSE(l.view().isExpanded(l.named("T:IDS_SidebarItem_Name_History")));
}

TEST(SidebarExpansion, OpeningTheReceiptsRefreshesThemOnceAfterANewScannerKind) {
    QApplication& application = app();
    (void)application;
    forgetDefaults();
    // This function is the environment's isCondorEZRAdd; together with the two set below it
    // controls the refresh.
    SearchingSidebar s([] { return true; });
    testing::internal::CaptureStdout();
    s.load();
    testing::internal::GetCapturedStdout();
    bool needUpdate = true;
    // Both functions work on the same local variable, so the sidebar's clearing of the need is
    // what it reads the next time.
    s.isCondorEZRNeedUpdate = [&] { return needUpdate; };
    s.clearCondorEZRNeedUpdate = [&] { needUpdate = false; };
    // The rows are taken by position, and the check below makes sure that row 4 really is the
    // document types.
    const QModelIndex tags = s.model()->index(5, 0), docTypes = s.model()->index(4, 0);
    ASSERT_EQ(docTypes.data(SidebarModel::KindRole).toInt(), int(K::docTypes));
    s.slidebarView()->expand(tags);
    EXPECT_EQ(s.receiptRefreshes, 0) << "another row";
    // The handler is called directly, twice with the same row. The first call refreshes and clears
    // the need, the second finds nothing to do, which leaves one refresh.
    s.outlineViewItemDidExpand(qv::Notification{
        "NSOutlineViewItemDidExpandNotification", nullptr, {{"NSObject", nodeVariant(s.vm.sidebarTree[4])}}});
    s.outlineViewItemDidExpand(qv::Notification{
        "NSOutlineViewItemDidExpandNotification", nullptr, {{"NSObject", nodeVariant(s.vm.sidebarTree[4])}}});
    EXPECT_EQ(s.receiptRefreshes, 1);
    EXPECT_FALSE(needUpdate);
}

TEST(SidebarSearch, SearchesAndTheLastSearchAgainReachTheStore) {
    QApplication& application = app();
    (void)application;
    forgetDefaults();
    const Query last = Query::queryAllTagged();
    // The state is given a last search made from the search bar; reSearchContents() below has to
    // find it there.
    auto store = qv::redux::Store<qv::redux::StateDict>::createStore(
        qv::redux::DummyReducer().reducer(),
        qv::redux::StateDict{
            {"SearchDic", QVariantMap{{"searchDic", QVariant::fromValue(QVHSearchDataModel{
                                                        last, searchWhereType::searchbar})}}}});
    QList<qv::redux::ActionPtr> sent;
    // Actions are recorded and go no further, so the state stays as given above, and the trash
    // search does not become the last search.
    store->replaceDispatchFunction([&](const qv::redux::ActionPtr& a) {
        sent << a;
        return a;
    });
    // Uses RecordingSidebar and not SearchingSidebar, whose overrides would keep the searches from
    // reaching the store.
    RecordingSidebar s({marked, {}, {}, [store] { return store; }});
    // The search's conditions (the store's search adds its sort and batch size to the query).
    auto conditions = [](const Query& q) {
        // Compares the conditions one by one as dictionaries, leaving out what is added around
        // them.
        QVariantList out;
        for (const auto& p : q.queryPredicates())
            out << p.asDictionary();
        return out;
    };
    // Three calls, three actions in order: a search for the trash, the emptying of the files for
    // the group header, and the last search again.
    s.dispatchSidebarItemActionForSearch(item(12, ""));
    s.dispatchSidebarItemActionForSearch(item(4, ""));
    s.reSearchContents();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0]->type(), toString(QVFileActionType::search));
    const auto trash = sent[0]->payload().value<QVHSearchDataModel>();
    EXPECT_EQ(trash.whereType, searchWhereType::sidebar);
    EXPECT_EQ(conditions(*trash.queryPredicate), conditions(Query::queryAllContents(true)));
    EXPECT_EQ(sent[1]->type(), toString(QVFileActionType::emptyfilesstate));
    const auto again = sent[2]->payload().value<QVHSearchDataModel>();
    // The repeated search keeps the place it first came from, the search bar, and does not become
    // one of the sidebar's.
    EXPECT_EQ(again.whereType, searchWhereType::searchbar);
    EXPECT_EQ(conditions(*again.queryPredicate), conditions(last));
}

TEST(SidebarObservations, NotificationsFromAWorkerAreHandledOnTheGuiThread) {
    Library l;
    SearchingSidebar& s = *l.sidebar;
    // post() runs on the worker. After the join it has returned, so an entry found at that point
    // could only come from handling on the worker itself.
    std::thread worker(
        [] { qv::NotificationCenter::defaultCenter().post("ShouldUpdateFolderNotification"); });
    worker.join();
    EXPECT_TRUE(s.onGuiThread.isEmpty()) << "not handled on the worker";
    // Ten seconds at most, so a notification that never arrives fails the check below and does not
    // hang the test. Events are handled in turns of up to 50 milliseconds.
    QDeadlineTimer deadline(10000);
    while (s.onGuiThread.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One entry, and true: handled once so far, and on the GUI thread.
    EXPECT_EQ(s.onGuiThread, QList<bool>{true});
}

TEST(SidebarExpansion, ClosingALoadingFolderStopsItsSpinner) {
    QApplication& application = app();
    (void)application;
    forgetDefaults();
    SearchingSidebar s;
    testing::internal::CaptureStdout();
    s.load();
    testing::internal::GetCapturedStdout();
    // An empty tree leaves This PC with its loading row as first child.
    Tree empty;
    s.model()->applyFolderCopy(copyFolderTree(empty.model()));
    QVHFolderListOutlineView& v = *s.slidebarView();
    v.setAnimated(false);
    const QModelIndex thisPC = s.model()->index(1, 0);
    v.expand(thisPC);
    // Lets the work posted by opening the row run, before its spinner is asked for.
    QCoreApplication::processEvents();
    QVGuruImageView* spinner = v.loadingSpinner(s.model()->index(0, 0, thisPC));
    ASSERT_TRUE(spinner);
    // The timer must be running here, or the zero after the close would say nothing.
    ASSERT_NE(spinner->timmer(), 0u);
    v.collapse(thisPC);
    // No events are handled between the close and this check, so a stop that was only posted for
    // later would fail it.
    EXPECT_EQ(spinner->timmer(), 0u) << "stopped by the close itself";
}

} // namespace
