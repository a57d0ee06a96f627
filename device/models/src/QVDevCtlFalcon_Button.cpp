// The touch-panel class's button and status watch: one poll of the hardware status every 100 ms on
// the daemon's button thread, following the reservation, occupancy, mode and panel requests.

#include "qv/device/QVDevCtlFalcon.h"

#include "PanelStatus.h"
#include "qv/device/DevLog.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";

uint64_t seconds(qv::Clock& c) {
    return c.nowMicros() / 1000000;
}
} // namespace

uint32_t QVDevCtlFalcon::DoButtonDectect(bool* pressed) {
    bool dummy = false;
    bool& out = pressed ? *pressed : dummy;
    out = false;
    QVTouchPanelHost* panel = PanelHost();
    const uint8_t t = m_ucHardWareType;

    // The pending profile user-id payload goes to the scanner at most every 10 seconds.
    if (panel && (t == 17 || t == 19 || t == 51)) {
        const QByteArray payload = panel->profileUserIdPayload();
        if (!payload.isEmpty()) {
            const uint64_t now = seconds(*m_clock);
            if (s_u64LastUserIDTime == 0) {
                s_u64LastUserIDTime = now;
            } else if (now >= s_u64LastUserIDTime + 10) {
                s_u64LastUserIDTime = now;
                if (!(m_host && m_host->currentHardwareType() == 51))
                    panel->doProfileConfiguration(0x1002, payload);
            }
        }
    }

    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    PanelStatus s{};
    if (const uint32_t rc = ReadPanelStatus(s, m_bScanning ? "Get Hardware Status" : nullptr); rc != QV_OK)
        return rc;
    const uint8_t* b = s.raw;
    const bool tamarack = IsTamarack();

    const bool active = panel && panel->isActiveDevice(this);
    auto cancelOrEnd = [&](bool cancel) {
        if (!panel) return;
        if (m_bMultiFeedSavePending) {
            panel->scanClickForMultiFeedSaveImage(this, s.saveMF);
            m_bMultiFeedSavePending = false;
        }
        if (DoEndJobAndReleaseAfterScan() == QV_OK && m_host) m_host->clearNeedSendEndJob();
        if (!panel->appErrForDevice()) cancel ? panel->scanCancel(this) : panel->scanEnd(this);
    };
    auto scanButtonAction = [&] {
        if (!panel) return;
        if (s.continueNoMF) panel->setDisableMFDetect();
        if (m_bMultiFeedSavePending) {
            if (!s.saveMF) ErrorDisplay(0xFFFF, panel->scannedPaperCount() - 1, true);
            panel->scanClickForMultiFeedSaveImage(this, s.saveMF);
            m_bMultiFeedSavePending = false;
        }
    };
    auto beginWithButtonReason = [&] {
        m_bForceBatchCommand = true;
        DoBatch(true);
        m_bForceBatchCommand = false;
    };
    auto storeOccupancy = [&] {
        m_ucStoredOccupied = s.occupied, m_ucStoredOverWifi = s.overWifi, m_uiStoredToolWord = s.toolWord();
        m_ucStoredByProfile = s.byProfile, m_ucStoredPanel = s.panelInUse,
        m_ucStoredCloudEnabled = s.cloudEnabled;
    };
    const bool storedCloudOccupied = (m_uiStoredToolWord >> 16) & 1;

    if (tamarack) {
        // Mode changes of the Harrier and Merlin.
        if (s.modeBit != bool(m_ucModeBit) || s.modeSelector != m_ucModeSelector) m_bModeChangePending = true;
        m_bSingleMode = s.modeSelector != 8;
        m_ucModeBit = s.modeBit, m_ucModeSelector = s.modeSelector;
        const int profileMode = panel ? panel->profileModeWithStatusInfo(b) : 0;
        if (t != 52 && m_bSingleMode && !m_bModeChangePending) {
            if (panel && !panel->hostInfoMatches(profileMode, s.hostInfo)) {
                if (m_bHostMatched) PostOccupy(false, true);
                m_ucStoredPanelBusy = s.panelBusy, m_ucStoredCloudEnabled = s.cloudEnabled;
                m_bHostMatched = false;
                return QV_OK;
            }
            if (!m_bHostMatched) PostOccupy(true, false);
            m_bHostMatched = true;
        }
        if (!s.panelBusy && m_bModeChangePending && panel) {
            panel->postNotification(panelnotes::DeviceModeChanged,
                                    {{"Host ID", s.hostInfo}, {"Device Single Mode", profileMode}});
            m_bModeChangePending = false;
        }
        if (s.profileSyncRequest) m_bProfileSyncPending = true;
        if (!s.panelBusy && panel && (m_bProfileSyncPending || !panel->profileSyncSucceeded())) {
            panel->postNotification(panelnotes::ProfileSync, {});
            m_bProfileSyncPending = false;
        }
        m_ucStoredPanelBusy = s.panelBusy, m_ucStoredCloudEnabled = s.cloudEnabled, m_ucStoredC7 = s.c7;
        if (s.cancelRequest && active) cancelOrEnd(true);
        if (s.endRequest && active) cancelOrEnd(false);
        if (s.scanButton && !s.cancelRequest) {
            if (s.errorNumber == 63)
                m_ucTemporaryDisable = t == 52 ? panel && panel->rppTemporaryDisabled() : s.tempDisable;
            scanButtonAction();
            m_bLongPageRequest = s.longPage;
            m_ucFeedModeSelector = s.feed1 ? 1 : s.feed2 ? 2 : 0;
            if (s.feed2) m_ucFeedModeValue = s.feedModeValue;
            if (m_host && !(panel && panel->stopScanForForceMerge())) m_host->scanClick(this);
            out = true;
            return QV_OK;
        }
        if (s.feed2 && !s.paperB && !s.cancelRequest && panel && active && !panel->stopScanForForceMerge()) {
            const uint32_t last = panel->lastQVReturn();
            if (!panel->panelErrorPending() && (last == 0 || last == QV_ERR_NO_PAPER) &&
                (panel->scanIntValue(12) == 8 || (m_host && m_host->checkCanContinueScan() == 2))) {
                m_ucFeedModeSelector = 2, m_ucFeedModeValue = s.feedModeValue;
                panel->scanClickForAutoFeed(this);
                out = true;
                return QV_OK;
            }
            if (s.errorNumber == 288 && panel->scanIntValue(12) == 1 && m_host &&
                m_host->checkCanContinueScan() == 3) {
                m_ucFeedModeSelector = 2, m_ucFeedModeValue = s.feedModeValue;
                m_host->scanClick(this);
                out = true;
            }
        }
        return QV_OK;
    }

    // Panel debounce: a panel-in-use bit that drops is held back for the rest of the second.
    if (m_ucStoredPanel && !s.panelInUse) {
        const uint64_t now = seconds(*m_clock);
        if (s_u64LastPanelTime != 0 && s_u64LastPanelTime != now) {
            s_u64LastPanelTime = 0;
        } else {
            if (s_u64LastPanelTime == 0) s_u64LastPanelTime = now;
            s.occupied = m_ucStoredOccupied, s.byTool = m_uiStoredToolWord & 1,
            s.panelInUse = m_ucStoredPanel;
        }
    }
    // The Plover's continue-end debounce.
    if (s.b0 && m_ucFeedModeSelector == 1 && panel && !panel->panelErrorPending() &&
        panel->lastQVReturn() == 0 && m_host && m_host->checkCanContinueScan() == 2 &&
        m_host->profileCommonKeyValue(16).value_or(0) == 1 && active) {
        const uint64_t now = seconds(*m_clock);
        if (s_u64LastExitTime == 0 || s_u64LastExitTime == now) {
            s_u64LastExitTime = now;
            s.b0 = false;
        } else {
            s_u64LastExitTime = 0;
        }
    } else {
        s_u64LastExitTime = 0;
    }
    // Mode change.
    if ((s.modeBit != bool(m_ucModeBit) || s.single != m_bSingleMode) && (!s.modeBit || s.single))
        m_bModeChangePending = true;
    m_ucModeBit = s.modeBit, m_bSingleMode = s.single;

    if ((m_bSingleMode && !m_bModeChangePending) || t == 50) {
        const uint64_t mine = panel ? panel->hostIdForBracken() : 0;
        if (s.hostId != mine) {
            if (m_bHostMatched) PostOccupy(false, true);
            storeOccupancy();
            m_bHostMatched = false;
            return QV_OK;
        }
        if (!m_bHostMatched) PostOccupy(true, false);
        m_bHostMatched = true;
        if (t == 50 && m_ucStoredCloudEnabled && panel && panel->qCloudMode() == 1 &&
            panel->ploverCloudFlag()) {
            panel->deviceChangeForQCloud(
                {{panelnotes::HardWareType, int(t)}, {panelnotes::IsDeviceConnect, false}});
            return QV_OK;
        }
        if (t == 50 && s.cloudOccupied) beginWithButtonReason();
        if (t == 50 && panel && !panel->deviceConnected()) {
            panel->setDeviceConnected(true);
            PostOccupy(true, false);
        }
        if ((m_ucStoredOccupied && !s.occupied && !m_ucStoredOverWifi && !s.cloudOccupied) ||
            (m_ucStoredByProfile && !s.byProfile) || (storedCloudOccupied && !s.cloudOccupied))
            beginWithButtonReason();
    }
    if (m_ucStoredPanel && !s.panelInUse && m_bModeChangePending && panel) {
        panel->postNotification(panelnotes::DeviceModeChanged,
                                {{"Host ID", qulonglong(s.hostId)},
                                 {"Device Single Mode", int(s.modeBit) + (m_bSingleMode ? 2 : 0)}});
        m_bModeChangePending = false;
    }
    m_ucStoredBit16_7 = s.bit16_7;
    if (m_ucStoredByProfile && !s.byProfile && panel) panel->postNotification(panelnotes::ProfileSync, {});
    const bool oldOccupied = m_ucStoredOccupied, oldByProfile = m_ucStoredByProfile;
    storeOccupancy();
    if (active) {
        if (!s.cloudOccupied && !s.occupied && !s.byProfile && s.cancelRequest) cancelOrEnd(true);
        if (s.endRequest && !oldOccupied && !storedCloudOccupied && !oldByProfile) cancelOrEnd(false);
    }
    if (s.scanButton) {
        if (t == 50 && active && panel->continueScanWindowOpen() && !s.occupied && !s.cloudOccupied &&
            s.paperB && !s.b0 && panel && panel->scanIntValue(12) == 5) {
            panel->postNotification(panelnotes::ButtonAtContinueScanWnd, {});
            return QV_OK;
        }
        if (!s.occupied && !s.cloudOccupied && !s.byProfile && !s.cancelRequest) {
            scanButtonAction();
            m_bLongPageRequest = s.longPage;
            if (t != 50 && t != 18) m_ucFeedModeSelector = s.feed1 ? 1 : s.feed2 ? 2 : 0;
            const bool skip = (m_ucFeedModeSelector == 2 && s.paperB && panel && panel->scanCanceled() &&
                               panel->lastQVReturn() == 0) ||
                              (panel && panel->stopScanForForceMerge());
            if (!skip && m_host) m_host->scanClick(this);
            out = true;
            return QV_OK;
        }
    }
    if (s.feed2 && !s.paperB && !s.cancelRequest && panel && !panel->panelErrorPending() && active &&
        !panel->stopScanForForceMerge()) {
        const uint32_t last = panel->lastQVReturn();
        if ((last == 0 || last == QV_ERR_NO_PAPER) &&
            (panel->scanIntValue(12) == 8 || (m_host && m_host->checkCanContinueScan() == 2))) {
            m_ucFeedModeSelector = 2;
            panel->scanClickForAutoFeed(this);
            out = true;
            return QV_OK;
        }
    }
    if (t == 50 && s.b0 && s.paperA && m_ucFeedModeSelector == 1 && panel && !panel->panelErrorPending() &&
        panel->lastQVReturn() == 0 && m_host && m_host->checkCanContinueScan() == 2 &&
        m_host->profileCommonKeyValue(16).value_or(0) == 1 && active) {
        panel->scanClickForAutoFeed(this);
        out = true;
    }
    return QV_OK;
}

