#pragma once

// The continue page of the scan window: after a batch of sheets it tells the user how to go on. Its
// texts, buttons and help page by the scanner's model and the scan's state, as plain functions.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qv::resident::scan {

struct ContinuePageInputs {
    int hardwareType = 0;      // the scanner of the scan
    int deviceListType = 0;    // 150 and above: a combination of scanners (titles name the model)
    int scanFinishFlag = 0;    // 1 or 2: half of a carrier sheet waits
    int continueSetting = 0;   // "Osprey ContinueScan Setting"
    int continueMode = 0;      // "Osprey ContinueScan Mode"
    bool cameraDetect = false; // the overhead scanner's camera sees the page
    bool timerScan = false;
};

enum class FirstResponder { Continue, Stop, Help, Own };

struct ContinuePageLayout {
    const char* title = "ContinueWndTitle";
    const char* message = nullptr;
    bool messageNamesModel = false; // the message is a format of the model name
    int mode = 0;                   // 1: the overhead scanner's timed scan
    FirstResponder first = FirstResponder::Continue;
    bool finishAndStopHidden = false;      // and disabled
    bool continueFinishStopHidden = false; // and disabled
    bool escapeDisabled = false;
    bool windowType7 = false;         // the carrier sheet's second half is awaited
    bool cancelStatusCleared = false; // the scan window's Cancel comes back
};
ContinuePageLayout continuePageLayout(const ContinuePageInputs& in);

// The message after the scanner changed (unless a carrier sheet's half waits): a format of the
// model name.
const char* deviceChangeMessageKey(int hardwareType, bool timerScan);
// Whether the continue button is shown and enabled (not on the mobile models).
bool continueButtonShown(int hardwareType);
// The info panel's texts at opening: the finish message (null: left as reset) and whether the quit
// texts replace the finish part.
struct ContinueInfoTexts {
    const char* finishMessage = nullptr;
    const char* quitTitle = nullptr;
    const char* quitMessage = nullptr;
    bool finishHidden = false;
};
ContinueInfoTexts continueInfoTexts(int hardwareType, int scanFinishFlag);
// The help page of the continue page.
const char* continueHelpKey(bool pageOpen, int mode);
// Where the page opens: the stored place when it fits on the screen, else centred (an unknown
// screen takes the stored place as it is).
QPoint continuePagePosition(int x, int y, const QSize& window, const QRect& screen);

} // namespace qv::resident::scan
