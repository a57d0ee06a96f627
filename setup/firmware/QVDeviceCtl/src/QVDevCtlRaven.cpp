// Opening and closing, and the identity and status commands of the Raven command set.

#include "qv/firmware/QVDevCtlRaven.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace qv::firmware {

using namespace qv::device;

namespace {

constexpr char kSrc[] = "QVDeviceCtl/QVDevCtlRaven";

uint64_t hexToU64(const std::string& text) {
    uint64_t v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return 0;
        v = v << 4 | uint64_t(d);
    }
    return v;
}

void putBe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (56 - 8 * i));
}

uint8_t bit(uint8_t byte, int n) {
    return uint8_t((byte >> n) & 1);
}

} // namespace

QVDevCtlRaven::QVDevCtlRaven(QVScanHost* host, qv::Clock* clock, int deviceType)
    : QVDevCtlPetrel(host, clock), m_deviceType(deviceType) {
    SetHardwareType(uint8_t(deviceType));
}

QVDevCtlRaven::~QVDevCtlRaven() {
    DestroyKeepAliveThreadForTamarack();
}

uint32_t QVDevCtlRaven::CreateDevice() {
    if (!m_pobjQVUSBDriver) return QV_DEVFAIL(kSrc, QV_ERR_NO_DRIVER, "m_pobjQVUSBDriver is NULL");
    if (m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_ALREADY_OPEN, "Device already opened");
    if (m_pobjQVUSBDriver->OpenDevice() != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver->LastError();
        return QV_DEVFAIL(kSrc, QV_ERR_OPEN_FAILED, "Can not open the first matched device on USB bus");
    }
    m_bDeviceOpened = true;
    auto fail = [this](uint32_t rc) {
        const uint32_t mapped = DoCheckReturnError(rc);
        UnlockDevice();
        m_pobjQVUSBDriver->CloseDevice();
        m_bDeviceOpened = false;
        return mapped != QV_OK ? mapped : rc;
    };
    if (!LockDeviceWait()) {
        m_pobjQVUSBDriver->CloseDevice();
        m_bDeviceOpened = false;
        return QV_DEVFAIL(kSrc, QV_ERR_NO_LOCK, "LockDevice failed");
    }
    uint32_t rc = DoCheckDeviceCondition();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting firmware version failed");
        return fail(rc);
    }
    rc = DoCheckScanReady();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Not ready for scanning");
        return fail(rc);
    }
    for (int i = 0; i < 5; ++i) {
        RavenHardwareStatus st{};
        if (GetHardwareStatus(&st) != QV_OK || !st.busy) break;
    }
    if (tamarack()) {
        rc = startKeepAliveThreadForTamarack();
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "create keepalive thread failed");
            UnlockDevice();
            m_pobjQVUSBDriver->CloseDevice();
            m_bDeviceOpened = false;
            return rc;
        }
    }
    UnlockDevice();
    return QV_OK;
}

uint32_t QVDevCtlRaven::ReleaseDevice() {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
    if (tamarack()) DestroyKeepAliveThreadForTamarack();
    if (m_pobjQVUSBDriver) m_pobjQVUSBDriver->CloseDevice();
    m_bDeviceOpened = false;
    return QV_OK;
}

uint32_t QVDevCtlRaven::Inquiry(StdInquiryData* data) {
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
    uint8_t buf[96] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get  Inquiry", cdb, 6, DataPhase::In, buf, 96, &got, 96);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) std::memcpy(data->bytes, buf, 96);
    return rc;
}

uint32_t QVDevCtlRaven::GetHardwareInfo(SRaven_HARDWARE_INFO* info) {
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

uint32_t QVDevCtlRaven::GetDeviceStatus(Curlew_DEVICE_STATUS* status) {
    const uint8_t cdb[6] = {0x12, 0x01, 0xF0, 0, 0x90, 0};
    uint8_t buf[144] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Usb Info", cdb, 6, DataPhase::In, buf, 144, &got, 144);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    const uint8_t k = buf[98] & 0x07;
    status->usbKind = (k >= 1 && k <= 3) ? k : 0x0101;
    status->flag = bit(buf[98], 4);
    if (m_deviceType == 32 || m_deviceType == 50 || m_deviceType == 51)
        m_emmcUpdate = bit(buf[130], 7) != 0;
    else if (m_deviceType == 19 && bit(buf[125], 1))
        m_hardwareVariant = 2;
    return rc;
}

uint32_t QVDevCtlRaven::GetHardwareStatus(RavenHardwareStatus* s) {
    const uint8_t length = tamarack() ? 0x30 : 0x20;
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, length, 0};
    uint8_t b[48] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Hardware Status", cdb, 10, DataPhase::In, b, length, &got, length);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    DecodeHardwareStatus(b, m_deviceType, s);
    return rc;
}

