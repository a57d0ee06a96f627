// The content query controller against an in-process engine, and the search action creator that
// drives it into the Files slice.
#include "TestSupport.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/QueryContentsController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace statetest;
using qv::db::QVContentQueryPredicate;

namespace {

// The controller's handlers add to this from the notes queue while the test thread polls size(),
// so each access takes the mutex. take() returns a copy and leaves the list as it was. The
// handlers hold it by reference, so a Seen has to outlive the notes still on their way to it.
struct Seen {
    std::mutex mutex;
    QList<std::pair<QString, bool>> events; // ("index"|"details"|"error:<code>", finished)
    void add(const QString& what, bool finished) {
        std::lock_guard lock(mutex);
        events.append({what, finished});
    }
    QList<std::pair<QString, bool>> take() {
        std::lock_guard lock(mutex);
        return events;
    }
    qsizetype size() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

// Ids run from C0 to C(count-1) in order; the batch checks count on that order, for instance C200
// opening the second batch of 200.
QVariantList indexRecords(int count) {
    QVariantList files;
    for (int i = 0; i < count; ++i)
        files << QVariantMap{{"contentId", QString("C%1").arg(i)}};
    return files;
}

// The content ids a details request asks for (its one content-id condition).
QStringList requestedIDs(const QVariantMap& predicate) {
    const auto query = QVContentQueryPredicate::fromDictionary(predicate);
    // A predicate that cannot be read back asks for nothing here, and engine() then answers it
    // with an empty FILES list.
    if (!query) return {};
    for (const auto& c : query->queryPredicates())
        if (c.option == QVContentQueryPredicate::QueryOption::contentID) {
            const QVariantMap form = c.asDictionary();
            // The value list sits somewhere in the condition's form: collect every string list.
            QStringList out;
            // A std::function, so that the lambda can call itself through the reference capture.
            // Strings are gathered in order when they are elements of a list; a string that is a
            // direct value of a map is passed over, so the condition's other text fields do not
            // end up among the ids.
            std::function<void(const QVariant&)> walk = [&](const QVariant& v) {
                if (v.typeId() == QMetaType::QVariantMap)
                    for (const QVariant& e : v.toMap())
                        walk(e);
                else if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
                    for (const QVariant& e : v.toList())
                        e.typeId() == QMetaType::QString ? void(out << e.toString()) : walk(e);
            };
            walk(form);
            return out;
        }
    // A request without a content-id condition ends here. That is why the direct-mode search below
    // reports details:0 although its engine was made for three contents.
    return {};
}

// An index request is one that parses and leaves out the sub-entity info. An unreadable predicate
// counts as not being one, so it goes down the details branch of engine().
bool isIndexRequest(const QVariantMap& predicate) {
    const auto query = QVContentQueryPredicate::fromDictionary(predicate);
    return query && !query->includesInfoOfSubEntity;
}

// The engine: the index lists `count` contents; each details request answers with its contents.
FakeBus::Responder engine(int count) {
    // The count is captured by value and nothing else is kept, so the responder can outlive this
    // call and can also be made and run on the spot, as the stalling responders do with
    // engine(450)(b, r).
    return [count](FakeBus& bus, const FakeBus::Request& r) {
        if (r.kind != "search") return;
        QVariantList files;
        if (isIndexRequest(r.message)) {
            files = indexRecords(count);
        } else {
            for (const QString& id : requestedIDs(r.message))
                files << QVariantMap{{"contentId", id}, {"objectId", "O" + id}};
        }
        // The reply echoes the request's session id. The controller ends a search with error -1
        // when a successful reply lacks it, as the malformed-reply cases show.
        bus.deliver(r, {{"ERROR_CODE", 0}, {"SESSIONID", r.sessionID}, {"FILES", files}});
    };
}

class QueryController : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // A new bus for each test, so requests() holds nothing from an earlier one and can be
        // checked by index.
        bus = std::make_shared<FakeBus>();
        setStateBus(bus);
    }
    void TearDown() override { setStateBus(nullptr); }

