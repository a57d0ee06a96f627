// The whole document-type change from the content list: the real driver against a scripted
// registration engine and a scripted image server on a private bus, the alerts read from the
// recording presenter, the progress sheet offscreen.
#include "ChangePeers.h"
#include "Fixture.h"
#include "ProgressTestSupport.h"

#include "QVDBManager/StackSearches.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVInfoGatherForDazuChange.h"
#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/common/ViewModel/QVHDocTypeChangeModel.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/AlertofHelp.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusPeer.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv::dazu {
namespace {

using namespace progress_test;
using Peer = qv::testing::BusPeer;
using qv::appkit::RecordingAlertPresenter;

// The scripted engine registers under this bus name, so the requests the real driver sends to the
// registration process arrive at the script.
const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);
constexpr qint64 kReceipt = 4;
// An upper limit, not a pause: each wait returns as soon as its condition holds.
constexpr int kWaitMs = 60000;

// Builds the id of a stored content from a small number, so objectId(11) ends in /Content/p11.
// Tests give old contents and the contents they become different numbers.
QString objectId(int key) {
    return QStringLiteral("x-qvstore://0A1B2C3D-0000-4000-8000-000000000001/Content/p%1").arg(key);
}

// The statistics rows the change writes.
class UsageRecorder : public QVInfoGatherForDazuChange {
public:
    // The lock lets a row be written on one thread while the test copies the list on another. A
    // call without a row adds nothing.
    void writeGatherInfo(const std::optional<QVariantMap>& row) override {
        std::lock_guard lock(mutex);
        if (row) rows << *row;
    }
    void sendDataDogLog(const QVariantMap&) override {}
    std::optional<QString> getAccountName() const override { return std::nullopt; }
    // Returns a copy and keeps the rows, so the list grows over a whole test. Tests with several
    // cases remember the size beforehand and look only at what follows it.
    QList<QVariantMap> taken() {
        std::lock_guard lock(mutex);
        return rows;
    }
    std::mutex mutex;
    QList<QVariantMap> rows;
};

// A driver of the test: takes the change and answers with `reply` from a thread of its own.
class ScriptedDriver : public DocTypeChangeDriver {
public:
    ScriptedDriver(Block communicate, QVariantMap reply)
        : communicate_(std::move(communicate)), reply_(std::move(reply)) {}
    // The thread uses communicate_ and reply_, so it must have ended before these members are
    // destroyed. A std::thread that is still joinable when destroyed would also terminate the
    // program.
    ~ScriptedDriver() override {
        if (thread_.joinable()) thread_.join();
    }
    bool changeContents(const QStringList&, qint64) override {
        // The reply may arrive before or after this call returns true, as with a driver that works
        // in the background. One driver takes one change: assigning over a running thread would
        // terminate the program.
        thread_ = std::thread([this] { communicate_(reply_); });
        return true;
    }
    // The reply is fixed, so a cancel has nothing to stop.
    void requestCancel() override {}
    void cancelOperation(bool) override {}

private:
    Block communicate_;
    QVariantMap reply_;
    std::thread thread_;
};

// SetUp replaces process-wide pieces (the store's reducers and dispatch, alert presenter,
// localizer, usage recorder, change hooks) with ones that record into this object, and TearDown
// takes them out again. A change is seen to end through `fails` or `updates`, so change() and the
// tests count on both.
class DocTypeChangeTest : public SheetFixture {
protected:
    // Runs once before the first test of the suite, so its tests share the connection.
    static void SetUpTestSuite() { testing::connectForChange(); }

