// The sidebar's answers to the requests that name contents, against a scripted registration engine
// on a private bus that answers the content search from a small library: the recent scans or a
// history period selected with the contents, This PC selected with them, and the messages about
// contents that are gone, shown through the store's error presenter.
#include "../../state/tests/EngineLibrary.h"
#include "SidebarTestSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVDBManager/SearchKinds.h"
#include "QVDBManager/StackSearches.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

using K = QVSidebarItemType;
using C = qv::db::DateSearchKind::Case;

// Built during static initialisation, before a fixture creates its QWidget. The platform variable
// has to be set first because Qt reads it when the QApplication is constructed; with it set, the
// tests need no display.
QApplication* const kApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &sidebartest::app();
}();

// Noon UTC on a fixed day, so offsets land on known dates: minus 20 days is 30 November 2026,
// minus 50 days is 31 October, minus 200 days is 3 June.
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0), QTimeZone::utc());

// Builds one content as the engine would list it. Without a date the scanInfo.createDate key is
// left out altogether rather than stored as an invalid value.
QVariantMap content(const QString& contentID, const QString& objectID, const QVariant& scanned = {}) {
    QVariantMap c{{"contentId", contentID}, {"objectId", objectID}};
    if (scanned.isValid()) c.insert("scanInfo.createDate", scanned);
    return c;
}

