// The requests of the collection items through the real bus client to a scripted engine on a
// private bus: the star's favourite toggle and the title sent as a rename, with what stops them and
// how a refused rename puts the stored title back.
#include "CollectionTestSupport.h"
#include "HeadlessCommands.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/contentlist/QVHDetailList.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "QuvindraXPCFrw/QVXPCTaskErrors.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/RealEngine.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace qv::dazu {
namespace {

using namespace collectiontest;
using qv::testing::waitUntil;

// The static local builds the application on the first call and hands out the same object
// afterwards. QApplication keeps references to argc and argv for its whole life, so both are
// static too, and the platform variable has to be set before the constructor reads it.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_collection_requests_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialised at namespace scope, so the application exists before main runs a test and creates a
// widget.
QApplication* const kApp = app();

// Fixture of all tests here. Each test builds its own controller in its body, so the controller is
// gone before the members below, which its callbacks refer to, are destroyed.
class ItemRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixture runs only in the mode it is written for. In a run with the real engine this
        // one returns false from servedByRealEngine(), so true != false skips its tests; the
        // derived fixture is skipped in the scripted run.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
    }
    // SetUp asks this instead of a constructor, since a virtual call from a base constructor would
    // not reach the derived answer.
    virtual bool servedByRealEngine() const { return false; }
    // Runs once for each suite, the derived one included, as the static function is inherited. The
    // code starts at -1, so the assertion also fails if connectXPC returns without having called
    // back.
    static void SetUpTestSuite() {
        if (qv::testing::realEngineRun()) return; // the engine's library connects the client
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    // The caller owns the peer and has to keep it while requests are expected, because sent()
    // reads its records. The check is an EXPECT since an ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<qv::testing::BusPeer> engine(const QStringList& rules) {
        auto peer = qv::testing::scriptedEngine(rules);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The lambda reads cloudMode at each call, so a test can switch the mode after the controller
    // is shown. A failed ASSERT leaves only this helper, not the test that called it.
    void show(QVHCollectionViewCtl& ctl, const QVariantList& list) {
        ctl.isCloudMode = [this] { return cloudMode; };
        showCollection(ctl, list, pointer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    }
    // The requests the engine got with this action.
    static QVariantList sent(qv::testing::BusPeer& peer, const char* action) {
        // Takes a fresh snapshot in the order of the records, so it can be polled until the
        // request has crossed the bus.
        QVariantList out;
        for (const QVariant& r : peer.records())
            if (r.toMap().value("ACTION").toString() == QLatin1String(action)) out << r;
        return out;
    }
    ManualEnvironment env;
    // Starts outside the view, so no item lies under it. A test moves it onto an item and calls
    // updateHover() to make that count.
    QPoint pointer{-100, -100};
    bool cloudMode = false;
};

TEST_F(ItemRequests, TheStarAsksTheEngineForTheOppositeOfWhatTheItemShowed) {
    auto peer = engine({"ACTION_FILE_FAVORITE set ERROR_CODE 0", "ACTION_FILE_FAVORITE sessionreply"});
    QVHSummaryDataViewCtl ctl(env.environment());
    // The last argument makes Alpha a favourite already, which is why the request below has to
    // carry FAVORITE false.
    show(ctl,
         {content("a", "Alpha", 5, {}, db::QVContentProcessStatus::finished, true), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    // The star's rectangle is relative to its item, so it is moved by the item's frame origin to
    // get the viewport position the click needs.
    const QPoint star = a->favouriteRect().translated(a->frame.topLeft()).center().toPoint();
    // The pointer is moved and the hover refreshed before the click, in the order a real mouse
    // would cause.
    pointer = star;
    view.updateHover();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    // The click returns before the engine has the request, so the record is polled for, up to 20
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_FAVORITE").isEmpty(); }, 20000));
    const QVariantMap request = sent(*peer, "ACTION_FILE_FAVORITE").first().toMap();
    EXPECT_EQ(request.value("FILEIDS").toStringList(), QStringList{"a"});
    EXPECT_EQ(request.value("FAVORITE").toBool(), false);
    // Besides sending, the controller notes the item whose favourite was asked for.
    EXPECT_EQ(ctl._arrFavoriteObjectID, QStringList{"a"});
}

// The detail list's row buttons take the same way: the star asks for the opposite of what the row
// showed and queues its row for the one-row refresh; the data-sync button sends the row's content
// once its files are there.
TEST_F(ItemRequests, TheDetailTablesRowButtonsAskTheEngine) {
    auto peer = engine({"ACTION_FILE_FAVORITE set ERROR_CODE 0", "ACTION_FILE_FAVORITE sessionreply",
                        "ACTION_FILE_DATASYNC set ERROR_CODE 0", "ACTION_FILE_DATASYNC sessionreply"});
    // The path given to the row below need not exist on this machine: the replaced check reports
    // each file as there, and without that the data-sync request would depend on the disk.
    const HeadlessCommands headless(
        [](CommandContext& c) { c.fileExists = [](const QString&) { return true; }; });
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVariantMap a = content("a", "Alpha", 5, {}, db::QVContentProcessStatus::finished, true);
    a.insert(QLatin1String(K::contentIdKey), "content-a");
    a.insert(QLatin1String(K::fullPathKey), "/srv/library/alpha.pdf");
    a.insert(QLatin1String(K::fileTypeKey), 1);
    host.setContentData({a}, QString(), false, false);
    QVHFileListTableView* t = docs->tableView();
    // Cells are placed explicitly, because the test looks one up by row and column right after.
    t->placeCells();
    // The star's cell sits in the last column but one. With 7 columns, for example, that is index
    // 5.
    const int image = int(docs->columnDefs().size()) - 2;
    auto* star = qobject_cast<ImageChangeCellView*>(t->cellAt(0, image));
    ASSERT_TRUE(star);
    star->pressButton(0);
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_FAVORITE").isEmpty(); }, 20000));
    const QVariantMap favourite = sent(*peer, "ACTION_FILE_FAVORITE").first().toMap();
    EXPECT_EQ(favourite.value("FILEIDS").toStringList(), QStringList{"a"});
    EXPECT_EQ(favourite.value("FAVORITE").toBool(), false);
    EXPECT_EQ(docs->_favoriteoid, QStringList{"a"});

    // Calls the controller's handler directly instead of pressing a cell; the last argument is the
    // state the button changes to.
    docs->cellButtonPressed("a", cardactionType::sync, true);
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_DATASYNC").isEmpty(); }, 20000));
    EXPECT_EQ(sent(*peer, "ACTION_FILE_DATASYNC").first().toMap().value("FILEIDS").toStringList(),
              QStringList{"a"});
}

// The detail table's row menus send what the engine's request check takes, for the row the menu
// opened on: Delete the one content to the trash (FILEIDS, no synced data deleted), in the trash Put
// Back to where it was (FILEIDS, one replace option for each, not the whole trash); and the
// data-sync button the row's content with the button's new state.
TEST_F(ItemRequests, TheDetailTablesRowMenusAndSyncButtonSendWhatTheEnginesCheckTakes) {
    // No rules are needed: the peer records what arrives, and this test looks only at the
    // requests, not at replies.
    auto peer = engine({});
    bool trash = false;
    const HeadlessCommands headless([&](CommandContext& c) {
        // The closure reads the trash flag each time it is asked. Flipping the flag changes the
        // selected sidebar item's type from 2 to 12, and the next menu is then the one of the
        // trash, with the same table and rows.
        c.sidebarSelectedItem = [&] {
            return QVariant(
                QVariantMap{{"SelectedItemType", trash ? 12 : 2}, {"SelectedItemObjID", "folder-1"}});
        };
        c.isDataSync = [] { return false; };
        c.fileExists = [](const QString&) { return true; };
        c.folderKindOf = [](const QString&) { return 0; };
    });
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* docs = host.section(QVHDetailTableKind::document);
    QVariantList rows;
    for (const char* id : {"a", "b"}) {
        QVariantMap m = content(id, QString::fromLatin1(id).toUpper(), 5);
        m.insert(QLatin1String(K::contentIdKey), QStringLiteral("content-") + id);
        m.insert(QLatin1String(K::fullPathKey), QStringLiteral("/srv/library/%1.pdf").arg(id));
        m.insert(QLatin1String(K::fileTypeKey), 1);
        rows << m;
    }
    host.setContentData(rows, QString(), false, false);
    QVHFileListTableView* t = docs->tableView();
    // The row is looked up by id instead of assuming that the table keeps the order of the input.
    // An id that is not found gives -1 and stops the test at the next check.
    const int row = docs->itemIndexes({"b"}).value(0, -1);
    ASSERT_GE(row, 0);
    const QPoint at = t->visualRect(t->model()->index(row, 0)).center();
    // Waits for the first request with this action and expects it to be the only one so far. After
    // a timeout the list is empty, and value(0) then gives an empty map, so the checks that follow
    // fail instead of reading out of range.
    const auto one = [&](const char* action) -> QVariantMap {
        QVariantList got;
        waitUntil([&] { return !(got = sent(*peer, action)).isEmpty(); }, 20000);
        EXPECT_EQ(got.size(), 1) << action;
        return got.value(0).toMap();
    };

    QMenu* menu = t->menuFor(at);
    ASSERT_TRUE(menu);
    // Delete is found by its tag, 7, and not by its text or place in the menu.
    QAction* remove = qv::appkit::actionWithTag(menu, 7);
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    const QVariantMap toTrash = one("ACTION_FILE_REMOVE");
    EXPECT_EQ(toTrash.value("FILEIDS").toStringList(), QStringList{"b"});
    // Compared as a QVariant on purpose: a missing key gives an invalid QVariant, which toBool()
    // would turn into false as well, but which does not equal QVariant(false).
    EXPECT_EQ(toTrash.value("ISDELSYNCDATA"), QVariant(false));

    trash = true;
    // The menu is asked for again, as its content depends on the sidebar item at that moment. In
    // the trash it has two entries, and the second one is Put Back.
    menu = t->menuFor(at);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    const QVariantMap back = one("ACTION_TRASH_RETURN");
    EXPECT_EQ(back.value("FILEIDS").toStringList(), QStringList{"b"});
    // The list runs parallel to FILEIDS: one id, so one option.
    EXPECT_EQ(back.value("REPLACE_OPTION").toList(), QVariantList{0});
    EXPECT_EQ(back.value("ALL_ITEM"), QVariant(false));
    // Back to the ordinary sidebar item, so that the data-sync button is not pressed in the trash.
    trash = false;

    docs->cellButtonPressed("a", cardactionType::sync, true);
    const QVariantMap sync = one("ACTION_FILE_DATASYNC");
    EXPECT_EQ(sync.value("FILEIDS").toStringList(), QStringList{"a"});
    EXPECT_EQ(sync.value("DATASYNC"), QVariant(true));
}

TEST_F(ItemRequests, ARenameGoesToTheEngineAndARefusalPutsTheStoredTitleBack) {
    auto peer =
        engine({"ACTION_FILE_METADATA_EDIT set ERROR_CODE 0", "ACTION_FILE_METADATA_EDIT sessionreply"});
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, {content("a", "Alpha", 5), content("b", "Beta", 5)});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // Edits the first item's title as a user would, with Return to commit. It returns false if no
    // editor opened, which the callers assert on.
    auto rename = [&](const QString& title) {
        view.editTitle({0, 0});
        QLineEdit* editor = view.titleEditor();
        if (!editor) return false;
        editor->setText(title);
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    };
    // An error sheet before any rename changes no title.
    const int before = view.visibleItem({0, 0})->binds;
    // The item's count of fills is compared, not its title: a refill with the same title would go
    // unnoticed otherwise.
    env.center.post(QLatin1String(CollectionNotification::TitleChangeFail));
    EXPECT_EQ(view.visibleItem({0, 0})->binds, before);

    // In cloud-service mode nothing is sent.
    cloudMode = true;
    ASSERT_TRUE(rename("In the cloud"));
    // An empty id means that no rename is under way, so the edit was committed without starting
    // one.
    EXPECT_TRUE(ctl._strRenameId.isEmpty());
    cloudMode = false;

    ASSERT_TRUE(rename("Gamma"));
    // The id is set as soon as the edit is committed, so it is checked before the wait for the
    // bus.
    EXPECT_EQ(ctl._strRenameId, "a");
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_METADATA_EDIT").isEmpty(); }, 20000));
    const QVariantList requests = sent(*peer, "ACTION_FILE_METADATA_EDIT");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toMap().value("METAIDS").toStringList(), QStringList{"a"});
    // Taken while the rename is running, because the failures posted later are matched by this
    // session.
    const QString session = ctl.renameSessionID();
    ASSERT_FALSE(session.isEmpty());
    // Its reply arrives: no rename runs any more, but its failure sheet may still come.
    QVHListPushFlags flags;
    flags._strActionType = QLatin1String(FileListActionType::rename);
    // Ends the running rename and clears its id. The controller must still know the session after
    // this, or the late failure below could not find its row.
    ctl.setFlags(flags);
    EXPECT_TRUE(ctl._strRenameId.isEmpty());
    // Counted only now, so that fills caused by the steps before are not taken for an effect of
    // the failures.
    const int aBinds = view.visibleItem({0, 0})->binds, bBinds = view.visibleItem({1, 0})->binds;
    // The error sheet of another request, or one that names no request, changes no title.
    auto failed = [&](const QVariantMap& info) {
        env.center.post(QLatin1String(CollectionNotification::TitleChangeFail), nullptr, info);
    };
    // Neither a different session nor an empty map may match; an absent session must not count as
    // this rename's.
    failed({{"SESSIONID", session + "-other"}});
    failed({});
    EXPECT_EQ(view.visibleItem({0, 0})->binds, aBinds);
    // The failure of this rename refills its row only, once, with the stored title.
    failed({{"SESSIONID", session}});
    // Exactly one fill more: if the item had been filled 3 times, it is now 4. The neighbour's
    // count stays, so the list was not reloaded as a whole.
    EXPECT_EQ(view.visibleItem({0, 0})->binds, aBinds + 1);
    EXPECT_EQ(view.visibleItem({1, 0})->binds, bBinds);
    EXPECT_EQ(view.visibleItem({0, 0})->title(), "Alpha");
    // The first failure used up the remembered session, so the same one again does nothing.
    failed({{"SESSIONID", session}});
    EXPECT_EQ(view.visibleItem({0, 0})->binds, aBinds + 1);
}

TEST_F(ItemRequests, AContentHeldByAScanToApplicationIsNotRenamed) {
    std::vector<QString> alerts;
    // The command context is shared by the whole process and the lambdas set below refer to locals
    // of this test, so the copy kept here is put back before they go out of scope.
    CommandContext saved = commandContext();
    CommandContext c = saved;
    QObject window;
    c.mainWindow = [&] { return &window; };
    c.isScanning = [] { return true; };
    // The answer comes in two parts: the return value says that the question could be asked, and
    // the list is filled with the contents that are held.
    c.askScanToHeld = [](QStringList& held, bool, int) {
        held = {"content-a"};
        return CheckAnswer::Granted;
    };
    c.showAlert = [&](QObject*, const QString& message, const QStringList&,
                      const QList<std::function<void()>>&) { alerts.push_back(message); };
    setCommandContext(c);
    QVHSummaryDataViewCtl ctl(env.environment());
    QVariantMap m = content("a", "Alpha", 5);
    m.insert(QLatin1String(K::contentIdKey), "content-a");
    show(ctl, {m});
    std::vector<collectionItemRenameKey> renames;
    ctl.onRename = [&](const collectionItemRenameKey& k) { renames.push_back(k); };
    ctl.eventView()->editTitle({0, 0});
    // The editor opens although the content is held: on this way the check comes when the title is
    // committed. The rename command in the next test checks before it opens the editor.
    ASSERT_NE(ctl.eventView()->titleEditor(), nullptr);
    ctl.eventView()->titleEditor()->setText("Gamma");
    QTest::keyClick(ctl.eventView()->titleEditor(), Qt::Key_Return);
    setCommandContext(saved);
    EXPECT_TRUE(renames.empty());
    EXPECT_TRUE(ctl._strRenameId.isEmpty());
    EXPECT_EQ(alerts, std::vector<QString>{"IDS_Scan_Edit_Failed"});
    // The typed title is dropped and the item shows the stored one again.
    EXPECT_EQ(ctl.eventView()->visibleItem({0, 0})->title(), "Alpha");
}

TEST_F(ItemRequests, TheRenameCommandEditsTheOneSelectedItemUnlessAScanToApplicationHoldsIt) {
    std::vector<QString> alerts;
    const CommandContext saved = commandContext();
    CommandContext c = saved;
    QObject window;
    bool held = false;
    c.mainWindow = [&] { return &window; };
    c.isScanning = [] { return true; };
    // Holds the content only while the flag is set, so one controller can be tried in both states.
    c.askScanToHeld = [&](QStringList& ids, bool, int) {
        if (held) ids = {"content-a"};
        return CheckAnswer::Granted;
    };
    c.showAlert = [&](QObject*, const QString& message, const QStringList&,
                      const QList<std::function<void()>>&) { alerts.push_back(message); };
    setCommandContext(c);
    QVHSummaryDataViewCtl ctl(env.environment());
    QVariantMap a = content("a", "Alpha", 5), b = content("b", "Beta", 5);
    a.insert(QLatin1String(K::contentIdKey), "content-a");
    show(ctl, {a, b});
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    view.setSelectionIndexPaths({{0, 0}, {1, 0}});
    // With two items selected the command does nothing, and silently: the list of alerts checked
    // further down holds only the one from the held content.
    ctl.rename();
    EXPECT_EQ(view.titleEditor(), nullptr);
    view.setSelectionIndexPaths({{0, 0}});
    held = true;
    ctl.rename();
    EXPECT_EQ(view.titleEditor(), nullptr);
    EXPECT_EQ(alerts, std::vector<QString>{"IDS_Scan_Edit_Failed"});
    held = false;
    // Same selection as before, now not held: the editor opens and starts from the stored title.
    ctl.rename();
    ASSERT_NE(view.titleEditor(), nullptr);
    EXPECT_EQ(view.titleEditor()->text(), "Alpha");
    setCommandContext(saved);
}

TEST_F(ItemRequests, DataSyncRequestsAreCheckedFirst) {
    // What stands in the way of the request in a case; the callbacks below each compare against
    // their own value, so one obstacle is active at a time.
    enum Stop { none, sheetOpen, heldByScanTo, accessRefused, missing, noPath };
    struct Case {
        const char* name;
        Stop stop;
        const char* selected; // "SelectedContens", ids apart by commas; null: not stored
        const char* alert;    // the start of the message shown; null: none
        bool sent, selFileToSync;
    };
    // Five cases that stop the request, two of them without a message, then four that send it and
    // differ only in the stored selection.
    const Case cases[] = {
        {"sheet open", sheetOpen, nullptr, nullptr, false, true},
        {"held", heldByScanTo, nullptr, "IDS_Scan_Edit_Failed", false, true},
        {"access refused", accessRefused, nullptr, nullptr, false, true},
        {"file missing", missing, nullptr, "IDS_revealFileInFinder_FileNotExist", false, true},
        {"no file path", noPath, nullptr, "IDS_Error_LocalFileNotExist", false, true},
        {"the first selected", none, "a,b", nullptr, true, true},
        {"not the first selected", none, "b,a", nullptr, true, false},
        {"nothing selected", none, "", nullptr, true, false},
        {"no selection stored", none, nullptr, nullptr, true, true},
    };
    const CommandContext saved = commandContext();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<QString> alerts;
        QObject window;
        CommandContext c = saved;
        c.mainWindow = [&] { return &window; };
        c.windowShowsSheet = [&](QObject*) { return k.stop == sheetOpen; };
        // Kept false so that the sheet alone decides the first case.
        c.hasModalWindow = [] { return false; };
        c.isScanning = [] { return true; };
        c.askScanToHeld = [&](QStringList& held, bool, int) {
            if (k.stop == heldByScanTo) held = {"content-a"};
            return CheckAnswer::Granted;
        };
        c.standardFolders = [&] {
            // Three empty lists stand for refused access. The folders given otherwise do not
            // contain the file's path, /srv/library/alpha.pdf.
            return k.stop == accessRefused ? std::array<QStringList, 3>{}
                                           : std::array<QStringList, 3>{QStringList{"/nowhere/Documents"},
                                                                        QStringList{"/nowhere/Desktop"},
                                                                        QStringList{"/nowhere/Downloads"}};
        };
        c.fileExists = [&](const QString&) { return k.stop != missing; };
        c.userDefault = [&](const QString& key) {
            // Null and empty are different cases. Null gives an invalid QVariant, as for a key
            // never stored; "" gives a valid but empty list, since empty parts are skipped; "b,a"
            // gives the list b, a.
            if (key != "SelectedContens" || !k.selected) return QVariant();
            return QVariant(QString(k.selected).split(',', Qt::SkipEmptyParts));
        };
        c.showAlert = [&](QObject*, const QString& message, const QStringList&,
                          const QList<std::function<void()>>&) { alerts.push_back(message); };
        setCommandContext(c);
        QVHSummaryDataViewCtl ctl(env.environment());
        std::vector<QStringList> requests;
        ctl.onDataSync = [&](const QStringList& ids) { requests.push_back(ids); };
        QVariantMap m = content("a", "Alpha", 5);
        m.insert(QLatin1String(K::contentIdKey), "content-a");
        if (k.stop != noPath) m.insert(QLatin1String(K::fullPathKey), "/srv/library/alpha.pdf");
        // The checks, the alert and the callback all run within this call, so the saved context
        // can be put back right after it and the results read.
        ctl.setbDataSync(m);
        setCommandContext(saved);
        EXPECT_EQ(requests.size(), k.sent ? 1u : 0u);
        if (k.sent && !requests.empty()) {
            EXPECT_EQ(requests[0], QStringList{"a"});
        }
        // An ASSERT, because alerts[0] is read next.
        ASSERT_EQ(alerts.size(), k.alert ? 1u : 0u);
        if (k.alert) {
            // Only the start is compared, as the message may go on after the key.
            EXPECT_TRUE(alerts[0].startsWith(QLatin1String(k.alert))) << alerts[0].toStdString();
        }
        // True when the item is the first of the stored selection or no selection is stored: "a,b"
        // gives true for item a, "b,a" and the empty selection give false. The stopped cases store
        // no selection and expect true.
        EXPECT_EQ(ctl._bSelFileToSync, k.selFileToSync);
    }
}