void QVDevCtlRaven::DecodeHardwareStatus(const uint8_t* b, int dt, RavenHardwareStatus* s) {
    const bool tamarack = dt == 51 || dt == 52;
    s->flag3_7 = bit(b[3], 7), s->flag3_5 = bit(b[3], 5);
    s->flag4_7 = bit(b[4], 7), s->flag4_5 = bit(b[4], 5), s->scanButton = bit(b[4], 0);
    s->flag6_7 = bit(b[6], 7), s->flag6_0 = bit(b[6], 0);
    if (!tamarack) {
        s->flag6_4 = bit(b[6], 4);
        s->value = int8_t(b[7]);
        s->mobileOccupied = bit(b[16], 6), s->otherComputer = bit(b[16], 5);
        s->busy = bit(b[16], 4), s->networkUpdating = bit(b[16], 3);
    }
    if (dt == 19 || dt == 32 || dt == 48 || dt == 50) {
        s->wifiOff = bit(b[16], 7), s->otherApplication = bit(b[16], 2), s->busy2 = bit(b[16], 1);
        if (dt != 32) s->busy3 = bit(b[16], 0);
    }
    if (dt == 32) {
        s->batteryFlag = bit(b[17], 7), s->flag17_6 = bit(b[17], 6);
        s->batteryLevel = int8_t(b[18]);
    }
    if (tamarack) {
        for (int i = 0; i < 16; ++i)
            std::snprintf(s->identifier + 2 * i, 3, "%02x", b[24 + i]);
        s->value = int32_t(b[10] << 8 | b[11]);
        s->value7Bit = b[19] & 0x7F, s->tamarackOccupied = bit(b[19], 7);
        s->byte21High = (b[21] & 0xC0) >= 64 ? 1 : 0, s->byte21Bit4 = bit(b[21], 4);
        s->byte21Mask18 = b[21] & 0x18;
    }
}

uint32_t QVDevCtlRaven::DoBatch(bool start) {
    m_bBatchMode = start;
    if (!tamarack()) {
        uint8_t p[12] = {0, 0, 0, 0, 0x2C, 0x06, uint8_t(start ? 0 : 1), 0, 0, 0, 0, 0};
        const uint8_t cdb[6] = {0x15, 0x10, 0, 0, sizeof p, 0};
        return Exchange("Mode Select", cdb, 6, DataPhase::Out, p, sizeof p, nullptr, 0);
    }
    uint8_t p[42] = {0};
    p[4] = 0x27, p[5] = 0x24, p[6] = start ? 1 : 0, p[9] = 4;
    const std::string& id = m_localId;
    if (!id.empty()) {
        if (id.size() <= 16) {
            putBe64(p + 10, hexToU64(id));
        } else {
            putBe64(p + 18, hexToU64(id.substr(id.size() - 16)));
            putBe64(p + 10, hexToU64(id.substr(0, id.size() - 16)));
        }
    }
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, sizeof p, 0};
    return Exchange("Mode Select", cdb, 6, DataPhase::Out, p, sizeof p, nullptr, 0);
}

uint32_t QVDevCtlRaven::SetFirstReadDate() {
    const time_t now = time_t(m_clock->nowMicros() / 1000000);
    struct tm t {};
    ::localtime_r(&now, &t);
    return SetSelfTestDate(uint8_t(t.tm_year % 100), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday),
                           uint8_t(t.tm_hour), uint8_t(t.tm_min), uint8_t(t.tm_sec));
}

uint32_t QVDevCtlRaven::SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour,
                                        uint8_t minute, uint8_t second) {
    uint8_t p[23];
    std::memcpy(p, "FIRST READ DATE ", 16);
    const uint8_t values[7] = {0, year, month, day, hour, minute, second};
    std::memcpy(p + 16, values, 7);
    return SendParams("Set Self Test Date", p, sizeof p, false);
}

