#include "qv/firmware/QVDevCtlGannet.h"

#include "qv/device/DevLog.h"

#include <cstring>
#include <vector>

namespace qv::firmware {

using namespace qv::device;

namespace {
constexpr char kSrc[] = "QVDeviceCtl/QVDevCtlGannet";
constexpr uint16_t kMaxUnits = 63;
} // namespace

uint32_t QVDevCtlGannet::GetHardwareInfo(SGannet_HARDWARE_INFO* info) {
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
    uint8_t buf[96] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Hardware Info", cdb, 6, DataPhase::In, buf, 96, &got, 96);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) {
        std::memcpy(info->productID, buf + 16, 16);
        info->productID[16] = 0;
        std::memcpy(info->revision, buf + 32, 4);
        info->revision[4] = 0;
    }
    return rc;
}

uint32_t QVDevCtlGannet::DoCheckScanReady() {
    // A scanner that stays busy or not ready is given up after two minutes on the clock.
    const uint64_t start = m_clock->nowMicros();
    for (;;) {
        const uint32_t rc = TestUnitReady();
        if (rc == QV_OK) return QV_OK;
        if (rc != QV_ERR_STATUS_NOT_GOOD) return QV_DEVFAIL(kSrc, rc, "TestUnitReady failed");
        if (m_ucLastStatus != 0x08) {
            const uint32_t judged = DoCheckReturnError(QV_ERR_STATUS_NOT_GOOD);
            if (judged != QV_ERR_NOT_READY) {
                if (judged != QV_OK) QV_DEVLOG(kSrc, judged, "Checking error failed");
                return judged;
            }
        }
        if (m_clock->nowMicros() - start >= 120ull * 1000 * 1000)
            return QV_DEVFAIL(kSrc, 0xD002000A, "The scanner did not become ready");
        m_clock->sleepMillis(3);
    }
}

uint32_t QVDevCtlGannet::DoCheckReturnError(uint32_t code) {
    if (code == QV_OK) return QV_OK;
    if (code != QV_ERR_STATUS_NOT_GOOD) return QV_DEVFAIL(kSrc, code, "Check last error");
    m_nLastDriverError = 0;
    if (m_ucLastStatus == 0x18)
        return QV_DEVFAIL(kSrc, QV_ERR_RESERVATION_CONFLICT, "Last status is reservation conflict");
    if (m_ucLastStatus != 0x02) return code;
    const uint32_t proper = GetProperError();
    if (proper != QV_OK) QV_DEVLOG(kSrc, proper, "Status is checking condition, and get proper error");
    return proper;
}

uint32_t QVDevCtlGannet::GetProperError() {
    QVPetrel_SENSE s{};
    const uint32_t rc = QVDevCtlPetrel::RequestSense(&s);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "The RequestSense() function returns an error");
    if (s.senseKey == 0) return QV_OK;
    if (s.senseKey == 2) return QV_DEVFAIL(kSrc, QV_ERR_NOT_READY, "Not ready");
    const char* text = nullptr;
    const uint32_t code = MapSense(s, kHardwareType, &text);
    if (text) QV_DEVLOG(kSrc, code, text);
    return code;
}

uint32_t QVDevCtlGannet::Send(const char* label, const uint8_t* params, uint32_t length) {
    const uint8_t cdb[6] = {0x1D, 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
    return Exchange(label, cdb, 6, DataPhase::Out, const_cast<uint8_t*>(params), length, nullptr, 0);
}

uint32_t QVDevCtlGannet::SendThenReceive(const char* label, const uint8_t* params, uint32_t length,
                                         uint8_t* data, uint32_t allocation) {
    uint32_t rc = Send(label, params, length);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc; // the first status is not judged
    const uint8_t cdb[6] = {0x1C, 0, 0, uint8_t(allocation >> 8), uint8_t(allocation), 0};
    std::vector<uint8_t> buf(allocation, 0);
    uint32_t got = 0;
    rc = Exchange(label, cdb, 6, DataPhase::In, buf.data(), allocation, &got, allocation);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) std::memcpy(data, buf.data(), allocation);
    return rc;
}

uint32_t QVDevCtlGannet::GetFirmVersion(uint8_t* reply) {
    return SendThenReceive("Get Firm Version", reinterpret_cast<const uint8_t*>("GET FIRMVERSION "), 16,
                           reply, 64);
}

uint32_t QVDevCtlGannet::FlashWriteStart() {
    const uint8_t p[2] = {kKeyword, 0x10};
    return Send("Flash Write Start", p, 2);
}

uint32_t QVDevCtlGannet::FlashWriteEnd() {
    const uint8_t p[2] = {kKeyword, 0x11};
    return Send("Flash Write End", p, 2);
}

uint32_t QVDevCtlGannet::FlashWriteByUnit(const uint8_t* data, uint16_t unit, uint16_t count) {
    if (count < 1 || count > kMaxUnits)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The unit count is out of range");
    std::vector<uint8_t> p(8 + size_t(count) * 1024, 0);
    p[0] = kKeyword, p[1] = 0x00, p[2] = uint8_t(unit), p[3] = uint8_t(count);
    std::memcpy(p.data() + 8, data, size_t(count) * 1024);
    return Send("Flash Write by unit", p.data(), uint32_t(p.size()));
}

uint32_t QVDevCtlGannet::FlashReadByUnit(uint8_t* data, uint16_t unit, uint16_t count) {
    if (count < 1 || count > kMaxUnits)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The unit count is out of range");
    const uint8_t p[8] = {kKeyword, 0x80, uint8_t(unit), uint8_t(count), 0, 0, 0, 0};
    return SendThenReceive("flash read by unit", p, 8, data, uint32_t(count) * 1024);
}

uint32_t QVDevCtlGannet::FlashInformationSend(FLASHDATA* record) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(record);
    bytes[0] = kKeyword, bytes[1] = 0x01;
    return Send("Flash information send", bytes, FLASHDATA::kWireSize);
}

uint32_t QVDevCtlGannet::FlashInformationRead(FLASHDATA* record) {
    const uint8_t p[4] = {kKeyword, 0x81, 0x09, 0x52};
    return SendThenReceive("Flash information read", p, 4, reinterpret_cast<uint8_t*>(record),
                           FLASHDATA::kWireSize);
}

} // namespace qv::firmware
