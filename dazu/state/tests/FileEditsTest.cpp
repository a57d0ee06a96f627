// The content edits, the option-list creators, task errors with their recovery, the storage-change
// retry and the pasteboard clean-up, against in-process engines.
#include "FakeEditBus.h"
#include "TestSupport.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"

#include "QVDispatch/NotificationCenter.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace statetest;
using qv::redux::ActionStatus;
using qv::redux::StatusChangedAction;

namespace {

// A missing Error slice reads like a cleared one: a default QVHErrorInfo, whose errorCode the
// tests compare as 0.
QVHErrorInfo shownError() {
    return sliceAs<QVHErrorInfo>(sharedState(), "Error").value_or(QVHErrorInfo{});
}
void clearError() {
    dispatch(QVHErrorActionCreator::setError(QVHErrorInfo{}));
}

// Gives each test its own pair of recording engines, one for the state bus and one for the edit
// bus, and a cleared error. The store itself is shared between tests, so whatever a test starts
// has to be finished before the next one begins.
class FileEdits : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        installReducers(); // first: it installs a silent engine of its own
        bus = std::make_shared<FakeBus>();
        edit = std::make_shared<FakeEditBus>();
        setStateBus(bus);
        setEditBus(edit);
        // Sent before each test body, so that the Files slice is given a default sidebar query in
        // the Initializing status whatever an earlier test did.
        dispatch(qv::redux::makeAction<StatusChangedAction>(
            toString(QVFileActionType::search), "Files",
            QVariant::fromValue(
                QVHSearchDataModel{qv::db::QVContentQueryPredicate(), searchWhereType::sidebar}),
            QVariant(), false, ActionStatus::Initializing));
        clearError();
    }
    void TearDown() override {
        // Replies still being handled finish against this test's engines.
        bus->drain();
        edit->drain();
        // Handlers finished by the two drains may have dispatched actions, so the store is drained
        // after them and before the engines are replaced.
        drainStore();
        setStateBus(nullptr);
        silenceEditBus();
        setGeneralPasteboard(nullptr);
    }
    std::shared_ptr<FakeBus> bus;
    std::shared_ptr<FakeEditBus> edit;
};

} // namespace

// Recovery callbacks are matched to buttons by position. Here OK is index 0 and has a callback,
// while Cancel is index 1 with an empty one, so recovering with 0 runs the callback with the
// session and returns true, and recovering with 1 returns false.
TEST_F(FileEdits, TaskErrorsCarryButtonsAndRecovery) {
    std::optional<QString> ranWith;
    dispatchTaskErrorAction(TskErr::FolderAccessError, "S", {ErrorBtn::OK, ErrorBtn::Cancel},
                            {[&](const std::optional<QString>& s) { ranWith = s; }, {}},
                            QVHErrorInfo::AlertStyle::warning);
    QVHErrorInfo e = shownError();
    // The caller asked for a warning, but FolderAccessError is shown as critical all the same.
    // Code 5 further down keeps the warning it was given.
    EXPECT_EQ(e.alertStyle, QVHErrorInfo::AlertStyle::critical);
    ASSERT_TRUE(e.error);
    EXPECT_EQ(e.error->domain(), "Quvindra Zove Main");
    EXPECT_EQ(e.error->localizedRecoveryOptions(),
              (QStringList{"IDS_Title_Button_OK", "IDS_Title_Button_Cancel"}));
    EXPECT_TRUE(e.error->attemptRecovery(0, QString("S")));
    EXPECT_EQ(ranWith, QString("S"));
    EXPECT_FALSE(e.error->attemptRecovery(1, QString("S"))); // no callback behind it
    dispatchTaskErrorAction(5, "S", {}, {}, QVHErrorInfo::AlertStyle::warning);
    e = shownError();
    EXPECT_EQ(e.alertStyle, QVHErrorInfo::AlertStyle::warning);
    EXPECT_TRUE(e.error->localizedRecoveryOptions().isEmpty());

    // Cancel confirmation answers the engine only with a session.
    confirmMsgCancel(std::nullopt);
    EXPECT_TRUE(edit->requestsOf("confirm").isEmpty());
    confirmMsgCancel(QString("S9"));
    ASSERT_EQ(edit->requestsOf("confirm").size(), 1);
    EXPECT_EQ(edit->requestsOf("confirm")[0].message.value("CONFIRM_INFO"), 0);
}

