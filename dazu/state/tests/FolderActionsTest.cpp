// The folder action creators against an in-process stand-in for the registration engine: what each
// request sends, and the status reports, alerts and side actions each reply gives.
#include "FolderFixture.h"

#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using namespace foldertest;

namespace {

using Msg = QVariantMap;

// Every request is recorded and answered by the responder on the bus's own thread, after the
// request method has returned.
class FakeFolderBus final : public FolderBus {
public:
    // Holds copies of the handlers, so a responder can still call them after the request method
    // has returned. Handlers that a request kind does not have stay empty.
    struct Request {
        QString kind, sessionID;
        QVariantMap args;
        MessageHandler reply, progress;
        CommunicateError error;
    };
    using Responder = std::function<void(FakeFolderBus&, const Request&)>;
    // Takes effect for later requests only. record() copies the responder along with each request,
    // so one already sent keeps the responder that was set when it was made.
    void setResponder(Responder r) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(r);
    }
    // Returns a copy taken under the lock, so a test can read it while further requests are being
    // appended.
    QList<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The progress messages and the reply go out in one block on the serial queue, so nothing else
    // is delivered between them and the reply comes last. Called from a responder, which runs on
    // that same queue, it takes effect once the responder has returned.
    void answer(const Request& r, const QVariantMap& reply, const QList<QVariantMap>& progress = {}) {
        receive_.async([r, reply, progress] {
            for (const auto& p : progress)
                if (r.progress) r.progress(p);
            // A cancel request is recorded without a reply or progress handler, hence the tests
            // before both calls.
            if (r.reply) r.reply(reply);
        });
    }
    // Waits until every answer queued so far has been delivered.
    void drain() {
        // The queue is serial, so this empty block runs only once the blocks queued before it are
        // done.
        receive_.sync([] {});
    }
    // The code is passed on as given, 0 included, which BusFailures relies on. The error handler
    // is called without a test, so the request must have been made with one.
    void fail(const Request& r, int code) {
        receive_.async([r, code] { r.error(QVXPCError{QString(), code, QString()}); });
    }

    QString initFolder(MessageHandler reply, CommunicateError error) override {
        return record("init", {}, reply, {}, error);
    }
    QString searchFloder(const QString& with, MessageHandler reply, CommunicateError error) override {
        return record("search", {{"OBJECTID", with}}, reply, {}, error);
    }
    QString addFolder(const QString& with, const QString& dst, AddFolderOption option, MessageHandler reply,
                      CommunicateError error) override {
        return record("add", {{"FOLDER_NAME", with}, {"DST_FOLDER_ID", dst}, {"OPTION", int(option)}}, reply,
                      {}, error);
    }
    QString moveToTrashFloder(const QStringList& with, bool del, MessageHandler reply,
                              MessageHandler progress, CommunicateError error) override {
        return record("remove", {{"FOLDERIDS", with}, {"ISDELSYNCDATA", del}}, reply, progress, error);
    }
    QString renameFolder(const QString& with, const QString& name, ReplaceFolderOption option,
                         MessageHandler reply, CommunicateError error) override {
        // The option is stored as a plain int so that a test can compare the whole argument map
        // with literals such as REPLACE_OPTION 0.
        return record("rename", {{"FOLDERID", with}, {"FOLDER_NAME", name}, {"REPLACE_OPTION", int(option)}},
                      reply, {}, error);
    }
    QString moveFloder(const QStringList& with, const QString& dst, const QList<int>& option,
                       MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        // The ints are rewrapped one by one in a QVariantList, the type the move test compares
        // with: an option list holding 0 is expected as QVariantList{0}.
        QVariantList options;
        for (int o : option)
            options << o;
        return record("move", {{"FOLDERIDS", with}, {"DST_FOLDER_ID", dst}, {"REPLACE_OPTION", options}},
                      reply, progress, error);
    }
    QString removeTrash(bool all, const QStringList& folderIDs, const QStringList& fileIDs,
                        MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return record("trash", {{"ALL_ITEM", all}, {"FOLDERIDS", folderIDs}, {"FILEIDS", fileIDs}}, reply,
                      progress, error);
    }
    QString orderFolder(const QStringList& with, MessageHandler reply, CommunicateError error) override {
        return record("order", {{"FOLDERIDS", with}}, reply, {}, error);
    }
    QString userFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                          CommunicateError error) override {
        return record("useradd", {{"PATH", path}}, reply, progress, error);
    }
    QString userRootFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                              CommunicateError error) override {
        return record("rootadd", {{"PATH", path}}, reply, progress, error);
    }
    QString userFolderRemove(const QString& with, bool del, MessageHandler reply, MessageHandler progress,
                             CommunicateError error) override {
        return record("userremove", {{"OBJECTID", with}, {"ISDELSYNCDATA", del}}, reply, progress, error);
    }
    QString unwarpFolder(const QString& with, bool state, MessageHandler reply,
                         CommunicateError error) override {
        return record("unwrap", {{"OBJECTID", with}, {"UNWRAP_STATE", state}}, reply, {}, error);
    }
    void confirmCancel(const QString& sessionID, int info, const QString& process,
                       CommunicateError error) override {
        // This method returns nothing, so the session id that record() makes is dropped. The
        // request still uses up a number, and the next one gets the following id.
        record("cancel", {{"SESSIONID", sessionID}, {"CONFIRM_CANCEL", info}, {"process", process}}, {}, {},
               error);
    }
    QString exportUserData(const QString& with, const QString& path, int contents, int cont,
                           MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return record("export",
                      {{"FOLDERID", with},
                       {"EXPORT_DATA_FILE", path},
                       {"NEED_META_INFO", contents},
                       {"CONTINUE_RESULT", cont}},
                      reply, progress, error);
    }
    QString importUserData(const QString& with, const QString& folderPath, const QString& zip,
                           const QString& info, int merge, int contents, int cont, bool srcPlace,
                           MessageHandler reply, MessageHandler progress, CommunicateError error) override {
        return record("import",
                      {{"DST_FOLDER_ID", with},
                       {"DST_FOLDER_PATH", folderPath},
                       {"ZIP_FILE", zip},
                       {"EXPORTINFO_FILE", info},
                       {"MERGE_OPTION", merge},
                       {"NEED_META_INFO", contents},
                       {"CONTINUE_RESULT", cont},
                       {"SRC_PLACE", srcPlace}},
                      reply, progress, error);
    }

