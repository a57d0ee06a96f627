// The content area's switching: which list the user defaults show, what each change empties,
// refreshes and asks for, and where keys and focus go.
#include "ContentAreaSupport.h"

#include "dazu/sidebar/QVIndexListVC.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace contentarea;
namespace K = FileListDefaultsKey;

namespace {

// Initialised before main runs the tests, because the widgets they create need a QApplication.
QApplication* const kApp = app();

// Collects the selection-state posts made during its lifetime. The observer captures this, so an
// instance must stay where it was built, and the destructor removes the observer before posts goes
// away.
struct SelStateWatch {
    SelStateWatch() {
        token = qv::NotificationCenter::defaultCenter().addObserver(
            FileListNotification::updateContentSelState, nullptr,
            [this](const qv::Notification& n) { posts << n.userInfo.value("object").toMap(); });
    }
    ~SelStateWatch() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
    QList<QVariantMap> posts;
    qv::ObserverToken token = 0;
};

class ContentAreaModes : public ::testing::Test {
protected:
    void SetUp() override { clearDefaults(); }
    void TearDown() override {
        // The area reacts to changes of the defaults, so it is destroyed before they are cleared;
        // otherwise the clean-up itself would switch lists.
        area.reset();
        clearDefaults();
    }
    // Stores the defaults, then loads an area over them.
    void load(const QVariantMap& values) {
        // The values are in place before the area exists, so load() exercises the start-up reading
        // of the keys, while write() exercises the reaction to a change.
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults()->setValue(it.key(), it.value());
        area = std::make_unique<QVHFileListViewCtl>(rec.services(), standInListFactories());
        area->resize(600, 400);
        area->setExpandMetaViewHandler([this](QVHPanelDocType t) { expansions << t; });
        area->loadViewIfNeeded();
        settle();
    }
    void write(const char* key, const QVariant& value) {
        defaults()->setValue(QLatin1String(key), value);
        settle();
    }
    // Declared before area, so the recorder behind the area's services outlives it.
    Recorder rec;
    std::unique_ptr<QVHFileListViewCtl> area;
    QList<QVHPanelDocType> expansions;
};

} // namespace

TEST_F(ContentAreaModes, StartUpByTheDefaults) {
    struct Case {
        const char* name;
        QVariantMap values;
        // The list shown: "" none, else the stand-in's name.
        QString shown;
    };
    // With index mode 3 the display mode picks the list: 0 summary, 1 detail, 2 thumbnails, and 3
    // or 7 none. isQcloud has to be present as a bool; the string "yes" counts no more than an
    // absent key. The last case has no index mode, which alone would leave the area empty, but
    // isDataSync makes dataSyncCurrentViewModeTag decide: its 2 gives the thumbnails although
    // currentViewModeTag is 0.
    const QList<Case> cases{
        {"isQcloud absent shows no list",
         {{K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}},
         ""},
        {"isQcloud of another type shows no list",
         {{K::isQcloud, "yes"}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}},
         ""},
        {"the summary",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}},
         "summary"},
        {"the detail list",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 1}},
         "detail"},
        {"the thumbnails",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 2}},
         "thumbnail"},
        {"display mode 3 shows nothing",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 3}},
         ""},
        {"an invalid display mode",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 7}},
         ""},
        {"index mode absent leaves the area empty", {{K::isQcloud, false}, {K::currentViewModeTag, 0}}, ""},
        {"the store list",
         {{K::isQcloud, false}, {K::currentIndexListModeTagKey, 2}, {K::currentViewModeTag, 0}},
         "store"},
        {"the cloud list",
         {{K::isQcloud, true}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}},
         "cloud"},
        {"the data-sync area keeps its own mode",
         {{K::isQcloud, false},
          {K::isDataSync, true},
          {K::currentViewModeTag, 0},
          {K::dataSyncCurrentViewModeTag, 2}},
         "thumbnail"},
    };
    for (const Case& c : cases) {
        // Keys left by the previous row, such as isQcloud, would otherwise decide a row that omits
        // them.
        clearDefaults();
        load(c.values);
        QWidget* page = area->stack()->currentWidget();
        // The stack may still have a current page when no list is in force, so the page's name
        // counts only if there is a current controller.
        EXPECT_EQ(area->currentModeViewController() ? page->objectName() : QString(), c.shown) << c.name;
        area.reset();
    }
}

