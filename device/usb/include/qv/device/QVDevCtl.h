#pragma once

// The base of every scanner device-control class. One object stands for one connected scanner: the
// scan session binds it to a USB driver (Initialize), opens the scanner (CreateDevice), hands the
// scan settings over as properties (WriteProps), starts a batch (Start), may ask it to stop
// (StopScan), reads counters and device facts (ReadProps) and closes it (ReleaseDevice). Everything
// that speaks to a particular scanner goes through the virtual Do... steps of the model classes.

#include "qv/Clock.h"
#include "qv/device/QVDevTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace qv::device {

class QVNetworkModel;
class QVSheetFeeder;
class QVScanHost;
namespace pageloop {
struct HeldPage;
struct MutexRelease;
struct Sides;
} // namespace pageloop
class QVUSBDriver;

// Hardware status of the Raven generation (read by CreateDevice for those products).
struct QVCurlew_HARDWARE_STATUS {
    // Decoded status bits, one a byte; kCurlewFlag... name the ones read outside the family.
    uint8_t flags[96];
    uint16_t values[2];
    char hostInfo[32];
};

// One limit of the property check before a scan: the property (or product) a limit reads, its
// allowed range (both ends included), and the code and console text of a refusal. Each model keeps
// its limits as one table, in the order they are checked; the custom-size limits apply only when
// the paper size is the custom size.
enum class PropField : uint8_t {
    ScanFace,
    XResolution,
    YResolution,
    CustomWidth,  // inches
    CustomLength, // inches
    WidthDots,    // custom width x X resolution
    LengthDots,   // custom length x Y resolution
    MultiFeed,
    ColorMode,
    DocumentMode,
    SkipBlank,
    Skew,
    Orientation,
    Compression,
};

struct PropLimit {
    PropField field;
    double min;
    double max;
    uint32_t code;
    const char* message;
};

inline constexpr double kNoLowerLimit = -1e300;

class QVDevCtl {
public:
    QVDevCtl(QVScanHost* host, qv::Clock* clock = nullptr);
    virtual ~QVDevCtl();
    QVDevCtl(const QVDevCtl&) = delete;
    QVDevCtl& operator=(const QVDevCtl&) = delete;

    // --- public operations
    uint32_t Initialize(QVUSBDriver* driver);
    uint32_t CreateDevice();
    uint32_t ReleaseDevice();
    uint32_t ReadProps(uint16_t id, QV_PROPVALUE* value);
    uint32_t WriteProps(const QV_PROP* props, uint8_t count);
    uint32_t Start();
    uint32_t StopScan();
    static uint32_t WaitForImageProcessArray(std::mutex* mutex, int32_t pollMicros, int32_t timeoutMs,
                                             qv::Clock& clock);

