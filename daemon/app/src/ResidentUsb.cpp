#include "ResidentUsb.h"

#include "qv/TestSwitches.h"
#include "qv/usb/LibusbBackend.h"

#include <cstdlib>
#include <cstring>

namespace qv::resident {

// The machine's USB bus; QVH_RESIDENT_USB=off runs without it.
ResidentUsb makeResidentUsb() {
    ResidentUsb usb;
    if (testswitches::testSwitch(testswitches::kResidentUsb) == "off") return usb;
    auto libusb = std::make_unique<usb::LibusbBackend>();
    if (libusb->valid()) usb.backend = std::move(libusb);
    return usb;
}

} // namespace qv::resident
