// The main toolbar offscreen over the real user defaults of a private home and the real Notices
// slice: its reactions to writes and notifications, sorting, Scan and refresh, the notice button and
// popover, the content-source switch, the search width, the account button, the data-sync
// introduction and the Tab order into the content area.
#include "dazu/mainwindow/QVCToolbarContainerViewCtl.h"
#include "dazu/mainwindow/QVHToolbarContainerViewCtl.h"

#include "NoticeTestSupport.h"
#include "dazu/mainwindow/QVHNoticeViewCtl.h"
#include "dazu/mainwindow/QVHSearchField.h"
#include "dazu/mainwindow/QVHShowDataSyncViewCtl.h"

#include "dazu/common/QVCoverView.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusPeer.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace notice_test;
using B = ToolbarButton;
namespace K = ToolbarKey;

namespace {

// The same store that the toolbar observes, so a write through it acts like a change made anywhere
// else in the application.
qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// Removed before and after each test, so a value under one of these keys cannot reach the next
// test. SetUp() gives most of them a starting value; the rest, such as the sidebar choice and the
// stored search width, begin absent.
const char* const kKeys[] = {"isQcloud",
                             "isDataSync",
                             "currentViewModeTag",
                             "dataSyncCurrentViewModeTag",
                             "currentIndexListModeTagKey",
                             "currentSortModeKey",
                             "SortKey",
                             "dataSyncSortKey",
                             "ascendingTag",
                             "dataSyncAscendingTag",
                             "collectBtnIsEnabled",
                             "isDisplayFavoriteFiles",
                             "refreshBtnIsEnabled",
                             "metaInfosViewIsShownKey",
                             "showOrHideMetaInfosViewIsAnimatedKey",
                             "isFirstStartUpSyncKey",
                             "isShowDataSyncTutorialKey",
                             "SearchViewSizeControlBtnConstraint",
                             "SidebarSelectedItem",
                             "IsFirstOpenFeaturesOfAIOCR"};

// Counts the posts of one notification.
struct PostCounter {
    // The observer holds a pointer to this object, so the counter has to stay where it was built
    // until its destructor removes the token.
    explicit PostCounter(const char* name) {
        token = qv::NotificationCenter::defaultCenter().addObserver(
            QLatin1String(name), nullptr, [this](const qv::Notification&) { ++count; });
    }
    // Without this a later post would count into an object that no longer exists.
    ~PostCounter() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    qv::ObserverToken token = 0;
};

// Plays the other parts of the application. The tests check the effect right after the call, so
// the toolbar's reaction has to run before post() returns.
void post(const char* name, const QVariantMap& info = {}) {
    qv::NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, info);
}

// Gives each test clean defaults, an empty notice folder and a fresh slice, and services that
// record calls instead of acting. A test sets the services it needs first and then calls make();
// to change a service later it sets it and calls make() again.
class Toolbar : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolders();
        resetSlice();
        // Texts come back as their keys, so the tests compare keys and do not depend on a
        // language.
        routesLocalizer() = [](const QString& key) { return key; };
        for (const char* key : kKeys)
            defaults()->remove(key);
        // Written before a toolbar exists, so these starting values cause no reaction that a test
        // could count by mistake.
        defaults()->setValues({{"isQcloud", false},
                               {"isDataSync", false},
                               {"currentViewModeTag", 0},
                               {"dataSyncCurrentViewModeTag", 0},
                               {"currentIndexListModeTagKey", 3},
                               {"currentSortModeKey", 0},
                               {"SortKey", "scanInfo.createDate"},
                               {"dataSyncSortKey", 1},
                               {"ascendingTag", false},
                               {"collectBtnIsEnabled", true},
                               {"isDisplayFavoriteFiles", false},
                               {"refreshBtnIsEnabled", true},
                               {"metaInfosViewIsShownKey", true},
                               {"showOrHideMetaInfosViewIsAnimatedKey", false},
                               {"isFirstStartUpSyncKey", true}});
        // The unique_ptr handed to setCurrent() owns the presenter; recorder merely borrows it.
        // Alerts are recorded here rather than waiting for a click.
        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        // Starts from the real services and replaces those that would leave the test, such as the
        // scan window and the folder update. Whatever is not replaced stays real.
        services = QVHToolbarContainerViewCtl::defaultServices();
        services.localize = [](const QString& key) { return key; };
        // Reads the fixture's field at each call, so a test can change dark or arabic after the
        // toolbar has been built.
        services.isDark = [this] { return dark; };
        services.isArabic = [this] { return arabic; };
        services.isScanning = [] { return false; };
        services.mainWindow = [this] { return &window; };
        // Notes the action's type and reports success without passing it on to a store. A null
        // action is noted as an empty string.
        services.dispatch = [this](const qv::redux::ActionPtr& a) {
            dispatched << (a ? a->type() : QString());
            return true;
        };
        services.updateFolder = [this](const QString& id) { updatedFolders << id; };
        services.openScanWindow = [this] {
            ++scanWindows;
            return true;
        };
        services.cancelSearch = [this] { ++cancels; };
        services.makeSearchView = [](QWidget* parent) { return new QLineEdit(parent); };
        window.resize(1000, 200);
    }
    void TearDown() override {
        // The toolbar goes first, so that it does not react while the defaults are being removed.
        // A test may have deleted it already; the pointer is then null and delete does nothing.
        delete toolbar;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        resetSlice();
        clearFolders();
        for (const char* key : kKeys)
            defaults()->remove(key);
    }
    // Deletes the previous toolbar before building the next one, so two of them do not react to
    // the same writes. Pointers to the old toolbar or its controls are invalid afterwards.
    QVHToolbarContainerViewCtl* make(int width = 1000) {
        delete toolbar;
        toolbar = new QVHToolbarContainerViewCtl(services, &window);
        // Set before the view loads, because the limits of the search width are worked out from
        // the toolbar's width.
        toolbar->setGeometry(0, 0, width, 60);
        window.show();
        toolbar->loadViewIfNeeded();
        settle();
        return toolbar;
    }
    // Adds count notice files, alternating between the two types, and has the slice load the
    // folder again. Calls add up: after 1 and then 2 the slice holds three.
    void fillNotices(int count, bool read) {
        QDir().mkpath(noticeFolder());
        for (int i = 0; i < count; ++i) {
            auto n = makeNoticeFile(i % 2 ? QVHNoticeType::dataConvert : QVHNoticeType::ocrError, {});
            n->setCreateTime(at(i));
            n->setIsHasRead(read);
            EXPECT_TRUE(writeDataToPath(*n->filePath(), n->asDictionary()));
        }
        // The files alone change nothing; the toolbar sees them once the slice has read the
        // folder.
        dispatch(QVHNoticeActionCreator::loadInitState());
        settle();
    }
    bool dark = false, arabic = false;
    QWidget window;
    QVHToolbarContainerViewCtl::Services services;
    // Becomes null by itself when the toolbar is deleted, which lets make() and TearDown() delete
    // it without asking.
    QPointer<QVHToolbarContainerViewCtl> toolbar;
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    // In the order of the calls. Tests that compare the whole list clear dispatched first, since
    // earlier steps may have added to it.
    QStringList dispatched, updatedFolders;
    int scanWindows = 0, cancels = 0;
};

} // namespace