// Runs the export check against scan states in which a scan, a feedback or a partly finished
// drawing-out may stand in the way.
TEST_F(FileEdits, ExportCheckFollowsTheScanState) {
    struct Case {
        QVariantMap scanState;
        bool ok;
    };
    // An empty state allows the export. FEEDBACK_STATUS blocks it only when true, and scanningInfo
    // blocks it as the number 1 but not as the string "1". A DrowOut with CompleteCount 1 of
    // TotalCount 3 is still under way and blocks it too.
    const std::vector<Case> cases = {
        {{}, true},
        {{{"FEEDBACK_STATUS", true}}, false},
        {{{"FEEDBACK_STATUS", false}}, true},
        {{{"Scan", QVariantMap{{"scanningInfo", 1}}}}, false},
        {{{"Scan", QVariantMap{{"scanningInfo", "1"}}}}, true},
        {{{"DrowOut", QVariantMap{{"drowOutInfo", QVariantMap{{"CompleteCount", 1}, {"TotalCount", 3}}}}}},
         false},
    };
    for (const Case& c : cases) {
        // Nulls all three keys first, so that a value set by one case, such as FEEDBACK_STATUS
        // true in the second, cannot decide the result of a later one.
        dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            kSetScanStateType, "ScanState",
            QVariantMap{{"Scan", QVariant()}, {"DrowOut", QVariant()}, {"FEEDBACK_STATUS", QVariant()}}));
        dispatch(qv::redux::makeAction<qv::redux::BaseAction>(kSetScanStateType, "ScanState", c.scanState));
        EXPECT_EQ(isOKForContentsToExport(), c.ok) << QVariant(c.scanState).toString().toStdString();
    }
}

// Error 211 rejects the running request and shows an error whose first recovery option sends the
// sync request again. The retry must carry the same filter under a new session ID.
TEST_F(FileEdits, AStorageChangeOffersARetryWithTheSameFilter) {
    qv::Defaults::standard()->setValue(DefaultsKey::IsDataSync, true);
    const QVariantMap filter{
        {"filter_type", "t"}, {"filter_content", "c"}, {"sort_key", 1}, {"sort_order", 0}};
    Reports r;
    run(QVFileActionCreator::getSyncFiles(filter, searchWhereType::searchbar), r);
    // Taken before the answer, because the retry will later be the last request on the bus and the
    // two are compared.
    const auto first = bus->requests().last();
    bus->deliver(first, {{"ERROR_CODE", 211}, {"SESSIONID", first.sessionID}});
    // The rejection and the shown error are both awaited, as the reply is handled away from the
    // test's thread.
    ASSERT_TRUE(waitUntil([&] { return r.size() == 1 && shownError().errorCode == 211; }));
    EXPECT_EQ(r.take().last().first, "rejected");
    ASSERT_TRUE(shownError().error->attemptRecovery(0, first.sessionID));
    // The retry is looked up only after the store has handled what the recovery set going.
    drainStore();
    const auto retry = bus->requests().last();
    EXPECT_EQ(retry.kind, "syncfiles");
    EXPECT_NE(retry.sessionID, first.sessionID);
    EXPECT_EQ(retry.message.value("SEARCHINFO"), first.message.value("SEARCHINFO"));
    // The remembered sync ID has to move on to the retry, whose session is now the current one.
    EXPECT_EQ(QVFileActionCreator::lastSyncGetFilesID(), retry.sessionID);
    // TearDown() does not touch the defaults, so the flag is put back here for the tests that
    // follow.
    qv::Defaults::standard()->setValue(DefaultsKey::IsDataSync, false);
}