    void SetUp() override {
        SheetFixture::SetUp();
        auto store = qv::redux::QVStore::shared();
        store->replaceReducers(
            {QVFolderReducer::reducer(), QVFileReducer::reducer(), QVHDocTypeChangeReducer::reducer()});
        // Made after the reducers are set, because it listens to the slice one of them provides
        // and passes its counts on to the progress sheet.
        model = std::make_unique<QVHDocTypeChangeModel>();
        // Read before the replacement, because the new function forwards to it; read afterwards it
        // would be the wrapper itself, calling itself without end. TearDown also needs it to
        // restore the store.
        baseDispatch = store->dispatchFunction();
        store->replaceDispatchFunction([this](const qv::redux::ActionPtr& action) {
            // Counts the store updates that carry the results of a change. The action is still
            // forwarded, so the reducers see it as usual. The counter is atomic because a dispatch
            // need not come from the test's thread.
            if (action && action->type() == toString(QVFileActionType::registerNotice)) ++updates;
            return baseDispatch(action);
        });
        // The presenter owns the object from the next line on, and `recorder` only points to it
        // until TearDown replaces it. Answer 0 presses the first button, "Yes" in the
        // confirmation; tests that decline set 1.
        recorder = new RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        // Any other key comes back with " text" added, so an expected message shows which keys it
        // was built from and that they went through the localizer.
        routesLocalizer() = [](const QString& key) {
            if (key == QLatin1String("IDS_Title_Button_YES")) return QStringLiteral("Yes");
            if (key == QLatin1String("IDS_Title_Button_NO")) return QStringLiteral("No");
            if (key == QLatin1String("IDS_Title_Button_OK")) return QStringLiteral("OK");
            return key + QStringLiteral(" text");
        };
        usage = std::make_shared<UsageRecorder>();
        QVInfoGatherForDazuChange::setShareInstance(usage);
        // Resetting first makes sure that makeReal below is the standard factory and not a wrapper
        // left by an earlier test.
        resetDocTypeChangeHooks();
        // The member is read at each call, so a test can switch it on after SetUp has run.
        docTypeChangeHooks().isContainScanToFiles = [this](const QVariantList&) { return scanToEditing; };
        const auto makeReal = docTypeChangeHooks().makeDriver;
        // Counts every driver asked for, so drivers == 0 proves that a change ended in its checks
        // or its confirmation. scriptedReply is looked at per call; when set, the real driver is
        // never made and the progress and respond callbacks go unused.
        docTypeChangeHooks().makeDriver = [this, makeReal](auto communicate, auto progress, auto respond) {
            ++drivers;
            if (scriptedReply)
                return std::shared_ptr<DocTypeChangeDriver>(
                    std::make_shared<ScriptedDriver>(std::move(communicate), *scriptedReply));
            return makeReal(std::move(communicate), std::move(progress), std::move(respond));
        };
        tokens << NotificationCenter::defaultCenter().addObserver("DocTypeChangeFail", nullptr,
                                                                  [this](const Notification&) { ++fails; });
        // Each notification adds one list of new object ids, so `carried` shows both how often the
        // selection was handed on and what it held.
        tokens << NotificationCenter::defaultCenter().addObserver(
            "scanfilesSetToSave", nullptr,
            [this](const Notification& n) { carried << n.userInfo.value("object").toStringList(); });
        // Both values outlive a test. A selection left behind could make the next change hand on
        // ids that its test does not expect.
        defaults()->remove("ScanDataObjectIds");
        defaults()->remove("SelectedContens");
        QVHOcrInfo::setShowAIControlForTest(true);
        testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}, {"Card", 2}});
    }
    void TearDown() override {
        // Every change leaves the window usable.
        EXPECT_TRUE(waitUntil([] { return !sheet()->isShowing(); }, kWaitMs));
        // Runs what is still queued for the main thread while the observers and hooks, which point
        // into this object, are in place.
        drainMain();
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        resetDocTypeChangeHooks();
        QVInfoGatherForDazuChange::setShareInstance(nullptr);
        // Gives up the presenter, so `recorder` must not be used after this line.
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        routesLocalizer() = [](const QString& key) { return key; };
        // The replaced function captures this fixture, so it must leave the shared store before
        // the fixture is gone.
        qv::redux::QVStore::shared()->replaceDispatchFunction(baseDispatch);
        model.reset();
        QVHOcrInfo::setShowAIControlForTest(std::nullopt);
        SheetFixture::TearDown();
    }
    static qv::Defaults* defaults() { return qv::Defaults::standard(); }

    // A stored content of one raw sheet whose PDF the suite wrote.
    QVariantMap content(const QString& id, int key, const QString& folder = {}) {
        // `id` sets the content id and its files, `key` only the object id; the two are
        // independent, so a test can give one stored content two object ids.
        testing::StoredContent c({{1, 1}}, 1, id);
        testing::writeFile(c.folder + "/scan.pdf", testing::kSuitePdf);
        QVariantMap r = c.record;
        r.insert("objectId", objectId(key));
        // Left out unless asked for; only the test on inaccessible files needs to know the folder
        // a content belongs to.
        if (!folder.isEmpty()) r.insert("contentFolder", folder);
        return r;
    }
    // The engine answers the lookup with `records` and the last content's pages with `results`
    // (none: no results); without `finishes` it never says that the change finished.
    std::unique_ptr<Peer> engine(const QVariantList& records, const std::optional<QVariantList>& results,
                                 const QStringList& more = {}, bool finishes = true) {
        // The number goes up for each engine, so a new one never overwrites the list that an
        // earlier one was started with. The results file below reuses the same number under
        // another prefix.
        const QString files = QDir::home().filePath(QString("files-%1.plist").arg(++counter));
        qv::plist::writePlist(
            files,
            QVariantList{QVariantMap{{"FetchedResultsKey", qv::db::StackSearches::encodeChunk(records)}}},
            qv::plist::Format::Xml);
        // The lookup's answer takes two rules: the first puts the path of the record list under
        // FILES, the second sends the reply.
        QStringList args{"--name", kEngine,
                         "--on",   "ACTION_FILE_SEARCH setfile FILES " + files,
                         "--on",   "ACTION_FILE_SEARCH reply"};
        for (const QString& r : more)
            args << "--on" << r;
        // The rule matches only the request marked LastContent=1, so a change of several contents
        // gets one results file, with its last content.
        if (results) {
            const QString path = QDir::home().filePath(QString("results-%1.plist").arg(counter));
            qv::plist::writePlist(path, *results, qv::plist::Format::Xml);
            args << "--on"
                 << "TYPE_CHANGE[LastContent=1] setfile Results " + path;
        }
        // Leaving this rule out keeps a change open after its pages are through, which gives the
        // cancel test time to press the button.
        if (finishes)
            args << "--on"
                 << "TYPE_CHANGE[LastContent=1] sessionreply TYPE_CHANGE_FINISHED";
        // Present in every engine, so whichever way a change breaks off, by cancel or by an error,
        // the driver gets the answer it waits for.
        args << "--on"
             << "TYPE_CHANGE_CANCEL sessionreply TYPE_CHANGE_CANCEL_FINISHED"
             << "--on"
             << "TYPE_CHANGE_REGISTER_ERROR_RE sessionreply TYPE_CHANGE_REGISTER_ERROR_FINISHED";
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The image server the driver launches for each content: one page, or the end status given.
    void imageServer(std::optional<int> endStatus = std::nullopt) {
        // A given end status makes a single entry without a page. Otherwise there are two: a page
        // with status 0, then the closing entry that reports one content sent.
        QVariantList ends;
        if (endStatus) {
            ends << QVariantMap{{"LASTPAGE", false}, {"ENDSTATUS", *endStatus}};
        } else {
            const QString page = QDir::home().filePath(QString("page-%1.plist").arg(++counter));
            qv::plist::writePlist(page, QVariantMap{{"PageKey", "value"}}, qv::plist::Format::Xml);
            ends << QVariantMap{{"LASTPAGE", false}, {"ENDSTATUS", 0}, {"PAGERESULTPATH", page}}
                 << QVariantMap{{"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}};
        }
        testing::registerImageServer(ends, {}, QString("list-%1").arg(++counter), QString());
    }
    // One result: the old content and the object ids it became.
    static QVariantMap result(const QVariantMap& old, const QList<int>& fresh) {
        // Each number becomes one inserted content, so result(a, {11, 12}) says that the old
        // content `a` turned into two new ones.
        QVariantList inserted;
        for (int k : fresh)
            inserted << QVariantMap{{"objectId", objectId(k)}};
        return {{"OldContent", old},
                {"NewContents", QVariantList{QVariantMap{{"Content", QVariantMap{{"inserted", inserted}}}}}}};
    }

    // Starts a change to a receipt and waits until it has ended: the progress sheet is down and the
    // alerts have been answered.
    void change(const QVariantList& files, int alerts) {
        // A change ends with the failure notification or with the store update of its results.
        const int ends = fails + updates;
        // Returns before the change is over; the wait below follows it to its end.
        docTypeChange(mainWindow.get(), files, kReceipt);
        ASSERT_TRUE(waitUntil(
            [&] {
                // `alerts` is the total since the test began, so callers add 1 for a confirmation
                // alone and 2 when an error follows it. All three conditions are needed: the
                // alerts, the end of the change and the closing of the sheet need not come
                // together. A timeout leaves only this helper, and the test goes on.
                return recorder->alerts().size() >= alerts && fails + updates > ends && !sheet()->isShowing();
            },
            kWaitMs));
        // Lets late events arrive, so a failure posted twice would be counted before the caller
        // checks.
        drainMain(5);
    }
    const qv::appkit::Alert& lastAlert() const { return recorder->alerts().back(); }
    // Destination types of all rows so far, oldest first. A failed change writes 0, a successful
    // one to a receipt writes 3, which differs from the 4 that was asked for.
    QList<qint64> dstTypes() {
        QList<qint64> out;
        for (const QVariantMap& r : usage->taken())
            out << r.value("DstDocType").toLongLong();
        return out;
    }
    static QString messageKey(QVHErrorCode code) { return errorMessageKey(code); }

    RecordingAlertPresenter* recorder = nullptr;
    std::shared_ptr<UsageRecorder> usage;
    std::unique_ptr<QVHDocTypeChangeModel> model;
    qv::redux::DispatchFunction baseDispatch;
    QList<qv::ObserverToken> tokens;
    std::atomic<int> updates{0};
    int fails = 0;
    int drivers = 0;
    QList<QStringList> carried;
    bool scanToEditing = false;
    std::optional<QVariantMap> scriptedReply;
    // Shared by all tests of the suite, so the numbered file names do not repeat within one run.
    static inline int counter = 0;
};

TEST_F(DocTypeChangeTest, TheConfirmationNamesWhatHappensToAIResultsAndNoDeclines) {
    // Presses "No", so each row ends at its confirmation.
    recorder->setAnswer(1);
    QVariantMap plain = content("CF0001", 1);
    QVariantMap withAI = plain;
    withAI.insert("reserveInteger2", 0x4);
    // Without scan information there are no settings that could ask for AI, so the stored results
    // alone decide and the "destroy" text is chosen.
    withAI.remove("scanInfo");
    QVariantMap usesAI = content("CF0002", 2);
    // A status of 0 has to be stored, because a content without one is skipped. The settings
    // written below then ask for AI, as a missing per-type section counts as title recognition.
    usesAI.insert("reserveInteger2", 0);
    qv::plist::writePlist(usesAI.value("scanInfo").toMap().value("scanDataPath").toString(),
                          QVariantMap{{"Document Mode", 0}, {"UseAISettings", 1}}, qv::plist::Format::Xml);
    struct Row {
        QVariantMap file;
        // When a message has a title and a text, the alert's key is that of the title, and the
        // message joins both with a line break.
        const char* key;
        QString message;
    };
    const Row rows[] = {
        {plain, "IDS_Text_Alert_Message_Switch_Draft_Type", "IDS_Text_Alert_Message_Switch_Draft_Type text"},
        {withAI, "IDS_OMBRA_DocTypeChange_Destroy_Msg_Title",
         "IDS_OMBRA_DocTypeChange_Destroy_Msg_Title text\nIDS_OMBRA_DocTypeChange_Destroy_Msg text"},
        {usesAI, "IDS_OMBRA_DocTypeChange_AIUse_Msg", "IDS_OMBRA_DocTypeChange_AIUse_Msg text"},
    };
    int n = 0;
    for (const Row& row : rows) {
        // One alert per row: declining adds no error alert, so the running total equals the row
        // number.
        change({row.file}, ++n);
        EXPECT_EQ(lastAlert().key, row.key);
        EXPECT_EQ(lastAlert().message, row.message);
        EXPECT_EQ(lastAlert().buttons, QStringList({"Yes", "No"}));
        EXPECT_EQ(lastAlert().defaultButton, 0);
        EXPECT_EQ(recorder->shown().back().parent, mainWindow.get());
        EXPECT_TRUE(recorder->shown().back().sheet);
        // A declined change still posts the failure notification, exactly once.
        EXPECT_EQ(fails, n) << row.key;
    }
    // Declining ends the change before a driver is made or a usage row is written.
    EXPECT_EQ(drivers, 0);
    EXPECT_TRUE(usage->taken().isEmpty());
}

// The checks stand behind the busy sheet while they take long: here a content's settings are a pipe
// that the reading waits on until the test writes to it.
TEST_F(DocTypeChangeTest, SlowChecksShowTheBusySheetAndEndingItStopsThem) {
    // No delay, so the busy sheet appears at once and the test need not hold the checks longer
    // than the default.
    docTypeChangeHooks().busyDelayMs = 0;
    const QString pipe = QDir::home().filePath("settings.fifo");
    // mkfifo fails when the path exists, so a pipe from an earlier run is removed first.
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVariantMap slow = content("BS0001", 1);
    // Without a status the content would be skipped and its settings, the pipe, never opened.
    slow["reserveInteger2"] = 0;
    slow["scanInfo"] = QVariantMap{{"scanDataPath", pipe}};
    // Lets the waiting read go on: the pipe opens for writing once the reading has opened it. Checks
    // that were stopped before they reached the pipe never open it; they end as failed.
    auto release = [&](int failsBefore) {
        // Opening a pipe for writing with O_NONBLOCK fails until a reader has it open, so success
        // proves that the reading has begun. Trying again in the wait avoids blocking the main
        // thread, which has to keep handling events.
        int fd = -1;
        EXPECT_TRUE(waitUntil(
            [&] {
                return (fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) >= 0 ||
                       fails > failsBefore;
            },
            kWaitMs));
        // Closing without writing gives the reader an end of file: it gets empty settings and the
        // checks go on.
        if (fd >= 0) ::close(fd);
    };
    auto busySheetUp = [&] {
        return waitUntil(
            [&] { return !qv::appkit::SheetRegistry::shared().sheets(mainWindow.get()).isEmpty(); }, kWaitMs);
    };
    // The first pass lets the checks finish, the second ends the busy sheet while they wait.
    for (bool endSheet : {false, true}) {
        const int failsBefore = fails;
        const qsizetype alertsBefore = recorder->alerts().size();
        // Declines the confirmation of the first pass, so no driver is made there either.
        recorder->setAnswer(1);
        docTypeChange(mainWindow.get(), {slow}, kReceipt);
        ASSERT_TRUE(busySheetUp()) << endSheet;
        EXPECT_EQ(recorder->alerts().size(), alertsBefore) << endSheet;
        // Only ends the sheet. The reading may still wait in the pipe, so it has to be released in
        // this pass too.
        if (endSheet) qv::appkit::SheetRegistry::shared().endSheets(mainWindow.get());
        release(failsBefore);
        ASSERT_TRUE(waitUntil([&] { return fails > failsBefore; }, kWaitMs)) << endSheet;
        drainMain(5);
        // Ended, the checks end the change without asking; otherwise the confirmation follows.
        EXPECT_EQ(recorder->alerts().size(), alertsBefore + (endSheet ? 0 : 1)) << endSheet;
        // One failure in both passes: from the declined confirmation in the first, from the
        // stopped checks in the second.
        EXPECT_EQ(fails, failsBefore + 1) << endSheet;
        EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(mainWindow.get()).isEmpty()) << endSheet;
    }
    EXPECT_EQ(drivers, 0);
}

TEST_F(DocTypeChangeTest, ContentsAScanToApplicationEditsAreRefusedOnTheMainWindowOnly) {
    scanToEditing = true;
    // A total of 1 means that the refusal is the only alert; the confirmation is never asked.
    change({content("ST0001", 1)}, 1);
    EXPECT_EQ(lastAlert().key, "IDS_Scan_Edit_Failed");
    EXPECT_EQ(lastAlert().buttons, QStringList{"OK"});
    EXPECT_EQ(lastAlert().style, int(AlertStyle::informational));
    EXPECT_EQ(recorder->shown().back().parent, mainWindow.get());
    EXPECT_EQ(fails, 1);
    // Without a main window nothing is shown and nothing posted.
    QWidget other;
    other.show();
    // change() cannot be used from here on, as it waits for an end that is never posted. The call
    // is made directly and the queue drained instead.
    mainWindow.reset();
    docTypeChange(&other, {content("ST0002", 2)}, kReceipt);
    drainMain(5);
    EXPECT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(drivers, 0);
}

TEST_F(DocTypeChangeTest, InaccessibleFilesAreReportedByTheKindsOfTheirFolders) {
    QVFolderDataManager& manager = QVFolderDataManager::shared();
    // Type 2 makes the folder count as local, type 3 as network. Contents refer to these nodes
    // through their contentFolder.
    for (const auto& [id, type] : {std::pair{"local", 2}, std::pair{"net", 3}}) {
        auto node = std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{QVSidebarItemKey::type, qint64(type)}});
        // The folder map is shared, so it is changed only under the manager's lock.
        std::lock_guard lock(manager.lock);
        manager.dicFolderMap.insert(QLatin1String(id), node);
    }
    int key = 10;
    auto gone = [&](const char* folder) {
        ++key;
        QVariantMap r = content(QString("GN%1").arg(key), key, folder);
        // The content is built completely and then pointed at a file that does not exist, so the
        // path alone makes it inaccessible.
        r["fullPath"] = QDir::home().filePath("missing/scan.pdf");
        return r;
    };
    auto present = [&] {
        ++key;
        return content(QString("OK%1").arg(key), key, "local");
    };
    // Its path is missing as well, but as a collection without pages it counts as accessible. The
    // row therefore expects the code for "some missing" and not the one for "all missing".
    QVariantMap collection = gone("local");
    collection["fileType"] = 3; // a collection without its page list
    // The file exists and only the id is malformed, yet the content is counted as inaccessible.
    QVariantMap badId = present();
    badId["contentId"] = "../AB";
    struct Row {
        const char* what;
        QVariantList files;
        QVHErrorCode code;
    };
    using C = QVHErrorCode;
    // One missing of two local files gives LocalFile, both missing gives LocalFileLast. A missing
    // network file gives NetFileLast even with another file present, and when both kinds are
    // missing LocalFileLast is used, also with a file present.
    const Row rows[] = {
        {"some, all local", {gone("local"), present()}, C::TskErr_AccessError_LocalFile},
        {"all, local", {gone("local"), gone("local")}, C::TskErr_AccessError_LocalFileLast},
        {"network only", {gone("net"), present()}, C::TskErr_AccessError_NetFileLast},
        {"both kinds", {gone("local"), gone("net"), present()}, C::TskErr_AccessError_LocalFileLast},
        {"a collection without pages is accessible",
         {gone("local"), collection},
         C::TskErr_AccessError_LocalFile},
        {"a malformed id never reaches the disk", {badId, present()}, C::TskErr_AccessError_LocalFile},
    };
    int alerts = 0, rowsBefore = 0;
    // Compared at the end to show that none of these changes touched the progress sheet.
    const int appliedBefore = sheet()->appliedCount();
    for (const Row& row : rows) {
        const int failsBefore = fails;
        // Two alerts for each row: the confirmation, then the error.
        alerts += 2;
        change(row.files, alerts);
        EXPECT_EQ(lastAlert().key, messageKey(row.code)) << row.what;
        EXPECT_EQ(lastAlert().style, int(AlertStyle::critical)) << row.what;
        EXPECT_EQ(fails, failsBefore + 1) << row.what;
        // The failure row of every content, with no destination.
        const QList<qint64> dst = dstTypes().mid(rowsBefore);
        // The accessible contents get a failure row too, so "some, all local" expects {0, 0}. The
        // round brackets matter: they build size() zeros, where braces would list the two values.
        EXPECT_EQ(dst, QList<qint64>(row.files.size(), 0)) << row.what;
        rowsBefore += row.files.size();
    }
    EXPECT_EQ(drivers, 0);
    EXPECT_EQ(sheet()->appliedCount(), appliedBefore);
}

