// The page camera's command thread and the bridge through which the scan side posts commands to it
// and waits for their results.

#include "qv/device/DevLog.h"
#include "qv/device/GannetV4l2Camera.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGannet";
constexpr uint32_t kWaitLimitMs = 30000;
constexpr uint32_t kUnknownCommand = 0xD00400C2;
constexpr uint32_t kAgcFailed = 0xD00400B1;
constexpr uint32_t kUnservedMask = 0xF9F2C041;

constexpr uint32_t CMD_CAPTURE_RESUME = 0x2, CMD_CAPTURE_PAUSE = 0x4, CMD_REFLECTION_KEEPIMG = 0x10,
                   CMD_CHECK_REFLECTION = 0x20, CMD_MOVE_PAUSE = 0x200, CMD_GET_MOVE_STATUS = 0x400,
                   CMD_MOVE_CLEAR = 0x800, CMD_OPENED = 0x2000, CMD_SET_AGC_POS = 0x10000;

// Commands are single bits, and the number of the bit is the index of its result: 0x400 uses slot
// 10. No bit gives 32, the slot that Camera_WaitResponseAndOnCameraCmd reads for command 0.
int lowestBit(uint32_t bits) {
    for (int i = 0; i < 32; ++i)
        if (bits & (1u << i)) return i;
    return 32;
}

GannetCameraFactory& factory() {
    static GannetCameraFactory f;
    return f;
}

// The bridge as the analysis sees the camera.
class BridgePort : public GannetCameraPort {
public:
    // Each of the four calls takes m_cameraDevCtlLock itself, so the analysis must not be run with
    // that lock held.
    explicit BridgePort(QVDevCtlGannet& d) : m_d(d) {}
    bool IsOpen() override { return m_d.Camera_CheckStatusOK(); }
    bool Capture(uint8_t* f) override { return m_d.Camera_GetCaptureImage(f); }
    bool GetRegister(int reg, int* v) override { return m_d.Camera_GetAddress(reg, v); }
    bool SetRegister(int reg, int v) override { return m_d.Camera_SetAddress(reg, v); }

private:
    QVDevCtlGannet& m_d;
};
} // namespace

// Working state of the camera thread, built anew by StartCamera. port has to stay declared ahead
// of analysis, which is constructed from it, because members are initialized in declaration order.
// similarRun is atomic because CameraDetectionRunning reads it from outside the thread.
struct QVDevCtlGannet::CameraThreadState {
    explicit CameraThreadState(QVDevCtlGannet& d, qv::Clock& c) : port(d), analysis(port, c) {}
    BridgePort port;
    GannetCameraAnalysis analysis;
    int psCurrent = 0; // 0 not started, 1 paused, 2 running
    int retryCnt = 0;
    bool irLed = true;
    bool agcCmd = false;
    std::atomic<bool> similarRun{false};
    // Zero in pauseStart or pauseTime means that no timed pause is running. Start times are stored
    // as now | 1 so that a real one cannot be zero; sendReqAgcTime follows the same rule.
    uint32_t pauseStart = 0, pauseTime = 0;
    uint32_t sendReqAgcTime = 0;
    bool wasOpen = false;
};

QVDevCtlGannet::QVDevCtlGannet(QVScanHost* host, qv::Clock* clock)
    : QVDevCtlGrebe(host, clock), m_shading(std::make_unique<GannetShadingSet>()) {
    m_primitives = GannetPrimitives::Bind(g_pPrimitiveLibrary.load());
    m_ucHardWareType = kHardwareType;
    std::memset(m_cameraAgcInfo, 0xFF, sizeof m_cameraAgcInfo);
    m_cameraMap.moveStatus.status = 1;
    m_controlPara[0] = 0, m_controlPara[1] = 0x81, m_controlPara[2] = 5;
}

// The camera thread uses members of this object, and a std::thread still joinable at its
// destruction terminates the program, so StopCamera has to join it before the members go.
QVDevCtlGannet::~QVDevCtlGannet() {
    CancelPageBuffers();
    EndScanningThread();
    StopCamera();
}

