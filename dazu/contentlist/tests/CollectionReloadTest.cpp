// The reload pass of the collection controllers: the selection restored by object id after each new
// list, when a reload scrolls, the pending selection of contents not shown yet, the open history, the
// fixed orders and the re-sort's re-query; and keeping an item in view as arithmetic.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;
namespace FS = QVHFocusScroll;

// One store serves the whole process. What a test writes here is seen by each controller it makes,
// and stays until it is overwritten.
QVHSelectionDefaults& sel() {
    return QVHSelectionDefaults::shared();
}
const QString kSelected = QLatin1String(GroupingDefaultsKey::SelectedContens);

// Record i has the id c followed by i and sits at position i. The days repeat after twenty
// records, so contents(40) gives twenty days of two records each, with c10 and c30 on the same
// day.
QVariantList contents(int n, int firstDay = 1) {
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << content(QStringLiteral("c%1").arg(i), QStringLiteral("T%1").arg(i), firstDay + i % 20);
    return out;
}

// Index paths are turned back into ids through the controller's grouped list. This needs a
// selection that fits the current list, as a path left over from a longer one would read past its
// end.
QStringList selectedIds(QVHCollectionViewCtl& ctl) {
    QStringList ids;
    const QVHGroupedList& g = ctl.getCollectionViewDataSource();
    for (const QVHIndexPath& p : ctl.eventView()->selectionIndexPaths())
        ids << g[p.section][p.item].toMap().value(QLatin1String(K::objectIdKey)).toString();
    return ids;
}

// Gives each test clean defaults and a queue of deferred steps that it runs by hand. The
// controllers' callbacks and the observers write their results into the members below, so a
// controller must not outlive the fixture.
class Reload : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_reload_tests");
        // Defaults outlast a single test, and a sort key or scan list left by another one would
        // change order and grouping here.
        for (const char* k : {"SortKey", "ascendingTag", "arrSortInfos", "isQcloud", "ScanDataObjectIds"})
            Defaults::standard()->remove(QLatin1String(k));
        sel().setIds(kSelected, {});
        auto& center = NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver(QLatin1String(SelectionNotification::MetaViewUpdate), nullptr,
                                            [this](const Notification& n) {
                                                const QVariant o = n.userInfo.value("object");
                                                // Only messages with an empty object list are
                                                // counted, the ones that tell the preview nothing is
                                                // selected.
                                                if (o.toList().isEmpty()) ++emptyMeta;
                                            }));
        tokens.push_back(center.addObserver(
            QLatin1String(SelectionNotification::updateContentSelState), nullptr,
            [this](const Notification& n) {
                counts << n.userInfo.value("object").toMap().value("selectCount").toLongLong();
            }));
    }
    void TearDown() override {
        // The notification center outlives the fixture and the observers hold its address, so they
        // must be removed before it goes.
        for (ObserverToken t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        sel().setIds(kSelected, {});
    }
    std::unique_ptr<QVHCollectionViewCtl> make(bool thumbnail = false) {
        std::unique_ptr<QVHCollectionViewCtl> ctl;
        if (thumbnail)
            ctl = std::make_unique<QVHThumbnailViewCtl>(env.environment());
        else
            ctl = std::make_unique<QVHSummaryDataViewCtl>(env.environment());
        // The height of 300 is fixed before data arrives, since the scroll checks depend on how
        // many rows fit.
        ctl->view()->resize(400, 300);
        ctl->reloadServices.updateNoDataQuickLook = [this] { ++noData; };
        // The search is read from the fixture at the time of the call, so a test may set or change
        // it after making the controller.
        ctl->reloadServices.storedSearch = [this] { return search; };
        // Records the request and answers with dispatchWorks. No search runs and no new list comes
        // back; a test that wants one calls setDataSource itself.
        ctl->reloadServices.searchFiles = [this](const db::QVContentQueryPredicate& p, searchWhereType w) {
            asked.push_back({p, w});
            return dispatchWorks;
        };
        return ctl;
    }
    // Runs deferred steps until none is left, including those queued by a step. Checks placed
    // before this call see what happened at once, checks after it see the delayed part too.
    void runSteps() {
        while (env.runNext()) {
        }
    }
    ManualEnvironment env;
    std::vector<ObserverToken> tokens;
    int emptyMeta = 0, noData = 0;
    // One entry for each selection count message, so both the number of messages and their values
    // can be checked.
    QList<qint64> counts;
    std::optional<QVHSearchDataModel> search;
    std::vector<std::pair<db::QVContentQueryPredicate, searchWhereType>> asked;
    // The answer of searchFiles; false stands for a search that could not be started.
    bool dispatchWorks = true;
};