TEST_F(Toolbar, ReactsToRealWritesOncePerWriteAndNotToOtherKeys) {
    QVHToolbarContainerViewCtl* t = make();
    // Created after make(), so the passes of building the toolbar are not counted.
    QSignalSpy applied(t, &QVHToolbarContainerViewCtl::stateApplied);
    defaults()->setValue("currentViewModeTag", 1);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(t->dataModeButton->bSelect);
    EXPECT_FALSE(t->sortButton->isEnabled()) << "the list view cannot be sorted";
    EXPECT_EQ(alphaValue(t->sortButton), 0.35);
    defaults()->setValue("SortKey", "title");               // not observed
    defaults()->setValue("metaInfosViewIsShownKey", false); // observed, no reaction here
    defaults()->setValue("unrelatedKey", 3);
    // Still 1 after three more writes: neither an unobserved key nor an observed one without
    // effect here starts a pass.
    EXPECT_EQ(applied.count(), 1);
    // An index list in the sidebar deselects and disables the view buttons and empties the Files
    // slice; contents again restore the stored mode.
    defaults()->setValue("currentIndexListModeTagKey", 1);
    EXPECT_FALSE(t->dataModeButton->bSelect);
    EXPECT_FALSE(t->summaryModeButton->isEnabled());
    // Counted by type, because other actions may be in the list as well. Emptying twice would also
    // be a failure.
    EXPECT_EQ(dispatched.count("##ActionType-File-emptyfilesstate##"), 1);
    defaults()->remove("currentViewModeTag");
    defaults()->setValue("currentIndexListModeTagKey", 3);
    // The stored mode was removed while the index list was shown, so the return to contents falls
    // back to summary.
    EXPECT_TRUE(t->summaryModeButton->bSelect);
    EXPECT_TRUE(t->summaryModeButton->isEnabled());
    // A reaction that writes a default: cloud mode entered from data sync clears data sync in the
    // same single pass.
    defaults()->setValue("isDataSync", true);
    const int before = applied.count();
    defaults()->setValue("isQcloud", true);
    // The write of isDataSync made inside the reaction must not start a second pass; otherwise
    // this would be before + 2.
    EXPECT_EQ(applied.count(), before + 1);
    EXPECT_EQ(defaults()->value("isDataSync"), QVariant(false));
    EXPECT_TRUE(t->cloudModeBtn->bSelect);
    EXPECT_FALSE(t->cloudSyncModeBtn->bSelect);
    EXPECT_TRUE(t->searchContainerView->isHidden());
    EXPECT_TRUE(t->sortSwitchView->isHidden());
    // Released, the toolbar follows nothing any more.
    delete toolbar;
    // t points to a deleted object from here on. An observer left behind would run on that object
    // when these writes and posts arrive.
    defaults()->setValue("isQcloud", false);
    defaults()->setValue("metaInfosViewIsShownKey", true);
    post(K::sortModeChange, {{K::object, 1}});
    post(K::changeSize, {{K::deltaX, 10.0}});
}

