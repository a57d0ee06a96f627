/*
 * Turns raw integers into enum values after a range check, 0 to 16 and 0 to 3 with both ends
 * included, and compares window action parameters.
 */
#include "qv/preferences/state/PreferencesTypes.h"

namespace qv::preferences {

std::optional<PreferenceState> preferenceState(qint64 raw) {
    if (raw < 0 || raw > 16) return std::nullopt;
    return static_cast<PreferenceState>(raw);
}

std::optional<PreWndAction> preWndAction(qint64 raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<PreWndAction>(raw);
}

bool PreWndActionParam::compareParam(const QVariant& a, const QVariant& b) {
    return qv::profiles::WndActionParam::compareParam(a, b);
}

// The two variant members go through compareParam, so its rule for equality applies to them
// instead of QVariant's own operator.
bool operator==(const PreWndActionParam& a, const PreWndActionParam& b) {
    return a.windowID == b.windowID && a.action == b.action && a.modal == b.modal &&
           PreWndActionParam::compareParam(a.error, b.error) &&
           PreWndActionParam::compareParam(a.param, b.param);
}

} // namespace qv::preferences