TEST_F(Reload, SavedSelectionsAfterEachKindOfUpdate) {
    struct Case {
        const char* name;
        QStringList saved;
        QVHListPushFlags flags;
        // Tells whether the second list still holds c3, the saved id of the first three cases.
        bool listHoldsC3;
        QStringList selected, savedAfter;
        bool toldEmpty;
    };
    QVHListPushFlags meta, plain, found;
    meta._bMetaUpdate = true;
    found._bUpdateWithSearch = true;
    // A plain update keeps a saved id that has left the list, while a search drops it. With
    // nothing saved, a search selects c5, the record with the latest day among the six.
    const Case cases[] = {
        {"still listed after an edit", {"c3"}, meta, true, {"c3"}, {"c3"}, false},
        {"gone after a plain update", {"c3"}, plain, false, {}, {"c3"}, true},
        {"gone after a search", {"c3"}, found, false, {}, {}, true},
        {"nothing saved before a search", {}, found, true, {"c5"}, {"c5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctl = make();
        ctl->setDataSource(contents(2));
        // Saved after the first list of two, so the outcome comes from the second reload alone.
        // The counter is reset for the same reason.
        sel().setIds(kSelected, c.saved);
        emptyMeta = 0;
        QVHListPushFlags f = c.flags;
        f._strActionType = QStringLiteral("action");
        ctl->setFlags(f);
        QVariantList list = contents(6);
        if (!c.listHoldsC3) list.removeAt(3);
        ctl->setDataSource(list);
        runSteps(); // a search result is reloaded at the end of the turn
        EXPECT_EQ(selectedIds(*ctl), c.selected);
        EXPECT_EQ(sel().ids(kSelected), c.savedAfter);
        EXPECT_EQ(emptyMeta > 0, c.toldEmpty);
        runSteps();
    }
}

TEST_F(Reload, WhenAReloadScrollsToTheSelection) {
    // Forty rows of 100 points under day headers: c30 is far below the first screen.
    auto ctl = make();
    QVHSummaryAndThumbnailEventView* view = ctl->eventView();
    sel().setIds(kSelected, {"c30"});
    QVHListPushFlags mode;
    mode._bModeIsbeChanged = true;
    ctl->setFlags(mode);
    ctl->setDataSource(contents(40));
    // The selection is restored within setDataSource itself; just the scrolling waits for a
    // deferred step.
    EXPECT_EQ(selectedIds(*ctl), QStringList{"c30"});
    EXPECT_EQ(view->scrollY(), 0) << "the first switch scrolls 0.2 s later";
    runSteps();
    EXPECT_GT(view->scrollY(), 0);

    // A data-sync request from an item: its first reply does not scroll, the next does.
    view->scrollToY(0);
    QVHListPushFlags sync;
    sync._bUpdateWithSync = true;
    ctl->setFlags(sync);
    // False marks the coming reply as the first. That reload leaves the scroll position alone and
    // sets the member to true, which lets the next reply scroll to c30.
    ctl->_bSelFileToSync = false;
    ctl->setDataSource(contents(41));
    EXPECT_EQ(view->scrollY(), 0);
    EXPECT_TRUE(ctl->_bSelFileToSync);
    ctl->setDataSource(contents(40));
    EXPECT_GT(view->scrollY(), 0);

    // A plain update keeps the place.
    view->scrollToY(0);
    ctl->setFlags({});
    // c30 is still restored as the selection here. Without a flag that asks for it, restoring does
    // not scroll.
    ctl->setDataSource(contents(41));
    EXPECT_EQ(view->scrollY(), 0);
    EXPECT_EQ(selectedIds(*ctl), QStringList{"c30"});
}

TEST_F(Reload, SearchResultsTypedQuicklyAreReloadedOncePerTurnWithTheNewest) {
    auto ctl = make();
    ctl->setDataSource(contents(2));
    const int before = ctl->reloadCount();
    QVHListPushFlags found;
    found._bUpdateWithSearch = true;
    ctl->setFlags(found);
    // The three lists arrive before any deferred step has run. They share one reload, which takes
    // the last list, so the lists of 5 and 4 are never shown.
    for (int n : {5, 4, 3})
        ctl->setDataSource(contents(n));
    EXPECT_EQ(ctl->reloadCount(), before);
    runSteps();
    EXPECT_EQ(ctl->reloadCount(), before + 1);
    ASSERT_FALSE(ctl->getCollectionViewDataSource().isEmpty());
    // Records are grouped by day, so the rows have to be added up over the sections.
    qint64 shown = 0;
    for (const QVariantList& section : ctl->getCollectionViewDataSource())
        shown += section.size();
    EXPECT_EQ(shown, 3);
}

TEST_F(Reload, ADeferredScrollOfAnOlderListDoesNothing) {
    auto ctl = make();
    sel().setIds(kSelected, {"c30"});
    QVHListPushFlags mode;
    mode._bModeIsbeChanged = true;
    ctl->setFlags(mode);
    ctl->setDataSource(contents(40));
    // The scroll for the first list is still queued when the second arrives. When it runs, it must
    // notice that its list has been replaced and leave the view at the top.
    ctl->setFlags({});
    ctl->setDataSource(contents(41));
    runSteps();
    EXPECT_EQ(ctl->eventView()->scrollY(), 0);
    EXPECT_EQ(selectedIds(*ctl), QStringList{"c30"});
}

TEST_F(Reload, IdsNotShownYetAreSelectedAndScrolledToWhenTheirListArrives) {
    for (bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail ? "thumbnail" : "summary");
        auto ctl = make(thumbnail);
        ctl->setDataSource(contents(3));
        // c35 is not among the three records. It is saved as the selection and bSearchFile marks
        // it as awaited, while the view has nothing to select yet.
        ctl->selecteFilesAndScrollToSelectedFile({"c35"});
        EXPECT_TRUE(ctl->bSearchFile);
        EXPECT_EQ(sel().ids(kSelected), QStringList{"c35"});
        EXPECT_TRUE(selectedIds(*ctl).isEmpty());
        ctl->setFlags({});
        // The flags are plain, so this scroll comes from the awaited id. c35 falls on day 16 of
        // 20: whole days stand before it in either direction, more than a view of 300 points can
        // show.
        ctl->setDataSource(contents(40));
        EXPECT_EQ(selectedIds(*ctl), QStringList{"c35"});
        EXPECT_FALSE(ctl->bSearchFile);
        EXPECT_GT(ctl->eventView()->scrollY(), 0);
        // Shown ones are selected, published and scrolled to at once.
        ctl->eventView()->scrollToY(0);
        // An id that is in no list is dropped when another one is found: the saved selection
        // becomes c39 alone.
        ctl->selecteFilesAndScrollToSelectedFile({"c39", "nobody"});
        EXPECT_EQ(selectedIds(*ctl), QStringList{"c39"});
        EXPECT_EQ(sel().ids(kSelected), QStringList{"c39"});
        EXPECT_GT(ctl->eventView()->scrollY(), 0);
        runSteps();
    }
}

TEST_F(Reload, EmptyListsFavouritesAndTheSelectionCount) {
    auto ctl = make();
    ctl->setDataSource(contents(5));
    EXPECT_TRUE(counts.isEmpty()) << "no count without isQcloud";
    // The value is false and counts are sent all the same: what matters is that the key is
    // present.
    Defaults::standard()->setValue(QStringLiteral("isQcloud"), false);
    sel().setIds(kSelected, {"c1", "c2"});
    ctl->setDataSource(contents(6));
    EXPECT_EQ(counts, QList<qint64>{2});

    // A favourite toggled on one item: only it is redrawn, the selection published as it is.
    counts.clear();
    // A full reload would queue a layout step. An unchanged number of steps shows that the reload
    // was confined to the item.
    const int reloadsBefore = int(env.steps.size());
    // Names the record whose star changed. The reload uses this list up, so it is empty afterwards
    // and does not affect the next one.
    ctl->_arrFavoriteObjectID = {"c1"};
    QVariantList starred = contents(6);
    // toMap returns a copy, so the changed map has to be put back into the list.
    QVariantMap one = starred[1].toMap();
    one[QLatin1String(K::isFavoriteKey)] = true;
    starred[1] = one;
    ctl->setDataSource(starred);
    EXPECT_EQ(int(env.steps.size()), reloadsBefore) << "no layout step after reloading one item";
    EXPECT_EQ(counts, QList<qint64>{2});
    EXPECT_TRUE(ctl->_arrFavoriteObjectID.isEmpty());

    // An empty list: nothing left to select, and the empty preview.
    emptyMeta = noData = 0;
    ctl->eventView()->records.isMouseActionEnd = false;
    ctl->eventView()->records.isMouseActionEnd = true;
    ctl->setDataSource({});
    EXPECT_TRUE(ctl->getCollectionViewDataSource().isEmpty());
    EXPECT_GT(emptyMeta, 0);
    EXPECT_GT(noData, 0);
    EXPECT_TRUE(ctl->eventView()->records.selCommonContentsObjectIDs.isEmpty());
    Defaults::standard()->remove(QStringLiteral("isQcloud"));
    runSteps();
}

TEST_F(Reload, FixedOrdersOfTheScanAndOpenHistories) {
    // The toolbar asks for titles in ascending order. The two histories must ignore that and sort
    // by their own date, latest first; the plain folder follows it.
    Defaults::standard()->setValue(QStringLiteral("SortKey"), QVHGroupedDataSource::titleSortKey());
    Defaults::standard()->setValue(QStringLiteral("ascendingTag"), true);
    struct Case {
        FolderType folder;
        QString key;
    };
    FolderType scans, opened;
    scans.bScanHistory = true;
    opened.bRecentOpen = true;
    for (const Case& c : {Case{scans, QVHGroupedDataSource::scanDateSortKey()}, Case{opened, "openFileDate"},
                          Case{FolderType{}, QVHGroupedDataSource::titleSortKey()}}) {
        SCOPED_TRACE(c.key.toStdString());
        QVHCollectionViewCtl::Environment e = env.environment();
        // The folder is copied into the callback, which therefore does not depend on the loop
        // variable. The controller is built by hand because make() takes the environment as it is.
        e.folderType = [f = c.folder] { return f; };
        QVHSummaryDataViewCtl ctl(e);
        // Only the number of requests matters in this test, so a placeholder is stored in place of
        // the real predicate.
        ctl.reloadServices.searchFiles = [this](const db::QVContentQueryPredicate&, searchWhereType) {
            asked.push_back({db::QVContentQueryPredicate(), searchWhereType::toolbarsort});
            return true;
        };
        ctl.setDataSource(contents(3));
        EXPECT_EQ(ctl._sortKey, c.key);
        EXPECT_EQ(ctl._isAscending, c.key == QVHGroupedDataSource::titleSortKey());
        EXPECT_EQ(ctl.eventView()->collectionViewLayout().bShowSection,
                  c.key != QVHGroupedDataSource::titleSortKey());
        // The sort toolbar is ignored there.
        Defaults::standard()->setValue(QStringLiteral("SortKey"),
                                       QVHGroupedDataSource::modifiedDateSortKey());
        search = QVHSearchDataModel{db::QVContentQueryPredicate(), searchWhereType::sidebar};
        ctl.reloadServices.storedSearch = [this] { return search; };
        ctl.sortBy();
        EXPECT_EQ(asked.size(), c.folder == FolderType{} ? 1u : 0u);
        asked.clear();
        // Back to the title, which the next round's folder must find in the toolbar. The requests
        // are cleared for the same reason.
        Defaults::standard()->setValue(QStringLiteral("SortKey"), QVHGroupedDataSource::titleSortKey());
        runSteps();
    }
}

TEST_F(Reload, TheDataSyncViewKeepsTheToolbarsOrder) {
    env.dataSync = true;
    env.dataSyncSortKey = QVHGroupedDataSource::titleSortKey();
    auto ctl = make();
    // A made-up key that no sort would produce. If it survives the reload, the order came from the
    // data-sync key without being stored in _sortKey.
    ctl->_sortKey = QStringLiteral("kept");
    ctl->setDataSource(contents(4));
    EXPECT_EQ(ctl->_sortKey, "kept");
    EXPECT_FALSE(ctl->eventView()->collectionViewLayout().bShowSection);
    // The four records have four different days, yet they form one section, as the data-sync key
    // sorts by title.
    ASSERT_EQ(ctl->getCollectionViewDataSource().size(), 1);
    EXPECT_EQ(ctl->getCollectionViewDataSource().first().size(), 4);
    runSteps();
}

TEST_F(Reload, ReSortReQueriesAndKeepsTheKeysMostRecentFirst) {
    auto ctl = make();
    ctl->setDataSource(contents(3));
    auto* d = Defaults::standard();
    const QString title = QVHGroupedDataSource::titleSortKey(),
                  modified = QVHGroupedDataSource::modifiedDateSortKey();
    search = QVHSearchDataModel{db::QVContentQueryPredicate(), searchWhereType::sidebar};

    // The same key and direction: nothing at all.
    sel().setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), {"s"});
    d->setValue("SortKey", ctl->_sortKey);
    d->setValue("ascendingTag", ctl->_isAscending);
    ctl->sortBy();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(sel().ids(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds)), QStringList{"s"});
    EXPECT_FALSE(ctl->_bsort);

    struct Case {
        QString key;
        QStringList before, after;
    };
    // The chosen key moves to the front and keeps a single entry; the others follow in their old
    // order. For title, {modified, title} becomes {title, modified}. A key not yet listed is added
    // in front.
    const Case cases[] = {
        {title, {modified, title}, {title, modified}},
        {modified, {modified, title}, {modified, title}},
        {QStringLiteral("pageCount"), {modified}, {"pageCount", modified}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Differs from each key in the table, so sortBy never takes the early return for an
        // unchanged order.
        ctl->_sortKey = QStringLiteral("other");
        ctl->_bsort = false;
        d->setValue("SortKey", c.key);
        d->setValue("arrSortInfos", c.before);
        asked.clear();
        ctl->sortBy();
        // Stops the test when nothing was asked, as the next lines read the first request. The
        // check of sortInfos guards its use in the same way.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].second, searchWhereType::toolbarsort);
        ASSERT_TRUE(asked[0].first.sortInfos);
        QStringList sortedBy;
        for (const auto& info : *asked[0].first.sortInfos) {
            sortedBy << info.sortKeyName;
            // All keys take the controller's one direction; the older ones keep none of their own.
            EXPECT_EQ(info.isAscending, ctl->_isAscending);
        }
        EXPECT_EQ(sortedBy, c.after);
        EXPECT_EQ(d->value("arrSortInfos").toStringList(), c.after);
        EXPECT_TRUE(sel().ids(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds)).isEmpty());
        EXPECT_TRUE(ctl->_bsort);
    }

    // A failed dispatch keeps the new key and writes nothing else.
    dispatchWorks = false;
    ctl->_sortKey = QStringLiteral("other");
    ctl->_bsort = false;
    d->setValue("SortKey", title);
    d->setValue("arrSortInfos", QStringList{modified});
    ctl->sortBy();
    EXPECT_EQ(ctl->_sortKey, title);
    EXPECT_EQ(d->value("arrSortInfos").toStringList(), QStringList{modified});
    EXPECT_FALSE(ctl->_bsort);

    // A search without a predicate dispatches nothing but keeps the list.
    search->queryPredicate.reset();
    asked.clear();
    ctl->_sortKey = QStringLiteral("other");
    ctl->sortBy();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(d->value("arrSortInfos").toStringList(), (QStringList{title, modified}));
    EXPECT_TRUE(ctl->_bsort);
    runSteps();
}