private:
    // Common path of all the request methods: number the request, store it, then hand it to the
    // responder. Ids run S-1, S-2 and so on for each bus, and the one returned here is also kept
    // in the Request, so a test can compare it with what the action creator reports.
    QString record(const QString& kind, QVariantMap args, MessageHandler reply, MessageHandler progress,
                   CommunicateError error) {
        Request r{kind, QString("S-%1").arg(++counter_), std::move(args), reply, progress, error};
        Responder responder;
        {
            // The request is stored before its responder is queued, so by the time a reply shows
            // up in the store, last() already finds the request. The responder is copied here and
            // called outside the lock, which leaves it free to use the bus.
            std::lock_guard lock(mutex_);
            requests_.append(r);
            responder = responder_;
        }
        // Without a responder the request is only recorded and stays unanswered. With one, the
        // call goes through the queue even when the answer is ready, so the caller has its session
        // id before the first progress message or reply can arrive.
        if (responder) receive_.async([this, responder, r] { responder(*this, r); });
        return r.sessionID;
    }
    mutable std::mutex mutex_;
    QList<Request> requests_;
    Responder responder_;
    int counter_ = 0;
    // Declared last and so destroyed first, while the mutex and the request list that its blocks
    // may reach through the bus still exist.
    qv::SerialQueue receive_{"foldertest.receive"};
};

