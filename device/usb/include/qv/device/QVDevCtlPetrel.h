#pragma once

// The Petrel line: the SCSI-style command protocol over two bulk pipes (31-byte command block,
// optional data phase, 13-byte status block, sense data), the command set, and the device steps of
// the first models. The later USB classes derive from it.

#include "qv/device/QVDevCtl.h"

#include <vector>

namespace qv::device {

struct QVPetrel_SENSE {
    uint8_t endOfMedium;
    uint8_t incorrectLength;
    uint32_t information;
    uint8_t senseKey;
    uint8_t senseCode;
    uint8_t senseQualifier;
    uint16_t deviceErrorCode; // types 51 and 52 only; otherwise kept as the caller set it
};

struct QVPetrel_HARDWARE_INFO {
    uint8_t reserved[9];
    char productName[16];
    char zero1;
    char firmware[4];
    char identity; // the identity byte (0 from the scanners that fill the record)
};

struct QVPetrel_HARDWARE_STATUS {
    uint8_t reserved;
    uint8_t flag3_7;
    uint8_t flag3_6;
    uint8_t coverOpen;
    uint8_t flag4_7;
    uint8_t scanButton;
    uint8_t flag4_6;
    uint8_t flag4_2;
    uint8_t nibble5;
    uint8_t multiFeed;
    uint8_t hopperEmpty;
};

struct QVPetrel_WINDOW_INFO {
    uint16_t xRes;
    uint16_t yRes;
    uint32_t ulX, ulY, width, length; // 1/1200 inch
    uint8_t imageComposition;
    uint8_t reverseImage, flagA, flagB;
    uint8_t compressionType;
    uint8_t compressionArgument;
    uint8_t vendorByte;
    uint8_t spare;
    uint32_t vendorWidth;
    uint32_t vendorLength;
};

struct QVPetrel_HOSEI_PARAMS {
    int32_t values[14];
};

struct QVPetrel_OFFSET {
    int8_t a, b;
    uint16_t c, d;
};

// The option record handed with each page (76 bytes).
struct QVPetrel_OPTION {
    uint8_t autoSize;
    uint8_t spare[3];
    uint32_t width;  // pixels
    uint32_t length; // lines
    QVPetrel_OFFSET offset;
    uint8_t spare2[2];
    int32_t hosei[14];
};

enum class DataPhase { None, Out, In };

class QVDevCtlPetrel : public QVDevCtl {
public:
    using QVDevCtl::QVDevCtl;
    ~QVDevCtlPetrel() override;

    // --- carrier
    uint32_t RawWriteCommand(const uint8_t* cdb, uint32_t length);
    uint32_t RawReadStatus(uint8_t* status);

