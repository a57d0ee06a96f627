// The Tamarack family over the scanner REST interface: session, reservation and the diagnostic
// readers.

#include "qv/devicetrace/QVDevCtlTamarack.h"

#include "MemoryRegions.h"
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/devicetrace/QVCommonFunc.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

QVariantList bytes4(uint32_t v) {
    return {int(v >> 24 & 0xFF), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
}

uint32_t be32(const QVariantList& n) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | uint32_t(n.at(i).toLongLong() & 0xFF);
    return v;
}

QByteArray bytesOf(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

void copyNumbers(const QVariantList& numbers, uint8_t* bytes, size_t size) {
    QVCommonFunc::ConvertNumArrayToChar(numbers, 0, bytes,
                                        int(std::min<size_t>(size, size_t(numbers.size()))));
}

QVariantMap at(const QVariantMap& map, const char* key) {
    return map.value(QLatin1String(key)).toMap();
}

QVariantMap occupier() {
    return {{QStringLiteral("occupier_info"),
             QVariantMap{{QStringLiteral("local_id"), QVCommonFunc::getLocalId()},
                         {QStringLiteral("function_type"), 2}}}};
}

} // namespace

QVDevCtlTamarack::QVDevCtlTamarack(qv::Clock* clock)
    : QVDevCtlRavenWifi(clock), m_pNetworkComFrwk(std::make_unique<QVNetworkComFrwk>()) {
    m_ucModelType = kHarrier;
}

QVDevCtlTamarack::~QVDevCtlTamarack() = default;

uint32_t QVDevCtlTamarack::withErrorCode(uint32_t rc, const QVariantMap& response) {
    if (rc == 0) return 0;
    const uint32_t code = response.value(QStringLiteral("error_code")).toUInt();
    return code != 0 ? code : rc;
}

// ----------------------------------------------------------------------------------- connection

uint32_t QVDevCtlTamarack::CreateDevice(const QVariantMap& info, const QVariantMap& connectorId) {
    const QString address = info.value(QStringLiteral("Ip")).toString();
    if (address.isEmpty()) return kWifiNoAddress;
    if (m_bOpened) return kWifiAlreadyOpen;
    if (!m_pNetworkComFrwk || !m_pPCWIFIFrmwk) return kWifiGeneral;
    if (!LockWifiScanner()) return kWifiScannerLocked;
    WaitLockDevice();
    QVariantMap request{{QStringLiteral("timeout_minute"), 1}, {QStringLiteral("access_mode"), 0}};
    if (info.value(QStringLiteral("DeviceREDMode")).toLongLong() & 8) {
        const QString code =
            QVCommonFunc::getDeviceAuthCodeBySerialNo(info.value(QStringLiteral("SerialNo")).toString());
        if (code.isEmpty()) {
            syslog(LOG_ERR, "getDeviceAuthCodeBySerialNo failed!");
            UnlockDevice();
            UnlockWifiScanner();
            return kWifiGeneral;
        }
        request = {{QStringLiteral("timeout_minute"), 2},
                   {QStringLiteral("access_mode"), 0},
                   {QStringLiteral("connector_id"), connectorId},
                   {QStringLiteral("password"), code}};
    }
    QVariantMap response;
    if (const uint32_t rc =
            withErrorCode(m_pNetworkComFrwk->createSession(address, request, &response), response)) {
        m_bOpened = false;
        UnlockDevice();
        UnlockWifiScanner();
        return rc;
    }
    m_bOpened = true;
    if (const uint32_t rc = DoCheckDeviceCondition()) {
        ReleaseDevice(true);
        return rc;
    }
    m_pNetworkComFrwk->setConnectorID(connectorId);
    if (const uint32_t rc = GetHardwareStatus()) {
        ReleaseDevice(true);
        return rc;
    }
    UnlockDevice();
    return 0;
}

