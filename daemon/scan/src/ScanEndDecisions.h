#pragma once

// Small decisions at the end of a scan pass, as plain functions: whether the pass ends the scan or
// the continue-scan window asks the user for more sheets.

namespace qv::resident::scan {

struct ContinueWindowInputs {
    int hardwareType = 0;
    int continueScan = 0;      // the profile's "Continue Scan"
    bool timerScan = false;    // a timed scan of the overhead scanner
    int timerScanStopFlag = 0; // 1: the timer stopped the pass, more passes follow
    bool overheadStopButton = false;
    bool finchButtonStopped = false; // the mobile scanner's button ended the scan
    bool finchA3Half = false;        // half of a carrier sheet waits for its other half
    bool forceDoubleFace = false;
    bool waitBackFace = false;
};
// Whether the continue-scan window opens after a pass.
bool needContinueScanWindow(const ContinueWindowInputs& in);
// Whether a mobile model's pass whose pages were all blank goes on to the scan's finish (where the
// continue-scan window may ask for more sheets) rather than ending the scan: a half of a carrier
// sheet waits for its other half (the server holds it, so no page is counted yet), the profile
// continues, or a forced double-sided scan still waits for the back face.
bool mobileBlankPassGoesOn(const ContinueWindowInputs& in);

} // namespace qv::resident::scan
