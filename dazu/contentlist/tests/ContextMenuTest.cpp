// The context menu of the summary and thumbnail views as scripted right clicks, and opening the
// selected content from its open-with submenu, with recording stand-ins for the content list's
// menu preparation, its checks, the launch and the chooser (the gather's jobs run when the test
// says).
#include "CollectionTestSupport.h"
#include "OpenWithTestSupport.h"

#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/WidgetApp.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace qv::dazu {
namespace {

using namespace collectiontest;
using openwithtest::app;

// A content with a file, a content id and a stored type identifier.
QVariantMap openable(const QString& id, const QString& title) {
    // Everything but the title follows from the id, so "a" gives the path "/library/a.pdf" and the
    // content id "content-a", which the launch and history checks spell out in full.
    QVariantMap m = content(id, title);
    m.insert(QLatin1String(K::fullPathKey), QStringLiteral("/library/") + id + QStringLiteral(".pdf"));
    m.insert(QLatin1String(K::contentIdKey), QStringLiteral("content-") + id);
    m.insert(QLatin1String(K::fileTypeKey), 1);
    return m;
}

struct Opened {
    QString desktopId;
    QStringList paths;
    bool operator==(const Opened&) const = default;
};

class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before the template menu below, because Qt allows no
        // widget without one.
        qv::testing::testApp("qvdazucontentlist_contextmenu_tests");
        // The history lives in the shared defaults, not in the fixture, so it is emptied here and
        // removed in TearDown to keep one test's records out of the next.
        Defaults::standard()->setValue(QStringLiteral("openFileHistorys"), QVariantList());
        template_ = std::make_unique<QMenu>();
        for (int tag : {0, 1, 7})
            template_->addAction(QStringLiteral("item %1").arg(tag))->setData(tag);
    }
    void TearDown() override { Defaults::standard()->remove(QStringLiteral("openFileHistorys")); }

    // The lambdas hold a pointer to the fixture, so the controller may not outlive it. Tests keep
    // their view controller in a local variable, which is destroyed before the fixture's members.
    QVHCollectionContextMenu::Hooks hooks() {
        QVHCollectionContextMenu::Hooks h;
        h.isBlockedByModal = [this] { return blocked; };
        h.folderType = [this] { return folder; };
        h.isDataSync = [this] { return dataSync; };
        // Stands for the content list's preparation: open-with only for one content.
        h.updateRightClickMenu = [this](QMenu* menu, const QVariantList& selected, bool fileList) {
            // Storing the selection's size per call tells a test both how often the menu was
            // prepared and for how many contents. An empty list means the preparation was not
            // reached.
            prepared << selected.size();
            EXPECT_FALSE(fileList);
            // The state is set both ways because one template serves every click: after a click on
            // two selected contents has disabled the item, a click on a single one has to enable
            // it again.
            for (QAction* a : menu->actions())
                if (a->data().toInt() == 1) a->setEnabled(selected.size() == 1);
            return menu;
        };
        h.dataSyncUpdateRightClickMenu = [this](QMenu* menu, const QVariantList&) {
            ++dataSyncPrepared;
            for (QAction* a : menu->actions())
                if (a->data().toInt() == 1) a->setVisible(false);
            return menu;
        };
        // The menu is noted instead of shown, so no real popup takes the input and the test goes
        // straight on.
        h.popUp = [this](QMenu* menu, const QPoint&) { popped = menu; };
        h.sendCommand = [this](const QString& command, QWidget*) { commands << command; };
        // Only the chooser's title gets a real text, since its %@ has to be replaced by the
        // content's title. Other keys come back unchanged, so the checks compare against the key
        // itself.
        h.localize = [](const QString& key) {
            return key == QLatin1String("IDS_OpenAppPanel_Title") ? QStringLiteral("Open %@ with:") : key;
        };
        h.isContainScanToFiles = [this](const QVariantList&) { return held; };
        h.showScanEditFailed = [this] { notices << QStringLiteral("IDS_Scan_Edit_Failed"); };
        h.checkContentAccess = [this](const QVariantList&) { return access; };
        // An empty list stands for a missing file. The flag is read on each call, which lets a
        // test tell paths that were looked up again from paths kept from an earlier lookup.
        h.openablePaths = [this](const QVariantMap& c) {
            return missing ? QStringList() : QStringList{c.value(QLatin1String(K::fullPathKey)).toString()};
        };
        h.showFileNotExist = [this](const QVariantMap&) { notices << QStringLiteral("file not found"); };
        // False means there is nothing to show and the open goes on at once. True means the notice
        // is up and the open waits for the continuation, which is parked in pending until the test
        // runs it in place of the user.
        h.showPswPdfNotice = [this](const QVariantList&, std::function<void()> confirmed) {
            if (!passwordPdf) return false;
            notices << QStringLiteral("password PDF");
            pending.push_back(std::move(confirmed));
            return true;
        };
        // Same contract as the password notice: true hands the rest of the open to the parked
        // continuation.
        h.handleAIError = [this](const QVariantList&, std::function<void()> dismissed) {
            if (!aiError) return false;
            notices << QStringLiteral("AI error");
            pending.push_back(std::move(dismissed));
            return true;
        };
        h.viewerDesktopIds = [] { return QStringList{QStringLiteral("viewer.desktop")}; };
        // A failed launch writes its reason through the pointer, which must not be null, and
        // returns before the recording. The opened list thus holds successful launches only.
        h.openWith = [this](const QString& id, const QStringList& paths, QString* error) {
            if (launchFails) {
                *error = QStringLiteral("cannot start");
                return false;
            }
            opened.push_back({id, paths});
            return true;
        };
        h.showOpenError = [this](const QString& error) { notices << QStringLiteral("task error: ") + error; };
        // A fixed clock lets the history test compare a complete record, date included.
        h.now = [] { return QDateTime(QDate(2026, 12, 20), QTime(10, 0), QTimeZone::utc()); };
        // Nothing is displayed. The callback is kept so that the test can answer later, with a
        // file for a choice or nullopt for a cancel. Message and prompt are appended in pairs, so
        // the texts pile up over several openings.
        h.chooseApplication = [this](QWidget*, const QString& message, const QString& prompt,
                                     std::function<void(std::optional<QString>)> done) {
            chooserTexts << message << prompt;
            chooserDone = std::move(done);
        };
        // The file name becomes the desktop id, so "/apps/picked.desktop" yields "picked.desktop".
        // A file without that ending yields an empty AppInfo, which plays the entry that cannot be
        // read.
        h.appInfoForEntry = [](const QString& file) {
            return file.endsWith(QLatin1String(".desktop"))
                       ? app(QStringLiteral("Chosen"), QFileInfo(file).fileName())
                       : AppInfo{};
        };
        return h;
    }
    QVHOpenWithMenuBuilder::Services builderServices() {
        return openwithtest::scriptedServices(
            jobs, {app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop")),
                   app(QStringLiteral("Other"), QStringLiteral("other.desktop"))});
    }

    // A summary (or thumbnail) view of `list` with the stand-ins.
    template <typename Ctl> std::unique_ptr<Ctl> showList(const QVariantList& list) {
        // The order matters: the view is sized and shown, gets its data, is exposed, and has its
        // queued work drained before placeNow(). Only then do items have the frames that
        // centreOf() needs to aim a click.
        auto ctl = std::make_unique<Ctl>(env.environment());
        ctl->view()->resize(500, 600);
        ctl->view()->show();
        ctl->setDataSource(list);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ctl->view()));
        while (env.runNext()) {
        }
        ctl->eventView()->placeNow();
        auto* menu = new QVHCollectionContextMenu(ctl->eventView(), hooks(), builderServices());
        // The template stays owned by the fixture's unique_ptr, so the view and its controller
        // have to be gone before the fixture is.
        menu->setMenu(template_.get());
        ctl->eventView()->setContextMenuController(menu);
        return ctl;
    }
    QMenu* rightClick(QVHSummaryAndThumbnailEventView& view, QPoint at) {
        // Clearing the last result first makes a null return mean that this very click showed no
        // menu. Only the context-menu event is sent, without a mouse press, so a changed selection
        // comes from the handling of that event.
        popped = nullptr;
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        return popped;
    }
    static QPoint centreOf(QVHSummaryAndThumbnailEventView& view, QVHIndexPath path) {
        QVHCollectionItemRenderer* item = view.visibleItem(path);
        // A path with no visible item fails the check and still returns a point, so the test
        // reports the problem instead of dereferencing null.
        EXPECT_TRUE(item);
        return item ? item->frame.center().toPoint() : QPoint();
    }
    QAction* openWithItem() { return qv::appkit::actionWithTag(template_.get(), 1); }
    // Right-clicks the one content and lets its gather end; the submenu's entry of `desktopId`.
    QAction* entryFor(QVHSummaryAndThumbnailEventView& view, QVHIndexPath path, const QString& desktopId) {
        // The click has the usual effect on the selection: if the item at the path was not
        // selected, it is afterwards the only selected one.
        rightClick(view, centreOf(view, path));
        while (!jobs.empty()) {
            // Each job is taken off the queue before it runs, so a job that queues another leaves
            // the queue consistent and the new one is run by the same loop.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        // Results that the jobs posted back to the event loop are delivered here, before the
        // submenu is searched.
        QCoreApplication::processEvents();
        if (!openWithItem()->menu()) return nullptr;
        for (QAction* a : openWithItem()->menu()->actions())
            if (a->property(OpenWithMenu::kDesktopIdProperty).toString() == desktopId) return a;
        return nullptr;
    }
    // The submenu must already be attached, so entryFor() has to come first. An action without
    // data reads as 0, hence the explicit test that keeps separators from being taken for an
    // entry.
    QAction* entryWithTag(int tag) {
        for (QAction* a : openWithItem()->menu()->actions())
            if (a->data().toInt() == tag && !a->isSeparator()) return a;
        return nullptr;
    }
    static QVariantList history() {
        return Defaults::standard()->value(QStringLiteral("openFileHistorys")).toList();
    }

    ManualEnvironment env;
    std::unique_ptr<QMenu> template_;
    std::deque<std::function<void()>> jobs;
    QMenu* popped = nullptr;
    // The defaults let an open go through: access is granted and every obstacle is off. A test
    // switches on just the obstacle it is about.
    bool blocked = false, dataSync = false, held = false, access = true, missing = false;
    bool passwordPdf = false, aiError = false, launchFails = false;
    FolderType folder;
    QList<int> prepared;
    int dataSyncPrepared = 0;
    QStringList commands, notices, chooserTexts;
    std::vector<Opened> opened;
    // Continuations of notices that are still showing, oldest first.
    std::deque<std::function<void()>> pending;
    std::function<void(std::optional<QString>)> chooserDone;
};