    // Handlers are set before startSearch(), so that no reply can arrive while one is still
    // missing. The caller keeps the returned reference for as long as it wants to query or cancel
    // the search; the cancel test drops it on purpose.
    QVQueryContentsController::Self start(qint64 batchSize, Seen& seen) {
        QVContentQueryPredicate q;
        q.batchSize = batchSize;
        // The second argument decides where callbacks run: here they are posted to the notes
        // queue, away from the controller's own queue.
        auto c = QVQueryContentsController::make(
            q, [this](std::function<void()> b) { notes.async(std::move(b)); });
        c->setRegistrationHandler([&seen](bool f, const QVariantMap&, const auto&) { seen.add("index", f); });
        // The event text carries the number of files in this one reply, not a running total, so
        // 450 contents show as 200, 200 and 50.
        c->setProgressHandler([&seen](bool f, const QVariantMap& reply, const auto&) {
            seen.add(QString("details:%1").arg(reply.value("FILES").toList().size()), f);
        });
        c->setErrorHandler(
            [&seen](int code, bool f, const auto&) { seen.add(QString("error:%1").arg(code), f); });
        c->startSearch();
        return c;
    }

    std::shared_ptr<FakeBus> bus;
    // Serial, so events reach Seen in the order the controller posted them, which the exact list
    // comparisons need.
    qv::SerialQueue notes{"statetest.notes"};
};

TEST_F(QueryController, IndexThenDetailBatchesInOrderFinishedOnlyAfterTheLast) {
    bus->setResponder(engine(450));
    Seen seen;
    auto c = start(200, seen);
    // Four events: one for the index, then 450 contents in batches of 200 make three details
    // replies. The finished flag has to stay false until the one with the last 50.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    const auto events = seen.take();
    EXPECT_EQ(events,
              (QList<std::pair<QString, bool>>{
                  {"index", false}, {"details:200", false}, {"details:200", false}, {"details:50", true}}));
    const auto requests = bus->requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_TRUE(isIndexRequest(requests[0].message));
    // requests[0] is the index, so requests[3] is the third batch. It covers C400 to C449, which
    // puts C449 at position 49.
    const QStringList first = requestedIDs(requests[1].message), last = requestedIDs(requests[3].message);
    EXPECT_EQ(first.size(), 200);
    EXPECT_EQ(first.value(0), "C0");
    EXPECT_EQ(requestedIDs(requests[2].message).value(0), "C200");
    EXPECT_EQ(last.size(), 50);
    EXPECT_EQ(last.value(49), "C449");
    // The progress total and the sub-session list count the details batches alone: three, although
    // four requests went out.
    EXPECT_EQ(c->fetchDetailsProgress()->totalUnitCount(), 3);
    EXPECT_TRUE(c->isFinished());
    EXPECT_EQ(c->subSessionIDs().size(), 3);
}

TEST_F(QueryController, DirectModeAndEmptyIndexAndBatchesBelowOne) {
    // Batch size 0: one full request, no index callback, finished at once.
    bus->setResponder(engine(3));
    Seen direct;
    auto c1 = start(0, direct);
    ASSERT_TRUE(waitUntil([&] { return direct.size() == 1; }));
    EXPECT_EQ(direct.take(), (QList<std::pair<QString, bool>>{{"details:0", true}}));
    EXPECT_FALSE(isIndexRequest(bus->requests().value(0).message));

    // An empty index: finished with the index reply, no details request.
    bus = std::make_shared<FakeBus>();
    // The bus is replaced so that the request count below belongs to this search and not to the
    // direct one before it.
    setStateBus(bus);
    bus->setResponder(engine(0));
    Seen empty;
    auto c2 = start(200, empty);
    ASSERT_TRUE(waitUntil([&] { return empty.size() == 1; }));
    EXPECT_EQ(empty.take(), (QList<std::pair<QString, bool>>{{"index", true}}));
    // Time for an unwanted details request to show up; the finished index event alone would not
    // reveal one sent afterwards.
    QThread::msleep(50);
    EXPECT_EQ(bus->requests().size(), 1);

    // -1: index mode with the default batch of 200.
    EXPECT_EQ(QVQueryContentsController::MaxLimits(), 200);
    bus = std::make_shared<FakeBus>();
    setStateBus(bus);
    // 201 is the smallest count that needs a second batch at the default of 200: index,
    // details:200 and details:1, three events in all.
    bus->setResponder(engine(201));
    Seen below;
    auto c3 = start(-1, below);
    ASSERT_TRUE(waitUntil([&] { return below.size() == 3; }));
    EXPECT_EQ(below.take().last(), (std::pair<QString, bool>{"details:1", true}));
}

