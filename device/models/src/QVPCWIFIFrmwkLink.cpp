// The Wi-Fi device class's calls carried by the network framework's facade.

#include "qv/device/QVPCWIFIFrmwkLink.h"

#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"

#include <cstring>

namespace qv::device {

namespace {

// The facade's unsigned scanner status, handed back as the device class reads it (-1 conflict).
class Status {
public:
    explicit Status(int* out) : m_out(out) {}
    ~Status() {
        if (m_out) *m_out = int32_t(m_value);
    }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    uint32_t* ptr() { return &m_value; }

private:
    int* m_out;
    uint32_t m_value = 0;
};

template <typename R> R recordOf(const uint8_t* bytes) {
    R r{};
    std::memcpy(r.bytes, bytes, sizeof r.bytes);
    return r;
}

} // namespace

// A record the facade fills, copied out whole on success.
template <typename R>
uint32_t QVPCWIFIFrmwkLink::readRecord(uint8_t* out, int* st,
                                       uint32_t (QvSvcPCWIFIFrmwk::*read)(R*, uint32_t*)) {
    Status s(st);
    R r{};
    const uint32_t rc = (m_frmwk.get()->*read)(&r, s.ptr());
    if (rc == 0) std::memcpy(out, r.bytes, sizeof r.bytes);
    return rc;
}

QVPCWIFIFrmwkLink::QVPCWIFIFrmwkLink(QvSvcPCWIFIDeviceFinder* finder)
    : m_frmwk(std::make_unique<QvSvcPCWIFIFrmwk>(finder)) {}

QVPCWIFIFrmwkLink::~QVPCWIFIFrmwkLink() = default;

std::unique_ptr<QVWifiScannerLink> QVPCWIFIFrmwkLink::Create(QvSvcPCWIFIDeviceFinder* finder) {
    if (!finder) return nullptr;
    return std::make_unique<QVPCWIFIFrmwkLink>(finder);
}

uint32_t QVPCWIFIFrmwkLink::reserveScanner(const QVariantMap& info, const QString& password,
                                           uint8_t keepAlive, CallBack callback, uint64_t hostId,
                                           uint32_t reserveMode) {
    return m_frmwk->reserveScanner(&info, password, keepAlive, callback, hostId, reserveMode);
}

uint32_t QVPCWIFIFrmwkLink::reserveScannerOnly(const QVariantMap& info, const QString& password,
                                               uint8_t keepAlive, uint64_t hostId, uint32_t reserveMode) {
    return m_frmwk->reserveScannerOnly(&info, password, keepAlive, hostId, reserveMode);
}

uint32_t QVPCWIFIFrmwkLink::releaseScanner(bool notify) {
    return m_frmwk->releaseScanner(notify ? 1 : 0);
}

uint32_t QVPCWIFIFrmwkLink::releaseScannerOnly(bool notify) {
    return m_frmwk->releaseScannerOnly(notify ? 1 : 0);
}

uint32_t QVPCWIFIFrmwkLink::stopKeepAliveDeviceOnly() {
    return m_frmwk->stopKeepAliveDeviceOnly();
}

void QVPCWIFIFrmwkLink::closeScannerCtrlConnection() {
    m_frmwk->closeScannerCtrlConnection();
}

uint32_t QVPCWIFIFrmwkLink::getHardwareStatus(uint8_t* reply, bool withHostId, int* st, bool normalTimeout) {
    Status s(st);
    if (withHostId) {
        _QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID r{};
        const uint32_t rc = m_frmwk->getHardwareStatusWithHostID(&r, s.ptr(), normalTimeout);
        if (rc == 0) std::memcpy(reply, r.bytes, sizeof r.bytes);
        return rc;
    }
    _QvSvcPCWIFI_recvDataInGetHardwareStatus r{};
    const uint32_t rc = m_frmwk->getHardwareStatus(&r, s.ptr(), normalTimeout);
    if (rc == 0) std::memcpy(reply, r.bytes, sizeof r.bytes);
    return rc;
}

uint32_t QVPCWIFIFrmwkLink::getHardwareInfo(uint8_t* reply96, int* st) {
    return inquiry(0, reply96, st);
}

uint32_t QVPCWIFIFrmwkLink::requestSense(uint8_t* sense18, int* st) {
    if (st) *st = 0;
    _QvSvcPCWIFI_RecvDataInRequestSense r{};
    const uint32_t rc = m_frmwk->requestSense(&r);
    if (rc == 0) std::memcpy(sense18, r.bytes, sizeof r.bytes);
    return rc;
}

uint32_t QVPCWIFIFrmwkLink::getDeviceId(uint8_t* reply12, int* st) {
    uint8_t r[24] = {0};
    const uint32_t rc = getScannerInfo(1, r, st);
    if (rc == 0) std::memcpy(reply12, r, 12);
    return rc;
}

uint32_t QVPCWIFIFrmwkLink::errorDisplay(uint16_t code, uint32_t count, bool showCount, int* st) {
    Status s(st);
    return m_frmwk->errorDisplay(code, count, showCount, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::cancelScan(int* st) {
    Status s(st);
    return m_frmwk->cancelScan(0, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::setPreReadMode(const uint8_t* record32, int* st) {
    Status s(st);
    const auto r = recordOf<_QvSvcPCWIFI_SendDataOutSetPreReadMode>(record32);
    return m_frmwk->setPreReadMode(&r, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::setParams(const uint8_t* params32, const uint8_t* window48, int* st) {
    Status s(st);
    const auto p = recordOf<_QvSvcPCWIFI_SendDataOutSetParams>(params32);
    const auto w = recordOf<_QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor>(window48);
    return m_frmwk->setParams(80, &p, &w, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::startJob(uint8_t jobMode, int* st) {
    Status s(st);
    return m_frmwk->startJob(jobMode, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::endJob(int* st) {
    Status s(st);
    return m_frmwk->endJob(s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::startPaper(int* st) {
    Status s(st);
    return m_frmwk->startPaper(s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getImageData(uint8_t side, uint8_t** data, uint32_t* size, int* st) {
    Status s(st);
    return m_frmwk->getImageData(side, data, size, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getImageDataForMutualTransfer(uint8_t** front, uint32_t* frontSize,
                                                          uint8_t** back, uint32_t* backSize, int* st) {
    Status s(st);
    return m_frmwk->getImageDataForMutualTransfer(front, frontSize, back, backSize, s.ptr());
}

void QVPCWIFIFrmwkLink::deleteImageData(uint8_t** data) {
    m_frmwk->deleteImageData(data);
}

uint32_t QVPCWIFIFrmwkLink::getImageInfo(uint8_t selector, uint8_t* reply, int* st) {
    Status s(st);
    return m_frmwk->getImageInfo(selector, reply, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::scannerControl(uint8_t code, int* st) {
    Status s(st);
    return m_frmwk->scannerControl(code, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getScannerInfo(uint8_t selector, uint8_t* reply, int* st) {
    Status s(st);
    return m_frmwk->getScannerInfo(selector, reply, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::inquiry(uint8_t page, uint8_t* reply, int* st) {
    Status s(st);
    return m_frmwk->inquiry(page, reply, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getConsumablesInfo(uint8_t* record32, int* st) {
    return readRecord<_QvSvcPCWIFI_recvDataInGetConsumablesInfo>(record32, st,
                                                                 &QvSvcPCWIFIFrmwk::getConsumablesInfo);
}

uint32_t QVPCWIFIFrmwkLink::resetConsumablesInfo(uint8_t selector, int* st) {
    Status s(st);
    return m_frmwk->resetConsumablesInfo(s.ptr(), selector);
}

uint32_t QVPCWIFIFrmwkLink::setPowerInfo(const uint8_t* record4, int* st) {
    Status s(st);
    const auto r = recordOf<_QvSvcPCWIFI_PowerInfo>(record4);
    return m_frmwk->setPowerInfo(&r, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getPowerInfo(uint8_t* record4, int* st) {
    return readRecord<_QvSvcPCWIFI_PowerInfo>(record4, st, &QvSvcPCWIFIFrmwk::getPowerInfo);
}

uint32_t QVPCWIFIFrmwkLink::setBatterySaveMode(const uint8_t* record4, int* st) {
    Status s(st);
    const auto r = recordOf<_QvSvcPCWIFI_BatterySaveMode>(record4);
    return m_frmwk->setBatterySaveMode(&r, s.ptr());
}

uint32_t QVPCWIFIFrmwkLink::getBatterySaveMode(uint8_t* record4, int* st) {
    return readRecord<_QvSvcPCWIFI_BatterySaveMode>(record4, st, &QvSvcPCWIFIFrmwk::getBatterySaveMode);
}

uint32_t QVPCWIFIFrmwkLink::getDeviceInfomation(uint8_t* record70) {
    _QvSvcPCWIFI_RecvDataInGetDeviceInfomation r{};
    const uint32_t rc = m_frmwk->getDeviceInfomation(&r);
    if (rc == 0) std::memcpy(record70, r.bytes, sizeof r.bytes);
    return rc;
}

uint32_t QVPCWIFIFrmwkLink::setupProfileInfo(uint32_t code, const uint8_t* data, uint32_t size,
                                             uint8_t* reply) {
    static_assert(sizeof(_QvSvcPCWIFI_RecvDataInSetupProfileInfo) == kProfileReplySize);
    return m_frmwk->setupProfileInfo(code, data, size,
                                     reinterpret_cast<_QvSvcPCWIFI_RecvDataInSetupProfileInfo*>(reply));
}

uint32_t QVPCWIFIFrmwkLink::getMemory(uint8_t memoryType, uint32_t size, uint8_t* out, int* st) {
    Status s(st);
    return m_frmwk->getMemory(0, memoryType, 0, size, out, s.ptr());
}

} // namespace qv::device
