// The overhead scanner's shading-store reads, lamp and infrared-LED commands, dates, counter and
// power-off time, and its status poll, button detection and sense decoding.

#include "GannetBytes.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace qv::device {

using gannet::bit;
using gannet::putBe;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGannet";
// Largest count one read command accepts, and the step by which GetShadingDataGannet advances
// through the samples.
constexpr uint32_t kShadingPiece = 1024;

} // namespace

// --- shading store

uint32_t QVDevCtlGannet::GetShadingLenGannet(uint32_t* length) {
    // The reply is a big-endian count of 1024-byte units: 00 00 00 03 gives 3072 bytes. On failure
    // the caller's length is left untouched.
    uint8_t b[4] = {0};
    const uint32_t rc = KeywordCommand("Get Shading Len", "GET SHADING LEN ", b, 4);
    if (rc != QV_OK) return rc;
    *length = (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]) * 1024;
    return QV_OK;
}

// Reads up to 1024 bytes from the shading store. Larger blocks have to be split by the caller, as
// GetShadingDataGannet does.
uint32_t QVDevCtlGannet::GetShadingDataGannetCmd(uint32_t count, uint32_t offset, uint8_t* data) {
    if (count > kShadingPiece || !data)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Get Shading data is fail");
    uint8_t params[32] = {0};
    std::memcpy(params, "GET SHADING DAT ", 16);
    // Count and offset are big-endian and sit in the last four bytes of their places in the
    // 32-byte block; the bytes before them stay zero.
    putBe(params + 20, count, 4);
    putBe(params + 28, offset, 4);
    uint8_t work[1500];
    uint32_t got = 0;
    const uint32_t rc = KeywordCommand("Get Shading Dat", params, 32, work, count, &got);
    if (rc != QV_OK) return rc;
    // Goes through a local buffer so that the caller's memory changes only after success, and by
    // no more than the bytes that arrived.
    std::memcpy(data, work, std::min(got, count));
    return QV_OK;
}

// The tens digit of the request selects header, samples or an 80-byte block, and the units digit
// the region: 12 reads the samples of the black record. The header request has to come first,
// because the sample size is taken from the record it fills.
uint32_t QVDevCtlGannet::GetShadingDataGannet(int request, CLBMAP_GannetSHD* white, CLBMAP_GannetSHD* second,
                                              CLBMAP_GannetSHD* black, uint8_t* data) {
    const int kind = request / 10, region = request % 10;
    CLBMAP_GannetSHD* record = region == 0 ? white : (region == 1 || region == 3) ? second : black;
    const uint32_t offset = ShadingRequestOffset(request, *white, *second, *black);
    if (kind == 0) {
        uint8_t b[32];
        const uint32_t rc = GetShadingDataGannetCmd(32, offset, b);
        if (rc != QV_OK) return rc;
        *record = CLBMAP_GannetSHD::FromBytes(b);
        // Region 1 counts as present only when header byte 7 is 1; otherwise its record is reset
        // to fixed values. Region 3 shares the same record but skips this test.
        if (region == 1 && b[7] != 1) {
            *record = {};
            record->info = {0, 0, 16, 16};
        }
        // Bytes 9 to 15 must all be zero for the header to be accepted.
        bool stray = false;
        for (int i = 9; i < 16; ++i)
            stray = stray || b[i] != 0;
        if (stray) {
            // A header with stray bytes counts as empty.
            record->info.width = record->info.lines = 0;
            // The white record loses only its dimensions. The others are wiped except for info,
            // whose steps become 16. With zero dimensions a later sample request reads nothing.
            if (region > 0) {
                const CLBMAP_GannetSHDINFO keep = record->info;
                *record = {};
                record->info = keep;
                record->info.stepX = record->info.stepY = 16;
            }
        }
        return QV_OK;
    }
    if (kind == 1) {
        // Three bytes per sample position, computed in 64 bits so the product cannot overflow. The
        // caller's buffer must hold all of them.
        int64_t n = int64_t(record->info.width) * record->info.lines * 3;
        // The samples follow directly after the 32-byte header.
        uint32_t at = offset + 32;
        while (n > 0) {
            const uint32_t piece = uint32_t(std::min<int64_t>(n, kShadingPiece));
            const uint32_t rc = GetShadingDataGannetCmd(piece, at, data);
            if (rc != QV_OK) return rc;
            // Advancing by a full piece even after a short last one is harmless, as n then drops
            // to zero or below and ends the loop. A record of 100 by 10 needs 3000 bytes, read as
            // 1024, 1024 and 952.
            data += kShadingPiece, at += kShadingPiece, n -= kShadingPiece;
        }
        return QV_OK;
    }
    if (kind == 2) return GetShadingDataGannetCmd(80, offset, data);
    return QV_OK;
}

