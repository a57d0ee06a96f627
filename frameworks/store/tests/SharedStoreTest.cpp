// The process-wide store. Each test uses its own slice keys; the first one needs a fresh process.
#include "TestSupport.h"

#include "QVReduxKit/ReduxViewController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace qvtest;

namespace {

StorePtr<StateDict> shared() {
    StorePtr<StateDict> store = QVStore::shared();
    // A failed expectation does not end the calling test, so a caller that must not go on with
    // null asserts again.
    EXPECT_TRUE(store);
    return store;
}

void drainShared() {
    // The empty job waits its turn behind work already queued, so once sync returns, earlier
    // dispatches have been reduced and their results can be checked.
    QVStore::SharedStoreInfo::queue()->sync([] {});
}

// A slice reducer: Init puts `initial` under its key when missing; "bump" adds 1 to its slice.
// Every reduction it runs is logged as "<tag>:<action type>".
struct Log {
    // Reducers write on the store's side while the test reads from its own thread.
    std::mutex mutex;
    QStringList entries;
    void add(const QString& entry) {
        std::lock_guard lock(mutex);
        entries << entry;
    }
    // Reading also empties the log, so each check covers only what ran since the one before.
    QStringList take() {
        std::lock_guard lock(mutex);
        QStringList copy = entries;
        entries.clear();
        return copy;
    }
};

ReducerPtr<StateDict> slice(const QString& key, Log* log, const QString& tag = {}, int initial = 0) {
    // The tag tells apart two reducers that share a key; without one, the key itself is logged.
    const QString name = tag.isEmpty() ? key : tag;
    return Reducer<StateDict>::make(
        key,
        [key, log, name](const std::optional<StateDict>& state,
                         const Action& action) -> std::optional<StateDict> {
            if (log) log->add(name + ":" + action.type());
            // Other actions pass the state through unchanged but are still logged, which is how
            // tests see that a reducer ran.
            if (action.type() != "bump") return state;
            StateDict s = state.value_or(StateDict());
            s[key] = s.value(key).toInt() + 1;
            return s;
        },
        {},
        [key, log, name, initial](const std::optional<StateDict>& state, const Action& action) {
            if (log) log->add(name + ":" + action.type());
            StateDict s = state.value_or(StateDict());
            // An existing value wins over the initial one, so a repeated Init, as after an append,
            // does not reset the slice.
            if (!s.contains(key)) s[key] = initial;
            return std::optional<StateDict>(s);
        });
}

const QString kInit = QString::fromLatin1(ActionTypes::Init);

} // namespace

TEST(ReduxSharedStore, StartsEmptyAndRefusesWhatItCannotDo) {
    StorePtr<StateDict> store = shared();
    ASSERT_TRUE(store);
    EXPECT_EQ(store, QVStore::shared());
    EXPECT_EQ(QVStore::SharedStoreInfo::queue()->label(), "jp.quelt.QuvindraDazu.Redux.SerialQueue");
    drainShared();
    EXPECT_EQ(store->currentState(), StateDict());

    // These checks hold only while no reducer has been installed in this process, which is why
    // this test has to come first.
    EXPECT_FALSE(store->removeReducers({"Dummy"})); // nothing installed since launch
    EXPECT_FALSE(store->replaceReducers({}));
    EXPECT_FALSE(store->appendReducers({}));
    EXPECT_FALSE(store->removeReducers({}));
    EXPECT_TRUE(QVStore::SharedStoreInfo::installedReducerKeys().isEmpty());

    QStringList messages;
    // The handler captures a local list by reference, so it is taken out again below before that
    // list goes out of scope.
    setDebugPrintHandler([&](const QString& message, const char*, const char*, int) { messages << message; });
    // A store made with createStore, unlike the shared one, refuses all four calls that change
    // reducers, and prints the same message for each.
    auto other = Store<StateDict>::createStore(DummyReducer().reducer(), StateDict());
    EXPECT_FALSE(other->replaceReducers({slice("x", nullptr)}));
    EXPECT_FALSE(other->appendReducers({slice("x", nullptr)}));
    EXPECT_FALSE(other->removeReducers({"x"}));
    EXPECT_FALSE(other->removeAllReducers());
    setDebugPrintHandler({});
    EXPECT_EQ(messages, QStringList(4, "Not Support!"));
    // The refused calls did not leak their reducers into the shared registry either.
    EXPECT_TRUE(QVStore::SharedStoreInfo::installedReducerKeys().isEmpty());
}

