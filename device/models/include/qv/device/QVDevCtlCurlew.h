#pragma once

// The USB class of the newer desktop generation (Robin, Raven, and the models of the touch-panel
// class derived from it). Behaviour branches on the USB product id set before initialisation: the
// longer hardware status, the vendor information page, the batch reservation page, the Robin's
// window and pre-read tables, the previous-sheet wait, the paper load and image read of a scan, the
// button and occupancy watch, power-off and battery-saving times, the first-read date forms and the
// EEPROM image with its update.

#include "qv/device/A3CarrierSheetPairing.h"
#include "qv/device/QVDevCtlGrebe.h"
#include "qv/device/QVOccupancyFlags.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::device {

// The decoded hardware status of the generation (fields the caller zeroed stay as they were for
// models that do not report them).
struct CurlewHardwareStatus {
    uint8_t paperInserted;
    uint8_t bit3_7;
    uint8_t bit3_0; // Plover only, while the ADF cover field is 0
    uint8_t adfCoverOpen;
    uint8_t bit4_7;
    uint8_t longPageRequest;
    uint8_t scanButton;
    uint8_t noPaper;
    uint8_t multiFeed;
    int32_t errorNumber;
    uint8_t bit16_7;
    uint8_t occupied;
    uint8_t occupyDetail[3];
    uint8_t cloudRequest;
    uint8_t cloudDetail;
    uint8_t cloudMode;
    uint8_t sleep;
    uint8_t batteryPresent;
    uint8_t batteryCharging;
    uint8_t batteryBit5;
    uint8_t batterySleep;
    int32_t batteryLevel;
};

struct Curlew_DEVICE_STATUS {
    uint16_t usbType;  // 0x0101, 0x0200 or 0x0300
    uint8_t powerType; // 0 or 1
};

// One record of the EEPROM update table: its key and the nine values for the update bytes.
struct CSVDeviceInfo {
    char key[11];
    uint8_t values[9];
};

// The device class and hardware type the scan controller creates for a product id of the generation.
enum class CurlewClass : uint8_t { None, Curlew, Falcon };
struct CurlewModel {
    CurlewClass deviceClass;
    uint8_t hardwareType;
};
CurlewModel CurlewModelOf(uint16_t productId);

class QVDevCtlCurlew : public QVDevCtlGrebe {
public:
    static constexpr uint16_t kRobin = 968, kRobinB = 5108, kRaven = 4907;

    QVDevCtlCurlew(QVScanHost* host, qv::Clock* clock = nullptr);
    ~QVDevCtlCurlew() override;

    void setProductID(uint16_t productId) { m_usProductID = productId; }
    uint16_t productID() const { return m_usProductID; }
    bool IsRobin() const { return m_usProductID == kRobin || m_usProductID == kRobinB; }