// The record must be at least as long as m_cameraAgcInfo, since the member's size decides how much
// is copied.
void QVDevCtlGannet::SetClbAndOnCameraAGCInfo(const uint8_t* record) {
    std::memcpy(m_cameraAgcInfo, record, sizeof m_cameraAgcInfo);
}

// --- lamp, LED, dates, counter, power

uint32_t QVDevCtlGannet::SetChangeIRLED(bool on) {
    const uint8_t v = on ? 1 : 0;
    return SettingCommand("Set Change IRLED", "CHANGE IRLED    ", &v, 1);
}

// Repeats the command every 5 ms while the device reports not ready, and gives up once 5 seconds
// have passed. Other errors end it at once.
uint32_t QVDevCtlGannet::DoSendChangeIRLED(bool on) {
    // Neither on nor off, so after a failure GetHardwareStatus still sees a state other than 1 and
    // sends the command again at a later poll with the lamp dark.
    m_ledState = -1000;
    const uint64_t start = m_clock->nowMillis();
    for (;;) {
        const uint32_t rc = SetChangeIRLED(on);
        if (rc == QV_OK) {
            m_ledState = on ? 1 : 0;
            return QV_OK;
        }
        // DoCheckReturnError may turn the error into success, which is then recorded like a direct
        // one.
        const uint32_t mapped = DoCheckReturnError(rc);
        if (mapped == QV_OK) {
            m_ledState = on ? 1 : 0;
            return QV_OK;
        }
        if (mapped != QV_ERR_NOT_READY) return mapped;
        // Checked after an attempt, so the command goes out at least once.
        if (m_clock->nowMillis() - start >= 5000) return QV_ERR_NOT_READY;
        m_clock->sleepMillis(5);
    }
}

uint32_t QVDevCtlGannet::GetTimeFromLampOff(uint8_t* record) {
    uint8_t b[6] = {0};
    const uint32_t rc = KeywordCommand("Get Time From lamp off", "GET LAMP OFF TIM", b, 6);
    if (rc == QV_OK) std::memcpy(record, b, 6);
    return rc;
}

uint32_t QVDevCtlGannet::DoGetTimeFromLampOff(uint8_t* record) {
    // Clearing first means a failed read leaves state 0, for which GetTimeFromLED_OFF returns its
    // 60000 default.
    std::memset(record, 0, 6);
    if (record == m_lampOffRecord) m_lampOffTick = 0;
    uint8_t work[6];
    const uint32_t rc = GetTimeFromLampOff(work);
    if (rc == QV_OK) {
        std::memcpy(record, work, 6);
        // The tick belongs to m_lampOffRecord alone: GetTimeFromLED_OFF adds the time since this
        // read to the time the device reported. Reads into other buffers must not move it.
        if (record == m_lampOffRecord) m_lampOffTick = TickMillis();
    }
    return rc;
}

// Returns milliseconds, limited to 60000 either way; a negative value is time still to run. It
// works from the last stored record and does not ask the device. 60000 also stands for a record
// with no usable state or one at least two minutes old.
int32_t QVDevCtlGannet::GetTimeFromLED_OFF() {
    const uint8_t state = m_lampOffRecord[0];
    if ((state & 0x7F) != 1) return 60000;
    const uint32_t now = TickMillis();
    // The unsigned subtraction carries across a wrap of the 32-bit tick: from 0xFFFFFF00 to 0x100
    // is 512 ms.
    const int64_t elapsed = int64_t(int32_t(now - m_lampOffTick));
    if (elapsed >= 120000) return 60000;
    // The time is big-endian in tenths of a second, so 00 32 is 5000 ms. Read 2 seconds ago, state
    // 0x01 gives 7000 and state 0x81 gives -3000; after 6 seconds 0x81 gives 1000.
    const int64_t t = int64_t(uint32_t(m_lampOffRecord[2]) << 8 | m_lampOffRecord[3]) * 100;
    int64_t r;
    if (state == 0x81) {
        if (elapsed < t) return -int32_t(std::min<int64_t>(t - elapsed, 60000));
        r = elapsed - t;
    } else {
        r = t + elapsed;
    }
    return int32_t(std::min<int64_t>(r, 60000));
}

