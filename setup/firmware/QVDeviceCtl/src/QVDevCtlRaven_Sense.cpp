// Sense data, the final error of a command, the readiness wait and the eMMC progress judgement.

#include "qv/firmware/QVDevCtlRaven.h"

#include "qv/device/DevLog.h"

namespace qv::firmware {

using namespace qv::device;

namespace {
constexpr char kSrc[] = "QVDeviceCtl/QVDevCtlRaven_Sense";
constexpr int kAny = -1;
} // namespace

uint32_t QVDevCtlRaven::MapSenseForFirmware(const QVPetrel_SENSE& s, int deviceType, const char** text) {
    static const struct {
        int key, asc, ascq;
        uint32_t code;
        const char* message;
    } kTable[] = {
        {2, kAny, kAny, 0xD004000C, "Not ready"},
        {3, kAny, 0x01, 0xD0040004, "Paper jam"},
        {3, kAny, 0x02, 0xD0040005, "Cover open"},
        {3, kAny, 0x03, 0xD0040006, "No paper"},
        {3, kAny, 0x07, 0xD0040007, "Double feed"},
        {3, kAny, 0x13, 0xD0040008, "Data not enough"},
        {3, kAny, 0x31, 0xD00400A2, "Not enable to scanning"},
        {4, kAny, 0x00, 0xD004000D, "Inside device exeption"},
        {4, kAny, 0x04, 0xD004000E, "ADF fuse disconnect"},
        {4, kAny, 0x06, 0xD004000F, "Brightness exception"},
        {5, 0x00, kAny, 0xD0040004, "Paper jam"},
        {5, 0x20, kAny, 0xD0040011, "Invalid command"},
        {5, 0x24, kAny, 0xD0040012, "CDB invalidation field"},
        {5, 0x26, kAny, 0xD0040013, "Paralist invalidation field"},
        {5, 0x2C, 0x00, 0xD0040014, "Command seuence wrong"},
        {5, 0x2C, 0x02, 0xD0040016, "Window combination wrong"},
        {0x0B, 0x45, kAny, 0xD0040017, "Select restlect fail"},
        {0x0B, 0x48, kAny, 0xD0040018, "Initiator detected wrong"},
        {0x0B, 0x80, 0x01, 0xD0040019, "Image transfer wrong"},
        {0x0B, 0x80, 0x03, 0xD0040040, "Image flag data overflow"},
    };
    *text = nullptr;
    if (s.senseKey == 0) return QV_ERR_NO_SENSE;
    if (s.senseKey == 3 && s.senseQualifier == 0x01 && (deviceType == 51 || deviceType == 52) &&
        s.deviceErrorCode == 0x003F) {
        *text = "Paper Protection";
        return 0xD00400F1;
    }
    for (const auto& row : kTable) {
        if (row.key != s.senseKey) continue;
        if (row.asc != kAny && row.asc != s.senseCode) continue;
        if (row.ascq != kAny && row.ascq != s.senseQualifier) continue;
        *text = row.message;
        return row.code;
    }
    *text = "Not understand exception";
    return QV_ERR_UNKNOWN_SENSE;
}

uint32_t QVDevCtlRaven::GetProperError() {
    QVPetrel_SENSE s{};
    const uint32_t rc = RequestSense(&s);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "The RequestSense() function returns an error");
    const char* text = nullptr;
    const uint32_t code = MapSenseForFirmware(s, m_deviceType, &text);
    if (text) QV_DEVLOG(kSrc, code, text);
    return code;
}

uint32_t QVDevCtlRaven::DoCheckReturnError(uint32_t code) {
    if (code == QV_OK) return QV_OK;
    if (code == QV_ERR_STATUS_NOT_GOOD) {
        m_nLastDriverError = 0;
        if (m_ucLastStatus == 0x18)
            return QV_DEVFAIL(kSrc, QV_ERR_RESERVATION_CONFLICT, "Last status is reservation conflict");
        if (m_ucLastStatus == 0x02) {
            const uint32_t proper = GetProperError();
            return QV_DEVFAIL(kSrc, proper, "Status is checking condition, and get proper error");
        }
        return code;
    }
    return QV_DEVFAIL(kSrc, code, "Check last error");
}

uint32_t QVDevCtlRaven::DoCheckScanReady() {
    // A scanner that stays busy or not ready is given up after a bound on the clock.
    const uint64_t start = m_clock->nowMicros();
    for (;;) {
        const uint32_t rc = TestUnitReady();
        if (rc == QV_OK) return QV_OK;
        if (rc != QV_ERR_STATUS_NOT_GOOD) return QV_DEVFAIL(kSrc, rc, "TestUnitReady failed");
        if (m_ucLastStatus != 0x08) {
            const uint32_t mapped = DoCheckReturnError(QV_ERR_STATUS_NOT_GOOD);
            if (mapped != QV_ERR_NOT_READY) return QV_DEVFAIL(kSrc, mapped, "Checking error failed");
        }
        if (m_clock->nowMicros() - start >= kScanReadyLimitMicros)
            return QV_DEVFAIL(kSrc, kErrNotReadyReply, "The scanner did not become ready");
        m_clock->sleepMillis(3);
    }
}

uint32_t QVDevCtlRaven::JudgeProgress(uint64_t waitMicros) {
    const uint8_t query[2] = {kAreaEmmc, kSubEmmcProgress};
    uint32_t rc = SendParams(nullptr, query, 2, false);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    const uint8_t cdb[6] = {0x1C, 0, 0, 0, 2, 0};
    for (int poll = 0; poll < 10; ++poll) {
        uint8_t reply[2] = {0, 0};
        uint32_t got = 0;
        rc = Exchange(nullptr, cdb, 6, DataPhase::In, reply, 2, &got, 2);
        if (rc != QV_OK) return rc;
        switch (reply[0]) {
        case 0x00:
            return QV_OK;
        case 0x81:
            m_clock->sleepMicros(waitMicros);
            continue;
        case 0x11:
            return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Device is not ready");
        case 0x10:
            return QV_DEVFAIL(kSrc, kErrEmmcFailed, "Progress is NG");
        default:
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        }
    }
    // The tenth poll still answered "working" with a good status.
    return QV_OK;
}

uint32_t QVDevCtlRaven::ProgressStatusJudge() {
    return JudgeProgress(10ull * 1000 * 1000);
}

uint32_t QVDevCtlRaven::ProgressStatusJudge_PLOVER() {
    return JudgeProgress(10);
}

} // namespace qv::firmware