// The key and the notification belong to the home library, the fetch to data sync. resorts counts
// across the whole test, so each expected count builds on the one before.
TEST_F(Toolbar, SortingRewritesTheKeyPostsAndFetchesOnlyOnAChange) {
    QVHToolbarContainerViewCtl* t = make();
    PostCounter resorts(K::fileSortKey);
    const QList<QAction*> items = t->sortMenu->actions();
    // An ASSERT, because the loop below indexes the four items.
    ASSERT_EQ(items.size(), 4);
    // In the order of the menu, so the index is also the item's tag.
    const char* keys[] = {"scanInfo.createDate", "modifiedDate", "draftDate", "title"};
    for (int i = 0; i < 4; ++i) {
        items[i]->trigger();
        EXPECT_EQ(defaults()->value("SortKey").toString(), keys[i]);
        // Item 0 is already the current one and still posts on the first round. In the home
        // library choosing the checked item again counts as a choice.
        EXPECT_EQ(resorts.count, i + 1);
        EXPECT_EQ(t->sortMenuItemTag(), i);
        EXPECT_TRUE(items[i]->isChecked());
    }
    // Tag 7 posts and changes nothing.
    post(K::sortModeChange, {{K::object, 7}});
    // The four items and the unknown tag make five posts, but the key stays "title" and item 3
    // stays checked.
    EXPECT_EQ(resorts.count, 5);
    EXPECT_EQ(defaults()->value("SortKey").toString(), "title");
    EXPECT_EQ(t->sortMenuItemTag(), 3);
    // The order flips on the button; the main menu's 4 sets ascending.
    defaults()->setValue("currentViewModeTag", 2);
    // View mode 2 keeps the sort button enabled, without which the click would be ignored. The
    // order goes from false to true.
    t->sortButtonAction();
    EXPECT_EQ(defaults()->value("ascendingTag"), QVariant(true));
    // The main menu sets an order rather than flipping it: 5 stands for descending.
    post(K::sortFile, {{K::object, 5}});
    EXPECT_EQ(defaults()->value("ascendingTag"), QVariant(false));
    // Five posts so far, one for the button and one for the menu.
    EXPECT_EQ(resorts.count, 7);
    // Data sync: the checked item again fetches nothing; another one fetches once.
    defaults()->setValue("isDataSync", true);
    dispatched.clear();
    // dataSyncSortKey is 1 from SetUp(), so this item is checked already and there is nothing new
    // to fetch.
    items[1]->trigger();
    EXPECT_TRUE(dispatched.isEmpty());
    items[3]->trigger();
    EXPECT_EQ(dispatched, QStringList{"##ActionType-File-getSyncfiles##"});
    EXPECT_EQ(defaults()->value("dataSyncSortKey").toInt(), 3);
    // The menu keeps its items but renames them in data sync.
    EXPECT_EQ(items[1]->text(), "IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE");
    // A disabled sort button ignores the button and the main menu.
    defaults()->setValue("dataSyncCurrentViewModeTag", 1);
    EXPECT_FALSE(t->sortButton->isEnabled());
    dispatched.clear();
    // Called directly, past the widget's own enabling, so the action itself has to check that
    // sorting is allowed.
    t->sortButtonAction();
    post(K::sortFile, {{K::object, 4}});
    EXPECT_TRUE(dispatched.isEmpty());
}

TEST_F(Toolbar, FavouritesAndPanelButton) {
    QVHToolbarContainerViewCtl* t = make();
    PostCounter favourites(K::ToolBarFavouriteChange);
    // One click turns the filter on and posts once; the notification further down turns it off
    // again without a click.
    t->collectButtonAction();
    EXPECT_EQ(favourites.count, 1);
    EXPECT_EQ(defaults()->value("isDisplayFavoriteFiles"), QVariant(true));
    post(K::noticeFavouriteStateChangeKey);
    EXPECT_EQ(defaults()->value("isDisplayFavoriteFiles"), QVariant(false));
    // Two quick clicks: the second finds the animation running and is ignored.
    t->expandCollapseMetaViewBtnAction();
    // Carried out, this second click would show the panel again and leave the key true.
    t->expandCollapseMetaViewBtnAction();
    EXPECT_EQ(defaults()->value("metaInfosViewIsShownKey"), QVariant(false));
    EXPECT_EQ(defaults()->value("showOrHideMetaInfosViewIsAnimatedKey"), QVariant(true));
    // "ToolbarBtnForbidden" false with the favourites flag false leaves the buttons as they were.
    post(K::ToolbarBtnForbidden, {{K::object, true}});
    // The favourites flag is still true, so it is the notification that disables both buttons.
    EXPECT_FALSE(t->collectButton->isEnabled());
    EXPECT_FALSE(t->sortButton->isEnabled());
    defaults()->setValue("collectBtnIsEnabled", false);
    post(K::ToolbarBtnForbidden, {{K::object, false}});
    // Lifting the ban needs the favourites flag as well: with it false even the sort button stays
    // disabled, though the view could be sorted.
    EXPECT_FALSE(t->sortButton->isEnabled());
    defaults()->setValue("collectBtnIsEnabled", true);
    // The same post as before now enables both buttons, the flag being the only difference.
    post(K::ToolbarBtnForbidden, {{K::object, false}});
    EXPECT_TRUE(t->sortButton->isEnabled());
    EXPECT_TRUE(t->collectButton->isEnabled());
}

