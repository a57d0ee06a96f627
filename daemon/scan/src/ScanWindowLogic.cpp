/*
 * Works out what the scan windows show and how they react, from plain arguments and without
 * touching a widget or keeping state between calls. For the strip, the index from stripFirstShown
 * is the starting point that stripNumbers expects. For the grid, layoutPreviewGrid takes the
 * scroll bar's presence as an input, and gridScrollBarShown is the separate test for it. For keys,
 * scanWindowKeyCharacters produces the arrow characters that scanWindowKeyRoute recognises.
 */
#include "ScanWindowLogic.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <cmath>

namespace qv::resident::scan {

int stopFlagAfter(StopAction action, bool timedScan) {
    if (!timedScan) return 0;
    switch (action) {
    case StopAction::Cancel:
        return 2;
    case StopAction::Pause:
        return 1;
    case StopAction::CloseBox:
        return 3;
    }
    return 0;
}

namespace {
bool sheetFedFamily(int hw) {
    return hw < 40 || (hw >= 50 && hw <= 52);
}
} // namespace

bool scanWindowShown(int hw, bool timed) {
    return timed && !sheetFedFamily(hw);
}

// The sheet-fed test comes first, so a timed scan on such a scanner shows Pause but sets no
// caption except Cancel's.
ScanWindowCaptions scanWindowCaptions(int hw, bool timed) {
    ScanWindowCaptions c;
    c.pauseShown = timed;
    if (sheetFedFamily(hw)) {
        c.cancel = "ScanCancelBtn";
    } else if (timed) {
        c.cancel = "ContinueScanBtn";
        c.title = "TimerScanWindowTitle";
        c.pause = "PauseScanBtn";
        c.scanning = "Scanning";
        c.scanTitle = "TimerScanTitle";
    } else {
        c.cancel = "ScanCancelBtnOsprey";
    }
    return c;
}

// Only types 30 to 39 and from 170 up can keep the buttons enabled, and one of the three
// conditions is enough for that.
bool paperOverDisablesStop(const PaperOverInputs& in) {
    const bool mobile = (in.hardwareType >= 30 && in.hardwareType <= 39) || in.hardwareType >= 170;
    if (!mobile) return true;
    return !(in.continueScanSetting == 1 || !in.hasMobileDevice || in.a3HalfPending);
}

// Rounds up, so 4.2 shows 5 and 0 appears only when no time remains.
int countdownSeconds(double remaining) {
    return int(std::ceil(remaining));
}

// Only reviewed entries at the front are skipped; a later one still counts as shown. In multi-feed
// mode, 14 entries with 1 leading reviewed leave 13, over the limit of 11, so the result is 14 -
// 11 = 3. If all are reviewed, the result equals the size and nothing is shown.
int stripFirstShown(const std::vector<StripEntry>& entries, bool multiFeedMode) {
    int leading = 0;
    while (leading < int(entries.size()) && entries[size_t(leading)].status == kSheetReviewed)
        ++leading;
    const int shown = int(entries.size()) - leading;
    if (multiFeedMode && shown > kStripMaxMultiFeedSheets)
        return int(entries.size()) - kStripMaxMultiFeedSheets;
    return leading;
}

// Multi-feed mode adds two slots to the thumbnails but never goes below 5: 2 and 3 thumbnails give
// 5, 4 give 6.
int stripSlotCount(int n, bool multiFeedMode) {
    if (multiFeedMode) return n < 3 ? 5 : n + 2;
    return std::max(n, 5);
}

StripNumbers stripNumbers(const std::vector<StripEntry>& entries, int firstShown, bool markedForDeletion,
                          bool repeatsWillBeDeleted) {
    StripNumbers out;
    int repeats = 0, multiFed = 0;
    for (const StripEntry& e : entries) {
        repeats += e.status == kSheetRepeat;
        multiFed += e.status == kSheetMultiFeed;
    }
    out.denominator = int(entries.size());
    if (repeatsWillBeDeleted)
        out.denominator -= repeats;
    else if (markedForDeletion)
        out.denominator -= multiFed;
    // Numbering counts the hidden entries before the first shown one, while sheets to be deleted
    // use up no number. With statuses 5, 5, 1, 2, 1, firstShown 2 and multi-fed sheets marked, the
    // numbers are 3, 0, 4 and the denominator is 4.
    int next = firstShown + 1;
    for (size_t i = size_t(std::max(firstShown, 0)); i < entries.size(); ++i) {
        const int s = entries[i].status;
        const bool deleted =
            (s == kSheetMultiFeed && markedForDeletion) || (s == kSheetRepeat && repeatsWillBeDeleted);
        out.numbers.push_back(deleted ? 0 : next++);
    }
    return out;
}

StripScroll stripFirstScroll(const std::vector<StripEntry>& shown, bool multiFeedMode, bool repeatsExist) {
    const int n = int(shown.size());
    StripScroll scroll;
    if (multiFeedMode && n > 3) scroll = {n - 3, 5};
    // A repeat found here replaces the multi-feed position. The search starts at 2 so that i - 2
    // can't be negative. With 8 sheets, a first repeat at 4 scrolls to x 2, the middle of five
    // slots; at 6 it is too near the end, so the last five from x 3 are used.
    if (repeatsExist && n > 5) {
        for (int i = 2; i < n; ++i) {
            if (shown[size_t(i)].status != kSheetRepeat) continue;
            scroll = i + 2 < n ? StripScroll{i - 2, 5} : StripScroll{n - 5, 5};
            break;
        }
    }
    return scroll;
}

// Face and unite order select one of two tables, and the rotation picks the entry. With f 0 and u
// 1, rotation 1 gives 2, the upper half. Combinations or rotations outside the tables give 0.
int showPositionOfA3Half(int f, int r, int u) {
    if ((f == 0 && u == 1) || (f == 1 && u == 2)) {
        static const int positions[4] = {1, 2, 0, 3};
        return r >= 0 && r <= 3 ? positions[r] : 0;
    }
    if ((f == 0 && u == 2) || (f == 1 && u == 1)) {
        static const int positions[3] = {3, 1, 2};
        return r >= 1 && r <= 3 ? positions[r - 1] : 0;
    }
    return 0;
}

GridLayout layoutPreviewGrid(int count, const GridGeometry& g) {
    GridLayout out;
    const int tw = g.tile.width(), th = g.tile.height();
    if (tw <= 0 || th <= 0) return out;
    // Half the width left beside one tile and the scroller at the minimal window width. With 500,
    // 200 and 15 it is 142; without a bar, half the scroller's width is added, giving 149.
    int margin = int((g.minWidth - tw - g.scrollerWidth) / 2.0);
    int reserve = 0;
    if (g.scrollBarShown)
        reserve = g.scrollerWidth;
    else
        margin = int(margin + g.scrollerWidth / 2.0);
    const int offset = g.centreVertically ? int((g.grid.height() - th) / 2.0) : 0;
    // At least one column, even in a grid narrower than a tile, because the row count and the loop
    // divide by it.
    out.columns = std::max(1, int((g.grid.width() - reserve - 2.0 * margin) / tw));
    const int rows = (count + out.columns - 1) / out.columns;
    out.contentHeight = std::max(th * rows + offset, g.grid.height());
    for (int i = 0; i < count; ++i) {
        const int column = i % out.columns, row = i / out.columns;
        const int x =
            g.rightToLeft ? g.grid.width() - reserve - margin - tw * (column + 1) : margin + tw * column;
        // Since y counts from the bottom, the first row gets the largest value: in a height of 600
        // with tiles of 200 and no offset, rows 0 to 2 lie at 400, 200 and 0.
        const int y = out.contentHeight - offset - th * (row + 1);
        out.tiles.emplace_back(x, y, tw, th);
    }
    return out;
}

// Takes its margins from what whole tiles leave of the grid's width, not from minWidth. A width of
// 655 less 15 leaves 640, so 200-wide tiles make 3 columns; 7 tiles need 3 rows, and the bar shows
// if the grid is lower than those.
bool gridScrollBarShown(int count, const GridGeometry& g) {
    const int tw = g.tile.width(), th = g.tile.height();
    if (tw <= 0) return false;
    const int rest = (g.grid.width() - g.scrollerWidth) % tw;
    const int columns = std::max(1, int((g.grid.width() - g.scrollerWidth - 2 * (rest / 2)) / double(tw)));
    const int needed = th * ((count + columns - 1) / columns);
    return g.grid.height() < needed && !g.overlayScroller;
}

ScanWindowKeyRoute scanWindowKeyRoute(bool numericPad, const std::u16string& characters) {
    if (numericPad && characters.size() != 1) return ScanWindowKeyRoute::Swallow;
    // The range test relies on the four arrow constants being consecutive. A numeric-pad arrow
    // carrying one character passes the check above and arrives here.
    if (characters.size() == 1 && characters[0] >= kArrowUpChar && characters[0] <= kArrowRightChar)
        return ScanWindowKeyRoute::GridThenWindow;
    return ScanWindowKeyRoute::Window;
}

std::u16string scanWindowKeyCharacters(int qtKey, const std::u16string& text) {
    switch (qtKey) {
    case Qt::Key_Up:
        return std::u16string(1, kArrowUpChar);
    case Qt::Key_Down:
        return std::u16string(1, kArrowDownChar);
    case Qt::Key_Left:
        return std::u16string(1, kArrowLeftChar);
    case Qt::Key_Right:
        return std::u16string(1, kArrowRightChar);
    default:
        return text;
    }
}

} // namespace qv::resident::scan
