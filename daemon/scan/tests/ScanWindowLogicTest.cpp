// The scan windows' logic as tables.

#include "ScanWindowLogic.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// Builds n default entries and marks at most two of them by index; -1 leaves a mark out. The
// repeat mark is written second, so it wins if both indexes are the same. The indexes are not
// checked against n and must stay below it.
std::vector<StripEntry> sheets(int n, int multiFeedAt = -1, int repeatAt = -1) {
    std::vector<StripEntry> v(static_cast<size_t>(n));
    if (multiFeedAt >= 0) v[size_t(multiFeedAt)].status = kSheetMultiFeed;
    if (repeatAt >= 0) v[size_t(repeatAt)].status = kSheetRepeat;
    return v;
}

} // namespace

// The flag tells the three actions apart only in a timed scan, as 2, 1 and 3; in an untimed one
// each of them leaves 0.
TEST(ScanWindowLogic, StopFlagsOfTheProgressWindow) {
    struct Case {
        StopAction action;
        bool timed;
        int flag;
    } cases[] = {{StopAction::Cancel, true, 2},   {StopAction::Pause, true, 1},
                 {StopAction::CloseBox, true, 3}, {StopAction::Cancel, false, 0},
                 {StopAction::Pause, false, 0},   {StopAction::CloseBox, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(stopFlagAfter(c.action, c.timed), c.flag);
}

TEST(ScanWindowLogic, MultiFeedStripShowsNumbersAndScrolls) {
    // 20 sheets, the last multi-fed: the last 11 shown, numbered 10 to 20 of 20.
    std::vector<StripEntry> all = sheets(20, 19);
    // 20 entries less the 11 that fit give index 9, and the entry at index 9 carries number 10.
    const int first = stripFirstShown(all, true);
    EXPECT_EQ(first, 9);
    StripNumbers n = stripNumbers(all, first, false, false);
    // Asserted rather than expected, because front() and back() on an empty vector are undefined.
    ASSERT_EQ(n.numbers.size(), 11u);
    EXPECT_EQ(n.numbers.front(), 10);
    EXPECT_EQ(n.numbers.back(), 20);
    EXPECT_EQ(n.denominator, 20);
    // With the third argument set, the multi-fed sheet is marked for deletion: it gets 0 in place
    // of 20, and it leaves the total, 20 - 1 = 19.
    n = stripNumbers(all, first, true, false);
    EXPECT_EQ(n.numbers.back(), 0) << "marked for deletion: no number";
    EXPECT_EQ(n.denominator, 19);
    // The scroll is worked out on the shown entries alone, so the multi-fed sheet at index 19 of
    // the full strip is index 10 here.
    const std::vector<StripEntry> shown(all.begin() + first, all.end());
    const StripScroll s = stripFirstScroll(shown, true, false);
    EXPECT_EQ(s.x, 8);
    EXPECT_EQ(s.x + s.width, stripSlotCount(11, true)) << "scrolled to the end";

    // The multi-feed rows fit n + 2 with a floor of 5: 3 sheets give 5 slots and 4 give 6. The
    // other rows fit n itself with the same floor: 3 gives 5 and 7 gives 7.
    struct SlotCase {
        int n;
        bool multiFeed;
        int slotCount;
    } slotCases[] = {{1, true, 5}, {2, true, 5}, {3, true, 5}, {4, true, 6}, {3, false, 5}, {7, false, 7}};
    for (const SlotCase& c : slotCases)
        EXPECT_EQ(stripSlotCount(c.n, c.multiFeed), c.slotCount) << c.n;

    // Leading reviewed sheets are not shown.
    std::vector<StripEntry> reviewed = sheets(4);
    // Entries 0 and 1 are passed over, so the strip begins at index 2.
    reviewed[0].status = reviewed[1].status = kSheetReviewed;
    EXPECT_EQ(stripFirstShown(reviewed, false), 2);

    // A repeated sheet at index 5 of 7: the last five slots; at index 3 of 9: centred.
    EXPECT_EQ(stripFirstScroll(sheets(7, -1, 5), false, true).x, 2);
    // Five slots with index 3 in the middle begin at 3 - 2 = 1. Index 5 of 7 would begin at 3 by
    // that rule, but then only four slots would be left, so it is held back to 2.
    EXPECT_EQ(stripFirstScroll(sheets(9, -1, 3), false, true).x, 1);
    // A width of 0 is how the caller learns that there is nothing to scroll to.
    EXPECT_EQ(stripFirstScroll(sheets(9, -1, 1), false, true).width, 0)
        << "index 0 and 1 do not stop the search";
    // The repeated sheet gets 0 and does not advance the count, so the sheet after it is 6 and the
    // total is 7 - 1 = 6.
    const StripNumbers repeats = stripNumbers(sheets(7, -1, 5), 0, false, true);
    EXPECT_EQ(repeats.numbers, (std::vector<int>{1, 2, 3, 4, 5, 0, 6}));
    EXPECT_EQ(repeats.denominator, 6);
    // A continuation sheet is an ordinary page of the strip, not a repeated one.
    std::vector<StripEntry> continued = sheets(7, -1, 5);
    // Index 3 lies before the repeated sheet, so it would stop the scroll search early and shift
    // the later numbers if it counted as a repeat. It keeps number 4 and the scroll still begins
    // at 2.
    continued[3].status = kSheetContinuation;
    EXPECT_EQ(stripNumbers(continued, 0, false, true).numbers, (std::vector<int>{1, 2, 3, 4, 5, 0, 6}));
    EXPECT_EQ(stripFirstScroll(continued, false, true).x, 2);
}

// All three inputs matter: 0, 1, 1 gives 2, a last value of 2 makes it 3, and so does a first
// value of 1. The two closing rows, with 5 and with a first value of 2, fall back to 0, which is
// also a regular result, so a caller cannot tell them from it.
TEST(ScanWindowLogic, UnitedA3Halves) {
    struct Case {
        int f, r, u, position;
    } cases[] = {{0, 0, 1, 1}, {0, 1, 1, 2}, {0, 2, 1, 0}, {0, 3, 1, 3}, {0, 0, 2, 0}, {0, 1, 2, 3},
                 {0, 2, 2, 1}, {0, 3, 2, 2}, {1, 0, 2, 1}, {1, 1, 1, 3}, {0, 5, 1, 0}, {2, 0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(showPositionOfA3Half(c.f, c.r, c.u), c.position) << c.f << c.r << c.u;
}

TEST(ScanWindowLogic, PreviewGridLeftToRightAndMirrored) {
    GridGeometry g;
    g.grid = QSize(600, 300);
    g.tile = QSize(100, 150);
    g.minWidth = 415;
    g.scrollerWidth = 15;
    g.scrollBarShown = true;
    GridLayout l = layoutPreviewGrid(7, g);
    // margin (415 - 100 - 15) / 2 = 150; columns (600 - 15 - 300) / 100 = 2.
    EXPECT_EQ(l.columns, 2);
    // Seven tiles in two columns need four rows, 4 * 150 = 600. The y axis runs upwards: the first
    // row sits at 600 - 150 = 450 and the next one, where the third tile wraps, at 300.
    EXPECT_EQ(l.contentHeight, 600);
    ASSERT_EQ(l.tiles.size(), 7u);
    EXPECT_EQ(l.tiles[0], QRect(150, 450, 100, 150));
    EXPECT_EQ(l.tiles[1], QRect(250, 450, 100, 150));
    EXPECT_EQ(l.tiles[2], QRect(150, 300, 100, 150));
    g.rightToLeft = true;
    l = layoutPreviewGrid(7, g);
    // The margin is now taken from the right edge of the room beside the scroll bar: 600 - 15 -
    // 150 - 100 = 335. The next tile goes one width to the left, to 235.
    EXPECT_EQ(l.tiles[0], QRect(335, 450, 100, 150)) << "the first tile at the right";
    EXPECT_EQ(l.tiles[1], QRect(235, 450, 100, 150));

    g.rightToLeft = false;
    g.scrollBarShown = false;
    l = layoutPreviewGrid(2, g);
    // margin 150 + 7 = 157; columns (600 - 314) / 100 = 2; the content keeps the grid's height.
    EXPECT_EQ(l.tiles[0].x(), 157);
    // One row needs only 150, less than the grid's 300. The content is kept at 300 so that the row
    // stays at the top, at y = 300 - 150.
    EXPECT_EQ(l.contentHeight, 300);
    EXPECT_EQ(l.tiles[0].y(), 150);
    // The column count divides by the tile's width, so a geometry without a tile size has to end
    // in an empty layout before that division.
    EXPECT_TRUE(layoutPreviewGrid(3, GridGeometry{}).tiles.empty()) << "no tile size yet";

    EXPECT_FALSE(gridScrollBarShown(4, g)) << "two rows of 150 fit 300";
    // Twenty tiles in two columns make ten rows, 1500 against a height of 300.
    EXPECT_TRUE(gridScrollBarShown(20, g));
    g.overlayScroller = true;
    EXPECT_FALSE(gridScrollBarShown(20, g)) << "an overlay bar takes no room";
}

TEST(ScanWindowLogic, ProgressWindowCaptionsByScannerFamily) {
    struct Case {
        int hw;
        bool timed;
        const char* cancel;
        // Null means that no caption is given, which is separate from whether the button is shown:
        // the timed rows of 17 and 51 show a pause button without a caption of their own.
        const char* pause;
        bool pauseShown;
        bool onScreen; // sheet-fed scanners show their progress in the progress window instead
    } cases[] = {{17, false, "ScanCancelBtn", nullptr, false, false},
                 {17, true, "ScanCancelBtn", nullptr, true, false},
                 {51, true, "ScanCancelBtn", nullptr, true, false},
                 {40, true, "ContinueScanBtn", "PauseScanBtn", true, true},
                 {40, false, "ScanCancelBtnOsprey", nullptr, false, false},
                 {53, true, "ContinueScanBtn", "PauseScanBtn", true, true},
                 {45, false, "ScanCancelBtnOsprey", nullptr, false, false}};
    for (const Case& c : cases) {
        const ScanWindowCaptions got = scanWindowCaptions(c.hw, c.timed);
        EXPECT_STREQ(got.cancel, c.cancel) << c.hw << c.timed;
        // EXPECT_STREQ takes null pointers and treats null as equal only to null, so the rows
        // without a caption need no branch.
        EXPECT_STREQ(got.pause, c.pause) << c.hw << c.timed;
        EXPECT_EQ(got.pauseShown, c.pauseShown) << c.hw << c.timed;
        EXPECT_EQ(scanWindowShown(c.hw, c.timed), c.onScreen) << c.hw << c.timed;
    }
    EXPECT_STREQ(scanWindowCaptions(40, true).title, "TimerScanWindowTitle");
    EXPECT_STREQ(scanWindowCaptions(40, true).scanTitle, "TimerScanTitle");
}

TEST(ScanWindowLogic, TheLastSheetOutDisablesStoppingExceptOnAMobileScanThatGoesOn) {
    struct Case {
        // The two rows of 30 differ only in the continue setting, and setting 1 is what keeps
        // stopping enabled there; 17 with the same setting still disables it.
        PaperOverInputs in;
        bool disables;
    } cases[] = {{{17, 1, true, false}, true},  {{30, 0, true, false}, true},
                 {{30, 1, true, false}, false}, {{32, 0, false, false}, false},
                 {{170, 0, true, true}, false}, {{172, 0, true, false}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(paperOverDisablesStop(c.in), c.disables)
            << c.in.hardwareType << " " << c.in.continueScanSetting;
    // Fractions round up, so a wait that still has 0.2 seconds to go reads 1, and 0 is reached
    // only when the time is over.
    EXPECT_EQ(countdownSeconds(0.2), 1);
    EXPECT_EQ(countdownSeconds(0), 0);
    EXPECT_EQ(countdownSeconds(4.0), 4);
}

TEST(ScanWindowLogic, ScanWindowKeysByNumericPadAndCharacters) {
    // The last of these is a single character outside the arrows, there to show that one character
    // alone is not enough to reach the grid.
    const std::u16string none, a = u"a", two = u"ab", up(1, kArrowUpChar), right(1, kArrowRightChar),
                               beyond(1, char16_t(0xF704));
    struct Case {
        bool numericPad;
        std::u16string characters;
        ScanWindowKeyRoute route;
    } cases[] = {
        {true, none, ScanWindowKeyRoute::Swallow},      {true, two, ScanWindowKeyRoute::Swallow},
        {true, up, ScanWindowKeyRoute::GridThenWindow}, {false, right, ScanWindowKeyRoute::GridThenWindow},
        {true, a, ScanWindowKeyRoute::Window},          {false, none, ScanWindowKeyRoute::Window},
        {false, two, ScanWindowKeyRoute::Window},       {false, beyond, ScanWindowKeyRoute::Window},
    };
    // The numeric pad flag decides only when there is not exactly one character: the key is then
    // swallowed, while without the flag it goes to the window. A single arrow character takes the
    // grid route with or without it.
    for (const Case& c : cases)
        EXPECT_EQ(scanWindowKeyRoute(c.numericPad, c.characters), c.route)
            << c.numericPad << " " << c.characters.size();

    // The arrow keys come without text here, so their character is made from the key code;
    // otherwise the route could not recognise them. Other keys keep the text they came with, even
    // an empty one as for Home.
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_Up, none), up);
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_Down, none), std::u16string(1, kArrowDownChar));
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_Left, none), std::u16string(1, kArrowLeftChar));
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_Right, none), right);
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_A, a), a);
    EXPECT_EQ(scanWindowKeyCharacters(Qt::Key_Home, none), none);
}