TEST_F(DocTypeChangeTest, ARefusedStartGivesTheDatabaseErrorAndAnEmptySelectionReachesTheDriver) {
    // The lookup finds no records, so the real driver refuses to start, whatever ids it is given.
    auto peer = engine({}, std::nullopt);
    // Starts out non-empty, so an empty list at the end proves that the driver was called with no
    // ids.
    QStringList asked{"not asked"};
    // This is the fixture's wrapper around the standard factory, so drivers made here are counted
    // as well.
    const auto real = docTypeChangeHooks().makeDriver;
    class Recording : public DocTypeChangeDriver {
    public:
        Recording(std::shared_ptr<DocTypeChangeDriver> d, QStringList* asked)
            : d_(std::move(d)), asked_(asked) {}
        bool changeContents(const QStringList& ids, qint64 to) override {
            // The list is written on the main thread, where the test reads it. The pointer and the
            // ids are copied, so the block does not depend on this driver still existing.
            mainQueueAsync([a = asked_, ids] { *a = ids; });
            return d_->changeContents(ids, to);
        }
        void requestCancel() override { d_->requestCancel(); }
        void cancelOperation(bool c) override { d_->cancelOperation(c); }

    private:
        std::shared_ptr<DocTypeChangeDriver> d_;
        QStringList* asked_;
    };
    docTypeChangeHooks().makeDriver = [&](auto c, auto p, auto r) -> std::shared_ptr<DocTypeChangeDriver> {
        return std::make_shared<Recording>(real(std::move(c), std::move(p), std::move(r)), &asked);
    };
    struct Row {
        const char* what;
        QVariantList files;
        QString count;
    };
    // The total on the sheet is the size of the selection, so an empty one shows "(0/0)" and still
    // goes through the whole course.
    const Row rows[] = {{"one content", {content("RS0001", 1)}, "(0/1)"}, {"no content", {}, "(0/0)"}};
    int alerts = 0;
    for (const Row& row : rows) {
        const int failsBefore = fails;
        alerts += 2;
        change(row.files, alerts);
        EXPECT_EQ(lastAlert().key, messageKey(QVHErrorCode::TskErr_DBProcess)) << row.what;
        EXPECT_EQ(lastAlert().style, int(AlertStyle::informational)) << row.what;
        EXPECT_EQ(fails, failsBefore + 1) << row.what;
        EXPECT_EQ(sheet()->wndType(), QVHProgressWndType::docTypeChange) << row.what;
        EXPECT_EQ(countText(), row.count) << row.what;
        EXPECT_EQ(asked.size(), row.files.size()) << row.what;
    }
    EXPECT_TRUE(asked.isEmpty());
    // Only the row with a content writes usage; an empty selection has nothing to write.
    EXPECT_EQ(dstTypes(), QList<qint64>{0});
    // One lookup per row, so the empty selection was also asked for at the engine.
    EXPECT_EQ(peer->records("ACTION_FILE_SEARCH").size(), 2);
}

