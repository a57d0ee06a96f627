/*
 * Builds action type strings, fills the action records, converts statuses to and from text, and
 * runs the functions held by listeners and unsubscribers. Each concrete action passes the shared
 * fields on to ActionRecord and keeps only what is its own. An absent stored function is skipped,
 * so a listener or unsubscriber without one does nothing.
 */
#include "QVReduxKit/Action.h"
#include "QVReduxKit/Listener.h"

namespace qv::redux {

// Module "Cart" and verb "add" give "##ActionType-Cart-add##". The parts are joined as they are,
// without escaping.
QString makeActionType(const QString& module, const QString& verb) {
    return QStringLiteral("##ActionType-") + module + u'-' + verb + QStringLiteral("##");
}

Action::~Action() = default;

ActionRecord::ActionRecord(QString type, QString reducerName, QVariant payload, QVariant meta, bool error)
    : type_(std::move(type)), payload_(std::move(payload)), meta_(std::move(meta)), error_(error),
      reducerName_(std::move(reducerName)) {}

BaseAction::BaseAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error)
    : ActionRecord(std::move(type), std::move(reducerName), std::move(payload), std::move(meta), error) {}

AsyncAction::AsyncAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error,
                         AsyncFunction asyncFunction)
    : ActionRecord(std::move(type), std::move(reducerName), std::move(payload), std::move(meta), error),
      asyncFunction_(std::move(asyncFunction)) {}

PromiseAction::PromiseAction(QString type, QString reducerName, QVariant payload, QVariant meta, bool error,
                             PromiseFunction promise)
    : ActionRecord(std::move(type), std::move(reducerName), std::move(payload), std::move(meta), error),
      promise_(std::move(promise)) {}

StatusChangedAction::StatusChangedAction(QString type, QString reducerName, QVariant payload, QVariant meta,
                                         bool error, ActionStatus status)
    : ActionRecord(std::move(type), std::move(reducerName), std::move(payload), std::move(meta), error),
      status_(status) {}

namespace {
struct StatusName {
    ActionStatus status;
    const char* name;
};
// Both conversions scan this table, so a status without a row turns into a null string and cannot
// be read back.
constexpr StatusName kStatusNames[] = {
    {ActionStatus::Initializing, "Initializing"},
    {ActionStatus::Pending, "Pending"},
    {ActionStatus::Paused, "Paused"},
    {ActionStatus::Fulfilled, "Fulfilled"},
    {ActionStatus::Rejected, "Rejected"},
    {ActionStatus::Canceled, "Canceled"},
};
} // namespace

QString toString(ActionStatus status) {
    for (const StatusName& entry : kStatusNames)
        if (entry.status == status) return QString::fromLatin1(entry.name);
    return {};
}

// The match is exact and case-sensitive: "Pending" is found, "pending" gives nullopt.
std::optional<ActionStatus> actionStatusFromString(const QString& text) {
    for (const StatusName& entry : kStatusNames)
        if (text == QLatin1String(entry.name)) return entry.status;
    return std::nullopt;
}

ListenerType::~ListenerType() = default;
UnsubscriberType::~UnsubscriberType() = default;
ObservableType::~ObservableType() = default;

// The function is kept after the call, so a second call runs it again. The one made by
// Store::subscribe allows that, since it erases by id.
void Unsubscriber::unsubscribe() {
    if (unsubscriber_) unsubscriber_();
}

void AnonymousListener::next(const QVariant& oldValue, const QVariant& newValue) {
    if (!handler_) return;
    if (!selector_) {
        handler_(oldValue, newValue);
        return;
    }
    // An empty result from the selector means nothing of interest changed, and the handler is not
    // called.
    if (std::optional<std::pair<QVariant, QVariant>> picked = selector_(oldValue, newValue))
        handler_(picked->first, picked->second);
}

} // namespace qv::redux