TEST_F(ContentAreaModes, DisplayModeChanges) {
    // Without a display mode no list is chosen, so the first write below is a real change and not
    // a repeat of the mode in force.
    load({{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}});
    ASSERT_EQ(area->currentModeViewController(), nullptr);

    write(K::currentViewModeTag, 0);
    ASSERT_EQ(area->currentModeViewController(), area->sortctr());
    ASSERT_EQ(summaryOf(*area)->dataSources.size(), 1) << "shown and refreshed";
    // The flag is sampled at the moment of the push, which lets the list tell a refresh caused by
    // a mode change.
    EXPECT_TRUE(summaryOf(*area)->flagsAtPush.last()._bModeIsbeChanged);

    write(K::currentViewModeTag, 0);
    EXPECT_EQ(summaryOf(*area)->dataSources.size(), 1) << "the mode in force changes nothing";

    // Cleared so that the one push counted next can only be the emptying one sent as the summary
    // is left.
    summaryOf(*area)->dataSources.clear();
    write(K::currentViewModeTag, 2);
    EXPECT_EQ(area->currentModeViewController(), area->Thumbnailctr());
    ASSERT_EQ(summaryOf(*area)->dataSources.size(), 1);
    EXPECT_TRUE(summaryOf(*area)->dataSources[0].isEmpty()) << "the previous list is emptied";
    EXPECT_EQ(thumbnailsOf(*area)->dataSources.size(), 1) << "the new one refreshed";

    // The detail list: no stored search, no refresh; with one, the search runs again.
    write(K::currentViewModeTag, 1);
    EXPECT_EQ(area->currentModeViewController(), area->FLctr());
    EXPECT_TRUE(detailOf(*area)->calls.isEmpty());
    EXPECT_TRUE(rec.searches.isEmpty());
    ASSERT_FALSE(thumbnailsOf(*area)->dataSources.isEmpty());
    EXPECT_TRUE(thumbnailsOf(*area)->dataSources.last().isEmpty());
    // From here a stored search exists. Going from detail to summary empties the detail list and
    // runs no search; going back runs the search once, with toolbarmodechange as its origin. Two
    // changes therefore leave one entry in searches.
    rec.search = QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::sidebar};
    write(K::currentViewModeTag, 0);
    write(K::currentViewModeTag, 1);
    EXPECT_EQ(rec.searches, (QList<searchWhereType>{searchWhereType::toolbarmodechange}));
    // The single call comes from leaving the detail list. Returning to it adds none, because its
    // contents are left to the search that was started.
    ASSERT_EQ(detailOf(*area)->calls.size(), 1) << "only emptied when the summary was shown";
    EXPECT_TRUE(detailOf(*area)->calls[0].contents.isEmpty());

    // Values of another type change nothing.
    write(K::currentViewModeTag, "2");
    write(K::currentViewModeTag, true);
    EXPECT_EQ(area->currentModeViewController(), area->FLctr());
}

