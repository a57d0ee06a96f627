// The folder branch following the "Folders" slice: the first load and later changes, the progress
// window, the reload queue, deleted folders, new folder names and in-place editing.
#include "FolderTestSupport.h"

#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>

#include <future>

#include <unistd.h>

using namespace sidebartest;

namespace {

constexpr char kLoadOptions[] = "##ActionType-OptionKind-loadInitState##";
constexpr char kLoadOptionsByLimit[] = "##ActionType-Option-loadInitStatebyLimit##";
constexpr char kLoadChildren[] = "##ActionType-Folder-LoadChidren##";
constexpr char kSearch[] = "##ActionType-File-search##";

TEST_F(FolderBranch, FirstLoadResetsOnceLaterChangesFollowByDiff) {
    makeLibrary();
    sidebar = std::make_unique<FolderSidebar>();
    tester = std::make_unique<QAbstractItemModelTester>(
        sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    sidebar->animatesExpansion = false;
    // A remembered selection from before the first load is dropped with it.
    sidebar->preSelectedItem = QVariantMap{{"SelectedItemType", 5}, {"SelectedItemName", "x"}};
    sidebar->load();
    QSignalSpy resets(sidebar->model(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(dispatched().count(kLoadOptions), 1);
    EXPECT_EQ(dispatched().count(kLoadOptionsByLimit), 1);
    // Opened as remembered (This PC by default), the first folder selected; the trashed folder
    // is not shown.
    EXPECT_TRUE(sidebar->slidebarView()->isExpanded(thisPC()));
    EXPECT_EQ(selectedName(), "Library");
    EXPECT_EQ(names(thisPC()), (QStringList{"Library", "User 1", "Network"}));

    // The same pair again (the same stamp) and a newer slice without folders change nothing.
    ASSERT_TRUE(
        waitUntil([&] { return loadingCount() == 0 && sidebar->_lastUpdateDate == slice().updateDate; }));
    const QVFoldersModel loaded = slice();
    const double applied = sidebar->_lastUpdateDate;
    sidebar->refreshFolderItems(QVFoldersModel(), loaded);
    QVFoldersModel empty;
    empty.updateDate = applied + 100;
    sidebar->refreshFolderItems(loaded, empty);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(sidebar->_lastUpdateDate, applied);
    EXPECT_EQ(dispatched().count(kLoadOptions), 1);

    // A new folder is inserted without a reset.
    QSignalSpy inserted(sidebar->model(), &QAbstractItemModel::rowsInserted);
    const QVariantMap save = store.add({S("Level 1b", "Library")});
    dispatch(QVFolderActionCreator::register_(QVariantList{save}));
    ASSERT_TRUE(waitUntil([&] { return names(find("Library")).contains("Level 1b"); }))
        << names(find("Library")).join(',').toStdString();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_FALSE(inserted.isEmpty());
    EXPECT_EQ(selectedName(), "Library");
}

// The window opens on the row remembered from the last run, or else on the first folder, and lists
// its contents: the first load's selection is the one that searches.
TEST_F(FolderBranch, TheFirstLoadListsTheRememberedOrFirstFolder) {
    makeLibrary();
    struct Case {
        QVariant remembered;
        const char* selected;
    };
    const Case cases[] = {
        {QVariant(), "Library"},
        {QVariantMap{{"SelectedItemType", 2},
                     {"SelectedItemName", "User 1"},
                     {"SelectedItemObjID", store.id("User 1")}},
         "User 1"},
        // A top-level folder whose object id changed is found by its name.
        {QVariantMap{
             {"SelectedItemType", 1}, {"SelectedItemName", "Library"}, {"SelectedItemObjID", "x-gone/p9"}},
         "Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        closeSidebar();
        if (c.remembered.isValid())
            qv::Defaults::standard()->setValue("SidebarSelectedItem", c.remembered);
        else
            qv::Defaults::standard()->remove("SidebarSelectedItem");
        const qsizetype searchesBefore = dispatched().count(kSearch);
        open();
        ASSERT_TRUE(waitUntil([&] { return selectedName() == c.selected; })) << selectedName().toStdString();
        EXPECT_TRUE(waitUntil([&] { return dispatched().count(kSearch) == searchesBefore + 1; }));
        if (c.remembered.isValid())
            EXPECT_EQ(sidebar->preSelectedItem.value_or(QVariantMap()).value("SelectedItemObjID"),
                      store.id(c.selected));
    }
}

// A tree load the engine does not answer within the client's bound, or answers with a task error,
// ends This PC's "Loading" row; its message offers Retry, which asks again and shows the folders.
TEST_F(FolderBranch, AFailedTreeLoadEndsLoadingAndRetryAsksAgain) {
    makeLibrary();
    ASSERT_TRUE(qv::redux::QVStore::shared()->appendReducers({QVHErrorReducer::reducer("Error")}));
    struct Case {
        const char* name;
        int busError;
        int replyCode;
        QString message;
    };
    const Case cases[] = {
        {"not answered", qv::dazu::kCodeRequestTimeout, 0, "T:IDS_Error_FoldersNotAnswered"},
        {"task error", 0, TskErr::FolderAccessError, taskErrorMessageKey(TskErr::FolderAccessError)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a new start: the window's sidebar has never shown a tree.
        closeSidebar();
        engine->initBusError = c.busError;
        engine->initReplyCode = c.replyCode;
        const int asked = engine->inits();
        sidebar = std::make_unique<FolderSidebar>(env);
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->load();
        // The window's other first requests (the option lists) have no engine here: their own
        // failures may come into the Error slice after this one.
        std::optional<QVHErrorInfo> shown;
        ASSERT_TRUE(waitUntil([&] { return (shown = errorSet(c.message)).has_value(); }));
        EXPECT_EQ(shown->error->localizedRecoveryOptions(),
                  (QStringList{"T:IDS_BTN_RETRY", "T:IDS_MSG_CANCEL"}));
        EXPECT_EQ(shown->errorCode, c.replyCode);
        // No spinner is left: This PC holds no row at all.
        ASSERT_TRUE(waitUntil([&] { return model().rowCount(thisPC()) == 0; }));

        engine->initBusError = 0;
        engine->initReplyCode = 0;
        ASSERT_TRUE(shown->error->attemptRecovery(0, std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
        EXPECT_EQ(engine->inits(), asked + 2);
        EXPECT_EQ(names(thisPC()), (QStringList{"Library", "User 1", "Network"}));
    }
}

TEST_F(FolderBranch, ProgressReachesOnlyTheProgressWindow) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    const QVFoldersModel loaded = slice();
    const QVariantMap full{{"SESSIONID", "S-1"},
                           {"COMPLETE_COUNT", 2},
                           {"TOTAL_COUNT", 5},
                           {"PROCESSSESSIONID", "P-1"},
                           {"CurrentTitle", "a"}};
    struct Case {
        const char* what;
        QVariantMap info;
        bool shown;
    };
    QVariantMap noProcess = full;
    noProcess.remove("PROCESSSESSIONID");
    QVariantMap textCount = full;
    textCount["TOTAL_COUNT"] = "5";
    QSignalSpy changed(s.model(), &QAbstractItemModel::rowsRemoved);
    for (const Case& c : {Case{"all four", full, true}, Case{"no process id", noProcess, false},
                          Case{"a count as text", textCount, false}}) {
        s.progress.clear();
        QVFoldersModel running = loaded;
        running.isShowProgress = true;
        running.progressInfo = c.info;
        running.updateDate = loaded.updateDate + 50; // a newer tree is not applied while it runs
        s.refreshFolderItems(loaded, running);
        ASSERT_EQ(s.progress.size(), c.shown ? 1 : 0) << c.what;
        if (c.shown) {
            EXPECT_EQ(s.progress.first().second, "S-1");
            EXPECT_EQ(s.progress.first().first,
                      (QVariantMap{{"COMPLETE_COUNT", 2}, {"TOTAL_COUNT", 5}, {"PROCESSSESSIONID", "P-1"}}));
        }
    }
    EXPECT_LT(s._lastUpdateDate, loaded.updateDate + 50);
    EXPECT_TRUE(changed.isEmpty());

    // The end of a phase closes the window, unless it shows a document-type change.
    double date = loaded.updateDate;
    for (const auto& [type, closes] : {std::pair{3, true}, std::pair{13, false}, std::pair{-1, true}}) {
        s.wndType = type;
        s.progressEnded = 0;
        QVFoldersModel running = loaded;
        running.isShowProgress = true;
        QVFoldersModel ended = loaded;
        ended.updateDate = (date += 10);
        s.refreshFolderItems(running, ended);
        EXPECT_EQ(s.progressEnded, closes ? 1 : 0) << type;
    }
}

TEST_F(FolderBranch, TheReloadQueueWaitsForEveryChildsFolders) {
    makeLibrary();
    // This PC stays closed, so nothing asks for folders but the queue.
    qv::Defaults::standard()->setValue("ExpandedSmartViewItems", QVariantList());
    engine->hold = true;
    FolderSidebar& s = open(false);
    ASSERT_TRUE(
        waitUntil([&] { return itemChildren(element(thisPC())).value_or(SidebarNodeList()).size() == 3; }));
    ASSERT_TRUE(engine->searched().isEmpty());

    // A folder whose own children are not in: not redrawn, still queued, nothing asked.
    const SidebarNode pc = element(thisPC());
    const SidebarNode library = itemChildren(pc)->first();
    ASSERT_EQ(itemString(library, "objectId"), store.id("Library"));
    QSignalSpy redrawn(s.model(), &QAbstractItemModel::dataChanged);
    s.queueFolderReload(library);
    s._refreshFolderItem();
    EXPECT_EQ(s._reloadFolders, SidebarNodeList{library});
    EXPECT_TRUE(redrawn.isEmpty());
    EXPECT_TRUE(engine->searched().isEmpty());
    s._reloadFolders.clear();

    // This PC queued: one request per child, each counted; a second pass asks nothing more.
    s.queueFolderReload(pc);
    s.queueFolderReload(pc);
    ASSERT_EQ(s._reloadFolders.size(), 1);
    s._refreshFolderItem();
    ASSERT_TRUE(waitUntil([&] { return engine->heldCount() == 3; }));
    EXPECT_EQ(loadingCount(), 3);
    EXPECT_EQ(dispatched().count(kLoadChildren), 3);
    EXPECT_EQ(s._loadingItems(),
              (QSet<QString>{store.id("Library"), store.id("User 1"), store.id("Network")}));
    s._refreshFolderItem();
    EXPECT_EQ(dispatched().count(kLoadChildren), 3);
    EXPECT_EQ(s._reloadFolders, SidebarNodeList{pc});

    // This PC open and selected, another kind remembered: the last answer selects the first
    // folder.
    s.slidebarView()->expand(thisPC());
    s.slidebarView()->setCurrentIndex(thisPC());
    qv::Defaults::standard()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 5}, {"SelectedItemName", "Trash"}, {"SelectedItemObjID", ""}});
    engine->release();
    ASSERT_TRUE(waitUntil([&] { return s._reloadFolders.isEmpty() && loadingCount() == 0; }));
    EXPECT_EQ(selectedName(), "Library");
    EXPECT_TRUE(waitUntil([&] { return s._loadingItems().isEmpty(); }));

    // A folder with no children is redrawn and leaves the queue in one pass.
    const SidebarNode network = element(find("Network"));
    ASSERT_EQ(itemChildren(network), SidebarNodeList());
    redrawn.clear();
    s.queueFolderReload(network);
    s._refreshFolderItem();
    EXPECT_TRUE(s._reloadFolders.isEmpty());
    EXPECT_FALSE(redrawn.isEmpty());

    // This PC remembered: the selection stays on This PC.
    s.slidebarView()->setCurrentIndex(thisPC());
    ASSERT_EQ(selectedName(), "T:IDS_SidebarItem_Name_ThisPC");
    s.queueFolderReload(pc);
    s._refreshFolderItem();
    EXPECT_EQ(selectedName(), "T:IDS_SidebarItem_Name_ThisPC");
}

TEST_F(FolderBranch, ChildRequestsBeyondTheLimitWaitInOrder) {
    constexpr int kLimit = QVHSidebarViewCtl::kMaxChildRequestsInFlight;
    constexpr int kFolders = kLimit + 25; // the library and its user folders
    std::vector<S> specs{S("Library", {}, 1, false, false, true, 0)};
    engine->topLevel = {"Library"};
    for (int i = 0; i < kFolders - 1; ++i) {
        const QString name = QString("User %1").arg(i, 4, 10, QChar('0'));
        specs.push_back(S(name, {}, 2, false, false, true, i + 1));
        engine->topLevel << name;
        engine->children[name] = {};
    }
    engine->children["Library"] = {};
    store.add(specs);
    engine->hold = true;
    FolderSidebar& s = open(false);
    ASSERT_TRUE(waitUntil([&] { return engine->heldCount() == kLimit; }));
    EXPECT_EQ(s.childRequestsWaiting(), kFolders - kLimit);
    EXPECT_EQ(loadingCount(), kLimit);
    // Each answer lets the next waiting request out, in order.
    engine->hold = false;
    engine->release();
    ASSERT_TRUE(waitUntil([&] { return engine->searched().size() == kFolders && loadingCount() == 0; }))
        << engine->searched().size() << " " << loadingCount();
    QStringList order;
    for (const QString& n : engine->topLevel)
        order << store.id(n);
    EXPECT_EQ(engine->searched(), order);
    EXPECT_EQ(s.childRequestsWaiting(), 0);
    EXPECT_TRUE(waitUntil([&] { return s._loadingItems().isEmpty(); }));
}

// A change that comes while the first load's folder requests are out waits for them, but not
// for a request that never ends; once they have ended, changes are shown as they come.
TEST_F(FolderBranch, ChangesWhileTheFirstLoadsRequestsAreOutWaitForAWhileAtMost) {
    makeLibrary();
    engine->hold = true;
    FolderSidebar& s = open(false);
    ASSERT_TRUE(waitUntil([&] { return engine->heldCount() > 0; }));
    const QVFoldersModel loaded = slice();
    auto after = [&](double date) {
        QVFoldersModel m = loaded;
        m.updateDate = date + 1e-6;
        return m;
    };
    const QVFoldersModel held = after(s._lastUpdateDate);
    s.refreshFolderItems(loaded, held);
    EXPECT_LT(s._lastUpdateDate, held.updateDate);
    ASSERT_TRUE(waitUntil([&] { return s._lastUpdateDate == held.updateDate; }));
    EXPECT_GT(engine->heldCount(), 0);

    const QVFoldersModel last = after(held.updateDate);
    s.refreshFolderItems(loaded, last);
    EXPECT_LT(s._lastUpdateDate, last.updateDate);
    engine->hold = false;
    engine->release();
    ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0 && s._lastUpdateDate >= last.updateDate; }));
    ASSERT_TRUE(waitUntil([&] { return s._loadingItems().isEmpty(); }));
    // A request of a later row does not hold the changes.
    engine->hold = true;
    ASSERT_TRUE(s.loadChildren(store.id("Side")));
    ASSERT_TRUE(waitUntil([&] { return engine->heldCount() == 1; }));
    const QVFoldersModel next = after(std::max(s._lastUpdateDate, slice().updateDate));
    s.refreshFolderItems(loaded, next);
    EXPECT_EQ(s._lastUpdateDate, next.updateDate);
}

TEST_F(FolderBranch, TheFirstLoadsAnswersAreShownOnceTheStoreHasReducedThemAll) {
    makeLibrary();
    engine->hold = true;
    FolderSidebar& s = open(false);
    ASSERT_TRUE(waitUntil([&] { return engine->heldCount() > 0; }));
    // The answers come and their requests end while the store has not reduced them yet.
    std::promise<void> go;
    qv::redux::QVStore::SharedStoreInfo::queue()->async(
        [reduce = go.get_future().share()] { reduce.wait(); });
    engine->hold = false;
    engine->release();
    engine->drain();
    QCoreApplication::processEvents(); // the ends the answers posted
    const QVFoldersModel loaded = slice();
    QVFoldersModel next = loaded;
    next.updateDate = s._lastUpdateDate + 1e-6;
    s.refreshFolderItems(loaded, next);
    EXPECT_LT(s._lastUpdateDate, next.updateDate) << "a change comes before the answers' own: it waits";
    go.set_value();
    ASSERT_TRUE(waitUntil([&] { return s._lastUpdateDate >= next.updateDate && loadingCount() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return s._loadingItems().isEmpty(); }));
}

TEST_F(FolderBranch, DeletedFoldersMoveTheSelectionAndQueueThisPCOnce) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Network"); }));
    expand(find("Library"));
    expand(find("Level 1"));
    auto records = [&](const QStringList& labels) {
        QVariantList out;
        for (const QString& l : labels)
            out << QVariantMap{{"objectId", store.id(l)}};
        return out;
    };
    auto& m = QVFolderDataManager::shared();
    auto record = [&](const QVariantList& r) {
        std::lock_guard guard(m.lock);
        m.delItemsForUpdate = r;
    };
    struct Case {
        const char* what;
        QString selected;
        QVariantList deleted;
        QString selectedAfter;
        bool queued;
    };
    for (const Case& c : {Case{"the selected top folder", "Network", records({"Network"}), "Library", true},
                          Case{"two top folders", "User 1", records({"User 1", "Network"}), "Library", true},
                          Case{"a nested unselected folder", "User 1", records({"Level 2"}), "User 1", false},
                          Case{"a record without an id", "User 1", QVariantList{QVariantMap{{"objectId", 3}}},
                               "User 1", false}}) {
        s._reloadFolders.clear();
        s.slidebarView()->setCurrentIndex(find(c.selected));
        record(c.deleted);
        s.updateFolderWithDeletedItems();
        EXPECT_EQ(selectedName(), c.selectedAfter) << c.what;
        EXPECT_EQ(s._reloadFolders, c.queued ? SidebarNodeList{element(thisPC())} : SidebarNodeList())
            << c.what;
        std::lock_guard guard(m.lock);
        EXPECT_TRUE(m.delItemsForUpdate.isEmpty()) << c.what;
    }
    s._reloadFolders.clear();

