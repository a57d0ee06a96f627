#pragma once

// A small USB layer: a backend enumerates devices, watches arrivals and removals and opens a device
// as a link with bulk pipes. The real backend runs over libusb-1.0; the scanner simulator implements
// the same interfaces in process.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::usb {

// One USB device as the bus describes it.
struct UsbDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // Location of the device on the bus: bus number in the top byte, then one nibble per port of the
    // port path (as the platform's location ids do). Stable while the device stays in its port.
    uint32_t locationId = 0;
    // Backend-specific identity of this attachment (changes when the device is plugged again).
    uint64_t sessionId = 0;
    // The device's product string (its registry name), empty when it cannot be read.
    std::string productName;
    // The device's address on its bus (0 when the backend cannot tell).
    uint8_t deviceAddress = 0;
};

enum class TransferType : uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };
enum class Direction : uint8_t { Out = 0, In = 1 };

struct UsbEndpoint {
    uint8_t address = 0; // including the direction bit 0x80 for in
    Direction direction = Direction::Out;
    TransferType type = TransferType::Bulk;
    uint16_t maxPacketSize = 0;
    uint8_t interval = 0;
};

// An opened device: its first interface is claimed. Transfers may run from several threads;
// cancel() aborts the transfers in progress, close() cancels and releases the device. After close()
// every call fails with kUsbErrNoDevice.
class UsbLink {
public:
    virtual ~UsbLink() = default;
    virtual const UsbDeviceInfo& info() const = 0;
    // The endpoints of the claimed interface, in descriptor order.
    virtual std::vector<UsbEndpoint> endpoints() const = 0;
    // True when the device runs at high speed (or faster).
    virtual bool highSpeed() const = 0;
    // One bulk-out transfer of the whole block. *sent receives the bytes written, also on failure.
    virtual uint32_t bulkWrite(uint8_t endpoint, const void* data, uint32_t length, uint32_t timeoutMs,
                               uint32_t* sent) = 0;
    // One bulk-in transfer of up to `capacity` bytes. *received receives the bytes read.
    virtual uint32_t bulkRead(uint8_t endpoint, void* data, uint32_t capacity, uint32_t timeoutMs,
                              uint32_t* received) = 0;
    // Clears a halt (stall) on the endpoint.
    virtual uint32_t clearHalt(uint8_t endpoint) = 0;
    // Aborts the transfers in progress; they fail with kUsbErrAborted.
    virtual void cancel() = 0;
    virtual void close() = 0;
};

// Arrival (true) or removal (false) of a device. Called on the backend's event thread.
using HotplugHandler = std::function<void(const UsbDeviceInfo&, bool arrived)>;

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // The devices present now.
    virtual std::vector<UsbDeviceInfo> enumerate() = 0;
    // Opens the device (kernel driver detached, first interface claimed). kUsbErrBusy when another
    // program holds it, kUsbErrNoDevice when it is gone.
    virtual std::unique_ptr<UsbLink> open(const UsbDeviceInfo& device, uint32_t* error) = 0;
    // Arms the arrival and removal watch; the devices already present are reported as arrivals
    // first. Returns 0 or an error code.
    virtual uint32_t startHotplug(HotplugHandler handler) = 0;
    virtual void stopHotplug() = 0;
};

// Formats a location id as the logs show it ("0x%.8x").
std::string locationText(uint32_t locationId);

} // namespace qv::usb
