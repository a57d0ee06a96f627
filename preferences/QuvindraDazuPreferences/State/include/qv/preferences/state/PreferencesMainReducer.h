#pragma once

// The reducer of the "PreferenceCommon" slice. It is pure: each reduction returns the new tree and
// the effects it asks for (the notifications the pages listen to), which the store's client runs
// once the new state is published.

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/store/ProfileCommonReducer.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Reducer.h"

#include <memory>

namespace qv::preferences {

using qv::profiles::ProfileEffect;
using qv::profiles::ProfileReduction;
using qv::redux::StateDict;
using StateTree = std::optional<StateDict>;

// What the reducer reads of the application and what its effects do; the defaults are an
// application without helper programs running.
class PreferencesReducerEnvironment {
public:
    virtual ~PreferencesReducerEnvironment() = default;
    virtual QString newUuid() const;
    // The window request of the store's published state (not the tree being reduced).
    virtual std::optional<PreWndActionParam> currentWndState() const;
    // The add-or-remove-application window's mode in the store's published state, when it has one.
    virtual std::optional<qint64> currentAddOrRemoveWindowMode() const;
    // A helper program (setup wizard, Wi-Fi tool, firmware tool, data conversion) or the support-log
    // collection runs: communication errors are not shown meanwhile.
    virtual bool isHelperRunning() const { return false; }
    virtual void postNotification(const QString& /*name*/, const QVariantMap& /*info*/) {}
};

class PreferencesMainReducer {
public:
    using EffectSink = std::function<void(QList<ProfileEffect> effects)>;

    explicit PreferencesMainReducer(std::shared_ptr<PreferencesReducerEnvironment> environment = nullptr);

    // An absent tree stays absent; a tree without the slice gains an empty one.
    StateTree initialState(const StateTree& state, const qv::redux::Action& action) const;
    ProfileReduction handleAction(const StateTree& state, const qv::redux::Action& action) const;
    // This reducer over the inputs `action` reads outside its state, taken now: the reduction that
    // follows reads no store, launch registry or delegate. Itself for another slice's action.
    PreferencesMainReducer withInputsFor(const qv::redux::Action& action) const;
    // The store's reducer keyed "PreferenceCommon"; each reduction runs over its inputs taken before
    // it (withInputsFor); its effects go to `sink`.
    qv::redux::ReducerPtr<StateDict> reducer(EffectSink sink) const;

    // The error report of a failed request stored as the window request; the tree unchanged for
    // 0, an error of code 0, or an error while a helper program runs.
    StateDict handlerError(StateDict tree, const QVariant& error) const;

    // Fills the slice from the daemon's settings answer at an opening: 0 filled, -1 not a
    // dictionary, or the answer's error code (or the configuration error of settings that do not
    // decode) after the error handler has stored it.
    qint64 initCommonData(StateDict& tree, const QVariant& reply, bool fromMenu) const;

    // The custom applications of the daemon's settings answer: 0 (filled only with settings and
    // profiles), -1 not a dictionary, or the answer's error code after the error handler.
    qint64 initApplist(StateDict& tree, const QVariant& reply) const;

    // Result codes of a save that take the saved settings into the slice.
    static bool isSuccessCode(qint64 code);

private:
    std::shared_ptr<PreferencesReducerEnvironment> env_;
};

// Registers the slice's reducer on the profile windows' store (once; a second call keeps the first).
// Effects go to `sink`, or are run at once when it is null.
bool registerPreferencesReducer(std::shared_ptr<PreferencesReducerEnvironment> environment = nullptr,
                                PreferencesMainReducer::EffectSink sink = nullptr);

} // namespace qv::preferences