// The pasteboard holds three parallel lists: the content ids, the number of files of each id, and
// the file names of all ids one after another. Removing an id must also take out its count and its
// run of names.
TEST_F(FileEdits, DeletedContentsLeaveThePasteboardWithTheirFiles) {
    // The ids, counts and paths are the pasteboard before the call, remove is the argument, and
    // the three After fields are what must be left.
    struct Case {
        const char* name;
        QStringList ids;
        QVariantList counts;
        QStringList paths;
        QStringList remove;
        QStringList idsAfter;
        QStringList pathsAfter;
        QVariantList countsAfter;
    };
    // In the first case the counts 1, 2, 1 give /a to a, /b1 and /b2 to b, and /c to c. Removing b
    // skips one name and drops the next two, leaving /a and /c with counts 1 and 1. An id with
    // count 0 takes no name with it, and an unknown id such as x is ignored. With counts 1 and 5
    // against two names the runs cannot be worked out, so the ids are still filtered but names and
    // counts are emptied.
    const std::vector<Case> cases = {
        {"middle content",
         {"a", "b", "c"},
         {1, 2, 1},
         {"/a", "/b1", "/b2", "/c"},
         {"b"},
         {"a", "c"},
         {"/a", "/c"},
         {1, 1}},
        {"no file of its own", {"a", "b"}, {0, 1}, {"/b"}, {"a", "x"}, {"b"}, {"/b"}, {1}},
        {"all of them", {"a"}, {1}, {"/a"}, {"a"}, {}, {}, {}},
        {"counts unreadable", {"a", "b"}, {"1", 1}, {"/a", "/b"}, {"a"}, {"b"}, {}, {}},
        // Counts that do not match the ids or the names own nothing.
        {"counts promising more names", {"a", "b"}, {1, 5}, {"/a", "/b"}, {"b"}, {"a"}, {}, {}},
        {"fewer counts than ids", {"a", "b", "c"}, {2}, {"/a", "/b"}, {"a"}, {"b", "c"}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new board for each case, so nothing is left over from the one before.
        auto board = std::make_shared<MemoryPasteboard>();
        board->setPropertyList(c.paths, PboardType::NSFilenamesPboardType);
        board->setPropertyList(c.ids, PboardType::QVHObjectIdsPboardType);
        board->setPropertyList(c.counts, PboardType::QVHFilesCountPboardType);
        setGeneralPasteboard(board);
        QVHFileListCommonCtl::deleteFilesFromPasteBoard(c.remove);
        EXPECT_EQ(board->propertyList(PboardType::QVHObjectIdsPboardType).toStringList(), c.idsAfter)
            << c.name;
        EXPECT_EQ(board->propertyList(PboardType::NSFilenamesPboardType).toStringList(), c.pathsAfter)
            << c.name;
        EXPECT_EQ(board->propertyList(PboardType::QVHFilesCountPboardType).toList(), c.countsAfter) << c.name;
    }
    // Without copied contents the pasteboard is left alone.
    auto other = std::make_shared<MemoryPasteboard>();
    // Only file names and no object ids: these names were not put there as contents, so they must
    // stay.
    other->setPropertyList(QStringList{"/x"}, PboardType::NSFilenamesPboardType);
    setGeneralPasteboard(other);
    QVHFileListCommonCtl::deleteFilesFromPasteBoard({"a"});
    EXPECT_EQ(other->propertyList(PboardType::NSFilenamesPboardType).toStringList(), QStringList{"/x"});

    // A successful move to the trash takes the ids off the pasteboard.
    auto board = std::make_shared<MemoryPasteboard>();
    // Of the two ids only a is deleted below; k has to survive the clean-up.
    board->setPropertyList(QStringList{"a", "k"}, PboardType::QVHObjectIdsPboardType);
    setGeneralPasteboard(board);
    Reports r;
    run(QVFileActionCreator::remove({"a"}, false), r);
    const auto request = bus->requests().last();
    // The reply names the deleted contents under Content and deleted, each with its objectId.
    bus->deliver(request,
                 {{"ERROR_CODE", 0},
                  {"SESSIONID", request.sessionID},
                  {"FILES", QVariantList{QVariantMap{
                                {"Content",
                                 QVariantMap{{"deleted", QVariantList{QVariantMap{{"objectId", "a"}}}}}}}}}});
    // The pasteboard is cleaned after the report.
    ASSERT_TRUE(waitUntil([&] {
        return r.size() == 1 &&
               board->propertyList(PboardType::QVHObjectIdsPboardType).toStringList() == QStringList{"k"};
    }));
}

// Sends one request per case, answers it with a given reply and checks how the promise settles and
// which error is shown. Whatever the reply lacks, the promise must not stay open.
TEST_F(FileEdits, EditRepliesAlwaysSettle) {
    struct Case {
        const char* name;
        // Builds the action from a completion callback. Only the metadata edit passes the callback
        // on; the other two makers ignore it.
        std::function<qv::redux::ActionPtr(std::function<void()>)> make;
        const char* kind;
        QVariantMap reply;
        QString settled;
        // Left invalid where the reported value is not compared, as in the fulfilled cases.
        QVariant value;
        int shown;
    };
    auto typeChange = [](std::function<void()>) { return QVFileActionCreator::TypeChange({"C1"}, true); };
    auto meta = [](std::function<void()> done) {
        return QVFileActionCreator::editMeta({"o1"}, {{"Base", QVariantMap{{"memo", "m"}}}},
                                             QVHMETAINFO_RESULT_SOURCE::Default, done);
    };
    auto recognise = [](std::function<void()>) {
        return QVFileActionCreator::reRecognise({"o1"}, 1, 2, false, 0);
    };
    // One changed content in the shape of a file reply. The type change receives it as FILES and
    // the metadata edit as METAS.
    const QVariantList changed{
        QVariantMap{{"Content", QVariantMap{{"updated", QVariantList{QVariantMap{{"objectId", "o1"}}}}}}}};
    // A reply without ERROR_CODE counts as -1. A success code without its result list is rejected
    // as well, with the value 0. Code 30 is shown as itself only when the reply has a SESSIONID,
    // otherwise as QVH_UI_OtherError, and code 150 becomes QVH_UI_OtherError even with a session.
    // The last case is rejected with 0 and shows no error at all.
    const std::vector<Case> cases = {
        {"type change without a code", typeChange, "typechange", {}, "rejected", -1, QVH_UI_OtherError},
        {"type change without files",
         typeChange,
         "typechange",
         {{"ERROR_CODE", 0}},
         "rejected",
         0,
         QVH_UI_OtherError},
        {"type change failure without session",
         typeChange,
         "typechange",
         {{"ERROR_CODE", 30}},
         "rejected",
         30,
         QVH_UI_OtherError},
        {"type change failure",
         typeChange,
         "typechange",
         {{"ERROR_CODE", 30}, {"SESSIONID", "S"}},
         "rejected",
         30,
         30},
        {"type change",
         typeChange,
         "typechange",
         {{"ERROR_CODE", 0}, {"FILES", changed}},
         "fulfilled",
         {},
         0},
        {"metadata without metas", meta, "editmeta", {{"ERROR_CODE", 0}}, "rejected", 0, QVH_UI_OtherError},
        {"metadata unknown code",
         meta,
         "editmeta",
         {{"ERROR_CODE", 150}, {"SESSIONID", "S"}},
         "rejected",
         150,
         QVH_UI_OtherError},
        {"metadata", meta, "editmeta", {{"ERROR_CODE", 0}, {"METAS", changed}}, "fulfilled", {}, 0},
        {"re-recognition without a code", recognise, "rerecognise", {}, "rejected", -1, QVH_UI_OtherError},
        {"re-recognition of kinds of no shape",
         recognise,
         "rerecognise",
         {{"ERROR_CODE", 0}, {"RECOGNISE_FILES", QVariantList{1}}},
         "rejected",
         0,
         0},
    };
    for (const Case& c : cases) {
        clearError();
        // Dropping the earlier requests lets the check below expect exactly one of this kind.
        edit->clear();
        Reports r;
        // Atomic because the callback is counted on the bus's receive thread and read on the
        // test's.
        std::atomic<int> done{0};
        run(c.make([&] { ++done; }), r);
        // Read without waiting: the request has to be recorded by the time run() returns.
        const auto sent = edit->requestsOf(c.kind);
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(QVFileActionCreator::sessionID(), sent[0].sessionID) << c.name;
        edit->deliver(sent[0], c.reply);
        // A single report is awaited, and it is the settling one, so these edits must not report
        // "pending" first.
        ASSERT_TRUE(waitUntil([&] { return r.size() == 1; })) << c.name;
        const auto report = r.take()[0];
        EXPECT_EQ(report.first, c.settled) << c.name;
        if (c.value.isValid()) {
            EXPECT_EQ(report.second, c.value) << c.name;
        }
        EXPECT_EQ(shownError().errorCode, c.shown) << c.name;
        // The completion callback follows a success's report.
        if (QString(c.kind) == "editmeta") {
            // The callback is expected once for rejected metadata edits too. It may run just after
            // the report, so the reply handler is drained before counting.
            edit->drain();
            EXPECT_EQ(done.load(), 1) << c.name;
        }
    }
    // The list is cleared at the start of each case, so this is the request of the last one, made
    // with searchable false.
    EXPECT_EQ(edit->requestsOf("rerecognise").value(0).message.value("NEED_SEARCHABLEPDF"), 0);
}

// While a scan is running, a metadata edit first asks the engine which contents the scan still
// holds, and is refused if one of its own is among them.
TEST_F(FileEdits, AMetadataEditOfContentsAScanStillHoldsIsRefused) {
    const QString status = QString::fromStdString(qv::paths::suiteSupportDir()) + "/ResidentNotices";
    QDir().mkpath(status);
    // The resident status file with ScanStatus 1 is what makes a scan count as running.
    ASSERT_TRUE(qv::plist::writePlist(status + "/ResidentStatus.plist", QVariantMap{{"ScanStatus", 1}},
                                      qv::plist::Format::Xml));
    // The answer comes from the receive thread while run() is still waiting for it on the test's
    // thread.
    edit->setResponder([](FakeEditBus& b, const FakeEditBus::Request& r) {
        if (r.kind == "scanto") b.deliver(r, {{"ScanFinishedObjIDs", QStringList{"held"}}});
    });
    std::atomic<int> done{0};
    Reports r;
    run(QVFileActionCreator::editMeta({"held"}, {{"Base", QVariantMap{{"title", "T"}}}},
                                      QVHMETAINFO_RESULT_SOURCE::Default, [&] { ++done; }),
        r);
    // Checked straight after run() with no wait, so the refusal has to settle before editMeta's
    // body returns. With an empty list value(0) gives an empty pair rather than failing.
    EXPECT_EQ(r.take().value(0).second, -1);
    EXPECT_TRUE(edit->requestsOf("editmeta").isEmpty());
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(shownError().errorCode, TskErr::Scan_Edit_Failed);
    // A tag edit goes out all the same, and contents the scan does not hold too.
    Reports tag, free;
    run(QVFileActionCreator::editMeta({"held"}, {{"Label", QVariantMap{}}},
                                      QVHMETAINFO_RESULT_SOURCE::Default),
        tag);
    run(QVFileActionCreator::editMeta({"other"}, {{"Base", QVariantMap{}}},
                                      QVHMETAINFO_RESULT_SOURCE::Default),
        free);
    EXPECT_EQ(edit->requestsOf("editmeta").size(), 2);
    // The file outlives the fixture. Left behind, it would make a later test that expects no
    // running scan send a request.
    QFile::remove(status + "/ResidentStatus.plist");
}

// Covers the creators for option lists: loading all kinds, one load reply per outcome, adding,
// renaming, registering and selecting labels.
TEST_F(FileEdits, OptionListCreators) {
    dispatchAllOptionKindsAction();
    drainStore();
    const auto loads = edit->requestsOf("initmeta");
    // All kinds go out in one request on the edit bus, while the import history is asked for
    // separately on the state bus with a limit of 10.
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].message.value("METAOPTIONTYPE").toStringList().size(), 14);
    EXPECT_EQ(loads[0].message.value("METAOPTIONTYPE").toStringList().last(), "Region");
    const auto limited = bus->requests().last();
    EXPECT_EQ(limited.kind, "candidates");
    EXPECT_EQ(limited.message.value("METAOPTIONTYPE").toStringList(), QStringList{"ImportHistory"});
    EXPECT_EQ(limited.message.value("LIMIT_COUNT"), 10);

    // A load reply: a known code is shown, an unknown one becomes a rejection.
    auto async = std::dynamic_pointer_cast<const qv::redux::AsyncAction>(
        QVOptionKindActionCreator::loadInitState({"Vendor"}));
    ASSERT_TRUE(async);
    std::mutex m;
    QList<std::shared_ptr<const StatusChangedAction>> statuses;
    // Code 30 is shown as an error and dispatches nothing. Code 150 shows nothing and dispatches a
    // rejection. Code 0 carries METAINFOS and dispatches the loaded lists. That makes two
    // statuses: index 0 from code 150 and index 1 from code 0.
    for (int code : {30, 150, 0}) {
        clearError();
        async->asyncFunction()(
            [&](const qv::redux::ActionPtr& a) {
                // This function takes the place of the store's dispatch and runs on the receive
                // thread, hence the lock. An action of another type would be kept as a null entry
                // and upset the count below.
                std::lock_guard lock(m);
                statuses << std::dynamic_pointer_cast<const StatusChangedAction>(a);
                return a;
            },
            {});
        QVariantMap reply{{"ERROR_CODE", code}};
        if (code == 0) reply.insert("METAINFOS", QVariantMap{{"Vendor", QVariantList{}}});
        edit->deliver(edit->requests().last(), reply);
        // Once the drain returns, the reply handler has finished, so the error and the statuses
        // can be read.
        edit->drain();
        EXPECT_EQ(shownError().errorCode, code == 30 ? 30 : 0) << code;
    }
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0]->status(), ActionStatus::Rejected);
    // The kind is asked for as Vendor, but its list is stored under the key Vendors.
    EXPECT_EQ(statuses[1]->payload().toMap().keys(), QStringList{"Vendors"});

    // An add without a parent sends an empty one.
    Reports added;
    run(QVOptionKindActionCreator::add("Vendor", std::nullopt, "New", false), added);
    EXPECT_EQ(edit->requestsOf("addmeta").last().message.value("METAID"), "");

    // A rename reply without the renamed label fails without settling.
    std::optional<bool> failed;
    int finished = 0;
    Reports renamed;
    clearError();
    // The callbacks capture locals by reference, which works because the drain below runs the
    // reply while they are still in scope.
    run(QVOptionKindActionCreator::renamelable(
            "L", "N", [&](bool f) { failed = f; }, [&] { ++finished; }),
        renamed);
    edit->deliver(
        edit->requestsOf("renamelabel").last(),
        {{"ERROR_CODE", 0}, {"LABEL", QVariantMap{{"Label", QVariantMap{{"updated", QVariantList{}}}}}}});
    edit->drain();
    // The failure reaches the caller through the two callbacks and the shown error; the promise
    // itself gets no report.
    EXPECT_EQ(failed, true);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(renamed.size(), 0);
    EXPECT_EQ(shownError().errorCode, QVH_UI_OtherError);

    // A payload that is not a map registers nothing. In a map each entry must itself be a map:
    // TaxType is kept under the key Taxtypes, while Title with the value 1 is dropped.
    EXPECT_FALSE(QVOptionKindActionCreator::register_(QVariantList{}).get()->payload().isValid());
    EXPECT_EQ(QVOptionKindActionCreator::register_(QVariantMap{{"TaxType", QVariantMap{}}, {"Title", 1}})
                  ->payload()
                  .toMap()
                  .keys(),
              QStringList{"Taxtypes"});
    // The selector takes the previous and the current state and returns the Labels of each.
    // Without a previous state the first value is invalid, and the second is passed on unchecked,
    // here the plain number 1.
    const auto [o, n] = LabelsSelector({std::nullopt, StateDict{{"Labels", 1}}});
    EXPECT_FALSE(o.isValid());
    EXPECT_EQ(n, 1);
}

