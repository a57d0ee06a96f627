/*
 * Maps the scanner's hardware number and the scan flags to text keys, hidden parts and first
 * focus, and works out where the page opens. The functions share no state and return keys, not
 * finished texts. A result struct starts from its defaults, so each branch sets just what differs
 * from them.
 */
#include "ContinuePageLogic.h"

namespace qv::resident::scan {

namespace {
bool isMobile(int hw) {
    return (hw >= 30 && hw <= 39) || hw >= 170;
}
bool halfPending(int flag) {
    return flag == 1 || flag == 2;
}
} // namespace

ContinuePageLayout continuePageLayout(const ContinuePageInputs& in) {
    ContinuePageLayout l;
    const int h = in.hardwareType;
    if (isMobile(h)) {
        if (!halfPending(in.scanFinishFlag)) {
            l.message = "ContinueMSGFinch";
            l.messageNamesModel = true;
            l.first = FirstResponder::Stop;
        } else {
            l.title = "ContinueWndTitleA3Finch";
            l.message = "ContinueMsgA3Finch";
            l.finishAndStopHidden = true;
            l.cancelStatusCleared = true;
            l.first = FirstResponder::Own;
            l.windowType7 = true;
        }
    } else if (h == 40) {
        // Setting 1 splits on the mode: any mode but 1 is the timed scan, while mode 1 asks for a
        // page turn as long as the camera sees nothing. With setting 1, mode 1 and cameraDetect
        // true, the general message below is used.
        if (in.continueSetting == 1 && in.continueMode != 1) {
            l.title = "TimerScanContinueWndTitle";
            l.message = "TimerScanContinueWndMsg";
            l.mode = 1;
        } else if (in.continueSetting == 1 && in.continueMode == 1 && !in.cameraDetect) {
            l.title = "TurnOverPageContinueWndTitle";
            l.message = "TurnOverPageContinueWndMsg";
        } else {
            l.message = "ContinueWndMSGGannet";
            l.messageNamesModel = true;
        }
    } else {
        l.message = "ContinueWndMSGWader";
        if (h == 51 || h == 17 || h == 19) {
            l.first = FirstResponder::Help;
            l.continueFinishStopHidden = true;
            l.escapeDisabled = true;
        }
    }
    return l;
}

const char* deviceChangeMessageKey(int hw, bool timerScan) {
    // The timed scan's text wins over any model, so this test has to stay first.
    if (timerScan) return "TimerScanOnceAgain";
    if (hw >= 30 && hw <= 32) return "ContinueMSGFinch";
    if (hw == 40) return "ContinueWndMSGGannet";
    return "ContinueWndMSGWader";
}

bool continueButtonShown(int hw) {
    return !isMobile(hw);
}

ContinueInfoTexts continueInfoTexts(int hw, int scanFinishFlag) {
    ContinueInfoTexts t;
    // From 170 on the finish message is set whatever the flag says. Models 30 to 39 match neither
    // branch and return the defaults, with finishMessage null.
    if (hw >= 170) {
        t.finishMessage = "FinishMSGFinch";
    } else if (hw < 30 || hw > 39) {
        if (!halfPending(scanFinishFlag)) {
            t.finishMessage = "FinishMSGFinch";
        } else {
            t.quitTitle = "ContinueWndStopTitleFinch";
            t.quitMessage = "ContinueWndStopMSGFinch";
            t.finishHidden = true;
        }
    }
    return t;
}

const char* continueHelpKey(bool pageOpen, int mode) {
    return !pageOpen || mode == 1 ? "ScanWindowURL" : "ContinueScanURL";
}

QPoint continuePagePosition(int x, int y, const QSize& window, const QRect& screen) {
    if (!screen.isValid()) return {x, y};
    // The whole window has to fit, not just its corner. On a 1920 by 1080 screen at 0,0, a 400 by
    // 300 window stored at 1600,100 would reach past the right edge, so it opens centred at
    // 760,390.
    if (x >= 0 && y >= 0 && screen.contains(QRect(QPoint(x, y), window))) return {x, y};
    return {screen.x() + (screen.width() - window.width()) / 2,
            screen.y() + (screen.height() - window.height()) / 2};
}

} // namespace qv::resident::scan
