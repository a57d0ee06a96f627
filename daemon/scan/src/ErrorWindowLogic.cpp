/*
 * Holds the decisions behind the scan error window as functions of their arguments alone: how the
 * window presents an error, what stopping or finishing leads to, what happens to multi-fed pages,
 * which error replaces a lost connection, and where pictures and the window are placed. Each
 * returns its answer and leaves acting on it to the caller, so no order of calls is needed. The
 * code lists at the top feed the later choices: errorCanContinue splits chooseInfoView in two, and
 * the image server and registration lists make decideFinish end early.
 */
#include "ErrorWindowLogic.h"

#include "ScanModels.h"

#include <algorithm>
#include <initializer_list>

namespace qv::resident::scan {

namespace {

bool oneOf(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Types from 30 up count as one-sided, except 50 to 52.
bool fullDuplexType(int deviceType) {
    return deviceType < 30 || deviceType == 50 || deviceType == 51 || deviceType == 52;
}

} // namespace

bool errorCanContinue(int32_t code) {
    return oneOf(code, {1,  2,  4,  5,  8,  17, 21,  39,    41,    42,    49,    50,   51,
                        66, 68, 69, 86, 87, 98, 101, 12290, 12292, 12315, 12316, 12317});
}

bool isImageServerError(int32_t code) {
    return oneOf(code, {40, 48, 97, 115, 550, 12297, 1114113});
}

bool isRegistrationError(int32_t code) {
    return oneOf(code, {114, 806, 12296, 12307, 12314});
}

bool isOcrError(int32_t code) {
    return code == 12294 || code == 12295;
}

// Other codes pass through unchanged, and no result is itself a case here, so converting twice
// does no harm.
int32_t displayCodeForCropCombine(int32_t code) {
    switch (code) {
    case -50010:
        return 22;
    case -50009:
        return 38;
    case -50008:
        return 152;
    case -50007:
        return 9;
    case -50006:
        return 36;
    case -50003:
        return 48;
    default:
        return code;
    }
}

bool isPanelGroup(int t) {
    return t == kHwFalcon || t == kHwCondor || t == kHwHarrier;
}

bool isEgretOrLaterSeries(int t) {
    return (t >= 14 && t <= 19) || (t >= 50 && t <= 52) || (t >= 154 && t <= 161);
}

// forceDoubleFace can only add the double form; it never takes it from a type that has it by
// itself.
int errorWindowMode(bool continuePresentation, int deviceType, bool forceDoubleFace) {
    const bool both = fullDuplexType(deviceType) || forceDoubleFace;
    if (continuePresentation) return both ? kModeContinueDouble : kModeContinue;
    return both ? kModeErrorDouble : kModeError;
}

// Codes that can continue return from the first half with only the fields set there changed; the
// rest go on to the finish views. Within the first half 42 and 12316 are asked before the model,
// so they keep their own view on the panel models too.
InfoViewChoice chooseInfoView(const InfoViewInputs& in) {
    InfoViewChoice c;
    const int t = in.hardwareType;
    if (errorCanContinue(in.code)) {
        // An unread paper mode counts as 0 and gives the jam view.
        if (in.code == 1 && t == kHwPlover && in.lastPaperMode.value_or(0) == 0) {
            c.mode = ViewMode::Jam;
        } else if (in.code == 42) {
            c.mode = ViewMode::MultiFeed;
            c.multiFeedOpenBoxShown = isPanelGroup(t);
            c.panelMessageShown = isPanelGroup(t);
        } else if (in.code == 12316) {
            c.mode = ViewMode::PaperProtection;
            c.continueShown = t != kHwHarrier;
            if (t == kHwMerlin)
                c.paperProtectionTemporaryBox = true;
            else
                c.paperProtectionKey = t == kHwHarrier ? "ErrRPPMsg_HARRIER" : "ErrRPPMsg";
        } else if (t == kHwHarrier || t == kHwFalcon || t == kHwCondor) {
            c.continueMsgKey = "ErrTxtContinueMsg_Bracken";
            c.panelMessageShown = true;
            c.continueShown = false;
        }
        return c;
    }
    c.mode = in.pagesSaved != 0 ? ViewMode::ContinueFinish : ViewMode::NoPages;
    c.panelMessageShown = false;
    c.continueShown = false;
    // For 12314 the retry is offered and finishing is not made the default; the other codes here
    // do the reverse.
    if (in.code == 12314)
        c.saveRetryShown = true;
    else
        c.finishIsDefault = true;
    return c;
}

// Raw crop and combine codes and their displayed forms give different answers: with pages saved,
// -50010 ends and deletes the pages, while its displayed 22 ends and keeps them.
StopDecision decideStop(int32_t code, uint32_t pagesSaved, bool keepMultiFedPagesOn) {
    StopDecision d;
    // With no page saved there is nothing to confirm, except for 42 when multi-fed pages are to be
    // kept. With pages saved, every code outside the list asks first.
    const bool confirm = pagesSaved == 0 ? code == 42 && keepMultiFedPagesOn
                                         : !oneOf(code, {-50010, -50009, -50008, -50007, -50006, -50003, 9,
                                                         22, 36, 39, 40, 48, 65, 806, 12314});
    if (confirm) {
        d.step = StopStep::ConfirmDelete;
    } else if (code == 12314) {
        d.step = StopStep::ConfirmFolder;
    } else if (oneOf(code, {-50010, -50009, -50008, -50007, 65})) {
        d.step = StopStep::EndDeletePages;
    } else {
        d.step = StopStep::EndKeepPages;
        d.markSheetsContinued = code == 39;
    }
    return d;
}

// Slot 1 and unexpected values leave the window open, so only 0 and 2 can end the scan.
SheetOutcome sheetOutcome(int slot) {
    switch (slot) {
    case 0:
        return SheetOutcome::EndKeepPages;
    case 2:
        return SheetOutcome::EndDeletePages;
    default:
        return SheetOutcome::StayOpen;
    }
}

FinishStep decideFinish(const FinishInputs& in) {
    // End information is sent only while both registration and image processing run and the error
    // came from neither list.
    if (isImageServerError(in.code) || isRegistrationError(in.code) || !in.registrationRunning ||
        !in.imageProcessRunning)
        return FinishStep::EndKeepPages;
    if (in.code == 42 && in.sessionPageCount == 0) return FinishStep::EndDeletePages;
    const int t = in.hardwareType;
    // These models send the end information even when no sheet was scanned; the others report the
    // missing sheet instead.
    if (t < 40 || t == kHwPlover || t == kHwHarrier || t == kHwMerlin) return FinishStep::SendEndInfo;
    return in.scannedPaperCount == 0 ? FinishStep::NoSheetError : FinishStep::SendEndInfo;
}

// Without a connected device nothing is kept, whichever source is asked. The panel's flag counts
// only on panel models and when the call is not by action; otherwise the box decides.
MultiFeedInfo decideMultiFeedInfo(const MultiFeedInputs& in) {
    MultiFeedInfo out;
    if (in.byAction || !isPanelGroup(in.hardwareType)) {
        out.keep = in.keepBoxOn && in.deviceConnected;
    } else {
        out.clearPanelSave = !in.deviceConnected;
        out.keep = in.panelSaveFlag && in.deviceConnected;
    }
    // A kept page makes an empty session count one page, but not while closing.
    out.pageCountToOne = !in.closing && out.keep && in.sessionPageCount == 0;
    return out;
}

bool isScanAllWhitePage(uint32_t pages, const QString& front, const QString& back, uint32_t shownPages,
                        const QString& shownFront, const QString& shownBack) {
    // An empty name on either side matches anything, so with equal page counts only two different
    // non-empty names make the result false.
    auto same = [](const QString& a, const QString& b) { return a.isEmpty() || b.isEmpty() || a == b; };
    return pages == shownPages && same(front, shownFront) && same(back, shownBack);
}

bool needsWifiReadCancel(int hardwareType, bool wifi, int32_t code) {
    return hardwareType == kHwRobin && wifi &&
           oneOf(code,
                 {4, 5, 39, 41, 66, 68, 86, 87, 97, 98, 101, 114, 115, 12290, 12296, 12297, 12314, 1114113});
}

bool isNeedShowForceMerge(const ForceMergeInputs& in) {
    if (in.code != 39 || !in.supportsFixedPositionUnite) return false;
    if (in.hardwareType == kHwRobin) return in.docuniteMode == 1;
    // The two rules differ only when the pages are not all white: -99 then shows the merge, other
    // values do not. For all-white pages both show it exactly when the state is not 0.
    if (in.doA3AutoMerge == -99) return !(in.allWhitePages && in.forceMergeState == 0);
    return in.forceMergeState != 0 && in.allWhitePages;
}

// Several causes can hold at once; the first in this order is reported, and 54 remains when none
// does.
ReplacementError disconnectionError(const DisconnectInputs& in) {
    if (in.mobileOccupies) return {in.occupyStatus != 0 ? 55 : 56, 0};
    if (in.cloudOccupies) return {55, 0};
    if (in.bySleep) return {128, 0};
    if (in.afterWifiDisconnect)
        return in.batteryOut ? ReplacementError{12291, 0} : ReplacementError{35, 65540};
    return {54, 0};
}

// Only code 39 on a mobile model halves the frame. Flag 2 takes the right half and flag 1 the
// left, swapped when reading right to left; other flags take the left. With a width of 101 each
// half is 50 and the right one starts at 51, leaving one column free.
QRect frontThumbnailFrame(const QRect& frame, int32_t code, int hardwareType, int scanFinishFlag,
                          bool rightToLeft) {
    if (code != 39 || !isMobileGroup(hardwareType)) return frame;
    const int half = frame.width() / 2;
    bool right = false;
    if (scanFinishFlag == 2) right = !rightToLeft;
    if (scanFinishFlag == 1) right = rightToLeft;
    return QRect(frame.x() + (right ? frame.width() - half : 0), frame.y(), half, frame.height());
}

// Smaller pictures are enlarged as well. A 200 by 100 picture in a 100 by 100 frame becomes 100 by
// 50, placed 25 below the frame's top; an empty picture or frame gives a null rectangle.
QRect fitCentred(const QSize& picture, const QRect& frame) {
    if (picture.isEmpty() || frame.isEmpty()) return {};
    const QSize fitted = picture.scaled(frame.size(), Qt::KeepAspectRatio);
    return QRect(frame.x() + (frame.width() - fitted.width()) / 2,
                 frame.y() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QPoint errorWindowOrigin(const QSize& window, const QRect& area, bool quarterBelowTop) {
    const int x = area.x() + (area.width() - window.width()) / 2;
    const int free = area.height() - window.height();
    if (!quarterBelowTop) return {x, area.y() + free / 2};
    // The quarter is rounded up: 10 free gives 3. Division already cuts negative values towards
    // zero, so 3 is added only to positive ones; a window 10 too tall starts 2 above the area.
    return {x, area.y() + (free > 0 ? (free + 3) / 4 : free / 4)};
}

} // namespace qv::resident::scan