TEST_F(Toolbar, ScanFollowsTheStatusBarAndReportsTheManagersFailure) {
    QVHToolbarContainerViewCtl* t = make();
    // These bounds hold whatever font measures the title.
    EXPECT_GE(t->scanButton->width(), 140);
    EXPECT_LE(t->scanButton->width(), 280);
    post(K::isScanButtonEnabled, {{K::scanStatus, true}});
    EXPECT_FALSE(t->scanButton->isEnabled());
    EXPECT_EQ(t->scanButton->toolTip(), "IDS_ToolBar_Scan_Button_ToolTip_Scanning");
    EXPECT_TRUE(t->isUpdateScanBtn);
    // A value of the wrong type is ignored and not converted, so the button stays as the last real
    // Bool left it.
    post(K::isScanButtonEnabled, {{K::scanStatus, "yes"}}); // not a Bool: nothing
    EXPECT_FALSE(t->scanButton->isEnabled());
    post(K::isScanButtonEnabled, {{K::scanStatus, false}});
    EXPECT_TRUE(t->scanButton->isEnabled());
    t->scanButtonAction();
    EXPECT_EQ(scanWindows, 1);

    // The older manager: asked off the GUI thread; its launch failure is shown.
    services.managerInstalled = [] { return true; };
    // The result 2 is reported as a failed launch.
    services.openManagerSetting = [] { return 2; };
    t = make();
    QSignalSpy alerts(t, &QVHToolbarContainerViewCtl::alertShown);
    t->scanButtonAction();
    // The manager is asked on another thread, so the alert comes later. The wait ends as soon as
    // it arrives; 20 seconds is the upper limit. An ASSERT, because the next line reads the first
    // alert.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return alerts.count() == 1; }, 20000));
    EXPECT_EQ(alerts.at(0).at(0).toString(), "IDS_LaunchManager_Failed");
    // Still the 1 from the first toolbar: with the manager installed the button does not open the
    // scan window, not even when the launch fails.
    EXPECT_EQ(scanWindows, 1);
}

TEST_F(Toolbar, RefreshRunsOnlyForASidebarChoice) {
    QVHToolbarContainerViewCtl* t = make();
    t->refreshButtonAction();
    // Without a sidebar choice there is no folder to refresh, and an empty identifier below counts
    // as no choice either.
    EXPECT_TRUE(updatedFolders.isEmpty());
    defaults()->setValue("SidebarSelectedItem", QVariantMap{{"SelectedItemObjID", ""}});
    t->refreshButtonAction();
    EXPECT_TRUE(updatedFolders.isEmpty());
    defaults()->setValue("SidebarSelectedItem",
                         QVariantMap{{"SelectedItemObjID", "x-qvstore://s/Folder/p3"}});
    t->refreshButtonAction();
    EXPECT_EQ(updatedFolders, QStringList{"x-qvstore://s/Folder/p3"});
    // During a scan that edits contents the refresh is refused.
    services.isScanning = [] { return true; };
    // The refusal needs a running scan and something in this map, here a single entry.
    services.objectIDsEditedByScan = [] { return QVariantMap{{"a", 1}}; };
    t = make();
    QSignalSpy alerts(t, &QVHToolbarContainerViewCtl::alertShown);
    t->refreshButtonAction();
    EXPECT_EQ(alerts.count(), 1);
    // Still the one folder from before, so the refused refresh did not reach updateFolder.
    EXPECT_EQ(updatedFolders.size(), 1);
    // Data sync fetches again.
    defaults()->setValue("isDataSync", true);
    dispatched.clear();
    t->refreshButtonAction();
    // The scan is still reported as running, yet data sync fetches: the refusal concerns the
    // folders of the library.
    EXPECT_EQ(dispatched, QStringList{"##ActionType-File-getSyncfiles##"});
}

// Runs the real folder update over the bus, with a second process in the engine's place that
// records what it receives.
TEST_F(Toolbar, RefreshHasTheEngineReadTheChosenFolderAgain) {
    // Starts at -1, so a 0 proves that the callback was called and reported no error. It is
    // checked at once, so the callback has to run before connectXPC() returns.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    qv::testing::BusPeer engine("QvhRegister", {"--name", "QVXPC_PROCESS_DBREGISTE"});
    // The peer must be listening before the refresh, or the message would have no receiver.
    ASSERT_TRUE(engine.ready());
    // Puts back the real service that SetUp() replaced with a recorder.
    services.updateFolder = QVHToolbarContainerViewCtl::defaultServices().updateFolder;
    QVHToolbarContainerViewCtl* t = make();
    defaults()->setValue("SidebarSelectedItem",
                         QVariantMap{{"SelectedItemObjID", "x-qvstore://s/Folder/p3"}});
    t->refreshButtonAction();
    // The message crosses to another process, so it is waited for. The ASSERT guards first(),
    // which needs a list that is not empty.
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return !engine.records("ACTION_FOLDER_UPDATE").isEmpty(); }, 20000));
    EXPECT_EQ(engine.records("ACTION_FOLDER_UPDATE").first().value("OBJECTID"), "x-qvstore://s/Folder/p3");
}

