// The scanner area's scan mode for the add window, kept apart from the window's sources: the entry
// controller's header and the rules engine's vocabulary each name a profile error of their own.
#include "qv/profiles/main/QVProfileMainController.h"

namespace qv::profiles {

qint64 addWindowScanMode() {
    return QVProfileMainController::getCurrentScanMode();
}

} // namespace qv::profiles

namespace qv::profiles {

bool entryControllerStateRequestOut(QObject* owner) {
    auto* main = qobject_cast<QVProfileMainController*>(owner);
    return main && !main->isFinishForZQ();
}

} // namespace qv::profiles
