// The scanner's own buttons and multi-feed setting during a scan, and the ends of the helper
// programs: what the scanner's panel decided goes to the open window or to the end of the scan.

#include "QVScanRun.h"
#include "ResidentUtils.h"

#include "ErrorWindowLogic.h"
#include "QVErrorMessageWndController.h"
#include "QVFrontBackMergeWndController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "ScanWindows.h"
#include "WaitWindows.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"

namespace qv::resident::scan {

namespace {

constexpr char kPanelFinish[] = "FALCON Finish Scan";
constexpr char kPanelCancel[] = "FALCON Cancel Scan";
constexpr char kPanelFinishNormal[] = "FALCON Finish Scan Normal";
constexpr char kPanelMultiFeed[] = "FALCON MultiFeed Setting";

} // namespace

void QVScanRun::installPanelObservers() {
    // The last sheet has left the scanner: the scan window's stop buttons may go.
    m_panelObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ScanPaperOver"), nullptr,
        [this, alive = std::weak_ptr<int>(m_alive)](const Notification&) {
            if (!alive.lock() || !m_pScanWnd) return;
            PaperOverInputs in;
            in.hardwareType = m_ctl.m_ucHardWareType;
            in.continueScanSetting =
                int(m_ctl.profileCommonKeyValue(qv::config::kPcContinueScan).value_or(0));
            in.hasMobileDevice = m_ctl.activeDevice() != nullptr;
            // The run keeps no record of a mobile model's carrier-sheet halves: none is pending.
            in.a3HalfPending = false;
            m_pScanWnd->updateStatus(QStringLiteral("ScanPaperOver"), in);
        }));
    for (const char* name : {kPanelFinish, kPanelCancel, kPanelFinishNormal, kPanelMultiFeed}) {
        const QString n = QLatin1String(name);
        m_panelObservers.push_back(NotificationCenter::defaultCenter().addObserver(
            n, nullptr, [this, n, alive = std::weak_ptr<int>(m_alive)](const Notification& note) {
                if (alive.lock()) onPanelNotice(n, note.userInfo);
            }));
    }
}

void QVScanRun::onPanelNotice(const QString& name, const QVariantMap& userInfo) {
    // Only the scanners with a touch panel have these buttons.
    if (!m_ctl.activeDevice() || !isPanelGroup(m_ctl.m_ucHardWareType)) {
        QVLOG_WARN("ignored %s: the scanner has no panel.", qUtf8Printable(name));
        return;
    }
    if (name == QLatin1String(kPanelMultiFeed)) {
        if (!userInfo.isEmpty()) doWithMultifeedSetting(&userInfo);
    } else if (name == QLatin1String(kPanelFinishNormal)) {
        m_iScannerStatus = 2;
    } else if (name == QLatin1String(kPanelFinish)) {
        doWithFinishScanClickOnDevice();
    } else if (name == QLatin1String(kPanelCancel)) {
        doWithCancelScanClickOnDevice();
    }
}

void QVScanRun::doWithFinishScanClickOnDevice() {
    QVLOG_NOTICE("finish was pressed on the scanner.");
    m_iScannerStatus = 2;
    m_ui.m_iLCDSaveImage = 1;
    if (m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isWindowOpenning()) {
        m_pContinueScanMsgWnd->saveAction();
    } else if (!m_pFrontBackMergeWnd) {
        if (QVErrorMessageWndController* window = m_pErrMsgWnd.data()) {
            window->sendMFInfoByAction(false);
            if (window->sheetAttached())
                window->sheetAction(0);
            else
                window->saveAction();
        } else {
            // The page loop stops by itself; the server's report of the pages in hand decides with
            // the panel's answer.
            if (m_bHasMultiFeed) waitImageProcessComplete(3);
            return;
        }
    }
    m_ui.m_iLCDSaveImage = 0;
}

void QVScanRun::doWithCancelScanClickOnDevice() {
    QVLOG_NOTICE("cancel was pressed on the scanner.");
    m_iScannerStatus = 3;
    m_ui.m_iLCDSaveImage = 2;
    QVErrorMessageWndController* window = m_pErrMsgWnd.data();
    if (!window) {
        waitImageProcessComplete(3);
        return;
    }
    if (window->sheetAttached()) {
        window->sendMFInfoByAction(false);
        window->sheetAction(2);
    } else {
        window->cancelScanForFalcon();
    }
    m_ui.m_iLCDSaveImage = 0;
}

void QVScanRun::doWithMultifeedSetting(const QVariantMap* setting) {
    m_bHasMultiFeed = true;
    if (setting) m_bSaveMultiFeed = setting->value(QStringLiteral("MFeed Save Image")).toBool();
}

void QVScanRun::sendPanelMultiFeedDecision() {
    sendMFInfoToQvhImgMonitor(0, m_bSaveMultiFeed);
    m_bSaveMultiFeed = false;
    m_bHasMultiFeed = false;
}

void QVScanRun::closeAllWindows() {
    if (m_pScanWnd)
        cancelAndCloseScanWindow();
    else if (m_pContinueScanMsgWnd)
        m_pContinueScanMsgWnd->closeWindow();
    else if (m_pErrMsgWnd)
        m_pErrMsgWnd->closeWindow(); // its sheet ends with it
    else if (m_pFrontBackMergeWnd)
        m_pFrontBackMergeWnd->closeWindow();
    closeProgressWindow();
}

void QVScanRun::doWithDBRegistCrash() {
    closeAllWindows();
    QVLOG_ERROR("the registration engine ended while it registered the scan.");
    m_lastError = kErrRegisterQuit;
    m_ui.m_bIsScanning = false;
    m_hooks.onError(kErrRegisterQuit, kDevErrRegister);
    giveUpRegistration();
    // The engine's answer will not come: the scan ends as cancelled.
    m_ctl.finishScan(1, false, false);
}

void QVScanRun::giveUpRegistration() {
    // What the engine did not store is offered again by the engine; a part of the scan still kept
    // for the engine is offered now: delivered to a later engine, it would be the rest of a scan
    // that engine never had.
    const QString scanId = m_ctl.getUuidForDBRegist();
    if (m_hooks.keptMessages(scanId) != 0) m_hooks.offerKept(scanId);
    if (m_hooks.keptMessages(scanId) == 0) markEnded(true);
}

void QVScanRun::doWithImageProcessCrash() {
    closeAllWindows();
    QVLOG_ERROR("the image-processing server ended during the scan.");
    m_lastError = kErrImageServerQuit;
    m_ui.m_bIsScanning = false;
    m_hooks.onError(kErrImageServerQuit, 0);
    // A scan of which nothing was handed on is over: its work folder goes at the engine's next start.
    if (!m_ctl.m_bIsContentSend) markEnded(false);
    // Nothing else reports the end of this scan now: it ends as cancelled.
    m_ctl.finishScan(1, false, false);
}

} // namespace qv::resident::scan
