// Drags within the sidebar and drops onto it, through synthetic drag events on the outline: which
// drops are offered and with which operation, what each drop sends to the engine, the progress
// window of each request and the tree after the engine's answer; and pasting into a folder.
#include "../../state/tests/EngineLibrary.h"
#include "FolderTestSupport.h"

#include "../../state/tests/TestSupport.h"

#include "dazu/sidebar/SidebarPasteboard.h"

#include "QVDBManager/Constants.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/StateBus.h"

#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/testing/TestEnv.h"

#include <QClipboard>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sidebartest;
namespace P = qv::dazu::SidebarPasteboard;

namespace {

// The widget application first: the private bus's set-up makes a plain one otherwise.
QApplication& kApp = app();

// Action types as the store sees them. The tests count them in dispatched() to learn which
// requests a drop started.
constexpr char kOrder[] = "##ActionType-Folder-Order##";
constexpr char kMove[] = "##ActionType-Folder-Move##";
constexpr char kCopy[] = "##ActionType-File-copy##";
constexpr char kFileMove[] = "##ActionType-File-move##";
constexpr char kAdd[] = "##ActionType-File-add##";

// Builds an object id in the store's URI form, for example one ending in Content/p3 for 3. Drops
// are refused for ids in another form, so made-up contents need it too.
QString contentID(int n) {
    return QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Content/p%1").arg(n);
}

// The engine's folder verbs the drops send: the order and the move are recorded and carried out
// in the store, then answered as the engine does.
class DropEngine : public StoreEngine {
public:
    using StoreEngine::StoreEngine;
    // When false an order is recorded but never answered, so the tree keeps its old order. It is
    // atomic because a test may change it while requests are under way.
    std::atomic<bool> answerOrders{true};
    // Records the ids and answers later from the queue, never from within the call. The store is
    // not touched here, and the answer carries nothing but the error code.
    QString orderFolder(const QStringList& ids, MessageHandler reply, CommunicateError) override {
        {
            std::lock_guard lock(mutex_);
            orders_ << ids;
        }
        if (answerOrders) queue_.async([reply] { reply({{"ERROR_CODE", 0}}); });
        return QStringLiteral("order");
    }
    // Only the first id is moved. The request is recorded at once, then the child lists and the
    // store are changed on the queue, and the reply comes last, so that a tree reloading on the
    // answer finds the folder in its new place.
    QString moveFloder(const QStringList& with, const QString& into, const QList<int>&, MessageHandler reply,
                       MessageHandler, CommunicateError) override {
        {
            std::lock_guard lock(mutex_);
            moves_ << QStringList{with.value(0), into};
        }
        queue_.async([this, with, into, reply] {
            QString folder, from, to;
            {
                std::lock_guard lock(mutex_);
                folder = labelOf(with.value(0));
                to = labelOf(into);
                // Removes the folder from whichever parent lists it and remembers that parent.
                // This has to come before the folder is added to its target, or the loop would
                // find the new entry too and could take the target for the old parent.
                for (auto it = children.begin(); it != children.end(); ++it)
                    if (it.value().removeOne(folder)) from = it.key();
                children[to] << folder;
            }
            const QVariantMap save =
                store_.edit([&](qv::db::TransactionContext&, const foldertest::FolderStore::Lookup& f) {
                    f(from)->removeObject("subFolders", f(folder));
                    f(to)->addObject("subFolders", f(folder));
                    // The folder's directory moves with it.
                    QString toPath = qv::db::pathForFileURL(f(to)->value("indexPath").toString());
                    // A directory path may end in a slash. Cutting it first keeps the joined path
                    // to one separator, as in "Level 1" + "/" + "Side".
                    while (toPath.endsWith('/'))
                        toPath.chop(1);
                    f(folder)->setValue("indexPath", qv::db::fileURLForPath(toPath + "/" + folder, true));
                });
            reply({{"ERROR_CODE", 0},
                   {"FOLDERS", QVariantList{QVariantMap{{"Folder", save.value("Folder")}}}}});
        });
        return QStringLiteral("move");
    }
    // Returns a copy made under the lock, so a test can read or take from it while the engine's
    // side goes on recording.
    QList<QStringList> orders() const {
        std::lock_guard lock(mutex_);
        return orders_;
    }
    QList<QStringList> moves() const {
        std::lock_guard lock(mutex_);
        return moves_;
    }

private:
    QList<QStringList> orders_;
    QList<QStringList> moves_;
};

// Replaces what would open a window with a record of the call, and lets a test say whether a modal
// window or the tutorial is up.
class DropSidebar : public FolderSidebar {
public:
    // Unsubscribes while this class's members and overrides still exist, so that a change in the
    // store cannot reach a partly destroyed sidebar.
    ~DropSidebar() override { unsubscribeFromStore(); }
    using FolderSidebar::FolderSidebar;
    // Keeps the window kind with the session id, so a test can match a progress window to the
    // request it belongs to.
    void runProgressWindow(int wndType, const QString& sessionID) override {
        runs << std::pair{wndType, sessionID};
    }
    bool hasModalWindow() const override { return modal; }
    bool isTutorialRunning() const override { return tutorial; }
    void showFileNamesRefused() override { ++namesRefused; }
    void showMsgForContainAIOCRData() override {}
    QList<std::pair<int, QString>> runs;
    bool modal = false;
    bool tutorial = false;
    int namesRefused = 0;
};

// A widget that stands for another view of this application as a drag's source.
QObject& contentListView() {
    // Just its address matters: it is neither null nor the outline, and so reads as a source
    // inside this application.
    static QObject view;
    return view;
}

// Splits the sidebar's traffic between two recorders: folder verbs go to the drop engine, file
// requests to a fake state bus. Drags are synthetic events, with the member source saying where
// the drag came from.
class DragDrop : public FolderBranch {
protected:
    void SetUp() override {
        // The derived fixture reuses this set-up for the real engine. A test is skipped when the
        // kind of run does not match its fixture, and the skip leaves SetUp here, before anything
        // is installed.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the stand-in engine only");
        FolderBranch::SetUp();
        engine = drops;
        setFolderBus(drops);
        qv::dazu::setStateBus(files);
        searching = false;
        // Reports a running content search whenever searching is set. The flag is read at each
        // query, so a test can flip it between two drags. The lambda holds this fixture, which is
        // why TearDown clears the provider.
        mainStoreStateProvider() = [this]() -> std::optional<QVariantMap> {
            QVFilesModel m;
            m.isfetching = searching;
            return QVariantMap{{"Files", QVariant::fromValue(m)}};
        };
        dir = QString::fromStdString(qv::testing::makeTempDir("drops"));
        // A running tutorial refuses drops, so its switch is written off before each test.
        QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    }
    void TearDown() override {
        // After a skip the base fixture's SetUp has not run either, so its TearDown must not run.
        if (IsSkipped()) return; // nothing was set up
        mainStoreStateProvider() = {};
        qv::dazu::setStateBus(nullptr);
        FolderBranch::TearDown();
    }