TEST_F(DocTypeChangeTest, TheDriversFailuresShowTheirErrorsAndTheButtonEndsTheSheet) {
    struct Row {
        const char* what;
        std::optional<int> endStatus;
        QStringList engineRules;
        QVHErrorCode code;
    };
    using C = QVHErrorCode;
    // The first three rows fail in the image server, each with its own end status. The last has
    // none, so its page is delivered and the engine refuses it. The two engine rules work
    // together: the first sets the error code, the second sends the reply.
    const Row rows[] = {
        {"image processing", 5, {}, C::TskErr_ImageProcess},
        {"full disk", 149, {}, C::TskErr_OutOfDisk},
        {"all pages blank", 97, {}, C::TskErr_AllBlankPage},
        {"the engine refuses the pages",
         std::nullopt,
         {"TYPE_CHANGE set ERROR_CODE 1", "TYPE_CHANGE reply TYPE_CHANGE_REGISTER_ERROR"},
         C::TskErr_DBProcess},
    };
    int alerts = 0, key = 100;
    for (const Row& row : rows) {
        const int failsBefore = fails;
        ++key;
        const QVariantMap a = content(QString("DE%1").arg(key), key);
        // Results are on offer, but each failure comes before they are used, as the zero updates
        // at the end show. The peer lives for one row, so the next can take the same bus name.
        auto peer = engine({a}, QVariantList{result(a, {key + 1000})}, row.engineRules);
        imageServer(row.endStatus);
        alerts += 2;
        change({a}, alerts);
        EXPECT_EQ(lastAlert().key, messageKey(row.code)) << row.what;
        EXPECT_EQ(lastAlert().style, int(AlertStyle::informational)) << row.what;
        EXPECT_EQ(fails, failsBefore + 1) << row.what;
        // Zero stands for no destination, as the content kept its type.
        EXPECT_EQ(dstTypes().last(), 0) << row.what;
    }
    // An engine that ends mid-change is told apart by the driver only after the bus gives up on
    // it: its code is played by a driver of the test.
    scriptedReply = QVariantMap{{"ERROR_CODE", 4}};
    change({content("DE0999", 999)}, alerts + 2);
    EXPECT_EQ(lastAlert().key, messageKey(C::TskErr_InvalidEnviroment));
    // One failure for each table row and one for the scripted driver: 4 + 1 = 5.
    EXPECT_EQ(fails, int(std::size(rows)) + 1);
    EXPECT_EQ(updates.load(), 0);
}

