/*
 * Gives the device pop-up's cell its localized placeholder text, looked up once at construction.
 */
#include "qv/wizard/controls/PopUpCells.h"

#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"

namespace qv::wizard {

QVDevicePopUpButtonCell::QVDevicePopUpButtonCell() {
    placeholder = qv::strings::localizedString(IDS_PROFILE_IMPFDEVICE_PLACEHOLD);
}

} // namespace qv::wizard
