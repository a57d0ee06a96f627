// User folders and the update requests against a real tree, offscreen: the add command's limit
// and chooser, the chooser again after a refused add, the removal's selection bookkeeping, the
// settings window, the right-click row, the folder to select and the receipt group's children.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/sidebar/QVHUserFolderSettingWndCtl.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;
using K = QVSidebarItemType;

// Runs during static initialization, ahead of the tests. The platform has to be set before the
// application object is created, since Qt reads it then; setting it later would have no effect.
QApplication* const kApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &app();
}();

// The condition is tested before any event is handled, so one that already holds returns at once.
// After 20 seconds the result is false, which the caller has to assert.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Makes a fixed number of passes and does not wait: it runs what is already queued on this thread.
// Work still under way on another thread needs waitFor() or a sync on its queue.
void drain() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A sidebar without a store that records its folder requests.
class Sidebar : public RecordingSidebar {
public:
    // Unsubscribes while this class is still whole. Once this destructor has ended, the overrides
    // below and the lists they write to are gone.
    ~Sidebar() override { unsubscribeFromStore(); }
    // The store provider returns a null pointer, so requests are seen through the overrides below.
    // Expansion is not animated, so the row checks need not allow for an animation.
    Sidebar()
        : RecordingSidebar(
              {marked, [this] { return condor; }, {}, [] { return qv::redux::StorePtr<StateDict>(); }}) {
        animatesExpansion = false;
    }
    // Searches, empty file lists and expansion states are dropped, as no test below reads them.
    bool dispatchSearch(const qv::db::QVContentQueryPredicate&, searchWhereType) override { return true; }
    void dispatchEmptyFiles() override {}
    void dispatchExpandedState(const SidebarNode&, bool) override {}
    // The IsAddNewFolder mark is copied at the moment of the request, which lets a test prove that
    // it was set before the request and not after it. The failure callback is kept, so the test
    // decides when and with which value it runs.
    void dispatchCreateUserFolder(const QString& path, std::function<void(bool)> failure) override {
        created << path;
        addingAtRequest << _changeToSelectItemInfo.value("IsAddNewFolder");
        createFailure = std::move(failure);
    }
    void dispatchRemoveUserFolder(const QString& id, bool isSelectedChanged) override {
        removed << qMakePair(id, isSelectedChanged);
    }
    void dispatchUpdateScannedData(const QVariantList& payload) override { scanData << payload; }
    // Only the question is recorded. The action to run on confirmation is dropped, so a test acts
    // as a user who never answers.
    void raiseConfirmation(const QString& message, std::function<void()>, bool) override { asked << message; }
    QStringList asked;
    QList<QVariantList> scanData;
    QStringList created;
    QVariantList addingAtRequest;
    std::function<void(bool)> createFailure;
    QList<QPair<QString, bool>> removed;
    bool condor = false;
};

// This PC holding Library (with A, holding A1, and B) and two user folders, Docs (holding D1) and
// Mine.
struct Library {
    // The order of the members matters: the application comes first, and the sidebar, declared
    // last, is destroyed before the tree and the store that its rows were made from.
    QApplication& application = app();
    FolderStore store;
    Tree tree;
    std::unique_ptr<Sidebar> sidebar;

