#pragma once

// The raw-line scanners of the Wren family (the Wren, the Heron and the Heroni). They take no command
// blocks: every command is a two-byte escape frame (0x1B and the command code) written on the bulk-out
// pipe and confirmed by one byte on the bulk-in pipe (0x06 accepted, 0x15 refused because the scanner
// is in an error condition), with raw data phases in between. This class holds the command frame, the
// command set and the scanner's two EEPROM images: its counters, its stored optical adjustments and
// its dust record.

#include "qv/device/FirmImage.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVDevCtlWren_LoopBuffer.h"
#include "qv/device/WrenRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv::device {

// Result codes of the escape-command exchange beyond the shared ones.
inline constexpr uint32_t QV_ERR_WREN_NAK = 0xD0020006;
inline constexpr uint32_t QV_ERR_WREN_UNKNOWN_REPLY = 0xD0020007;
inline constexpr uint32_t QV_ERR_WREN_DATA_LENGTH = 0xD0020008;
inline constexpr uint32_t QV_ERR_WREN_PAPER_NOT_SET = 0xD0040010;
inline constexpr uint32_t QV_ERR_WREN_CANCELLED_BY_SCANNER = 0xD0040041;

// The decoded hardware status (command 0x03).
struct Wren_DEVICE_STATUS {
    uint8_t errorFlag = 0;    // status byte 0, bit 7
    uint8_t errorCode = 0;    // status byte 1 while the error flag is set, else 0
    uint8_t flag = 0;         // status byte 0, bit 6
    uint8_t firmwareFlag = 0; // status byte 0, bit 4: 1 while the main firmware runs, 0 in the boot ROM
    uint8_t powerFlag = 0;    // status byte 0, bit 3
    uint8_t wideLineFlag = 0; // status byte 0, bit 0: the wide calibration and scan lines
};

// The hardware information (command 0x13): bytes 0-8 are left to the caller, 9-24 the product name,
// 26-29 the firmware revision.
struct Wren_HARDWARE_INFO {
    uint8_t bytes[31] = {};
};

// The feeder information (command 0x33), one word; the bits the device sequence reads.
struct Wren_ADF_INFO {
    uint16_t word = 0;
};
inline constexpr uint16_t kWrenAdfCoverOpen = 0x0020;
inline constexpr uint16_t kWrenAdfNoPaper = 0x0040;
inline constexpr uint16_t kWrenAdfJamAtTop = 0x0080;
inline constexpr uint16_t kWrenAdfScanButton = 0x0100;
inline constexpr uint16_t kWrenAdfCalibrationRestartA = 0x1000;
inline constexpr uint16_t kWrenAdfCalibrationRestartB = 0x2000;
inline constexpr uint16_t kWrenAdfNoFurtherSheet = 0x4000;

// The image length information (command 0x43): five words.
struct Wren_ADF_IMAGE_INFO {
    uint16_t words[5] = {};
};
inline constexpr uint16_t kWrenImageFlagPageEnd = 0x0002;
inline constexpr uint16_t kWrenImageFlagError = 0x0020;

// The thermistor reply (command 0xB5), as received.
struct _Wren_THERMISTOR_INFO {
    uint8_t bytes[2] = {};
};

// The full width of the scan path, 8.64 in.
inline constexpr uint32_t kWrenFullWidth = 10368;
// The largest USB transfer.
inline constexpr uint32_t kWrenMaxTransfer = 524288;

enum enmWrenWndDescType : uint32_t {
    WrenWndScan = 0,
    WrenWndAgcRead = 1,
    WrenWndShadingRead = 2,
    WrenWndShadingSend = 3,
};

// The AGC parameter as sent (28 bytes, big-endian fields).
struct _AGCDATA {
    int16_t wOffsetFront = 0;
    int16_t wOffsetBack = 0;
    uint16_t wGainFront = 0;
    uint16_t wGainBack = 0;
    // The wire form.
    void toBytes(uint8_t out[28]) const;
};
struct _AGCPRM {
    uint8_t ucValid = 0;
    _AGCDATA agc;
};
// One cached shading table.
struct _SHDPRM {
    uint8_t ucValid = 0;
    uint8_t black[14] = {};
    uint8_t white[8] = {};
    std::vector<uint16_t> wShdTbl = std::vector<uint16_t>(48192, 0);
    uint32_t dwShdTblLen = 0;
};

