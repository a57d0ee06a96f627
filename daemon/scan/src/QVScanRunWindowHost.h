#pragma once

// What the scan's windows ask of the run that opened them: the error and continue-scan window's
// host and the merge window's host, answered by the run. Main thread only.

#include "Alerts.h"
#include "QVErrorMessageWndController.h"
#include "QVFrontBackMergeWndController.h"
#include "QVScanController.h"
#include "QVScanRun.h"
#include "QVUIController.h"
#include "ScanModels.h"
#include "ScanSettingsKeys.h"
#include "WaitWindows.h"

#include "ConfigKeys.h"
#include "Contracts.h"
#include "QVLog/QVLog.h"

#include "qv/device/QVDevCtl.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace qv::resident::scan {

// What the scan's windows ask of the run.
class QVScanRun::WindowHost final : public ErrorWindowHost, public MergeWindowHost {
public:
    explicit WindowHost(QVScanRun& run) : r(run) {}

    // ---- both windows
    void windowTypeChanged(int type) override {
        if (type != 0)
            r.m_ui.setWindowTypeWhenWindowOpen(type);
        else
            r.m_ui.setWindowTypeWhenWindowClose();
    }

    // ---- the error and continue-scan window
    void continueAnswerChanged(bool continueWindow, int answer) override {
        (continueWindow ? r.m_iContinueWindowAnswer : r.m_iErrorWindowAnswer) = answer;
    }
    int hardwareType() const override { return r.m_ctl.m_ucHardWareType; }
    // Going on from a window while the scan asks for text recognition and its language package is
    // missing reports that once instead (the scan then stops there).
    bool languagePackageErrorShown() override {
        const CropScanningSettings& c = r.m_cropSettings;
        if ((c.iIsDoMarkerOCR != 1 && c.iIsDoSearchablePDF != 1) || r.m_ctl.m_bLanguagePackageExist ||
            r.m_bLanguagePackageErrorShowed)
            return false;
        r.m_bLanguagePackageErrorShowed = true;
        r.m_lastError = kWndLanguagePackage;
        r.m_ui.m_bErrorWindowOpen = true;
        r.m_hooks.onErrorWindow(kWndLanguagePackage);
        return true;
    }
    // The type of the device the user interface lists as connected (0: none).
    int connectedDeviceType() const override {
        const std::vector<device::QVDevCtl*> list = r.m_ui.createCurrentDeviceList();
        return list.empty() ? 0 : int(list.front()->HardwareType());
    }
    bool showProgressWindow() const override {
        const QVariant show =
            r.m_config ? r.m_config->commonValue(qv::config::kComShowProgressWindow) : QVariant();
        return show.isValid() && show.toInt() == 1;
    }
    QRect progressWindowScreenArea() const override {
        // The progress window's screen: where it is, or where it would open.
        QRect frame;
        if (r.m_pProgressWnd) {
            frame = r.m_pProgressWnd->frameGeometry();
        } else {
            QVWaitForMacOCRWndController probe;
            probe.setWindowRect();
            frame = probe.frameGeometry();
        }
        const QScreen* s = QGuiApplication::screenAt(frame.center());
        if (!s) s = QGuiApplication::primaryScreen();
        return s ? s->availableGeometry() : QRect();
    }
    void continueScanWindowShown(bool shown) override { r.m_ui.m_bContinueScanWindowOpen = shown; }
    bool cropWindowOpenedBefore() const override { return r.m_ctl.isCropWndOpenedBefore(); }
    std::optional<int> lastPaperMode() const override {
        int mode = 0;
        connection::QVSettingCommands* commands = r.m_ctl.settingCommands();
        if (!commands || commands->DoGetLastScanSetPaperMode(&mode) != 0) {
            QVLOG_WARN("get last Scan set paper mode failed.");
            return std::nullopt;
        }
        return mode;
    }
    bool deviceConnected() const override {
        const device::QVDevCtl* device = r.m_ctl.activeDevice();
        return device && device->DeviceOpened();
    }
    void openReplacementError(int32_t code, int64_t secondary) override { r.doWithError(code, secondary); }
    bool waitsForImageProcess(int32_t code) override {
        if (code != 42 || !r.m_bIsNeedShowDBRegistError || !r.m_ocr->isServerAlive()) return false;
        r.waitImageProcessComplete(3);
        return true;
    }
    bool openedPendingImageOrDBError() override { return r.checkAndOpenImageOrDBErrorWindow(); }
    void continueScan(bool) override { r.continueScan(); }
    void markSheetsContinued() override { r.m_ctl.flushScanPapeNumber(); }
    void endScan(int32_t code, bool needDelete) override { r.doWithScanCancel(needDelete, code); }
    void saveRetry() override { r.dowithSaveRetry(); }
    void skipBackFace() override { r.sendSkipScanBackFaceToMonitor(); }
    void sendMobileJobEnd() override { r.sentJobEndCommandForFinch(); }
    void openFrontBackMerge() override { r.openFrontBackMergeWindow(); }
    void sendEndInfoToMonitor() override { r.sendEndInfoToMonitor(false); }
    // Nothing was scanned, so nothing is kept.
    void reportNoSheetScanned() override { r.doWithScanCancel(true, 0); }
    bool registrationRunning() const override { return r.m_hooks.registerRunning(); }
    bool imageProcessRunning() const override { return r.m_ocr->isServerAlive(); }
    uint32_t sessionPageCount() const override { return uint32_t(std::max(0, r.m_ctl.m_uiScannedPageCount)); }
    void setSessionPageCount(uint32_t pages) override { r.m_ctl.m_uiScannedPageCount = int(pages); }
    int scannedPaperCount() const override { return int(r.m_uiScannedPaperCount.load()); }
    bool needOpenMultiFeedWindow() const override { return r.m_ui.m_bNeedOpenMultiFeedWindow; }
    void setNeedOpenMultiFeedWindow(bool on) override { r.m_ui.m_bNeedOpenMultiFeedWindow = on; }
    void sendMultiFeedInfo(int, int pageIndex, bool keep) override {
        r.sendMFInfoToQvhImgMonitor(pageIndex, keep);
    }
    // What the scanner's panel answered to its multi-feed.
    bool panelSaveMultiFeed() const override { return r.m_bSaveMultiFeed; }
    void clearPanelSaveMultiFeed() override { r.m_bSaveMultiFeed = false; }
    void clearMultiFeedState() override {
        r.m_bHasMultiFeed = false;
        r.m_bSaveMultiFeed = false;
    }
    QString tempSavePath() const override { return r.getTempSavePath(); }
    void openHelpPage(const QString& topic) override { LocateHelpPage(topic); }
    int continueScanSetting() const override {
        return int(r.m_ctl.profileCommonKeyValue(kPcContinueScan).value_or(0));
    }
    // The scan settings' continue mode (1 turn the page over, else scan again after the timer).
    int continueScanMode() const override { return r.m_cropSettings.iContinueScanMode; }
    // Which half of an A3 carrier sheet of a mobile model is done (1 the first, 2 the second).
    int scanFinishFlag() const override { return int(r.m_ctl.a3ScanFinishFlag()); }
    bool finchA3Half() const override {
        const int half = scanFinishFlag();
        return isMobileGroup(r.m_ctl.m_ucHardWareType) && (half == 1 || half == 2);
    }
    // Finish on a held half stops the scan: the half has no page of its own.
    void finishFinchA3Half() override { r.cancelScan(); }
    bool waitsForBackFace() const override {
        return r.m_ctl.isForceDoubleFace() && r.m_ctl.isNeedWaitScanBackFace();
    }
    // The profile continues scanning: the back side may be left out.
    bool skipBackFaceOffered() const override { return continueScanSetting() == 1; }

