#pragma once

// The scan window's share of the first-use tutorial without a window: which steps it shows, what
// each points at and says, where its bubble goes, and how its buttons move the tutorial on.

#include <QString>

#include <optional>

namespace qv::profiles::scanwindow {

inline constexpr int kNewProfileTipMs = 5000;

struct TutorialStep {
    enum Target { profileList, editButton, scanButton, addButton, mainWindow } target = profileList;
    QString descKey;
    QString leftKey = QStringLiteral("IDS_TUTORIAL_BTN_LATER");
    QString rightKey = QStringLiteral("IDS_TUTORIAL_BTN_NEXT"); // empty: no right button
    int preferred = 0;
    std::optional<double> forceX;
    double radius = 0;      // 0: a plain rectangle
    bool step6Next = false; // the right button closes the scan window for step 7
};

struct TutorialContext {
    bool aiControls = false; // the step total is 7 instead of 6
    qint64 deviceType = 0;
    bool harrierAE = false; // a Harrier of the AE kind in a language that supports it
    std::optional<double> windowWidth;
};

int tutorialStepTotal(bool aiControls);
// Steps 2, 3, 5, 6 and 8; nothing for the steps of other windows.
std::optional<TutorialStep> tutorialStep(int step, const TutorialContext& context);
// The step after `step` when its next button is pressed.
int tutorialNextStep(int step, const TutorialContext& context);
int tutorialLastStep(const TutorialContext& context);
// The code the later or close button ends the tutorial with: 4 on the last step, 3 before it.
int tutorialCloseCode(int currentStep, const TutorialContext& context);

} // namespace qv::profiles::scanwindow