TEST_F(DocTypeChangeTest, ResultsUpdateTheStoreAndCarryTheSelectionAndTheScanIds) {
    struct Row {
        const char* what;
        QVariant selected;
        bool carriedOver;
    };
    // The new ids are handed on when every selected content was among the changed ones, whatever
    // the order; an empty list meets this too. Content 9 was not changed, so that row hands on
    // nothing, and neither does a selection that was never stored.
    const Row rows[] = {
        {"the old contents in another order", QVariantList{objectId(2), objectId(1)}, true},
        {"an empty selection", QVariantList{}, true},
        {"one more content", QVariantList{objectId(1), objectId(2), objectId(9)}, false},
        {"no selection stored", QVariant(), false},
    };
    int alerts = 0;
    for (const Row& row : rows) {
        carried.clear();
        const int updatesBefore = updates;
        // `b` shares the files of `a` under other ids. Only `a` is selected and found by the
        // lookup, but the results name both, which shows that the ids are replaced from the
        // results and not from the selection.
        const QVariantMap a = content("OK0001", 1);
        QVariantMap b = a;
        b["objectId"] = objectId(2);
        b["contentId"] = "OK0002";
        auto peer = engine({a}, QVariantList{result(a, {11, 12}), result(b, {21})});
        imageServer();
        // Object 1 stands twice and 7 was not changed, to check repeated and unrelated ids.
        defaults()->setValue("ScanDataObjectIds",
                             QVariantList{objectId(1), objectId(7), objectId(1), objectId(2)});
        // Written for every row, because the value of the row before would still be stored.
        defaults()->setValue("SelectedContens", row.selected);
        const int rowsBefore = usage->taken().size();
        // A success adds no alert after the confirmation.
        alerts += 1;
        change({a}, alerts);
        EXPECT_EQ(fails, 0) << row.what;
        EXPECT_EQ(updates.load(), updatesBefore + 1) << row.what;
        // One row, for the one selected content, though the results name two.
        EXPECT_EQ(dstTypes().mid(rowsBefore), QList<qint64>{3}) << row.what;
        const QStringList fresh{objectId(11), objectId(12), objectId(21)};
        EXPECT_EQ(carried, row.carriedOver ? QList<QStringList>{fresh} : QList<QStringList>{}) << row.what;
        // The walk turns 1, 7, 1, 2 into 11, 12, 7, 11, 12, 21: each 1 becomes both of its new ids
        // in place, 7 stays, and 2 becomes 21. Repeats are kept.
        EXPECT_EQ(
            defaults()->value("ScanDataObjectIds").toStringList(),
            QStringList({objectId(11), objectId(12), objectId(7), objectId(11), objectId(12), objectId(21)}))
            << row.what;
        EXPECT_EQ(countText(), "(1/1)") << row.what;
    }
}