    // --- virtual operations (the model steps)
    virtual uint32_t DoInitailize(std::string* out) {
        (void)out;
        return QV_OK;
    }
    virtual uint32_t DoCreateDevice() { return QV_OK; }
    virtual uint32_t DoReleaseDevice() { return QV_OK; }
    virtual uint32_t DoReadCustProps(uint16_t, QV_PROPVALUE*) { return QV_ERR_CUST_PROP_READ; }
    virtual uint32_t DoWriteCustProp(uint16_t, QV_PROPVALUE) { return QV_ERR_CUST_PROP_WRITE; }
    virtual uint32_t ScanPrepare();
    virtual uint32_t CreateMainScanThread() { return QV_ERR_THREAD; }
    virtual uint32_t DoCheckDeviceCondition() { return QV_OK; }
    virtual uint32_t DoCheckScanReady() { return QV_OK; }
    virtual uint32_t JobEnd() { return QV_OK; }
    virtual uint32_t DoButtonDectect(bool* pressed) {
        if (pressed) *pressed = false;
        return QV_OK;
    }
    virtual uint32_t DoCheckReturnError(uint32_t code) { return code; }
    virtual uint32_t DoBatch(bool on) {
        m_bBatchMode = on;
        return QV_OK;
    }
    virtual uint32_t DoCheckPropList() { return QV_OK; }
    virtual uint32_t DoScanModeSetting() { return QV_OK; }
    virtual uint32_t DoSetWindowInfo() { return QV_OK; }
    virtual uint32_t DoADFCheck() { return QV_OK; }
    virtual uint32_t DoSendLUTTable() { return QV_OK; }
    virtual uint32_t DoTryLampOn() { return QV_OK; }
    virtual uint32_t DoLoadPaper(bool* first, bool* end) {
        (void)first;
        (void)end;
        return QV_OK;
    }
    virtual uint32_t DoStartScan() { return QV_OK; }
    virtual uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                    uint32_t* backLength) {
        (void)front, (void)frontLength, (void)back, (void)backLength;
        return QV_ERR_GENERAL;
    }
    virtual uint32_t DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) {
        (void)firstPage, (void)info;
        return QV_OK;
    }
    virtual uint32_t DoScanDelay(bool firstSheet, uint64_t* startMicros) {
        (void)firstSheet, (void)startMicros;
        return QV_OK;
    }
    virtual uint32_t DoClearDeviceDataBuf(bool force) {
        (void)force;
        return QV_OK;
    }
    virtual uint32_t DoFinishImageProcessing() { return QV_OK; }
    virtual uint32_t DoPrepareOptionImageProcessParams(QV_SCAN_IMAGE* image, void** option) {
        (void)image;
        if (option) *option = nullptr;
        return QV_OK;
    }
    virtual uint32_t DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) {
        (void)total, (void)sinceRoller, (void)sincePad;
        return QV_ERR_CUST_PROP_READ;
    }
    virtual uint32_t DoClearCount(uint8_t which) {
        (void)which;
        return QV_ERR_CUST_PROP_WRITE;
    }
    virtual bool IsA3CarrierSheetSize(uint32_t length) {
        (void)length;
        return false;
    }
    virtual uint32_t E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) {
        (void)buffer, (void)length, (void)received;
        return QV_ERR_CUST_PROP_READ;
    }
    // The scanner's memory image as the magnification tool reads and writes it: up to `capacity`
    // bytes into `buffer` (`received` gets the count), and `length` bytes of `image` from `position`
    // on written to the same positions, followed by the model's closing command.
    virtual uint32_t GetEEPROMInfo(uint8_t* buffer, uint32_t capacity, uint32_t* received) {
        (void)buffer, (void)capacity;
        if (received) *received = 0;
        return QV_ERR_CUST_PROP_READ;
    }
    virtual uint32_t WriteEEPROMInfo(const uint8_t* image, uint32_t length, uint32_t position) {
        (void)image, (void)length, (void)position;
        return QV_ERR_CUST_PROP_WRITE;
    }
    virtual uint32_t GetDeviceID();
    virtual uint32_t GetDeviceInfomation();
    virtual uint32_t SendImageProcParam(QV_IMAGE_PROCESS_PARAMS params);
    // The Raven generation's hardware status (the Curlew family answers it; older models cannot).
    static constexpr int kCurlewFlagPaperInserted = 0, kCurlewFlagBit3_7 = 1, kCurlewFlagScanButton = 5,
                         kCurlewFlagBit3_0 = 32;
    virtual bool IsCurlewFamily() const { return false; }
    virtual uint32_t GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* status) {
        (void)status;
        return QV_ERR_CUST_PROP_READ;
    }

    // The scanner-side session of the Harrier and Merlin on USB.
    uint32_t DeleteSessionForUSB();
    uint32_t DoScanBeginForUSB();
    // An application-function request to the scanner (function 32 ends the session, 33 begins a
    // scan); the Falcon family answers it, older models cannot.
    using AppRequest = std::map<std::string, std::variant<std::string, int64_t, bool>>;
    virtual uint32_t PostExecAppProcess(uint32_t function, const AppRequest& request) {
        (void)function, (void)request;
        return QV_ERR_CUST_PROP_WRITE;
    }

    // --- page loop and page hand-off
    // The plainer loop that no model starts: no read-ahead, the sides handed on as buffers.
    static void ScanPapers_Exclusive(QVDevCtl* device);
    // The page-loop thread body of the Petrel-line and raw-line models.
    static void ScanPapers(QVDevCtl* device);
    // The Robin's page loop: one sheet fed, read and handed on per cycle; with the continuous-scan
    // setting on, the batch stays open for the next sheet until image processing has caught up.
    static void ScanPapers_Robin(QVDevCtl* device);
    // The Robin's multi-scan loop (automatic size): the next sheet is loaded before the page in
    // hand is written and handed on, and the halves of A3 carrier sheets are paired.
    static void ScanPapers_Robin_MultiScan(QVDevCtl* device);
    // The Finch family's page loop (the device is a QVSheetFeeder): each sheet fed, read, ejected
    // and handed on in its own cycle, the halves of A3 carrier sheets paired across pages, and with
    // the continuous-scan setting on the batch kept open for the next sheet.
    static void ScanPapers_Finch(QVDevCtl* device);
    virtual bool isMultiScan() const { return false; }
    // Pairs the halves of A3 carrier sheets across the pages of a multi-scan batch (86 or 87 for a
    // broken pair).
    virtual uint32_t CheckAndUpdateA3CarrierSheetStatus(QV_SCAN_PARAMS params) {
        (void)params;
        return QV_OK;
    }
    // The overhead book scanner's page loop: arm, wait for the start, scan page after page.
    static void ScanPapers_Gannet(QVDevCtl* device);
    // The page loops of the scanners on the network: the scanner job is opened at the start of a
    // fresh batch, the scanner feeds each further sheet once its scan is started, and the
    // connection is closed when the batch ends. The Robin goes on in its own loops.
    static void ScanPapers_RavenWifi(QVDevCtl* device);
    static void ScanPapers_RobinWifi(QVDevCtl* device);
    static void ScanPapers_RobinWifi_MultiScan(QVDevCtl* device);
    // The REST family's loop: prepared and started once, the scanner feeds every further sheet
    // itself; each sheet's image information says whether it was the scan's last and whether it
    // was multi-fed. Only the device lock is given back at the end (the session stays).
    static void ScanPapers_tamarack(QVDevCtl* device);
    // The Robin's end-of-sheet check (waits until the sheet has left the feeder) and the drop of a
    // first A3 carrier-sheet half that waits for its partner (after a failed or a released batch).
    virtual uint32_t DoEndPaperCheck(bool firstSheet) {
        (void)firstSheet;
        return QV_OK;
    }
    virtual void DeleteLastScannedA3SheetImageForRobin() {}
    virtual void DeleteLastScannedA3SheetImageForRobinWhenStopScan() {}
    uint8_t A3CarrierSheetHalf() const { return m_bA3CarrierSheetHalf.load(); }
    static void CreateImageProcParamAndSend(QVDevCtl* device, QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3,
                                            QV_SCAN_PARAMS params, bool multiFeed);
    // --- developer test modes
    // No-device mode: the page source of a scan (pages from the test folder).
    void ReadRawFileForNoDeviceMode();
    static uint32_t CreateTestDataForNoDeviceMode(QVDevCtl* device, const std::string& frontPath,
                                                  const std::string* backPath);
    static std::string CopyFileForNoDeviceMode(QVDevCtl* device, const std::string& sourcePath);
    // Folder feed: every hand-off is replaced by a feed of the stored images of the configured folder.
    static void TPProcess(QVDevCtl* device, QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3,
                          QV_SCAN_PARAMS params, bool multiFeed);
    static void TPProcessSub(QVDevCtl* device, const std::string& input, const std::string& temporary,
                             QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3, QV_SCAN_PARAMS params,
                             bool multiFeed);

    uint32_t DoJudgeCarrierSheetForUSSensor(const uint8_t* jpeg, uint32_t length, QV_SCAN_PARAMS* params);
    // The extended paper load of the Raven generation; models without it load with DoLoadPaper.
    virtual uint32_t DoLoadPaperEx(bool* first, bool* end, const uint8_t* front, uint32_t frontLength,
                                   QV_SCAN_PARAMS* params) {
        (void)front, (void)frontLength, (void)params;
        return DoLoadPaper(first, end);
    }
    // The touch panel's display command and the job end of the newer models.
    virtual uint32_t ErrorDisplay(uint16_t code, uint32_t count, bool withCount) {
        (void)code, (void)count, (void)withCount;
        return 0xD0040011;
    }
    virtual uint32_t DoEndJobAndReleaseAfterScan() { return QV_OK; }
    // The device lock of a call from the scan controller: the USB driver's, asked again every 3 ms
    // while busy; the network classes bring their own lock and say they are on Wi-Fi.
    virtual bool LockDeviceForCall() { return LockDeviceWait(); }
    virtual void UnlockDeviceForCall() { UnlockDevice(); }
    virtual bool OnWifi() const { return false; }
    // The counters the Harrier and Merlin keep in their configuration area (the touch-panel class).
    virtual uint32_t GetCountForTamarack(uint32_t* total, uint32_t* roller, uint32_t* pad) {
        (void)total, (void)roller, (void)pad;
        return QV_ERR_CUST_PROP_READ;
    }
    // The panel status thread of the touch-panel models.
    virtual uint32_t CreateLCDStatusCheckThread() { return QV_OK; }
    virtual void DestroyLCDStatusCheckThread() {}

    // --- state read by the scan session
    bool DeviceOpened() const { return m_bDeviceOpened.load(); }
    bool Scanning() const { return m_bScanning.load(); }
    bool StopRequested() const { return m_bStopRequested.load(); }
    uint32_t LastDriverError() const { return m_nLastDriverError; }
    const char* DeviceID() const { return m_szDeviceID; }
    uint8_t HardwareType() const { return m_ucHardWareType; }
    void SetHardwareType(uint8_t t) { m_ucHardWareType = t; }
    void SetSystemSleeping(bool s) { m_bSystemSleeping = s; }
    void PostScanError(uint32_t code) { m_nScanError = code; }
    // The image server's report that the page file `index` is processed (the page loops wait on it).
    void SetMonitorFileIndex(uint32_t index) { m_nMonitorFileIndexBase = index; }
    uint32_t ScanError() const { return m_nScanError.load(); }
    uint32_t ScannedPaperCount() const { return m_nScannedPaperCount; }
    QVUSBDriver* Driver() const { return m_pobjQVUSBDriver; }
    QVScanHost* Host() const { return m_host; }
    qv::Clock& clock() { return *m_clock; }
    bool BatchMode() const { return m_bBatchMode; }
    // The model editions the scanner's vital product data reports.
    bool AEDevice() const { return m_bAEDevice != 0; }
    bool Support500DocLen() const { return m_bSupport500DocLen != 0; }
    uint8_t OccupancyField(int i) const { return m_occupancy[i]; }
    // The identity byte of the hardware information, as the condition check copied it.
    uint8_t IdentityByte() const { return m_ucIdentity; }
    // The reading method of the last scan, which is the Plover's paper mode (1: the paper took the
    // return path). That model's job start would take it from fields of its hardware status that
    // the device classes do not decode, so nothing sets it and it stays 0, the ordinary path.
    uint32_t ReadingMethod() const { return m_nReadingMethod; }

    // Starts the page loop on its own thread (the handle is kept and joined later).
    uint32_t StartScanThread(void (*body)(QVDevCtl*));

