#include "ResidentUsb.h"

#include "qv/usb/LibusbBackend.h"

#include <cstdlib>
#include <cstring>

namespace qv::resident {

// The machine's USB bus; QVH_RESIDENT_USB=off runs without it.
ResidentUsb makeResidentUsb() {
    ResidentUsb usb;
    const char* usbSwitch = std::getenv("QVH_RESIDENT_USB");
    if (usbSwitch && std::strcmp(usbSwitch, "off") == 0) return usb;
    auto libusb = std::make_unique<usb::LibusbBackend>();
    if (libusb->valid()) usb.backend = std::move(libusb);
    return usb;
}

} // namespace qv::resident