TEST_F(ContentAreaModes, IndexModes) {
    load({{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}});
    const struct {
        int mode;
        const char* kind;
        QVHPanelDocType panel;
    } cases[] = {{0, "Company", QVHPanelDocType::businessCards},
                 {1, "FullName", QVHPanelDocType::businessCards},
                 {2, "IndexVendors", QVHPanelDocType::receipts}};
    for (const auto& c : cases) {
        // A new watch each round, so first() is this round's first post and not one from an
        // earlier index mode.
        SelStateWatch watch;
        rec.metaRequests.clear();
        rec.cancels = 0;
        expansions.clear();
        summaryOf(*area)->dataSources.clear();
        write(K::currentIndexListModeTagKey, c.mode);
        // The cast to the common base gives both sides of the comparison the same pointer type.
        EXPECT_EQ(area->currentModeViewController(),
                  static_cast<QVHContentListChild*>(indexOf(*area, c.mode)));
        ASSERT_FALSE(watch.posts.isEmpty()) << c.kind;
        // The count of -1 must be the first post after the switch, ahead of any other selection
        // state.
        EXPECT_EQ(watch.posts.first(), (QVariantMap{{"contentsCount", -1}}));
        EXPECT_EQ(rec.cancels, 1);
        EXPECT_EQ(rec.metaRequests, (QList<QStringList>{{c.kind}}));
        EXPECT_EQ(expansions, (QList<QVHPanelDocType>{c.panel}));
        EXPECT_EQ(area->willBeKeyView(), indexOf(*area, c.mode)->collectionView());
        // Not even the emptying push that a display mode change sends: the summary stays untouched
        // while an index list takes over.
        EXPECT_TRUE(summaryOf(*area)->dataSources.isEmpty()) << "an index list pushes nothing";
        // The reply fills that list.
        rec.lastFill({{"Company", QVariantList{"Acme"}}});
        EXPECT_EQ(indexOf(*area, c.mode)->fills.size(), 1);
    }
    // Reload of the shown index list asks again and changes nothing else.
    rec.metaRequests.clear();
    rec.cancels = 0;
    // The loop ended on mode 2, so the vendors are requested again. There is no settle() before
    // the checks: the request has to be made while the notification is delivered. Unlike a switch,
    // a reload cancels nothing.
    qv::NotificationCenter::defaultCenter().post(FileListNotification::updateIndexDataSource);
    EXPECT_EQ(rec.metaRequests, (QList<QStringList>{{"IndexVendors"}}));
    EXPECT_EQ(rec.cancels, 0);

    // Back to the contents: the summary is refreshed and the panel is not asked.
    expansions.clear();
    write(K::currentIndexListModeTagKey, 3);
    EXPECT_EQ(area->currentModeViewController(), area->sortctr());
    EXPECT_FALSE(summaryOf(*area)->dataSources.isEmpty());
    EXPECT_TRUE(expansions.isEmpty());
}

TEST_F(ContentAreaModes, CloudListIgnoresTheOtherKeys) {
    load({{K::isQcloud, true}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}});
    ASSERT_EQ(area->currentModeViewController(), static_cast<QVHContentListChild*>(cloudOf(*area)));
    EXPECT_EQ(cloudOf(*area)->cloudDataSourceSets, 1);
    // With a search stored, an empty searches list below proves that the keys were ignored, not
    // that there was nothing to run.
    rec.search = QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::sidebar};
    write(K::currentViewModeTag, 2);
    write(K::currentIndexListModeTagKey, 0);
    write(K::isDisplayFavoriteFiles, true);
    EXPECT_EQ(area->currentModeViewController(), static_cast<QVHContentListChild*>(cloudOf(*area)));
    EXPECT_TRUE(rec.metaRequests.isEmpty());
    EXPECT_TRUE(rec.searches.isEmpty());
    EXPECT_FALSE(area->btoolbarfavorite);
    // Leaving the cloud list reads the keys afresh.
    write(K::isQcloud, false);
    EXPECT_EQ(area->currentModeViewController(), static_cast<QVHContentListChild*>(indexOf(*area, 0)));
    EXPECT_FALSE(area->_isQcloud);
}

TEST_F(ContentAreaModes, FavouritesKeyRerunsTheStoredSearch) {
    load({{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}});
    // The flag follows the key even when there is no search to rerun.
    write(K::isDisplayFavoriteFiles, true);
    EXPECT_TRUE(rec.searches.isEmpty()) << "no stored search";
    EXPECT_TRUE(area->btoolbarfavorite);
    rec.search = QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::sidebar};
    write(K::isDisplayFavoriteFiles, true);
    EXPECT_TRUE(rec.searches.isEmpty()) << "the same value";
    // A real change from true to false, so the stored search runs once, marked toolbarfavorite.
    // The repeated true before it ran nothing.
    write(K::isDisplayFavoriteFiles, false);
    EXPECT_EQ(rec.searches, (QList<searchWhereType>{searchWhereType::toolbarfavorite}));
    EXPECT_FALSE(area->btoolbarfavorite);
}

