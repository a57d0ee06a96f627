// The firmware tool's network device control.

#include "qv/firmware/QVFirmNetDevCtl.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "QvSvcPCWIFI/Records.h"
#include "qv/device/QVPCWIFIFrmwkLink.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmScanHost.h"

#include <cstring>
#include <string>

namespace qv::firmware {

namespace {
constexpr uint32_t kNotOpen = 0xD0010003;
constexpr uint32_t kNoDriver = 0xD0010001;
constexpr uint32_t kAlreadyOpen = 0xD0010002;
constexpr int kHarrier = 51;

qv::device::QVScanHost* toolHost() {
    static FirmScanHost host;
    return &host;
}

// The model name a network scanner of the kind reports (16 characters), or null.
const char* productNameOf(int kind) {
    switch (kind) {
    case kDevRaven:
        return "Quvindra Raven  ";
    case kDevKestrel:
        return "Quvindra Kestrel";
    case kDevCondor:
        return "Quvindra Condor ";
    case kDevRobin:
        return "Quvindra Robin  ";
    case kDevFalcon:
        return "Quvindra Falcon ";
    case kDevPlover:
        return "Quvindra Plover ";
    case kDevHarrier:
        return "Quvindra Harrier";
    default:
        return nullptr;
    }
}

void logCode(uint32_t code, const char* text) {
    FIRMLOG(code, (std::string(text) + ": " + std::to_string(code)).c_str());
}
} // namespace

QVFirmNetDevCtl::QVFirmNetDevCtl(QvSvcPCWIFIDeviceFinder* finder, std::unique_ptr<QVNetworkComFrwk> rest,
                                 qv::Clock* clock)
    : QVDevCtlRavenWifi(toolHost(), finder ? qv::device::QVPCWIFIFrmwkLink::Create(finder) : nullptr, clock),
      m_framework(rest ? std::move(rest) : std::make_unique<QVNetworkComFrwk>()) {
    m_nConnectionType = 2;
}

QVFirmNetDevCtl::~QVFirmNetDevCtl() {
    stopRestKeepAlive();
}

QString QVFirmNetDevCtl::startText(const char* key) const {
    const QVariant v = m_start.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QVariantMap QVFirmNetDevCtl::occupier() const {
    return {{"occupier_info", QVariantMap{{"function_type", 4}, {"local_id", getLocalId()}}}};
}

uint32_t QVFirmNetDevCtl::judged(uint32_t code) {
    const uint32_t mapped = DoCheckReturnError(code);
    if (mapped != 0) FIRMLOG(mapped, "Check error");
    return mapped;
}

// --- opening and closing

uint32_t QVFirmNetDevCtl::CreateDevice(const QVariantMap& info, const QString& password, double keepAlive,
                                       qv::device::QVWifiScannerLink::CallBack callback) {
    if (m_bDeviceOpened) {
        FIRMLOG(kAlreadyOpen, "Device already opened");
        return kAlreadyOpen;
    }
    const int kind = m_ucHardWareType;
    if (kind == kHarrier && !m_framework) {
        FIRMLOG(kFirmErrGeneral, "m_pNetworkComFrmwk is NULL");
        return kFirmErrGeneral;
    }
    if (!m_pPCWIFIFrmwk) {
        FIRMLOG(kFirmErrGeneral, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    if (kind != kHarrier && uint16_t(info.value("UseIFVersion").toUInt()) <= 4) {
        FIRMLOG(kNetOldInterface, "wifi is not support");
        return kNetOldInterface;
    }
    m_dictDeviceInfo = info;
    uint32_t rc = 0;
    if (kind == kHarrier) {
        rc = createSession(info);
        if (rc == 0 && !m_restKeepAlive) {
            rc = startKeepAliveThreadForTamarackWifi();
            if (rc != 0) FIRMLOG(rc, "create keepalive thread failed");
        }
    } else {
        rc = m_pPCWIFIFrmwk->reserveScanner(info, password, uint8_t(int64_t(keepAlive)), callback,
                                            g_uiHostID.load(), 0xFFFFFFFFu);
        if (rc != 0) {
            FIRMLOG(rc, "reserveScanner failed");
            rc = judged(rc);
        }
    }
    if (rc != 0) {
        m_bDeviceOpened = false;
        return rc;
    }
    m_bDeviceOpened = true;
    m_strPassword = password;
    m_dKeepAliveInterval = keepAlive;

    for (int attempt = 1;; ++attempt) {
        rc = DoCheckDeviceCondition();
        if (rc == 0) break;
        if (attempt == 3) {
            FIRMLOG(rc, "DoCheckDeviceCondition failed");
            if (kind != kHarrier) rc = judged(rc);
            closeForRun();
            return rc;
        }
        m_clock->sleepMillis(500);
    }

    if (kind != kHarrier && m_bEmmcUpdate) {
        if ((kind == kDevPlover || kind == kDevRobin) && std::strncmp(m_props.firmware, "0K00", 4) != 0)
            g_isAllRed = true;
        if ((m_dictDeviceInfo.value("DeviceREDMode").toLongLong() & 8) && !g_bRedUpdateOK) {
            g_isAllRed = true;
            // Whatever the check answers, the scanner stays open for the caller to release.
            return checkRedAuthentication();
        }
    }

    if (m_toolUpdateMode == 1) return 0;
    const QByteArray wanted = startText("FirmVer").toLatin1();
    const int order = std::strncmp(m_props.firmware, wanted.constData(), 4);
    if (order == 0) {
        closeForRun();
        return kNetFirmSame;
    }
    if (order > 0) {
        closeForRun();
        return kNetFirmNewer;
    }
    return 0;
}

uint32_t QVFirmNetDevCtl::checkRedAuthentication() {
    const QString code = getDeviceAuthCodeBySerialNo(m_dictDeviceInfo.value("SerialNo").toString());
    if (code.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "check auth key not exist");
        return kFirmErrGeneral;
    }
    uint8_t auth[64] = {0};
    const QByteArray decoded = QByteArray::fromBase64(code.toLatin1());
    std::memcpy(auth, decoded.constData(), std::min<size_t>(sizeof auth, size_t(decoded.size())));
    const uint32_t rc = DoCheckAuthInfo(auth);
    if (rc != 0) {
        FIRMLOG(rc, "check auth key failed");
        return judged(rc);
    }
    return 0;
}

void QVFirmNetDevCtl::closeForRun() {
    ReleaseDevice(true);
    m_dictDeviceInfo.clear();
    m_strPassword.clear();
    m_dKeepAliveInterval = 0;
    m_bDeviceOpened = false;
}

uint32_t QVFirmNetDevCtl::ReleaseDevice(bool notify) {
    if (!m_bDeviceOpened) {
        FIRMLOG(kNotOpen, "Device is not open");
        return kNotOpen;
    }
    uint32_t rc = 0;
    if (m_ucHardWareType == kHarrier) {
        // Only a lock this tool took is given back: a scanner closed after its version check was
        // never locked, and its session still goes.
        if (notify && m_reserved) {
            QVariantMap response;
            rc = rest()->postTermFunctionProcess(0, &response, occupier());
            stopRestKeepAlive();
            if (rc != 0) {
                logCode(rc, "The releaseScanner() function returns an error");
                m_bDeviceOpened = false;
                m_reserved = false;
                return rc;
            }
        }
        stopRestKeepAlive();
        rc = rest()->stopAllProcess();
    } else {
        rc = m_pPCWIFIFrmwk ? m_pPCWIFIFrmwk->releaseScanner(notify) : kFirmErrGeneral;
    }
    if (rc != 0) logCode(rc, "The releaseScanner() function returns an error");
    m_reserved = false;
    m_bDeviceOpened = false;
    return rc;
}

uint32_t QVFirmNetDevCtl::ReleaseScanner(bool notify) {
    if (!m_reserved) {
        FIRMLOG(kNotOpen, "Device is not open");
        return kNotOpen;
    }
    uint32_t rc = 0;
    if (m_ucHardWareType == kHarrier) {
        if (!notify) return 0;
        QVariantMap response;
        rc = rest()->postTermFunctionProcess(0, &response, occupier());
        stopRestKeepAlive();
    } else {
        rc = m_pPCWIFIFrmwk ? m_pPCWIFIFrmwk->releaseScannerOnly(notify) : kFirmErrGeneral;
    }
    m_reserved = false;
    if (rc != 0) logCode(rc, "The releaseScanner() function returns an error");
    return rc;
}

uint32_t QVFirmNetDevCtl::CreateDeviceForFirmUp() {
    if (!m_bDeviceOpened) {
        FIRMLOG(kAlreadyOpen, "Device not opened");
        return kNotOpen;
    }
    if (m_ucHardWareType == kHarrier) {
        const QVariantMap data = occupier();
        QVariantMap response;
        uint32_t rc = rest()->postInitFunctionProcess(data, &response, 0);
        if (rc != 0) {
            // Perhaps still held from an earlier run: give it back and take it again.
            QVariantMap unlocked;
            rc = rest()->postTermFunctionProcess(0, &unlocked, data);
            if (rc == 0) rc = rest()->postInitFunctionProcess(data, &response, 0);
        }
        if (rc == 0) {
            m_reserved = true;
            return 0;
        }
        logCode(rc, "reserveTAMARACK failed");
        m_reserved = false;
        ReleaseDevice(true);
        m_dictDeviceInfo.clear();
        return rc;
    }
    if (!m_pPCWIFIFrmwk) {
        FIRMLOG(kFirmErrGeneral, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    const auto interval = uint8_t(int64_t(m_dKeepAliveInterval));
    uint32_t rc =
        m_pPCWIFIFrmwk->reserveScannerOnly(m_dictDeviceInfo, m_strPassword, interval, g_uiHostID.load(), 2);
    if (rc != 0) {
        FIRMLOG(rc, "reserveScannerOnly WIFITOOL failed");
    } else {
        rc = m_pPCWIFIFrmwk->reserveScannerOnly(m_dictDeviceInfo, m_strPassword, interval, g_uiHostID.load(),
                                                3);
        if (rc != 0) FIRMLOG(rc, "reserveScannerOnly failed");
    }
    if (rc == 0) {
        m_reserved = true;
        return 0;
    }
    rc = judged(rc);
    m_reserved = false;
    ReleaseDevice(true);
    m_dictDeviceInfo.clear();
    m_strPassword.clear();
    m_dKeepAliveInterval = 0;
    return rc;
}

// --- identity

uint32_t QVFirmNetDevCtl::GetHardwareInfo(SRaven_HARDWARE_INFO* info) {
    if (!info) return kFirmErrGeneral;
    if (!m_bDeviceOpened) {
        FIRMLOG(kNotOpen, "Device not created");
        return kNotOpen;
    }
    if (m_ucHardWareType == kHarrier) {
        QVariantMap response;
        const uint32_t rc =
            rest()->getDeviceInfoProcess({{"inquiry", "raw"}, {"eep", "parsed"}}, &response, 0);
        if (rc != 0) {
            FIRMLOG(kNotOpen, "get Device Info Process failed");
            return rc;
        }
        const QVariantMap inquiry = response.value("raw").toMap().value("inquiry").toMap();
        const QVariantList product = inquiry.value("product_data").toList();
        const QVariantList vital = inquiry.value("vital_product_data").toList();
        // A short answer leaves the fields empty, so that the identity check refuses the scanner.
        for (int i = 0; i < 16 && 16 + i < product.size(); ++i)
            info->productID[i] = char(product[16 + i].toInt());
        info->productID[16] = 0;
        for (int i = 0; i < 4 && 32 + i < product.size(); ++i)
            info->revision[i] = char(product[32 + i].toInt());
        info->revision[4] = 0;
        m_bEmmcUpdate = vital.size() > 130 && (vital[130].toInt() & 0x80);
        serverUpdateFlag(*info) = 1;
        return 0;
    }
    if (!m_pPCWIFIFrmwk) {
        FIRMLOG(kNoDriver, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    int status = 0;
    uint8_t standard[96] = {0};
    uint32_t rc = m_pPCWIFIFrmwk->inquiry(0, standard, &status);
    uint8_t vendor[144] = {0};
    if (rc == 0) rc = m_pPCWIFIFrmwk->inquiry(0xF0, vendor, &status);
    if (rc != 0) {
        SetAndConvertScannerStatus(status);
        FIRMLOG(rc, "inquiry is failed");
        return rc;
    }
    std::memcpy(info->productID, standard + 16, 16);
    info->productID[16] = 0;
    std::memcpy(info->revision, standard + 32, 4);
    info->revision[4] = 0;
    serverUpdateFlag(*info) = (vendor[122] >> 6) & 1;
    if (m_ucHardWareType == kDevCondor && (vendor[125] & 0x02)) m_hardwareVariant = 2;
    if (m_ucHardWareType == kDevRobin || m_ucHardWareType == kDevPlover) m_bEmmcUpdate = vendor[130] & 0x80;
    return 0;
}

uint32_t QVFirmNetDevCtl::GetHardwareStatus(RavenHardwareStatus* status) {
    if (!status) return kFirmErrGeneral;
    if (!m_bDeviceOpened) {
        FIRMLOG(kNotOpen, "Device not created");
        return kNotOpen;
    }
    uint8_t b[48] = {0};
    if (m_ucHardWareType == kHarrier) {
        QVariantMap response;
        const uint32_t rc = rest()->getDeviceInfoProcess({{"operation_code", 1}}, &response, 1);
        if (rc != 0) return rc;
        const QVariantList list = response.value("hardware_status").toMap().value("data_type00").toList();
        if (list.size() < 41) {
            FIRMLOG(kFirmErrGeneral, "hardware status is short");
            return kFirmErrGeneral;
        }
        for (int i = 0; i < 48 && i < list.size(); ++i)
            b[i] = uint8_t(list[i].toInt());
    } else {
        const uint32_t rc = GetRawHardwareStatus(b);
        if (rc != 0) return rc;
    }
    QVDevCtlRaven::DecodeHardwareStatus(b, m_ucHardWareType, status);
    status->panelSettingInUse = (b[20] >> 7) & 1;
    return 0;
}

uint32_t QVFirmNetDevCtl::GetWifiStatus(int8_t* signal, uint8_t* mode) {
    uint8_t record[11] = {0};
    const uint32_t rc = GetWifiDevIntensity(record);
    if (rc != 0) return rc;
    if (signal) *signal = int8_t(record[4]);
    if (mode) *mode = record[6];
    return 0;
}

uint32_t QVFirmNetDevCtl::DoCheckDeviceCondition() {
    SRaven_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != 0) return rc;
    const char* expected = productNameOf(m_ucHardWareType);
    if (!expected || std::memcmp(info.productID, expected, 17) != 0) {
        FIRMLOG(qv::device::QV_ERR_WRONG_PRODUCT, "productID not correct");
        return qv::device::QV_ERR_WRONG_PRODUCT;
    }
    if (!serverUpdateFlag(info)) {
        FIRMLOG(0xD00400E0, "Server Firmup not support");
        return 0xD00400E0;
    }
    std::memcpy(m_props.firmware, info.revision, 5);
    return 0;
}

int QVFirmNetDevCtl::CheckDeviceCondition() {
    if (DoCheckDeviceCondition() != 0) {
        FIRMLOG(kFirmErrGeneral, "DoCheckDeviceCondition failed");
        return -1;
    }
    return std::strncmp(m_props.firmware, startText("FirmVer").toLatin1().constData(), 5) == 0 ? 1 : 0;
}

// --- the telegram family

uint32_t QVFirmNetDevCtl::getDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* status) {
    if (!m_reserved) {
        FIRMLOG(kAlreadyOpen, "Device not opened");
        return kNotOpen;
    }
    QvSvcPCWIFIFrmwk* f = m_pPCWIFIFrmwk ? m_pPCWIFIFrmwk->facade() : nullptr;
    if (!f) {
        FIRMLOG(kFirmErrGeneral, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    return f->getDownloadStatus(status);
}

uint32_t QVFirmNetDevCtl::downloadFirmData() {
    if (!m_reserved) {
        FIRMLOG(kAlreadyOpen, "Device not opened");
        return kNotOpen;
    }
    QvSvcPCWIFIFrmwk* f = m_pPCWIFIFrmwk ? m_pPCWIFIFrmwk->facade() : nullptr;
    if (!f) {
        FIRMLOG(kFirmErrGeneral, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    const uint32_t rc = f->downloadFirmData(startText("FirmPath"), 1);
    if (rc != 0) return rc;
    m_dataHandedOver = true;
    return 0;
}

uint32_t QVFirmNetDevCtl::doFirmUpdate() {
    if (!m_reserved) {
        FIRMLOG(kAlreadyOpen, "Device not opened");
        return kNotOpen;
    }
    QvSvcPCWIFIFrmwk* f = m_pPCWIFIFrmwk ? m_pPCWIFIFrmwk->facade() : nullptr;
    if (!f) {
        FIRMLOG(kFirmErrGeneral, "m_pPCWIFIFrmwk is NULL");
        return kFirmErrGeneral;
    }
    const uint32_t target = m_ucHardWareType == kDevPlover ? (m_bEmmcUpdate ? 0 : 1) : 1;
    const uint32_t rc = f->doFirmUpdate(2, target);
    if (rc != 0) return rc;
    // The scanner restarts: it is neither reserved nor open any more.
    m_reserved = false;
    m_bDeviceOpened = false;
    return 0;
}

// --- the REST family

uint32_t QVFirmNetDevCtl::createSession(const QVariantMap& deviceInfo) {
    if (!m_framework) {
        FIRMLOG(kNoDriver, "m_pNetworkComFrmwk is NULL");
        return kFirmErrGeneral;
    }
    const QVariantMap connector{{"local_id", getLocalId()}};
    const bool redMode = deviceInfo.value("DeviceREDMode").toLongLong() & 8;
    if (redMode && startText("CurrentFirmVer") != QLatin1String("0E00")) g_isAllRed = true;
    QVariantMap request;
    QString password;
    if (redMode && (g_isAllRed || g_bRedUpdateOK)) {
        password = g_bRedUpdateOK ? QStringLiteral("1")
                                  : getDeviceAuthCodeBySerialNo(deviceInfo.value("SerialNo").toString());
        request = {
            {"timeout_minute", 2}, {"access_mode", 0}, {"connector_id", connector}, {"password", password}};
    } else {
        request = {{"timeout_minute", 1}, {"access_mode", 0}};
    }
    QVariantMap response;
    const uint32_t rc = rest()->createSession(deviceInfo.value("Ip").toString(), request, &response);
    if (rc == qvrest::kSessionNotOpened && password == QLatin1String("1")) return 0;
    rest()->setConnectorID(connector);
    if (rc != 0) {
        logCode(rc, "createSession failed");
        return rc;
    }
    return 0;
}

uint32_t QVFirmNetDevCtl::deleteSession() {
    if (!m_framework) {
        FIRMLOG(kNoDriver, "m_pNetworkComFrmwk is NULL");
        return kFirmErrGeneral;
    }
    const uint32_t rc = rest()->stopAllProcess();
    m_reserved = false;
    if (rc != 0) logCode(rc, "deleteSession failed");
    return rc;
}

uint32_t QVFirmNetDevCtl::startKeepAliveThreadForTamarackWifi() {
    stopRestKeepAlive();
    m_restKeepAlive = true;
    try {
        m_restKeepAliveThread = std::thread(&QVFirmNetDevCtl::keepAliveForTamarackWifi, this);
    } catch (const std::system_error&) {
        FIRMLOG(kNetErrKeepAliveThread, "Create thread");
        m_restKeepAlive = false;
        return kNetErrKeepAliveThread;
    }
    return 0;
}

void QVFirmNetDevCtl::stopRestKeepAlive() {
    m_restKeepAlive = false;
    m_clock->wakeAll();
    if (m_restKeepAliveThread.joinable() && m_restKeepAliveThread.get_id() != std::this_thread::get_id())
        m_restKeepAliveThread.join();
}

void QVFirmNetDevCtl::keepAliveForTamarackWifi(QVFirmNetDevCtl* device) {
    if (!device || device->m_nConnectionType != 2) return;
    if (!device->m_framework) {
        FIRMLOG(kFirmErrGeneral, "m_pNetworkComFrmwk is NULL");
        return;
    }
    FIRMLOG(0, "KeepAliveWifi Thread start");
    qv::Clock& clock = *device->m_clock;
    // The first request about 5 s after the start, then one about every 10 s; a cleared running
    // flag ends the wait at once.
    uint64_t next = clock.nowMicros() + 5'000'000;
    QVariantMap response;
    while (device->m_restKeepAlive) {
        if (!clock.waitUntilMicros(next, device->m_restKeepAlive) || !device->m_restKeepAlive) break;
        next = clock.nowMicros() + 10'000'000;
        if (!device->m_bDeviceOpened) continue;
        const uint32_t rc = device->rest()->getDeviceInfoProcess({{"operation_code", 1}}, &response, 1);
        if (rc != 0) logCode(rc, "KeepAliveWifi is failed");
    }
    FIRMLOG(0, "KeepAliveWifi Thread end");
}

uint32_t QVFirmNetDevCtl::SendFirmForTamarack(const tag_eMMCWifi_Transfer_st& record, int target) {
    if (!m_reserved) {
        FIRMLOG(kNotOpen, "Device not opened");
        return kNotOpen;
    }
    if (record.length > tag_eMMCWifi_Transfer_st::kDataSize) return kFirmErrGeneral;
    const QVariantMap request{{"target", target},
                              {"upload_info", QVariantMap{{"total_size", QString::number(record.total)},
                                                          {"current_size", QString::number(record.length)},
                                                          {"offset", QString::number(record.position)}}}};
    // The chunk is handed over without a copy; the record stays the caller's.
    const QVariantMap boundary{
        {"binary-data",
         QByteArray::fromRawData(reinterpret_cast<const char*>(record.data), qsizetype(record.length))},
        {"boundary", "boundary"},
        {"filename", "upload_file"}};
    const uint32_t rc = rest()->postMaintenanceProcess(request, nullptr, 5, boundary);
    if (rc != 0) logCode(rc, "upload failed");
    return rc;
}

uint32_t QVFirmNetDevCtl::doFirmUpdateForTamarack() {
    if (!m_reserved) {
        FIRMLOG(kNotOpen, "Device not opened");
        return kNotOpen;
    }
    const QVariantMap request{{"target_firm", 1},
                              {"control_option", 4},
                              {"control_detail", QVariantMap{{"write_option", 1},
                                                             {"write_target_acf", 31},
                                                             {"write_target_extend1", 1},
                                                             {"write_target_scf", 2}}}};
    QVariantMap response;
    const uint32_t rc = rest()->postMaintenanceProcess(request, &response, 4, {});
    if (rc != 0) {
        logCode(rc, "Update failed");
        return rc;
    }
    // The scanner restarts: it is no longer reserved.
    m_reserved = false;
    return 0;
}

} // namespace qv::firmware