uint32_t QVDevCtlTamarack::ReleaseDevice(bool) {
    if (!m_bOpened) return kWifiNotOpen;
    uint32_t rc = kWifiGeneral;
    if (m_pNetworkComFrwk && m_pPCWIFIFrmwk) {
        DoTermFuncProcess(0, occupier());
        m_pNetworkComFrwk->stopAllProcess();
        rc = 0;
    }
    UnlockDevice();
    UnlockWifiScanner();
    m_bOpened = false;
    return rc;
}

uint32_t QVDevCtlTamarack::DoGetDeviceInfoProcess(const QVariantMap& request, QVariantMap* response,
                                                  int mode) {
    if (!m_bOpened) return kWifiNotOpen;
    if (!m_pNetworkComFrwk) return kWifiGeneral;
    return withErrorCode(m_pNetworkComFrwk->getDeviceInfoProcess(request, response, mode), *response);
}

uint32_t QVDevCtlTamarack::DoPostInitFuncProcess(const QVariantMap& request, QVariantMap* response,
                                                 int mode) {
    if (!m_bOpened) return kWifiNotOpen;
    if (!m_pNetworkComFrwk) return kWifiGeneral;
    return withErrorCode(m_pNetworkComFrwk->postInitFunctionProcess(request, response, mode), *response);
}

uint32_t QVDevCtlTamarack::DoTermFuncProcess(int mode, const QVariantMap& request) {
    if (!m_bOpened) return kWifiNotOpen;
    if (!m_pNetworkComFrwk) return kWifiGeneral;
    QVariantMap response;
    return withErrorCode(m_pNetworkComFrwk->postTermFunctionProcess(mode, &response, request), response);
}

uint32_t QVDevCtlTamarack::GetHardwareInfo(WifiHardwareInfo* info) {
    QVariantMap response;
    const QVariantMap request{{QStringLiteral("inquiry"), QStringLiteral("raw")},
                              {QStringLiteral("eep"), QStringLiteral("parsed")}};
    if (const uint32_t rc = DoGetDeviceInfoProcess(request, &response, 0)) return rc;
    const QVariantList product =
        at(at(response, "raw"), "inquiry").value(QStringLiteral("product_data")).toList();
    uint8_t name[16] = {}, revision[4] = {};
    QVCommonFunc::ConvertNumArrayToChar(product, 16, name, 16);
    QVCommonFunc::ConvertNumArrayToChar(product, 32, revision, 4);
    std::memcpy(info->productName, name, 16);
    info->productName[16] = 0;
    std::memcpy(info->revision, revision, 4);
    info->revision[4] = 0;
    return 0;
}

uint32_t QVDevCtlTamarack::DoCheckDeviceCondition() {
    WifiHardwareInfo info;
    if (const uint32_t rc = GetHardwareInfo(&info)) return rc;
    if (m_ucModelType == kHarrier && std::memcmp(info.productName, "Quvindra Harrier", 17) == 0) return 0;
    syslog(LOG_ERR, "QVDevCtlTamarack::DoCheckDeviceCondition(): productID not correct.");
    return kWifiWrongProduct;
}

uint32_t QVDevCtlTamarack::GetHardwareStatus() {
    QVariantMap response;
    const uint32_t rc = DoGetDeviceInfoProcess({{QStringLiteral("operation_code"), 1}}, &response, 1);
    if (rc == 0) return 0;
    const QVariantMap status = at(response, "hardware_status");
    return status.value(QStringLiteral("result_code")).toUInt() != 0
               ? status.value(QStringLiteral("error_code")).toUInt()
               : rc;
}

// ----------------------------------------------------------------------------------- readers