// The star and the title served by the real engine over a library: the stored favourite flag,
// title and file name follow, read with sqlite3 and on disk.
class ItemRequestsRealEngine : public ItemRequests {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        // A skip in the base function only returns from that function, so it has to be asked for
        // here; otherwise the real engine would be started for a test that does not run.
        ItemRequests::SetUp();
        if (IsSkipped()) return;
        real.recognitionDone = true;
        real.start({});
    }
    // Reads the store with a new sqlite3 process at each call, past the engine and the client, so
    // polling sees what is really stored. Values come back as text, a set flag as "1". If the tool
    // gives no output the result is empty and the waiting test times out.
    QString stored(const qv::testing::LibraryContent& c, const char* column) const {
        QProcess p;
        p.start("sqlite3",
                {real.library->storePath(), QStringLiteral("SELECT %1 FROM Content WHERE Z_PK = %2")
                                                .arg(QLatin1String(column), real.rowOf(c.objectId))});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    enginetest::EngineLibrary real;
};

TEST_F(ItemRequestsRealEngine, TheStarAndARenameChangeTheStoredContent) {
    std::vector<qv::testing::LibraryContent> docs;
    for (const auto& c : real.library->listed())
        if (c.entity == "Document" && !c.inTrash) docs.push_back(c);
    ASSERT_EQ(docs.size(), 2u);
    // The one the star is clicked on is no favourite yet; the other one is.
    if (docs[0].favorite) std::swap(docs[0], docs[1]);
    ASSERT_TRUE(!docs[0].favorite && docs[1].favorite);
    QVariantList list;
    for (const auto& c : docs) {
        // No favourite flag is passed, so the first item shows an empty star, as its stored flag
        // says, and the click asks for true.
        QVariantMap m = content(c.objectId, c.title, 5);
        m.insert(QLatin1String(K::contentIdKey), c.contentId);
        m.insert(QLatin1String(K::fullPathKey), c.fullPath);
        list << m;
    }
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl, list);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QVHCollectionItemRenderer* a = view.visibleItem({0, 0});
    const QPoint star = a->favouriteRect().translated(a->frame.topLeft()).center().toPoint();
    pointer = star;
    view.updateHover();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, star);
    ASSERT_TRUE(enginetest::until([&] { return stored(docs[0], "isFavorite") == "1"; }));
    // The other content's flag was set before and has to stay set: the request touched only the
    // clicked one.
    EXPECT_EQ(stored(docs[1], "isFavorite"), "1");

    view.editTitle({0, 0});
    ASSERT_NE(view.titleEditor(), nullptr);
    view.titleEditor()->setText("Gamma");
    QTest::keyClick(view.titleEditor(), Qt::Key_Return);
    ASSERT_TRUE(enginetest::until([&] { return stored(docs[0], "title") == "Gamma"; }))
        << stored(docs[0], "title").toStdString();
    // Waited for separately, since the title in the store and the file on disk are two changes and
    // need not appear together. The old path must then be gone, which shows a move and not a copy.
    EXPECT_TRUE(enginetest::until([&] { return QFileInfo::exists(real.home + "/Gamma.pdf"); }));
    EXPECT_FALSE(QFileInfo::exists(docs[0].fullPath));
    EXPECT_EQ(stored(docs[1], "title"), docs[1].title);
}