std::string QVDevCtlGannet::CameraDebugState() const {
    if (!m_camState) return "none";
    const GannetCameraAnalysis& a = m_camState->analysis;
    return "agc " + std::to_string(a.m_nAGC) + " move " + std::to_string(a.MoveStatus()) + " pub " +
           std::to_string(a.PublishedResult()) + " led " + std::to_string(m_ledState.load()) + " view " +
           std::to_string(m_cameraLedView) + " err " + std::to_string(a.m_nErrAGCCnt) + " wpos " +
           std::to_string(a.m_nWPosOK) + " req " + std::to_string(m_cameraMap.request.load()) + " ok " +
           std::to_string(a.m_nAGC_OkLEVEL);
}

bool QVDevCtlGannet::CameraDetectionRunning() const {
    return m_camState && m_camState->similarRun.load();
}

void QVDevCtlGannet::SetCameraFactory(GannetCameraFactory f) {
    factory() = std::move(f);
}

// --- bridge

bool QVDevCtlGannet::CameraHasImage() {
    if (m_cameraSink) return true;
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    return m_camera && m_camera->HasFrame();
}

bool QVDevCtlGannet::Camera_CheckStatusOK() {
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    return m_camera && m_camera->IsOpen();
}

bool QVDevCtlGannet::Camera_GetCaptureImage(uint8_t* frame) {
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    return m_camera && m_camera->Capture(frame);
}

bool QVDevCtlGannet::Camera_SetAddress(int reg, int value) {
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    return m_camera && m_camera->SetRegister(reg, value);
}

bool QVDevCtlGannet::Camera_GetAddress(int reg, int* value) {
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    return m_camera && m_camera->GetRegister(reg, value);
}

void QVDevCtlGannet::Camera_Update() {
    {
        // This lock ends before the command is posted, because Camera_SendAndOnCameraCmd calls
        // Camera_CheckStatusOK, which takes the same lock. A camera that was already open gets no
        // second CMD_OPENED.
        std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
        if (!m_camera || m_camera->IsOpen()) return;
        if (m_camera->Open(m_lowSpeedUsb) != QV_OK) return;
    }
    Camera_SendAndOnCameraCmd(CMD_OPENED, false);
}

// Answers one command per call, the lowest bit set. The result is stored before done is raised,
// since the waiting side reads it as soon as it sees that bit.
void QVDevCtlGannet::Camera_SetMinidriverMapReturnParam(uint32_t bits, uint32_t result) {
    const int i = lowestBit(bits);
    if (i >= 32) return;
    m_cameraMap.results[i] = result;
    m_cameraMap.request &= ~(1u << i);
    m_cameraMap.done |= 1u << i;
}

// Polls at 5 ms steps until the bit appears in done, the thread flag drops or 30 seconds pass,
// then clears the command in both words so that it can be posted again. Commands other than
// CMD_OPENED fail at once while the camera has no frame, because CameraCycle returns before its
// command chain in that state.
uint32_t QVDevCtlGannet::Camera_WaitResponseAndOnCameraCmd(uint32_t cmd) {
    bool hasFrame;
    {
        std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
        hasFrame = m_camera && m_camera->HasFrame();
    }
    if (cmd != CMD_OPENED && !hasFrame) return gannetcam::kCameraThreadStopped;
    if (cmd == 0) return m_cameraMap.results[32];
    const uint64_t start = m_clock->nowMillis();
    uint32_t result;
    for (;;) {
        if (m_cameraMap.done & cmd) {
            result = m_cameraMap.results[lowestBit(cmd)];
            break;
        }
        if (m_clock->nowMillis() - start >= kWaitLimitMs) {
            result = gannetcam::kCameraTimeout;
            break;
        }
        if (!m_cameraThreadFlag) {
            result = gannetcam::kCameraThreadStopped;
            break;
        }
        m_clock->sleepMillis(5);
    }
    m_cameraMap.request &= ~cmd;
    m_cameraMap.done &= ~cmd;
    return result;
}