TEST_F(QueryController, MalformedAndFailedRepliesEndTheSearch) {
    // Each reply breaks one rule: the code has to be present and be a number (the text "0" is
    // refused), success needs a session id, and FILES has to be a list. Those breaches give -1,
    // while an engine code such as 5 is passed on unchanged.
    struct Case {
        const char* name;
        QVariantMap reply; // SESSIONID filled in when "keep" is set
        bool keepSession;
        QString expected;
    } cases[] = {
        {"no code", {{"FILES", QVariantList()}}, true, "error:-1"},
        {"code as text", {{"ERROR_CODE", "0"}}, true, "error:-1"},
        {"success without session", {{"ERROR_CODE", 0}, {"FILES", QVariantList()}}, false, "error:-1"},
        {"files not a list", {{"ERROR_CODE", 0}, {"FILES", "x"}}, true, "error:-1"},
        {"engine code", {{"ERROR_CODE", 5}}, true, "error:5"},
    };
    for (const Case& k : cases) {
        bus = std::make_shared<FakeBus>();
        setStateBus(bus);
        bus->setResponder([k](FakeBus& b, const FakeBus::Request& r) {
            QVariantMap reply = k.reply;
            // The session id exists once the request has been made, so it cannot stand in the
            // table and is filled in here.
            if (k.keepSession) reply.insert("SESSIONID", r.sessionID);
            b.deliver(r, reply);
        });
        Seen seen;
        auto c = start(200, seen);
        ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; })) << k.name;
        EXPECT_EQ(seen.take(), (QList<std::pair<QString, bool>>{{k.expected, true}})) << k.name;
        bool called = false;
        // After the error the search is over, so a cancel has no request to name and its block
        // must not run.
        c->cancelSearch([&](const QStringList&) { called = true; });
        c->sessionID(); // after the cancel's turn on the controller's queue
        EXPECT_FALSE(called) << k.name;
    }
    // A failed send ends it with the bus's code.
    bus = std::make_shared<FakeBus>();
    setStateBus(bus);
    bus->setResponder([](FakeBus& b, const FakeBus::Request& r) { b.failSend(r, 8); });
    Seen seen;
    auto c = start(200, seen);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.take().value(0).first, "error:8");
}

TEST_F(QueryController, CancelNamesTheLastRequestOnly) {
    // The engine answers the index and the first batch, then stays silent.
    std::atomic<int> answered{0};
    bus->setResponder([&answered](FakeBus& b, const FakeBus::Request& r) {
        // The post-increment lets calls 0 and 1 through, the index and the first batch; the second
        // batch is the third call and stays unanswered. The counter is atomic because the
        // responder need not run on the test's thread.
        if (answered++ < 2) engine(450)(b, r);
    });
    Seen seen;
    auto c = start(200, seen);
    // Waiting for the third request makes sure the cancel meets a batch in flight and not the gap
    // between two.
    ASSERT_TRUE(waitUntil([&] { return bus->requests().size() == 3; }));
    std::mutex m;
    QStringList cancelled;
    c->cancelSearch([&](const QStringList& ids) {
        std::lock_guard lock(m);
        cancelled = ids;
    });
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(m);
        return !cancelled.isEmpty();
    }));
    // One id is expected: the sessions of the index and the first batch were already answered, so
    // there is nothing left of them to stop.
    EXPECT_EQ(cancelled, QStringList{bus->requests().last().sessionID});
    // The notes of the two answered requests may still be on their way to `seen`: let them arrive
    // before it goes out of scope.
    bus->drain();
    // The waits follow the path of a reply: the bus, then the controller's queue, then the notes
    // queue. In another order a reply could still post a note to a queue that had already been
    // waited for.
    c->sessionID();
    notes.sync([] {});

    // Before the first request goes out: nothing to cancel.
    QVContentQueryPredicate q;
    // Made but never started, so no session exists. The sessionID() call below again waits for the
    // cancel's turn before the flag is read.
    auto idle = QVQueryContentsController::make(q, {});
    bool called = false;
    idle->cancelSearch([&](const QStringList&) { called = true; });
    idle->sessionID();
    EXPECT_FALSE(called);
}

