#pragma once

// The firmware tool's build of the overhead scanner's device class: the scan daemon's class with the
// tool's readiness wait, error judgement and the seven commands of a firmware update (vendor
// keyword byte 0xFB).

#include "qv/device/QVDevCtlGannet.h"
#include "qv/firmware/FlashRecords.h"

#include <cstdint>

namespace qv::firmware {

struct SGannet_HARDWARE_INFO {
    uint8_t reserved[9];
    char productID[17];
    char revision[5];
};

class QVDevCtlGannet : public qv::device::QVDevCtlGannet {
public:
    using qv::device::QVDevCtlGannet::QVDevCtlGannet;

    // The tool opens the scanner for its commands only: no camera, shading or lamp set-up.
    uint32_t DoCreateDevice() override { return 0; }
    uint32_t DoReleaseDevice() override { return 0; }

    uint32_t GetHardwareInfo(SGannet_HARDWARE_INFO* info);
    uint32_t DoCheckScanReady() override;
    uint32_t DoCheckReturnError(uint32_t code) override;
    // Sense key 2 is "not ready"; no sense is no error.
    uint32_t GetProperError() override;

    uint32_t GetFirmVersion(uint8_t* reply); // 64 bytes
    uint32_t FlashWriteStart();
    uint32_t FlashWriteEnd();
    uint32_t FlashWriteByUnit(const uint8_t* data, uint16_t unit, uint16_t count);
    uint32_t FlashReadByUnit(uint8_t* data, uint16_t unit, uint16_t count);
    uint32_t FlashInformationSend(FLASHDATA* record);
    uint32_t FlashInformationRead(FLASHDATA* record);

    static constexpr uint8_t kKeyword = 0xFB;

private:
    uint32_t Send(const char* label, const uint8_t* params, uint32_t length);
    uint32_t SendThenReceive(const char* label, const uint8_t* params, uint32_t length, uint8_t* data,
                             uint32_t allocation);
};

} // namespace qv::firmware