// Follows failures from both sides: an error code inside a reply, with the recovery it offers, and
// a request that could not be sent.
TEST_F(FileEdits, FailuresShowTheirRecoveryAndBusErrorsSettle) {
    // A content that is not found: critical, and its OK button answers the engine for the session.
    Reports r;
    run(QVFileActionCreator::TypeChange({"C1"}, false), r);
    edit->deliver(edit->requestsOf("typechange").last(),
                  {{"ERROR_CODE", TskErr::ContentFileNotFound}, {"SESSIONID", "S22"}});
    ASSERT_TRUE(waitUntil([&] { return r.size() == 1; }));
    QVHErrorInfo e = shownError();
    EXPECT_EQ(e.alertStyle, QVHErrorInfo::AlertStyle::critical);
    // Recovering with index 0 presses OK, which must send a confirmation for S22, the session
    // named in the reply.
    ASSERT_TRUE(e.error && e.error->attemptRecovery(0, QString("S22")));
    ASSERT_EQ(edit->requestsOf("confirm").size(), 1);
    EXPECT_EQ(edit->requestsOf("confirm")[0].message.value("SESSIONID"), "S22");

    // A failed send: code 0 leaves the promise alone; another code is shown and rejects, and a
    // metadata edit's callback runs first.
    for (int code : {0, 7}) {
        clearError();
        Reports sent;
        std::atomic<int> done{0};
        run(QVFileActionCreator::editMeta({"o"}, {}, QVHMETAINFO_RESULT_SOURCE::areaRecognized,
                                          [&] { ++done; }),
            sent);
        // Requests pile up over both rounds, so last() picks this round's. The source
        // areaRecognized travels as the number 1.
        EXPECT_EQ(edit->requestsOf("editmeta").last().message.value("METAINFO_RESULT_SOURCE"), 1);
        edit->failSend(edit->requestsOf("editmeta").last(), code);
        // The send error is handled on the receive queue and may dispatch, so that queue is
        // drained first and the store after it.
        edit->drain();
        drainStore();
        EXPECT_EQ(sent.size(), code ? 1 : 0) << code;
        EXPECT_EQ(done.load(), code ? 1 : 0) << code;
        EXPECT_EQ(shownError().errorCode, code) << code;
        if (code) {
            // A failed send is shown as informational, unlike the critical style of the missing
            // content above.
            EXPECT_EQ(shownError().alertStyle, QVHErrorInfo::AlertStyle::informational);
        }
    }
}