uint32_t QVDevCtlTamarack::GetInquiry() {
    QVariantMap response;
    if (DoGetDeviceInfoProcess({{QStringLiteral("inquiry"), QStringLiteral("raw")}}, &response, 0) != 0)
        return kWifiSendFailed;
    const QVariantMap inquiry = at(at(response, "raw"), "inquiry");
    std::vector<uint8_t> standard(96, 0), vital(144, 0);
    copyNumbers(inquiry.value(QStringLiteral("product_data")).toList(), standard.data(), standard.size());
    copyNumbers(inquiry.value(QStringLiteral("vital_product_data")).toList(), vital.data(), vital.size());
    setSupportFlags(vital.data());
    writeFile(QStringLiteral("Inquiry.bin"), bytesOf(standard) + bytesOf(vital), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetHWStatus() {
    QVariantMap response;
    if (DoGetDeviceInfoProcess({{QStringLiteral("operation_code"), 1}}, &response, 1) != 0)
        return kWifiSendFailed;
    std::vector<uint8_t> status(48, 0);
    copyNumbers(at(response, "hardware_status").value(QStringLiteral("data_type00")).toList(), status.data(),
                status.size());
    writeFile(QStringLiteral("GetHWStatus.bin"), bytesOf(status), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetFirmVersion() {
    QVariantMap response;
    if (const uint32_t rc = DoGetDeviceInfoProcess(
            {{QStringLiteral("firm_version"), QStringLiteral("parsed")}}, &response, 0))
        return rc;
    const QVariant versions = at(response, "parsed").value(QStringLiteral("firm_version"));
    if (!versions.isValid()) return kWifiGeneral;
    const QVariantMap v = versions.toMap();
    static const std::pair<const char*, int> fields[] = {{"main_version", 24},
                                                         {"scf_boot_sub_version", 8},
                                                         {"scf_main_sub_version", 8},
                                                         {"acf_bl2_sub_version", 8},
                                                         {"acf_boot_sub_version", 8},
                                                         {"acf_image_sub_version", 8},
                                                         {"acf_root_base_sub_version", 8},
                                                         {"acf_root_patch_sub_version", 8},
                                                         {"snapshot_sub_version", 8},
                                                         {"gpt_sub_version", 8}};
    QByteArray layout;
    for (const auto& [key, size] : fields) {
        QByteArray field = v.value(QLatin1String(key)).toString().toLatin1().left(size);
        field.append(QByteArray(size - field.size(), '\0'));
        layout += field;
    }
    writeFile(QStringLiteral("FirmVL.bin"), layout, true);
    return 0;
}

uint32_t QVDevCtlTamarack::eepromArea(const char* index, uint32_t size, std::vector<uint8_t>* area) {
    QVariantMap response;
    const QVariantMap request{{QStringLiteral("eep"), QStringLiteral("raw")},
                              {QStringLiteral("eep_index"), QLatin1String(index)},
                              {QStringLiteral("eep_size"), QString::number(size)}};
    if (DoGetDeviceInfoProcess(request, &response, 0) != 0) return kWifiSendFailed;
    area->assign(size, 0);
    copyNumbers(at(response, "raw").value(QStringLiteral("eep")).toList(), area->data(), size);
    return 0;
}

uint32_t QVDevCtlTamarack::GetEEPROM(DeviceInfo* info) {
    std::vector<uint8_t> area;
    if (const uint32_t rc = eepromArea("0", 8192, &area)) return rc;
    if (info) {
        info->fill(0);
        std::copy_n(area.begin() + 11, 3, info->begin() + 1);
        std::copy_n(area.begin() + 7, 4, info->begin() + 6);
    }
    writeFile(QStringLiteral("eMMC.bin"), bytesOf(area), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetEEPROM_Backup() {
    QVariantMap response;
    if (DoGetDeviceInfoProcess({{QStringLiteral("eep_default"), QStringLiteral("raw")}}, &response, 0) != 0)
        return kWifiSendFailed;
    const QVariantList numbers = at(response, "raw").value(QStringLiteral("eep_default")).toList();
    if (uint32_t(numbers.size()) > kMaxRecordBytes) return kWifiNoBuffer;
    std::vector<uint8_t> data(size_t(numbers.size()), 0);
    copyNumbers(numbers, data.data(), data.size());
    writeFile(QStringLiteral("eMMCBkup.bin"), bytesOf(data), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetLifeTimeLog() {
    std::vector<uint8_t> area;
    if (const uint32_t rc = eepromArea("2816", 512, &area)) return rc;
    writeFile(QStringLiteral("LIFETIME.bin"), bytesOf(area), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetErrorLog() {
    std::vector<uint8_t> area;
    if (const uint32_t rc = eepromArea("2592", 32, &area)) return rc;
    writeFile(QStringLiteral("ErrorLog.bin"), bytesOf(area), true);
    return 0;
}

bool QVDevCtlTamarack::collect(int target, uint32_t dataSize, const QVariantList& option,
                               QVariantList* numbers) {
    if (!m_pNetworkComFrwk) return false;
    QVariantMap info{{QStringLiteral("target"), target},
                     {QStringLiteral("data_size"), QString::number(dataSize)}};
    if (!option.isEmpty()) info.insert(QStringLiteral("option_info"), option);
    QVariantMap response;
    if (m_pNetworkComFrwk->postMaintenanceProcess({{QStringLiteral("collect_info"), info}}, &response, 7,
                                                  {}) != 0)
        return false;
    const QVariant data = response.value(QStringLiteral("result_data"));
    if (data.typeId() != QMetaType::QVariantList) return false;
    *numbers = data.toList();
    return true;
}

bool QVDevCtlTamarack::collectSuccess(int target) {
    QVariantList n;
    return collect(target, 2, {}, &n) && n.size() > 1 && n.at(0).toLongLong() == 1;
}

uint32_t QVDevCtlTamarack::GetPRNU() {
    QVariantList numbers;
    if (!collect(50, 2304, {}, &numbers)) return kWifiSendFailed;
    std::vector<uint8_t> data(2304, 0);
    copyNumbers(numbers, data.data(), data.size());
    writeFile(QStringLiteral("PRNU.bin"), bytesOf(data), true);
    return 0;
}

uint32_t QVDevCtlTamarack::GetFlashLog() {
    return flashRecords(false, 0);
}

uint32_t QVDevCtlTamarack::GetFlashDump(unsigned char variant) {
    if (variant > 1) return kWifiSendFailed;
    return flashRecords(true, variant);
}

uint32_t QVDevCtlTamarack::flashRecords(bool dump, int variant) {
    if (!m_pNetworkComFrwk) return kWifiSendFailed;
    const int base = dump ? 0 : 6;
    const QString name = dump ? (variant ? QStringLiteral("ScfReadingDump") : QStringLiteral("ScfDump"))
                              : QStringLiteral("ScfLog");
    if (!collectSuccess(base)) return kWifiSendFailed;
    QVariantList n;
    if (!collect(base + 1, 4, {dump ? variant : 0, 0, 0, 0}, &n) || n.size() <= 3) return kWifiSendFailed;
    const int64_t count = n.at(0).toLongLong();
    for (int64_t i = 0; i < count; ++i) {
        const int index = int(i & 0xFF);
        if (!collect(base + 2, 4, {index, dump ? variant : 0, 0, 0}, &n) || n.size() <= 3)
            return kWifiSendFailed;
        const uint32_t length = be32(n);
        if (length == 0) break;
        if (length > kMaxRecordBytes) {
            syslog(LOG_ERR, "%s: the scanner announced %u bytes.", qPrintable(name), length);
            return kWifiNoBuffer;
        }
        std::vector<uint8_t> data(size_t(length) + 1, 0);
        for (uint32_t offset = 0; offset < length; offset += 512) {
            uint32_t size = std::min<uint32_t>(512, length - offset);
            size += size & 1;
            QVariantList option{index, dump ? variant : 0, 0, 0, 0, 0, int(size >> 8), int(size & 0xFF)};
            option += bytes4(offset);
            // A chunk shorter than asked for is a broken answer.
            if (!collect(base + 3, size, option, &n) || uint32_t(n.size()) < std::min(size, length - offset))
                return kWifiSendFailed;
            copyNumbers(n, data.data() + offset, size);
        }
        data.resize(length);
        writeFile(name + QStringLiteral("%1.bin").arg(i, 3, 10, QLatin1Char('0')), bytesOf(data), false);
    }
    return collectSuccess(base + 4) ? 0 : kWifiSendFailed;
}

uint32_t QVDevCtlTamarack::GetMemoryDump() {
    const MemoryRow* row = memoryRow(QStringLiteral("Quvindra Harrier"));
    constexpr uint32_t kChunk = 8192;
    for (size_t i = 0; row && i < row->regions.size(); ++i) {
        const Region& region = row->regions[i];
        std::vector<uint8_t> data(region.size, 0);
        for (uint32_t offset = 0; offset < region.size; offset += kChunk) {
            const uint32_t size = std::min(kChunk, region.size - offset);
            QVariantList option = bytes4(region.address + offset);
            option << int(size >> 8) << int(size & 0xFF);
            QVariantList n;
            if (!collect(53, size, option, &n) || uint32_t(n.size()) < size) return kWifiSendFailed;
            copyNumbers(n, data.data() + offset, size);
        }
        QByteArray head(12, '\0');
        for (int b = 0; b < 4; ++b) {
            head[b] = char(uint8_t(i >> (8 * b)));
            head[4 + b] = char(uint8_t(region.address >> (8 * b)));
            head[8 + b] = char(uint8_t(region.size >> (8 * b)));
        }
        writeFile(QStringLiteral("MemDump%1.bin").arg(i, 2, 10, QLatin1Char('0')), head + bytesOf(data),
                  true);
    }
    return 0;
}

uint32_t QVDevCtlTamarack::GetShading() {
    for (int mode = 0; mode <= 3; ++mode) {
        QVariantList n;
        if (!collect(51, 4, {mode, 0, 0, 0}, &n) || n.size() < 4) return kWifiSendFailed;
        const uint32_t count = be32(n);
        if (count == 0) continue;
        if (count > kMaxRecordBytes / 1024) return kWifiNoBuffer;
        std::vector<uint8_t> area(size_t(count) * 1024, 0);
        for (uint32_t k = 0; k < count; ++k) {
            QVariantList option{mode, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
            option += bytes4(k * 1024);
            if (!collect(52, 1024, option, &n)) return kWifiSendFailed;
            copyNumbers(n, area.data() + size_t(k) * 1024, 1024);
        }
        writeFile(QStringLiteral("Shading_Mode%1.bin").arg(mode), bytesOf(area), false);
    }
    return 0;
}

uint32_t QVDevCtlTamarack::GetEMMCLinuxLog() {
    for (const char* target : {"trace", "panic"}) {
        QVariantMap response;
        QByteArray data;
        if (!m_pNetworkComFrwk ||
            m_pNetworkComFrwk->getMaintenanceProcess({{QStringLiteral("target"), QLatin1String(target)}},
                                                     &response, &data) != 0)
            return kWifiSendFailed;
        writeFile(QStringLiteral("LinuxLog_data(%1).tgz").arg(QLatin1String(target)), data, false);
    }
    return 0;
}

uint32_t QVDevCtlTamarack::changePowerControl(bool enable) {
    QVariantMap response;
    const QVariantMap request{
        {QStringLiteral("target"), 1},
        {QStringLiteral("control_option"), enable ? QStringLiteral("enable") : QStringLiteral("disable")}};
    return m_pNetworkComFrwk && m_pNetworkComFrwk->postMaintenanceProcess(request, &response, 6, {}) == 0
               ? 0
               : kWifiSendFailed;
}

} // namespace qv::devicetrace