    // The library with three top-level user folders: This PC shows [Library, U1, U2, U3].
    // With `alias`, a user folder A of Level 2 as well.
    DropSidebar& openLibrary(bool alias = true) {
        // "A" is a top-level entry that refers to "Level 2", so the same folder can be reached on
        // two paths. The drop rules have to see through that.
        store.add({S("Library", {}, 1, false, false, true, 0), S("U1", {}, 2, false, false, true, 1),
                   S("U2", {}, 2, false, false, true, 2), S("U3", {}, 2, false, false, true, 3),
                   S("Level 1", "Library"), S("Level 2", "Level 1"), S("Side", "Library"),
                   S("U1 sub", "U1")});
        // These lists describe the same tree as the store. moveFloder changes both together, so
        // they have to agree from the start.
        drops->topLevel = {"Library", "U1", "U2", "U3"};
        if (alias) {
            store.add({S("A", {}, 2, false, false, true, 4, "Level 2")});
            drops->topLevel << "A";
        }
        drops->children = {{"Library", {"Level 1", "Side"}},
                           {"Level 1", {"Level 2"}},
                           {"Level 2", {}},
                           {"Side", {}},
                           {"U1", {"U1 sub"}},
                           {"U1 sub", {}},
                           {"U2", {}},
                           {"U3", {}},
                           {"A", {}}};
        makeSidebar<DropSidebar>(env);
        sidebar->resize(300, 1200);
        // Waits for the last expected top-level row, "A" or else "U3".
        EXPECT_TRUE(waitUntil([&] { return names(thisPC()).contains(alias ? "A" : "U3"); }));
        // Rows of a folder can be found once it is expanded, so "Library" comes before "Level 1".
        expand(find("Library"));
        expand(find("Level 1"));
        expand(find("U1"));
        // Drops are refused while children load. Without this wait the first drag of a test could
        // fail for that reason alone.
        EXPECT_TRUE(waitUntil([&] { return loadingCount() == 0; }));
        // A synthetic event has no real drag behind it and so no source of its own. The lambda
        // reads the member at the time of the call and follows later changes.
        sidebar->slidebarView()->dragSource = [this](const QDropEvent*) { return source; };
        return ds();
    }
    virtual bool servedByRealEngine() const { return false; }
    // The cast holds once a helper such as openLibrary has made the sidebar as a DropSidebar.
    DropSidebar& ds() { return static_cast<DropSidebar&>(*sidebar); }
    QVHFolderListOutlineView& view() { return *sidebar->slidebarView(); }

