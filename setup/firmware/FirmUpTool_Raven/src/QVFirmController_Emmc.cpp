// The eMMC update sequences over USB: the whole image handed to the scanner in transfer records (with
// the sign file in Red mode), the write started, and the update judged by the version the scanner
// reports when it is back.

#include "qv/firmware/QVFirmController.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace qv::firmware {

namespace {

constexpr uint32_t kFail = 0xFFFFFFFF;
constexpr uint32_t kNotHandedOver = uint32_t(-14);
constexpr uint32_t kNotReadyAfterWrite = uint32_t(-3);
constexpr uint32_t KiB = 1024;

} // namespace

uint32_t QVFirmController::CM_DoEmmcDataSave(const uint8_t* data, uint32_t size, uint8_t type) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    const uint32_t units = (size + KiB - 1) / KiB;
    auto record = std::make_unique<tag_eMMC_Transfer_st>();
    uint32_t sent = 0; // KiB
    while (sent < units) {
        const uint32_t n = std::min<uint32_t>(units - sent, 254);
        std::memset(record->data, 0, size_t(n) * KiB);
        const size_t from = size_t(sent) * KiB;
        std::memcpy(record->data, data + from, std::min<size_t>(size_t(n) * KiB, size - from));
        record->total = units, record->position = sent, record->length = n;
        const uint32_t rc = m_RavenDevCtl->EMMCDataSaveEx(type, record.get());
        if (rc != 0) {
            FIRMLOG(rc, ("EMMCDataSaveEx err: " + std::to_string(rc)).c_str());
            return rc;
        }
        sent += n;
        g_stCBProgressPrm.nStatus = 2;
        UpdateCB(&g_stCBProgressPrm);
    }
    return 0;
}

uint32_t QVFirmController::CM_DoEmmcDataSaveForRed(const uint8_t* data, uint32_t size, uint8_t type) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    auto record = std::make_unique<tag_eMMC_Transfer_st>();
    uint32_t sent = 0;
    while (sent < size) {
        const uint32_t n = std::min<uint32_t>(size - sent, 32768);
        std::memcpy(record->data, data + sent, n);
        record->total = size, record->position = sent, record->length = n;
        const uint32_t rc = m_RavenDevCtl->EMMCDataSaveEx_PLOVER(type, record.get());
        if (rc != 0) {
            FIRMLOG(rc, ("EMMCDataSaveEx err: " + std::to_string(rc)).c_str());
            return rc;
        }
        sent += n;
        g_stCBProgressPrm.nStatus = 2;
        UpdateCB(&g_stCBProgressPrm);
    }
    return 0;
}

uint32_t QVFirmController::CM_DoEmmcDataSaveSign(const uint8_t* data, uint32_t size) {
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    if (size > tag_eMMC_Transfer_st::kDataSize) return kFirmErrGeneral;
    auto record = std::make_unique<tag_eMMC_Transfer_st>();
    std::memcpy(record->data, data, size);
    record->total = size, record->position = 0, record->length = size;
    const uint32_t rc = m_RavenDevCtl->EMMCDataSaveSign(record.get());
    if (rc != 0) {
        FIRMLOG(rc, ("EMMCDataSaveEx err: " + std::to_string(rc)).c_str());
        return rc;
    }
    g_stCBProgressPrm.nStatus = 2;
    UpdateCB(&g_stCBProgressPrm);
    return 0;
}

uint32_t QVFirmController::CM_EMMCUpdateForRedWithUSB() {
    const char* model = m_deviceType == kDevHarrier  ? "Harrier"
                        : m_deviceType == kDevPlover ? "Plover"
                        : m_deviceType == kDevRobin  ? "Robin"
                                                     : "";
    auto fail = [&](const char* what, uint32_t code) {
        FIRMLOG(code, (std::string(model) + " " + what + std::to_string(int32_t(code))).c_str());
        return code;
    };
    const QString path = getUpdateSignFileName(m_fileInputs);
    if (path.isEmpty()) return fail("getUpdateSignFileName err: ", kFail);
    const std::optional<QByteArray> sign = loadSourceFileData(path);
    if (!sign) return fail("fopen err: ", kFail);
    if (!m_RavenDevCtl) return kFirmErrGeneral;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(sign->constData());
    uint32_t rc = 0;
    if (m_deviceType == kDevHarrier) {
        rc = CM_DoEmmcDataSaveSign(data, uint32_t(sign->size()));
        if (rc != 0) return fail("CM_DoSignDataSave err: ", rc);
        rc = m_RavenDevCtl->ProgressStatusJudge();
    } else if (m_deviceType == kDevPlover || m_deviceType == kDevRobin) {
        rc = CM_DoEmmcDataSaveForRed(data, uint32_t(sign->size()), kEmmcSignData);
        if (rc != 0) return fail("CM_DoSignDataSave err: ", rc);
        rc = m_RavenDevCtl->ProgressStatusJudge_PLOVER();
    } else {
        return 0;
    }
    if (rc != 0) return fail("ProgressStatusJudge 0x28 err: ", rc);
    return 0;
}