uint32_t QVDevCtlGannet::Camera_SendAndOnCameraCmd(uint32_t cmd, bool wait) {
    if (m_cameraSink) {
        std::lock_guard<std::mutex> lock(m_cameraCmdSendLock);
        m_cameraCommands.push_back(cmd);
        return m_cameraSink(cmd, wait);
    }
    // Held through the wait as well, so commands from several threads go one at a time and the
    // parameters in m_cameraMap belong to a single sender. Another sender can be held up here for
    // the whole 30 seconds.
    std::lock_guard<std::mutex> lock(m_cameraCmdSendLock);
    if (!Camera_CheckStatusOK() || !m_cameraThreadFlag) return gannetcam::kCameraThreadStopped;
    const bool ledNotice = cmd == gannetcam::CMD_CAMERA_LED_ON || cmd == gannetcam::CMD_CAMERA_LED_OFF;
    auto ledSeen = [&] {
        if (ledNotice) m_cameraLedView = cmd == gannetcam::CMD_CAMERA_LED_ON ? 1 : 0;
    };
    // -1000 stands while the LED notice is under way, and ledSeen replaces it with 1 or 0 once an
    // answer has come. A failed notice leaves -1000.
    if (ledNotice) m_cameraLedView = -1000;
    // The same command is still outstanding, so its answer is awaited first. A sender that does
    // not wait is then finished, the earlier posting standing for its own; one that waits posts
    // the command again.
    if ((m_cameraMap.request | m_cameraMap.done) & cmd) {
        const uint32_t rc = Camera_WaitResponseAndOnCameraCmd(cmd);
        if (rc == gannetcam::kCameraTimeout || rc == gannetcam::kCameraThreadStopped) {
            // The commands start afresh, all but those posted once and never sent again: the
            // notice that the camera was opened and the gain control asked for. Without them a
            // thread that was only slow would leave the camera paused until it is opened again.
            m_cameraMap.request &= CMD_OPENED | gannetcam::CMD_CAMERA_AGC | gannetcam::CMD_CAMERA_POS_AGC |
                                   gannetcam::CMD_CAMERA_POSCHK_AGC;
            m_cameraMap.done = 0;
            m_cameraMap.issueTime = 0;
            return rc;
        }
        ledSeen();
        if (!wait) return QV_OK;
    }
    m_cameraMap.request &= ~cmd;
    m_cameraMap.done &= ~cmd;
    m_cameraMap.pauseDuration = 0;
    if (cmd == CMD_CHECK_REFLECTION) {
        std::fill(std::begin(m_cameraMap.reflection), std::end(m_cameraMap.reflection), int16_t(-1));
        m_cameraMap.reflectionUpper = -1;
    } else if (cmd == gannetcam::CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN) {
        // 0xFFFF lies outside the ranges CameraCycle accepts, so words left like this select the
        // defaults: 65535 is not within 1 to 29999 and gives 500.
        std::fill(std::begin(m_cameraMap.runInfo), std::end(m_cameraMap.runInfo), uint16_t(0xFFFF));
    } else if (cmd == CMD_GET_MOVE_STATUS) {
        std::lock_guard<GannetTimedLock> l(m_cameraMapLock);
        m_cameraMap.moveStatus = {};
    } else if (cmd == gannetcam::CMD_CAMERA_PAUSE) {
        // Milliseconds after which CameraCycle resumes the paused camera by itself. Other commands
        // leave 0 here, so a pause by CMD_CAPTURE_PAUSE has no time limit.
        m_cameraMap.pauseDuration = m_props.highQuality ? 7700 : 4700;
    } else if (cmd == CMD_SET_AGC_POS || cmd == gannetcam::CMD_CAMERA_POSCHK_AGC) {
        uint32_t v32;
        std::memcpy(&v32, m_cameraAgcInfo + 12, 4);
        // Without loaded data the positions are filled with 0xFF. The first word is then 65535,
        // beyond the limit of 639, and CameraCycle goes on without stored positions.
        if (v32 == 0 || v32 == 0xFFFFFFFF)
            std::memset(m_cameraMap.agcPositions, 0xFF, 80);
        else
            std::memcpy(m_cameraMap.agcPositions, m_cameraAgcInfo, 80);
    } else if (cmd == gannetcam::CMD_CAMERA_AGC_STATUS) {
        m_cameraMap.agcProgress = 0;
    }
    m_cameraMap.issueTime = uint32_t(m_clock->nowMillis());
    // The result slot and the done bit are cleared before the request is raised, because the
    // thread may answer right after that and its answer would otherwise be wiped.
    m_cameraMap.results[lowestBit(cmd)] = 0;
    m_cameraMap.done &= ~cmd;
    m_cameraMap.request |= cmd;
    if (!wait) return QV_OK;
    const uint32_t rc = Camera_WaitResponseAndOnCameraCmd(cmd);
    if (rc == gannetcam::kCameraTimeout || rc == gannetcam::kCameraThreadStopped) {
        m_cameraMap.request &= ~cmd;
        m_cameraMap.done &= ~cmd;
        m_cameraMap.issueTime = 0;
        return rc;
    }
    ledSeen();
    return rc;
}

