#pragma once

// Error codes of the USB layer. They keep the numeric values of the codes that the device classes
// store as a driver's last error and compare against, whatever backend produced them.

#include <cstdint>

namespace qv::usb {

constexpr uint32_t kUsbOk = 0;
constexpr uint32_t kUsbErrNoMemory = 0xE00002BD;
constexpr uint32_t kUsbErrNoResources = 0xE00002BE;  // the system could not give what the open needs
constexpr uint32_t kUsbErrNoDevice = 0xE00002C0;     // device gone or not found
constexpr uint32_t kUsbErrBusy = 0xE00002C5;         // exclusive access: another program holds it
constexpr uint32_t kUsbErrIo = 0xE00002CA;           // general input/output error
constexpr uint32_t kUsbErrBadArgument = 0xE00002C2;  // invalid argument
constexpr uint32_t kUsbErrNotPermitted = 0xE00002E2; // access denied
constexpr uint32_t kUsbErrOverrun = 0xE00002E8;      // more data than the buffer holds
constexpr uint32_t kUsbErrAborted = 0xE00002EB;      // cancelled
constexpr uint32_t kUsbErrNotResponding = 0xE00002ED;
constexpr uint32_t kUsbErrUnsupported = 0xE00002C7;
constexpr uint32_t kUsbErrStall = 0xE000404F;   // pipe stalled
constexpr uint32_t kUsbErrTimeout = 0xE0004051; // transfer timed out

const char* usbErrorName(uint32_t code);

} // namespace qv::usb
