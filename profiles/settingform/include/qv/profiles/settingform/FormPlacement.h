#pragma once

// The heights and rows of a profile's settings form, computed from its state: the content height for
// the hosting window, the scan-setting and destination tab heights by destination kind, scanner and
// tab on show, the internet pane's mail layout and the scan-setting tab's own rows. Coordinates are
// y upwards (origin bottom-left), as the layout rules are written; flipY turns one into Qt's y-down.

#include <QRectF>

#include <optional>

namespace qv::profiles::settingform {

// The y of a rectangle of `height` at y-up `y` in a container of `containerHeight`, y down.
inline double flipY(double y, double height, double containerHeight) {
    return containerHeight - y - height;
}

inline constexpr double kContentHeightNP = 650, kContentHeightAI = 850, kContentHeightNoAI = 790;
inline constexpr double kArabicWidthReduction = 15, kArabicAIShift = 30;
inline constexpr double kDestinationTabCloud = 176, kDestinationTabTags = 180, kDestinationTabNoTags = 115;
inline constexpr double kOneLineMail = 17;

struct PlacementInput {
    bool editOrAddWindow = true;
    qint64 destinationKind = 0; // QVDestination of the Destination model
    qint64 destinationValue = 0;
    qint64 notRegisterToDazu = 0;
    qint64 deviceType = 0;
    qint64 nAutoDocType = 1; // 4: the photo tab is on show
    bool aiOffered = true;
    bool mailLayout = false; // the mail service with its address message shown
    double mailMessageHeight = kOneLineMail;
    double cloudSettingMenuHeight = 0;
};

struct SectionHeights {
    std::optional<double> contentHeight; // none: the window id leaves it alone
    double scanTab = 0;
    double destinationTab = 0;
    bool tagsHidden = false;
    // Service destination only.
    double internetContainer = 0, internetPane = 0;
    double labelServiceNameY = 0; // in the pane's view
    double internetContainerY = 0;
};

SectionHeights sectionHeights(const PlacementInput& in);

// The use-AI row's description: two lines when its fitted width exceeds the room.
inline double aiDescriptionHeight(double fittedWidth, double available) {
    return fittedWidth > available ? 34 : 17;
}
// Mirrored x: from the left-to-right frame each pass, so that repeated layouts are stable.
inline double mirroredX(double x, double width, double containerWidth, double shift = 0) {
    return containerWidth - shift - x - width;
}

// The scan-setting tab's sizes (y up, in the tab's view).
struct ScanTabInput {
    bool cloud = false;
    qint64 deviceType = 0;
    qint64 nAutoDocType = 1; // 4: the photo tab
    double formatTextFittedWidth = 0, formatTextRoom = 0;
    double hintFittedWidth = 0, hintRoom = 0; // the scan-side hint on the photo tab (with its help button)
};
struct ScanTabRows {
    double tabHeight = 265;
    double cloudSubviewHeight = 0;                    // 58 for a cloud profile, hidden otherwise
    double formatTextHeight = 25, formatTextGap = 12; // 40 and 6 when the text needs two lines
    bool hintTwoLines = false;
    double hintHeight = 13;
    // The rotation rows below the scan-side pop-up when the hint fits one line.
    double rotationLabelGap = 32, rotationPopupGap = 27;
};
ScanTabRows scanTabRows(const ScanTabInput& in);

} // namespace qv::profiles::settingform
