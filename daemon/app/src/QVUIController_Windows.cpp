// The coordinator's scan message windows, its own alerts and notices, and bringing programs forward.

#include "Alerts.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "UserNotify.h"
#include "XpcVocabulary.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/workspace/Workspace.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace qv::resident {

namespace {

// Opens and closes the message windows of a scan and keeps the coordinator's open flags in step
// with them. The openers of the error, continue-scan, front-back and e-scan windows get their
// window from makeWindow, which may give none, fill it with the message and page counts, open it
// and then call syncWindowFlags to refresh the flags. The error window can hand over to the
// continue-scan window, and a take-over of the scanner by a mobile device or the cloud closes
// either one and opens an error window instead. The remaining code shows alerts and brings other
// processes to the front.
constexpr int kWindowNotCreated = 9;
constexpr int kErrorOccupiedByCloud = 57;
// Has the same number as kErrorOccupiedHeld, so a continue-scan window taken over by the cloud and
// a held mobile occupation lead to the same message.
constexpr int kErrorOccupiedContinue = 55;
constexpr int kErrorOccupiedHeld = 55;
constexpr int kErrorOccupiedFree = 56;
constexpr int kMessageContinueScan = 39;
constexpr uint32_t kImageSaveError = qv::device::QV_ERR_IMAGE_SAVE;
constexpr int kFirmUpdateNotificationType = 3;
constexpr int kFirmUpdateCallbackId = 1007;
constexpr int kCropModeSelectionWindowType = 12;
const QString kAlertTitle = QStringLiteral("QueltQvMon");

bool between(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Starts the online updater when it is installed.
int launchInstalledOnlineUpdater() {
    // Answers 0 when the program was started, 1 when it is not on the search path and 2 when it
    // was found but did not start. showOnlineUpdateMessage picks its alert by these numbers, so a
    // launcher set in m_launchOnlineUpdater has to use them too.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("RKXUpdater"));
    if (program.isEmpty()) return 1;
    return QProcess::startDetached(program, {}) ? 0 : 2;
}

} // namespace

// m_windowFactory only allows or refuses a window by its name; the window itself is built here.
// Without a factory each request is granted. A refusal gives null, so callers check the pointer
// before they use it.
std::unique_ptr<QVScanMessageWindow> QVUIController::makeWindow(const char* name, ScanWindowKind kind,
                                                                uint8_t mode) const {
    if (m_windowFactory && !m_windowFactory(name)) return nullptr;
    return std::make_unique<QVScanMessageWindow>(kind, mode);
}

// The flags are copies, not live state: call this after a window has been opened, closed or
// dropped, or they keep the earlier answer. A window that does not exist counts as closed.
void QVUIController::syncWindowFlags() {
    m_bErrorWindowOpen = isErrorWindowOpenning();
    m_bContinueScanWindowOpen = isContinueScanWindowOpenning();
    m_bFrontBackMergeWindowOpen = m_pFrontBackMergeWnd && m_pFrontBackMergeWnd->isWindowOpen();
    m_bEScanMessageWindowOpen = m_pEScanMsgWnd && m_pEScanMsgWnd->isWindowOpen();
}

// N is the message number, and U is passed to the window untouched. The answer is
// kWindowNotCreated when no window could be made, otherwise what the window's open() returned.
int64_t QVUIController::openErrorWindow(int64_t N, int64_t U, bool isCaution) {
    const int type = m_pScanController ? m_pScanController->m_ucHardWareType.load() : 0;
    // Types below 30 and 50 to 52 get mode 1 whatever the duplex setting; for the others the mode
    // follows isForceDoubleFace. Type 51 gives 1, type 40 gives 1 with forced duplex and 0
    // without. With no controller the type is 0 and so counts as plain.
    const bool plainMode = type < 30 || between(type, 50, 52);
    if (m_pScanController) {
        m_pScanController->m_pendingDeviceError = 0;
        m_pScanController->setThumbNailAndPageCountAfterScanComplete(N);
    }
    const bool forcedDuplex = m_pScanController && m_pScanController->isForceDoubleFace();
    m_pErrMsgWnd = makeWindow("error window", ScanWindowKind::Error, plainMode ? 1 : (forcedDuplex ? 1 : 0));
    if (!m_pErrMsgWnd) {
        QVLOG_WARN("init error window failed.");
        return kWindowNotCreated;
    }
    int64_t result = 0;
    QVScanMessageWindow* shown = m_pErrMsgWnd.get();
    // Message 2 during a continued scan is a request for more paper rather than an error window:
    // message 39 opens in the continue-scan window and the error window just made stays unopened.
    // A caution with N equal to 2 still takes the other branch.
    if (!isCaution && N == 2 && m_pScanController && m_pScanController->isContinueScan2()) {
        openContinueScanWindow(kMessageContinueScan, 0);
        shown = m_pContinueScanMsgWnd.get();
    } else {
        const int pages = m_pScanController ? m_pScanController->m_uiScannedPageCount : 0;
        const int paper = m_pScanController ? m_pScanController->m_ulScannedPaperCount : 0;
        m_pErrMsgWnd->setErrorWindowMembers(int32_t(N), pages, paper, U);
        result = m_pErrMsgWnd->open(isCaution ? ScanWindowKind::Caution : ScanWindowKind::Error);
    }
    // shown is whichever window was used above, and it is null when the continue-scan window could
    // not be made. Image and database errors are shown on the scanner as well.
    if (shown && (shown->bImgErr() || shown->bDBErr()) && m_pScanController)
        m_pScanController->displayErrorOnDevice();
    syncWindowFlags();
    return result;
}

int64_t QVUIController::openContinueScanWindow(int64_t N, int64_t U) {
    const int type = m_pScanController ? m_pScanController->m_ucHardWareType.load() : 0;
    const bool plainMode = type < 30 || between(type, 50, 52);
    if (m_pScanController) m_pScanController->setThumbNailAndPageCountAfterScanComplete(39);
    // The all-white state lives in the old window, so it has to be read before the reset below
    // destroys that window, and is then handed to the new one. forceMerge is carried over only
    // together with all-white pages; otherwise both start as false.
    bool forceMerge = false;
    bool allWhite = false;
    if (m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isScanAllWhitePage()) {
        allWhite = true;
        forceMerge = m_pContinueScanMsgWnd->forceMerge();
    }
    m_pContinueScanMsgWnd.reset();
    const bool forcedDuplex = m_pScanController && m_pScanController->isForceDoubleFace();
    // The modes here are 2 and 3, one pair above those of the error window: type 51 gives 3, type
    // 40 gives 3 with forced duplex and 2 without.
    m_pContinueScanMsgWnd = makeWindow("continue scan window", ScanWindowKind::ContinueScan,
                                       plainMode ? 3 : uint8_t(2 + (forcedDuplex ? 1 : 0)));
    if (!m_pContinueScanMsgWnd) {
        QVLOG_WARN("init continue scan window failed.");
        syncWindowFlags();
        return kWindowNotCreated;
    }
    const int pages = m_pScanController ? m_pScanController->m_uiScannedPageCount : 0;
    const int paper = m_pScanController ? m_pScanController->m_ulScannedPaperCount : 0;
    m_pContinueScanMsgWnd->setErrorWindowMembers(int32_t(N), pages, paper, U);
    m_pContinueScanMsgWnd->setAllWhitePages(allWhite);
    m_pContinueScanMsgWnd->setForceMerge(forceMerge);
    const int64_t result = m_pContinueScanMsgWnd->open();
    syncWindowFlags();
    return result;
}

int QVUIController::openFrontBackMergeWindow() {
    // An earlier window is closed before its object is replaced by the new one.
    if (m_pFrontBackMergeWnd) m_pFrontBackMergeWnd->close();
    m_pFrontBackMergeWnd = makeWindow("front back merge window", ScanWindowKind::FrontBackMerge, 0);
    if (!m_pFrontBackMergeWnd) {
        syncWindowFlags();
        return kWindowNotCreated;
    }
    m_pFrontBackMergeWnd->open();
    syncWindowFlags();
    return 0;
}

// Runs done before it returns, once the window has been opened and closed. If no window can be
// made, done is dropped without being run and the answer is kCoordinatorFailure.
uint32_t QVUIController::openEScanMessageWindow(std::function<void()> done) {
    m_pEScanMsgWnd = makeWindow("escan message window", ScanWindowKind::EScanMessage, 0);
    if (!m_pEScanMsgWnd) {
        QVLOG_WARN("init escan message window failed.");
        syncWindowFlags();
        return kCoordinatorFailure;
    }
    m_eScanWindowDone = std::move(done);
    m_pEScanMsgWnd->open();
    // The off-screen window is closed by the user at once.
    m_pEScanMsgWnd->close();
    // The member is emptied before the handler runs, so the handler is called once, and one that
    // opens this window again can store its own successor without having it wiped.
    if (auto finished = std::exchange(m_eScanWindowDone, nullptr)) finished();
    syncWindowFlags();
    return 0;
}

void QVUIController::openPDFpasswordWindow() {
    m_pPdfPasswordWnd = makeWindow("pdf password window", ScanWindowKind::PdfPassword, 0);
    if (!m_pPdfPasswordWnd) return;
    // The flag is true exactly while open() runs; any answer of open() other than 0 is taken as a
    // cancelled password.
    m_bPdfPasswordWndOpen = true;
    if (m_pPdfPasswordWnd->open() != 0) QVLOG_NOTICE("the PDF password was cancelled.");
    m_bPdfPasswordWndOpen = false;
    m_pPdfPasswordWnd->close();
}

bool QVUIController::isNeedOpenEScanMessageWindow() const {
    return m_config->commonValue(kComShowEscanMsg).toInt() != 0 && m_pScanController &&
           m_pScanController->m_bIsEscanMode;
}

void QVUIController::cropMsgWindowCloseCallBack() {
    // The user's choice to see no more crop reports is stored as 0 and written to disk; while
    // m_bCropReport is true the configuration is left alone.
    if (m_pScanController && !m_pScanController->m_bCropReport) {
        m_config->setCommonValue(0, kComCropReport);
        m_config->saveConfig();
    }
    m_bCropMessageWindowOpen = false;
    if (m_pScanController) m_pScanController->resetStatusWhenCropOrEScanMsgCallBack();
    // The end of scanning is told twice, by XPC message and by a distributed notification for the
    // menu bar. A failed notification is only logged, so the device check below still takes place.
    if (m_xpc)
        m_xpc->sendXPCMessage(
            ROW_SCANNING_FINISHED,
            QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_SCANNING_FINISHED")}});
    QString error;
    if (!qv::notify::postNotification(QStringLiteral("ACTION_MENUBAR_SCANNING_END"), {}, &error))
        QVLOG_WARN("cannot tell the menu bar: %s", qUtf8Printable(error));
    if (m_pScanController && m_pScanController->checkCanDeviceAdd())
        NotificationCenter::defaultCenter().post(QStringLiteral("AddDeviceByController"));
}

// With a scan session the sheets go to its review window, and control falls through to the
// placeholder only when the session answers false. On both paths an empty sheet list ends the call
// before cleanSheetArray, so no window opens without sheets.
void QVUIController::openMutiFeedWindow() {
    // The scan run shows the review window itself; the placeholder serves without a run.
    if (QVScanSession* session = m_pScanController ? m_pScanController->scanSession() : nullptr) {
        m_pMultiFeedWindow.reset();
        m_pScanController->occourIMFRErr();
        if (m_pScanController->m_arrSheetImages.isEmpty()) return;
        m_pScanController->cleanSheetArray();
        if (session->openMultiFeedWindow(m_pScanController->m_arrSheetImages)) return;
    }
    m_pMultiFeedWindow = makeWindow("multi feed window", ScanWindowKind::MultiFeed, 0);
    if (!m_pMultiFeedWindow) return;
    if (!m_pScanController) return;
    m_pScanController->occourIMFRErr();
    if (m_pScanController->m_arrSheetImages.isEmpty()) return;
    m_pScanController->cleanSheetArray();
    // The number of sheets left after the cleaning is passed in the place of the page count.
    m_pMultiFeedWindow->setErrorWindowMembers(0, int(m_pScanController->m_arrSheetImages.size()), 0, 0);
    m_pMultiFeedWindow->open();
}

void QVUIController::closeMultiFeedWindow() {
    if (m_pMultiFeedWindow && m_pMultiFeedWindow->isWindowOpen()) m_pMultiFeedWindow->close();
    m_pMultiFeedWindow.reset();
    // Comes before the controller check, so the end of the status is announced even without a
    // controller.
    statusEndNotify();
    if (!m_pScanController) return;
    int32_t E = int32_t(m_pScanController->m_nIMFRSaveImageError);
    if (E == 0) return;
    // Only these codes are reported as they are. Any other non-zero code becomes the general image
    // save error, which is also written back so that later readers see the same value: 36 stays
    // 36, while 5 is replaced.
    if (E != 9 && E != 36 && E != 38 && E != 40 && E != 42 && E != 48) {
        E = int32_t(kImageSaveError);
        m_pScanController->m_nIMFRSaveImageError = E;
    }
    m_pScanController->occurScanError(uint32_t(E));
}

int64_t QVUIController::openMultiCropModeSelectionWnd() {
    QVScanSession* session = m_pScanController ? m_pScanController->scanSession() : nullptr;
    if (!session) {
        QVLOG_ERROR("open CropModeSelectionWnd failed.");
        return kCoordinatorFailure;
    }
    m_pScanController->setThumbNailAndPageCountAfterScanComplete(0);
    // An empty result means that the session could not open the window. The window type is set
    // only after a real answer, so a failure leaves it as it was.
    const std::optional<int64_t> result = session->openCropModeSelectionWindow();
    if (!result) {
        QVLOG_ERROR("open CropModeSelectionWnd failed.");
        return kCoordinatorFailure;
    }
    setWindowTypeWhenWindowOpen(kCropModeSelectionWindowType);
    return *result;
}

int QVUIController::openCheckGlossyPaperAlert() {
    MsgNotify(kAlertTitle, localizedString(QStringLiteral("CheckGlossyPaperWarningDetail")));
    // The status and window type are put back before the scan goes on, so that the continued scan
    // does not start under the state of the alert.
    statusEndNotify();
    setWindowTypeWhenWindowClose();
    if (m_pScanController) m_pScanController->continueScan();
    return 0;
}

bool QVUIController::isErrorWindowOpenning() const {
    return m_pErrMsgWnd && m_pErrMsgWnd->isWindowOpen();
}
bool QVUIController::isContinueScanWindowOpenning() const {
    return m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isWindowOpen();
}
bool QVUIController::canDoContinueScan() const {
    return m_pErrMsgWnd && m_pErrMsgWnd->canContinueScan();
}
void QVUIController::closeContinueScanWindow() {
    if (isContinueScanWindowOpenning()) m_pContinueScanMsgWnd->close();
    syncWindowFlags();
}

void QVUIController::showOnlineUpdateMessage() {
    // Only the answer 1 goes on to start the updater; any other answer ends here.
    if (MsgNotifyOKOrCancel(kAlertTitle, localizedString(QStringLiteral("DazuVersionLow"))) != 1) return;
    const int launched = m_launchOnlineUpdater ? m_launchOnlineUpdater() : launchInstalledOnlineUpdater();
    if (launched == 1)
        MsgNotify(kAlertTitle, localizedString(QStringLiteral("OnlineUpdateAppNotFound")));
    else if (launched != 0)
        MsgNotify(kAlertTitle, localizedString(QStringLiteral("OnlineUpdateAppOpenFailed")));
}

void QVUIController::showFirmUpdateMessage() {
    // No alert while the firmware updater or the set-up wizard is running.
    if (isAppLaunchedByBundleID(bundleIdFirmUpdate()) || wizardRunning()) return;
    MsgNotify(kAlertTitle, localizedString(QStringLiteral("FirmVersionLow")));
}

void QVUIController::showFirmUpdatePopNotification() {
    QVUserNotificaton notification;
    notification.setInformativeText(localizedString(QStringLiteral("FirmVersionLow")));
    notification.setType(kFirmUpdateNotificationType);
    notification.setCallbackId(kFirmUpdateCallbackId);
    QVNotificationContorller::sharedInstance()->showUserNotification(notification);
}

uint32_t QVUIController::setProcessToFrontForTask(const QProcess* task) {
    if (!task) {
        QVLOG_WARN("task should not be nil.");
        return kCoordinatorFailure;
    }
    // QProcess gives 0 for a process that is not running, so a task that has not started or has
    // already ended is refused here.
    const qint64 pid = task->processId();
    if (pid <= 0) {
        QVLOG_WARN("get process for PID %lld failed.", static_cast<long long>(pid));
        return kCoordinatorFailure;
    }
    std::string error;
    if (!qv::workspace::activateProcess(int(pid), &error)) {
        QVLOG_WARN("process %lld cannot come to the front: %s", static_cast<long long>(pid), error.c_str());
        return kCoordinatorFailure;
    }
    return 0;
}

void QVUIController::setApplicationActive(const QString& bundleId, qint64 pid) {
    if (bundleId.isEmpty() && pid <= 0) return;
    // A process id names a process only while it lives.
    pid_t target = pid > 0 && ::kill(pid_t(pid), 0) == 0 ? pid_t(pid) : 0;
    // The bundle id is the fallback when no pid was given or the pid failed the probe. Signal 0
    // sends nothing and only tests the process; a process that may not be signalled fails it as
    // well.
    if (target == 0 && !bundleId.isEmpty())
        if (const std::optional<qv::launch::Program> program =
                qv::launch::Registry::shared().program(bundleId))
            target = qv::launch::runningPid(*program);
    if (target == 0) return;
    std::string error;
    if (!qv::workspace::activateProcess(int(target), &error))
        QVLOG_WARN("process %d cannot come to the front: %s", int(target), error.c_str());
}

void QVUIController::setImageConfirmActive() {
    // Acts only while the image confirmation is the current window type; without a session the pid
    // is 0 and nothing happens.
    if (m_iWindowType != kWindowTypeImageConfirm) return;
    QVScanSession* session = m_pScanController ? m_pScanController->scanSession() : nullptr;
    const qint64 pid = session ? session->imageConfirmProcess() : 0;
    if (pid <= 0) return;
    std::string error;
    if (!qv::workspace::activateProcess(int(pid), &error))
        QVLOG_WARN("the image confirmation cannot come to the front: %s", error.c_str());
}

void QVUIController::openOccupyErrWindow() {
    const bool cloud = isDeviceQCloudOccupied();
    if (!(isMobileOccupy() || cloud)) return;
    // m_MonitorStatus is read straight after this refresh; before it, the value could date from
    // before the occupation.
    updateMonitorStatus();
    if (m_MonitorStatus != 9) return;
    int taken = 0;
    // The error window is looked at first, so it decides when both are open. With neither open
    // there is nothing to replace and no message appears.
    if (isErrorWindowOpenning()) {
        taken = kErrorOccupiedByCloud;
        m_pErrMsgWnd->close();
    } else if (isContinueScanWindowOpenning()) {
        taken = kErrorOccupiedContinue;
        m_pContinueScanMsgWnd->close();
    } else {
        return;
    }
    syncWindowFlags();
    // For the cloud the message depends on the window that was closed, 57 for the error window and
    // 55 for the continue-scan window. For a mobile device it depends on m_iOccupyStatus alone: 55
    // when it is not 0, otherwise 56.
    const int message = cloud ? taken : (m_iOccupyStatus != 0 ? kErrorOccupiedHeld : kErrorOccupiedFree);
    openErrorWindow(message, 0, false);
}

} // namespace qv::resident