    // The defaults outlive a single test, and one test below writes SidebarSelectedItem. The keys
    // are removed before the sidebar is made, so it starts without a remembered selection or
    // expansion.
    Library() {
        for (const char* k :
             {"SidebarSelectedItem", "ExpandedSmartViewItems", "CollapseFolderItems", "SelectedContens"})
            qv::Defaults::standard()->remove(k);
        // The path of Mine starts with the same letters as that of Docs: ".../DocsOld/" and
        // ".../Docs/" differ only from the end of "Docs" on. The update test relies on this pair
        // to tell a path comparison from a plain prefix match.
        store.add({S("Library", {}, 1, true, false, true, 0),
                   S("Docs", {}, 2, true, false, true, 1, {}, "file:///home/u/Docs/"),
                   S("Mine", {}, 2, false, false, true, 2, {}, "file:///home/u/DocsOld/"),
                   S("A", "Library", 1, true), S("B", "Library"), S("A1", "A"), S("D1", "Docs")});
        sidebar = std::make_unique<Sidebar>();
        // Text printed while loading is caught and thrown away. GoogleTest allows one stdout
        // capture at a time, so a Library must not be built while a test is capturing.
        testing::internal::CaptureStdout();
        sidebar->load();
        testing::internal::GetCapturedStdout();
        // Parents are loaded before their children: A comes with Library's load, so only then can
        // A's own children be added.
        apply(T::loadInitState, store.records({"Library", "Docs", "Mine"}));
        apply(T::loadChidren, QVariantList{store.id("Library"), store.records({"A", "B"})});
        apply(T::loadChidren, QVariantList{store.id("Docs"), store.records({"D1"})});
        apply(T::loadChidren, QVariantList{store.id("A"), store.records({"A1"})});
        // The folders without children get an empty load, so that each of the seven folders has
        // had its child load answered.
        for (const char* leaf : {"B", "A1", "D1", "Mine"})
            apply(T::loadChidren, QVariantList{store.id(leaf), QVariantList()});
        // Expansion comes after the loads, when the rows exist; the outline gives row numbers to
        // rows whose parents are open, and row() depends on that.
        sidebar->slidebarView()->expandAll();
        sidebar->isFirstOpen = false;
    }
    // Stands in for the store: a fulfilled action changes the test's tree, then the sidebar's
    // model is given a copy of the result. Both steps are needed, as the model does not watch the
    // tree.
    void apply(T type, const QVariant& payload) {
        tree.apply(type, ActionStatus::Fulfilled, payload);
        sidebar->model()->applyFolderCopy(copyFolderTree(tree.model()));
    }
    // Searches depth first, testing a row before the rows below it, and returns the first match or
    // an invalid index. It compares the shown text, so the names of the folders in this tree must
    // stay unique.
    QModelIndex named(const QString& name, const QModelIndex& parent = {}) {
        SidebarModel& m = *sidebar->model();
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            if (i.data().toString() == name) return i;
            if (const QModelIndex below = named(name, i); below.isValid()) return below;
        }
        return {};
    }
    int row(const QString& name) { return sidebar->outline()->rowForItem(named(name)); }
    SidebarNode element(const QString& name) { return sidebar->model()->elementAt(named(name)); }
    // Sets the current index and the selection together, over the whole row, and replaces what was
    // selected before.
    void select(const QString& name) {
        sidebar->slidebarView()->selectionModel()->setCurrentIndex(
            named(name), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Posts with the outline view as the sender, since the sidebar ignores this notification from
    // other objects. The row is looked up at the time of the click.
    void rightClick(const QString& name) {
        qv::NotificationCenter::defaultCenter().post("ShowRightMenuNotification", sidebar->slidebarView(),
                                                     {{"RightClickRow", row(name)}});
    }
    // The names of the queued rows, in order.
    QStringList queued() {
        QStringList out;
        // An item that the model no longer shows becomes "?", so a stale queue entry shows up in
        // the comparison instead of vanishing.
        for (const SidebarNode& item : sidebar->_reloadFolders) {
            const auto at = sidebar->model()->indexesOf(item);
            out << (at.isEmpty() ? QStringLiteral("?") : at.first().data().toString());
        }
        return out;
    }
    // Null means that nothing is to be selected: the entry is absent or holds no node.
    SidebarNode wanted() const {
        return asNode(sidebar->_changeToSelectItemInfo.value("WantToSelectItem")).value_or(nullptr);
    }
};

// A chooser that records its openings and answers with `answer`.
struct Chooser {
    int opened = 0;
    std::optional<QString> answer;
    // Replaces a hook shared by the whole process, which then points at this object. It answers
    // before it returns, so a test can check the outcome right after the command. An empty
    // `answer` stands for a cancelled chooser.
    Chooser() {
        userFolderChooser() = [this](QWidget*, const QString& prompt, auto done) {
            ++opened;
            EXPECT_EQ(prompt, "T:IDS_UserFolder_Panel_Name_Select");
            done(answer);
        };
    }
    // The hook captured `this`, so it has to be cleared before the object goes away.
    ~Chooser() { userFolderChooser() = nullptr; }
};

// The tests share the process-wide store, alert presenter and progress window, so the setup
// installs fresh reducers and a recording presenter, and the teardown puts the window and the
// presenter away again.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The presenter's ownership moves to AlertPresenter in the next line; this plain pointer
        // is kept for reading the alerts and must not be used after the teardown replaces the
        // presenter.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        qv::redux::QVStore::shared()->replaceReducers(
            {QVHErrorReducer::reducer(), QVFolderReducer::reducer(), QVFileReducer::reducer()});
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        // The property marks this plain widget as the application's main window, for code that
        // looks the window up by its controller.
        main.setProperty(kWindowControllerProperty, kMainWindowController);
        main.resize(800, 500);
        main.show();
    }
    // The order matters: the shared progress window is ended first, and the events this leaves
    // behind are handled while the error register and the presenter still exist. The register goes
    // next, and the presenter it may report to goes last.
    void TearDown() override {
        QVProgressWndCtl::shareWndCtl()->endProgressWindow();
        drain();
        errors.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVHErrorRegister> errors;
    QWidget main;
};

