#pragma once

// One bubble of the tutorial: its texts, its buttons' actions, where it stands and the ways the
// tutorial ends.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qv::dazu {

enum class PopoverPosition {
    PopoverPositionUp = 0,    // under the target, arrow up
    PopoverPositionDown = 1,  // over the target, arrow down
    PopoverPositionNone = 2,  // centred on the target, no arrow
    PopoverPositionNoneAE = 3 // centred, with the AE layout
};

enum class TutorialCloseType {
    messageOnly = 0,
    endGuide = 1,
    notifyWindows = 2,
    skipWithMessage = 3,
    endAll = 4
};

// An action of a bubble control, bound to its target: it gets the control that was clicked, or the
// profile identifier for the new-profile step's skip button.
using TutorialAction = std::function<void(const QVariant& sender)>;

struct QVTutorialItem {
    std::optional<QString> desc;
    std::optional<QString> currentStepTip;
    std::optional<QString> linkLabelStr;
    TutorialAction linkLabelAction;
    std::optional<QString> overBtnTitle;
    TutorialAction overSel;
    std::optional<QString> nextBtnTitle;
    TutorialAction nextSel;
    std::optional<PopoverPosition> preferred;
    double forceX = -1;
    double arrorforceX = -1;
    QString profileID;
};

} // namespace qv::dazu
