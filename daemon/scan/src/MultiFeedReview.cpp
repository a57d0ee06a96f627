/*
 * Applies the user's decision about multi-fed and repeated sheets to the scan state. Keeping and
 * continuing both edit the sheet list in place and share countSheetInHand, which raises the
 * counters unless saving the pages has failed; the returned outcome tells the caller what is left
 * to do. The multi-fed sheet under review is expected at the end of the list. The remaining
 * functions supply texts, strip entries and the geometry of the enlarged page.
 */
#include "MultiFeedReview.h"

#include <algorithm>

namespace qv::resident::scan {

MultiFeedCounts countMultiFeedSheets(const std::vector<MultiFeedSheet>& sheets) {
    MultiFeedCounts c;
    for (const MultiFeedSheet& s : sheets) {
        c.occurrences += s.status == kSheetMultiFeed;
        c.repeats += s.status == kSheetRepeat;
    }
    return c;
}

MultiFeedTexts multiFeedTexts(bool multiFeedMode) {
    if (multiFeedMode) return {"MultiFeedOccur", "MultiFeedOccurMsg", "MultiFeedFinishScan", true, false};
    return {"MultiFeedRepeat", "MultiFeedRepeatMsg", "MultiFeedOK", false, true};
}

std::vector<StripEntry> stripEntries(const std::vector<MultiFeedSheet>& sheets) {
    std::vector<StripEntry> out;
    out.reserve(sheets.size());
    for (const MultiFeedSheet& s : sheets)
        out.push_back({s.status});
    return out;
}

namespace {

// Counts the kept sheet in hand, unless saving its pages already failed.
ReviewOutcome countSheetInHand(MultiFeedScanState& s) {
    ReviewOutcome out;
    out.fedSheetsReset = true;
    // The error matters only while compressed pictures are held. Clearing the flag but not the
    // error means a second call would count the sheet.
    if (s.compressedImages && s.imfrSaveImageError != 0) {
        s.compressedImages = false;
        out.imageErrorStop = true;
        return out;
    }
    s.compressedImages = false;
    ++s.scannedPaperCount;
    ++s.latestScanCount;
    out.counted = true;
    return out;
}

} // namespace

ReviewOutcome keepReviewedSheets(MultiFeedScanState& s, bool marked, bool deleteRepeats) {
    // Counted before any removal, because the final decision needs to know whether a multi-fed
    // sheet was there at the start.
    const MultiFeedCounts counts = countMultiFeedSheets(s.sheets);
    bool removeRepeats = deleteRepeats;
    if (marked && !s.sheets.empty()) {
        if (s.sheets.back().status == kSheetMultiFeed)
            s.sheets.pop_back();
        else
            removeRepeats = false; // the mark came from the setting: nothing leaves the list
    }
    if (removeRepeats) {
        // Walks backwards so that erasing entry i does not shift the entries still to be visited.
        for (size_t i = s.sheets.size(); i-- > 0;) {
            if (s.sheets[i].status != kSheetRepeat) continue;
            --s.latestScanCount;
            const uint32_t pages = uint32_t(std::max(s.sheets[i].pageCount, 0));
            // The counter is unsigned, so it stops at 0: 3 counted pages less a sheet of 4 gives
            // 0, not a huge number.
            s.pageCount = pages > s.pageCount ? 0 : s.pageCount - pages;
            s.sheets.erase(s.sheets.begin() + std::ptrdiff_t(i));
        }
        // The old thumbnail may belong to a removed sheet; the last remaining sheet with a picture
        // supplies the new one, face before back.
        s.thumbnail.clear();
        for (size_t i = s.sheets.size(); i-- > 0;) {
            const MultiFeedSheet& e = s.sheets[i];
            if (!e.face.isEmpty() || !e.back.isEmpty()) {
                s.thumbnail = e.face.isEmpty() ? e.back : e.face;
                break;
            }
        }
    }
    if (counts.occurrences == 0 || marked) {
        s.compressedImages = false;
        return {};
    }
    return countSheetInHand(s);
}

ReviewOutcome continueAfterReview(MultiFeedScanState& s, bool marked) {
    ReviewOutcome out;
    if (marked) {
        if (!s.sheets.empty() && s.sheets.back().status == kSheetMultiFeed) s.sheets.pop_back();
        s.compressedImages = false;
    } else {
        // Made ordinary so that a later review does not report the same sheet again.
        if (!s.sheets.empty()) s.sheets.back().status = kSheetOrdinary;
        out = countSheetInHand(s);
        // Stopping here leaves the start index as it was, so no next pass is prepared after an
        // image error.
        if (out.imageErrorStop) return out;
    }
    // Must follow the counting, which raises latestScanCount: 7 sheets with 3 in the latest pass
    // give index 4.
    s.imfrStartIndex = int(s.sheets.size()) - s.latestScanCount;
    if (marked) ++s.imfrScanCount;
    s.compressedImages = false;
    return out;
}

SaveStep saveStepOf(const MultiFeedScanState& s, bool marked) {
    return s.sheets.size() == 1 && marked ? SaveStep::SaveAndClose : SaveStep::Confirm;
}

LastPageFit fitLastPage(const QRect& box, const QSize& picture, bool legacyScroller, int scrollerWidth) {
    LastPageFit fit;
    int w = box.width() - 2;
    const int h = box.height() - 2;
    if (picture.width() <= 0 || picture.height() <= 0) {
        fit.viewSize = QSize(w, h);
        fit.display = QRect(box.topLeft(), QSize(w, h));
        return fit;
    }
    // A 1000x1500 picture in a 402x502 box has w 400 and h 500, so its height of 600 scrolls. A
    // legacy scroller of 15 narrows w to 385, and the height is worked out again as 577.
    int pageHeight = int(double(picture.height()) * w / picture.width());
    if (pageHeight > h) {
        if (legacyScroller) w -= scrollerWidth;
        pageHeight = int(double(picture.height()) * w / picture.width());
        fit.viewSize = QSize(w, pageHeight);
        fit.display = QRect(0, 0, w, pageHeight);
        fit.scrolls = true;
        return fit;
    }
    fit.viewSize = QSize(w, h);
    fit.display = QRect(0, (h - pageHeight) / 2, w, pageHeight);
    return fit;
}

QRectF calculateCenteredRectForImage(const QSizeF& picture, const QRectF& container) {
    if (picture.width() <= 0 || picture.height() <= 0) return container;
    const double r = picture.width() / picture.height();
    // A picture wider in proportion than the container takes its full width: 200x100 in 100x100
    // becomes 100x50, moved down by 25. The height test avoids a division by zero.
    if (container.height() > 0 && r > container.width() / container.height()) {
        const double h = container.width() / r;
        return {container.x(), container.y() + (container.height() - h) / 2, container.width(), h};
    }
    const double w = container.height() * r;
    return {container.x() + (container.width() - w) / 2, container.y(), w, container.height()};
}

} // namespace qv::resident::scan
