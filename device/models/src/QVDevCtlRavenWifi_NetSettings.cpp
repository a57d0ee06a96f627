// The Wi-Fi device class's settings that the scanner takes as they are: paper-dust display, quick
// and classic modes, host-id operations, read time, Wi-Fi and network settings, the cloud service.

#include "qv/device/QVDevCtlRavenWifi.h"

#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/device/DevLog.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlRavenWifi";

using F = QvSvcPCWIFIFrmwk;
} // namespace

uint32_t QVDevCtlRavenWifi::DoSetDisplayPaperDustInfo(bool show) {
    return Facade("DoSetDisplayPaperDustInfo",
                  [&](F& f, uint32_t* st) { return f.setDisplayPaperDustInfo(show, st); });
}

uint32_t QVDevCtlRavenWifi::DoGetDisplayPaperDustInfo(bool* show) {
    if (!show) return QV_ERR_BAD_ARGUMENT;
    return Facade("DoGetDisplayPaperDustInfo",
                  [&](F& f, uint32_t* st) { return f.getDisplayPaperDustInfo(show, st); });
}

uint32_t QVDevCtlRavenWifi::DoClearDustCleaningCounter() {
    return Facade("DoClearDustCleaningCounter",
                  [&](F& f, uint32_t* st) { return f.clearDustCleaningCounter(st); });
}

uint32_t QVDevCtlRavenWifi::SetQuickMode(uint8_t mode) {
    return Facade("SetQuickMode", [&](F& f, uint32_t*) { return f.setQuickMode(mode); });
}

uint32_t QVDevCtlRavenWifi::GetQuickMode(uint8_t* mode) {
    if (!mode) return QV_ERR_BAD_ARGUMENT;
    return Facade("GetQuickMode", [&](F& f, uint32_t*) { return f.getQuickMode(mode); });
}

uint32_t QVDevCtlRavenWifi::DoSetDeviceClassicMode(uint32_t mode, const QString& profileId) {
    return Facade("DoSetDeviceClassicMode",
                  [&](F& f, uint32_t*) { return f.setDeviceClassicMode(mode, profileId); });
}

uint32_t QVDevCtlRavenWifi::DoHostIDOperation(uint8_t operation, const uint8_t* outData, uint8_t** inData) {
    const uint32_t rc = Facade("DoHostIDOperation", [&](F& f, uint32_t* st) {
        return f.operateHostID(operation, outData, inData, st);
    });
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Set Host ID Process failed");
    return rc;
}

