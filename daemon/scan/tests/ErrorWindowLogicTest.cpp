// The error window's decisions as tables.

#include "ErrorWindowLogic.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;

// Accepted and rejected codes sit close together, such as 39 against 40 and 12317 against 12314,
// so a check widened into a plain range fails here. The code is streamed after each assertion
// because the whole loop shares one source line.
TEST(ErrorWindowLogic, CodeClassesAndDisplayedCodes) {
    for (int32_t code : {1, 39, 42, 98, 12290, 12317})
        EXPECT_TRUE(errorCanContinue(code)) << code;
    for (int32_t code : {0, 3, 40, 12314, -50008})
        EXPECT_FALSE(errorCanContinue(code)) << code;
    EXPECT_TRUE(isImageServerError(1114113));
    EXPECT_FALSE(isImageServerError(114));
    EXPECT_TRUE(isRegistrationError(12314));
    EXPECT_TRUE(isOcrError(12295));
    EXPECT_FALSE(isOcrError(12296));
    // Each pair is the internal code, then the code shown to the user. -50005 and -50004 come back
    // unchanged, and so does 42, which shows that a code without a mapping must pass through
    // rather than turn into 0.
    const std::pair<int32_t, int32_t> shown[] = {{-50010, 22},     {-50009, 38}, {-50008, 152},
                                                 {-50007, 9},      {-50006, 36}, {-50005, -50005},
                                                 {-50004, -50004}, {-50003, 48}, {42, 42}};
    for (auto [code, display] : shown)
        EXPECT_EQ(displayCodeForCropCombine(code), display) << code;
    // 14 to 19 and 154 to 161 are tested at both ends, with the direct neighbours 13, 20, 153 and
    // 162 rejected below. 53 does the same for the upper end at 52.
    for (int t : {14, 19, 50, 52, 154, 161})
        EXPECT_TRUE(isEgretOrLaterSeries(t)) << t;
    for (int t : {13, 20, 53, 153, 162})
        EXPECT_FALSE(isEgretOrLaterSeries(t)) << t;
}