// Checks the ready-made recovery steps, then the calls that block until the engine has answered or
// the request has failed.
TEST_F(FileEdits, StandardRecoveriesAndWaitsForTheDaemon) {
    // Closing the progress window runs the window's closing step on the main queue, only with a window.
    int closed = 0;
    QObject window;
    MainWindowHooks hooks;
    hooks.progressWindow = [&]() -> QObject* { return &window; };
    hooks.endProgressWindow = [&] { ++closed; };
    setMainWindowHooks(hooks);
    endProgressWindow(std::nullopt);
    // The closing step is queued rather than run inside the call, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    hooks.progressWindow = [] { return nullptr; };
    setMainWindowHooks(hooks);
    endProgressWindow(std::nullopt);
    // Gives a wrongly queued closing step the chance to run, so that the unchanged count means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    // The hooks refer to locals of this test and must be gone before it returns.
    setMainWindowHooks({});

    // An unbound storage sends the main window back to the home view.
    QVariantMap posted;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "dazuOrCloudSwitchViewChange", nullptr, [&](const qv::Notification& n) { posted = n.userInfo; });
    didMsgForDataSyncStorageUnbind(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted.value("isShowDazu"), true);
    // The observer writes to a local variable, so it is removed as soon as the notification has
    // been seen.
    qv::NotificationCenter::defaultCenter().removeObserver(token);

    // The outside applications: the wait ends with the answer, the slice takes a whole answer only.
    bus->setResponder([](FakeBus& b, const FakeBus::Request& req) {
        if (req.kind == "extapps") b.deliver(req, {{"Common", QVariantMap{{"a", 1}}}});
    });
    // Blocks until the responder answers. The reply has Common but no ExtAppSettings, so both
    // parts come back empty instead of half filled.
    const QVHExtAppListModel partial = getExtAppListForCommunicate();
    EXPECT_TRUE(partial.common.isEmpty());
    EXPECT_TRUE(partial.setting.isEmpty());
    bus->setResponder([](FakeBus& b, const FakeBus::Request& req) {
        if (req.kind == "extapps")
            b.deliver(req, {{"Common", QVariantMap{{"a", 1}}}, {"ExtAppSettings", QVariantMap{{"b", 2}}}});
    });
    const QVHExtAppListModel whole = getExtAppListForCommunicate();
    EXPECT_EQ(whole.common.value("a"), 1);
    // The slice is filled through the store, so it is read only after the store is drained.
    drainStore();
    ASSERT_TRUE(getExtAppList());
    EXPECT_EQ(getExtAppList()->setting.value("b"), 2);
    // A failed request ends the wait too.
    bus->setResponder([](FakeBus& b, const FakeBus::Request& req) { b.failSend(req, 8); });
    // The result is empty although an earlier answer was stored: a failure does not fall back on
    // the slice.
    EXPECT_TRUE(getExtAppListForCommunicate().common.isEmpty());
    bus->setResponder({});

    // The scan-to check: no request while no scan runs; a failed request holds nothing.
    EXPECT_FALSE(QVHFileListCommonCtl::isContentsEditByScanTo({"x"}, true));
    EXPECT_TRUE(edit->requestsOf("scanto").isEmpty());
    const QString status = QString::fromStdString(qv::paths::suiteSupportDir()) + "/ResidentNotices";
    QDir().mkpath(status);
    ASSERT_TRUE(qv::plist::writePlist(status + "/ResidentStatus.plist", QVariantMap{{"ScanStatus", 1}},
                                      qv::plist::Format::Xml));
    edit->setResponder([](FakeEditBus& b, const FakeEditBus::Request& req) { b.failSend(req, 7); });
    // With a scan running the engine is asked once. The request fails with code 7, which ends the
    // wait and counts as nothing being held.
    EXPECT_FALSE(QVHFileListCommonCtl::isContentsEditByScanTo({"x"}, false));
    EXPECT_EQ(edit->requestsOf("scanto").size(), 1);
    // Removed so that later tests do not find a running scan.
    QFile::remove(status + "/ResidentStatus.plist");
}