TEST(ReduxSharedStore, AppendKeepsTheFirstReducerOfAKey) {
    StorePtr<StateDict> store = shared();
    Log log;
    ASSERT_TRUE(store->removeAllReducers());
    drainShared();
    // Within the first list after a remove-all, duplicates of an installed key are dropped...
    ASSERT_TRUE(store->appendReducers({slice("ak", &log, "first"), slice("ak", &log, "second")}));
    // Removing everything leaves the "Dummy" reducer installed, so it heads the list until it is
    // removed by key.
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"Dummy", "ak"}));
    drainShared();
    EXPECT_EQ(log.take(), (QStringList{"first:" + kInit}));

    // ...and appending a key already installed keeps the installed reducer but still re-initialises.
    ASSERT_TRUE(store->appendReducers({slice("ak", &log, "third")}));
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"Dummy", "ak"}));
    store->dispatch(BaseAction("bump", "ak"));
    drainShared();
    // Neither "second" nor "third" shows up: the installed reducer ran Init once more and then
    // took the bump from 0 to 1.
    EXPECT_EQ(log.take(), (QStringList{"first:" + kInit, "first:bump"}));
    EXPECT_EQ(store->currentState()->value("ak"), 1);
}

TEST(ReduxSharedStore, RemoveAllThenAppendAndRemoveByKey) {
    StorePtr<StateDict> store = shared();
    Log log;
    ASSERT_TRUE(store->removeAllReducers());
    ASSERT_TRUE(store->appendReducers({slice("rx", &log, {}, 10)}));
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"Dummy", "rx"}));
    // Allowed because "rx" remains; only a removal that would leave no reducer at all is refused.
    ASSERT_TRUE(store->removeReducers({"Dummy"}));
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"rx"}));

    // Removing every installed key fails and leaves them running.
    EXPECT_FALSE(store->removeReducers({"rx", "unknown"}));
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"rx"}));
    store->dispatch(BaseAction("bump", ""));
    drainShared();
    // Init put 10 in the slice and the bump made it 11, which proves that the refused removal left
    // the reducer working.
    EXPECT_EQ(store->currentState()->value("rx"), 11);

    // A removed reducer's slice stays with its last value; the next one gets its slice at once.
    ASSERT_TRUE(store->appendReducers({slice("ry", &log, {}, 5)}));
    ASSERT_TRUE(store->removeReducers({"rx"}));
    store->dispatch(BaseAction("bump", ""));
    drainShared();
    EXPECT_EQ(store->currentState()->value("rx"), 11);
    // The appended reducer's Init stored 5 and one bump made it 6, while "rx" no longer has a
    // reducer to react.
    EXPECT_EQ(store->currentState()->value("ry"), 6);
}

TEST(ReduxSharedStore, BothReducersOfTheVeryFirstListRunInOrder) {
    // In a fresh process the first append installs its list unchanged, duplicates included.
    if (!QVStore::SharedStoreInfo::installedReducerKeys().isEmpty()) GTEST_SKIP() << "needs a fresh process";
    StorePtr<StateDict> store = shared();
    Log log;
    ASSERT_TRUE(store->appendReducers({slice("dup", &log, "one"), slice("dup", &log, "two")}));
    EXPECT_EQ(QVStore::SharedStoreInfo::installedReducerKeys(), (QStringList{"dup", "dup"}));
    store->dispatch(BaseAction("bump", "dup")); // reduced after the registry's Init
    drainShared();
    EXPECT_EQ(log.take(), (QStringList{"one:" + kInit, "two:" + kInit, "one:bump", "two:bump"}));
    // Both reducers act on the same slice: the second Init finds the key present and keeps 0, then
    // the two bumps make 1 and 2.
    EXPECT_EQ(store->currentState()->value("dup"), 2);
}

TEST(ReduxSharedStore, HasTheThunkAndPromiseMiddlewares) {
    StorePtr<StateDict> store = shared();
    Log log;
    ASSERT_TRUE(store->replaceReducers({slice("mw", &log)}));
    drainShared();
    // Throws away the Init entry, so the later check sees only what the two dispatched actions
    // caused.
    log.take();
    QVariant seen;
    store->dispatch(
        AsyncAction("thunk", "", {}, {}, false, [&](const DispatchFunction& dispatch, const auto& getState) {
            // Read before the inner dispatch, so it holds the slice at 0; the test looks at it
            // only after the queue has drained.
            seen = getState();
            dispatch(makeAction<BaseAction>("bump", "mw"));
        }));
    store->dispatch(
        PromiseAction("load", "mw", {}, {}, false,
                      [](const auto& pending, const auto&, const auto&) { pending(QVariant()); }));
    drainShared();
    EXPECT_EQ(seen.toMap().value("mw"), 0);
    // The thunk itself does not reach the reducer, only the bump it dispatches. The promise action
    // is reduced twice under its own type, and neither time changes the slice.
    EXPECT_EQ(log.take(), (QStringList{"mw:bump", "mw:load", "mw:load"}));
    EXPECT_EQ(store->currentState()->value("mw"), 1);
}

