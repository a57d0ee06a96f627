#pragma once

// The rebuild of the scan window's slice, for the store's environment, which needs no more of it.

#include "QVReduxKit/Store.h"

#include <QString>

#include <optional>

namespace qv::profiles {

// ScanViewReducer::initScanView with what it reads outside the tree.
qv::redux::StateDict rebuildScanView(qv::redux::StateDict tree, bool tutorialSwitch,
                                     const std::optional<QString>& accountID);

} // namespace qv::profiles
