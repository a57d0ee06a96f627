#pragma once

// The mobile simplex raw-line scanners: the Finch and the Finchi. They speak the Wren family's
// escape commands and keep its EEPROM layout; where their hardware differs (fixed line widths, the
// feeder word with a held scan button, the image length flag of a scan the scanner stopped, the
// Finchi's over-scan byte, two more error codes, the adjustments and the temperature correction),
// this class sets the shared command frame's options.

#include "qv/device/A3CarrierSheetPairing.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/device/QVSheetFeeder.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace qv::device {

inline constexpr uint16_t kFinchProductId = 0x1200;
inline constexpr uint16_t kFinchiProductId = 0x1447;

// The second button state of the feeder word (a long press).
inline constexpr uint16_t kFinchAdfSecondState = 0x0400;
// The image length flag: the scanner stopped the scan.
inline constexpr uint16_t kFinchImageFlagStopped = 0x0100;

// Calibration line sizes (bytes): two rows of 3160 pixels and 2592 of the third at 300 dpi, two of
// 5360 and 5184 at 600 dpi, one 16-bit sample each.
inline constexpr uint32_t kFinchClbLine300 = 17824;
inline constexpr uint32_t kFinchClbLine600 = 31808;
inline constexpr uint32_t kFinchClbSamples = 15904;

// Result codes of the Finch's calibration.
inline constexpr uint32_t QV_ERR_FINCH_NO_FACTORY_CLB = 0xD004000D;
inline constexpr uint32_t QV_ERR_FINCH_OPTICAL = 0xD004000F;
inline constexpr uint32_t QV_ERR_FINCH_NO_EFFECTIVE_CLB = 0xD0040031;

// The factory calibration the scanner holds, per resolution class (2: 300 dpi, 3: 600 dpi).
struct FACTORY_CLB_NEW {
    uint8_t m_bFactoryClbTried[4] = {};
    uint8_t m_bFactoryClbLoaded[4] = {};
    _AGCDATA stFactoryAgc[4];
    uint8_t stFactoryAgcBytes[4][28] = {};
    struct Shd {
        uint32_t dwShdLen = 0;
        std::vector<uint16_t> wFactoryBlack = std::vector<uint16_t>(kFinchClbSamples, 0);
        std::vector<uint16_t> wFactoryWhiteRef = std::vector<uint16_t>(kFinchClbSamples, 0);
        std::vector<uint16_t> wFactoryWhiteMeas = std::vector<uint16_t>(kFinchClbSamples, 0);
    } stFactoryShd[4];
};

// One measured pair of calibration lines.
struct SHDPRM_NEW {
    uint32_t dwLen = 0;
    std::vector<uint16_t> wBlack = std::vector<uint16_t>(kFinchClbSamples, 0);
    std::vector<uint16_t> wWhite = std::vector<uint16_t>(kFinchClbSamples, 0);
};

// The Finch's raw window: the Wren's and the four line counts of its paper-top detection.
struct Finch_WINDOW_INFO : Wren_WINDOW_INFO {
    uint32_t topMarginLines = 0;   // 6.5 mm
    uint32_t smallMarginLines = 0; // 0.7 mm, at most the top margin
    uint32_t extensionLines = 0;   // 222.5 mm
    uint32_t lines20mm = 0;        // 20 mm
};

class QVDevCtlFinch : public QVDevCtlWren, public QVSheetFeeder {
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

    // --- scanning thread and paper-top detection
    uint32_t DoStartScan() override;
    uint32_t RingUnitSize() const override;
    // The pixels at each end of a line that the detection ignores.
    uint32_t SideMargin() const;
    // Raw lines (blue, red, green planes) into RGB lines of the output width.
    void SplitRawLines(const uint8_t* raw, uint32_t lines, uint8_t* out) const;
    void CalcAveBaseScanLine(const uint8_t* lines, uint32_t count, uint32_t unit, uint8_t* base,
                             long* averages) const;
    void GetAve1ScanLine(const uint8_t* line, uint32_t unit, long* averages) const;
    // The lines above the paper among `count`; `counter` carries dark pixels over lines.
    uint32_t AutoSkipUpperByAveBase(const uint8_t* lines, uint32_t unit, uint32_t count, const uint8_t* base,
                                    long* averages, long* counter) const;
    void Quillon_UpdateImage2Info(Wren_ADF_IMAGE_INFO* reply, bool found, uint32_t dropped, uint32_t margin,
                                  bool automatic) const;
    bool Quillon_ChkMinimumScanImageLength(const Wren_ADF_IMAGE_INFO* reply, uint32_t minimum,
                                           uint32_t margin);
    void SetLineMode(uint32_t mode) { m_nLineMode = mode; }

    // --- A3 carrier-sheet pairing, in the scan controller's flag
    uint32_t CheckAndUpdateA3CarrierSheetStatus(QV_SCAN_PARAMS params) override;
    // A waiting first half stays a page of its own.
    void DeleteLastScannedA3SheetImageForFinch() override;
    void DeleteLastScannedA3SheetImageForFinchWhenStopScan() override;

    // --- the page loop's feeder (QVDevCtl::ScanPapers_Finch)
    uint32_t CreateMainScanThread() override;
    uint32_t FeedSheet(bool feed) override { return PaperControl(feed); }
    uint32_t ReadFeederWord(uint16_t* word) override;
    void ClearFeederTiming() override { ClearButtonHold(); }