TEST_F(Reload, FreshlyOpenedContentsNewestFirstWithTheFirstOnesSelected) {
    auto ctl = make();
    ctl->setDataSource(contents(6));
    auto opened = [](const char* id, int day) {
        return QVariantMap{{QLatin1String(K::objectIdKey), QString::fromLatin1(id)},
                           {"openFileDate", QDateTime(QDate(2026, 12, day), QTime(9, 0), QTimeZone::utc())}};
    };
    // c1 and c5 were opened at the same hour of day 5, c4 on day 3. c2 has no opening date and
    // "missing" is not among the contents, so neither adds a section of its own.
    const QVariantList history{opened("c4", 3), opened("c1", 5), QVariantMap{{"objectId", "c2"}},
                               opened("missing", 6), opened("c5", 5)};
    struct Case {
        qint64 count;
        QStringList selected;
    };
    // Asking for 3 selects c5 and c1, the two of the newest day, and not c4 from the day below.
    // Asking for 1 shows that c5 leads the tie.
    for (const Case& c : {Case{3, {"c5", "c1"}}, Case{1, {"c5"}}, Case{0, {}}}) {
        ctl->openFileInRecentOpenFolder(history, c.count);
        const QVHGroupedList& g = ctl->getCollectionViewDataSource();
        ASSERT_EQ(g.size(), 2) << "one section per day of opening";
        EXPECT_EQ(g[0].size(), 2);
        EXPECT_EQ(g[1].first().toMap().value("objectId"), "c4");
        // Moves the view away from the top first, so that ending at 0 proves the deferred step
        // scrolled back.
        ctl->eventView()->scrollToY(50);
        runSteps();
        EXPECT_EQ(ctl->eventView()->scrollY(), 0);
        EXPECT_EQ(selectedIds(*ctl), c.selected);
    }
}