uint32_t QVDevCtlRavenWifi::DoGetReadTime(uint8_t* record48) {
    if (!record48) return QV_ERR_BAD_ARGUMENT;
    _QvSvcPCWIFI_RecvDataInGetReadTime r{};
    const uint32_t rc = Facade("DoGetReadTime", [&](F& f, uint32_t* st) { return f.getReadTime(&r, st); });
    if (rc != QV_OK) return rc;
    // The scanner's big-endian fields, turned in place.
    uint8_t* b = r.bytes;
    const uint16_t first = uint16_t(b[0] << 8 | b[1]);
    std::memcpy(b, &first, 2);
    for (int at : {16, 20, 32, 36, 44}) {
        const uint32_t v =
            uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        std::memcpy(b + at, &v, 4);
    }
    std::memcpy(record48, b, sizeof r.bytes);
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoGetWlanMode(int32_t* mode) {
    if (!mode) return QV_ERR_BAD_ARGUMENT;
    return Facade("DoGetWlanMode", [&](F& f, uint32_t*) { return f.Net_Get_WifiMode(mode); });
}

uint32_t QVDevCtlRavenWifi::SetWiFiNetwork(const QVariantMap& settings) {
    return Facade("SetWiFiNetwork", [&](F& f, uint32_t*) { return f.setWiFiNetwork(settings); });
}

uint32_t QVDevCtlRavenWifi::ConcurrentModeEnd() {
    return Facade("ConcurrentModeEnd", [&](F& f, uint32_t*) { return f.concurrentModeEnd(); });
}

uint32_t QVDevCtlRavenWifi::getConcurrentWifiInfo() {
    return Facade("getConcurrentWifiInfo", [&](F& f, uint32_t*) { return f.getConcurrentWifiInfo(); });
}

uint32_t QVDevCtlRavenWifi::getTriggerPort(uint32_t* port) {
    if (!port) return QV_ERR_BAD_ARGUMENT;
    return Facade("getTriggerPort", [&](F& f, uint32_t*) { return f.getTriggerPort(port); });
}

uint32_t QVDevCtlRavenWifi::DoSetNetworkDetails(const QVariantMap& details) {
    if (m_ucHardWareType == 50) return 35;
    return Facade("DoSetNetworkDetails", [&](F& f, uint32_t*) { return f.setNetworkDetails(details); });
}

uint32_t QVDevCtlRavenWifi::DoSetNetworkDetails_Plover(const QVariantMap& details) {
    return Facade("DoSetNetworkDetails_Plover",
                  [&](F& f, uint32_t*) { return f.setNetworkDetails_Plover(details); });
}

uint32_t QVDevCtlRavenWifi::DoChangeOperationMode(uint32_t mode) {
    return Facade("DoChangeOperationMode", [&](F& f, uint32_t*) { return f.changeOperationMode(mode); });
}

uint32_t QVDevCtlRavenWifi::DoGetQVCloudStatus(int64_t kind, const QString& url) {
    return Facade("DoGetQVCloudStatus", [&](F& f, uint32_t*) { return f.getQVCloudStatus(kind, url); });
}

uint32_t QVDevCtlRavenWifi::DoSetQVCloudInfo(const QVariantMap& info) {
    return Facade("DoSetQVCloudInfo", [&](F& f, uint32_t*) { return f.setQVCloudInfo(info); });
}

// --- 802.1X, authentication information, certificates

uint32_t QVDevCtlRavenWifi::DoGetDeviceInfo(uint8_t* info560) {
    if (!info560) return QV_ERR_BAD_ARGUMENT;
    return Facade("DoGetDeviceInfo", [&](F& f, uint32_t*) { return f.Net_Device_Info_8021X(info560); });
}

uint32_t QVDevCtlRavenWifi::DoGenerateAuthInfo() {
    return Facade("DoGenerateAuthInfo", [&](F& f, uint32_t*) { return f.Net_GenerateAuthInfo(); });
}

uint32_t QVDevCtlRavenWifi::DoGenerateAuthInfoCancel() {
    return Facade("DoGenerateAuthInfoCancel",
                  [&](F& f, uint32_t*) { return f.Net_GenerateAuthInfoCancel(); });
}

uint32_t QVDevCtlRavenWifi::DoGenerateAuthInfoResult(uint8_t* result64) {
    if (!result64) return QV_ERR_BAD_ARGUMENT;
    return Facade("DoGenerateAuthInfoResult",
                  [&](F& f, uint32_t*) { return f.Net_GenerateAuthInfoResult(result64); });
}

uint32_t QVDevCtlRavenWifi::DoCheckAuthInfo(uint8_t* authData64) {
    if (!authData64) return QV_ERR_BAD_ARGUMENT;
    return Facade("DoCheckAuthInfo", [&](F& f, uint32_t*) { return f.Net_CheckAuthInfo(authData64); });
}

uint32_t QVDevCtlRavenWifi::GetCertificateList(uint16_t kind, uint8_t* list3126) {
    if (!list3126) return QV_ERR_BAD_ARGUMENT;
    _QvSvcPCWIFI_RecvDataQueltCertInfoList list{};
    const uint32_t rc =
        Facade("GetCertificateList", [&](F& f, uint32_t*) { return f.Net_Certificate_List(kind, &list); });
    if (rc == QV_OK) std::memcpy(list3126, list.bytes, sizeof list.bytes);
    return rc;
}

uint32_t QVDevCtlRavenWifi::DeleteCertificateFile(uint16_t kind, const QString& fileName) {
    return Facade("DeleteCertificateFile",
                  [&](F& f, uint32_t*) { return f.Net_Certificate_Delete(kind, fileName); });
}

uint32_t QVDevCtlRavenWifi::UploadCertificateFile(const QString& path, const QString& fileId) {
    return Facade("UploadCertificateFile",
                  [&](F& f, uint32_t*) { return f.Net_CertificateFile_Upload(path, fileId); });
}

uint32_t QVDevCtlRavenWifi::RegisterCertificateFile(uint16_t kind, const QString& fileId,
                                                    const QString& password) {
    // The certificate's password goes to the scanner only, never to a log.
    return Facade("RegisterCertificateFile",
                  [&](F& f, uint32_t*) { return f.Net_CertificateFile_Register(kind, fileId, password); });
}

} // namespace qv::device