TEST(ReduxReducerHelper, ComposeAndCombine) {
    auto one = slice("c1", nullptr);
    // A list of one gives back that very reducer without a wrapper, and an empty list gives null.
    EXPECT_EQ(ReducerHelper::compose<StateDict>({one}), one);
    EXPECT_EQ(ReducerHelper::compose<StateDict>({}), nullptr);

    // A reducer without a result in the middle of the list loses nothing made before it, and the
    // next one still gets a present state (so its key filter holds).
    auto setKey = [](const QString& key, const QString& reducerName = {}) {
        return Reducer<StateDict>::make(reducerName, [key](const std::optional<StateDict>& s, const Action&) {
            StateDict next = s.value_or(StateDict());
            next[key] = true;
            return std::optional<StateDict>(next);
        });
    };
    auto noResult = Reducer<StateDict>::make(
        {}, [](const std::optional<StateDict>&, const Action&) { return std::optional<StateDict>(); });
    auto folded = ReducerHelper::compose<StateDict>({setKey("a"), noResult, setKey("k", "K")});
    // The key "other" does not match "K", so the last reducer adds nothing, yet "x" and the "a"
    // set before the empty result both survive.
    EXPECT_EQ(folded->reduce(StateDict{{"x", 1}}, BaseAction("any", "other")),
              (StateDict{{"x", 1}, {"a", true}}));
    EXPECT_EQ(folded->reduce(StateDict(), BaseAction("any", "K")), (StateDict{{"a", true}, {"k", true}}));
    // When no reducer gives a result, the fold gives none either, instead of handing back the
    // state it received.
    EXPECT_EQ(
        ReducerHelper::compose<StateDict>({noResult, noResult})->reduce(StateDict(), BaseAction("any", "")),
        std::nullopt);

    auto entry = [](const QString& key, bool answer) {
        return Reducer<QVariant>::make(key, [answer](const std::optional<QVariant>& s, const Action&) {
            // A missing slice counts as 0, so the reducer answers 1 for it.
            return answer ? std::optional<QVariant>(s.value_or(QVariant(0)).toInt() + 1) : std::nullopt;
        });
    };
    auto combined =
        ReducerHelper::combineReducers({entry("a", true), entry("b", true), entry("none", false)});
    testing::internal::CaptureStdout();
    const std::optional<StateDict> result =
        combined->reduce(StateDict{{"a", 1}, {"stray", 9}, {"none", 3}}, BaseAction("any", ""));
    // Capturing ends before the first assertion, because an early return would leave standard
    // output redirected for later tests.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result);
    // "a" goes from 1 to 2 and "b" starts at 1. "none" is dropped because its reducer gave no
    // result, and "stray" because no reducer has its key.
    EXPECT_EQ(*result, (StateDict{{"a", 2}, {"b", 1}}));
    EXPECT_NE(printed.find("UndefinedState"), std::string::npos) << printed;
    EXPECT_NE(printed.find("combineReducers(reducers:)"), std::string::npos) << printed;
}

namespace {
// Records each change together with the thread it came on and whether the view was loading. The
// lock is needed because changes can arrive on the store's notification thread while the test
// reads.
class Recording : public QVReduxViewController {
public:
    struct Call {
        QVariant oldState, newState;
        bool onGuiThread;
        bool duringLoad;
    };
    // Unsubscribes while the mutex and the list still exist; by the time a base destructor runs,
    // these members are already gone.
    ~Recording() override { unsubscribeFromStore(); }
    void handleChange(const QVariant& o, const QVariant& n) override {
        std::lock_guard lock(mutex);
        calls.push_back({o, n, QThread::currentThread() == qApp->thread(), loading});
    }
    std::vector<Call> taken() {
        std::lock_guard lock(mutex);
        return calls;
    }
    bool loading = false;

protected:
    void viewDidLoad() override {
        loading = true;
        // The flag is raised only around the base call, so a recorded duringLoad means that the
        // change was delivered from inside it.
        QVReduxViewController::viewDidLoad();
        loading = false;
    }

private:
    std::mutex mutex;
    std::vector<Call> calls;
};
} // namespace

TEST(ReduxViewController, FollowsTheSharedStoreFromViewDidLoad) {
    int argc = 0;
    QApplication app(argc, nullptr);
    StorePtr<StateDict> store = shared();
    ASSERT_TRUE(store->replaceReducers({slice("vc", nullptr, {}, 1)}));
    drainShared();

    auto view = std::make_unique<Recording>();
    // Construction alone does not subscribe; the first call comes with loading the view.
    EXPECT_TRUE(view->taken().empty());
    view->show(); // loads the view
    EXPECT_TRUE(view->isViewLoaded());
    auto calls = view->taken();
    ASSERT_EQ(calls.size(), 1u);
    // The starting call has no old state and carries the whole current state, not a single slice.
    EXPECT_FALSE(calls[0].oldState.isValid());
    EXPECT_EQ(calls[0].newState.toMap().value("vc"), 1);
    EXPECT_TRUE(calls[0].duringLoad);

    store->dispatch(BaseAction("bump", "vc"));
    drainShared();
    calls = view->taken();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].oldState.toMap().value("vc"), 1);
    EXPECT_EQ(calls[1].newState.toMap().value("vc"), 2);
    EXPECT_FALSE(calls[1].onGuiThread); // the store's notification thread

    view.reset();
    store->dispatch(BaseAction("bump", "vc"));
    drainShared(); // nothing reaches the destroyed view
    // The value moves from 2 to 3, so the bump was really reduced after the view had gone.
    EXPECT_EQ(store->currentState()->value("vc"), 3);
}
