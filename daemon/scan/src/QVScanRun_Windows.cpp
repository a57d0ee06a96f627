// The end of a scan and its windows: the page loop's error, the server's finish of the pages in
// hand, the error, continue-scan and merge windows with the answers they hand back, the decisions
// sent to the registration engine, and the progress window.

#include "QVScanRun.h"
#include "QVScanRunWindowHost.h"
#include "ResidentUtils.h"

#include "AfterScanWriteBack.h"
#include "Alerts.h"
#include "CropSettings.h"
#include "ErrorWindowLogic.h"
#include "InternalEvents.h"
#include "QVErrorMessageWndController.h"
#include "QVFrontBackMergeWndController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "ScanEndDecisions.h"
#include "ScanModels.h"
#include "ScanSettingsKeys.h"
#include "WaitWindows.h"
#include "XpcVocabulary.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/plist/Archive.h"

#include <QApplication>
#include <QDir>

namespace qv::resident::scan {

namespace {

// Rows 64 and 65 both answer the registration engine. doWithScanCancel picks 65 when its code
// passes isErrorFromDBRegist, and 64 when the scan is cancelled with deletion. Row 73 carries two
// messages of the same event class, told apart by EventID: "smap" for the crop paths and "smmr"
// for a multi-fed sheet.
constexpr int kRowCancelScan = 64;
constexpr int kRowRegisterErrorAnswer = 65;
constexpr int kRowMultiFeedDecision = 73;

// The page-loop results whose window waits for the server's pages in hand even outside a scan.
bool waitsForServerBeforeShowing(int64_t r) {
    // Takes bits 16 to 31, so a whole family of codes matches whatever its low half is: 0xB0010005
    // gives 0xB001. The mask also drops the sign bits of a sign-extended value. The full
    // comparisons with 0xD00400B4 and 0xD00400B6 match only a result held as a positive 64-bit
    // number.
    const int64_t high = (r >> 16) & 0xFFFF;
    return (r >= 54 && r <= 56) || r == 66 || r == 99 || r == 128 || (r >= 12291 && r <= 12293) ||
           r == 65540 || high == 0xB001 || high == 0xB002 || r == 0xD00400B4 || r == 0xD00400B6 ||
           (r >= -50010 && r <= -50006) || r == -50003;
}

} // namespace

// Positions count from 1, so the table is read at value - 1: 1 gives 2, 2 gives 3, 3 gives 0 and 4
// gives 1. Since 0 is a valid answer, anything outside 1 to 4 is reported as -1.
int getDocUnitePositionValueForImageProcess(int value) {
    static constexpr int kServerValues[] = {2, 3, 0, 1};
    return value >= 1 && value <= 4 ? kServerValues[value - 1] : -1;
}

// Decides in doWithScanCancel whether the engine gets its answer on row 65. The range stops at
// 16393; showDBRegistError answers 16394 through doWithAIOCRScanCancel, which sends row 65 without
// asking this test.
bool isErrorFromDBRegist(int c) {
    return c == 114 || c == 806 || c == 12307 || c == 12314 || (c >= 16389 && c <= 16393);
}

// For these codes doWithScanCancel does not ask the server to finish the kept pages, but goes
// straight on to handing over what is there.
bool isErrorFromImageProcess(int c) {
    return c == 40 || c == 48 || c == 97 || c == 115 || c == 550 || c == 1114113;
}

// The window members are QPointers, so this and the three getters below return null when no window
// was made and also once the window object has been destroyed. Callers must test the result.
QVErrorMessageWndController* QVScanRun::errorWindow() const {
    return m_pErrMsgWnd.data();
}
QVErrorMessageWndController* QVScanRun::continueScanWindow() const {
    return m_pContinueScanMsgWnd.data();
}
QVFrontBackMergeWndController* QVScanRun::frontBackMergeWindow() const {
    return m_pFrontBackMergeWnd.data();
}
QVWaitForMacOCRWndController* QVScanRun::progressWindow() const {
    return m_pProgressWnd.data();
}

// Each message or merge window is given the raw pointer of this host, so the host has to exist
// before one is opened. Calling this again destroys the previous host, which windows still open
// were given.
void QVScanRun::makeWindowHost() {
    m_windowHost = std::make_unique<WindowHost>(*this);
}

void QVScanRun::dropWindows() {
    // Deletes at once instead of closing and waiting for the event loop. Each QPointer turns null
    // as its window dies, so a second call finds nothing to delete.
    for (QPointer<QVErrorMessageWndController>* w : {&m_pErrMsgWnd, &m_pContinueScanMsgWnd})
        if (*w) delete w->data();
    if (m_pFrontBackMergeWnd) delete m_pFrontBackMergeWnd.data();
    if (m_pProgressWnd) delete m_pProgressWnd.data();
}

// ---- the page loop's error and the server's finish

void QVScanRun::doScanError() {
    m_ui.updateMonitorStatus();
    // A stored registration or image error ends the scan by itself, so the page loop's own result
    // is not looked at then.
    if (checkAndOpenImageOrDBErrorWindow()) return;
    const int64_t result = m_lastQVReturn.load();
    // Only these cases start the wait for the server from here. With any other result the function
    // ends without opening a window.
    if (m_ui.m_MonitorStatus == 7 || m_ctl.m_bCombineIMFRFileErr || m_ctl.m_nIMFRSaveImageError != 0 ||
        waitsForServerBeforeShowing(result))
        waitImageProcessComplete(3);
}

void QVScanRun::waitImageProcessComplete(int reason) {
    // A server still being started (a page loop that stopped at once) is waited for: it too has
    // to hear of the end.
    joinStarter();
    // Asks the server to finish only if it is running and has not been told of the end already. In
    // every other case no report is to be expected, and the end goes on directly below.
    if (m_ocr->getOCRProcessThreadActive() && m_ocr->isServerAlive() && !m_bIsEndMonitorSend) {
        // The server answers with its preview report once the pages in hand are done; one request
        // stands for all until that report.
        if (m_bWaitingForServer && reason == 3) return;
        // Only reason 3 marks a wait as pending. A request with another reason is sent even while
        // one is pending, and clears the mark.
        m_bWaitingForServer = reason == 3;
        m_ocr->sendScanEndReason(reason);
        return;
    }
    doAfterImageProcessComplete(false, false);
}

void QVScanRun::doAfterImageProcessComplete(bool allWhite, bool multiCropOver) {
    // Cleared first, so that a later call of waitImageProcessComplete(3) sends a new request
    // instead of counting on the report that has just come.
    m_bWaitingForServer = false;
    if (m_pFrontBackMergeWnd) m_pFrontBackMergeWnd->closeWindow();
    if (m_pErrMsgWnd || m_pContinueScanMsgWnd) return; // that window ends the scan
    if (checkAndOpenImageOrDBErrorWindow()) return;
    const device::QVDevCtl* device = m_ctl.activeDevice();
    const int64_t result = m_lastQVReturn.load();
    // Ends the scan under an error message. The scan counts as cancelled and the scan and progress
    // windows are closed before doWithError opens the error window.
    auto stopWithError = [this](int32_t message, int64_t raw) {
        m_bScanCanceled = true;
        m_ui.m_bIsScanning = false;
        closeScanWindow();
        closeProgressWindow();
        doWithError(message, raw);
    };
    // The cast keeps the low 32 bits, so the comparison holds whether the 64-bit result was stored
    // sign-extended or not.
    const bool multiFeedStop = uint32_t(result) == device::QV_ERR_MULTIFEED_AT_LOAD;
    if (!device || !device->DeviceOpened()) {
        // The multi-feed decision goes out even though the device is closed, and before message 54
        // takes the place of the real result.
        if (multiFeedStop) sendPanelMultiFeedDecision();
        stopWithError(54, 0);
        return;
    }
    // A non-zero result is settled here in two cases: the panel has decided, or the scanner status
    // is 0. With no panel decision and another status, control falls through to the blank-page and
    // normal endings below.
    if (result != 0) {
        if (m_ui.m_iLCDSaveImage != 0) {
            // The scanner's panel has decided already.
            const int64_t decision = m_ui.m_iLCDSaveImage;
            // The decision holds for one stop only. It is cleared before it is acted on, so a
            // later stop is not settled by an old answer.
            m_ui.m_iLCDSaveImage = 0;
            // Decision 2 cancels the scan and deletes its pages; any other non-zero value keeps
            // them.
            if (decision == 2) {
                doWithScanCancel(true, 0);
                return;
            }
            if (multiFeedStop) {
                const int pages = m_ctl.setThumbNailAndPageCountAfterScanComplete(42);
                // With no page counted and the multi-fed sheet not to be saved, nothing is left to
                // keep, so the scan ends like a cancel.
                if (pages <= 0 && !m_bSaveMultiFeed) {
                    doWithScanCancel(true, 0);
                    return;
                }
                // The multi-fed sheet kept alone is the scan's one page.
                if (pages <= 0) m_ctl.m_uiScannedPageCount = 1;
                sendPanelMultiFeedDecision();
            }
            sendEndInfoToMonitor(false);
            return;
        }
        if (m_iScannerStatus == 0) {
            // 113 is the message shown if convertErrcode does not put another one in its place.
            // The raw result is passed along with it to the error window.
            int32_t message = 113;
            m_ui.convertErrcode(result, &message);
            if (message == 68) {
                m_ctl.m_bCheckReflection_AndOn = false;
                m_ctl.m_bIsCameraDetect = true;
            }
            stopWithError(message, result);
            return;
        }
    }
    const int hw = m_ctl.m_ucHardWareType;
    if (allWhite) {
        // On these three types a blank report that comes while the device is still scanning is not
        // the end, so nothing is closed or sent.
        if ((hw == 17 || hw == 19 || hw == 51) && device->Scanning()) return;
        // Sorts the hardware types for a blank scan. Below 30 and 50 to 52 end quietly: type 51
        // just sends the end to the server. 40 to 49 and 53 to 169 show message 99, as type 45
        // does, unless the timer flag is 1, which leads to doScanFinish. 30 to 39 and 170 upwards
        // go to the else branch, where mobileBlankPassGoesOn decides.
        if (hw < 30 || (hw >= 40 && hw < 170)) {
            if (hw < 40 || (hw >= 50 && hw <= 52)) {
                sendEndInfoToMonitor(false);
                return;
            }
            if (m_ctl.m_iTimerScanStopFlag != 1) {
                stopWithError(99, result);
                return;
            }
        } else {
            ContinueWindowInputs in;
            in.continueScan = int(m_ctl.profileCommonKeyValue(kPcContinueScan).value_or(0));
            const uint8_t half = m_ctl.a3ScanFinishFlag();
            in.finchA3Half = half == 1 || half == 2;
            in.forceDoubleFace = m_ctl.isForceDoubleFace();
            in.waitBackFace = m_ctl.isNeedWaitScanBackFace();
            if (!mobileBlankPassGoesOn(in)) {
                sendEndInfoToMonitor(false);
                return;
            }
        }
    } else if (multiCropOver && (hw == 31 || hw == 32)) {
        // Types 31 and 32 get their own message when the multi-crop limit report comes without a
        // blank scan; the raw code is 0 because no device result stands behind it.
        stopWithError(12290, 0);
        return;
    }
    // doScanFinish runs later from the main queue, when this run may be gone. The weak pointer
    // expires with m_alive, and the queued call then does nothing with its captured this.
    const std::weak_ptr<int> alive = m_alive;
    if (!mainQueueAsync([this, alive] {
            if (alive.lock()) doScanFinish();
        }))
        QVLOG_ERROR("the end of the scan could not be queued.");
}

bool QVScanRun::checkAndOpenImageOrDBErrorWindow() {
    // Shows at most one stored error per call, the registration error first. If both are stored,
    // the image error keeps its flag and waits for the next call. A result of true means the scan
    // has been ended here, and the caller must not run its own ending as well.
    if (m_bIsNeedShowDBRegistError) {
        const int code = int(m_errDBRegist);
        // Flag and code are cleared before the message is shown, so a call that arrives while it
        // is on screen does not show the same error again.
        m_bIsNeedShowDBRegistError = false;
        m_errDBRegist = 0;
        showDBRegistError(code);
    } else if (m_bIsNeedShowImageProcessError) {
        const int64_t code = m_errImageProcess;
        m_bIsNeedShowImageProcessError = false;
        m_errImageProcess = 0;
        m_hooks.onError(int(code), 0);
    } else {
        return false;
    }
    // Runs after the error has been shown. The continue-scan window goes too, since a cancelled
    // scan cannot be continued, while an error window just opened for this error is left alone.
    closeScanWindow();
    closeProgressWindow();
    if (m_pContinueScanMsgWnd) m_pContinueScanMsgWnd->closeWindow();
    m_ui.m_bIsScanning = false;
    m_bScanCanceled = true;
    m_ui.updateMonitorStatus();
    return true;
}

void QVScanRun::showDBRegistError(int code) {
    const QString ok = localizedString(QStringLiteral("SheetWindowOkText"));
    auto text = [](const char* key) { return localizedString(QLatin1String(key)); };
    // Turns the index of the pressed button into the decision at the same place in the list. With
    // {2, 1}, button 0 (save) sends 2 and button 1 (retry) sends 1. A negative index means no
    // button was pressed.
    auto decide = [this](int chosen, std::initializer_list<int> decisions) {
        // Closing the message in any other way sends nothing.
        if (chosen >= 0 && chosen < int(decisions.size()))
            doWithAIOCRScanCancel(*(decisions.begin() + chosen));
    };
    // Stays set for as long as the message is up. Each case leaves by break, so the reset after
    // the switch is reached; a return added inside the switch would leave the flag set.
    m_bIsNotAllowOpenAIWindow = true;
    if (code >= 16389 && code <= 16394) closeWaitCombineAndAIWindows();
    switch (code) {
    case 16389:
    case 16390: {
        // Both folder errors share the first text; 16389 adds a second paragraph naming
        // m_strDazuPath, which doWithDBRegistError took from the engine's message. Pressing the
        // button goes on through doWithScanCancel, which builds a different answer for each of the
        // two codes.
        QString message = text("ScanSaveFolder_AIOCR_Invalid1");
        if (code == 16389)
            message += QStringLiteral("\n\n") +
                       fillLocalizedFormat(text("ScanSaveFolder_AIOCR_Invalid2"), {m_strDazuPath});
        if (MsgNotifyWithButtons(message, {ok}) >= 0) doWithScanCancel(false, code);
        break;
    }
    case 16391:
        decide(MsgNotifyWithButtons(text("ErrAIOCRNetworkErr"),
                                    {text("ErrAIOCRSaveBtn"), text("ErrTxtRetryBtn")}),
               {2, 1});
        break;
    case 16392:
    case 16393: {
        const QString base = text(code == 16392 ? "ErrAIOCRPageLimit" : "ErrAIOCRUnsigned");
        // Confirming later is offered only when IsRegisterToDazu came with the engine's message.
        // The second button then sends 3; without it the single button sends 2.
        if (m_bIsRegisterToDazu)
            decide(MsgNotifyWithButtons(base + u'\n' + text("ErrAIOCRConfirmLaterContext"),
                                        {ok, text("ErrAIOCRConfirmLaterBtn")}),
                   {2, 3});
        else
            decide(MsgNotifyWithButtons(base, {ok}), {2});
        break;
    }
    case 16394: {
        const int app = ScanSettingsView(m_ctl.m_dictScanSettings).common(kPcApplicationID);
        // Both texts lead to the same decision, 2; only the wording depends on whether the
        // application set in the scan settings is running.
        decide(
            MsgNotifyWithButtons(text(isAPPLaunched(app) ? "ErrAIOCROtherAPP" : "ErrAIOCROtherFolder"), {ok}),
            {2});
        break;
    }
    default:
        // Codes without a text of their own go to the common error hook, marked as registration
        // errors by kDevErrRegister.
        m_hooks.onError(code, kDevErrRegister);
        break;
    }
    m_bIsNotAllowOpenAIWindow = false;
}

void QVScanRun::closeWaitCombineAndAIWindows() {
    closeProgressWindow();
    m_ctl.displayErrorOnDevice();
}

void QVScanRun::doWithDBRegistError(int engineCode, const QVariantMap& message) {
    QVLOG_ERROR("Received error from DBRegist(%d)", engineCode);
    // The engine's message carries different fields for different codes: the path with 300 and
    // 301, the registration flag with 302 to 304. They are kept in members because the message is
    // shown only later, by showDBRegistError.
    if (engineCode == 300 || engineCode == 301)
        m_strDazuPath = message.value(QStringLiteral("WorkingPath")).toString();
    if (engineCode >= 302 && engineCode <= 304)
        m_bIsRegisterToDazu = message.value(QStringLiteral("IsRegisterToDazu")).toBool();
    // The engine's own number is translated here; the rest of the code works with the translated
    // one. Code and flag must be set before the wait below: if no server is running, that call
    // goes straight to the check that reads them.
    m_errDBRegist = registerErrorCode(engineCode);
    m_bIsNeedShowDBRegistError = true;
    cancelAndCloseScanWindow();
    closeProgressWindow();
    // Shown once the server has finished the pages in hand.
    waitImageProcessComplete(3);
}

void QVScanRun::doWithAIOCRScanCancel(int decision) {
    // The server is told of the end first, then the engine gets the decision for this scan ID, and
    // the tail with the scanning-end row comes last.
    sendEndInfoToMonitor(true);
    sendRow(kRowRegisterErrorAnswer, {{QStringLiteral("ScanID"), m_ctl.getUuidForDBRegist()},
                                      {QStringLiteral("AIOCRErrorDeal"), decision}});
    scanEndTail();
}

void QVScanRun::sendCropInfoToQvhImgMonitor() {
    const QByteArray archive = qv::plist::archiveRecord(QLatin1String(kServerDictionaryArchiveType),
                                                        {{QStringLiteral("CROPINFO"), m_cropInfoPaths}});
    // If the record could not be archived, no row is sent.
    if (archive.isEmpty()) return;
    sendRow(kRowMultiFeedDecision, {{QStringLiteral("EventClass"), QStringLiteral("smec")},
                                    {QStringLiteral("EventID"), QStringLiteral("smap")},
                                    {QStringLiteral("smpo"), archive}});
}

void QVScanRun::doWithImageProcessError(int64_t status) {
    QVLOG_ERROR("Received error from image process(0x%.8lx)", static_cast<unsigned long>(status));
    int32_t message = 113;
    m_ui.convertErrcode(status, &message);
    // The merge window is closed in any case, but an open error or continue-scan window is not
    // replaced.
    if (m_pFrontBackMergeWnd) m_pFrontBackMergeWnd->closeWindow();
    if (m_pErrMsgWnd || m_pContinueScanMsgWnd) {
        m_bIsNeedShowImageProcessError = true;
        // Stores the translated message, not the status. When checkAndOpenImageOrDBErrorWindow
        // shows it later, it passes 0 as the raw code, so the raw status survives only in the log.
        m_errImageProcess = message;
        return;
    }
    cancelAndCloseScanWindow();
    closeProgressWindow();
    m_hooks.onError(message, uint32_t(status));
}

// ---- the windows

ErrorKeyInputs QVScanRun::errorKeyInputs(int32_t code, int64_t rawCode) const {
    ErrorKeyInputs in;
    in.code = code;
    in.secondary = rawCode;
    in.hardwareType = m_ctl.m_ucHardWareType;
    in.longPage = m_propState.longPageScan;
    in.resolutionExcellent = isResolutionBeExcellentForScan(m_ctl.m_dictScanSettings);
    const ScanSettingsView s(m_ctl.m_dictScanSettings);
    in.docType = s.docType();
    in.documentFileFormat = s.value(1, kPfFileFormat);
    return in;
}

uint32_t QVScanRun::doWithError(int32_t message, int64_t rawCode) {
    m_ctl.flushScanPapeNumber();
    // The return value tells whether the window came up: kRunFailure when the error is on screen,
    // 0 when it could not be opened. In the second case the scanning flag and the status are left
    // as they were.
    if (openErrorWindow(message, rawCode) != 0) return 0;
    m_ui.m_bIsScanning = false;
    m_ui.updateMonitorStatus();
    return kRunFailure;
}

int64_t QVScanRun::openErrorWindow(int32_t message, int64_t rawCode) {
    const int64_t rc = openMessageWindow(false, message, rawCode);
    if (rc == 0)
        QVLOG_NOTICE("the error window shows message %d (0x%llx).", int(message),
                     static_cast<unsigned long long>(rawCode));
    return rc;
}

int64_t QVScanRun::openContinueScanWindow(int32_t code, int64_t rawCode) {
    return openMessageWindow(true, code, rawCode);
}

int64_t QVScanRun::openMessageWindow(bool continuePresentation, int32_t code, int64_t rawCode) {
    closeScanWindow();
    closeProgressWindow();
    // One routine serves both windows. The slot and the open flag are picked together here, and
    // all later steps work through these references, so the two windows cannot mix up their state.
    QPointer<QVErrorMessageWndController>& slot = continuePresentation ? m_pContinueScanMsgWnd : m_pErrMsgWnd;
    bool& openFlag = continuePresentation ? m_ui.m_bContinueScanWindowOpen : m_ui.m_bErrorWindowOpen;
    // The server's preview file names the page the window shows (a multi-feed stop its multi-fed
    // sheet, half of an A3 carrier sheet that half) and which side of a card it showed last.
    m_ctl.setThumbNailAndPageCountAfterScanComplete(continuePresentation ? 39 : code);
    const QVScanController::PreviewResults& preview = m_ctl.previewResults();
    const QString thumbFront = preview.thumbFront.isEmpty() ? m_lastThumbFront : preview.thumbFront;
    const QString thumbBack = preview.thumbBack.isEmpty() ? m_lastThumbBack : preview.thumbBack;
    // The count is signed; a negative one would turn into a huge page number when cast to
    // unsigned, so it is held at 0.
    const uint32_t pages = uint32_t(std::max(0, m_ctl.m_uiScannedPageCount));
    // A continue-scan window after a pass that added no page (all its pages blank) keeps the
    // force-merge notice of the one it replaces.
    bool allWhite = false;
    int mergeState = 0;
    // Read while the old window still exists, before it is closed below. If it has been closed
    // already, the state that onWindowClosed saved is used.
    if (continuePresentation && slot) {
        m_shownContinue.mergeState = slot->forceMergeState();
    }
    if (continuePresentation && m_shownContinue.valid) {
        // Compares the present page count and last images with those noted when the previous
        // continue-scan window was made. Without such a note there is nothing to compare, and the
        // merge state stays 0.
        allWhite = isScanAllWhitePage(pages, m_lastThumbFront, m_lastThumbBack, m_shownContinue.pages,
                                      m_shownContinue.front, m_shownContinue.back);
        if (allWhite) mergeState = m_shownContinue.mergeState;
    }
    // The old window is closed before the slot takes the new one, so its close handler can still
    // recognise it and clear the slot and flag. If that handler runs late, its comparison fails
    // and the new window's state stays untouched.
    if (slot) slot->closeWindow();
    const int mode = errorWindowMode(continuePresentation, m_ctl.m_ucHardWareType, m_ctl.isForceDoubleFace());
    auto* window = new QVErrorMessageWndController(nullptr, m_windowHost.get(), mode);
    window->setErrorWindowMembers(code, pages, int32_t(m_uiScannedPaperCount.load()), rawCode, thumbFront,
                                  thumbBack);
    window->setAllWhitePages(allWhite);
    window->setForceMergeState(mergeState);
    // Noted after the comparison above, which needs the previous values. The saved merge state
    // starts again at 0 and is filled from the window when it is replaced or closed.
    if (continuePresentation) m_shownContinue = {true, pages, m_lastThumbFront, m_lastThumbBack, 0};
    window->setKeyInputs(errorKeyInputs(code, rawCode));
    // The window is also the context object, so the connection goes when the window is destroyed.
    QObject::connect(window, &QDialog::finished, window, [this, window] { onWindowClosed(window); });
    slot = window;
    openFlag = true; // status 9 while it is open
    const int64_t rc = continuePresentation ? window->openContinueScanWindow() : window->openErrorWindow();
    if (rc != 0) {
        // deleteLater leaves the object alive until the event loop runs, so the QPointer would not
        // be null yet. It is cleared by hand, or the getters would return a window that never
        // opened.
        slot = nullptr;
        openFlag = false;
        window->deleteLater();
        return rc;
    }
    if (!continuePresentation) window->bContinueScan();
    m_ui.updateMonitorStatus();
    return 0;
}

void QVScanRun::onWindowClosed(QVErrorMessageWndController* window) {
    // Slot and flag are reset only if they still belong to this window. One that has been replaced
    // matches neither test and is merely deleted.
    if (m_pErrMsgWnd == window) {
        m_pErrMsgWnd = nullptr;
        m_ui.m_bErrorWindowOpen = false;
        m_iErrorWindowAnswer = 0;
    }
    if (m_pContinueScanMsgWnd == window) {
        // Kept for the next continue-scan window, which finds the slot empty and could not ask
        // this one any more.
        m_shownContinue.mergeState = window->forceMergeState();
        m_pContinueScanMsgWnd = nullptr;
        m_ui.m_bContinueScanWindowOpen = false;
        m_iContinueWindowAnswer = 0;
    }
    // The window's own answer runs on after its close: it goes when the answer is done.
    window->deleteLater();
    m_ui.updateMonitorStatus();
}

int QVScanRun::openFrontBackMergeWindow() {
    if (m_pFrontBackMergeWnd) m_pFrontBackMergeWnd->closeWindow();
    auto* window = new QVFrontBackMergeWndController(m_windowHost.get());
    // The split images of the forced merge the continue-scan window offered, else the last page.
    const QVScanController::PreviewResults& preview = m_ctl.previewResults();
    window->setWindowMembers(preview.mergeFront.isEmpty() ? m_lastThumbFront : preview.mergeFront,
                             preview.mergeBack.isEmpty() ? m_lastThumbBack : preview.mergeBack,
                             preview.rotateFront, preview.rotateBack);
    // The handler leaves the member alone: it becomes null by itself when the window is deleted.
    // Until then the getter can still return the closed window, and the open flag is what tells
    // the difference.
    QObject::connect(window, &QDialog::finished, window, [this, window] {
        m_ui.m_bFrontBackMergeWindowOpen = false;
        window->deleteLater();
        m_ui.updateMonitorStatus();
    });
    m_pFrontBackMergeWnd = window;
    // The open flag is set only after success here, so a failed opening has just the pointer to
    // take back. The caller gets the non-zero code.
    if (const int64_t rc = window->openWindow(); rc != 0) {
        m_pFrontBackMergeWnd = nullptr;
        window->deleteLater();
        return int(rc);
    }
    m_ui.m_bFrontBackMergeWindowOpen = true;
    m_ui.updateMonitorStatus();
    return 0;
}

// ---- the answers

void QVScanRun::continueScan() {
    // The sheets noted for the finished pass are cleared before the page loop starts again with
    // the same scan type.
    m_ctl.cleanSheetArray();
    QVLOG_NOTICE("the scan goes on after its window.");
    doScan(m_lastScanType, true, nullptr);
}

QString QVScanRun::getTempSavePath() const {
    // For a working path /tmp/job this gives /tmp/job/ResultFiles. The empty case is caught first,
    // because an empty QDir stands for the current directory and would yield a path there.
    return workingPath().isEmpty() ? QString() : QDir(workingPath()).filePath(QStringLiteral("ResultFiles"));
}

void QVScanRun::scanEndTail() {
    // From here on waitImageProcessComplete no longer asks the server. The callers send their
    // decision rows before this tail, so the scanning-end row follows them.
    m_ocr->setOCRProcessThreadActive(false);
    sendRow(ROW_SCANNING_END, {});
}

void QVScanRun::doWithScanCancel(bool needDelete, int32_t code) {
    // Without an active scan there is nothing to decide about pages, so no row goes to the engine.
    if (!m_ctl.m_bScanOrProcessing) {
        // The run stopped before its pages, or had ended when its error came: what it started (the
        // job, the server) ends now as cancelled.
        if (m_bDoBatchStarting || m_ocr->isServerAlive()) m_ctl.finishScan(1, false, false);
        m_ui.updateMonitorStatus();
        return;
    }
    const bool aiFolder = code == 16389 || code == 16390;
    bool plain = code == kErrRegisterQuit;
    // Settles whether the engine is asked at all. With pages counted and the engine running,
    // needDelete stays as the caller gave it. Otherwise, if no content was sent, the scan ends
    // plainly. If content was sent, it must be deleted: 0 pages with the engine running leads to
    // row 64 with NeedDelete true, while a stopped engine means a plain end.
    if (!plain && !aiFolder) {
        const bool engine = m_hooks.registerRunning();
        if (m_ctl.m_uiScannedPageCount != 0 && engine) {
        } else if (!m_ctl.m_bIsContentSend) {
            plain = true;
        } else {
            needDelete = true;
            plain = !engine;
        }
    }
    if (plain) {
        // The plain end sends the engine no decision, only the scanning-end row of the tail.
        QVLOG_NOTICE("the stopped scan ends here (code %d).", int(code));
        // Nothing of it was handed on: its work folder goes at the engine's next start.
        if (!m_ctl.m_bIsContentSend && code != kErrRegisterQuit) markEnded(false);
        // The end is reported to the server once only; the flag shows that it already knows.
        if (!m_bIsEndMonitorSend && m_ocr->isServerAlive()) sendEndInfoToMonitor(true);
        m_ctl.finishScan(1, false, false);
        scanEndTail();
        return;
    }
    QVariantMap payload{{QStringLiteral("ScanID"), m_ctl.getUuidForDBRegist()}};
    const bool folderCase = code == 12314 || code == 16390;
    // 16389 answers with a decision number alone, the same 1 that a retry sends. The other codes
    // describe the files, and the two folder errors 12314 and 16390 also name the temporary folder
    // that holds the results.
    if (code == 16389) {
        payload.insert(QStringLiteral("AIOCRErrorDeal"), 1);
    } else {
        payload.insert(QStringLiteral("NeedDelete"), needDelete);
        payload.insert(QStringLiteral("WorkingPath"), workingPath());
        payload.insert(QStringLiteral("IsSaveFolderInvalid"), folderCase);
        if (folderCase) payload.insert(QStringLiteral("SaveFolderChangedPath"), getTempSavePath());
    }
    if (isErrorFromDBRegist(code)) {
        sendEndInfoToMonitor(true);
        // The files wait in the temporary result folder: the user is shown where to take them from.
        if (code == 12314 && !needDelete) {
            QVLOG_NOTICE("the scan's files wait in %s.", qUtf8Printable(getTempSavePath()));
            m_hooks.revealFolder(getTempSavePath());
        }
        sendRow(kRowRegisterErrorAnswer, payload);
        m_bIsDeleteFile = needDelete;
        scanEndTail();
        return;
    }
    if (needDelete) {
        sendEndInfoToMonitor(true);
        sendRow(kRowCancelScan, payload);
        m_bIsDeleteFile = true;
        scanEndTail();
        return;
    }
    // Must come before the check below, which would show the stored registration error at once.
    // After a multi-feed stop the server finishes its pages first, and doAfterImageProcessComplete
    // then shows the error.
    if (code == 42 && m_bIsNeedShowDBRegistError && m_ocr->isServerAlive()) {
        waitImageProcessComplete(3);
        return;
    }
    // A stored error takes the place of the normal hand-over, so only the tail is left to run.
    if (checkAndOpenImageOrDBErrorWindow()) {
        scanEndTail();
        return;
    }
    if (!isErrorFromImageProcess(code) && m_ocr->isServerAlive() && !m_bIsEndMonitorSend) {
        // The server finishes the pages kept; its last report hands them to the engine.
        sendEndInfoToMonitor(false);
        // Returns without the tail: the scan is not over until the server has reported.
        return;
    }
    // The hand-over of what was kept; after the v-ozav notice when that is to be shown.
    auto handOver = [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock()) m_ui.sendScanFileToDBResident(QString(), m_ctl.m_iContentSendCount, true);
    };
    // Called directly when no notice is due or the notice could not be opened; otherwise the
    // notice receives it. The tail below does not wait for the answer.
    if (!m_ui.isNeedOpenEScanMessageWindow() || m_ui.openEScanMessageWindow(handOver) != 0) handOver();
    m_bIsDeleteFile = false;
    scanEndTail();
}

