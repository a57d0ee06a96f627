#pragma once

// The overhead book scanner. Its line camera sweeps over a page lying face up and delivers raw,
// uncorrected colour lines; the computer shades them with the scanner's stored calibration and turns
// them into the page image. A small page camera watches the book so that a turned page can start the
// next scan. Every command is one of three shapes: a plain command, a command with data in, or a
// keyword command (SEND DIAGNOSTIC with a 16-character keyword, then for a query RECEIVE DIAGNOSTIC
// RESULTS).

#include "qv/device/GannetCameraAnalysis.h"
#include "qv/device/GannetDistortion.h"
#include "qv/device/GannetPageBuffers.h"
#include "qv/device/GannetPrimitives.h"
#include "qv/device/GannetShading.h"
#include "qv/device/QVDevCtlGrebe.h"
#include "qv/device/QVGannetHost.h"
#include "qv/device/QVOverheadLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qv::device {

// One window of a scan: the target window (what the properties ask for, at 300 dpi) or a raw window
// (what the scanner and the pipeline are asked for).
struct Gannet_WINDOW_INFO {
    uint16_t xRes = 0;
    uint16_t yRes = 0;
    uint32_t xOffset = 0;
    uint32_t yOffset = 0;
    uint32_t width = 0;  // pixels
    uint32_t length = 0; // lines
    uint8_t composition = 0;
    uint8_t reserved[3] = {0, 0, 0};
    uint32_t width1200 = 0;
    uint32_t length1200 = 0;
    uint32_t skipLines = 0;
    uint32_t bytesPerLine = 0;
    uint16_t linesPerBlock = 0;
    uint16_t reserved2 = 0;
};

// The decoded hardware status, each byte 0 or 1.
struct Gannet_HARDWARE_STATUS {
    uint8_t flag4_4;
    uint8_t flag4_1;
    uint8_t lampLit;
    uint8_t scanButton;
    uint8_t pageTurn; // set with scanButton when a turned page counts as a press
    uint8_t flag4_2;
    uint8_t flag4_3;
    uint8_t secondButton;
    uint8_t stopButton;
    uint8_t fingerCaught;
    uint8_t sleepRequest;
};

struct Gannet_SENSE {
    uint8_t valid;
    uint8_t endOfMedium;
    uint8_t incorrectLength;
    uint8_t reserved;
    uint32_t information;
    uint8_t senseKey;
    uint8_t senseCode;
    uint8_t senseQualifier;
};

// Commands to the camera command thread and its published detection status.
namespace gannetcam {
inline constexpr uint32_t CMD_CAMERA_AGC = 0x8;
inline constexpr uint32_t CMD_CAMERA_POS_AGC = 0x80;
inline constexpr uint32_t CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN = 0x100;
inline constexpr uint32_t CMD_CAMERA_PAUSE = 0x1000;
inline constexpr uint32_t CMD_CAMERA_POSCHK_AGC = 0x40000;
inline constexpr uint32_t CMD_CAMERA_AGC_STATUS = 0x80000;
inline constexpr uint32_t CMD_CAMERA_LED_ON = 0x2000000;
inline constexpr uint32_t CMD_CAMERA_LED_OFF = 0x4000000;

inline constexpr uint32_t kAgcNotConverged = 0xD00400B3;
inline constexpr uint32_t kCameraTimeout = 0xD00400B4;
inline constexpr uint32_t kCameraNotAvailable = 0xD00400B5;
inline constexpr uint32_t kCameraThreadStopped = 0xD00400B6;
inline constexpr uint32_t kDetectionIdle = 0xD00400B2;
} // namespace gannetcam

