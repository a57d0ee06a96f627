#pragma once
// The action creators of the option lists (labels, histories, document types and the receipt and
// name-card vocabularies): loading, adding entries, the label verbs and the engine's reports.

#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/Action.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::dazu {

enum class QVOptionKindActionType {
    loadInitState,
    add,
    remove,
    removelable,
    renamelable,
    orderlable,
    register_,
    listmanager,
    openListManager,
    loadInitStatebyLimit,
};
std::optional<QVOptionKindActionType> optionKindActionTypeFromString(const QString& type);
QString toString(QVOptionKindActionType type);

struct QVOptionKindActionCreator {
    // Loads the lists of the named kinds; settles with {slice key: entries}.
    static redux::ActionPtr loadInitState(const QStringList& optionkind);
    static redux::ActionPtr loadInitStatebyLimit(const QStringList& optionkind, int limit);
    // Adds an entry (under a parent category when `parentobjID` is given); settles with
    // {slice key: change set}. `istmp` reaches no request.
    static redux::ActionPtr add(const QString& optionkind, const std::optional<QString>& parentobjID,
                                const QString& name, bool istmp);
    // The label verbs; their callbacks run when the reply is in (`failure` gets true on failure).
    static redux::ActionPtr renamelable(const QString& labelID, const QString& labelName,
                                        std::function<void(bool)> failure,
                                        std::function<void()> didFinishedTask);
    static redux::ActionPtr orderlable(const QStringList& labelIDs, std::function<void()> didFinishedTask);
    static redux::ActionPtr removelable(const QString& labelID, std::function<void()> didFinishedTask);
    // The list manager; a success loads every list again.
    static redux::ActionPtr listmanager(const QVariantMap& dic);
    // The engine's report of changed option entries ({kind: change set}), keyed by slice.
    static redux::ActionPtr register_(const QVariant& data);
};

// Reload the option lists that content and folder changes may have changed, and every list.
void dispatchOptionKindsAction();
void dispatchAllOptionKindsAction();

// The "Labels" slice of each side.
SlicePair LabelsSelector(const StatePair& states);

} // namespace qv::dazu