// ---- menu requests ----

TEST_F(ContextMenu, RightClicksSelectTheItemUnderThePointerUnlessItIsSelected) {
    auto ctl = showList<QVHSummaryDataViewCtl>({openable("a", "A"), openable("b", "B"), openable("c", "C")});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
    const QList<QVHIndexPath> two{{0, 0}, {1, 0}};

    // Empty space: no menu, the selection as it was.
    view.setSelectionIndexPaths(two);
    // A point near the bottom of the 500 by 600 view, below the three rows. The assertion after it
    // stops the test if a layout change ever puts an item there.
    const QPoint empty(250, 590);
    ASSERT_FALSE(view.indexPathForItemAt(empty));
    EXPECT_EQ(rightClick(view, empty), nullptr);
    EXPECT_EQ(view.selectionIndexPaths(), two);
    EXPECT_TRUE(prepared.isEmpty());

    // An unselected item while two others are selected: it alone, then its menu with the open-with
    // submenu gathering.
    EXPECT_EQ(rightClick(view, centreOf(view, {2, 0})), template_.get());
    // Path {2, 0} is the third content, "c". The records have to follow the index paths, and the
    // single 1 in prepared shows that the selection was replaced before the menu was prepared, not
    // after, when it would read 2.
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{2, 0}}));
    EXPECT_EQ(view.records.getSelectedFiles().size(), 1);
    EXPECT_EQ(prepared, QList<int>{1});
    ASSERT_TRUE(openWithItem()->isEnabled());
    ASSERT_TRUE(openWithItem()->menu());
    // The job is queued but not run in this test, so the submenu still holds its single disabled
    // placeholder.
    ASSERT_EQ(openWithItem()->menu()->actions().size(), 1);
    EXPECT_EQ(openWithItem()->menu()->actions().first()->text(),
              QStringLiteral("IDS_RightSubMenu_GettingAppList_Title"));
    EXPECT_FALSE(openWithItem()->menu()->actions().first()->isEnabled());
    EXPECT_EQ(jobs.size(), 1u);

    // One of several selected items: the selection stays; open-with stays disabled and gathers
    // nothing.
    view.setSelectionIndexPaths(two);
    // Taken after the first click has started its gather. An unchanged number after the next click
    // proves that no new gather began, even though the first job is still waiting in the queue.
    const quint64 generation = view.contextMenuController().openWithBuilder().generation();
    EXPECT_EQ(rightClick(view, centreOf(view, {1, 0})), template_.get());
    EXPECT_EQ(view.selectionIndexPaths(), two);
    EXPECT_FALSE(openWithItem()->isEnabled());
    EXPECT_FALSE(openWithItem()->menu());
    EXPECT_EQ(view.contextMenuController().openWithBuilder().generation(), generation);
    EXPECT_TRUE(view.records.isMouseActionEnd);
}