    enum class At { onto, above, below };
    // Gives a point in the viewport that the outline reads as on the row or beside it. For a row
    // from y 40 to 63 the centre is onto, 41 is above and 62 is below.
    QPoint pointOf(const QModelIndex& row, At at) {
        // Brings the row rectangles up to date first, since the tree may have changed just before.
        view().doItemsLayout();
        const QRect r = view().visualRect(row);
        switch (at) {
        case At::onto:
            return r.center();
        case At::above:
            return {r.center().x(), r.top() + 1};
        case At::below:
            return {r.center().x(), r.bottom() - 1};
        }
        return {};
    }
    // A sidebar drag of the row, as the outline starts it.
    QMimeData* dragRow(const QModelIndex& row) {
        source = &view();
        // The caller owns the data, which is null when the row may not be dragged.
        return view().dragData({row});
    }
    struct Over {
        bool accepted;
        Qt::DropAction action;
    };
    // Sends an enter and then a move, the order in which Qt delivers a drag, and reports the
    // answer to the move.
    Over moveOver(QMimeData* data, const QModelIndex& row, At at, Qt::DropActions actions,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QDragEnterEvent enter(pointOf(row, at), actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view().viewport(), &enter);
        QDragMoveEvent move(pointOf(row, at), actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view().viewport(), &move);
        // An event that was not accepted can still carry a proposed action, so a refusal is
        // reported as IgnoreAction.
        return {move.isAccepted(), move.isAccepted() ? move.dropAction() : Qt::IgnoreAction};
    }
    bool drop(QMimeData* data, const QModelIndex& row, At at, Qt::DropActions actions,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A drop comes after an enter and a move in a real drag. Going through them here lets the
        // outline take in the data before it is dropped.
        moveOver(data, row, at, actions, mods);
        QDropEvent event(pointOf(row, at), actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(view().viewport(), &event);
        return event.isAccepted();
    }
    // Contents of the content list shown in `folder`.
    QMimeData* contents(const QStringList& ids, const QString& folder) {
        // Marks the drag as coming from another view of the application. The folder id travels
        // with the contents, so a drop back onto the same folder can be recognised.
        source = &contentListView();
        auto* data = new QMimeData;
        P::writeContentIds(data, ids, folder);
        return data;
    }
    QMimeData* fileDrag(const QStringList& paths) {
        // No source stands for another process, such as a file manager.
        source = nullptr;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        // A name with a scheme is taken as a URL as it stands, which lets a test offer a remote
        // file; anything else is a local path.
        for (const QString& p : paths)
            urls << (p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
        data->setUrls(urls);
        return data;
    }
    QString makeFile(const QString& name) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        return f.fileName();
    }
    // The engine's file operations (searches left out).
    QList<statetest::FakeBus::Request> fileRequests() {
        QList<statetest::FakeBus::Request> out;
        for (const auto& r : files->requests())
            if (r.kind == QLatin1String("file")) out << r;
        return out;
    }
    QString id(const char* name) { return store.id(name); }
    // The names of object ids, as text.
    std::string named(const QStringList& ids) {
        // Ids come out in the order given. An id that matches no known name is left out, so it
        // would show as a shorter list in a comparison.
        QStringList out;
        for (const QString& i : ids)
            for (const char* n : {"Library", "U1", "U2", "U3", "A", "Level 1", "Level 2", "Side", "U1 sub"})
                if (store.id(n) == i) out << n;
        return out.join(",").toStdString();
    }

    std::shared_ptr<DropEngine> drops = std::make_shared<DropEngine>(store);
    std::shared_ptr<statetest::FakeBus> files = std::make_shared<statetest::FakeBus>();
    QObject* source = nullptr;
    bool searching = false;
    QString dir;
};

TEST_F(DragDrop, DragStartsOnFolderRowsOnlyAndRemembersTheFirst) {
    openLibrary();
    // The library's top folder, This PC and the trash start nothing; a top-level user folder does.
    for (const QModelIndex& row : {find("Library"), thisPC(), model().index(2, 0)}) {
        // A dragged row is set beforehand, so the null below proves that a refused drag clears it.
        sidebar->draggedNode = element(find("U2"));
        EXPECT_EQ(view().dragData({row}), nullptr);
        EXPECT_EQ(sidebar->draggedNode, nullptr);
    }
    // Two rows are dragged: both ids travel, while the sidebar remembers the first row alone.
    std::unique_ptr<QMimeData> data(view().dragData({find("U1"), find("Side")}));
    ASSERT_TRUE(data);
    EXPECT_EQ(sidebar->draggedNode, element(find("U1")));
    // Only object ids travel, under the sidebar's own format.
    EXPECT_EQ(data->formats(), QStringList{"kQVSidebarItemsPBoardType"});
    EXPECT_EQ(P::sidebarItemIds(data.get()), (QStringList{id("U1"), id("Side")}));
    // Nothing dragged clears the dragged row.
    EXPECT_EQ(view().dragData({}), nullptr);
    EXPECT_EQ(sidebar->draggedNode, nullptr);
}

TEST_F(DragDrop, TheDropMatrix) {
    DropSidebar& s = openLibrary();
    // Puts a tag below the sixth top row by hand, then reloads and expands that row so that the
    // tag has an index to drop onto.
    const SidebarNode tag = [&] {
        const SidebarNode group = s.vm.sidebarTree.value(5);
        const SidebarNode t = s.custructLabel({{"value", "Red"}, {"code", "L-1"}});
        group->setValue(nodeListVariant({t}), "subFolders");
        s.model()->reloadItem(group, true);
        view().expand(s.model()->indexesOf(group).first());
        return t;
    }();
    const QModelIndex tagRow = s.model()->indexesOf(tag).first();
    const QModelIndex trash = model().index(2, 0);
    const QString file = makeFile("a.pdf");
    QDir().mkdir(dir + "/folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/fifo").constData(), 0600), 0);
    // The link leads to a regular file, so its refusal shows that the link itself is judged and
    // not what it leads to.
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(dir + "/link").constData()),
              0);
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    constexpr auto none = Qt::IgnoreAction;
    enum Drag { row, ids, foreignIds, files, plain };
    struct Case {
        const char* what;
        Drag drag;
        const char* dragged; // the dragged row, or the files' names
        std::function<QModelIndex()> target;
        At at;
        Qt::KeyboardModifiers mods;
        Qt::DropAction op;
    };
    // Targets are functions and not indexes, so that a row is looked up when its case runs.
    auto at = [this](const char* name) { return [this, name] { return find(name); }; };
    auto pcChild = [this](int r) { return [this, r] { return model().index(r, 0, thisPC()); }; };
    // This PC shows Library, U1, U2, U3 and A as rows 0 to 4. Above row 0 is index 0, which is
    // kept for the library; above row 1 is index 1 and allowed; below row 4 is the place after the
    // last. "Level 2" onto "A" is refused because "A" stands for that very folder.
    const std::vector<Case> cases{
        {"a folder onto its own sub-folder", row, "Level 1", at("Level 2"), At::onto, {}, none},
        {"a folder onto itself shown elsewhere", row, "Level 2", at("A"), At::onto, {}, none},
        {"a folder onto its parent", row, "Level 1", at("Library"), At::onto, {}, none},
        {"a folder onto another", row, "Side", at("Level 1"), At::onto, {}, Qt::MoveAction},
        {"a folder onto a user folder", row, "Side", at("U2"), At::onto, {}, Qt::MoveAction},
        {"a top-level user folder onto a folder", row, "U1", at("Level 1"), At::onto, {}, none},
        {"a top-level user folder before This PC's first", row, "U2", pcChild(0), At::above, {}, none},
        {"a top-level user folder at index 1", row, "U3", pcChild(1), At::above, {}, Qt::MoveAction},
        {"a top-level user folder after the last", row, "U1", pcChild(4), At::below, {}, Qt::MoveAction},
        {"a folder between the rows of a folder", row, "Level 2", at("Side"), At::above, {}, none},
        {"a folder onto the trash", row, "Side", [=] { return trash; }, At::onto, {}, none},
        {"a folder onto a tag", row, "Side", [=] { return tagRow; }, At::onto, {}, none},
        {"contents with Ctrl", ids, "", at("Level 1"), At::onto, Qt::ControlModifier, Qt::CopyAction},
        {"contents", ids, "", at("Level 1"), At::onto, Qt::ShiftModifier, Qt::MoveAction},
        {"contents of another process", foreignIds, "", at("Level 1"), At::onto, {}, none},
        {"contents between rows", ids, "", at("Side"), At::above, {}, none},
        {"contents onto This PC", ids, "", [this] { return thisPC(); }, At::onto, {}, none},
        {"contents onto the trash", ids, "", [=] { return trash; }, At::onto, {}, none},
        {"contents onto a tag", ids, "", [=] { return tagRow; }, At::onto, {}, none},
        {"a file", files, "a.pdf", at("U2"), At::onto, Qt::ShiftModifier, Qt::MoveAction},
        {"a file and a folder", files, "a.pdf|folder", at("U2"), At::onto, {}, none},
        {"a FIFO", files, "fifo", at("U2"), At::onto, {}, none},
        {"a symbolic link", files, "link", at("U2"), At::onto, {}, none},
        {"a remote file", files, "https://example.invalid/a.pdf", at("U2"), At::onto, {}, none},
        {"plain text", plain, "", at("U2"), At::onto, {}, none},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> data;
        switch (c.drag) {
        case row:
            data.reset(dragRow(find(c.dragged)));
            break;
        case ids:
            data.reset(contents({contentID(1)}, id("Side")));
            break;
        case foreignIds:
            data.reset(contents({contentID(1)}, id("Side")));
            // The data is the same as for a drag from inside; the missing source alone makes the
            // drop forbidden.
            source = nullptr;
            break;
        case files: {
            QStringList paths;
            for (const QString& n : QString(c.dragged).split('|'))
                paths << (n.contains("://") ? n : dir + "/" + n);
            data.reset(fileDrag(paths));
            break;
        }
        case plain:
            source = nullptr;
            data = std::make_unique<QMimeData>();
            data->setText("words");
            break;
        }
        ASSERT_TRUE(data) << c.what;
        const QModelIndex target = c.target();
        ASSERT_TRUE(target.isValid()) << c.what;
        const Over over = moveOver(data.get(), target, c.at, both, c.mods);
        EXPECT_EQ(over.action, c.op) << c.what;
        // A row is marked as the drop target for an accepted drop onto it, not for a place between
        // rows and not after a refusal.
        EXPECT_EQ(view().dropTarget().isValid(), c.op != none && c.at == At::onto) << c.what;
    }

    // While a content search runs, contents and files are refused; folders still move.
    searching = true;
    // The same drag onto "Level 1" was accepted in the table, so the running search is the reason
    // for the refusal.
    std::unique_ptr<QMimeData> data(contents({contentID(1)}, id("Side")));
    EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, none);
    data.reset(fileDrag({file}));
    EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, none);
    data.reset(dragRow(find("Side")));
    EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, Qt::MoveAction);
    searching = false;
    // While children load, under a sheet or a modal window, and during the tutorial: nothing.
    {
        // Raises the loading count by hand to stand for children still loading. The braces give
        // the lock back before the drag is tried, because the checks made there may want it too.
        std::lock_guard guard(QVFolderDataManager::shared().lock);
        ++QVFolderDataManager::shared().loadingFolderCount;
    }
    // The data still holds the drag of "Side" that was accepted just above. Both the offer and the
    // drop itself have to refuse it.
    EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, none);
    EXPECT_FALSE(drop(data.get(), find("Level 1"), At::onto, both));
    {
        std::lock_guard guard(QVFolderDataManager::shared().lock);
        --QVFolderDataManager::shared().loadingFolderCount;
    }
    // Each flag is raised on its own, so either one must be enough to stop folders and contents
    // alike.
    for (bool* flag : {&s.modal, &s.tutorial}) {
        *flag = true;
        data.reset(dragRow(find("Side")));
        EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, none);
        data.reset(contents({contentID(1)}, id("Side")));
        EXPECT_EQ(moveOver(data.get(), find("Level 1"), At::onto, both).action, none);
        EXPECT_FALSE(drop(data.get(), find("Level 1"), At::onto, both));
        *flag = false;
    }
    // The first folder selection lists its contents (a search); no drop dispatched a file action.
    QStringList fileActions = dispatched().filter("##ActionType-File-");
    // Searches carry the same prefix but belong to the selection, so they are taken out before
    // checking that no file action is left.
    fileActions.removeAll(QStringLiteral("##ActionType-File-search##"));
    EXPECT_TRUE(fileActions.isEmpty()) << fileActions.join(' ').toStdString();
    EXPECT_TRUE(drops->moves().isEmpty());
}

