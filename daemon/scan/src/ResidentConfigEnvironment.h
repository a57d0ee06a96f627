#pragma once

// The configuration store's environment in the resident program: the connected scanner as the scan
// controller knows it, the recognition languages the OCR handler finds installed, and the system's
// answers for everything else.

#include "QVMonitorConfigController.h"

namespace qv::resident::scan {

// Reads the scan controller of the running program (g_pScanController) at each call, so it may be
// installed before the controllers exist; without one no scanner is connected.
qv::config::ConfigEnvironment residentConfigEnvironment();

} // namespace qv::resident::scan
