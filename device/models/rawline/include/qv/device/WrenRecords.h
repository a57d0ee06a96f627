#pragma once

// The records a raw-line scan's device class and its software image pipeline share: a window, and
// the optical adjustments stored in the scanner.

#include <cstdint>

namespace qv::device {

// A window: the requested one of a scan, the raw ones the scanner reads (front and back), or a
// calibration window. Distances in 1/1200 inch.
struct Wren_WINDOW_INFO {
    uint8_t composition = 5;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    uint32_t upperLeftX = 0;
    uint32_t upperLeftY = 0;
    uint32_t pixelsPerLine = 0;
    uint32_t lines = 0;
    uint32_t paperWidth = 0;
    uint32_t paperLength = 0;
    uint32_t linesToSkip = 0; // raw: lines the side's imaging thread drops at the top
    uint32_t bytesPerLine = 0;
    uint16_t linesPerTransfer = 0;
};

// The optical adjustments decoded from the main EEPROM before every page (signed bytes unless said).
struct Wren_PARA_FROM_EEPROM {
    int8_t frontMainOffset = 0; // 600-dpi pixels
    int8_t backMainOffset = 0;
    int8_t frontFineOffset = 0;
    int8_t backFineOffset = 0;
    int8_t of1 = 0, ob1 = 0; // sub-scan offsets
    int8_t of2 = 0, ob2 = 0; // sub-scan fine offsets
    int8_t frontMainMag = 0; // 1/1000
    int8_t backMainMag = 0;  // 1/1000
    int8_t reserved10 = 0, reserved11 = 0;
    int8_t mf1 = 0, mb1 = 0;      // sub-scan magnification, 1/2000
    int8_t mf2 = 0, mb2 = 0;      // second sub-scan magnification, 1/1000
    int8_t mf3 = 0, mb3 = 0;      // temperature correction, 1/2000
    uint8_t frontShading[3] = {}; // shading percentages of the front rows
    uint8_t backShading[3] = {};
    uint8_t dustMode = 0;             // 1, 2 or 3: the second EEPROM holds a dust record
    uint16_t dustSensitivity[2] = {}; // front, back
    uint8_t referenceTemperature = 0; // the Finch's magnification reference (0 or 0xFF: none)
};

} // namespace qv::device
