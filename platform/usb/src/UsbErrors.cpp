/*
 * Turns a USB result code or a location id into text; both functions depend on their argument
 * alone.
 */
#include "qv/usb/UsbErrors.h"
#include "qv/usb/UsbBackend.h"

#include <cstdio>

namespace qv::usb {

const char* usbErrorName(uint32_t code) {
    switch (code) {
    case kUsbOk:
        return "ok";
    case kUsbErrNoMemory:
        return "out of memory";
    case kUsbErrNoResources:
        return "no resources";
    case kUsbErrNoDevice:
        return "no device";
    case kUsbErrBusy:
        return "device in use by another program";
    case kUsbErrIo:
        return "input/output error";
    case kUsbErrBadArgument:
        return "invalid argument";
    case kUsbErrNotPermitted:
        return "access denied";
    case kUsbErrOverrun:
        return "overrun";
    case kUsbErrAborted:
        return "cancelled";
    case kUsbErrNotResponding:
        return "not responding";
    case kUsbErrUnsupported:
        return "unsupported";
    case kUsbErrStall:
        return "pipe stalled";
    case kUsbErrTimeout:
        return "timed out";
    // A code without a case of its own ends here, so the caller gets a printable string and never
    // null.
    default:
        return "unknown error";
    }
}

std::string locationText(uint32_t locationId) {
    char buf[16];
    // Pads to eight hex digits, so 0x1 gives "0x00000001". With the prefix and the terminator that
    // is 11 bytes, within the 16 of buf.
    std::snprintf(buf, sizeof buf, "0x%.8x", locationId);
    return buf;
}

} // namespace qv::usb
