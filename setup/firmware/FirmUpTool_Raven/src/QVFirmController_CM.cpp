// The controller's checked command wrappers, the only way the update sequences reach a device control.

#include "qv/firmware/QVFirmController.h"

#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/device/QVUSBDriver.h"

#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace qv::firmware {

namespace {

constexpr uint32_t kLockBusy = 0xE0020002;
constexpr uint32_t kNotReadyAfterStart = 0xFFFFFFFD; // -3

uint16_t fromBe16(uint16_t raw) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&raw);
    return uint16_t(b[0] << 8 | b[1]);
}

} // namespace

QVFirmController::QVFirmController(int deviceType, qv::Clock* clock)
    : m_deviceType(deviceType), m_clock(clock ? clock : &qv::SystemClock::instance()) {
    g_pFirmController = this;
}

QVFirmController::~QVFirmController() {
    releaseDevice();
    if (g_pFirmController == this) g_pFirmController = nullptr;
}

void QVFirmController::setRavenDevCtl(QVDevCtlRaven* dev) {
    m_RavenDevCtl = dev;
    if (dev) dev->setOwner(this);
}

uint32_t QVFirmController::readFirmVersions() {
    auto scratch = std::make_unique<FLASHVERSIONSOC>();
    std::memset(scratch.get(), 0, sizeof *scratch);
    return CM_GetFirmVersionSOC(scratch.get());
}

template <typename Dev, typename F> uint32_t QVFirmController::checked(Dev* dev, const char* name, F call) {
    if (!dev) return kFirmErrGeneral;
    const uint32_t rc = call(dev);
    if (rc == 0) return 0;
    const uint32_t mapped = dev->DoCheckReturnError(rc);
    if (mapped != 0) ConsoleLogPrint(uint16_t(__LINE__), __FILE__, name, mapped, "Check error");
    return mapped;
}

// --- information records

