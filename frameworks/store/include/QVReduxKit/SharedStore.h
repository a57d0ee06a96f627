#pragma once

#include "QVReduxKit/Export.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <QStringList>

#include <memory>
#include <mutex>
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
class QVREDUX_EXPORT QVStore {
public:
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
