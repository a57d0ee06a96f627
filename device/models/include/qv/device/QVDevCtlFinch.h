#pragma once

// The mobile simplex raw-line scanners: the Finch and the Finchi. They speak the Wren family's
// escape commands and keep its EEPROM layout; where their hardware differs (fixed line widths, the
// feeder word with a held scan button, the image length flag of a scan the scanner stopped, the
// Finchi's over-scan byte, two more error codes, the adjustments and the temperature correction),
// this class sets the shared command frame's options.

#include "qv/device/QVDevCtlWren.h"

namespace qv::device {

inline constexpr uint16_t kFinchProductId = 0x1200;
inline constexpr uint16_t kFinchiProductId = 0x1447;

// The second button state of the feeder word (a long press).
inline constexpr uint16_t kFinchAdfSecondState = 0x0400;
// The image length flag: the scanner stopped the scan.
inline constexpr uint16_t kFinchImageFlagStopped = 0x0100;

// The Finch's raw window: the Wren's and the four line counts of its paper-top detection.
struct Finch_WINDOW_INFO : Wren_WINDOW_INFO {
    uint32_t topMarginLines = 0;   // 6.5 mm
    uint32_t smallMarginLines = 0; // 0.7 mm, at most the top margin
    uint32_t extensionLines = 0;   // 222.5 mm
    uint32_t lines20mm = 0;        // 20 mm
};

class QVDevCtlFinch : public QVDevCtlWren {
public:
    QVDevCtlFinch(QVScanHost* host, qv::Clock* clock = nullptr);

    // The Wren family's table with the Finch's two rows (0x48, 0x49).
    static uint32_t GetProperError(uint32_t code);
    uint32_t ProperError(uint32_t code) const override { return GetProperError(code); }

    uint32_t GetParamsFromEEPROM() override;

    // The scan button's hold: the second of the last press (all ones: none) and the second state.
    uint64_t ButtonTime() const { return m_ullButtonTime; }
    void ClearButtonHold() {
        m_ullButtonTime = 0;
        m_bButtonSecondState = false;
    }

protected:
    WindowFields DescriptorFields(const Wren_WINDOW_INFO& window, uint32_t kind,
                                  uint32_t length) const override;
    uint16_t DecodeAdf(const uint8_t reply[4], uint16_t previous) override;
    uint16_t ImageFlags(const uint8_t reply[10]) const override;
    uint8_t OverScanByte(bool on) const override;
    bool SwitchStatusFails(const Wren_DEVICE_STATUS& status) const override;
    bool OpensWithoutFirmwareFile() const override { return true; }
    const char* ExpectedProductName(uint16_t productId) const override;
    const char* FirmwarePrefix(uint16_t productId) const override;

    static constexpr uint64_t kNoButtonTime = ~uint64_t(0);
    uint64_t m_ullButtonTime = kNoButtonTime;
    bool m_bButtonSecondState = false;
};

} // namespace qv::device