TEST_F(UserFolders, TheAddCommandOpensTheChooserUpTo400UserFolders) {
    Library l;
    Chooser chooser;
    const SidebarNode root = l.sidebar->vm.sidebarTree[1];
    // Tries both sides of the limit: with 400 user folders the chooser still opens, with 401 the
    // alert comes instead.
    for (const int children : {400, 401}) {
        SidebarNodeList folders;
        for (int i = 0; i < children; ++i)
            folders << std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"folderType", 2}});
        // The list is written straight into This PC's item, past the model, so no rows appear for
        // these bare items; the command reads the item.
        root->setValue(nodeListVariant(folders), "subFolders");
        l.sidebar->addUserFolderFunc();
        drain();
    }
    // One opening over both passes: the first opened the chooser, the second did not.
    EXPECT_EQ(chooser.opened, 1);
    // The alert does not come with the call itself, so it is waited for. The drain after it gives
    // a second alert the chance to arrive before the count is checked.
    ASSERT_TRUE(waitFor([&] { return !alerts->alerts().isEmpty(); }));
    drain();
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().first().message, "T:IDS_Error_UserFolderOverMaxNumber");
    EXPECT_TRUE(l.sidebar->created.isEmpty());
}

TEST_F(UserFolders, AChosenFolderIsRequestedMarkedAndShownInTheProgressWindow) {
    Library l;
    Chooser chooser;
    chooser.answer = QStringLiteral("/home/user/Scans");
    // Drops whatever building the tree has queued, so that the comparison below sees only what the
    // add command queues.
    l.sidebar->_reloadFolders.clear();
    l.sidebar->addUserFolderFunc();
    EXPECT_EQ(l.sidebar->_reloadFolders, SidebarNodeList{l.sidebar->vm.sidebarTree[1]});
    EXPECT_EQ(l.sidebar->created, QStringList{"/home/user/Scans"});
    // The mark was already set when the request was made, so an answer that comes at once would
    // find it.
    EXPECT_EQ(l.sidebar->addingAtRequest, QVariantList{true});
    EXPECT_EQ(QVProgressWndCtl::shareWndCtl()->wndType(), QVHProgressWndType::createUserFolder);
    // A failure callback with false leaves the mark; one with true takes it back.
    l.sidebar->createFailure(false);
    drain();
    EXPECT_EQ(l.sidebar->_changeToSelectItemInfo.value("IsAddNewFolder"), true);
    l.sidebar->createFailure(true);
    drain();
    EXPECT_EQ(l.sidebar->_changeToSelectItemInfo.value("IsAddNewFolder"), false);
    // A cancelled chooser requests nothing.
    chooser.answer.reset();
    // The count stays at one from the first request, although the chooser was opened again.
    l.sidebar->addUserFolderFunc();
    EXPECT_EQ(l.sidebar->created.size(), 1);
}