TEST_F(QueryController, ACancelReachesTheEngineThoughItsControllerIsDroppedRightAfter) {
    // The request is still being sent on the controller's queue when the cancel is asked and the
    // last reference goes, as when a new search replaces the running one.
    std::promise<void> sent;
    // The bus holds the send until the promise is fulfilled, which keeps the controller's queue
    // busy so that the cancel has to line up behind it.
    bus->holdRequests(sent.get_future().share());
    Seen seen;
    auto c = start(200, seen);
    ASSERT_TRUE(waitUntil([&] { return bus->requests().size() == 1; }));
    c->cancelSearch([](const QStringList& ids) {
        for (const QString& id : ids)
            stateBus()->confirmCancel(id, 1, QString(), [](const QVXPCError&) {});
    });
    // The release comes from another thread and 100 ms later, so that reset() below drops the
    // reference while the send is still held. The cancel already queued has to run all the same.
    std::thread release([&sent] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sent.set_value();
    });
    c.reset();
    release.join();
    ASSERT_TRUE(waitUntil([&] { return !bus->cancels().isEmpty(); }));
    EXPECT_EQ(bus->cancels(), (QList<std::pair<QString, int>>{{bus->requests().first().sessionID, 1}}));
}

// ---- through the search action creator into the Files slice ----

class SearchAction : public QueryController {
protected:
    void SetUp() override {
        // The base set-up comes first: it makes the application and installs the bus before the
        // reducers go in.
        QueryController::SetUp();
        installReducers();
        qv::Defaults::standard()->remove("currentViewModeTag"); // not the list layout: index mode
    }
};

TEST_F(SearchAction, FillsTheSliceBatchByBatchAndCancelConfirmsTheLastSubSession) {
    bus->setResponder(engine(450));
    dispatch(QVFileActionCreator::searchFiles(QVContentQueryPredicate(), searchWhereType::sidebar));
    // The store is drained on each poll so that actions already dispatched are reduced before the
    // slice is read. The action type is awaited rather than a size, because at that moment all 450
    // files have to be there and both flags be down.
    ASSERT_TRUE(waitUntil([&] {
        drainStore();
        return filesSlice().strUpdateWithActionType == toString(QVFileActionType::search);
    }));
    const QVFilesModel m = filesSlice();
    EXPECT_EQ(m.filesModel.size(), 450);
    EXPECT_FALSE(m.isfetching || m.isSearching);

    // A second search that stalls after its first batch; its cancel names the batch in flight.
    auto second = std::make_shared<FakeBus>();
    setStateBus(second);
    std::atomic<int> answered{0};
    second->setResponder([&answered](FakeBus& b, const FakeBus::Request& r) {
        if (answered++ < 2) engine(450)(b, r);
    });
    // Index, first batch and a second batch that gets no answer: three requests, with the last one
    // open when the cancel comes.
    dispatch(QVFileActionCreator::searchFiles(QVContentQueryPredicate(), searchWhereType::searchbar));
    ASSERT_TRUE(waitUntil([&] { return second->requests().size() == 3; }));
    // The call takes no handle to a search, so the check below also shows that it reaches the
    // running one: a single cancel, for the last session on the second bus.
    QVFileActionCreator::cancelSearch();
    ASSERT_TRUE(waitUntil([&] { return !second->cancels().isEmpty(); }));
    EXPECT_EQ(second->cancels(), (QList<std::pair<QString, int>>{{second->requests().last().sessionID, 1}}));
}

TEST_F(SearchAction, AMalformedReplyShowsTheOtherErrorAndSettles) {
    bus->setResponder([](FakeBus& b, const FakeBus::Request& r) {
        // There is no ERROR_CODE, which the controller reports as -1; the user is shown
        // QVH_UI_OtherError in its place.
        b.deliver(r, {{"SESSIONID", r.sessionID}});
    });
    dispatch(QVFileActionCreator::searchFiles(QVContentQueryPredicate(), searchWhereType::sidebar));
    ASSERT_TRUE(waitUntil([&] {
        const auto error = sliceAs<QVHErrorInfo>(sharedState(), "Error");
        return error && error->errorCode == QVH_UI_OtherError;
    }));
    // A separate wait, since the error and the files live in different slices and need not change
    // at the same moment.
    ASSERT_TRUE(waitUntil([&] { return !filesSlice().isfetching; }));
    EXPECT_FALSE(filesSlice().isSearching);
}

} // namespace