// A firmware file (".nal"): a 256-byte header, the 64 KiB image and a checksum byte.
inline constexpr uint32_t kWrenFirmwareFileLength = 65793;
struct Wren_FIRMWARE_TBL {
    uint8_t bytes[kWrenFirmwareFileLength];
};
// The download's failure code.
inline constexpr uint32_t QV_ERR_WREN_FIRMWARE = 0x10009;
// Status values of the firmware file search and reading.
inline constexpr int16_t kWrenFileOk = 0;
inline constexpr int16_t kWrenFileParamErr = -50;
inline constexpr int16_t kWrenFileMemFullErr = -108;
inline constexpr int16_t kWrenFileBoundsErr = -1309;
inline constexpr int16_t kWrenFileUnknownErr = -4960;

// Columns of the 600-dpi sensor a dust map covers.
inline constexpr uint32_t kWrenSensorColumns = 5184;

class QVDevCtlWren : public QVDevCtl {
public:
    QVDevCtlWren(QVScanHost* host, qv::Clock* clock = nullptr);
    ~QVDevCtlWren() override;

    // --- command frame
    // Reads the acknowledgement of the command whose frame is given (the frame names it in the log).
    uint32_t RawReadStatus(const uint8_t command[2]);
    // The status query; a reported error is not a failure of the query.
    uint32_t GetHardwareStatus(Wren_DEVICE_STATUS* status);
    // The daemon's code for a scanner error code or a result code; never fails.
    static uint32_t GetProperError(uint32_t code);
    // The same through this model's own table (the models add rows of their own).
    virtual uint32_t ProperError(uint32_t code) const { return GetProperError(code); }
    // A refused command's code: the scanner's own error code when it reports one.
    uint32_t ConvertHardwareErr(uint32_t code);

    // --- command set
    uint32_t GetHardwareInfo(Wren_HARDWARE_INFO* info);
    // `info` carries the caller's word in and the decoded one out.
    uint32_t GetADFInformation(Wren_ADF_INFO* info);
    uint32_t GetImageLenInfo(Wren_ADF_IMAGE_INFO* info);
    uint32_t CancelScan();
    uint32_t DoEnergySavingSetting(uint8_t value);
    uint32_t ModeSelectPaperLengthDetec(bool on);
    uint32_t ModeSelectOverScan(bool on);
    uint32_t ModeSelectDoubleFeedDetec(uint8_t mode);
    uint32_t GetThermistor(_Wren_THERMISTOR_INFO* info);
    uint32_t SendShdB(const uint8_t* header, uint32_t headerLength, const uint8_t* table,
                      uint32_t tableLength);
    uint32_t SendShdW(const uint8_t* header, uint32_t headerLength, const uint8_t* table,
                      uint32_t tableLength);
    uint32_t SendLUT(const uint8_t* data, uint32_t length);
    uint32_t SendAGCParameter(const uint8_t* data, uint32_t length);
    uint32_t GetAGCParameter(uint8_t* buffer, uint32_t length);
    uint32_t LampControl(bool on);
    uint32_t SetWindow(const Wren_WINDOW_INFO* window, uint32_t kind, uint32_t length);
    uint32_t GetLittleImageDataCmd();
    uint32_t GetImageDataCmd();
    uint32_t PaperControl(bool load);
    uint32_t StartGetImageDataOfPage();
    uint32_t PowerLEDCtl(uint8_t value);
    uint32_t ShowOpticalErr(uint8_t code);
    uint32_t SwitchFirmware(uint8_t selector);
    // `table`: the firmware table, its bytes 0-3 the image length and its 65,537 bytes from byte 256
    // the image and its checksum.
    uint32_t DownloadFirmwareToDevice(const uint8_t* table);
    uint32_t GetImageData(uint8_t* buffer, uint32_t length, uint32_t* received);

    // The values of a window descriptor, as the models choose them for a window and a kind.
    struct WindowFields {
        uint32_t xResolution = 0, yResolution = 0, upperLeftX = 0, upperLeftY = 0;
        uint32_t width = 0, lines = 0, linesPerTransfer = 0;
        uint8_t bitsPerPixel = 8;
        bool scanFlags = false;       // bytes 49-51 of a scan window
        uint32_t resolutionField = 0; // bytes 58-59, little-endian
    };
    virtual WindowFields DescriptorFields(const Wren_WINDOW_INFO& window, uint32_t kind,
                                          uint32_t length) const;
    // The 72-byte window descriptor `SetWindow` sends (empty for an unknown kind).
    std::vector<uint8_t> WindowDescriptor(const Wren_WINDOW_INFO& window, uint32_t kind,
                                          uint32_t length) const;