    // --- commands
    uint32_t TestUnitReady();
    virtual uint32_t RequestSense(QVPetrel_SENSE* sense);
    virtual uint32_t GetProperError();
    uint32_t GetHardwareInfo(QVPetrel_HARDWARE_INFO* info);
    uint32_t GetHardwareStatus(QVPetrel_HARDWARE_STATUS* status);
    virtual uint32_t SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO* back);
    uint32_t ModeSelect(const uint8_t* page);
    uint32_t SendLUT(uint8_t bits, const uint8_t* table);
    uint32_t PaperControl(bool load);
    uint32_t LampControl(bool on);
    uint32_t CancelReadImageData();
    uint32_t CheckImageDataIsReady(uint8_t side, uint32_t length);
    uint32_t GetImageData(uint8_t side, uint8_t* buffer, uint32_t length, uint32_t* received);
    virtual uint32_t GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info);
    virtual uint32_t GetPaperLength(uint8_t side, uint16_t* length);
    uint32_t Scan(uint8_t selection);
    uint32_t GetHoseiParams(QVPetrel_HOSEI_PARAMS* params);
    uint32_t GetOffset(QVPetrel_OFFSET* offset);
    uint32_t SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day);
    uint32_t GetSelfTestDate(uint8_t* year, uint8_t* month, uint8_t* day);
    virtual uint32_t SetFirstReadDate();

    static int32_t GetDoubleFromByte(const uint8_t* p);
    static void MakeWindowDescriptor(uint8_t* out, const QVPetrel_WINDOW_INFO* info, uint8_t windowId,
                                     bool wide);
    void MakeLUTTable();
    const uint8_t* ToneTable() const { return m_toneTable; }

    // --- virtual steps
    uint32_t DoCheckReturnError(uint32_t code) override;
    uint32_t DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) override;
    uint32_t DoClearCount(uint8_t which) override;
    uint32_t E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) override;
    uint32_t GetEEPROMInfo(uint8_t* buffer, uint32_t capacity, uint32_t* received) override;
    uint32_t WriteEEPROMInfo(const uint8_t* image, uint32_t length, uint32_t position) override;
    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoCreateDevice() override;
    uint32_t DoCheckScanReady() override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t DoCheckPropList() override;
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetWindowInfo() override;
    uint32_t DoADFCheck() override;
    uint32_t DoSendLUTTable() override;
    uint32_t DoTryLampOn() override;
    uint32_t DoLoadPaper(bool* first, bool* end) override;
    uint32_t DoStartScan() override;
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    uint32_t DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) override;
    uint32_t DoScanDelay(bool firstSheet, uint64_t* startMicros) override;
    uint32_t DoClearDeviceDataBuf(bool force) override;
    uint32_t DoPrepareOptionImageProcessParams(QV_SCAN_IMAGE* image, void** option) override;
    bool IsA3CarrierSheetSize(uint32_t length) override;
    uint32_t CreateMainScanThread() override;
    void SetSimilarSize(double inches);

    uint8_t LastStatus() const { return m_ucLastStatus; }
    const QVPetrel_WINDOW_INFO& WindowInfo() const { return m_stWindowInfo; }
    const QVPetrel_HOSEI_PARAMS& HoseiParams() const { return m_stHoseiParams; }
    const QVPetrel_OFFSET& Offset() const { return m_stOffset; }

    // Maps decoded sense data to a result code and its text (the text is null for no sense).
    static uint32_t MapSense(const QVPetrel_SENSE& s, uint8_t hardwareType, const char** text);
    // The senses that end a page read with an error, as the Petrel line and the classes derived from
    // it know them; 0 for any other sense.
    static uint32_t PageReadErrorSense(const QVPetrel_SENSE& s, uint8_t hardwareType);

protected:
    // One exchange: command block, optional data phase, status block. `received` gets the data-in
    // count. `expectIn` > 0 demands exactly that many bytes in (a shorter reply fails with
    // 0xD0020004 after the status was read, and is not decoded).
    uint32_t Exchange(const char* logName, const uint8_t* cdb, uint32_t cdbLength, DataPhase phase,
                      uint8_t* data, uint32_t length, uint32_t* received, uint32_t expectIn,
                      bool logDataIn = true);
    // True when the hardware information names `expected` (16 characters; null names none).
    static bool NamesProduct(const QVPetrel_HARDWARE_INFO& info, const char* expected);
    // Keeps the firmware revision of the hardware information in the properties.
    void KeepFirmware(const QVPetrel_HARDWARE_INFO& info);
    // The last steps of the opening: the device id, which becomes the serial number, then the device
    // information. On a failure `failedStep` gets the text the opening logs for it.
    uint32_t ReadDeviceIdentity(const char** failedStep);
    // The 12 status bytes of GET HARDWARE STATUS into `bytes`; each class decodes its own layout.
    uint32_t ReadHardwareStatus(uint8_t* bytes);
    // SEND DIAGNOSTIC with the parameter list.
    uint32_t DiagnosticWrite(const char* logName, const uint8_t* params, uint32_t length);
    // SEND DIAGNOSTIC with the keyword, then RECEIVE DIAGNOSTIC into `data` with the given
    // allocation length; `received` gets the count. Without `checkFirstStatus` the keyword's status
    // byte is read but not examined (the newer family answers only on the second).
    uint32_t DiagnosticRead(const char* logName, const char* keyword, uint8_t* data, uint32_t allocation,
                            uint32_t* received, bool checkFirstStatus = true);
    bool LogOn() const;
    void LogCommandStart(const char* name);
    void LogBytes(uint32_t kind, const uint8_t* data, uint32_t length);
    void LogStatusEnd(int32_t status);
    uint8_t SideOfScanFace() const { return m_props.scanFace == 2 ? 0x80 : 0x00; }
    bool WideWindowLayout() const { return m_ucHardWareType == 51 || m_ucHardWareType == 52; }

    QVPetrel_WINDOW_INFO m_stWindowInfo{};
    uint8_t m_ucLastStatus = 0;
    QVPetrel_HOSEI_PARAMS m_stHoseiParams{};
    QVPetrel_OFFSET m_stOffset{};
    uint8_t m_bPageSizeFromDevice = 0;
    bool m_quietExchange = false;
};

} // namespace qv::device