TEST_F(DragDrop, ReorderingUnderThisPCSendsTheNewOrder) {
    // Leaves out "A", so This PC has exactly four rows and index 4 is its end.
    DropSidebar& s = openLibrary(false);
    ASSERT_EQ(names(thisPC()), (QStringList{"Library", "U1", "U2", "U3"}));
    // Unanswered orders leave the tree as it was, so each case starts from Library, U1, U2, U3.
    drops->answerOrders = false;
    struct Case {
        const char* dragged;
        int index; // the drop index among This PC's children
        const char* sent;
    };
    // The index counts the rows before the dragged one is taken out. U1 dropped at 4 leaves
    // Library, U2, U3 and goes in at 3, the end. U2 dropped at 2 lands where it was, and the
    // unchanged order is sent all the same.
    for (const Case& c : {Case{"U1", 4, "Library,U2,U3,U1"}, Case{"U3", 1, "Library,U3,U1,U2"},
                          Case{"U2", 2, "Library,U1,U2,U3"}}) {
        std::unique_ptr<QMimeData> data(dragRow(find(c.dragged)));
        // There is no row 4 to point at, so index 4 is reached from below row 3 and the others
        // from above their own row.
        const QModelIndex beside = model().index(std::min(c.index, 3), 0, thisPC());
        ASSERT_TRUE(drop(data.get(), beside, c.index < 4 ? At::above : At::below, Qt::MoveAction))
            << c.dragged;
        ASSERT_TRUE(waitUntil([&] { return !drops->orders().isEmpty(); }));
        EXPECT_EQ(named(drops->orders().takeLast()), c.sent) << c.dragged;
    }
    // takeLast worked on a copy, so the three recorded orders are still there.
    EXPECT_EQ(drops->orders().size(), 3);
    EXPECT_EQ(dispatched().count(kOrder), 3);
    EXPECT_TRUE(s.runs.isEmpty());
    // Index 0 is refused; so is an index past the list.
    std::unique_ptr<QMimeData> data(dragRow(find("U2")));
    EXPECT_FALSE(drop(data.get(), model().index(0, 0, thisPC()), At::above, Qt::MoveAction));
    // No point in the view gives an index of 99, so the handler is called directly.
    EXPECT_FALSE(s.acceptDrop({data.get(), Qt::MoveAction, &view(), thisPC(), 99}));
    EXPECT_EQ(dispatched().count(kOrder), 3);
    // The answer redraws This PC in the new order.
    drops->answerOrders = true;
    // The drag is still that of U2. The answer brings no new order with it, so the one shown comes
    // from what the sidebar side did with the drop.
    ASSERT_TRUE(drop(data.get(), model().index(1, 0, thisPC()), At::above, Qt::MoveAction));
    ASSERT_TRUE(waitUntil([&] {
        return names(thisPC()) == QStringList{"Library", "U2", "U1", "U3"};
    })) << names(thisPC()).join(",").toStdString();
}

