#include "qv/profiles/ProfileMethods.h"

namespace qv::profiles {

// The rules below react to the controls the conversion leaves as they are; until they are in place
// the conversion's form keeps the values and lists the checks gave it.
UIError NSProfileMethods::updateDisplayObjectForControlAction(QVControlID, QVDisplayObject&,
                                                              std::optional<qint64>) {
    return {};
}
UIError NSProfileMethods::updateDisplayObjectForAll(QVDisplayObject&, std::optional<qint64>, QVControlID,
                                                    qint64) {
    return {};
}

} // namespace qv::profiles