// A sidebar without a store that records its searches; its history holds every period.
class Sidebar : public sidebartest::RecordingSidebar {
public:
    // Unsubscribing here, while the derived object is still whole, keeps the store from calling
    // into a half-destroyed sidebar. TearDown unsubscribes as well, so a second call has to be
    // harmless.
    ~Sidebar() override { unsubscribeFromStore(); }
    Sidebar()
        : RecordingSidebar(
              {sidebartest::marked, {}, {}, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }}) {
        animatesExpansion = false;
        // Delayed work is kept as a pair of delay and block instead of being started on a timer,
        // so a test can check the delay and run the block when it chooses.
        scheduleAfter = [this](int ms, std::function<void()> block) {
            later << qMakePair(ms, std::move(block));
        };
        // Whatever load() prints is captured and dropped so that it does not mix with the test
        // output. The two capture calls must stay paired around load().
        testing::internal::CaptureStdout();
        load();
        testing::internal::GetCapturedStdout();
        isFirstOpen = false;
    }
    // Called before the sidebar goes: the store's thread may call into it until then.
    using RecordingSidebar::unsubscribeFromStore;
    // Counts the searches a selection starts and stops them here, so they do not reach the engine.
    // The peer's ACTION_FILE_SEARCH records therefore show the lookups made for a request, and the
    // two counts can differ: one selection but three lookups in the first test.
    bool dispatchSearch(const qv::db::QVContentQueryPredicate&, searchWhereType origin) override {
        ++searches;
        origins << origin;
        return true;
    }
    void dispatchEmptyFiles() override {}
    // Gives the history group its periods (none: no children at all).
    void setPeriods(const QStringList& values) {
        // Index 7 is the history group in the fixed order of top-level rows. Its node is changed
        // first and the model told afterwards, because the reload is what brings the new children
        // into the rows.
        const SidebarNode history = vm.sidebarTree[7];
        SidebarNodeList periods;
        for (const QString& v : values)
            periods << custructHistory({{"value", v}, {"referenceCount", 1}});
        history->setValue(nodeListVariant(periods), "subFolders");
        model()->reloadItem(history, true);
    }
    // Answers "none" when no row is selected and an empty string when the selected row's record
    // has no objectId, so the two cases stay apart in a failed check.
    QString selectedObjectID() const {
        const QModelIndexList rows = slidebarView()->selectionModel()->selectedRows();
        if (rows.isEmpty()) return "none";
        return itemString(model()->recordOf(model()->elementAt(rows.first())), "objectId")
            .value_or(QString());
    }
    void selectObjectID(const QString& id) {
        const qv::appkit::OutlineAdapter outline(slidebarView());
        for (int r = 0; r < outline.numberOfRows(); ++r)
            if (outline.itemAtRow(r).data(SidebarModel::ObjectIdRole).toString() == id) {
                slidebarView()->selectionModel()->setCurrentIndex(
                    outline.itemAtRow(r), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        FAIL() << "no row " << id.toStdString();
    }
    int searches = 0;
    QList<searchWhereType> origins;
    // Blocks handed to scheduleAfter with their delay in milliseconds, oldest first. They belong
    // to the sidebar, so one that must outlive it has to be taken out first.
    QList<QPair<int, std::function<void()>>> later;
};

const QStringList kAllPeriods{"recentScan", "today",         "threeDays", "thisWeek",
                              "thisMonth",  "threeMonthAgo", "thisYear",  "longAgo"};

// The bus connection is shared by the whole suite, while the calendar, defaults, reducers, alert
// presenter, window and sidebar are set up anew for each test. A test starts its scripted engine
// itself, with engine() or folderEngine().
class NoticeRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Starting at -1 tells a callback that never ran from success, which is 0. The check
        // follows directly, so the callback has to come before connectXPC returns.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    static void TearDownTestSuite() { qvCommunicateClient().invlidationConnection(); }
    void SetUp() override {
        // Pins the search calendar to kNow, UTC and the C locale, so period boundaries do not
        // depend on the machine's clock or region. TearDown puts the system calendar back.
        qv::db::SearchCalendar::setCurrent({[] { return kNow; }, QTimeZone::utc(), QLocale::c()});
        // Defaults outlive a test. One test leaves isDisplayFavoriteFiles and isDataSync on, and
        // the latter would keep a following test's content lookups from being sent.
        for (const char* k :
             {"SelectedContens", "isDisplayFavoriteFiles", "isDataSync", "isQcloud", "SidebarSelectedItem"})
            qv::Defaults::standard()->remove(k);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer is taken before ownership moves to AlertPresenter. It stays valid until
        // another presenter is set, which TearDown does.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        window.setProperty(kWindowControllerProperty, kMainWindowController);
        window.resize(800, 500);
        window.show();
        qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()});
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        // The four notifications the sidebar may answer with. Name and ids are appended together,
        // so the lists match by index until a test clears only posted; after that, postedIds is
        // read through last(). Capturing name by value is enough, since it points to a string
        // literal.
        for (const char* name :
             {"SelInRecentlyScan", "SelInThisPCFolder", "BackToShowNoticeView", "CloseNoticeView"})
            tokens << qv::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this, name](const qv::Notification& n) {
                    posted << name;
                    postedIds << n.userInfo.value("object").toStringList();
                });
        sidebar = std::make_unique<Sidebar>();
        sidebar->setPeriods(kAllPeriods);
    }
    void TearDown() override {
        // The observers go first because they write into this fixture. The sidebar is then
        // unsubscribed and destroyed before the error register and the peer; the null check covers
        // a test that ended without one.
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
        if (sidebar) sidebar->unsubscribeFromStore();
        sidebar.reset();
        errors.reset();
        peer.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::db::SearchCalendar::resetToSystem();
    }
    // The engine answers every content search with these contents.
    void engine(const QVariantList& contents) {
        // The old peer goes before the new one starts because both use the same bus name. The
        // counter gives each answer a file of its own, so an earlier one is not overwritten.
        peer.reset();
        const QString files = QDir::home().filePath(QString("files-%1.plist").arg(++counter));
        qv::plist::writePlist(
            files,
            QVariantList{QVariantMap{{"FetchedResultsKey", qv::db::StackSearches::encodeChunk(contents)}}},
            qv::plist::Format::Xml);
        // The script does not look at the query: it attaches the file, sets the error code and
        // replies, in that order, to any content search. An id counts as gone simply because the
        // list lacks it, and picking out the ids asked for is left to the sidebar.
        peer = std::make_unique<qv::testing::BusPeer>(
            "QvhRegister",
            QStringList{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                        "ACTION_FILE_SEARCH setfile FILES " + files, "--on",
                        "ACTION_FILE_SEARCH set ERROR_CODE 0", "--on", "ACTION_FILE_SEARCH reply"});
        ASSERT_TRUE(peer->ready());
    }
    // The engine answers the user-folder request with `code` and, for 0, an empty folder change.
    void folderEngine(int code) {
        peer.reset();
        const QString folder = QDir::home().filePath(QString("folder-%1.plist").arg(++counter));
        qv::plist::writePlist(folder, QVariantMap{{"FolderAlias", QVariantMap()}}, qv::plist::Format::Xml);
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                         QString("ACTION_USERFOLDER_ROOT_ADD set ERROR_CODE %1").arg(code)};
        // The FOLDER file is attached only for success, so a refusal carries nothing but its error
        // code. The reply step has to come last, after the values are in place.
        if (code == 0)
            args << "--on"
                 << "ACTION_USERFOLDER_ROOT_ADD setfile FOLDER " + folder;
        args << "--on"
             << "ACTION_USERFOLDER_ROOT_ADD reply";
        peer = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(peer->ready());
    }
    // Counts the lookups the current peer has received. A new peer starts from zero, so a count
    // must not be compared across a call to engine() or folderEngine().
    int searchesSent() const { return int(peer->records("ACTION_FILE_SEARCH").size()); }
    // Posts a request and lets the work it queued run.
    void request(const char* name, const QVariantMap& info) {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
        drain();
    }
    // A block run from the main queue may queue another, which one pass would miss. Each round
    // waits for a marker queued behind the work already there, so four rounds follow a chain of a
    // few steps.
    static void drain() {
        for (int i = 0; i < 4; ++i) {
            bool done = false;
            qv::mainQueueAsync([&] { done = true; });
            ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
        }
    }
    // Contents to select are handed over through this default when the sidebar changes its
    // selection. The key's spelling must match the one cleared in SetUp.
    QStringList contents() const { return qv::Defaults::standard()->value("SelectedContens").toStringList(); }
    QStringList shownMessages() const {
        QStringList out;
        for (const auto& a : alerts->alerts())
            out << a.message;
        return out;
    }

    QWidget window;
    std::unique_ptr<QVHErrorRegister> errors;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<qv::testing::BusPeer> peer;
    // Not owned: points into the presenter that AlertPresenter holds.
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QList<qv::ObserverToken> tokens;
    QStringList posted;
    QList<QStringList> postedIds;
    int counter = 0;
};

