#pragma once

// The firmware tool's side of the device layer: the command log follows the tool's diagnostic switch,
// and the scan hand-offs, which the tool never starts, do nothing.

#include "qv/device/QVScanHost.h"

namespace qv::firmware {

class FirmScanHost : public qv::device::QVScanHost {
public:
    bool logMode() override;
    void deviceChange(bool, qv::device::QVUSBDriver*) override {}
    uint32_t scanClick(qv::device::QVDevCtl*) override { return 0; }
    void sendImgInfoToMonitor(const qv::device::QV_IMAGE_PROCESS_PARAMS&) override {}
    void occurScanError(uint32_t) override {}
    void scanComplete(bool) override {}
    void postMonitorEvent(uint32_t) override {}
    std::string workingPath() override { return std::string(); }
};

} // namespace qv::firmware
