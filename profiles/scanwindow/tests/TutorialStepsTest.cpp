// The scan window's tutorial steps without a window.
#include "qv/profiles/scanwindow/TutorialSteps.h"

#include <gtest/gtest.h>

using namespace qv::profiles::scanwindow;

// Steps are looked up by number under a context given positionally: the first flag switches step 6
// to its AI form, the second number changes step 5's radius, and the last value sets the forced x.
TEST(TutorialSteps, TheStepTable) {
    TutorialContext plain{false, 16, false, 630.0};
    EXPECT_EQ(tutorialStepTotal(false), 6);
    EXPECT_EQ(tutorialStepTotal(true), 7);
    // These numbers yield no step, so a caller has to test the result before reading through it.
    for (int other : {1, 4, 7, 9})
        EXPECT_FALSE(tutorialStep(other, plain)) << other;
    EXPECT_EQ(tutorialStep(2, plain)->radius, 0);
    const auto three = tutorialStep(3, plain);
    EXPECT_EQ(three->target, TutorialStep::editButton);
    EXPECT_EQ(three->forceX, 630.0 - 440);
    // Without a fourth value the forced x is 190, the same as 630 - 440.
    EXPECT_EQ(tutorialStep(3, {false, 16, false, std::nullopt})->forceX, 190);
    EXPECT_EQ(tutorialStep(5, plain)->radius, 10);
    EXPECT_EQ(tutorialStep(5, {false, 51, false, 630.0})->radius, 4);
    EXPECT_EQ(tutorialStep(5, plain)->preferred, 1);
    // Step 6: the last step with only Close, unless AI controls or a Harrier of the AE kind follow.
    const auto last = tutorialStep(6, plain);
    EXPECT_EQ(last->leftKey, "IDS_TUTORIAL_BTN_COLSE");
    EXPECT_TRUE(last->rightKey.isEmpty());
    EXPECT_EQ(last->forceX, 630.0 - 440);
    const auto ai = tutorialStep(6, {true, 16, false, 630.0});
    EXPECT_EQ(ai->descKey, "IDS_TUTORIAL_DESC_STEP6_NEW");
    EXPECT_TRUE(ai->step6Next);
    EXPECT_EQ(tutorialStep(6, {false, 51, true, 630.0})->rightKey, "IDS_TUTORIAL_BTN_NEXT");
    EXPECT_EQ(tutorialStep(8, plain)->preferred, 3);
}

TEST(TutorialSteps, NextAndCloseButtons) {
    const TutorialContext plain{false, 16, false, 630.0};
    const TutorialContext harrierAE{false, 51, true, 630.0};
    const TutorialContext ai{true, 51, true, 630.0};
    EXPECT_EQ(tutorialNextStep(3, plain), 4);
    EXPECT_EQ(tutorialNextStep(6, harrierAE), 8);
    // Both flags are set here and the first wins: step 6 leads to 7, not 8.
    EXPECT_EQ(tutorialNextStep(6, ai), 7);
    EXPECT_EQ(tutorialCloseCode(6, plain), 4);
    EXPECT_EQ(tutorialCloseCode(5, plain), 3);
    // Step 6 closes with 4 only where nothing follows it; here step 8 does, so it gives 3.
    EXPECT_EQ(tutorialCloseCode(6, harrierAE), 3);
    EXPECT_EQ(tutorialCloseCode(8, harrierAE), 4);
    EXPECT_EQ(kNewProfileTipMs, 5000);
}