TEST(FocusScroll, KeepingAnItemInViewBelowThePinnedHeader) {
    // A view 300 high over 2000 points of contents, its visible top at 500.
    const FS::Geometry g{QRectF(0, 500, 400, 300), 2000};
    struct Case {
        const char* name;
        QRectF frame;
        bool byTitle;
        qreal top;
    };
    // By date, 26 points are kept free above an item for the pinned header: 510 - 26 = 484. At the
    // bottom the item's lower edge meets the view's: 750 + 100 - 300 = 550. An item taller than
    // the view is aligned by its lower edge too, 540 + 400 - 300 = 640. A result below zero, such
    // as 10 - 26, becomes 0.
    const Case shown[] = {
        {"by title, half hidden above", QRectF(0, 450, 400, 100), true, 450},
        {"by title, in sight", QRectF(0, 510, 400, 100), true, 500},
        {"by date, 10 below the top", QRectF(0, 510, 400, 100), false, 484},
        {"by date, well in sight", QRectF(0, 600, 400, 100), false, 500},
        {"hanging out at the bottom", QRectF(0, 750, 400, 100), false, 550},
        {"taller than the view", QRectF(0, 540, 400, 400), false, 640},
        {"at the very top", QRectF(0, 10, 400, 100), false, 0},
    };
    for (const Case& c : shown)
        EXPECT_EQ(FS::adjustShownItem(c.frame, g, c.byTitle), c.top) << c.name;

    const QRectF far(0, 1500, 400, 100);
    // With 1 the item goes to the top of the view, by date with the 26 points left for the header.
    // Titles have no header, and a missing sort key is treated like them.
    EXPECT_EQ(FS::adjustFarItem(far, g, 1, QStringLiteral("modifiedDate")), 1474);
    EXPECT_EQ(FS::adjustFarItem(far, g, 1, QVHGroupedDataSource::titleSortKey()), 1500);
    EXPECT_EQ(FS::adjustFarItem(far, g, 1, std::nullopt), 1500);
    // With 2 the item goes to the bottom of the view, 1500 + 100 - 300, where the header needs no
    // room.
    EXPECT_EQ(FS::adjustFarItem(far, g, 2, QStringLiteral("modifiedDate")), 1300);

    // 1700 + 300 reaches the content's end, so the position is kept. Elsewhere the view moves up
    // by 26 points, but not above 0.
    EXPECT_EQ(FS::updateScroller(FS::Geometry{QRectF(0, 1700, 400, 300), 2000}), 1700) << "at the end";
    EXPECT_EQ(FS::updateScroller(FS::Geometry{QRectF(0, 10, 400, 300), 2000}), 0);
    EXPECT_EQ(FS::updateScroller(g), 474);
}