uint32_t QVDevCtlGannet::SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour,
                                         uint8_t minute, uint8_t second) {
    uint8_t p[23];
    std::memcpy(p, "FIRST READ DATE ", 16);
    // A zero byte separates the 16-character keyword from the six date bytes.
    p[16] = 0;
    const uint8_t d[6] = {year, month, day, hour, minute, second};
    std::memcpy(p + 17, d, 6);
    return KeywordCommand("Set Self Test Date", p, sizeof p, nullptr, 0);
}

uint32_t QVDevCtlGannet::SetFirstReadDate() {
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    // tm_year counts from 1900 and tm_mon from zero, so 2025 is sent as 125 % 100 = 25 and January
    // as 1.
    const uint32_t rc =
        SetSelfTestDate(uint8_t(lt.tm_year % 100), uint8_t(lt.tm_mon + 1), uint8_t(lt.tm_mday),
                        uint8_t(lt.tm_hour), uint8_t(lt.tm_min), uint8_t(lt.tm_sec));
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Setting test date failed");
    return rc;
}

// This counter is little-endian, unlike the shading length: bytes 10 27 00 00 mean 10000. Only the
// first count comes from the device; the other two are set to zero. Null outputs are skipped.
uint32_t QVDevCtlGannet::DoGetCount(uint32_t* count1, uint32_t* count2, uint32_t* count3) {
    uint8_t b[14] = {0};
    const uint32_t rc = KeywordCommand("Do Get Count", "READ COUNT      ", b, 14);
    if (rc != QV_OK) return rc;
    if (count1)
        *count1 = uint32_t(b[10]) | uint32_t(b[11]) << 8 | uint32_t(b[12]) << 16 | uint32_t(b[13]) << 24;
    if (count2) *count2 = 0;
    if (count3) *count3 = 0;
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoGetDevicePowerOffTime(uint8_t* code, uint8_t* second) {
    if (!code || !second)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "QVDevCtlCurlew::DoGetDevicePowerOffTime failed");
    uint8_t b[2] = {0};
    const uint32_t rc = KeywordCommand("Get Device Powoff Time", "GET POWOFF TIME ", b, 2);
    if (rc != QV_OK) return rc;
    *code = b[0];
    *second = b[1];
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoSetDevicePowerOffTime(uint8_t code, uint8_t second) {
    uint8_t p[18];
    std::memcpy(p, "SET POWOFF TIME ", 16);
    p[16] = code;
    p[17] = second;
    return KeywordCommand("Set Device Powoff Time", p, sizeof p, nullptr, 0);
}

// The low seven bits of the code hold the time in quarter hours and bit 7 disables the power-off.
// 60 minutes gives 4, or 0x84 when disabled. The present code is read first because unsupported
// times keep it, so a failed read stops before anything is written.
uint32_t QVDevCtlGannet::DoSetPowerOff(bool disable, uint32_t minutes, uint32_t) {
    uint8_t current = 0, second = 0;
    const uint32_t rc = DoGetDevicePowerOffTime(&current, &second);
    if (rc != QV_OK) return rc;
    uint8_t code;
    // The upper bound 1890 gives 126, which leaves 0x7F free as the code for 3 minutes.
    if (minutes >= 15 && minutes <= 1890 && minutes % 15 == 0)
        code = uint8_t(minutes / 15);
    else if (minutes == 3)
        code = 0x7F;
    else
        code = current & 0x7F;
    if (disable) code |= 0x80;
    // The comparison includes the disable bit, so only an enabled 3-minute setting gets 6; a
    // disabled one is 0xFF and gets 30.
    return DoSetDevicePowerOffTime(code, code == 0x7F ? 6 : 30);
}

// --- status, buttons, sense

uint32_t QVDevCtlGannet::GetHardwareStatus(Gannet_HARDWARE_STATUS* st) {
    // One poll reads the device flags and then carries out at most a few steps of LED and camera
    // upkeep. Many of these steps end the poll early with QV_OK, leaving the rest to the next
    // call, so callers should keep polling.
    if (!st) return QV_ERR_BAD_ARGUMENT;
    uint8_t b[32] = {0};
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, 0x20, 0};
    uint32_t got = 0;
    const uint32_t rc =
        Exchange(m_bScanning ? "Get Hardware Status" : nullptr, cdb, 10, DataPhase::In, b, 32, &got, 32);
    // With status-not-good the flags are still decoded for the caller, but the code returns before
    // the button and camera steps.
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    st->flag4_4 = bit(b, 4, 4);
    st->flag4_1 = bit(b, 4, 1);
    st->lampLit = bit(b, 4, 7);
    st->scanButton = bit(b, 4, 0);
    st->pageTurn = 0;
    st->flag4_2 = bit(b, 4, 2);
    st->flag4_3 = bit(b, 4, 3);
    st->secondButton = bit(b, 14, 4);
    st->stopButton = bit(b, 14, 3);
    st->fingerCaught = bit(b, 17, 2);
    st->sleepRequest = bit(b, 6, 4);
    if (rc != QV_OK) return rc;

    // A press is held for three seconds of polls.
    const int64_t now = int64_t(uint16_t(m_clock->nowMicros() / 1000000));
    // A fresh press returns at once, without LED or camera work, so the click is not delayed by
    // them.
    if (st->scanButton) {
        m_buttonTime = now;
        return QV_OK;
    }
    // Zero and -1 both mean that no press is held. A press seen in second 100 is still reported in
    // second 103 and dropped in second 104.
    if (const int64_t held = m_buttonTime.load(); held != 0 && held != -1) {
        if (held + 3 >= now) {
            st->scanButton = 1;
            return QV_OK;
        }
        m_buttonTime = 0;
    }

    // The infrared LED is off while the scan lamp is lit.
    const int lit = st->lampLit, ledWanted = 1 - lit;
    // With the lamp lit the state is only recorded as off; a command is sent only when the lamp is
    // dark and the LED is not known to be on.
    if (lit)
        m_ledState = 0;
    else if (m_ledState != 1)
        DoSendChangeIRLED(true);
    bool ledChanged = m_cameraLedView != ledWanted;

    int32_t result = 0;
    uint32_t status = 1;
    // Takes the movement result and resets it, so one page turn is reported once. If the lock is
    // not free within 100 ms, the defaults stand for no movement and the poll goes on. The lock is
    // released before a camera command is sent.
    if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(100))) {
        result = m_cameraMap.moveStatus.result;
        status = m_cameraMap.moveStatus.status;
        m_cameraMap.moveStatus.result = 0;
        if (m_cameraMap.moveStatus.status != 0) m_cameraMap.moveStatus.status = 1;
        m_cameraMapLock.unlock();
    }
    // These states end the poll before any camera command goes out.
    if (status >= gannetcam::kAgcNotConverged && status <= gannetcam::kCameraThreadStopped) return QV_OK;
    // An idle detection forces the progress query below even if the LED is unchanged, so detection
    // restarts only when no adjustment is running.
    if (status == gannetcam::kDetectionIdle) ledChanged = true;

    uint16_t pending = 0;
    if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(100))) {
        pending = m_cameraMap.pendingAgc;
        m_cameraMapLock.unlock();
    }
    if (pending) {
        // 3 and 2 select the position variants; other nonzero values ask for the plain adjustment.
        const uint32_t cmd = pending == 3   ? gannetcam::CMD_CAMERA_POSCHK_AGC
                             : pending == 2 ? gannetcam::CMD_CAMERA_POS_AGC
                                            : gannetcam::CMD_CAMERA_AGC;
        if (Camera_SendAndOnCameraCmd(cmd, false) != QV_OK) return QV_OK;
        if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(100))) {
            // Cleared only after the command was sent successfully, so a failed request stays
            // pending for the next poll.
            m_cameraMap.pendingAgc = 0;
            m_cameraMapLock.unlock();
        }
        return QV_OK;
    }
    if (ledChanged) {
        // The camera may take up to 30 s to answer: the caller's USB lock is not held meanwhile.
        const bool held = m_pobjQVUSBDriver && m_pobjQVUSBDriver->LockDevice() == QV_ERR_LOCK_BUSY;
        UnlockDevice();
        const uint32_t crc = Camera_SendAndOnCameraCmd(gannetcam::CMD_CAMERA_AGC_STATUS, true);
        // Taken back before the camera's answer is examined, so the caller has its lock again on
        // the failure path too.
        if (held) LockDeviceWait(true);
        if (crc != QV_OK) return QV_OK;
        uint16_t progress = 0;
        if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(100))) {
            progress = m_cameraMap.agcProgress;
            m_cameraMapLock.unlock();
        }
        // While an adjustment is running the LED view stays unchanged, so the next poll sees the
        // difference and asks again.
        if (progress != 0) return QV_OK;
    }
    if (m_cameraLedView != ledWanted) {
        if (Camera_SendAndOnCameraCmd(lit ? gannetcam::CMD_CAMERA_LED_OFF : gannetcam::CMD_CAMERA_LED_ON,
                                      false) != QV_OK)
            return QV_OK;
        // Updated only after the camera has accepted the command; a failed one is repeated by a
        // later poll.
        m_cameraLedView = ledWanted;
    }
    if (status == gannetcam::kDetectionIdle) {
        Camera_SendAndOnCameraCmd(gannetcam::CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN, false);
        return QV_OK;
    }
    QVGannetHost* gh = GannetHost();
    // A turned page, once confirmed by the host, is reported as a scan press. The pageTurn flag
    // lets DoButtonDectect tell it from the real button.
    if ((result == 1 || result == 2) && gh && gh->checkTurnedPage()) st->scanButton = st->pageTurn = 1;
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoButtonDectect(bool* pressed) {
    if (pressed) *pressed = false;
    Gannet_HARDWARE_STATUS st{};
    const uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) {
        m_buttonTime = 0;
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    }
    // Takes a press requested by software exactly once. It comes after the status read, so a
    // failed poll leaves the request for the next one.
    switch (g_iScanButtonMode.exchange(0)) {
    case 1:
        st.scanButton = 1;
        break;
    case 2:
        st.stopButton = 1;
        break;
    case 3:
        st.scanButton = st.secondButton = 1;
        break;
    default:
        break;
    }
    QVGannetHost* gh = GannetHost();
    // The stop button acts only while the continue-scan window is open. It then wins over a scan
    // press in the same poll, and the held press is dropped.
    if (st.stopButton && gh && gh->continueScanWindowOpen()) {
        const int mode = gh->scanIntValueWithType(12);
        if (mode == 5 || mode == 7) gh->postMonitorNotification("Osprey stop button click", {});
        m_buttonTime = 0;
        m_buttonHeld = 0;
        return QV_OK;
    }
    if (st.scanButton) {
        // Stored before the click is delivered, so the value is current when the host's handler
        // runs.
        m_buttonHeld = st.secondButton;
        if (st.pageTurn && gh)
            gh->scanClickFromPageMekuri(this);
        else if (m_host)
            m_host->scanClick(this);
        if (pressed) *pressed = true;
    } else if (st.sleepRequest && gh && gh->autoSleepNotification()) {
        gh->postMonitorNotification("DevSleep", {{"Auto_Sleep_Device_Type", gh->autoSleepDeviceType()}});
    }
    // Without this the three-second hold in GetHardwareStatus would report the same press again at
    // the next poll.
    m_buttonTime = 0;
    return QV_OK;
}