void QVScanRun::dowithSaveRetry() {
    // Keeps the files and reports the save folder as invalid without naming another one. The tail
    // is not run, so the scan stays open for the engine's next word.
    sendEndInfoToMonitor(false);
    sendRow(kRowRegisterErrorAnswer, {{QStringLiteral("ScanID"), m_ctl.getUuidForDBRegist()},
                                      {QStringLiteral("NeedDelete"), false},
                                      {QStringLiteral("WorkingPath"), workingPath()},
                                      {QStringLiteral("IsSaveFolderInvalid"), true}});
}

void QVScanRun::sendMFInfoToQvhImgMonitor(int pageIndex, bool keep) {
    const QVariantMap record{{QStringLiteral("FILEINDEX"), m_ocr->getFileIndexForMultiFeed()},
                             {QStringLiteral("PAGEINDEX"), pageIndex},
                             {QStringLiteral("SAVEMFEED"), keep}};
    const QByteArray archive = qv::plist::archiveRecord(QLatin1String(kServerDictionaryArchiveType), record);
    if (archive.isEmpty()) return;
    sendRow(kRowMultiFeedDecision, {{QStringLiteral("EventClass"), QStringLiteral("smec")},
                                    {QStringLiteral("EventID"), QStringLiteral("smmr")},
                                    {QStringLiteral("smmf"), archive}});
    // A dropped sheet no longer counts. From 3 the count goes to 2 and the monitor is notified;
    // from 1 it goes to 0 without a notice. The first test keeps a count of 0 from being lowered.
    // If the archive failed above, the count is not touched.
    if (!keep && m_uiScannedPaperCount.load() > 0 && --m_uiScannedPaperCount > 0)
        SendNotificationQueueToMonitor(int(fourCharCode("ussc")), 2);
}