TEST_F(DragDrop, AFolderMoveSendsItsRequestAndTheTreeFollowsTheAnswer) {
    DropSidebar& s = openLibrary();
    // The moved folder is selected: the selection goes to a row that stays.
    view().setCurrentIndex(find("Side"));
    ASSERT_EQ(selectedName(), "Side");
    // Selecting "Side" may already have searched, so the later check asks for more than this
    // number.
    const qsizetype searchesBefore = dispatched().filter("##ActionType-File-search##").size();
    std::unique_ptr<QMimeData> data(dragRow(find("Side")));
    ASSERT_TRUE(drop(data.get(), find("Level 1"), At::onto, Qt::MoveAction));
    // The folder it goes into and the one it leaves are redrawn with the answer.
    EXPECT_TRUE(s._reloadFolders.contains(element(find("Level 1"))));
    EXPECT_TRUE(s._reloadFolders.contains(element(find("Library"))));
    ASSERT_TRUE(waitUntil([&] { return !drops->moves().isEmpty(); }));
    EXPECT_EQ(drops->moves().first(), (QStringList{id("Side"), id("Level 1")}));
    EXPECT_EQ(dispatched().count(kMove), 1);
    ASSERT_EQ(s.runs.size(), 1);
    EXPECT_EQ(s.runs.first().first, 2);
    // The progress window is tied to the session of the move, the one the action creator holds.
    EXPECT_EQ(s.runs.first().second, QVFolderActionCreator::strSessionID());
    // Both parents are queued, the selection moved to the neighbour.
    const SidebarNode chosen = s._changeToSelectItemInfo.value("WantToSelectItem").value<SidebarNode>();
    // "Side" is about to leave its place, so the row next to it, "Level 1", is noted as the one to
    // select.
    EXPECT_EQ(chosen, element(find("Level 1")));
    // The answer moves the row in the tree and runs the selected row's search again.
    ASSERT_TRUE(waitUntil([&] { return names(find("Level 1")).contains("Side"); }));
    EXPECT_FALSE(names(find("Library")).contains("Side"));
    // The search runs again because the selection has changed; it may start after the tree has
    // been redrawn, hence the wait.
    EXPECT_TRUE(
        waitUntil([&] { return dispatched().filter("##ActionType-File-search##").size() > searchesBefore; }));
}