// Goes from no notices to one, three and four, using the same toolbar throughout. The popover is
// closed before each reload and opened again to measure it.
TEST_F(Toolbar, NoticeButtonBadgeAndPopoverFollowTheSlice) {
    QVHToolbarContainerViewCtl* t = make();
    EXPECT_FALSE(t->noticeButton->isEnabled());
    EXPECT_EQ(alphaValue(t->noticeButton), 0.35);
    EXPECT_EQ(t->noticeButton->toolTip(), "IDS_ToolBar_Notice_Button_Disable_ToolTip");
    // Calls the action past the disabled button: without notices it opens nothing.
    t->noticeButtonAction();
    EXPECT_EQ(t->noticePopover(), nullptr);

    fillNotices(1, true);
    EXPECT_TRUE(t->noticeButton->isEnabled());
    EXPECT_EQ(t->noticeButton->toolTip(), "IDS_ToolBar_Notice_Button_Enable_ToolTip");
    ASSERT_TRUE(t->_badgeView);
    EXPECT_EQ(t->_badgeView->text, "0");
    // The badge exists with the text "0" but is hidden, since nothing is unread.
    EXPECT_TRUE(t->_badgeView->isHidden());

    fillNotices(2, false); // three now, two unread
    EXPECT_EQ(t->_badgeView->text, "2");
    EXPECT_FALSE(t->_badgeView->isHidden());
    // The badge ends exactly at the right edge of its container; in Arabic it starts at the left
    // edge.
    EXPECT_EQ(t->_badgeView->x() + t->_badgeView->width(), t->noticeBtnContainerView->width());
    t->noticeButtonAction();
    ASSERT_TRUE(t->noticePopover());
    QVHNoticeViewCtl* c = t->noticePopover()->controller();
    // Three notices: the rows 0 to 2 and the top part, with nothing added.
    EXPECT_EQ(c->contentHeight(), *c->getCellTotalHeight(0, 2) + c->topHeight);
    t->noticeButtonAction(); // a second click closes it
    // The popover counts as gone only after the pending events have run.
    settle();
    EXPECT_EQ(t->noticePopover(), nullptr);

    fillNotices(1, false); // four
    t->noticeButtonAction();
    ASSERT_TRUE(t->noticePopover());
    // The earlier controller went away with its popover, so it has to be fetched again.
    c = t->noticePopover()->controller();
    // A fourth notice does not add a row. The height stays that of rows 0 to 2 and grows by 30.
    EXPECT_EQ(c->contentHeight(), *c->getCellTotalHeight(0, 2) + c->topHeight + 30);
    post(K::CloseNoticeView);
    settle();
    EXPECT_EQ(t->noticePopover(), nullptr);

    arabic = true;
    // The language is read at the time of the call, so the toolbar need not be built again for the
    // badge to move.
    t->noticeBadgeView(3);
    EXPECT_EQ(t->_badgeView->x(), 0);
}

// Walks through cloud, data sync and home in one toolbar. Each step starts from the source the
// step before left, which is what the return to the earlier source depends on.
TEST_F(Toolbar, SourceSwitchingKeepsTheWidthAndReturnsWhereItCameFrom) {
    QVHToolbarContainerViewCtl* t = make();
    // SetUp() sets isFirstStartUpSyncKey to true, so the sync button starts with its first-use
    // badge.
    EXPECT_EQ(t->dazuOrCloudSwitchView->findChildren<QVHToolbarDataSyncBtnBadgeView*>().size(), 1);
    const double width = t->searchViewSizeControlBtnConstraint;
    t->cloudModeBtnAction();
    EXPECT_EQ(defaults()->value("SearchViewSizeControlBtnConstraint").toDouble(), width);
    // Leaving the home library also ends a search that may be running.
    EXPECT_EQ(cancels, 1);
    // A value the toolbar would not choose itself, so a second store would show.
    defaults()->setValue("SearchViewSizeControlBtnConstraint", 1.0);
    t->cloudModeBtnAction(); // already in the cloud view: the saved width stays
    EXPECT_EQ(defaults()->value("SearchViewSizeControlBtnConstraint").toDouble(), 1.0);
    // Data sync from the cloud view returns there; the first entry takes its badge away.
    t->cloudSyncModeBtnAction();
    EXPECT_EQ(defaults()->value("isQcloud"), QVariant(false));
    EXPECT_TRUE(t->cloudSyncModeBtn->bSelect);
    // False records that data sync was entered from the cloud, which decides where the plain
    // notification below returns to.
    EXPECT_FALSE(t->dazuOrCloudChangeToSync);
    EXPECT_EQ(defaults()->value("isFirstStartUpSyncKey"), QVariant(false));
    EXPECT_TRUE(t->dazuOrCloudSwitchView->findChildren<QVHToolbarDataSyncBtnBadgeView*>().isEmpty());
    // Without details the notification goes back to the source noted on entry, here the cloud.
    post(K::dazuOrCloudSwitchViewChange);
    EXPECT_EQ(defaults()->value("isQcloud"), QVariant(true));
    EXPECT_TRUE(t->cloudModeBtn->bSelect);
    // Entered from home, or told to show home, it returns home.
    t->cloudSyncModeBtnAction();
    // Data sync was again entered from the cloud, so it is isShowDazu that leads home here, not
    // the noted source.
    post(K::dazuOrCloudSwitchViewChange, {{K::isShowDazu, true}});
    EXPECT_EQ(defaults()->value("isQcloud"), QVariant(false));
    EXPECT_EQ(defaults()->value("isDataSync"), QVariant(false));
    EXPECT_TRUE(t->dazuModeBtn->bSelect);
    // Home while an index list is shown keeps the view buttons disabled.
    defaults()->setValue("currentIndexListModeTagKey", 0);
    defaults()->setValue("isDataSync", true);
    t->dazuModeBtnAction();
    // Home clears data sync, but the index list mode is 0 and not 3, so the view buttons must not
    // be enabled by the switch.
    EXPECT_FALSE(t->summaryModeButton->isEnabled());
}