bool QVScanRun::endedScansErrorWindowOnly() const {
    // True only when an open error window is all that remains: no scan, processing, starting
    // batch, outstanding end of job or other scan window may be active.
    return m_pErrMsgWnd && m_pErrMsgWnd->isWindowOpenning() && !m_ui.m_bIsScanning &&
           !m_ctl.m_bScanOrProcessing && !m_ctl.m_bAbsoluteErr && !m_bDoBatchStarting && !m_bNeedSendEndJob &&
           !m_ui.m_bContinueScanWindowOpen && !m_ui.m_bFrontBackMergeWindowOpen && m_ui.m_iWindowType != 10;
}

// The scanner's button while a window of the scan is open goes on through that window. An error
// window whose error cannot go on does not take the press.
bool QVScanRun::continueThroughWindow() {
    if (m_pErrMsgWnd && m_pErrMsgWnd->isWindowOpenning()) {
        // An open error window settles the press alone. If it refuses, because the device is gone
        // or the error cannot be continued, the continue-scan window is not tried.
        if (!m_windowHost->deviceConnected() || !m_pErrMsgWnd->canContinueScan()) return false;
        m_pErrMsgWnd->continueScan();
        return true;
    }
    // No device check is made here; the window's own continueScan takes the press.
    if (m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isWindowOpenning()) {
        m_pContinueScanMsgWnd->continueScan();
        return true;
    }
    return false;
}

} // namespace qv::resident::scan