    // --- EEPROM
    uint32_t E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) override;
    uint32_t E2TWrite(uint8_t address, uint32_t length, const uint8_t* data);
    uint32_t E2PWrite();
    uint32_t GetEEPROMInfo(uint8_t* buffer, uint32_t capacity, uint32_t* received) override;
    uint32_t WriteEEPROMInfo(const uint8_t* image, uint32_t length, uint32_t position) override;
    uint32_t SecondE2TRead(uint8_t* buffer, uint32_t length, uint32_t* received);
    uint32_t SecondE2TWrite(uint8_t address, uint32_t length, const uint8_t* data);
    uint32_t SecondE2TInitialize();
    uint32_t DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) override;
    uint32_t DoClearCount(uint8_t which) override;
    virtual uint32_t GetParamsFromEEPROM();
    uint32_t Load_PRNU();
    uint32_t Save_PRNU();
    uint32_t Clear_PRNU();
    uint32_t SetFirstReadDate();

    // --- firmware
    // The newest firmware file of the connected model in the firmware folder: its path, its
    // 4-character revision and whether there is one.
    int16_t GetNalFileName(std::string* path, char revision[5], bool* found);
    static int16_t ReadFirmwareFile(const std::string& path, std::unique_ptr<Wren_FIRMWARE_TBL>* table);
    // Brings the scanner's main firmware up to the newest file: 0 or 0x10009.
    uint32_t DownloadFirmware();
    // The firmware folder: "Firmware" among the daemon's resources.
    static std::string FirmwareFolder();

    // --- device sequence (the base's steps)
    uint32_t DoCreateDevice() override;
    uint32_t DoReleaseDevice() override { return QV_OK; }
    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoCheckScanReady() override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t DoADFCheck() override;
    uint32_t DoTryLampOn() override;
    uint32_t DoLoadPaper(bool* first, bool* end) override;
    bool IsA3CarrierSheetSize(uint32_t) override { return false; }
    // A short block (calibration lines).
    uint32_t GetImg(uint8_t* buffer, uint32_t length);

    // --- window, page size, tone table
    uint32_t DoCheckPropList() override;
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetWindowInfo() override;
    uint32_t DoSendLUTTable() override;
    uint32_t DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) override;
    uint32_t DoPrepareOptionImageProcessParams(QV_SCAN_IMAGE* image, void** option) override;
    // The two raw windows from the requested one and the adjustments.
    virtual void CalcRawWindowInfo();
    // The 12-bit tone table of three colours, as sent (24,576 bytes).
    std::vector<uint8_t> MakeLUTTable();
    // `side`: 0x00 front, 0x80 back.
    virtual uint32_t GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info);
    virtual uint32_t GetPaperLength(uint8_t side, uint16_t* lines);
    // Snaps an automatic or card size to the nearest standard size (`inches` measured).
    void SetSimilarSize(double inches);
    const Wren_WINDOW_INFO& RequestedWindow() const { return m_reqWindow; }
    const Wren_WINDOW_INFO& RawWindow(int side) const { return m_rawWindow[side & 1]; }
    uint32_t PaperSizeCode() const { return m_props.paperSize; }
    uint8_t JpegQualityLevel() const { return m_controlPara.bytes[2]; }
    bool ChangeJPEGHeight() const { return m_bChangeJPEGHeight != 0; }
    void SetDeliveredLines(int side, uint32_t lines) { m_deliveredLines[side & 1] = lines; }

    // --- calibration
    // Makes sure the scanner holds the gain and offset for the current resolution (reusing the last
    // calibration while it may be).
    uint32_t DoAGC();
    uint32_t DoAGCID(int cls, _AGCPRM* prm);
    uint32_t AdjustOffset(int cls, _AGCDATA* agc, bool failed[2]);
    uint32_t AdjustGain(int cls, _AGCDATA* agc, bool failed[2], uint16_t margin);
    // The searches' read window and block, and one pass: the parameter sent and the block read.
    uint32_t AgcReadWindow(std::vector<uint8_t>* block);
    uint32_t AgcPass(const _AGCDATA& agc, std::vector<uint8_t>* block);
    // Makes sure the scanner holds the shading table of the current resolution.
    uint32_t DoShading();
    uint32_t MakeShdPrm(uint32_t resolution, _SHDPRM* prm);
    uint32_t SendShdData(_SHDPRM* prm, uint32_t length);
    // The resolution class of a resolution: 0 up to 150 dpi, 1 to 200, 2 to 300, 3 above.
    static int ResolutionClass(uint32_t resolution);
    // The calibration line's pixels, and the bytes of one calibration line (without the 8 extra).
    uint32_t CalibrationWidth(uint32_t resolution) const;
    uint32_t CalibrationLineBytes(uint32_t resolution) const;
    const _AGCPRM& AgcCache(int cls) const { return m_stAgcPrm[cls & 3]; }
    const _SHDPRM& ShadingCache(int cls) const { return m_stShdPrm[cls & 3]; }
    // The steps of the table (public for their tests): `first`..`last` the pixel range.
    void GetAveLine(uint32_t first, uint32_t last, const uint16_t* data, uint16_t* ave,
                    uint32_t lineBytes) const;
    void AdjustShdB(uint32_t first, uint32_t last, const uint16_t* white, uint16_t* black,
                    uint32_t width) const;
    void CalcShdB(uint32_t first, uint32_t last, const uint16_t* black, _SHDPRM* prm, uint32_t width) const;
    // The black part's header from the lowest and highest black: the base six times, then the scale up
    // and the shift down (bytes 12 and 13) that fit the range into the table; the shift is returned.
    static uint8_t PackShdBHeader(_SHDPRM* prm, uint16_t lowest, uint16_t highest);
    void CalcShdW(uint32_t first, uint32_t last, uint16_t* white, const uint16_t* black, _SHDPRM* prm,
                  uint32_t width) const;
    void AdjustShdTbl(uint32_t first, uint32_t last, uint16_t* white, uint32_t width) const;
    uint32_t DoStartScan() override;

    // --- scanning and imaging threads
    // Prepares the page's buffers and starts the scanning thread and the imaging thread of each side
    // scanned.
    uint32_t BeginScanningThread();
    // Stops and joins the threads and releases the page's state.
    void EndScanningThread();
    // Ends every wait in the rings and the output buffers.
    void CancelReadImageData();
    // Splits raw lines into a front and a back line each (either may be null); the back is mirrored.
    void NewReadDataTo2Pages(const uint8_t* raw, uint32_t lines, uint8_t* front, uint8_t* back) const;
    // The finished streams of the page (owned by the caller, freed with free()).
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    uint32_t DoClearDeviceDataBuf(bool force) override;
    // The base's page loop on its own thread.
    uint32_t CreateMainScanThread() override;
    // The bytes of one ring line for the requested X resolution.
    virtual uint32_t RingUnitSize() const;
    uint32_t DeliveredLines(int side) const { return m_deliveredLines[side & 1]; }

    // --- state
    uint32_t AGCPageCounter() const { return m_nAGCPageCounter; }
    const Wren_DEVICE_STATUS& LastHardwareStatus() const { return m_WrenStatus; }
    const char* FirmwareRevision() const { return m_szRevision; }
    const Wren_PARA_FROM_EEPROM& ParamsFromEEPROM() const { return m_paraFromEEPROM; }
    bool DustRecordLoaded() const { return m_bPRNULoaded; }
    const std::vector<uint8_t>& FrontDustMap() const { return m_frontDustMap; }
    const std::vector<uint8_t>& BackDustMap() const { return m_backDustMap; }
    std::vector<uint8_t>& FrontDustMap() { return m_frontDustMap; }
    std::vector<uint8_t>& BackDustMap() { return m_backDustMap; }
    uint16_t DustSensitivity(int side) const { return m_dustSensitivity[side & 1]; }
    void SetDustSensitivity(int side, uint16_t value) { m_dustSensitivity[side & 1] = value; }