uint32_t QVFirmController::CM_EMMCUpdatePaddingMain_HARRIER() {
    return emmcSequence(false);
}

uint32_t QVFirmController::CM_EMMCUpdatePaddingMain() {
    return emmcSequence(true);
}

uint32_t QVFirmController::emmcSequence(bool red) {
    auto trace = [&](const std::string& text) {
        if (logMode()) FIRMLOG(0, text.c_str());
    };
    trace(red ? "CM_EMMCUpdatePaddingMain Start" : "CM_EMMCUpdatePaddingMain_HARRIER Start");
    m_bfirmUpdateStatus = true;
    tag_CBProgressPrm_st& P = g_stCBProgressPrm;
    startProgress(&P, 1, 8);
    m_bUpdateFailed = false;
    const bool forced = m_updateMode == 1;
    QVDevCtlRaven* dev = m_RavenDevCtl;
    auto failure = [&](uint32_t code, const std::string& text, bool noUpdate) {
        if (!text.empty()) FIRMLOG(code, text.c_str());
        if (dev) dev->UnlockDeviceNow();
        m_bfirmUpdateStatus = false;
        double value = kProgressNoUpdate;
        if (!noUpdate) {
            m_bUpdateFailed = true;
            value = (!red && code == kNotHandedOver) ? kProgressNotHandedOver : kProgressFailed;
        }
        progressNotification(value);
        trace(red ? "CM_EMMCUpdatePaddingMain_PLOVER End" : "CM_EMMCUpdatePaddingMain_HARRIER End");
        return code;
    };
    auto codeText = [](const char* what, uint32_t rc) {
        return std::string(what) + std::to_string(int32_t(rc));
    };
    if (!dev) return failure(kFirmErrGeneral, "no device control", false);
    dev->LockDeviceRetry();

    const QString path = getUpdateFileName(m_fileInputs);
    if (path.isEmpty()) return failure(kFail, "getUpdateFileName err: lpszFileName == nil", false);
    const QString version = firmVer();
    if (version.isEmpty()) return failure(kFail, "getFileVersion err", false);
    P.nStatus = 1;
    UpdateCB(&P);

    auto scanner = std::make_unique<FLASHVERSIONSOC>();
    std::memset(scanner.get(), 0, sizeof *scanner);
    uint32_t rc = 0;
    auto readVersion = [&](FLASHVERSIONSOC* into) -> uint32_t {
        if (!red) return CM_GetFirmVersionSOC_HARRIER(into);
        auto info = std::make_unique<FLASHDATASOC_PLOVER>();
        std::memset(info.get(), 0, sizeof *info);
        return CM_GetTargetFlashInfo_PLOVER(into, info.get());
    };
    if (!red) {
        SRaven_HARDWARE_INFO hardware{};
        if ((rc = dev->GetHardwareInfo(&hardware)) != 0)
            return failure(rc, codeText("Update GetHardwareInfo err: ", rc), false);
        if ((rc = readVersion(scanner.get())) != 0)
            return failure(rc, codeText("CM_GetFirmVersion err: ", rc), false);
    } else {
        Curlew_DEVICE_STATUS status{};
        rc = dev->GetDeviceStatus(&status);
        if (rc != 0 || !dev->emmcUpdateFlag())
            return failure(rc, codeText("Update GetHardwareInfo err: ", rc), false);
        if ((rc = readVersion(scanner.get())) != 0)
            return failure(rc, codeText("CM_GetTargetFlashInfo err: ", rc), false);
    }
    const QString scannerMain =
        QString::fromLatin1(scanner->mainVersion, int(strnlen(scanner->mainVersion, 4)));
    if (!(isBootMode() || forced || QString::compare(scannerMain, version, Qt::CaseInsensitive) < 0))
        return failure(kFail,
                       "caseInsensitiveCompare err: cmpRst == NSOrderedSame || cmpRst == NSOrderedDescending",
                       true);

    const std::optional<QByteArray> file = loadSourceFileData(path);
    if (!file) return failure(kFail, "reader Data err", false);
    if (size_t(file->size()) < kMinEmmcImageSize)
        return failure(kFail, "reader Data err: sendDataLength < 0x300", false);
    // In Red mode the scanner takes the image only with its sign file: it must be there before the
    // first transfer.
    if (dev->emmcUpdateFlag()) {
        const QString signPath = getUpdateSignFileName(m_fileInputs);
        const std::optional<QByteArray> sign =
            signPath.isEmpty() ? std::nullopt : loadSourceFileData(signPath);
        if (!sign || sign->isEmpty()) return failure(kFail, "the sign file of the image is missing", false);
    }
    const uint8_t* data = reinterpret_cast<const uint8_t*>(file->constData());
    const uint32_t size = uint32_t(file->size());
    const bool writeForced = forced || isBootMode();

    if (!red) {
        P.ullOnePercentTime = 400;
        P.nUpdateTotalTime = 40000;
        P.nStatus = 2;
        UpdateCB(&P);
        if ((rc = CM_DoEmmcDataSave(data, size, kEmmcFirmData)) != 0)
            return failure(kNotHandedOver, codeText("CM_DoEmmcDataSave err: ", rc), false);
        P.nStatus = 2;
        UpdateCB(&P);
        if (dev->emmcUpdateFlag()) CM_EMMCUpdateForRedWithUSB();
        if ((rc = dev->EMMCWriteEx(writeForced ? 1 : 0, 254)) != 0) {
            rc = dev->DoCheckReturnError(rc);
            return failure(rc, codeText("EMMCWriteEx err: ", rc), false);
        }
    } else {
        P.ullOnePercentTime = 2400;
        P.nUpdateTotalTime = 240000;
        if ((rc = CM_FirmUpStart()) != 0) return failure(rc, codeText("CM_FirmUpStart err: ", rc), false);
        P.nStatus = 2;
        UpdateCB(&P);
        if ((rc = CM_DoEmmcDataSaveForRed(data, size, kEmmcFirmData)) != 0) {
            CM_FirmUpEnd();
            return failure(rc, codeText("CM_DoEmmcDataSave err: ", rc), false);
        }
        P.nStatus = 2;
        UpdateCB(&P);
        if (dev->emmcUpdateFlag()) CM_EMMCUpdateForRedWithUSB();
        const uint16_t mode = writeForced ? 1 : 2;
        rc = kErrNotReadyReply;
        for (int attempt = 0; attempt < 15; ++attempt) {
            if ((rc = dev->EMMCWriteEx_PLOVER(mode)) != 0) break;
            for (int poll = 0; poll < 401; ++poll) {
                rc = dev->EMMCWriteExForRecv(mode);
                P.nStatus = 2;
                UpdateCB(&P);
                if (rc != kErrStillWorking) break;
            }
            if (rc != kErrNotReadyReply) break;
            FIRMLOG(rc, codeText("CM_DoEmmcCetificationDataSave_PLOVER err: ", rc).c_str());
            m_clock->sleepMillis(200);
        }
        if (rc != 0) {
            FIRMLOG(rc, codeText("CM_DoEmmcCetificationDataSave_PLOVER err: ", rc).c_str());
            CM_FirmUpEnd();
            return failure(rc, codeText("EMMCWriteEx err: ", rc), false);
        }
    }

    // The scanner writes and restarts: wait for it, then ask what it runs.
    P.nStatus = 2;
    UpdateCB(&P);
    trace("CM_FlashUpdatePaddingMain_HARRIER: Sleep 20s Start");
    if (!red) dev->UnlockDeviceNow();
    for (int i = 0; i < 100; ++i) {
        m_clock->sleepMillis(200);
        P.nStatus = 4;
        UpdateCB(&P);
    }
    if (!red) dev->LockDeviceRetry();
    const uint64_t waitStart = m_clock->nowMicros();
    const uint64_t limit = (red ? 120ull : 1500ull) * 1000 * 1000;
    while (dev->TestUnitReady() != 0) {
        if (m_clock->nowMicros() - waitStart > limit)
            return failure(kNotReadyAfterWrite, std::string(), false);
        m_clock->sleepMillis(1000);
    }
    auto after = std::make_unique<FLASHVERSIONSOC>();
    std::memset(after.get(), 0, sizeof *after);
    if ((rc = readVersion(after.get())) != 0) return failure(rc, codeText("EMMCWriteEx err: ", rc), false);
    const QString afterMain = QString::fromLatin1(after->mainVersion, int(strnlen(after->mainVersion, 4)));
    // A scanner back at another version than the image's did not take the update: a failure.
    if (QString::compare(afterMain, version, Qt::CaseInsensitive) != 0)
        return failure(kFail, "caseAfterUpdateCompare err: cmpRst != NSOrderedSame", false);

    dev->UnlockDeviceNow();
    m_bfirmUpdateStatus = false;
    if (m_sink) m_sink->finishing(P.nFuncType);
    P.nStatus = 5;
    UpdateCB(&P);
    trace("CM_FlashUpdatePaddingMain_HARRIER End");
    return 0;
}

} // namespace qv::firmware
