#pragma once

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Store.h"
#include "QVReduxKit/Support.h"

namespace qv::redux {

// Runs the function of an AsyncAction instead of reducing it; every other action goes on down the
// chain, and a failure there is dropped (the action comes back unchanged).
struct Thunk {
    template <class S> static Middleware<S> middleware() {
        return Middleware<S>{
            QStringLiteral("Thunk"),
            [](const DispatchFunction& dispatch, const typename Middleware<S>::GetState& getState) {
                // Made once for every action the chain runs.
                const AsyncAction::GetState stateValue = [getState] { return stateToVariant(getState()); };
                return [dispatch, stateValue](const DispatchFunction& next) -> DispatchFunction {
                    return [dispatch, stateValue, next](const ActionPtr& action) -> ActionPtr {
                        if (auto async = std::dynamic_pointer_cast<const AsyncAction>(action)) {
                            if (async->asyncFunction()) {
                                try {
                                    async->asyncFunction()(dispatch, stateValue);
                                } catch (...) {
                                    QVREDUX_PRINT(QStringLiteral("An asynchronous action failed."));
                                }
                            }
                            return action;
                        }
                        try {
                            return next(action);
                        } catch (...) {
                            return action;
                        }
                    };
                };
            }};
    }
};

// Runs the promise of a PromiseAction and reports its progress as StatusChangedActions with the
// promise action's type and reducer name: Initializing (with its payload) at once, then Pending,
// Fulfilled or Rejected (error set) with the value of each callback call. The promise action itself
// never reaches the reducers.
struct Promise {
    template <class S> Middleware<S> middleware() const {
        return Middleware<S>{
            QStringLiteral("Promise"), [](const DispatchFunction&, const typename Middleware<S>::GetState&) {
                return [](const DispatchFunction& next) -> DispatchFunction {
                    return [next](const ActionPtr& action) -> ActionPtr {
                        auto promiseAction = std::dynamic_pointer_cast<const PromiseAction>(action);
                        if (!promiseAction) {
                            try {
                                return next(action);
                            } catch (...) {
                                return action;
                            }
                        }
                        // A failure of this first report goes to the caller of dispatch.
                        next(makeAction<StatusChangedAction>(
                            promiseAction->type(), promiseAction->reducerName(), promiseAction->payload(),
                            promiseAction->meta(), false, ActionStatus::Initializing));
                        auto callback = [promiseAction, next](ActionStatus status, bool error) {
                            return PromiseAction::Callback([promiseAction, next, status,
                                                            error](const QVariant& value) {
                                next(makeAction<StatusChangedAction>(promiseAction->type(),
                                                                     promiseAction->reducerName(), value,
                                                                     promiseAction->meta(), error, status));
                            });
                        };
                        if (promiseAction->promise()) {
                            try {
                                promiseAction->promise()(callback(ActionStatus::Pending, false),
                                                         callback(ActionStatus::Fulfilled, false),
                                                         callback(ActionStatus::Rejected, true));
                            } catch (...) {
                                QVREDUX_PRINT(QStringLiteral("A promise failed."));
                            }
                        }
                        return action;
                    };
                };
            }};
    }
};

// Passes every action on unchanged.
struct Logger {
    template <class S> static Middleware<S> middleware() {
        return Middleware<S>{QStringLiteral("Logger"),
                             [](const DispatchFunction&, const typename Middleware<S>::GetState&) {
                                 return [](const DispatchFunction& next) -> DispatchFunction { return next; };
                             }};
    }
};

} // namespace qv::redux
