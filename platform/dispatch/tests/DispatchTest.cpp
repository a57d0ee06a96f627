/*
 * Exercises serial queues, the main-thread queue and notification posting. The queue tests use an
 * empty sync() as a barrier: once it returns, the blocks queued before it have run and what they
 * wrote can be read here. Where a test runs an event loop, exec() goes on until a block or a timer
 * quits it, with a five-second timer as the bound if the expected block never comes. The
 * notification tests append to a log and compare all of it, so a missing, extra or misplaced
 * delivery shows.
 */
#include "QVDispatch/DrainQueues.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv;

TEST(SerialQueue, RunsBlocksInOrderOnOneThread) {
    SerialQueue q("test.order");
    std::vector<int> seen;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i)
        q.async([&, i] {
            // The first block records the thread and the later ones compare with it; `worker` is
            // touched only inside the blocks, so it needs no lock while they share one thread.
            if (i == 0) worker = std::this_thread::get_id();
            EXPECT_EQ(std::this_thread::get_id(), worker);
            EXPECT_TRUE(q.isCurrent());
            seen.push_back(i);
        });
    ASSERT_TRUE(q.sync([] {}));
    // A short vector has to end the test here, since the loop below reads up to index 99.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_FALSE(q.isCurrent());
    EXPECT_EQ(SerialQueue::current(), nullptr);
}

TEST(SerialQueue, SyncFromItsOwnThreadIsRefusedNotADeadlock) {
    SerialQueue q("test.nested");
    bool innerRan = false;
    bool innerAccepted = true;
    // The outer block occupies the queue's thread, so an inner sync() that waited would wait for
    // itself. `innerAccepted` starts as true so that only a returned false can pass the check.
    ASSERT_TRUE(q.sync([&] { innerAccepted = q.sync([&] { innerRan = true; }); }));
    EXPECT_FALSE(innerAccepted);
    EXPECT_FALSE(innerRan);

    bool inlineRan = false;
    // In the same position syncOrInline() runs its block directly instead of refusing it.
    q.sync([&] { q.syncOrInline([&] { inlineRan = true; }); });
    EXPECT_TRUE(inlineRan);
}

TEST(SerialQueue, SyncPassesExceptionsBackAndKeepsWorking) {
    SerialQueue q("test.throw");
    EXPECT_THROW(q.sync([] { throw std::runtime_error("x"); }), std::runtime_error);
    int v = 0;
    // A second sync() after the throw shows that the exception did not end the queue's thread.
    EXPECT_TRUE(q.sync([&] { v = 7; }));
    EXPECT_EQ(v, 7);
}