TEST_F(ContextMenu, TrashDataSyncSheetsAndTheItemsLook) {
    auto ctl = showList<QVHThumbnailViewCtl>({openable("a", "A"), openable("b", "B")});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();

    // The trash: exactly Delete and Restore, along the responder chain, whatever is selected.
    folder.bInTrash = true;
    // With everything selected the trash menu still has its fixed two items. It is a menu of its
    // own, not the template, and the preparation is not called for it.
    view.selectAll();
    QMenu* trash = rightClick(view, centreOf(view, {0, 0}));
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->title(), QStringLiteral("top"));
    ASSERT_EQ(trash->actions().size(), 2);
    EXPECT_EQ(trash->actions()[0]->text(), QStringLiteral("IDS_Menu_TrashFile_Delete"));
    EXPECT_EQ(trash->actions()[1]->text(), QStringLiteral("IDS_Menu_TrashFile_Back"));
    // The items are triggered in menu order, and each must arrive at sendCommand under its own
    // command name.
    trash->actions()[0]->trigger();
    trash->actions()[1]->trigger();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("deleteFiles"), QStringLiteral("backFiles")}));
    EXPECT_TRUE(prepared.isEmpty());
    folder.bInTrash = false;
    prepared.clear();

    // The data-sync view: its own preparation, no open-with submenu (not even an earlier one).
    view.setSelectionIndexPaths({{0, 0}});
    // An ordinary click first, so that a submenu is attached for the data-sync click to remove.
    // Its gather is then dropped, so a job found later could only come from the data-sync click.
    rightClick(view, centreOf(view, {0, 0}));
    ASSERT_TRUE(openWithItem()->menu());
    jobs.clear();
    dataSync = true;
    EXPECT_EQ(rightClick(view, centreOf(view, {0, 0})), template_.get());
    EXPECT_EQ(dataSyncPrepared, 1);
    EXPECT_FALSE(openWithItem()->menu());
    EXPECT_TRUE(jobs.empty());
    dataSync = false;

    // A sheet or a modal window: no menu, the selection as it was.
    blocked = true;
    // Set to false by hand so that the value true afterwards shows that even a refused click
    // finishes the mouse action.
    view.records.isMouseActionEnd = false;
    // The click aims at the unselected second item on purpose. Had the selection rules run before
    // the modal check, the selection would now be {1, 0} instead of {0, 0}.
    EXPECT_EQ(rightClick(view, centreOf(view, {1, 0})), nullptr);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 0}}));
    EXPECT_TRUE(view.records.isMouseActionEnd);
    blocked = false;

    // A title being edited ends; unselected items lose their hover look.
    view.editTitle({0, 0});
    ASSERT_TRUE(view.titleEditor());
    // The hover look is forced on an item other than the clicked one, so it can only disappear
    // because the click clears it.
    view.visibleItem({1, 0})->hovered = true;
    rightClick(view, centreOf(view, {0, 0}));
    EXPECT_FALSE(view.titleEditor());
    EXPECT_FALSE(view.visibleItem({1, 0})->hovered);
}

