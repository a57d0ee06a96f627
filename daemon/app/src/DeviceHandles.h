#pragma once

// Device objects named in internal notifications. A notification is delivered later on the main
// thread, when the device object it names may be gone; it therefore carries a handle: a number
// never given twice in the daemon's life, which finds its object only while that object lives.

#include <QVariant>

#include <cstdint>

namespace qv::device {
class QVDevCtl;
}

namespace qv::resident {

// The user-information key of the device handle.
inline constexpr char kKeyDevicePointer[] = "Device Pointer";

// The handle of a device object (the same one for as long as the object lives); 0 for null.
uint64_t deviceHandleOf(device::QVDevCtl* device);
// The device object of a handle, or null when the handle is unknown or its object has gone.
device::QVDevCtl* deviceOfHandle(const QVariant& handle);
// The object is going: its handle finds nothing from now on.
void forgetDevice(device::QVDevCtl* device);

} // namespace qv::resident