// Has the camera keep a picture, switches the infrared LED off and then asks for the check. With
// retry set, an unfinished gain control makes it ask again until 30 seconds have passed. Whatever
// the outcome, the LED is commanded back on and the move detection cleared at the end.
uint32_t QVDevCtlGannet::doReflectionTest(bool retry) {
    const uint64_t deadline = m_clock->nowMillis() + kWaitLimitMs;
    uint32_t result;
    for (;;) {
        const uint32_t rc = Camera_SendAndOnCameraCmd(CMD_REFLECTION_KEEPIMG, true);
        if (rc == QV_OK) {
            result = DoSendChangeIRLED(false);
            if (result == QV_OK) {
                const uint32_t c = Camera_SendAndOnCameraCmd(CMD_CHECK_REFLECTION, true);
                result = c == 0 ? 0
                         : (c == gannetcam::kDetectionIdle || c < 0xD00400B0 || c > 0xD00400B4)
                             ? uint32_t(gannetcam::kCameraThreadStopped)
                             : c;
            }
            break;
        }
        if (m_clock->nowMillis() >= deadline) {
            result = rc;
            break;
        }
        if (rc == gannetcam::kAgcNotConverged && retry) continue;
        result = (rc == gannetcam::kAgcNotConverged || rc == 0xD00400B0 || rc == kAgcFailed ||
                  rc == gannetcam::kCameraTimeout)
                     ? rc
                     : uint32_t(gannetcam::kCameraThreadStopped);
        break;
    }
    DoSendChangeIRLED(true);
    Camera_SendAndOnCameraCmd(CMD_MOVE_CLEAR, true);
    // Three failures reach the caller; other results, kAgcFailed for example, are turned into
    // QV_OK. QV_OK therefore does not tell that the check found nothing.
    return (result == 0xD00400B0 || result == gannetcam::kCameraTimeout ||
            result == gannetcam::kCameraThreadStopped)
               ? result
               : uint32_t(QV_OK);
}

// --- the thread

uint32_t QVDevCtlGannet::StartCamera(bool fullSpeed) {
    // USB full speed is 12 Mbit/s, the slow case here, so a true argument leads to the 352x288
    // picture in GannetV4l2Camera::Open.
    m_lowSpeedUsb = fullSpeed;
    if (m_cameraSink) return QV_OK;
    {
        std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
        if (!m_camera) {
            if (factory())
                m_camera = factory()();
            else if (m_pobjQVUSBDriver)
                m_camera = std::make_unique<GannetV4l2Camera>(m_pobjQVUSBDriver->VendorID());
        }
    }
    // State and flag have to be in place before the thread starts, since doWicketCamera uses both
    // at once. An earlier thread must have been joined by StopCamera, because assigning to a
    // joinable std::thread terminates the program.
    m_camState = std::make_unique<CameraThreadState>(*this, *m_clock);
    m_cameraThreadFlag = true;
    try {
        m_cameraThread = std::thread([this] { doWicketCamera(); });
    } catch (const std::system_error&) {
        m_cameraThreadFlag = false;
        return QV_DEVFAIL(kSrc, QV_ERR_THREAD, "Create thread");
    }
    // The result is QV_OK even if the camera cannot be opened. The thread keeps cycling, and a
    // later Camera_Update can still open it.
    Camera_Update();
    return QV_OK;
}

