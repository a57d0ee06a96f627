// Flash and eMMC transfers: write brackets, block and unit transfers, the flash information record,
// the snapshot version, eMMC data, the eMMC write start and its progress reply.

#include "qv/firmware/QVDevCtlRaven.h"

#include "qv/device/DevLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::firmware {

using namespace qv::device;

namespace {

constexpr char kSrc[] = "QVDeviceCtl/QVDevCtlRaven_Flash";
constexpr uint32_t kUnit = 1024;
// The parameter list length of the flash data commands is 16 bits: at most 63 units and the header.
constexpr uint16_t kMaxFlashUnits = 63;

void flashHeader(uint8_t* h, uint8_t area, uint8_t direction, uint16_t block, uint16_t units,
                 uint16_t offset) {
    h[0] = area, h[1] = direction;
    h[2] = uint8_t(block >> 8), h[3] = uint8_t(block);
    h[4] = uint8_t(units >> 8), h[5] = uint8_t(units);
    h[6] = uint8_t(offset >> 8), h[7] = uint8_t(offset);
}

void emmcHeader(uint8_t* h, uint8_t area, uint8_t type, uint16_t length, uint32_t position) {
    h[0] = area, h[1] = type;
    h[2] = uint8_t(length >> 8), h[3] = uint8_t(length);
    for (int i = 0; i < 4; ++i)
        h[4 + i] = uint8_t(position >> (24 - 8 * i));
}

} // namespace

uint32_t QVDevCtlRaven::FlashWriteStartEx(uint8_t area) {
    const uint8_t p[2] = {area, kSubWriteStart};
    return SendParams("Flash Write Start", p, 2, false);
}

uint32_t QVDevCtlRaven::FlashWriteEndEx(uint8_t area) {
    const uint8_t p[2] = {area, kSubWriteEnd};
    return SendParams("Flash Write End", p, 2, false);
}

uint32_t QVDevCtlRaven::FlashWriteEx(uint8_t area, uint8_t* data, uint16_t block, uint16_t size) {
    if (size == 0) return QV_OK;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    const uint16_t n = std::min<uint16_t>(std::min<uint16_t>(m_transferSize, kMaxFlashUnits), size);
    if (n == 0) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The transfer size is 0");
    if (size > 255) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "A block holds at most 255 units");
    std::vector<uint8_t> buffer(n * kUnit + 8);
    flashHeader(buffer.data(), area, kSubWrite, block, n, 0);
    const uint8_t* source = data + BlockWorkBuffers::kHeader;
    for (uint32_t offset = 0; offset < size; offset += n) {
        buffer[7] = uint8_t(offset);
        // The last chunk carries n units too; past the block's end it carries what the buffer holds
        // after it, so only the units that are the block's are copied and the rest stays 0xFF.
        const uint32_t units = std::min<uint32_t>(n, size - offset);
        std::memset(buffer.data() + 8, 0xFF, n * kUnit);
        std::memcpy(buffer.data() + 8, source + offset * kUnit, units * kUnit);
        const uint32_t rc = SendParams("Flash Write", buffer.data(), uint32_t(buffer.size()), false);
        if (rc != QV_OK) return rc;
    }
    return QV_OK;
}

uint32_t QVDevCtlRaven::FlashReadEx(uint8_t area, uint8_t* data, uint16_t block, uint8_t size) {
    if (size == 0) return QV_OK;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    const uint16_t n = std::min<uint16_t>(std::min<uint16_t>(m_transferSize, kMaxFlashUnits), size);
    if (n == 0) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The transfer size is 0");
    std::vector<uint8_t> chunk(n * kUnit);
    for (uint32_t offset = 0; offset < size; offset += n) {
        uint8_t header[8];
        flashHeader(header, area, kSubRead, block, n, uint16_t(offset));
        uint32_t rc = SendParams("flash read", header, 8, false);
        if (rc != QV_OK) return rc;
        const uint32_t length = n * kUnit;
        const uint8_t cdb[6] = {0x1C, 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
        uint32_t got = 0;
        rc = Exchange("flash read", cdb, 6, DataPhase::In, chunk.data(), length, &got, length);
        if (rc != QV_OK) return rc;
        const uint32_t units = std::min<uint32_t>(n, size - offset);
        std::memcpy(data + offset * kUnit, chunk.data(), units * kUnit);
    }
    return QV_OK;
}

uint32_t QVDevCtlRaven::FlashWriteByUnitEx(uint8_t area, const uint8_t* data, uint16_t block, uint16_t offset,
                                           uint16_t count) {
    if (count > kMaxFlashUnits)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Too many units for one command");
    std::vector<uint8_t> p(8 + count * kUnit);
    flashHeader(p.data(), area, kSubWrite, block, count, offset);
    if (count) std::memcpy(p.data() + 8, data, count * kUnit);
    return SendParams("Flash Write by unit", p.data(), uint32_t(p.size()), false);
}

uint32_t QVDevCtlRaven::FlashReadByUnitEx(uint8_t area, uint8_t* data, uint16_t block, uint16_t offset,
                                          uint16_t count) {
    if (count > kMaxFlashUnits)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Too many units for one command");
    uint8_t header[8];
    flashHeader(header, area, kSubRead, block, count, offset);
    uint32_t rc = SendParams("flash read by unit", header, 8, false);
    if (rc != QV_OK) return rc;
    const uint32_t length = count * kUnit;
    const uint8_t cdb[6] = {0x1C, 0, 0, uint8_t(length >> 8), uint8_t(length), 0};
    std::vector<uint8_t> buf(std::max<uint32_t>(length, 1));
    uint32_t got = 0;
    rc = Exchange("flash read by unit", cdb, 6, DataPhase::In, buf.data(), length, &got, length);
    if (rc == QV_OK && length) std::memcpy(data, buf.data(), length);
    return rc;
}

uint32_t QVDevCtlRaven::InfoSend(uint8_t area, void* record, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(record);
    bytes[0] = area;
    bytes[1] = kSubInfoSend;
    return SendParams("Flash information send", bytes, uint32_t(size), false);
}

uint32_t QVDevCtlRaven::InfoRead(uint8_t area, void* record, size_t size) {
    const uint8_t p[4] = {area, kSubInfoRead, uint8_t(size >> 8), uint8_t(size)};
    uint32_t rc = SendParams("Flash information read", p, 4, false);
    if (rc != QV_OK) return rc;
    const uint8_t cdb[6] = {0x1C, 0, 0, uint8_t(size >> 8), uint8_t(size), 0};
    std::vector<uint8_t> buf(size, 0);
    uint32_t got = 0;
    rc = Exchange("Flash information read", cdb, 6, DataPhase::In, buf.data(), uint32_t(size), &got,
                  uint32_t(size));
    // The reply is the record once the final status block was read, whatever its status byte.
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) std::memcpy(record, buf.data(), size);
    return rc;
}