TEST_F(Toolbar, SearchWidthIsRestoredClampedAndDragged) {
    window.resize(1400, 200);
    QVHToolbarContainerViewCtl* t = make(1400);
    // The positions are checked relative to the field's left edge, since that depends on the
    // widths of the controls before it.
    const double x = t->searchContainerView->x();
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, x + 450);
    EXPECT_EQ(t->searchViewSizeControlBtn->resizeMode, 2);
    post(K::changeSize, {{K::deltaX, 20.0}});
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, x + 470);
    // The handle stands at x + 470, and the field fills the space from x up to it.
    EXPECT_EQ(t->searchContainerView->width(), 470);
    post(K::changeSize, {{K::deltaX, "20"}}); // not a number: ignored
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, x + 470);
    post(K::changeSize, {{K::deltaX, 500.0}}); // stops where 52 points stay free
    // 500 more would pass the limit; 361 points from the right edge leaves the handle at 1039.
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, 1400 - 361);
    EXPECT_EQ(t->searchViewSizeControlBtn->resizeMode, 0);
    post(K::changeSize, {{K::deltaX, -2000.0}}); // and at 260 points on the left
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, x + 260);
    // The drag that reaches the left limit keeps mode 2. Mode 1 comes with the next drag left or
    // when the width is restored, as at the end of this test.
    EXPECT_EQ(t->searchViewSizeControlBtn->resizeMode, 2);
    post(K::changeSize, {{K::deltaX, 400.0}});
    // A narrower toolbar pulls the handle back; hiding stores the width.
    t->resize(900, 60);
    // The handle was at x + 660, beyond the new limit of 900 - 361 = 539, so the resize alone
    // moves it.
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, 900 - 361);
    window.hide();
    EXPECT_EQ(defaults()->value("SearchViewSizeControlBtnConstraint").toDouble(), 900 - 361);
    // Stored at the narrowest: mode 1.
    defaults()->setValue("SearchViewSizeControlBtnConstraint", x + 260);
    // The new toolbar reads the stored position while it loads, so the value has to be written
    // before this.
    t = make(1400);
    EXPECT_EQ(t->searchViewSizeControlBtnConstraint, x + 260);
    EXPECT_EQ(t->searchViewSizeControlBtn->resizeMode, 1);
}

TEST_F(Toolbar, AccountButtonAndItsFirstUseBadge) {
    QVHToolbarContainerViewCtl* t = make();
    EXPECT_NE(t->ombraAccountBtn->parentWidget(), t) << "no AI controls, no account button";

    // The services below capture these two by reference, so a new value takes effect without
    // another toolbar.
    qint64 activation = 0;
    QVariant color;
    services.showAIControl = [] { return true; };
    services.activationType = [&] { return std::optional<qint64>(activation); };
    services.userColor = [&] { return color; };
    defaults()->setValue("IsFirstOpenFeaturesOfAIOCR", true);
    PostCounter lastControl(K::UpdateToolBarViewLastControl);
    t = make();
    ASSERT_EQ(t->ombraAccountBtn->parentWidget(), t);
    // The post tells the Tab order that the toolbar has a new last control. It comes when the
    // button is placed.
    EXPECT_EQ(lastControl.count, 1);
    ASSERT_TRUE(t->_badgeViewForAIOCR);
    EXPECT_EQ(t->_badgeViewForAIOCR->size(), QSize(8, 8));
    const QRect button = t->ombraAccountBtn->geometry(), badge = t->_badgeViewForAIOCR->geometry();
    // The badge sticks out by 4/3 of a point at the right and the top. Widget geometry is in whole
    // points, so it comes to 1 and the tolerance of 0.5 covers the rounding. The + 1 is there
    // because QRect::right() is one less than the real edge.
    EXPECT_NEAR(badge.right() + 1 - (button.right() + 1), 4.0 / 3, 0.5);
    EXPECT_NEAR(button.top() - badge.top(), 4.0 / 3, 0.5);
    t->addFlagForFirstAIUse(t->ombraAccountBtn);
    // A repeated call adds no second badge. The search covers direct children only, because the
    // sync button's badge is of the same class but lies deeper.
    EXPECT_EQ(t->findChildren<QVHToolbarDataSyncBtnBadgeView*>(Qt::FindDirectChildrenOnly).size(), 1);
    t->setombraAccountView(); // a second call changes nothing
    EXPECT_EQ(lastControl.count, 1);
    // The account button takes the outer place, and the notice button moves to its left.
    EXPECT_LT(t->noticeBtnContainerView->x(), t->ombraAccountBtn->x());

    // Signed in with a colour: the badge goes and the flag is written false.
    activation = 4;
    // The activation type is now 4 instead of 0, which counts as signed in.
    t->updateOmbraAccountBtnColor(5);
    EXPECT_EQ(t->_accountColor, 5);
    EXPECT_EQ(t->_badgeViewForAIOCR, nullptr);
    EXPECT_EQ(defaults()->value("IsFirstOpenFeaturesOfAIOCR"), QVariant(false));
    // Signed in without a colour: index 1.
    t = make();
    // color was not set in this test, so the service returns an invalid QVariant and index 1 is
    // used.
    EXPECT_EQ(t->_accountColor, 1);
    t->updateOmbraAccountBtnColor(12); // outside 0 to 8: the no-account colour, no crash
    EXPECT_EQ(t->_accountColor, 12);
}