// Every action the shared store reduces, in order.
class Recorder {
public:
    // The status is empty for an action that is not a StatusChangedAction; type and payload are
    // kept for every action.
    struct Entry {
        QString type;
        std::optional<ActionStatus> status;
        QVariant payload;
    };
    // Returns the state it was given, so it observes the actions without changing anything. It
    // captures this recorder by pointer, so the store must let go of it before the recorder is
    // destroyed; TearDown sees to that.
    qv::redux::ReducerPtr<StateDict> reducer() {
        return qv::redux::Reducer<StateDict>::make(
            QString(), [this](const std::optional<StateDict>& s, const qv::redux::Action& a) {
                const auto* st = dynamic_cast<const qv::redux::StatusChangedAction*>(&a);
                std::lock_guard lock(mutex_);
                entries_.push_back({a.type(), st ? std::optional(st->status()) : std::nullopt, a.payload()});
                // Wakes a test waiting in of(), which then counts its matching entries again.
                cv_.notify_all();
                return s;
            });
    }
    // The entries of a type; waits (generously) until there are at least `count`.
    std::vector<Entry> of(const QString& type, size_t count = 0) {
        // With the default count of 0 the condition holds at once and the call returns what has
        // been recorded so far. On a timeout it returns fewer entries than asked for instead of
        // failing, so callers check the size before they index.
        std::unique_lock lock(mutex_);
        auto matching = [&] {
            std::vector<Entry> out;
            for (const auto& e : entries_)
                if (e.type == type) out.push_back(e);
            return out;
        };
        cv_.wait_for(lock, std::chrono::seconds(20), [&] { return matching().size() >= count; });
        return matching();
    }
    // The task errors shown.
    QList<int> errors() {
        // Does not wait, since of() is called without a count. A test must first have waited for
        // an outcome report, as run() does. The list reaches back to the last clear(), so after
        // run() it holds the errors of that one action.
        QList<int> out;
        for (const auto& e : of(kSetErrorType))
            out << e.payload.value<QVHErrorInfo>().errorCode;
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Entry> entries_;
};

// The bus, the hooks and the store's reducers are global to the process, so each test installs its
// own in SetUp and TearDown takes them out again. Tests of this fixture therefore cannot run side
// by side in one process.
class FolderActions : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps references to argc and argv, so they have to outlive it, hence
        // static. Only one application may exist, and SetUp runs for each test, so the first test
        // creates it and the later ones find it.
        static int argc = 1;
        static char name[] = "qvdazustate_folder_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        setFolderBus(bus);
        // The recorder is the only reducer, so these tests judge the actions themselves and not
        // what the slices make of them.
        qv::redux::QVStore::shared()->replaceReducers({recorder.reducer()});
        // The first hook counts reloads and the second notes which alert window was closed, as an
        // int so that the lists compare easily. The third stays empty.
        QVFolderActionCreator::setHooks(
            {[this] { ++reloads; }, [this](FolderAlertWindow w) { ended << int(w); }, {}});
    }
    void TearDown() override {
        // Queued answers are delivered first, while the bus and the hooks are still in place. The
        // hooks and the recorder's reducer point into this fixture, so both are removed next. The
        // closing sync lets the store's queue finish the work it already holds before those
        // members are destroyed.
        bus->drain();
        setFolderBus(nullptr);
        QVFolderActionCreator::setHooks({});
        qv::redux::QVStore::shared()->removeAllReducers();
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    }
    void dispatch(const qv::redux::ActionPtr& action) { qv::redux::QVStore::shared()->dispatch(action); }
    // Dispatches, answers the request with `reply` (after the progress messages) and returns the
    // outcome reports of the action.
    std::vector<Recorder::Entry> run(const qv::redux::ActionPtr& action, const QVariantMap& reply,
                                     size_t outcomes = 1, const QList<QVariantMap>& progress = {}) {
        // Installed before the dispatch, because a request picks up its responder when it is made.
        // It captures the reply and the progress by value and stays in force for later requests
        // until it is replaced.
        bus->setResponder([reply, progress](FakeFolderBus& b, const FakeFolderBus::Request& r) {
            b.answer(r, reply, progress);
        });
        // Dropping the earlier entries makes the count below apply to this action alone: with one
        // progress message and one outcome it waits for 1 + 1 + 1 = 3 reports.
        recorder.clear();
        dispatch(action);
        // Initializing, the progress reports, then the outcomes.
        return recorder.of(action->type(), 1 + progress.size() + outcomes);
    }
    // Needs at least one request, as last() on an empty list is undefined. An action that sends
    // nothing leaves the previous request here.
    FakeFolderBus::Request last() { return bus->requests().last(); }

    std::shared_ptr<FakeFolderBus> bus = std::make_shared<FakeFolderBus>();
    Recorder recorder;
    std::atomic<int> reloads{0};
    QList<int> ended;
};