TEST_F(NoticeRequests, ObjectIdsSelectTheRecentScansOrAreHandedToTheListWhenSelected) {
    engine({content("C1", "o1", kNow.addSecs(-3600)), content("C2", "o2"), content("C3", "o3")});
    // The engine lists o1 before o3, but the request names o3 first and its order is the one kept;
    // "gone" is dropped, leaving o3, o1.
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"o3", "gone", "o1"}}});
    EXPECT_EQ(sidebar->selectedObjectID(), "SidebarItemID_RecentlyScan");
    EXPECT_EQ(contents(), (QStringList{"o3", "o1"}));
    EXPECT_EQ(sidebar->searches, 1);
    // Nothing is posted the first time: the selection changes, and the ids travel in the default
    // instead.
    EXPECT_TRUE(posted.isEmpty());
    // Already selected: the list selects them itself; none found is an empty list.
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"o2"}}});
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"gone"}}});
    EXPECT_EQ(posted, (QStringList{"SelInRecentlyScan", "SelInRecentlyScan"}));
    EXPECT_EQ(postedIds, (QList<QStringList>{{"o2"}, {}}));
    EXPECT_EQ(sidebar->searches, 1);
    // Three well-formed requests made three lookups, also the two that found the row already
    // selected, though only the first started a search of the sidebar's own.
    EXPECT_EQ(searchesSent(), 3);
    // Malformed requests ask nothing.
    request("ShouldSelectRecentScanNotification", {{"objectIds", "o1"}});
    // A list, but of numbers rather than strings, so it is refused before a lookup is sent.
    request("ShouldSelectRecentScanNotification", {{"contentIds", QVariantList{1, 2}}});
    EXPECT_EQ(searchesSent(), 3);
}

