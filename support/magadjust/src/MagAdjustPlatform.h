#pragma once

// The machine the magnification tool runs on: the USB bus, the administrator right and the suite's
// other programs. The test build has its own (the scanner simulator's bus).

#include "QVMagAdjustController.h"

namespace qv::magadjust {

MagAdjustPlatform machinePlatform();

} // namespace qv::magadjust
