/*
 * Talks to a scanner over USB in exchanges built around a 16-byte keyword: a command carrying the
 * keyword, a status byte and, where an answer is wanted, a second command with its data and
 * status. The requests here rest on KeywordCommand, which refuses to run unless the device is
 * open. Coming up goes in steps: DoCheckDeviceCondition waits for readiness and confirms the
 * product, then DoCreateDevice reads the serial number, starts the page camera and asks for its
 * first gain control. DoReleaseDevice ends the scanning thread before the camera, to which
 * scanning posts commands.
 */
#include "qv/device/QVDevCtlGannet.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGannet";
constexpr uint64_t kReadyDeadlineMs = 20000;
// A round sleeps 1000 ms, so 29 rounds outlast the 20000 ms deadline. The deadline normally ends
// the wait, and the count bounds it if the clock does not advance.
constexpr int kReadyRounds = 29;

// Keywords travel as exactly 16 bytes, filled up with blanks and without a terminator; a longer
// one is cut.
void padKeyword(uint8_t* out, const char* keyword) {
    std::memset(out, ' ', 16);
    std::memcpy(out, keyword, std::min<size_t>(16, std::strlen(keyword)));
}
} // namespace

std::atomic<int> QVDevCtlGannet::g_iScanButtonMode{0};
std::atomic<int> QVDevCtlGannet::g_nDebugMode{0x100};
uint32_t QVDevCtlGannet::g_dwMaxXferSize = 0x80000;

QVGannetHost* QVDevCtlGannet::GannetHost() const {
    return dynamic_cast<QVGannetHost*>(m_host);
}

uint32_t QVDevCtlGannet::KeywordCommand(const char* title, const uint8_t* params, uint32_t length,
                                        uint8_t* reply, uint32_t replyLength, uint32_t* received) {
    if (received) *received = 0;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    // A null title marks the exchange as quiet. Reset clears the mark on whichever return is
    // taken, so it does not carry over into the next command.
    m_quietExchange = title == nullptr;
    struct Reset {
        bool& q;
        ~Reset() { q = false; }
    } reset{m_quietExchange};
    LogCommandStart(title);
    // The length has a single byte here, so params may be at most 255 bytes long.
    const uint8_t cdb1[6] = {0x1D, 0, 0, 0, uint8_t(length), 0};
    if (RawWriteCommand(cdb1, 6) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        return QV_DEVFAIL(kSrc, QV_ERR_SEND_COMMAND, "Sending 1st command to device failed");
    }
    LogBytes(LOG_CDB, cdb1, 6);
    if (m_pobjQVUSBDriver->RawWriteData(params, length) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver->LastError();
        return QV_DEVFAIL(kSrc, QV_ERR_SEND_DATA, "Sending parameter list to device (out) failed");
    }
    LogBytes(LOG_DATA_SEND, params, length);
    uint8_t status = 0;
    if (RawReadStatus(&status) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_STATUS, "Receive status byte for 1st command failed");
    }
    if (reply) {
        // The status of the keyword is not examined when its results follow.
        const uint8_t cdb2[6] = {0x1C, 0, 0, uint8_t(replyLength >> 8), uint8_t(replyLength), 0};
        if (RawWriteCommand(cdb2, 6) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
            return QV_DEVFAIL(kSrc, QV_ERR_SEND_COMMAND, "Sending 2nd command to device failed");
        }
        LogBytes(LOG_CDB, cdb2, 6);
        uint32_t got = 0;
        if (m_pobjQVUSBDriver->RawReadData(reply, replyLength, &got) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver->LastError();
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
        }
        if (received) *received = got;
        LogBytes(LOG_DATA_RECEIVE, reply, got);
        if (RawReadStatus(&status) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
            return QV_DEVFAIL(kSrc, QV_ERR_READ_STATUS, "Receiving status byte for 2nd command failed");
        }
    }
    // With a reply this is the status of the second command, without one that of the first. A
    // failure further up leaves m_ucLastStatus unchanged.
    m_ucLastStatus = status;
    LogStatusEnd(status);
    if (status != 0) return QV_DEVFAIL(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status not good");
    return QV_OK;
}