TEST_F(NoticeRequests, ANoticeSelectsThePeriodOfItsEarliestScanOrSaysTheFilesAreGone) {
    engine({content("C1", "o1", kNow.addSecs(-3600)), content("C2", "o2", kNow.addDays(-20)),
            content("C3", "o3", kNow.addYears(-3))});
    // C9 is not in the answer, and C3 is in it without being asked for. The earliest scan among C2
    // and C1 is 20 days old, which gives this month; had C3's date counted, the period would be
    // long ago.
    request("ShouldSelectRecentScanNotification",
            {{"contentIds", QStringList{"C2", "C1", "C9"}}, {"shouldCheckFiles", true}});
    EXPECT_EQ(sidebar->selectedObjectID(), "SidebarItemID_ThisMonth");
    EXPECT_EQ(contents(), (QStringList{"o2", "o1"}));
    EXPECT_EQ(sidebar->origins, QList<searchWhereType>{searchWhereType::toolbarnotice});
    // The request asked the engine for those contents only.
    const QVariantMap sent = peer->records("ACTION_FILE_SEARCH").last().value("SEARCH").toMap();
    // The whole query is compared, C9 included: the sidebar learns that a content is missing from
    // the answer, not beforehand.
    EXPECT_EQ(sent, qv::db::QVContentQueryPredicate::queryByContentIDs({"C2", "C1", "C9"}).asDictionary());
    // The same period again: the list selects them.
    request("ShouldSelectRecentScanNotification",
            {{"contentIds", QStringList{"C2"}}, {"shouldCheckFiles", true}});
    EXPECT_EQ(posted, QStringList{"SelInRecentlyScan"});
    EXPECT_EQ(postedIds.last(), QStringList{"o2"});
    // All gone: the notice closes and the message's OK opens it again; nothing is selected anew.
    posted.clear();
    request("ShouldSelectRecentScanNotification",
            {{"contentIds", QStringList{"C8"}}, {"shouldCheckFiles", true}});
    // The message travels through the store and its error register, so it arrives later than the
    // request. The drain after it lets the notification posted by the message's OK come in before
    // posted is checked.
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().isEmpty(); }, 20000));
    EXPECT_EQ(shownMessages(), QStringList{"T:IDS_Error_FilesNotFound"});
    drain();
    EXPECT_EQ(posted, (QStringList{"CloseNoticeView", "BackToShowNoticeView"}));
    EXPECT_EQ(sidebar->selectedObjectID(), "SidebarItemID_ThisMonth");
}

TEST_F(NoticeRequests, TheHistoryPeriodOfScanDates) {
    struct Case {
        QList<QDateTime> dates;
        const char* period;
    };
    // The earliest date decides. Ten days back still counts as recent, 20 days gives this month,
    // 50 days three months and 200 days this year. Minus 20 days is 30 November while now is in
    // December, so the month is not the calendar month. No date, or only a future one, gives an
    // empty id.
    const Case cases[] = {
        {{kNow.addSecs(-60)}, "SidebarItemID_RecentlyScan"}, // also today: the recent scans come first
        {{kNow.addDays(-10), kNow.addSecs(-60)}, "SidebarItemID_RecentlyScan"},
        {{kNow.addSecs(-60), kNow.addDays(-20)}, "SidebarItemID_ThisMonth"},
        {{kNow.addDays(-50)}, "SidebarItemID_ThreeMonthAgo"},
        {{kNow.addDays(-200), kNow.addDays(-2)}, "SidebarItemID_ThisYear"},
        {{kNow.addYears(-3)}, "SidebarItemID_LongAgo"},
        {{kNow.addSecs(-60), kNow.addYears(-2)}, "SidebarItemID_LongAgo"}, // over several periods
        {{}, ""},
        {{kNow.addDays(3)}, ""}, // a date still to come lies in no period
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHSidebarViewCtl::historyPeriodForDates(c.dates), QLatin1String(c.period))
            << c.dates.size() << " " << c.period;
}

