/*
 * Exercises a redux-style store through its public calls: reducers by themselves, then stores with
 * listeners, middleware chains, thunk and promise actions, and finally key generators, memoization
 * and debug output. An action passes from dispatch through the middlewares into a queue, is
 * reduced there away from the calling thread, and the result goes to the listeners in subscription
 * order. Because of that queue, most store tests call drain() before they check state or recorded
 * calls; a check made earlier could run before the reduction. Locals captured by reference in
 * reducers and listeners are written on the queue and read after that wait.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>

using namespace qvtest;

namespace {

// By the format checked in the vocabulary test below, this is "##ActionType-Test-add##".
const QString kAdd = makeActionType(QStringLiteral("Test"), QStringLiteral("add"));

// A counter slice reducer: "add" adds its payload, Init puts 0 when the state is absent.
ReducerPtr<int> counter(const QString& key = {}, Reducer<int>::Predicate predicate = {}) {
    // The two functions answer differently: the reducing one returns an absent result for anything
    // but "add", which means no change, while the last one supplies the initial state and keeps a
    // value that is already there. With state 5 and payload 1 the first gives 6; with no state it
    // counts from 0 and gives 1.
    return Reducer<int>::make(
        key,
        [](const std::optional<int>& state, const Action& action) -> std::optional<int> {
            if (action.type() == kAdd) return state.value_or(0) + action.payload().toInt();
            return std::nullopt;
        },
        std::move(predicate),
        [](const std::optional<int>& state, const Action&) -> std::optional<int> {
            return state.value_or(0);
        });
}

// An empty reducerName addresses every reducer, so the store tests can leave it out; a name limits
// the action to the reducer with that key.
BaseAction add(int n, const QString& reducerName = {}) {
    return BaseAction(kAdd, reducerName, n);
}

} // namespace

TEST(ReduxActionVocabulary, NamesAndStatuses) {
    EXPECT_EQ(QString::fromLatin1(ActionTypes::Init), "##QVReduxKit-Init##");
    EXPECT_EQ(QString::fromLatin1(ActionTypes::Reset), "##QVReduxKit-Reset##");
    EXPECT_EQ(makeActionType("DazuMain", "updateScannedData"), "##ActionType-DazuMain-updateScannedData##");
    // Each status must survive the trip to text and back, so a status added to one conversion but
    // not to the other shows up here once it is in this list.
    for (ActionStatus s : {ActionStatus::Initializing, ActionStatus::Pending, ActionStatus::Paused,
                           ActionStatus::Fulfilled, ActionStatus::Rejected, ActionStatus::Canceled})
        EXPECT_EQ(actionStatusFromString(toString(s)), s);
    EXPECT_EQ(toString(ActionStatus::Fulfilled), "Fulfilled");
    // Parsing is case-sensitive and an unknown or empty text gives an absent result, not a default
    // status.
    EXPECT_FALSE(actionStatusFromString("fulfilled"));
    EXPECT_FALSE(actionStatusFromString(""));
}

TEST(ReduxReducer, KeyAndPredicateFilterButCommonHandlersAlwaysRun) {
    // The predicate refuses everything but "add" without 13, the initialisation action included.
    auto reducer =
        counter("A", [](const Action& a) { return a.type() == kAdd && a.payload().toInt() != 13; });
    // Each case hands its own state to reduce(), so the cases do not build on one another and
    // their order does not matter.
    struct Case {
        std::optional<int> state;
        BaseAction action;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {5, add(1, "B"), 5},                                   // another reducer's action
        {5, add(1, ""), 6},                                    // for every reducer
        {5, add(1, "A"), 6},                                   // for this one
        {std::nullopt, add(1, "B"), 1},                        // absent state: everything goes through
        {5, add(13, "A"), 5},                                  // predicate refuses
        {std::nullopt, BaseAction(ActionTypes::Init, "B"), 0}, // initial-state getter
        {7, BaseAction(ActionTypes::Init, "B"), 7},
        {5, BaseAction("other", ""), 5}, // refused by the predicate: the state as it was
    };
    // All the cases share the one reducer with key "A". The two Init cases are addressed to "B"
    // and are also refused by the predicate, yet the absent state still becomes 0 and the 7 stays
    // 7, which shows that the initial-state getter runs outside both filters.
    for (const Case& c : cases)
        EXPECT_EQ(reducer->reduce(c.state, c.action), c.expected)
            << c.action.type().toStdString() << " " << c.action.reducerName().toStdString();
    EXPECT_EQ(reducer->name(), "A");

    // A handler registered later replaces the reducer function for its type, ahead of the filter.
    reducer->addActionHander(kAdd,
                             [](const std::optional<int>&, const Action&) { return std::optional<int>(-1); });
    // The same action for "B" left the state at 5 in the first case above; now the new handler
    // answers before the key is looked at.
    EXPECT_EQ(reducer->reduce(5, add(1, "B")), -1);
    EXPECT_EQ(counter()->name(), "");
    // Here the reducing function does run and its absent result comes out as it is. That differs
    // from an action stopped by the filter, where reduce() returns the state it was given.
    EXPECT_EQ(counter()->reduce(5, BaseAction("other", "")), std::nullopt); // no change
}

TEST(ReduxStore, DispatchQueuesReductionsAndNotifiesInOrder) {
    auto store = Store<int>::createStore(counter(), 10);
    ASSERT_TRUE(store);
    // The Init action of the creation is queued and notifies too. Waiting for it here keeps its
    // notification out of what the recorders below count.
    drain(store);
    EXPECT_EQ(store->currentState(), 10); // Init kept the preloaded state

    Recorder first, second;
    auto u1 = store->subscribe(first.listener());
    auto u2 = store->subscribe(second.listener());
    // Each new listener is called at once with (absent, current).
    ASSERT_EQ(first.taken().size(), 1u);
    EXPECT_FALSE(first.taken()[0].first.isValid());
    EXPECT_EQ(first.taken()[0].second, 10);

    // Both listeners below append their number to this one list, so it shows the order of calls
    // across listeners. They skip the immediate call made on subscribing, which they recognise by
    // its absent old value.
    std::vector<int> order;
    std::mutex orderMutex;
    auto u3 = store->subscribe(makeListener([&](const QVariant& o, const QVariant&) {
        if (o.isValid()) {
            std::lock_guard lock(orderMutex);
            order.push_back(3);
        }
    }));
    auto u4 = store->subscribe(makeListener([&](const QVariant& o, const QVariant&) {
        if (o.isValid()) {
            std::lock_guard lock(orderMutex);
            order.push_back(4);
        }
    }));

    const std::thread::id caller = std::this_thread::get_id();
    // Set from the reducer on whatever thread it runs, hence atomic. It must stay false:
    // reductions belong to the queue and not to the thread that dispatches.
    std::atomic<bool> reducedOnCaller{false};
    // Replacing the reducer initialises again, as the reset test below shows. This reducer answers
    // Init with an absent result, so the state stays 10 and no extra call is recorded.
    store->replaceReducer(
        Reducer<int>::make({}, [&](const std::optional<int>& s, const Action& a) -> std::optional<int> {
            if (std::this_thread::get_id() == caller) reducedOnCaller = true;
            if (a.type() == kAdd) return s.value_or(0) + a.payload().toInt();
            if (a.type() == "same") return s;
            return std::nullopt;
        }));
    // The payloads take the state from 10 through 11, 13, 16 and 20 to 25. Distinct steps make a
    // lost or reordered action visible in the pairs checked below.
    for (int i = 1; i <= 5; ++i)
        store->dispatch(add(i));
    store->dispatch(BaseAction("same", {}));    // equal state: notifies all the same
    store->dispatch(BaseAction("nothing", {})); // absent result: no notification
    drain(store);
    EXPECT_FALSE(reducedOnCaller);
    EXPECT_EQ(store->currentState(), 25);
    const auto calls = first.taken();
    // One call came from subscribing, five from the adds and one from "same"; "nothing" adds none.
    ASSERT_EQ(calls.size(), 1u + 6u);
    int previous = 10;
    // Each old value must be the new value of the call before it, so the notifications form an
    // unbroken chain: (10, 11), (11, 13), (13, 16) and so on.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(calls[i].first, previous);
        EXPECT_EQ(calls[i].second, previous + i);
        previous += i;
    }
    EXPECT_EQ(calls[6].first, 25);
    EXPECT_EQ(calls[6].second, 25);
    EXPECT_EQ(second.taken().size(), calls.size());
    // Six notifications for two listeners. The strict alternation of 3 and 4 then shows that one
    // notification reaches all its listeners, in the order they subscribed, before the next
    // begins.
    ASSERT_EQ(order.size(), 12u);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i % 2 == 0 ? 3 : 4);

    // An unsubscribed listener hears nothing more; twice is harmless; unsubscribe() removes all.
    u1->unsubscribe();
    // The second call must change nothing, in particular not remove another listener: the second
    // recorder still gets the next action.
    u1->unsubscribe();
    store->dispatch(add(1));
    drain(store);
    EXPECT_EQ(first.taken().size(), calls.size());
    EXPECT_EQ(second.taken().size(), calls.size() + 1);
    store->unsubscribe();
    store->dispatch(add(1));
    drain(store);
    EXPECT_EQ(second.taken().size(), calls.size() + 1);
    EXPECT_TRUE(store->listeners().empty());
}

// One listener changes the subscriptions and dispatches while it is being notified. The steps are
// 0 to 1, heard by the first listener, and 1 to 2, heard by the late one alone.
TEST(ReduxStore, ListenersMaySubscribeUnsubscribeAndDispatchFromInsideNext) {
    auto store = Store<int>::createStore(counter(), 0);
    drain(store); // the creation's Init notifies too
    Recorder late;
    UnsubscriberPtr self;
    UnsubscriberPtr lateUnsub;
    std::atomic<int> heard{0};
    // subscribe() calls the listener before it returns, when self is still empty. The check for an
    // absent old value leaves that call at once, so self is set by the time the listener uses it.
    self = store->subscribe(makeListener([&](const QVariant& o, const QVariant& n) {
        if (!o.isValid()) return;
        ++heard;
        if (n.toInt() == 1) {
            // Subscribing inside a notification also makes the immediate call, so the late
            // listener starts with (absent, 1) and must not be given the running 0 to 1
            // notification as well.
            lateUnsub = store->subscribe(late.listener());
            store->dispatch(add(1)); // queued behind this reduction
            self->unsubscribe();
        }
    }));
    store->dispatch(add(1));
    drain(store);
    // The nested add is queued while the first reduction runs, possibly behind the block the first
    // drain waits for. The second drain is queued after it and so covers it.
    drain(store);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(store->currentState(), 2);
    const auto lateCalls = late.taken();
    ASSERT_EQ(lateCalls.size(), 2u);
    EXPECT_EQ(lateCalls[0].second, 1); // first call with the current state
    EXPECT_EQ(lateCalls[1].first, 1);
    EXPECT_EQ(lateCalls[1].second, 2);
}

TEST(ReduxStore, ResetAddressesOneReducerAndReplaceReducerReinitialises) {
    // Builds a reducer that owns one key of a shared map. The map is copied, changed at that key
    // and returned, so the entries of the other reducers are carried along.
    auto resettable = [](const QString& key, int initial) {
        auto r = Reducer<QVariantMap>::make(
            key, [key](const std::optional<QVariantMap>& s, const Action& a) -> std::optional<QVariantMap> {
                if (a.type() != QLatin1String(ActionTypes::Reset)) return std::nullopt;
                QVariantMap m = s.value_or(QVariantMap());
                m[key] = 0;
                return m;
            });
        // Registered as a handler, so it runs for Init whatever name the action carries. It leaves
        // an existing entry alone, which is what lets a later initialisation add keys without
        // undoing the current values.
        r->addActionHander(ActionTypes::Init,
                           [key, initial](const std::optional<QVariantMap>& s, const Action&) {
                               QVariantMap m = s.value_or(QVariantMap());
                               if (!m.contains(key)) m[key] = initial;
                               return std::optional<QVariantMap>(m);
                           });
        return r;
    };
    auto store = Store<QVariantMap>::createStore(
        ReducerHelper::compose<QVariantMap>({resettable("a", 1), resettable("b", 2)}), QVariantMap());
    drain(store);
    EXPECT_EQ(store->currentState(), (QVariantMap{{"a", 1}, {"b", 2}}));
    // The reset carries the name "b", so the key filter stops it at the reducer for "a": {a: 1, b:
    // 2} becomes {a: 1, b: 0}.
    store->dispatchResetAction("b");
    drain(store);
    EXPECT_EQ(store->currentState(), (QVariantMap{{"a", 1}, {"b", 0}}));

    // The new reducer knows just "c", yet "a" and "b" remain: replacing a reducer runs Init over
    // the present state and does not start from an empty one.
    store->replaceReducer(resettable("c", 3));
    drain(store);
    EXPECT_EQ(store->currentState(), (QVariantMap{{"a", 1}, {"b", 0}, {"c", 3}}));
}

// A reader polls the state while another thread keeps the queue busy. Every state written has
// equal x and y, so a difference can come only from a read that mixes two states.
TEST(ReduxStore, StateReadsAreWholeWhileReducing) {
    auto store = Store<QVariantMap>::createStore(
        Reducer<QVariantMap>::make({},
                                   [](const std::optional<QVariantMap>&, const Action& a) {
                                       const int n = a.payload().toInt();
                                       return std::optional<QVariantMap>(QVariantMap{{"x", n}, {"y", n}});
                                   }),
        QVariantMap{{"x", 0}, {"y", 0}});
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            store->dispatch(BaseAction("set", {}, i));
        // The flag is raised after the queue has emptied, so the reader polls during the
        // reductions and the last state is in place when the loop ends.
        drain(store);
        done = true;
    });
    int torn = 0;
    while (!done) {
        // One read is copied and both values are taken from the copy. Two separate calls of
        // currentState() could lawfully see different states and would count as torn.
        const QVariantMap m = *store->currentState();
        torn += m.value("x") != m.value("y");
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(store->currentState()->value("x"), 1999);
}

TEST(ReduxStore, MayBeReleasedWhileItsOwnQueueRuns) {
    // The last reference goes away inside a reduction, so the store is destroyed on its own queue.
    std::promise<void> released;
    // A shared future can be copied, which the reducer function needs because it is held by value;
    // the shared pointer to the other promise serves the same end.
    std::shared_future<void> go = released.get_future().share();
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> running = entered->get_future();
    auto store = Store<int>::createStore(
        Reducer<int>::make({},
                           [go, entered](const std::optional<int>& s, const Action&) -> std::optional<int> {
                               // A promise can be set just once, so this reducer allows a single
                               // reduction. The test dispatches nothing beyond the Init of the
                               // creation.
                               entered->set_value();
                               go.wait();
                               return s.value_or(0) + 1;
                           }),
        0);
    // Without this wait the references below could be dropped before the reduction had begun, and
    // the store might be destroyed on the test's own thread instead.
    running.wait(); // the Init reduction holds the store now
    std::weak_ptr<Store<int>> weak = store;
    auto u = store->subscribe(makeListener([](const QVariant&, const QVariant&) {}));
    store->unsubscribe(); // the unsubscriber no longer matters, but it holds the store
    u.reset();
    store.reset();
    released.set_value();
    // The destruction happens on another thread at a time the test cannot wait for directly, so it
    // polls for up to 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !weak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(weak.expired());
}

namespace {
// A middleware that records what it sees, then passes on; with `bounce`, dispatches a marker action
// through its dispatch argument.
Middleware<int> recording(const QString& name, std::vector<QString>& seen, std::mutex& m,
                          bool bounce = false) {
    // A middleware is three functions deep: the first receives the dispatch argument, the second
    // the next link, and the third handles each action. The innermost copies name, dispatch and
    // next because it outlives the calls that made it, whereas seen and m are references and must
    // outlive the store.
    return Middleware<int>{name, [name, &seen, &m, bounce](const DispatchFunction& dispatch, const auto&) {
                               return [name, &seen, &m, bounce, dispatch](const DispatchFunction& next) {
                                   return DispatchFunction([=, &seen, &m](const ActionPtr& action) {
                                       {
                                           // The lock ends before next() is called. M1 and M2
                                           // share this mutex and run nested on one thread, so
                                           // holding it further would lock it twice.
                                           std::lock_guard lock(m);
                                           seen.push_back(name + ":" + action->type());
                                       }
                                       if (bounce && action->type() == kAdd)
                                           dispatch(makeAction<BaseAction>("bounced", QString()));
                                       return next(action);
                                   });
                               };
                           }};
}
} // namespace

// M1 stands first in the list and sees the action first. M2 sends its marker through the dispatch
// argument before passing the action on, so the marker is queued ahead of it.
TEST(ReduxMiddleware, ChainOrderAndDispatchArgumentSkipsTheChain) {
    std::vector<QString> seen;
    std::mutex m;
    std::vector<QString> reduced;
    auto reducer =
        Reducer<int>::make({}, [&](const std::optional<int>& s, const Action& a) -> std::optional<int> {
            reduced.push_back(a.type());
            return s;
        });
    auto enhancer =
        Middleware<int>::applyMiddleware({recording("M1", seen, m), recording("M2", seen, m, true)});
    auto store = StoreCreator<int>::plain().createStore(reducer, 0, enhancer);
    ASSERT_TRUE(store);
    seen.clear();
    store->dispatch(add(1));
    drain(store);
    // "bounced" is missing from this list although it was reduced, which shows that the dispatch
    // argument leads past both middlewares.
    EXPECT_EQ(seen, (std::vector<QString>{"M1:" + kAdd, "M2:" + kAdd}));
    // Init (from creation, before the chain existed), then the bounce reaches the reducers before
    // the action that caused it.
    EXPECT_EQ(reduced, (std::vector<QString>{ActionTypes::Init, "bounced", kAdd}));
    EXPECT_EQ(Logger::middleware<int>().name, "Logger");
}

TEST(ReduxMiddleware, FailuresPassToTheCallerUnlessThunkOrPromiseDropThem) {
    // Throws on "add" and otherwise returns the action without calling the next link, so nothing
    // gets from it to the reducers.
    auto failing = Middleware<int>{"Fail", [](const DispatchFunction&, const auto&) {
                                       return [](const DispatchFunction&) {
                                           return DispatchFunction([](const ActionPtr& a) -> ActionPtr {
                                               if (a->type() == kAdd) throw std::runtime_error("refused");
                                               return a;
                                           });
                                       };
                                   }};
    auto plain =
        StoreCreator<int>::plain().createStore(counter(), 0, Middleware<int>::applyMiddleware({failing}));
    // The chain runs inside dispatch() on the calling thread, so the exception arrives here and
    // not on the queue.
    EXPECT_THROW(plain->dispatch(add(1)), std::runtime_error);

    // The same failing link stands behind each of the two in turn. Either one swallows the
    // exception, and dispatch() returns the very action it was given, so a caller cannot tell from
    // the result that the action was dropped.
    for (const Middleware<int>& front : {Thunk::middleware<int>(), Promise().middleware<int>()}) {
        auto store = StoreCreator<int>::plain().createStore(
            counter(), 0, Middleware<int>::applyMiddleware({front, failing}));
        const ActionPtr action = makeAction<BaseAction>(kAdd, QString(), 1);
        ActionPtr result;
        EXPECT_NO_THROW(result = store->dispatch(action)) << front.name.toStdString();
        EXPECT_EQ(result, action);
    }
}

TEST(ReduxStore, AReplacedDispatchFunctionRunsToItsEnd) {
    auto store = Store<int>::createStore(counter(), 0);
    const DispatchFunction base = store->dispatchFunction();
    std::vector<int> stood;
    // A stand-in that hands the store back to the base dispatch (an empty function) while it runs,
    // then passes the action on through what it holds: it must still be there.
    store->replaceDispatchFunction([&stood, &store, base](const ActionPtr& a) -> ActionPtr {
        stood.push_back(a->payload().toInt());
        store->replaceDispatchFunction({});
        return base(a);
    });
    store->dispatch(add(2));
    store->dispatch(add(3)); // the base again: the stand-in does not see it
    drain(store);
    EXPECT_EQ(stood, std::vector<int>{2});
    EXPECT_EQ(store->currentState(), 5);
}

// The thunk action itself is never reduced: its type is missing from the list checked at the end.
// What its function dispatches goes straight to the queue.
TEST(ReduxThunk, RunsTheFunctionInsteadOfReducing) {
    std::vector<QString> reduced;
    std::mutex m;
    auto reducer =
        Reducer<int>::make({}, [&](const std::optional<int>& s, const Action& a) -> std::optional<int> {
            std::lock_guard lock(m);
            reduced.push_back(a.type());
            return a.type() == kAdd ? std::optional<int>(s.value_or(0) + a.payload().toInt()) : s;
        });
    auto store = StoreCreator<int>::plain().createStore(
        reducer, 5,
        Middleware<int>::applyMiddleware(
            {Thunk::middleware<int>(), Promise().middleware<int>(), Logger::middleware<int>()}));
    // Puts Init at the head of the reduced list before the thunk adds to it.
    drain(store);
    int calls = 0;
    bool innerRan = false;
    QVariant seenState;
    const ActionPtr thunk = makeAction<AsyncAction>(
        "thunk", QString(), QVariant(), QVariant(), false,
        [&](const DispatchFunction& dispatch, const AsyncAction::GetState& getState) {
            ++calls;
            seenState = getState();
            // Dispatching has to work from a foreign thread too. The join makes sure this add is
            // queued before "inner", which fixes the order expected below.
            std::thread([dispatch] { dispatch(makeAction<BaseAction>(kAdd, QString(), 2)); }).join();
            // What goes through the dispatch argument skips the middlewares: this one is reduced
            // as it is, not run.
            dispatch(makeAction<AsyncAction>("inner", QString(), QVariant(), QVariant(), false,
                                             [&](const auto&, const auto&) { innerRan = true; }));
        });
    EXPECT_EQ(store->dispatch(thunk), thunk);
    drain(store);
    EXPECT_EQ(calls, 1);
    // The state was read before the inner add was dispatched, so it is 5, while the final state is
    // 5 + 2.
    EXPECT_EQ(seenState, 5);
    EXPECT_EQ(store->currentState(), 7);
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(reduced, (std::vector<QString>{ActionTypes::Init, kAdd, "inner"}));
}

TEST(ReduxPromise, ReportsStatusSequence) {
    struct Seen {
        QString type, reducerName;
        ActionStatus status;
        QVariant payload;
        bool error;
    };
    std::vector<Seen> seen;
    std::mutex m;
    auto reducer =
        Reducer<int>::make({}, [&](const std::optional<int>& s, const Action& a) -> std::optional<int> {
            // Keeps just the status reports, so the Init of the creation does not enter the list.
            if (auto* changed = dynamic_cast<const StatusChangedAction*>(&a)) {
                std::lock_guard lock(m);
                seen.push_back({a.type(), a.reducerName(), changed->status(), a.payload(), a.error()});
            }
            return s;
        });
    auto store = StoreCreator<int>::plain().createStore(
        reducer, 0,
        Middleware<int>::applyMiddleware({Thunk::middleware<int>(), Promise().middleware<int>()}));

    // Holds the rejected callback after the promise function has returned, to show that a callback
    // can be called later and from another thread.
    PromiseAction::Callback later;
    const ActionPtr action =
        makeAction<PromiseAction>("load", "Slice", "start", QVariant(), false,
                                  [&](const auto& pending, const auto& fulfilled, const auto& rejected) {
                                      pending(1);
                                      fulfilled(QVariant());
                                      later = rejected;
                                  });
    EXPECT_EQ(store->dispatch(action), action);
    std::thread([&] { later("boom"); }).join();
    drain(store);
    // The first of the four is made by the middleware itself: Initializing, with the payload
    // "start" of the action. The other three come from the callbacks and carry their arguments.
    ASSERT_EQ(seen.size(), 4u);
    const ActionStatus statuses[] = {ActionStatus::Initializing, ActionStatus::Pending,
                                     ActionStatus::Fulfilled, ActionStatus::Rejected};
    const QVariant payloads[] = {"start", 1, QVariant(), "boom"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].type, "load");
        EXPECT_EQ(seen[i].reducerName, "Slice");
        EXPECT_EQ(seen[i].status, statuses[i]);
        EXPECT_EQ(seen[i].payload, payloads[i]);
        // Only the rejected report, the last one, is marked as an error.
        EXPECT_EQ(seen[i].error, i == 3);
    }

    seen.clear();
    // A promise that calls none of its callbacks still yields the initial report, and nothing
    // else.
    store->dispatch(makeAction<PromiseAction>("silent", "", QVariant(), QVariant(), false,
                                              [](const auto&, const auto&, const auto&) {}));
    drain(store);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, ActionStatus::Initializing);
}

// Failures behind the promise middleware: the first report's goes to the caller of dispatch and the
// promise is never run; a callback's goes to the caller of that callback.
TEST(ReduxPromise, ReportFailuresReachTheirCaller) {
    std::atomic<bool> refuse{true};
    // Stands behind the promise middleware, so the status reports pass through it on their way to
    // the reducers. The switch lets the test choose which report is refused.
    auto failing =
        Middleware<int>{"Fail", [&refuse](const DispatchFunction&, const auto&) {
                            return [&refuse](const DispatchFunction& next) {
                                return DispatchFunction([&refuse, next](const ActionPtr& a) {
                                    if (refuse && dynamic_cast<const StatusChangedAction*>(a.get()))
                                        throw std::runtime_error("refused");
                                    return next(a);
                                });
                            };
                        }};
    auto store = StoreCreator<int>::plain().createStore(
        counter(), 0, Middleware<int>::applyMiddleware({Promise().middleware<int>(), failing}));
    bool promiseRan = false;
    EXPECT_THROW(store->dispatch(makeAction<PromiseAction>(
                     "load", "", QVariant(), QVariant(), false,
                     [&](const auto&, const auto&, const auto&) { promiseRan = true; })),
                 std::runtime_error);
    EXPECT_FALSE(promiseRan);

    // The first report must get through now, or the promise function would not run and there would
    // be no callback to keep.
    refuse = false;
    PromiseAction::Callback fulfilled;
    store->dispatch(
        makeAction<PromiseAction>("load", "", QVariant(), QVariant(), false,
                                  [&](const auto&, const auto& f, const auto&) { fulfilled = f; }));
    ASSERT_TRUE(fulfilled);
    // Refusing again only after dispatch() has returned makes the callback's own report the one
    // that fails.
    refuse = true;
    EXPECT_THROW(fulfilled(1), std::runtime_error);
    drain(store);
}

TEST(ReduxSupport, GeneratorsAndMemoize) {
    // The start value is counted up before it is handed out, so a generator started at 0 gives 1
    // first.
    NumKeyGenerator gen(0);
    EXPECT_EQ(gen.generate(), 1u);
    EXPECT_EQ(gen.generate(), 2u);

    const QString uuid = UUIDGenerator().generate();
    // The expected form is upper-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits, without
    // braces.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
    EXPECT_NE(uuid, UUIDGenerator().generate());

    std::map<int, int> computed;
    // The function recurses through self, the memoizing wrapper, and not through itself, so the
    // inner results are cached as well. Without that, fib(80) would take an exponential number of
    // calls.
    auto fib = defaultMemoize<int, std::uint64_t>([&](const auto& self, const int& n) -> std::uint64_t {
        ++computed[n];
        return n < 2 ? n : self(n - 1) + self(n - 2);
    });
    EXPECT_EQ(fib(80), 23416728348467685ull);
    EXPECT_EQ(fib(80), 23416728348467685ull);
    // The arguments 0 to 80 are each computed once, and the second fib(80) adds nothing to the
    // counts.
    EXPECT_EQ(computed.size(), 81u);
    for (const auto& [n, count] : computed)
        EXPECT_EQ(count, 1) << n;
}

TEST(ReduxSupport, DebugPrintIsSilentUnlessAHandlerIsSet) {
    QStringList messages;
    // The handler refers to the local list, so it has to be taken off again before the test ends.
    setDebugPrintHandler(
        [&](const QString& message, const char*, const char*, int) { messages.push_back(message); });
    AnyWrapper number(5);
    EXPECT_FALSE(number.get("key"));
    EXPECT_FALSE(number < AnyWrapper("a"));
    setDebugPrintHandler({});
    // The same failed access as before, now without a handler: the result is still false, but the
    // list stays at two messages.
    EXPECT_FALSE(number.get("key"));
    EXPECT_EQ(messages, (QStringList{"Can not access data by key.", "Unknown type!"}));
}