    // --- status and identity
    uint32_t GetHardwareStatus(CurlewHardwareStatus* status);
    // The status in the record layout the opening seeds its remembered occupancy from.
    uint32_t GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* status) override;
    bool IsCurlewFamily() const override { return true; }
    uint32_t GetDeviceStatus(Curlew_DEVICE_STATUS* status);
    uint32_t GetBatteryInfo(uint32_t* status, uint32_t* power);
    uint32_t Inquiry(uint8_t* block144);
    uint32_t GetFirmVersion(uint8_t* block64);
    // The length GET HARDWARE STATUS asks for: 32 or 48 bytes.
    uint32_t HardwareStatusLength() const;
    const char* FirmwareRevision() const { return m_props.firmware; }
    const char* SerialNumberText() const { return m_props.serial; }
    // The holders the scanner last reported (the opening seeds them, the watch follows them; the
    // caller holds the device lock). The touch-panel and network classes keep their own.
    virtual QVOccupancyFlags Holders() const {
        QVOccupancyFlags o;
        o.hold = m_occupancy[0], o.networkHold = m_occupancy[1];
        o.tool = m_occupancyWord & 0xFF, o.firmwareTool = (m_occupancyWord >> 8) & 0xFF;
        o.cloudHold = (m_occupancyWord >> 16) & 0xFF, o.cloudTool = (m_occupancyWord >> 24) & 0xFF;
        o.profile = m_occupancy[3], o.panel = m_occupancy[4], o.wifiSwitch = m_occupancy[2];
        o.cloudEnabled = m_occupancy[5], o.singleMode = m_occupancy[6], o.busy = m_occupancy[8];
        return o;
    }
    bool GmtDateSupported() const { return m_bGMTSelfTestDate; }
    // The cloud-service setting of the daemon: 1 disabled, 0 enabled, anything else leaves the
    // cloud fields as they were.
    void SetCloudServiceSetting(int value) { m_nCloudServiceSetting = value; }

    // --- batch reservation
    uint32_t DoBatch(bool begin) override;
    // The reasons a batch page is sent whatever the batch state: the button (the base's forced batch
    // flag), a profile or power change, the cloud service.
    void SetBatchReasons(bool button, bool power, bool cloud) {
        m_bForceBatchCommand = button;
        m_bBatchReasonPower = power;
        m_bBatchReasonCloud = cloud;
    }

    // Two 8-byte values of a hexadecimal id as the Harrier's batch page carries them.
    static void PutIdValues(uint8_t* out16, const std::string& id);
    uint32_t DoInitailize(std::string* out) override;
    uint32_t DoCreateDevice() override;
    // One poll of the button thread: occupancy and cloud changes, the Robin's battery, sleep and the
    // scan button.
    uint32_t DoButtonDectect(bool* pressed) override;
    // The scan controller's power-off timer is armed: occupancy changes and sleep are followed.
    void SetPowerOffTimerArmed(bool armed) { m_bPowerOffTimerArmed = armed; }
    static void ResetRobinPollCounter();
    uint32_t DoCheckDeviceCondition() override;
    uint32_t DoADFCheck() override;
    uint32_t GetDeviceID() override;
    uint32_t GetDeviceInfomation() override;

    // --- scan cycle
    uint32_t DoScanModeSetting() override;
    uint32_t DoSetWindowInfo() override;
    uint32_t DoSetPreReadMode() override;
    uint32_t DoTryLampOn() override { return QV_OK; }
    uint32_t DoLoadPaper(bool* first, bool* end) override;
    // Feeds the next sheet; with the page just read (`previous`) it also judges that page's
    // carrier sheet. 0xD0040050 when the sheet was fed with a multi-feed.
    uint32_t DoLoadPaperEx(bool* first, bool* end, const uint8_t* previous, uint32_t previousLength,
                           QV_SCAN_PARAMS* params) override;
    // Reads one page, one side or both as the scanner delivers them; on success the caller owns
    // the buffers (free), on failure none is left.
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    uint32_t DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) override;
    // The scanner-control command of the touch-panel class (the Plover's load step); the models of
    // this class have none.
    virtual uint32_t ScannerControl(uint16_t parameter, uint8_t code) {
        (void)parameter, (void)code;
        return QV_OK;
    }
    // The most one side of a page may hold; a stream that passes it fails the read as a jam.
    void SetImageSideCap(size_t bytes) { m_nImageSideCap = bytes; }
    // The base continue mode (2: scanning goes on after a multi-feed) and the Plover option.
    void SetContinueMode(uint8_t mode) { m_ucContinueMode = mode; }
    void SetPloverOption(bool on) { m_bPloverOption = on; }
    bool PaperLoaded() const { return m_bPaperLoaded; }
    uint32_t PageCounter() const { return m_nPageCounter; }
    uint32_t EndPaperCheck();
    uint32_t DoEndPaperCheck(bool firstSheet) override;
    void DeleteLastScannedA3SheetImageForRobin() override;
    void DeleteLastScannedA3SheetImageForRobinWhenStopScan() override;
    uint32_t DoEndWaitingScan();
    bool IsA3CarrierSheetSize(uint32_t length) override;
    bool isMultiScan() const override { return IsRobin() && m_props.paperSize == PAPER_AUTO; }
    // Pairs the halves of A3 carrier sheets scanned one after the other; `flag` is the scan
    // controller's pairing flag, read and updated. 0, or 86/87 for a broken pair, 0xD0000001 for
    // an unknown half.
    uint32_t CheckAndUpdateA3CarrierSheetStatus(const QV_SCAN_PARAMS& params, A3PairFlag* flag,
                                                bool separateMode = false);
    // The same with the scan controller's flag and the profile's "CS Process Mode" (2 separates).
    uint32_t CheckAndUpdateA3CarrierSheetStatus(QV_SCAN_PARAMS params) override;

    // --- power, battery saving, dates
    virtual uint32_t SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                     uint8_t second);
    uint32_t SetSelfTestDateGMT(const uint8_t date[10]);
    uint32_t SetFirstReadDate() override;
    virtual uint32_t DoSetDevicePowerOffTime(uint8_t value, uint8_t second);
    virtual uint32_t DoGetDevicePowerOffTime(uint8_t* value, uint8_t* second);
    virtual uint32_t DoSetBatterySaveTime(uint8_t value, uint8_t second);
    virtual uint32_t DoGetBatterySaveTime(uint8_t* value, uint8_t* second);
    uint32_t DoSetPowerOff(bool off, uint32_t minutes, uint32_t spare = 0);
    uint32_t DoSetBatterySave(bool off, uint32_t time, uint32_t spare = 0);

    // --- EEPROM
    uint32_t GetEEPROMInfo(uint8_t* buffer, uint32_t length, uint32_t* received);
    uint32_t WriteEEPROMInfo(const uint8_t* source, uint32_t length, uint32_t position);
    uint32_t DoReadROMInfo();
    uint32_t DoWriteROMInfo(uint32_t position, uint8_t value);
    const uint8_t* EepromImage() const { return m_pEEPROM.get(); }
    void SetCSVTable(std::string text) { m_strCSVFile = std::move(text); }
    int32_t GetValueFromCSV(CSVDeviceInfo* record) const;
    // Sets the nine update bytes of the EEPROM from the update table (or their defaults) once, and
    // checks them; the outcome goes to the log.
    void DoEEPRomUpdate();

    // The letter-and-digits serial text of a 24-bit serial number, six hyphens above 2999999.
    static std::string SerialText(uint32_t serial);
    // The serial-number text of a 12-byte device-id reply (prefix letters, then the serial text).
    static std::string SerialFromDeviceId(const uint8_t* reply12);