TEST_F(NoticeRequests, ARequestBeforeTheHistoryHasChildrenIsTriedOnceMoreAndDroppedUnderAModalWindow) {
    engine({content("C1", "o1")});
    sidebar->setPeriods({});
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"o1"}}});
    // With no periods to select, the request is put off instead of failing: one block is waiting
    // and nothing has been chosen yet.
    ASSERT_EQ(sidebar->later.size(), 1);
    EXPECT_EQ(sidebar->later.first().first, 500);
    sidebar->setPeriods(kAllPeriods);
    // The entry is taken off the list before it runs, so the later isEmpty check would catch the
    // block scheduling itself again. One retry is the limit.
    sidebar->later.takeFirst().second();
    EXPECT_EQ(sidebar->selectedObjectID(), "SidebarItemID_RecentlyScan");
    EXPECT_EQ(contents(), QStringList{"o1"});
    EXPECT_TRUE(sidebar->later.isEmpty());
    // A retry that finds the sidebar gone does nothing.
    sidebar->setPeriods({});
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"o1"}}});
    ASSERT_EQ(sidebar->later.size(), 1);
    // The block is moved out because the list is a member of the sidebar and is destroyed with it
    // on the next line. Running it afterwards shows that it does not rely on the sidebar still
    // being there.
    auto retry = sidebar->later.takeFirst().second;
    sidebar.reset();
    retry();

    // Under an error sheet nothing is asked.
    sidebar = std::make_unique<Sidebar>();
    sidebar->setPeriods(kAllPeriods);
    const int before = searchesSent();
    QDialog sheet;
    // The sheet is registered on the main window and stays open through both requests, each of
    // which drains the queue. It is rejected before the checks, while the dialog on the stack
    // still exists.
    qv::appkit::SheetRegistry::shared().beginSheet(&window, &sheet);
    request("ShouldSelectRecentScanNotification", {{"objectIds", QStringList{"o1"}}});
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1"}}});
    sheet.reject();
    EXPECT_EQ(searchesSent(), before);
    EXPECT_EQ(sidebar->selectedObjectID(), "none");
}

TEST_F(NoticeRequests, ContentsByIdSelectThisPCOrAreHandedToTheList) {
    // The engine finds two of the three.
    engine({content("C1", "o1"), content("C2", "o2")});
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1", "C2", "C3"}}});
    // Compares the node itself, not its name: index 1 is This PC in the top-level order. The
    // selection has to be that very shared element.
    EXPECT_EQ(sidebar->model()->elementAt(sidebar->slidebarView()->selectionModel()->selectedRows().value(0)),
              sidebar->vm.sidebarTree[1]);
    EXPECT_EQ(contents(), (QStringList{"o1", "o2"}));
    // With the favourites setting off, the favourite option is removed from the query, so contents
    // are found whether or not they are favourites. The whole dictionary is compared, including
    // C3, which the engine does not return.
    EXPECT_EQ(peer->records("ACTION_FILE_SEARCH").last().value("SEARCH").toMap(), [] {
        auto q = qv::db::QVContentQueryPredicate::queryByContentIDs({"C1", "C2", "C3"});
        q.removeAll(qv::db::QVContentQueryPredicate::QueryOption::isFavorite);
        return q.asDictionary();
    }());
    // This PC selected: the list selects them.
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1", "C2", "C3"}}});
    EXPECT_EQ(posted, QStringList{"SelInThisPCFolder"});
    EXPECT_EQ(postedIds.last(), (QStringList{"o1", "o2"}));
    // Favourites only: the search asks for favourites.
    qv::Defaults::standard()->setValue("isDisplayFavoriteFiles", true);
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1"}}});
    EXPECT_EQ(peer->records("ACTION_FILE_SEARCH").last().value("SEARCH").toMap(), [] {
        auto q = qv::db::QVContentQueryPredicate::queryByContentIDs({"C1"});
        q.addFavorite(true);
        return q.asDictionary();
    }());
    // In the data-sync view only the log line is written.
    const int before = searchesSent();
    qv::Defaults::standard()->setValue("isDataSync", true);
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1"}}});
    EXPECT_EQ(searchesSent(), before);
}

