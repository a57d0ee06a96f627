// The sidebar controller against the shared store: its start-up, the notifications it observes,
// the dispatch of state changes, and the folder branch shown from a generated document store whose
// folder requests an in-process engine answers.
#include "SidebarTestSupport.h"
#include "StoreEngine.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/QVFolderTreeCopy.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;

// Runs the event loop until `done` holds (generously bounded).
bool waitFor(const std::function<bool()>& done) {
    // Allows up to 20 seconds, handling events for at most 10 ms per round. The condition is
    // evaluated once more at the end, even after it has held, so it must be repeatable and must
    // not consume what it tests.
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// Drives a recording sidebar against an in-process engine that answers from a generated store. The
// tests first fill the store and engine, then construct the sidebar and call load() themselves,
// which leaves room to change settings in between.
class SidebarController : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto& m = mgr();
        {
            // The manager outlives a single test, so its tables, its loading count and the
            // children of This PC are reset under its lock. A leftover count would break the later
            // checks for 0.
            std::lock_guard guard(m.lock);
            m.clearTables();
            m.loadingFolderCount = 0;
            m.thisPCFolder->removeValue("subFolders");
        }
        // A test below stores an empty list under this key. Left in place, it would keep This PC
        // closed at the next test's first load.
        qv::Defaults::standard()->remove("ExpandedSmartViewItems");
        setFolderBus(engine);
        QVFolderActionCreator::setHooks({[] {}, [](FolderAlertWindow) {}, {}});
    }
    void TearDown() override {
        // The sidebar goes first, so no view reacts to what follows. The engine then finishes its
        // requests while the bus is still set, and after that the bus, the hooks and the reducers
        // are taken away.
        sidebar.reset();
        engine->drain();
        setFolderBus(nullptr);
        QVFolderActionCreator::setHooks({});
        qv::redux::QVStore::shared()->removeAllReducers();
        // The empty block returns once the work queued before it has run. The event round after it
        // handles what that work posted to the main thread.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        QCoreApplication::processEvents();
    }
    // Library (the library root) four deep, three user folders, a network folder, an alias of a
    // folder of the library at the top, and a top-level folder in the trash.
    void makeLibrary() {
        store.add({S("Library", {}, 1, false, false, true, 0), S("User 1", {}, 2, false, false, true, 1),
                   S("User 2", {}, 2, false, false, true, 2), S("User 3", {}, 2, false, false, true, 3),
                   S("Network", {}, 3, false, false, true, 4), S("Thrown", {}, 1, false, true, true, 6),
                   S("Level 1", "Library"), S("Level 2", "Level 1"), S("Level 3", "Level 2"),
                   S("Level 4", "Level 3"), S("Side", "Library"), S("U1 sub", "User 1")});
        store.add({S("Shortcut", {}, 1, false, false, true, 5, "Level 2")});
        // Thrown is handed to the sidebar as well, although it is in the trash, so its absence
        // from the rows shows that the sidebar side leaves it out.
        engine->topLevel = {"Library", "User 1", "User 2", "User 3", "Network", "Shortcut", "Thrown"};
        // Shortcut has no entry of its own: the rows expected below it, Level 3 and Level 4, are
        // those of its target, Level 2. An empty list means an answer without children, as opposed
        // to no answer.
        engine->children = {{"Library", {"Level 1", "Side"}},
                            {"Level 1", {"Level 2"}},
                            {"Level 2", {"Level 3"}},
                            {"Level 3", {"Level 4"}},
                            {"Level 4", {}},
                            {"Side", {}},
                            {"User 1", {"U1 sub"}},
                            {"U1 sub", {}},
                            {"User 2", {}},
                            {"User 3", {}},
                            {"Network", {}},
                            {"Thrown", {}}};
    }
    // Constructs without loading. model() dereferences the pointer set here, so it can be used
    // only once a sidebar has been made.
    RecordingSidebar& make() {
        sidebar = std::make_unique<RecordingSidebar>();
        return *sidebar;
    }
    SidebarModel& model() { return *sidebar->model(); }
    QStringList names(const QModelIndex& parent) {
        QStringList out;
        for (int r = 0; r < model().rowCount(parent); ++r)
            out << model().index(r, 0, parent).data().toString();
        return out;
    }
    // Expands every folder row below `parent`, waiting for each level's children.
    void expandAll(const QModelIndex& parent, QStringList& seen, int depth = 0) {
        QTreeView* view = sidebar->slidebarView();
        view->doItemsLayout(); // as a shown view has done before the user opens a row
        view->expand(parent);
        // A failed ASSERT leaves this helper alone, not the test that called it; the failure is
        // recorded and the caller goes on with the rows seen so far.
        ASSERT_TRUE(waitFor([&] {
            return model().rowCount(parent) == 0 ||
                   model().index(0, 0, parent).data(SidebarModel::KindRole).toInt() != 31;
        })) << parent.data().toString().toStdString();
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex c = model().index(r, 0, parent);
            // One ">" per level below the starting row: from This PC, Library has depth 0 and no
            // mark, Level 1 becomes ">Level 1" and Level 2 ">>Level 2". One flat list thus checks
            // both order and nesting.
            seen << QString(depth, QLatin1Char('>')) + c.data().toString();
            expandAll(c, seen, depth + 1);
        }
    }

    // The order matters: engine is built from store and so must come after it. Members are
    // destroyed in reverse, which takes the sidebar down before the engine and the store.
    FolderStore store;
    std::shared_ptr<StoreEngine> engine = std::make_shared<StoreEngine>(store);
    std::unique_ptr<RecordingSidebar> sidebar;
};