    // The ancestor test walks the outline's parents, never the item itself.
    const SidebarNode level2 = element(find("Level 2"));
    const SidebarNode level1 = element(find("Level 1"));
    const SidebarNode lib = element(find("Library"));
    EXPECT_TRUE(s.isSubChildUnder(level2, lib));
    EXPECT_TRUE(s.isSubChildUnder(level2, level1));
    EXPECT_FALSE(s.isSubChildUnder(level2, level2));
    EXPECT_FALSE(s.isSubChildUnder(lib, level2));
    EXPECT_FALSE(s.isSubChildUnder(element(thisPC()), lib));
    EXPECT_TRUE(s.isSubChildUnder(lib, element(thisPC())));
}

TEST_F(FolderBranch, NewFolderNamesAvoidTheDirectoryAndTheTree) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("names"));
    const QString url = QUrl::fromLocalFile(dir + "/").toString(QUrl::FullyEncoded);
    store.add({S("Library", {}, 1, false, false, true, 0, {}, url), S("Sibling", "Library")});
    engine->topLevel = {"Library"};
    engine->children = {{"Library", {"Sibling"}}, {"Sibling", {}}};
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    const SidebarNode lib = element(find("Library"));
    const QString D = "T:IDS_SidebarItem_Name_DefaultFolder";
    auto make = [&](const QString& name) { ASSERT_TRUE(QDir(dir).mkdir(name)); };

    EXPECT_EQ(s.newFolderName(lib, std::nullopt, 2), D);
    make(D);
    EXPECT_EQ(s.newFolderName(lib, std::nullopt, 2), D + " 2");
    make(D + " 2");
    EXPECT_EQ(s.newFolderName(lib, std::nullopt, 2), D + " 3");
    // A dangling link takes its name.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dir + "/" + D + " 3").constData()), 0);
    EXPECT_EQ(s.newFolderName(lib, std::nullopt, 2), D + " 4");
    // A sibling in the tree takes its name though the directory has no entry of it; a taken
    // proposal is followed by the numbered default name.
    EXPECT_EQ(s.newFolderName(lib, QString("Sibling"), 2), D + " 4");
    EXPECT_EQ(s.newFolderName(lib, QString("Free"), 2), "Free");
    // Past the cap, no name.
    EXPECT_EQ(s.newFolderName(lib, QString("Sibling"), QVHSidebarViewCtl::kMaxFolderNameNumber + 1),
              std::nullopt);
    // A row the folder table does not know, or one without a path, gives none.
    EXPECT_EQ(s.newFolderName(element(model().index(2, 0)), std::nullopt, 2), std::nullopt);
    EXPECT_EQ(s.newFolderName(nullptr, std::nullopt, 2), std::nullopt);
}