TEST(SerialQueue, SyncHereRunsInTheQueuesTurnOnTheCallersThread) {
    SerialQueue q("test.here");
    // Idle: the block runs here, as the queue's own, and the queue is the caller's again after.
    std::thread::id ranOn;
    bool current = false;
    ASSERT_TRUE(q.syncHere([&] {
        ranOn = std::this_thread::get_id();
        // The block is on the caller's thread, yet the queue counts as current while it runs.
        current = q.isCurrent();
    }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(current);
    EXPECT_FALSE(q.isCurrent());

    // Busy: it waits for what was queued before it, and what is queued while it runs waits for it.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::vector<int> order;
    // note() is called from the queue's thread and from `other`, so the vector needs a lock.
    std::mutex orderMutex;
    auto note = [&](int i) {
        std::lock_guard lock(orderMutex);
        order.push_back(i);
    };
    // Holds the queue until the release, so that syncHere() below finds work ahead of it. The
    // block keeps its own copy of the shared future.
    q.async([&, held] {
        held.wait();
        note(1);
    });
    std::thread other([&] {
        EXPECT_TRUE(q.syncHere([&] {
            note(2);
            q.async([&] { note(4); });
            // Gives the queue's thread time to run note(4) too early: if the turn were not
            // exclusive, the order would come out as 1, 2, 4, 3.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            note(3);
        }));
    });
    // Lets `other` reach syncHere() while the queue is still held. Should it arrive late, the
    // order is the same, but the waiting is not exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    other.join();
    // Joining `other` does not wait for note(4), which was queued behind its block; this sync()
    // does.
    ASSERT_TRUE(q.sync([] {}));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    // From its own thread it is refused; what the block throws reaches the caller and frees the queue.
    bool nested = true;
    ASSERT_TRUE(q.sync([&] { nested = q.syncHere([] {}); }));
    EXPECT_FALSE(nested);
    EXPECT_THROW(q.syncHere([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_FALSE(q.isCurrent());
    int v = 0;
    q.async([&] { v = 7; });
    ASSERT_TRUE(q.sync([] {}));
    EXPECT_EQ(v, 7);
}

TEST(SerialQueue, DestructionRunsWhatIsQueued) {
    std::atomic<int> n{0};
    {
        SerialQueue q("test.drain");
        for (int i = 0; i < 50; ++i)
            q.async([&] { ++n; });
    }
    // The queue's destructor has returned by now, so a count below 50 would mean dropped blocks.
    EXPECT_EQ(n.load(), 50);
}

TEST(SerialQueue, MayBeDestroyedFromItsOwnBlock) {
    std::atomic<int> after{0};
    std::promise<void> done;
    auto* q = new SerialQueue("test.selfdestroy");
    q->async([&] {
        // Both blocks are queued before the delete, so they are still pending when the object
        // goes. The promise is set by the last one, so `after` has its final value once the wait
        // ends.
        q->async([&] { ++after; });
        q->async([&] { done.set_value(); });
        delete q; // the queue drains what it holds after its object is gone
    });
    done.get_future().wait();
    EXPECT_EQ(after.load(), 1);
}

TEST(SerialQueue, DrainAllWaitsForEveryQueueAndWhatTheyQueueOnEachOther) {
    // Work handed from one queue to another is waited for too; a block that does not end within the
    // bound is reported, not waited for.
    SerialQueue a("test.drainall.a");
    SerialQueue b("test.drainall.b");
    std::atomic<int> done{0};
    // After about 50 ms `a` is empty while `b` still has a block that will queue on `a` again. One
    // pass over the queues, `a` first, would return before `done` is raised.
    a.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b.async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            a.async([&] { ++done; });
        });
    });
    EXPECT_TRUE(drainSerialQueues(std::chrono::seconds(60)));
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(drainSerialQueues(std::chrono::seconds(60))) << "idle queues drain at once";

    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    a.async([held] { held.wait(); });
    // The held block cannot end within 200 ms, so the drain gives up with false; the call after
    // the release shows that the queues still drain.
    EXPECT_FALSE(drainSerialQueues(std::chrono::milliseconds(200)));
    release.set_value();
    EXPECT_TRUE(drainSerialQueues(std::chrono::seconds(60)));
}

TEST(MainQueue, BlocksRunOnTheMainThreadInOrder) {
    EXPECT_FALSE(mainQueueAsync([] {})); // no application yet
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    std::vector<int> order;
    SerialQueue q("test.main");
    // Both blocks come from the queue's thread, and the second one quits the loop, so the first
    // has had its turn by the time exec() returns.
    q.async([&] {
        mainQueueAsync([&] {
            EXPECT_TRUE(isMainThread());
            order.push_back(1);
        });
        mainQueueAsync([&] {
            order.push_back(2);
            app.quit();
        });
    });
    QTimer::singleShot(5000, &app, &QCoreApplication::quit);
    app.exec();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(NotificationCenter, DeliversByNameAndSenderInOrder) {
    // This center is shared by the whole process, so the observers must be removed before the
    // locals they capture go out of scope.
    NotificationCenter& c = NotificationCenter::defaultCenter();
    // Only the addresses matter: they identify the senders.
    int senderA = 0, senderB = 0;
    std::vector<QString> log;
    auto t1 = c.addObserver(
        "N", nullptr, [&](const Notification& n) { log.push_back("any:" + n.userInfo["k"].toString()); });
    auto t2 = c.addObserver("N", &senderA, [&](const Notification&) { log.push_back("A"); });
    auto t3 = c.addObserver("Other", nullptr, [&](const Notification&) { log.push_back("other"); });
    c.post("N", &senderA, {{"k", "1"}});
    c.post("N", &senderB, {{"k", "2"}});
    // The first post reaches the observer for any sender and then the one for senderA, in the
    // order they were added; the second post matches only the former.
    EXPECT_EQ(log, (std::vector<QString>{"any:1", "A", "any:2"}));
    c.removeObserver(t1);
    c.removeObserver(t2);
    c.removeObserver(t3);
    log.clear();
    c.post("N", &senderA);
    EXPECT_TRUE(log.empty());
}

TEST(NotificationCenter, ObserverMayRemoveAnotherDuringDelivery) {
    NotificationCenter c;
    std::vector<int> log;
    // Declared before the first observer, which captures it by reference; the token is filled in
    // before the post that makes the observer read it.
    ObserverToken second = 0;
    c.addObserver("N", nullptr, [&](const Notification&) {
        log.push_back(1);
        // The removed observer is still due in the delivery under way and must be skipped. The
        // nested post of "M" is delivered before the outer post returns, which gives 1, 3.
        c.removeObserver(second);
        c.post("M");
    });
    second = c.addObserver("N", nullptr, [&](const Notification&) { log.push_back(2); });
    c.addObserver("M", nullptr, [&](const Notification&) { log.push_back(3); });
    c.post("N");
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST(MainQueue, ServesEachApplicationInTurn) {
    // The second round has a new application object after the first was destroyed, so a main queue
    // tied to the first one would fail here.
    for (int round = 0; round < 2; ++round) {
        int argc = 0;
        QCoreApplication app(argc, nullptr);
        bool ran = false;
        std::thread([&] {
            EXPECT_TRUE(mainQueueAsync([&] {
                ran = true;
                app.quit();
            }));
        }).join();
        QTimer::singleShot(5000, &app, &QCoreApplication::quit);
        app.exec();
        EXPECT_TRUE(ran) << "round " << round;
    }
}

TEST(MainQueue, ABlockForAnObjectRunsOnlyWhileTheObjectLives) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto* kept = new QObject(&app);
    auto* gone = new QObject(&app);
    std::vector<QString> ran;
    std::thread([&] {
        EXPECT_FALSE(mainQueueAsync(static_cast<const QObject*>(nullptr), [] {}));
        EXPECT_TRUE(mainQueueAsync(kept, [&] { ran.push_back("kept"); }));
        EXPECT_TRUE(mainQueueAsync(gone, [&] { ran.push_back("gone"); }));
        // Queued last, so the blocks before it have had their turn when the loop ends: a missing
        // "gone" was dropped, not left waiting.
        mainQueueAsync([&] { app.quit(); });
    }).join();
    delete gone; // after its block was queued, before the loop runs it
    QTimer::singleShot(5000, &app, &QCoreApplication::quit);
    app.exec();
    EXPECT_EQ(ran, (std::vector<QString>{"kept"}));
}

TEST(NotificationQueue, PostNowDeliversAtOnceAndWhenIdleOnceTheLoopIsIdleCoalesced) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    NotificationCenter c;
    int a = 0, b = 0;
    std::vector<QString> log;
    c.addObserver("N", nullptr, [&](const Notification& n) {
        log.push_back((n.sender == &a ? "a:" : "b:") + n.userInfo["v"].toString());
    });
    // std::launch::async forces another thread; with the default policy the call could run inside
    // get() on this one.
    EXPECT_FALSE(std::async(std::launch::async, [&] {
                     return c.enqueue({"N", &a, {}}, PostingStyle::PostNow);
                 }).get()); // not the main thread

    std::vector<QString> whenTaskReturned;
    auto keep = std::make_shared<int>(0);
    // The shared pointer is handed over with the first post, so the weak one can expire only once
    // the notification center has let go of it.
    std::weak_ptr<int> kept = keep;
    mainQueueAsync([&] {
        c.enqueue({"N", &a, {{"v", "1"}}}, PostingStyle::PostWhenIdle, std::move(keep));
        c.enqueue({"N", &b, {{"v", "2"}}}, PostingStyle::PostWhenIdle);
        c.enqueue({"N", &a, {{"v", "3"}}}, PostingStyle::PostWhenIdle); // takes the place of "1"
        c.enqueue({"N", &b, {{"v", "4"}}}, PostingStyle::PostNow);      // drops the waiting "2"
        // A copy taken inside the task separates what was delivered at once from what had to wait
        // for the idle loop.
        whenTaskReturned = log;
        // Posts coalesce by name and sender: "3" replaced "1", "4" dropped "2" and was delivered
        // itself, so only "3" waits.
        EXPECT_EQ(c.idleQueueCount(), 1u);
    });
    QTimer::singleShot(5000, &app, &QCoreApplication::quit);
    QTimer idle;
    // Polls for the second log entry, since the idle delivery comes at no fixed moment after the
    // task.
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (log.size() >= 2) app.quit();
    });
    idle.start(1);
    app.exec();
    EXPECT_EQ(whenTaskReturned, (std::vector<QString>{"b:4"}));
    EXPECT_EQ(log, (std::vector<QString>{"b:4", "a:3"}));
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(c.idleQueueCount(), 0u);
}
