/*
 * Wraps a payload as an action addressed to the slice, its type given as raw string.
 */
#include "qv/profiles/detail/DetailActions.h"

namespace qv::profiles {

qv::redux::ActionPtr makeDetailAction(DetailProfileActionTypes type, const QVariant& payload) {
    return qv::redux::makeAction<qv::redux::BaseAction>(rawString(type), kDetailWindowSlice, payload);
}

} // namespace qv::profiles
