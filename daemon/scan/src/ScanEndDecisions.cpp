#include "ScanEndDecisions.h"

#include "ScanModels.h"

namespace qv::resident::scan {

bool needContinueScanWindow(const ContinueWindowInputs& in) {
    if (in.overheadStopButton) return false;
    if (in.timerScan) return in.timerScanStopFlag == 1;
    const int t = in.hardwareType;
    if (isMobileGroup(t)) {
        if (in.finchButtonStopped) return false;
        if (in.continueScan == 1 || in.finchA3Half) return true;
        return in.forceDoubleFace && in.waitBackFace;
    }
    // The panel models keep the continue mode the job start gave them: 1 and 2 both continue.
    if (t == kHwFalcon || t == kHwCondor || t == kHwHarrier)
        return in.continueScan == 1 || in.continueScan == 2;
    return in.continueScan == 1;
}

bool mobileBlankPassGoesOn(const ContinueWindowInputs& in) {
    return in.finchA3Half || in.continueScan == 1 || (in.forceDoubleFace && in.waitBackFace);
}

} // namespace qv::resident::scan
