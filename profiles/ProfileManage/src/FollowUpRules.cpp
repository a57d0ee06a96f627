#include "qv/profiles/ProfileMethods.h"

namespace qv::profiles {

// The rules below react to the controls the conversion leaves as they are; until they are in place
// the conversion's form keeps the values and lists the checks gave it.
qint64 NSProfileMethods::updateForControlAction(QVControlID, QVDisplayModeDetail&, std::optional<qint64>,
                                                qint64, qint64, QVDisplayObject*, qint64) {
    return 0;
}
UIError NSProfileMethods::updateDisplayObjectForControlAction(QVControlID, QVDisplayObject&,
                                                              std::optional<qint64>) {
    return {};
}
void NSProfileMethods::updateForSettingCheck(QVDisplayModeDetail&, qint64, qint64, qint64, QVDisplayObject&,
                                             qint64) {}
UIError NSProfileMethods::updateDisplayObjectForAll(QVDisplayObject&, std::optional<qint64>, QVControlID,
                                                    qint64) {
    return {};
}

} // namespace qv::profiles