TEST_F(ContentAreaModes, DataSyncArea) {
    load({{K::isQcloud, false},
          {K::currentIndexListModeTagKey, 3},
          {K::currentViewModeTag, 0},
          {K::dataSyncCurrentViewModeTag, 0}});
    write(K::dataSyncCurrentViewModeTag, 2);
    EXPECT_EQ(area->currentModeViewController(), area->sortctr()) << "outside the data-sync area: ignored";

    // The 2 written above had no effect then, but it is read now on entering the data-sync area
    // and selects the thumbnails.
    write(K::isDataSync, true);
    EXPECT_EQ(area->currentModeViewController(), area->Thumbnailctr());
    thumbnailsOf(*area)->dataSources.clear();
    write(K::dataSyncCurrentViewModeTag, 1);
    EXPECT_EQ(area->currentModeViewController(), area->FLctr());
    ASSERT_FALSE(detailOf(*area)->calls.isEmpty());
    // No search is stored in this test, yet the detail list is refreshed. Outside the data-sync
    // area the same switch leaves it without a call until a search exists.
    EXPECT_TRUE(detailOf(*area)->calls.last().modechange) << "refreshed as a mode change";

    // currentViewModeTag kept its 0 throughout, because the data-sync area has its own key, so the
    // summary returns.
    write(K::isDataSync, false);
    EXPECT_EQ(area->currentModeViewController(), area->sortctr()) << "the toolbar's mode again";
}

TEST_F(ContentAreaModes, KeysAndFocusGoToTheListInForce) {
    load({{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 2}});
    area->show();
    EXPECT_EQ(area->willBeKeyView(), thumbnailsOf(*area)->willBeKeyView());

    // Records the key and returns false, so the event still reaches the collection view. Qt drops
    // the filter when tap is destroyed at the end of the test, before TearDown destroys the view.
    struct KeyTap : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
            return false;
        }
    } tap;
    QWidget* collection = thumbnailsOf(*area)->collectionView();
    collection->installEventFilter(&tap);
    auto keyDown = [](QVariant object) {
        qv::NotificationCenter::defaultCenter().post(FileListNotification::FileListViewKeyDown, nullptr,
                                                     {{"object", object}});
    };
    // The notification carries just the address of this event, so it must stay alive until the
    // post has been handled.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    keyDown(QVariantMap{{"event", QVariant::fromValue(static_cast<void*>(&down))}});
    // A map without an "event" entry and a plain string must both be ignored; the recorded keys
    // still hold the single Key_Down.
    keyDown(QVariantMap{{"other", 1}});
    keyDown(QVariant("junk"));
    EXPECT_EQ(tap.keys, (QList<int>{Qt::Key_Down}));

    // With an index list shown, the key view is that list's while focus requests still follow the
    // display mode.
    write(K::currentIndexListModeTagKey, 1);
    EXPECT_EQ(area->willBeKeyView(), indexOf(*area, 1)->collectionView());
    qv::NotificationCenter::defaultCenter().post(FileListNotification::SetFirstResponderInFileListView);
    // QApplication::focusWidget() is null while no window of the program is active, as can happen
    // in a test run. The window's own focusWidget() still names the widget that was given focus.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget() : collection->window()->focusWidget(),
              collection);
}

TEST_F(ContentAreaModes, SelectionRequestsOnlyFromTheirFolder) {
    load({{K::isQcloud, false}, {K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}});
    auto post = [](const char* name, QVariant object) {
        qv::NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, {{"object", object}});
    };
    // The folder type decides which request is accepted: with 6 the SelInThisPCFolder one passes
    // and SelInRecentlyScan is dropped, and with 27 SelInRecentlyScan passes.
    rec.folderType = 6;
    post(FileListNotification::SelInRecentlyScan, QStringList{"a"});
    EXPECT_TRUE(summaryOf(*area)->selected.isEmpty()) << "the recent-scans item is not selected";
    // One element that is not a string rejects the whole list; "a" is not selected by itself.
    post(FileListNotification::SelInThisPCFolder, QVariantList{"a", 3});
    EXPECT_TRUE(summaryOf(*area)->selected.isEmpty()) << "not an array of strings";
    post(FileListNotification::SelInThisPCFolder, QVariantList{"a", "b"});
    rec.folderType = 27;
    post(FileListNotification::SelInRecentlyScan, QStringList{"c"});
    EXPECT_EQ(summaryOf(*area)->selected, (QList<QStringList>{{"a", "b"}, {"c"}}));
}

// Last: the registered default stays for the rest of the program.
TEST_F(ContentAreaModes, RegisteredDefaultShowsTheFirstWindow) {
    // load() below leaves isQcloud out, which showed no list in the start-up cases. The registered
    // default now fills the gap, and clearing the stored values does not take it away.
    registerContentAreaDefaults();
    load({{K::currentIndexListModeTagKey, 3}, {K::currentViewModeTag, 0}});
    EXPECT_EQ(area->currentModeViewController(), area->sortctr());
}

