// The Wi-Fi device class's identity reads and settings: device id, firmware and hardware
// information, vital hardware information, device information, EEPROM, power-off and
// battery-save times and the counters.

#include "qv/device/QVDevCtlRavenWifi.h"

#include "qv/device/DevLog.h"

#include <cstring>
#include <memory>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlRavenWifi";

uint32_t be32At(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
} // namespace

uint32_t QVDevCtlRavenWifi::GetDeviceID() {
    uint8_t id[12] = {0};
    const uint32_t rc =
        Telegram("GetDeviceID", [&](QVWifiScannerLink& l, int* st) { return l.getDeviceId(id, st); });
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting the device id failed");
    const std::string text = SerialFromDeviceId(id);
    std::memset(m_szDeviceID, 0, sizeof m_szDeviceID);
    std::memcpy(m_szDeviceID, text.data(), std::min(text.size(), sizeof m_szDeviceID - 1));
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetFirmVersion(uint8_t* block80) {
    if (!block80) return QV_ERR_BAD_ARGUMENT;
    return Telegram("GetFirmVersion",
                    [&](QVWifiScannerLink& l, int* st) { return l.getScannerInfo(0, block80, st); });
}

uint32_t QVDevCtlRavenWifi::GetHardwareInfo(QVPetrel_HARDWARE_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    uint8_t r[96] = {0};
    const uint32_t rc =
        Telegram("GetHardwareInfo", [&](QVWifiScannerLink& l, int* st) { return l.getHardwareInfo(r, st); });
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    std::memcpy(info->productName, r + 16, 16);
    info->zero1 = 0;
    std::memcpy(info->firmware, r + 32, 4);
    info->identity = 0;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetVitalHardwareInfo() {
    uint8_t r[144] = {0};
    const uint32_t rc = Telegram("GetVitalHardwareInfo",
                                 [&](QVWifiScannerLink& l, int* st) { return l.inquiry(0xF0, r, st); });
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting vital hardware information failed");
    m_ucVitalCapabilities = (r[123] >> 2) & 3;
    if (m_ucHardWareType == 19) {
        m_bCompressionVariantBit = (r[125] >> 1) & 1;
        m_bLongPaperBit = (r[126] >> 7) & 1;
    }
    m_ucVPD130 = r[130] & 0xE7;
    if (m_ucHardWareType == 32 || m_ucHardWareType == 50) m_bREDAuth = (r[130] >> 7) & 1;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetDeviceInfomation(uint8_t* record70) {
    if (!record70) return QV_ERR_BAD_ARGUMENT;
    QVWifiScannerLink* link = Link("GetDeviceInfomation");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    return link->getDeviceInfomation(record70);
}

uint32_t QVDevCtlRavenWifi::DoGetEEPROMMInfo(uint8_t* buffer, uint8_t memoryType) {
    if (!buffer) return QV_ERR_BAD_ARGUMENT;
    const uint32_t size = memoryType == 0 ? 512 : 0;
    return Telegram("DoGetEEPROMMInfo",
                    [&](QVWifiScannerLink& l, int* st) { return l.getMemory(memoryType, size, buffer, st); });
}

uint32_t QVDevCtlRavenWifi::DoSetDevicePowerOffTime(uint8_t value, uint8_t second) {
    uint8_t r[4] = {uint8_t(m_ucHardWareType == 32 ? (value | 0x80) : value), second, 0, 0};
    return Telegram("DoSetDevicePowerOffTime",
                    [&](QVWifiScannerLink& l, int* st) { return l.setPowerInfo(r, st); });
}

uint32_t QVDevCtlRavenWifi::DoGetDevicePowerOffTime(uint8_t* value, uint8_t* second) {
    return GetTwoByteSetting("DoGetDevicePowerOffTime", &QVWifiScannerLink::getPowerInfo, value, second);
}

uint32_t QVDevCtlRavenWifi::DoSetBatterySaveTime(uint8_t value, uint8_t second) {
    uint8_t r[4] = {value, second, 0, 0};
    return Telegram("DoSetBatterySaveTime",
                    [&](QVWifiScannerLink& l, int* st) { return l.setBatterySaveMode(r, st); });
}

uint32_t QVDevCtlRavenWifi::DoGetBatterySaveTime(uint8_t* value, uint8_t* second) {
    return GetTwoByteSetting("DoGetBatterySaveTime", &QVWifiScannerLink::getBatterySaveMode, value, second);
}

uint32_t QVDevCtlRavenWifi::GetTwoByteSetting(const char* operation,
                                              uint32_t (QVWifiScannerLink::*get)(uint8_t*, int*),
                                              uint8_t* value, uint8_t* second) {
    uint8_t r[4] = {0};
    const uint32_t rc = Telegram(operation, [&](QVWifiScannerLink& l, int* st) { return (l.*get)(r, st); });
    if (rc != QV_OK) return rc;
    if (value) *value = r[0];
    if (second) *second = r[1];
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) {
    uint8_t r[32] = {0};
    const uint32_t rc =
        Telegram("DoGetCount", [&](QVWifiScannerLink& l, int* st) { return l.getConsumablesInfo(r, st); });
    // The counters are read apart from any scan: the control connection never stays open for them.
    CloseConnection();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting the counters failed");
    uint32_t c[3];
    std::memcpy(c, r, 12);
    if (m_ucHardWareType == 50) {
        c[2] = be32At(r + 12);
        c[0] += be32At(r + 16);
    }
    if (total) *total = c[0];
    if (sinceRoller) *sinceRoller = c[1];
    if (sincePad) *sincePad = c[2];
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoClearCount(uint8_t which) {
    const uint8_t selector = m_ucHardWareType == 50 ? (which == 1 ? 2 : 1) : 3;
    const uint32_t rc = Telegram(
        "DoClearCount", [&](QVWifiScannerLink& l, int* st) { return l.resetConsumablesInfo(selector, st); });
    CloseConnection();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Clearing the counter failed");
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoSetupProfileInfo(uint32_t code, const uint8_t* data, uint32_t size,
                                               QByteArray* reply) {
    QVWifiScannerLink* link = Link("DoSetupProfileInfo");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    const auto buffer = std::make_unique<uint8_t[]>(QVWifiScannerLink::kProfileReplySize);
    std::memset(buffer.get(), 0, QVWifiScannerLink::kProfileReplySize);
    const uint32_t rc = link->setupProfileInfo(code, data, size, buffer.get());
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "setupProfileInfo is failed");
    uint32_t n;
    std::memcpy(&n, buffer.get() + 12, 4);
    // The scanner's length never reaches past the reply buffer.
    n = std::min<uint32_t>(n, QVWifiScannerLink::kProfileReplySize - 16);
    if (n && reply) *reply = QByteArray(reinterpret_cast<const char*>(buffer.get() + 16), int(n));
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::ProfileConfiguration(uint32_t code, const uint8_t* data, uint32_t size,
                                                 QByteArray* reply) {
    if (!reply) return QV_ERR_GENERAL;
    uint32_t rc = QV_OK;
    for (int attempt = 0; attempt < 10; ++attempt) {
        rc = DoSetupProfileInfo(code, data, size, reply);
        if (rc != 8) return rc;
        QV_DEVLOG(kSrc, rc,
                  ("========ProfileConfiguration wifi retry times: " + std::to_string(attempt)).c_str());
        m_clock->sleepMillis(200);
    }
    return rc;
}

uint32_t QVDevCtlRavenWifi::DoGetHostIDInfo(QVariantMap* result, const QVariantMap& info,
                                            const QString& password, double keepAlive,
                                            QVWifiScannerLink::CallBack callback) {
    if (m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_ALREADY_OPEN, "Device already opened");
    if (!m_pPCWIFIFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pPCWIFIFrmwk is NULL");
    if (!LockWifiScanner()) return QV_DEVFAIL(kSrc, QV_ERR_IN_USE_JOB, "Lock wifi scanner fail");
    uint32_t rc = m_pPCWIFIFrmwk->reserveScanner(info, password, uint8_t(int64_t(keepAlive)), callback,
                                                 m_u64HostID, 0xFFFFFFFFu);
    if (rc != QV_OK) {
        rc = DoCheckReturnError(rc);
        UnlockWifiScanner();
        return rc;
    }
    m_bDeviceOpened = true;
    QByteArray payload;
    rc = DoSetupProfileInfo(12, nullptr, 0, &payload);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "DoSetupProfileInfo failed");
        ReleaseDevice(true);
        return rc;
    }
    if (result && payload.size() >= 8) {
        uint64_t hostId;
        std::memcpy(&hostId, payload.constData(), 8);
        if (hostId != 0) result->insert("HostID", qulonglong(hostId));
        const QByteArray rest = payload.mid(8);
        const QString user = QString::fromUtf8(rest.left(int(qstrnlen(rest.constData(), uint(rest.size())))));
        if (!user.isEmpty()) result->insert("UserName", user);
    }
    rc = ReleaseDevice(true);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "ReleaseDevice failed");
    return rc;
}

} // namespace qv::device
