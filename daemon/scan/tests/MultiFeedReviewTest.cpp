// The multi-feed review's decisions as tables: what each way out does to the scan's sheets and
// counters, the mode texts, and the fitting of the enlarged and merged pages.

#include "MultiFeedReview.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Sheets of the given statuses, two pages each, with pictures named after their index.
MultiFeedScanState stateOf(std::initializer_list<int> statuses, bool compressed = true) {
    // Every test here passes at least one sheet, which the paper count below relies on: it is the
    // number of sheets less one, held unsigned.
    MultiFeedScanState s;
    int i = 0;
    for (int status : statuses) {
        MultiFeedSheet e;
        e.status = status;
        e.face = QStringLiteral("f%1.jpg").arg(i);
        e.back = QStringLiteral("b%1.jpg").arg(i);
        // Two pages a sheet let the page counter show whether a sheet's pages went with it: two
        // repeats leaving five sheets take it from 10 to 6.
        e.pageCount = 2;
        s.sheets.push_back(e);
        ++i;
    }
    // All sheets count as one pass by default; a test of sheets from an earlier pass lowers this
    // afterwards.
    s.latestScanCount = int(s.sheets.size());
    s.pageCount = uint32_t(2 * s.sheets.size());
    s.scannedPaperCount = uint32_t(s.sheets.size()) - 1; // the sheet in hand is not counted yet
    s.compressedImages = compressed;
    return s;
}

// Flattening to a list of statuses lets one comparison check both which sheets are left and their
// order.
std::vector<int> statuses(const MultiFeedScanState& s) {
    std::vector<int> out;
    for (const MultiFeedSheet& e : s.sheets)
        out.push_back(e.status);
    return out;
}

} // namespace

TEST(MultiFeedReview, KeepingTheResult) {
    struct Case {
        const char* what;
        // The braces initialise this member directly inside the table, so the numbers behind it
        // live as long as the table does.
        std::initializer_list<int> sheets;
        bool marked, deleteRepeats;
        int saveError;
        std::vector<int> left;
        bool counted, imageErrorStop;
        // The count expected afterwards: a kept multi-fed sheet takes 3 to 4, and two repeats
        // leaving take 5 to 3. A marked multi-fed sheet that leaves changes neither this count nor
        // the pages, so three sheets still give 3 and 6.
        int latest;
        uint32_t pages;
    } cases[] = {
        {"the only sheet, multi-fed and marked", {2}, true, false, 0, {}, false, false, 1, 2},
        {"a kept multi-fed sheet is counted", {1, 1, 2}, false, false, 0, {1, 1, 2}, true, false, 4, 6},
        {"a failed save stops the count", {1, 2}, false, false, 9, {1, 2}, false, true, 2, 4},
        {"a marked multi-fed sheet leaves", {1, 1, 2}, true, false, 0, {1, 1}, false, false, 3, 6},
        {"repeated sheets leave with their pages",
         {1, 4, 3, 4, 1},
         false,
         true,
         0,
         {1, 3, 1},
         false,
         false,
         3,
         6},
        {"repeated sheets stay without the box", {1, 4, 1}, false, false, 0, {1, 4, 1}, false, false, 3, 6},
        {"a mark from the setting on a sheet that was not multi-fed removes nothing",
         {1, 4, 1},
         true,
         true,
         0,
         {1, 4, 1},
         false,
         false,
         3,
         6},
    };
    for (const Case& c : cases) {
        MultiFeedScanState s = stateOf(c.sheets);
        s.imfrSaveImageError = c.saveError;
        // Taken before the call, because the review raises the paper count itself; it must go up
        // by one exactly when the outcome says the sheet was counted.
        const uint32_t paperBefore = s.scannedPaperCount;
        const ReviewOutcome out = keepReviewedSheets(s, c.marked, c.deleteRepeats);
        EXPECT_EQ(statuses(s), c.left) << c.what;
        EXPECT_EQ(out.counted, c.counted) << c.what;
        EXPECT_EQ(out.imageErrorStop, c.imageErrorStop) << c.what;
        EXPECT_EQ(s.scannedPaperCount, paperBefore + (c.counted ? 1 : 0)) << c.what;
        EXPECT_EQ(s.latestScanCount, c.latest) << c.what;
        EXPECT_EQ(s.pageCount, c.pages) << c.what;
        EXPECT_FALSE(s.compressedImages) << c.what << ": the pictures in hand are always disposed";
    }

    // The thumbnail is the last sheet left that has a picture.
    MultiFeedScanState s = stateOf({1, 1, 4});
    // Sheet 2 leaves as a repeat and sheet 1 has no front any more, so the thumbnail falls to the
    // back of sheet 1 and not to a picture of sheet 0.
    s.sheets[1].face.clear();
    keepReviewedSheets(s, false, true);
    EXPECT_EQ(s.thumbnail, "b1.jpg");
}