void QVDevCtlGannet::StopCamera() {
    m_cameraThreadFlag = false;
    // Joined without m_cameraDevCtlLock, which the thread needs to finish its cycle. The camera is
    // closed after that, when the thread no longer uses it.
    if (m_cameraThread.joinable()) m_cameraThread.join();
    std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
    if (m_camera) m_camera->Close();
}

// Runs at the start of a cycle and again when the status command turns up in the command chain.
// The locks nest as m_cameraMapLock, then m_cameraDevCtlLock inside Camera_CheckStatusOK, so code
// that holds the second must not take the first.
void QVDevCtlGannet::PublishDetectStatus(bool forStatusCommand) {
    if (forStatusCommand && !(m_cameraMap.request & CMD_GET_MOVE_STATUS)) return;
    CameraThreadState& s = *m_camState;
    GannetCameraAnalysis& a = s.analysis;
    std::lock_guard<GannetTimedLock> lock(m_cameraMapLock);
    MOVE_GETSTATUS& st = m_cameraMap.moveStatus;
    // A zero result beside an unchanged, nonzero tick means that the published result was taken,
    // and the analysis is told so. CMD_GET_MOVE_STATUS clears the tick as well and therefore does
    // not count as taking it.
    if (st.tick == a.PublishedTick() && st.result == 0 && st.tick != 0 && a.PublishedResult() != 0)
        a.ResultTaken();
    st.result = a.PublishedResult();
    st.tick = st.result ? a.PublishedTick() : 0;
    st.stillTime = 0;
    uint32_t code;
    if (!Camera_CheckStatusOK())
        code = gannetcam::kCameraNotAvailable;
    else if (a.m_nAGC == -1 || a.m_nAGC == -3 || a.m_nErrAGCCnt > 0)
        code = kAgcFailed;
    else if (a.m_nAGC != 100)
        code = gannetcam::kAgcNotConverged;
    else if (!s.similarRun)
        code = gannetcam::kDetectionIdle;
    else
        code = 0;
    st.status = code ? code : 1;
    if (m_cameraMap.request & CMD_GET_MOVE_STATUS)
        Camera_SetMinidriverMapReturnParam(CMD_GET_MOVE_STATUS, code);
}

void QVDevCtlGannet::doWicketCamera() {
    CameraThreadState& s = *m_camState;
    GannetCameraAnalysis& a = s.analysis;
    a.m_nSleepTime = 500;
    a.m_agcCaptureTimer = m_lowSpeedUsb ? 1000 : 500;
    a.m_nAGC = 0;
    if (g_nDebugMode & 0x100) {
        a.m_bSkipGetWhiteForCameraAGC = true;
        // -1 keeps gain control from running by itself until a gain control command sets the value
        // to 0 in CameraCycle. From 0 to 99 it is in progress, and 100 means converged.
        a.m_nAGC = -1;
        if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(500))) {
            m_cameraMap.pendingAgc |= 2;
            m_cameraMapLock.unlock();
        }
    }
    while (m_cameraThreadFlag)
        CameraCycle();
}

