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

    // --- device sequence
    uint32_t DoCreateDevice() override;
    uint32_t DoADFCheck() override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t JobEnd() override;

    // --- scan modes, windows, tone table, page lengths
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetWindowInfo() override;
    void CalcRawWindowInfo() override;
    const Finch_WINDOW_INFO& FinchRawWindow(int side) const { return m_finchRaw[side & 1]; }
    // 256 16-bit entries, little-endian, as sent.
    std::vector<uint8_t> MakeFinchLUTTable();
    uint32_t DoSendLUTTable() override;
    uint32_t GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) override;
    uint32_t GetPaperLength(uint8_t side, uint16_t* lines) override;
    bool IsA3CarrierSheetSize(uint32_t length) override;
    bool isMultiScan() const override;
    bool OverScan() const { return m_bOverScan != 0; }
    uint32_t LineMode() const { return m_nLineMode; }
    void SetImageLengthRecord(const Wren_ADF_IMAGE_INFO& info) { m_imageLenInfo = info; }

    // --- calibration upkeep (resolution 0: the idle poll, both classes)
    uint32_t CheckAndUpdateAGCShading(uint32_t resolution, uint32_t* state);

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

    uint16_t ProductId() const;

    Finch_WINDOW_INFO m_finchRaw[2];
    uint32_t m_nLineMode = 1;
    static constexpr uint64_t kNoButtonTime = ~uint64_t(0);
    uint64_t m_ullButtonTime = kNoButtonTime;
    bool m_bButtonSecondState = false;
};

} // namespace qv::device
