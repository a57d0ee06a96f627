// The receipt rows' switches read from the application; kept apart from the section data, which
// only computes over what it is given.
#include "dazu/meta/QVHReceiptSwitches.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/HomeSettings.h"

namespace qv::dazu {

QVHReceiptSectionSwitches currentReceiptSwitches() {
    return {getIsCondorEXRAdd(), isOSJPOrCh(), getTaxSettingsArray()};
}

bool currentKanaRows() {
    return isOSJPOrCh();
}

} // namespace qv::dazu