// Callbacks run after the report they follow: waits (generously) for them.
bool eventually(const std::function<bool()>& done) {
    // Measured on the steady clock, so a change of the system time cannot cut the wait short. The
    // condition is tested once more at the end, so the result tells whether it holds and not
    // merely whether time ran out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Deliberately uneven: one inserted record, no deleted key, and a string where the updated list
// belongs. It shows that a missing or malformed part does not spoil the usable one.
QVariantMap changeSet(const QString& name) {
    return {{"inserted", QVariantList{QVariantMap{{"name", name}}}}, {"updated", "not a list"}};
}

// The first two cases report success yet carry no usable folders, an empty list and a list holding
// a number instead of a map; both reject with -1 and show error 61. The second also gives its code
// as text. Codes 7 and 999 become the payload themselves, but only 7 brings up an alert.
TEST_F(FolderActions, RepliesToTheLoadSettleAndShowTheirErrors) {
    struct Case {
        QVariantMap reply;
        QVariant rejected;
        QList<int> alerts;
    };
    for (const Case& c : {Case{{{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}}, -1, {61}},
                          Case{{{"ERROR_CODE", "0"}, {"FOLDERS", QVariantList{1}}}, -1, {61}},
                          Case{{{"ERROR_CODE", 7}}, 7, {7}}, Case{{{"ERROR_CODE", 999}}, 999, {}}}) {
        const auto reports = run(QVFolderActionCreator::loadInitState(), c.reply);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].status, ActionStatus::Initializing);
        EXPECT_EQ(reports[1].status, ActionStatus::Rejected);
        EXPECT_EQ(reports[1].payload, c.rejected);
        EXPECT_EQ(recorder.errors(), c.alerts);
    }
    // One map in the list is enough to fulfil the load, and the payload is the folder list as it
    // was received.
    const QVariantList folders{QVariantMap{{"name", "A"}}};
    const auto reports =
        run(QVFolderActionCreator::loadInitState(), {{"ERROR_CODE", 0}, {"FOLDERS", folders}});
    EXPECT_EQ(reports[1].status, ActionStatus::Fulfilled);
    EXPECT_EQ(reports[1].payload, folders);
}

TEST_F(FolderActions, RemoveSendsItsOptionsAndRelaysProgressWithItsOwnSession) {
    // The progress message carries a foreign session id on purpose. The Pending report must hold
    // the id that the bus returned for this request instead.
    const QVariantMap reply{{"ERROR_CODE", 0},
                            {"FOLDERS", QVariantList{QVariantMap{{"Folder", changeSet("X")}}}}};
    const auto reports = run(QVFolderActionCreator::remove("F1", false, std::nullopt), reply, 1,
                             {{{"SESSIONID", "someone else"}, {"COMPLETE_COUNT", 1}}});
    const auto r = last();
    EXPECT_EQ(r.args.value("FOLDERIDS").toStringList(), QStringList{"F1"});
    EXPECT_EQ(r.args.value("ISDELSYNCDATA"), false);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].status, ActionStatus::Pending);
    EXPECT_EQ(reports[1].payload.toMap().value("SESSIONID"), r.sessionID);
    // The creator also remembers the session id of the running request, here the same one.
    EXPECT_EQ(QVFolderActionCreator::strSessionID(), r.sessionID);
    EXPECT_EQ(reports[2].status, ActionStatus::Fulfilled);
    // The payload has three maps in fixed order: inserted, deleted, updated. With the uneven
    // change set, the first holds the one record and the third an empty list.
    const QVariantList list = reports[2].payload.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toMap().value("inserted").toList().size(), 1);
    EXPECT_EQ(list[2].toMap().value("updated"), QVariantList()); // not a list: empty
    // The reload hook runs after the Fulfilled report, so the count may still be 0 when run()
    // returns.
    EXPECT_TRUE(eventually([&] { return reloads == 1; }));

    // Only files removed: the progress window closes and the slice still hears the end.
    const auto onlyFiles = run(QVFolderActionCreator::remove("F1", true, true),
                               {{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}});
    EXPECT_EQ(last().args.value("ISDELSYNCDATA"), true);
    EXPECT_EQ(onlyFiles.back().status, ActionStatus::Fulfilled);
    // The list has a single entry, so only the second removal closed the window; the first, which
    // brought folder changes, did not.
    EXPECT_EQ(ended, QList<int>{int(FolderAlertWindow::progress)});
    // Even without input the three maps are there, each with an empty list, so a reader can index
    // them without checking the size.
    EXPECT_EQ(
        QVFolderActionCreator::resultFoldersWantToChange({}),
        (QVariantList{QVariantMap{{"inserted", QVariantList()}}, QVariantMap{{"deleted", QVariantList()}},
                      QVariantMap{{"updated", QVariantList()}}}));
}