uint32_t QVDevCtlRaven::SendParams(const char* label, const uint8_t* params, uint32_t length, bool len24) {
    const uint8_t cdb[6] = {0x1D, 0, uint8_t(len24 ? length >> 16 : 0), uint8_t(length >> 8), uint8_t(length),
                            0};
    return Exchange(label, cdb, 6, DataPhase::Out, const_cast<uint8_t*>(params), length, nullptr, 0);
}

uint32_t QVDevCtlRaven::KeywordRead(const char* label, const char* keyword, uint8_t* reply, uint32_t length) {
    std::vector<uint8_t> buf(length, 0);
    uint32_t got = 0;
    const uint32_t rc = DiagnosticRead(label, keyword, buf.data(), length, &got, false);
    if (rc == QV_OK && got != length) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
    if (rc == QV_OK || (rc == QV_ERR_STATUS_NOT_GOOD && got == length))
        std::memcpy(reply, buf.data(), length);
    return rc;
}

uint32_t QVDevCtlRaven::GetFirmVersion(uint8_t* reply) {
    return KeywordRead("Get Firm Version", "GET FIRMVERSION ", reply, 64);
}
uint32_t QVDevCtlRaven::GetFirmVersion_FALCON(uint8_t* reply) {
    return KeywordRead("Get Firm Version", "GET FIRMVERSION ", reply, 80);
}
uint32_t QVDevCtlRaven::GetFirmVersion_CONDORBCP(uint8_t* reply) {
    return KeywordRead("Get Firm Version", "GET FIRMVERSION ", reply, 88);
}
uint32_t QVDevCtlRaven::GetFirmVersion_HARRIER(uint8_t* reply) {
    return KeywordRead("Get Firm Version", "GET FIRMVERSION ", reply, 96);
}
uint32_t QVDevCtlRaven::GetXferFSize(uint8_t* reply) {
    return KeywordRead("Get Xfer Size", "GET XFER FSIZE  ", reply, 4);
}

uint32_t QVDevCtlRaven::DoSetFirmUpStart(uint8_t* accepted) {
    uint8_t r[2] = {0, 0};
    const uint32_t rc = KeywordRead("Set FirmUp Start", "FIRMUP START    ", r, 2);
    if (rc == QV_OK && accepted) *accepted = r[0];
    return rc;
}

uint32_t QVDevCtlRaven::DoSetFirmUpEnd(uint8_t* accepted) {
    if (m_deviceType != 32 && !m_emmcUpdate) {
        if (accepted) *accepted = 0;
        return QV_OK;
    }
    uint8_t r[2] = {0, 0};
    const uint32_t rc = KeywordRead("Set FirmUp End", "FIRMUP END      ", r, 2);
    if (rc == QV_OK && accepted) *accepted = r[0];
    return rc;
}

uint32_t QVDevCtlRaven::DoCheckDeviceCondition() {
    Curlew_DEVICE_STATUS status{};
    uint32_t rc = GetDeviceStatus(&status);
    if (rc != QV_OK) return rc;
    SRaven_HARDWARE_INFO info{};
    rc = GetHardwareInfo(&info);
    if (rc != QV_OK) return rc;
    static const struct {
        uint16_t pid;
        const char* name;
    } kProducts[] = {
        {0x031A, "Quvindra Harrier"}, {0x03C8, "Quvindra Robin  "}, {0x13F4, "Quvindra Robin  "},
        {0x03C9, "Quvindra Plover "}, {0x162C, "Quvindra Plover "}, {0x03CA, "Quvindra Kestrel"},
        {0x1630, "Quvindra Kestrel"}, {0x03CB, "Quvindra Condor "}, {0x1632, "Quvindra Condor "},
        {0x03E3, "Quvindra Merlin "}, {0x132B, "Quvindra Raven  "}, {0x132B, "Quvindra Curlew "},
        {0x13F3, "QuvindraRavenEE "}, {0x159F, "Quvindra Falcon "},
    };
    const uint16_t pid = m_pobjQVUSBDriver->ProductID();
    bool matched = false;
    for (const auto& p : kProducts)
        if (p.pid == pid && std::memcmp(info.productID, p.name, 17) == 0) matched = true;
    if (!matched) return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    std::memcpy(m_firmRevision, info.revision, 5);
    m_deviceStatusFlag = status.flag;
    m_usbKind = status.usbKind;
    if (m_deviceType == 19 && m_owner && m_owner->isBootMode()) m_hardwareVariant = 2;
    if (m_deviceType == 32 && m_owner) m_owner->readFirmVersions();
    return QV_OK;
}

} // namespace qv::firmware