void QVDevCtlFalcon::PostOccupy(bool connected, bool singleOccupy) {
    QVTouchPanelHost* panel = PanelHost();
    if (!panel) return;
    QVariantMap info{{panelnotes::HardWareType, int(m_ucHardWareType)},
                     {panelnotes::IsDeviceConnect, connected},
                     {panelnotes::Status, qlonglong(panel->deviceStatus())}};
    if (singleOccupy) info.insert(panelnotes::IsSingleOccupy, true);
    panel->postNotification(panelnotes::DeviceChangeOccupy, info);
}

uint32_t QVDevCtlFalcon::ReadPanelStatus(PanelStatus& s, const char* logName) {
    const uint32_t len = HardwareStatusLength();
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, uint8_t(len), 0};
    uint32_t got = 0;
    if (const uint32_t rc = Exchange(logName, cdb, 10, DataPhase::In, s.raw, len, &got, len); rc != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    DecodePanelStatus(s, m_ucHardWareType, m_nCloudServiceSetting);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::UpdateProfileModeFromStatus() {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
    PanelStatus s{};
    if (const uint32_t rc = ReadPanelStatus(s, nullptr); rc != QV_OK) return rc;
    m_bSingleMode = s.single;
    m_ucModeBit = s.modeBit;
    return QV_OK;
}

} // namespace qv::device
