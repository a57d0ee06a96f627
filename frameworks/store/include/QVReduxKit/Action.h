#pragma once

#include "QVReduxKit/Export.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qv::redux {

// Built-in action types.
struct ActionTypes {
    static constexpr const char Init[] = "##QVReduxKit-Init##";
    static constexpr const char Reset[] = "##QVReduxKit-Reset##";
};

// The name of an application action: "##ActionType-<module>-<verb>##",
// for example "##ActionType-DazuMain-updateScannedData##".
QVREDUX_EXPORT QString makeActionType(const QString& module, const QString& verb);

// The interface of every action. `payload` is any value (invalid when absent); `meta` is an object
// reference carried in a QVariant (invalid when absent); an empty `reducerName` addresses every
// reducer, otherwise only the reducer of that name.
class QVREDUX_EXPORT Action {
public:
    virtual ~Action();
    virtual QString type() const = 0;
    virtual QVariant payload() const = 0;
    virtual QVariant meta() const = 0;
    virtual bool error() const = 0;
    virtual QString reducerName() const = 0;
};

using ActionPtr = std::shared_ptr<const Action>;

// A dispatch function: takes an action and gives an action back. It may fail by throwing (the
// failure of a middleware).
using DispatchFunction = std::function<ActionPtr(const ActionPtr&)>;

// The five fields every action record carries.
class QVREDUX_EXPORT ActionRecord : public Action {
public:
    ActionRecord(QString type, QString reducerName, QVariant payload, QVariant meta, bool error);
    QString type() const override { return type_; }
    QVariant payload() const override { return payload_; }
    QVariant meta() const override { return meta_; }
    bool error() const override { return error_; }
    QString reducerName() const override { return reducerName_; }

private:
    QString type_;
    QVariant payload_;
    QVariant meta_;
    bool error_;
    QString reducerName_;
};

// The plain action. Pass the empty reducer name for an action meant for every reducer.
class QVREDUX_EXPORT BaseAction : public ActionRecord {
public:
    BaseAction(QString type, QString reducerName, QVariant payload = {}, QVariant meta = {},
               bool error = false);
};

// An action whose function the thunk middleware runs instead of reducing it. The function gets the
// store's base dispatch (which only queues work, so any thread may call it) and a getState that
// gives the store's current state as a QVariant (invalid when the store has none).
class QVREDUX_EXPORT AsyncAction : public ActionRecord {
public:
    using GetState = std::function<QVariant()>;
    using AsyncFunction = std::function<void(const DispatchFunction& dispatch, const GetState& getState)>;

    AsyncAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error,
                AsyncFunction asyncFunction);
    const AsyncFunction& asyncFunction() const { return asyncFunction_; }

private:
    AsyncFunction asyncFunction_;
};

// An action whose promise the promise middleware runs. The promise receives the pending, fulfilled
// and rejected callbacks; each may be called later, from any thread, any number of times, and may
// fail (throw) with the failure of the dispatch behind it.
class QVREDUX_EXPORT PromiseAction : public ActionRecord {
public:
    using Callback = std::function<void(const QVariant& value)>;
    using PromiseFunction =
        std::function<void(const Callback& pending, const Callback& fulfilled, const Callback& rejected)>;

    PromiseAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error,
                  PromiseFunction promise);
    const PromiseFunction& promise() const { return promise_; }

private:
    PromiseFunction promise_;
};

enum class ActionStatus { Initializing, Pending, Paused, Fulfilled, Rejected, Canceled };

// The raw value ("Initializing", "Pending", ...), also the status's description.
QVREDUX_EXPORT QString toString(ActionStatus status);
// Accepts exactly the raw values (case matters).
QVREDUX_EXPORT std::optional<ActionStatus> actionStatusFromString(const QString& text);

// The actions through which the promise middleware reports a promise's progress.
class QVREDUX_EXPORT StatusChangedAction : public ActionRecord {
public:
    StatusChangedAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error,
                        ActionStatus status);
    ActionStatus status() const { return status_; }

private:
    ActionStatus status_;
};

template <class A, class... Args> ActionPtr makeAction(Args&&... args) {
    return std::make_shared<const A>(std::forward<Args>(args)...);
}

} // namespace qv::redux
