#pragma once

// The decisions of the scan error and continue-scan window, apart from its widgets: which codes may
// be continued and whose codes they are, the window's layout mode, the instruction panel, what Stop
// and the confirmation sheet do, and the small tests the window answers for the coordinator.

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

namespace qv::resident::scan {

// ---- the classes of the codes
bool errorCanContinue(int32_t code);    // the scan may go on from the window
bool isImageServerError(int32_t code);  // reported by the image-processing server
bool isRegistrationError(int32_t code); // reported by the registration engine
bool isOcrError(int32_t code);
// The code whose texts are shown for a code of the crop and combine process (the decisions keep
// the code itself).
int32_t displayCodeForCropCombine(int32_t code);
// The panel models answer multi-feed and continue questions on the scanner's own panel.
bool isPanelGroup(int hardwareType);
bool isEgretOrLaterSeries(int hardwareType);

// ---- the window's layout mode: 0/1 error window without/with the back side, 2/3 continue-scan
inline constexpr int kModeError = 0, kModeErrorDouble = 1, kModeContinue = 2, kModeContinueDouble = 3;
int errorWindowMode(bool continuePresentation, int deviceType, bool forceDoubleFace);
inline bool isDoubleMode(int mode) {
    return mode == kModeErrorDouble || mode == kModeContinueDouble;
}

// ---- the instruction panel of the error window
enum class ViewMode {
    ContinueFinish = 0,
    BrackenWithImage = 1,
    MultiFeed = 2,
    NoPages = 3,
    PaperProtection = 4,
    Jam = 5
};
struct InfoViewInputs {
    int32_t code = 0;
    int hardwareType = 0;
    uint32_t pagesSaved = 0;
    std::optional<int> lastPaperMode; // nullopt: could not be read
};
struct InfoViewChoice {
    ViewMode mode = ViewMode::ContinueFinish;
    bool continueShown = true;      // the Continue button
    bool panelMessageShown = false; // the "continue from the scanner's panel" line
    const char* continueMsgKey = "ErrTxtContinueMsg";
    bool saveRetryShown = false;              // save folder unusable: Retry is offered and is the default
    bool finishIsDefault = false;             // an error that cannot be continued: Finish is the default
    bool multiFeedOpenBoxShown = false;       // the panel models' "open the multi-feed window" box
    const char* paperProtectionKey = nullptr; // the paper-protection text
    bool paperProtectionTemporaryBox = false; // the box that turns paper protection off for a while
};
InfoViewChoice chooseInfoView(const InfoViewInputs& in);

// ---- Stop
enum class StopStep {
    ConfirmDelete,  // the sheet "DeleteConfirmMsg": Yes / Cancel (default) / No
    ConfirmFolder,  // the sheet "FolderInvalidMsg": Do not delete / Cancel / Delete (default)
    EndKeepPages,   // close and end the scan keeping the pages
    EndDeletePages, // close and end the scan discarding them
};
struct StopDecision {
    StopStep step = StopStep::EndKeepPages;
    bool markSheetsContinued = false; // code 39: every sheet counts as continued
};
StopDecision decideStop(int32_t code, uint32_t pagesSaved, bool keepMultiFedPagesOn);

// The answer of the confirmation sheet, by the button's slot (0 first, 1 second, 2 third).
enum class SheetOutcome { StayOpen, EndKeepPages, EndDeletePages };
SheetOutcome sheetOutcome(int slot);

// ---- Finish (after the window closed and no wait or pending error took over)
enum class FinishStep {
    EndKeepPages,   // end the scan keeping the pages
    EndDeletePages, // a multi-feed stop before any page was saved: cancel the scan
    SendEndInfo,    // tell the image monitor that the scan ended
    NoSheetError,   // no sheet was scanned: the session ends with its "no sheet" result
};
struct FinishInputs {
    int32_t code = 0;
    int hardwareType = 0;
    bool registrationRunning = true;
    bool imageProcessRunning = true;
    uint32_t sessionPageCount = 0;
    int scannedPaperCount = 0;
};
FinishStep decideFinish(const FinishInputs& in);

// ---- the multi-feed answer sent to the image monitor when the window is left (code 42 only)
struct MultiFeedInputs {
    bool closing = false; // left by continuing
    bool byAction = true; // by the window's own buttons
    int hardwareType = 0;
    bool keepBoxOn = false;
    bool deviceConnected = true;
    bool panelSaveFlag = false; // what a panel model answered on its own panel
    uint32_t sessionPageCount = 0;
};
struct MultiFeedInfo {
    bool keep = false;
    bool pageCountToOne = false; // the kept pages count as saved
    bool clearPanelSave = false;
};
MultiFeedInfo decideMultiFeedInfo(const MultiFeedInputs& in);

// ---- small tests
// True when the session's saved-page count and thumbnails are still those the window shows (the
// last pass added no page); a thumbnail that is not given on either side counts as equal.
bool isScanAllWhitePage(uint32_t pages, const QString& front, const QString& back, uint32_t shownPages,
                        const QString& shownFront, const QString& shownBack);
// Whether the pending image read of the Wi-Fi model is cancelled for the code.
bool needsWifiReadCancel(int hardwareType, bool wifi, int32_t code);
struct ForceMergeInputs {
    int32_t code = 0;
    int hardwareType = 0;
    bool supportsFixedPositionUnite = false;
    int docuniteMode = 0;
    int doA3AutoMerge = 0;
    bool allWhitePages = false;
    int forceMergeState = 0;
};
bool isNeedShowForceMerge(const ForceMergeInputs& in);
// The disconnection error that replaces the window when Continue finds the device gone.
struct DisconnectInputs {
    bool mobileOccupies = false;
    int occupyStatus = 0;
    bool cloudOccupies = false;
    bool bySleep = false;
    bool afterWifiDisconnect = false;
    bool batteryOut = false;
};
struct ReplacementError {
    int32_t code = 54;
    int64_t secondary = 0;
};
ReplacementError disconnectionError(const DisconnectInputs& in);
// The frame the front thumbnail is drawn in: for a carrier-sheet half of a mobile model (code 39)
// the half of the frame the finished half belongs to, mirrored in the Arabic interface.
QRect frontThumbnailFrame(const QRect& frame, int32_t code, int hardwareType, int scanFinishFlag,
                          bool rightToLeft);
// The picture fitted into a frame keeping its aspect ratio, centred on the free axis.
QRect fitCentred(const QSize& picture, const QRect& frame);
// The error window's place on a screen's visible area: centred, or, beside a progress window on
// another screen, centred across with its top a quarter of the free height below the top.
QPoint errorWindowOrigin(const QSize& window, const QRect& area, bool quarterBelowTop);

} // namespace qv::resident::scan
