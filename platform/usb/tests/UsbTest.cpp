/*
 * Runs LibusbBackend against the machine's own libusb, with no scanner attached. The tests that
 * build a backend skip where libusb does not initialise, and the hotplug part skips where the
 * platform has none. The mapping test needs no backend, since it calls the mapping functions on
 * the class itself.
 */
#include "qv/usb/LibusbBackend.h"
#include "qv/usb/UsbErrors.h"

#include <gtest/gtest.h>

#include <libusb.h>

using namespace qv::usb;

TEST(LibusbBackend, EnumeratesAndArmsHotplugWithoutScanner) {
    LibusbBackend backend;
    if (!backend.valid()) GTEST_SKIP() << "libusb cannot be initialised here";
    // No scanner is present; enumeration must work and report whatever the bus holds.
    const auto devices = backend.enumerate();
    // The top byte must be non-zero, as in 0x7F000000 >> 24 = 0x7F. An empty bus passes with
    // nothing checked.
    for (const auto& d : devices)
        EXPECT_NE(d.locationId >> 24, 0u) << "bus number is part of the location id";
    if (!backend.hasHotplug()) GTEST_SKIP() << "no hotplug support on this platform";
    int arrivals = 0;
    EXPECT_EQ(backend.startHotplug([&](const UsbDeviceInfo&, bool arrived) { arrivals += arrived ? 1 : 0; }),
              kUsbOk);
    EXPECT_TRUE(backend.hotplugArmed());
    // The null callback must not matter here: being armed already decides the result.
    EXPECT_EQ(backend.startHotplug(nullptr), kUsbErrBusy) << "armed twice";
    backend.stopHotplug();
    EXPECT_FALSE(backend.hotplugArmed());
}

TEST(LibusbBackend, OpeningAnAbsentDeviceFailsWithNoDevice) {
    LibusbBackend backend;
    if (!backend.valid()) GTEST_SKIP() << "libusb cannot be initialised here";
    UsbDeviceInfo absent{0xFFFE, 0xFFFE, 0x7F000000, 0};
    uint32_t err = 0;
    EXPECT_EQ(backend.open(absent, &err), nullptr);
    EXPECT_EQ(err, kUsbErrNoDevice);
}

TEST(LibusbBackend, MapsErrorsToTheDriverCodes) {
    const struct {
        int in;
        uint32_t out;
    } cases[] = {{LIBUSB_SUCCESS, kUsbOk},
                 {LIBUSB_ERROR_BUSY, kUsbErrBusy},
                 {LIBUSB_ERROR_NO_DEVICE, kUsbErrNoDevice},
                 {LIBUSB_ERROR_PIPE, kUsbErrStall},
                 {LIBUSB_ERROR_TIMEOUT, kUsbErrTimeout},
                 {LIBUSB_ERROR_OVERFLOW, kUsbErrOverrun},
                 {LIBUSB_ERROR_ACCESS, kUsbErrNotPermitted}};
    for (const auto& c : cases)
        EXPECT_EQ(LibusbBackend::mapError(c.in), c.out) << c.in;
    // Transfer statuses are a separate libusb enum, counted up from 0 while the errors are
    // negative, so they need their own mapping to the same driver codes.
    EXPECT_EQ(LibusbBackend::mapTransferStatus(LIBUSB_TRANSFER_STALL), kUsbErrStall);
    EXPECT_EQ(LibusbBackend::mapTransferStatus(LIBUSB_TRANSFER_TIMED_OUT), kUsbErrTimeout);
    EXPECT_EQ(LibusbBackend::mapTransferStatus(LIBUSB_TRANSFER_NO_DEVICE), kUsbErrNoDevice);
}