// The key is absent at first, which counts as not yet shown. Opening the introduction writes
// false, and that is what stops the second post.
TEST_F(Toolbar, DataSyncIntroductionOnlyOnce) {
    QVHToolbarContainerViewCtl* t = make();
    post(K::showDataSyncTutorial);
    ASSERT_TRUE(t->dataSyncPopover());
    EXPECT_TRUE(t->dataSyncPopover()->findChild<QVHShowDataSyncViewCtl*>());
    EXPECT_EQ(defaults()->value("isShowDataSyncTutorialKey"), QVariant(false));
    post(K::closeDataSyncPopover);
    // Lets the first popover go completely, so the last check cannot see the old one.
    settle();
    EXPECT_EQ(t->dataSyncPopover(), nullptr);
    post(K::showDataSyncTutorial);
    EXPECT_EQ(t->dataSyncPopover(), nullptr);
}

// Uses a window of its own with a toolbar area above a content area, since the Tab order has to
// cross from one to the other.
TEST_F(Toolbar, TabRunsFromTheLastControlIntoTheContent) {
    // The chain is linked after a delay. It is shortened for the test and set back to 1000 at the
    // end, because the value is shared.
    QVHToolbarAndDataSplitViewCtl::linkDelayMs() = 50;
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* area = new QWidget(&main);
    area->setObjectName("toolbarArea");
    auto* content = new QWidget(&main);
    // The content's only control that takes the focus, so Tab from the toolbar has to arrive here.
    auto* field = new QLineEdit(content);
    layout->addWidget(area);
    layout->addWidget(content);
    QVHToolbarViewCtl* host = placeToolbar(&main, services);
    ASSERT_TRUE(host);
    auto* chain = host->findChild<QVHToolbarAndDataSplitViewCtl*>();
    ASSERT_TRUE(chain);
    // Listens before the window is shown, so the first linking is not missed.
    QSignalSpy linked(chain, &QVHToolbarAndDataSplitViewCtl::linked);
    main.resize(1000, 400);
    main.show();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return linked.count() > 0; }, 20000));
    // The account button is not placed without the AI controls, which leaves the notice button as
    // the last one.
    EXPECT_EQ(host->lastControl, host->_qvhToolbarContainerViewCtl->noticeButton);
    EXPECT_EQ(host->lastControl->nextInFocusChain(), field);
    // After the account button announces itself, it is the last control.
    post(K::UpdateToolBarViewLastControl);
    settle();
    // The notification alone changes the last control; the AI controls are still not shown here.
    EXPECT_EQ(chain->_lastControlInToolbar, host->_qvhToolbarContainerViewCtl->ombraAccountBtn);
    QVHToolbarAndDataSplitViewCtl::linkDelayMs() = 1000;
}

// Builds the cloud toolbar without calling make(), so it is the only toolbar that hears the size
// changes.
TEST_F(Toolbar, CloudToolbarFollowsTheFlagAndStoresTheWidthOnce) {
    QVCToolbarContainerViewCtl::Services cloudServices;
    cloudServices.localize = [](const QString& key) { return key; };
    cloudServices.makeSearchView = [](QWidget* parent) { return new QLineEdit(parent); };
    window.resize(1000, 200);
    auto* cloud = new QVCToolbarContainerViewCtl(cloudServices, &window);
    cloud->setGeometry(0, 0, 1000, 60);
    window.show();
    defaults()->setValue("isQcloud", true); // set elsewhere
    EXPECT_TRUE(cloud->cloudModeBtn->bSelect);
    EXPECT_FALSE(cloud->dazuModeBtn->bSelect);
    EXPECT_EQ(cloud->scanButton->toolTip(), "IDS_ToolBar_Scan_Button_ToolTip");
    // Set directly, so the following sums have known numbers: 600 + 20 = 620.
    cloud->searchViewSizeControlBtnConstraint = 600;
    post(K::changeSize, {{K::deltaX, 20.0}});
    EXPECT_EQ(cloud->searchViewSizeControlBtnConstraint, 620);
    post(K::changeSize, {{K::deltaX, 100.0}});
    // 720 would pass the limit and stops at 1000 - 307 = 693. The main toolbar stops earlier, at
    // 639 for the same width.
    EXPECT_EQ(cloud->searchViewSizeControlBtnConstraint, 693);
    cloud->dazuModeBtnAction();
    EXPECT_EQ(defaults()->value("SearchViewSizeControlBtnConstraint").toDouble(), 693);
    EXPECT_EQ(defaults()->value("isQcloud"), QVariant(false));
    EXPECT_TRUE(cloud->dazuModeBtn->bSelect);
    // A different position from the stored 693, so a second store would show.
    cloud->searchViewSizeControlBtnConstraint = 650;
    cloud->dazuModeBtnAction(); // home already: nothing stored
    EXPECT_EQ(defaults()->value("SearchViewSizeControlBtnConstraint").toDouble(), 693);
    // Entry 3 of the path is the divider, 32 in from the right edge of 161 and 1 clear of the top
    // and bottom.
    EXPECT_EQ(QVCToolbarDocTypeSwitchBtnContainerView::backgroundViewPath(QRectF(0, 0, 161, 30)).at(3),
              QLineF(129, 1, 129, 29));
    // The fixture does not know this toolbar, so the test deletes it before TearDown() clears the
    // defaults.
    delete cloud;
}