uint32_t QVDevCtlRaven::FlashVersionRead(FLASHVERSIONSOC* record) {
    const uint8_t p[4] = {kAreaSnapshot, kSubVersionRead, 0x00, 0x10};
    uint32_t rc = SendParams("Flash Version read", p, 4, false);
    if (rc != QV_OK) return rc;
    const uint8_t cdb[6] = {0x1C, 0, 0, 0, 0x10, 0};
    uint8_t buf[16] = {0};
    uint32_t got = 0;
    rc = Exchange("Flash Version read", cdb, 6, DataPhase::In, buf, 16, &got, 16);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) std::memcpy(record, buf, 16);
    return rc;
}

uint32_t QVDevCtlRaven::EMMCDataSaveEx(uint8_t type, const tag_eMMC_Transfer_st* t) {
    if (t->length > tag_eMMC_Transfer_st::kDataSize / kUnit || t->length > 0xFFFF)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The eMMC piece is larger than its record");
    std::vector<uint8_t> p(8 + t->length * kUnit);
    emmcHeader(p.data(), kAreaEmmc, type, uint16_t(t->length), t->position);
    std::memcpy(p.data() + 8, t->data, t->length * kUnit);
    return SendParams("EMMC Send", p.data(), uint32_t(p.size()), true);
}

uint32_t QVDevCtlRaven::EMMCDataSaveSign(const tag_eMMC_Transfer_st* t) {
    if (t->length > tag_eMMC_Transfer_st::kDataSize || t->length > 0xFFFF)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The sign data is larger than its record");
    std::vector<uint8_t> p(8 + t->length);
    emmcHeader(p.data(), kAreaEmmc, kSubEmmcSign, uint16_t(t->length), t->position);
    std::memcpy(p.data() + 8, t->data, t->length);
    return SendParams("EMMC Send", p.data(), uint32_t(p.size()), true);
}

uint32_t QVDevCtlRaven::EMMCDataSaveEx_PLOVER(uint8_t type, const tag_eMMC_Transfer_st* t) {
    if (t->length + 8 > 0xFFFF) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "The eMMC piece is too long");
    std::vector<uint8_t> p(8 + t->length);
    emmcHeader(p.data(), kAreaMain, type, uint16_t(t->length), t->position);
    std::memcpy(p.data() + 8, t->data, t->length);
    return SendParams("EMMC Send", p.data(), uint32_t(p.size()), false);
}

uint32_t QVDevCtlRaven::EMMCWriteEx(uint16_t mode, uint16_t count) {
    const uint8_t p[8] = {
        kAreaEmmc, kSubEmmcWrite, uint8_t(mode), 0, uint8_t(count), uint8_t(count == 0 ? 1 : 0), 0, 0};
    return SendParams("EMMC Write Start", p, 8, false);
}

uint32_t QVDevCtlRaven::EMMCWriteEx_PLOVER(uint16_t mode) {
    const uint8_t p[8] = {kAreaMain, kSubEmmcWrite, uint8_t(mode), 0, 0, 0, 0, 0};
    return SendParams("EMMC Write Start", p, 8, false);
}

uint32_t QVDevCtlRaven::EMMCWriteExForRecv(uint16_t) {
    const uint8_t cdb[6] = {0x1C, 0, 0, 0, 2, 0};
    uint8_t reply[2] = {0, 0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("EMMC Write Recv", cdb, 6, DataPhase::In, reply, 2, &got, 0);
    if (rc != QV_OK) return rc;
    if (got < 2) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
    switch (reply[0]) {
    case 0x00:
        return QV_OK;
    case 0x11:
        return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Device is not ready");
    case 0x81:
        m_clock->sleepMillis(1500);
        return kErrStillWorking;
    default:
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
    }
}

} // namespace qv::firmware