// One pass sleeps, publishes the status, serves the opening notice, does a step of gain control
// and then goes through two chains of commands, taking at most one branch in each. The first chain
// holds switches and queries, the second the work that has to wait until gain control has ended.
// The early returns leave requests pending for a later pass.
void QVDevCtlGannet::CameraCycle() {
    CameraThreadState& s = *m_camState;
    GannetCameraAnalysis& a = s.analysis;
    const int timer = a.m_agcCaptureTimer;
    m_clock->sleepMillis(uint64_t(std::max(a.m_nSleepTime, 1)));
    PublishDetectStatus(false);
    const bool known = a.m_nWPosOK > 0;
    m_cameraMap.agcProgress = (a.m_nAGC >= 0 && a.m_nAGC < 100 && known) ? 2 : 0;
    // The top bit marks a known value: progress 40 is published as 0x8028, while 0xFFFF means that
    // there is none.
    m_cameraMap.agcValue = (known && a.m_nAGC >= 0 && s.irLed) ? uint16_t(0x8000 + a.m_nAGC) : 0xFFFF;
    const uint32_t now = uint32_t(m_clock->nowMillis());
    // After a failed gain control another one is noted in pendingAgc: 5 seconds later if the white
    // positions are known, otherwise after 1 second and with the search for them, which is the
    // value 2.
    if ((a.m_nWPosOK < 0 || a.m_nAGC < 0) && s.sendReqAgcTime &&
        now >= s.sendReqAgcTime + (known ? 5000 : 1000)) {
        if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(500))) {
            m_cameraMap.pendingAgc = known ? 1 : 2;
            m_cameraMapLock.unlock();
        }
        s.sendReqAgcTime = 0;
    }
    auto pending = [&](uint32_t bit) { return (m_cameraMap.request & bit) != 0; };
    auto answer = [&](uint32_t bit, uint32_t code) { Camera_SetMinidriverMapReturnParam(bit, code); };
    auto resetCmd = [&](uint32_t code) {
        const uint32_t bits = m_cameraMap.request & kUnservedMask;
        if (bits) answer(bits, code);
    };
    const bool open = Camera_CheckStatusOK();
    if (!open) {
        // Done once, on the pass that first finds the camera closed. psCurrent 0 holds back the
        // capture, gain control and reflection commands until CMD_OPENED sets it to 2.
        if (s.wasOpen) {
            a.ResetDetectSimilarImage();
            s.similarRun = false;
            s.irLed = false;
            s.psCurrent = 0;
        }
        resetCmd(gannetcam::kCameraNotAvailable);
        a.m_nSleepTime = timer;
        s.wasOpen = false;
        return;
    }
    s.wasOpen = true;
    if (pending(CMD_OPENED)) {
        m_clock->sleepMillis(500);
        a.doSetLastTimeAndGain();
        s.irLed = true;
        s.psCurrent = 2;
        answer(CMD_OPENED, 0);
        if (++s.retryCnt % 3 == 0 && m_cameraMapLock.try_lock_for(std::chrono::milliseconds(500))) {
            m_cameraMap.pendingAgc |= 1;
            m_cameraMapLock.unlock();
        }
    }
    bool hasFrame;
    {
        std::lock_guard<std::mutex> lock(m_cameraDevCtlLock);
        hasFrame = m_camera && m_camera->HasFrame();
    }
    if (!hasFrame) {
        a.m_nSleepTime = timer;
        return;
    }
    if (a.m_nAGC >= 0 && a.m_nAGC < 100) {
        // Gain control works with the infrared LED on. While the LED is off, progress falls back
        // to 0, so it starts over when the light returns.
        if (s.irLed) {
            a.m_bSimilarImg = false;
            if (a.doCameraAGC() < 0 || a.m_nAGC < 0) s.sendReqAgcTime = now | 1;
            a.ResetDetectSimilarImage();
        } else {
            a.m_nAGC = 0;
            a.m_bOK_etLib2Init = false;
            a.m_nSleepTime = timer;
        }
    }
    a.m_nSleepTime = 10;
    if (pending(gannetcam::CMD_CAMERA_LED_ON)) {
        answer(gannetcam::CMD_CAMERA_LED_ON, 0);
        if (!s.irLed) m_clock->sleepMillis(300);
        s.irLed = true;
        a.m_nSleepTime = timer;
    } else if (pending(gannetcam::CMD_CAMERA_LED_OFF)) {
        answer(gannetcam::CMD_CAMERA_LED_OFF, 0);
        s.irLed = false;
    } else if (pending(gannetcam::CMD_CAMERA_AGC_STATUS)) {
        const bool running = a.m_nAGC < 100;
        m_cameraMap.agcProgress = running ? 2 : 0;
        answer(gannetcam::CMD_CAMERA_AGC_STATUS, running && !s.irLed ? kAgcFailed : 0);
        if (running) a.m_nSleepTime = timer;
    } else if (pending(gannetcam::CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN) && s.psCurrent == 2) {
        // The run parameters; a word out of its range selects the default.
        const uint16_t* w = m_cameraMap.runInfo;
        auto pick = [](uint16_t v, int lo, int hi, int def) { return v >= lo && v <= hi ? int(v) : def; };
        a.m_stillCheckTime = uint32_t(pick(w[0], 1, 29999, 500));
        a.m_areaYNum = pick(w[1], 1, 6, 4);
        a.m_notScanSamePage = pick(w[2], 0, 100, 75);
        a.m_red = pick(w[3], 0, 100, 60);
        a.m_blue = pick(w[4], 0, 100, 75);
        a.m_green = pick(w[5], 0, 100, 90);
        a.ClearDetectSimilar();
        s.similarRun = true;
        a.m_bSimilarImg = false;
        answer(gannetcam::CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN, 0);
    } else if (pending(CMD_MOVE_PAUSE)) {
        s.similarRun = false;
        answer(CMD_MOVE_PAUSE, 0);
    } else if (pending(CMD_MOVE_CLEAR)) {
        a.ClearDetectSimilar();
        answer(CMD_MOVE_CLEAR, 0);
    } else if (pending(CMD_GET_MOVE_STATUS)) {
        PublishDetectStatus(true);
    } else if (pending(CMD_SET_AGC_POS)) {
        answer(CMD_SET_AGC_POS, 0);
    }
    // The timed pause has run out. Subtracting unsigned values keeps the comparison right when the
    // 32-bit millisecond count wraps.
    if (s.psCurrent == 1 && s.pauseStart && s.pauseTime && now - s.pauseStart > s.pauseTime) {
        m_camera->CaptureStart();
        a.m_bOK_etLib2Init = false;
        s.psCurrent = 2;
        s.pauseStart = s.pauseTime = 0;
        return;
    }
    // The work below waits until gain control has ended. A reflection command that is the sole
    // request is refused at once, and doReflectionTest reacts to that code with its retry; other
    // requests stay pending.
    if (a.m_nAGC >= 0 && a.m_nAGC < 100) {
        const uint32_t r = m_cameraMap.request;
        if (r == CMD_CHECK_REFLECTION || r == CMD_REFLECTION_KEEPIMG) answer(r, gannetcam::kAgcNotConverged);
        a.m_nSleepTime = timer;
        return;
    }
    const uint32_t agcBits =
        gannetcam::CMD_CAMERA_AGC | gannetcam::CMD_CAMERA_POS_AGC | gannetcam::CMD_CAMERA_POSCHK_AGC;
    const uint32_t captureCmd = pending(CMD_CAPTURE_RESUME)            ? CMD_CAPTURE_RESUME
                                : pending(CMD_CAPTURE_PAUSE)           ? CMD_CAPTURE_PAUSE
                                : pending(gannetcam::CMD_CAMERA_PAUSE) ? gannetcam::CMD_CAMERA_PAUSE
                                                                       : 0;
    if (captureCmd && (s.psCurrent == 1 || s.psCurrent == 2)) {
        if (s.psCurrent == 2 && captureCmd != CMD_CAPTURE_RESUME) {
            m_camera->CapturePause();
            a.m_bOK_etLib2Init = false;
            a.ClearDetectSimilar();
            s.psCurrent = 1;
            s.pauseStart = now | 1;
            s.pauseTime = m_cameraMap.pauseDuration;
        } else if (s.psCurrent == 1 && captureCmd == gannetcam::CMD_CAMERA_PAUSE) {
            // Already paused: the time starts again from now, so repeated commands extend the
            // pause.
            s.pauseStart = now | 1;
            s.pauseTime = m_cameraMap.pauseDuration;
        } else if (s.psCurrent == 1 && captureCmd == CMD_CAPTURE_RESUME) {
            m_camera->CaptureStart();
            a.m_bOK_etLib2Init = false;
            s.psCurrent = 2;
            s.pauseStart = s.pauseTime = 0;
        }
        answer(captureCmd, 0);
    } else if (((m_cameraMap.request & agcBits) || s.agcCmd) && s.psCurrent == 2) {
        // agcCmd was set by the pass that started a gain control, and the return above keeps this
        // branch from being reached until it has ended. A request that came in meanwhile gets the
        // outcome of that run and does not start a second one.
        if (s.agcCmd) {
            s.agcCmd = false;
            if (m_cameraMap.request & agcBits)
                answer(m_cameraMap.request & agcBits, a.m_nAGC == 100 ? 0 : kErrNotReadyForSetting);
        } else {
            s.irLed = true;
            const uint32_t bits = m_cameraMap.request & agcBits;
            if (bits & gannetcam::CMD_CAMERA_POS_AGC) {
                a.m_bSkipGetWhiteForCameraAGC = false;
            } else if (bits & gannetcam::CMD_CAMERA_POSCHK_AGC) {
                // The stored positions: taken when they lie in the frame.
                const uint8_t* p = m_cameraMap.agcPositions;
                auto v16 = [&](int i) { return int(p[2 * i] | p[2 * i + 1] << 8); };
                // Both points have to lie inside the 640x480 frame: 120, 80, 520, 400 passes,
                // while a first word of 640 fails and switches the search for white on again.
                // Words 4 and 5, the paper limits, are taken separately, each if it lies within 1
                // to 479.
                const bool valid = v16(0) >= 1 && v16(0) <= 639 && v16(1) >= 1 && v16(1) <= 479 &&
                                   v16(2) >= 1 && v16(2) <= 639 && v16(3) >= 1 && v16(3) <= 479;
                if (valid) {
                    a.m_whiteX1 = v16(0), a.m_whiteY1 = v16(1), a.m_whiteX2 = v16(2), a.m_whiteY2 = v16(3);
                    if (v16(4) >= 1 && v16(4) <= 479) a.m_paperTopY = v16(4);
                    if (v16(5) >= 1 && v16(5) <= 479) a.m_paperEndY = v16(5);
                    a.m_nWPosOK = 2;
                    a.m_bSkipGetWhiteForCameraAGC = true;
                } else {
                    a.m_nWPosOK = -1;
                    a.m_bSkipGetWhiteForCameraAGC = false;
                }
            }
            a.ResetDetectSimilarImage();
            s.agcCmd = true;
            a.m_nAGC = 0;
            a.m_bOK_etLib2Init = false;
            a.m_nAGC_TimeNo_OK = a.m_nAGC_GainNo_OK = -1;
            // 0 means here that gain control has started, not that it has converged;
            // CMD_CAMERA_AGC_STATUS tells whether it is still running.
            answer(bits, 0);
            a.m_nSleepTime = timer;
        }
    } else if (pending(CMD_REFLECTION_KEEPIMG) && s.psCurrent == 2) {
        const int r = a.doReflectionKeepImg();
        // 1 means not finished yet: the request stays pending, and a later pass tries again.
        if (r != 1) answer(CMD_REFLECTION_KEEPIMG, uint32_t(r));
    } else if (pending(CMD_CHECK_REFLECTION) && s.psCurrent == 2) {
        int p[10];
        for (int i = 0; i < 10; ++i)
            p[i] = m_cameraMap.reflection[i];
        const int r = a.DetectReflection(p, m_cameraMap.reflectionUpper);
        a.m_bReflection = false;
        answer(CMD_CHECK_REFLECTION, uint32_t(r));
    } else if (m_cameraMap.request & kUnservedMask) {
        resetCmd(kUnknownCommand);
    }
    // Not reached while gain control is in progress, since such a pass returns earlier. Bit 0x10
    // of the debug mode runs the check even if no command has started it.
    if (s.similarRun || (g_nDebugMode & 0x10)) a.doSimilarAndChkAGC(m_ledState.load() == 1);
}

} // namespace qv::device
