/*
 * Decides what a tutorial step points at and says, and which step follows, purely from the step
 * number and the TutorialContext. tutorialStep describes one step, tutorialNextStep gives the
 * number after it, and tutorialCloseCode compares the current number with tutorialLastStep. The
 * rule that leads to step 8 stands in both tutorialNextStep and tutorialLastStep, so the two must
 * change together or the end would not be recognised.
 */
#include "qv/profiles/scanwindow/TutorialSteps.h"

namespace qv::profiles::scanwindow {

namespace {

constexpr qint64 kHarrier = 51, kMerlin = 52;
constexpr double kNoWindowX = 190;

// A window 630 wide with inset 440 gives 190, the same x as the fallback for an absent width.
double xFrom(const std::optional<double>& width, double inset) {
    return width ? *width - inset : kNoWindowX;
}

} // namespace

int tutorialStepTotal(bool aiControls) {
    return aiControls ? 7 : 6;
}

std::optional<TutorialStep> tutorialStep(int step, const TutorialContext& c) {
    TutorialStep s;
    switch (step) {
    case 2:
        s.target = TutorialStep::profileList;
        s.descKey = QStringLiteral("IDS_TUTORIAL_DESC_STEP2");
        return s;
    case 3:
        s.target = TutorialStep::editButton;
        s.descKey = QStringLiteral("IDS_TUTORIAL_NEWDESC_STEP3");
        s.radius = 5;
        s.forceX = xFrom(c.windowWidth, 400 + 40);
        return s;
    case 5:
        s.target = TutorialStep::scanButton;
        s.descKey = QStringLiteral("IDS_TUTORIAL_DESC_STEP5");
        s.preferred = 1;
        // The || binds tighter than the ?:, so either of the two types gives 4 and the rest give
        // 10.
        s.radius = c.deviceType == kHarrier || c.deviceType == kMerlin ? 4 : 10;
        return s;
    case 6:
        s.target = TutorialStep::addButton;
        s.radius = 5;
        if (c.aiControls) {
            s.descKey = QStringLiteral("IDS_TUTORIAL_DESC_STEP6_NEW");
            s.step6Next = true;
        } else if (c.deviceType == kHarrier && c.harrierAE) {
            s.descKey = QStringLiteral("IDS_TUTORIAL_NEWDESC_STEP6");
        } else {
            s.descKey = QStringLiteral("IDS_TUTORIAL_NEWDESC_STEP6");
            s.leftKey = QStringLiteral("IDS_TUTORIAL_BTN_COLSE");
            s.rightKey.clear();
            s.forceX = xFrom(c.windowWidth, 440);
        }
        return s;
    case 8:
        s.target = TutorialStep::mainWindow;
        s.descKey = QStringLiteral("IDS_TUTORIAL_DESC_STEPAE");
        s.leftKey = QStringLiteral("IDS_TUTORIAL_BTN_COLSE");
        s.rightKey.clear();
        s.preferred = 3;
        return s;
    // Steps 1, 4 and 7 also end here, so a caller must handle an empty result inside the normal
    // range.
    default:
        return std::nullopt;
    }
}

int tutorialNextStep(int step, const TutorialContext& c) {
    if (c.aiControls) return step + 1;
    // Without AI controls step 7 is skipped here; with them step 8 is reached through 7.
    if (step == 6 && c.deviceType == kHarrier && c.harrierAE) return 8;
    return step + 1;
}

int tutorialLastStep(const TutorialContext& c) {
    if (c.deviceType == kHarrier && c.harrierAE) return 8;
    return tutorialStepTotal(c.aiControls);
}

int tutorialCloseCode(int currentStep, const TutorialContext& c) {
    return currentStep == tutorialLastStep(c) ? 4 : 3;
}

} // namespace qv::profiles::scanwindow