TEST_F(ContextMenu, ASecondRightClickBeforeTheFirstGatherEndsShowsOnlyItsList) {
    auto ctl = showList<QVHSummaryDataViewCtl>({openable("a", "A"), openable("b", "B")});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
    auto services = builderServices();
    // Naming the application after the file makes each list show its origin: the gather for "a"
    // yields "a.pdf" and the one for "b" yields "b.pdf".
    services.appsForFile = [](const QUrl& url) {
        return QList<AppInfo>{app(url.fileName(), url.fileName())};
    };
    auto* menu = new QVHCollectionContextMenu(&view, hooks(), services);
    menu->setMenu(template_.get());
    view.setContextMenuController(menu);
    rightClick(view, centreOf(view, {0, 0}));
    rightClick(view, centreOf(view, {1, 0}));
    ASSERT_EQ(jobs.size(), 2u);
    // The newer gather finishes first and the outdated one last, the order in which a late result
    // would overwrite the right list if the builder accepted it.
    jobs[1]();
    jobs[0]();
    QCoreApplication::processEvents();
    const QList<QAction*> entries = openWithItem()->menu()->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first()->property(OpenWithMenu::kDesktopIdProperty), QVariant(QStringLiteral("b.pdf")));
    // One entry, not two: the outdated result is dropped, not appended.
    EXPECT_EQ(menu->openWithBuilder().openAppInfos().size(), 1);
}

