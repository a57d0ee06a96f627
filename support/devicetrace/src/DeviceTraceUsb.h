#pragma once

// The USB bus the collector reads scanners on. The program links one maker of it: the machine's
// bus (DeviceTraceUsb.cpp); a test build of the program links another.

namespace qv::devicetrace {

// Hands the collector's USB driver its bus; called once, before the first pass.
void installUsbBackend();

} // namespace qv::devicetrace
