#pragma once
// The option-kind slices: one reducer instance per option list, each changing only the slice under
// its own key.

#include "dazu/state/Models.h"
#include "dazu/state/OptionKindActions.h"

#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <QStringList>

#include <optional>

namespace qv::dazu {

class QVOptionKindReducer {
public:
    explicit QVOptionKindReducer(QString reducername) : reducername(std::move(reducername)) {}
    // Keyed by the slice key.
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name);

    // The four slices registered with the folder tree when the sidebar loads, and the eleven
    // registered at start.
    static const QStringList& sidebarSliceKeys();
    static const QStringList& startSliceKeys();
    static QList<redux::ReducerPtr<redux::StateDict>> reducers(const QStringList& keys);

    std::optional<redux::StateDict> initialState(const std::optional<redux::StateDict>& state,
                                                 const redux::Action& action) const;
    std::optional<redux::StateDict> handleAction(const std::optional<redux::StateDict>& state,
                                                 const redux::Action& action) const;

    // Merges a change set into the regions and names the preset regions in the user's language.
    static QVMetasModel mergeRegionsData(const QVMetasModel& model, const QVariantMap& changeSet);

    // The region resource's languages in the order of the user's languages ("ja-JP" takes "ja").
    static QStringList preferredLocalizations();
    // Replaces the user's languages (tests); none restores the system's.
    static void setUserLanguages(std::optional<QStringList> languages);
    // Fills the empty names of preset regions from the region resource of a language (read once
    // per language).
    static QVariantList localizedRegions(const QVariantList& regions, const QString& localization);

    const QString reducername;

private:
    using Verb = redux::StateDict (QVOptionKindReducer::*)(const redux::StateDict&,
                                                           const redux::Action&) const;
    redux::StateDict _loadInitState(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _add(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _remove(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _register(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _removelable(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _renamelable(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict _orderlable(const redux::StateDict& state, const redux::Action& action) const;
    redux::StateDict changeSetVerb(const redux::StateDict& state, const QVariant& changeSet,
                                   bool isRegister) const;
    redux::StateDict store(redux::StateDict state, const QVMetasModel& old, const QVariantList& list) const;
};

// The Files slice of each side, as it is.
SlicePair FilesSelector(const std::pair<QVariant, QVariant>& roots);

} // namespace qv::dazu
