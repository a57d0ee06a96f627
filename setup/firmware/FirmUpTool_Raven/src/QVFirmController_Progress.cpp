// The USB progress record: its percent, what is published and when, and the remaining-time estimate.

#include "qv/firmware/QVFirmController.h"

#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"

#include <algorithm>

namespace qv::firmware {

tag_CBProgressPrm_st QVFirmController::g_stCBProgressPrm;

QString QVFirmController::localized(const char* key) const {
    return m_localize ? m_localize(key) : QString::fromLatin1(key);
}

void QVFirmController::startProgress(tag_CBProgressPrm_st* r, int funcType, uint32_t step) {
    *r = tag_CBProgressPrm_st();
    r->nFuncType = funcType;
    r->nStatus = 0;
    r->nPreRemainTime = -1;
    r->ullStartTime = getCurrentTimes();
    r->nStep = step;
    UpdateCB(r);
}

void QVFirmController::progressNotification(double value) {
    if (m_sink) m_sink->progress(value, g_stCBProgressPrm.nFuncType);
}

void QVFirmController::UpdateCB(tag_CBProgressPrm_st* r) {
    const uint64_t now = getCurrentTimes();
    const uint64_t elapsed = now > r->ullStartTime ? (now - r->ullStartTime) / 1000 : 0; // ms
    double p = 0;
    switch (r->nStatus) {
    case 0:
    case 1:
        p = 0;
        break;
    case 5:
        p = kProgressDone;
        break;
    case 6:
        if (r->nReceivedSize != 0 && r->nTotalSize != 0) {
            p = r->nReceivedSize / (r->nTotalSize / 100.0);
            if (p < 10 && elapsed > 0) {
                const uint64_t rate = r->nReceivedSize / elapsed;
                if (rate > 0) {
                    r->nUpdateTotalTime = int32_t(r->nTotalSize / rate);
                    r->ullOnePercentTime = uint64_t(r->nUpdateTotalTime / 100);
                }
            }
        }
        break;
    case 7: {
        // The download helper's percent; the rate of its first tenth sets the total time.
        p = gbDLPerByWizard;
        if (p < 10 || r->nUpdateTotalTime == 0) {
            const double ms = double(now > r->ullStartTime ? now - r->ullStartTime : 0) / 1000.0;
            if (ms > 0) {
                const double rate = p / ms;
                if (rate > 0) r->nUpdateTotalTime = int32_t(100 / rate);
            } else {
                FIRMLOG(kFirmErrGeneral, "时间差应大于0，请检查时间参数!");
            }
        }
        break;
    }
    default: {
        p = r->nBasePercent;
        if (r->ullOnePercentTime != 0) p = r->nBasePercent + double(elapsed / r->ullOnePercentTime);
        int cap = 100;
        if (m_deviceType == kDevRaven || m_deviceType == kDevKestrel) {
            if (r->nStep == 1) cap = 30;
            if (r->nStep == 2) cap = 75;
            if (r->nStep == 4) cap = 95;
        } else if (m_deviceType == kDevRobin && !(m_RavenDevCtl && m_RavenDevCtl->emmcUpdateFlag())) {
            if (r->nStep == 8) cap = 25;
            if (r->nStep == 16) cap = 45;
            if (r->nStep == 32) cap = 85;
        }
        p = std::min<double>(p, cap);
        break;
    }
    }
    bool forced = false;
    if (now - r->ullLastNotifyTime >= 10ull * 1000 * 1000) {
        forced = true;
        r->ullLastNotifyTime = now;
    }
    const bool always = r->nStatus == 0 || r->nStatus == 1 || r->nStatus == 6 || r->nStatus == 7;
    publish(r, p, always, forced, false);
}

void QVFirmController::publish(tag_CBProgressPrm_st* r, double p, bool always, bool forced,
                               bool zeroCalculating) {
    int status = r->nStatus;
    if (!always) {
        if (!forced && p <= r->nCurrentPercent) return;
        if (status != 2 && status != 3 && status != 4)
            status = (p >= 80 && p < 90) ? 3 : (p >= 90 && p <= 100) ? 4 : 2;
    }
    if (m_sink) {
        m_sink->dockProgress(int(p), r->nFuncType, status);
        m_sink->progress(p, r->nFuncType);
        QString text;
        if (zeroCalculating ? p <= 0 : p < 10)
            text = localized("UPDATE_PROC_REMAIN_TIME") + localized("UPDATE_PROC_CALCULATING");
        else if (p == 100)
            text = localized("UPDATE_PROC_REMAIN_TIME") + localized("UPDATE_PROC_FINISHING");
        m_sink->remainTime(text, r->nFuncType);
    }
    r->nCurrentPercent = int(p);
}

void QVFirmController::wifiUpdateCB(tag_CBProgressPrm_st* r) {
    const uint64_t now = getCurrentTimes();
    const uint64_t elapsed = now > r->ullStartTime ? (now - r->ullStartTime) / 1000 : 0; // ms
    double p = 0;
    switch (r->nStatus) {
    case 0:
    case 1:
        break;
    case 5:
        p = kProgressDone;
        break;
    case 6:
        if (r->nTotalSize != 0) p = int(double(r->nReceivedSize) / r->nTotalSize * 100);
        if (p <= 9 && elapsed > 0) {
            const uint64_t rate = r->nReceivedSize / elapsed;
            if (rate > 0) {
                r->nUpdateTotalTime = int32_t(r->nTotalSize / rate);
                r->ullOnePercentTime = uint64_t(r->nUpdateTotalTime / 100);
            }
        }
        break;
    default:
        r->nBasePercent = r->nCurrentPercent;
        p = r->nCurrentPercent;
        if (r->ullOnePercentTime != 0)
            p += double((int64_t(r->nUpdateTotalTime) - r->nPreRemainTime) / int64_t(r->ullOnePercentTime));
        p = std::min(p, 100.0);
        break;
    }
    bool forced = false;
    // A transfer in progress is never forced.
    if (r->nStatus != 2 && now - r->ullLastNotifyTime >= 10ull * 1000 * 1000) {
        forced = true;
        r->ullLastNotifyTime = now;
    }
    publish(r, p, r->nStatus == 0 || r->nStatus == 1 || r->nStatus == 6, forced, false);
}

void QVFirmController::progressWifiRemainTime(tag_CBProgressPrm_st* r) {
    if (r->nCurrentPercent < 11 || r->nCurrentPercent > 99) return;
    const uint64_t now = getCurrentTimes();
    const int64_t elapsed = int64_t(now > r->ullStartTime ? (now - r->ullStartTime) / 1000 : 0);
    r->nUpdateTotalTime = int32_t(elapsed * 100 / r->nCurrentPercent + 10);
    const int estimate = int(std::max<int64_t>(0, (int64_t(r->nUpdateTotalTime) - elapsed) / 1000));
    const int shown = r->nFuncType != 0 ? smoothRemain(estimate, r->nPreRemainTime) : estimate;
    r->nPreRemainTime = shown;
    if (m_sink) m_sink->remainTime(remainTimeText(shown), r->nFuncType);
}

void QVFirmController::progressWifiUpdateRemainTime(tag_CBProgressPrm_st* r) {
    if (r->nCurrentPercent > 99) return;
    int remain;
    if (r->nPreRemainTime == -1) {
        const uint64_t now = getCurrentTimes();
        const int64_t elapsed = int64_t(now > r->ullStartTime ? (now - r->ullStartTime) / 1000 : 0);
        remain = int((int64_t(r->nUpdateTotalTime) - elapsed) / 1000);
    } else if (m_deviceType != kDevHarrier) {
        remain = r->nPreRemainTime - 1;
        if (r->ullOnePercentTime != 0)
            r->nCurrentPercent =
                int32_t((int64_t(r->nUpdateTotalTime) - remain) / int64_t(r->ullOnePercentTime));
    } else {
        // The Harrier's sequence counts down itself.
        remain = r->nPreRemainTime;
    }
    const int shown = std::max(remain, 0);
    r->nPreRemainTime = shown;
    if (!m_sink) return;
    m_sink->remainTime(r->nCurrentPercent == 0
                           ? localized("UPDATE_PROC_REMAIN_TIME") + localized("UPDATE_PROC_CALCULATING")
                           : remainTimeText(shown),
                       r->nFuncType);
}

void QVFirmController::startRemainTimer(void (QVFirmController::*estimator)(tag_CBProgressPrm_st*),
                                        tag_CBProgressPrm_st* r) {
    m_updateRemainTimer.start(1.0, true, [this, estimator, r] { (this->*estimator)(r); });
}

void QVFirmController::setUpTimer() {
    m_progressIndTimeOut.start(getTimeOutValue(m_bundleInfo), false, [this] { progressIndTimeOut(); });
}

void QVFirmController::setUpTimerForDownload() {
    m_progressIndTimeOut.start(getTimeOutValueForDownload(m_bundleInfo), false,
                               [this] { progressIndTimeOut(); });
}

void QVFirmController::setUpTimerForWifiDownload() {
    m_progressIndTimeOut.start(getTimeOutValueForDownload(m_bundleInfo), false,
                               [this] { progressIndTimeOutWifi(); });
}

void QVFirmController::progressIndTimeOut() {
    if (g_stCBProgressPrm.nFuncType == 1) {
        FIRMLOG(kFirmErrGeneral, "The update ran out of time");
        m_bfirmUpdateStatus = false;
        m_updateThreadCancelled = true;
        // The device is left unlocked for the next attempt.
        for (qv::device::QVUSBDriver* driver : {m_RavenDevCtl ? m_RavenDevCtl->Driver() : nullptr,
                                                m_GannetDevCtl ? m_GannetDevCtl->Driver() : nullptr}) {
            if (!driver) continue;
            driver->UnlockInterface();
            driver->UnlockDevice();
        }
    }
    if (m_sink) m_sink->progress(kProgressFailed, g_stCBProgressPrm.nFuncType);
}

void QVFirmController::progressIndTimeOutWifi() {
    if (m_sink) m_sink->progress(kProgressReset, g_stWifiCBProgressPrm.nFuncType);
    m_wifidownloadTimeout = true;
}

int QVFirmController::smoothRemain(int estimate, int previous) {
    int s = estimate;
    if (previous != -1) s = previous < 2 ? 0 : previous - 1;
    if (estimate < 0.8 * s || estimate > 1.2 * s) s = estimate + (s - estimate) / 2;
    return s;
}

QString QVFirmController::remainTimeText(int seconds) const {
    const int m = seconds < 3600 ? seconds / 60 : (seconds / 60) % 60;
    const int s = seconds % 60;
    // Without the program's table the keys stand for the texts, with their places added.
    QString format = localized(m != 0 ? "UPDATE_REMAIN_TIME_MINUTE_SECOND" : "UPDATE_REMAIN_TIME_SECOND");
    if (!format.contains(QLatin1Char('%')))
        format += m != 0 ? QStringLiteral(" %1 %2") : QStringLiteral(" %1");
    const QString part = m != 0 ? format.arg(m).arg(s) : format.arg(s);
    return localized("UPDATE_PROC_REMAIN_TIME") + part;
}

void QVFirmController::progressRemainTime(tag_CBProgressPrm_st* r) {
    if (r->nCurrentPercent < 11 || r->nCurrentPercent > 99) return;
    const uint64_t now = getCurrentTimes();
    const int64_t elapsed = int64_t(now > r->ullStartTime ? (now - r->ullStartTime) / 1000 : 0);
    const int estimate = int(std::max<int64_t>(0, (int64_t(r->nUpdateTotalTime) - elapsed) / 1000));
    int shown = estimate;
    if (m_deviceType == kDevRobin)
        shown = r->nPreRemainTime == -1 ? estimate : std::max(0, r->nPreRemainTime - 1);
    else
        shown = smoothRemain(estimate, r->nPreRemainTime);
    r->nPreRemainTime = shown;
    if (m_sink) m_sink->remainTime(remainTimeText(shown), r->nFuncType);
}

} // namespace qv::firmware
