#pragma once

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Export.h"
#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Support.h"

#include "QVDispatch/SerialQueue.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace qv::redux {

// The state type of the shared store and of the application's slices.
using StateDict = QVariantMap;

// Marker records of the library's vocabulary (no members).
struct StateKeyName {};
struct StoreStateSelector {};

template <class S> class Store;
template <class S> struct Middleware;
template <class S> struct StoreCreator;
template <class S> struct StoreEnhancer;

// A state as listeners see it: a QVariant, invalid when absent.
template <class S> QVariant stateToVariant(const std::optional<S>& state) {
    if (!state) return {};
    if constexpr (std::is_same_v<S, QVariant>)
        return *state;
    else
        return QVariant::fromValue(*state);
}

// The store lock: recursive, and it knows whether the calling thread holds it, so that a listener
// leaving from inside a notification pass (which holds it) can leave without taking the observer
// locks that come before it in the lock order.
class StoreLock {
public:
    void lock() {
        mutex_.lock();
        if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    // Only the holder can see its own id here, so a relaxed read is enough.
    bool isHeldByCurrentThread() const {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0; // guarded by mutex_
};

namespace detail {
// Queues of a store: its default dispatch queue and its notification queue (labels from the
// suite's short prefix).
QVREDUX_EXPORT std::shared_ptr<SerialQueue> makeDefaultDispatchQueue();
QVREDUX_EXPORT std::unique_ptr<SerialQueue> makeNotifyQueue();
// Hands a queue whose last owner is running on that very queue to another thread to be destroyed,
// since a queue cannot join its own worker.
QVREDUX_EXPORT void releaseQueue(std::shared_ptr<SerialQueue> queue);
QVREDUX_EXPORT void releaseQueue(std::unique_ptr<SerialQueue> queue);

// The reducer registry of the shared store (see QVStore).
QVREDUX_EXPORT bool replaceReducers(const Store<StateDict>* store,
                                    const std::vector<ReducerPtr<StateDict>>& reducers);
QVREDUX_EXPORT bool appendReducers(const Store<StateDict>* store,
                                   const std::vector<ReducerPtr<StateDict>>& reducers);
QVREDUX_EXPORT bool removeReducers(const Store<StateDict>* store, const QStringList& keys);
QVREDUX_EXPORT bool removeAllReducers(const Store<StateDict>* store);
} // namespace detail

// A store: one state, changed only by dispatching actions.
//
// Reductions run one at a time on the store's serial dispatch queue; dispatch only queues them and
// returns at once. After every reduction with a result, each listener hears (old, new) as a block
// of the notification queue (run on the reducing thread while that queue is idle) under the store
// lock, while the reduction waits. The lock is recursive, so a
// listener may subscribe, unsubscribe or dispatch from inside next(). Listeners are called in the
// order in which they subscribed.
template <class S> class QVREDUX_EXPORT Store : public std::enable_shared_from_this<Store<S>> {
    struct Private {};

public:
    using State = S;
    using GetState = std::function<std::optional<S>()>;

    // Makes a store with the reducer, the preloaded state (may be absent) and the queue on which it
    // reduces (a queue of its own when none is given), then dispatches the initialisation action.
    static std::shared_ptr<Store> createStore(ReducerPtr<S> reducer,
                                              std::optional<S> preloadedState = std::nullopt,
                                              std::shared_ptr<SerialQueue> queue = nullptr) {
        if (!reducer) return nullptr;
        if (!queue) queue = detail::makeDefaultDispatchQueue();
        auto store = std::make_shared<Store>(Private{}, std::move(reducer), std::move(preloadedState),
                                             std::move(queue));
        store->dispatchIgnoringFailure(
            makeAction<BaseAction>(QString::fromLatin1(ActionTypes::Init), QString()));
        return store;
    }

    Store(Private, ReducerPtr<S> reducer, std::optional<S> preloadedState, std::shared_ptr<SerialQueue> queue)
        : state_(std::move(preloadedState)), rootReducer_(std::move(reducer)),
          postNoteQueue_(detail::makeNotifyQueue()), dispatchQueue_(std::move(queue)) {}

    ~Store() {
        detail::releaseQueue(std::move(postNoteQueue_));
        detail::releaseQueue(std::move(dispatchQueue_));
    }

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Passes the action through the current dispatch function. A middleware's failure (exception)
    // passes to the caller. The function is held, not copied, while it runs: a copy would copy the
    // whole middleware chain each action.
    ActionPtr dispatch(const ActionPtr& action) { return (*currentDispatcher())(action); }
    template <std::derived_from<Action> A> ActionPtr dispatch(const A& action) {
        return dispatch(std::make_shared<const A>(action));
    }

    DispatchFunction dispatchFunction() { return *currentDispatcher(); }
    void replaceDispatchFunction(DispatchFunction dispatcher) {
        // An empty function brings the base dispatch back.
        auto held = dispatcher ? std::make_shared<const DispatchFunction>(std::move(dispatcher)) : nullptr;
        std::lock_guard lock(dispatcherMutex_);
        dispatcher_ = std::move(held);
    }

    // The current state; a reader sees the old or the new state whole.
    std::optional<S> currentState() const {
        std::lock_guard lock(stateMutex_);
        return state_;
    }

    // Registers the listener and calls it at once, on this thread, with (absent, current state).
    UnsubscriberPtr subscribe(const ListenerPtr& listener) {
        if (!listener) return std::make_shared<Unsubscriber>([] {});
        std::lock_guard lock(storeLock_);
        const std::uint64_t id = idGenerator_.generate();
        subscriptions_.emplace(id, listener);
        callListener(*listener, QVariant(), stateToVariant(currentState()));
        std::shared_ptr<Store> self = this->shared_from_this(); // an unsubscriber holds its store
        return std::make_shared<Unsubscriber>([self, id] {
            std::lock_guard inner(self->storeLock_);
            self->subscriptions_.erase(id);
        });
    }

    // Removes every subscription.
    void unsubscribe() {
        std::lock_guard lock(storeLock_);
        subscriptions_.clear();
    }

    // Installs a new root reducer on the dispatch queue, then dispatches the initialisation action
    // through the whole chain, so that action is reduced by the new reducer.
    void replaceReducer(ReducerPtr<S> reducer) {
        if (!reducer) return;
        std::weak_ptr<Store> weak = this->weak_from_this();
        dispatchQueue_->async([weak, reducer] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->stateMutex_);
                self->rootReducer_ = reducer;
            }
        });
        dispatchIgnoringFailure(makeAction<BaseAction>(QString::fromLatin1(ActionTypes::Init), QString()));
    }

    // Dispatches the reset action addressed to the reducer with that key.
    void dispatchResetAction(const QString& stateKeyName) {
        dispatchIgnoringFailure(
            makeAction<BaseAction>(QString::fromLatin1(ActionTypes::Reset), stateKeyName));
    }

    // Key-path subscriptions (defined in KVSubscription.h): the listener hears (old value, new value)
    // only when the value at the key path appears, disappears or changes. Null for an empty key path.
    UnsubscriberPtr subscribe(const ListenerPtr& listener, const QString& keyPath);
    // The store's root key-path observer, found or made.
    std::shared_ptr<ObservableType> asObservable();

    // The registry; it acts only on the shared store (QVStore::shared()).
    bool replaceReducers(const std::vector<ReducerPtr<S>>& reducers) requires std::same_as<S, StateDict> {
        return detail::replaceReducers(this, reducers);
    }
    bool appendReducers(const std::vector<ReducerPtr<S>>& reducers) requires std::same_as<S, StateDict> {
        return detail::appendReducers(this, reducers);
    }
    bool removeReducers(const QStringList& keys) requires std::same_as<S, StateDict> {
        return detail::removeReducers(this, keys);
    }
    bool removeAllReducers() requires std::same_as<S, StateDict> { return detail::removeAllReducers(this); }

    // The listeners in subscription order.
    std::vector<ListenerPtr> listeners() const {
        std::lock_guard lock(storeLock_);
        std::vector<ListenerPtr> result;
        for (const auto& entry : subscriptions_)
            result.push_back(entry.second);
        return result;
    }

    const std::shared_ptr<SerialQueue>& dispatchQueue() const { return dispatchQueue_; }
    // The store lock: guards the subscriptions and every listener call. It comes last in the lock
    // order (key-path observer, root observer, store).
    StoreLock& storeLock() const { return storeLock_; }

    // Not used by the library; kept for callers that record what they applied.
    std::optional<std::vector<Middleware<S>>> middlewares;

