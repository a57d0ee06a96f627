// The progress window of a scan as the run drives it: opened once the scanner has its settings,
// the sheets scanned and the server's pages and thumbnails while the scan runs, the scan's end, and
// the finishing steps shown before the window closes at the registration's end.

#include "QVScanRun.h"

#include "Contracts.h"
#include "QVErrorMessageWndController.h"
#include "QVLog/QVLog.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "ScanModels.h"
#include "ScanSettingsKeys.h"
#include "ScanWindowLogic.h"
#include "ScanWindows.h"
#include "WaitWindows.h"

#include <QApplication>
#include <QTimer>

namespace qv::resident::scan {

namespace {

// The scan's windows are widgets and need a QApplication. The cast gives null for a plain
// QCoreApplication and also when no application object exists, so a daemon running without a user
// interface opens none of them.
bool hasDisplay() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// The old window is closed before its status is replaced. A missing configuration or an unset
// value counts as "show"; a value that is set shows the window only when it is 1.
void QVScanRun::resetProgressWindow() {
    closeProgressWindow();
    ScanWindowStatus& st = scanWindowStatus();
    st = ScanWindowStatus{};
    const QVariant show = m_config ? m_config->commonValue(kComShowProgressWindow) : QVariant();
    st.needShow = !show.isValid() || show.toInt() == 1;
}

// Called again with each server notice while the scan runs, so it must do nothing when the window
// is already open. It also stays back while an error or continue-scan window is up, and the next
// notice tries again.
void QVScanRun::showProgressWindow() {
    if (!hasDisplay() || m_pProgressWnd || m_pErrMsgWnd || m_pContinueScanMsgWnd) return;
    if (!scanWindowStatus().needShow) return;
    auto* window = new QVWaitForMacOCRWndController;
    m_pProgressWnd = window;
    // Closed by the user: it stays closed for the rest of this scan.
    if (window->openWindow([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) closeProgressWindow();
        }) != 0) {
        delete window;
        return;
    }
    scanWindowStatus().scanComplete = false;
    window->updateDisplay();
}

void QVScanRun::refreshProgressWindow() {
    if (m_pProgressWnd) m_pProgressWnd->updateDisplay();
}

void QVScanRun::onScanStatus(const QVariantMap& notice) {
    // A field missing from the notice reads as 0, false or an empty string. Only a negative page
    // count leaves the stored count unchanged.
    const int pages = notice.value(QStringLiteral("PAGECOUNT")).toInt();
    const int sheets = notice.value(QStringLiteral("PAPERCOUNT")).toInt();
    const int id = notice.value(QStringLiteral("NOTICEID")).toInt();
    const bool noImage = notice.value(QStringLiteral("NOSHOWIMAGE")).toBool();
    const QString front = notice.value(QStringLiteral("PREIMGFRONTPATH")).toString();
    const QString back = notice.value(QStringLiteral("PREIMGBACKPATH")).toString();
    // The server counts the pages it has saved for this scan.
    if (pages >= 0) m_ctl.m_uiScannedPageCount = pages;
    // An empty path keeps the last thumbnail; the multi-feed review shows the front one when it
    // opens.
    if (!front.isEmpty()) m_lastThumbFront = front;
    if (!back.isEmpty()) m_lastThumbBack = back;
    // The count and thumbnails above are kept in any case; only the display stops here when the
    // scan is over or another window is in front.
    if (!m_ui.m_bIsScanning || m_pErrMsgWnd || m_pContinueScanMsgWnd) return;
    if (m_pScanWnd) m_pScanWnd->setPageCount(std::max(0, pages));
    showProgressWindow();
    ScanWindowStatus& st = scanWindowStatus();
    // showProgressWindow may have declined to open a window. The notice then goes straight into
    // the shared status, so that a window opened later starts from current figures.
    if (m_pProgressWnd)
        m_pProgressWnd->setImagePageCount(pages, sheets, id, front, back, noImage);
    else
        st.applyNotice(pages, sheets, id, front, back, noImage, false);
    // The mobile scanners count their sheets by what the server has processed.
    if (isMobileGroup(m_ctl.m_ucHardWareType)) {
        st.scannedSheets = st.processedSheets;
        st.imageStart = true;
        refreshProgressWindow();
    }
}

// Writes the run's total rather than adding one, so a repeated call does no harm. Mobile models
// are left out because onScanStatus sets their sheet count from the processed sheets.
void QVScanRun::onSheetCounted() {
    if (isMobileGroup(m_ctl.m_ucHardWareType) || !m_ui.m_bIsScanning) return;
    ScanWindowStatus& st = scanWindowStatus();
    st.scannedSheets = int(m_uiScannedPaperCount.load());
    st.imageStart = true;
    refreshProgressWindow();
}

// Mobile models get this mark later, in updateWaitCombineImageWindowBeforeFinish.
void QVScanRun::markProgressScanComplete() {
    if (isMobileGroup(m_ctl.m_ucHardWareType)) return;
    ScanWindowStatus& st = scanWindowStatus();
    st.scanComplete = true;
    st.imageStart = true;
    refreshProgressWindow();
}

void QVScanRun::closeProgressWindow() {
    if (!m_pProgressWnd) return;
    QVWaitForMacOCRWndController* window = m_pProgressWnd.data();
    // The member is cleared first, so that a call coming back in through the window's close
    // callback returns at once. The object goes by deleteLater because this method may be running
    // inside that very callback.
    m_pProgressWnd = nullptr;
    window->closeWindow();
    window->deleteLater();
}

// Shows the last steps, closes the window and then calls `done`. Without an open window `done`
// runs before this method returns, so a caller must be ready for both. If the run ends while a
// step is waiting, `done` is not called.
void QVScanRun::updateWaitCombineImageWindowBeforeFinish(std::function<void()> done) {
    if (!m_pProgressWnd || !m_pProgressWnd->isWindowOpenning()) {
        done();
        return;
    }
    ScanWindowStatus& st = scanWindowStatus();
    auto later = [this](int ms, std::function<void()> step) {
        // The timer is bound to the application object and not to the run, so the step itself
        // checks that the run still lives before it touches it.
        QTimer::singleShot(ms, QCoreApplication::instance(),
                           [alive = std::weak_ptr<int>(m_alive), step = std::move(step)] {
                               if (alive.lock()) step();
                           });
    };
    auto closeAndGoOn = [this, done] {
        closeProgressWindow();
        done();
    };
    // A mobile scan still has both marks to show: scan complete at 0 ms, images complete at 200
    // ms, close at 400 ms. The other models had the first mark already, so they show images
    // complete at once and close at 200 ms.
    if (isMobileGroup(m_ctl.m_ucHardWareType)) {
        st.scanComplete = true;
        refreshProgressWindow();
        later(200, [this] {
            scanWindowStatus().imageComplete = true;
            refreshProgressWindow();
        });
        later(400, closeAndGoOn);
    } else {
        st.imageComplete = true;
        refreshProgressWindow();
        later(200, closeAndGoOn);
    }
}

QVScanWndControllerBracken* QVScanRun::scanWindow() const {
    return m_pScanWnd.data();
}

void QVScanRun::openScanWindow() {
    if (!hasDisplay() || m_pScanWnd) return;
    auto* window = new QVScanWndControllerBracken(
        m_ctl.isTimerScan(), [this](StopAction, int stopFlag) { onScanWindowStop(stopFlag); });
    m_pScanWnd = window;
    window->setMainConfig(m_config);
    window->setLongPage(m_propState.longPageScan);
    window->setShowScanWnd(scanWindowShown(m_ctl.m_ucHardWareType, m_ctl.isTimerScan()));
    window->setPageCount(std::max(0, m_ctl.m_uiScannedPageCount));
    window->layoutForScan(m_ctl.m_ucHardWareType);
    window->openWindow();
    m_ui.setWindowTypeWhenWindowOpen(8);
}

void QVScanRun::timerScanCountdownStarted(int seconds) {
    if (m_pScanWnd) m_pScanWnd->createAndSetNewScanPreviewForCountdown(seconds);
}

void QVScanRun::timerScanCountdownTick(double remaining) {
    if (m_pScanWnd) m_pScanWnd->drawCountdownAnimation(remaining);
}

// Same order as closeProgressWindow: the member is cleared before the window closes, and the
// object is deleted later because a stop button of this window may have led here.
void QVScanRun::closeScanWindow() {
    if (!m_pScanWnd) return;
    QVScanWndControllerBracken* window = m_pScanWnd.data();
    m_pScanWnd = nullptr;
    window->closeWindow();
    window->deleteLater();
    m_ui.setWindowTypeWhenWindowClose();
}

// Without a scan window nothing happens at all, the cancel included.
void QVScanRun::cancelAndCloseScanWindow() {
    if (!m_pScanWnd) return;
    // The scan stops for an error of its own: no question about the user's cancel follows.
    m_bIsNeedShowUserCancel = false;
    cancelScan();
    closeScanWindow();
}

void QVScanRun::onScanWindowStop(int stopFlag) {
    if (m_pScanWnd) m_pScanWnd->setScanWindowScanCancelStatus(true);
    QVLOG_NOTICE("the user stops the scan.");
    cancelScan();
    // The stop flag only matters to a timer scan; for other scans the button's choice is dropped.
    if (m_ctl.isTimerScan()) m_ctl.setTimerScanStopFlag(stopFlag);
}

// The status is computed anew before the test, so that the decision does not rest on an old value.
// Unless it is 7 or a continue-scan window is open, there is nothing to cancel.
void QVScanRun::doScanCancel() {
    m_ui.updateMonitorStatus();
    if (m_ui.m_MonitorStatus != 7 && !m_pContinueScanMsgWnd) return;
    if (m_pContinueScanMsgWnd) m_pContinueScanMsgWnd->closeWindow();
    m_bScanCanceled = true;
    closeScanWindow();
    m_ui.m_bIsScanning = false;
    m_ctl.flushScanPapeNumber();
    if (m_bIsNeedShowUserCancel) {
        m_ui.m_bErrorWindowOpen = true; // status 9 until the error window closes
        m_hooks.onError(kErrUserCancel, 0);
    }
    // The flags changed above feed the status, so it is worked out once more at the end.
    m_ui.updateMonitorStatus();
}

} // namespace qv::resident::scan