protected:
    // Takes the device lock, sleeping 3 ms while it is busy; false on any other lock error. With
    // `whileOpen` it also gives up once the driver is closed (a release or a removal), so that a
    // page loop waiting for a lock held elsewhere can still be stopped and joined.
    bool LockDeviceWait(bool whileOpen = false);
    void UnlockDevice();
    void JoinScanThread();

    QVScanHost* m_host;
    qv::Clock* m_clock;

    std::atomic<bool> m_bSystemSleeping{false};
    std::unique_ptr<std::mutex> m_pImageThreadMutex;
    std::unique_ptr<std::mutex> m_pImageArrayMutex;
    uint8_t m_bChangeJPEGHeight = 0;
    std::atomic<bool> m_bScanning{false};

    // property store
    struct Props {
        uint8_t scanFace = 0;
        uint16_t xRes = 0;
        int16_t yRes = 0;
        uint32_t paperSize = 0;
        double customWidth = 0;
        double customHeight = 0;
        uint8_t p7 = 0, multiFeed = 0, colorMode = 0, bwBrightness = 0, documentMode = 0, skipBlank = 0,
                skew = 0, orientation = 0, highQuality = 0, bleedThrough = 0, fileFormat = 0;
        int16_t pagesPerFile = 0;
        uint8_t p23 = 0, jpegQuality = 0;
        char firmware[6] = {0};
        uint32_t totalCount = 0, rollerCount = 0, padCount = 0;
        uint8_t powerState = 0, p37 = 0, finest = 0, p39 = 0, p40 = 0, p41 = 0;
        char serial[12] = {0};
        uint8_t escanSupport = 0, areaCode = 0, wifiDisabled = 0;
        uint8_t writeOnly[64] = {0}; // ids 19, 20, 42-54 and 56: kept for the models, not read back
    } m_props;

    // The first limit of `limits` that the properties break, null when they keep them all.
    static const PropLimit* FirstBrokenLimit(const Props& props, const PropLimit* limits, size_t count);
    template <size_t N>
    static const PropLimit* FirstBrokenLimit(const Props& props, const PropLimit (&limits)[N]) {
        return FirstBrokenLimit(props, limits, N);
    }

    uint32_t m_nScannedPaperCount = 0;
    uint8_t m_bCarrierSheetModeFlag = 0;
    uint8_t m_bLongPageRequest = 0;
    std::atomic<uint32_t> m_nScanError{0};
    uint8_t m_bFixedPaperSize = 1;
    uint8_t m_ucHardWareType = 0;
    uint8_t m_toneTable[256] = {0};
    uint8_t m_occupancy[13] = {0};
    uint32_t m_occupancyWord = 0;
    bool m_bBatchMode = false;
    uint32_t m_nConnectionType = 1;
    uint8_t m_bForceBatchCommand = 0;
    char m_szDeviceID[11] = {0};
    int32_t m_nSeparationMode = 0;
    uint8_t m_bSeparationUniteOff = 0;
    uint8_t m_bWaitMultiFeedChoice = 0;
    // The last page file image processing reported done (written by the bus handler).
    std::atomic<uint32_t> m_nMonitorFileIndexBase{0};
    // The Robin's A3 carrier-sheet half: 1 while a scanned first half waits for its partner. Set
    // and cleared by its page loop, cleared from outside (reset, button) while the loop waits.
    std::atomic<uint8_t> m_bA3CarrierSheetHalf{0};
    uint32_t m_nReadingMethod = 0;
    std::atomic<bool> m_bDeviceOpened{false};
    uint8_t m_bKeepPageOnLoadError = 0;
    QVUSBDriver* m_pobjQVUSBDriver = nullptr;
    uint32_t m_nLastDriverError = 0;
    uint32_t m_nDeviceError = 0;
    std::atomic<bool> m_bStopRequested{false};
    uint8_t m_bJpegType2 = 0, m_bAEDevice = 0, m_bSupport500DocLen = 0;
    uint8_t m_ucIdentity = 0;

    // The page-loop thread of the running batch; joined before a new one starts, on release and on
    // destruction.
    std::thread m_scanThread;
    std::mutex m_threadMutex;