TEST_F(FolderBranch, TheNewChildIsTheHighestIdOfThePendingParent) {
    makeLibrary();
    FolderSidebar& s = open();
    auto node = [](const QString& id, qint64 index) {
        return std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{"objectId", id}, {"index", index}, {"isFolderItem", true}});
    };
    const SidebarNode p9 = node("x-qvstore://s/Folder/p9", 0);
    const SidebarNode p10 = node("x-qvstore://s/Folder/p10", 0);
    const SidebarNode parent = node("x-qvstore://s/Folder/p2", 0);
    parent->setValue(nodeListVariant({p10, p9}), "subFolders");
    const SidebarNode other = node("x-qvstore://s/Folder/p3", 0);
    other->setValue(nodeListVariant({p9}), "subFolders");

    // No pending command: the last child, nothing kept.
    EXPECT_EQ(s.newAddFolder(parent), p10);
    EXPECT_EQ(s.newUserFolder(parent), p9);
    EXPECT_EQ(s._editItem, nullptr);
    // The pending parent: kept for editing once.
    s.selectedItemForAction = parent;
    s.isHasEditItem = true;
    EXPECT_EQ(s.newAddFolder(other), nullptr);
    EXPECT_EQ(s._editItem, nullptr);
    EXPECT_EQ(s.newAddFolder(parent), p10);
    EXPECT_EQ(s._editItem, p10);
    EXPECT_EQ(s.newAddFolder(parent), nullptr);
    // Another place of the same folder (another index) is another parent.
    s._editItem = nullptr;
    s.isHasEditItem = true;
    EXPECT_EQ(s.newAddFolder(node("x-qvstore://s/Folder/p2", 1)), nullptr);
    EXPECT_EQ(s.newAddFolder(node("x-qvstore://s/Folder/p2", 0)), nullptr); // no children
    EXPECT_EQ(s.newAddFolder(std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap())), nullptr);
}