TEST_F(DocTypeChangeTest, ProgressReachesTheSheetAndCancelRunsTheHandshake) {
    const QVariantMap a = content("PC0001", 1);
    const QVariantMap b = content("PC0002", 2);
    // Gives neither results nor the finished message, so the change is still running when the
    // button is pressed.
    auto peer = engine({a, b}, std::nullopt, {}, false);
    imageServer();
    docTypeChange(mainWindow.get(), {a, b}, kReceipt);
    // Half of the contents are through, so the cancel meets a change that is under way.
    ASSERT_TRUE(waitUntil([] { return sheet()->isShowing() && countText() == "(1/2)"; }, kWaitMs));
    sheet()->cancelBtnAction();
    // The sheet goes down only after the engine has answered the cancel, so both conditions are
    // waited for. change() does not fit here, as it would wait for the end before the button could
    // be pressed.
    ASSERT_TRUE(waitUntil([&] { return !sheet()->isShowing() && fails == 1; }, kWaitMs));
    drainMain(5);
    EXPECT_EQ(peer->records("TYPE_CHANGE_CANCEL").size(), 1);
    // A cancel the user asked for is not reported as an error.
    EXPECT_EQ(recorder->alerts().size(), 1); // the confirmation only
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(updates.load(), 0);
}

TEST_F(DocTypeChangeTest, RepliesThatEndNothingStillEndTheChange) {
    const QVariantMap a = content("RN0001", 1);
    struct Row {
        const char* what;
        QVariantMap reply;
        bool usageRow;
    };
    // The first three replies have no usable code: it is missing, of the wrong type or out of
    // range. Text "0" is not taken as success. The last two have a valid code but no results. Only
    // the success without results gets as far as writing a usage row, and that row has destination
    // 0.
    const Row rows[] = {
        {"no code", {{"Results", QVariantList{}}}, false},
        {"a code as text", {{"ERROR_CODE", "0"}}, false},
        {"a code outside", {{"ERROR_CODE", 7}}, false},
        {"success without results", {{"ERROR_CODE", 0}}, true},
        {"a failure without results nobody cancelled", {{"ERROR_CODE", 1}}, false},
    };
    int alerts = 0;
    for (const Row& row : rows) {
        scriptedReply = row.reply;
        const int failsBefore = fails;
        const int rowsBefore = usage->taken().size();
        // The confirmation and the general error, for every one of these replies.
        alerts += 2;
        change({a}, alerts);
        EXPECT_EQ(lastAlert().key, messageKey(QVHErrorCode::QVH_UI_OtherError)) << row.what;
        EXPECT_EQ(fails, failsBefore + 1) << row.what;
        EXPECT_EQ(dstTypes().mid(rowsBefore), row.usageRow ? QList<qint64>{0} : QList<qint64>{}) << row.what;
    }
    EXPECT_EQ(updates.load(), 0);
}