TEST_F(UserFolders, DismissingTheAlreadyRegisteredMessageEndsTheProgressAndOpensTheChooserAgain) {
    Library l;
    Chooser chooser;
    QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
    // Progress is started twice over, in the window here and in the store below, as the
    // notification has to end both.
    progress->runProgressWindow(int(QVHProgressWndType::createUserFolder), 0);
    drain();
    ASSERT_TRUE(progress->isShowing());
    auto store = qv::redux::QVStore::shared();
    // A createUserFolder action in its Initializing state turns on isShowProgress in the folders
    // slice, as if a request were running.
    store->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
        toString(QVFolderActionType::createUserFolder), SliceKey::Folders, QVariant(), QVariant(), false,
        qv::redux::ActionStatus::Initializing));
    // The empty block returns only after the work queued before it has run, so the state read next
    // already includes the dispatch.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    ASSERT_TRUE(store->currentState()->value(SliceKey::Folders).value<QVFoldersModel>().isShowProgress);
    qv::NotificationCenter::defaultCenter().post("shouldOpenUserFolderSettingWnd");
    // First the events of this thread are handled, which may dispatch further actions; then the
    // sync waits for those. The other way round, the state could be read too early.
    drain();
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    EXPECT_FALSE(progress->isShowing());
    EXPECT_FALSE(store->currentState()->value(SliceKey::Folders).value<QVFoldersModel>().isShowProgress);
    EXPECT_FALSE(store->currentState()->value(SliceKey::Files).value<QVFilesModel>().isShowProgress);
    EXPECT_EQ(chooser.opened, 1);
}

TEST_F(UserFolders, TheSettingsWindowsRequestReachesTheSidebarOnlyAfterARightClick) {
    Library l;
    qv::NotificationCenter::defaultCenter().post("ShouldAddUserFolderNotification", nullptr,
                                                 {{"UserFolderPath", "/home/user/Scans"}});
    drain();
    // The same notification is posted again after a right click. Here it must neither request a
    // folder nor show the progress window.
    EXPECT_TRUE(l.sidebar->created.isEmpty());
    EXPECT_FALSE(QVProgressWndCtl::shareWndCtl()->isShowing());
    // A right click on a row, then the request.
    l.rightClick("Docs");
    EXPECT_EQ(l.sidebar->selectedRowForAction, l.row("Docs"));
    EXPECT_EQ(l.sidebar->selectedItemForAction, l.element("Docs"));
    qv::NotificationCenter::defaultCenter().post("ShouldAddUserFolderNotification", nullptr,
                                                 {{"UserFolderPath", "/home/user/Scans"}});
    // Checked without a drain: the notification is delivered during the post, and the path comes
    // from its userInfo, so no chooser takes part.
    EXPECT_EQ(l.sidebar->created, QStringList{"/home/user/Scans"});
    l.sidebar->createFailure(true);
    drain();
    EXPECT_EQ(l.sidebar->_changeToSelectItemInfo.value("IsAddNewFolder"), false);
}

TEST_F(UserFolders, RightClicksFromTheOutlineOnly) {
    Library l;
    l.rightClick("Mine");
    EXPECT_EQ(l.sidebar->selectedItemForAction, l.element("Mine"));
    // A row without an item: the row and no item.
    qv::NotificationCenter::defaultCenter().post("ShowRightMenuNotification", l.sidebar->slidebarView(),
                                                 {{"RightClickRow", 999}});
    // The row number is kept even though no item belongs to it, and the item of the earlier click
    // is cleared. 999 lies far beyond the rows of this tree.
    EXPECT_EQ(l.sidebar->selectedRowForAction, 999);
    EXPECT_EQ(l.sidebar->selectedItemForAction, nullptr);
    // From another object, or malformed: nothing changes.
    int other = 0;
    // The address of `other` serves only as a different sender. The second post has the right
    // sender but gives the row as text, which is not converted.
    qv::NotificationCenter::defaultCenter().post("ShowRightMenuNotification", &other, {{"RightClickRow", 3}});
    qv::NotificationCenter::defaultCenter().post("ShowRightMenuNotification", l.sidebar->slidebarView(),
                                                 {{"RightClickRow", "3"}});
    EXPECT_EQ(l.sidebar->selectedRowForAction, 999);
}