TEST_F(Reload, ShiftUpInTheGridKeepsTheNewlySelectedItemInView) {
    for (bool shiftUp : {false, true}) {
        auto ctl = make(true);
        ctl->setDataSource(contents(200));
        QVHSummaryAndThumbnailEventView* view = ctl->eventView();
        // The record of the key press is set directly instead of sending a key event. Both rounds
        // select the same last item, so the flag alone decides whether the view scrolls.
        view->records._shiftAndUpKeyDown = shiftUp;
        const QVHIndexPath last{qint64(ctl->getCollectionViewDataSource().last().size() - 1),
                                qint64(ctl->getCollectionViewDataSource().size() - 1)};
        view->setSelectionIndexPaths({last});
        // Checked before the deferred steps run: this scroll happens during the selection itself.
        EXPECT_EQ(view->scrollY() > 0, shiftUp);
        runSteps();
    }
}

// What a list shows, read through every way the view and its commands read it.
struct Shown {
    // The sections come from the controller and the rows from the view's model. Both are kept, so
    // that a change reaching one but not the other is noticed.
    QVHGroupedList sections, rows;
    QVariantList indexed;
    QList<QVHIndexPath> selection;
    QStringList texts;
    // Compares the members one by one, so a member added later takes part without further work.
    bool operator==(const Shown&) const = default;
};