TEST_F(DocTypeChangeTest, AFailureWithResultsAppliesThemAndPostsTheFailureOnce) {
    const QVariantMap a = content("PF0001", 1);
    const QVariantMap b = content("PF0002", 2);
    // The change failed, but `a` had been changed before that; `b` has no result.
    scriptedReply = QVariantMap{{"ERROR_CODE", 1}, {"Results", QVariantList{result(a, {31})}}};
    defaults()->setValue("SelectedContens", QVariantList{objectId(1)});
    // Only the confirmation is shown: with results to apply, the failure brings no error alert.
    change({a, b}, 1);
    // Both kinds of end happen in this one change, and the drain in change() gives the second time
    // to arrive.
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(updates.load(), 1);
    // The stored selection held only object 1, which was changed, so its new id is handed on
    // although the change as a whole failed.
    EXPECT_EQ(carried, QList<QStringList>{{objectId(31)}});
    // The rows of the changed content only, with the new type.
    const QList<QVariantMap> rows = usage->taken();
    // ASSERT stops the test here if the list is empty, before rows[0] is read.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("ContentID").toString(), "PF0001");
    EXPECT_EQ(rows[0].value("DstDocType").toLongLong(), 3);
}

TEST(DocTypeChangeIds, OldIdsAreReplacedWhereTheWalkMeetsThem) {
    // `a` became two contents and `b` none, so the walk writes a1 and a2 at each place of `a`,
    // keeps x, and drops `b` without leaving a gap.
    const QList<std::pair<QString, QStringList>> pairs{{"a", {"a1", "a2"}}, {"b", {}}};
    EXPECT_EQ(replaceChangedObjectIds({"a", "x", "a", "b"}, pairs),
              QStringList({"a1", "a2", "x", "a1", "a2"}));
    // Ids that no pair names stay as they are and in their order.
    EXPECT_EQ(replaceChangedObjectIds({"x", "y"}, pairs), QStringList({"x", "y"}));
    EXPECT_EQ(replaceChangedObjectIds({}, pairs), QStringList());
}

} // namespace
} // namespace qv::dazu
