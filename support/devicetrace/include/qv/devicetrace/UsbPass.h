#pragma once

// The USB step of a collection pass: every diagnostic kind of one USB scanner, read in a fixed
// order into the run's temporary folder.

#include "qv/devicetrace/DeviceTrace.h"

namespace qv::devicetrace {

// Reads the scanner of `model` (a name of the USB model table, or the overhead model) into the
// temporary folder set on RAVEN_USBSetting, filling the pass's serial-number record, vendor,
// scanner count, device name, location and address, and its first failure. 0, the connection's or
// the lock's code, or the first failing reader's code; the scanner is always released.
int64_t GetScannerSupportData(PassValues* pass, const QString& model);

} // namespace qv::devicetrace
