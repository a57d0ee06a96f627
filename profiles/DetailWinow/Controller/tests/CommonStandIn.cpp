/*
 * Adds one reducer to the shared profile store that logs window actions and fills the detail slice
 * when a window opens. The reducer and the tests share `sent` under the lock, and take() and
 * count() first let the store's queue run empty. last() does neither wait nor check for an empty
 * list, so call it after count() has given at least 1.
 */
#include "CommonStandIn.h"

#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Reducer.h"

#include <utility>

namespace qv::profiles::testing {

CommonStandIn& CommonStandIn::instance() {
    // Kept on the heap and not deleted, since the reducer holds this pointer for as long as the
    // store does.
    static CommonStandIn* c = [] {
        auto* made = new CommonStandIn;
        auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
            "ProfileCommon",
            [made](const std::optional<qv::redux::StateDict>& state,
                   const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
                // Actions with another payload pass through unrecorded, with the state unchanged.
                if (!state || action.payload().userType() != qMetaTypeId<WndActionParam>()) return state;
                const auto p = action.payload().value<WndActionParam>();
                std::lock_guard guard(made->lock);
                made->sent.append(p);
                qv::redux::StateDict tree = *state;
                // Other window actions are recorded but leave the slice alone. The opener's ID
                // goes into a copy, so `seed` can serve the next opening.
                if (p.action == QVProfileWndAction::open) {
                    DetailProfileState d = made->seed;
                    d.profileWndID = p.activeID;
                    tree.insert("DetailWindow", QVariant::fromValue(d));
                }
                return tree;
            },
            {},
            [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action&) {
                return std::optional<qv::redux::StateDict>(state.value_or(qv::redux::StateDict{}));
            });
        ProfileStore::appendProfileReducers(ProfileStore::shared().get(), {reducer});
        return made;
    }();
    return *c;
}

QList<WndActionParam> CommonStandIn::take() {
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(lock);
    return std::exchange(sent, {});
}

qsizetype CommonStandIn::count() {
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(lock);
    return sent.size();
}

WndActionParam CommonStandIn::last() {
    std::lock_guard guard(lock);
    return sent.last();
}

} // namespace qv::profiles::testing