protected:
    // Waits until the previous sheet has left the paper path (120 s at most).
    uint32_t WaitPreviousSheet();
    // Who occupies the scanner, as the button watch remembers it.
    struct Occupancy {
        uint8_t occupied = 0;
        uint8_t detail[3] = {0, 0, 0};
        uint8_t cloudRequest = 0, cloudDetail = 0, cloudMode = 0;
    };
    Occupancy RememberedOccupancy() const;
    void RememberOccupancy(const Occupancy& occupancy);
    bool NewerGroup() const { return !IsRobin(); }
    bool FalconGroup() const;
    // One mode page of the scan-mode setting (`index` 1-5 in the order the setting sends them,
    // `length` bytes): a MODE SELECT here; the REST family keeps the pages for its scan task.
    virtual uint32_t SendModePage(int index, const uint8_t* page, uint8_t length) {
        (void)index, (void)length;
        return ModeSelect(page);
    }
    bool IsTamarack() const;
    uint32_t FeedSheet(bool* first, bool* end, bool* fed);
    // The two-byte time settings: the keyword with value and second byte, and its two-step query.
    uint32_t SetTimeSetting(const char* logName, const char* keyword, uint8_t value, uint8_t second);
    uint32_t GetTimeSetting(const char* logName, const char* keyword, uint8_t* value, uint8_t* second);

    uint16_t m_usProductID = 0;
    bool m_bGMTSelfTestDate = false;
    int32_t m_nA3HalfLastSeen = 0;
    bool m_bRobinA3Pending = false;
    bool m_bBatchReasonPower = false, m_bBatchReasonCloud = false;
    int m_nCloudServiceSetting = 0;
    uint8_t m_ucPowerType = 0;
    uint8_t m_bEEPROMFlag = 0;
    std::unique_ptr<uint8_t[]> m_pEEPROM;
    std::string m_strCSVFile;
    std::vector<std::string> m_arrConnectedWiFiNetworks;
    bool m_bPaperLoaded = false;
    bool m_bPowerOffTimerArmed = false;
    uint32_t m_nPageCounter = 0;
    uint8_t m_ucContinueMode = 0;
    bool m_bPloverOption = false;
    size_t m_nImageSideCap = size_t(512) << 20;
};

} // namespace qv::device