// ---- opening ----

TEST_F(ContextMenu, AnEntryOpensTheContentAndRecordsItNewestLast) {
    auto ctl = showList<QVHSummaryDataViewCtl>({openable("a", "A"), openable("b", "B")});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
    QVariantList refreshed;
    // Replaces the records' callback to catch the history that the recently-opened view would be
    // given, along with the number passed beside it.
    view.records.updateRecentlyOpen = [&](const QVariantList& h, qint64 n) {
        refreshed = h;
        EXPECT_EQ(n, 1);
    };
    QVariantList old;
    // Thirty records, old0 to old29, fill the history. One more open makes 31, so old0 is dropped,
    // old1 becomes the first and the new record stands last.
    for (int i = 0; i < 30; ++i)
        old << QVariantMap{{QLatin1String(K::objectIdKey), QStringLiteral("old%1").arg(i)}};
    Defaults::standard()->setValue(QStringLiteral("openFileHistorys"), old);

    // Another view: the history only.
    QAction* other = entryFor(view, {0, 0}, QStringLiteral("other.desktop"));
    ASSERT_TRUE(other);
    other->trigger();
    EXPECT_EQ(opened,
              (std::vector<Opened>{{QStringLiteral("other.desktop"), {QStringLiteral("/library/a.pdf")}}}));
    ASSERT_EQ(history().size(), 30);
    EXPECT_EQ(history().first().toMap().value(QLatin1String(K::objectIdKey)),
              QVariant(QStringLiteral("old1")));
    // Comparing the whole map also fails on a surplus key: a record holds the two ids and the
    // date, nothing else.
    EXPECT_EQ(history().last().toMap(),
              (QVariantMap{{QLatin1String(K::objectIdKey), QStringLiteral("a")},
                           {QLatin1String(K::contentIdKey), QStringLiteral("content-a")},
                           {QStringLiteral("openFileDate"),
                            QDateTime(QDate(2026, 12, 20), QTime(10, 0), QTimeZone::utc())}}));
    EXPECT_TRUE(refreshed.isEmpty());

    // The recently-opened view is refreshed with the history.
    folder.bRecentOpen = true;
    entryFor(view, {1, 0}, QStringLiteral("other.desktop"))->trigger();
    // The callback's list equals the stored one, so it already contains the open that caused the
    // refresh.
    EXPECT_EQ(refreshed, history());
    EXPECT_EQ(history().last().toMap().value(QLatin1String(K::objectIdKey)), QVariant(QStringLiteral("b")));
}

