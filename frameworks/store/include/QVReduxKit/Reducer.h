#pragma once

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Export.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qv::redux {

// A reducer: turns (state or absent, action) into the next state, or absent for "no change".
//
// A reducer made with a key reduces, while the state is present, only actions whose reducer name is
// empty or equal to its key; a predicate narrows further. The initialisation action always gets
// through, and so does every action while the state is absent. Common action handlers, registered
// per action type, run for every action of their type before and regardless of that filter; the
// initial-state getter is the common handler of the initialisation action.
template <class S> class QVREDUX_EXPORT Reducer {
public:
    using State = S;
    using Function = std::function<std::optional<S>(const std::optional<S>& state, const Action& action)>;
    using Predicate = std::function<bool(const Action& action)>;

    Reducer(const QString& key, Function reducerFunction, Predicate predicate = {},
            Function initStateGetter = {})
        : function_(std::move(reducerFunction)), name_(key), predicate_(std::move(predicate)) {
        if (initStateGetter)
            addActionHander(QString::fromLatin1(ActionTypes::Init), std::move(initStateGetter));
        if (!name_.isEmpty() || predicate_) {
            Function given = std::move(function_);
            function_ = [this, given](const std::optional<S>& state,
                                      const Action& action) -> std::optional<S> {
                return filtered(given, state, action);
            };
        }
    }
    Reducer(const Reducer&) = delete;
    Reducer& operator=(const Reducer&) = delete;

    static std::shared_ptr<Reducer> make(const QString& key, Function reducerFunction,
                                         Predicate predicate = {}, Function initStateGetter = {}) {
        return std::make_shared<Reducer>(key, std::move(reducerFunction), std::move(predicate),
                                         std::move(initStateGetter));
    }

    std::optional<S> reduce(const std::optional<S>& state, const Action& action) const {
        if (Function handler = handlerFor(action.type())) return handler(state, action);
        return function_ ? function_(state, action) : std::nullopt;
    }

    // Registers (or replaces) the common handler of an action type.
    void addActionHander(const QString& actionType, Function handler) {
        std::lock_guard lock(reducerLock_);
        commonActionHandlers_.insert(actionType, std::move(handler));
    }

    const QString& name() const { return name_; }
    bool hasPredicate() const { return static_cast<bool>(predicate_); }

private:
    Function handlerFor(const QString& type) const {
        std::lock_guard lock(reducerLock_);
        return commonActionHandlers_.value(type);
    }

    std::optional<S> filtered(const Function& given, const std::optional<S>& state,
                              const Action& action) const {
        if (state && action.type() != QLatin1String(ActionTypes::Init)) {
            const QString reducerName = action.reducerName();
            if (!reducerName.isEmpty() && reducerName != name_) return state;
            if (predicate_ && !predicate_(action)) return state;
        }
        if (Function handler = handlerFor(action.type())) return handler(state, action);
        return given ? given(state, action) : std::nullopt;
    }

    Function function_;
    QString name_;
    Predicate predicate_;
    mutable std::recursive_mutex reducerLock_;
    QHash<QString, Function> commonActionHandlers_;
};

template <class S> using ReducerPtr = std::shared_ptr<Reducer<S>>;

} // namespace qv::redux
