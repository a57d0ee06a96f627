#pragma once

// The review of the sheets scanned so far after the scanner fed two sheets together or marked
// sheets as scanned again: the sheet list and counters the review edits, its mode and texts, and
// the three ways out (keep the result, go on scanning, drop the multi-fed sheet), as plain
// functions over the scan's state. The window (QVMultiFeedWndController) only shows them.

#include "ScanWindowLogic.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qv::resident::scan {

// One scanned sheet as the scan keeps it, in scan order.
struct MultiFeedSheet {
    QString face, back; // the sides' pictures (either may be empty)
    QStringList files;  // the sheet's further files
    int status = kSheetOrdinary;
    bool unite = false; // united from the two halves of a folded carrier sheet
    bool faceBlank = false, backBlank = false;
    int pageCount = 1; // pages the sheet added to the scan's page count
    int a3Rotate = 0, a3Mode = 0, a3UniteOrder = 1;
};

// The scan's sheet list and the counters the review changes.
struct MultiFeedScanState {
    std::vector<MultiFeedSheet> sheets;
    int latestScanCount = 0;        // sheets of the latest pass
    uint32_t pageCount = 0;         // pages of the scan
    uint32_t scannedPaperCount = 0; // sheets the scan counts
    QString thumbnail;              // the scan's thumbnail picture
    int imfrStartIndex = 0;
    int imfrScanCount = 0;
    int imfrSaveImageError = 0;    // a pending error of saving the pages in hand
    bool compressedImages = false; // the sheet in hand still holds its compressed pictures
    int nowScanType = 0;           // 2: one side only
};

struct MultiFeedCounts {
    int occurrences = 0; // multi-fed sheets
    int repeats = 0;     // repeated sheets
};
MultiFeedCounts countMultiFeedSheets(const std::vector<MultiFeedSheet>& sheets);

// The window's texts and buttons: multi-feed mode when a sheet was multi-fed, else repeated pages.
struct MultiFeedTexts {
    const char* message;
    const char* detail;
    const char* saveTitle;
    bool continueShown;
    bool saveIsDefault; // Save takes Return (in multi-feed mode Continue does)
};
MultiFeedTexts multiFeedTexts(bool multiFeedMode);

// The strip's entries of the sheet list.
std::vector<StripEntry> stripEntries(const std::vector<MultiFeedSheet>& sheets);

// What the scan does after the user's choice (besides the state changes made here).
struct ReviewOutcome {
    bool counted = false;        // one sheet more was counted (the scan's addScannedPaperCount)
    bool fedSheetsReset = false; // the scanner's fed-sheet count is set to 0
    bool imageErrorStop = false; // a pending image-saving error stopped the counting
};

// Keeping the result (the first steps of saving): the marked multi-fed sheet and, when asked, the
// repeated sheets leave the list; the kept multi-fed sheet is counted. The compressed pictures are
// disposed in every case.
ReviewOutcome keepReviewedSheets(MultiFeedScanState& s, bool markedForDeletion, bool deleteRepeats);

// Going on scanning: the marked multi-fed sheet leaves the list, a kept one becomes ordinary and is
// counted; the next pass starts after the reviewed sheets.
ReviewOutcome continueAfterReview(MultiFeedScanState& s, bool markedForDeletion);

// How the review ends when the user saves or closes it.
enum class SaveStep {
    SaveAndClose, // one sheet only, marked for deletion: save without asking
    Confirm,      // ask with the delete confirmation (sheet 2)
};
SaveStep saveStepOf(const MultiFeedScanState& s, bool markedForDeletion);

// ---- the enlarged last page and the merged preview
// Fits a page to the width of a box: the view's size and where the page is drawn. A page taller
// than the box scrolls: the width then gives way to a legacy scroller.
struct LastPageFit {
    QSize viewSize;
    QRect display;
    bool scrolls = false;
};
LastPageFit fitLastPage(const QRect& box, const QSize& picture, bool legacyScroller, int scrollerWidth);
// The picture fitted into a container, centred on the free axis; the container for an empty picture.
QRectF calculateCenteredRectForImage(const QSizeF& picture, const QRectF& container);

} // namespace qv::resident::scan
