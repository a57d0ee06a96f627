#pragma once

#include "QVReduxKit/Export.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::redux {

// The process-wide store of the application. Its state is a StateDict in which, by convention, every
// reducer owns the entry under its own key (its slice). It is made on first use with the dummy
// reducer, the empty dictionary, its own serial queue and the middlewares [Thunk, Promise], and lives
// until the process ends.
//
// Reducers are installed with the registry operations of Store<StateDict> (replaceReducers,
// appendReducers, removeReducers, removeAllReducers), which act on this store only. Each rebuilds the
// root reducer (every installed reducer, in order, over the whole dictionary) and dispatches the
// initialisation action again; both are queued, so an action dispatched after the call returns is
// reduced by the new reducers after that initialisation action. Slices of removed reducers stay in
// the state with their last value.
class ReducerRegistry;

// One store of StateDict with its reducer list: the store is made on first use of the registry with
// the placeholder reducer, the empty dictionary, the registry's own serial queue and the middlewares it
// is given (the first outermost), and lives until the process ends. Every registry operation takes the
// store it acts on and refuses ("Not Support!", false) any store but its own; the changes of the list
// are serialised by one recursive lock. The Store<StateDict> registry operations find the registry that
// owns the store.
class QVREDUX_EXPORT ReducerRegistry {
public:
    using Placeholder = std::function<ReducerPtr<StateDict>()>;
    ReducerRegistry(const QString& queueLabel, Placeholder placeholder,
                    std::vector<Middleware<StateDict>> middlewares);
    ~ReducerRegistry();
    ReducerRegistry(const ReducerRegistry&) = delete;
    ReducerRegistry& operator=(const ReducerRegistry&) = delete;

    // The store, or null when it could not be made.
    StorePtr<StateDict> instance() const { return instance_; }
    std::recursive_mutex& infoLock() { return infoLock_; }
    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
    // The keys of the installed reducer list in order; empty until the first successful replace.
    QStringList installedReducerKeys();

    // Installs the list as it is (no check of duplicate keys).
    bool replaceReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers);
    // Appends the reducers whose keys are not installed yet: the reducer registered first keeps its
    // key. The first append after start replaces the placeholder.
    bool appendReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers);
    // Drops the reducers with these keys; a list left empty is refused and nothing changes.
    bool removeReducers(const Store<StateDict>* store, const QStringList& keys);
    // Installs a fresh placeholder alone.
    bool removeAllReducers(const Store<StateDict>* store);

    // The registry whose store this is, or null.
    static ReducerRegistry* owning(const Store<StateDict>* store);

private:
    bool isOwn(const Store<StateDict>* store) const;
    bool install(const std::vector<ReducerPtr<StateDict>>& reducers);

    std::recursive_mutex infoLock_;
    Placeholder placeholder_;
    std::shared_ptr<SerialQueue> queue_;
    StorePtr<StateDict> instance_;
    std::optional<std::vector<ReducerPtr<StateDict>>> reducers_; // absent until the first replace
};

class QVREDUX_EXPORT QVStore {
public:
    // The registry of the shared store.
    static ReducerRegistry& registry();
    // The shared store, or null when it could not be made.
    static StorePtr<StateDict> shared();

    struct QVREDUX_EXPORT SharedStoreInfo {
        // Guards the reducer list and every registry operation.
        static std::recursive_mutex& InfoLock();
        // The serial queue on which every reduction of the shared store runs.
        static const std::shared_ptr<SerialQueue>& queue();
        static StorePtr<StateDict> instance();
        // The keys of the installed reducer list in order (for diagnostics); empty until the first
        // successful replace or append.
        static QStringList installedReducerKeys();
    };
};

// The reducer keyed "Dummy" that leaves every state as it is.
struct QVREDUX_EXPORT DummyReducer {
    ReducerPtr<StateDict> reducer() const;
};

struct QVREDUX_EXPORT ReducerHelper {
    // One reducer that runs the given ones in order, each on the latest state. A reducer without a
    // result changes nothing: the next one gets the state as it was, so the changes made before it
    // are kept. The result is absent only when no reducer gave one. Null for an empty list; the
    // reducer itself for a list of one.
    template <class S> static ReducerPtr<S> compose(const std::vector<ReducerPtr<S>>& reducers) {
        if (reducers.empty()) return nullptr;
        if (reducers.size() == 1) return reducers.front();
        return Reducer<S>::make(QString(), [reducers](const std::optional<S>& state, const Action& action) {
            std::optional<S> current = state;
            bool reduced = false;
            for (const ReducerPtr<S>& reducer : reducers) {
                if (!reducer) continue;
                if (std::optional<S> next = reducer->reduce(current, action)) {
                    current = std::move(next);
                    reduced = true;
                }
            }
            return reduced ? current : std::nullopt;
        });
    }

    // One reducer over the dictionary that hands each reducer the entry under its key and stores
    // its result there. A reducer without a result leaves its key out (and an UndefinedState error is
    // printed to standard output); entries without a reducer are dropped.
    static ReducerPtr<StateDict> combineReducers(const std::vector<ReducerPtr<QVariant>>& reducers);
};

} // namespace qv::redux