TEST(MultiFeedReview, GoingOnScanning) {
    MultiFeedScanState kept = stateOf({5, 5, 1, 2});
    // The two sheets of status 5 come before this pass. Keeping the multi-fed sheet raises the
    // count to 3, and the start index 1 is the four sheets less those 3.
    kept.latestScanCount = 2; // the two sheets of this pass
    ReviewOutcome out = continueAfterReview(kept, false);
    EXPECT_EQ(statuses(kept), (std::vector<int>{5, 5, 1, 1})) << "the kept sheet becomes ordinary";
    EXPECT_TRUE(out.counted);
    EXPECT_TRUE(out.fedSheetsReset);
    EXPECT_EQ(kept.latestScanCount, 3);
    EXPECT_EQ(kept.imfrStartIndex, 1);
    EXPECT_EQ(kept.imfrScanCount, 0);

    // The marked sheet is taken out before the scan goes on: two of three sheets stay, nothing is
    // counted, and the scan count is 1 where the kept sheet above gave 0.
    MultiFeedScanState dropped = stateOf({1, 1, 2});
    dropped.latestScanCount = 2;
    out = continueAfterReview(dropped, true);
    EXPECT_EQ(statuses(dropped), (std::vector<int>{1, 1}));
    EXPECT_FALSE(out.counted);
    EXPECT_EQ(dropped.imfrStartIndex, 0);
    EXPECT_EQ(dropped.imfrScanCount, 1);

    MultiFeedScanState failed = stateOf({1, 2});
    // A save error other than 0 stops the count here as it does when the result is kept. Both
    // sheets and their count stay, but the pictures in hand are still given up.
    failed.imfrSaveImageError = 36;
    out = continueAfterReview(failed, false);
    EXPECT_TRUE(out.imageErrorStop);
    EXPECT_FALSE(out.counted);
    EXPECT_EQ(failed.latestScanCount, 2);
    EXPECT_FALSE(failed.compressedImages);
}

TEST(MultiFeedReview, ModesAndTheWayOut) {
    // Only status 2 counts as an occurrence and only status 4 as a repeat, so the sheets of status
    // 3 and 5 appear in neither number.
    EXPECT_EQ(countMultiFeedSheets(stateOf({1, 2, 3, 4, 4, 5}).sheets).occurrences, 1);
    EXPECT_EQ(countMultiFeedSheets(stateOf({1, 2, 3, 4, 4, 5}).sheets).repeats, 2);
    // The two modes differ in more than words: with repeats there is no way to continue, so Save
    // becomes the default button.
    const MultiFeedTexts multi = multiFeedTexts(true), repeat = multiFeedTexts(false);
    EXPECT_STREQ(multi.message, "MultiFeedOccur");
    EXPECT_STREQ(multi.detail, "MultiFeedOccurMsg");
    EXPECT_STREQ(multi.saveTitle, "MultiFeedFinishScan");
    EXPECT_TRUE(multi.continueShown);
    EXPECT_FALSE(multi.saveIsDefault);
    EXPECT_STREQ(repeat.message, "MultiFeedRepeat");
    EXPECT_STREQ(repeat.detail, "MultiFeedRepeatMsg");
    EXPECT_STREQ(repeat.saveTitle, "MultiFeedOK");
    EXPECT_FALSE(repeat.continueShown);
    EXPECT_TRUE(repeat.saveIsDefault);

    // Saving skips the question only when both conditions hold: the multi-fed sheet is the only
    // one, and it is marked. The next two lines each break one of them.
    EXPECT_EQ(saveStepOf(stateOf({2}), true), SaveStep::SaveAndClose);
    EXPECT_EQ(saveStepOf(stateOf({2}), false), SaveStep::Confirm);
    EXPECT_EQ(saveStepOf(stateOf({1, 2}), true), SaveStep::Confirm);
}

TEST(MultiFeedReview, EnlargedAndMergedPagesFit) {
    struct Case {
        const char* what;
        QSize picture;
        bool legacy;
        QSize view;
        QRect display;
        bool scrolls;
    } cases[] = {
        {"a tall page with a legacy scroller", {100, 200}, true, {185, 370}, {0, 0, 185, 370}, true},
        {"a tall page with an overlay scroller", {100, 200}, false, {200, 400}, {0, 0, 200, 400}, true},
        {"a wide page is centred", {200, 50}, true, {200, 100}, {0, 25, 200, 50}, false},
        {"no picture takes the box", {}, true, {200, 100}, {10, 20, 200, 100}, false},
    };
    for (const Case& c : cases) {
        // The box of 202 by 102 loses 2 each way, leaving 200 by 100. A legacy scroller of 15
        // narrows that to 185, so a page twice as tall as wide becomes 370 high; an overlay
        // scroller takes no width and gives 200 by 400.
        const LastPageFit fit = fitLastPage(QRect(10, 20, 202, 102), c.picture, c.legacy, 15);
        EXPECT_EQ(fit.viewSize, c.view) << c.what;
        EXPECT_EQ(fit.display, c.display) << c.what;
        EXPECT_EQ(fit.scrolls, c.scrolls) << c.what;
    }
    EXPECT_EQ(calculateCenteredRectForImage({100, 100}, {0, 0, 400, 200}), QRectF(100, 0, 200, 200))
        << "a square in a wide box: the height fills, centred across";
    // The width limits here: 400 shrinks to 200, the height to 50, and the remaining 150 is split
    // into 75 above and below.
    EXPECT_EQ(calculateCenteredRectForImage({400, 100}, {0, 0, 200, 200}), QRectF(0, 75, 200, 50));
    EXPECT_EQ(calculateCenteredRectForImage({0, 100}, {5, 5, 200, 200}), QRectF(5, 5, 200, 200))
        << "a picture without width gets the whole box";
}