// The area's index lists show the application's texts: a store without a name is listed under the
// text of the no-name key, not the key.
TEST(ContentAreaIndexLists, TheListsShowTheApplicationsTexts) {
    clearDefaults();
    const auto kept = routesLocalizer();
    // The prefix tells a translated text from a raw key: a key that skipped the localizer would
    // start with IDS_, while one that went through it starts with "text of".
    routesLocalizer() = [](const QString& key) { return QStringLiteral("text of ") + key; };
    defaults()->setValue(FileListDefaultsKey::isQcloud, false);
    defaults()->setValue(FileListDefaultsKey::currentIndexListModeTagKey, 2);
    Recorder rec;
    auto area = std::make_unique<QVHFileListViewCtl>(rec.services());
    area->resize(600, 400);
    area->loadViewIfNeeded();
    settle();
    auto* stores = qobject_cast<QVStoreListVC*>(area->storeListCtrl()->view());
    ASSERT_NE(stores, nullptr);
    // Two vendors, the second with an empty value. It must still take a row, hence the wait for a
    // size of 2, and that row must show the no-name text.
    rec.lastFill({{"ERROR_CODE", 0},
                  {"METAINFO", QVariantMap{{"IndexVendors", QVariantList{QVariantMap{{"value", "Bakery"}},
                                                                         QVariantMap{{"value", ""}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return stores->_dataSource.size() == 2; }));
    // The reload shows the rows a moment after the reply.
    const QAbstractItemModel* rows = stores->viewModel();
    ASSERT_NE(rows, nullptr);
    QStringList shown;
    ASSERT_TRUE(waitUntil([&] {
        // The lambda runs again on each poll, so the texts are collected afresh; without the
        // clear, rows seen in earlier polls would pile up.
        shown.clear();
        for (int r = 0; r < rows->rowCount(); ++r)
            shown << rows->index(r, 0).data(Qt::DisplayRole).toString();
        return shown.contains(QStringLiteral("Bakery"));
    }));
    EXPECT_TRUE(shown.contains(QStringLiteral("text of IDS_IndexData_NoName_Title")))
        << shown.join(u'|').toStdString();
    for (const QString& text : shown)
        EXPECT_FALSE(text.startsWith(QLatin1String("IDS_"))) << text.toStdString();
    // The area goes first, so its lists are gone before the previous localizer is put back for
    // later tests.
    area.reset();
    routesLocalizer() = kept;
    clearDefaults();
}

TEST(ContentAreaIndexLists, TheAreaShowsTheSidebarsIndexLists) {
    clearDefaults();
    defaults()->setValue(FileListDefaultsKey::isQcloud, false);
    defaults()->setValue(FileListDefaultsKey::currentIndexListModeTagKey, 2);
    Recorder rec;
    auto area = std::make_unique<QVHFileListViewCtl>(rec.services());
    area->resize(600, 400);
    area->loadViewIfNeeded();
    settle();
    auto* stores = qobject_cast<QVStoreListVC*>(area->storeListCtrl()->view());
    ASSERT_NE(stores, nullptr);
    // The company and person lists exist too, although index mode 2 shows the stores alone.
    EXPECT_NE(qobject_cast<QVCompanyListVC*>(area->companyListCtrl()->view()), nullptr);
    EXPECT_NE(qobject_cast<QVPerSonNameListVC*>(area->personNameCtrl()->view()), nullptr);
    EXPECT_EQ(area->stack()->currentWidget(), stores);
    EXPECT_EQ(area->willBeKeyView(), stores->keyView());
    // Loading with index mode 2 sends a single request, for the vendors, without any key being
    // written afterwards.
    ASSERT_EQ(rec.metaRequests, (QList<QStringList>{{"IndexVendors"}}));
    // The option reply fills the list shown.
    rec.lastFill(
        {{"ERROR_CODE", 0},
         {"METAINFO", QVariantMap{{"IndexVendors", QVariantList{QVariantMap{{"value", "Corner Shop"}},
                                                                QVariantMap{{"value", "Bakery"}}}}}}});
    // The list takes the reply in over time, so the test polls until both vendors are in its data
    // source.
    ASSERT_TRUE(waitUntil([&] { return stores->_dataSource.size() == 2; }));
    area.reset();
    clearDefaults();
}