TEST_F(UserFolders, RemovalRecordsWhereTheSelectionGoes) {
    struct Case {
        const char* what;
        const char* selected;
        const char* removed;
        bool viaContextMenu;
        bool wantsParent; // "WantToSelectItem" = This PC
        bool selectedChanged;
    };
    // The selection moves to This PC when the removed folder is the selected one or holds it: D1
    // lies in Docs, so removing Docs takes D1 along. A1 lies under Library, so removing Mine
    // leaves the selection alone.
    const Case cases[] = {
        {"the selected folder from its own context menu", "Docs", "Docs", true, true, true},
        {"a folder with a folder inside it selected", "D1", "Docs", true, true, true},
        {"an unrelated folder from its context menu", "A1", "Mine", true, false, false},
        {"the selected folder from the main menu", "Mine", "Mine", false, true, true},
    };
    for (const Case& c : cases) {
        // Each case needs its own tree, since a removal leaves behind its record, its right-click
        // item and the item to select.
        Library l;
        l.select(c.selected);
        if (c.viaContextMenu) {
            l.rightClick(c.removed);
            l.sidebar->removeUserFolder();
        } else {
            // The main menu's command has no right-clicked item to go by and removes the selected
            // folder.
            l.sidebar->removeUserFolder_MainMenu();
        }
        ASSERT_EQ(l.sidebar->removed.size(), 1) << c.what;
        EXPECT_EQ(l.sidebar->removed.first().first, l.store.id(c.removed)) << c.what;
        EXPECT_EQ(l.sidebar->removed.first().second, c.selectedChanged) << c.what;
        // A null here says that no item was put down for selection, so the current selection
        // stays.
        EXPECT_EQ(l.wanted(), c.wantsParent ? l.sidebar->vm.sidebarTree[1] : nullptr) << c.what;
        EXPECT_EQ(QVProgressWndCtl::shareWndCtl()->wndType(), QVHProgressWndType::removeUserFolder);
    }
    // Without a context-menu item nothing is removed.
    Library l;
    l.sidebar->removeUserFolder();
    EXPECT_TRUE(l.sidebar->removed.isEmpty());
}

