#include "DeviceTraceUsb.h"

namespace qv::devicetrace {

// The driver opens the machine's bus over libusb when it is given none.
void installUsbBackend() {}

} // namespace qv::devicetrace