TEST_F(FolderBranch, EditingInPlaceOpensTheParentAndKeepsTheShownName) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    expand(find("Level 1"));
    QTreeView* view = s.slidebarView();
    const QModelIndex level1 = find("Level 1");
    const QModelIndex level2 = find("Level 2");
    const int row = s.outline()->rowForItem(level2);
    ASSERT_GE(row, 0);
    view->collapse(level1);
    s.editSidebarItem(element(level2), row);
    EXPECT_TRUE(view->isExpanded(level1));
    EXPECT_EQ(s.originFolderName, "Level 2");
    ASSERT_TRUE(waitUntil([&] { return editing(); }));
    auto* field = view->findChild<QVHFolderListTextField*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->selectedText(), "Level 2");
    field->textDidEndEditing();
    view->setFocus();
    EXPECT_EQ(s.originFolderName, "Level 2");

    // A top-level row, and row -1, are not edited.
    s.originFolderName.clear();
    QCoreApplication::processEvents();
    for (const QModelIndex& i : {model().index(2, 0), level2}) {
        s.editSidebarItem(element(i), i == level2 ? -1 : s.outline()->rowForItem(i));
        QCoreApplication::processEvents();
        EXPECT_TRUE(s.originFolderName.isEmpty());
        EXPECT_FALSE(editing());
    }
}