TEST_F(ContextMenu, FailedOrRefusedOpensRecordNothing) {
    QVariantMap numbered = openable("n", "N");
    // A number in place of the string id. The open itself does not depend on it, but a record is
    // written only when the ids are strings.
    numbered.insert(QLatin1String(K::contentIdKey), 42);
    auto ctl = showList<QVHSummaryDataViewCtl>({openable("a", "A"), numbered});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();

    // Ids that are not strings: opened, no record.
    entryFor(view, {1, 0}, QStringLiteral("other.desktop"))->trigger();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(history().isEmpty());

    // Each case gives the obstacle to switch on and the notices expected from it. Refused folder
    // access expects none.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList notices;
    } cases[] = {
        {"launch fails", [this] { launchFails = true; }, {QStringLiteral("task error: cannot start")}},
        {"held by scan-to", [this] { held = true; }, {QStringLiteral("IDS_Scan_Edit_Failed")}},
        {"no folder access", [this] { access = false; }, {}},
        {"file missing", [this] { missing = true; }, {QStringLiteral("file not found")}},
    };
    for (const Case& c : cases) {
        opened.clear();
        notices.clear();
        QAction* entry = entryFor(view, {0, 0}, QStringLiteral("other.desktop"));
        ASSERT_TRUE(entry) << c.name;
        // The obstacle appears only after the submenu is complete, so it is the chosen entry's own
        // check that has to catch it.
        c.arrange();
        entry->trigger();
        EXPECT_TRUE(opened.empty()) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_TRUE(history().isEmpty()) << c.name;
        launchFails = held = missing = false;
        access = true;
    }

    // A missing file stops the chooser and the store entries too.
    missing = true;
    for (int tag : {OpenWithMenu::kOtherAppTag, OpenWithMenu::kAppStoreTag}) {
        notices.clear();
        // The file is present while the submenu is gathered and gone when the entry is chosen, as
        // if it had been removed while the menu was open.
        missing = false;
        entryFor(view, {0, 0}, QStringLiteral("other.desktop"));
        missing = true;
        entryWithTag(tag)->trigger();
        EXPECT_EQ(notices, QStringList{QStringLiteral("file not found")}) << tag;
        EXPECT_TRUE(chooserTexts.isEmpty()) << tag;
    }
    missing = false;

    // Several or no selected contents, or an entry of another list: ignored.
    QAction* entry = entryFor(view, {0, 0}, QStringLiteral("other.desktop"));
    opened.clear();
    // The entry was made for one selected content. Triggering it with two selected, and then with
    // none, has to do nothing, because the selection is examined again at that moment.
    view.selectAll();
    entry->trigger();
    view.setSelectionIndexPaths({});
    entry->trigger();
    view.setSelectionIndexPaths({{0, 0}});
    entry->setProperty(OpenWithMenu::kDesktopIdProperty, QStringLiteral("viewer.desktop"));
    entry->trigger();
    // A call without an action must return quietly.
    view.contextMenuController().openFileFromProgram(nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ContextMenu, OnlyTheViewerGetsThePasswordAndAIMessagesAndRechecksAfterThem) {
    auto ctl = showList<QVHSummaryDataViewCtl>({openable("a", "A")});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
    const std::vector<Opened> once{{QStringLiteral("viewer.desktop"), {QStringLiteral("/library/a.pdf")}}};
    // Both notices are armed from the start, so the silent open of the other application shows
    // that they are tied to the viewer's desktop id.
    passwordPdf = aiError = true;

    // Another application opens at once.
    entryFor(view, {0, 0}, QStringLiteral("other.desktop"))->trigger();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(notices.isEmpty());
    opened.clear();

    // The viewer: the password notice, then the AI message, then the open after the files are
    // checked again.
    entryFor(view, {0, 0}, QStringLiteral("viewer.desktop"))->trigger();
    EXPECT_EQ(notices, QStringList{QStringLiteral("password PDF")});
    ASSERT_EQ(pending.size(), 1u);
    // The continuation is taken out before it runs, because it adds the AI message's continuation
    // to the same queue. The size of 1 checked afterwards then counts only that new one.
    auto step = std::move(pending.front());
    pending.pop_front();
    step();
    EXPECT_EQ(notices, (QStringList{QStringLiteral("password PDF"), QStringLiteral("AI error")}));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(pending.size(), 1u);
    step = std::move(pending.front());
    pending.pop_front();
    step();
    EXPECT_EQ(opened, once);

    // The file went while the password notice showed: the file-not-found error instead.
    opened.clear();
    notices.clear();
    aiError = false;
    entryFor(view, {0, 0}, QStringLiteral("viewer.desktop"))->trigger();
    // The file disappears while the notice is up. Confirming it looks the paths up again, so the
    // open ends in the file-not-found notice and not in a launch with the old path.
    missing = true;
    pending.front()();
    pending.clear();
    EXPECT_EQ(notices, (QStringList{QStringLiteral("password PDF"), QStringLiteral("file not found")}));
    EXPECT_TRUE(opened.empty());
    missing = false;

    // No password notice: the AI message, then the open without a second check.
    notices.clear();
    passwordPdf = false;
    aiError = true;
    entryFor(view, {0, 0}, QStringLiteral("viewer.desktop"))->trigger();
    EXPECT_EQ(notices, QStringList{QStringLiteral("AI error")});
    // The same disappearance during the AI message goes unnoticed: the paths found before the
    // message are used, and the launch still gets "/library/a.pdf".
    missing = true;
    pending.front()();
    pending.clear();
    EXPECT_EQ(opened, once);
}