Shown shownBy(QVHCollectionViewCtl& ctl, const QStringList& ids) {
    Shown s;
    s.sections = ctl.getCollectionViewDataSource();
    s.rows = ctl.eventView()->model()->groupedData();
    s.indexed = ctl.groupedDataSource().findFileIndexPathsWith(ids).selUIData;
    s.selection = ctl.eventView()->selectionIndexPaths();
    // Covers the items now on screen. The tests show the view and run its steps first, so that
    // there are items to read.
    for (QVHCollectionItemRenderer* item : ctl.eventView()->visibleItems())
        s.texts << QStringLiteral("%1.%2 %3")
                       .arg(item->indexPath.section)
                       .arg(item->indexPath.item)
                       .arg(item->summary.fileInfo.value(QLatin1String(K::titleKey)).toString());
    return s;
}

// A list whose records keep their ids, order and groups changes those records in place; a date edit
// that moves a record to another day groups the list again. After each, the list shows what a list
// made from the same records at once shows: sections, rows, the id index, the selection and the
// shown titles.
TEST_F(Reload, EditedListsShowWhatAListMadeOfTheSameRecordsShows) {
    const QString draft = QVHGroupedDataSource::draftDateSortKey();
    const auto record = [&](int i, const QString& title, int day) {
        QVariantMap m = content(QStringLiteral("c%1").arg(i), title, day);
        // The draft date repeats the modified date, so both date sorts put a record on the same
        // day and the table of edits below fits either key.
        m.insert(draft, m.value(QLatin1String(K::modifiedDateKey)));
        return QVariant(m);
    };
    QVariantList list;
    QStringList ids;
    for (int i = 0; i < 9; ++i) {
        // Three days of three records: c0, c3 and c6 on day 1, c1, c4 and c7 on day 2, c2, c5 and
        // c8 on day 3.
        list << record(i, QStringLiteral("T%1").arg(i), 1 + i % 3);
        ids << QStringLiteral("c%1").arg(i);
    }
    for (const QString& key :
         {QVHGroupedDataSource::modifiedDateSortKey(), draft, QVHGroupedDataSource::titleSortKey()}) {
        SCOPED_TRACE(key.toStdString());
        Defaults::standard()->setValue(QStringLiteral("SortKey"), key);
        Defaults::standard()->setValue(QStringLiteral("ascendingTag"), false);
        // The latest scan leads the draft-date and title sorts.
        sel().setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), {"c4"});
        sel().setIds(kSelected, {"c2", "c5"});
        // The reference: a new controller gets the records in one go, under the same sort settings
        // and saved selection, and has no earlier list to build on.
        const auto fresh = [&](const QVariantList& records) {
            auto made = make();
            made->view()->show();
            made->setDataSource(records);
            runSteps();
            return shownBy(*made, ids);
        };
        auto ctl = make();
        ctl->view()->show();
        ctl->setDataSource(list);
        runSteps();
        int rowChanges = 0;
        QObject::connect(ctl->eventView()->model(), &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& from, const QModelIndex& to) {
                             // Items have their section as parent while sections have none, so
                             // this adds up changed item rows and skips messages about sections.
                             if (from.parent().isValid()) rowChanges += to.row() - from.row() + 1;
                         });

        // Titles edited, the selected c2's among them.
        QVariantList edited = list;
        edited[2] = record(2, "Renamed 2", 3);
        edited[6] = record(6, "Renamed 6", 1);
        // This copy shares its data with the controller's list. Writing to a section detaches it
        // from the copy, whereas an untouched section is still shared, which is checked below.
        const QVHGroupedList before = ctl->getCollectionViewDataSource();
        ctl->setDataSource(edited);
        runSteps();
        EXPECT_EQ(shownBy(*ctl, ids), fresh(edited));
        // Two records were edited and two rows reported. Redrawing the whole list would show the
        // same content but fail here.
        EXPECT_EQ(rowChanges, 2);
        // The day of c1 and c7 was not touched: its section stayed as it was.
        if (key != QVHGroupedDataSource::titleSortKey()) {
            const QVHGroupedList& now = ctl->getCollectionViewDataSource();
            ASSERT_EQ(now.size(), before.size());
            // Days run from latest to earliest, so day 1 comes last and day 2 right before it.
            // Counting from the end gives the right section whatever stands in front.
            const qsizetype untouched = now.size() - 2;
            EXPECT_TRUE(now[untouched].isSharedWith(before[untouched]));
        }

        // The selected c5 moved to another day and retitled, c0 retitled.
        QVariantList moved = edited;
        // c5 goes from day 3 to day 2, so two sections change size and the selected record gets a
        // new index path. The selection has to follow its id.
        moved[5] = record(5, "Moved 5", 2);
        moved[0] = record(0, "Renamed 0", 1);
        ctl->setDataSource(moved);
        runSteps();
        EXPECT_EQ(shownBy(*ctl, ids), fresh(moved));

        // And edited in place again after that.
        QVariantList again = moved;
        // c5 keeps day 2 this time. The in-place edit must find it at its new position, so an id
        // index left over from before the move would be noticed.
        again[5] = record(5, "Again 5", 2);
        ctl->setDataSource(again);
        runSteps();
        EXPECT_EQ(shownBy(*ctl, ids), fresh(again));

        // Edited once more, handed over with the places where it differs.
        QVariantList once = again;
        once[3] = record(3, "Once 3", 1);
        QVHListPushFlags flags;
        // Holds the list shown so far, the new list and the positions that differ, here 3 for c3.
        // The first list has to be the one handed over last, or the positions would describe
        // another change.
        flags.delta = std::make_shared<QVHListDelta>(QVHListDelta{again, once, {3}});
        ctl->setFlags(flags);
        // The earlier edits were counted as well. From zero, the one edited record must give
        // exactly one changed row.
        rowChanges = 0;
        ctl->setDataSource(once);
        runSteps();
        EXPECT_EQ(shownBy(*ctl, ids), fresh(once));
        EXPECT_EQ(rowChanges, 1);
    }
    // TearDown empties the selected ids but not the scan ids, so they are cleared here.
    sel().setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), {});
}

TEST_F(Reload, AnIndexPathOutsideTheDataNeverScrolls) {
    auto ctl = make();
    ctl->setDataSource(contents(40));
    QVHSummaryAndThumbnailEventView* view = ctl->eventView();
    // Starting at 300 makes a wrong jump to the top visible as well.
    view->scrollToY(300);
    // An item past the end of its section, a section that does not exist and a negative item: for
    // none of them may the view move.
    for (const QVHIndexPath& p : {QVHIndexPath{99, 0}, QVHIndexPath{0, 99}, QVHIndexPath{-1, 0}})
        FS::viewScrollAjust(*view, 1, p, QStringLiteral("modifiedDate"));
    EXPECT_EQ(view->scrollY(), 300);
    runSteps();
}

} // namespace
} // namespace qv::dazu