TEST_F(UserFolders, TheSettingsWindowEnablesCreateForAChosenFolderAndPostsOnlyOnCreate) {
    app();
    Chooser chooser;
    QStringList paths;
    // The observer writes to a local list, so it has to be removed before the test returns; the
    // token is kept for that.
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "ShouldAddUserFolderNotification", nullptr,
        [&](const qv::Notification& n) { paths << n.userInfo.value("UserFolderPath").toString(); });
    QVHUserFolderSettingWndCtl window(marked);
    EXPECT_FALSE(window.btnCreateUserFolder->isEnabled());
    window.openSelectPanel(); // cancelled
    EXPECT_FALSE(window.btnCreateUserFolder->isEnabled());
    chooser.answer = QStringLiteral("/home/user/Letters");
    window.openSelectPanel();
    EXPECT_EQ(window.txfSelectedUserFolder->text(), "/home/user/Letters");
    EXPECT_TRUE(window.btnCreateUserFolder->isEnabled());
    // Cancelling posts nothing even though a folder has been chosen and Create is enabled.
    window.cancelAddUserFolder();
    EXPECT_TRUE(paths.isEmpty());
    // Without a window it is shown on, Create posts and closes nothing.
    window.show();
    window.btnCreateUserFolder->click();
    EXPECT_EQ(paths, QStringList{"/home/user/Letters"});
    EXPECT_TRUE(window.isVisible());
    // As a sheet: Create ends it.
    QVHUserFolderSettingWndCtl sheet(marked);
    sheet.attchWindow = &main;
    qv::appkit::SheetRegistry::shared().beginSheet(&main, &sheet);
    // The path is set directly and addUserFolder() called without the button, because click() does
    // nothing on a disabled button and this window has not been through the chooser.
    sheet.txfSelectedUserFolder->setText("/srv/share");
    sheet.addUserFolder();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(paths.last(), "/srv/share");
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(UserFolders, AFolderToSelectIsRememberedAndANonTextObjectIgnored) {
    Library l;
    // Puts down a remembered selection, which shows that a number as the object changes nothing
    // and, further down, that a text replaces the whole entry.
    qv::Defaults::standard()->setValue("SidebarSelectedItem", QVariantMap{{"SelectedItemType", 6}});
    qv::NotificationCenter::defaultCenter().post("shouldSelectSpecifiedFolder", nullptr, {{"object", 42}});
    EXPECT_EQ(qv::Defaults::standard()->value("SidebarSelectedItem"),
              QVariant(QVariantMap{{"SelectedItemType", 6}}));
    EXPECT_FALSE(l.sidebar->wantToBeSelectedFolderID);
    // With a null store the attempt to select prints this message; the capture both checks it and
    // keeps it out of the test output.
    testing::internal::CaptureStdout();
    qv::NotificationCenter::defaultCenter().post("shouldSelectSpecifiedFolder", nullptr, {{"object", "F-7"}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to get store!\n");
    EXPECT_EQ(l.sidebar->wantToBeSelectedFolderID, QStringLiteral("F-7"));
    // The remembered entry is replaced and not merged: SelectedItemType 6 from above is gone and
    // only the folder's identifier is left.
    EXPECT_EQ(qv::Defaults::standard()->value("SidebarSelectedItem"),
              QVariant(QVariantMap{{"SelectedItemFolderID", "F-7"}}));
}

TEST_F(UserFolders, TheReceiptGroupsChildrenByScannerAndShowType) {
    struct Case {
        bool condor;
        int showType;
        QList<int> kinds;
        const char* name;
    };
    const Case cases[] = {
        {true, 0, {23, 24, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
        {true, 1, {23, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
        {true, 2, {24, 25}, "T:IDS_SidebarItem_Name_ReceiptInvoice"},
        {false, 0, {25}, "T:IDS_SidebarItem_Name_Receipt"},
    };
    for (const Case& c : cases) {
        Library l;
        l.sidebar->condor = c.condor;
        l.sidebar->_iReceiptshowType = c.showType;
        const SidebarNode types = l.sidebar->vm.sidebarTree[4];
        // The group starts with the name "old" and no children, so both the right name and the
        // right kinds can only come from the update.
        const SidebarNode receipts = std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{"folderType", 22}, {"name", "old"}, {"objectId", ""}});
        types->setValue(nodeListVariant({receipts}), "subFolders");
        // Writing to the item does not tell the model, so it is reloaded here; otherwise the model
        // would have no row for the group when the update runs.
        l.sidebar->model()->reloadItem(types, true);
        l.sidebar->updateReceiptFolder();
        drain();
        QList<int> kinds;
        for (const SidebarNode& child : itemChildren(receipts).value_or(SidebarNodeList()))
            kinds << int(itemKind(child).value_or(K(0)));
        EXPECT_EQ(kinds, c.kinds) << c.condor << " " << c.showType;
        EXPECT_EQ(itemString(receipts, "name"), QLatin1String(c.name));
        // If the group were not shown, value(0) would give an invalid index, and the row count
        // would be that of the eight top-level rows, which matches no case.
        const QModelIndex shown = l.sidebar->model()->indexesOf(receipts).value(0);
        EXPECT_EQ(l.sidebar->model()->rowCount(shown), c.kinds.size());
    }
}

TEST_F(UserFolders, UpdateRequestsQueueTheirFolders) {
    Library l;
    const QString thisPC = l.sidebar->model()->index(1, 0).data().toString();
    // Both records are emptied before each post, so a case sees only what its own notification
    // caused.
    auto post = [&](const char* name, const QVariantMap& info) {
        l.sidebar->_reloadFolders.clear();
        l.sidebar->scanData.clear();
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
        drain();
    };
    const QVariantMap scan{{"ScanDataPath", "/tmp/s.plist"}};
    struct Case {
        const char* what;
        const char* name;
        QVariantMap info;
        QStringList queued;
        QList<QVariantList> dispatched;
        const char* selected = nullptr;
    };
    // In all four scan-data cases This PC is queued, whether or not anything is dispatched. A
    // dispatch needs ISARRAY: with it a lone dictionary is sent as a list of one and an array as
    // it is, while an array without it sends nothing.
    const QList<Case> cases = {
        {"one scan-data dictionary as an array",
         "ShouldUpdateScanDataNotification",
         {{"ISARRAY", true}, {"UpdateScanData", scan}},
         {thisPC},
         {{scan}}},
        {"an array without the flag",
         "ShouldUpdateScanDataNotification",
         {{"UpdateScanData", QVariantList{scan}}},
         {thisPC},
         {}},
        {"an array with the flag",
         "ShouldUpdateScanDataNotification",
         {{"ISARRAY", true}, {"UpdateScanData", QVariantList{scan, scan}}},
         {thisPC},
         {{scan, scan}}},
        {"scan data of another type",
         "ShouldUpdateScanDataNotification",
         {{"UpdateScanData", "x"}},
         {thisPC},
         {}},
        {"a folder update without its flag", "ShouldUpdateFolderNotification", {}, {}, {}},
        {"a folder update of another type",
         "ShouldUpdateFolderNotification",
         {{"IsUpdateAllFolders", 1}},
         {},
         {}},
        {"every folder", "ShouldUpdateFolderNotification", {{"IsUpdateAllFolders", true}}, {thisPC}, {}},
        // Docs holds the selected folder; DocsOld only begins with the same letters.
        {"the selected folder and those on one line with it",
         "ShouldUpdateFolderNotification",
         {{"IsUpdateAllFolders", false}},
         {"D1", "Docs"},
         {},
         "D1"},
        {"a selected folder's relatives only below it",
         "ShouldUpdateFolderNotification",
         {{"IsUpdateAllFolders", false}},
         {"Docs"},
         {},
         "Docs"},
        {"This PC by item",
         "ShouldUpdateFolderWithSelectedFolderNotification",
         {{"UpdateFolder", nodeVariant(l.sidebar->vm.sidebarTree[1])}},
         {thisPC},
         {}},
        {"a folder by item",
         "ShouldUpdateFolderWithSelectedFolderNotification",
         {{"UpdateFolder", nodeVariant(l.element("A1"))}},
         {"A1"},
         {}},
        {"a folder update by something else",
         "ShouldUpdateFolderWithSelectedFolderNotification",
         {{"UpdateFolder", "A1"}},
         {},
         {}},
    };
    // The cases share one tree, because two of them carry items taken from it, and a selection
    // stays until a later case changes it. With D1 selected, D1 and its parent Docs are queued;
    // with Docs selected, only Docs is queued and not D1 inside it.
    for (const Case& c : cases) {
        // The selection is made before post(), which empties the queue, so rows queued by the
        // selection change itself would not count.
        if (c.selected) l.select(c.selected);
        post(c.name, c.info);
        EXPECT_EQ(l.queued(), c.queued) << c.what;
        EXPECT_EQ(l.sidebar->scanData, c.dispatched) << c.what;
    }
    // Emptying the trash asks first, as the trash's own command does.
    post("shouldRemoveAllFromTrash", {});
    // The question is all that is seen here, as this sidebar never runs the confirmed action.
    EXPECT_EQ(l.sidebar->asked, QStringList{"T:IDS_Confirm_RemoveAllFromTrash"});
}

} // namespace
