#pragma once

// The USB bus the resident program watches and scans through. The program links one maker of it:
// the machine's bus over libusb (ResidentUsb.cpp); a test build of the program links another.

#include "qv/usb/UsbBackend.h"

#include <functional>
#include <memory>

namespace qv::resident {

class QVUIController;

struct ResidentUsb {
    std::unique_ptr<usb::UsbBackend> backend; // null: the program runs without USB
    // What the scanner-button signal (SIGUSR1) presses on this bus; empty: the no-device mode's button.
    std::function<void()> pressButton;
    // A test build's controls are given the coordinator once it exists, and null before it goes;
    // empty in the shipped program.
    std::function<void(QVUIController*)> attachTestControls;
};

// Made once, before the program's controllers, and kept until they are gone.
ResidentUsb makeResidentUsb();

} // namespace qv::resident