#define QV_INFO_READ(Name, Rec, Call)                                                                        \
    uint32_t QVFirmController::Name(Rec* r) {                                                                \
        const uint32_t rc = checked(m_RavenDevCtl, #Name, [&](QVDevCtlRaven* d) { return d->Call(r); });     \
        if (rc == 0) r->count = fromBe16(r->count);                                                          \
        return rc;                                                                                           \
    }
QV_INFO_READ(CM_GetFlashInfomationData, FLASHDATASOC, FlashInformationRead)
QV_INFO_READ(CM_GetFlashInfomationData_KESTREL, FLASHDATASOC_KESTREL, FlashInformationRead_KESTREL)
QV_INFO_READ(CM_GetFlashInfomationData_ROBIN, FLASHDATASOCEX, FlashInformationRead_Robin)
QV_INFO_READ(CM_GetFlashInfomationData_FALCON, FLASHDATASOC_FALCON, FlashInformationRead_FALCON)
QV_INFO_READ(CM_GetFlashInfomationData_PLOVER, FLASHDATASOC_PLOVER, FlashInformationRead_PLOVER)
QV_INFO_READ(CM_GetFlashInfomationDataSnapShot, FLASHDATASOC_SNAPSHOT, FlashInformationReadSnapShot)
#undef QV_INFO_READ

uint32_t QVFirmController::CM_GetFlashInfomationData_Gannet(FLASHDATA* r) {
    return checked(m_GannetDevCtl, __func__, [&](QVDevCtlGannet* d) { return d->FlashInformationRead(r); });
}

#define QV_INFO_SEND(Name, Rec, Call)                                                                        \
    uint32_t QVFirmController::Name(Rec* r) {                                                                \
        return checked(m_RavenDevCtl, #Name, [&](QVDevCtlRaven* d) { return d->Call(r); });                  \
    }
QV_INFO_SEND(CM_FlashInformationSend, FLASHDATASOC, FlashInformationSend)
QV_INFO_SEND(CM_FlashInformationSend_KESTREL, FLASHDATASOC_KESTREL, FlashInformationSend_KESTREL)
QV_INFO_SEND(CM_FlashInformationSend_ROBIN, FLASHDATASOCEX, FlashInformationSend_Robin)
QV_INFO_SEND(CM_FlashInformationSend_FALCON, FLASHDATASOC_FALCON, FlashInformationSend_FALCON)
QV_INFO_SEND(CM_FlashInformationSend_PLOVER, FLASHDATASOC_PLOVER, FlashInformationSend_PLOVER)
QV_INFO_SEND(CM_FlashInformationSendSnapShot, FLASHDATASOC_SNAPSHOT, FlashInformationSendSnapShot)
#undef QV_INFO_SEND

uint32_t QVFirmController::CM_FlashInformationSend_Gannet(FLASHDATA* r) {
    return checked(m_GannetDevCtl, __func__, [&](QVDevCtlGannet* d) { return d->FlashInformationSend(r); });
}

// --- write brackets

uint32_t QVFirmController::settleAfterWriteStart(const char* logText) {
    QVDevCtlRaven* raven = m_RavenDevCtl;
    QVDevCtlGannet* gannet = m_GannetDevCtl;
    qv::device::QVUSBDriver* driver = raven ? raven->Driver() : gannet ? gannet->Driver() : nullptr;
    if (!driver) return kFirmErrGeneral;
    auto unlock = [&] { driver->UnlockDevice(); };
    auto lock = [&] {
        while (driver->LockDevice() == kLockBusy)
            m_clock->sleepMillis(3);
    };
    unlock();
    if (logMode()) FIRMLOG(0, logText);
    for (int i = 0; i < 30; ++i) {
        m_clock->sleepMillis(200);
        g_stCBProgressPrm.nStatus = 2;
        UpdateCB(&g_stCBProgressPrm);
    }
    lock();
    const uint64_t start = m_clock->nowMicros();
    auto ready = [&] { return raven ? raven->TestUnitReady() : gannet->TestUnitReady(); };
    while (ready() != 0 && m_IsDeviceConnected) {
        if (m_clock->nowMicros() - start > 10ull * 1000 * 1000) return kNotReadyAfterStart;
        unlock();
        m_clock->sleepMillis(1000);
        lock();
    }
    return 0;
}

uint32_t QVFirmController::CM_FlashWriteStart() {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    const uint32_t rc = m_RavenDevCtl->FlashWriteStart();
    if (rc != 0) {
        const uint32_t mapped = m_RavenDevCtl->DoCheckReturnError(rc);
        if (mapped != 0) FIRMLOG(mapped, "Check error");
        return mapped;
    }
    return settleAfterWriteStart("CM_FlashWriteStart: Sleep 6s Start");
}

uint32_t QVFirmController::CM_FlashWriteStartSnapShot() {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    const uint32_t rc = m_RavenDevCtl->FlashWriteStartSnapShot();
    if (rc != 0) {
        const uint32_t mapped = m_RavenDevCtl->DoCheckReturnError(rc);
        if (mapped != 0) FIRMLOG(mapped, "Check error");
        return mapped;
    }
    return settleAfterWriteStart("CM_FlashWriteStart: Sleep 6s Start");
}

uint32_t QVFirmController::CM_FlashWriteStart_Gannet() {
    if (!m_GannetDevCtl) return kFirmErrGeneral;
    const uint32_t rc = m_GannetDevCtl->FlashWriteStart();
    if (rc != 0) {
        const uint32_t mapped = m_GannetDevCtl->DoCheckReturnError(rc);
        if (mapped != 0) FIRMLOG(mapped, "Check error");
        return mapped;
    }
    return settleAfterWriteStart("CM_FlashWriteStart: Sleep 6s Start");
}

uint32_t QVFirmController::CM_FlashWriteEnd() {
    return checked(m_RavenDevCtl, __func__, [](QVDevCtlRaven* d) { return d->FlashWriteEnd(); });
}
uint32_t QVFirmController::CM_FlashWriteEndSnapShot() {
    return checked(m_RavenDevCtl, __func__, [](QVDevCtlRaven* d) { return d->FlashWriteEndSnapShot(); });
}
uint32_t QVFirmController::CM_FlashWriteEnd_Gannet() {
    return checked(m_GannetDevCtl, __func__, [](QVDevCtlGannet* d) { return d->FlashWriteEnd(); });
}

// --- data

uint32_t QVFirmController::CM_FlashWrite(uint8_t* buffer, uint16_t block, uint8_t sizeKiB) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashWrite(buffer, block, sizeKiB); });
}
uint32_t QVFirmController::CM_FlashRead(uint8_t* buffer, uint16_t block, uint8_t sizeKiB) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashRead(buffer, block, sizeKiB); });
}
uint32_t QVFirmController::CM_FlashWriteByUnit(const uint8_t* data, uint16_t block, uint16_t offset,
                                               uint16_t size) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashWriteByUnit(data, block, offset, size); });
}
uint32_t QVFirmController::CM_FlashWriteSnapShotByUnit(const uint8_t* data, uint16_t block, uint16_t offset,
                                                       uint16_t size) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashWriteSnapShotByUnit(data, block, offset, size); });
}
uint32_t QVFirmController::CM_FlashReadByUnit(uint8_t* data, uint16_t block, uint16_t offset, uint16_t size) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashReadByUnit(data, block, offset, size); });
}
uint32_t QVFirmController::CM_FlashReadSnapShotByUnit(uint8_t* data, uint16_t block, uint16_t offset,
                                                      uint16_t size) {
    return checked(m_RavenDevCtl, __func__,
                   [&](QVDevCtlRaven* d) { return d->FlashReadSnapShotByUnit(data, block, offset, size); });
}
uint32_t QVFirmController::CM_FlashWriteByUnit_Gannet(const uint8_t* data, uint16_t block, uint16_t size) {
    return checked(m_GannetDevCtl, __func__,
                   [&](QVDevCtlGannet* d) { return d->FlashWriteByUnit(data, block, size); });
}
uint32_t QVFirmController::CM_FlashReadByUnit_Gannet(uint8_t* data, uint16_t block, uint16_t size) {
    return checked(m_GannetDevCtl, __func__,
                   [&](QVDevCtlGannet* d) { return d->FlashReadByUnit(data, block, size); });
}

