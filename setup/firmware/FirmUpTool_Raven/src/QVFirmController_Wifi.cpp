// The network update of the Harrier: the firmware uploaded to the scanner in chunks over REST (once
// more in smaller chunks when a chunk fails), its sign where the scanner wants one, the update
// started, and the scanner found again after its restart at the new version.

#include "qv/firmware/QVFirmController.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmFiles.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace qv::firmware {

namespace {

constexpr uint32_t kFail = 0xFFFFFFFF;
constexpr int32_t kUploadCancelled = -17;
constexpr int32_t kUploadChunkFailed = -18;
constexpr uint32_t kNotHandedOver = uint32_t(-14);
constexpr uint32_t kCancelled = uint32_t(-17);
constexpr uint32_t kConnectedOtherVersion = 0xF0000002;
constexpr uint32_t kConnectedAlreadyDone = 0xF0000003;
// How long the scanner may take to come back after the update.
constexpr uint64_t kReconnectLimitMicros = 240ull * 1000 * 1000;
// The elapsed time after which the cancel button is offered.
constexpr uint64_t kCancelOfferSeconds = 1200;

void log(const std::string& text, uint32_t code = 0) {
    FIRMLOG(code, text.c_str());
}

} // namespace

std::atomic<bool> QVFirmController::bCancelButtonShow{false};
std::atomic<bool> QVFirmController::bCancelButtonClick{false};
std::atomic<bool> QVFirmController::bCancelWhenUpload{false};
std::atomic<bool> QVFirmController::bCancelUpdating{false};
std::atomic<bool> QVFirmController::bCancelMSGShow{false};
tag_CBProgressPrm_st QVFirmController::g_stWifiCBProgressPrm;

void QVFirmController::startWifiProgress() {
    tag_CBProgressPrm_st& r = g_stWifiCBProgressPrm;
    r = tag_CBProgressPrm_st();
    r.nFuncType = 1;
    r.nPreRemainTime = -1;
    r.ullStartTime = getCurrentTimes();
    wifiUpdateCBForUpdate(&r);
}

void QVFirmController::wifiUpdateCBForUpdate(tag_CBProgressPrm_st* r) {
    const uint64_t now = getCurrentTimes();
    const double p = r->nStatus == 2 ? double(r->nCurrentPercent) : r->nStatus == 5 ? kProgressDone : 0;
    if (now - r->ullLastNotifyTime >= 10ull * 1000 * 1000) r->ullLastNotifyTime = now;
    publish(r, p, true, true, true);
}

int32_t QVFirmController::CM_DoEmmcDataUploadForWifi(const uint8_t* data, uint32_t size, int target,
                                                     int uploadType) {
    if (!m_NetworkDevCtl || !data) return kUploadChunkFailed;
    const uint32_t chunk = uploadType == 1 ? 2u * 1024 * 1024 : 128u * 1024;
    const uint32_t chunks = (size + chunk - 1) / chunk;
    const float percentPerChunk = chunks ? 90.0f / float(chunks) : 0;
    std::unique_ptr<tag_eMMCWifi_Transfer_st> record(new (std::nothrow) tag_eMMCWifi_Transfer_st);
    if (!record) {
        log("Failed to allocate memory");
        return 1;
    }
    record->total = size;
    record->position = 0;
    uint32_t remaining = size;
    for (uint32_t n = 1; remaining > 0; ++n) {
        const uint32_t length = std::min(remaining, chunk);
        std::memset(record->data, 0, chunk);
        std::memcpy(record->data, data + record->position, length);
        record->length = length;
        log("++++++Upload Count: " + std::to_string(n));
        const uint32_t rc = m_NetworkDevCtl->SendFirmForTamarack(*record, target);
        if (rc != 0) {
            log("EMMCDataSaveWifi err: " + std::to_string(int32_t(rc)), rc);
            return kUploadChunkFailed;
        }
        record->position += length;
        if (target == 1) {
            tag_CBProgressPrm_st& r = g_stWifiCBProgressPrm;
            const uint64_t now = getCurrentTimes();
            const uint64_t elapsedMs = now > r.ullStartTime ? (now - r.ullStartTime) / 1000 : 0;
            r.nCurrentPercent = int32_t(float(n) * percentPerChunk);
            r.nPreRemainTime = elapsedMs > uint64_t(INT32_MAX)
                                   ? INT_MAX
                                   : int32_t(uint64_t(chunks - n) * (elapsedMs / n) / 1000) + 40;
            log("g_stWifiCBProgressPrm.nPreRemainTime = " + std::to_string(r.nPreRemainTime));
            log("g_stWifiCBProgressPrm.nCurrentPercent = " + std::to_string(r.nCurrentPercent));
            r.nStatus = 2;
            wifiUpdateCBForUpdate(&r);
            const uint64_t sinceStart = now > nDoUpdateStartTime ? (now - nDoUpdateStartTime) / 1000000 : 0;
            if (!bCancelButtonShow && ((n >= 3 && r.nPreRemainTime >= int32_t(kCancelOfferSeconds)) ||
                                       sinceStart >= kCancelOfferSeconds)) {
                log("show cancel button");
                bCancelButtonShow = true;
                if (m_wizard.cancelButton) m_wizard.cancelButton(true, true);
            }
            if (bCancelButtonClick) {
                log("Clicked Cancel Button!");
                return kUploadCancelled;
            }
        }
        remaining -= length;
    }
    return 0;
}

