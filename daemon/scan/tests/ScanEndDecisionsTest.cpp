// Whether a finished pass opens the continue-scan window, by model and profile.

#include "ScanEndDecisions.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

TEST(ScanEndDecisions, ContinueScanWindowByModelAndProfile) {
    struct Case {
        const char* what;
        ContinueWindowInputs in;
        bool expected;
    };
    auto with = [](int hw, int cs) {
        ContinueWindowInputs in;
        in.hardwareType = hw;
        in.continueScan = cs;
        return in;
    };
    auto timer = [&](int flag) {
        ContinueWindowInputs in = with(40, 0);
        in.timerScan = true;
        in.timerScanStopFlag = flag;
        return in;
    };
    ContinueWindowInputs stopButton = with(40, 1);
    stopButton.overheadStopButton = true;
    ContinueWindowInputs finchButton = with(30, 1);
    finchButton.finchButtonStopped = true;
    ContinueWindowInputs a3Half = with(31, 0);
    a3Half.finchA3Half = true;
    ContinueWindowInputs backFace = with(170, 0);
    backFace.forceDoubleFace = backFace.waitBackFace = true;
    ContinueWindowInputs forcedOnly = with(170, 0);
    forcedOnly.forceDoubleFace = true;
    const Case cases[] = {
        {"sheet-fed model, no continue", with(1, 0), false},
        {"sheet-fed model, continue on", with(1, 1), true},
        {"sheet-fed model, continue value 2", with(16, 2), false},
        {"panel model, continue 1", with(17, 1), true},
        {"panel model, continue 2 (from the panel)", with(19, 2), true},
        {"panel model, off", with(51, 0), false},
        {"Plover answers only 1", with(50, 2), false},
        {"overhead stop button", stopButton, false},
        {"timed scan stopped by its timer", timer(1), true},
        {"timed scan stopped otherwise", timer(2), false},
        {"mobile, its button ended the scan", finchButton, false},
        {"mobile, continue on", with(30, 1), true},
        {"mobile, half of a carrier sheet", a3Half, true},
        {"mobile, back face still awaited", backFace, true},
        {"mobile, forced double face without a wait", forcedOnly, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needContinueScanWindow(c.in), c.expected) << c.what;
}

// A mobile model's pass whose pages were all blank: it goes on to the scan's finish while a carrier
// sheet's half waits (the server holds that half, so the pass counts no page), the profile continues,
// or a forced double-sided scan waits for the back; otherwise it ends the scan.
TEST(ScanEndDecisions, AMobileBlankPassGoesOnOnlyForMoreSheets) {
    struct Case {
        const char* what;
        bool half;
        int continueScan;
        bool forced, waitBack;
        bool expected;
    };
    const Case cases[] = {
        {"nothing more to come", false, 0, false, false, false},
        {"half of a carrier sheet waits", true, 0, false, false, true},
        {"the profile continues", false, 1, false, false, true},
        {"continue value 2 is no continue", false, 2, false, false, false},
        {"forced double face waiting for the back", false, 0, true, true, true},
        {"forced double face with its back", false, 0, true, false, false},
    };
    for (const Case& c : cases) {
        ContinueWindowInputs in;
        in.hardwareType = 30;
        in.finchA3Half = c.half;
        in.continueScan = c.continueScan;
        in.forceDoubleFace = c.forced;
        in.waitBackFace = c.waitBack;
        EXPECT_EQ(mobileBlankPassGoesOn(in), c.expected) << c.what;
    }
}