TEST_F(SidebarController, StartUpRegistersTheSlicesAndShowsTheStoresFolders) {
    makeLibrary();
    RecordingSidebar& s = make();
    // Qt's tester watches the model's signals and structure from before load() on, and in Fatal
    // mode it aborts at the first inconsistency.
    QAbstractItemModelTester tester(s.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    s.load();
    EXPECT_TRUE(s.isFirstOpen);
    EXPECT_EQ(qv::redux::QVStore::SharedStoreInfo::installedReducerKeys(),
              (QStringList{"Folders", "Labels", "Historys", "DocTypes", "ImportHistorys"}));
    ASSERT_TRUE(waitFor([&] { return engine->inits() == 1; }));
    ASSERT_TRUE(waitFor([&] { return model().folderUpdateDate() > 0; }));
    EXPECT_EQ(model().rowCount(), 8);

    QStringList seen;
    expandAll(model().index(1, 0), seen);
    // The alias takes the place of its folder's sort index (0): right after the library root.
    EXPECT_EQ(seen, (QStringList{"Library", ">Level 1", ">>Level 2", ">>>Level 3", ">>>>Level 4", ">Side",
                                 "Shortcut", ">Level 3", ">>Level 4", "User 1", ">U1 sub", "User 2", "User 3",
                                 "Network"}));
    EXPECT_FALSE(seen.contains("Thrown"));
    const QModelIndex thisPC = model().index(1, 0);
    // Icons are compared in row order, so the first two belong to Library and to the alias beside
    // it, followed by the three user folders and the network folder.
    QStringList icons;
    for (int r = 0; r < model().rowCount(thisPC); ++r)
        icons << model().index(r, 0, thisPC).data(SidebarModel::IconNameRole).toString();
    EXPECT_EQ(icons, (QStringList{"dazu", "dazu", "icn_user_folder", "icn_user_folder", "icn_user_folder",
                                  "icn_Network"}));
    // Every request ended: the count is back at 0 and no id is pending.
    engine->drain();
    // The wait comes before the lock is taken, since it runs the event loop, and answers handled
    // there may need the same lock.
    ASSERT_TRUE(waitFor([&] { return s._loadingItems().isEmpty(); }));
    std::lock_guard guard(mgr().lock);
    EXPECT_EQ(mgr().loadingFolderCount, 0);
}

TEST_F(SidebarController, FailedChildLoadsLowerTheCountAndFreeTheId) {
    makeLibrary();
    // This PC remembered closed: the first load opens nothing, the test's opening asks.
    qv::Defaults::standard()->setValue("ExpandedSmartViewItems", QVariantList());
    RecordingSidebar& s = make();
    s.load();
    ASSERT_TRUE(waitFor([&] { return model().folderUpdateDate() > 0; }));
    engine->failWith = 7; // the engine answers with an error (as when it is gone)
    s.slidebarView()->doItemsLayout();
    s.slidebarView()->expand(model().index(1, 0));
    // Six requests, one for each shown row below This PC: Library, Shortcut, three user folders
    // and Network. The trashed folder is not asked for. No pending id may be left either, even
    // though every answer was an error.
    ASSERT_TRUE(waitFor([&] { return engine->searched().size() == 6 && s._loadingItems().isEmpty(); }))
        << engine->searched().size() << " " << s._loadingItems().size();
    engine->drain();
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    {
        std::lock_guard guard(mgr().lock);
        EXPECT_EQ(mgr().loadingFolderCount, 0);
    }
    // The ids are free again: a second opening asks for each again and, answered, shows the
    // folders (whose answers may already ask for the next level down).
    const QStringList first = engine->searched();
    // Looks only at requests made after the snapshot. Each of the first ids must occur among them,
    // and removeOne uses up one occurrence at a time. Further ids are allowed, since answered
    // folders may already be asking for their own children.
    auto askedAgain = [&] {
        QStringList again = engine->searched().mid(first.size());
        return std::all_of(first.cbegin(), first.cend(),
                           [&](const QString& id) { return again.removeOne(id); });
    };
    // Cleared before the row is closed and opened again, so that the second round of requests
    // meets a working engine.
    engine->failWith = 0;
    s.slidebarView()->collapse(model().index(1, 0));
    s.slidebarView()->doItemsLayout();
    s.slidebarView()->expand(model().index(1, 0));
    EXPECT_TRUE(waitFor([&] { return names(model().index(1, 0)).contains("Library") && askedAgain(); }))
        << engine->searched().join(' ').toStdString();
}

TEST_F(SidebarController, WithoutAStoreTheFixedRowsOnly) {
    // The last member of the environment supplies the store and returns a null one here. The
    // sidebar then reports this on stdout, which is why the output is captured around load().
    sidebar = std::make_unique<RecordingSidebar>(qv::dazu::QVHSidebarViewCtl::Environment{
        marked, {}, {}, [] { return qv::redux::StorePtr<StateDict>(); }});
    testing::internal::CaptureStdout();
    sidebar->load();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to get store!"), std::string::npos);
    EXPECT_EQ(model().rowCount(), 8);
    EXPECT_EQ(engine->inits(), 0);
    // Without a store the request is refused by its return value and not by an exception.
    EXPECT_FALSE(sidebar->loadChildren("x"));
}

TEST_F(SidebarController, AStoreThatRefusesSendsNothingAndCountsNothing) {
    // A store of its own (not the shared one, which alone takes reducers) whose dispatch fails.
    auto refusing =
        qv::redux::Store<StateDict>::createStore(qv::redux::DummyReducer().reducer(), StateDict());
    // Replaced after the store has been created, so from here on each dispatch throws. The sidebar
    // has to catch this itself: an exception leaving load() or loadChildren() would fail the test.
    refusing->replaceDispatchFunction(
        [](const qv::redux::ActionPtr&) -> qv::redux::ActionPtr { throw std::runtime_error("refused"); });
    sidebar = std::make_unique<RecordingSidebar>(
        qv::dazu::QVHSidebarViewCtl::Environment{marked, {}, {}, [refusing] { return refusing; }});
    testing::internal::CaptureStdout();
    sidebar->load();
    const bool sent = sidebar->loadChildren("x-qvstore://s/Folder/p1");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to append reducer"), std::string::npos);
    EXPECT_NE(out.find("Failed to dispatch!"), std::string::npos);
    EXPECT_FALSE(sent);
    EXPECT_EQ(engine->inits(), 0);
    // The count must not stay raised for a request that was never sent, as no answer would come to
    // lower it.
    std::lock_guard guard(mgr().lock);
    EXPECT_EQ(mgr().loadingFolderCount, 0);
}

TEST_F(SidebarController, ObservesFifteenNotificationsSomeOnlyFromItsOutline) {
    RecordingSidebar& s = make();
    s.load();
    // Just its address is used, as a sender that is not the sidebar's outline.
    const int other = 0;
    for (int i = 0; i < kSidebarObservationCount; ++i) {
        const auto which = SidebarObservation(i);
        const QString name = QLatin1String(observationName(which));
        // Each notification is posted twice, first from the foreign sender and then from the
        // outline. Those bound to the outline must ignore the first, and all must record the
        // second exactly once. Clearing in between keeps the two results apart.
        s.observed.clear();
        qv::NotificationCenter::defaultCenter().post(name, &other);
        EXPECT_EQ(s.observed.size(), observedFromOutlineOnly(which) ? 0 : 1) << name.toStdString();
        s.observed.clear();
        qv::NotificationCenter::defaultCenter().post(name, s.slidebarView());
        EXPECT_EQ(s.observed, QList<int>{i}) << name.toStdString();
    }
    // Collected as i + 1, so the expected 1, 5, 8 and 9 stand for the enumeration values 0, 4, 7
    // and 8.
    QList<int> outlineOnly;
    for (int i = 0; i < kSidebarObservationCount; ++i)
        if (observedFromOutlineOnly(SidebarObservation(i))) outlineOnly << i + 1;
    EXPECT_EQ(outlineOnly, (QList<int>{1, 5, 8, 9}));
    EXPECT_STREQ(observationName(SidebarObservation::shouldUpdateFolderWithSelectedFolder),
                 "ShouldUpdateFolderWithSelectedFolderNotification");
    s.removeObservers();
    s.observed.clear();
    qv::NotificationCenter::defaultCenter().post("OcrFailedNotification", &other);
    EXPECT_TRUE(s.observed.isEmpty());
}

TEST_F(SidebarController, StateChangesRunTheRefreshesByStamp) {
    RecordingSidebar& s = make();
    s.runFolderRefresh = false;
    // Builds models that differ in nothing but the version, so the cases below test the stamp and
    // not the content.
    auto metas = [](quint64 version) {
        QVMetasModel m;
        m._dataVersion = version;
        return QVariant::fromValue(m);
    };
    QVFoldersModel folders;
    folders.updateDate = 5;
    const QVariantMap base{{"Folders", QVariant::fromValue(folders)},
                           {"Labels", metas(1)},
                           {"Historys", metas(1)},
                           {"DocTypes", metas(1)},
                           {"ImportHistorys", metas(1)},
                           {"Files", 1}};
    // In the order the refreshes must run; the comparison with the recorded list checks order as
    // well as presence.
    const QStringList all{"Folders", "Labels", "Historys", "DocTypes", "ImportHistorys"};
    struct Case {
        const char* what;
        QVariant oldState;
        QVariantMap newState;
        QStringList expected;
    };
    QVariantMap labels = base;
    labels["Labels"] = metas(2);
    QVariantMap otherSlice = base;
    otherSlice["Files"] = 2; // a slice the sidebar does not follow
    // Copied from labels and not from base, so a followed slice has changed and the refreshes do
    // run. Import history, absent from the new state, is then the one left out: all.mid(0, 4)
    // keeps the first four.
    QVariantMap noImports = labels;
    noImports.remove("ImportHistorys");
    QVariantMap foldersOnly = base;
    QVFoldersModel later = folders;
    later.updateDate = 6;
    foldersOnly["Folders"] = QVariant::fromValue(later);
    QVariantMap sameStamp = base;
    QVFoldersModel unfollowed = folders;
    unfollowed.importResultFilePath = "/x"; // the same stamp: not a change the sidebar follows
    sameStamp["Folders"] = QVariant::fromValue(unfollowed);
    // A progress phase and its counters reach the folder refresh (the progress window follows it).
    QVariantMap progressStart = base;
    QVFoldersModel progress = folders;
    progress.isShowProgress = true;
    progressStart["Folders"] = QVariant::fromValue(progress);
    QVariantMap progressStep = progressStart;
    progress.progressInfo = {{"COMPLETE_COUNT", 1}};
    progressStep["Folders"] = QVariant::fromValue(progress);
    // A change in one followed slice is expected to run all five refreshes, not just its own.
    // Equal states, an unfollowed slice, an unchanged stamp and an old state that is missing or no
    // dictionary run none. The two progress cases keep the stamp at 5 and still count as changes.
    for (const Case& c :
         {Case{"equal", base, base, {}}, Case{"labels alone", base, labels, all},
          Case{"another slice", base, otherSlice, {}},
          Case{"no import history", base, noImports, all.mid(0, 4)}, Case{"folders", base, foldersOnly, all},
          Case{"same stamp", base, sameStamp, {}}, Case{"progress starts", base, progressStart, all},
          Case{"progress counts", progressStart, progressStep, all},
          Case{"absent old", QVariant(), labels, {}},
          Case{"old not a dictionary", QVariant(3), labels, {}}}) {
        s.refreshes.clear();
        s.handleChange(c.oldState, c.newState);
        // Lets anything queued for the main thread run before the recorded refreshes are compared;
        // clearing at the top of the loop keeps cases from adding up.
        QCoreApplication::processEvents();
        EXPECT_EQ(s.refreshes, c.expected) << c.what;
    }
    s.refreshes.clear();
    // The counterpart for the new state: a value that is no dictionary must be ignored without
    // running a refresh.
    s.handleChange(base, QVariant("not a state"));
    EXPECT_TRUE(s.refreshes.isEmpty());
}

} // namespace