TEST_F(DragDrop, ContentDropsCopyOrMoveAndFilesAreImported) {
    DropSidebar& s = openLibrary();
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    const QStringList ids{contentID(1), contentID(2)};
    std::unique_ptr<QMimeData> data(contents(ids, id("Side")));
    ASSERT_TRUE(drop(data.get(), find("Level 1"), At::onto, both, Qt::ControlModifier));
    // The content views offer other applications copy only; inside this application their drag
    // moves all the same.
    data.reset(contents(ids, id("Side")));
    ASSERT_TRUE(drop(data.get(), find("U2"), At::onto, Qt::CopyAction));
    // Onto the folder they are in: nothing is sent.
    data.reset(contents(ids, id("Side")));
    // Shift asks for a move. Moving contents into the folder they came from would change nothing,
    // and the folder id in the data gives this away.
    EXPECT_FALSE(drop(data.get(), find("Side"), At::onto, both, Qt::ShiftModifier));
    // More ids than one drop may carry, and ids not in the store's form, are refused whole.
    QStringList many;
    // The loop runs up to and including the limit and so builds one id too many.
    for (int i = 0; i <= P::kMaxObjectIds; ++i)
        many << contentID(i + 1);
    data.reset(contents(many, id("Side")));
    EXPECT_FALSE(drop(data.get(), find("U2"), At::onto, both, Qt::ControlModifier));
    // The first id is good and the second is not, which shows that the good one is not sent alone.
    data.reset(contents({contentID(1), "x-qvstore:///Content/t1"}, id("Side")));
    EXPECT_FALSE(drop(data.get(), find("U2"), At::onto, both, Qt::ControlModifier));

    const auto requests = fileRequests();
    // Five drops were tried and two requests went out, so none of the three refusals reached the
    // bus.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].message.value("op").toInt(), int(FileRequest::Op::copy));
    EXPECT_EQ(requests[0].message.value("items").toStringList(), ids);
    EXPECT_EQ(requests[0].message.value("folder").toString(), id("Level 1"));
    EXPECT_EQ(requests[0].message.value("options").value<QList<int>>(), (QList<int>{0, 0}));
    EXPECT_EQ(requests[1].message.value("op").toInt(), int(FileRequest::Op::move));
    EXPECT_EQ(requests[1].message.value("folder").toString(), id("U2"));
    EXPECT_EQ(dispatched().count(kCopy), 1);
    EXPECT_EQ(dispatched().count(kFileMove), 1);
    ASSERT_EQ(s.runs.size(), 2);
    // Kind 7 goes with the copy and 6 with the move. Each window carries the session id of its own
    // request.
    EXPECT_EQ(s.runs[0], (std::pair{7, requests[0].sessionID}));
    EXPECT_EQ(s.runs[1], (std::pair{6, requests[1].sessionID}));

    // Files: imported into the folder after the drop has answered.
    const QString file = makeFile("b.pdf");
    // The second file does not exist. A missing name passes the check and is sent on with the
    // rest, leaving the import to deal with it.
    data.reset(fileDrag({file, dir + "/gone.pdf"}));
    ASSERT_TRUE(drop(data.get(), find("Level 2"), At::onto, both));
    // The count is unchanged right after the drop, which shows that the import is put off until
    // the event has been answered.
    EXPECT_EQ(fileRequests().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return fileRequests().size() == 3; }));
    const auto import = fileRequests().last();
    EXPECT_EQ(import.message.value("op").toInt(), int(FileRequest::Op::importFiles));
    EXPECT_EQ(import.message.value("items").toStringList(), (QStringList{file, dir + "/gone.pdf"}));
    EXPECT_EQ(import.message.value("folder").toString(), id("Level 2"));
    EXPECT_EQ(dispatched().count(kAdd), 1);
    EXPECT_EQ(s.runs.last(), (std::pair{5, import.sessionID}));
    // The files of a drag are looked at once: a change under the drag is seen by the next drag.
    const QString later = makeFile("later.pdf");
    data.reset(fileDrag({later}));
    EXPECT_EQ(moveOver(data.get(), find("U2"), At::onto, both).action, Qt::CopyAction);
    QFile::remove(later);
    QDir().mkdir(later);
    // A move without a new enter continues the same drag, so the earlier look at the files still
    // counts although the path is now a directory. The next moveOver sends an enter, looks again
    // and refuses.
    QDragMoveEvent again(pointOf(find("U2"), At::onto), both, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view().viewport(), &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(moveOver(data.get(), find("U2"), At::onto, both).action, Qt::IgnoreAction);
    // A name that is not UTF-8 is refused with a message, at the drop.
    data.reset(new QMimeData);
    // The byte FF cannot occur in UTF-8. The list is written as raw data so that the byte reaches
    // the sidebar as it is.
    data->setData("text/uri-list", "file:///tmp/bad%FFname.pdf\r\n");
    source = nullptr;
    EXPECT_EQ(moveOver(data.get(), find("U2"), At::onto, both).action, Qt::CopyAction);
    EXPECT_FALSE(drop(data.get(), find("U2"), At::onto, both));
    // The data was moved over the row twice, once alone and once within drop, and the message came
    // once, from the drop.
    EXPECT_EQ(s.namesRefused, 1);
}

TEST_F(DragDrop, ContentsAScanStillEditsAreNotSent) {
    DropSidebar& s = openLibrary();
    // The presenter belongs to AlertPresenter after the next line; the pointer stays usable until
    // the presenter is replaced at the end.
    auto* recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
    qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
    QWidget main;
    // The property marks this widget as the main window, which the lookup installed below finds.
    // Clearing it later takes the main window away again.
    main.setProperty(kWindowControllerProperty, QString(kMainWindowController));
    main.show();
    installContentMainWindowLookup();
    QStringList asked;
    // Says that every content is being edited and notes what was asked, so the test can check that
    // the drop and the paste both consult it.
    s.isContentsEditByScanTo = [&](const QStringList& ids) {
        asked << ids;
        return true;
    };
    std::unique_ptr<QMimeData> data(contents({contentID(3)}, id("Side")));
    EXPECT_FALSE(
        drop(data.get(), find("Level 1"), At::onto, Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier));
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(recorder->alerts().first().key, "T:IDS_Scan_Edit_Failed");
    EXPECT_EQ(recorder->shown().first().parent, &main);
    // The paste is refused the same way; without a main window nothing is shown.
    main.hide();
    main.setProperty(kWindowControllerProperty, QVariant());
    auto* clip = new QMimeData;
    // Contents on the clipboard need not name the folder they came from, so none is given.
    P::writeContentIds(clip, {contentID(4)}, std::nullopt);
    QGuiApplication::clipboard()->setMimeData(clip);
    s.selectedRowForAction = s.outline()->rowForItem(find("U2"));
    // With true the paste goes to the row kept for the context menu, with false to the remembered
    // selection. It is still refused without a main window; just the message is missing.
    EXPECT_FALSE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    EXPECT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(asked, (QStringList{contentID(3), contentID(4)}));
    EXPECT_TRUE(fileRequests().isEmpty());
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    setMainWindowHooks({});
}