TEST_F(FolderBranch, ARenamedRowIsScrolledToOnceTheQueueIsEmpty) {
    makeLibrary();
    FolderSidebar& s = open(false);
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    const SidebarNode level1 = element(find("Level 1"));
    const SidebarNode library = element(find("Library"));
    // Level 1's children have not told their own sub-folders: it stays queued, and the rename
    // waits with it.
    ASSERT_FALSE(itemChildren(element(find("Level 2"))).has_value());
    s._newRenameItem = element(find("Side"));
    s.queueFolderReload(level1);
    s.queueFolderReload(library);
    s._refreshFolderItem();
    EXPECT_EQ(s._reloadFolders, SidebarNodeList{level1});
    EXPECT_TRUE(s._newRenameItem);
    s._reloadFolders.clear();
    s.queueFolderReload(library);
    s._refreshFolderItem();
    EXPECT_TRUE(s._reloadFolders.isEmpty());
    EXPECT_FALSE(s._newRenameItem);
}

TEST_F(FolderBranch, ANewFolderUnderACollapsedFolderOpensForNaming) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    expand(find("Level 1"));
    QTreeView* view = s.slidebarView();
    const QModelIndex level1 = find("Level 1");
    view->collapse(level1);
    // As the create command leaves it: the parent pending, its rows queued.
    s.selectedItemForAction = element(level1);
    s.isHasEditItem = true;
    s.queueFolderReload(element(level1));
    s._lastUpdateDate = qv::dazu::systemUptime();
    dispatch(QVFolderActionCreator::create("Fresh", store.id("Level 1"), [] {}));
    ASSERT_TRUE(waitUntil([&] { return editing(); }));
    EXPECT_TRUE(view->isExpanded(level1));
    EXPECT_EQ(selectedName(), "Fresh");
    EXPECT_EQ(s.originFolderName, "Fresh");
    EXPECT_EQ(s._editItem, nullptr);
    EXPECT_TRUE(s._reloadFolders.isEmpty());
    view->setFocus();
}

} // namespace