TEST_F(FolderActions, WhatTheFolderRequestsSend) {
    // An empty id stands for the whole trash: ALL_ITEM is true and both id lists are empty. With
    // an id, as in the next call, ALL_ITEM is false and only that folder is listed.
    run(QVFolderActionCreator::removeFromTrash(QString(), false), {{"ERROR_CODE", 0}});
    EXPECT_EQ(last().args,
              (QVariantMap{{"ALL_ITEM", true}, {"FOLDERIDS", QStringList()}, {"FILEIDS", QStringList()}}));
    run(QVFolderActionCreator::removeFromTrash("T1", false), {{"ERROR_CODE", 0}});
    EXPECT_EQ(
        last().args,
        (QVariantMap{{"ALL_ITEM", false}, {"FOLDERIDS", QStringList{"T1"}}, {"FILEIDS", QStringList()}}));
    const QVariantMap moved{{"ERROR_CODE", 0},
                            {"FOLDERS", QVariantList{QVariantMap{{"Folder", changeSet("M")}}}}};
    auto reports = run(QVFolderActionCreator::move("M1", "FROM", "INTO", true, {}), moved);
    EXPECT_EQ(last().args.value("REPLACE_OPTION"), QVariantList{0});
    // The destination comes first in the payload of a move.
    EXPECT_EQ(reports.back().payload.toList().first(), "INTO");
    // Starts at -1, so a callback that reports no failure (0) can be told from one that has not
    // run.
    std::atomic<int> failures{-1};
    reports = run(QVFolderActionCreator::rename("New", "R1", "unused", [&](bool f) { failures = f; }, {}),
                  {{"ERROR_CODE", 0}, {"FOLDER", QVariantMap{{"FolderAlias", changeSet("U")}}}});
    // The whole map is compared, which shows that the third argument of rename is not sent.
    EXPECT_EQ(last().args, (QVariantMap{{"FOLDERID", "R1"}, {"FOLDER_NAME", "New"}, {"REPLACE_OPTION", 0}}));
    EXPECT_EQ(reports.back().status, ActionStatus::Fulfilled);
    EXPECT_TRUE(eventually([&] { return failures == 0; }));
    // Code 0 with an empty folder map counts as a failure: the action rejects with -1, error 61 is
    // shown and the callback gets true. The value is 0 from the rename before, so waiting for 1
    // proves a second call.
    reports = run(QVFolderActionCreator::rename("New", "R1", "unused", [&](bool f) { failures = f; }, {}),
                  {{"ERROR_CODE", 0}, {"FOLDER", QVariantMap()}});
    EXPECT_EQ(reports.back().payload, -1);
    EXPECT_TRUE(eventually([&] { return failures == 1; }));
    EXPECT_EQ(recorder.errors(), QList<int>{61});

    // An item without a textual id sends nothing.
    const int before = bus->requests().size();
    // The id is the number 3 and not a string, which is what keeps the request from being sent.
    auto item = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{{"objectId", 3}});
    dispatch(QVFolderActionCreator::changeFolderExpandedState(item, true, {}));
    // The store's queue has to work through the dispatch first; otherwise the count could match
    // merely because nothing had happened yet.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    EXPECT_EQ(bus->requests().size(), before);
    // Data without folder changes still ends the register action.
    const auto registered = run(QVFolderActionCreator::register_(std::nullopt), {});
    EXPECT_EQ(registered.back().status, ActionStatus::Fulfilled);
    EXPECT_EQ(registered.back().payload, QVariantList());
}