private:
    // The start of a batch shared by the page loops: timing log, lock, preparation; false when
    // the batch has already been reported as failed.
    static bool BeginPageLoop(QVDevCtl* device);
    static void BeginPageLoopLogs(QVDevCtl* device);
    // The start of a network batch: lock, and for a fresh batch the buffer clear, preparation and
    // the scanner job; false when the batch has already been reported as failed.
    static bool BeginNetworkLoop(QVDevCtl* device, QVNetworkModel* net, bool robin);
    // The end of a Raven-generation or REST network batch: the panel and buffer steps, the job end
    // of the panel models after a normal end, the release through `net`, then the report.
    // `startError` is a failed start of the next sheet, examined before `batch`.
    static void EndNetworkBatch(QVDevCtl* device, QVNetworkModel* net, uint32_t batch, uint32_t startError,
                                uint32_t pagesHanded, bool panel);
    // The Robin's single-sheet loop over USB, or over the network through `net`: there nothing is
    // loaded before a sheet, no end-of-paper check is made and each way out releases through `net`.
    static void RunRobinLoop(QVDevCtl* device, QVNetworkModel* net);
    // The Plover's return path: the back side is judged for a carrier sheet as well.
    static void JudgeReturnPathBack(QVDevCtl* device, const uint8_t* back, uint32_t backLength,
                                    QV_SCAN_PARAMS* params);
    // The command-log and timing lines of a batch's end and its paper-over notification.
    static void EndPageLoopLogs(QVDevCtl* device, bool commandLog);
    // The Robin loops' wait for the user's next sheet (true: one is ready; false: the batch ends
    // with `batch`), their judgement of a page with the A3 half rule after it (the rule also for
    // no-device mode), and their end of a batch.
    // The wait reads the Raven generation's hardware status, or the network model's NeedLoadPaper.
    static bool WaitForRobinSheet(QVDevCtl* device, uint32_t* batch, bool* paperEnd, bool* buttonSeen,
                                  QVNetworkModel* needLoadReader = nullptr);
    // Reads, adjusts and judges one sheet of the Robin loops (the image mutex held); false when the
    // batch ends with `batch`.
    static bool ReadRobinSheet(QVDevCtl* device, uint8_t** front, uint32_t* frontLength, uint8_t** back,
                               uint32_t* backLength, QV_IMAGEDATA_INFO* info, QV_SCAN_PARAMS* params,
                               bool first, uint16_t sheetCounter, uint32_t* batch, bool endPaperCheck = true);
    static void JudgeRobinPage(QVDevCtl* device, const uint8_t* front, uint32_t frontLength,
                               QV_SCAN_PARAMS* params);
    static void ApplyRobinA3Rule(QVDevCtl* device, const QV_SCAN_PARAMS& judged);
    // `net`: a network model's loop, which releases through the model (and with `jamCheck`
    // re-examines a paper jam).
    static void EndRobinBatch(QVDevCtl* device, uint32_t batch, bool first, QVNetworkModel* net = nullptr,
                              bool jamCheck = false);
    // The Finch loop's wait for the user's next sheet, read from the feeder information word (true:
    // one is ready; false: the batch ends with `batch`), and its end of a batch.
    static bool WaitForFinchSheet(QVDevCtl* device, QVSheetFeeder* feeder, uint32_t* batch, bool* paperEnd,
                                  bool* buttonSeen);
    static void EndFinchBatch(QVDevCtl* device, QVSheetFeeder* feeder, uint32_t batch, bool first);
    // The Finchi's multi-scan member of the Finch loop (automatic paper size): the next sheet is fed
    // before the page in hand is written and handed on.
    static void ScanPapers_Finchi_MultiScan(QVDevCtl* device, QVSheetFeeder* feeder);
    // Reads, adjusts, ejects and judges one sheet of the Finch loops (the image mutex held); false
    // when the batch ends with `batch` (a stop request ejects the sheet and drops the page).
    static bool ReadFinchSheet(QVDevCtl* device, QVSheetFeeder* feeder, pageloop::Sides& sides,
                               QV_IMAGEDATA_INFO* info, QV_SCAN_PARAMS* params, uint16_t sheetCounter,
                               uint32_t* batch);
    // Reads the started sheet of the Raven-generation loops (the image mutex held) and adjusts it;
    // false when the batch ends with `batch` (a stop request is a normal end that drops the page).
    static bool ReadStartedSheet(QVDevCtl* device, pageloop::Sides& sides, QV_IMAGEDATA_INFO* info,
                                 QV_SCAN_PARAMS* params, bool firstSheet, uint32_t* batch);
    // The Robin multi-scan loops' page in hand: kept after its read with the carrier-sheet state
    // updated, and later written and handed on with the image mutex given back; each false when the
    // batch ends with `batch` (a failed check or write, or a scan error after the hand-on).
    static bool KeepRobinPage(QVDevCtl* device, pageloop::HeldPage& page, uint32_t* batch);
    static bool HandOnHeldPage(QVDevCtl* device, pageloop::HeldPage& page, pageloop::MutexRelease& mutex,
                               uint32_t* batch);
    // Writes a sheet's page files and hands them on, giving the image mutex back in between; a sheet
    // whose files cannot be written sets *batch to the code (counted as scanned unless the scan goes
    // on) and answers false.
    static bool WriteAndHandOnSheet(QVDevCtl* device, pageloop::Sides& sides, const QV_IMAGEDATA_INFO& info,
                                    const QV_SCAN_PARAMS& params, pageloop::MutexRelease& mutex,
                                    bool multiFeed, bool folderFeed, uint32_t* batch);
    // Hands a written page on to image processing (or the folder feed) with its A3 record.
    static void HandOnPage(QVDevCtl* device, const std::string& frontUrl, uint32_t frontLength,
                           const std::string& backUrl, uint32_t backLength, const QV_IMAGEDATA_INFO& info,
                           const QV_SCAN_PARAMS& params, uint8_t a3Half, bool multiFeed,
                           bool folderFeed = true);
    uint32_t CreateDeviceFailure(uint32_t code, bool closeAfter);
    uint32_t CreateDeviceNoDevice();
};

} // namespace qv::device