TEST_F(ContextMenu, TheChooserOpensWithTheChosenApplicationAndCancellingOpensNothing) {
    QVariantMap titled = openable("a", "Tax 2026");
    auto ctl = showList<QVHSummaryDataViewCtl>({titled});
    QVHSummaryAndThumbnailEventView& view = *ctl->eventView();
    entryFor(view, {0, 0}, QStringLiteral("other.desktop"));
    entryWithTag(OpenWithMenu::kOtherAppTag)->trigger();
    ASSERT_TRUE(chooserDone);
    // The content's title takes the place of %@ in the localized text, turning "Open %@ with:"
    // into "Open Tax 2026 with:".
    EXPECT_EQ(chooserTexts, (QStringList{QStringLiteral("Open Tax 2026 with:"),
                                         QStringLiteral("IDS_OpenAppPanel_OpenBtn_Title")}));
    chooserDone(std::nullopt);
    EXPECT_TRUE(opened.empty());

    entryWithTag(OpenWithMenu::kOtherAppTag)->trigger();
    // The chosen file is turned into an application first, and its id "picked.desktop" then takes
    // the normal way to the launch.
    chooserDone(QStringLiteral("/apps/picked.desktop"));
    EXPECT_EQ(opened,
              (std::vector<Opened>{{QStringLiteral("picked.desktop"), {QStringLiteral("/library/a.pdf")}}}));
    // One record for two uses of the chooser, as the cancelled one leaves no trace in the history.
    EXPECT_EQ(history().size(), 1);

    // An entry that cannot be read ends silently.
    opened.clear();
    entryWithTag(OpenWithMenu::kOtherAppTag)->trigger();
    chooserDone(QStringLiteral("/apps/unreadable"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(notices.isEmpty());

    // The viewer chosen in the chooser gets its checks too.
    opened.clear();
    // The viewer is recognised by its desktop id, however it was picked. The open now waits in
    // pending for a confirmation that this test does not give, so nothing is launched.
    passwordPdf = true;
    entryWithTag(OpenWithMenu::kOtherAppTag)->trigger();
    chooserDone(QStringLiteral("/apps/viewer.desktop"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(notices, QStringList{QStringLiteral("password PDF")});
}

} // namespace
} // namespace qv::dazu