    // --- calibration upkeep (resolution 0: the idle poll, both classes)
    uint32_t CheckAndUpdateAGCShading(uint32_t resolution, uint32_t* state);
    uint32_t UseEffectiveClbWhenScan(uint32_t resolution);

    // --- factory and effective calibration
    uint32_t GetFactoryClbData(bool setWindow, uint8_t kind, uint32_t dpi, uint8_t* buffer, uint32_t length);
    uint32_t SendAgcShdStartEnd(uint8_t phase);
    uint32_t WriteFactoryClb(uint8_t kind);
    uint32_t LoadFactoryClb(uint8_t kind, uint32_t dpi, uint8_t thermistor);
    uint32_t LoadFactoryClb_AGC();
    uint32_t InitFactoryData(bool reload);
    // `state`: bit 0 a button press, bit 1 a long press seen meanwhile (may be null).
    uint32_t CalcEffectiveClb(uint32_t* state, bool waitForEmpty, uint32_t dpi);
    uint32_t CalibrationForScan(uint32_t dpi, SHDPRM_NEW* lines);
    uint32_t SendEffectiveClb(uint32_t dpi);

    // --- gain, offset and shading
    uint32_t DoAGC(const Finch_WINDOW_INFO* window, SHDPRM_NEW* lines);
    uint32_t DoAGCID(int cls, _AGCPRM* prm);
    uint32_t AdjustOffset(int cls, _AGCDATA* agc, bool* failed);
    uint32_t AdjustGain(int cls, _AGCDATA* agc, bool* failed, unsigned short margin);
    uint32_t GetShdBWAveData(uint32_t dpi, SHDPRM_NEW* lines);
    // `count` lines of `lineBytes` averaged over the pixel range of each row.
    static void GetAveLine(uint32_t first, uint32_t last, const uint16_t* data, uint32_t rowWidth,
                           uint32_t lineBytes, uint32_t count, uint16_t* ave);
    uint32_t DoShdAndSendShd(Finch_WINDOW_INFO window);
    void AdjustFactoryShd(uint32_t dpi, uint32_t first, uint32_t last, const FACTORY_CLB_NEW& factory,
                          uint16_t* white, const uint16_t* black) const;
    void CalcShdB(uint32_t first, uint32_t last, const uint16_t* black, _SHDPRM* prm,
                  uint32_t rowWidth) const;
    void CalcShdW(uint32_t first, uint32_t last, uint16_t* white, const uint16_t* black, _SHDPRM* prm,
                  uint32_t rowWidth) const;
    void AdjustShdTbl(uint32_t first, uint32_t last, uint16_t* white, uint32_t rowWidth) const;
    uint32_t SendShdData(_SHDPRM* prm, uint32_t length, const Finch_WINDOW_INFO& window);

    // The class of a resolution (2 up to 300 dpi, else 3) and its calibration line size in bytes.
    static int FinchClass(uint32_t dpi) { return dpi <= 300 ? 2 : 3; }
    static uint32_t FinchLineSize(uint32_t dpi) { return dpi <= 300 ? kFinchClbLine300 : kFinchClbLine600; }

    // The calibration state, for the tests and the page loop.
    struct EffectiveClb {
        uint64_t expireSec = 0, invalidateSec = 0;
        uint8_t available = 0;
        _AGCDATA agc;
        SHDPRM_NEW lines;
        uint8_t thermistor = 0, sent = 0, current = 0;
        uint32_t opticalErr = 0;
    };
    const EffectiveClb& Effective(int cls) const { return m_eff[cls & 3]; }
    const FACTORY_CLB_NEW& Factory() const { return m_factory; }
    const _AGCDATA& CurrentAgc() const { return m_currentAgc; }
    const _AGCPRM& FinchAgcCache(int cls) const { return m_stAgcPrm[cls & 3]; }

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
    uint32_t AfterFirmware(bool downloaded) override;
    const char* ExpectedProductName(uint16_t productId) const override;
    const char* FirmwarePrefix(uint16_t productId) const override;

    uint16_t ProductId() const;
    void ScanningThread() override;
    bool RereadsImageLengthAfterPage() const override { return false; }
    bool FinchGeometry() const override { return true; }
    // Lines for the front ring, written block by block, the end flag on the last.
    uint32_t WriteToRing(const uint8_t* data, uint64_t bytes, bool end);
    void RebuildCurrentAgc(const _AGCDATA& from);
    uint64_t NowSeconds() const;

    // The calibration caches, shared by the button poll and the page loop.
    std::recursive_mutex m_clbMutex;
    // Set while a page waits for the calibration: a computation on the poll thread gives way.
    std::atomic<bool> m_bPageWaiting{false};
    FACTORY_CLB_NEW m_factory;
    EffectiveClb m_eff[4];
    _AGCDATA m_currentAgc;

    Finch_WINDOW_INFO m_finchRaw[2];
    int32_t m_nLastA3Half = 0;
    uint32_t m_nLineMode = 1;
    static constexpr uint64_t kNoButtonTime = ~uint64_t(0);
    uint64_t m_ullButtonTime = kNoButtonTime;
    bool m_bButtonSecondState = false;
};

} // namespace qv::device