private:
    void dispatchIgnoringFailure(const ActionPtr& action) {
        try {
            dispatch(action);
        } catch (...) {
            QVREDUX_PRINT(QStringLiteral("Failure of a middleware ignored."));
        }
    }

    std::shared_ptr<const DispatchFunction> currentDispatcher() {
        std::lock_guard lock(dispatcherMutex_);
        if (!dispatcher_) dispatcher_ = std::make_shared<const DispatchFunction>(makeBaseDispatcher());
        return dispatcher_;
    }

    DispatchFunction makeBaseDispatcher() {
        std::weak_ptr<Store> weak = this->weak_from_this();
        std::weak_ptr<SerialQueue> queue = dispatchQueue_;
        return [weak, queue](const ActionPtr& action) -> ActionPtr {
            auto q = queue.lock();
            if (!action || !q) return action;
            q->async([weak, action] {
                if (auto self = weak.lock()) self->reduceOnQueue(action);
            });
            return action;
        };
    }

    void reduceOnQueue(const ActionPtr& action) {
        std::optional<S> oldState;
        ReducerPtr<S> root;
        {
            std::lock_guard lock(stateMutex_);
            oldState = state_;
            root = rootReducer_;
        }
        std::optional<S> newState;
        try {
            newState = root->reduce(oldState, *action);
        } catch (...) {
            QVREDUX_PRINT(QStringLiteral("A reducer failed; the state is unchanged."));
            return;
        }
        if (!newState) return;
        {
            std::lock_guard lock(stateMutex_);
            state_ = newState;
        }
        notifyListeners(stateToVariant(oldState), stateToVariant(newState));
    }

    void notifyListeners(const QVariant& oldValue, const QVariant& newValue) {
        auto step = [&] {
            std::lock_guard lock(storeLock_);
            std::vector<std::uint64_t> ids;
            ids.reserve(subscriptions_.size());
            for (const auto& entry : subscriptions_)
                ids.push_back(entry.first);
            for (std::uint64_t id : ids) {
                auto found = subscriptions_.find(id); // a listener may have left during this pass
                if (found == subscriptions_.end()) continue;
                ListenerPtr listener = found->second;
                callListener(*listener, oldValue, newValue);
            }
        };
        // The listeners run in the notification queue's order; on the reducing thread when the
        // queue is idle, so a reduction does not hand each notification to another thread and back.
        if (!postNoteQueue_->syncHere(step)) step();
    }

    static void callListener(ListenerType& listener, const QVariant& oldValue, const QVariant& newValue) {
        try {
            listener.next(oldValue, newValue);
        } catch (...) {
            QVREDUX_PRINT(QStringLiteral("A listener failed."));
        }
    }

    mutable std::mutex stateMutex_; // guards state_ and rootReducer_
    std::optional<S> state_;
    ReducerPtr<S> rootReducer_;
    mutable StoreLock storeLock_;
    NumKeyGenerator idGenerator_{0};
    std::map<std::uint64_t, ListenerPtr> subscriptions_;
    std::unique_ptr<SerialQueue> postNoteQueue_;
    std::mutex dispatcherMutex_;
    std::shared_ptr<const DispatchFunction> dispatcher_; // guarded by dispatcherMutex_
    std::shared_ptr<SerialQueue> dispatchQueue_;
};