TEST(ToolbarTutorial, StepBubblesAndHowTheyClose) {
    TutorialStepContext c;
    // The step tip needs its two places for numbers; the other texts stay as their keys.
    c.localize = [](const QString& key) {
        return key == "IDS_TUTORIAL_STEP_TIP" ? QString("step %d of %d") : key;
    };
    c.windowWidth = 1200;
    auto step1 = tutorialStepItem(1, c);
    ASSERT_TRUE(step1);
    // Without the AI controls there are six steps; with them step 7 exists and the total is seven.
    EXPECT_EQ(step1->currentStepTip, "step 1 of 6");
    EXPECT_EQ(step1->nextBtnTitle, "IDS_TUTORIAL_BTN_NEXT");
    EXPECT_EQ(step1->forceX, 10);
    c.aiControlsShown = true;
    auto step7 = tutorialStepItem(7, c);
    ASSERT_TRUE(step7);
    EXPECT_EQ(step7->currentStepTip, "step 7 of 7");
    // Placed from the right side of the window: 1200 - 420 = 780. Without a known width the fixed
    // 745 is used.
    EXPECT_EQ(step7->forceX, 780);
    EXPECT_EQ(step7->arrorforceX, 340);
    EXPECT_EQ(step7->overBtnTitle, "IDS_TUTORIAL_BTN_COLSE");
    // The last step offers a closing button and no Next.
    EXPECT_FALSE(step7->nextBtnTitle);
    c.windowWidth.reset();
    EXPECT_EQ(tutorialStepItem(7, c)->forceX, 745);
    c.arabic = true;
    // In Arabic the numbers in the tip are written with Arabic digits.
    EXPECT_EQ(tutorialStepItem(7, c)->currentStepTip, QString::fromUtf8("step ٧ of ٧"));
    EXPECT_EQ(tutorialStepItem(7, c)->arrorforceX, 60);
    // Not each step has a bubble in this toolbar: step 3 gives no item, so callers must test the
    // result.
    EXPECT_FALSE(tutorialStepItem(3, c));
    EXPECT_EQ(tutorialStepItem(8, c)->linkLabelStr, "IDS_TUTORIAL_LINK_STEPAE");
    // Later and Close: the closing message unless the last step is reached.
    struct Row {
        int step;
        bool ae, ai;
        TutorialCloseType kind;
    };
    // endAll needs the last step of the current setup: 7 with just ai, 8 with ae. Step 7 with both
    // flags still has a step after it, and without either it is not a last step, so both give the
    // closing message.
    for (const Row& r : std::vector<Row>{{1, false, false, TutorialCloseType::skipWithMessage},
                                         {7, false, true, TutorialCloseType::endAll},
                                         {7, false, false, TutorialCloseType::skipWithMessage},
                                         {7, true, true, TutorialCloseType::skipWithMessage},
                                         {8, true, false, TutorialCloseType::endAll}})
        EXPECT_EQ(tutorialCloseKind(r.step, r.ae, r.ai), r.kind) << r.step << r.ae << r.ai;
}

// Drives the steps by writing to the shared configuration, which the toolbar observes, and records
// each bubble instead of showing it.
TEST_F(Toolbar, TutorialStepsOnTheSharedConfiguration) {
    bool devices = false;
    int closedScanWindows = 0;
    std::vector<QVTutorialItem> shown;
    std::vector<QWidget*> pointedAt;
    services.tutorialFindsDevices = [&] { return devices; };
    services.sheetOpen = [] { return false; };
    services.showTutorialStep = [&](QWidget*, QWidget* target, const QPainterPath&,
                                    const QVTutorialItem& item) {
        // Both lists grow together, so the last item and the last target belong to the same
        // bubble.
        shown.push_back(item);
        pointedAt.push_back(target);
    };
    services.tutorialPopIsShown = [] { return false; };
    services.closeScanWindow = [&] { ++closedScanWindows; };
    QVHToolbarContainerViewCtl* t = make();
    auto* config = QVTutorialConfig::shareInstance();
    // No scanner in the home settings: switched off at step 0, nothing shown.
    config->writeTutorial_currentStep(0);
    config->writeTutorial_tutorialSwitch(true);
    settle();
    // The toolbar itself writes the switch back to false when it finds no device at step 0.
    EXPECT_FALSE(config->readTutorial_tutorialSwitch());
    EXPECT_TRUE(shown.empty());
    // Switching it on closes the scan window 0.5 s later and shows step 0.
    devices = true;
    config->writeTutorial_tutorialSwitch(true);
    // Waits for the delayed closing, by which time the step has been shown too.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return closedScanWindows == 1; }, 20000));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().desc, "IDS_TUTORIAL_DESC_STEP0");
    // A centred step points at the window's content, so that its bubble opens there.
    ASSERT_NE(pointedAt.back(), nullptr);
    EXPECT_EQ(pointedAt.back(), windowContentView(&window));
    // Next on step 1 writes 2 and opens the scan window.
    config->writeTutorial_currentStep(1);
    settle();
    EXPECT_EQ(shown.back().desc, "IDS_TUTORIAL_NEWDESC_STEP1");
    EXPECT_EQ(pointedAt.back(), t->scanButton);
    // Next does two things here: it advances the stored step and opens the scan window, where the
    // tutorial goes on.
    t->nextAction();
    EXPECT_EQ(config->readTutorial_currentStep(), 2);
    EXPECT_EQ(scanWindows, 1);
    // The configuration outlives this test, so the tutorial must not stay switched on.
    config->writeTutorial_tutorialSwitch(false);
}