// The expected mode is a sum: 2 when the scan can continue, plus 1 when the model or duplex calls
// for the double form. Model 32 gives 0, 1, 2 and 3 over its four rows, while 17, 51, 29 and 52
// get the extra 1 without duplex.
TEST(ErrorWindowLogic, WindowModes) {
    struct Case {
        bool cont;
        int device;
        bool duplex;
        int mode;
    } cases[] = {{false, 17, false, 1}, {false, 51, false, 1}, {false, 32, false, 0},
                 {false, 32, true, 1},  {false, 40, false, 0}, {true, 29, false, 3},
                 {true, 52, false, 3},  {true, 32, false, 2},  {true, 32, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(errorWindowMode(c.cont, c.device, c.duplex), c.mode) << c.device;
}

// The four inputs are the error code, the hardware type, the number of saved pages and the paper
// mode, which is optional because it may not be readable.
TEST(ErrorWindowLogic, InstructionPanel) {
    // The U-turn jam picture only when the paper mode is 0 or cannot be read.
    EXPECT_EQ(chooseInfoView({1, 50, 3, std::nullopt}).mode, ViewMode::Jam);
    EXPECT_EQ(chooseInfoView({1, 50, 3, 0}).mode, ViewMode::Jam);
    EXPECT_EQ(chooseInfoView({1, 50, 3, 1}).mode, ViewMode::ContinueFinish);
    const InfoViewChoice mfPanel = chooseInfoView({42, 17, 3, 0});
    EXPECT_EQ(mfPanel.mode, ViewMode::MultiFeed);
    EXPECT_TRUE(mfPanel.multiFeedOpenBoxShown);
    EXPECT_FALSE(chooseInfoView({42, 32, 3, 0}).multiFeedOpenBoxShown);
    // Code 12316 selects the paper protection panel on each of the three models tried, but the
    // text differs: 51 has its own key, 52 has none and shows the temporary box, and 32 uses the
    // general key.
    const InfoViewChoice rppHarrier = chooseInfoView({12316, 51, 3, 0});
    EXPECT_EQ(rppHarrier.mode, ViewMode::PaperProtection);
    EXPECT_STREQ(rppHarrier.paperProtectionKey, "ErrRPPMsg_HARRIER");
    EXPECT_FALSE(rppHarrier.continueShown);
    const InfoViewChoice rppMerlin = chooseInfoView({12316, 52, 3, 0});
    // A null key is a valid result here, so a caller must test it before using it as a string.
    EXPECT_EQ(rppMerlin.paperProtectionKey, nullptr);
    EXPECT_TRUE(rppMerlin.paperProtectionTemporaryBox);
    EXPECT_STREQ(chooseInfoView({12316, 32, 3, 0}).paperProtectionKey, "ErrRPPMsg");
    // Panel models continue from the scanner.
    const InfoViewChoice panel = chooseInfoView({2, 19, 3, 0});
    EXPECT_FALSE(panel.continueShown);
    EXPECT_TRUE(panel.panelMessageShown);
    EXPECT_STREQ(panel.continueMsgKey, "ErrTxtContinueMsg_Bracken");
    // An error that cannot be continued: no Continue; the no-page panel without saved pages; Retry
    // for an unusable save folder.
    const InfoViewChoice noPages = chooseInfoView({3, 32, 0, 0});
    EXPECT_EQ(noPages.mode, ViewMode::NoPages);
    EXPECT_FALSE(noPages.continueShown);
    EXPECT_TRUE(noPages.finishIsDefault);
    // Only the page count differs from the case above: with 2 saved pages the same error shows the
    // ordinary panel.
    EXPECT_EQ(chooseInfoView({3, 32, 2, 0}).mode, ViewMode::ContinueFinish);
    const InfoViewChoice folder = chooseInfoView({12314, 32, 2, 0});
    EXPECT_TRUE(folder.saveRetryShown);
    EXPECT_FALSE(folder.finishIsDefault);
}

// With code 42 a ticked keep box counts like saved pages: 0 pages with the box on still asks, 0
// pages with it off ends at once. Code 12314 asks about the folder whatever the page count, and
// -50008 and 65 drop the pages without asking.
TEST(ErrorWindowLogic, StopAndItsConfirmation) {
    struct Case {
        int32_t code;
        uint32_t pages;
        bool keepBox;
        StopStep step;
    } cases[] = {
        {42, 0, true, StopStep::ConfirmDelete},       {42, 0, false, StopStep::EndKeepPages},
        {42, 3, false, StopStep::ConfirmDelete},      {3, 3, false, StopStep::ConfirmDelete},
        {3, 0, false, StopStep::EndKeepPages},        {39, 3, false, StopStep::EndKeepPages},
        {12314, 3, false, StopStep::ConfirmFolder},   {12314, 0, false, StopStep::ConfirmFolder},
        {-50008, 3, false, StopStep::EndDeletePages}, {65, 3, false, StopStep::EndDeletePages},
        {-50006, 3, false, StopStep::EndKeepPages},   {97, 0, false, StopStep::EndKeepPages},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideStop(c.code, c.pages, c.keepBox).step, c.step) << c.code << "/" << c.pages;
    EXPECT_TRUE(decideStop(39, 3, false).markSheetsContinued);
    EXPECT_FALSE(decideStop(40, 3, false).markSheetsContinued);
    // The argument is the slot of the sheet button that was pressed: 0 is Yes, 1 is Cancel, and 2
    // ends the scan and deletes the pages.
    EXPECT_EQ(sheetOutcome(0), SheetOutcome::EndKeepPages);
    EXPECT_EQ(sheetOutcome(1), SheetOutcome::StayOpen);
    EXPECT_EQ(sheetOutcome(2), SheetOutcome::EndDeletePages);
}

TEST(ErrorWindowLogic, FinishAndMultiFeedAnswer) {
    // One input object is changed step by step, so each expectation depends on the assignments
    // before it. Moving a line changes the case that is tested.
    FinishInputs f;
    f.code = 3;
    f.hardwareType = 32;
    EXPECT_EQ(decideFinish(f), FinishStep::SendEndInfo);
    f.registrationRunning = false;
    EXPECT_EQ(decideFinish(f), FinishStep::EndKeepPages);
    // Registration is switched on again so that the next result comes from code 114 alone and not
    // from the stopped registration.
    f.registrationRunning = true;
    f.code = 114; // the engine's own error
    EXPECT_EQ(decideFinish(f), FinishStep::EndKeepPages);
    f.code = 42;
    EXPECT_EQ(decideFinish(f), FinishStep::EndDeletePages);
    // With model 40 and 2 session pages, Finish reports a missing sheet until one scanned paper is
    // counted. After that the same inputs send the end info.
    f.sessionPageCount = 2;
    f.hardwareType = 40;
    EXPECT_EQ(decideFinish(f), FinishStep::NoSheetError);
    f.scannedPaperCount = 1;
    EXPECT_EQ(decideFinish(f), FinishStep::SendEndInfo);

    MultiFeedInputs m;
    m.keepBoxOn = true;
    m.hardwareType = 32;
    EXPECT_TRUE(decideMultiFeedInfo(m).keep);
    EXPECT_TRUE(decideMultiFeedInfo(m).pageCountToOne) << "finishing with the kept pages counts one saved";
    // Closing only takes away the count of one. Losing the device, in the next step, also takes
    // away the kept pages even though the box is still on.
    m.closing = true;
    EXPECT_FALSE(decideMultiFeedInfo(m).pageCountToOne);
    m.deviceConnected = false;
    EXPECT_FALSE(decideMultiFeedInfo(m).keep);
    // A panel model that answered on its own panel: its answer counts, and is dropped with the device.
    MultiFeedInputs p;
    // With byAction off, the answer comes from panelSaveFlag. The keep box is not set in this
    // object, so keep can only be true through the flag.
    p.byAction = false;
    p.hardwareType = 17;
    p.panelSaveFlag = true;
    EXPECT_TRUE(decideMultiFeedInfo(p).keep);
    p.deviceConnected = false;
    EXPECT_FALSE(decideMultiFeedInfo(p).keep);
    EXPECT_TRUE(decideMultiFeedInfo(p).clearPanelSave);
}

TEST(ErrorWindowLogic, SmallTests) {
    EXPECT_TRUE(isScanAllWhitePage(3, "/a", "/b", 3, "/a", "/b"));
    // An empty front path in the first group is not compared, so it matches "/a". A different page
    // count or a different non-empty path still fails, as the next two lines show.
    EXPECT_TRUE(isScanAllWhitePage(3, {}, "/b", 3, "/a", "/b"));
    EXPECT_FALSE(isScanAllWhitePage(4, "/a", "/b", 3, "/a", "/b"));
    EXPECT_FALSE(isScanAllWhitePage(3, "/c", "/b", 3, "/a", "/b"));

    EXPECT_TRUE(needsWifiReadCancel(32, true, 39));
    // Each of the three refusals changes one argument of the accepted call, so each condition is
    // shown to be needed by itself.
    EXPECT_FALSE(needsWifiReadCancel(32, false, 39));
    EXPECT_FALSE(needsWifiReadCancel(16, true, 39));
    EXPECT_FALSE(needsWifiReadCancel(32, true, 42));

    ForceMergeInputs f{39, 32, true, 1, 0, false, 0};
    EXPECT_TRUE(isNeedShowForceMerge(f));
    f.docuniteMode = 0;
    EXPECT_FALSE(isNeedShowForceMerge(f));
    // With docuniteMode at 0, the -99 in doA3AutoMerge is what makes the merge show. MergeWindow's
    // Cancel sends this same value to its host before the continue-scan window opens again with
    // code 39.
    f = {39, 33, true, 0, -99, false, 0};
    EXPECT_TRUE(isNeedShowForceMerge(f));
    f.allWhitePages = true;
    EXPECT_FALSE(isNeedShowForceMerge(f));
    // State 2 brings the merge back for all-white pages, and there doA3AutoMerge no longer
    // matters. Once the pages are not all white, state 2 alone is not enough and the answer is
    // false.
    f.forceMergeState = 2;
    EXPECT_TRUE(isNeedShowForceMerge(f));
    f.doA3AutoMerge = 0;
    EXPECT_TRUE(isNeedShowForceMerge(f));
    f.allWhitePages = false;
    EXPECT_FALSE(isNeedShowForceMerge(f));
    f = {42, 33, true, 0, -99, false, 0};
    EXPECT_FALSE(isNeedShowForceMerge(f));

    // The rows differ by few flags, so they fix which one decides: the last flag separates 12291
    // from 35, and 35 is the only row with a secondary code. With nothing set the result is 54,
    // the code ErrorWindowTest expects when Continue finds the device gone.
    struct D {
        DisconnectInputs in;
        int32_t code;
        int64_t secondary;
    } gone[] = {{{true, 1, false, false, false, false}, 55, 0},
                {{true, 0, false, false, false, false}, 56, 0},
                {{false, 0, true, false, false, false}, 55, 0},
                {{false, 0, false, true, false, false}, 128, 0},
                {{false, 0, false, false, true, true}, 12291, 0},
                {{false, 0, false, false, true, false}, 35, 65540},
                {{}, 54, 0}};
    for (const D& d : gone) {
        EXPECT_EQ(disconnectionError(d.in).code, d.code);
        EXPECT_EQ(disconnectionError(d.in).secondary, d.secondary);
    }

    // The frame is 100 wide and starts at 10, so its halves start at 10 and 60. The values 1 and 2
    // pick opposite halves and the last argument swaps them; model 40 gets the whole frame.
    const QRect frame(10, 0, 100, 50);
    EXPECT_EQ(frontThumbnailFrame(frame, 39, 33, 2, false), QRect(60, 0, 50, 50));
    EXPECT_EQ(frontThumbnailFrame(frame, 39, 33, 2, true), QRect(10, 0, 50, 50));
    EXPECT_EQ(frontThumbnailFrame(frame, 39, 33, 1, false), QRect(10, 0, 50, 50));
    EXPECT_EQ(frontThumbnailFrame(frame, 39, 33, 1, true), QRect(60, 0, 50, 50));
    EXPECT_EQ(frontThumbnailFrame(frame, 39, 40, 2, false), frame);
    // The width limits the scale: 200 by 100 shrinks to 100 by 50, and the 50 left over in height
    // is split into 25 above and 25 below.
    EXPECT_EQ(fitCentred(QSize(200, 100), QRect(0, 0, 100, 100)), QRect(0, 25, 100, 50));
}

// The screen starts at x 1920, so the origin must include that offset or the window lands on the
// first screen. Across, (1280 - 480) / 2 gives 400.
TEST(ErrorWindowLogic, PlacedBesideTheProgressWindowOnItsScreen) {
    const QRect second(1920, 0, 1280, 1000);
    EXPECT_EQ(errorWindowOrigin({480, 360}, second, true), QPoint(1920 + 400, 160))
        << "centred across, a quarter of the free height (640) below the top";
    // The free height is now 639 and a quarter of it is 159.75, which must give 160 and not 159.
    EXPECT_EQ(errorWindowOrigin({480, 361}, second, true), QPoint(1920 + 400, 160))
        << "the quarter is rounded up";
    // Without the last flag the window is centred in height as well: 640 / 2 is 320.
    EXPECT_EQ(errorWindowOrigin({480, 360}, second, false), QPoint(1920 + 400, 320));
}