uint32_t QVDevCtlGannet::KeywordCommand(const char* title, const char* keyword, uint8_t* reply,
                                        uint32_t length) {
    uint8_t params[16];
    padKeyword(params, keyword);
    uint32_t got = 0;
    const uint32_t rc = KeywordCommand(title, params, 16, reply, length, &got);
    // A short reply is never decoded as if it were whole.
    if (rc == QV_OK && reply && got != length)
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
    return rc;
}

uint32_t QVDevCtlGannet::SettingCommand(const char* title, const char* keyword, const uint8_t* extra,
                                        uint32_t extraLength) {
    uint8_t params[32];
    padKeyword(params, keyword);
    // params has 16 bytes left after the keyword, so callers have to keep extraLength to 16 or
    // less.
    std::memcpy(params + 16, extra, extraLength);
    uint8_t reply[2] = {0, 0};
    uint32_t got = 0;
    uint32_t rc = KeywordCommand(title, params, 16 + extraLength, reply, 2, &got);
    if (rc == QV_OK && got != 2) rc = QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
    if (rc != QV_OK) return rc;
    // Transfer and status can be good while the scanner still refuses the setting: the first reply
    // byte tells, and a nonzero value becomes kErrNotReadyForSetting.
    if (reply[0] != 0) return QV_DEVFAIL(kSrc, kErrNotReadyForSetting, "device ready not good");
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoInitailize(std::string* out) {
    const uint32_t rc = QVDevCtlGrebe::DoInitailize(out);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "(Gannet) Initailize failed");
    return rc;
}

uint32_t QVDevCtlGannet::GetDeviceID() {
    uint8_t b[12] = {0};
    const uint32_t rc = KeywordCommand(nullptr, "GET DEVICE ID   ", b, 12);
    if (rc != QV_OK) return rc;
    std::memcpy(m_identification, b, 4);
    // The number comes high byte first: 00 01 E2 40 gives 123456. Bytes 6 to 9 go in front of it
    // as text unless the four are zero.
    const uint32_t n = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    std::string text;
    if (b[6] || b[7] || b[8] || b[9]) text.assign(reinterpret_cast<const char*>(b + 6), 4);
    text += QVDevCtlCurlew::SerialText(n);
    std::memset(m_szDeviceID, 0, sizeof m_szDeviceID);
    std::memcpy(m_szDeviceID, text.data(), std::min(text.size(), sizeof m_szDeviceID - 1));
    return QV_OK;
}

uint32_t QVDevCtlGannet::GetDeviceEEPROM(uint8_t* first, uint8_t* second, uint8_t* third, uint8_t* fourth) {
    uint8_t b[80] = {0};
    const uint32_t rc = KeywordCommand("Get Device EEPROM", "GET DEV PARAM  S", b, 80);
    if (rc != QV_OK) return rc;
    // The pointers do not follow the byte order: first gets byte 2, second byte 0 and third byte
    // 1. A null pointer skips its value.
    if (second) *second = b[0];
    if (third) *third = b[1];
    if (first) *first = b[2];
    if (fourth) *fourth = b[3];
    return QV_OK;
}

// After a failed check the USB connection is closed and opened again, and the next check follows a
// second later. A failed reopening ends the wait at once and leaves m_bDeviceOpened false. The
// deadline is tested between rounds, so a round begun just before it still runs to its end.
uint32_t QVDevCtlGannet::WaitDeviceReady(uint8_t*) {
    const uint64_t deadline = m_clock->nowMillis() + kReadyDeadlineMs;
    if (DoCheckScanReady() == QV_OK) return QV_OK;
    for (int round = 0; round < kReadyRounds; ++round) {
        if (m_clock->nowMillis() >= deadline) break;
        if (m_bDeviceOpened) {
            m_pobjQVUSBDriver->CloseDevice();
            m_bDeviceOpened = false;
            if (m_pobjQVUSBDriver->OpenDevice() != QV_OK) {
                m_nLastDriverError = m_pobjQVUSBDriver->LastError();
                return QV_DEVFAIL(kSrc, QV_ERR_OPEN_FAILED,
                                  "Can not open the first matched device on USB bus");
            }
            m_bDeviceOpened = true;
        }
        m_clock->sleepMillis(1000);
        if (DoCheckScanReady() == QV_OK) return QV_OK;
    }
    return QV_DEVFAIL(kSrc, QV_ERR_OPEN_FAILED, "Scanner was not ready in time");
}

