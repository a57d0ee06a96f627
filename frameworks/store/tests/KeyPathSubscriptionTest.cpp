/*
 * Checks how listeners follow single values inside a store's state, first through key-path
 * subscriptions and then through view models that turn several paths into one map of named values.
 * A test changes the state by dispatching, drains the store so its notifications have run, and
 * then compares the recorded pairs of old and new value. View-model tests must also process Qt
 * events, because callbacks for later changes wait on the main thread. The remaining tests put
 * threads against each other while listeners leave, and rely on flags, promises and watchdog
 * threads to make a bad interleaving show up as a failure.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPoint>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

using namespace qvtest;

namespace {

// A store whose "set" action replaces the state with its payload and "inc" adds 1 under "counter".
StorePtr<StateDict> makeStore(const StateDict& initial) {
    auto store = Store<StateDict>::createStore(
        Reducer<StateDict>::make(
            {},
            [](const std::optional<StateDict>& s, const Action& a) -> std::optional<StateDict> {
                // The payload becomes the whole state and is not merged, so a key left out of it
                // disappears.
                if (a.type() == "set") return a.payload().toMap();
                if (a.type() == "inc") {
                    StateDict next = s.value_or(StateDict());
                    // A missing counter reads as 0, so the first "inc" on an empty state gives 1.
                    next["counter"] = next.value("counter").toInt() + 1;
                    return next;
                }
                return std::nullopt;
            }),
        initial);
    drain(store);
    return store;
}

void set(const StorePtr<StateDict>& store, const StateDict& state) {
    // The drain makes the call act as if synchronous: when it returns, recorders can be compared
    // at once.
    store->dispatch(BaseAction("set", "", state));
    drain(store);
}

StateDict folders(int count) {
    // Only the count varies; the name stays "f", so going from folders(3) to folders(4) changes
    // one path and leaves "Folders.name" equal.
    return {{"Folders", QVariantMap{{"count", count}, {"name", "f"}}}};
}

std::shared_ptr<KVSubscription<StateDict>> rootOf(const StorePtr<StateDict>& store) {
    // Finds the root through the store's own listener list, so a null result means that no
    // key-value observer is attached at that moment.
    for (const ListenerPtr& l : store->listeners())
        if (l->isKeyValueObserver()) return std::dynamic_pointer_cast<KVSubscription<StateDict>>(l);
    return nullptr;
}

using Calls = std::vector<std::pair<QVariant, QVariant>>;

} // namespace

TEST(ReduxKeyPathSubscription, HearsOnlyWhenTheValueChanges) {
    auto store = makeStore(folders(3));
    Recorder a, b;
    UnsubscriberPtr ua = store->subscribe(a.listener(), "Folders.count");
    UnsubscriberPtr ub = store->subscribe(b.listener(), "Folders.count");
    ASSERT_TRUE(ua && ub);
    // No dispatch or drain has happened since subscribing, so this starting call, with an absent
    // old value, was made inside subscribe itself.
    EXPECT_EQ(a.taken(), (Calls{{absent(), 3}}));

    set(store, folders(3));                                           // same value: nothing
    set(store, {{"Folders", QVariantMap{{"count", 3.0}}}, {"x", 1}}); // equal number, other changes
    set(store, folders(4));
    set(store, folders(3));
    set(store, {}); // Folders removed
    set(store, {}); // absent in both: nothing
    // The six sets step the count through 3, 3.0, 4, 3, absent, absent. Three of them are changes,
    // which with the starting call makes four pairs.
    const Calls expected{{absent(), 3}, {3, 4}, {4, 3}, {3, absent()}};
    EXPECT_EQ(a.taken(), expected);
    EXPECT_EQ(b.taken(), expected);

    ua->unsubscribe();
    set(store, folders(9));
    EXPECT_EQ(a.taken().size(), expected.size());
    // The state was empty before this set, so the remaining listener sees the count arrive from
    // absent, not from the last number it heard.
    EXPECT_EQ(b.taken().back(), (std::pair<QVariant, QVariant>(absent(), 9)));
    ub->unsubscribe(); // an attached observer holds its store until then
}

TEST(ReduxKeyPathSubscription, AbsentPathsOpaqueValuesAndIndexes) {
    auto store = makeStore({{"list", QVariantList{"a", "b"}}, {"opaque", QVariant::fromValue(QPoint(1, 2))}});
    Recorder missing, opaque, first;
    auto u1 = store->subscribe(missing.listener(), "no.such.path");
    auto u2 = store->subscribe(opaque.listener(), "opaque");
    auto u3 = store->subscribe(first.listener(), "list.[0]");
    // A path that leads nowhere is still accepted and gets its starting call, with both sides
    // absent.
    EXPECT_EQ(missing.taken(), (Calls{{absent(), absent()}}));
    EXPECT_EQ(first.taken(), (Calls{{absent(), "a"}}));

    set(store, {{"list", QVariantList{"a"}}, {"opaque", QVariant::fromValue(QPoint(1, 2))}});
    EXPECT_EQ(missing.taken().size(), 1u);
    // The list shrank from two elements to one, but element 0 is still "a", so the index path
    // stays quiet.
    EXPECT_EQ(first.taken().size(), 1u);
    EXPECT_EQ(opaque.taken().size(), 2u); // opaque values count as changed every time
    // An empty path is refused with a null unsubscriber, which callers must check before using it.
    EXPECT_FALSE(store->subscribe(missing.listener(), ""));
    for (const UnsubscriberPtr& u : {u1, u2, u3})
        u->unsubscribe();
}

TEST(ReduxKeyPathSubscription, ObserversDetachWithTheirLastListener) {
    auto store = makeStore(folders(1));
    EXPECT_FALSE(rootOf(store));
    Recorder r;
    auto u1 = store->subscribe(r.listener(), "Folders.count");
    auto u2 = store->subscribe(r.listener(), "Folders.name");
    auto root = rootOf(store);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->keyPathInfo().keyPath, QString::fromLatin1(kKeyValueObserversKeyPath));
    EXPECT_EQ(root->listenerCount(), 2u); // one key-path observer per subscription
    // The store hands out the root that is already attached instead of building a second one.
    EXPECT_EQ(store->asObservable(), std::static_pointer_cast<ObservableType>(root));

    u1->unsubscribe();
    EXPECT_EQ(rootOf(store), root);
    u2->unsubscribe();
    // The repeated call checks that unsubscribing twice is harmless, even when the first call has
    // already detached the root.
    u2->unsubscribe();
    EXPECT_FALSE(rootOf(store)); // detached from the store with its last observer
    EXPECT_TRUE(root->isDetached());
    EXPECT_FALSE(root->subscribe(r.listener())); // and never reused

    auto u3 = store->subscribe(r.listener(), "Folders.count");
    ASSERT_TRUE(rootOf(store));
    // The local pointer keeps the old root alive, so a new root cannot land on the same address
    // and the comparison is meaningful.
    EXPECT_NE(rootOf(store), root);
    u3->unsubscribe();

    const QVKeyPathInfo info("a.b.c");
    EXPECT_EQ(info.domainKey, "a");
    // The split is at the first dot: the head picks the slice and everything after it stays
    // together. A single segment leaves an empty rest.
    EXPECT_EQ(info.subKeyPath, "b.c");
    EXPECT_EQ(keyPathTuple("single"), (std::pair<QString, QString>("single", "")));
    // Creation needs both a store and a path; either one missing yields null.
    EXPECT_FALSE(KVSubscription<StateDict>::make("x", nullptr, nullptr));
    EXPECT_FALSE(KVSubscription<StateDict>::make("", store, nullptr));
}

TEST(ReduxKeyPathSubscription, NoCallAfterUnsubscribeHasReturned) {
    // A listener that unsubscribes during a notification pass may be destroyed as soon as its
    // unsubscribe() returns, so the pass must not call it after that.
    auto store = makeStore({{"counter", 0}});
    std::shared_ptr<ObservableType> root = store->asObservable();
    std::atomic<bool> returned{false};
    std::atomic<bool> calledAfterReturn{false};
    std::atomic<bool> firstChange{true};
    std::promise<void> inPass;
    auto slow = root->subscribe(makeListener([&](const QVariant&, const QVariant&) {
        // A promise can be fulfilled only once, so later calls must leave before set_value.
        if (!firstChange.exchange(false)) return;
        inPass.set_value();
        // Holds the pass open until the other listener has left, but for about 200 ms at most.
        // Without that limit, an unsubscribe that waits for the pass to end would hang the test.
        for (int i = 0; i < 100 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }));
    auto leaving = root->subscribe(makeListener([&](const QVariant&, const QVariant&) {
        if (returned) calledAfterReturn = true;
    }));
    store->dispatch(BaseAction("inc", ""));
    inPass.get_future().wait();
    std::thread([&] {
        leaving->unsubscribe();
        // Set only after unsubscribe has come back, so a listener call that reads true is
        // certainly too late.
        returned = true;
    }).join();
    // The pass has to finish before the flag is read, or a late call could go unnoticed.
    drain(store);
    EXPECT_FALSE(calledAfterReturn);
    slow->unsubscribe();
    EXPECT_FALSE(rootOf(store));
}

TEST(ReduxKeyPathSubscription, LeavingInsideAPassWhileAnotherThreadLeaves) {
    // A listener leaving from inside a notification pass already holds the store's lock when it
    // takes the observer's; a thread leaving the same observer at that moment must not hold the
    // observer's lock while it waits for the store's.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        // Allows about five seconds, then aborts, because a deadlocked thread could not report a
        // failure or be joined.
        for (int i = 0; i < 100 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished) {
            std::fputs("deadlock: two listeners leaving at once\n", stderr);
            std::abort();
        }
    });
    auto store = makeStore({{"counter", 0}});
    std::shared_ptr<ObservableType> root = store->asObservable();
    std::promise<void> inPass;
    // Declared before the listener that captures it by reference; it is assigned when subscribe
    // returns, and the dispatch that makes the listener use it comes later.
    UnsubscriberPtr self;
    auto other = root->subscribe(makeListener([](const QVariant&, const QVariant&) {}));
    self = root->subscribe(makeListener([&](const QVariant& o, const QVariant&) {
        // A call without an old value is not the change under test, and during subscribe the
        // unsubscriber would still be null.
        if (!o.isValid()) return;
        inPass.set_value();
        // Gives the main thread time to start its own unsubscribe while this pass is still
        // running.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        self->unsubscribe();
    }));
    store->dispatch(BaseAction("inc", ""));
    inPass.get_future().wait();
    other->unsubscribe();
    drain(store);
    finished = true;
    watchdog.join();
    EXPECT_EQ(std::dynamic_pointer_cast<KVSubscription<StateDict>>(root)->listenerCount(), 0u);
    EXPECT_FALSE(rootOf(store));
}

namespace {
// Both vectors grow by one per callback, so the same index describes the same call.
struct PropsLog {
    std::vector<QVariantMap> props;
    std::vector<bool> onMain;
    auto handler() {
        return [this](const QVariantMap& p) {
            props.push_back(p);
            onMain.push_back(QThread::currentThread() == qApp->thread());
        };
    }
};

void settle(const StorePtr<StateDict>& store) {
    // Draining first lets the store queue its main-thread callbacks; processing events first would
    // leave them waiting.
    drain(store);
    QCoreApplication::processEvents();
}
} // namespace

TEST(ReduxViewModel, HandsMappedValuesToTheMainThread) {
    int argc = 0;
    // Must exist before any callback is logged, since the handler asks qApp for its thread.
    QCoreApplication app(argc, nullptr);
    auto store = makeStore(folders(3));
    QVKVSViewModel<StateDict> vm;
    PropsLog log;
    vm.connect(store, {{"count", "Folders.count"}}, log.handler());
    ASSERT_EQ(log.props.size(), 1u); // the first callback comes from connect itself
    EXPECT_EQ(log.props[0], (QVariantMap{{"count", 3}}));

    set(store, folders(4));
    EXPECT_EQ(log.props.size(), 1u); // queued on the main thread, not run on the store's
    QCoreApplication::processEvents();
    ASSERT_EQ(log.props.size(), 2u);
    EXPECT_EQ(log.props[1], (QVariantMap{{"count", 4}}));
    set(store, folders(4));
    settle(store);
    EXPECT_EQ(log.props.size(), 2u);
    EXPECT_EQ(log.onMain, (std::vector<bool>{true, true}));

    // An empty map leaves the connection as it was.
    vm.connect(store, {}, [](const QVariantMap&) { FAIL(); });
    set(store, folders(5));
    settle(store);
    // The old handler hears 5 and the failing one is not called, so the second connect replaced
    // nothing.
    EXPECT_EQ(log.props.back(), (QVariantMap{{"count", 5}}));

    // Callbacks still queued when the view model disconnects are dropped.
    set(store, folders(6));
    vm.unConnectFromStore();
    QCoreApplication::processEvents();
    set(store, folders(7));
    settle(store);
    EXPECT_EQ(log.props.back(), (QVariantMap{{"count", 5}}));
    EXPECT_FALSE(vm.isConnected());
}

TEST(ReduxViewModel, TwoPathsAndSlicesThatAppearLater) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto store = makeStore(folders(1));
    QVKVSViewModel<StateDict> vm;
    PropsLog log;
    vm.connect(store, {{"count", "Folders.count"}, {"later", "Later.value"}}, log.handler());
    // A path without a value is left out of the map instead of appearing as an empty entry.
    EXPECT_EQ(log.props, (std::vector<QVariantMap>{{{"count", 1}}}));

    StateDict withLater = folders(1);
    withLater["Later"] = QVariantMap{{"value", "v1"}};
    set(store, withLater); // the new slice alone: not yet in both states, no change
    settle(store);
    EXPECT_EQ(log.props.size(), 1u);

    withLater["Folders"] = QVariantMap{{"count", 2}};
    set(store, withLater); // either entry changing hands both
    settle(store);
    ASSERT_EQ(log.props.size(), 2u);
    EXPECT_EQ(log.props[1], (QVariantMap{{"count", 2}, {"later", "v1"}}));
}

TEST(ReduxViewModel, StressSubscribingOnTheMainThreadWhileTheStoreNotifies) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    // A deadlock would hang the test; fail it clearly instead.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            std::fputs("deadlock: the stress test did not finish\n", stderr);
            std::abort();
        }
    });

    constexpr int kCount = 3000;
    auto store = makeStore({{"counter", 0}});
    QVKVSViewModel<StateDict> steady;
    std::vector<int> steadySeen;
    steady.connect(store, {{"c", "counter"}},
                   [&](const QVariantMap& p) { steadySeen.push_back(p.value("c").toInt()); });
    Recorder steadyPath;
    auto steadyUnsub = store->subscribe(steadyPath.listener(), "counter");

    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            store->dispatch(BaseAction("inc", ""));
    });

    // Churn: view models and key-path listeners come and go on the main thread.
    int churnRounds = 0;
    bool gapSeen = false;
    // Runs until all increments are reduced and for at least 50 rounds, so a fast producer cannot
    // end the churn early.
    while (store->currentState()->value("counter").toInt() < kCount || churnRounds < 50) {
        QVKVSViewModel<StateDict> passing;
        passing.connect(store, {{"c", "counter"}}, [](const QVariantMap&) {});
        Recorder r;
        auto u = store->subscribe(r.listener(), "counter");
        QCoreApplication::processEvents();
        std::this_thread::yield();
        u->unsubscribe();
        // While subscribed it heard of every change after the value it started with. Its first
        // call (on this thread) and the first change (on the store's) may cross, in either order.
        const auto calls = r.taken();
        std::optional<int> start;
        std::vector<std::pair<int, int>> changes;
        for (const auto& [o, n] : calls) {
            if (!o.isValid()) {
                // A second starting call counts as an error too.
                if (start) gapSeen = true;
                start = n.toInt();
            } else {
                changes.emplace_back(o.toInt(), n.toInt());
            }
        }
        if (!start) gapSeen = true;
        // With a start of 5, a first change of 5 to 6 follows on and 4 to 5 merely crossed the
        // starting call, but 7 to 8 means that changes were missed.
        if (start && !changes.empty() && changes.front().first > *start) gapSeen = true;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            // Each change must be one step and begin where the previous one ended: (5,6), (6,7)
            // passes, while (5,6), (7,8) does not.
            if (changes[i].second != changes[i].first + 1) gapSeen = true;
            if (i > 0 && changes[i].first != changes[i - 1].second) gapSeen = true;
        }
        ++churnRounds;
    }
    // The order matters: all dispatches are made, then reduced and notified, and then the queued
    // view-model callbacks run.
    producer.join();
    drain(store);
    QCoreApplication::processEvents();
    finished = true;
    watchdog.join();
    steadyUnsub->unsubscribe();

    EXPECT_FALSE(gapSeen);
    // The starting 0 plus 3000 increments makes 3001 entries; merging queued callbacks would give
    // fewer.
    ASSERT_EQ(steadySeen.size(), std::size_t(kCount + 1));
    for (int i = 0; i <= kCount; ++i)
        ASSERT_EQ(steadySeen[i], i);
    const auto pathCalls = steadyPath.taken();
    ASSERT_EQ(pathCalls.size(), std::size_t(kCount + 1));
    // Starts at 1 because entry 0 is the starting call.
    for (int i = 1; i <= kCount; ++i)
        ASSERT_EQ(pathCalls[i].second.toInt(), i);
}
