// The touch-panel class's button and status watch: one poll of the hardware status every 100 ms on
// the daemon's button thread, following the reservation, occupancy, mode and panel requests.

#include "qv/device/QVDevCtlFalcon.h"

#include "qv/device/DevLog.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";

bool bit(const uint8_t* b, int byte, int n) {
    return (b[byte] >> n) & 1;
}

// The fields of the status the watch uses.
struct PanelStatus {
    uint8_t raw[48];
    bool paperA, paperB, b0, c7, longPage, scanButton, cloudEnabled;
    int errorNumber;
    bool bit16_7, occupied, overWifi, byTool, byFwTool, cloudOccupied, byCloudTool, byProfile;
    bool panelInUse, endRequest, cancelRequest, feed1, feed2, continueNoMF, saveMF, modeBit, single;
    uint64_t hostId;
    QString hostInfo;
    bool panelBusy, profileSyncRequest, feedModeValue, tempDisable;
    uint8_t modeSelector;
    uint32_t toolWord() const {
        return uint32_t(byTool) | uint32_t(byFwTool) << 8 | uint32_t(cloudOccupied) << 16 |
               uint32_t(byCloudTool) << 24;
    }
};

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
    {
        const uint32_t len = HardwareStatusLength();
        const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, uint8_t(len), 0};
        uint32_t got = 0;
        const uint32_t rc = Exchange(m_bScanning ? "Get Hardware Status" : nullptr, cdb, 10, DataPhase::In,
                                     s.raw, len, &got, len);
        if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    }
    const uint8_t* b = s.raw;
    const bool tamarack = IsTamarack();
    s.paperA = bit(b, 2, 7), s.paperB = bit(b, 3, 7), s.c7 = bit(b, 4, 7);
    s.b0 = t == 50 && !bit(b, 3, 5) && bit(b, 3, 0);
    s.longPage = bit(b, 4, 5), s.scanButton = bit(b, 4, 0);
    s.cloudEnabled = m_nCloudServiceSetting == 1 ? false : bit(b, 6, 5);
    s.errorNumber = tamarack ? int(uint32_t(b[10]) << 8 | b[11]) : int(int8_t(b[7]));
    s.bit16_7 = bit(b, 16, 7), s.occupied = bit(b, 16, 6), s.overWifi = bit(b, 16, 5),
    s.byTool = bit(b, 16, 4);
    s.byFwTool = bit(b, 16, 3);
    s.cloudOccupied = m_nCloudServiceSetting == 1 && !tamarack ? false : bit(b, 16, 2);
    s.byCloudTool = m_nCloudServiceSetting == 1 && !tamarack ? false : bit(b, 16, 1);
    s.byProfile = bit(b, 16, 0), s.panelInUse = bit(b, 20, 7);
    s.endRequest = bit(b, 14, 6), s.cancelRequest = bit(b, 14, 3), s.feed1 = bit(b, 14, 5),
    s.feed2 = bit(b, 14, 4);
    s.continueNoMF = bit(b, 21, 1), s.saveMF = bit(b, 21, 0), s.modeBit = bit(b, 21, 3),
    s.single = bit(b, 21, 4);
    s.hostId = 0;
    for (int i = 32; i < 40; ++i)
        s.hostId = (s.hostId << 8) | b[i];
    s.hostInfo = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b + 24), 16).toHex().toUpper());
    s.panelBusy = bit(b, 19, 7), s.profileSyncRequest = bit(b, 21, 5);
    s.modeSelector = b[21] & 0x18;
    s.feedModeValue = bit(b, 40, 0), s.tempDisable = bit(b, 40, 1);
    if (tamarack) s.modeBit = b[21] >= 0x40;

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
        if (t == 50 && s.cloudOccupied) beginWithButtonReason();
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
        if (t == 50 && active && m_host && m_host->checkCanContinueScan() == 2 && !s.occupied &&
            !s.cloudOccupied && s.paperB && !s.b0 && panel && panel->scanIntValue(12) == 5) {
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

} // namespace qv::device