template <class S> using StorePtr = std::shared_ptr<Store<S>>;

// How a store is made; an enhancer wraps one creator into another.
template <class S> struct QVREDUX_EXPORT StoreCreator {
    using Function = std::function<StorePtr<S>(ReducerPtr<S> reducer, std::optional<S> preloadedState,
                                               std::shared_ptr<SerialQueue> queue)>;
    Function function;

    // The creator of plain stores.
    static StoreCreator plain() {
        return StoreCreator{
            [](ReducerPtr<S> reducer, std::optional<S> preloaded, std::shared_ptr<SerialQueue> queue) {
                return Store<S>::createStore(std::move(reducer), std::move(preloaded), std::move(queue));
            }};
    }

    StorePtr<S> createStore(ReducerPtr<S> reducer, std::optional<S> preloadedState = std::nullopt,
                            std::shared_ptr<SerialQueue> queue = nullptr) const {
        return function ? function(std::move(reducer), std::move(preloadedState), std::move(queue)) : nullptr;
    }
    StorePtr<S> createStore(ReducerPtr<S> reducer, std::optional<S> preloadedState,
                            const StoreEnhancer<S>& enhancer,
                            std::shared_ptr<SerialQueue> queue = nullptr) const {
        return enhancer.enhance(*this).createStore(std::move(reducer), std::move(preloadedState),
                                                   std::move(queue));
    }
};

template <class S> struct QVREDUX_EXPORT StoreEnhancer {
    std::function<StoreCreator<S>(const StoreCreator<S>&)> function;
    StoreCreator<S> enhance(const StoreCreator<S>& creator) const {
        return function ? function(creator) : creator;
    }
};

// A middleware sits between dispatch and the reducers. Its function receives the store's dispatch
// function as it was before any middleware (so what it dispatches there skips the middlewares) and
// getState, and gives a function from the next dispatch function of the chain to its own.
template <class S> struct QVREDUX_EXPORT Middleware {
    using GetState = std::function<std::optional<S>()>;
    using Function = std::function<std::function<DispatchFunction(const DispatchFunction& next)>(
        const DispatchFunction& dispatch, const GetState& getState)>;
    QString name;
    Function function;

    // The enhancer that installs the middlewares; the first of the list sees each action first.
    static StoreEnhancer<S> applyMiddleware(std::vector<Middleware> middlewares) {
        return StoreEnhancer<S>{[middlewares](const StoreCreator<S>& creator) {
            return StoreCreator<S>{[middlewares, creator](ReducerPtr<S> reducer, std::optional<S> preloaded,
                                                          std::shared_ptr<SerialQueue> queue) -> StorePtr<S> {
                StorePtr<S> store =
                    creator.createStore(std::move(reducer), std::move(preloaded), std::move(queue));
                if (!store) return nullptr;
                DispatchFunction base = store->dispatchFunction();
                std::weak_ptr<Store<S>> weak = store;
                GetState getState = [weak]() -> std::optional<S> {
                    auto s = weak.lock();
                    return s ? s->currentState() : std::nullopt;
                };
                DispatchFunction chain = base;
                for (auto it = middlewares.rbegin(); it != middlewares.rend(); ++it)
                    if (it->function) chain = it->function(base, getState)(chain);
                store->replaceDispatchFunction(chain);
                return store;
            }};
        }};
    }
};

} // namespace qv::redux

#include "QVReduxKit/KVSubscription.h"