TEST_F(DragDrop, PastingIntoAFolder) {
    DropSidebar& s = openLibrary();
    // Writes the selection that Edit ▸ Paste reads from the defaults. The kind decides: 2 is a
    // folder and can be pasted into, while 6, 13 and 30 are turned down below.
    auto remember = [](int kind, const QString& objectID) {
        qv::Defaults::standard()->setValue("SidebarSelectedItem",
                                           QVariantMap{{"SelectedItemType", kind},
                                                       {"SelectedItemName", "x"},
                                                       {"SelectedItemObjID", objectID}});
    };
    // Puts on the clipboard just those formats for which something was given, so a test can
    // combine them or leave them out. The clipboard takes ownership of the data.
    auto clip = [](const QStringList& ids, const QStringList& paths, const QString& text = {}) {
        auto* data = new QMimeData;
        if (!ids.isEmpty()) P::writeContentIds(data, ids, std::nullopt);
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        if (!urls.isEmpty()) data->setUrls(urls);
        if (!text.isEmpty()) data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    const QString file = makeFile("c.pdf");
    clip({contentID(5)}, {file});
    // Edit ▸ Paste with This PC, a smart item or a tag remembered does nothing.
    for (int kind : {6, 13, 30}) {
        remember(kind, id("Level 1"));
        EXPECT_FALSE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), false)) << kind;
    }
    EXPECT_TRUE(fileRequests().isEmpty());
    // A folder remembered: the contents (not the files beside them) are copied into it.
    remember(2, id("U2"));
    s.paste();
    ASSERT_EQ(fileRequests().size(), 1);
    EXPECT_EQ(fileRequests()[0].message.value("op").toInt(), int(FileRequest::Op::copy));
    EXPECT_EQ(fileRequests()[0].message.value("folder").toString(), id("U2"));
    EXPECT_EQ(s.runs.last().first, 7);
    // Edit ▸ Paste reaches the sidebar through the responder chain from its outline.
    auto& router = qv::appkit::CommandRouter::shared();
    EXPECT_EQ(router.target("paste:", &view()), &s);
    ASSERT_TRUE(router.send("paste:", &view()));
    ASSERT_EQ(fileRequests().size(), 2);
    remember(30, id("U2"));
    // With a tag remembered the sidebar does not offer itself as the target, so the command has
    // nobody to go to.
    EXPECT_EQ(router.target("paste:", &view()), nullptr);
    remember(2, id("U2"));
    // The context menu pastes into its row, not the selected one; the entry is bound and enabled.
    view().setCurrentIndex(find("Level 1"));
    s.selectedRowForAction = s.outline()->rowForItem(find("Side"));
    QAction* entry = view().subFolderMenu->actions().at(3);
    // Validation is run by hand because the menu is never opened here, and an entry that stays
    // disabled would not trigger.
    qv::appkit::validateMenu(view().subFolderMenu);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_EQ(fileRequests().size(), 3);
    EXPECT_EQ(fileRequests()[2].message.value("op").toInt(), int(FileRequest::Op::copy));
    EXPECT_EQ(fileRequests()[2].message.value("folder").toString(), id("Side"));
    // Files only: imported after the paste has answered.
    clip({}, {file});
    EXPECT_TRUE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    // As with a drop, the request is not there yet when the call returns.
    EXPECT_EQ(fileRequests().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return fileRequests().size() == 4; }));
    EXPECT_EQ(fileRequests()[3].message.value("op").toInt(), int(FileRequest::Op::importFiles));
    EXPECT_EQ(s.runs.last().first, 5);
    // Plain text: true, nothing sent; a directory on the clipboard, malformed ids, a search: false.
    clip({}, {}, "words");
    EXPECT_TRUE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    clip({}, {dir});
    EXPECT_FALSE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    auto* bad = new QMimeData;
    // The format is the one for object ids but its content cannot be read, so the paste is refused
    // and not treated as empty.
    bad->setData("quvIndraDazuObjectIdsPBoardType", "not a property list");
    QGuiApplication::clipboard()->setMimeData(bad);
    EXPECT_FALSE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    clip({contentID(6)}, {});
    searching = true;
    EXPECT_FALSE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    searching = false;
    // Imports start late, so pending events are handled first; a request wrongly started by one of
    // the refused pastes would then be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(fileRequests().size(), 4);
}

// The drags served by the real engine over a library whose folder holds "Level 1" (with "Level 2")
// and "Side": each drop is followed to its end and read back from the store and the disk.
class DragDropRealEngine : public DragDrop {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        DragDrop::SetUp();
        // A skip or a failed assertion inside the base SetUp does not leave this function, so both
        // are checked here.
        if (IsSkipped() || HasFatalFailure()) return;
        setFolderBus(nullptr);
        qv::dazu::setStateBus(nullptr);
        mainStoreStateProvider() = []() -> std::optional<QVariantMap> {
            return qv::redux::QVStore::shared()->currentState();
        };
        real.start({"Level 1", "Level 1/Level 2", "Side"});
        if (HasFatalFailure()) return;
        // The file reducer has to be in the store for the Files slice that settled() and the drop
        // rules look at.
        ASSERT_TRUE(qv::redux::QVStore::shared()->appendReducers({QVFileReducer::reducer()}));
    }
    void TearDown() override {
        DragDrop::TearDown();
        // The engine goes last, after the sidebar's side has been taken down. After a skip there
        // is none, and the reset does nothing.
        real.engine.reset();
    }
    DropSidebar& openOverTheEngine() {
        makeSidebar<DropSidebar>(env);
        sidebar->resize(300, 1200);
        EXPECT_TRUE(enginetest::until([&] { return names(thisPC()).contains("Fixture"); }));
        expand(find("Fixture"));
        expand(find("Level 1"));
        EXPECT_TRUE(enginetest::until([&] { return loadingCount() == 0 && find("Level 2").isValid(); }));
        EXPECT_TRUE(settled());
        sidebar->slidebarView()->dragSource = [this](const QDropEvent*) { return source; };
        return ds();
    }
    // No search, folder or file request under way, its follow-ups included (a search that started
    // after the check would refuse the next drop).
    bool settled() {
        // Reads the state afresh on every try. A slice that does not exist yet counts as idle, so
        // the wait also ends before any file or folder action has been made.
        return enginetest::until([&] {
            const qv::redux::StateDict now = reducedState();
            const auto files = sliceAs<QVFilesModel>(now, "Files");
            const auto folders = sliceAs<QVFoldersModel>(now, "Folders");
            return (!files || (!files->isfetching && !files->isShowProgress)) &&
                   !(folders && folders->isShowProgress);
        });
    }
    // Counts the files directly in the folder; those in its sub-folders are not included.
    static qsizetype filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files).size(); }
    enginetest::EngineLibrary real;
};