TEST_F(FolderActions, ExportAndImport) {
    auto reports = run(QVFolderActionCreator::exportUserData("F", "/x.zip", true, true), {{"ERROR_CODE", 7}});
    // With both flags set, the folder id and the file path go out empty although both were given,
    // and the flags are sent as 1.
    EXPECT_EQ(
        last().args,
        (QVariantMap{
            {"FOLDERID", ""}, {"EXPORT_DATA_FILE", ""}, {"NEED_META_INFO", 1}, {"CONTINUE_RESULT", 1}}));
    EXPECT_EQ(reports.back().payload, 7);
    // Code 7 rejects the export without an alert, whereas the same code shows one when the load
    // fails.
    EXPECT_TRUE(recorder.errors().isEmpty());
    reports = run(QVFolderActionCreator::exportUserData("F", "/x.zip", false, false), {});
    EXPECT_EQ(last().args.value("NEED_META_INFO"), 0);
    // A reply without an error code rejects with -1.
    EXPECT_EQ(reports.back().payload, -1);

    run(QVFolderActionCreator::importUserData("F", "/dst", "/a.zip", "/a.info", true, false, true, true),
        {{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}});
    EXPECT_EQ(last().args.value("DST_FOLDER_PATH"), "/dst");
    EXPECT_EQ(last().args.value("SRC_PLACE"), true);
    EXPECT_EQ(last().args.value("MERGE_OPTION"), 1);

    // Disk full: resolved with the one usable entry, after the files were registered.
    const QVariantMap full{
        {"ERROR_CODE", 46},
        {"FOLDERS", QVariantList{QVariantMap{{"FolderAlias", changeSet("A")}}, QVariantMap{{"x", 1}}}},
        {"FILES", QVariantList{QVariantMap{{"Content", QVariantMap()}}}}};
    reports =
        run(QVFolderActionCreator::importUserData("F", "", "/a.zip", "/a.info", false, false, false, false),
            full);
    // The reply lists two entries, but only the one with a change set survives, so the first
    // payload element has size 1. Code 46 still fulfils the shape of a finished import, with four
    // elements, instead of ending in a bare code.
    EXPECT_EQ(last().args.value("SRC_PLACE"), false);
    const QVariantList payload = reports.back().payload.toList();
    ASSERT_EQ(payload.size(), 4);
    EXPECT_EQ(payload[0].toList().size(), 1);
    EXPECT_EQ(payload[1], true);
    EXPECT_EQ(payload[2], "");
    EXPECT_EQ(payload[3], true);
    // This does not wait, so the register action must have been reduced before the import's
    // outcome, for which run() has already waited.
    EXPECT_EQ(recorder.of("##ActionType-register##").size(), 1u);

    // Cancelled without usable entries: the window closes, and the import counts as whole.
    reports = run(QVFolderActionCreator::importUserData("F", "", "", "", false, true, false, false),
                  {{"ERROR_CODE", 0}, {"FOLDERS", QVariantList()}, {"IMPORT_DATA_CANCELFINISH", true}});
    EXPECT_EQ(last().args.value("CONTINUE_RESULT"), 1);
    // value(1) yields an invalid variant if the payload is too short, so the check fails cleanly
    // instead of reading past the end.
    EXPECT_EQ(reports.back().payload.toList().value(1), true);
    // The first import also had an empty folder list but no cancel mark, and it closed no window;
    // only this run adds an entry.
    EXPECT_EQ(ended, QList<int>{int(FolderAlertWindow::imExportProgress)});
    // A failure without a folder list: error 61 and -1, not the code.
    reports = run(QVFolderActionCreator::importUserData("F", "", "", "", false, false, false, false),
                  {{"ERROR_CODE", 12}});
    EXPECT_EQ(reports.back().payload, -1);
    EXPECT_EQ(recorder.errors(), QList<int>{61});
}

TEST_F(FolderActions, BusFailures) {
    // Code 0 changes nothing; another code reports to the Error slice and rejects.
    bus->setResponder([](FakeFolderBus& b, const FakeFolderBus::Request& r) { b.fail(r, 0); });
    recorder.clear();
    dispatch(QVFolderActionCreator::order({"a"}, {}));
    // Lets the first dispatch finish on the store's queue before the responder is swapped, so the
    // first request keeps the one that fails with 0.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    std::atomic<int> done{0};
    bus->setResponder([](FakeFolderBus& b, const FakeFolderBus::Request& r) { b.fail(r, 5); });
    dispatch(QVFolderActionCreator::order({"a"}, [&] { ++done; }));
    // Both dispatches share one type, and the recorder is not cleared between them. The three
    // entries are the Initializing report of each and the single Rejected one, so the failure with
    // code 0 added nothing.
    const auto reports = recorder.of(toString(T::order), 3);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].status, ActionStatus::Rejected);
    EXPECT_EQ(reports[2].payload, 5);
    EXPECT_EQ(recorder.errors(), QList<int>{5});
    // The completion callback runs on failure too, and only once.
    EXPECT_EQ(done, 1);
}

} // namespace