protected:
    // The exchanges of the command shapes. `dataOut` lists the data transfers after the first
    // acknowledgement; a null entry with a zero length is an empty transfer.
    struct Out {
        const uint8_t* data;
        uint32_t length;
    };
    uint32_t Control(uint8_t code, const char* name);
    uint32_t ControlWithData(uint8_t code, const char* name, const Out* outs, int count,
                             bool convertLast = true, uint32_t failedWrite = 0xD0020003);
    uint32_t Query(uint8_t code, const char* name, uint8_t* reply, uint32_t length, uint32_t* received);
    uint32_t QueryAfterAck(uint8_t code, const char* name, uint8_t* reply, uint32_t length);
    uint32_t WriteFrame(uint8_t code, const char* name);
    // Reads one of the two 256-byte EEPROM images (`code` 0x24 or 0x64).
    uint32_t ReadImage(uint8_t code, const char* name, uint8_t* buffer, uint32_t length, uint32_t* received);
    uint32_t WriteBytes(const uint8_t* data, uint32_t length, uint32_t failure, const char* name);
    uint32_t ReadAck(uint8_t code, bool convert);
    bool DustRecordApplies() const;
    // The width and length (1/1200 in) of a standard or custom paper size; false for another code.
    bool PaperDimensions(uint32_t* width, uint32_t* length) const;

    // The feeder word from the feeder information reply (the models differ in the bits they keep).
    virtual uint16_t DecodeAdf(const uint8_t reply[4], uint16_t previous);
    // The flag word of the image length reply.
    virtual uint16_t ImageFlags(const uint8_t reply[10]) const;
    // The data byte of the over-scan mode command.
    virtual uint8_t OverScanByte(bool on) const;
    // After the switch to the downloaded firmware: whether the status reports a failure.
    virtual bool SwitchStatusFails(const Wren_DEVICE_STATUS& status) const;
    // Whether a scanner on its own main firmware opens when no firmware file is found.
    virtual bool OpensWithoutFirmwareFile() const { return false; }
    // The last step of a successful firmware check (`downloaded`: a download was made); its
    // result is the check's.
    virtual uint32_t AfterFirmware(bool downloaded) {
        (void)downloaded;
        return QV_OK;
    }
    // The product name the main firmware reports for this product id, and its model text; null
    // for another product.
    virtual const char* ExpectedProductName(uint16_t productId) const;
    // The prefix of this product's firmware files; null for another product.
    virtual const char* FirmwarePrefix(uint16_t productId) const;

    Wren_DEVICE_STATUS m_WrenStatus;
    uint8_t m_bPowerFlag = 0, m_bWideLineFlag = 0;
    uint32_t m_nAGCPageCounter = 0;
    Wren_WINDOW_INFO m_reqWindow;
    Wren_WINDOW_INFO m_rawWindow[2];
    Wren_CONTROL_PARA m_controlPara;
    _AGCPRM m_stAgcPrm[4];
    int m_iLastAgcClass = -1;
    uint64_t m_ullAgcExpireSec = 0;
    int m_iAgcRenewCount = 0;
    _SHDPRM m_stShdPrm[4];
    uint8_t m_bOverScan = 0, m_bLengthDetect = 0;
    Wren_ADF_IMAGE_INFO m_imageLenInfo;
    uint32_t m_deliveredLines[2] = {0, 0};

    // The page's threads and what they share.
    virtual void ScanningThread();
    void Wren_ImagingThread(int side);
    // Whether the end of a page reads the image length again (the models whose scanning thread
    // keeps it current do not).
    virtual bool RereadsImageLengthAfterPage() const { return true; }
    // Whether the software pipeline runs with the Finch's geometry.
    virtual bool FinchGeometry() const { return false; }
    std::thread m_scanningThread;
    std::thread m_imagingThread[2];
    std::atomic<uint8_t> m_bStopThreads{0};
    std::vector<uint8_t> m_transfer;
    QVDevCtlWren_LoopBuffer m_SepImageBuf[2];
    QVDevCtlWren_AutoBuffer m_ImgAutoBuf[2];
    FirmImage m_firmImage;
    // The raw split geometry: stride, output width, the three plane offsets.
    uint32_t m_rawStride = 0, m_rawWidth = 0, m_planeOffset[3] = {0, 0, 0};
    bool m_bCancelFromStatus = false;
    char m_szRevision[5] = {0};
    Wren_PARA_FROM_EEPROM m_paraFromEEPROM;
    _Wren_THERMISTOR_INFO m_thermistor;
    bool m_bPRNULoaded = false;
    std::array<uint8_t, 256> m_secondE2T{};
    uint16_t m_dustSensitivity[2] = {0, 0};
    std::vector<uint8_t> m_frontDustMap;
    std::vector<uint8_t> m_backDustMap;
};

} // namespace qv::device
