#pragma once

// The USB backend over libusb-1.0: hotplug with the enumerate flag where the platform supports it
// (one event thread handles hotplug and the asynchronous transfers), kernel drivers detached, the
// first interface claimed.

#include "qv/usb/UsbBackend.h"

#include <memory>

namespace qv::usb {

class LibusbBackend final : public UsbBackend {
public:
    LibusbBackend();
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    // False when libusb could not be initialised; every call then fails.
    bool valid() const;
    // True when the platform reports hotplug support.
    bool hasHotplug() const;
    // True while the arrival watch is armed.
    bool hotplugArmed() const;

    std::vector<UsbDeviceInfo> enumerate() override;
    std::unique_ptr<UsbLink> open(const UsbDeviceInfo& device, uint32_t* error) override;
    uint32_t startHotplug(HotplugHandler handler) override;
    void stopHotplug() override;

    // Maps a libusb error (LIBUSB_ERROR_*) or transfer status to the codes of UsbErrors.h.
    static uint32_t mapError(int libusbError);
    static uint32_t mapTransferStatus(int transferStatus);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace qv::usb