uint32_t QVFirmController::CM_FirmUpStart() {
    uint8_t flag = 0;
    const uint32_t rc =
        checked(m_RavenDevCtl, __func__, [&](QVDevCtlRaven* d) { return d->DoSetFirmUpStart(&flag); });
    if (rc == 0 && flag != 0) return kFirmErrGeneral;
    return rc;
}

uint32_t QVFirmController::CM_FirmUpEnd() {
    uint8_t flag = 0;
    const uint32_t rc =
        checked(m_RavenDevCtl, __func__, [&](QVDevCtlRaven* d) { return d->DoSetFirmUpEnd(&flag); });
    if (rc == 0 && flag != 0) return kFirmErrGeneral;
    return rc;
}

uint32_t QVFirmController::CM_GETXferFSize() {
    uint8_t reply[4] = {0, 0, 0, 0};
    const uint32_t rc =
        checked(m_RavenDevCtl, __func__, [&](QVDevCtlRaven* d) { return d->GetXferFSize(reply); });
    if (rc == 0) m_RavenDevCtl->setTransferSize(reply[3] ? reply[3] : 32);
    return rc;
}

uint32_t QVFirmController::CM_GetTargetID(uint8_t out[4]) {
    StdInquiryData inquiry{};
    const uint32_t rc =
        checked(m_RavenDevCtl, __func__, [&](QVDevCtlRaven* d) { return d->Inquiry(&inquiry); });
    if (rc == 0) std::memcpy(out, inquiry.bytes + 32, 4);
    return rc;
}

uint32_t QVFirmController::CM_GetHardWareInfoForRed() {
    if (!m_RavenDevCtl) return 0;
    m_RavenDevCtl->LockDeviceRetry();
    Curlew_DEVICE_STATUS status{};
    const uint32_t rc = m_RavenDevCtl->GetDeviceStatus(&status);
    m_RavenDevCtl->UnlockDeviceNow();
    return rc;
}

// --- versions

uint32_t QVFirmController::CM_GetFirmVersionSOC(FLASHVERSIONSOC* v) {
    if (m_deviceType == kDevKestrel) return CM_GetFirmVersionSOC_FALCON(v);
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    uint8_t reply[64] = {0};
    const uint32_t rc = m_RavenDevCtl->GetFirmVersion(reply);
    if (rc != 0) return rc;
    std::memcpy(v->mainVersion, reply, 4);
    std::memcpy(v->subVersion[0], reply + 24, 40);
    if (m_deviceType == kDevRobin)
        m_RavenDevCtl->setHardwareVariant(reply[27] == '1' ? 1 : reply[27] == '0' ? 0 : -1);
    return 0;
}