uint32_t QVDevCtlGannet::DoCheckDeviceCondition() {
    uint32_t rc = WaitDeviceReady();
    if (rc != QV_OK) return rc;
    CalcGannetHorizonDistortionValue();
    SettingSetForGannet(300);
    QVPetrel_HARDWARE_INFO info{};
    if ((rc = GetHardwareInfo(&info)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    const uint16_t pid = m_pobjQVUSBDriver->ProductID();
    if ((pid != kProductIdA && pid != kProductIdB) || !NamesProduct(info, kProductName) || info.zero1 != 0)
        return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    KeepFirmware(info);
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoCreateDevice() {
    uint32_t rc = QVDevCtlThrush::DoCreateDevice();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoCreateDevice failed");
    // Has to come before the copy of the serial number and before LoadGannetShading, as it fills
    // m_szDeviceID and m_identification.
    if ((rc = GetDeviceID()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Get Device SerialNo failed");
    std::memcpy(m_props.serial, m_szDeviceID, std::min(sizeof m_props.serial, sizeof m_szDeviceID));
    if ((rc = GetDeviceEEPROM(nullptr, &m_magnification, nullptr, nullptr)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Get Device EEPROM data failed");
    // Missing shading data is logged and does not stop the device from coming up.
    if (!m_shading->LoadGannetShading(*this, m_identification))
        QV_DEVLOG(kSrc, 0, "LoadGannetShading failed");
    if ((rc = DoSendChangeIRLED(true)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Send Change IRLED failed");
    if ((rc = StartCamera(m_pobjQVUSBDriver->USBType() == 0x0101)) != QV_OK) return rc;
    // The first automatic gain control of the page camera.
    const int debug = g_nDebugMode.load();
    // 1 asks for gain control alone, 2 for one with the search for white switched on, 3 for one
    // that uses stored positions. The default debug mode 0x100 gives 2, zero or less gives 1, and
    // a positive mode without that bit skips the first gain control.
    uint16_t request = debug <= 0 ? 1 : (debug & 0x100) ? 2 : 0;
    if (request == 0) return QV_OK;
    auto v16 = [&](int i) { return uint16_t(m_cameraAgcInfo[2 * i] | m_cameraAgcInfo[2 * i + 1] << 8); };
    uint32_t v32;
    std::memcpy(&v32, m_cameraAgcInfo + 12, 4);
    // Stored positions count as complete when the first six little-endian words differ from 0xFFFF
    // and the 32 bits after them are neither 0 nor all ones. The constructor fills the block with
    // 0xFF, so one that was not loaded fails here.
    bool complete = v32 != 0 && v32 != 0xFFFFFFFF;
    for (int i = 0; i < 6 && complete; ++i)
        complete = v16(i) != 0xFFFF;
    if (complete) request = 3;
    // The request is noted first and erased once the command has been posted. If the camera is not
    // open it stays in pendingAgc, and the device still comes up.
    if (m_cameraMapLock.try_lock_for(std::chrono::milliseconds(500))) {
        m_cameraMap.pendingAgc = request;
        m_cameraMapLock.unlock();
    }
    const uint32_t command = request == 3   ? gannetcam::CMD_CAMERA_POSCHK_AGC
                             : request == 2 ? gannetcam::CMD_CAMERA_POS_AGC
                                            : gannetcam::CMD_CAMERA_AGC;
    if (Camera_SendAndOnCameraCmd(command, false) == QV_OK &&
        m_cameraMapLock.try_lock_for(std::chrono::milliseconds(500))) {
        m_cameraMap.pendingAgc = 0;
        m_cameraMapLock.unlock();
    }
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoReleaseDevice() {
    CancelPageBuffers();
    EndScanningThread();
    StopCamera();
    return QV_OK;
}

void QVDevCtlGannet::SetLampOffRecordForTest(const uint8_t* record, uint32_t tick) {
    std::memcpy(m_lampOffRecord, record, 6);
    m_lampOffTick = tick;
}

} // namespace qv::device