    // ---- the force-merge notice
    ForceMergeInputs forceMergeInputs() const override {
        ForceMergeInputs in;
        in.supportsFixedPositionUnite = QVUIController::isSupportFixedPositionUnite(r.m_ctl.m_ucHardWareType);
        in.docuniteMode = r.m_cropSettings.iDocuniteMode;
        in.doA3AutoMerge = r.m_ui.m_iDoA3AutoMerge;
        return in;
    }
    bool manualMerge() const override { return r.m_ui.m_bManualMerge; }
    // Both windows: the error window resets it to 0, the merge window to -99.
    void setDoA3AutoMerge(int value) override { r.m_ui.m_iDoA3AutoMerge = value; }

    // ---- the multi-feed and paper-protection boxes: the coordinator keeps their answers, which
    // the device layer reads when it starts the next sheet.
    bool needSaveMultiFeed() const override { return r.m_ui.isNeedSaveMultiFeed(); }
    void setNeedSaveMultiFeed(bool on) override { r.m_ui.setNeedSaveMultiFeed(on); }
    bool rppTemporaryDisabled() const override { return r.m_ui.isRPPTemporaryDisabled(); }
    void setRPPTemporaryDisabled(bool on) override { r.m_ui.setRPPTemporaryDisabled(on); }
    void setDisablePaperProtect(bool on) override { r.m_ui.setRPPTemporaryDisabled(on); }
    // A panel model keeps its multi-feed choice pending until it is told the boxes' answers.
    void notifyMultiFeedSetting(bool noWindow, bool save) override {
        if (connection::QVSettingCommands* commands = r.m_ctl.settingCommands())
            commands->DoNotifyMultifeedSetting(noWindow, save);
    }

    // ---- a scanner over the network, and one that went away while the window was open
    bool wifiConnected() const override { return r.m_ctl.isWifiConnected(); }
    void cancelWifiRead() override {
        if (connection::QVSettingCommands* commands = r.m_ctl.settingCommands())
            commands->cancelReadForRobinWifi();
    }
    DisconnectInputs disconnection() const override {
        DisconnectInputs in;
        in.mobileOccupies = r.m_ui.isMobileOccupy();
        in.occupyStatus = r.m_ui.m_iOccupyStatus;
        in.cloudOccupies = r.m_ui.isDeviceQCloudOccupied();
        const connection::QVPowerHandler* power = r.m_ctl.powerHandler();
        in.bySleep = power && power->deviceNotConnectBySleep();
        // The Wi-Fi disconnection is answered once.
        in.afterWifiDisconnect = r.m_ui.getDeviceWifiDisconnect();
        if (in.afterWifiDisconnect) r.m_ui.setDeviceWifiDisconnect(false);
        in.batteryOut = r.m_ui.getBatteryLostDisconnect();
        return in;
    }

    // ---- the merge window
    void setStopScanForForceMerge(bool on) override { r.m_ui.m_bStopScanForForceMerge = on; }
    // 2 while the scanner's finish button ends the scan: the stop for the merge then stays.
    int scannerStatus() const override { return r.m_iScannerStatus; }
    void send(int row, const QVariantMap& message) override { r.sendRow(row, message); }
    void waitImageProcessComplete(int reason) override { r.waitImageProcessComplete(reason); }
    void openContinueScanWindow(int32_t code, int64_t secondary) override {
        r.openContinueScanWindow(code, secondary);
    }

private:
    QVScanRun& r;
};

} // namespace qv::resident::scan