uint32_t QVFirmController::CM_GetFirmVersionSOC_FALCON(FLASHVERSIONSOC* v) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    if (m_RavenDevCtl->hardwareVariant() == 2) {
        uint8_t reply[88] = {0};
        const uint32_t rc = m_RavenDevCtl->GetFirmVersion_CONDORBCP(reply);
        if (rc != 0) return rc;
        std::memcpy(v->mainVersion, reply, 4);
        std::memcpy(v->subVersion[0], reply + 24, 48);
        std::memcpy(v->subVersion[6], reply + 72, 8);
        std::memcpy(v->subVersion[9], reply + 80, 8);
        return 0;
    }
    uint8_t reply[80] = {0};
    const uint32_t rc = m_RavenDevCtl->GetFirmVersion_FALCON(reply);
    if (rc != 0) return rc;
    std::memcpy(v->mainVersion, reply, 4);
    std::memcpy(v->subVersion[0], reply + 24, 48);
    std::memcpy(v->subVersion[6], reply + 72, 8);
    return 0;
}

uint32_t QVFirmController::CM_GetFirmVersionSOC_HARRIER(FLASHVERSIONSOC* v) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    uint8_t reply[96] = {0};
    const uint32_t rc = m_RavenDevCtl->GetFirmVersion_HARRIER(reply);
    if (rc == 0) std::memcpy(v->mainVersion, reply, 4);
    return rc;
}

uint32_t QVFirmController::CM_GetSnapShotVersionSOC_FALCON(FLASHVERSIONSOC* v) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    auto local = std::make_unique<FLASHVERSIONSOC>();
    std::memset(local.get(), 0, sizeof *local);
    const uint32_t rc = m_RavenDevCtl->FlashVersionRead(local.get());
    if (rc == 0) std::memcpy(v->subVersion[kSubSnapshotHigh], local.get(), 16);
    return rc;
}

uint32_t QVFirmController::CM_GetFirmVersionSOC_Gannet(FLASHVERSIONSOC* v) {
    if (!m_GannetDevCtl) return kFirmErrGeneral;
    uint8_t reply[64] = {0};
    const uint32_t rc = m_GannetDevCtl->GetFirmVersion(reply);
    if (rc != 0) return rc;
    std::memcpy(v->mainVersion, reply, 4);
    std::memcpy(v->subVersion[0], reply + 24, 40);
    return 0;
}

template <typename Rec> void QVFirmController::copyBlockVersions(FLASHVERSIONSOC* v, const Rec* r) {
    const size_t n = std::min<size_t>(r->count, Rec::kCapacity);
    for (size_t i = 0; i < n && i < kMaxFlashBlocks; ++i)
        v->blockVersion[i] = r->entries[i].version();
}

#define QV_TARGET_INFO(Name, Rec, Read, Versions)                                                            \
    uint32_t QVFirmController::Name(FLASHVERSIONSOC* v, Rec* r) {                                            \
        uint32_t rc = Read(r);                                                                               \
        if (rc != 0) return rc;                                                                              \
        copyBlockVersions(v, r);                                                                             \
        return Versions(v);                                                                                  \
    }
QV_TARGET_INFO(CM_GetTargetFlashInfo, FLASHDATASOC, CM_GetFlashInfomationData, CM_GetFirmVersionSOC)
QV_TARGET_INFO(CM_GetTargetFlashInfo_KESTREL, FLASHDATASOC_KESTREL, CM_GetFlashInfomationData_KESTREL,
               CM_GetFirmVersionSOC)
QV_TARGET_INFO(CM_GetTargetFlashInfo_ROBIN, FLASHDATASOCEX, CM_GetFlashInfomationData_ROBIN,
               CM_GetFirmVersionSOC)
QV_TARGET_INFO(CM_GetTargetFlashInfo_FALCON, FLASHDATASOC_FALCON, CM_GetFlashInfomationData_FALCON,
               CM_GetFirmVersionSOC_FALCON)
QV_TARGET_INFO(CM_GetTargetFlashInfo_PLOVER, FLASHDATASOC_PLOVER, CM_GetFlashInfomationData_PLOVER,
               CM_GetFirmVersionSOC_FALCON)
QV_TARGET_INFO(CM_GetTargetFlashInfoSnapShot, FLASHDATASOC_SNAPSHOT, CM_GetFlashInfomationDataSnapShot,
               CM_GetSnapShotVersionSOC_FALCON)