// Reads the standard 18-byte SCSI sense data: the key is the low half of byte 2, and code and
// qualifier are bytes 12 and 13. The caller's structure is filled only on success.
uint32_t QVDevCtlGannet::RequestSense(Gannet_SENSE* sense) {
    uint8_t b[18] = {0};
    const uint8_t cdb[6] = {0x03, 0, 0, 0, 0x12, 0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Request Sense", cdb, 6, DataPhase::In, b, 18, &got, 18);
    if (rc != QV_OK) return rc;
    sense->valid = bit(b, 0, 7);
    sense->endOfMedium = bit(b, 2, 6);
    sense->incorrectLength = bit(b, 2, 5);
    sense->reserved = 0;
    sense->information = uint32_t(b[3]) << 24 | uint32_t(b[4]) << 16 | uint32_t(b[5]) << 8 | b[6];
    sense->senseKey = b[2] & 0x0F;
    sense->senseCode = b[12];
    sense->senseQualifier = b[13];
    return QV_OK;
}

// The first matching row wins, so a row with a specific qualifier must stand before a wildcard row
// of the same key, as for key 0xF. Key 5 with code 0x2C and qualifier 2 gives the window
// combination error; key 4 with qualifier 2 matches nothing and falls through to the unknown code.
uint32_t QVDevCtlGannet::MapGannetSense(const Gannet_SENSE& s, const char** text) {
    struct Row {
        uint8_t key;
        int asc, ascq; // -1: any
        uint32_t code;
        const char* text;
    };
    static const Row rows[] = {
        {0x0, -1, -1, QV_ERR_NO_SENSE, "No sense"},
        {0x2, -1, -1, QV_ERR_NOT_READY, "Not ready"},
        {0x3, -1, 0x13, QV_ERR_DATA_NOT_ENOUGH, "Data not enough"},
        {0x4, -1, 0x00, QV_ERR_INSIDE_DEVICE, "Inside device exeption"},
        {0x4, -1, 0x01, kErrCarrierFuse, "Carrier fuse blown"},
        {0x4, -1, 0x03, kErrLampFuse, "Lamp fuse blown"},
        {0x4, -1, 0x04, QV_ERR_ADF_FUSE, "ADF fuse disconnect"},
        {0x4, -1, 0x05, kErrFingerCaught, "Running error(Feeding system error)"},
        {0x4, -1, 0x06, QV_ERR_BRIGHTNESS, "Brightness exception"},
        {0x5, 0x00, -1, QV_ERR_PAPER_JAM, "Paper jam"},
        {0x5, 0x20, -1, QV_ERR_INVALID_COMMAND, "Invalid command"},
        {0x5, 0x24, -1, QV_ERR_INVALID_CDB_FIELD, "CDB invalidation field"},
        {0x5, 0x26, -1, QV_ERR_INVALID_PARAMETER_FIELD, "Paralist invalidation field"},
        {0x5, 0x2C, 0x00, QV_ERR_COMMAND_SEQUENCE, "Command seuence wrong"},
        {0x5, 0x2C, 0x02, QV_ERR_WINDOW_COMBINATION, "Window combination wrong"},
        {0xB, 0x48, -1, QV_ERR_INITIATOR_DETECTED, "Initiator detected wrong"},
        {0xB, 0x80, 0x01, QV_ERR_IMAGE_TRANSFER, "Image transfer wrong"},
        {0xF, -1, 0xFF, kErrSenseF_FF,
         "Checking condition, sense key is 0x0F, sense code is 0xFF, sense qualifer is 0xFF"},
        {0xF, -1, -1, kErrSenseF,
         "Checking condition, sense key is 0x0F, sense code isn't 0xFF, sense qualifer isn't 0xFF"},
    };
    for (const Row& r : rows)
        if (r.key == s.senseKey && (r.asc < 0 || r.asc == s.senseCode) &&
            (r.ascq < 0 || r.ascq == s.senseQualifier)) {
            *text = r.text;
            return r.code;
        }
    *text = "Not understand exception";
    return QV_ERR_UNKNOWN_SENSE;
}

// Returns the device's own reason for an earlier failure as a driver code. If the sense request
// itself fails, that error is returned instead.
uint32_t QVDevCtlGannet::GetProperError() {
    Gannet_SENSE s{};
    const uint32_t rc = RequestSense(&s);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "The RequestSense() function returns an error");
    const char* text = nullptr;
    const uint32_t code = MapGannetSense(s, &text);
    QV_DEVLOG(kSrc, code, text);
    return code;
}

} // namespace qv::device
