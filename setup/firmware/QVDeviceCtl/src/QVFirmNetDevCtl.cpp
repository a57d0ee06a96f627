// The firmware tool's REST members of its network device control.

#include "qv/firmware/QVFirmNetDevCtl.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/firmware/FirmCommon.h"

#include <string>

namespace qv::firmware {

namespace {
constexpr uint32_t kDeviceNotCreated = 0xD0010003;

QVariantMap occupier() {
    return {{"occupier_info", QVariantMap{{"application_type", 2}}}};
}
} // namespace

QVFirmNetDevCtl::QVFirmNetDevCtl(std::unique_ptr<QVNetworkComFrwk> framework)
    : m_framework(framework ? std::move(framework) : std::make_unique<QVNetworkComFrwk>()) {}

QVFirmNetDevCtl::~QVFirmNetDevCtl() = default;

uint32_t QVFirmNetDevCtl::createSession(const QVariantMap& deviceInfo) {
    QVariantMap request{{"timeout_minute", 10}, {"access_mode", 0}};
    if (deviceInfo.contains("password")) request.insert("password", deviceInfo.value("password"));
    const QVariantMap connector = deviceInfo.value("connector_id").toMap();
    request.insert("connector_id", connector);
    QVariantMap response;
    const uint32_t rc = m_framework->createSession(deviceInfo.value("Ip").toString(), request, &response);
    if (rc == qvrest::kSessionNotOpened) {
        m_open = true;
        return 0;
    }
    if (rc != 0) {
        FIRMLOG(rc, ("createSession failed: " + std::to_string(rc)).c_str());
        return rc;
    }
    m_framework->setConnectorID(connector);
    m_open = true;
    return 0;
}

uint32_t QVFirmNetDevCtl::deleteSession() {
    const uint32_t rc = m_framework->stopAllProcess();
    m_open = false;
    m_reserved = false;
    if (rc != 0) FIRMLOG(rc, ("deleteSession failed: " + std::to_string(rc)).c_str());
    return rc;
}

uint32_t QVFirmNetDevCtl::CreateDeviceForFirmUp() {
    if (!m_open) {
        FIRMLOG(kDeviceNotCreated, "Device not created");
        return kDeviceNotCreated;
    }
    QVariantMap response;
    const uint32_t rc = m_framework->postInitFunctionProcess(occupier(), &response, 0);
    if (rc != 0) {
        FIRMLOG(rc, ("reserve for the update failed: " + std::to_string(rc)).c_str());
        return rc;
    }
    m_reserved = true;
    return 0;
}

uint32_t QVFirmNetDevCtl::ReleaseScanner(bool) {
    if (!m_reserved.exchange(false)) return 0;
    QVariantMap response;
    const uint32_t rc = m_framework->postTermFunctionProcess(0, &response, occupier());
    if (rc != 0) FIRMLOG(rc, ("release failed: " + std::to_string(rc)).c_str());
    return rc;
}

uint32_t QVFirmNetDevCtl::SendFirmForTamarack(const tag_eMMCWifi_Transfer_st& record, int target) {
    if (!m_reserved) {
        FIRMLOG(kDeviceNotCreated, "Device not opened");
        return kDeviceNotCreated;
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
    const uint32_t rc = m_framework->postMaintenanceProcess(request, nullptr, 5, boundary);
    if (rc != 0) FIRMLOG(rc, ("upload failed: " + std::to_string(rc)).c_str());
    return rc;
}

uint32_t QVFirmNetDevCtl::doFirmUpdateForTamarack() {
    if (!m_reserved) {
        FIRMLOG(kDeviceNotCreated, "Device not opened");
        return kDeviceNotCreated;
    }
    const QVariantMap request{{"target_firm", 1},
                              {"control_option", 4},
                              {"control_detail", QVariantMap{{"write_option", 1},
                                                             {"write_target_acf", 31},
                                                             {"write_target_extend1", 1},
                                                             {"write_target_scf", 2}}}};
    QVariantMap response;
    const uint32_t rc = m_framework->postMaintenanceProcess(request, &response, 4, {});
    if (rc != 0) {
        FIRMLOG(rc, ("Update failed: " + std::to_string(rc)).c_str());
        return rc;
    }
    // The scanner restarts: it is neither reserved nor open any more.
    m_reserved = false;
    m_open = false;
    return 0;
}

} // namespace qv::firmware