uint32_t QVFirmController::wifiUpdateFailed(uint32_t code) {
    if (m_wizard.networkFlagOff) m_wizard.networkFlagOff();
    bRedUpdateOK = false;
    // The cancel confirmation decides first.
    while (bCancelMSGShow)
        m_clock->sleepMillis(1000);
    const bool cancelled = bCancelButtonClick || code == kCancelled;
    const uint32_t result = bCancelButtonClick ? kCancelled : code;
    const double value = code == kNotHandedOver ? kProgressNotHandedOver
                         : cancelled            ? kProgressCancelled
                                                : kProgressFailed;
    if (m_NetworkDevCtl) m_NetworkDevCtl->UnlockDevice();
    m_bUpdateFailed = true;
    m_bfirmUpdateStatus = false;
    progressNotification(value);
    log("CM_WifiUpdate_HARRIER End err", result);
    return result;
}

uint32_t QVFirmController::CM_WifiUpdate_HARRIER() {
    log("CM_WifiUpdate_HARRIER Start");
    m_bfirmUpdateStatus = true;
    m_bUpdateFailed = false;
    bCancelWhenUpload = true;
    startWifiProgress();
    QVFirmNetDevCtl* net = m_NetworkDevCtl;
    if (!net) return wifiUpdateFailed(kFirmErrGeneral);
    net->UnlockDevice();

    const QString file = getUpdateFileName(m_fileInputs);
    if (file.isEmpty()) {
        log("getUpdateFileName err: lpszFileName == nil");
        return wifiUpdateFailed(kFail);
    }
    const std::optional<QByteArray> firmware = loadSourceFileData(file);
    if (!firmware || firmware->isEmpty()) return wifiUpdateFailed(kFail);

    log("CM_WifiUpdate_HARRIER Upload firm data Start");
    int uploadType = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(firmware->constData());
    const auto size = uint32_t(firmware->size());
    int32_t rc = CM_DoEmmcDataUploadForWifi(bytes, size, 1, uploadType);
    if (rc == kUploadChunkFailed) {
        // Once more on a new session, in smaller chunks.
        if (net->ReleaseScanner(true) == 0) net->deleteSession();
        if (net->createSession(gbDeviceInfo) == 0) {
            net->CreateDeviceForFirmUp();
            startWifiProgress();
            uploadType = 2;
            rc = CM_DoEmmcDataUploadForWifi(bytes, size, 1, uploadType);
        }
    }
    if (rc != 0) {
        uint32_t code;
        if (bCancelButtonClick) {
            log("upload firm cancel");
            net->ReleaseScanner(true);
            code = kCancelled;
        } else {
            log("upload firm err");
            code = kNotHandedOver;
        }
        bCancelWhenUpload = false;
        return wifiUpdateFailed(code);
    }
    bCancelWhenUpload = false;
    bCancelUpdating = true;
    if (m_wizard.cancelButton) m_wizard.cancelButton(bCancelButtonShow, false);

    if (net->m_bEmmcUpdate) {
        const QString signFile = getUpdateSignFileName(m_fileInputs);
        if (signFile.isEmpty()) {
            log("getUpdateSignFileName err: lpszFileNameSign == nil");
            return wifiUpdateFailed(kFail);
        }
        const std::optional<QByteArray> sign = loadSourceFileData(signFile);
        if (!sign || sign->isEmpty()) return wifiUpdateFailed(kFail);
        if (CM_DoEmmcDataUploadForWifi(reinterpret_cast<const uint8_t*>(sign->constData()),
                                       uint32_t(sign->size()), 2, uploadType) != 0) {
            log("upload sign err: lpszFileName == nil");
            return wifiUpdateFailed(kFail);
        }
    }

    const uint32_t update = net->doFirmUpdateForTamarack();
    if (update != 0) {
        log("CM_WifiUpdate_HARRIER doFirmUpdate err release", update);
        net->ReleaseScanner(true);
        return wifiUpdateFailed(update);
    }
    log("CM_WifiUpdate_HARRIER doFirmUpdate OK");
    tag_CBProgressPrm_st& r = g_stWifiCBProgressPrm;
    r.nPreRemainTime = 40;
    for (int i = 0; i <= 40; ++i) {
        r.nStatus = 2;
        r.nCurrentPercent = int32_t(90 + i * 0.25);
        wifiUpdateCBForUpdate(&r);
        m_clock->sleepMillis(1000);
        --r.nPreRemainTime;
    }

    if (!isAllRed) bRedUpdateOK = true;
    log("CM_WifiUpdate_HARRIER doFirmUpdate search scanner");
    const uint64_t loopStart = getCurrentTimes();
    for (;;) {
        wifiUpdateCBForUpdate(&r);
        const uint32_t found =
            m_wizard.connectToWifiScanner ? m_wizard.connectToWifiScanner() : kFirmErrGeneral;
        if (found != 0 && found != kConnectedOtherVersion && found != kConnectedAlreadyDone) {
            if (getCurrentTimes() - loopStart > kReconnectLimitMicros) {
                log("CM_WifiUpdate_HARRIER doFirmUpdate connect scanner fail", found);
                return wifiUpdateFailed(kFirmErrGeneral);
            }
            m_clock->sleepMillis(1000);
            continue;
        }
        log("CM_WifiUpdate_FALCON doFirmUpdate connect scanner OK");
        if (found == kConnectedOtherVersion) {
            log("CM_WifiUpdate_HARRIER doFirmUpdate checkFirmVersion version err");
            return wifiUpdateFailed(kConnectedOtherVersion);
        }
        if (found == 0) {
            const int same = m_wizard.checkFirmVersion ? m_wizard.checkFirmVersion() : -1;
            if (same != 1) {
                // Back at another version, or not told: the update did not take.
                log(same == 0 ? "CM_WifiUpdate_HARRIER doFirmUpdate checkFirmVersion version err"
                              : "CM_WifiUpdate_HARRIER doFirmUpdate checkFirmVersion err");
                return wifiUpdateFailed(kFail);
            }
            log("CM_WifiUpdate_HARRIER doFirmUpdate checkFirmVersion OK");
            log("CM_WifiUpdate_HARRIER End");
        }
        break;
    }
    net->UnlockDevice();
    m_bfirmUpdateStatus = false;
    if (m_sink) m_sink->finishing(r.nFuncType);
    r.nStatus = 5;
    wifiUpdateCBForUpdate(&r);
    return 0;
}

} // namespace qv::firmware