#undef QV_TARGET_INFO

uint32_t QVFirmController::CM_GetTargetFlashInfo_Gannet(FLASHVERSIONSOC* v, FLASHDATA* r) {
    uint32_t rc = CM_GetFlashInfomationData_Gannet(r);
    if (rc != 0) return rc;
    const size_t n = std::min<size_t>(r->count, FLASHDATA::kCapacity);
    for (size_t i = 0; i < n; ++i)
        v->blockVersion[i] = r->entries[i].version();
    return CM_GetFirmVersionSOC_Gannet(v);
}

// --- information clear

template <typename Rec> uint32_t QVFirmController::clearSimple(const Rec* r, bool keepCount) {
    auto out = std::make_unique<Rec>();
    std::memset(out.get(), 0, sizeof *out);
    const size_t n = std::min<size_t>(r->count, Rec::kCapacity);
    for (size_t i = 0; i < n; ++i)
        std::memset(out->entries[i].b, 0xFF, 8);
    if (keepCount) out->count = r->count;
    if constexpr (std::is_same_v<Rec, FLASHDATASOC>) return CM_FlashInformationSend(out.get());
    if constexpr (std::is_same_v<Rec, FLASHDATASOC_KESTREL>)
        return CM_FlashInformationSend_KESTREL(out.get());
    if constexpr (std::is_same_v<Rec, FLASHDATASOCEX>) return CM_FlashInformationSend_ROBIN(out.get());
    if constexpr (std::is_same_v<Rec, FLASHDATASOC_SNAPSHOT>)
        return CM_FlashInformationSendSnapShot(out.get());
    return kFirmErrGeneral;
}

uint32_t QVFirmController::CM_FlashInformationClearSOC(const FLASHDATASOC* r) {
    return clearSimple(r, false);
}
uint32_t QVFirmController::CM_FlashInformationClearSOC_KESTREL(const FLASHDATASOC_KESTREL* r) {
    return clearSimple(r, false);
}
uint32_t QVFirmController::CM_FlashInformationClearSOC_ROBIN(const FLASHDATASOCEX* r) {
    return clearSimple(r, true);
}
uint32_t QVFirmController::CM_FlashInformationClearSOC_SnapShot(const FLASHDATASOC_SNAPSHOT* r) {
    return clearSimple(r, true);
}

template <typename Rec> uint32_t QVFirmController::clearKeeping(const Rec* r, Rec* out) {
    std::memset(out, 0, sizeof *out);
    const size_t n = std::min<size_t>(r->count, Rec::kCapacity);
    for (size_t i = 0; i < n; ++i) {
        const FlashEntry& e = r->entries[i];
        const uint8_t kind = e.kind();
        if (kind == kBlockBootArea || kind == kBlockAcfBoot || kind == kBlockFirmUpRoot ||
            kind == kBlockAcfImage) {
            std::memcpy(out->entries[i].b, e.b, 4);
            std::memcpy(out->entries[i].b + 4, e.b + 10, 4);
        } else {
            std::memset(out->entries[i].b, 0xFF, 8);
        }
    }
    out->count = r->count;
    return 0;
}

uint32_t QVFirmController::CM_FlashInformationClearSOC_FALCON(const FLASHDATASOC_FALCON* r) {
    auto out = std::make_unique<FLASHDATASOC_FALCON>();
    clearKeeping(r, out.get());
    return CM_FlashInformationSend_FALCON(out.get());
}

uint32_t QVFirmController::CM_FlashInformationClearSOC_PLOVER(const FLASHDATASOC_PLOVER* r) {
    auto out = std::make_unique<FLASHDATASOC_PLOVER>();
    clearKeeping(r, out.get());
    return CM_FlashInformationSend_PLOVER(out.get());
}

uint32_t QVFirmController::CM_CompareUpdateData(const uint8_t* workBuffer, const uint8_t* readData, uint16_t,
                                                uint32_t, uint32_t size) {
    if (size == 0) return 0;
    return std::memcmp(workBuffer + BlockWorkBuffers::kHeader, readData, size) == 0 ? 0 : kFirmErrGeneral;
}

uint32_t QVFirmController::CM_EMMCDATASAVE(uint32_t, const uint8_t*, uint8_t) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    return settleAfterWriteStart("CM_EmmcDataSaveStart: Sleep 6s Start");
}

} // namespace qv::firmware