// The detail table's star served by the real engine: the stored flag follows, read with sqlite3.
TEST_F(ItemRequestsRealEngine, TheDetailTablesStarChangesTheStoredContent) {
    std::vector<qv::testing::LibraryContent> docs;
    // Favourites are left out, so the stored "1" at the end can only come from the click.
    for (const auto& c : real.library->listed())
        if (c.entity == "Document" && !c.inTrash && !c.favorite) docs.push_back(c);
    ASSERT_FALSE(docs.empty());
    QVariantMap m = content(docs[0].objectId, docs[0].title, 5);
    m.insert(QLatin1String(K::contentIdKey), docs[0].contentId);
    m.insert(QLatin1String(K::fullPathKey), docs[0].fullPath);
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* table = host.section(QVHDetailTableKind::document);
    host.setContentData({m}, QString(), false, false);
    table->tableView()->placeCells();
    auto* star = qobject_cast<ImageChangeCellView*>(
        table->tableView()->cellAt(0, int(table->columnDefs().size()) - 2));
    ASSERT_TRUE(star);
    star->pressButton(0);
    EXPECT_TRUE(enginetest::until([&] { return stored(docs[0], "isFavorite") == "1"; }));
}

// The detail table's data-sync button served by the real engine: its request passes the engine's
// request check (which would answer TskErr_InvalidParam) and reaches the engine's choice of executor,
// which has none for a data sync of the home list here and answers TskErr_NoHandleObject, shown as
// the main window's error.
TEST_F(ItemRequestsRealEngine, TheDetailTablesDataSyncPassesTheEnginesRequestCheck) {
    // Expands the general task errors into local enumerators, which lets the test name the
    // expected code.
    enum EngineCode { QV_TASK_ERRORS_GENERAL(QV_TASK_ERROR_ENUMERATOR) };
    auto store = redux::QVStore::shared();
    // The error is read from the shared store, so the reducer that keeps its "Error" slice has to
    // be in place before the request is sent.
    ASSERT_TRUE(store->replaceReducers({QVFileReducer::reducer(), QVHErrorReducer::reducer()}));
    std::vector<qv::testing::LibraryContent> docs;
    for (const auto& c : real.library->listed())
        if (c.entity == "Document" && !c.inTrash) docs.push_back(c);
    ASSERT_FALSE(docs.empty());
    // Held in an optional so that it can be ended in the middle of the test, after the button
    // press and before the wait for the error.
    std::optional<HeadlessCommands> headless(std::in_place);
    QVariantMap m = content(docs[0].objectId, docs[0].title, 5);
    m.insert(QLatin1String(K::contentIdKey), docs[0].contentId);
    m.insert(QLatin1String(K::fullPathKey), docs[0].fullPath);
    ListViewController host;
    host.view()->resize(700, 500);
    host.view()->show();
    BaseListViewTableController* table = host.section(QVHDetailTableKind::document);
    host.setContentData({m}, QString(), false, false);
    table->cellButtonPressed(docs[0].objectId, cardactionType::sync, true);
    headless.reset();
    std::optional<QVHErrorInfo> error;
    ASSERT_TRUE(enginetest::until([&] {
        // The empty block waits for the work queued ahead of it, so the state read next includes
        // errors already dispatched.
        redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        // Without a state or an "Error" slice the optional stays empty, the condition is false and
        // the polling goes on.
        error = sliceAs<QVHErrorInfo>(store->currentState().value_or(redux::StateDict()),
                                      QStringLiteral("Error"));
        return error && error->error;
    }));
    EXPECT_EQ(error->errorCode, int(TskErr_NoHandleObject));
    // A session id shows that the error belongs to a request that was sent.
    EXPECT_FALSE(error->sessionID.isEmpty());
}

} // namespace
} // namespace qv::dazu