TEST_F(NoticeRequests, ContentsByIdAllGoneShowTheirMessage) {
    // An empty answer is still a successful one with error code 0, so this covers contents that
    // are gone, not a failed search.
    engine({});
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1"}}});
    // The presenter keeps its alerts, so the first message is awaited as a count of one and the
    // second, further down, as a count of two.
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() == 1; }, 20000));
    drain();
    EXPECT_EQ(shownMessages(), QStringList{"T:IDS_Error_FilesNotFound"});
    EXPECT_EQ(posted, (QStringList{"CloseNoticeView", "BackToShowNoticeView"}));
    // From the show-in-this-computer command: the synced-files message, the notice view stays.
    posted.clear();
    request("OcrFailedNotification", {{"contentIds", QStringList{"C1"}}, {"showSyncedContentInPC", 1}});
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() == 2; }, 20000));
    drain();
    EXPECT_EQ(shownMessages().last(), "T:IDS_DATASYNC_ShowData_Error_Msg");
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(sidebar->selectedObjectID(), "none");
}

// Three ways to end: without the folders slice nothing is sent, yet the caller is still answered
// with false; a non-zero code is sent and refused; code 0 adds the folder. Only the last asks for
// a folder update and leaves one more notice file.
TEST_F(NoticeRequests, AUserFolderForAnotherWindowAnswersOnceTheEngineHas) {
    int updates = 0;
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "ShouldUpdateFolderNotification", nullptr, [&](const qv::Notification& n) {
            if (n.userInfo.value("IsUpdateAllFolders") == true) ++updates;
        });
    auto notices = [] { return QDir(noticeFolderPath()).entryList(QDir::Files).size(); };
    struct Case {
        bool foldersSlice;
        int code;
        bool added;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 7, false}, Case{true, 0, true}}) {
        folderEngine(c.code);
        qv::redux::QVStore::shared()->replaceReducers(
            c.foldersSlice ? std::vector{QVHErrorReducer::reducer(), QVFolderReducer::reducer()}
                           : std::vector{QVHErrorReducer::reducer()});
        // The empty block waits its turn on the store's queue, so the new reducers are in place
        // before the folder request looks for the folders slice.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        const auto before = notices();
        const int updatesBefore = updates;
        // Empty until the callback runs, which keeps "not answered yet" apart from an answer of
        // false.
        std::optional<bool> answer;
        const bool sent = QVHSidebarViewCtl::createUserRootFolder("/home/user/Profile",
                                                                  [&](bool added) { answer = added; });
        EXPECT_EQ(sent, c.foldersSlice);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000)) << c.code;
        drain();
        EXPECT_EQ(*answer, c.added) << c.code;
        EXPECT_EQ(peer->records("ACTION_USERFOLDER_ROOT_ADD").size(), c.foldersSlice ? 1 : 0);
        EXPECT_EQ(updates - updatesBefore, c.added ? 1 : 0);
        EXPECT_EQ(notices() - before, c.added ? 1 : 0);
    }
    // The observer refers to a local counter, so it must be removed before this function returns.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// The same request answered by the real engine: a folder of the user's with a sub-folder is