TEST_F(DragDropRealEngine, FolderAndContentDropsMoveCopyAndImportInTheStoreAndOnDisk) {
    DropSidebar& s = openOverTheEngine();
    ASSERT_FALSE(HasFatalFailure());
    const QString home = real.home;

    // The row "Side" dropped onto "Level 1": the folder moves there on disk, in the store and in
    // the tree.
    std::unique_ptr<QMimeData> data(dragRow(find("Side")));
    ASSERT_TRUE(drop(data.get(), find("Level 1"), At::onto, Qt::MoveAction));
    ASSERT_TRUE(enginetest::until([&] { return QFileInfo(home + "/Level 1/Side").isDir(); }));
    EXPECT_TRUE(enginetest::until([&] { return !QFileInfo::exists(home + "/Side"); }));
    EXPECT_TRUE(enginetest::until([&] {
        // The store keeps the path as a URL, so the space in "Level 1" has to be searched for as
        // %201.
        return real.count("select count(*) from Folder where name = 'Side' and "
                          "instr(indexPath, '/Level%201/Side/') > 0;") == 1;
    }));
    ASSERT_TRUE(enginetest::until([&] { return names(find("Level 1")).contains("Side"); }));
    EXPECT_FALSE(names(find("Fixture")).contains("Side"));
    ASSERT_FALSE(s.runs.isEmpty());
    EXPECT_EQ(s.runs.first().first, 2);
    // A request still under way would make the sidebar refuse the next drop, so the test settles
    // after each one.
    ASSERT_TRUE(settled());

    // Two documents of the content list: with Ctrl onto "Level 2" copied, with Shift onto "Side" moved.
    QStringList ids, sources;
    // Takes the first two listed documents with one page and file type 1, and remembers where
    // their files are so that the move can be checked.
    for (const auto& c : real.library->listed()) {
        if (ids.size() == 2) break;
        if (c.pages != 1 || c.fileType != 1) continue;
        ids << c.objectId;
        sources << c.fullPath;
    }
    ASSERT_EQ(ids.size(), 2);
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // The copy must raise this number by 2 and the later move must leave it there, which tells the
    // two apart in the store.
    const qint64 before = real.count("select count(*) from Content;");
    data.reset(contents(ids, real.folders.value("")));
    ASSERT_TRUE(drop(data.get(), find("Level 2"), At::onto, both, Qt::ControlModifier));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Level 1/Level 2") == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(filesIn(home + "/Level 1/Level 2"), 2);
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 2);
    data.reset(contents(ids, real.folders.value("")));
    ASSERT_TRUE(drop(data.get(), find("Side"), At::onto, both, Qt::ShiftModifier));
    // The folder is still asked for by its first name "Side", although it now lies under "Level 1"
    // on disk, as the next check shows.
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Side") == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(filesIn(home + "/Level 1/Side"), 2);
    for (const QString& f : sources)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 2);

    // A PDF dragged from a file manager onto "Level 2" is imported there; the user's file stays.
    const QString file = dir + "/dropped.pdf";
    // One of the files just moved serves as a real PDF. It is copied to the temporary directory,
    // outside the library, like a file of the user's own.
    ASSERT_TRUE(
        QFile::copy(QDir(home + "/Level 1/Side").entryInfoList(QDir::Files).value(0).filePath(), file));
    data.reset(fileDrag({file}));
    ASSERT_TRUE(drop(data.get(), find("Level 2"), At::onto, both));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Level 1/Level 2") == 3; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(QFileInfo(home + "/Level 1/Level 2/dropped.pdf").isFile());
    // An import copies: the source has to be there afterwards, unlike the files of the move above.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(s.runs.last().first, 5);
}

TEST(SidebarPasteboardFiles, OnlyRegularFilesOrMissingNamesAreAllowed) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("allowed"));
    QFile f(dir + "/a.pdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/fifo").constData(), 0600), 0);
    ASSERT_EQ(::symlink("a.pdf", QFile::encodeName(dir + "/link").constData()), 0);
    // Binding a local socket is what creates a socket file at that path; nothing ever connects to
    // it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(dir + "/sock");
    // The address was cleared and the copy is kept one byte short of the field, so the path always
    // ends in a zero.
    std::memcpy(addr.sun_path, sockPath.constData(),
                std::min<size_t>(sockPath.size(), sizeof addr.sun_path - 1));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        QStringList paths;
        bool allowed;
    };
    // An empty list and a missing name pass. One path that exists as something other than a
    // regular file fails the whole list, even beside a good one: a directory, a FIFO, a link, a
    // socket or a device.
    for (const Case& c : {Case{{}, true}, Case{{dir + "/a.pdf", dir + "/missing"}, true}, Case{{dir}, false},
                          Case{{dir + "/a.pdf", dir + "/fifo"}, false}, Case{{dir + "/link"}, false},
                          Case{{dir + "/sock"}, false}, Case{{"/dev/null"}, false}})
        EXPECT_EQ(P::isFilesAllowedToDazu(c.paths), c.allowed) << c.paths.join(",").toStdString();
    ::close(sock);
}

} // namespace
