#pragma once

// The logic of the scan windows, apart from their widgets: the progress window's stop flags, the
// multi-feed strip's choice, numbering and sizes, and the preview grid's layout.

#include <QRect>
#include <QSize>

#include <string>
#include <vector>

namespace qv::resident::scan {

// ---- progress window: the timer-scan stop flag each action leaves (0 = unchanged)
enum class StopAction { Cancel, Pause, CloseBox };
int stopFlagAfter(StopAction action, bool timedScan);

// ---- progress window: its captions by the scanner's family (sheet-fed below 40 and 50-52; the
// overhead scanner's from 40 up), the keys of the texts it sets (null: left as they are)
struct ScanWindowCaptions {
    const char* cancel = nullptr;
    const char* title = nullptr;
    const char* pause = nullptr;
    const char* scanning = nullptr;
    const char* scanTitle = nullptr;
    bool pauseShown = false; // Pause is shown and enabled during a timed scan only
};
ScanWindowCaptions scanWindowCaptions(int hardwareType, bool timedScan);
// Whether the scan window goes on screen: only for a timed scan on a scanner outside the sheet-fed
// families (their progress shows in the progress window).
bool scanWindowShown(int hardwareType, bool timedScan);
// Whether the last sheet leaving the scanner disables the close box, Cancel and Pause: not for a
// mobile model that scans on ("Continue Scan" 1), that has no device object, or that waits for the
// second half of a carrier sheet.
struct PaperOverInputs {
    int hardwareType = 0;
    int continueScanSetting = 0;
    bool hasMobileDevice = true;
    bool a3HalfPending = false;
};
bool paperOverDisablesStop(const PaperOverInputs& in);
// The whole seconds shown for a remaining countdown time.
int countdownSeconds(double remaining);

// ---- multi-feed strip
// The status of a scanned sheet: ordinary, multi-fed, continuation, repeated, reviewed before the
// scan was continued.
inline constexpr int kSheetOrdinary = 1, kSheetMultiFeed = 2, kSheetContinuation = 3, kSheetRepeat = 4,
                     kSheetReviewed = 5;
inline constexpr int kStripMaxMultiFeedSheets = 11;

struct StripEntry {
    int status = kSheetOrdinary;
};
// The index of the first entry shown (after the leading reviewed ones; in multi-feed mode at most
// the last 11).
int stripFirstShown(const std::vector<StripEntry>& entries, bool multiFeedMode);
// The number of slots the strip is drawn with, for n thumbnails.
int stripSlotCount(int n, bool multiFeedMode);
// The page numbers of the shown thumbnails (0 = no number: the sheet will be deleted) and the
// denominator.
struct StripNumbers {
    std::vector<int> numbers;
    int denominator = 0;
};
StripNumbers stripNumbers(const std::vector<StripEntry>& entries, int firstShown,
                          bool multiFeedMarkedForDeletion, bool repeatsWillBeDeleted);
// The rectangle (in slot units: x and width) the strip first scrolls to; width 0 = no scroll.
struct StripScroll {
    int x = 0;
    int width = 0;
};
StripScroll stripFirstScroll(const std::vector<StripEntry>& shown, bool multiFeedMode, bool repeatsExist);
// Which half of a united A3 picture a thumbnail shows: 0 left, 1 right, 2 upper, 3 lower.
int showPositionOfA3Half(int faceOrBack, int rotation, int uniteOrder);

// ---- preview grid
struct GridGeometry {
    QSize grid;       // the grid's visible size
    QSize tile;       // one tile
    int minWidth = 0; // the window's minimal content width
    int scrollerWidth = 15;
    bool scrollBarShown = false;
    bool centreVertically = false;
    bool rightToLeft = false;     // the Arabic interface
    bool overlayScroller = false; // the bar floats over the tiles and takes no room
};
struct GridLayout {
    int columns = 1;
    int contentHeight = 0;
    std::vector<QRect> tiles; // y counted from the bottom, as the grid draws
};
GridLayout layoutPreviewGrid(int count, const GridGeometry& g);
bool gridScrollBarShown(int count, const GridGeometry& g);

// ---- scan window keys: the characters of the arrow keys as key-downs carry them, and what a
// key-down does. A numeric-pad key that is not exactly one character is swallowed; an arrow goes
// to the preview grid first and then takes the window's own handling; the rest only the latter.
inline constexpr char16_t kArrowUpChar = 0xF700, kArrowDownChar = 0xF701, kArrowLeftChar = 0xF702,
                          kArrowRightChar = 0xF703;
enum class ScanWindowKeyRoute { Swallow, GridThenWindow, Window };
ScanWindowKeyRoute scanWindowKeyRoute(bool numericPad, const std::u16string& characters);
// The characters of a key-down: an arrow key's own character, else the typed text.
std::u16string scanWindowKeyCharacters(int qtKey, const std::u16string& text);

} // namespace qv::resident::scan