// registered in place as a root of the user type, nothing copied; the library's own folder is
// refused and changes nothing. Read back with sqlite3 and on disk.
TEST_F(NoticeRequests, AUserFolderIsRegisteredInPlaceByTheRealEngine) {
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    qvCommunicateClient().invlidationConnection(); // the library's start connects once more
    enginetest::EngineLibrary::useVisibleDataHome();
    enginetest::EngineLibrary real;
    real.start({"Level 1"});
    // A fatal check inside start() leaves only that function. Without this line the test would go
    // on with a library that did not start.
    ASSERT_FALSE(HasFatalFailure());
    int updates = 0;
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "ShouldUpdateFolderNotification", nullptr, [&](const qv::Notification& n) {
            if (n.userInfo.value("IsUpdateAllFolders") == true) ++updates;
        });
    qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer(), QVFolderReducer::reducer()});
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});

    const QString papers = QDir::home().filePath("Papers");
    ASSERT_TRUE(QDir().mkpath(papers + "/Sub"));
    const QString sample = real.library->listed().front().fullPath;
    ASSERT_TRUE(QFile::copy(sample, papers + "/a.pdf"));
    ASSERT_TRUE(QFile::copy(sample, papers + "/Sub/b.pdf"));
    const auto folders = [&] { return real.count("select count(*) from Folder;"); };
    const auto contents = [&] { return real.count("select count(*) from Content;"); };
    const qint64 foldersBefore = folders(), contentsBefore = contents();
    // The encoded URL has no slash at its end, while the indexPath in the store does; the queries
    // below add it themselves.
    const QString url = QUrl::fromLocalFile(papers).toString(QUrl::FullyEncoded);

    // The store rows of the folders the sidebar's folder slice holds, at the top and below.
    const auto shownRows = [] {
        // A missing state gives an empty model and so no rows. The walk goes through the
        // sub-folders of each node and keeps repeats, since a folder may be shown in more than one
        // place.
        QStringList rows;
        const auto state = qv::redux::QVStore::shared()->currentState();
        const auto model = state ? state->value(SliceKey::Folders).value<QVFoldersModel>() : QVFoldersModel();
        std::function<void(const SidebarNodeList&)> walk = [&](const SidebarNodeList& nodes) {
            for (const SidebarNode& n : nodes) {
                if (!n) continue;
                rows << enginetest::EngineLibrary::rowOf(n->value(QVSidebarItemKey::objectID).toString());
                walk(n->value(QVSidebarItemKey::subItems).value<SidebarNodeList>());
            }
        };
        walk(model.foldersModel);
        rows.sort();
        return rows;
    };
    const auto storeRowsOfPapers = [&] {
        // The first query finds the folder's own row, the second the alias whose originalFolder is
        // that row. real.count returns the selected key here, and a result that is not positive
        // means there is no such row.
        QStringList rows;
        for (const char* sql :
             {"select Z_PK from Folder where indexPath = '%1/';",
              "select a.Z_PK from Folder a join Folder f on a.originalFolder = f.Z_PK where "
              "f.indexPath = '%1/';"})
            if (const qint64 row = real.count(QString::fromLatin1(sql).arg(url)); row > 0)
                rows << QString::number(row);
        return rows;
    };
    struct Case {
        QString path;
        bool added;
    };
    // The refused path comes first, so the totals checked after the loop cover both: a row left
    // behind by the refusal would make the count too high.
    for (const Case& c : {Case{real.home, false}, Case{papers, true}}) {
        const QStringList shownBefore = shownRows();
        std::optional<bool> answer;
        const int updatesBefore = updates;
        ASSERT_TRUE(QVHSidebarViewCtl::createUserRootFolder(c.path, [&](bool added) { answer = added; }));
        ASSERT_TRUE(enginetest::until([&] { return answer.has_value(); })) << c.path.toStdString();
        drain();
        EXPECT_EQ(*answer, c.added) << c.path.toStdString();
        EXPECT_EQ(updates - updatesBefore, c.added ? 1 : 0);
        // The sidebar's folders follow the store: nothing new for a refusal; for the add, the
        // folder's rows that the slice gained are rows the store has for it.
        QStringList gained = shownRows();
        for (const QString& r : shownBefore)
            gained.removeOne(r);
        if (!c.added) {
            EXPECT_TRUE(gained.isEmpty()) << gained.join(' ').toStdString();
        } else {
            EXPECT_FALSE(gained.isEmpty());
            for (const QString& r : gained)
                EXPECT_TRUE(storeRowsOfPapers().contains(r)) << r.toStdString();
        }
    }
    // Refused: nothing changed. Added: the folder itself as a root of the user type with its alias
    // among the top-level items; its documents come with the folder update the answer asks for.
    EXPECT_EQ(folders(), foldersBefore + 2);
    EXPECT_EQ(real.count("select count(*) from Folder where folderType = 2 and parentFolder is null and "
                         "indexPath = '" +
                         url + "/';"),
              1);
    EXPECT_EQ(real.count("select count(*) from Folder a join Folder f on a.originalFolder = f.Z_PK where "
                         "a.isTopLevel = 1 and f.indexPath = '" +
                         url + "/';"),
              1);
    EXPECT_EQ(contents(), contentsBefore);
    // Both files are still where they were put, and the library's home has no Papers folder, so
    // the documents were registered without being moved or copied.
    EXPECT_EQ(QDir(papers).entryList(QDir::Files), QStringList{"a.pdf"});
    EXPECT_EQ(QDir(papers + "/Sub").entryList(QDir::Files), QStringList{"b.pdf"});
    EXPECT_FALSE(QFileInfo::exists(real.home + "/Papers"));
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