// A lock that can be tried for a while (polling, so that thread checkers see every lock).
class GannetTimedLock {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock_for(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (m_mutex.try_lock()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    std::mutex m_mutex;
};

// The detection status the camera thread publishes for the status poll.
struct MOVE_GETSTATUS {
    int32_t result = 0; // 0 none, 1 turned left to right, 2 right to left
    uint32_t tick = 0;
    uint32_t stillTime = 0;
    uint32_t status = 1; // camera status code
};

// The command area shared by the scan side and the camera command thread: one bit a command,
// posted (request), answered (done) with its result in the slot of its lowest bit.
struct GannetCameraMap {
    std::atomic<uint32_t> request{0};
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> results[33] = {};
    std::atomic<uint32_t> issueTime{0};
    uint16_t pendingAgc = 0; // 0 none, 1 AGC, 2 position AGC, 3 position-check AGC
    int16_t reflection[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int64_t reflectionUpper = -1;
    std::atomic<uint32_t> pauseDuration{0};
    uint16_t runInfo[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    MOVE_GETSTATUS moveStatus;
    uint8_t agcPositions[80] = {};
    std::atomic<uint16_t> agcProgress{0};
    std::atomic<uint16_t> agcValue{0xFFFF};
};

// The page camera device: a video capture device with the sensor registers behind its aperture
// control.
class GannetCameraDevice : public GannetCameraPort {
public:
    // 0 when open and delivering, 0xD0010003 otherwise. `lowSpeed` asks for the small frame size.
    virtual uint32_t Open(bool lowSpeed) = 0;
    virtual void Close() = 0;
    // A frame has arrived since the device was first opened.
    virtual bool HasFrame() = 0;
    void CaptureStart() { SetRegister(0x20, 0x10); }
    void CapturePause() { SetRegister(0x20, 0x12); }
};
using GannetCameraFactory = std::function<std::unique_ptr<GannetCameraDevice>()>;

class QVDevCtlGannet : public QVDevCtlGrebe, public GannetShadingSource, public QVOverheadModel {
public:
    static constexpr uint16_t kProductIdA = 0x03C7;
    static constexpr uint16_t kProductIdB = 0x128E;
    static constexpr const char* kProductName = "Quvindra Osprey ";
    static constexpr uint8_t kHardwareType = 40;

    // Result codes of this class beyond the common table.
    static constexpr uint32_t kErrFingerCaught = 0xD00400C3;
    static constexpr uint32_t kErrCarrierFuse = 0xD00400C4;
    static constexpr uint32_t kErrLampFuse = 0xD00400C5;
    static constexpr uint32_t kErrNotReadyForSetting = 0xF0000001;
    static constexpr uint32_t kErrSenseF_FF = 0xD0040091;
    static constexpr uint32_t kErrSenseF = 0xD0040090;
    static constexpr uint32_t kErrNoPrimitives = 53;
    static constexpr uint32_t kErrShadingUnusable = 3;

    QVDevCtlGannet(QVScanHost* host, qv::Clock* clock = nullptr);
    ~QVDevCtlGannet() override;

    // --- life cycle
    uint32_t DoInitailize(std::string* out) override;
    uint32_t DoCreateDevice() override;
    uint32_t DoReleaseDevice() override;
    uint32_t DoCheckDeviceCondition() override;
    uint32_t WaitDeviceReady(uint8_t* status = nullptr);
    uint32_t GetDeviceID() override;
    uint32_t GetDeviceEEPROM(uint8_t* first, uint8_t* second, uint8_t* third, uint8_t* fourth);
    uint32_t CancelScan() { return CancelReadImageData(); }
    void SetSimilarSize(double) {}

    // --- scan set-up and scan commands
    uint32_t DoCheckPropList() override;
    uint32_t DoSetWindowInfo() override;
    uint32_t DoScanModeSetting() override;
    uint32_t DoScanAsyncModeSetting();
    uint32_t ModeSelectOverScan();
    uint32_t ModeSelect(const uint8_t* page);
    uint32_t DoBatch(bool on) override;
    uint32_t SetWindow(const Gannet_WINDOW_INFO* window, int type, int reserved);
    uint32_t Scan(uint8_t windowId);
    uint32_t SetScan(uint8_t mode) override;
    uint32_t SetTimerScan(uint8_t mode) override;
    uint32_t SetHighImageQuality(bool on);
    uint32_t DoEndWaitingScan();
    uint32_t GetParamsFromEEPROM();
    uint32_t CalcRawWindowInfo();
    static void MakeWindowDescriptor(uint8_t* descriptor, const Gannet_WINDOW_INFO& window);
    static void MakeLUTTable(uint8_t* table, double gamma);
    uint32_t DoSendLUTTable() override;
    uint32_t DoADFCheck() override;
    uint32_t DoLoadPaper(bool*, bool*) override { return QV_OK; }
    uint32_t DoSetPreReadMode() override { return QV_OK; }
    uint32_t DoTryLampOn() override { return QV_OK; }
    uint32_t GetImageDataInfoAfterPageScan(uint8_t side, QV_IMAGEDATA_INFO* info);
    uint32_t GetPaperLength(uint8_t side, uint16_t* length) override;

    // --- the page loop's view of the model
    uint32_t CreateMainScanThread() override;
    uint32_t ReadLoopStatus(bool* fingerCaught, bool* stopButton) override;
    uint32_t SetHighImageQualityAndOther() override;
    bool HighImageQuality() const override { return m_props.highQuality != 0; }
    bool CameraHasImage() override;
    void ClearStatusHoldTime() override { m_buttonTime = 0; }
    int TakeScanButtonMode() override { return g_iScanButtonMode.exchange(0); }

    // --- one page: seven threads from raw lines to the page's JPEG stream
    uint32_t DoStartScan() override;
    uint32_t DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                            uint32_t* backLength) override;
    uint32_t DoClearDeviceDataBuf(bool force) override;
    uint32_t DoAdjustmentAfterPageScan(bool afterPage, QV_IMAGEDATA_INFO* info) override;
    uint32_t BeginScanningThread();
    uint32_t EndScanningThread();
    // Cancels every page buffer, so that each blocked buffer call returns QV_ERR_CANCELLED.
    void CancelPageBuffers();
    static void ConvTrueImgToVirtualImg(const uint8_t* src, uint8_t* dst, uint32_t trueWidth,
                                        uint32_t virtualWidth, uint32_t lines, float magnification = 1.0f);
    int LivePageThreads() const { return m_livePageThreads.load(); }
    uint32_t PendingError() const { return m_pendingError.load(); }
    uint32_t FaceLines(int face) const { return m_faceLines[face]; }
    const uint16_t* PageEndRecord() const { return m_pageEnd; }
    // The image primitive library the daemon opened (a dlopen handle); the pipeline binds its
    // functions at construction. Without the functions its stages need no page is scanned.
    static std::atomic<void*> g_pPrimitiveLibrary;
    void SetPrimitives(const GannetPrimitives& p) { m_primitives = p; }

    // --- lamp, infrared LED, dates, counter, power
    uint32_t SetChangeIRLED(bool on);
    uint32_t DoSendChangeIRLED(bool on);
    uint32_t GetTimeFromLampOff(uint8_t* record);
    uint32_t DoGetTimeFromLampOff(uint8_t* record);
    int32_t GetTimeFromLED_OFF() override;
    uint32_t SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                             uint8_t second);
    uint32_t SetFirstReadDate() override;
    uint32_t DoGetCount(uint32_t* count1, uint32_t* count2, uint32_t* count3) override;
    uint32_t DoGetDevicePowerOffTime(uint8_t* code, uint8_t* second);
    uint32_t DoSetDevicePowerOffTime(uint8_t code, uint8_t second);
    uint32_t DoSetPowerOff(bool disable, uint32_t minutes, uint32_t reserved);

    // --- shading store
    uint32_t GetShadingDataGannetCmd(uint32_t count, uint32_t offset, uint8_t* data);

    // The shading loader's requests (kind = request / 10, region = request % 10).
    uint32_t GetShadingDataGannet(int request, CLBMAP_GannetSHD* white, CLBMAP_GannetSHD* second,
                                  CLBMAP_GannetSHD* black, uint8_t* data) override;
    uint32_t GetShadingLenGannet(uint32_t* length) override;
    void SetClbAndOnCameraAGCInfo(const uint8_t* record) override;
    const uint8_t* CameraAgcInfo() const { return m_cameraAgcInfo; }

    // Stage parameters of the pipeline for a resolution: margins per stage and pass.
    void SettingSetForGannet(int resolution);
    int32_t PassMarginLines(int pass) const { return m_passMarginLines[pass]; }
    int32_t PassLineLimit(int pass) const { return m_passLineLimit[pass]; }
    // The correction stage's context rows: also added to the pass's margin lines.
    int32_t SettingSetForGannetImgCorrection(int pass, int resolution);
    // (Re)builds the distortion tables; 0, or 9 when memory is short.
    uint32_t CalcGannetHorizonDistortionValue();
    const GannetDistortion& Distortion() const { return m_distortion; }
    // The pipeline's output control: byte 1 bit 7 set gives JPEG strips, clear plain RGB lines.
    uint8_t* ControlPara() { return m_controlPara; }
    int16_t ColourMargin() const { return m_colourMargin; }

    // --- status, buttons, sense
    uint32_t GetHardwareStatus(Gannet_HARDWARE_STATUS* status);
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t RequestSense(Gannet_SENSE* sense);
    uint32_t GetProperError() override;
    // The code and console text of a sense combination.
    static uint32_t MapGannetSense(const Gannet_SENSE& s, const char** text);

    // --- the page camera side, as far as the scan side drives it
    // Posts a camera command; with `wait` the result of the camera thread is awaited. The stand-in
    // without a camera thread accepts every command and records it.
    virtual uint32_t Camera_SendAndOnCameraCmd(uint32_t command, bool wait);
    uint32_t Camera_WaitResponseAndOnCameraCmd(uint32_t command);
    void Camera_SetMinidriverMapReturnParam(uint32_t bits, uint32_t result);
    void Camera_Update();
    bool Camera_CheckStatusOK();
    bool Camera_GetCaptureImage(uint8_t* frame);
    bool Camera_SetAddress(int reg, int value);
    bool Camera_GetAddress(int reg, int* value);
    // The reflection test of the page loop: 0, 0xD00400B0, 0xD00400B4 or 0xD00400B6.
    uint32_t doReflectionTest(bool retry) override;
    // Opens the page camera and starts its command thread; stops and joins it.
    virtual uint32_t StartCamera(bool fullSpeed);
    virtual void StopCamera();
    // Where page camera devices come from (the system's video devices unless a test sets one).
    static void SetCameraFactory(GannetCameraFactory factory);
    // Tests of the scan side alone: camera commands go to `sink` (recorded in m_cameraCommands) and
    // no camera thread is started.
    void SetCameraCommandSink(std::function<uint32_t(uint32_t, bool)> sink) {
        m_cameraSink = std::move(sink);
    }
    bool CameraThreadRunning() const { return m_cameraThreadFlag.load(); }
    // Page-turn detection runs on the camera thread.
    bool CameraDetectionRunning() const;
    std::string CameraDebugState() const;
    // The daemon's debug word (bit 0x100: the first camera AGC is a position AGC).
    static std::atomic<int> g_nDebugMode;
    GannetCameraMap& CameraMap() { return m_cameraMap; }
    GannetTimedLock& CameraMapLock() { return m_cameraMapLock; }

    // --- state read by tests and the page loop
    const Gannet_WINDOW_INFO& TargetWindow() const { return m_targetWindow; }
    const Gannet_WINDOW_INFO& RawWindow(int face) const { return m_rawWindow[face]; }
    const uint8_t* ScannerIdentification() const { return m_identification; }
    uint8_t MagnificationAdjustment() const { return m_magnification; }
    int32_t LedState() const { return m_ledState.load(); }
    int32_t CameraLedView() const { return m_cameraLedView; }
    const uint8_t* LampOffRecord() const { return m_lampOffRecord; }
    void SetLampOffRecordForTest(const uint8_t* record, uint32_t tick);
    int64_t ButtonTime() const { return m_buttonTime; }
    void ClearButtonTime() { m_buttonTime = 0; }
    uint8_t FirmwareRevisionByte(int i) const { return uint8_t(m_props.firmware[i]); }
    bool FixedPaperSize() const { return m_bFixedPaperSize != 0; }
    void SetOverscanLines(bool on) { m_overscanLines = on; }
    // The daemon's simulated button (1 scan, 2 stop, 3 scan with the second kind), reset when read.
    static std::atomic<int> g_iScanButtonMode;
    // The largest single transfer of the USB layer.
    static uint32_t g_dwMaxXferSize;
    GannetShadingSet& Shading() { return *m_shading; }

protected:
    // One keyword command: SEND DIAGNOSTIC with `params`, then, when `reply` is given, RECEIVE
    // DIAGNOSTIC RESULTS of `replyLength` bytes (the first status byte is then not examined).
    uint32_t KeywordCommand(const char* title, const uint8_t* params, uint32_t length, uint8_t* reply,
                            uint32_t replyLength, uint32_t* received = nullptr);
    uint32_t KeywordCommand(const char* title, const char* keyword, uint8_t* reply, uint32_t replyLength);
    // A setting keyword whose two-byte reply says whether the scanner was ready for it.
    uint32_t SettingCommand(const char* title, const char* keyword, const uint8_t* extra,
                            uint32_t extraLength);
    QVGannetHost* GannetHost() const;
    uint32_t TickMillis() { return uint32_t(m_clock->nowMillis()); }

    uint32_t ScanningThread();
    uint32_t MiddleImgThread(int face, int pass);
    uint32_t Wren_ImagingThread(int face);
    void PageThreadFailed(uint32_t code);
    GannetLineRing m_middleRing[2][2]; // [pass][face]
    GannetLineRing m_sepRing[2];
    GannetOutputBuffer m_imgAutoBuf[2];
    std::thread m_pageThreads[7];
    std::atomic<int> m_livePageThreads{0};
    GannetPrimitives m_primitives;
    GannetSharpness m_sharpness;
    std::atomic<uint32_t> m_pendingError{0};
    std::mutex m_pageLengthMutex;
    uint32_t m_sharedPageLength = 0;

    Gannet_WINDOW_INFO m_targetWindow{};
    Gannet_WINDOW_INFO m_rawWindow[2]{};
    uint16_t m_pageEnd[5] = {0, 0, 0, 0, 0};
    uint8_t m_identification[4] = {0, 0, 0, 0};
    uint8_t m_magnification = 0;
    int8_t m_eepromCorrection[6] = {0, 0, 0, 0, 0, 0};
    uint8_t m_batchState = 0;
    bool m_overscanLines = false;
    bool m_sizeAfterScan = false;
    uint8_t m_sizeAfterPageMode = 0;
    uint8_t m_controlPara[3] = {0, 0x81, 5};
    int16_t m_colourMargin = 0; // margin of the colour-misregistration stage
    int32_t m_passMarginLines[2] = {0, 0};
    int32_t m_passLineLimit[2] = {0, 0};
    GannetDistortion m_distortion;
    GannetNoiseParams m_noise;
    bool m_toneFlag = true;
    uint8_t m_pipelineTone[256] = {};
    std::atomic<int32_t> m_ledState{-1000};
    int32_t m_cameraLedView = -1000;
    uint8_t m_lampOffRecord[6] = {0x01, 0x00, 0x02, 0x58, 0x00, 0x00};
    uint32_t m_lampOffTick = uint32_t(-120000);
    uint8_t m_cameraAgcInfo[80];
    // The status-hold time of a press: the button thread's polls and the page loop both read and clear it.
    std::atomic<int64_t> m_buttonTime{-1};
    uint8_t m_buttonHeld = 0;
    uint32_t m_faceLines[2] = {0, 0};
    std::atomic<bool> m_stop{false};
    GannetCameraMap m_cameraMap;
    GannetTimedLock m_cameraMapLock;
    std::mutex m_cameraCmdSendLock;
    std::unique_ptr<GannetShadingSet> m_shading;

    // The camera command thread.
    void doWicketCamera();
    void CameraCycle();
    void PublishDetectStatus(bool forStatusCommand);
    std::unique_ptr<GannetCameraDevice> m_camera;
    std::mutex m_cameraDevCtlLock;
    std::thread m_cameraThread;
    std::atomic<bool> m_cameraThreadFlag{false};
    std::atomic<bool> m_cameraOpenedOnce{false};
    bool m_lowSpeedUsb = false;
    struct CameraThreadState;
    std::unique_ptr<CameraThreadState> m_camState;
    std::function<uint32_t(uint32_t, bool)> m_cameraSink;

public:
    // Camera commands posted through the sink, in order (read by tests).
    std::vector<uint32_t> m_cameraCommands;
};

} // namespace qv::device
